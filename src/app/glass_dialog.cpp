// The glass distortion layer's options dialog.
#include "app/glass_dialog.h"
#include "app/shell_parts.h"

#include "app/lens_settings_bytes.h"

#include <cstring>

#include "effects/focus/glass_distortion_options_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/host/glass_dialog_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {
namespace {

namespace Fx = Effects;
namespace Glass = Plugins::Builtin::GlassDistortion;

XqzGlassOptions glass_options_of(const Fx::GlassDistortionOptionsArgs& a) {
    // Filled by position, so the order must match the fields of XqzGlassOptions; both flags are
    // reduced to 0 or 1.
    return XqzGlassOptions{a.amount, a.softness, a.variance, a.usingSource,
                           uint8_t(a.inverted != 0 ? 1 : 0), uint8_t(a.pluginFlag ? 1 : 0), {0, 0}};
}

// The reverse of glass_options_of. It leaves pluginLayer and checkpoint alone, so callers set
// those two themselves.
void fill_glass_args(Fx::GlassDistortionOptionsArgs& a, const XqzGlassOptions& o) {
    a.amount = o.amount;
    a.softness = o.softness;
    a.variance = o.samples;
    a.usingSource = o.using_source;
    a.inverted = o.inverted != 0 ? 1 : 0;
    a.pluginFlag = o.preview != 0;
}

// A live glass distortion layer, or null.
Picture::cruiser_plugin* live_glass_layer(void* layer) {
    // The pointer comes in untyped, so it is confirmed as a plug-in layer before its kind record
    // is read; a layer of another plug-in also gives null.
    Picture::cruiser_plugin* target = Plugins::Host::confirmed_plugin_layer(layer);
    Plugins::Host::AI_plugin_instance* kind = target != nullptr ? Plugins::Host::kind_record_of(target) : nullptr;
    return kind != nullptr && kind->identifier == Glass::kIdentifier ? target : nullptr;
}

// The plug-in's calls, from the first dialog it asked for (the same every
// time), and the dialog's calls into the layers.
class GlassDialogs final : public Plugins::Host::IGlassLayerDialog, public Fx::IGlassDistortionLayers {
public:
    int32_t show(const XqzGlassDialogRequest& request) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // Kept beyond this call, because the dialog's previews, OK and Cancel arrive through the
        // other methods and do nothing while it is null.
        calls = request.calls;
        // Without windows (script play, a headless start) there is nobody to
        // ask: the layer keeps the settings it was made with.
        if (!Fx::SemiModalHost::isRegistered()) return kXqzNoError;
        Fx::GlassDistortionOptionsArgs options;
        fill_glass_args(options, request.options);
        options.pluginLayer = request.layer;
        // A checkpoint marks a new layer: storeOptions and cancelled tell new from existing by
        // whether it is null, so an existing layer must not carry one.
        options.checkpoint = request.is_new != 0 ? request.checkpoint : nullptr;
        Fx::showGlassDistortionOptionsDialog(options);
        // The result doesn't say whether the user confirmed; that reaches the plug-in through
        // storeOptions or cancelled.
        return kXqzNoError;
    }
    bool currentOptions(Fx::GlassDistortionOptionsArgs& options) override {
        Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
        // Reads the layer selected now, which need not be the one the dialog was opened for.
        Picture::cruiser_plugin* layer = doc != nullptr ? live_glass_layer(doc->selected_cruiser) : nullptr;
        // The exact size is required because the reads below use fixed offsets into the block, the
        // furthest being two bytes at 24.
        if (calls == nullptr || layer == nullptr || layer->plugin_data == nullptr ||
            GetHandleSize(layer->plugin_data) != Size(Glass::kSettingsSize))
            return false;
        // The block's fields the dialog shows, big-endian.
        const auto* b = reinterpret_cast<const uint8_t*>(*layer->plugin_data);
        // The block's order differs from the structure's: softness is read at 20 and the sample
        // count at 8, so the offsets can't simply be taken in ascending order.
        fill_glass_args(options, XqzGlassOptions{LensBytes::get_float(b + 4), int32_t(LensBytes::get32(b + 20)),
                                      LensBytes::get16(b + 8), LensBytes::get16(b + 24), b[16], b[17], {}});
        options.pluginLayer = layer;
        options.checkpoint = nullptr;
        return true;
    }
    void render(const Fx::GlassDistortionOptionsArgs& options) override {
        if (calls == nullptr || live_glass_layer(options.pluginLayer) == nullptr) return;
        const XqzGlassOptions values = glass_options_of(options);
        (void)calls->preview(options.pluginLayer, &values);
    }
    void storeOptions(const Fx::GlassDistortionOptionsArgs& options) override {
        if (calls == nullptr || live_glass_layer(options.pluginLayer) == nullptr) return;
        const XqzGlassOptions values = glass_options_of(options);
        // The last argument is 1 for a new layer and 0 for an existing one.
        const int32_t result = calls->ok(options.pluginLayer, &values, options.checkpoint != nullptr ? 1 : 0);
        // The dialog gets no result back, so a failure is shown to the user here.
        if (result != kXqzNoError) (void)note_alert_plugin(0, result, nullptr);
    }
    void cancelled(const Fx::GlassDistortionOptionsArgs& options) override {
        // A new layer went with the revert; an existing one shows its own
        // settings again instead of the last preview.
        if (calls == nullptr || options.checkpoint != nullptr || live_glass_layer(options.pluginLayer) == nullptr) return;
        calls->cancelled(options.pluginLayer);
    }

private:
    // Borrowed from the request, so the table must stay valid after show returns.
    const XqzGlassDialogCalls* calls = nullptr;
};

} // namespace

void attach_glass_layer_dialog() {
    // One object takes both roles, so the calls stored by show are the ones the dialog's callbacks
    // use. Both registrations hold its address, while the shell parts own it.
    GlassDialogs& dialogs = TheShellParts().held<GlassDialogs>();
    Plugins::Host::GlassLayerDialog::set(&dialogs);
    Fx::GlassDistortionLayers::set(&dialogs);
}

} // namespace Zantiq::Orvella::App
