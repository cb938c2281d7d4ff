// The eraser on a real document: a drag takes out paint that the brush put
// down, with the eraser's own brush swapped in only for the stroke; the
// brush comes from the user's file, the shipped file or the built-in
// default, and goes back to the user's folder whenever the substitution
// ends; option alone swaps the hard and soft brushes; the eraser mode
// chooses between them.
#include "tools_fixture.h"

#include "tools/pen_ends.h"

#include "support/alert_recorder.h"

#include <fstream>
#include <sstream>

#include "support/current_brush.h"
#include "tools/eraser_tool.h"
#include "tools/substituted_brush_tool.h"

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

class BrushFolders : public ISubstitutedBrushServices {
public:
    std::string UserContentFolder() override { return user.path() + "/"; }
    std::string DefaultContentFolder() override { return shipped.path() + "/"; }
    void UpdateBrushContextUI() override { shownRadius.push_back(active_brush().bdef.radius); }
    orvella_test::ScratchFolder user{"orvella_user_"};
    orvella_test::ScratchFolder shipped{"orvella_shipped_"};
    std::vector<float> shownRadius;
};

class Eraser : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        SubstitutedBrushServices::set(&folders);
        CEraserTool::SetMode(false);
    }
    void TearDown() override {
        g_Tool().SetNewTool(kBrushToolNumber);
        SubstitutedBrushServices::set(nullptr);
        CEraserTool::SetMode(false);
        ToolTest::TearDown();
    }
    CEraserTool* eraser() const { return dynamic_cast<CEraserTool*>(g_Tool().GetCurrentTool()); }
    // A brush file's text with another radius.
    static std::string BrushFile(float radius, float opacity = 1.0f) {
        CEraserTool probe;
        BrushDefinition b;
        probe.GetDefault(b);
        b.radius = radius;
        b.opacity = opacity;
        std::ostringstream out;
        b.save_to_XML(out, false, true);
        return out.str();
    }
    void Stroke(int y, uint32_t modifiers = 0) {
        samples.queue.push_back(Sample(10, y, 0x10000, 0));
        EDI__mouse_down_event(Event(10, y, modifiers));
        for (int x = 15; x <= 90; x += 5) {
            samples.queue.push_back(Sample(x, y, 0x10000, x));
            EDI__null_event(Event(x, y, modifiers));
        }
        EDI__mouse_up_event(Event(90, y, modifiers));
    }
    std::string UserFile(const std::wstring& name) const {
        std::string path;
        CSubstitutedBrushTool::GenerateBrushXMLPath(name, ContentChoice::User, path);
        return orvella_test::ScratchFolder::read(path);
    }
    orvella_test::ShippedStrings resources; // the shipped texts, read afresh
    BrushFolders folders;
};

TEST_F(Eraser, ADragTakesOutPaintWithTheErasersOwnBrush) {
    NewDocument(100, 6.0f);
    doc->paper_color = kBlank; // erasing goes back to the paper
    Stroke(50);
    const Point on = PicturePixel(50, 50);
    ASSERT_EQ(Pixel(on.h, on.v), kPaint);
    const float mainRadius = active_brush().bdef.radius;

    ASSERT_TRUE(set_tool(kEraserToolNumber));
    ASSERT_NE(eraser(), nullptr);
    EXPECT_EQ(active_brush().bdef.radius, mainRadius) << "the main brush stays in between strokes";
    EXPECT_EQ(eraser()->brush().radius, 15.0f) << "no files: the built-in eraser";
    EXPECT_EQ(eraser()->brush().version_number, 0.0f);
    ASSERT_FALSE(folders.shownRadius.empty());
    EXPECT_EQ(folders.shownRadius.back(), 15.0f) << "the property bar saw the eraser's brush";
    for (int pass = 0; pass < 4; ++pass) Stroke(50);
    const uint32_t erased = Pixel(on.h, on.v);
    EXPECT_NE(erased, kPaint);
    // Lighter in every channel: paint was taken out, none added.
    for (int shift : {0, 8, 16}) EXPECT_GT((erased >> shift) & 0xFF, (kPaint >> shift) & 0xFF) << shift;
    EXPECT_EQ(active_brush().bdef.radius, mainRadius);
    const Point away = PicturePixel(50, 10);
    EXPECT_EQ(Pixel(away.h, away.v), kBlank);

    // Leaving the tool stores its brush in the user's folder.
    const std::wstring name = eraser()->softName();
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_NE(UserFile(name).find("<?xml"), std::string::npos);
    EXPECT_FALSE(BrushSubstitution::instance()->hasSubstitution());
}

TEST_F(Eraser, TheBrushComesFromTheUsersFileThenTheShippedOne) {
    NewDocument(60);
    CEraserTool names;
    const std::string root = "Brushes/";
    std::string soft = root, hard = root;
    for (wchar_t c : names.softName()) soft += char(c);
    for (wchar_t c : names.hardName()) hard += char(c);
    folders.shipped.write(soft, BrushFile(9.0f));
    folders.shipped.write(hard, BrushFile(11.0f));
    ASSERT_TRUE(set_tool(kEraserToolNumber));
    EXPECT_EQ(eraser()->brush().radius, 9.0f);
    EXPECT_EQ(eraser()->brush().version_number, 8.0f) << "a brush read by name runs as version 8";

    // The user's copy wins; one that does not parse gives the built-in brush.
    folders.user.write(hard, BrushFile(12.0f));
    CEraserTool::SetMode(true);
    EXPECT_EQ(eraser()->brush().radius, 12.0f);
    folders.user.write(soft, "not a brush");
    CEraserTool::SetMode(false);
    EXPECT_EQ(eraser()->brush().radius, 15.0f);

    // Reset goes back to the shipped brush and stores it as the user's.
    eraser()->ResetTool();
    EXPECT_EQ(eraser()->brush().radius, 9.0f);
    EXPECT_NE(UserFile(names.softName()).find("<?xml"), std::string::npos);

    // A name that climbs out of the folders is never read or written.
    std::string path;
    EXPECT_FALSE(CSubstitutedBrushTool::GenerateBrushXMLPath(L"../../etc/passwd", ContentChoice::User, path));
    EXPECT_TRUE(path.empty());
}

TEST_F(Eraser, OptionAloneSwapsTheBrushesAndTheModeChoosesThem) {
    NewDocument(60);
    CEraserTool names;
    std::string soft = "Brushes/", hard = "Brushes/";
    for (wchar_t c : names.softName()) soft += char(c);
    for (wchar_t c : names.hardName()) hard += char(c);
    folders.user.write(soft, BrushFile(5.0f));
    folders.user.write(hard, BrushFile(3.0f));
    ASSERT_TRUE(set_tool(kEraserToolNumber));
    EXPECT_EQ(eraser()->brush().radius, 5.0f);

    struct Case {
        uint32_t modifiers;
        bool swapped;
    } const cases[] = {
        {kOptionKey, true},
        {0, false},
        {kOptionKey | kShiftKey, false},
        {kOptionKey | kCommandKey, false},
        {kOptionKey | 0x0400, false}, // caps lock
        {kOptionKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        eraser()->OnTrackCursor(Event(10, 10, c.modifiers));
        EXPECT_EQ(eraser()->inverted(), c.swapped);
        EXPECT_EQ(eraser()->brush().radius, c.swapped ? 3.0f : 5.0f);
    }
    // An option press paints with the swapped brush, not the dropper.
    eraser()->OnTrackCursor(Event(10, 10));
    Stroke(30, kOptionKey);
    EXPECT_TRUE(eraser()->inverted());
    EXPECT_FALSE(CDropperTool::droppering);
    EXPECT_EQ(eraser()->brush().radius, 3.0f);

    // A mode change clears the swap and loads the mode's brush.
    CEraserTool::SetMode(true);
    EXPECT_FALSE(eraser()->inverted());
    EXPECT_EQ(eraser()->brush().radius, 3.0f);
    CEraserTool::SetMode(true); // the same value changes nothing
    EXPECT_EQ(eraser()->brush().radius, 3.0f);
    CEraserTool::SetMode(false);
    EXPECT_EQ(eraser()->brush().radius, 5.0f);
}

TEST_F(Eraser, TheBuiltInBrush) {
    CEraserTool eraserTool;
    BrushDefinition b;
    b.grain = 0.7f;
    eraserTool.GetDefault(b);
    EXPECT_EQ(b.dab_type, 6);
    EXPECT_EQ(b.pen_type, 23);
    EXPECT_EQ(b.radius, 15.0f);
    EXPECT_EQ(b.opacity, 0.3f);
    EXPECT_EQ(b.opacity_animator, 4);
    EXPECT_EQ(b.radius_log, 177475.0f);
    EXPECT_EQ(b.grain, 0.0f) << "every field not set is zero";
    EXPECT_EQ(b.version_number, 0.0f);
}

class PenEndProbe : public IPenEndServices {
public:
    bool Colours(uint32_t& f, uint32_t& b) override {
        f = fore;
        b = back;
        return true;
    }
    void SetColours(uint32_t f, uint32_t b) override { fore = f, back = b; }
    void CurrentVariant(std::wstring& l, std::wstring& c, std::wstring& v) override { l = L"Lib", c = category, v = variant; }
    void SelectVariant(const std::wstring&, const std::wstring& c, const std::wstring& v) override {
        category = c;
        variant = v;
    }
    void SetMultiTouchInterface(bool on) override { touch = on; }
    uint32_t fore = 0x112233, back = 0xFFFFFF;
    std::wstring category = L"Pens", variant = L"Fine";
    bool touch = false;
};

Zantiq::Orvella::Platform::Kvo::TKvoTabletEventData Proximity(bool enter, uint8_t type, uint64_t id) {
    Zantiq::Orvella::Platform::Kvo::TKvoTabletEventData d{};
    d.proximity = enter ? Zantiq::Orvella::Platform::Kvo::kKvoProximityEnter : Zantiq::Orvella::Platform::Kvo::kKvoProximityLeave;
    d.cursorType = type;
    d.cursorId = id;
    return d;
}

TEST_F(Eraser, EachPenEndKeepsItsToolAndAFlipMidStrokeGoesOnWithTheEraser) {
    NewDocument(100, 6.0f);
    doc->paper_color = kBlank;
    EditArea::SetCurrent(window->GetEditArea());
    PenEndProbe probe;
    PenEndServices::set(&probe);
    pen_ends().reset();
    orvella_test::AtScopeExit restore([] {
        PenEndServices::set(nullptr);
        pen_ends().reset();
    });
    using namespace Zantiq::Orvella::Platform::Kvo;
    const uint64_t id = 0x90200000017ull;

    // The pen's tip comes near: it starts with the default variant of its
    // kind, which the string list names.
    process_KvoTablet_event(Proximity(true, kKvoCursorPenTip, id));
    EXPECT_TRUE(probe.touch);
    ASSERT_EQ(pen_ends().records().size(), 1u);
    EXPECT_EQ(g_Tool().number(), kBrushToolNumber);
    EXPECT_EQ(pen_ends().current()->variant, L"Round");
    EXPECT_EQ(probe.category, L"Basic Round");
    EXPECT_EQ(pen_ends().current()->foreground, 0x112233u);

    // A stroke along row 30 is under way when the pen is turned over.
    samples.queue.push_back(Sample(10, 30, 0x10000, 0));
    EDI__mouse_down_event(Event(10, 30));
    for (int x = 15; x <= 50; x += 5) {
        samples.queue.push_back(Sample(x, 30, 0x10000, x));
        EDI__null_event(Event(x, 30));
    }
    ASSERT_TRUE(brush_tracking);
    const size_t before = g_driver.size();
    probe.fore = 0x445566; // what the tip had is kept when it goes
    process_KvoTablet_event(Proximity(false, kKvoCursorPenTip, id));
    process_KvoTablet_event(Proximity(true, kKvoCursorPenEraser, id));
    EXPECT_EQ(g_Tool().number(), kEraserToolNumber) << "a new eraser end starts with the eraser";
    ASSERT_TRUE(brush_tracking) << "the stroke goes on with the eraser";
    ASSERT_GT(g_driver.size(), before);
    bool restarted = false;
    for (size_t i = before; i < g_driver.size(); ++i) {
        if (g_driver[i].kind != 'F') continue;
        int32_t x = 50 * 65536, y = 30 * 65536;
        ToPicture(x, y);
        EXPECT_EQ(g_driver[i].p.x, x);
        EXPECT_EQ(g_driver[i].p.y, y);
        restarted = true;
    }
    EXPECT_TRUE(restarted) << "painting starts again where the pen was";
    EDI__mouse_up_event(Event(50, 30));

    // Back to the tip: its tool, colours and variant return.
    probe.category = L"Erasers";
    probe.fore = 0;
    process_KvoTablet_event(Proximity(true, kKvoCursorPenTip, id));
    EXPECT_EQ(g_Tool().number(), kBrushToolNumber);
    EXPECT_EQ(probe.fore, 0x445566u);
    EXPECT_EQ(probe.category, L"Basic Round");
    EXPECT_EQ(pen_ends().records().size(), 2u);
    // The same pointer again changes nothing; a puck is not a pen end.
    ASSERT_TRUE(set_tool(kEraserToolNumber));
    process_KvoTablet_event(Proximity(true, kKvoCursorPenTip, id));
    process_KvoTablet_event(Proximity(true, kKvoCursorPuck, 5));
    EXPECT_EQ(g_Tool().number(), kEraserToolNumber);
    EXPECT_EQ(pen_ends().records().size(), 2u);

    // A hundred pointers are remembered; the next one gets no record.
    for (uint64_t n = 0; pen_ends().records().size() < PenEnds::kMaxRecords; ++n)
        process_KvoTablet_event(Proximity(true, kKvoCursorPenTip, 1000 + n));
    const PenEndState* last = pen_ends().current();
    process_KvoTablet_event(Proximity(true, kKvoCursorPenTip, 5000));
    EXPECT_EQ(pen_ends().records().size(), PenEnds::kMaxRecords);
    EXPECT_EQ(pen_ends().current(), nullptr) << "no record is current for it";
    EXPECT_NE(last, nullptr);
}

} // namespace
} // namespace tools_test
