// The equalize lens layer plug-in. Its dialog works on a copy of the
// layer's block; the layer keeps its block until OK, and a render reads the
// stored block without reordering it.
#include "plugins/builtin/equalize_layer.h"

#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Equalize {
namespace {

LensSuites suites;
// The dialog while it is open: it previews on the layer itself, whose
// renders then read the dialog's working copy.
PreviewingDialog dialog;

int32_t render_stored(void* layer) {
    return render_stored_settings(suites, layer, kSettingsSize, settings_usable, settings_table);
}

// The dialog's working copy: a new block of the defaults, with the values
// and the carried fields of the stored block; null when it cannot be made.
XqzHandle working_copy(void* layer) {
    uint8_t bytes[kSettingsSize];
    pack(Settings{}, bytes);
    uint8_t stored[kSettingsSize];
    if (read_settings(suites, layer, kSettingsSize, stored) == kXqzNoError) {
        std::memcpy(bytes, stored, 8);
        std::memcpy(bytes + 10, stored + 10, 4);
    }
    return new_settings(suites, bytes, kSettingsSize);
}

// Shows the dialog on the copy and, on OK, hands the copy to the layer
// (an undo step named `undo_name` unless null) and renders it.
int32_t run_dialog(void* layer, XqzHandle copy, bool is_new, const char* undo_name) {
    int32_t result =
        dialog.run(layer, copy, [&] { return suites.host->ShowEqualizeDialog(layer, copy, is_new ? 1 : 0); });
    if (result == kXqzNoError && !settings_usable(reinterpret_cast<const uint8_t*>(*copy))) result = kXqzBadParameter;
    // The undo step keeps the layer's pixels: those of the stored block, not
    // the dialog's preview.
    if (result == kXqzNoError && undo_name != nullptr) (void)render_stored(layer);
    if (result == kXqzNoError) result = suites.floater->Pack(layer, copy, undo_name);
    if (result != kXqzNoError) {
        (void)suites.memory->DisposHandle(copy);
        // The previews go: the layer shows its stored block again.
        if (!is_new) {
            (void)render_stored(layer);
            redraw_layer(suites, layer);
        }
        return result;
    }
    (void)render_stored(layer);
    redraw_layer(suites, layer);
    return kXqzNoError;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    uint8_t defaults[kSettingsSize];
    pack(Settings{}, defaults);
    void* checkpoint = nullptr;
    int32_t made = kXqzNoError;
    void* layer = new_menu_hit_layer(suites, message, kName, defaults, kSettingsSize, &checkpoint, &made);
    if (layer == nullptr) return made;
    XqzHandle copy = working_copy(layer);
    if (copy == nullptr) {
        // No dialog: the layer stays, with the defaults.
        (void)render_stored(layer);
        redraw_layer(suites, layer);
        return kXqzCannot;
    }
    const int32_t result = run_dialog(layer, copy, true, nullptr);
    if (result == kXqzUserCancelled && checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
    return result;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    XqzHandle copy = working_copy(message->layer);
    if (copy == nullptr) return kXqzCannot;
    (void)run_dialog(message->layer, copy, false, kName);
    return kXqzNoError;
}

int32_t Render(XqzFloaterMessage* message) {
    return render_message_with_dialog(suites, dialog, message, kSettingsSize, settings_usable, settings_table);
}

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

Settings unpack(const uint8_t* block) {
    Settings s;
    s.black = be16(block);
    s.white = be16(block + 2);
    s.gamma = be32(block + 4);
    s.unused = be16(block + 8);
    s.carried1 = be16(block + 10);
    s.carried2 = be16(block + 12);
    return s;
}

void pack(const Settings& s, uint8_t* block) {
    put_be16(block, s.black);
    put_be16(block + 2, s.white);
    put_be32(block + 4, s.gamma);
    put_be16(block + 8, s.unused);
    put_be16(block + 10, s.carried1);
    put_be16(block + 12, s.carried2);
    block[14] = block[15] = 0;
}

bool settings_usable(const uint8_t* block) {
    const Settings s = unpack(block);
    return s.black >= 0 && s.black <= 255 && s.white >= 0 && s.white <= 255;
}

void settings_table(const uint8_t* block, uint8_t table[256]) {
    const Settings s = unpack(block);
    (void)equalize_packed_table(s.black, s.white, s.gamma, table);
}

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::Equalize
