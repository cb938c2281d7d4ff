// Script items and their numbers across script libraries.
#include "content/types/script_item.h"
#include "content/types/script_editing.h"
#include "content/content_library.h"

#include "content_test_support.h"

#include <gtest/gtest.h>

#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace script_store_test {
namespace {

using namespace Zantiq::Orvella::Content;
using content_test::StoreWrites;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Members are destroyed in reverse order of declaration, so each slot goes before the object whose
// address it was given: `collectionsSlot` before `collections`, `managerSlot` before `manager`,
// and the scratch folder last. A new member that the store reaches through a slot needs the same
// order.
struct Scripts : ::testing::Test {
    Scripts() {
        manager.Initialize({content_test::W(scratch.folder("app") + "/"),
                            content_test::W(scratch.folder("app/Resources") + "/"),
                            content_test::W(scratch.path() + "/data/")},
                           kResetNone);
    }
    // The library is created under its default write path before it joins the collection, and the
    // caller gets the same raw pointer. Scripts are keyed by library and position, so
    // `AddLibrary(L"A", 2)` makes "A-0" and "A-1". None is given a number here, which lets a test
    // decide which script is numbered first.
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
        // The count is read before the script is added, so indexes start at 1: the first script of
        // an empty library gets 1, the next 2.
        script->SetIndex(int(library.ItemCount()) + 1);
        library.Add(script, false);
        return script;
    }
    ScratchFolder scratch{"orvella-scripts-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    content_test::CollectedReports reports;
    ScriptCollections collections;
    orvella_test::ScopedLoan<ContentPart<ScriptCollections>> collectionsSlot{
        ContentOfProgram().scriptCollections, &collections};
};

// Position and number are separate things here. B's script is third in the sequence but is asked
// first and gets 0; the failed lookup of 9 then numbers A's two scripts.
TEST_F(Scripts, NumbersFollowTheHighestHeldAcrossLibraries) {
    ScriptItemLibrary* b = AddLibrary(L"B", 1);
    ScriptItemLibrary* a = AddLibrary(L"A", 2);
    // Libraries are visited by key: A's scripts come first.
    EXPECT_EQ(ScriptStore::GetNumberScripts(), 3);
    EXPECT_EQ(ScriptStore::GetNthItem(0), a->GetItem(std::size_t(0)));
    EXPECT_EQ(ScriptStore::GetNthItem(2), b->GetItem(std::size_t(0)));
    EXPECT_EQ(ScriptStore::GetNthItem(3), nullptr);

    auto* first = static_cast<Script*>(b->GetItem(std::size_t(0)));
    // With `false` the call gives a number to a script that has none; with `true` it only reports,
    // answering -1 for an unnumbered script.
    EXPECT_EQ(first->GetScriptNo(false), 0);
    // A lookup of a number nobody holds numbers every script on the way.
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(9), nullptr);
    // Asking with `true` assigns nothing, so a number seen here can only have come from the lookup
    // before it.
    for (unsigned long i = 0; i < 3; ++i) EXPECT_GE(ScriptStore::GetNthItem(i)->GetScriptNo(true), 0);
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(0), first);

    // A clone has no number until asked, then one above the highest.
    std::unique_ptr<Script> clone(static_cast<Script*>(first->Clone()));
    EXPECT_EQ(clone->GetScriptNo(true), -1);
    EXPECT_EQ(clone->GetScriptNo(false), 3);

    // The highest number, once its script is gone, goes to the next script.
    const short last = ScriptStore::MakeNewScript(*a);
    // The clone already holds 3, but it is in no library and so does not count towards the
    // highest. The new script gets 2 + 1 = 3 as well.
    EXPECT_EQ(last, 3);
    EXPECT_EQ(ScriptStore::Current(), last) << "a new script is selected and current";
    EXPECT_TRUE(ScriptStore::DeleteScript(last));
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(last), nullptr);
    EXPECT_EQ(ScriptStore::MakeNewScript(*a), 3);
}

// The editing dialog as the script area registers it: what it was opened for.
struct EditingSeen : IScriptEditing {
    void EditScript(Script& item) override { opened.push_back(&item); }
    // Keeps order and repeats, so comparing the whole vector also shows that the dialog was opened
    // just once.
    std::vector<Script*> opened;
};

TEST_F(Scripts, ADoubleClickOpensTheRegisteredEditingDialogForTheItem) {
    ScriptItemLibrary* library = AddLibrary(L"A", 2);
    auto* second = static_cast<Script*>(library->GetItem(std::size_t(1)));
    // Nobody registered: the double click does nothing.
    second->OnDoubleClick();
    EditingSeen seen;
    {
        // The inner block limits the registration to this one double click; the slot is gone
        // before the results are checked.
        ScopedSlot<Registered<IScriptEditing>> editing{&seen};
        // The call goes through the `ILibraryItem` base, as a caller knowing only that interface
        // would make it, and must reach the same override as the direct call above.
        static_cast<Zantiq::Orvella::DataBinding::ILibraryItem*>(second)->OnDoubleClick();
    }
    EXPECT_EQ(seen.opened, std::vector<Script*>{second});
    // The double click selects nothing and numbers nothing by itself.
    EXPECT_EQ(second->GetScriptNo(true), -1);
    // -1 is the store's answer for no current script.
    EXPECT_EQ(ScriptStore::Current(), -1);
}

TEST_F(Scripts, NoNumberPastTheHighestIsGiven) {
    // 128 libraries of 256 scripts: 32,768 scripts, numbered 0 to 32767.
    std::vector<ScriptItemLibrary*> libraries;
    for (int i = 0; i < 128; ++i) {
        wchar_t key[8];
        // The zero padding makes key order equal creation order ("L002" sorts before "L010"). The
        // later check relies on it: position 32767 in the sequence must be the script that was
        // numbered last.
        std::swprintf(key, 8, L"L%03d", i);
        libraries.push_back(AddLibrary(key, 256));
    }
    ScriptItemLibrary* library = libraries.back();
    ASSERT_EQ(ScriptStore::GetNumberScripts(), 32768);
    short expected = 0;
    // Numbers are asked for in creation order, each one above the last, so the final script of the
    // final library ends up holding 32767.
    for (ScriptItemLibrary* each : libraries)
        for (std::size_t i = 0; i < each->ItemCount(); ++i)
            ASSERT_EQ(static_cast<Script*>(each->GetItem(i))->GetScriptNo(false), expected++);
    std::string error;
    // One above 32767 would not fit the range, so the call is refused with -1 and the error text
    // names the limit. The script count must stay at 32,768, because a script left behind without
    // a number could not be reached by one.
    EXPECT_EQ(ScriptStore::MakeNewScript(*library, &error), -1);
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
    EXPECT_EQ(ScriptStore::GetNumberScripts(), 32768) << "the refused script is not added";
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(Script::kHighestNumber), ScriptStore::GetNthItem(32767));
    // Once the highest is deleted its number is free again.
    ASSERT_TRUE(ScriptStore::DeleteScript(Script::kHighestNumber));
    // With 32767 deleted the highest held number is 32766, so the next script gets 32767 again.
    EXPECT_EQ(ScriptStore::MakeNewScript(*library, &error), Script::kHighestNumber);
}

// Each page lengthens the block by 65,540 bytes: 52 + 65,540 = 65,592 after the first and 131,132
// after the second. Pages are numbered from 1, which leaves 0 free to mean no entry, or no next
// page in the chain.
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
    // A `next` of 0 ends the chain.
    EXPECT_EQ(script.GetDataMapEntry(1).next, 0);
    EXPECT_EQ(script.GetDataMapEntry(1).page, 1);
    EXPECT_EQ(script.GetNewScriptPage(), 2);
    EXPECT_EQ(script.DataSize(), 131132u);
    EXPECT_EQ(script.Header()->last_page, 2);
    // Appending page 2 rewrites the entry of the former last page, so the chain now runs 1, 2,
    // end, and the header's `last_page` moves along with it.
    EXPECT_EQ(script.GetDataMapEntry(1).next, 2);
    EXPECT_EQ(script.GetDataMapEntry(2).next, 0);
    EXPECT_EQ(script.GetDataMapEntry(2).page, 2);
    // The three cases are 0, below the first page; 3, just past the last of the two; and 0xFFFF,
    // the largest value the type holds.
    for (uint16_t outside : {uint16_t(0), uint16_t(3), uint16_t(0xFFFF)}) {
        EXPECT_EQ(script.GetDataMapEntry(outside).page, 0) << outside;
        // The buffer is filled with 7 so that a refused load can be seen to leave the caller's
        // bytes untouched.
        std::vector<unsigned char> page(Script::kPageSize, 7);
        EXPECT_FALSE(script.SaveScriptPage(outside, page.data())) << outside;
        EXPECT_FALSE(script.LoadScriptPage(outside, page.data())) << outside;
        EXPECT_EQ(page[0], 7) << outside;
    }
    std::vector<unsigned char> page(Script::kPageSize);
    // The product is cut to one byte, so the pattern varies along the page: index 8 gives 248 and
    // index 9 gives 279 - 256 = 23. Bytes shifted by a few places would not compare equal.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 31);
    ASSERT_TRUE(script.SaveScriptPage(2, page.data()));
    std::vector<unsigned char> back(Script::kPageSize);
    ASSERT_TRUE(script.LoadScriptPage(2, back.data()));
    EXPECT_EQ(back, page);
    EXPECT_EQ(script.GetDataMapEntry(2).page, 2) << "a page's bytes leave its entry alone";
    // Freeing a page clears its bytes but does not take it out of the block: it can still be
    // loaded afterwards and reads as zeros.
    ASSERT_TRUE(script.FreeScriptPage(2));
    ASSERT_TRUE(script.LoadScriptPage(2, back.data()));
    EXPECT_EQ(back, std::vector<unsigned char>(Script::kPageSize, 0));
    // Freeing the map entry is a separate step from freeing the page, and sets the entry's `page`
    // back to 0.
    script.FreeDataMapEntry(1);
    EXPECT_EQ(script.GetDataMapEntry(1).page, 0);
}

TEST(ScriptBlock, NamesTimesAndRecordingCopies) {
    Script script;
    script.MakeNewScriptHeader();
    std::string long_name(40, 'n');
    // The marker sits at index 35, past the 31 characters the header name keeps, so it can be
    // found only where the name was kept whole, as in the key.
    long_name[35] = 'X';
    // The name is passed as a length byte followed by its characters, with no terminator.
    std::vector<unsigned char> pascal{static_cast<unsigned char>(long_name.size())};
    pascal.insert(pascal.end(), long_name.begin(), long_name.end());
    script.SetScriptName(pascal.data());
    EXPECT_EQ(script.ScriptName(), long_name.substr(0, 31));
    EXPECT_EQ(script.GetKey(), std::wstring(long_name.begin(), long_name.end()));
    // A stored length above 31 reads as 31 characters.
    script.Header()->name[0] = 200;
    // The length byte now claims 200 characters, yet the reader caps it at 31, so a bad stored
    // length does not lead it past the name.
    EXPECT_EQ(script.ScriptName().size(), 31u);

    // 00:00 on 1 January 2001, local time one hour ahead of GMT.
    EXPECT_EQ(Script::TimestampOf(978307200LL - 3600, 3600), 3061152000u);
    // 2^33 is beyond 32 bits; the stamp stops at the largest value and does not wrap round to an
    // early time.
    EXPECT_EQ(Script::TimestampOf(1LL << 33, 0), 0xFFFFFFFFu);

    script.SetScriptFlags(kScriptRecording | kScriptAutoRecorded);
    EXPECT_TRUE(script.IsRecording());
    EXPECT_TRUE(script.IsLocked());
    // A clone drops the recording flag but keeps the others, here `kScriptAutoRecorded`. It starts
    // without a number, and its data counts as changed because it has not been stored yet.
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
    // The deletion is refused only because of the flag set above; the script must survive it for
    // the save that follows.
    EXPECT_FALSE(ScriptStore::DeleteScript(number)) << "a script being recorded stays";
    // The script is saved with its recording flag still set, which is the state the reopened
    // library has to cope with.
    script->Save();
    ASSERT_TRUE(reports.messages.empty()) << reports.messages.front();
    // The first library goes before the second is opened, so what `reopened` shows has to come
    // from the store and not from items still in memory.
    delete library;

    ScriptItemLibrary reopened;
    reopened.SetKey(L"Kept");
    reopened.LoadLibrary(reopened.GetDefaultWritePath(), L"Kept");
    ASSERT_EQ(reopened.ItemCount(), 1u);
    auto* loaded = dynamic_cast<Script*>(reopened.GetItem(std::size_t(0)));
    ASSERT_NE(loaded, nullptr);
    // A script stored in the middle of a recording comes back as not recording; otherwise it would
    // stay locked and could not be deleted, with nothing left to end the recording.
    EXPECT_FALSE(loaded->IsRecording());
    std::vector<unsigned char> back(Script::kPageSize);
    ASSERT_TRUE(loaded->LoadScriptPage(1, back.data()));
    EXPECT_EQ(back, page);
}

// Two things are current, the library and a script in it, and `Finalize` must clear both: the
// store then answers -1 and the library class null.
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
    // A length byte of 4, then the characters.
    const unsigned char walk[] = {4, 'W', 'a', 'l', 'k'};
    for (std::size_t i = 0; i < 3; ++i) static_cast<Script*>(library->GetItem(i))->SetScriptName(walk);
    auto* unused = static_cast<Script*>(library->GetItem(std::size_t(0)));
    // A zero time stamp marks a header as unused. The first script has the right name too, so the
    // lookup must pass over it and answer with the second, not the third.
    unused->Header()->timestamp = 0;
    auto* first = static_cast<Script*>(library->GetItem(std::size_t(1)));
    EXPECT_EQ(ScriptStore::LookupNamedScript(*library, "Walk"), first->GetScriptNo(false));
    // Names are compared with case, so "walk" does not find "Walk"; -1 means not found.
    EXPECT_EQ(ScriptStore::LookupNamedScript(*library, "walk"), -1);
}

// A first recording needs a library: the user's own is made empty, current
// and listed, so the panels following the list show what goes into it; an
// existing library of that name is taken instead of a second one.
TEST_F(Scripts, AFirstRecordingMakesTheUsersLibraryCurrentAndListed) {
    // Without a current library `EnsureLibrary` has to make one; with one already current it
    // returns that, as the second call below shows.
    ASSERT_EQ(ScriptItemLibrary::Current(), nullptr);
    std::string error;
    ScriptItemLibrary* made = ScriptStore::EnsureLibrary(&error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_EQ(ScriptItemLibrary::Current(), made);
    EXPECT_EQ(made->ItemCount(), 0u);
    LibraryCollection::LibraryList& listed = ScriptItemLibrary::Collection().List();
    EXPECT_EQ(listed.count(), 1u);
    // The list uses the library's address as the key of its row, so the selected key can be
    // compared with the pointer.
    EXPECT_EQ(listed.getSelectedKey(), made);
    EXPECT_EQ(ScriptStore::EnsureLibrary(&error), made) << "a second call keeps it";
    const short number = ScriptStore::MakeNewScript(*made, &error);
    EXPECT_GE(number, 0) << error;
    EXPECT_EQ(made->ItemCount(), 1u);
}

// For each number, the script of the sequence (libraries by key, items in
// order) first holding it, found by looking at every script.
std::vector<Script*> FirstHolders() {
    // One slot for each number from 0 to `kHighestNumber`, so a script's number serves directly as
    // the index. Null means that no script in the collection holds the number.
    std::vector<Script*> first(std::size_t(Script::kHighestNumber) + 1, nullptr);
    ScriptItemLibrary::Collection().ForEachLibrary([&](Library* library) {
        // Numbers are read with `true`, so this walk assigns none and cannot alter what the test
        // compares. Scripts without a number are passed over, and a slot once filled is kept,
        // which makes the earliest script win.
        for (std::size_t i = 0; i < library->ItemCount(); ++i)
            if (auto* script = dynamic_cast<Script*>(library->GetItem(i)); script && script->GetScriptNo(true) >= 0)
                if (Script*& holder = first[std::size_t(script->GetScriptNo(true))]; !holder) holder = script;
    });
    return first;
}

// A lookup by number answers from the index the store keeps: looking up
// every number walks the scripts once, and so does a run of lookups after
// a change, not one walk for each.
TEST_F(Scripts, LookupsByNumberWalkTheScriptsOnce) {
    std::vector<ScriptItemLibrary*> libraries;
    for (const wchar_t* key : {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"}) libraries.push_back(AddLibrary(key, 512));
    // 8 libraries of 512 scripts make 4,096, numbered 0 to 4095.
    constexpr short kScripts = 8 * 512;
    // Highest first, as the expiry of recordings asks.
    for (short n = kScripts - 1; n >= 0; --n) {
        Script* found = ScriptStore::GetItemByScriptNo(n);
        ASSERT_NE(found, nullptr) << n;
        ASSERT_EQ(found->GetScriptNo(true), n);
    }
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(kScripts), nullptr);
    // The first lookup, of 4095, met scripts without numbers and walked all 4,096. The 4,095
    // lookups after it and the miss on 4096 added nothing to the count.
    EXPECT_EQ(collections.numbers.ScriptsWalked(), unsigned(kScripts)) << "one walk for every lookup";
    const std::vector<Script*> first = FirstHolders();
    for (short n = 0; n < kScripts; ++n) ASSERT_EQ(ScriptStore::GetItemByScriptNo(n), first[std::size_t(n)]) << n;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ScriptStore::GetItemByScriptNo(short(kScripts + 5)), nullptr);
    EXPECT_EQ(collections.numbers.ScriptsWalked(), unsigned(kScripts)) << "a number nobody holds is no walk";

    // A new script is found at once; the library's change costs one walk
    // for the lookups that miss after it, not one each.
    const short made = ScriptStore::MakeNewScript(*libraries[3]);
    // Numbers 0 to 4095 are held, so the new script gets 4096.
    ASSERT_EQ(made, kScripts);
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(made), FirstHolders()[std::size_t(made)]);
    // Still 4,096 walked: the new script was found without a walk, although its library had
    // changed.
    EXPECT_EQ(collections.numbers.ScriptsWalked(), unsigned(kScripts));
    for (short n = kScripts + 1; n < kScripts + 50; ++n) EXPECT_EQ(ScriptStore::GetItemByScriptNo(n), nullptr);
    // The 49 misses share one walk over the 4,097 scripts there are now: 4,096 + 4,097 = 8,193,
    // which is 2 * 4,096 + 1.
    EXPECT_EQ(collections.numbers.ScriptsWalked(), 2u * kScripts + 1u);
    for (short n = kScripts - 1; n >= kScripts - 100; --n) ASSERT_TRUE(ScriptStore::DeleteScript(n)) << n;
    for (short n = kScripts - 1; n >= kScripts - 100; --n) EXPECT_EQ(ScriptStore::GetItemByScriptNo(n), nullptr);
    // After 100 deletions 3,997 scripts remain. One more walk gives 8,193 + 3,997 = 12,190, within
    // the bound of 12,289; a second would exceed it.
    EXPECT_LE(collections.numbers.ScriptsWalked(), 3u * kScripts + 1u);
}

// After every kind of change to the libraries, the index answers what a
// look at every script in sequence answers: the first script holding the
// number, in a library of the collection.
TEST_F(Scripts, TheNumberIndexAgreesWithTheLibraries) {
    ScriptItemLibrary* a = AddLibrary(L"A", 3);
    ScriptItemLibrary* b = AddLibrary(L"B", 2);
    // Owns B while it is outside the collection, so it is not leaked if the test ends in between.
    std::unique_ptr<ScriptItemLibrary> away;
    std::unique_ptr<Script> loose;
    // The steps run in this order and each starts from what the last one left, so a step can't be
    // moved or dropped without changing what the later ones check.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing yet", [] {}},
        {"a new script", [&] { ScriptStore::MakeNewScript(*a); }},
        {"an unnumbered script added", [&] { Add(*b, L"late"); }},
        {"a script deleted", [&] { ScriptStore::DeleteScript(1); }},
        {"a library taken out", [&] {
             // While B is out, the numbers its scripts hold, 3, 4 and 6, must answer null even
             // though the scripts still exist and keep them.
             ScriptItemLibrary::Collection().Remove(b);
             away.reset(b);
         }},
        {"and put back", [&] {
             ScriptItemLibrary::Collection().Add(L"B", away.release(), false);
         }},
        {"two loose scripts numbered alike, then added", [&] {
             auto* first = new Script(L"twin");
             first->MakeNewScriptHeader();
             auto* second = static_cast<Script*>(first->Clone());
             // Neither twin is in a library yet, so numbering one does not raise the highest and
             // both get the same number.
             const short number = first->GetScriptNo(false);
             EXPECT_EQ(second->GetScriptNo(false), number);
             // The twin in B is added first, but A comes earlier in the sequence. The lookup must
             // answer with A's twin, so an index that kept whichever was added first would fail
             // here.
             b->Add(second, false);
             a->Add(first, false);
         }},
        {"a numbered script outside every library", [&] {
             // This script takes a number and is never added to a library. From here on the loop
             // checks that looking up its number gives null.
             loose.reset(new Script(L"loose"));
             loose->GetScriptNo(false);
         }},
        {"the first of the twins goes", [&] {
             LibraryItem* twin = a->GetItem(std::wstring(L"twin"));
             ASSERT_NE(twin, nullptr);
             // With A's twin gone the shared number is still held by the one in B, so the index
             // has to move on to the next holder and not just forget the number.
             a->DeleteItems({twin});
         }},
        {"a library deleted", [&] { delete a; }},
    };
    for (const auto& [what, change] : changes) {
        change();
        short highest = -1;
        // Asking with `false` numbers scripts a step left without one, such as "late", so the
        // comparison below covers them too.
        for (long i = 0; i < ScriptStore::GetNumberScripts(); ++i)
            highest = std::max(highest, ScriptStore::GetNthItem(static_cast<unsigned long>(i))->GetScriptNo(false));
        const std::vector<Script*> first = FirstHolders();
        // Going two past the highest also checks numbers that no script in the collection holds,
        // where both sides must be null.
        for (short n = 0; n <= highest + 2; ++n) EXPECT_EQ(ScriptStore::GetItemByScriptNo(n), first[std::size_t(n)]) << what << " " << n;
        if (loose) EXPECT_EQ(ScriptStore::GetItemByScriptNo(loose->GetScriptNo(true)), nullptr) << what;
    }
}

// A script's data block as recorded: `bytes` recorded bytes on one page
// (none: no page), the flags and the time stamp.
void Record(Script& script, int32_t bytes, int16_t flags, uint32_t timestamp) {
    // The header has to exist before its fields are set. The page gets no content: `size` alone
    // says how much counts as recorded, and that is what scripts are judged by.
    script.MakeNewScriptHeader();
    if (bytes > 0) script.GetNewScriptPage();
    script.Header()->size = bytes;
    script.Header()->flags = flags;
    script.Header()->timestamp = timestamp;
}

struct StoredScript {
    const wchar_t* key;
    int32_t bytes;
    int16_t flags;
    uint32_t timestamp;
};

// Old background recordings and empty scripts, as the expiry of recordings picks them.
bool EmptyOrOld(const StoredScriptHeader* header) {
    // A missing header counts as empty. Of scripts with content, only automatic recordings can be
    // old: 10 bytes stamped 1000 with `kScriptAutoRecorded` is picked, the same without the flag
    // is not, nor is an automatic one stamped 3,061,152,000.
    return !header || header->size <= 0 || ((header->flags & kScriptAutoRecorded) && header->timestamp < 5000);
}

struct StoredScripts : Scripts {
    // A library of the collection opened from its store, written with the
    // scripts given (and `empty` more, empty): none of their data is loaded.
    ScriptItemLibrary* Stored(const wchar_t* key, const std::vector<StoredScript>& scripts, int empty = 0) {
        {
            // This library only writes the store. It never joins the collection and is destroyed
            // at the end of the block, so the one opened below starts from the file alone.
            ScriptItemLibrary library;
            library.SetKey(key);
            library.Create(library.GetDefaultWritePath(), key);
            std::vector<Script*> made;
            for (const StoredScript& s : scripts) {
                auto* script = new Script(s.key);
                Record(*script, s.bytes, s.flags, s.timestamp);
                library.Add(script, false);
                made.push_back(script);
            }
            for (int i = 0; i < empty; ++i) {
                auto* script = new Script(L"Empty " + std::to_wstring(i));
                // The time stamp is recent and the flags are 0, so these scripts can be picked
                // only for their size of 0.
                Record(*script, 0, 0, 3061152000u);
                library.Add(script, false);
                made.push_back(script);
            }
            // The batch puts the scripts into one store file with a single commit, which must come
            // before the library is opened again below.
            DBLibraryItem::StoreBatch batch(library, L"Default.script");
            for (Script* script : made) batch.Save(*script);
            batch.Commit();
        }
        auto* library = new ScriptItemLibrary();
        library->SetKey(key);
        library->LoadLibrary(library->GetDefaultWritePath(), key);
        library->UpdateList();
        ScriptItemLibrary::Collection().Add(key, library, false);
        return library;
    }
    std::wstring StorePath(ScriptItemLibrary& library) { return library.GetWritePath() + L"Default.script"; }
    static std::vector<std::wstring> Keys(ScriptItemLibrary& library) {
        std::vector<std::wstring> keys;
        library.ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
        return keys;
    }
};

// Many scripts judged by the headers their stores hold go at once: each
// library's in one store transaction, no script's data loaded to judge it,
// and a library of nothing but empty scripts keeps the one shown first.
TEST_F(StoredScripts, ManyScriptsJudgedByTheirHeadersGoInOneTransaction) {
    ScriptItemLibrary* mixed = Stored(L"Mixed",
                                      {{L"kept", 10, 0, 3061152000u},
                                       {L"old background", 10, kScriptAutoRecorded, 1000},
                                       {L"recent background", 10, kScriptAutoRecorded, 3061152000u},
                                       {L"stored while recording", 10, kScriptRecording, 1000},
                                       {L"old but mine", 10, 0, 1000}},
                                      2000);
    ScriptItemLibrary* empty = Stored(L"Nothing", {}, 300);
    // The counts are taken before the deletion, so that the test can compare how many writes it
    // adds and not depend on how many the setup made.
    const uint32_t mixedWrites = StoreWrites(StorePath(*mixed)), emptyWrites = StoreWrites(StorePath(*empty));
    ASSERT_TRUE(reports.messages.empty()) << reports.messages.front();

    // Of the 2,005 scripts in the first library the 2,000 empty ones and "old background" go,
    // 2,001 in all. Of the 300 empty ones in the second, 299 go and one is kept.
    EXPECT_EQ(ScriptStore::DeleteScriptsWhere(EmptyOrOld), 2001u + 299u);
    EXPECT_EQ(StoreWrites(StorePath(*mixed)), mixedWrites + 1) << "one transaction for the library";
    EXPECT_EQ(StoreWrites(StorePath(*empty)), emptyWrites + 1);
    EXPECT_EQ(Keys(*mixed), (std::vector<std::wstring>{L"kept", L"recent background", L"stored while recording", L"old but mine"}));
    EXPECT_EQ(Keys(*empty), std::vector<std::wstring>{L"Empty 0"}) << "the last one shown stays";
    // Index 2 belonged to "old background". The scripts that stay keep their stored indexes, gap
    // included, and are not numbered afresh.
    EXPECT_EQ(DBLibraryItem::ListStore(StorePath(*mixed)).indexes, (std::vector<int>{1, 3, 4, 5}));
    mixed->ForEachItem([](LibraryItem* item) {
        EXPECT_FALSE(static_cast<Script*>(item)->HasData()) << "no data loaded to judge a script";
    });
    EXPECT_TRUE(reports.messages.empty()) << reports.messages.front();
    // What stays reads as it was stored.
    const short kept = static_cast<Script*>(mixed->GetItem(std::size_t(0)))->GetScriptNo(false);
    EXPECT_EQ(ScriptStore::GetScriptSize(kept), 10);
    // "Empty 0" still matches the predicate but is the last script of its library, so a second
    // pass leaves it and counts 0.
    EXPECT_EQ(ScriptStore::DeleteScriptsWhere(EmptyOrOld), 0u) << "nothing more to delete";
}

// A script being recorded stays, however empty, and so does every script
// whose store cannot be read: nothing is judged by a header not read.
TEST_F(StoredScripts, AScriptBeingRecordedOrUnreadStays) {
    ScriptItemLibrary* library = Stored(L"Live", {{L"other", 10, 0, 3061152000u}});
    const short live = ScriptStore::MakeNewScript(*library);
    ASSERT_GE(live, 0);
    // The flag is what protects this script, since the predicate picks a script that has nothing
    // recorded.
    ScriptStore::SetScriptFlags(live, kScriptRecording);
    EXPECT_EQ(ScriptStore::DeleteScriptsWhere(EmptyOrOld), 0u);
    EXPECT_NE(ScriptStore::GetItemByScriptNo(live), nullptr) << "being recorded";

    ScriptItemLibrary* damaged = Stored(L"Damaged", {{L"first", 10, 0, 3061152000u}}, 20);
    const std::wstring store = StorePath(*damaged);
    const std::string garbage(4096, 'x');
    scratch.write("data/Orvella/Content/Default/Scripts/Damaged/Default.script", garbage);
    // The path above is spelled out by hand; reading the same bytes through the library's own path
    // proves that the right file was overwritten.
    ASSERT_EQ(ScratchFolder::read(w_to_utf8(store)), garbage);
    // The 20 empty scripts would be picked if their headers could be read. As they cannot, none
    // goes, and the file is left byte for byte as it was.
    EXPECT_EQ(ScriptStore::DeleteScriptsWhere(EmptyOrOld), 0u);
    EXPECT_EQ(damaged->ItemCount(), 21u);
    EXPECT_EQ(ScratchFolder::read(w_to_utf8(store)), garbage);
    // One report for the library, not one for each of its 21 scripts.
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("Damaged"), std::string::npos) << reports.messages[0];
}

} // namespace
} // namespace script_store_test
