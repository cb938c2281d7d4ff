// What the Customize Keys window shows and does, without the window: the
// four pages of commands and their shortcuts read from the menu bars, the
// shortcut typed into a row with its conflict check, Accept, Go to Conflict,
// Undo, Reset, Defaults and the key-set buttons. The window on screen draws
// the rows and passes the user's actions here.
#pragma once

#include "workspace/key_sets.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Workspace {

struct CustomizeKeysRow {
    std::string guid;
    std::wstring title;
    ShortcutKeyCode key = 0; // the value being edited
    std::wstring keyString;
    bool readOnly = false;
    bool isIndent = false;
    bool isConflicted = false;
    std::vector<std::shared_ptr<CustomizeKeysRow>> children;

    // The shortcut the item holds in the active table.
    ShortcutKeyCode oldKey() const { return ShortcutService::instance().ShortcutForItem(guid); }
    std::wstring oldKeyString() const { return CreateKeyString(oldKey()); }
};
using CustomizeKeysRows = std::vector<std::shared_ptr<CustomizeKeysRow>>;

class CustomizeKeysController {
public:
    enum Page { kApplicationMenus, kPaletteMenus, kTools, kOther, kPageCount };

    // Lists the key sets and builds the rows (the active table is not
    // reloaded); the shortcuts in force now are what Cancel goes back to.
    CustomizeKeysController();

    const CustomizeKeysRows& page(int which) const { return mPages[which]; }
    const CustomizeKeysRows (&pages() const)[kPageCount] { return mPages; }
    int shownPage() const { return mShown; }
    void showPage(int which);
    // Goes up by one each time the rows are built again.
    int generation() const { return mGeneration; }
    KeySets& keySets() { return mSets; }

    // Editing a row's shortcut: the row clicked, each key typed, the end.
    void beginEdit(const std::shared_ptr<CustomizeKeysRow>& row);
    void typed(ShortcutKeyCode code);
    void endEditing();
    void accept();
    // Accepts and returns the holder's row, whose shortcut is to be edited
    // next (its page is shown); null when there is none.
    std::shared_ptr<CustomizeKeysRow> goToConflict();
    void undo();
    void reset();
    void defaults();

    // The key-set buttons and pop-up; OK and Cancel close the window.
    void switchSet(size_t index);
    void newSet();
    void openSet();
    void saveSet();
    void deleteSet();
    void ok();
    void cancel();
    // Asks for the file and writes the shortcut list there.
    void exportHtml();

    // The conflict line ({command} already filled in) and the button states.
    const std::wstring& conflictText() const { return mConflictText; }
    // Where the holder's name sits in the conflict line (for its italics).
    const std::wstring& conflictHolder() const { return mConflictHolder; }
    bool conflictShown() const { return mConflictShown; }
    bool acceptEnabled() const { return mAcceptEnabled; }
    bool goToConflictEnabled() const { return mGoToConflictEnabled; }
    bool undoEnabled() const { return mUndoEnabled; }
    bool resetEnabled() const { return mResetEnabled; }
    const std::shared_ptr<CustomizeKeysRow>& currentObject() const { return mCurrent; }

    // The first row holding the GUID, pages in order, depth first.
    std::shared_ptr<CustomizeKeysRow> findRow(const std::string& guid, int* page) const;

private:
    void build();
    void rebuild(bool reload);
    void clearConflict();

    struct UndoEntry {
        std::string guid;
        std::shared_ptr<CustomizeKeysRow> row;
        ShortcutKeyCode newKey = 0;
        ShortcutKeyCode oldKey = 0;
        int page = 0;
    };

    KeySets mSets;
    CustomizeKeysRows mPages[kPageCount];
    int mShown = 0;
    int mGeneration = 0;
    std::shared_ptr<CustomizeKeysRow> mCurrent;
    std::shared_ptr<CustomizeKeysRow> mConflict;
    int mConflictPage = 0;
    int mCurrentPage = 0;
    UndoEntry mUndo[2];
    std::wstring mConflictText;
    std::wstring mConflictHolder;
    bool mConflictShown = false;
    bool mAcceptEnabled = false;
    bool mGoToConflictEnabled = false;
    bool mUndoEnabled = false;
    bool mResetEnabled = false;
};

// The page titles, in page order.
std::wstring CustomizeKeysText(const wchar_t* key, const wchar_t* fallback);

} // namespace Zantiq::Orvella::Workspace
