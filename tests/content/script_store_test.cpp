// Script items and their numbers across script libraries.
#include "content/types/script_item.h"
#include "content/types/script_editing.h"

#include "content_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace script_store_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

struct Scripts : ::testing::Test {
    Scripts() {
        manager.Initialize({content_test::W(scratch.folder("app") + "/"),
                            content_test::W(scratch.folder("app/Resources") + "/"),
                            content_test::W(scratch.path() + "/data/")},
                           kResetNone);
    }
    ScriptItemLibrary* AddLibrary(const wchar_t* key, int scripts) {
        auto* library = new ScriptItemLibrary();
        library->SetKey(key);
        library->Create(library->GetDefaultWritePath(), key);
        ScriptItemLibrary::Collection().Add(key, library, false);
        for (int i = 0; i < scripts; ++i) Add(*library, std::wstring(key) + L"-" + std::to_wstring(i));
        return library;
    }
    static Script* Add(ScriptItemLibrary& library, const std::wstring& key) {
        auto* script = new Script(key);
        script->MakeNewScriptHeader();
        script->SetIndex(int(library.ItemCount()) + 1);
        library.Add(script, false);
        return script;
    }
    ScratchFolder scratch{"orvella-scripts-"};
    ContentsManager manager;
    ScopedSlot<Registered<ContentsManager>> managerSlot{&manager};
    content_test::CollectedReports reports;
    ScriptCollections collections;
    ScopedSlot<Registered<ScriptCollections>> collectionsSlot{&collections};
};

TEST_F(Scripts, NumbersFollowTheHighestHeldAcrossLibraries) {
    ScriptItemLibrary* b = AddLibrary(L"B", 1);
    ScriptItemLibrary* a = AddLibrary(L"A", 2);
    // Libraries are visited by key: A's scripts come first.
    EXPECT_EQ(ScriptStore::GetNumberScripts(), 3);
    EXPECT_EQ(ScriptStore::GetNthItem(0), a->GetItem(std::size_t(0)));
    EXPECT_EQ(ScriptStore::GetNthItem(2), b->GetItem(std::size_t(0)));
    EXPECT_EQ(ScriptStore::GetNthItem(3), nullptr);

    auto* first = static_cast<Script*>(b->GetItem(std::size_t(0)));
    EXPECT_EQ(first->GetScriptNo(false), 0);
    // A lookup of a number nobody holds numbers every script on the way.
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(9), nullptr);
    for (unsigned long i = 0; i < 3; ++i) EXPECT_GE(ScriptStore::GetNthItem(i)->GetScriptNo(true), 0);
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(0), first);

    // A clone has no number until asked, then one above the highest.
    std::unique_ptr<Script> clone(static_cast<Script*>(first->Clone()));
    EXPECT_EQ(clone->GetScriptNo(true), -1);
    EXPECT_EQ(clone->GetScriptNo(false), 3);

    // The highest number, once its script is gone, goes to the next script.
    const short last = ScriptStore::MakeNewScript(*a);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(ScriptStore::Current(), last) << "a new script is selected and current";
    EXPECT_TRUE(ScriptStore::DeleteScript(last));
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(last), nullptr);
    EXPECT_EQ(ScriptStore::MakeNewScript(*a), 3);
}

// The editing dialog as the script area registers it: what it was opened for.
struct EditingSeen : IScriptEditing {
    void EditScript(Script& item) override { opened.push_back(&item); }
    std::vector<Script*> opened;
};

TEST_F(Scripts, ADoubleClickOpensTheRegisteredEditingDialogForTheItem) {
    ScriptItemLibrary* library = AddLibrary(L"A", 2);
    auto* second = static_cast<Script*>(library->GetItem(std::size_t(1)));
    // Nobody registered: the double click does nothing.
    second->OnDoubleClick();
    EditingSeen seen;
    {
        ScopedSlot<Registered<IScriptEditing>> editing{&seen};
        static_cast<Zantiq::Orvella::DataBinding::ILibraryItem*>(second)->OnDoubleClick();
    }
    EXPECT_EQ(seen.opened, std::vector<Script*>{second});
    // The double click selects nothing and numbers nothing by itself.
    EXPECT_EQ(second->GetScriptNo(true), -1);
    EXPECT_EQ(ScriptStore::Current(), -1);
}

TEST_F(Scripts, NoNumberPastTheHighestIsGiven) {
    // 128 libraries of 256 scripts: 32,768 scripts, numbered 0 to 32767.
    std::vector<ScriptItemLibrary*> libraries;
    for (int i = 0; i < 128; ++i) {
        wchar_t key[8];
        std::swprintf(key, 8, L"L%03d", i);
        libraries.push_back(AddLibrary(key, 256));
    }
    ScriptItemLibrary* library = libraries.back();
    ASSERT_EQ(ScriptStore::GetNumberScripts(), 32768);
    short expected = 0;
    for (ScriptItemLibrary* each : libraries)
        for (std::size_t i = 0; i < each->ItemCount(); ++i)
            ASSERT_EQ(static_cast<Script*>(each->GetItem(i))->GetScriptNo(false), expected++);
    std::string error;
    EXPECT_EQ(ScriptStore::MakeNewScript(*library, &error), -1);
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
    EXPECT_EQ(ScriptStore::GetNumberScripts(), 32768) << "the refused script is not added";
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(Script::kHighestNumber), ScriptStore::GetNthItem(32767));
    // Once the highest is deleted its number is free again.
    ASSERT_TRUE(ScriptStore::DeleteScript(Script::kHighestNumber));
    EXPECT_EQ(ScriptStore::MakeNewScript(*library, &error), Script::kHighestNumber);
}

TEST(ScriptBlock, PagesAreAppendedAndChained) {
    Script script;
    EXPECT_EQ(script.GetNewScriptPage(), Script::kNoPage) << "no block, no page";
    script.MakeNewScriptHeader();
    EXPECT_EQ(script.DataSize(), 52u);
    EXPECT_EQ(script.Header()->reserved, 1);
    EXPECT_EQ(script.GetNewScriptPage(), 1);
    EXPECT_EQ(script.DataSize(), 65592u);
    EXPECT_EQ(script.Header()->first_page, 1);
    EXPECT_EQ(script.Header()->last_page, 1);
    EXPECT_EQ(script.GetDataMapEntry(1).next, 0);
    EXPECT_EQ(script.GetDataMapEntry(1).page, 1);
    EXPECT_EQ(script.GetNewScriptPage(), 2);
    EXPECT_EQ(script.DataSize(), 131132u);
    EXPECT_EQ(script.Header()->last_page, 2);
    EXPECT_EQ(script.GetDataMapEntry(1).next, 2);
    EXPECT_EQ(script.GetDataMapEntry(2).next, 0);
    EXPECT_EQ(script.GetDataMapEntry(2).page, 2);
    for (uint16_t outside : {uint16_t(0), uint16_t(3), uint16_t(0xFFFF)}) {
        EXPECT_EQ(script.GetDataMapEntry(outside).page, 0) << outside;
        std::vector<unsigned char> page(Script::kPageSize, 7);
        EXPECT_FALSE(script.SaveScriptPage(outside, page.data())) << outside;
        EXPECT_FALSE(script.LoadScriptPage(outside, page.data())) << outside;
        EXPECT_EQ(page[0], 7) << outside;
    }
    std::vector<unsigned char> page(Script::kPageSize);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 31);
    ASSERT_TRUE(script.SaveScriptPage(2, page.data()));
    std::vector<unsigned char> back(Script::kPageSize);
    ASSERT_TRUE(script.LoadScriptPage(2, back.data()));
    EXPECT_EQ(back, page);
    EXPECT_EQ(script.GetDataMapEntry(2).page, 2) << "a page's bytes leave its entry alone";
    ASSERT_TRUE(script.FreeScriptPage(2));
    ASSERT_TRUE(script.LoadScriptPage(2, back.data()));
    EXPECT_EQ(back, std::vector<unsigned char>(Script::kPageSize, 0));
    script.FreeDataMapEntry(1);
    EXPECT_EQ(script.GetDataMapEntry(1).page, 0);
}

TEST(ScriptBlock, NamesTimesAndRecordingCopies) {
    Script script;
    script.MakeNewScriptHeader();
    std::string long_name(40, 'n');
    long_name[35] = 'X';
    std::vector<unsigned char> pascal{static_cast<unsigned char>(long_name.size())};
    pascal.insert(pascal.end(), long_name.begin(), long_name.end());
    script.SetScriptName(pascal.data());
    EXPECT_EQ(script.ScriptName(), long_name.substr(0, 31));
    EXPECT_EQ(script.GetKey(), std::wstring(long_name.begin(), long_name.end()));
    // A stored length above 31 reads as 31 characters.
    script.Header()->name[0] = 200;
    EXPECT_EQ(script.ScriptName().size(), 31u);

    // 00:00 on 1 January 2001, local time one hour ahead of GMT.
    EXPECT_EQ(Script::TimestampOf(978307200LL - 3600, 3600), 3061152000u);
    EXPECT_EQ(Script::TimestampOf(1LL << 33, 0), 0xFFFFFFFFu);

    script.SetScriptFlags(kScriptRecording | kScriptAutoRecorded);
    EXPECT_TRUE(script.IsRecording());
    EXPECT_TRUE(script.IsLocked());
    std::unique_ptr<Script> copy(static_cast<Script*>(script.Clone()));
    EXPECT_FALSE(copy->IsRecording());
    EXPECT_EQ(copy->Header()->flags, kScriptAutoRecorded);
    EXPECT_EQ(copy->GetScriptNo(true), -1);
    EXPECT_TRUE(copy->DataChanged());
}

TEST_F(Scripts, AStoredScriptKeepsItsPagesAndStopsRecording) {
    ScriptItemLibrary* library = AddLibrary(L"Kept", 0);
    const short number = ScriptStore::MakeNewScript(*library);
    ASSERT_GE(number, 0);
    Script* script = ScriptStore::GetItemByScriptNo(number);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->IsLocked() == script->IsRecording());
    script->SetScriptFlags(kScriptRecording);
    ASSERT_EQ(script->GetNewScriptPage(), 1);
    std::vector<unsigned char> page(Script::kPageSize, 0x5A);
    ASSERT_TRUE(script->SaveScriptPage(1, page.data()));
    EXPECT_FALSE(ScriptStore::DeleteScript(number)) << "a script being recorded stays";
    script->Save();
    ASSERT_TRUE(reports.messages.empty()) << reports.messages.front();
    delete library;

    ScriptItemLibrary reopened;
    reopened.SetKey(L"Kept");
    reopened.LoadLibrary(reopened.GetDefaultWritePath(), L"Kept");
    ASSERT_EQ(reopened.ItemCount(), 1u);
    auto* loaded = dynamic_cast<Script*>(reopened.GetItem(std::size_t(0)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsRecording());
    std::vector<unsigned char> back(Script::kPageSize);
    ASSERT_TRUE(loaded->LoadScriptPage(1, back.data()));
    EXPECT_EQ(back, page);
}

TEST_F(Scripts, FinalizeEndsTheCurrentScript) {
    ScriptItemLibrary* library = AddLibrary(L"Main", 2);
    library->MakeCurrentWithoutSelect();
    ASSERT_EQ(ScriptItemLibrary::Current(), library);
    library->Select(library->GetItem(std::size_t(1)), false);
    EXPECT_EQ(ScriptStore::Current(), static_cast<Script*>(library->GetItem(std::size_t(1)))->GetScriptNo(true));
    ScriptStore::Finalize();
    EXPECT_EQ(ScriptStore::Current(), -1);
    EXPECT_EQ(ScriptItemLibrary::Current(), nullptr);
}

TEST_F(Scripts, NamedLookupSkipsUnusedHeadersAndTakesTheFirst) {
    ScriptItemLibrary* library = AddLibrary(L"Main", 3);
    const unsigned char walk[] = {4, 'W', 'a', 'l', 'k'};
    for (std::size_t i = 0; i < 3; ++i) static_cast<Script*>(library->GetItem(i))->SetScriptName(walk);
    auto* unused = static_cast<Script*>(library->GetItem(std::size_t(0)));
    unused->Header()->timestamp = 0;
    auto* first = static_cast<Script*>(library->GetItem(std::size_t(1)));
    EXPECT_EQ(ScriptStore::LookupNamedScript(*library, "Walk"), first->GetScriptNo(false));
    EXPECT_EQ(ScriptStore::LookupNamedScript(*library, "walk"), -1);
}

// A first recording needs a library: the user's own is made empty, current
// and listed, so the panels following the list show what goes into it; an
// existing library of that name is taken instead of a second one.
TEST_F(Scripts, AFirstRecordingMakesTheUsersLibraryCurrentAndListed) {
    ASSERT_EQ(ScriptItemLibrary::Current(), nullptr);
    std::string error;
    ScriptItemLibrary* made = ScriptStore::EnsureLibrary(&error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_EQ(ScriptItemLibrary::Current(), made);
    EXPECT_EQ(made->ItemCount(), 0u);
    LibraryCollection::LibraryList& listed = ScriptItemLibrary::Collection().List();
    EXPECT_EQ(listed.count(), 1u);
    EXPECT_EQ(listed.getSelectedKey(), made);
    EXPECT_EQ(ScriptStore::EnsureLibrary(&error), made) << "a second call keeps it";
    const short number = ScriptStore::MakeNewScript(*made, &error);
    EXPECT_GE(number, 0) << error;
    EXPECT_EQ(made->ItemCount(), 1u);
}

} // namespace
} // namespace script_store_test
