// The brightness and contrast layer's dialog, and the lens kinds' dialogs.
#include "app/brightness_contrast_dialog.h"
#include "app/shell_parts.h"

#include "app/lens_settings_bytes.h"
#include "app/liquid_lens_dialog.h"

#include <cstring>
#include <vector>

#include "effects/semi_modal_dialog.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "plugins/host/lens_dialog_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"

namespace Zantiq::Orvella::App {
namespace {

// The block: brightness and contrast, big-endian floats at 0 and 4.
constexpr size_t kBlockSize = 8;
// Compared byte for byte in show(), so a name that differs in a single letter or space is refused
// with kXqzBadParameter.
constexpr const char* kIdentifier = "XQZ YXQ Brightness and Contrast";

// One check serves both values: the two slider entries are built from the same
// kBrightnessContrastShown, -100 to 100. If contrast ever gets a range of its own, it needs a
// check against entry 1.
bool in_range(float value) {
    return kBrightnessContrastShownSliders[0].holds(value);
}

} // namespace

// A layer that is not confirmed as a plug-in layer skips the render but is still redrawn. The
// rectangle is top, left, bottom, right, so height comes before width.
void render_lens_now(void* layer) {
    if (Picture::cruiser_plugin* target = Plugins::Host::confirmed_plugin_layer(layer)) {
        Rect whole{0, 0, int16_t(target->height), int16_t(target->width)};
        Plugins::Host::pf_render(target, &whole);
    }
    (void)Plugins::Host::floater_suite_functions().Redraw(layer, nullptr);
}

BrightnessContrastLayerDialog::BrightnessContrastLayerDialog()
    : brightness(kBrightnessLayerName, 0.0f, false), contrast(kContrastLayerName, 0.0f, false),
      resetResponder(kBrightnessContrastResetName, this, &FloaterBasedDialog::onResetEvent) {
    // Nothing previews until the copy's values are in the controls.
    executeEnabled = false;
}

// The listeners are destroyed before the two values they listen to, so they are unregistered
// first; otherwise the values would be left pointing at dead listeners.
BrightnessContrastLayerDialog::~BrightnessContrastLayerDialog() {
    brightness.unregisterForChangeNotifications(&brightnessListener);
    contrast.unregisterForChangeNotifications(&contrastListener);
    resetResponder.clear();
}

// The size test comes before the reads below, which take bytes 0 to 7 of the working block.
bool BrightnessContrastLayerDialog::initialize() {
    if (!FloaterBasedDialog::initialize() || working.size() != kBlockSize || layer == nullptr) return false;
    brightnessListener.bind(&brightness, this, &BrightnessContrastLayerDialog::onValueChanged, false);
    contrastListener.bind(&contrast, this, &BrightnessContrastLayerDialog::onValueChanged, false);
    executeEnabled = true;
    // Both values are read before either control changes, because a change can run executeEffect,
    // which writes both controls back into the block. With 20 and 30 stored, setting contrast
    // first puts 0 and 30 there; b still holds 20 for the next step.
    const float b = LensBytes::get_float(&working[0]), c = LensBytes::get_float(&working[4]);
    // An unordered comparison counts as different.
    if (!(contrast.getValue() == c)) contrast.setValue(c, nullptr);
    if (!(brightness.getValue() == b)) brightness.setValue(b, nullptr);
    return true;
}

// One value out of range holds back both: with brightness 120 and contrast 10, the block and the
// settings keep the last accepted pair.
void BrightnessContrastLayerDialog::executeEffect() {
    if (!executeEnabled || settings == nullptr || *settings == nullptr) return;
    const float b = brightness.getValue(), c = contrast.getValue();
    if (!in_range(b) || !in_range(c)) return;
    LensBytes::put_float(&working[0], b);
    LensBytes::put_float(&working[4], c);
    std::memcpy(*settings, working.data(), working.size());
    // The plug-in renders the layer from the copy while its dialog is open.
    render_lens_now(layer);
}

void BrightnessContrastLayerDialog::onValueChanged(const DataBinding::IDataSource*) { executeEffect(); }

// Only the controls change here; block and layer follow through onValueChanged.
void BrightnessContrastLayerDialog::onReset() {
    brightness.reset();
    contrast.reset();
}

void BrightnessContrastLayerDialog::onOK() {
    // The last values within the range are the ones shown and kept.
    writeWorking();
    // Later changes to the controls no longer touch the settings or render the layer.
    executeEnabled = false;
}

namespace {

class LensDialogs final : public Plugins::Host::ILensLayerDialogs {
public:
    // Settings must be a valid handle, since it is dereferenced before any test. A block of any
    // size but 8 bytes is refused before a dialog is made.
    int32_t show(const char* identifier, void* layer, char** settings, bool) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (std::strcmp(identifier, kIdentifier) != 0) return kXqzBadParameter;
        const std::vector<uint8_t> live(*settings, *settings + GetHandleSize(reinterpret_cast<Handle>(settings)));
        if (live.size() != kBlockSize) return kXqzBadParameter;
        // Without windows there is nobody to ask: the copy stays as it is.
        if (!Effects::SemiModalHost::isRegistered()) return kXqzNoError;
        // The target is set through the callback because initialize() fails while the layer is
        // null.
        return Effects::createAndShowModal<BrightnessContrastLayerDialog>(
            kBrightnessContrastLayerLayout, live,
            [&](BrightnessContrastLayerDialog& dialog) { dialog.setTarget(layer, settings); });
    }
    // Takes the liquid lens alone; the brightness and contrast identifier is refused here, just as
    // show() refuses the liquid lens.
    int32_t show_with_tools(const char* identifier, void* layer, char** settings, bool,
                            const XqzLensDialogTools& tools) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (std::strcmp(identifier, kLiquidLensIdentifier) != 0) return kXqzBadParameter;
        return show_liquid_lens_dialog(layer, settings, tools);
    }
};

} // namespace

void attach_lens_layer_dialogs() {
    Plugins::Host::LensLayerDialogs::set(&TheShellParts().held<LensDialogs>());
}

} // namespace Zantiq::Orvella::App
