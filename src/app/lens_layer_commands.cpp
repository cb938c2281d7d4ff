// The built-in lens layers' items and dialogs.
#include "app/lens_layer_commands.h"
#include "app/shell_parts.h"

#include "app/brightness_contrast_dialog.h"
#include "app/equalize_layer_dialog.h"
#include "app/glass_dialog.h"
#include "app/metaball_dialog.h"

#include <string_view>

#include "commands/command_table.h"
#include "commands/palette_dispatch.h"
#include "effects/semi_modal_dialog.h"
#include "effects/tonal/posterize_dialog.h"
#include "platform/core/main_thread.h"
#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/kaleidoscope_layer.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/metaball_layer.h"
#include "plugins/builtin/posterize_layer.h"
#include "plugins/host/lens_host_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {
namespace {

namespace Fx = Effects;

// The posterize dialog of a layer, and its calls back into the plug-in for
// the one dialog open at a time.
class PosterizeLayerDialogs final : public Plugins::Host::IPosterizeLayerDialog, public Fx::IPosterizeLayerPlugin {
public:
    // Opens the dialog by copying the request's fields into the dialog's own argument type. The
    // answers do not return through this method: they arrive through options, ok and cancel below,
    // which pass them to the plug-in by the callback table kept here.
    void show(const XqzPosterizeDialogRequest& request) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // Without windows (script play, a headless start) there is nobody to
        // ask: the layer keeps the settings it was made with.
        if (!Fx::SemiModalHost::isRegistered()) return;
        // Stored before the dialog is shown, so a preview raised while it opens already finds the
        // table. Only the pointer is kept, so the table has to outlive the dialog's last call.
        calls = request.calls;
        Fx::PosterizePluginsArguments arguments;
        arguments.levels = request.levels;
        arguments.pluginLayer = request.layer;
        arguments.checkpoint = request.checkpoint;
        // The plug-in side uses an integer flag and the dialog a bool: any nonzero value, say 2,
        // becomes true here, and ok hands true back as 1.
        arguments.isNew = request.is_new != 0;
        Fx::show_posterize_plugin_dialog(arguments);
    }
    void options(const Fx::PosterizePluginsArguments& arguments) override {
        if (calls != nullptr) calls->preview(arguments.pluginLayer, arguments.levels);
    }
    void ok(void* layer, float levels, bool isNew) override {
        if (calls == nullptr) return;
        const int32_t result = calls->ok(layer, levels, isNew ? 1 : 0);
        // A result other than kXqzNoError is shown to the user in an alert; it goes no further, as
        // ok returns nothing to the dialog.
        if (result != kXqzNoError) (void)note_alert_plugin(0, result, nullptr);
    }
    void cancel(void* layer) override {
        if (calls != nullptr) calls->cancel(layer);
    }

private:
    // Null until the first show that gets past the window check, hence the tests in options, ok
    // and cancel. Each later show that does so replaces it.
    const XqzPosterizeDialogCalls* calls = nullptr;
};

// A Plugins item makes a layer of the kind with that identifier, as a pick
// in the Layers menu's list does.
template <const char* const* Identifier>
void CMDMakeLensLayer(const CMDParams&) {
    // Looked up at each pick rather than when the item is attached, so the position is the current
    // one. Zero is a valid position; a negative one makes the item do nothing.
    const int position = Plugins::Host::getMenuIdByIdentifier(*Identifier);
    if (position >= 0) function_dispatcher("Invoke AI Plugin Floater", nullptr, position, 0);
}

// A string literal cannot be a template argument, but the address of a named pointer with static
// storage can, so each identifier gets one for CMDMakeLensLayer to read through.
const char* const kPosterizeId = Plugins::Builtin::Posterize::kIdentifier;
const char* const kEqualizeId = Plugins::Builtin::Equalize::kIdentifier;
const char* const kKaleidoscopeId = Plugins::Builtin::KaleidoLens::kIdentifier;
const char* const kLiquidLensId = Plugins::Builtin::LiquidLens::kIdentifier;
const char* const kBrightnessContrastId = Plugins::Builtin::BrightnessContrast::kIdentifier;
const char* const kDodoviVarudId = Plugins::Builtin::DodoviVarud::kIdentifier;
const char* const kGlassDistortionId = Plugins::Builtin::GlassDistortion::kIdentifier;

} // namespace

void attach_lens_layer_commands() {
    // One object is registered in both roles, so the table that show stores is the one the
    // dialog's answers use.
    PosterizeLayerDialogs& posterize = TheShellParts().held<PosterizeLayerDialogs>();
    Plugins::Host::PosterizeLayerDialog::set(&posterize);
    Fx::PosterizeLayerPlugin::set(&posterize);
    attach_equalize_layer_dialog();
    attach_lens_layer_dialogs();
    // The template argument alone ties a menu item to its layer kind; the item's text need not
    // resemble the identifier.
    attach_command("Plugins|Posterize", &CMDMakeLensLayer<&kPosterizeId>, nullptr);
    attach_command("Plugins|Equalize", &CMDMakeLensLayer<&kEqualizeId>, nullptr);
    attach_command("Plugins|Kaleidoscope", &CMDMakeLensLayer<&kKaleidoscopeId>, nullptr);
    attach_command("Plugins|Liquid_Lens", &CMDMakeLensLayer<&kLiquidLensId>, nullptr);
    attach_command("Plugins|Brightness_and_Contrast", &CMDMakeLensLayer<&kBrightnessContrastId>, nullptr);
    attach_command("Plugins|Rorora_Revaz", &CMDMakeLensLayer<&kDodoviVarudId>, nullptr);
    attach_glass_layer_dialog();
    attach_metal_layer_dialog();
    attach_command("Plugins|Glass_Distortion", &CMDMakeLensLayer<&kGlassDistortionId>, nullptr);
}

} // namespace Zantiq::Orvella::App
