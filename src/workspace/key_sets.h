// Keyboard shortcuts: the shortcut key code and its two display forms, the
// active shortcut table that the menus and the keyboard follow, and the key
// sets kept in the settings store and in key-set files. The menus of the
// window on screen reach this table through ShortcutMenus.
#pragma once

#include "platform/core/registered.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Workspace {

// Bits 0-7 the character, 8-15 the virtual key (0 for printable ASCII 33 to
// 126), and the modifiers in the top byte. 0 means no shortcut.
using ShortcutKeyCode = uint32_t;
constexpr ShortcutKeyCode kShortcutCommand = 1u << 24;
constexpr ShortcutKeyCode kShortcutShift = 1u << 25;
constexpr ShortcutKeyCode kShortcutOption = 1u << 27;
constexpr ShortcutKeyCode kShortcutControl = 1u << 28;
constexpr ShortcutKeyCode kShortcutModifiers = kShortcutCommand | kShortcutShift | kShortcutOption | kShortcutControl;

// Whether a code is one the shortcut editor can make: non-zero, with no bit
// outside the key, the virtual key and the four modifiers.
bool IsShortcutKeyCode(ShortcutKeyCode code);

// The key's name: the upper-case character of a printable key, the name of
// a known special key, empty for any other.
std::wstring KeyName(ShortcutKeyCode code);
// The form shown in the Customize Keys window: the shortcut as the menus
// write it (ShortcutMenus' keyText); 20 blanks for a code without a
// character.
std::wstring CreateKeyString(ShortcutKeyCode code);
// The word form of the HTML list (UTF-8): the Command, Shift, Option and
// Control words and the key name with nothing between; empty for 0.
std::string GetKeyString(ShortcutKeyCode code);

// One shortcut table: which item holds which code. An item holds at most
// one code and a code is held by at most one item.
class ShortcutTable {
public:
    ShortcutKeyCode shortcutFor(const std::string& guid) const;
    std::string itemFor(ShortcutKeyCode code) const;
    // The item holds the code; whatever held either before lets go.
    void assign(ShortcutKeyCode code, const std::string& guid);
    void remove(ShortcutKeyCode code);
    const std::map<std::string, ShortcutKeyCode>& items() const { return mByItem; }
    bool operator==(const ShortcutTable& other) const { return mByItem == other.mByItem; }

    // The key-set form (files and settings records): "OKST", version 1,
    // the count, then each item (sorted by GUID) as its code and its GUID,
    // big-endian, so the same table gives the same bytes.
    std::vector<uint8_t> serialize() const;
    // Reads the key-set form, every size and count checked first; on a
    // fault `table` is unchanged and `error` says what is wrong.
    static bool parse(const uint8_t* data, size_t size, ShortcutTable& table, std::string& error);

    static constexpr size_t kMaxItems = 8192;
    static constexpr size_t kMaxGuidBytes = 255;
    static constexpr size_t kMaxBytes = 10 + kMaxItems * (6 + kMaxGuidBytes);

private:
    std::map<std::string, ShortcutKeyCode> mByItem;
    std::map<ShortcutKeyCode, std::string> mByCode;
};

// A menu bar as the Customize Keys window reads it: its items in order and
// the items it leaves out, shows indented and keeps read-only.
struct MenuBarRecord {
    std::string name;
    std::vector<std::string> items;
    std::set<std::string> leftOut, indented, readOnly;
};
struct MenuItemRecord {
    std::string guid;
    std::string subBar; // the bar its submenu shows, empty when none
};

// What the shortcuts need of the menus on screen, registered by the window;
// the headless default has no menus and no default shortcuts.
class IShortcutMenus {
public:
    virtual ~IShortcutMenus() = default;
    virtual std::map<std::string, MenuBarRecord> menuBars() { return {}; }
    virtual std::optional<MenuItemRecord> itemForGuid(const std::string&) { return std::nullopt; }
    // The item's text as stored, or without its mnemonic; false when none.
    virtual bool itemTitle(const std::string& guid, bool noMnemonic, std::wstring& title);
    // The shortcut as the menus write it. Without menus: the Meta, Ctrl, Alt
    // and Shift words in that order (the order the menus write them in) and
    // the key name ("Ctrl+Shift+N").
    virtual std::wstring keyText(ShortcutKeyCode code);
    // The shortcuts the menus come with.
    virtual std::map<std::string, ShortcutKeyCode> defaultShortcuts() { return {}; }
    // The active table changed: the menus take its shortcuts.
    virtual void shortcutsChanged() {}
    // The light edition lists only the application menus.
    virtual bool lightEdition() { return false; }
};
using ShortcutMenus = Registered<IShortcutMenus>;

// Settings record types of the key sets and of the current set's id.
constexpr uint32_t kKeySetRecordType = 0x53434B54;     // 'SCKT'
constexpr uint32_t kCurrentKeySetRecordType = 0x53434B53; // 'SCKS'
constexpr int16_t kCurrentKeySetRecordId = 1;
// The file type of key-set files in the file-type table ('FSSE').
constexpr uint32_t kKeySetFileType = 0x46535345;

// The menu service's side of the shortcuts: the active table, made from the
// menus' defaults and the current key set on first use.
class ShortcutService {
public:
    static ShortcutService& instance();

    // The active table becomes the defaults, then the current key set.
    void LoadShortcutTable(const std::string& name);
    ShortcutKeyCode ShortcutForItem(const std::string& guid);
    std::string ItemForShortcut(ShortcutKeyCode code);
    void AssignShortcut(ShortcutKeyCode code, const std::string& guid);
    void RemoveShortcut(ShortcutKeyCode code);
    void RestoreDefaultShortcuts();
    // Key sets in the settings store; false when the record is missing or
    // unreadable (the table is then unchanged) or cannot be written.
    bool LoadKeySet(int16_t id, std::string* error = nullptr);
    bool StoreKeySet(int16_t id);
    bool ExportActiveKeySet(const std::string& path, std::string& error);
    // The new record's id, -1 on failure (`error` says why; nothing stored).
    int ImportKeySet(const std::string& path, const std::wstring& name, std::string& error);
    // The window opens: CancelShortcutEdits goes back to the table as it is now.
    void BeginShortcutEdits();
    void CancelShortcutEdits();

    const ShortcutTable& active();
    // Forgets the table (the next use loads it again); for a new workspace.
    void unload() { mLoaded = mDefaultsMade = false; }

private:
    void ensureLoaded();
    void changed();
    ShortcutTable mActive;
    ShortcutTable mBeforeEdits;
    bool mLoaded = false;
    bool mDefaultsMade = false;
};

// Reads a key-set file whole (at most ShortcutTable::kMaxBytes).
bool ReadKeySetFile(const std::string& path, ShortcutTable& table, std::string& error);
bool WriteKeySetFile(const std::string& path, const ShortcutTable& table, std::string& error);

// The questions the key-set operations ask: the file dialogs, the caution
// before going back to the defaults and the reports of failures. The default
// runs the program's file dialogs (the key-sets folder) and its alerts.
class IKeySetDialogs {
public:
    virtual ~IKeySetDialogs() = default;
    virtual bool savePath(const std::wstring& prompt, const std::wstring& fileName, uint32_t fileType,
                          std::string& path);
    virtual bool openPath(const std::wstring& prompt, std::string& path);
    virtual bool confirm(const std::wstring& text);
    virtual void report(const std::wstring& text);
};
using KeySetDialogs = Registered<IKeySetDialogs>;

struct KeySetEntry {
    int16_t id = 0;
    std::wstring name;
};

// The key sets as the Customize Keys window lists them, and the operations
// of its buttons.
class KeySets {
public:
    // The pop-up maps at most this many sets.
    static constexpr size_t kMaxSets = 49;

    // Lists the stored sets (ascending id) and finds the current one; a store
    // without sets gets one of the active table, named "Default".
    void list();
    const std::vector<KeySetEntry>& sets() const { return mSets; }
    size_t current() const { return mCurrent; }
    int16_t currentId() const { return mSets.empty() ? 1 : mSets[mCurrent].id; }

    // Each answers whether the sets or the active table changed.
    bool makeNew();
    bool open();
    void save();
    bool remove();
    bool switchTo(size_t index);
    void ok();
    void cancel();
    void reset();
    bool defaults();

private:
    bool add(const std::string& path, const std::wstring& name);
    bool roomForAnother();
    std::vector<KeySetEntry> mSets;
    size_t mCurrent = 0;
};

// Texts of the string lists the shortcuts use, by list and index.
std::wstring ShortcutText(short list, short index);
// Reports entry `index` of list 298 with the file's name for ^0 and the
// reason for ^1.
void ReportShortcutFailure(short index, const std::wstring& name, const std::string& reason);
// The last component of a path.
std::string FileNameOf(const std::string& path);

} // namespace Zantiq::Orvella::Workspace
