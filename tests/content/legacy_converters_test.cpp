// Libraries of older releases converted into new libraries: papers (with the
// paper record that documents keep), weaves and gradients; small valid files,
// damaged records refused or kept without grain as their converter says, and
// files that are no resource files refused with nothing made.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/gradient_ramp.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/legacy_paper_converter.h"
#include "content/types/typed_libraries.h"
#include "content/types/weaving.h"
#include "content_test_support.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "resources/resource_fork.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace legacy_converters_test {
namespace {

using namespace Zantiq::Orvella::Content;
using Zantiq::Orvella::Resources::SerializeResourceMap;
using Zantiq::Orvella::Resources::StoredResource;
using Zantiq::Orvella::Resources::StoredResourceMap;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Widens one char at a time with no decoding, so names and paths passed here must be ASCII; a
// multi-byte UTF-8 character would turn into several wrong wide characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// High byte first, whatever the byte order of the machine: 30000 is 0x7530 and gives the bytes 75
// 30. Masking after the shift lets a negative value through as its two's complement.
std::string Be16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
// The high half goes first, so 0x480000 becomes 00 48 00 00.
std::string Be32(uint32_t v) { return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF)); }

// An FSRA record: the 32-byte header and the colour data.
std::string GradientRecord(int revision, int samples, const std::string& colours) {
    // Four 16-bit fields, two 32-bit fields and 16 zero bytes make the 32. The sample count is
    // written as given and not compared with the length of the colours, which lets a test build a
    // record whose count and data disagree.
    return Be16(revision) + Be16(1) + Be16(samples) + Be16(0) + Be32(0x10000) + Be32(0) + std::string(16, '\0') +
           colours;
}
// An icon record of width x height pixels (big-endian, as in a file).
std::string IconRecord(int width, int height) {
    // Height comes before width. After these 8 bytes follow 4 bytes for each pixel, so a 2 x 2
    // icon takes 24 bytes and a 0 x 0 icon is the bare 8-byte header.
    std::string out = Be16(0) + Be16(0) + Be16(height) + Be16(width);
    // Adding the index gives neighbouring pixels different values.
    for (int i = 0; i < width * height; ++i) out += Be32(0x00336699u + uint32_t(i));
    return out;
}

// Keeps the converters' messages in order of arrival. A test can then ask for part of a text, such
// as an entry's name, without depending on the full wording.
struct Reports : IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    bool mention(const std::string& part) const {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> messages;
};

// Two unlike fixed colours, so that a gradient which mixed up main and background would fail its
// comparison.
struct Colours : IRampColours {
    uint32_t main_colour() override { return 0x112233; }
    uint32_t background_colour() override { return 0xDDEEFF; }
};

class LegacyConverters : public ::testing::Test {
protected:
    // The roots are built with a trailing slash. A fatal failure here makes the framework skip the
    // test body, so no test runs with a manager that did not initialize.
    void SetUp() override {
        ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                           Wide(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, kResetNone), 0);
    }
    // Runs before the fixture's members are destroyed, so the libraries are finalized while the
    // manager, the reporter, the colours and the scratch folder still exist. It also keeps the
    // current library of one test from reaching the next.
    void TearDown() override {
        PaperLibrary::Finalize();
        WeaveLibrary::Finalize();
        GradientLibrary::Finalize();
    }
    static std::wstring Fixture(const std::string& name) {
        return Wide(orvella_test::test_data_path("legacy/" + name));
    }
    // A resource file of the given resources in the scratch folder.
    std::wstring WriteFile(const std::string& name, const std::vector<StoredResource>& resources) {
        // The check below is an EXPECT because an ASSERT returns without a value and does not
        // compile in a function that returns a string. A failed serialization is therefore
        // recorded and the test goes on with whatever bytes there are.
        StoredResourceMap map;
        map.resources = resources;
        std::string bytes;
        EXPECT_TRUE(SerializeResourceMap(map, bytes));
        return Wide(scratch.write(name, bytes));
    }
    // Gives the resource a name in every case, since the tests pair icons with records by name.
    static StoredResource Resource(ResType type, SInt16 id, const std::string& name, const std::string& bytes) {
        StoredResource r;
        r.type = type;
        r.id = id;
        r.hasName = true;
        r.name = name;
        r.data.assign(bytes.begin(), bytes.end());
        return r;
    }
    // Keys come in the order ForEachItem visits the items, and callers compare whole vectors, so
    // they check order as well as content.
    static std::vector<std::wstring> Keys(const Library& library) {
        std::vector<std::wstring> keys;
        library.ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
        return keys;
    }

    // Declaration order matters, as members are destroyed in reverse. The scratch folder outlives
    // everything below it, and each slot comes after the object it points to, so the slot goes
    // first and is not left holding a dead pointer.
    ScratchFolder scratch{"orvella-legacy-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    Reports reports;
    ScopedSlot<Registered<IContentReporter>> reporterSlot{&reports};
    Colours colours;
    ScopedSlot<Registered<IRampColours>> coloursSlot{&colours};
};

TEST_F(LegacyConverters, APaperLibraryBecomesTheCurrentPaperLibrary) {
    LegacyPaperConverter converter(Fixture("Old Papers.pap"));
    ASSERT_TRUE(converter.IsOpen());
    EXPECT_EQ(converter.GetCount(), 3);
    ASSERT_TRUE(converter.ConvertAndLoad(L"Old Papers"));
    PaperLibrary* library = PaperLibrary::Current();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetKey(), L"Old Papers");
    ASSERT_EQ(Keys(*library), (std::vector<std::wstring>{L"A", L"B", L"C"}));

    // The seed is the first grain byte; the later ones follow from it by the formula in the loop
    // below.
    struct Expected {
        const wchar_t* key;
        int width, height, seed;
    };
    // B's grain is read from its stored offset (30, not 22).
    for (const Expected& e : {Expected{L"A", 8, 4, 10}, Expected{L"B", 16, 2, 50}, Expected{L"C", 4, 4, 90}}) {
        // The range covers one character, enough for these one-letter keys.
        SCOPED_TRACE(std::string(e.key, e.key + 1));
        auto* paper = dynamic_cast<Paper*>(library->GetItem(std::wstring(e.key)));
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->GetFileName(), L"imported.paper");
        EXPECT_EQ(paper->Width(), e.width);
        EXPECT_EQ(paper->Height(), e.height);
        const unsigned char* grain = paper->GrainData();
        ASSERT_NE(grain, nullptr);
        // Each byte is 7 more than the one before, modulo 256. For B the last of its 32 bytes is
        // 50 + 7 * 31 = 267, which wraps to 11. Reading from a wrong offset would shift the whole
        // pattern and fail at the first byte.
        for (int i = 0; i < e.width * e.height; ++i) ASSERT_EQ(grain[i], (unsigned char)((e.seed + 7 * i) & 0xFF));
        unsigned long iconSize = 0;
        EXPECT_NE(paper->GetIcon(iconSize), nullptr);
        EXPECT_GT(iconSize, 0u);
    }
    // A takes the icon of its id, B the one of its name, C one of its grain.
    LegacyResourceFile file(Fixture("Old Papers.pap"));
    for (const wchar_t* key : {L"A", L"B"}) {
        // The expected icon is made by passing the raw resource through the converter's own
        // GetIcon into a separate paper, so that both sides are compared in the form a paper
        // holds, not as the bytes in the file.
        const LegacyResource icon = file.ByName(FourCC("FSPI"), key);
        ASSERT_TRUE(icon.found);
        Paper probe(L"probe");
        ASSERT_TRUE(LegacyPaperConverter::GetIcon(icon.bytes.data(), icon.bytes.size(), probe));
        unsigned long want = 0, got = 0;
        const unsigned char* expected = probe.GetIcon(want);
        const unsigned char* actual = library->GetItem(std::wstring(key))->GetIcon(got);
        // Fatal, because the memcmp below reads that many bytes from both buffers.
        ASSERT_EQ(got, want);
        EXPECT_EQ(std::memcmp(actual, expected, want), 0);
    }
    auto* c = dynamic_cast<Paper*>(library->GetItem(L"C"));
    Paper drawn(L"drawn");
    // Rebuilds the icon by hand from the same 4 x 4 grain, giving a reference for an entry that
    // has no icon resource to compare with.
    ASSERT_TRUE(drawn.AssignGrain(c->GrainData(), 4, 4));
    drawn.CreateIcon();
    unsigned long cSize = 0, drawnSize = 0;
    const unsigned char* cIcon = c->GetIcon(cSize);
    const unsigned char* drawnIcon = drawn.GetIcon(drawnSize);
    ASSERT_EQ(cSize, drawnSize);
    EXPECT_EQ(std::memcmp(cIcon, drawnIcon, cSize), 0) << "C's icon is drawn from its grain";
    EXPECT_TRUE(std::filesystem::exists(library->GetWritePath() + L"imported.paper"));
    // A conversion without trouble must leave the reporter silent; drawing C's missing icon does
    // not count as a problem.
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(LegacyConverters, ThePaperRecordRoundTripsAndDamagedRecordsAreNotRead) {
    Paper paper(L"Grain");
    std::vector<unsigned char> grain(256 * 256);
    // The row number is added because 31 * 256 is a multiple of 256, so i * 31 alone would give
    // identical rows. With it row 1 starts at 1 and row 2 at 2, and swapped or repeated rows show
    // up.
    for (std::size_t i = 0; i < grain.size(); ++i) grain[i] = (unsigned char)(i * 31 + i / 256);
    ASSERT_TRUE(paper.AssignGrain(grain.data(), 256, 256));
    const std::vector<unsigned char> record = LegacyPaperConverter::CreateHandle(&paper);
    // 22 header bytes and 256 * 256 = 65536 grain bytes.
    ASSERT_EQ(record.size(), 65558u);
    int16_t words[5];
    int32_t longs[3];
    // The header is packed: five 16-bit words in bytes 0 to 9, then three 32-bit values at 10, 14
    // and 18. Copying avoids a misaligned read at 10. The values are in the machine's byte order,
    // unlike the big-endian records written to files elsewhere in these tests.
    std::memcpy(words, record.data(), sizeof words);
    std::memcpy(longs, record.data() + 10, sizeof longs);
    EXPECT_EQ(std::vector<int>(words, words + 5), (std::vector<int>{2, 256, 256, 0, 1}));
    // The last value, 22, is the grain offset: the grain starts right after the header.
    EXPECT_EQ(std::vector<int>(longs, longs + 3), (std::vector<int>{0x480000, 0, 22}));
    Paper back(L"Back");
    std::string error;
    ASSERT_TRUE(LegacyPaperConverter::GetData(record.data(), record.size(), back, error)) << error;
    EXPECT_EQ(back.Width(), 256);
    EXPECT_EQ(back.Height(), 256);
    EXPECT_EQ(std::memcmp(back.GrainData(), grain.data(), grain.size()), 0);
    // With no paper, or a paper that has no grain, the answer is an empty record and not a header
    // alone.
    EXPECT_TRUE(LegacyPaperConverter::CreateHandle(nullptr).empty());
    Paper empty(L"Empty");
    EXPECT_TRUE(LegacyPaperConverter::CreateHandle(&empty).empty());

    // Width, height and grain offset are checked against the record's size.
    struct Case {
        const char* what;
        int16_t width, height;
        int32_t offset;
        std::size_t size;
    };
    // A 4 x 4 grain at offset 22 ends at byte 38, so a size of 38 is just enough and 37 is one
    // byte short. The other cases keep the size valid for the header and spoil one or more of the
    // fields, so each refusal comes from the field its text names.
    const Case cases[] = {
        {"shorter than the header", 4, 4, 22, 21},
        {"zero width", 0, 4, 22, 38},
        {"negative height", 4, -4, 22, 38},
        {"grain one byte beyond the record", 4, 4, 22, 37},
        {"offset beyond the record", 1, 1, 4000, 38},
        {"negative offset", 2, 2, -8, 38},
        {"vast grain", 32767, 32767, 22, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer has at least 22 bytes even when the stated size is 21, because the offset
        // field written below fills bytes 18 to 21. GetData is given the case's size, not the
        // buffer's.
        std::vector<unsigned char> bad(std::max<std::size_t>(c.size, 22), 7);
        std::memcpy(&bad[2], &c.width, 2);
        std::memcpy(&bad[4], &c.height, 2);
        std::memcpy(&bad[18], &c.offset, 4);
        Paper target(L"Target");
        error.clear();
        EXPECT_FALSE(LegacyPaperConverter::GetData(bad.data(), c.size, target, error));
        EXPECT_FALSE(error.empty());
        // A refused record leaves the target as it was made: no size and no grain.
        EXPECT_EQ(target.Width(), 0);
        EXPECT_EQ(target.GrainData(), nullptr);
    }
}

TEST_F(LegacyConverters, PaperFilesThatGiveNoPapersConvertNothing) {
    // Record too short for its grain: the paper is kept without grain, told.
    std::string shortGrain = Be16(2) + Be16(64) + Be16(64) + Be16(0) + Be16(1) + Be32(0x480000) + Be32(0) + Be32(22) +
                             std::string(100, 'x');
    // The record declares 64 x 64, or 4096 grain bytes, but carries 100.
    const std::wstring damaged = WriteFile("damaged.pap", {Resource(FourCC("FSPG"), 128, "Torn", shortGrain)});
    LegacyPaperConverter torn(damaged);
    // Succeeds although the one paper is damaged, because a paper kept without grain still counts
    // as converted. The damage is told through the reporter and Problems() instead of the result.
    ASSERT_TRUE(torn.Convert(L"Torn"));
    EXPECT_TRUE(reports.mention("Torn")) << "the damaged paper is reported";
    EXPECT_EQ(torn.Problems().size(), 1u);
    // Kept without grain, it can still be chosen: nothing is read past its data.
    PaperLibrary* tornLibrary = PaperLibrary::Open(PaperLibrary().GetDefaultWritePath(), L"Torn", false, true);
    ASSERT_NE(tornLibrary, nullptr);
    auto* kept = dynamic_cast<Paper*>(tornLibrary->GetItem(L"Torn"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GrainData(), nullptr);
    EXPECT_EQ(tornLibrary->SelectByKey(L"Torn"), kept);

    // Papers are counted by their FSPG records, so a file with nothing but an icon opens well and
    // still has nothing to convert.
    const std::wstring none = WriteFile("none.pap", {Resource(FourCC("FSPI"), 128, "A", IconRecord(30, 30))});
    LegacyPaperConverter noPapers(none);
    ASSERT_TRUE(noPapers.IsOpen());
    EXPECT_FALSE(noPapers.Convert(L"None"));
    EXPECT_TRUE(std::filesystem::exists(PaperLibrary().GetDefaultWritePath() + L"None"))
        << "the library's store folder is made first";
    EXPECT_FALSE(LegacyPaperConverter(none).ConvertAndLoad(L"None"));
    // A failed ConvertAndLoad makes no library current. Neither did the earlier Convert and Open
    // of Torn, or this would not be null.
    EXPECT_EQ(PaperLibrary::Current(), nullptr);

    // No resource file, or a key that cannot name a folder: nothing is made.
    const std::wstring text = Wide(scratch.write("plain.pap", "just some text, no resource map"));
    // Here the converter is not open, and Convert must refuse before it makes the store folder,
    // unlike the case above where the folder is left behind.
    LegacyPaperConverter plain(text);
    EXPECT_FALSE(plain.IsOpen());
    EXPECT_FALSE(plain.Convert(L"Plain"));
    EXPECT_FALSE(LegacyPaperConverter(L"").Convert(L"Empty"));
    for (const wchar_t* key : {L"", L".", L".."})
        EXPECT_FALSE(LegacyPaperConverter(Fixture("Old Papers.pap")).Convert(key));
    EXPECT_FALSE(std::filesystem::exists(PaperLibrary().GetDefaultWritePath() + L"Plain"));
    // With an empty key or a single dot, the store path would fall in the folder that holds all
    // paper libraries, and the file would land there beside them.
    EXPECT_FALSE(std::filesystem::exists(PaperLibrary().GetDefaultWritePath() + L"imported.paper"));
}

TEST_F(LegacyConverters, AWeaveLibraryConvertsEachIconWithTheRecordOfItsName) {
    LegacyWeaveConverter converter(Fixture("Classic.wev"));
    ASSERT_EQ(converter.GetCount(), 2) << "entries are counted by their icons";
    ASSERT_TRUE(converter.Convert(L"Classic"));
    WeaveLibrary* library = WeaveLibrary::Open(L"Classic");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(Keys(*library), (std::vector<std::wstring>{L"Plain", L"Twill"}));
    // The five numbers are in the order of the comparison below: render type, warp thickness and
    // spacing, then weft thickness and spacing.
    struct Expected {
        const wchar_t* key;
        int16_t numbers[5];
        int16_t shafts;
    };
    for (const Expected& e : {Expected{L"Plain", {2, 2, 1, 2, 1}, 2}, Expected{L"Twill", {1, 3, 1, 3, 1}, 4}}) {
        auto* weave = dynamic_cast<Weave*>(library->GetItem(std::wstring(e.key)));
        ASSERT_NE(weave, nullptr);
        EXPECT_EQ(weave->GetFileName(), L"Converted.weave");
        EXPECT_EQ((std::vector<int16_t>{weave->mRenderType, weave->mWarpThickness, weave->mWarpSpacing,
                                        weave->mWeftThickness, weave->mWeftSpacing}),
                  std::vector<int16_t>(e.numbers, e.numbers + 5));
        weaving w;
        // Fills w, which is not initialized here, so the checks after it depend on this having
        // succeeded.
        ASSERT_TRUE(weave->ToWeaving(&w));
        EXPECT_EQ(w.shaft_count, e.shafts);
        EXPECT_EQ(w.background, 0x80808080u);
        EXPECT_EQ(w.palette[2], 0xFF0000u);
        unsigned long icon = 0;
        EXPECT_NE(weave->GetIcon(icon), nullptr);
    }
    // A second conversion into the key adds the entries again, under new rows.
    ASSERT_TRUE(LegacyWeaveConverter(Fixture("Classic.wev")).Convert(L"Classic"));
    // Two entries from each run give four rows. Converting into an existing key adds to the store;
    // it neither replaces entries of the same name nor fails.
    EXPECT_EQ(DBLibraryItem::ListStore(library->GetWritePath() + L"Converted.weave").indexes.size(), 4u);
}

TEST_F(LegacyConverters, GradientRecordsOfEachRevisionConvert) {
    ASSERT_TRUE(LegacyGradientConverter(Fixture("Ramps.grd")).ConvertAndLoad(L"Ramps"));
    GradientLibrary* library = GradientLibrary::Current();
    ASSERT_NE(library, nullptr);
    // The expected order is not alphabetical, so a change that sorted the entries by key would be
    // noticed here.
    ASSERT_EQ(Keys(*library), (std::vector<std::wstring>{L"Sampled", L"Captured", L"Stops"}));
    auto* sampled = dynamic_cast<Gradient*>(library->GetItem(L"Sampled"));
    auto* captured = dynamic_cast<Gradient*>(library->GetItem(L"Captured"));
    auto* stops = dynamic_cast<Gradient*>(library->GetItem(L"Stops"));
    ASSERT_TRUE(sampled && captured && stops);
    // Revision 1 takes the colours current at the conversion, and no samples.
    EXPECT_EQ(sampled->Revision, 1);
    EXPECT_EQ(sampled->Samples, -1);
    EXPECT_EQ(sampled->Type, 2);
    EXPECT_EQ(sampled->GradOrder, 1);
    // These are the two values the Colours stub returns, not anything stored in the file.
    EXPECT_EQ(sampled->RevOneFgColor, 0x112233u);
    EXPECT_EQ(sampled->RevOneBgColor, 0xDDEEFFu);
    EXPECT_EQ(sampled->Angle, 0);
    EXPECT_EQ(captured->Revision, 2);
    // Revision 2 carries its own colours, so the count is the real number of samples, where
    // revision 1 shows -1.
    EXPECT_EQ(captured->Samples, 3);
    EXPECT_EQ(captured->Angle, 0x10000);
    EXPECT_EQ(captured->Spirality, 0x20000);
    EXPECT_EQ(captured->ColourSamples(), (std::vector<uint32_t>{0x102030, 0x405060, 0x708090}));
    // 72 bytes: two stops and one blend, a 40-byte data block.
    EXPECT_EQ(stops->Revision, 3);
    unsigned long size = 0;
    ASSERT_NE(stops->GetData(size), nullptr);
    // The 72-byte record less its 32-byte header.
    EXPECT_EQ(size, 40u);
    GradientPointRow points;
    ASSERT_TRUE(stops->ControlPoints(points));
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points.points[0].colour, 0xFF0000u);
    EXPECT_EQ(points.points[1].location, 0x10000);
    EXPECT_EQ(points.points[1].colour, 0x0000FFu);
    EXPECT_EQ(stops->GetFileName(), L"Converted.gradient");
}

TEST_F(LegacyConverters, DamagedEntriesAreLeftOutAndTheRestConverts) {
    // Each entry has one trait of its own. ShortStops is revision 3 with 8 bytes after the header,
    // too few for its stops; Tiny has 20 bytes, less than the 32-byte header; Lost has an icon but
    // no FSRA record; Future has revision 7; BigIcon claims 30000 x 30000 pixels and holds 16
    // bytes of them.
    const std::wstring path = WriteFile(
        "damaged.grd",
        {Resource(FourCC("FSRI"), 128, "Good", IconRecord(2, 2)), Resource(FourCC("FSRI"), 129, "ShortStops", IconRecord(2, 2)),
         Resource(FourCC("FSRI"), 130, "Tiny", IconRecord(2, 2)), Resource(FourCC("FSRI"), 131, "Lost", IconRecord(2, 2)),
         Resource(FourCC("FSRI"), 132, "Future", IconRecord(2, 2)),
         // A huge icon rectangle over four pixels: no icon, the gradient is kept.
         Resource(FourCC("FSRI"), 133, "BigIcon", Be16(0) + Be16(0) + Be16(30000) + Be16(30000) + std::string(16, 'p')),
         Resource(FourCC("FSRA"), 128, "Good", GradientRecord(2, 1, Be32(0x123456))),
         Resource(FourCC("FSRA"), 129, "ShortStops", GradientRecord(3, 1, std::string(8, '\0'))),
         Resource(FourCC("FSRA"), 130, "Tiny", std::string(20, '\1')),
         Resource(FourCC("FSRA"), 132, "Future", GradientRecord(7, 1, Be32(1))),
         Resource(FourCC("FSRA"), 133, "BigIcon", GradientRecord(2, 1, Be32(0x654321)))});
    LegacyGradientConverter converter(path);
    ASSERT_TRUE(converter.Convert(L"Damaged"));
    // ShortStops, Tiny and Lost. The unknown revision and the unusable icon are not counted, since
    // both of those gradients are kept.
    EXPECT_EQ(converter.Problems().size(), 3u);
    for (const char* name : {"ShortStops", "Tiny", "Lost"}) EXPECT_TRUE(reports.mention(name)) << name;
    GradientLibrary* library = GradientLibrary::Open(L"Damaged");
    ASSERT_NE(library, nullptr);
    // The entries left out leave no gaps or placeholders, and the others keep their order from the
    // file.
    ASSERT_EQ(Keys(*library), (std::vector<std::wstring>{L"Good", L"Future", L"BigIcon"}));
    auto* future = dynamic_cast<Gradient*>(library->GetItem(L"Future"));
    EXPECT_EQ(future->Revision, 7) << "an unknown revision is kept with nothing else";
    unsigned long size = 0;
    // Null means that the colour bytes of an unknown revision are not carried over, even though
    // the record had some.
    EXPECT_EQ(future->GetData(size), nullptr);
    unsigned long icon = 0;
    EXPECT_EQ(library->GetItem(L"BigIcon")->GetIcon(icon), nullptr);

    // A weave record of another size gives a weave of new numbers, no draft.
    const std::wstring weaves = WriteFile("odd.wev", {Resource(FourCC("FSWI"), 128, "Odd", IconRecord(2, 2)),
                                                      Resource(FourCC("WEAV"), 128, "Odd", std::string(6419, '\3'))});
    ASSERT_TRUE(LegacyWeaveConverter(weaves).Convert(L"Odd"));
    WeaveLibrary* odd = WeaveLibrary::Open(L"Odd");
    ASSERT_NE(odd, nullptr);
    auto* weave = dynamic_cast<Weave*>(odd->GetItem(L"Odd"));
    ASSERT_NE(weave, nullptr);
    // The record is 6419 bytes, one short of the 6420 used for full weave records in the tests
    // below. Its bytes are all 3, so a thickness read from it would be 0x0303, or 771; 2 shows
    // that it was not read.
    EXPECT_EQ(weave->mWarpThickness, 2);
    EXPECT_EQ(weave->GetData(size), nullptr);

    // Records without icons convert nothing.
    const std::wstring noIcons = WriteFile("bare.grd", {Resource(FourCC("FSRA"), 128, "Good", GradientRecord(2, 1, ""))});
    // Gradients are counted by their icons, as weaves are, so a record alone is no entry.
    EXPECT_FALSE(LegacyGradientConverter(noIcons).Convert(L"Bare"));
}

// A file of many entries is stored in one transaction of the library's
// store, for each kind of old library; a cancel part-way keeps what was
// converted before it, also stored at once.
TEST_F(LegacyConverters, ManyEntriesAreStoredInOneTransaction) {
    constexpr int kEntries = 600;
    // Six 16-bit numbers and 6408 zero bytes make the 6420 bytes of a weave record.
    const std::string weave =
        Be16(1) + Be16(0) + Be16(2) + Be16(1) + Be16(2) + Be16(1) + std::string(6408, '\0');
    // The smallest useful case: a 2 x 2 paper whose four grain bytes start at offset 22, right
    // after the header.
    const std::string paper = Be16(2) + Be16(2) + Be16(2) + Be16(0) + Be16(1) + Be32(0x480000) +
                              Be32(0) + Be32(22) + std::string(4, '\7');
    // One row for each kind of library. The converter is reached through a plain function pointer,
    // so the lambdas in the table must not capture anything. An icon type of 0 means that no icon
    // resources are written.
    struct Case {
        const char* what;
        ResType icon, record;
        std::string bytes;
        bool (*convert)(const std::wstring& path, const std::wstring& key);
        std::wstring folder, store;
    };
    const Case cases[] = {
        {"weaves", FourCC("FSWI"), FourCC("WEAV"), weave,
         [](const std::wstring& path, const std::wstring& key) {
             return LegacyWeaveConverter(path).Convert(key);
         },
         WeaveLibrary().GetDefaultWritePath(), L"Converted.weave"},
        {"gradients", FourCC("FSRI"), FourCC("FSRA"), GradientRecord(2, 1, Be32(0x123456)),
         [](const std::wstring& path, const std::wstring& key) {
             return LegacyGradientConverter(path).Convert(key);
         },
         GradientLibrary().GetDefaultWritePath(), L"Converted.gradient"},
        // Papers are counted by their records; they have no icons here.
        {"papers", 0, FourCC("FSPG"), paper,
         [](const std::wstring& path, const std::wstring& key) {
             return LegacyPaperConverter(path).Convert(key);
         },
         PaperLibrary().GetDefaultWritePath(), L"imported.paper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StoredResource> resources;
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "e" + std::to_string(i);
            // Empty icons: the time goes to storing, not to encoding pictures.
            if (c.icon)
                resources.push_back(Resource(c.icon, SInt16(128 + i), name, IconRecord(0, 0)));
            // Uses the same id and name as the icon, so the pair matches either way. The highest
            // id is 128 + 599 = 727, well within 16 bits.
            resources.push_back(Resource(c.record, SInt16(128 + i), name, c.bytes));
        }
        const std::wstring path = WriteFile(std::string(c.what) + ".old", resources);
        ASSERT_TRUE(c.convert(path, L"Many"));
        const std::wstring store = c.folder + L"Many/" + c.store;
        // With 600 entries, a store written once for each entry would show up here as a far larger
        // count.
        EXPECT_EQ(content_test::StoreWrites(store), 1u)
            << "one transaction, no compaction for each entry";
        const std::vector<int> indexes = DBLibraryItem::ListStore(store).indexes;
        ASSERT_EQ(indexes.size(), std::size_t(kEntries));
        // Rows are numbered from 1 without gaps, so the last index equals the number of entries.
        EXPECT_EQ(indexes.front(), 1);
        EXPECT_EQ(indexes.back(), kEntries);

        // The user cancels as the 101st entry is read.
        struct Cancelling : IEventClock {
            int asked = 0;
            bool user_cancelled() override { return ++asked == 101; }
        } cancelling;
        // The flag and the clock are global, so the old flag is saved here and both are put back
        // below, before the next kind is converted.
        const bool allowed = g_abortOperationIsAllowed;
        g_abortOperationIsAllowed = true;
        EventClock::set(&cancelling);
        const bool converted = c.convert(path, L"Cancelled");
        // The clock must be taken away before the end of this pass, where the local object it
        // points to is destroyed.
        EventClock::set(nullptr);
        // Reset by hand so that this cancel does not carry over into the conversions that follow.
        aborted = false;
        g_abortOperationIsAllowed = allowed;
        // A cancelled conversion still reports success, because the entries read before the cancel
        // are stored and usable.
        EXPECT_TRUE(converted);
        const std::wstring kept = c.folder + L"Cancelled/" + c.store;
        EXPECT_EQ(DBLibraryItem::ListStore(kept).indexes.size(), 100u);
        // The 100 entries are written together when the conversion stops, not lost and not stored
        // one by one.
        EXPECT_EQ(content_test::StoreWrites(kept), 1u);
    }
}

TEST_F(LegacyConverters, TruncatedAndGarbledFilesAreNotOpened) {
    const std::string whole = ScratchFolder::read(orvella_test::test_data_path("legacy/Classic.wev"));
    // Makes sure that the header bytes and the cuts taken below lie inside a file of real size.
    ASSERT_GT(whole.size(), 1000u);
    std::string garbled = whole;
    // The map's type list offset pointing far outside the map.
    const std::size_t mapOffset = std::size_t((unsigned char)whole[4]) << 24 | std::size_t((unsigned char)whole[5]) << 16 |
                                  std::size_t((unsigned char)whole[6]) << 8 | (unsigned char)whole[7];
    // The type list offset is the 16-bit value at byte 24 of the map; it becomes 0xFFF0, or 65520.
    garbled[mapOffset + 24] = char(0xFF);
    garbled[mapOffset + 25] = char(0xF0);
    // The three cases fail at different points: the file ends half-way, the map is there but leads
    // outside itself, and 12 bytes are less than the 16-byte header.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"half.wev", whole.substr(0, whole.size() / 2)},
                                      {"garbled.wev", garbled},
                                      {"header.wev", whole.substr(0, 12)}}) {
        SCOPED_TRACE(name);
        LegacyWeaveConverter converter(Wide(scratch.write(name, bytes)));
        EXPECT_FALSE(converter.IsOpen());
        EXPECT_FALSE(converter.Convert(L"Broken"));
    }
    // Convert was called on all three, so this shows that a file which did not open makes no
    // library folder.
    EXPECT_FALSE(std::filesystem::exists(WeaveLibrary().GetDefaultWritePath() + L"Broken"));
}

// Files of 1, 4 and 16 MB: every entry is read, each lookup by name from
// an index made once.
TEST_F(LegacyConverters, LargeWeaveFilesAreReadWhole) {
    std::string record = Be16(1) + Be16(0) + Be16(2) + Be16(1) + Be16(2) + Be16(1) + std::string(6408, '\0');
    for (std::size_t megabytes : {1, 4, 16}) {
        SCOPED_TRACE(megabytes);
        // The 64 bytes are an allowance for the icon, names and map entries beside each 6420-byte
        // record. This gives 161, 646 and 2587 entries, so the ids below stay within 16 bits.
        const int entries = int(megabytes * 1024 * 1024 / (record.size() + 64));
        std::vector<StoredResource> resources;
        // The icon named wN has id N, but the record named wN has id N + 1. A lookup by id would
        // therefore find the record of a neighbour, or none for id 0, and matching by name is what
        // the test relies on.
        for (int i = 0; i < entries; ++i) {
            const std::string name = "w" + std::to_string(i);
            // Empty icons: the time goes to reading, not to encoding pictures.
            resources.push_back(Resource(FourCC("FSWI"), SInt16(i), name, IconRecord(0, 0)));
            // The records in the other order: each icon finds its own by name.
            resources.push_back(Resource(FourCC("WEAV"), SInt16(entries - i), "w" + std::to_string(entries - 1 - i),
                                         record));
        }
        LegacyWeaveConverter converter(WriteFile("large.wev", resources));
        ASSERT_EQ(converter.GetCount(), entries);
        int read = 0;
        // Entries are numbered from 1 while the names start at w0, hence the index - 1 in the
        // comparison.
        for (int index = 1; index <= entries; ++index) {
            // The caller owns the weave that GetWeave returns; the unique_ptr frees it on each
            // pass, so the largest file does not pile up thousands of weaves.
            std::unique_ptr<Weave> weave(converter.GetWeave(index));
            // An entry counts if it was made, carries data and has the key expected at its place,
            // so a record that was not found lowers the total just as a missing weave does.
            if (weave && weave->HasData() && weave->GetKey() == L"w" + std::to_wstring(index - 1)) ++read;
        }
        EXPECT_EQ(read, entries);
    }
}

} // namespace
} // namespace legacy_converters_test
