// The program's side of the channel list: the "Mask List" controls, the
// layers panel when layer-mask editing starts or ends, and channels turning
// with a rotated picture.
#include "app/channel_hosts.h"

#include "app/layer_mask_hosts.h"

#include "commands/update_dispatch.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "masks/channel_transform.h"
#include "platform/core/registered.h"
#include "resample/rotate_picture.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr short kMaskListCategory = 223;

class ProgramChannelListViews : public IChannelListViews {
public:
    void mask_list_changed() override { update_void_dispatcher(kMaskListCategory, false); }
    void layer_mask_editing_changed(canvas* c, cruiser* l) override {
        if (c == nullptr || l == nullptr) return;
        LayerOperations::LayerMaskOperation report(c, l, Rect{0, 0, 0, 0}, Rect{0, 0, 0, 0}, 0,
                                                   LayerOperations::MaskAction::report);
        LayerOperations::OrvellaLayersDataSource()->PerformOperation(report);
    }
};

// A rotated picture's channels turn with it; path selections and the layer
// mask keep the headless default until their areas take them.
class ChannelRotation : public resample::IRotationCompanions {
public:
    void rotate_channels(picture* source, double angle) override {
        (void)masks::rotate_picture_channels(source, angle);
    }
};

} // namespace

void install_channel_hosts() {
    static ProgramChannelListViews views;
    static ChannelRotation rotation;
    masks::install_channels();
    install_layer_mask_hosts();
    ChannelListViews::set(&views);
    Registered<resample::IRotationCompanions>::set(&rotation);
}

} // namespace Zantiq::Orvella::App
