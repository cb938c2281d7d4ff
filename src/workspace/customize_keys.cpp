/*
 * Builds the row trees of the Customize Keys pages from the menu bars and turns typed keys into
 * changes in the ShortcutService. An edit runs from beginEdit through typed; a key that nobody
 * else holds is accepted at once, while a held one waits until accept, goToConflict or endEditing
 * settles it. Rows carry copies of titles and keys, so after a change that touches more than the
 * edited row the pages are built again from the service. Undo covers one edit, kept as a pair of
 * entries for the edited row and the former holder of its key.
 */
#include "workspace/customize_keys.h"

#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "workspace/shortcut_html.h"

namespace Zantiq::Orvella::Workspace {

namespace {

constexpr const char* kSeparatorGuid = "MenuFile|(-";
// Menu bars nest no deeper than this; a bar that names itself stops here.
constexpr int kDeepestLevel = 16;

using Bars = std::map<std::string, MenuBarRecord>;

// An item without a title gives a row with only its guid, and its shortcut isn't looked up.
// Read-only and indent belong to the bar, so the same item can differ between two bars.
std::shared_ptr<CustomizeKeysRow> MakeRow(const MenuItemRecord& item, const MenuBarRecord& bar) {
    auto row = std::make_shared<CustomizeKeysRow>();
    row->guid = item.guid;
    if (!ShortcutMenus::get().itemTitle(item.guid, true, row->title)) {
        row->title.clear();
        return row;
    }
    row->key = ShortcutService::instance().ShortcutForItem(item.guid);
    row->keyString = CreateKeyString(row->key);
    row->readOnly = bar.readOnly.count(item.guid) != 0;
    row->isIndent = bar.indented.count(item.guid) != 0;
    return row;
}

// Level 1 is the children of a page's own rows. An item whose sub-bar is unnamed or unknown
// becomes a leaf.
void FillBelow(CustomizeKeysRow& parent, const MenuBarRecord& bar, const Bars& bars, int level) {
    if (level > kDeepestLevel) return;
    IShortcutMenus& menus = ShortcutMenus::get();
    for (const std::string& guid : bar.items) {
        const std::optional<MenuItemRecord> item = menus.itemForGuid(guid);
        if (!item || guid == kSeparatorGuid || bar.leftOut.count(guid)) continue;
        const auto sub = item->subBar.empty() ? bars.end() : bars.find(item->subBar);
        // A submenu with no items is left out here, whereas FillPage keeps such a row at the top
        // level.
        if (sub != bars.end() && sub->second.items.empty()) continue;
        parent.children.push_back(MakeRow(*item, bar));
        if (sub != bars.end()) FillBelow(*parent.children.back(), sub->second, bars, level + 1);
    }
}

void FillPage(CustomizeKeysRows& page, const std::string& barName, const Bars& bars) {
    const auto bar = bars.find(barName);
    if (bar == bars.end()) return;
    IShortcutMenus& menus = ShortcutMenus::get();
    for (const std::string& guid : bar->second.items) {
        const std::optional<MenuItemRecord> item = menus.itemForGuid(guid);
        if (!item) continue;
        page.push_back(MakeRow(*item, bar->second));
        const auto sub = item->subBar.empty() ? bars.end() : bars.find(item->subBar);
        if (sub != bars.end()) FillBelow(*page.back(), sub->second, bars, 1);
    }
}

// Depth first, a parent before its children; with several matches the first in menu order wins.
template <class Match>
std::shared_ptr<CustomizeKeysRow> FirstRow(const CustomizeKeysRows& rows, const Match& match) {
    for (const auto& row : rows) {
        if (match(*row)) return row;
        if (auto found = FirstRow(row->children, match)) return found;
    }
    return nullptr;
}

} // namespace

std::wstring CustomizeKeysText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Customize Keys Dialog", key, found);
    return found && !text.empty() ? text : std::wstring(fallback);
}

CustomizeKeysController::CustomizeKeysController() {
    ShortcutService::instance().BeginShortcutEdits();
    mSets.list();
    build();
}

// Every build makes new row objects. A shared pointer taken earlier keeps its old row alive, but
// that row is no longer in mPages and must be looked up again.
void CustomizeKeysController::build() {
    for (CustomizeKeysRows& page : mPages) page.clear();
    const Bars bars = ShortcutMenus::get().menuBars();
    FillPage(mPages[kApplicationMenus], "MainOrvellaMenuBar", bars);
    // In the light edition the other three pages stay empty, having been cleared above.
    if (!ShortcutMenus::get().lightEdition()) {
        FillPage(mPages[kTools], "Toolbox", bars);
        FillPage(mPages[kPaletteMenus], "PaletteMenus", bars);
        FillPage(mPages[kOther], "MenuOtherMenuBar", bars);
    }
    ++mGeneration;
}

// The sets are reset before the build, so that the new rows read the keys as they are afterwards.
void CustomizeKeysController::rebuild(bool reload) {
    if (reload) mSets.reset();
    build();
}

void CustomizeKeysController::showPage(int which) {
    if (which >= 0 && which < kPageCount) mShown = which;
}

// Searches the pages in index order. The page number is written only on success, so a caller can
// preset a fallback.
std::shared_ptr<CustomizeKeysRow> CustomizeKeysController::findRow(const std::string& guid, int* page) const {
    for (int i = 0; i < kPageCount; ++i)
        if (auto row = FirstRow(mPages[i], [&](const CustomizeKeysRow& r) { return r.guid == guid; })) {
            if (page) *page = i;
            return row;
        }
    return nullptr;
}

void CustomizeKeysController::clearConflict() {
    mConflictText.clear();
    mConflictHolder.clear();
    mConflictShown = false;
    mAcceptEnabled = false;
    mGoToConflictEnabled = false;
}

void CustomizeKeysController::beginEdit(const std::shared_ptr<CustomizeKeysRow>& row) {
    mCurrent = row;
    mCurrentPage = mShown;
}

void CustomizeKeysController::typed(ShortcutKeyCode code) {
    if (!mCurrent) return;
    ShortcutService& service = ShortcutService::instance();
    const ShortcutKeyCode old = mCurrent->oldKey();
    mCurrent->key = code;
    mCurrent->keyString = CreateKeyString(code);
    // Example: A has K1 and K2 is typed, which B holds. Entry 0 becomes A with new K2 and old K1,
    // entry 1 becomes B with new 0 and old K2. An empty guid in entry 1 means no other command was
    // involved.
    mUndo[0] = {mCurrent->guid, mCurrent, code, old, mCurrentPage};
    mUndo[1].guid.clear();
    // Typing the row's own key again is no conflict, so the service isn't asked for its holder.
    const std::string holder = code == old ? std::string() : service.ItemForShortcut(code);
    if (holder.empty()) {
        mCurrent->isConflicted = false;
        accept();
        return;
    }
    // Stays at the shown page when the holder has no row on any page.
    mConflictPage = mShown;
    mConflict = findRow(holder, &mConflictPage);
    mCurrent->isConflicted = true;
    mUndo[1] = {holder, mConflict, 0, code, mConflictPage};
    const bool readOnly = mConflict && mConflict->readOnly;
    mConflictText = readOnly ? CustomizeKeysText(L"ReadOnlyMessage", L"This shortcut belongs to {command}.")
                             : CustomizeKeysText(L"AlreadyInUseMessage", L"This shortcut is used by {command}.");
    if (!ShortcutMenus::get().itemTitle(holder, false, mConflictHolder)) mConflictHolder = utf8_to_w(holder);
    // 9 is the length of "{command}"; a text without it is left as it is.
    for (size_t at; (at = mConflictText.find(L"{command}")) != std::wstring::npos;)
        mConflictText.replace(at, 9, mConflictHolder);
    mAcceptEnabled = mGoToConflictEnabled = !readOnly;
    mConflictShown = true;
}

// A conflict still undecided counts as refused: the old text returns and nothing goes to the
// service.
void CustomizeKeysController::endEditing() {
    if (!mCurrent || mCurrent->key == mCurrent->oldKey()) return;
    if (!mCurrent->isConflicted) {
        accept();
        return;
    }
    mCurrent->keyString = mCurrent->oldKeyString();
    clearConflict();
}

void CustomizeKeysController::accept() {
    if (!mCurrent) return;
    ShortcutService& service = ShortcutService::instance();
    // The old key goes before the new one is assigned. When both are the same key, the other order
    // would leave the command with none. 0 means no shortcut.
    if (const ShortcutKeyCode old = mCurrent->oldKey(); old != 0) service.RemoveShortcut(old);
    service.AssignShortcut(mCurrent->key, mCurrent->guid);
    // The former holder's row changes too, so all rows are read again.
    if (mCurrent->isConflicted) rebuild(false);
    clearConflict();
    mUndoEnabled = true;
    mResetEnabled = true;
}

std::shared_ptr<CustomizeKeysRow> CustomizeKeysController::goToConflict() {
    if (!mCurrent) return nullptr;
    const std::shared_ptr<CustomizeKeysRow> conflict = mConflict;
    accept();
    if (!conflict) return nullptr;
    if (mConflictPage != mShown) showPage(mConflictPage);
    // The rebuild in accept replaced the rows, so the old pointer can't be returned and the
    // holder's new row is searched for.
    auto row = FirstRow(mPages[mShown], [&](const CustomizeKeysRow& r) { return r.title == conflict->title; });
    if (row) beginEdit(row);
    return row;
}

// The new key is released first, then each command gets its earlier key back. In the example at
// typed, K2 is removed, A gets K1 and B gets K2.
void CustomizeKeysController::undo() {
    if (!mUndoEnabled) return;
    ShortcutService& service = ShortcutService::instance();
    UndoEntry& edited = mUndo[0];
    if (edited.newKey != 0) service.RemoveShortcut(edited.newKey);
    if (edited.oldKey != 0) {
        service.AssignShortcut(edited.oldKey, edited.guid);
        if (edited.row) {
            edited.row->key = edited.oldKey;
            edited.row->keyString = CreateKeyString(edited.oldKey);
        }
    }
    UndoEntry& holder = mUndo[1];
    const bool holderUsed = !holder.guid.empty();
    if (holderUsed && holder.oldKey != 0) {
        service.AssignShortcut(holder.oldKey, holder.guid);
        if (holder.row) {
            holder.row->key = holder.oldKey;
            holder.row->keyString = CreateKeyString(holder.oldKey);
        }
    }
    // Rows are patched in place above; the tree is built again only if one of them is on the shown
    // page.
    if ((holderUsed && holder.page == mShown) || edited.page == mShown) rebuild(false);
    mUndoEnabled = false;
}

// endEditing may accept a key and so enable reset, which is why the flag is cleared last.
void CustomizeKeysController::reset() {
    endEditing();
    rebuild(true);
    mResetEnabled = false;
}

// As in the other set commands, the pending edit is settled before the set changes, and the rows
// are rebuilt only if the call reports success.
void CustomizeKeysController::defaults() {
    endEditing();
    if (mSets.defaults()) rebuild(false);
}

void CustomizeKeysController::switchSet(size_t index) {
    endEditing();
    if (mSets.switchTo(index)) rebuild(false);
}

void CustomizeKeysController::newSet() {
    endEditing();
    if (mSets.makeNew()) rebuild(false);
}

void CustomizeKeysController::openSet() {
    endEditing();
    if (mSets.open()) rebuild(false);
}

// Ending the edit first lets an accepted key reach the service before the set is saved.
void CustomizeKeysController::saveSet() {
    endEditing();
    mSets.save();
}

void CustomizeKeysController::deleteSet() {
    endEditing();
    if (mSets.remove()) rebuild(false);
}

void CustomizeKeysController::ok() {
    endEditing();
    mSets.ok();
}

void CustomizeKeysController::cancel() {
    endEditing();
    mSets.cancel();
}

// Writes the rows of all pages, not just the shown one. A dialog that returns false ends it
// without a message.
void CustomizeKeysController::exportHtml() {
    std::string path;
    if (!KeySetDialogs::get().savePath(ShortcutText(298, 4), ShortcutText(298, 47), 0x48544D4C /* 'HTML' */, path))
        return;
    std::string error;
    if (!WriteShortcutListHtml(path, ShortcutListHtml(mPages, ShortcutMenus::get().lightEdition()), error))
        ReportShortcutFailure(46, utf8_to_w(FileNameOf(path)), error);
}

} // namespace Zantiq::Orvella::Workspace
