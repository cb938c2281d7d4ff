// Colour sets as content libraries: the colour line as written and read, the
// set's text file, opening and switching sets, and the ids through which
// other areas find a set's colour.
#include "content/content_folders.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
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
    EXPECT_EQ(grey.SaveToString(), "R:128, G:128, B:128 HV:0.50, SV:0.00, VV:-2.00 \n");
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
    ScopedSlot<Registered<ContentsManager>> managerSlot{&manager};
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
