// Library collections: rows and the current library, removing, the
// preference file (order, visibility, display parameters, selected item) and
// item ids resolved across collections.
#include "content/content_folders.h"
#include "content/library_collection.h"
#include "content_test_support.h"
#include "databinding/data_source.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace content_test {
namespace {

using Zantiq::Orvella::DataBinding::LibraryDisplayMode::kList;
using Zantiq::Orvella::DataBinding::LibraryDisplayMode::kMedium;

// SetCurrent returns whether the current library changed. With no rows the current one is already
// null, so setting null changes nothing and gives false.
TEST(LibraryCollection, EmptyCollectionHasNoRowsAndNoCurrentLibrary) {
    Papers p;
    p.collection.UpdateLibraryList();
    EXPECT_EQ(p.collection.List().count(), 0u);
    EXPECT_EQ(p.collection.GetCurrent(), nullptr);
    EXPECT_FALSE(p.collection.SetCurrent(nullptr));
}

// The order of the steps matters: the libraries are added first, then the file is put in place,
// and UpdateLibraryList applies it to the libraries present.
TEST(LibraryCollection, PreferenceFileOrdersRowsAndHidesLibraries) {
    Papers p;
    p.AddLibrary(L"A", {L"a"});
    p.AddLibrary(L"B", {L"b"});
    p.AddLibrary(L"C", {L"c"});
    // The file mixes usable and unusable entries on purpose: a key with no library (Gone), a
    // second entry for C that contradicts the first, and an entry for A outside library-view with
    // a visible value other than true.
    p.scratch.write("data/Orvella/Content/Default/Library Preferences/paper-library-list.xml",
                    "<settings><library-view mode=\"4\" large=\"200\" small=\"x\" list=\"5000\">"
                    "<library key=\"C\" visible=\"true\"/><library key=\"Gone\" visible=\"true\"/>"
                    "<library key=\"C\" visible=\"false\"/></library-view>"
                    "<library key=\"A\" visible=\"yes\"/></settings>");
    p.collection.UpdateLibraryList();
    // C comes first because the file lists it first. Gone names no library and the second C adds
    // no row, A still counts although it stands after library-view, and B, which the file does not
    // mention, goes last.
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{L"C", L"A", L"B"}));
    // The first entry for a key decides: the later visible="false" for C is ignored.
    EXPECT_TRUE(p.collection.IsLibraryVisible(p.collection.GetLibraryByKey(L"C")));
    // The value "yes" is not "true", so A is hidden, while B without an entry is visible.
    EXPECT_FALSE(p.collection.IsLibraryVisible(p.collection.GetLibraryByKey(L"A")));
    EXPECT_TRUE(p.collection.IsLibraryVisible(p.collection.GetLibraryByKey(L"B")));
    EXPECT_EQ(p.collection.getDisplayMode(), kList);
    // Sizes above 127 survive; out-of-range and non-numeric ones are refused.
    EXPECT_EQ(p.collection.GetDisplayParams().large, 200);
    // small="x" is no number and list="5000" is out of range, so both sizes keep the values 16 and
    // 20 instead of taking a clipped one.
    EXPECT_EQ(p.collection.GetDisplayParams().small, 16);
    EXPECT_EQ(p.collection.GetDisplayParams().list, 20);
}

TEST(LibraryCollection, BrokenFileKeepsParametersButTakesTheSelectedItem) {
    Papers p;
    PaperLibrary* a = p.AddLibrary(L"A", {L"a1", L"a2"});
    p.AddLibrary(L"B", {L"b"});
    // The size_t cast picks the overload that takes a zero-based index rather than a key. The
    // position inside an item id counts from one, so a2 at index 1 has an id ending in |2.
    const std::wstring id = a->GetItem(std::size_t(1))->GetUniqueId();
    // The text breaks off inside the second library element, after the start tag of library-view
    // with its selected-item has been read. The id is plain ASCII, so copying it character by
    // character loses nothing.
    p.scratch.write("data/Orvella/Content/Default/Library Preferences/paper-library-list.xml",
                    "<settings><library-view mode=\"1\" selected-item=\"" +
                        std::string(id.begin(), id.end()) +
                        "\"><library key=\"B\" visible=\"true\"/><library key=\"A\"");
    p.collection.UpdateLibraryList();
    // B stands first in the broken file, yet the rows keep the order in which the libraries were
    // added: no part of the listed order is applied.
    EXPECT_EQ(p.Rows(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(p.collection.getDisplayMode(), kMedium);
    // No SetCurrent call was made. The saved id names both library A and its second item, so it
    // makes A current and selects a2.
    EXPECT_EQ(p.collection.GetCurrent(), a);
    EXPECT_EQ(a->GetSelected(true), a->GetItem(std::size_t(1)));
}

// A settings file that does not read is the user's: the first choice written
// keeps it beside under a free name, says so, and writes the settings.
TEST(LibraryCollection, AnUnreadableSettingsFileIsKeptWhenTheChoicesAreWritten) {
    Papers p;
    PaperLibrary* a = p.AddLibrary(L"A", {L"a1", L"a2"});
    const std::string broken = "<settings><library-view mode=\"4\"><library key=\"A\"";
    p.scratch.write("data/Orvella/Content/Default/Library Preferences/paper-library-list.xml", broken);
    // Collecting starts before the file is first read, so a report from the reading step would be
    // counted as well as one from the writing.
    CollectedReports reports;
    p.collection.UpdateLibraryList();
    p.collection.SetCurrent(a);
    a->List().setSelectedIndex(1);
    // The copy must equal the broken text exactly, which shows that the file was set aside before
    // the new settings were written.
    EXPECT_EQ(ScratchFolder::read(p.prefsFile() + ".damaged"), broken);
    EXPECT_NE(ScratchFolder::read(p.prefsFile()).find("paper|A|Default.paper|2"), std::string::npos);
    // Two choices were made, the library and then the item, but there is one message: after the
    // first write the file reads again, so the second has nothing to keep.
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find(p.prefsFile() + " could not be read; it is kept as " + p.prefsFile() +
                                       ".damaged"),
              std::string::npos)
        << reports.messages[0];
    // The file written reads: later choices replace it.
    p.collection.setDisplayMode(kList);
    // A second rescue would have to take the next free name, .damaged-2, so its absence shows that
    // the later write replaced the file.
    EXPECT_FALSE(std::filesystem::exists(p.prefsFile() + ".damaged-2"));
    EXPECT_EQ(reports.messages.size(), 1u);
}

TEST(LibraryCollection, ChoicesAreWrittenAndReadBack) {
    Papers p;
    PaperLibrary* a = p.AddLibrary(L"A", {L"a1", L"a2"});
    PaperLibrary* b = p.AddLibrary(L"B", {L"b"});
    p.collection.UpdateLibraryList();
    EXPECT_TRUE(p.collection.SetCurrent(b));
    // Setting the library that is already current is no change and returns false.
    EXPECT_FALSE(p.collection.SetCurrent(b));
    p.collection.SetCurrent(a);
    a->List().setSelectedIndex(1); // the user picks a2
    p.collection.setDisplayMode(kList);
    p.collection.SetLibraryVisible(b, false);
    // There is no save call before this: each choice above has already reached the file by the
    // time its setter returns.
    const std::string written = ScratchFolder::read(p.prefsFile());
    EXPECT_NE(written.find("mode=\"4\""), std::string::npos);
    EXPECT_NE(written.find("visible=\"false\""), std::string::npos);
    EXPECT_NE(written.find("paper|A|Default.paper|2"), std::string::npos);

    // Another collection over the same libraries restores the choices.
    LibraryCollection again("paper-library-list", kMedium);
    auto* a2 = new PaperLibrary();
    a2->SetKey(L"A");
    for (const wchar_t* key : {L"a1", L"a2"}) {
        auto* paper = new PaperItem(key);
        paper->SetFileName(L"Default.paper");
        // Item positions count from one: a1 gets 0 + 1 = 1 and a2 gets 1 + 1 = 2. Without the same
        // file name and position the saved id ending in |2 would not match a2.
        paper->SetIndex(int(a2->ItemCount()) + 1);
        a2->Add(paper, false);
    }
    p.collection.Remove(a); // the id now resolves to the new collection's library
    delete a;
    // Neither UpdateLibraryList nor SetCurrent is called on the new collection. Once its library
    // is added, the mode, the current library and the selected item are back from the file.
    again.Add(L"A", a2, true);
    EXPECT_EQ(again.getDisplayMode(), kList);
    EXPECT_EQ(again.GetCurrent(), a2);
    EXPECT_EQ(again.GetCurrentItemId(), L"paper|A|Default.paper|2");
    again.Finalize();
}

TEST(LibraryCollection, RemovingTheCurrentLibraryMovesToTheNextOrPreviousRow) {
    Papers p;
    PaperLibrary* a = p.AddLibrary(L"A", {L"a"});
    PaperLibrary* b = p.AddLibrary(L"B", {L"b"});
    PaperLibrary* c = p.AddLibrary(L"C", {L"c"});
    p.collection.UpdateLibraryList();
    p.collection.SetCurrent(b);
    EXPECT_TRUE(p.collection.Remove(b));
    // The rows are A, B, C, so removing B moves on to C. C is then the last row, its removal falls
    // back to A, and after A nothing is current.
    EXPECT_EQ(p.collection.GetCurrent(), c);
    // Remove takes the library out of the collection without destroying it, so the caller deletes
    // it, and does so after the removal.
    delete b;
    EXPECT_TRUE(p.collection.Remove(c));
    EXPECT_EQ(p.collection.GetCurrent(), a);
    delete c;
    EXPECT_TRUE(p.collection.Remove(a));
    EXPECT_EQ(p.collection.GetCurrent(), nullptr);
    delete a;
    // The registry entry of the type goes away with its last library, so no entry remains for an
    // empty collection.
    EXPECT_EQ(LibraryCollection::mLibraryCollections().count(L"paper"), 0u);
}

// A type listed in the registry without a collection (none open, or one
// gone) names no item: ids of it select and find nothing.
TEST(LibraryItemIdsAcrossCollections, ATypeWithoutACollectionSelectsNothing) {
    auto& registry = LibraryCollection::mLibraryCollections();
    ASSERT_EQ(registry.count(L"flowmap"), 0u);
    registry[L"flowmap"] = nullptr;
    const std::wstring id = L"flowmap|A|Default.flowmap|1";
    EXPECT_FALSE(LibraryCollection::selectLibraryItemByItemId(id));
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(id, false), nullptr);
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> global("", id, false);
    Papers p;
    // There is no value to check here: the call has to return normally although the id leads to a
    // null registry entry.
    p.collection.onGlobalSelectionChanged(&global);
    // The registry is shared by the whole process, so the null entry has to be taken out again
    // before other tests use it.
    registry.erase(L"flowmap");
}

TEST(LibraryItemIdsAcrossCollections, LookUpSelectAndFallBack) {
    Papers p;
    PaperLibrary* a = p.AddLibrary(L"A", {L"a1", L"a2"});
    p.collection.UpdateLibraryList();
    p.collection.SetCurrent(a);
    const std::wstring id = a->GetItem(std::size_t(1))->GetUniqueId();
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(id, true), a->GetItem(std::size_t(1)));
    EXPECT_TRUE(LibraryCollection::selectLibraryItemByItemId(id));
    EXPECT_EQ(a->GetSelected(true), a->GetItem(std::size_t(1)));
    // An item id has four parts: type, library key, store file and position. With the position
    // missing it selects nothing.
    EXPECT_FALSE(LibraryCollection::selectLibraryItemByItemId(L"paper|A|Default.paper"));
    // Falling back is allowed here, but an id of two parts is malformed and gets null instead of
    // the current selection.
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(L"paper|A", false), nullptr);
    // A library that is not open: the current library's selection, unless forbidden.
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(L"paper|Closed|x|1", false),
              a->GetItem(std::size_t(1)));
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(L"paper|Closed|x|1", true), nullptr);
    // Falling back needs a collection of the id's own type. None is registered for nozzle, so the
    // result is null even though the fallback is allowed.
    EXPECT_EQ(LibraryCollection::lookUpLibraryItemByItemId(L"nozzle|A|x|1", false), nullptr);

    Zantiq::Orvella::DataBinding::DataSource<std::wstring> global(
        "", a->GetItem(std::size_t(0))->GetUniqueId(), false);
    // The selection stood on a2. The changed global id names a1, and the collection follows it
    // into the library.
    p.collection.onGlobalSelectionChanged(&global);
    EXPECT_EQ(a->GetSelected(true), a->GetItem(std::size_t(0)));
}

} // namespace
} // namespace content_test
