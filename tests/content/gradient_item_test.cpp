// The gradient item and the current gradient: the eight header keys and their
// conversions, the colour data read within its block, copies that keep their
// stored row, installing a gradient from its library, and the option changes
// with the updates they push to the controls.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "platform/prefvalues/qzv_pref.h"
#include "prefs/sqlite_wrapper.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gradient_item_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Each byte becomes one wide character, which is right for ASCII only: a two-byte UTF-8 letter
// would come out as two characters.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Every update pushed, as "category:value/flag".
struct Controls : IGradientControls {
    // std::to_string prints the flag as 1 or 0, so category 208 pushed with true is logged as
    // "208/1".
    void update_void(short c, bool f) override { log.push_back(std::to_string(c) + "/" + std::to_string(f)); }
    void update_short(short c, short v, bool f) override {
        log.push_back(std::to_string(c) + ":" + std::to_string(v) + "/" + std::to_string(f));
    }
    void update_fixed(short c, int32_t v, bool f) override {
        // The f keeps a fixed-point value apart from a short with the same digits.
        log.push_back(std::to_string(c) + ":f" + std::to_string(v) + "/" + std::to_string(f));
    }
    void update_text(short c, const std::string& t, bool f) override {
        log.push_back(std::to_string(c) + ":'" + t + "'/" + std::to_string(f));
    }
    void update_menu_category(short c, bool e) override { log.push_back("menu" + std::to_string(c) + "=" + std::to_string(e)); }
    bool in_moveable_modal() override { return modal; }
    void set_up_new_brushes() override { ++brushSetUps; }
    // Whole entries are compared and their order is ignored, so a test that cares which call
    // pushed an update must clear the log in between.
    bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    std::vector<std::string> log;
    // This is the answer to in_moveable_modal(). It stays false in these tests, which is why
    // updates that pass the modal flag on end in "/0".
    bool modal = false;
    int brushSetUps = 0;
};

// Both kinds of change go into one list, so comparing it also checks their order and that nothing
// else was recorded. Names are narrowed character by character, which suits the ASCII names used
// here.
struct Recorder : IGradientRecorder {
    void recordGradientChange(const std::wstring& library, const std::wstring& gradient) override {
        lines.push_back("change " + std::string(library.begin(), library.end()) + "/" +
                        std::string(gradient.begin(), gradient.end()));
    }
    void recordGradientOptions(int16_t type, int16_t order) override {
        lines.push_back("options " + std::to_string(type) + " " + std::to_string(order));
    }
    std::vector<std::string> lines;
};

struct Reports : IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A fresh ramp state, controls, recorder and edit item per test.
class GradientTest : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the edit item is reached with the
    // fresh state already lent. Data and key are cleared by calls of their own, so a test starts
    // without them whatever the assignment copies.
    GradientTest() {
        Gradient blank;
        GetEditItem() = blank;
        GetEditItem().SetData(nullptr, 0);
        GetEditItem().SetKey(L"");
    }
    // Each object is declared before the slot that points to it. Destruction runs backwards, so
    // the slot is undone while its object still exists.
    GradientRampState state;
    orvella_test::ScopedLoan<ContentPart<GradientRampState>> stateSlot{
        ContentOfProgram().gradientRamp, &state};
    Controls controls;
    ScopedSlot<Registered<IGradientControls>> controlSlot{&controls};
    Recorder recorder;
    ScopedSlot<Registered<IGradientRecorder>> recorderSlot{&recorder};
    Reports reports;
    ScopedSlot<Registered<IContentReporter>> reportSlot{&reports};
};

TEST(GradientItem, ANewGradientSavesItsEightKeys) {
    Gradient g;
    LibraryItem::Attributes a;
    g.SaveAttributes(a);
    const std::pair<const char*, const char*> expected[] = {
        {"Revision", "1"}, {"Type", "0"},      {"Samples", "-1"},      {"GradOrder", "0"},
        {"Angle", "0"},    {"Spirality", "0"}, {"RevOneBgColor", "0"}, {"RevOneFgColor", "0"},
    };
    // All values are stored as decimal text. Samples starts at -1, the count of a gradient with no
    // colours of its own, which is drawn from two colours instead.
    for (auto [key, value] : expected) EXPECT_EQ(a[key], value) << key;
    EXPECT_EQ(g.GetType(), "GRADIENT");
    unsigned long size = 7;
    EXPECT_EQ(g.GetData(size), nullptr);
}

TEST(GradientItem, KeysReadBackAndBadTextRaises) {
    Gradient g;
    g.Revision = 2;
    g.Type = 3;
    g.Samples = 12;
    g.GradOrder = 5;
    g.Angle = -411776;
    g.Spirality = 2147483647;
    g.RevOneBgColor = 0xFFFFFFFFu;
    g.RevOneFgColor = 0x00123456u;
    LibraryItem::Attributes a;
    g.SaveAttributes(a);
    // Colours are written as unsigned numbers: all 32 bits set gives 4294967295, not -1.
    EXPECT_EQ(a["RevOneBgColor"], "4294967295");
    Gradient back;
    back.LoadAttributes(a);
    EXPECT_EQ(back.Revision, 2);
    EXPECT_EQ(back.Type, 3);
    EXPECT_EQ(back.Samples, 12);
    EXPECT_EQ(back.GradOrder, 5);
    EXPECT_EQ(back.Angle, -411776);
    EXPECT_EQ(back.Spirality, 2147483647);
    EXPECT_EQ(back.RevOneBgColor, 0xFFFFFFFFu);
    EXPECT_EQ(back.RevOneFgColor, 0x00123456u);

    // Each bad value raises; the keys before it keep their new values.
    const std::pair<const char*, const char*> bad[] = {
        {"RevOneBgColor", "-1"}, {"RevOneFgColor", "4294967296"}, {"Type", "32768"}, {"Samples", ""},
        {"GradOrder", "1-"},     {"Angle", "2147483648"},         {"Spirality", "x"}, {"Revision", "+"},
    };
    // Each round damages one key of a good header. The numbers lie just outside their type: 32768
    // is one past a 16-bit Type, 2147483648 one past a signed 32-bit Angle, and 4294967296 one
    // past an unsigned colour. The texts have no digits, or something after them.
    for (auto [key, value] : bad) {
        LibraryItem::Attributes damaged = a;
        damaged[key] = value;
        Gradient reader;
        EXPECT_THROW(reader.LoadAttributes(damaged), QzvPref::Detail::BadConversion) << key << "=" << value;
    }
    LibraryItem::Attributes missing = a;
    missing.erase("Spirality");
    Gradient partly;
    // A missing key raises just as a bad value does. Loading is not all or nothing: Angle was read
    // before the failure and keeps its new value, while Spirality still has its default, so an
    // item whose load raised holds a mixture.
    EXPECT_THROW(partly.LoadAttributes(missing), QzvPref::Detail::BadConversion);
    EXPECT_EQ(partly.Angle, -411776);
    EXPECT_EQ(partly.Spirality, 0);
}

TEST(GradientItem, TheDataBlockSizeFollowsRevisionAndSamples) {
    struct Case {
        int16_t revision, samples;
        long bytes;
    } cases[] = {{3, 2, 40}, {3, 1, 16}, {3, 24, 568}, {1, 5, 20}, {2, 256, 1024}, {1, -1, 0}, {3, -1, 0},
                 {1, 0, -1}, {1, -2, -1}};
    // Revision 3 takes 16 bytes for each control point and 8 for each segment between two points:
    // 2 points need 32 + 8 = 40 bytes, and 24 need 384 + 184 = 568. The other revisions take 4
    // bytes a sample, so 5 samples need 20. A count of -1 means no data and gives 0; the counts 0
    // and -2 are invalid and give -1.
    for (const Case& c : cases) EXPECT_EQ(GradientDataBytes(c.revision, c.samples), c.bytes) << c.revision << " " << c.samples;

    Gradient g;
    // Two control points, then one segment record.
    unsigned char stops[40] = {};
    const uint32_t firstColour = 0x00332211u, secondColour = 0x00CCBBAAu;
    const int32_t end = 65536;
    // Points start 16 bytes apart, with the location at offset 4 and the colour at offset 8. The
    // second point's location, 65536, is 1.0 in 16.16 fixed point.
    std::memcpy(stops + 8, &firstColour, 4);
    std::memcpy(stops + 16 + 4, &end, 4);
    std::memcpy(stops + 16 + 8, &secondColour, 4);
    g.Revision = 3;
    g.Samples = 2;
    g.SetData(stops, 40);
    GradientPointRow points;
    ASSERT_TRUE(g.ControlPoints(points));
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points.points[0].colour, 0x00332211u);
    EXPECT_EQ(points.points[1].location, 65536);
    // A revision 3 block holds control points, not a row of colours, so it yields no samples.
    EXPECT_TRUE(g.ColourSamples().empty());
    // One byte short of 40 is enough to refuse the whole block; no partial row of points is handed
    // out.
    g.SetData(stops, 39);
    GradientPointRow cut;
    EXPECT_FALSE(g.ControlPoints(cut));
    EXPECT_EQ(cut.count, 0);
    EXPECT_FALSE(g.DataComplete());
}

// The stored header and data block read without a store, as the fuzz
// target reads them: a block shorter than its samples call for is refused.
TEST(GradientItem, TheReaderRefusesABlockShorterThanItsSamples) {
    Gradient source;
    source.SetKey(L"dawn");
    // Three samples at 4 bytes each make 12 the smallest block the reader accepts.
    source.Samples = 3;
    LibraryItem::Attributes a;
    source.SaveAttributes(a);
    std::string header;
    ASSERT_TRUE(LibraryItem::MakeHeader(a, header));
    const uint32_t colours[3] = {1, 2, 3};
    const auto* bytes = reinterpret_cast<const unsigned char*>(colours);
    struct Case {
        std::size_t size;
        bool ok;
    } cases[] = {{12, true}, {16, true}, {11, false}, {4, false}, {0, false}};
    for (const Case& c : cases) {
        Gradient g;
        std::string error;
        // The fourth value gives the 16-byte case real memory to read. It must not come back: a
        // longer block is accepted, but only the three colours the header counts are taken.
        uint32_t padded[4] = {1, 2, 3, 4};
        // Size 0 is passed with a null pointer, as for an item stored without data.
        EXPECT_EQ(ReadGradient(header, c.size ? reinterpret_cast<const unsigned char*>(padded) : nullptr, c.size, g, error),
                  c.ok)
            << c.size;
        if (c.ok) EXPECT_EQ(g.ColourSamples(), std::vector<uint32_t>({1, 2, 3}));
        else EXPECT_NE(error.find("bytes where 12"), std::string::npos) << error;
    }
    (void)bytes;
    Gradient g;
    std::string error;
    // Missing keys make LoadAttributes raise, but ReadGradient turns that into false, as it does
    // for text that is no header at all.
    EXPECT_FALSE(ReadGradient("<header><key>x</key></header>", nullptr, 0, g, error));
    EXPECT_FALSE(ReadGradient("not a header", nullptr, 0, g, error));
    // With 0 samples the size rule gives -1, so the gradient is refused although 12 bytes are
    // supplied.
    a["Samples"] = "0";
    ASSERT_TRUE(LibraryItem::MakeHeader(a, header));
    EXPECT_FALSE(ReadGradient(header, bytes, 12, g, error));
}

TEST_F(GradientTest, OptionChangesPushTheirUpdatesAndRecord) {
    // One call has to reach the edit item, the ramp settings, the controls and the recorder; the
    // checks below take them in turn.
    external_set_ramp_type(2);
    EXPECT_EQ(GetEditItem().Type, 2);
    EXPECT_EQ(ramp_type_index(), 2);
    EXPECT_TRUE(ramp_changed());
    EXPECT_TRUE(controls.has("208/1")); // the preview always with true
    EXPECT_TRUE(controls.has("210:2/0"));
    EXPECT_TRUE(controls.has("182:1/0"));
    EXPECT_TRUE(controls.has("menu95=1"));
    EXPECT_EQ(controls.fill_with(), 1);
    // Without this, entries left by the type change could satisfy the checks on the order change.
    controls.log.clear();
    external_set_ramp_grad_order(4);
    EXPECT_EQ(GetEditItem().GradOrder, 4);
    EXPECT_TRUE(controls.has("208/0")); // the order's preview with the modal flag
    EXPECT_TRUE(controls.has("207:4/0"));
    // Each line carries both options, so changing the type alone records the order as it stands:
    // "2 0" first, then "2 4".
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"options 2 0", "options 2 4"}));
    EXPECT_EQ(get_global_ramp_type(), 2);
    EXPECT_EQ(get_global_ramp_grad_order(), 4);
}

TEST_F(GradientTest, AnUnchangedAngleDispatchesNothing) {
    // Writing through the reference sets the angle without pushing anything, so the log is still
    // empty when the same angle is set again.
    ramp_angle() = 5000;
    set_grad_angle(5000, false);
    EXPECT_TRUE(controls.log.empty());
    ramp_changed() = false;
    // 102944 / 65536 is about 1.5708, a quarter turn in radians, which the field shows as 90
    // followed by the two UTF-8 bytes of the degree sign.
    set_grad_angle(102944, true);
    EXPECT_EQ(GetEditItem().Angle, 102944);
    EXPECT_FALSE(ramp_changed()); // the angle does not change the table
    EXPECT_TRUE(controls.has("203:'90\xC2\xB0'/1"));
    set_grad_spirality(3 * 65536, false);
    EXPECT_EQ(GetEditItem().Spirality, 3 * 65536);
    EXPECT_EQ(ramp_spirality(), 3 * 65536);
}

TEST_F(GradientTest, TheAngleFieldShowsWholeDegreesWithinACircle) {
    struct Case {
        int32_t angle;
        const char* text;
    } cases[] = {{411776, "359\xC2\xB0"}, {0, "0\xC2\xB0"}, {-65536, "0\xC2\xB0"}, {205888, "180\xC2\xB0"}, {1144, "1\xC2\xB0"}};
    // The text is rounded and then held between 0 and 359. A half turn comes to about 179.99997
    // degrees and shows as 180, but a full turn, about 359.99995, shows as 359 instead of 360. A
    // negative angle shows as 0 and does not wrap round.
    for (const Case& c : cases) EXPECT_EQ(grad_angle_text(c.angle), c.text) << c.angle;
    // The result is fixed point as well, and the cast drops the fraction: the quarter turn gives
    // 5898239, one less than 90 * 65536.
    EXPECT_EQ(grad_angle_degrees(102944), int32_t(102944 * 57.29560852050781));
}

TEST_F(GradientTest, TheCurrentColoursReachOnlyATwoColourGradient) {
    struct Colours : IRampColours {
        uint32_t main_colour() override { return 0x112233; }
        uint32_t background_colour() override { return 0x445566; }
    } colours;
    ScopedSlot<Registered<IRampColours>> colourSlot{&colours};
    // With colour samples of its own the gradient ignores the current colours: no flag is set,
    // nothing is pushed and the stored pair stays 0.
    GetEditItem().SetColourSamples({1, 2});
    ramp_changed() = false;
    update_global_ramp();
    EXPECT_FALSE(ramp_changed());
    EXPECT_TRUE(controls.log.empty());
    EXPECT_EQ(GetEditItem().RevOneFgColor, 0u);
    // An empty row turns the item back into a two-colour gradient, so the same call now takes the
    // main colour as foreground and the other as background.
    GetEditItem().SetColourSamples({});
    update_global_ramp();
    EXPECT_TRUE(ramp_changed());
    EXPECT_EQ(GetEditItem().RevOneFgColor, 0x112233u);
    EXPECT_EQ(GetEditItem().RevOneBgColor, 0x445566u);
    EXPECT_TRUE(controls.has("141/1"));
}

TEST_F(GradientTest, TheRingKnobSitsOnTheEllipseAtTheAngle) {
    const Rect ring{0, 0, 100, 100}, knob{0, 0, 9, 9};
    ramp_angle() = 0;
    Rect r = grad_ring_knob(ring, knob);
    // The ring's centre is 50, the knob travels 44 from it, and 4 is half of the 9-wide knob in
    // whole numbers. Angle 0 points right, so left is 50 + 44 - 1 - 4 = 89 and top is 45.
    EXPECT_EQ(r.left, 50 + 44 - 1 - 4);
    EXPECT_EQ(r.top, 50 - 0 - 1 - 4);
    EXPECT_EQ(r.right - r.left, 9);
    ramp_angle() = 102944; // up on screen
    r = grad_ring_knob(ring, knob);
    EXPECT_EQ(r.left, 50 - 1 - 4);
    // Screen coordinates grow downwards, so a quarter turn subtracts the radius: top becomes 50 -
    // 44 - 1 - 4 = 1.
    EXPECT_EQ(r.top, 50 - 44 - 1 - 4);
}

// Gradient libraries in a scratch content folder.
class GradientLibraryTest : public GradientTest {
protected:
    void SetUp() override {
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
        // OpenAll(L"Shipped") finds its gradients here, below the resources root given to
        // Initialize.
        folder = Wide(scratch.folder("app/Resources/Gradients/Shipped") + "/");
    }
    // This runs before the members are destroyed, so the selector and the libraries are closed
    // while the manager is still lent and the scratch folder still exists.
    void TearDown() override {
        CCompIntfGradSelector::finalize();
        GradientLibrary::Finalize();
    }
    // The sample count is passed separately from the colours, so a test can store a header that
    // promises more than its block holds. Every call saves into the same Default.gradient, so
    // several calls build one library.
    void Write(const wchar_t* key, int16_t samples, std::vector<uint32_t> colours, int32_t spirality = 0) {
        Gradient g(key);
        g.Samples = samples;
        g.Spirality = spirality;
        g.Angle = 1000;
        g.Type = 2;
        if (!colours.empty())
            g.SetData(reinterpret_cast<const unsigned char*>(colours.data()), (unsigned long)(colours.size() * 4));
        g.Save(folder, L"Default.gradient");
    }
    // Declared first and so destroyed last, after the manager that works in it.
    ScratchFolder scratch{"orvella-gradient-items-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    std::wstring folder;
};

TEST_F(GradientLibraryTest, SelectingAGradientMakesItTheCurrentRamp) {
    Write(L"dawn", 2, {0xFF0000, 0x0000FF});
    Write(L"dusk", -1, {});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    GradientLibrary* library = GradientLibrary::Current();
    auto* dawn = dynamic_cast<Gradient*>(library->GetItem(L"dawn"));
    ASSERT_NE(dawn, nullptr);
    // Cleared so that only what the Select below records and counts is checked.
    recorder.lines.clear();
    controls.brushSetUps = 0;
    ASSERT_EQ(library->Select(dawn, true), dawn);
    Gradient& edit = GetEditItem();
    EXPECT_EQ(edit.GetKey(), L"dawn");
    EXPECT_EQ(edit.ColourSamples(), std::vector<uint32_t>({0xFF0000, 0x0000FF}));
    EXPECT_EQ(edit.Spirality, 65536); // 0 becomes 1.0 in the item and the settings
    // The correction from 0 to 1.0 is made in the edit item only; the library's own item keeps the
    // stored value.
    EXPECT_EQ(dawn->Spirality, 0);
    EXPECT_EQ(ramp_spirality(), 65536);
    EXPECT_EQ(ramp_type_index(), 2);
    EXPECT_EQ(ramp_angle(), 1000);
    EXPECT_TRUE(ramp_changed());
    EXPECT_EQ(controls.fill_with(), 1);
    EXPECT_EQ(controls.brushSetUps, 1);
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"change Shipped/dawn"});
    EXPECT_EQ(library->InstalledItemId(), dawn->GetUniqueId());
    // Selecting only marks the ramp as changed; this call rebuilds the table. The first colour
    // then stands at index 0 and the last at index 4096.
    test_update_ramp();
    EXPECT_EQ(sample_ramp()[0], 0xFF0000u);
    EXPECT_EQ(sample_ramp()[4096], 0x0000FFu);

    // A two-colour gradient leaves no colour data in the edit item.
    auto* dusk = dynamic_cast<Gradient*>(library->GetItem(L"dusk"));
    // The edit item still holds the two colours of dawn here, so the install has to clear them and
    // not just skip the copying.
    library->Select(dusk, true);
    EXPECT_EQ(edit.GetKey(), L"dusk");
    EXPECT_FALSE(edit.HasData());
    // A count of -1 without data is a complete gradient, so it is not reported as short of
    // colours.
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(GradientLibraryTest, AStoredGradientShortOfItsColoursInstallsWithTheCurrentColours) {
    // The header promises 64 samples, or 256 bytes, but only 8 bytes are stored.
    Write(L"short", 64, {0x00FF00, 0x00FF00});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    auto* item = dynamic_cast<Gradient*>(GradientLibrary::Current()->GetItem(L"short"));
    ASSERT_NE(item, nullptr);
    GradientLibrary::Current()->Select(item, true);
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("fewer colours"), std::string::npos);
    // The interface's own default colours are used, so the expected values are asked of the object
    // and not written out.
    struct Colours : IRampColours {} colours;
    ScopedSlot<Registered<IRampColours>> colourSlot{&colours};
    test_update_ramp();
    // The fallback ramp runs from the background colour at index 0 to the main colour at index
    // 4096.
    EXPECT_EQ(sample_ramp()[0], colours.background_colour());
    EXPECT_EQ(sample_ramp()[4096], colours.main_colour());
}

TEST_F(GradientLibraryTest, ACloneKeepsTheRowOfItsSource) {
    Write(L"dawn", 2, {1, 2});
    Write(L"dusk", -1, {});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    auto* dawn = dynamic_cast<Gradient*>(GradientLibrary::Current()->GetItem(L"dawn"));
    // The clone belongs to the caller, so the pointer deletes it at the end of the test.
    std::unique_ptr<Gradient> copy(dynamic_cast<Gradient*>(dawn->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetIndex(), dawn->GetIndex());
    EXPECT_EQ(copy->GetFileName(), dawn->GetFileName());
    EXPECT_EQ(copy->ColourSamples(), std::vector<uint32_t>({1, 2}));
    copy->Angle = 777;
    // The copy carries the index and file name of dawn, so saving it updates that row. Had it been
    // added as a new item, the count below would be 3 instead of 2.
    copy->Save(folder, L"Default.gradient");
    CppSQLite3DB db;
    db.open((scratch.path() + "/app/Resources/Gradients/Shipped/Default.gradient").c_str());
    CppSQLite3Query rows = db.execQuery("SELECT COUNT(*) FROM items;");
    EXPECT_EQ(rows.getIntField(0, -1), 2);
}

TEST_F(GradientLibraryTest, TheSelectorFollowsTheEditItemByKey) {
    Write(L"a", -1, {});
    Write(L"b", -1, {});
    Write(L"c", -1, {});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    CCompIntfGradSelector& selector = CCompIntfGradSelector::getInstance(true);
    // Indexes start at 0, so 2 is the last of the three gradients. 3 is refused and leaves the
    // selector's index at 2.
    EXPECT_TRUE(selector.SelectByIndex(2));
    EXPECT_FALSE(selector.SelectByIndex(3));
    EXPECT_EQ(selector.index, 2);
    // No item has this key, so the selector cannot follow the edit item and falls back on its
    // stored index, 2.
    GetEditItem().SetKey(L"nowhere");
    controls.log.clear();
    update_grad_selector();
    EXPECT_TRUE(controls.has("140/0"));
    EXPECT_EQ(GetEditItem().GetKey(), L"c"); // the stored index selected its item
    set_ramp_by_index(0);
    EXPECT_EQ(GetEditItem().GetKey(), L"a");
    EXPECT_TRUE(selector.SelectByKey(L"b"));
    EXPECT_EQ(selector.index, 1);
    // An unknown key is refused like an index out of range: the index stays on b.
    EXPECT_FALSE(selector.SelectByKey(L"zz"));
    EXPECT_EQ(selector.index, 1);
}

TEST_F(GradientLibraryTest, GradientsWithoutIconsGetTheirSquares) {
    Write(L"a", 2, {0xFF0000, 0x00FF00});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    auto* a = dynamic_cast<Gradient*>(GradientLibrary::Current()->GetItem(L"a"));
    unsigned long size = 0;
    // Write stores no icon, so the one found after build_ramp_icons() must come from that call.
    EXPECT_EQ(a->GetIcon(size), nullptr);
    build_ramp_icons();
    EXPECT_NE(a->GetIcon(size), nullptr);
    EXPECT_GT(size, 0u);
    // Building the squares must leave no library item set as the ramp's source, and it marks the
    // ramp as changed because the table has to be made again.
    EXPECT_EQ(ramp_lib_item(), nullptr);
    EXPECT_TRUE(ramp_changed());
}

} // namespace
} // namespace gradient_item_test
