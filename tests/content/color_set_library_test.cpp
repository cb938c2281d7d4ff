// Colour sets as content libraries: the colour line as written and read, the
// set's text file, opening and switching sets, and the ids through which
// other areas find a set's colour.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "platform/image/image_buffer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace color_set_library_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ColorSetLine, WrittenForm) {
    ColorSetItem red(L"Red");
    red.colour = 0xFF0000;
    EXPECT_EQ(red.SaveToString(), "R:255, G:000, B:000 HV:0.00, SV:0.00, VV:0.00 Red\n");
    ColorSetItem grey;
    grey.colour = 0x808080;
    grey.hv = 32768;
    grey.vv = -65536 * 2;
    // Two decimals only where they read back as the same word: reading adds
    // one half and cuts toward zero, so -2.00 would come back as -131071.
    EXPECT_EQ(grey.SaveToString(), "R:128, G:128, B:128 HV:0.50, SV:0.00, VV:-2.0000076293945312 \n");
    ColorSetItem back;
    back.LoadFromString("R:128, G:128, B:128 HV:0.50, SV:0.00, VV:-2.0000076293945312 ");
    EXPECT_EQ(back.vv, grey.vv);
}

TEST(ColorSetLine, ReadForms) {
    struct Case {
        const char* line;
        uint32_t colour;
        int32_t hv, sv, vv;
        const wchar_t* key;
    } cases[] = {
        {"R:255, G:000, B:000 HV:0.00, SV:0.00, VV:0.00 Red", 0xFF0000, 0, 0, 0, L"Red"},
        // fields in any order, repeated (the later counts), left out, extra alpha fields dropped
        {"R:1 B:3 AR:9 AG:9 AB:9 G:2 B:4 VV:1.5", 0x010204, 0, 0, 98304, L"old"},
        // spaces and commas between fields; a name keeps its trailing blanks
        {"R:16,,  G: 32 B:48 HV: 0.25e0 Sky blue  ", 0x102030, 16384, 0, 0, L"Sky blue  "},
        // a tag without a number keeps 0 and the rest is the name
        {"R:x", 0, 0, 0, 0, L"x"},
        // only the R field: red, no variances, the key unchanged
        {"R:255", 0xFF0000, 0, 0, 0, L"old"},
        // out-of-range channels are clamped to 0-255 and never spill into
        // their neighbours, also beyond the 16-bit range
        {"R:300 G:-1 B:0", 0xFF0000, 0, 0, 0, L"old"},
        {"R:-7 G:256 B:-1", 0x00FF00, 0, 0, 0, L"old"},
        {"R:0 G:0 B:40000", 0x0000FF, 0, 0, 0, L"old"},
        {"R:99999999999999999999 G:-99999999999999999999", 0xFF0000, 0, 0, 0, L"old"},
        // one blank after a tag is allowed; with two the digits are the name
        {"R: 10 G:  20", 0x0A0000, 0, 0, 0, L"20"},
        // a name that begins with a tag loses it to that field
        {"R:1 G:2 B:3 HV:0.00, SV:0.00, VV:0.00 B:7 Blue", 0x010207, 0, 0, 0, L"Blue"},
        // reals: sign, bare fraction, bare point, exponent, leading tab
        {"R:0 HV:+0.5 SV:.5 VV:2.", 0, 32768, 32768, 131072, L"old"},
        {"R:0 HV:0.11", 0, 7209, 0, 0, L"old"},
        // (x × 65536 + 0.5 truncated toward zero: -0.25 gives -16383)
        {"R:0 HV:\t-0.25 SV:5E-1", 0, -16383, 32768, 0, L"old"},
        // no number after a real tag is 0; the text stays for the name
        {"R:0 HV:inf", 0, 0, 0, 0, L"inf"},
        {"R:0 SV:0x10", 0, 0, 0, 0, L"x10"},
        {"R:0 VV:1e Ink", 0, 0, 0, 65536, L"e Ink"},
        {"R:0 HV:nan", 0, 0, 0, 0, L"nan"},
        // a variance too large for 16.16 is no variance
        {"R:0 HV:1e300 SV:1e999", 0, 0, 0, 0, L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ColorSetItem item(L"old");
        item.LoadFromString(c.line);
        EXPECT_EQ(item.colour, c.colour);
        EXPECT_EQ(item.hv, c.hv);
        EXPECT_EQ(item.sv, c.sv);
        EXPECT_EQ(item.vv, c.vv);
        EXPECT_EQ(item.GetKey(), c.key);
    }
}

// A program folder and a workspace for the content manager; the colour-set
// collection is emptied when the test ends.
class ColorSetLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        ContentRoots roots{Wide(scratch.folder("app") + "/"),
                           Wide(scratch.folder("app/Resources") + "/"),
                           Wide(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, kResetNone), 0);
    }
    void TearDown() override { ColorSetLibrary::Collection().ClearCollection(); }

    std::wstring Folder() { return Wide(scratch.folder("sets") + "/"); }

    ScratchFolder scratch{"orvella-colorsets-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
};

TEST_F(ColorSetLibraries, FileReadsEveryLineEndAndKeepsTheLastName) {
    scratch.write("sets/Autumn.colors", "R:200, G:100, B:000 HV:0.00, SV:0.00, VV:0.00 Leaf\r\n\r\n"
                                        "{Name-tag}:First\rnot a colour\n R:9 blank first\nG:9 green first\n"
                                        "R:010, G:020, B:030 HV:0.00, SV:0.00, VV:0.00 Leaf\n"
                                        "R:001, G:002, B:003 HV:0.00, SV:0.00, VV:0.00 \n"
                                        "{Name-tag}:Autumn Leaves");
    ColorSetLibrary* set = ColorSetLibrary::Open(Folder(), L"Autumn", false);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->ItemCount(), 3u);
    EXPECT_EQ(set->GetLibraryName(), L"Autumn Leaves");
    EXPECT_EQ(set->Colour(0)->colour, 0xC86400u);
    EXPECT_EQ(set->Colour(1)->colour, 0x0A141Eu);
    // Repeated and missing names are made unique within the set.
    EXPECT_NE(set->Colour(0)->GetKey(), set->Colour(1)->GetKey());
    EXPECT_NE(set->Colour(2)->GetKey(), L"");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(set->Colour(i)->index, int32_t(i));

    // Written back: the colour lines in order, then the name.
    const std::wstring copy = Folder() + L"copy.colors";
    EXPECT_EQ(set->SaveToTextFile(copy), 3);
    const std::string text = ReadAll(copy);
    EXPECT_EQ(text.rfind("R:200, G:100, B:000 HV:0.00, SV:0.00, VV:0.00 Leaf\n", 0), 0u);
    EXPECT_NE(text.find("\n{Name-tag}:Autumn Leaves\n"), std::string::npos);
    // The unnamed colour stays unnamed.
    EXPECT_NE(text.find("\nR:001, G:002, B:003 HV:0.00, SV:0.00, VV:0.00 \n"), std::string::npos);
    ColorSetLibrary again;
    again.SetKey(L"again");
    EXPECT_EQ(again.LoadFromTextFile(copy), 3);
    EXPECT_EQ(again.GetLibraryName(), L"Autumn Leaves");
    EXPECT_EQ(again.Colour(2)->colour, 0x010203u);
}

TEST_F(ColorSetLibraries, MissingOrEmptyFilesAreEmptySets) {
    scratch.write("sets/empty.colors", "");
    ColorSetLibrary set;
    EXPECT_EQ(set.LoadFromTextFile(Folder() + L"empty.colors"), 0);
    EXPECT_EQ(set.LoadFromTextFile(Folder() + L"absent.colors"), 0);
    EXPECT_EQ(set.ItemCount(), 0u);
    // A path that cannot be written reports it rather than a count.
    scratch.write("blocker", "a file where a folder should be");
    EXPECT_EQ(set.SaveToTextFile(Wide(scratch.path() + "/blocker/set.colors")), -1);
}

TEST_F(ColorSetLibraries, KeysThatLeaveTheFolderOpenNothing) {
    for (const wchar_t* key : {L"", L".", L"..", L"../outside", L"a/b", L"a\\b"}) {
        SCOPED_TRACE(std::string(key, key + std::wcslen(key)));
        EXPECT_EQ(ColorSetLibrary::Open(Folder(), key, true), nullptr);
    }
    EXPECT_TRUE(ColorSetLibrary::Collection().GetAllKeys().empty());
    EXPECT_FALSE(ColorSetLibrary::SwitchTo(L"absent", false));
}

TEST_F(ColorSetLibraries, SavedSetsAreWrittenIntoTheWorkspace) {
    ColorSetLibrary* set = ColorSetLibrary::Open(Folder(), L"Mine", true);
    ASSERT_NE(set, nullptr);
    auto* item = new ColorSetItem(L"Teal");
    item->colour = 0x008080;
    set->AddAndIndex(item, false);
    item->Save();
    EXPECT_TRUE(ColorSetLibrary::Changed());
    EXPECT_EQ(ColorSetLibrary::SaveAllColorSets(), 1);
    EXPECT_FALSE(ColorSetLibrary::Changed());
    const std::string text = ReadAll(set->FilePath(set->GetDefaultWritePath()));
    EXPECT_EQ(text, "R:000, G:128, B:128 HV:0.00, SV:0.00, VV:0.00 Teal\n");
}

TEST_F(ColorSetLibraries, ItemIdsFindTheColourAcrossTheProgram) {
    ColorSetLibrary* set = ColorSetLibrary::Open(Folder(), L"Ids", true);
    ASSERT_NE(set, nullptr);
    for (uint32_t colour : {0x111111u, 0x222222u}) {
        auto* item = new ColorSetItem(L"c");
        item->colour = colour;
        set->AddAndIndex(item, false);
    }
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Ids", false));
    EXPECT_EQ(ColorSetLibrary::Current(), set);
    const std::wstring id = set->Colour(1)->GetUniqueId();
    EXPECT_NE(id, set->Colour(0)->GetUniqueId());
    auto* found =
        dynamic_cast<ColorSetItem*>(LibraryCollection::lookUpLibraryItemByItemId(id, true));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->colour, 0x222222u);
}

// Read in bulk, colours get the keys that adding them one by one gives:
// repeated and missing names numbered after the highest number in use.
TEST(ColorSetBulkKeys, KeysAsAddingOneByOne) {
    const std::vector<std::wstring> held = {L"Leaf", L"Leaf-3", L"Sky2", L"", L"7"};
    const std::vector<std::wstring> read = {L"Leaf", L"Leaf", L"Leaf-3", L"Sky", L"Sky2",
                                            L"",     L"",     L"Leaf-9", L"Leaf", L"Sky-2"};
    ColorSetLibrary one, bulk;
    for (ColorSetLibrary* set : {&one, &bulk})
        for (const std::wstring& key : held)
            set->Add(new ColorSetItem(key), false);
    std::vector<LibraryItem*> items;
    for (const std::wstring& key : read) {
        one.Add(new ColorSetItem(key), false);
        items.push_back(new ColorSetItem(key));
    }
    bulk.AddAll(items);
    ASSERT_EQ(bulk.ItemCount(), one.ItemCount());
    for (std::size_t i = 0; i < one.ItemCount(); ++i) {
        EXPECT_EQ(bulk.GetItem(i)->GetKey(), one.GetItem(i)->GetKey()) << i;
        EXPECT_EQ(bulk.GetItem(i)->GetLibrary(), &bulk);
    }
    // When a prefix's numbers run out, the next keys are still distinct.
    ColorSetLibrary full;
    full.Add(new ColorSetItem(L"x-4294967295"), false);
    full.AddAll({new ColorSetItem(L"x-4294967295"), new ColorSetItem(L"x-4294967295"),
                 new ColorSetItem(L"x-1")});
    std::set<std::wstring> keys;
    for (std::size_t i = 0; i < full.ItemCount(); ++i)
        keys.insert(full.GetItem(i)->GetKey());
    EXPECT_EQ(keys.size(), 4u);
}

// Inputs of 1, 4 and 16 MB shaped to be slow (one name line of tags, a
// flood of colour lines with one name or none, one long colour line) are
// read in time that grows with their length. The flood goes into one set:
// the first fills it to its bound of colours, every colour line is counted.
TEST(ColorSetText, LargeInputsAreReadInLinearTime) {
    const std::string lines = "R:1 Leaf\r\nR:\n";
    ColorSetLibrary flooded;
    {
        // Filling the set to its bound: each colour's key made unique
        // without walking the colours before it.
        std::string fill;
        for (int i = 0; i < ColorSetLibrary::kMostColours / 2 + 1; ++i)
            fill += lines;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(flooded.LoadFromText(fill), (ColorSetLibrary::kMostColours / 2 + 1) * 2);
        EXPECT_EQ(flooded.ItemCount(), std::size_t(ColorSetLibrary::kMostColours));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.0);
    }
    for (std::size_t megabytes : {1, 4, 16}) {
        SCOPED_TRACE(megabytes);
        const std::size_t size = megabytes << 20;
        const auto start = std::chrono::steady_clock::now();

        // Built by doubling: a few large appends.
        std::string tags = "{Name-tag}:";
        while (tags.size() < size)
            tags += tags;
        ColorSetLibrary named;
        EXPECT_EQ(named.LoadFromText(tags + "Autumn"), 0);
        EXPECT_EQ(named.GetLibraryName(), L"Autumn");

        std::string flood = lines;
        while (flood.size() < size)
            flood += flood;
        EXPECT_EQ(flooded.LoadFromText(flood), int(flood.size() / lines.size() * 2));
        EXPECT_EQ(flooded.ItemCount(), std::size_t(ColorSetLibrary::kMostColours));

        ColorSetLibrary longLine;
        EXPECT_EQ(longLine.LoadFromText("R:12 HV:" + std::string(size, '0') + "1 " + std::string(size, 'n')), 1);
        ASSERT_EQ(longLine.ItemCount(), 1u);
        EXPECT_EQ(longLine.Colour(0)->colour, 0x0C0000u);
        EXPECT_EQ(longLine.Colour(0)->hv, 65536);
        EXPECT_EQ(longLine.Colour(0)->GetKey(), std::wstring(ColorSetItem::kMostNameBytes, L'n'));

        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0 * double(megabytes));
    }
    // Repeated and missing names were made unique.
    std::set<std::wstring> keys;
    for (std::size_t i = 0; i < flooded.ItemCount(); ++i)
        keys.insert(flooded.GetItem(i)->GetKey());
    EXPECT_EQ(keys.size(), flooded.ItemCount());
}

TEST_F(ColorSetLibraries, RandomColourByFractionOfTheCurrentSet) {
    uint32_t rgb = 1;
    EXPECT_FALSE(ColorSetLibrary::getRandomColor(rgb, 0)); // no current set
    ColorSetLibrary* empty = ColorSetLibrary::Open(Folder(), L"Empty", true);
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Empty", false));
    EXPECT_FALSE(ColorSetLibrary::getRandomColor(rgb, 0));
    ColorSetLibrary* set = ColorSetLibrary::Open(Folder(), L"Ten", true);
    ASSERT_NE(set, nullptr);
    for (uint32_t i = 0; i < 10; ++i) {
        auto* item = new ColorSetItem(L"c");
        item->colour = 0x010101u * (i + 1);
        set->AddAndIndex(item, false);
    }
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Ten", false));
    const struct {
        int fraction;
        bool found;
        uint32_t rgb;
    } cases[] = {{0, true, 0x010101u},     {6553, true, 0x010101u}, {6554, true, 0x020202u},
                 {65535, true, 0x0A0A0Au}, {65536, false, 1u},      {-1, false, 1u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        rgb = 1;
        EXPECT_EQ(ColorSetLibrary::getRandomColor(rgb, c.fraction), c.found);
        EXPECT_EQ(rgb, c.rgb);
    }
}

// ---- opening every set, restoring, removing and deleting colours ----

// The colour-set folders of the fixture's workspace, and files written there.
class ColorSetFolders : public ColorSetLibraries {
protected:
    std::string Relative(const std::wstring& folder) {
        const std::string path(folder.begin(), folder.end());
        return path.substr(scratch.path().size() + 1);
    }
    void Program(const std::string& file, const std::string& text) {
        scratch.write(Relative(ColorSetLibrary().GetDefaultReadPath()) + file, text);
    }
    void User(const std::string& file, const std::string& text) {
        scratch.write(Relative(ColorSetLibrary().GetDefaultWritePath()) + file, text);
    }
    std::wstring UserFile(const std::wstring& key) {
        return ColorSetLibrary().GetDefaultWritePath() + key + L".colors";
    }
    static ColorSetLibrary* Set(const std::wstring& key) {
        return dynamic_cast<ColorSetLibrary*>(ColorSetLibrary::Collection().GetLibraryByKey(key));
    }
};

TEST_F(ColorSetFolders, OpenAllReadsProgramSetsThenTheUsersOwn) {
    Program("Orvella Colors.colors", "R:255, G:000, B:000 Red\nR:000, G:255, B:000 Green\n");
    Program("Basic.colors", "R:001, G:002, B:003 program\n");
    Program("Shouting.Colors", "R:009, G:009, B:009 no set\n");
    Program("notes.txt", "R:009, G:009, B:009 no set\n");
    scratch.folder(Relative(ColorSetLibrary().GetDefaultReadPath()) + "Folder.colors");
    // The user's copy with a colour replaces the program's; one without is
    // ignored whole, its name too.
    User("Basic.colors", "R:010, G:020, B:030 mine\n{Name-tag}:My Basic\n");
    User("Orvella Colors.colors", "{Name-tag}:Emptied\n");
    User("Own.colors", "R:100, G:100, B:100 own\n");

    ASSERT_TRUE(ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey));
    EXPECT_EQ(ColorSetLibrary::Collection().GetAllKeys(),
              (std::vector<std::wstring>{L"Basic", L"Orvella Colors", L"Own"}));
    ASSERT_NE(ColorSetLibrary::Current(), nullptr);
    EXPECT_EQ(ColorSetLibrary::Current()->GetKey(), L"Orvella Colors") << "the start-up set is current";

    const struct {
        const wchar_t* key;
        std::size_t colours;
        uint32_t first;
        bool isDefault;
        const wchar_t* name;
    } cases[] = {
        {L"Orvella Colors", 2, 0xFF0000u, true, L"?Orvella Colors.colors?"},
        {L"Basic", 1, 0x0A141Eu, true, L"My Basic"},
        {L"Own", 1, 0x646464u, false, L"Own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        ColorSetLibrary* set = Set(c.key);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->ItemCount(), c.colours);
        EXPECT_EQ(set->Colour(0)->colour, c.first);
        EXPECT_EQ(set->IsDefault(), c.isDefault);
        EXPECT_EQ(set->GetLibraryName(), c.name);
    }
    // A user's name for a program set stays in its file when it is written.
    ASSERT_TRUE(Set(L"Basic")->SaveLibrary());
    EXPECT_NE(ReadAll(UserFile(L"Basic")).find("{Name-tag}:My Basic\n"), std::string::npos);
    // A loose set of the same key going away leaves the collection's set.
    { ColorSetLibrary loose; loose.SetKey(L"Basic"); }
    EXPECT_NE(Set(L"Basic"), nullptr);
}

// What the content library reports while it lives.
struct SetReports : IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A user's copy of a set in which nothing could be read (no colour and no
// name: the program's set was opened instead) is the user's: writing the set
// keeps it beside under a free name, and says so. A copy holding only a name
// is read (and written over), as is a copy the set was opened from.
TEST_F(ColorSetFolders, AUsersCopyThatCouldNotBeReadIsKeptWhenTheSetIsWritten) {
    const std::string unreadable[] = {"r:010, g:020, b:030 written in lower case\n",
                                      std::string("\x00\x01\xFF\xFE binary", 11), "no colour here"};
    Program("Basic.colors", "R:001, G:002, B:003 program\n");
    const std::string user = w_to_utf8(UserFile(L"Basic"));
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(text);
        User("Basic.colors", text);
        std::filesystem::remove(user + ".damaged");
        std::filesystem::remove(user + ".damaged-2");
        ColorSetLibrary::Collection().ClearCollection();
        ASSERT_TRUE(ColorSetLibrary::OpenAll(L"Basic"));
        ColorSetLibrary* set = Set(L"Basic");
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->ItemCount(), 1u);
        SetReports reports;
        ScopedSlot<Registered<IContentReporter>> reportSlot{&reports};
        ASSERT_TRUE(set->SaveLibrary());
        EXPECT_EQ(ReadAll(Wide(user + ".damaged")), text);
        EXPECT_NE(ReadAll(UserFile(L"Basic")).find("program"), std::string::npos);
        ASSERT_EQ(reports.messages.size(), 1u);
        EXPECT_NE(reports.messages[0].find(user + " could not be read"), std::string::npos) << reports.messages[0];
        EXPECT_NE(reports.messages[0].find("kept as " + user + ".damaged"), std::string::npos) << reports.messages[0];
        // The file written now reads: the next write replaces it.
        ASSERT_TRUE(set->SaveLibrary());
        EXPECT_FALSE(std::filesystem::exists(user + ".damaged-2"));
        EXPECT_EQ(reports.messages.size(), 1u);
    }
    for (const char* text : {"{Name-tag}:Only a name\n", ""}) {
        SCOPED_TRACE(text);
        User("Basic.colors", text);
        std::filesystem::remove(user + ".damaged");
        ColorSetLibrary::Collection().ClearCollection();
        ASSERT_TRUE(ColorSetLibrary::OpenAll(L"Basic"));
        SetReports reports;
        ScopedSlot<Registered<IContentReporter>> reportSlot{&reports};
        ASSERT_TRUE(Set(L"Basic")->SaveLibrary());
        EXPECT_FALSE(std::filesystem::exists(user + ".damaged"));
        EXPECT_TRUE(reports.messages.empty());
    }
}

TEST_F(ColorSetFolders, OpenAllFailsWithoutSetsOrWithoutTheStartUpSet) {
    EXPECT_FALSE(ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey)) << "no set at all";
    User("Other.colors", "R:001, G:001, B:001 x\n");
    EXPECT_FALSE(ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey)) << "no start-up set, none current";
    EXPECT_EQ(ColorSetLibrary::Current(), nullptr);
    // A set already current is kept: the start-up key is not needed then.
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Other", false));
    User("More.colors", "R:002, G:002, B:002 y\n");
    EXPECT_TRUE(ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey));
    EXPECT_EQ(ColorSetLibrary::Current()->GetKey(), L"Other");
}

// Hears the sets read again and removed.
struct HeardSets : IColorSetReloaded {
    void colorSetReloaded(const ColorSetLibrary& set) override { reloaded.push_back(set.GetKey()); }
    void colorSetRemoved(const ColorSetLibrary& set) override { removed.push_back(set.GetKey()); }
    std::vector<std::wstring> reloaded, removed;
};

TEST_F(ColorSetFolders, ResetBringsTheProgramSetBackAndRemovingTrashesTheUsersFile) {
    orvella_test::ScopedEnv dataHome("XDG_DATA_HOME", scratch.folder("xdg"));
    HeardSets heard;
    ScopedSlot<ColorSetReloaded> hearing{&heard};
    Program("Basic.colors", "R:001, G:002, B:003 program\n");
    User("Basic.colors", "R:010, G:020, B:030 mine\nR:011, G:021, B:031 more\n");
    User("Own.colors", "R:100, G:100, B:100 own\n");
    User("Gone.colors", "R:050, G:050, B:050 gone\n");
    ASSERT_FALSE(ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey)) << "no start-up set here";

    ColorSetLibrary* basic = Set(L"Basic");
    ASSERT_EQ(basic->ItemCount(), 2u);
    basic->ResetAndReload();
    ASSERT_EQ(basic->ItemCount(), 1u);
    EXPECT_EQ(basic->Colour(0)->colour, 0x010203u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(UserFile(L"Basic"))));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(basic->FilePath(basic->GetDefaultReadPath()))));

    // A set only the user has becomes empty.
    ColorSetLibrary* own = Set(L"Own");
    own->ResetAndReload();
    EXPECT_EQ(own->ItemCount(), 0u);
    EXPECT_EQ(heard.reloaded, (std::vector<std::wstring>{L"Basic", L"Own"}));

    // Removing a set moves its file to the trash: it does not come back.
    ColorSetLibrary* gone = Set(L"Gone");
    ASSERT_TRUE(ColorSetLibrary::Collection().Remove(gone));
    gone->NukeOnDisk();
    EXPECT_EQ(gone->ItemCount(), 0u);
    EXPECT_EQ(heard.removed, (std::vector<std::wstring>{L"Gone"}));
    delete gone;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(UserFile(L"Gone"))));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/xdg/Trash/files/Gone.colors"));
    ColorSetLibrary::Collection().ClearCollection();
    ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey);
    EXPECT_EQ(Set(L"Gone"), nullptr);
}

TEST_F(ColorSetFolders, DeletingColoursBySelectionAndIndex) {
    const struct {
        const char* name;
        int select;          // the colour selected first, -1 none
        int deleteIndex;     // -1: DeleteSelected
        bool deleted;
        std::vector<uint32_t> left;
    } cases[] = {
        {"no selection: the first visible colour", -1, -1, true, {0x000002u, 0x000003u}},
        {"the selected colour", 1, -1, true, {0x000001u, 0x000003u}},
        {"by index", -1, 2, true, {0x000001u, 0x000002u}},
        {"an index past the end", -1, 3, false, {0x000001u, 0x000002u, 0x000003u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorSetLibrary set;
        set.SetKey(L"Three");
        ASSERT_EQ(set.LoadFromText("R:0 G:0 B:1 a\nR:0 G:0 B:2 b\nR:0 G:0 B:3 c\n"), 3);
        if (c.select >= 0) set.SelectByIndex(std::size_t(c.select));
        EXPECT_EQ(c.deleteIndex < 0 ? set.DeleteSelected() : set.DeleteItem(std::size_t(c.deleteIndex)), c.deleted);
        std::vector<uint32_t> left;
        for (std::size_t i = 0; i < set.ItemCount(); ++i)
            left.push_back(set.Colour(i)->colour);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(set.List().count(), set.ItemCount()) << "the list is rebuilt";
    }
    // The last colour goes too; an empty set has nothing to delete.
    ColorSetLibrary one;
    one.SetKey(L"One");
    ASSERT_EQ(one.LoadFromText("R:9 G:9 B:9 only\n"), 1);
    EXPECT_TRUE(one.DeleteSelected());
    EXPECT_EQ(one.ItemCount(), 0u);
    EXPECT_FALSE(one.DeleteSelected());
}

TEST(ColorSetItems, IconIsOnePixelOfTheColourAndCmykJoinsTheId) {
    ColorSetItem item(L"Orange");
    item.colour = 0xFF8000u;
    unsigned long size = 0;
    const unsigned char* icon = item.GetIcon(size);
    ASSERT_NE(icon, nullptr);
    Zantiq::Orvella::Platform::ImageBuffer decoded;
    decoded.fromJpegEncodedBuffer(icon, size);
    ASSERT_EQ(decoded.width, 1u);
    const uint32_t pixel = decoded.getPixels()[0];
    // Bytes red, green, blue, alpha; JPEG keeps the colour within a step or two.
    EXPECT_NEAR(int(pixel & 0xFF), 0xFF, 3);
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 0x80, 3);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 0x00, 3);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    unsigned long again = 0;
    EXPECT_EQ(item.GetIcon(again), icon) << "made once, then held";
    ASSERT_TRUE(item.generate_icon(4));
    decoded.fromJpegEncodedBuffer(item.GetIcon(size), size);
    EXPECT_EQ(decoded.width, 4u);

    EXPECT_EQ(item.cmyk, ColorSetItem::kNoCmyk);
    const std::wstring plain = item.GetUniqueId();
    EXPECT_EQ(plain.find(L"CMYK"), std::wstring::npos);
    item.cmyk = 0x00A0FF00u;
    EXPECT_EQ(item.GetUniqueId(), plain + L" CMYK:0xa0ff00");
    std::unique_ptr<LibraryItem> copy(item.Clone());
    EXPECT_EQ(dynamic_cast<ColorSetItem&>(*copy).cmyk, 0x00A0FF00u);
    // A colour line has no CMYK word.
    item.LoadFromString("R:1 G:2 B:3 read");
    EXPECT_EQ(item.cmyk, ColorSetItem::kNoCmyk);
}

// Gives the contents manager made on demand folders, as the program's has,
// then removes them: the status the process leaves with.
int FillTheOnDemandManager(const ScratchFolder& scratch) {
    const ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                             Wide(scratch.folder("data") + "/")};
    const int status = ContentsManager::GetInstance()->Initialize(roots, kResetNone);
    std::filesystem::remove_all(scratch.path());
    return status == 0 ? 0 : 2;
}

// A fresh process whose colour-set collection is built before anything asks
// for the contents manager: leaving it runs the collection's destructor, which
// must not reach a manager already destroyed (the sanitizers end the process
// with an error when it does).
TEST(ColorSetCollectionsAtExit, BuiltBeforeTheContentsManagerTheyLeaveCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder scratch{"orvella-colorsets-exit-"};
    EXPECT_EXIT(
        {
            ColorSetLibrary::Collection();
            std::exit(FillTheOnDemandManager(scratch));
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace color_set_library_test
