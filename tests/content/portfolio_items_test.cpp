// The image and selection portfolio items: their header numbers read back
// exactly or refused, their copies, a library of them saved and reopened
// with non-ASCII names, and the old selection-portfolio files converted into
// such a library.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/portfolio_items.h"
#include "content/types/stored_libraries.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "resources/resource_fork.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace portfolio_items_test {
namespace {

using namespace Zantiq::Orvella::Content;
using Zantiq::Orvella::Resources::SerializeResourceMap;
using Zantiq::Orvella::Resources::StoredResource;
using Zantiq::Orvella::Resources::StoredResourceMap;
using orvella_test::ScratchFolder;

// Widens byte by byte, which is right for ASCII text only: a byte above 0x7F would not become the
// character it encodes. The scratch paths go through here; the non-ASCII names in these tests are
// wide literals instead.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(PortfolioImageHeader, NumbersReadBackAndBadTextsAreRefused) {
    PortfolioImage stored(L"layer");
    stored.width = 640;
    stored.height = 480;
    stored.offsetX = -3;
    // 32767 is the largest int16_t and -3 carries a sign, so both the upper limit and the minus
    // have to survive the way through text.
    stored.offsetY = 32767;
    LibraryItem::Attributes attributes;
    stored.SaveAttributes(attributes);
    EXPECT_EQ(attributes["OffsetX"], "-3");
    EXPECT_EQ(attributes["Cols"], "640");
    PortfolioImage read;
    read.LoadAttributes(attributes);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.offsetX, -3);
    EXPECT_EQ(read.offsetY, 32767);

    struct Case {
        const char* text;
        bool accepted;
        // Compared for accepted texts only; the 0 in a refused row is filler.
        int16_t value;
    };
    // The accepted rows cover an explicit plus and the lowest int16_t. The refused ones cover
    // digits followed by a letter, a number above 32767, no text at all and a sign without digits.
    const Case cases[] = {{"+3", true, 3}, {"-32768", true, -32768}, {"7", true, 7},
                          {"3a", false, 0}, {"40000", false, 0},     {"", false, 0}, {"-", false, 0}};
    for (const Case& c : cases) {
        // Each case changes a fresh copy of good attributes, so OffsetX is the one text that can
        // cause the refusal.
        LibraryItem::Attributes changed = attributes;
        changed["OffsetX"] = c.text;
        PortfolioImage item;
        // The attributes hold 32767 for this offset. A load that stored some numbers before
        // meeting the bad text would replace the 11, which the check after the throw would show.
        item.offsetY = 11;
        if (c.accepted) {
            item.LoadAttributes(changed);
            EXPECT_EQ(item.offsetX, c.value) << c.text;
        } else {
            EXPECT_THROW(item.LoadAttributes(changed), QzvPref::Detail::BadConversion) << c.text;
            // A refused header keeps nothing of it.
            EXPECT_EQ(item.offsetY, 11) << c.text;
        }
    }
    LibraryItem::Attributes missing = attributes;
    // A header that is absent is refused with the same exception as one that cannot be read; it
    // does not fall back to a default.
    missing.erase("Rows");
    PortfolioImage item;
    EXPECT_THROW(item.LoadAttributes(missing), QzvPref::Detail::BadConversion);
}

TEST(PortfolioItems, ClonesKeepTheirNumbersAndASelectionCloneItsRow) {
    PortfolioImage image(L"a");
    image.width = 5;
    image.height = 6;
    image.offsetX = 1;
    image.offsetY = 2;
    const std::string data = "RIFF";
    image.SetData(reinterpret_cast<const unsigned char*>(data.data()), 4);
    // Clone hands over a new object that the caller must delete, hence the unique_ptr. The cast
    // relies on the clone having the same class as its source.
    std::unique_ptr<PortfolioImage> imageCopy(static_cast<PortfolioImage*>(image.Clone()));
    EXPECT_EQ(imageCopy->width, 5);
    EXPECT_EQ(imageCopy->offsetY, 2);
    EXPECT_TRUE(imageCopy->HasData());

    PortfolioSelection selection(L"s");
    selection.width = 30;
    selection.height = 40;
    selection.SetFileName(L"AddedItems.portfolioselection");
    selection.SetIndex(7);
    std::unique_ptr<PortfolioSelection> copy(static_cast<PortfolioSelection*>(selection.Clone()));
    EXPECT_EQ(copy->width, 30);
    EXPECT_EQ(copy->height, 40);
    EXPECT_EQ(copy->GetFileName(), L"AddedItems.portfolioselection");
    EXPECT_EQ(copy->GetIndex(), 7);
    EXPECT_EQ(copy->GetType(), "PORTFOLIOSELECTION");
}

// Members are destroyed in reverse order, so the slots go before the manager and the reporter they
// point to, and the scratch folder goes last. Keep that order when adding members.
class PortfolioLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                           Wide(scratch.folder("data") + "/")};
        // Initialize reports success as 0. A fatal failure here makes the framework skip the test
        // body, so no test runs on half-prepared folders.
        ASSERT_EQ(manager.Initialize(roots, kResetNone), 0);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the manager is still
        // registered while both library classes are finalized.
        PortfolioImageLibrary::Finalize();
        PortfolioSelectionLibrary::Finalize();
    }
    ScratchFolder scratch{"orvella-portfolio-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{ContentOfProgram().folders, &manager};
    // Both methods drop their text, so a report made during a test has no effect on its outcome.
    struct QuietReports : IContentReporter {
        void report(const std::string&) override {}
        void alert(const std::string&) override {}
    } reports;
    orvella_test::ScopedSlot<Registered<IContentReporter>> reporterSlot{&reports};
};

// Items saved under names of every script come back with their numbers,
// names and bytes as stored.
TEST_F(PortfolioLibraries, ItemsWithNonAsciiNamesSaveAndReopenExactly) {
    const std::wstring base = Wide(scratch.folder("user") + "/");
    // Mixes Latin, Chinese and a character beyond U+FFFF, which takes two units where wchar_t has
    // 16 bits.
    const std::wstring imageName = L"Stra\u00DFe \u6C34\u5F69 \U0001F3A8";
    const std::wstring selectionName = L"\u00C9t\u00E9 \u0444\u043E\u0440\u043C\u0430";
    // The explicit length matters: without it the string would end at the zero byte after TKSF and
    // hold 4 bytes instead of 8.
    const std::string bytes("TKSF\0\x01\x02\xFF", 8);
    {
        // The inner block destroys both writing libraries before anything is read, so the values
        // checked below have to come from the saved files.
        PortfolioImageLibrary images;
        ASSERT_TRUE(images.Create(base, L"Bilder \u00E4"));
        auto* image = new PortfolioImage(imageName);
        image->width = 300;
        image->height = 200;
        image->offsetX = -4;
        image->offsetY = 9;
        image->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), 8);
        // PortfolioImage has no member for this name. It must still come back, so that an item
        // written with additional fields does not lose them here.
        image->SetField("later build's field", "kept");
        images.Add(image, false);
        // Save takes no path, so the item is added first to the library whose folder was created
        // above.
        image->Save();
        PortfolioSelectionLibrary selections;
        ASSERT_TRUE(selections.Create(base, L"Auswahl"));
        auto* selection = new PortfolioSelection(selectionName);
        selection->width = 12;
        // A negative size is kept as it is, neither clamped nor refused.
        selection->height = -1;
        selection->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), 8);
        selections.Add(selection, false);
        selection->Save();
    }
    PortfolioImageLibrary images;
    // Create was given the parent folder and the name separately; reopening needs the joined path,
    // with its closing slash.
    images.SetWritePath(base + L"Bilder \u00E4/");
    images.LoadLibraryFromLocation(base + L"Bilder \u00E4/", L"Bilder \u00E4");
    ASSERT_EQ(images.ItemCount(), 1u);
    // The cast selects the lookup by position, since GetItem also accepts a key.
    auto* image = dynamic_cast<PortfolioImage*>(images.GetItem(std::size_t(0)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetKey(), imageName);
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 200);
    EXPECT_EQ(image->offsetX, -4);
    EXPECT_EQ(image->offsetY, 9);
    EXPECT_EQ(image->Field("later build's field"), "kept");
    unsigned long size = 0;
    const unsigned char* data = image->GetData(size);
    ASSERT_EQ(size, 8u);
    // Comparing with the length includes the bytes behind the embedded zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), bytes);

    PortfolioSelectionLibrary selections;
    selections.SetWritePath(base + L"Auswahl/");
    selections.LoadLibraryFromLocation(base + L"Auswahl/", L"Auswahl");
    ASSERT_EQ(selections.ItemCount(), 1u);
    auto* selection = dynamic_cast<PortfolioSelection*>(selections.GetItem(std::size_t(0)));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetKey(), selectionName);
    EXPECT_EQ(selection->width, 12);
    EXPECT_EQ(selection->height, -1);
}

// Packed bytes are accepted when they carry the packed mark; the size and
// icon come from the path selections' reader.
struct MarkedSelections : IPackedSelections {
    bool measure(const unsigned char* bytes, std::size_t size, int16_t& width, int16_t& height,
                 Zantiq::Orvella::Platform::ImageBuffer*) override {
        // Noted before the check, so refused bytes are listed too and an empty list means that no
        // bytes arrived at all.
        seen.emplace_back(reinterpret_cast<const char*>(bytes), size);
        // The size is tested first, so the comparison and the reads of bytes 4 and 5 stay inside
        // the buffer. On refusal width and height are left untouched.
        if (size < 8 || std::memcmp(bytes, kPackedSelectionMark, 4) != 0) return false;
        // One byte for each side: 0x1E and 0x28 give 30 and 40.
        width = int16_t(bytes[4]);
        height = int16_t(bytes[5]);
        return true;
    }
    std::vector<std::string> seen;
};

// Builds one named resource of the type the converter handles. The data is copied by range, so
// zero bytes inside it are kept.
StoredResource PathResource(SInt16 id, const std::string& name, const std::string& bytes) {
    StoredResource r;
    r.type = LegacyPortfolioSelectionConverter::kItemType;
    r.id = id;
    r.hasName = true;
    r.name = name;
    r.data.assign(bytes.begin(), bytes.end());
    return r;
}

TEST_F(PortfolioLibraries, AnOldSelectionPortfolioBecomesALibraryOfItsItems) {
    // Names are in the system encoding (0x8A is a-umlaut). The second item
    // is stored most significant byte first, the third
    // does not unpack and keeps no data.
    const std::string littleEndian("TKSF\x1E\x28\0\0", 8);
    // The same eight bytes with each 4-byte word reversed: TKSF becomes FSKT, and 1E 28 00 00
    // becomes 00 00 28 1E. Turning the words back gives the first item's data.
    const std::string bigEndian("FSKT\0\0\x28\x1E", 8);
    StoredResourceMap map;
    map.resources = {PathResource(128, "Kreis \x8A", littleEndian), PathResource(129, "Square", bigEndian),
                     PathResource(130, "Broken", "nothing")};
    std::string file;
    ASSERT_TRUE(SerializeResourceMap(map, file));
    const std::wstring path = Wide(scratch.write("Old Selections", file));
    MarkedSelections packed;
    LegacyPortfolioSelectionConverter converter(path, packed);
    ASSERT_TRUE(converter.IsOpen());
    EXPECT_EQ(converter.GetCount(), 3);
    // 4 lies past the three items whether counting starts at 0 or at 1.
    EXPECT_EQ(converter.GetPortfolioSelection(4), nullptr);
    ASSERT_TRUE(converter.Convert(L"Old Selections"));
    // The item that does not unpack is listed as a problem, yet Convert still succeeds and goes on
    // to write the library.
    EXPECT_EQ(converter.Problems().size(), 1u);

    PortfolioSelectionLibrary reopened;
    // Convert was given just a name, so the library is expected in the class's default write
    // folder under that name.
    const std::wstring folder = reopened.GetDefaultWritePath() + L"Old Selections/";
    reopened.SetWritePath(folder);
    reopened.LoadLibraryFromLocation(folder, L"Old Selections");
    ASSERT_EQ(reopened.ItemCount(), 3u);
    std::vector<std::wstring> keys;
    reopened.ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
    // The order of the resources is kept, and the system encoding's 0x8A has become U+00E4.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Kreis \u00E4", L"Square", L"Broken"}));
    for (std::size_t i = 0; i < 2; ++i) {
        auto* item = dynamic_cast<PortfolioSelection*>(reopened.GetItem(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->width, 30);
        EXPECT_EQ(item->height, 40);
        EXPECT_EQ(item->GetFileName(), L"Converted.portfolioselection");
        unsigned long size = 0;
        const unsigned char* data = item->GetData(size);
        ASSERT_EQ(size, 8u);
        // Both items begin with the same mark, so the one stored in the other byte order was saved
        // already turned.
        EXPECT_EQ(std::memcmp(data, kPackedSelectionMark, 4), 0);
    }
    auto* broken = dynamic_cast<PortfolioSelection*>(reopened.GetItem(std::size_t(2)));
    ASSERT_NE(broken, nullptr);
    // The broken item keeps its place and its name; it only lacks data.
    EXPECT_FALSE(broken->HasData());
    unsigned long size = 0;
    EXPECT_EQ(broken->GetData(size), nullptr);
}

TEST_F(PortfolioLibraries, AFileThatIsNoResourceFileConvertsNothing) {
    MarkedSelections packed;
    LegacyPortfolioSelectionConverter converter(Wide(scratch.write("plain", "just text")), packed);
    EXPECT_FALSE(converter.IsOpen());
    EXPECT_FALSE(converter.Convert(L"plain"));
    // The bytes of a file that does not open never reach the reader of packed selections.
    EXPECT_TRUE(packed.seen.empty());
}

} // namespace
} // namespace portfolio_items_test
