// The in-memory library: unique keys, the item list mirror, selection and its
// notices, deleting, hiding and reordering; and the item's ids, header and
// links.
#include "content/types/stored_libraries.h"
#include "content_test_support.h"
#include "platform/xml/xml_document.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace content_test {
namespace {

// A library of items with these keys (store indexes 1, 2, ...), listed.
void Fill(PaperLibrary& library, std::initializer_list<const wchar_t*> keys) {
    for (const wchar_t* key : keys) {
        // Each item is made with new and handed to the library through its raw pointer; nothing
        // here deletes it afterwards.
        auto* item = new PaperItem(key);
        item->SetFileName(L"Default.paper");
        // The count is read before Add, so the first item gets index 1 and the second 2. The index
        // is part of the item's unique id, so distinct numbers keep the ids apart even though the
        // items share one file name.
        item->SetIndex(int(library.ItemCount()) + 1);
        library.Add(item, false);
    }
    // Rows are brought up to date once, after the last Add. Tests that read List() or choose a row
    // depend on this call.
    library.UpdateList();
}

TEST(LibraryKeys, UniqueKeyFollowsTheHighestNumberOfItsPrefix) {
    struct Case {
        std::vector<const wchar_t*> present;
        const wchar_t* wanted;
        const wchar_t* expected;
    };
    // A wanted key that is free comes back as it is, so "Paper-7" stays although "Paper" exists. A
    // taken one loses its trailing digits and gets the next number after the highest with that
    // prefix: "Paper3" gives "Paper-4". The dash is added only where there is a prefix that does
    // not already end in one, hence "13" and "x-1". An empty key is not handed out even when no
    // item has it; it counts from 1, or from the highest bare number, 9 giving "10".
    const Case cases[] = {
        {{L"Paper", L"Paper-2"}, L"Paper", L"Paper-3"},
        {{L"Paper"}, L"Paper", L"Paper-1"},
        {{L"Paper3"}, L"Paper3", L"Paper-4"},
        {{L"12"}, L"12", L"13"},
        {{L"Paper"}, L"Paper-7", L"Paper-7"},
        {{L"Paper"}, L"", L"1"},
        {{L"4", L"9"}, L"", L"10"},
        {{}, L"Anything", L"Anything"},
        {{L"x-"}, L"x-", L"x-1"},
    };
    for (const Case& c : cases)
        for (const bool counting : {false, true}) {
            // A new library for each run, so that neither items nor counts from the run before can
            // affect the answer.
            PaperLibrary library;
            for (const wchar_t* key : c.present)
                library.Add(new PaperItem(key), false);
            // Counted keys give the answers of the walk over the items.
            std::optional<Library::KeyCounting> keys;
            if (counting) keys.emplace(library);
            EXPECT_EQ(library.GetUniqueKeySimilarTo(c.wanted), c.expected) << c.expected << " counting " << counting;
        }
}

// Keys counted while items change theirs: a key an item leaves is free, the
// one it takes is not, and two items holding one key leave it taken until
// both have left it.
TEST(LibraryKeys, CountedKeysFollowTheItemsKeyChanges) {
    PaperLibrary library;
    Fill(library, {L"Rough", L"Smooth", L"Grain"});
    Library::KeyCounting keys(library);
    library.Paper(0)->SetKey(L"Cold");
    // The item at 0 gave up "Rough" when it became "Cold", so the wanted key is free and returned
    // unchanged.
    EXPECT_EQ(library.GetUniqueKeySimilarTo(L"Rough"), L"Rough");
    EXPECT_EQ(library.GetUniqueKeySimilarTo(L"Cold"), L"Cold-1");
    // "Cold" is held by item 0, so item 1 ends up as "Cold-1" rather than sharing it.
    library.Paper(1)->SetKey(L"Cold");
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"Cold", L"Cold-1", L"Grain"}));
    {
        // A second count over the same library begins and ends here. The checks after the block
        // would fail if its end also stopped the outer one or threw away what it had counted.
        Library::KeyCounting inner(library); // the outer count goes on
    }
    library.Paper(0)->SetKey(L"Hot");
    EXPECT_EQ(library.GetUniqueKeySimilarTo(L"Cold"), L"Cold");
    // Item 1 still holds "Cold-1", so the number goes on to 2 even though plain "Cold" has become
    // free.
    EXPECT_EQ(library.GetUniqueKeySimilarTo(L"Cold-1"), L"Cold-2");
}

TEST(LibraryKeys, SplitKeyReadsTrailingDigitsAndClampsLongRuns) {
    EXPECT_EQ(SplitKey(L"Paper-12"), std::make_pair(std::wstring(L"Paper-"), 12u));
    // The run of digits is far above what 32 bits can hold and is held at 4294967295, the largest
    // unsigned value, instead of wrapping round. An all-digit key has an empty prefix.
    EXPECT_EQ(SplitKey(L"99999999999999"), std::make_pair(std::wstring(), 4294967295u));
    EXPECT_EQ(SplitKey(L""), std::make_pair(std::wstring(), 0u));
    // The in-place prefix test agrees with SplitKey for every shape of key.
    const wchar_t* keys[] = {L"", L"12", L"a", L"a-", L"a-3", L"a3", L"-", L"-4", L"a--"};
    // Each key is paired with each prefix, itself included. For example "a-3" against "a-" matches
    // with 3, while "a3" against "a-" does not, because its prefix is only "a".
    for (const wchar_t* key : keys)
        for (const wchar_t* other : keys) {
            const auto split = SplitKey(key);
            // No key in the list ends in 7, so a match that forgot to write the number would be
            // caught below. A matching key without digits must give 0.
            unsigned number = 7;
            const bool same = NumberWithPrefix(key, SplitKey(other).first, number);
            EXPECT_EQ(same, split.first == SplitKey(other).first) << key << " / " << other;
            if (same) {
                EXPECT_EQ(number, split.second);
            }
        }
    // A number at the top of the range cannot be followed: another key is drawn.
    PaperLibrary library;
    library.Add(new PaperItem(L"a-4294967295"), false);
    // One more than 4294967295 would wrap to 0. The replacement is not predictable here, so the
    // test asks only that it differs and still begins with "a-".
    const std::wstring drawn = library.GetUniqueKeySimilarTo(L"a-4294967295");
    EXPECT_NE(drawn, L"a-4294967295");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(drawn.rfind(L"a-", 0), 0u);
}

TEST(LibraryKeys, AddAndSetKeyKeepKeysUniqueAndLookupMatchesEquivalentForms) {
    PaperLibrary library;
    Fill(library, {L"Paper", L"Paper"});
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"Paper", L"Paper-1"}));
    // "Paper" belongs to item 0, and the highest number in use is the 1 of this item's own present
    // key. That key counts too, so the item moves on to "Paper-2" instead of keeping "Paper-1".
    library.Paper(1)->SetKey(L"Paper");
    EXPECT_EQ(library.Paper(1)->GetKey(), L"Paper-2");
    // A precomposed and a decomposed accented letter name the same item.
    library.Add(new PaperItem(L"Caf\u00e9"), false);
    // U+00E9 is one code point, while the wanted key spells the letter as e followed by the
    // combining accent U+0301. Both must lead to the item at index 2.
    EXPECT_EQ(library.GetItem(std::wstring(L"Cafe\u0301")), library.GetItem(2));
    // Equivalence does not stretch to loose matching: a key that differs in both case and accent
    // finds nothing.
    EXPECT_EQ(library.GetItem(std::wstring(L"cafe")), nullptr);
}

// Two counters on the item are compared: selects goes up when the item becomes the selected one,
// userSelects when the choice counts as the user's. The second argument of Select asks for the
// user notice again even if the item is selected already.
TEST(LibrarySelection, NoticesOnlyUserChoicesAndNotTheInstalledItem) {
    PaperLibrary library;
    Fill(library, {L"A", L"B"});
    PaperItem* a = library.Paper(0);
    library.Select(a, false);
    EXPECT_EQ(a->userSelects, 1);
    library.Select(a, false); // already selected: nothing
    EXPECT_EQ(a->userSelects, 1);
    EXPECT_EQ(a->selects, 1);
    // With true the user notice is repeated, though the item does not become selected a second
    // time.
    library.Select(a, true);
    EXPECT_EQ(a->userSelects, 2);

    PaperItem* b = library.Paper(1);
    {
        // While a guard holds, selections made by the program are not taken for the user's. The
        // outer guard is still in force when b is selected, so b learns that it is selected but
        // gets no user notice.
        NonUserSelect outer(&library);
        NonUserSelect inner(&library);
        inner.detatch();
        library.Select(b, false);
    }
    EXPECT_EQ(b->selects, 1);
    EXPECT_EQ(b->userSelects, 0);
    // Called with no guard left alive; an extra decrement must not take the count negative, or a
    // later guard would fail to raise it above 0.
    library.DecrementNonUserSelect(); // never below 0
    EXPECT_EQ(library.NonUserSelectCount(), 0);

    // From here on b is known as the installed item by its unique id. Even a forced selection then
    // gives no user notice, until the library says that a reinstall is wanted.
    library.onItemInstalledId(b->GetUniqueId());
    library.Select(b, true);
    EXPECT_EQ(b->userSelects, 0);
    library.reinstall = true;
    library.Select(b, true);
    EXPECT_EQ(b->userSelects, 1);
}

TEST(LibrarySelection, UserRowChoiceMakesLibraryCurrentAndSelects) {
    PaperLibrary library;
    Fill(library, {L"A", L"B"});
    // The row is set on the list itself, not through Select, which is the way a choice in the
    // palette arrives. No guard is held, so it counts as the user's: the library is made current
    // and the item is told.
    library.List().setSelectedIndex(1);
    EXPECT_EQ(library.madeCurrent, 1);
    EXPECT_EQ(library.Paper(1)->userSelects, 1);
    EXPECT_EQ(library.GetSelected(true), library.GetItem(1));
}

TEST(LibrarySelection, UpdateListFollowsTheSelectedItemAndDefaultsToFirstVisible) {
    PaperLibrary library;
    Fill(library, {L"A", L"B", L"C"});
    // With true only a real selection counts, and there is none yet. With false, as below, the
    // first visible item stands in for it, which is B at index 1 once A is hidden.
    EXPECT_EQ(library.GetSelected(true), nullptr);
    library.Paper(0)->SetVisible(false);
    EXPECT_EQ(library.GetSelected(false), library.GetItem(1));
    library.Select(library.GetItem(2), false);
    // C goes up two places, giving C, A, B. The selection belongs to the item and not to the row
    // number, so the selected row must change from 2 to 0.
    library.ChangeItemOrderingByUUID(library.GetItem(2)->GetUniqueId(), -2);
    EXPECT_EQ(library.List().getSelectedIndex(), 0u);
    EXPECT_EQ(library.GetSelected(true)->GetKey(), L"C");
    EXPECT_FALSE(library.List().getIsEnabledAtIndex(1)); // A, hidden, still has its row
}

TEST(LibraryVisibility, LastVisibleItemStaysAndItemsWithoutLibraryIgnoreHiding) {
    PaperLibrary library;
    Fill(library, {L"A", L"B"});
    library.Paper(0)->SetVisible(false);
    // With A already hidden, B is the last visible item, so this request is refused and B stays
    // shown.
    library.Paper(1)->SetVisible(false);
    EXPECT_TRUE(library.Paper(1)->IsVisible());
    EXPECT_EQ(library.CountVisible(), 1u);
    PaperItem loose(L"L");
    // An item outside any library ignores the request altogether, and its header is not marked as
    // changed either.
    loose.SetVisible(false);
    EXPECT_TRUE(loose.IsVisible());
    EXPECT_FALSE(loose.HeaderChanged());
    // Unticking a row in the palette hides the item.
    library.Paper(0)->SetVisible(true);
    library.List().setIsEnabledAtIndex(1, false);
    EXPECT_FALSE(library.Paper(1)->IsVisible());
}

TEST(LibraryDeleting, KeepsTheLastVisibleItemAndSelectsTheOneBefore) {
    ScratchFolder scratch;
    PaperLibrary library;
    PlaceLibrary(library, scratch.path(), scratch.path());
    Fill(library, {L"A", L"B", L"C"});
    library.Paper(0)->SetVisible(false);
    library.Paper(1)->SetVisible(false);
    // A and B are hidden, so removing C would leave nothing to show. The refusal depends on
    // visibility, not on the number of items, which is still three.
    EXPECT_FALSE(library.DeleteItem(L"C")); // only visible one
    EXPECT_EQ(library.ItemCount(), 3u);

    // With A visible again, C is no longer the only one shown and may go.
    library.Paper(0)->SetVisible(true);
    library.Select(library.GetItem(2), false);
    EXPECT_TRUE(library.DeleteItem(L"C"));
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"A", L"B"}));
    // C was selected at index 2, so the selection falls to index 1. That is B, which is hidden:
    // the neighbour is taken by position, without regard to visibility.
    EXPECT_EQ(library.GetSelected(true), library.GetItem(1));
    EXPECT_FALSE(library.DeleteItem(L"missing"));
}

// An item that the test says is installed (locked) or not.
class PaperMaybeInstalled : public PaperItem {
public:
    using PaperItem::PaperItem;
    // Answers from the field, so a test can lock chosen items without installing anything. A
    // locked item that is deleted stays in the library and is hidden instead.
    bool IsLocked() override { return locked; }
    bool locked = false;
};

// Deleting many items at once leaves the library as deleting them one after
// another would: the same items left, hidden and selected.
TEST(LibraryDeleting, ManyAtOnceEndAsOneAfterAnother) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> hidden;
        std::vector<const wchar_t*> locked;
        // Counts rows from 0 over A to E, before anything is deleted.
        long selectedRow; // -1: none
        std::vector<const wchar_t*> deleted;
        std::vector<const wchar_t*> left;
    };
    // The order of deletion matters because the last visible item is kept: deleting E down to A
    // leaves A, and A up to E leaves E. With B and C hidden, E and D go first, then C and B go as
    // well, since removing hidden items never uses up the visible ones, and A is refused. Locked
    // items remain among those left, so B, C, D with B and D locked removes only C.
    const Case cases[] = {
        {"the last shown stays", {}, {}, 0, {L"E", L"D", L"C", L"B", L"A"}, {L"A"}},
        {"in the order given", {}, {}, 0, {L"A", L"B", L"C", L"D", L"E"}, {L"E"}},
        {"hidden ones go too", {L"B", L"C"}, {}, 4, {L"E", L"D", L"C", L"B", L"A"}, {L"A"}},
        {"the selection keeps its row", {}, {}, 1, {L"A", L"C"}, {L"B", L"D", L"E"}},
        {"and falls to the last row", {}, {}, 4, {L"D", L"E"}, {L"A", L"B", L"C"}},
        {"none selected stays none", {}, {}, -1, {L"B"}, {L"A", L"C", L"D", L"E"}},
        {"twice or missing counts once", {}, {}, 0, {L"B", L"B", L"missing"}, {L"A", L"C", L"D", L"E"}},
        {"locked ones are hidden", {}, {L"B", L"D"}, 0, {L"B", L"C", L"D"}, {L"A", L"B", L"D", L"E"}},
        {"a locked last shown stays shown", {L"A", L"B", L"C", L"D"}, {L"E"}, 0, {L"E"},
         {L"A", L"B", L"C", L"D", L"E"}},
    };
    for (const Case& c : cases) {
        // Two equal libraries are built from each case, one for the batch and one for the single
        // deletions. Each has its own folder, so neither touches the other's files, and the folder
        // is declared first so that it outlives its library.
        struct Twin {
            ScratchFolder scratch;
            PaperLibrary library;
            // The case is passed in, as a class local to a function cannot use that function's own
            // variables.
            Twin(const Case& c) {
                PlaceLibrary(library, scratch.path(), scratch.path());
                for (const wchar_t* key : {L"A", L"B", L"C", L"D", L"E"}) {
                    auto* item = new PaperMaybeInstalled(key);
                    item->SetFileName(L"Default.paper");
                    item->SetIndex(int(library.ItemCount()) + 1);
                    // Wrapping one side in a wstring compares the text; two bare pointers would
                    // compare addresses.
                    for (const wchar_t* locked : c.locked) item->locked |= std::wstring(locked) == key;
                    library.Add(item, false);
                }
                library.UpdateList();
                for (const wchar_t* key : c.hidden) library.GetItem(std::wstring(key))->SetVisible(false);
                library.UpdateList();
                // Row -1 skips the call, so the library starts with no real selection.
                if (c.selectedRow >= 0) library.Select(library.GetItem(std::size_t(c.selectedRow)), false);
            }
            std::vector<LibraryItem*> Items(const Case& c) {
                std::vector<LibraryItem*> items;
                // A key that is not there puts a null pointer in the list, and a repeated key puts
                // the same pointer in twice. DeleteItems has to cope with both.
                for (const wchar_t* key : c.deleted) items.push_back(library.GetItem(std::wstring(key)));
                return items;
            }
            std::vector<bool> Shown() {
                std::vector<bool> shown;
                library.ForEachItem([&](LibraryItem* item) { shown.push_back(item->IsVisible()); });
                return shown;
            }
        };
        Twin batch(c), single(c);
        std::size_t singles = 0;
        // The key is looked up afresh on each round, so the second "B" and "missing" find nothing
        // and are not counted. That case ends with singles at 1, which the batch must also return.
        for (const wchar_t* key : c.deleted)
            if (LibraryItem* item = single.library.GetItem(std::wstring(key)))
                singles += single.library.DeleteItemByUUID(item->GetUniqueId()) ? 1 : 0;
        EXPECT_EQ(batch.library.DeleteItems(batch.Items(c)), singles) << c.what;
        // The keys are checked against the table as well as against the twin, so a mistake shared
        // by both ways of deleting is still noticed.
        EXPECT_EQ(batch.library.Keys(), std::vector<std::wstring>(c.left.begin(), c.left.end())) << c.what;
        EXPECT_EQ(batch.library.Keys(), single.library.Keys()) << c.what;
        EXPECT_EQ(batch.Shown(), single.Shown()) << c.what;
        // Hidden items keep their rows, so the list must be as long as the library and not as the
        // number of visible items.
        EXPECT_EQ(batch.library.List().count(), batch.library.ItemCount()) << c.what;
        EXPECT_EQ(batch.library.List().getSelectedIndex(), single.library.List().getSelectedIndex()) << c.what;
        LibraryItem* selected = batch.library.GetSelected(true);
        LibraryItem* singleSelected = single.library.GetSelected(true);
        EXPECT_EQ(selected ? selected->GetKey() : L"", singleSelected ? singleSelected->GetKey() : L"") << c.what;
    }
}

// The property names a list announces.
struct ListNotices {
    std::vector<std::string> properties;
    void onChanged(const Zantiq::Orvella::DataBinding::IEventSender*, const Zantiq::Orvella::DataBinding::IEventArguments* arguments) {
        // Events of other kinds are passed over; only a property change carries a name to record.
        if (const auto* changed = dynamic_cast<const Zantiq::Orvella::DataBinding::PropertyChangedEventArgs*>(arguments))
            properties.push_back(changed->propertyName());
    }
    std::size_t Count(const char* name) const { return std::size_t(std::count(properties.begin(), properties.end(), name)); }
};

// A store of that many items written in one batch, loaded into the library.
void StoreItems(PaperLibrary& library, int count) {
    std::vector<PaperItem*> items;
    for (int i = 0; i < count; ++i) {
        auto* item = new PaperItem(L"P" + std::to_wstring(i));
        const unsigned char data[] = {1, 2, 3};
        // Gives the item some content to store; the tests using these items do not look at the
        // bytes.
        item->SetData(data, sizeof data);
        library.Add(item, false);
        items.push_back(item);
    }
    // The rows are written together: each Save hands an item to the batch and Commit ends it. No
    // file name or index is set on the items by hand, unlike in Fill.
    DBLibraryItem::StoreBatch batch(library, L"Default.paper");
    for (PaperItem* item : items) batch.Save(*item);
    batch.Commit();
    library.UpdateList();
}

// Many items leave their store in one write transaction and the list is
// rebuilt once, not once for each.
TEST(LibraryDeleting, ManyAtOnceAreOneStoreTransactionAndOneListRebuild) {
    ScratchFolder scratch;
    PaperLibrary library;
    PlaceLibrary(library, scratch.path(), scratch.path());
    constexpr int kItems = 2000;
    StoreItems(library, kItems);
    const std::wstring store = W(scratch.path() + "/Default.paper");
    ASSERT_EQ(DBLibraryItem::ListStore(store).indexes.size(), std::size_t(kItems));
    std::vector<LibraryItem*> doomed;
    // Starts at 1, so P0 is left out and the library keeps a visible item; none of the 1999
    // deletions is refused for being the last.
    for (std::size_t i = 1; i < library.ItemCount(); ++i) doomed.push_back(library.GetItem(i));
    // The selected item is among those to be deleted, so the selection has to move to the only one
    // left.
    library.Select(library.GetItem(std::size_t(kItems - 1)), false);

    ListNotices watcher;
    Zantiq::Orvella::DataBinding::EventHandler<ListNotices> handler(std::string(), &watcher, &ListNotices::onChanged);
    // Registered after the store is loaded and the selection made, so that only notices from the
    // deletion are counted.
    library.List().PropertyChanged()->registerForEvent(&handler);
    // Taken just before the deletion, because writing the items has already raised the count. Only
    // the difference of one matters.
    const uint32_t writes = StoreWrites(store);
    EXPECT_EQ(library.DeleteItems(doomed), std::size_t(kItems - 1));
    EXPECT_EQ(StoreWrites(store), writes + 1) << "one transaction for every row";
    EXPECT_EQ(watcher.Count(Zantiq::Orvella::DataBinding::ListProperty::kList), 1u) << "one rebuild of the list";
    // Index 1 is the row of P0, the first item saved; the other 1999 rows are gone from the file
    // as well as from memory.
    EXPECT_EQ(DBLibraryItem::ListStore(store).indexes, std::vector<int>{1});
    EXPECT_EQ(library.Keys(), std::vector<std::wstring>{L"P0"});
    EXPECT_EQ(library.GetSelected(true), library.GetItem(std::size_t(0)));
}

// A store that cannot be written keeps its rows, and the library every item
// it had: nothing is lost to the failure, which reaches the caller.
TEST(LibraryDeleting, AStoreThatCannotBeWrittenLosesNoItem) {
    ScratchFolder scratch;
    PaperLibrary library;
    PlaceLibrary(library, scratch.path(), scratch.path());
    StoreItems(library, 3);
    // A store filled with this text is no SQLite database, so the attempt to delete rows from it
    // fails with an exception.
    const std::string garbage(4096, 'x');
    scratch.write("Default.paper", garbage);
    CollectedReports reports;
    EXPECT_THROW(library.DeleteItems({library.GetItem(std::size_t(2)), library.GetItem(std::size_t(1))}),
                 CppSQLite3Exception);
    // Deleting one item must fail in the same way as deleting several, and the checks below cover
    // both attempts.
    EXPECT_THROW(library.DeleteItem(L"P2"), CppSQLite3Exception);
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"P0", L"P1", L"P2"}));
    EXPECT_EQ(library.List().count(), 3u);
    // The file is neither emptied nor replaced by a new store: its bytes are exactly those written
    // above.
    EXPECT_EQ(ScratchFolder::read(scratch.path() + "/Default.paper"), garbage);
}

TEST(LibraryOrdering, MovesClampAndRepositionLandsBeforeOrAfterTheTarget) {
    PaperLibrary library;
    Fill(library, {L"A", L"B", L"C", L"D"});
    // Items are found by key each time, so a call names the same item wherever earlier moves have
    // put it.
    auto id = [&](const wchar_t* key) { return library.GetItem(std::wstring(key))->GetUniqueId(); };
    // A move by nothing reports false, while the oversized moves below are cut to the ends of the
    // list and report true.
    EXPECT_FALSE(library.ChangeItemOrderingByUUID(id(L"A"), 0));
    EXPECT_TRUE(library.ChangeItemOrderingByUUID(id(L"A"), 100));
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"B", L"C", L"D", L"A"}));
    EXPECT_TRUE(library.ChangeItemOrderingByUUID(id(L"D"), -100));
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"D", L"B", L"C", L"A"}));
    // An empty target id stands for the front of the list, while an unknown id, as further down,
    // is refused and changes nothing.
    EXPECT_TRUE(library.RepositionByUUID(id(L"A"), L"", false));
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"A", L"D", L"B", L"C"}));
    // A is at 0 and B at 2. The target lies after the moved item, so A lands behind it, giving D,
    // B, A, C.
    library.RepositionItemOnItemByUUID(id(L"A"), id(L"B")); // later target: after it
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"D", L"B", L"A", L"C"}));
    // C comes from index 3 to directly behind D at index 0, and B and A each move down one place.
    library.RepositionItemAfterItemByUUID(id(L"C"), id(L"D")); // earlier target, after
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"D", L"C", L"B", L"A"}));
    EXPECT_FALSE(library.RepositionByUUID(id(L"C"), L"nope", false));
    // Index 3 is A, at the end of the list. Its neighbour before it, B, is selected, not A itself.
    EXPECT_TRUE(library.SelectVisibleNear(library.GetItem(3)));
    EXPECT_EQ(library.GetSelected(true)->GetKey(), L"B");
}

TEST(LibraryItemIds, IdsJoinTypeLibraryFileAndNumberUnescaped) {
    PaperItem loose(L"k");
    loose.SetFileName(L"a|b.paper");
    // Without a library the id is only the file name and the number, and an item that was never
    // given a number shows -1.
    EXPECT_EQ(loose.GetUniqueId(), L"a|b.paper|-1");
    PaperLibrary library;
    library.SetKey(L"My|Lib");
    auto* item = new PaperItem(L"k");
    item->SetFileName(L"Default.paper");
    item->SetIndex(3);
    library.Add(item, false);
    // The type and the library key come first. The bar inside the key is copied as it is, so this
    // id splits into five parts where a plain key would give four.
    EXPECT_EQ(item->GetUniqueId(), L"paper|My|Lib|Default.paper|3");
    // Empty parts are skipped and spaces around a part are trimmed, so the doubled bar and the one
    // at the end add nothing.
    EXPECT_EQ(SplitIdTokens(L"paper||lib| x |"),
              (std::vector<std::wstring>{L"paper", L"lib", L"x"}));
    // A part made only of spaces is not the same as an empty one: it ends the splitting, and "lib"
    // after it is not returned.
    EXPECT_EQ(SplitIdTokens(L"paper| |lib"), (std::vector<std::wstring>{L"paper"}));
}

TEST(LibraryItemHeader, MakeAndReadRoundTripAndRejectNonXml) {
    // The value holds characters that have a meaning in XML, so the round trip works only if they
    // are escaped on writing.
    LibraryItem::Attributes attributes{{"key", "A <&> B"}, {"wsm-visible", "1"}, {"Flags", "3"}};
    std::string text;
    ASSERT_TRUE(LibraryItem::MakeHeader(attributes, text));
    // Fields are written in the order of their names, where the capital F comes before the small
    // k.
    EXPECT_LT(text.find("<Flags>"), text.find("<key>"));
    // The old entry must be gone afterwards: a successful read replaces the map and does not merge
    // into it.
    LibraryItem::Attributes read{{"old", "x"}};
    ASSERT_TRUE(LibraryItem::ReadHeader(text, read));
    EXPECT_EQ(read, attributes);

    LibraryItem::Attributes kept{{"old", "x"}};
    EXPECT_FALSE(LibraryItem::ReadHeader("not xml <", kept));
    EXPECT_EQ(kept.size(), 1u);
    // Well-formed but without a single field: this is refused too, yet the map is cleared, whereas
    // text that is no XML leaves it alone.
    EXPECT_FALSE(LibraryItem::ReadHeader("<header/>", kept));
    EXPECT_TRUE(kept.empty());
    LibraryItem::MakeHeader({}, text);
    EXPECT_NE(text.find("header"), std::string::npos);
}

// Every field name reads back from the header written for it: an XML name as
// an element of that name, any other as a "field" element naming it.
TEST(LibraryItemHeader, EveryFieldNameReadsBackAndXmlNamesStayElements) {
    // The last German letter is split off into its own literal because a hex escape takes every
    // hex digit that follows, and e is one.
    const std::string plain[] = {"key", "wsm-visible", "field", "a:b", "_x", "gr\xC3\xB6\xC3\x9F" "e", "v1.2"};
    // The zero byte is built with a length, since a plain literal would end at it and give an
    // empty name, which is already in the list.
    const std::string other[] = {"bad name", "",      "1st",           "a<b",      "a&b", "x y='1'", "tab\tname",
                                 "end ",     "%41",   std::string(1, '\0'), "\x01", "\xFF\xFE", "a/><b", "-x"};
    LibraryItem::Attributes attributes;
    // The running size makes the values differ, so two names confused with each other would show
    // up in the comparison.
    for (const std::string& name : plain) attributes[name] = "plain " + std::to_string(attributes.size());
    for (const std::string& name : other) attributes[name] = "other " + std::to_string(attributes.size());
    std::string text;
    ASSERT_TRUE(LibraryItem::MakeHeader(attributes, text));
    LibraryItem::Attributes read;
    ASSERT_TRUE(LibraryItem::ReadHeader(text, read)) << text;
    EXPECT_EQ(read, attributes);
    for (const std::string& name : plain) EXPECT_NE(text.find("<" + name + ">"), std::string::npos) << name;
    EXPECT_NE(text.find("<field name=\"bad name\">"), std::string::npos) << text;
}

// Headers written before read as they always did: a "field" element is a
// field of that name unless its "name" attribute holds a name that could not
// be an element's.
TEST(LibraryItemHeader, StoredHeadersReadAsBefore) {
    // "valid" could be an element's name and "bad%" does not decode, so both keep the name
    // "field". In the last case %25 stands for a percent sign and %20 for a space, which gives the
    // name "a%b " with a space at its end.
    const struct {
        const char* header;
        LibraryItem::Attributes fields;
    } cases[] = {
        {"<header><key>k</key><wsm-visible>1</wsm-visible></header>", {{"key", "k"}, {"wsm-visible", "1"}}},
        {"<header><field>v</field></header>", {{"field", "v"}}},
        {"<header><field name=\"valid\">v</field></header>", {{"field", "v"}}},
        {"<header><field name=\"bad%\">v</field></header>", {{"field", "v"}}},
        {"<header><field other=\"a b\">v</field></header>", {{"field", "v"}}},
        {"<header><field name=\"a b\">v</field><key>k</key></header>", {{"a b", "v"}, {"key", "k"}}},
        {"<header><field name=\"a%25b%20\">v</field></header>", {{"a%b ", "v"}}},
    };
    for (const auto& c : cases) {
        LibraryItem::Attributes read;
        ASSERT_TRUE(LibraryItem::ReadHeader(c.header, read)) << c.header;
        EXPECT_EQ(read, c.fields) << c.header;
    }
}

// Headers of the shape MakeHeader writes, and texts a little beside it, read
// as the XML parser reads them: the same fields, or refused alike with the
// map left as it was.
TEST(LibraryItemHeader, HeadersReadAsTheParserReadsThem) {
    namespace XML = Zantiq::Orvella::Platform::XML;
    const std::string d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The list mixes plain headers with ones that need real XML rules: entities, line endings,
    // CDATA, nested elements, comments and a byte order mark. Others are cut short, wrongly closed
    // or followed by stray text. No outcome is written beside them, because the parser below
    // decides it.
    const std::string texts[] = {
        d + "\n<header>\n\t<key>Paper 1</key>\n\t<wsm-visible>1</wsm-visible>\n</header>",
        d + "<header><key>a</key><key>b</key><empty/><_x.y-2>v</_x.y-2></header>\n",
        d + "<h><key> spaced  out </key> \n<field>f</field></h>",
        d + "<header><key>tab\there</key><k>line\nbreak</k></header>",
        d + "<header><key>a &amp; b &#9;</key><q>\"'</q></header>",
        d + "<header><key>gr\xC3\xB6\xC3\x9F" "e</key><a:b>c</a:b></header>",
        d + "<header><key>cr\r\nlf</key><n>x > y</n></header>",
        d + "<header><field name=\"a b\">v</field><k x=\"1\">w</k></header>",
        d + "<header ><key >k</key ></header>",
        d + "<header><key>k</key><!-- note --></header><!-- after -->",
        d + "<header><key><b>bold</b>tail</key></header>",
        d + "<header><key><![CDATA[<raw>]]></key></header>",
        "<header><key>no declaration</key></header>",
        d + "<header></header>",
        d + "<header><key>k</key></header>x",
        d + "<header><key>k</kez></header>",
        d + "<header><1st>k</1st></header>",
        d + "<header><key>k</key></headers>",
        d + "<header><key>k</key>",
        d + "<header><key>\x01</key></header>",
        d + "<header><key>k]]>m</key></header>",
        d + "\xEF\xBB\xBF<header><key>k</key></header>",
        d + "<header><key>nul" + std::string(1, '\0') + "</key></header>",
    };
    for (const std::string& text : texts) {
        // Both maps start with the same old entry, so it also shows whether a refused text left
        // the map untouched.
        LibraryItem::Attributes expected{{"old", "x"}};
        bool parsed = false;
        {
            XML::Document document;
            if (document.loadFromMemory(text) && document.root) {
                // Cleared only once the document has parsed, so that malformed text leaves the old
                // entry expected.
                expected.clear();
                for (const XML::Node* child : document.root->children) {
                    std::string name = child->name, named;
                    if (name == "field" && child->attributes.contains("name") &&
                        XML::percentDecodeBytes(child->attributes["name"], named))
                        name = named;
                    // A later element of the same name overwrites the earlier one, so the text
                    // with two keys, a and b, expects b.
                    expected[name] = child->value;
                }
                // A header without children parses but counts as refused, and the expected map is
                // then empty rather than holding the old entry.
                parsed = !expected.empty();
            }
        }
        LibraryItem::Attributes read{{"old", "x"}};
        EXPECT_EQ(LibraryItem::ReadHeader(text, read), parsed) << text;
        EXPECT_EQ(read, expected) << text;
    }
}

// A stored item with a field whose name is no XML name is saved with a header
// its store reads back: it is there, field and all, when the library opens.
TEST(LibraryItemHeader, AnItemWithAFieldNamedOutsideXmlSurvivesASave) {
    ScratchFolder scratch;
    const std::wstring base = W(scratch.folder("user") + "/");
    {
        // This library is gone at the end of the block, so what the second one finds can have come
        // only from the disk.
        PortfolioImageLibrary library;
        ASSERT_TRUE(library.Create(base, L"K"));
        auto* item = new PortfolioImageLibrary::Item(L"kept");
        library.Add(item, false);
        item->SetField("bad name", "its value");
        item->SetField("note", "plain");
        const std::string data = "pixels";
        item->SetData(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
        item->Save();
    }
    CollectedReports reports;
    PortfolioImageLibrary reopened;
    // Create was given the base folder and the key K, so the library is opened again from the
    // folder K below it.
    reopened.SetWritePath(base + L"K/");
    reopened.LoadLibraryFromLocation(base + L"K/", L"K");
    ASSERT_EQ(reopened.ItemCount(), 1u);
    auto* item = dynamic_cast<PortfolioImageLibrary::Item*>(reopened.GetItem(std::size_t(0)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKey(), L"kept");
    EXPECT_EQ(item->Field("bad name"), "its value");
    EXPECT_EQ(item->Field("note"), "plain");
    // The message is evaluated only if the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(reports.messages.empty()) << reports.messages.front();
}

TEST(LibraryItemHeader, LoadAttributesAcceptsBoolTextsAndLeavesFlagClear) {
    PaperLibrary library;
    // Two items are needed: were B the only one, it would be the last visible item and could not
    // be hidden.
    Fill(library, {L"A", L"B"});
    PaperItem* item = library.Paper(1);
    LibraryItem::Attributes attributes{{"key", "Renamed"}, {"wsm-visible", "false"}};
    item->LoadAttributes(attributes);
    EXPECT_EQ(item->GetKey(), L"Renamed");
    EXPECT_FALSE(item->IsVisible());
    // Loading takes over what is stored and is no edit, so the header must not be marked for
    // writing although key and visibility changed.
    EXPECT_FALSE(item->HeaderChanged());
    attributes["wsm-visible"] = "true";
    item->LoadAttributes(attributes);
    EXPECT_TRUE(item->IsVisible());
    // Text that is no truth value is not quietly read as false; it raises an exception that the
    // caller has to handle.
    attributes["wsm-visible"] = "maybe";
    EXPECT_ANY_THROW(item->LoadAttributes(attributes));
}

TEST(LibraryItemLinks, ReplaceMatchesTrimmedFirstFieldEverywhere) {
    PaperItem item(L"k");
    // Each pair holds a link and its current form. Replacing changes only the second half, so the
    // first can still bring the link back.
    item.addContentLinks({{L"a|1", L" a |1"}, {L"b|1", L"b|1"}, {L"a|2", L"a|2"}});
    // The first field is empty here, so nothing matches and the links stay as they are.
    item.replaceContentLink(L"|ignored");
    // The first field "a" picks out both a|1, whose current form has spaces round it, and a|2.
    // Both become a|9, and b|1 is left alone.
    item.replaceContentLink(L"a|9");
    LibraryItem::ContentLinks links;
    item.fillContentLinks(links);
    EXPECT_EQ(links,
              (LibraryItem::ContentLinks{{L"a|1", L"a|9"}, {L"b|1", L"b|1"}, {L"a|2", L"a|9"}}));
    item.resetContentLinks();
    links.clear();
    item.fillContentLinks(links);
    // Resetting goes back to the first half of the pair, so the result is a|1 and not the spaced
    // form that was added with it.
    EXPECT_EQ(links.front().second, L"a|1");
}

TEST(LibraryItemCopy, CopyTakesAttributesAndIconButNotLocations) {
    PaperItem source(L"Src");
    const unsigned char icon[] = {0xFF, 0xD8, 0xFF};
    source.SetIcon(icon, 3);
    source.SetReadLocation(L"/somewhere/");
    source.SetWriteLocation(L"/somewhere/");
    PaperItem target(L"T");
    // The target has a location of its own before the assignment, so the checks below show that it
    // is emptied, neither kept nor taken from the source.
    target.SetWriteLocation(L"/else/");
    target = source;
    unsigned long size = 0;
    EXPECT_EQ(target.GetKey(), L"Src");
    EXPECT_NE(target.GetIcon(size), nullptr);
    EXPECT_EQ(size, 3u);
    // The target's key and icon now come from another item, so its header is marked as changed.
    EXPECT_TRUE(target.HeaderChanged());
    EXPECT_TRUE(target.WriteLocation().empty());
    EXPECT_TRUE(target.ReadLocation().empty());
}

} // namespace
} // namespace content_test
