// The library's in-memory model: items in order, their mirror in the item
// list, unique keys, selection, adding, deleting, hiding and reordering.
#include "content/library.h"

#include "content/content_services.h"
#include "content/db_library_item.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/text_encoding.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace Zantiq::Orvella::Content {

using DataBinding::ILibraryItem;
using DataBinding::NoSelection;

namespace {

// Where the trailing run of digits of key starts (key.size() when none).
std::size_t DigitRunStart(const std::wstring& key) {
    // For "Oil-12" this stops at 4, the position of the 1. Only the digits 0 to 9 count, which
    // lets ReadDigitRun subtract L'0' without checking.
    std::size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= L'0' && key[digits - 1] <= L'9')
        --digits;
    return digits;
}

// The run read as stream extraction reads it: the maximum when too long.
unsigned ReadDigitRun(const std::wstring& key, std::size_t from) {
    unsigned long long value = 0;
    for (std::size_t i = from; i < key.size(); ++i) {
        value = value * 10 + unsigned(key[i] - L'0');
        // Checked after every digit, so value is small enough before each multiplication for 64
        // bits to hold the result, however long the run. Callers treat the maximum as a sign that
        // the prefix has no higher number left.
        if (value > std::numeric_limits<unsigned>::max())
            return std::numeric_limits<unsigned>::max();
    }
    return unsigned(value);
}

} // namespace

// SplitKey(key) compared with prefix without building its parts: true, with
// the number, when key's prefix is prefix. Runs for every item on every add.
bool NumberWithPrefix(const std::wstring& key, const std::wstring& prefix, unsigned& number) {
    // The branches below have to mirror those of SplitKey, or a number already in use would be
    // overlooked. With prefix "Oil-", the keys "Oil-7", "Oil7" and "Oil" all match, giving 7, 7
    // and 0; for the last two the dash is only implied, hence the length one greater.
    const std::size_t digits = DigitRunStart(key);
    bool same = false;
    if (digits < key.size()) {
        if (digits == 0)
            same = prefix.empty();
        else if (key[digits - 1] == L'-')
            same = prefix.size() == digits && prefix.compare(0, digits, key, 0, digits) == 0;
        else
            same = prefix.size() == digits + 1 && prefix.back() == L'-' &&
                   prefix.compare(0, digits, key, 0, digits) == 0;
    } else if (key.empty() || key.back() == L'-') {
        same = prefix == key;
    } else {
        same = prefix.size() == key.size() + 1 && prefix.back() == L'-' &&
               prefix.compare(0, key.size(), key) == 0;
    }
    if (!same) return false;
    number = digits < key.size() ? ReadDigitRun(key, digits) : 0;
    return true;
}

// Both "Oil-7" and "Oil7" give {"Oil-", 7}, "Oil" gives {"Oil-", 0}, and "12" gives {"", 12}. The
// prefix is either empty or ends in a dash. Splitting and merging need not restore the key: "Oil7"
// comes back as "Oil-7", and leading zeros are lost.
std::pair<std::wstring, unsigned> SplitKey(const std::wstring& key) {
    const std::size_t digits = DigitRunStart(key);
    const std::wstring run = key.substr(digits);
    std::wstring prefix;
    if (!run.empty()) {
        if (digits == 0)
            prefix.clear();
        else if (key[digits - 1] == L'-')
            prefix = key.substr(0, digits);
        else
            prefix = key.substr(0, digits) + L"-";
    } else if (key.empty() || key.back() == L'-') {
        prefix = key;
    } else {
        prefix = key + L"-";
    }
    return {prefix, run.empty() ? 0u : ReadDigitRun(key, digits)};
}

std::wstring MergeKey(const std::pair<std::wstring, unsigned>& key) {
    return key.first + std::to_wstring(key.second);
}

namespace {

// The key in canonical composed form, so equivalent spellings compare equal.
std::string ComposedKey(const std::wstring& key) {
    std::string composed;
    // A key that cannot be composed is compared by its plain UTF-8, so it still matches an
    // identical spelling.
    if (!KvoComposeUTF8(w_to_utf8(key), composed)) return w_to_utf8(key);
    return composed;
}

} // namespace

Library::Library(const std::string& listName)
    : mItemList(listName, nullptr, false),
      mListHandler(std::string(), this, &Library::onPropertyChanged) {
    mItemList.PropertyChanged()->registerForEvent(&mListHandler);
}

Library::~Library() {
    // Unregistered before the items go, so that no list change made while deleting them calls back
    // into a library being destroyed.
    mItemList.PropertyChanged()->unregisterForEvent(&mListHandler, false);
    DeleteAllItems();
}

std::wstring Library::GetLibraryName() const {
    return mName.empty() ? mKey : mName;
}

void Library::RefreshDataSources() {
    NonUserSelect guard(this);
    UpdateList();
}

LibraryItem* Library::GetItem(std::size_t index) const {
    return index < mItems.size() ? mItems[index] : nullptr;
}

LibraryItem* Library::GetItem(const std::wstring& key) const {
    for (LibraryItem* item : mItems)
        if (item && item->GetKey() == key) return item;
    // The second pass runs only when no key matches exactly. An exact spelling therefore wins over
    // an equivalent one earlier in the order, and the usual lookup avoids converting every key.
    const std::string wanted = ComposedKey(key);
    for (LibraryItem* item : mItems)
        if (item && ComposedKey(item->GetKey()) == wanted) return item;
    return nullptr;
}

LibraryItem* Library::GetItemByUniqueId(const std::wstring& id) const {
    for (LibraryItem* item : mItems)
        if (item && item->GetUniqueId() == id) return item;
    return nullptr;
}

LibraryItem* Library::LookUp(const std::wstring& displayName) const {
    for (LibraryItem* item : mItems)
        if (item && item->GetDisplayName() == displayName) return item;
    return nullptr;
}

std::size_t Library::GetItemIndexByUUID(const std::wstring& id) const {
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] && mItems[i]->GetUniqueId() == id) return i;
    return npos;
}

std::size_t Library::GetOrderingIndex(const LibraryItem* item) const {
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == item) return i;
    return npos;
}

std::size_t Library::CountVisible() const {
    std::size_t visible = 0;
    for (LibraryItem* item : mItems)
        if (item && item->IsVisible()) ++visible;
    return visible;
}

bool Library::HasLockedItem() const {
    for (LibraryItem* item : mItems)
        if (item && item->IsLocked()) return true;
    return false;
}

void Library::ForEachItem(const std::function<void(LibraryItem*)>& fn) const {
    for (LibraryItem* item : mItems)
        fn(item);
}

void Library::ReloadItems() {
    for (LibraryItem* item : mItems)
        if (item) item->Load();
}

void Library::CopyTo(Library& target, bool select) const {
    // The target takes over each clone, and its Add changes a key that is already in use there.
    // With select true the list is rebuilt for each clone and the last one stays selected; with
    // false the caller has to refresh the target's list. The target must be another library, since
    // Add grows the vector this loop walks.
    for (LibraryItem* item : mItems)
        if (item) target.Add(item->Clone(), select);
}

Library::KeyCounting::KeyCounting(Library& library) : mLibrary(library) {
    // Scopes may nest: the outermost one builds the counts and, through mOwn, is the one that
    // drops them; inner ones share them.
    if (mLibrary.mKeyCounts) return;
    mOwn = true;
    mLibrary.mKeyCounts = std::make_unique<std::unordered_map<std::wstring, unsigned>>();
    for (LibraryItem* item : mLibrary.mItems)
        if (item) ++(*mLibrary.mKeyCounts)[item->KeyRef()];
}

Library::KeyCounting::~KeyCounting() {
    if (mOwn) mLibrary.mKeyCounts.reset();
}

void Library::KeyChanged(const std::wstring& before, const std::wstring& after) {
    if (!mKeyCounts) return;
    const auto found = mKeyCounts->find(before);
    // The entry is removed when its count reaches zero, because GetUniqueKeySimilarTo takes a
    // key's presence in the map as "taken". Counting, rather than a plain set, keeps a key taken
    // while a second item still carries it.
    if (found != mKeyCounts->end() && --found->second == 0) mKeyCounts->erase(found);
    ++(*mKeyCounts)[after];
}

std::wstring Library::GetUniqueKeySimilarTo(const std::wstring& key) const {
    // While a KeyCounting scope is open one map lookup decides whether the key is free; otherwise
    // the items are walked. An empty key is never accepted and goes straight to numbering.
    if (!key.empty() && mKeyCounts) {
        if (mKeyCounts->count(key) == 0) return key;
    } else if (!key.empty()) {
        bool taken = false;
        for (LibraryItem* item : mItems)
            if (item && item->KeyRef() == key) {
                taken = true;
                break;
            }
        if (!taken) return key;
    }
    const auto split = SplitKey(key);
    // The result is one above the highest number in use with this prefix, and gaps are not filled:
    // asking for "Oil-3" among "Oil-3", "Oil-7" and "Oil" gives "Oil-8". If "Oil" alone exists,
    // asking for it gives "Oil-1".
    unsigned candidate = split.second > 1 ? split.second : 1;
    bool overflow = false;
    for (LibraryItem* item : mItems) {
        if (!item) continue;
        unsigned number = 0;
        if (!NumberWithPrefix(item->KeyRef(), split.first, number)) continue;
        // At the maximum, number + 1 wraps to 0 and could not raise the candidate, so this case is
        // noted and handled after the loop.
        if (number == std::numeric_limits<unsigned>::max()) overflow = true;
        const unsigned next = number + 1u;
        if (next > candidate) candidate = next;
    }
    // A random number with the same prefix is tried as a new request: it is returned if free,
    // otherwise the search ends here again and draws another.
    if (overflow) return GetUniqueKeySimilarTo(MergeKey({split.first, unsigned(std::rand())}));
    return MergeKey({split.first, candidate});
}

void Library::Add(LibraryItem* item, bool select) {
    if (!item) return;
    // Settled before the item joins mItems, so it does not collide with itself. The key may change
    // here, so callers needing it should read it from the item afterwards.
    const std::wstring unique = GetUniqueKeySimilarTo(item->GetKey());
    if (unique != item->GetKey()) item->SetKey(unique);
    item->SetLibrary(this);
    mItems.push_back(item);
    // Without select the list is left as it was, and the item has no row until the next
    // UpdateList.
    if (select) {
        NonUserSelect guard(this);
        UpdateList();
        Select(item, false);
    }
}

// Adds many items with keys made unique against the library and one another, without a walk over
// all items for each. It leaves the list alone, so the caller refreshes it once at the end.
void Library::AddAll(const std::vector<LibraryItem*>& items) {
    // The keys taken and, per key prefix, the highest number after it: what
    // GetUniqueKeySimilarTo finds by walking every item, kept as it grows.
    std::unordered_set<std::wstring> taken;
    std::unordered_map<std::wstring, unsigned> highest;
    std::unordered_map<std::wstring, unsigned> probe; // prefixes whose number ran out
    const auto note = [&](const std::wstring& key) {
        taken.insert(key);
        auto split = SplitKey(key);
        // When the prefix is already known, emplace leaves its entry alone, so a higher number has
        // to be stored by hand.
        auto [at, fresh] = highest.emplace(std::move(split.first), split.second);
        if (!fresh && split.second > at->second) at->second = split.second;
    };
    for (LibraryItem* item : mItems)
        if (item) note(item->KeyRef());
    mItems.reserve(mItems.size() + items.size());
    for (LibraryItem* item : items) {
        if (!item) continue;
        std::wstring key = item->GetKey();
        if (key.empty() || taken.count(key) > 0) {
            const auto split = SplitKey(key);
            unsigned candidate = split.second > 1 ? split.second : 1;
            const auto found = highest.find(split.first);
            // The maximum is tested before adding 1, which would wrap to 0. If "Oil-7" is the
            // highest, two items whose keys are taken under that prefix become "Oil-8" and
            // "Oil-9", because note raises the highest in between.
            if (found != highest.end() && found->second != std::numeric_limits<unsigned>::max())
                candidate = std::max(candidate, found->second + 1u);
            key = MergeKey({split.first, candidate});
            if (found != highest.end() && found->second == std::numeric_limits<unsigned>::max()) {
                // The numbers of this prefix ran out: the first free one
                // from where the last search stopped.
                unsigned& next = probe.emplace(split.first, 1u).first->second;
                while (taken.count(key = MergeKey({split.first, next})) > 0)
                    ++next;
            }
            item->SetKey(key);
        }
        // Recorded once the key is final, so later items of the same call see it.
        note(key);
        item->SetLibrary(this);
        mItems.push_back(item);
    }
}

// Undoes an addition in memory: the items leave the library and are freed, but no store row is
// erased and the list is not rebuilt. It therefore suits items that have no row in the list yet.
// Each may be given only once, as every entry is deleted.
void Library::DiscardNewItems(const std::vector<LibraryItem*>& items) {
    const std::set<LibraryItem*> discarded(items.begin(), items.end());
    mItems.erase(
        std::remove_if(mItems.begin(), mItems.end(),
                       [&discarded](LibraryItem* item) { return discarded.count(item) > 0; }),
        mItems.end());
    for (LibraryItem* item : items)
        delete item;
}

LibraryItem* Library::AddNewItem(const std::wstring& key, const std::wstring&) {
    LibraryItem* item = CreateItem();
    if (!item) return nullptr;
    item->SetKey(key);
    item->SetFileName(L"AddedItems." + getDefaultExt());
    // Add comes after SetKey so that it can replace a key already in use; the returned item may
    // carry a different key from the one asked for.
    Add(item, false);
    return item;
}

LibraryItem* Library::SelectedRowItem() const {
    const unsigned long selected = mItemList.getSelectedIndex();
    if (selected == NoSelection || selected >= mItemList.count()) return nullptr;
    return dynamic_cast<LibraryItem*>(mItemList.getKeyAtIndex(selected));
}

void Library::MoveSelection(unsigned long row) {
    // The list announces the move to every listener; this library's own
    // handler must not take it for a user's choice.
    const bool before = mMovingSelection;
    mMovingSelection = true;
    mItemList.setSelectedIndex(row);
    // Restored rather than cleared, because UpdateList calls this with the flag already set and
    // needs it to stay so.
    mMovingSelection = before;
}

void Library::UpdateList() {
    IncrementNonUserSelect();
    const bool moving = mMovingSelection;
    mMovingSelection = true;
    mItemList.batchChange(true);
    // The selection is remembered by item, not by row, since clearing the list drops it and the
    // rows may have shifted. An item no longer in mItems must still exist here, because the list
    // holds it until clear.
    const unsigned long selected = mItemList.getSelectedIndex();
    ILibraryItem* remembered = nullptr;
    if (selected != NoSelection && selected < mItemList.count())
        remembered = mItemList.getKeyAtIndex(selected);
    mItemList.clear();
    for (LibraryItem* item : mItems) {
        const unsigned long row = mItemList.count();
        // Hidden and null items get a row too, so row n of a fresh list is mItems[n]. RemoveItems
        // relies on this when it turns a row back into an item. Visibility shows only as the row's
        // enabled state.
        mItemList.addBack(item, item ? item->GetDisplayName() : std::wstring(), true);
        mItemList.setIsEnabledAtIndex(row, item && item->IsVisible());
    }
    MoveSelection(remembered ? mItemList.getIndexOfKey(remembered) : NoSelection);
    // The batch closes before the flag is restored, so a selection change announced at this point
    // is still not taken for the user's.
    mItemList.batchChange(false);
    mMovingSelection = moving;
    DecrementNonUserSelect();
}

void Library::ItemWasRenamed(LibraryItem* item) {
    if (item) mItemList.renameItemByKey(item, item->GetDisplayName());
}

LibraryItem* Library::Select(LibraryItem* item, bool force) {
    // The list handler passes force because the list has already moved to the item by then;
    // without it this test would return before anything is installed.
    if (!force && item && item == SelectedRowItem()) return item;
    if (!item) {
        MoveSelection(NoSelection);
        clearInstalledItem();
        return item;
    }
    MoveSelection(mItemList.getIndexOfKey(item));
    item->Select();
    // Selecting the installed item again moves the row but does not call OnUserSelected, unless
    // the library asks for reinstalling. An open NonUserSelect scope suppresses the call as well;
    // it is a count so that scopes can nest.
    const bool installedAlready =
        !ReinstallEvenIfInstalled() && item->GetUniqueId() == mInstalledItemId;
    if (!installedAlready && mNonUserSelect <= 0) item->OnUserSelected();
    return item;
}

LibraryItem* Library::GetDefaultItem() {
    if (mItems.empty()) return nullptr;
    for (unsigned long row = 0; row < mItemList.count(); ++row) {
        auto* item = dynamic_cast<LibraryItem*>(mItemList.getKeyAtIndex(row));
        if (item && item->IsVisible()) return item;
    }
    // With every item hidden the first one is still given, so a library with items has a default.
    return mItems.front();
}

LibraryItem* Library::GetSelected(bool noDefault) {
    if (mItemList.count() == 0) return nullptr;
    if (LibraryItem* item = SelectedRowItem()) return item;
    if (noDefault) return nullptr;
    // Looking has a side effect here: with nothing selected the default item becomes selected,
    // under a guard so that it does not count as the user's choice. Pass noDefault to look without
    // changing anything.
    LibraryItem* fallback = GetDefaultItem();
    NonUserSelect guard(this);
    Select(fallback, false);
    return fallback;
}

std::size_t Library::GetSelectedVisibleIndex(bool noDefault) {
    const unsigned long selected = mItemList.getSelectedIndex();
    // This is the list's row, in which hidden items are counted too.
    if (selected != NoSelection) return selected;
    LibraryItem* item = GetSelected(noDefault);
    if (!item) return npos;
    const unsigned long row = mItemList.getIndexOfKey(item);
    return row == NoSelection ? npos : row;
}

std::wstring Library::GetSelectedItemKey() {
    if (LibraryItem* item = SelectedRowItem())
        if (!item->GetKey().empty()) return item->GetKey();
    // Unlike GetSelected, this reads the default item's key without selecting it.
    LibraryItem* fallback = GetDefaultItem();
    return fallback ? fallback->GetKey() : std::wstring();
}

LibraryItem* Library::ForceUserReselect() {
    LibraryItem* item = GetSelected(false);
    // Called directly rather than through Select, so it runs even when the item is already
    // installed.
    if (item) item->OnUserSelected();
    return item;
}

bool Library::MakeCurrentAndSelectItem() {
    const bool made = MakeCurrentWithoutSelect();
    if (made) {
        NonUserSelect guard(this);
        GetSelected(false);
    }
    return made;
}

bool Library::SelectVisibleNear(LibraryItem* item) {
    if (!item) return false;
    const std::size_t at = GetItemIndexByUUID(item->GetUniqueId());
    if (at == npos) return false;
    // Items after the given one are tried first, nearest first, then those before it.
    for (std::size_t i = at + 1; i < mItems.size(); ++i)
        if (mItems[i] && mItems[i]->IsVisible()) {
            Select(mItems[i], false);
            return true;
        }
    // The test comes before the decrement, so from position 2 this visits 1 and 0, and from 0
    // nothing, without the unsigned index wrapping.
    for (std::size_t i = at; i-- > 0;)
        if (mItems[i] && mItems[i]->IsVisible()) {
            Select(mItems[i], false);
            return true;
        }
    return false;
}

bool Library::DeleteItemByUUID(const std::wstring& uniqueId) {
    LibraryItem* item = GetItemByUniqueId(uniqueId);
    // Refuses to remove the last visible item, and also answers true when a locked item was merely
    // hidden. DropItem lifts the first restriction.
    return item && RemoveItems({item}, true) > 0;
}

bool Library::DropItem(LibraryItem* item) { return RemoveItems({item}, false) > 0; }

std::size_t Library::DeleteItems(const std::vector<LibraryItem*>& items) { return RemoveItems(items, true); }

std::size_t Library::RemoveItems(const std::vector<LibraryItem*>& items, bool keepShown) {
    // What deleting them one after another would do to each, decided first.
    std::unordered_set<LibraryItem*> mine(mItems.begin(), mItems.end());
    std::unordered_set<LibraryItem*> seen, gone;
    std::vector<LibraryItem*> hidden;
    std::vector<DBLibraryItem*> storedRows;
    std::vector<LibraryItem*> otherRows;
    std::size_t shown = keepShown ? CountVisible() : 0;
    for (LibraryItem* item : items) {
        if (!item || !mine.count(item) || seen.count(item)) continue;
        const bool visible = item->IsVisible();
        // With three visible items all asked to go, the count falls from 3 to 1 and the third is
        // kept. Locked items lower it as well, since hiding them also takes them out of sight;
        // items already hidden do not count.
        if (keepShown && visible && shown < 2) continue;
        seen.insert(item);
        if (visible && shown > 0) --shown;
        if (item->IsLocked()) {
            // An installed item cannot go: it is hidden.
            hidden.push_back(item);
            continue;
        }
        gone.insert(item);
        if (auto* stored = dynamic_cast<DBLibraryItem*>(item))
            storedRows.push_back(stored);
        else
            otherRows.push_back(item);
    }
    if (gone.empty() && hidden.empty()) return 0;
    // Read before the rebuild, which would lose the selection if its item is among those removed.
    const unsigned long selected = mItemList.getSelectedIndex();
    // The rows go first: when a store cannot be written, the library keeps
    // every item it had.
    DBLibraryItem::EraseAll(storedRows);
    for (LibraryItem* item : otherRows)
        item->Erase();
    mItems.erase(std::remove_if(mItems.begin(), mItems.end(),
                                [&gone](LibraryItem* item) { return gone.count(item) > 0; }),
                 mItems.end());
    // The list still shows the items gone until it is rebuilt: they are
    // freed only then.
    const auto rebuild = [&] {
        // The ids are compared while the items still exist, so this has to come before the
        // deletion below.
        for (LibraryItem* item : gone)
            if (mInstalledItemId == item->GetUniqueId()) mInstalledItemId.clear();
        UpdateList();
        for (LibraryItem* item : gone)
            delete item;
    };
    try {
        for (LibraryItem* item : hidden) {
            item->SetVisible(false);
            item->SaveHeader();
        }
    } catch (...) {
        // The items gone have already left mItems, so even when a header cannot be saved the list
        // must be rebuilt and they must be freed before the error goes on.
        rebuild();
        throw;
    }
    rebuild();
    // The selection stays on its row, or the last one when fewer are left.
    unsigned long row = selected;
    // For example, with row 4 of 5 selected and two items removed, three rows remain and row 2 is
    // selected.
    if (row != NoSelection && row >= mItemList.count())
        row = mItemList.count() == 0 ? NoSelection : mItemList.count() - 1;
    NonUserSelect guard(this);
    Select(row == NoSelection ? nullptr : GetItem(std::size_t(row)), false);
    return gone.size() + hidden.size();
}

// The caller becomes the owner of the item. The list still shows it, so UpdateList has to run
// before the item is freed.
LibraryItem* Library::TakeItem(std::size_t index) {
    if (index >= mItems.size()) return nullptr;
    LibraryItem* item = mItems[index];
    mItems.erase(mItems.begin() + std::ptrdiff_t(index));
    if (item && mInstalledItemId == item->GetUniqueId()) mInstalledItemId.clear();
    return item;
}

bool Library::DeleteItem(const std::wstring& key) {
    LibraryItem* item = GetItem(key);
    if (!item) return false;
    return DeleteItemByUUID(item->GetUniqueId());
}

bool Library::ChangeItemOrderingByUUID(const std::wstring& id, int delta) {
    if (delta == 0) return false;
    const std::size_t at = GetItemIndexByUUID(id);
    if (at == npos) return false;
    LibraryItem* item = mItems[at];
    mItems.erase(mItems.begin() + std::ptrdiff_t(at));
    // The target is a position in the list without the item, so delta is how far it moves: in A B
    // C D, moving B by 1 gives A C B D. Moves past either end stop there, and the wider type keeps
    // the sum from overflowing.
    const long long target = static_cast<long long>(at) + delta;
    if (target < static_cast<long long>(mItems.size()))
        mItems.insert(mItems.begin() + std::ptrdiff_t(target < 0 ? 0 : target), item);
    else
        mItems.push_back(item);
    UpdateList();
    return true;
}

bool Library::RepositionByUUID(const std::wstring& id, const std::wstring& targetId, bool after) {
    const std::size_t at = GetItemIndexByUUID(id);
    if (at == npos) return false;
    long long distance = 0;
    if (targetId.empty()) {
        // An empty target id means the front of the library.
        distance = -static_cast<long long>(at);
    } else {
        const std::size_t target = GetItemIndexByUUID(targetId);
        if (target == npos) return false;
        distance = static_cast<long long>(target) - static_cast<long long>(at);
        // In A B C D, moving D to B is a distance of -2, which puts it before B; with after it
        // becomes -1 and D lands right behind B.
        if (distance < 0 && after) ++distance;
    }
    if (distance > std::numeric_limits<int>::max() || distance < std::numeric_limits<int>::min())
        return false;
    return ChangeItemOrderingByUUID(id, int(distance));
}

bool Library::SetLibraryName_nosave(const std::wstring& name) {
    if (name == mName) return false;
    mName = name;
    return true;
}

bool Library::SetLibraryName_forsave(const std::wstring& name) {
    // Setting the same name again does not mark the library as changed.
    if (!SetLibraryName_nosave(name)) return false;
    mNameChanged = true;
    return true;
}

void Library::ReleaseInstalledData() {
    if (mInstalledItemId.empty()) return;
    if (auto* stored = dynamic_cast<DBLibraryItem*>(GetItemByUniqueId(mInstalledItemId)))
        stored->ReleaseData();
}

void Library::onItemInstalledId(const std::wstring& uniqueId) {
    if (uniqueId == mInstalledItemId) return;
    // Has to run before the id is replaced, since the item whose data is released is found through
    // the old id. An unchanged id returns earlier and keeps its data.
    ReleaseInstalledData();
    mInstalledItemId = uniqueId;
    LibraryItem* item = GetItemByUniqueId(uniqueId);
    // MoveSelection rather than Select, because the item is already installed and choosing it
    // again would call its selection hooks.
    MoveSelection(item ? mItemList.getIndexOfKey(item) : NoSelection);
    ContentHost().libraryItemChanged(getExportedLibraryExt());
}

void Library::clearInstalledItem() {
    ReleaseInstalledData();
    mInstalledItemId.clear();
}

void Library::onPropertyChanged(const DataBinding::IEventSender*,
                                const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed) return;
    const std::string& name = changed->propertyName();
    if (name == DataBinding::ListProperty::kSelection) {
        if (mMovingSelection) return;
        auto* item = dynamic_cast<LibraryItem*>(mItemList.getSelectedKey());
        if (item && item->GetLibrary()) {
            // The item's library is made current first, so that the selection hooks run with it in
            // place.
            item->GetLibrary()->MakeCurrentWithoutSelect();
            Select(item, true);
        } else {
            Select(nullptr, true);
        }
    } else if (name == DataBinding::ListProperty::kItemsEnabled) {
        for (unsigned long row = 0; row < mItemList.count(); ++row) {
            auto* item = dynamic_cast<LibraryItem*>(mItemList.getKeyAtIndex(row));
            const bool enabled = mItemList.getIsEnabledAtIndex(row);
            // The list's enabled states are copied back to the items, the reverse of what
            // UpdateList does. Only differing rows are touched, and the new visibility is not
            // saved here.
            if (item && enabled != item->IsVisible()) item->SetVisible(enabled);
        }
    }
}

} // namespace Zantiq::Orvella::Content
