/*
 * Carries a key event from the first offer to its final effect. handleKeyDownEvent lets semi-modal
 * modes, the pointer and the current tool claim the key in turn; what is left can reach edit_key,
 * which tries a bound shortcut and then built-in meanings for Enter, Escape, arrow and paging
 * keys. Arrow keys end in ProcessArrowKeys, which moves control points, floating layers or paths.
 * KeyEntryHost supplies the program's state and commands, and the tool steps are skipped without a
 * current document.
 */
#include "document/key_entry.h"

#include "document/edit_area.h"
#include "document/pointer_entry.h"

#include <cstdint>

namespace Zantiq::Orvella::Document {

// Holds the last nudge as 16.16 distances after scaling; ProcessArrowKeys writes it before knowing
// whether anything is selected.
TransDelta trans_delta;

namespace {

constexpr uint16_t kKeyDown = 3;
constexpr uint16_t kAutoKey = 5;
constexpr char kEnter = 3;
constexpr char kReturn = 13;
constexpr char kEscape = 27;
// The F4 key: character 0x10 with virtual key 0x76.
constexpr char kFunctionKeyCharacter = 0x10;
constexpr uint8_t kF4KeyCode = 0x76;
// Virtual keys of 1, 2 and 3 on the main row.
constexpr uint8_t kKeyOne = 18;
constexpr uint8_t kKeyThree = 20;
// The arrow keys' characters: left, right, up, down.
constexpr char kLeftArrow = 0x1C;
constexpr char kDownArrow = 0x1F;
constexpr int kShapeSelectionTool = 2;

// Home, End, Page Up and Page Down with no shortcut of their own run their
// commands: the frame keys of a movie, the point keys of a shape.
struct PagingKey {
    char character;
    const char* command;
};
constexpr PagingKey kPagingKeys[] = {
    {0x01, "MenuOther|First_FrameNode"},
    {0x04, "MenuOther|Last_FrameNode"},
    {0x0B, "MenuOther|Next_FrameNode"},
    {0x0C, "MenuOther|Previous_FrameNode"},
};

KeyEvent FromEvent(const EventRecord& event) {
    KeyEvent key;
    key.modifiers = event.modifiers;
    key.message = event.message;
    key.autoRepeat = event.what == kAutoKey;
    return key;
}

} // namespace

// A printable character stands alone, so the code doesn't depend on which key typed it; others
// carry the virtual key from bit 8 up. F4, with character 0x10 and key 0x76, gives 0x7610. The
// modifiers that the mask lets through are shifted up by 16 bits.
uint32_t shortcut_key_code(const KeyEvent& key, char character) {
    const auto c = uint8_t(character);
    const uint32_t low = (c >= 0x21 && c <= 0x7e) ? c : (c | uint32_t(key.keyCode()) << 8);
    return low | (key.modifiers & kShortcutModifierMask) << 16;
}

bool key_is_typing(const EventRecord& event) {
    IKeyEntryHost& host = KeyEntryHost::get();
    return host.hasCurrentDocument() && host.toolWantsTyping(FromEvent(event));
}

void handleKeyDownEvent(const EventRecord& event) {
    if (event.what != kKeyDown && event.what != kAutoKey) return;
    IKeyEntryHost& host = KeyEntryHost::get();
    KeyEvent key = FromEvent(event);
    if (host.hasCurrentDocument()) {
        if (host.semiModalKeyDown(key)) return;
        if (SemiModalPointer::get().keyDown(DocEvent(EditArea::GetCurrent()), key.keyCode())) return;
        if (host.toolTakesTyping(key)) return;
        // Repeats of a held key skip this call but can still go on to the shortcuts below.
        if (event.what == kKeyDown) host.toolKeyDown(key);
    }
    if (host.adjustingOrTracking()) return;
    // During full playback a key that gets this far stops here, so no shortcut runs; only Escape
    // and Command-period have an effect at this stage.
    if (host.fullPlayback()) {
        const bool commandPeriod = key.character() == '.' && (key.modifiers & kCommandKey);
        if (commandPeriod || key.character() == kEscape) host.stopScript();
        return;
    }
    // Comes before edit_key, so a command run by this key finds the private scrap already updated.
    if ((key.modifiers & kCommandKey) || (key.character() == kFunctionKeyCharacter && key.keyCode() == kF4KeyCode))
        host.updatePrivateScrap();
    if (host.featureEnabled("Chromeless-Mode")) return;
    edit_key(key);
}

void handleKeyUpEvent(const EventRecord& event) {
    IKeyEntryHost& host = KeyEntryHost::get();
    if (!host.hasCurrentDocument()) return;
    const KeyEvent key = FromEvent(event);
    if (host.semiModalKeyUp(key)) return;
    if (SemiModalPointer::get().keyUp(DocEvent(EditArea::GetCurrent()), key.keyCode())) return;
    host.toolKeyUp(key);
}

void edit_key(KeyEvent& key) {
    IKeyEntryHost& host = KeyEntryHost::get();
    const bool document = host.hasCurrentDocument();
    ShortcutBinding binding;
    char character = 0;
    if (host.convertVirtualKey(key.keyCode(), key.modifiers, character))
        binding = host.lookUpShortcut(shortcut_key_code(key, character));
    key.shortcutFound = binding.found;

    // 1, 2 and 3 typed with a modifier that changes their character choose
    // the path-selection drawing mode.
    if (key.keyCode() >= kKeyOne && key.keyCode() <= kKeyThree &&
        !(key.character() >= '0' && key.character() <= '3')) {
        // The key code gives 0 to 2, so key 19 selects 1. The key counts as used even without a
        // document, and a shortcut found for it is not run.
        if (document) host.frisketDrawSelect(key.keyCode() - kKeyOne);
        return;
    }

    if (binding.found) {
        // A shortcut that is disabled or refused still uses up the key; it doesn't fall through to
        // the built-in meanings below.
        if (!host.commandEnabled(binding.name)) return;
        if (!host.acceptStateChange(binding.commandId)) return;
        CMDParams params;
        params.key = key;
        params.key.modifiers = 0;
        params.uiName = binding.uiName.empty() ? binding.name : binding.uiName;
        params.name = binding.name.empty() ? binding.uiName : binding.name;
        host.runCommand(params);
        return;
    }

    const char c = key.character();
    if (document && (c == kEnter || c == kReturn)) {
        host.toolEnterKey();
        host.switchToNextTool();
    } else if (c == kEscape) {
        host.toolEscapeKey();
        host.raiseGlobalEscape();
    } else if (document && c >= kLeftArrow && c <= kDownArrow) {
        // An arrow key with no shortcut of its own nudges the selection one
        // picture pixel, ten with Shift.
        static constexpr int32_t kSteps[4][2] = {{-0x10000, 0}, {0x10000, 0}, {0, -0x10000}, {0, 0x10000}};
        // The four arrow characters are consecutive, so the difference is the row: 0x1E gives 2, a
        // vertical step of -0x10000, which is up.
        const int32_t* step = kSteps[c - kLeftArrow];
        ProcessArrowKeys(key, step[0], step[1], (key.modifiers & kShiftKey) != 0);
    } else if (document) {
        for (const PagingKey& paging : kPagingKeys) {
            if (c != paging.character) continue;
            if (!host.commandEnabled(paging.command)) return;
            CMDParams params;
            params.uiName = params.name = paging.command;
            host.runCommand(params);
            return;
        }
    }
}

void ProcessArrowKeys(const KeyEvent& key, int32_t dx, int32_t dy, bool large) {
    IKeyEntryHost& host = KeyEntryHost::get();
    if (!host.hasCurrentDocument() || !host.toolAllowsNudge()) return;
    const double scale = large ? 10.0 : 1.0;
    // Clamps while still in double, because converting an out-of-range value to int32_t is
    // undefined. With `large`, 0x10000 becomes 655360, ten pixels.
    auto step = [scale](int32_t d) {
        const double v = double(d) * scale;
        return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
    };
    trans_delta = {step(dx), step(dy)};

    // The first target that applies takes the nudge: control points, then floating layers, then
    // paths. Tool 2 passes over the first even when it shows points.
    if (host.toolShowsControlPoints() && host.currentToolNumber() != kShapeSelectionTool) {
        host.moveControlPoints(trans_delta.dx, trans_delta.dy);
        return;
    }
    if (host.hasSelectedFloatingLayer()) {
        // A held arrow key moves the layers in one undo step.
        if (!key.autoRepeat) host.openOperationsUndo(kFloaterMoveUndo);
        // Layers move by whole pixels, so the 16.16 distance is rounded to the nearest: 655360
        // gives 10.
        host.translateSelectedFloatingLayers(int((int64_t(trans_delta.dx) + 0x8000) >> 16),
                                             int((int64_t(trans_delta.dy) + 0x8000) >> 16));
        return;
    }
    if (host.hasSelectedPaths()) host.translateSelectedPaths(trans_delta.dx, trans_delta.dy);
}

} // namespace Zantiq::Orvella::Document
