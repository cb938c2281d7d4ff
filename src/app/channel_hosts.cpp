// The program's side of the channel list: the "Mask List" controls, the
// layers panel when layer-mask editing starts or ends, the channel commands'
// dialogs, and what turns or scales with a rotated or scaled picture: its
// channels, path selections, layer mask and the layers committed first.
#include "app/channel_hosts.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "app/layer_mask_hosts.h"
#include "canvasedit/flip_operations.h"
#include "commands/update_dispatch.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_command_seams.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "masks/channel_transform.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/layer_mask.h"
#include "masks/layer_mask_rotation.h"
#include "platform/core/registered.h"
#include "picture/canvas.h"
#include "resample/rotate_picture.h"
#include "shapes/shape_paths.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr short kMaskListCategory = 223;

class ProgramChannelListViews : public IChannelListViews {
public:
    void mask_list_changed() override { update_void_dispatcher(kMaskListCategory, false); }
    void layer_mask_editing_changed(Picture::canvas* c, Picture::cruiser* l) override {
        if (c == nullptr || l == nullptr) return;
        LayerOps::LayerMaskOperation report(c, l, Rect{0, 0, 0, 0}, Rect{0, 0, 0, 0}, 0,
                                                   LayerOps::MaskAction::report);
        LayerOps::OrvellaLayersDataSource()->PerformOperation(report);
    }
};

// The channel commands' dialogs, made by the user-experience framework from
// their layouts.
class ProgramChannelDialogs : public IChannelDialogs {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
};

// The picture that carries a layer mask's values, turned as its layer was.
Picture::picture* TurnMaskStandIn(Picture::picture* stand_in, double angle) {
    return Resample::rotate_picture(stand_in, angle, true);
}

// A rotated picture's channels, path selections and layer mask turn with it.
// The channel and mask turns show their own out-of-memory alert and leave the
// picture without what they could not make, so their answers are not needed.
class ChannelRotation : public Resample::IRotationCompanions {
public:
    void rotate_channels(Picture::picture* source, double angle) override {
        (void)Masks::rotate_picture_channels(source, angle);
    }
    void rotate_layer_mask(Picture::picture* source, Picture::picture* result, double angle) override {
        (void)Masks::rotate_layer_mask(source, result, angle, &TurnMaskStandIn);
    }
    void rotate_friskets(Utility::queue* list, const Resample::RotationGeometry& g) override {
        Masks::frisket_matrix m;
        m.old_x = g.old_center_x, m.old_y = g.old_center_y;
        m.centre_x = g.center_x, m.centre_y = g.center_y;
        m.xx = g.xx, m.xy = g.xy, m.yx = g.yx, m.yy = g.yy;
        Masks::rotate_frisket_queue(list, m);
        frisket_bounds_queue(list, false);
    }
    void map_friskets(Utility::queue* list, PointMove move, void* context) override {
        if (list == nullptr || list->next == nullptr) return;
        for_each_frisket(list, [&](frisket* f) {
            Masks::process_frisket(f, [&](int32_t& x, int32_t& y) { move(context, x, y); });
        });
        frisket_bounds_queue(list, false);
    }
    bool confirm_commit(Picture::cruiser* item) override {
        return CanvasEdit::ask_to_commit(item, L"Rotate", L"CommitQuestion",
                                         L"The ^0 is turned into an image layer before the document is rotated. Commit it?");
    }
    bool commit_layer(Picture::cruiser* item) override { return CanvasEdit::commit_for_flip(item); }
    void move_layer_mask(Picture::picture* l, int dh, int dv) override {
        if (l == nullptr || l->mask == nullptr) return;
        layer_mask::layer_mask_trans_rect(l->mask->layer_rect, short(dv), short(dh), true);
    }
    void scale_layer_mask(Picture::picture* source, Picture::picture* result, double xf, double yf) override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr || source == nullptr || result == nullptr) return;
        if (copy_layer_mask(c, source, result, c->bounds) && result->mask != nullptr)
            (void)result->mask->Resample(float(xf), float(yf));
    }
    void scale_friskets(Utility::queue* list, const int32_t* old_centre, int32_t xf, int32_t yf,
                        const int32_t* new_centre) override {
        Masks::scale_frisket_queue(list, old_centre, xf, yf, new_centre);
    }
    void move_shape_points(Picture::cruiser* item, PointMove move, void* context) override {
        struct Step {
            PointMove move;
            void* context;
        } step{move, context};
        Shapes::transform_shape(
            item,
            [](void* c, Utility::CFixedPoint2& p) {
                auto* s = static_cast<Step*>(c);
                s->move(s->context, p.x, p.y);
            },
            &step);
    }
};

} // namespace

void install_channel_hosts() {
    ProgramChannelListViews& views = TheShellParts().held<ProgramChannelListViews>();
    ChannelRotation& rotation = TheShellParts().held<ChannelRotation>();
    ProgramChannelDialogs& dialogs = TheShellParts().held<ProgramChannelDialogs>();
    Masks::install_channels();
    ChannelDialogs::set(&dialogs);
    install_layer_mask_hosts();
    ChannelListViews::set(&views);
    Registered<Resample::IRotationCompanions>::set(&rotation);
}

} // namespace Zantiq::Orvella::App
