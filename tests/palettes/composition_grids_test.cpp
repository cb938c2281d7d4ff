// The golden-ratio and layout grids: setters and their conversions, what
// marks the document changed, the drawing, the bars and the tools' moves.
#include "../document/document_fixture.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "commands/control_procs.h"
#include "commands/update_dispatch.h"
#include "palettes/composition_grids.h"
#include "picture/composition_grids_neighbour.h"
#include "transform/composition_grid_tools.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace doc_test;
namespace Pal = Zantiq::Orvella::Palettes;
using Zantiq::Orvella::Commands::DispatchCache;

// End points are in pixels, converted from the 16.16 fixed-point numbers the drawing code passes.
// The opacity stays in fixed point, where 65536 is fully opaque.
struct GridLine {
    double x0, y0, x1, y1;
    uint32_t colour;
    int32_t opacity;
};

// Derives from the drawing context so that it can be handed to the draw functions, which pass it
// on unread to the line callback.
struct LineLog : Picture::guide_draw_context {
    std::vector<GridLine> lines;
};

// The cast is valid just because the tests here pass a LineLog as context. Coordinates are divided
// by 65536, so 6225920 is logged as 95.0.
void LogLine(Picture::guide_draw_context& context, const int32_t* p1, const int32_t* p2, uint32_t colour, int32_t opacity) {
    static_cast<LineLog&>(context).lines.push_back(
        {p1[0] / 65536.0, p1[1] / 65536.0, p2[0] / 65536.0, p2[1] / 65536.0, colour, opacity});
}

// Keeps the drawing order, which the tests rely on when they index the result. It tells the parts
// of a grid apart only as long as their colours differ.
std::vector<GridLine> OfColour(const std::vector<GridLine>& all, uint32_t colour) {
    std::vector<GridLine> out;
    for (const GridLine& l : all)
        if (l.colour == colour) out.push_back(l);
    return out;
}

class CompositionGridsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Pal::AttachCompositionGrids();
        c = MakeCanvas(1000, 500);
        ASSERT_NE(c, nullptr);
        w = OpenWindow(*c, 1000, 500);
        // The setters under test take no canvas, so the current edit area and the main buffer must
        // both lead to this document.
        EditArea::SetCurrent(w->GetEditArea());
        Picture::canvas::SetCanvasMainBuffer(c);
        // Clears the mark left by the setup without telling anyone, so that a later mark comes
        // from the call under test.
        c->changes.setSilently(false);
    }
    void TearDown() override {
        Pal::DetachCompositionGrids();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        DocumentTest::TearDown();
    }
    Picture::canvas* c = nullptr;
    TestWindow* w = nullptr;
};

TEST_F(CompositionGridsTest, GoldenSettersConvertControlValuesAndMarkOnlyRealChanges) {
    // A reference to the live settings, so each check below sees what the setter just wrote.
    const Picture::GoldenGridSettings& g = c->golden_grid;
    // Control values are 16.16 fixed point: 65536 is 1.0 and is stored as 100 percent, which the
    // grid already has.
    Pal::set_golden_grid_size(65536);
    EXPECT_EQ(g.size, 100.0);
    EXPECT_FALSE(bool(c->changes)) << "an unchanged size marks nothing";
    // 32768 / 65536 is 0.5, stored as 50 percent.
    Pal::set_golden_grid_opacity(32768);
    EXPECT_EQ(g.opacity, 50);
    Pal::set_golden_grid_levels(98304);
    EXPECT_EQ(g.levels, 2) << "1.5 rounds up";
    // -205888 / 65536 is about -3.1416016, just past -pi. The stored angle is pi to within 1e-9,
    // closer than the plain quotient with its sign dropped, which would be about 9e-6 off.
    Pal::set_golden_grid_angle(-205888);
    EXPECT_NEAR(g.angle, std::numbers::pi, 1e-9);
    EXPECT_TRUE(bool(c->changes));

    c->changes.setSilently(false);
    Pal::set_golden_grid_color(0xFF0000);
    Pal::set_golden_grid_location({0.25, 0.0});
    EXPECT_EQ(g.grid_color, 0xFF0000u);
    EXPECT_EQ(Pal::DivineProportionBar::Instance().gridColor.getValue(), 0xFF0000u);
    EXPECT_EQ(Pal::DivineProportionBar::Instance().location.getValue().x, 0.25);
    // Setting the location it already has reports false, so a caller can tell that nothing moved.
    EXPECT_FALSE(Pal::set_golden_grid_location({0.25, 0.0}));
    EXPECT_FALSE(bool(c->changes)) << "colours and locations are not document changes";

    // The bar's sources reach the grid.
    Pal::DivineProportionBar::Instance().spiralColor.setValue(0x123456, nullptr);
    EXPECT_EQ(g.spiral_color, 0x123456u);

    // Orientations outside 0 to 7 are refused whole.
    for (short bad : {-1, 8, 255}) {
        // The old orientation, 2, must survive: a bad value is neither clamped nor wrapped into
        // the range.
        EXPECT_FALSE(Pal::set_golden_grid_orientation(bad)) << bad;
        EXPECT_EQ(g.orientation, 2) << bad;
    }
    EXPECT_FALSE(bool(c->changes));
    EXPECT_TRUE(Pal::set_golden_grid_orientation(5));
    EXPECT_TRUE(bool(c->changes));

    c->changes.setSilently(false);
    Pal::toggle_enable_golden_grid();
    EXPECT_TRUE(c->golden_grid_enabled);
    EXPECT_TRUE(bool(c->changes));
    Pal::toggle_enable_golden_grid();
    EXPECT_FALSE(c->golden_grid_enabled);
}

TEST_F(CompositionGridsTest, GoldenGridFitsTheGoldenRectangleAndDrawsItsLevels) {
    Picture::GoldenGridSettings g;
    g.orientation = 0;
    LineLog log;
    Pal::draw_golden_grid(g, 1000, 500, log, &LogLine);
    // The dividing lines use the same colour as the outline, so this list holds the four outline
    // sides first and then one line per level.
    const std::vector<GridLine> outline = OfColour(log.lines, g.grid_color);
    // Fatal on purpose: the checks below read the first entries and subtract 4 from an unsigned
    // size, which would wrap on a shorter list.
    ASSERT_GE(outline.size(), 4u);
    // The height of 500 limits the rectangle: 500 times 1.618 is about 809 wide, which leaves some
    // 95.5 on either side of 1000. In whole pixels the sides lie at 95 and 905.
    EXPECT_EQ(outline[0].x0, 95.0);
    EXPECT_EQ(outline[0].x1, 905.0);
    EXPECT_EQ(outline[0].y0, 0.0);
    EXPECT_EQ(outline[1].y0, 500.0);
    // 49152 / 65536 is 0.75, the default opacity of 75 percent.
    EXPECT_EQ(outline[0].opacity, 49152);
    // One dividing line per level drawn, 157 arc segments per level, three axes.
    const size_t levels = outline.size() - 4;
    EXPECT_GT(levels, 3u);
    EXPECT_EQ(OfColour(log.lines, g.spiral_color).size(), levels * 157);
    EXPECT_EQ(OfColour(log.lines, g.axis_color).size(), 3u);
    // The first arc runs from the bottom-left to the top-right of the right square.
    const GridLine first = OfColour(log.lines, g.spiral_color).front();
    // The right square is as wide as the grid is high, so it starts at 905 - 500 = 405.
    EXPECT_NEAR(first.x0, 905.0 - 500.0, 1.0);
    EXPECT_NEAR(first.y0, 500.0, 1.0);

    g.levels = 0;
    log.lines.clear();
    Pal::draw_golden_grid(g, 1000, 500, log, &LogLine);
    // Four sides plus three axes make 7.
    EXPECT_EQ(log.lines.size(), 7u) << "no levels: outline and axes";

    // A stored orientation outside 0 to 7 draws nothing; so does an empty picture.
    for (int8_t bad : {int8_t(-3), int8_t(8)}) {
        g.orientation = bad;
        log.lines.clear();
        Pal::draw_golden_grid(g, 1000, 500, log, &LogLine);
        EXPECT_TRUE(log.lines.empty()) << int(bad);
    }
    g.orientation = 2;
    // The orientation is valid again, so the width of 0 alone is the reason that nothing is drawn.
    Pal::draw_golden_grid(g, 0, 500, log, &LogLine);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CompositionGridsTest, LayoutGridDividesEvenlyAndACountOfZeroDrawsTheBorders) {
    Picture::LayoutGridSettings l;
    LineLog log;
    Pal::draw_layout_grid(l, 400, 300, log, &LogLine);
    std::vector<double> xs, ys;
    for (const GridLine& line : OfColour(log.lines, l.vertical_color)) xs.push_back(line.x0);
    for (const GridLine& line : OfColour(log.lines, l.horizontal_color)) ys.push_back(line.y0);
    // Three divisions of 400 lie at 133.33 and 266.67; the fractions are cut off, giving 133 and
    // 266, while the last line still falls exactly on the border.
    EXPECT_EQ(xs, (std::vector<double>{0, 133, 266, 400}));
    EXPECT_EQ(ys, (std::vector<double>{0, 100, 200, 300}));
    EXPECT_EQ(log.lines.front().opacity, 65536);

    l.vertical_divisions = 0;
    l.horizontal_divisions = -2;
    log.lines.clear();
    Pal::draw_layout_grid(l, 400, 300, log, &LogLine);
    // The two lines are the left and right borders from the count of 0; the negative count adds no
    // horizontal line at all.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].x0, 0.0);
    EXPECT_EQ(log.lines[1].x0, 400.0);
}

TEST_F(CompositionGridsTest, LayoutLinksCopyTheVerticalValuesAndTheRefreshPublishesBoth) {
    const Picture::LayoutGridSettings& l = c->layout_grid;
    Pal::set_enable_layout_div_sync(true);
    Pal::set_layout_grid_vertdiv(5 * 65536);
    EXPECT_EQ(l.vertical_divisions, 5);
    EXPECT_EQ(l.horizontal_divisions, 5);
    // Category 459 belongs to the horizontal divisions, so the linked value is also published for
    // their slider: 5 * 65536 is 327680.
    EXPECT_EQ(DispatchCache::instance()->getFixedValue(459), 327680);

    // 80 * 65536 / 100 is cut to 52428, and the added 1 gives 52429, the nearest control value to
    // 80 percent (52428.8).
    Pal::set_layout_grid_vert_size(80 * 65536 / 100 + 1);
    Pal::set_layout_grid_horz_size(32768);
    EXPECT_EQ(l.horizontal_size, 50.0);
    Pal::set_enable_layout_size_sync(true);
    // Turning the link on copies at once: the horizontal 50 set above is replaced by the vertical
    // size.
    EXPECT_EQ(l.horizontal_size, l.vertical_size);
    EXPECT_TRUE(bool(c->changes));

    // The refresh publishes the size link too.
    c->layout_grid.size_linked = false;
    Pal::update_layout_grid_controls(true);
    // Asked first, so that the false read next is known to be a published value and not a missing
    // one. The link was cleared directly in the settings, so the refresh is what published it.
    EXPECT_TRUE(DispatchCache::instance()->hasBoolValue(464));
    EXPECT_FALSE(DispatchCache::instance()->getBoolValue(464));
    EXPECT_EQ(DispatchCache::instance()->getFixedValue(465), 52429);

    Pal::GridBar::Instance().verticalColor.setValue(0x00FF00, nullptr);
    EXPECT_EQ(l.vertical_color, 0x00FF00u);
}

// Each slider's stuffing procedure hands the slider the control value its
// setter kept, and its change procedure publishes what the slider wrote there.
TEST_F(CompositionGridsTest, SliderProceduresShareTheControlValueTheSetterKept) {
    struct Case {
        const char* name;
        void (*set)(int);
        int fixed;
        short category;
    } const cases[] = {
        {"golden_grid_size", &Pal::set_golden_grid_size, 40 * 65536, 445},
        {"golden_grid_angle", &Pal::set_golden_grid_angle, 12345, 446},
        {"golden_grid_opacity", &Pal::set_golden_grid_opacity, 50 * 65536 / 100, 453},
        {"golden_grid_levels", &Pal::set_golden_grid_levels, 3 * 65536, 454},
        {"layout_grid_vertdiv", &Pal::set_layout_grid_vertdiv, 4 * 65536, 458},
        {"layout_grid_horzdiv", &Pal::set_layout_grid_horzdiv, 6 * 65536, 459},
        {"layout_grid_opacity", &Pal::set_layout_grid_opacity, 30 * 65536 / 100, 457},
        {"layout_grid_angle", &Pal::set_layout_grid_angle, 23456, 467},
        {"layout_grid_vert_size", &Pal::set_layout_grid_vert_size, 32768, 465},
        {"layout_grid_horz_size", &Pal::set_layout_grid_horz_size, 16384, 466},
    };
    const auto& procs = Zantiq::Orvella::Commands::ControlProcedures::instance();
    // Inside this loop c is the table row and hides the fixture's canvas of the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(c.fixed);
        // Procedures are found by name, the control's name plus a fixed suffix, so renaming either
        // part breaks the lookup.
        const auto stuffing =
            procs.find<Zantiq::Orvella::Commands::StuffingProc>(std::string(c.name) + "_stuffingproc");
        const auto change = procs.find<Zantiq::Orvella::Commands::ChangeProc>(std::string(c.name) + "_changeproc");
        ASSERT_NE(stuffing, nullptr);
        ASSERT_NE(change, nullptr);
        int32_t* value = stuffing(nullptr);
        ASSERT_NE(value, nullptr);
        // The raw control value must come back. For an opacity of 30 percent that is 19660,
        // whereas computing it again from the percentage would give 19660.8.
        EXPECT_EQ(*value, c.fixed);
        EXPECT_EQ(stuffing(nullptr), value) << "the same control value every time";
        *value = c.fixed + 1; // the slider moved
        change();
        // One more than the setter's value, so a value published earlier by the setter cannot
        // satisfy this check.
        EXPECT_EQ(DispatchCache::instance()->getFixedValue(c.category), c.fixed + 1);
    }
}

TEST_F(CompositionGridsTest, ToolsDragAShownGridAndResetHidesIt) {
    namespace T = Zantiq::Orvella::Transform;
    T::CGoldenTool golden;
    auto event = [&](int x, int y) {
        Zantiq::Orvella::Document::DocEvent e(w->GetEditArea(), {x, y}, true, 0);
        e.picturePoint = {x, y};
        return e;
    };
    // Hidden: no drag.
    golden.OnMouseDown(event(500, 200));
    golden.OnMouseMove(event(400, 200));
    EXPECT_EQ(c->golden_grid.location_h, 0.0);
    EXPECT_FALSE(golden.dragging());

    Pal::set_enable_golden_grid(true);
    // Showing the grid counts as a change, so the mark is cleared to let the drag prove its own.
    c->changes.setSilently(false);
    golden.OnMouseDown(event(500, 200));
    golden.OnMouseMove(event(400, 200));
    // The move is a fraction of the picture's width: (400 - 500) / 1000 is -0.1.
    EXPECT_NEAR(c->golden_grid.location_h, -0.1, 1e-12);
    EXPECT_NEAR(Pal::DivineProportionBar::Instance().location.getValue().x, -0.1, 1e-12);
    // A drag marks the document, although setting the location through its setter does not.
    EXPECT_TRUE(bool(c->changes));
    golden.OnMouseUp(event(400, 200));
    EXPECT_FALSE(golden.dragging());

    c->changes.setSilently(false);
    // Reset hides the grid and puts its location back to 0 without marking the document changed.
    golden.ResetTool();
    EXPECT_FALSE(c->golden_grid_enabled);
    EXPECT_EQ(c->golden_grid.location_h, 0.0);
    EXPECT_FALSE(bool(c->changes));

    // A picture without width or height moves nothing and divides by nothing.
    double h = 0.25, v = 0.5;
    // Both locations are passed by reference and must keep their values when the picture size is
    // 0, since the distance cannot be turned into a fraction.
    T::MoveGridLocation(h, v, 10, 10, 0, 0);
    EXPECT_EQ(h, 0.25);
    EXPECT_EQ(v, 0.5);
}

} // namespace
