// Keyboard entry into the documents: key-down and key-up events that no text
// field took, the shortcut table, Return, Enter and Escape, and moving the
// selection, floating layers, path selections or shape control points with
// the arrow keys.
//
// The tools, the shortcut service, the script player, the clipboard and the
// selection machinery are above this layer; they are reached through
// KeyEntryHost, whose headless default has no document and no shortcuts.
#pragma once

#include <cstdint>
#include <string>

#include "document/doc_event.h"
#include "platform/classic/events.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

// Modifier bits of a key event.
constexpr uint32_t kCommandKey = 0x0100;
constexpr uint32_t kShiftKey = 0x0200;
constexpr uint32_t kOptionKey = 0x0800;
constexpr uint32_t kControlKey = 0x1000;
constexpr uint32_t kShortcutModifierMask = kCommandKey | kShiftKey | kOptionKey | kControlKey;

// Undo entry of a floater's move ("Move Layer"): the arrow keys open it,
// the selection's moves join it.
inline constexpr short kFloaterMoveUndo = 32;

// What a key code is bound to in the shortcut table.
struct ShortcutBinding {
    bool found = false;
    int commandId = 0;
    std::string name;   // the command's name
    std::string uiName; // its name as the menus show it
};

// The parameters a command handler receives from a shortcut.
struct CMDParams {
    short first = 0;
    short second = 0;
    KeyEvent key;       // modifiers cleared
    std::string uiName; // each name falls back to the other when empty
    std::string name;
};

class IKeyEntryHost {
public:
    virtual ~IKeyEntryHost() = default;
    virtual bool hasCurrentDocument() { return false; }
    // A semi-modal dialog that watches the document takes the key first.
    virtual bool semiModalKeyDown(const KeyEvent&) { return false; }
    virtual bool semiModalKeyUp(const KeyEvent&) { return false; }
    // The current tool, or its temporary replacement.
    virtual void toolKeyDown(const KeyEvent&) {}
    // A key typed into the current tool (the text tool's typing), before
    // any shortcut: true when the tool took it.
    virtual bool toolTakesTyping(const KeyEvent&) { return false; }
    // Whether the current tool would take the key as typing (nothing is done).
    virtual bool toolWantsTyping(const KeyEvent&) { return false; }
    virtual void toolKeyUp(const KeyEvent&) {}
    virtual void toolEnterKey() {}
    virtual void switchToNextTool() {}
    virtual void toolEscapeKey() {}
    // An eyedropper or path adjustment is active or the tool is tracking.
    virtual bool adjustingOrTracking() { return false; }
    virtual bool fullPlayback() { return false; }
    virtual void stopScript() {}
    // Brings the private clipboard in line with the system pasteboard.
    virtual void updatePrivateScrap() {}
    virtual bool featureEnabled(const std::string&) { return false; }
    // The character of a virtual key through the keyboard layout.
    virtual bool convertVirtualKey(uint8_t /*keyCode*/, uint32_t /*modifiers*/, char& /*character*/) {
        return false;
    }
    virtual ShortcutBinding lookUpShortcut(uint32_t /*code*/) { return {}; }
    virtual bool commandEnabled(const std::string&) { return true; }
    virtual bool acceptStateChange(int /*commandId*/) { return true; }
    virtual void runCommand(const CMDParams&) {}
    // Path-selection drawing mode 0, 1 or 2.
    virtual void frisketDrawSelect(int /*mode*/) {}
    // The responder of "global-escape-pressed-event"; false when none is registered.
    virtual bool raiseGlobalEscape() { return false; }

    // ---- nudging
    virtual bool toolAllowsNudge() { return false; }
    virtual int currentToolNumber() { return -1; }
    virtual bool toolShowsControlPoints() { return false; }
    virtual void moveControlPoints(int32_t /*dx*/, int32_t /*dy*/) {}
    virtual bool hasSelectedFloatingLayer() { return false; }
    virtual void openOperationsUndo(int /*kind*/) {}
    // Whole picture pixels.
    virtual void translateSelectedFloatingLayers(int /*dh*/, int /*dv*/) {}
    virtual bool hasSelectedPaths() { return false; }
    // 16.16 picture units.
    virtual void translateSelectedPaths(int32_t /*dx*/, int32_t /*dy*/) {}
};

using KeyEntryHost = Registered<IKeyEntryHost>;

// The shortcut table's code of a key whose layout character is `character`:
// the character alone when printable (0x21 to 0x7E), else the character with
// the virtual key in the second byte; the modifiers shifted into the top.
uint32_t shortcut_key_code(const KeyEvent& key, char character);

// Whether a key about to be pressed is typing for the current tool, so that
// no window shortcut takes it first.
bool key_is_typing(const EventRecord& event);

// Key-down (what 3) and auto-key (what 5) events.
void handleKeyDownEvent(const EventRecord& event);
void handleKeyUpEvent(const EventRecord& event);
// Runs the shortcut bound to the key or the document meaning of Return,
// Enter and Escape.
void edit_key(KeyEvent& key);

// The last nudge step, 16.16 picture units.
struct TransDelta {
    int32_t dx = 0;
    int32_t dy = 0;
};
extern TransDelta trans_delta;
// Moves the selection by (dx, dy) picture units, ten times as far when
// `large`: the shape control points, else the selected floating layers (one
// undo step for a held key), else the selected path selections.
void ProcessArrowKeys(const KeyEvent& key, int32_t dx, int32_t dy, bool large);

} // namespace Zantiq::Orvella::Document
