// The posterize lens layer plug-in. The layer's block stays big-endian all
// the time: the dialog opens with the count read from it and previews its
// own count, so a render while the dialog is open, and the block the host
// keeps for undo after OK, always read the stored order.
#include "plugins/builtin/posterize_layer.h"

#include <cmath>

#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Posterize {
namespace {

LensSuites suites;
// Set while a handler opens the dialog: its first preview draws the layer.
bool in_dialog = false;
// The layer an open dialog previews on, and the count it shows: renders of
// that layer (paint beneath it changed) show the dialog's count.
void* dialog_layer = nullptr;
int16_t dialog_levels = kDefaultLevels;

// 'CANT' for a count that cannot be rendered; nothing is written then.
int32_t render_levels(void* layer, int levels) {
    uint8_t table[256];
    if (!posterize_table(levels, table)) return kXqzCannot;
    return render_through_table(suites, layer, table);
}

void preview(void* layer, int16_t levels) {
    dialog_layer = layer;
    dialog_levels = levels;
    (void)render_levels(layer, levels);
    redraw_layer(suites, layer);
}

int32_t ok(void* layer, float value, uint8_t is_new) {
    dialog_layer = nullptr;
    const float whole = std::trunc(value);
    if (!(whole >= float(kFewestLevels) && whole <= float(kMostLevels))) return kXqzBadParameter;
    const int levels = int(whole);
    uint8_t bytes[kSettingsSize];
    put_be16(bytes, int16_t(levels));
    XqzHandle block = new_settings(suites, bytes, kSettingsSize);
    if (block == nullptr) return kXqzCannot;
    // The undo step keeps the layer's pixels: those of the stored count, not
    // the preview's.
    uint8_t stored[kSettingsSize];
    if (!is_new && read_settings(suites, layer, kSettingsSize, stored) == kXqzNoError)
        (void)render_levels(layer, be16(stored));
    // A layer the menu command just made: its making is the undo step.
    const int32_t result = suites.floater->Pack(layer, block, is_new ? nullptr : kName);
    if (result != kXqzNoError) {
        (void)suites.memory->DisposHandle(block);
        return result;
    }
    (void)render_levels(layer, levels);
    redraw_layer(suites, layer);
    return kXqzNoError;
}

void cancel(void* layer) {
    if (layer == dialog_layer) dialog_layer = nullptr;
}

const XqzPosterizeDialogCalls kCalls = {preview, ok, cancel};

int32_t open_dialog(void* layer, int16_t levels, void* checkpoint, bool is_new) {
    XqzPosterizeDialogRequest request{};
    request.layer = layer;
    request.checkpoint = checkpoint;
    request.levels = levels;
    request.is_new = is_new ? 1 : 0;
    request.calls = &kCalls;
    in_dialog = true;
    const int32_t result = suites.host->ShowPosterizeDialog(&request);
    in_dialog = false;
    return result;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    uint8_t defaults[kSettingsSize];
    put_be16(defaults, kDefaultLevels);
    void* checkpoint = nullptr;
    int32_t made = kXqzNoError;
    void* layer = new_menu_hit_layer(suites, message, kName, defaults, kSettingsSize, &checkpoint, &made);
    if (layer == nullptr) return made;
    (void)render_levels(layer, kDefaultLevels);
    redraw_layer(suites, layer);
    return open_dialog(layer, kDefaultLevels, checkpoint, true);
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    uint8_t block[kSettingsSize];
    if (read_settings(suites, message->layer, kSettingsSize, block) != kXqzNoError) return kXqzNoError;
    // A stored count the dialog cannot show opens as the nearest one it can.
    const int stored = be16(block);
    const int16_t levels = int16_t(stored < kFewestLevels ? kFewestLevels : stored > kMostLevels ? kMostLevels : stored);
    (void)open_dialog(message->layer, levels, nullptr, false);
    return kXqzNoError;
}

int32_t Render(XqzFloaterMessage* message) {
    if (in_dialog) return kXqzNoError;
    if (message->layer == nullptr) return kXqzBadParameter;
    if (message->layer == dialog_layer) return render_levels(message->layer, dialog_levels);
    uint8_t block[kSettingsSize];
    if (int32_t result = read_settings(suites, message->layer, kSettingsSize, block)) return result;
    return render_levels(message->layer, be16(block));
}

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

bool posterize_table(int levels, uint8_t table[256]) {
    if (levels < kFewestLevels || levels > kMostLevels) return false;
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(((i * levels) / 256) * 255 / (levels - 1));
    return true;
}

bool settings_usable(const uint8_t* block) {
    const int levels = be16(block);
    return levels >= kFewestLevels && levels <= kMostLevels;
}

void settings_table(const uint8_t* block, uint8_t table[256]) { (void)posterize_table(be16(block), table); }

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::Posterize
