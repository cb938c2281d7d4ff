// The program's side of the channel list: the "Mask List" controls and the
// layers panel when layer-mask editing starts or ends.
#include "app/channel_hosts.h"

#include "commands/update_dispatch.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_mirroring.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"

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

} // namespace

void install_channel_hosts() {
    static ProgramChannelListViews views;
    masks::install_channels();
    ChannelListViews::set(&views);
}

} // namespace Zantiq::Orvella::App
