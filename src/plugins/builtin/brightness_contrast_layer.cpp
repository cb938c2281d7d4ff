// The brightness and contrast lens layer plug-in. Its dialog works on a copy
// of the layer's block, which renders of the layer read while the dialog is
// open; the layer keeps its own block until OK.
#include "plugins/builtin/brightness_contrast_layer.h"

#include <climits>
#include <cmath>

#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::BrightnessContrast {
namespace {

LensSuites suites;
// The dialog while it is open: its layer and the copy it edits.
PreviewingDialog dialog;

// 16.16 arithmetic: a value held to the 16.16 range and rounded.
int32_t to_fixed(double x) {
    if (x > 32767.9999847) return INT32_MAX;
    if (x < -32768.0) return INT32_MIN;
    return int32_t(std::trunc(x * 65536.0 + 0.5));
}
int32_t fixed_exp(int32_t x) { return to_fixed(std::exp(x / 65536.0)); }
int32_t fixed_power(int32_t base, int32_t exponent) {
    if (base <= 20) return 0;
    return to_fixed(std::pow(base / 65536.0, exponent / 65536.0));
}

int32_t render_stored(void* layer) {
    return render_stored_settings(suites, layer, kSettingsSize, settings_usable, settings_table);
}

// Shows the dialog on a copy of the stored block and, on OK, hands the copy
// to the layer (an undo step named `undo_name` unless null). Any other
// answer leaves the block and shows it again.
int32_t run_dialog(const XqzFloaterMessage* message, void* layer, bool is_new, const char* undo_name) {
    uint8_t stored[kSettingsSize];
    if (read_settings(suites, layer, kSettingsSize, stored) != kXqzNoError) return kXqzNoError;
    XqzHandle copy = new_settings(suites, stored, kSettingsSize);
    if (copy == nullptr) return kXqzCannot;
    int32_t result = call_with_suite<XqzLensDialogSuite>(
        message->header.basic, kXqzLensDialogSuite, kXqzLensDialogSuiteVersion, [&](const XqzLensDialogSuite& dialogs) {
            return dialog.run(layer, copy,
                              [&] { return dialogs.ShowLensDialog(kIdentifier, layer, copy, is_new ? 1 : 0); });
        });
    if (result == kXqzNoError && !settings_usable(reinterpret_cast<const uint8_t*>(*copy))) result = kXqzBadParameter;
    // The undo step keeps the layer's pixels: those of the stored block.
    if (result == kXqzNoError && undo_name != nullptr) (void)render_stored(layer);
    if (result == kXqzNoError) result = suites.floater->Pack(layer, copy, undo_name);
    if (result != kXqzNoError) (void)suites.memory->DisposHandle(copy);
    (void)render_stored(layer);
    redraw_layer(suites, layer);
    return result;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    uint8_t defaults[kSettingsSize];
    pack(Settings{}, defaults);
    void* checkpoint = nullptr;
    int32_t made = kXqzNoError;
    void* layer = new_menu_hit_layer(suites, message, kName, defaults, kSettingsSize, &checkpoint, &made);
    if (layer == nullptr) return made;
    (void)render_stored(layer);
    redraw_layer(suites, layer);
    const int32_t result = run_dialog(message, layer, true, nullptr);
    // A cancelled new layer goes; one the dialog could not be shown for stays.
    if (result == kXqzUserCancelled && checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
    return result;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    (void)run_dialog(message, message->layer, false, kName);
    return kXqzNoError;
}

int32_t Render(XqzFloaterMessage* message) {
    return render_message_with_dialog(suites, dialog, message, kSettingsSize, settings_usable, settings_table);
}

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

Settings unpack(const uint8_t* block) { return Settings{be_float(block), be_float(block + 4)}; }

void pack(const Settings& s, uint8_t* block) {
    put_be_float(block, s.brightness);
    put_be_float(block + 4, s.contrast);
}

bool values_usable(float brightness, float contrast) {
    return brightness >= kLeast && brightness <= kMost && contrast >= kLeast && contrast <= kMost;
}

bool brightness_contrast_table(float brightness, float contrast, uint8_t table[256]) {
    if (!values_usable(brightness, contrast)) return false;
    const float scaled_b = brightness * 1000.0f, scaled_c = contrast * 1000.0f;
    const int32_t b = int32_t(scaled_b), c = int32_t(scaled_c);
    if (b == 0 && c == 0) {
        for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
        return true;
    }
    const int32_t cont = fixed_exp(c), bright = fixed_exp(-b);
    const int32_t bright_cont = int32_t(std::trunc(cont * (1.0 / 65536.0) * double(bright)));
    table[0] = 0;
    table[255] = 255;
    for (int i = 1; i < 255; ++i) {
        const int32_t x = i * 257;
        const int32_t f = fixed_power(x, bright);
        int32_t h;
        if (f < 2000 && bright > 0x10000)
            h = int32_t(std::trunc(fixed_power(0x20000, cont - 0x10000) * (1.0 / 65536.0) *
                                   double(fixed_power(x, bright_cont))));
        else if (f < 0x8000)
            h = fixed_power(2 * f, cont) / 2;
        else
            h = 0x10000 - fixed_power(0x20000 - 2 * f, cont) / 2;
        const uint32_t scaled = uint32_t(int32_t(std::trunc(h * 255.0)) + 0x8000);
        table[i] = uint8_t(scaled >> 16);
    }
    return true;
}

bool settings_usable(const uint8_t* block) {
    const Settings s = unpack(block);
    return values_usable(s.brightness, s.contrast);
}

void settings_table(const uint8_t* block, uint8_t table[256]) {
    const Settings s = unpack(block);
    (void)brightness_contrast_table(s.brightness, s.contrast, table);
}

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::BrightnessContrast
