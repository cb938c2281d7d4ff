// Feather, New From and Auto Select ask the program through this host.
#include "app/channel_edit_hosts.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "canvasedit/channel_edit_host.h"
#include "layerops/layer_commands.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramChannelEditHost : public CanvasEdit::IChannelEditHost {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
    // Watercolour and liquid-ink layers are committed; the other kinds have
    // no commit in this build, so the command ends.
    bool commit_layer(Picture::canvas* c, Picture::cruiser* layer, bool) override {
        return c != nullptr && c->selected_cruiser == layer && LayerOps::general_commit();
    }
};

} // namespace

void install_channel_edit_host() {
    CanvasEdit::ChannelEditHost::set(&TheShellParts().held<ProgramChannelEditHost>());
}

} // namespace Zantiq::Orvella::App
