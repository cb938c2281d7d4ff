// Blends between shapes: point insertion, start alignment, equalisation by
// arc length (and its end when a point cannot be inserted), colours, the
// legality walk and the series of shapes a blend makes.
#include "shapes/shape_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "polygon_fixture.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "shapes/shape_blend_script.h"
#include "support/session_text.h"
#include "utility/pixel.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_blend_cases {

using shape_tests::Records;
using Shapes::control_point;
// One in 16.16 fixed point. It serves both as one pixel in coordinates and as the full weight of a
// blend, so kOne / 2 means half a pixel or the halfway step depending on the argument it fills.
constexpr int32_t kOne = 0x10000;

// The empty callback leaves each record as the straight polygon sets it. The caller takes the
// shape over: a test either deletes it or links it into a document's list.
Picture::shape* Polygon(std::initializer_list<std::pair<double, double>> corners, bool closed = true) {
    return shape_tests::StraightPolygon(corners, closed, [](control_point&, int) {});
}

// Leaves out the closing record, so the result has exactly point_count entries. Dividing a 32-bit
// value by 65536 loses nothing in a double, which lets tests compare these pairs with exact
// equality.
std::vector<std::pair<double, double>> Points(Picture::shape* s) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < s->point_count; ++i)
        out.push_back({Records(s)[i].point.x / 65536.0, Records(s)[i].point.y / 65536.0});
    return out;
}

// Every shape made is checked whole: its closing record copies record 0.
void ExpectWhole(Picture::shape* s) {
    // ASSERT leaves only this helper, not the calling test. It stops the checks below from reading
    // records of an outline that has no points.
    ASSERT_GT(s->point_count, 0);
    const control_point* r = Records(s);
    EXPECT_EQ(r[s->point_count].point.x, r[0].point.x);
    EXPECT_EQ(r[s->point_count].point.y, r[0].point.y);
    // The block needs point_count + 1 records because the closing copy is not counted. A larger
    // block also passes, so spare room is allowed.
    EXPECT_GE(GetHandleSize(s->points), Size((s->point_count + 1) * sizeof(control_point)));
}

// Splits a cubic by repeated halving. Along x the first side has its four control values at 0, 0,
// 8, 8; the halves are 0, 4, 8, then 2 and 6, then 4. So the old record ends with its handle at 2,
// and the new one sits at 4 with wing 6 and handle 8.
TEST(ShapeBlendPoints, StraightSplitKeepsTheLineWithHandlesAtQuarters) {
    Picture::shape* s = Polygon({{0, 0}, {8, 0}, {8, 8}});
    ASSERT_TRUE(Shapes::add_blend_point(s, 0, kOne / 2));
    ASSERT_EQ(s->point_count, 4);
    const control_point* r = Records(s);
    EXPECT_EQ(r[1].point.x, 4 * kOne);
    EXPECT_EQ(r[1].point.y, 0);
    EXPECT_EQ(r[0].handle.x, 2 * kOne); // a quarter of the segment
    EXPECT_EQ(r[1].wing.x, 6 * kOne);   // three quarters
    EXPECT_EQ(r[1].handle.x, 8 * kOne);
    EXPECT_EQ(r[1].flags, Shapes::kPointSegmentCubic);
    ExpectWhole(s);
    // Refused: out of range index or parameter, the missing closing segment of an open path.
    Picture::shape* open = Polygon({{0, 0}, {8, 0}, {8, 8}}, false);
    EXPECT_FALSE(Shapes::add_blend_point(open, 2, kOne / 2));
    EXPECT_FALSE(Shapes::add_blend_point(open, 0, 0));
    EXPECT_FALSE(Shapes::add_blend_point(open, 0, kOne));
    EXPECT_FALSE(Shapes::add_blend_point(open, -1, kOne / 2));
    // A refused call must leave the outline as it was, so the count is still that of the three
    // corners.
    EXPECT_EQ(open->point_count, 3);
    delete s;
    delete open;
}

TEST(ShapeBlendPoints, CurvedSplitLiesOnTheCurve) {
    Picture::shape* s = Polygon({{0, 0}, {8, 0}, {8, 8}});
    control_point* r = Records(s);
    // Segment 0 is shaped by record 0 alone: its wing is the first control point and its handle
    // the second, with the next record's point as the end.
    r[0].wing = Utility::CFixedPoint2(0, -8 * kOne);
    r[0].handle = Utility::CFixedPoint2(8 * kOne, -8 * kOne);
    ASSERT_TRUE(Shapes::add_blend_point(s, 0, kOne / 2));
    // The records are fetched again because inserting one needs a larger block, and a handle's
    // block can move when it is resized. The earlier pointer must not be used after the split.
    r = Records(s);
    // The cubic (0,0) (0,-8) (8,-8) (8,0) at its middle is (4, -6).
    EXPECT_NEAR(r[1].point.x / 65536.0, 4.0, 1e-3);
    EXPECT_NEAR(r[1].point.y / 65536.0, -6.0, 1e-3);
    // The first half's wing is halfway from (0,0) to (0,-8), giving y -4. The second half's handle
    // is halfway from (8,-8) to (8,0), so its x stays at 8.
    EXPECT_NEAR(r[0].wing.y / 65536.0, -4.0, 1e-3);
    EXPECT_NEAR(r[1].handle.x / 65536.0, 8.0, 1e-3);
    delete s;
}

// y grows downward, so the lowest point is the one with the largest y. Alignment turns the records
// until that point is record 0, and adds a point only where the start falls inside a flat edge.
TEST(ShapeBlendAlign, ClosedOutlinesStartAtTheirLowestPoint) {
    // The corner lists stay valid for the whole loop because the cases array is initialised
    // directly as an aggregate, which extends the life of the lists' backing arrays to that of the
    // array.
    struct Case {
        const char* what;
        std::initializer_list<std::pair<double, double>> corners;
        std::pair<double, double> start;
        int16_t count;
    };
    const Case cases[] = {
        // The first point already lowest on a flat edge: the edge's middle.
        {"flat first edge", {{0, 10}, {10, 10}, {5, 0}}, {5, 10}, 4},
        // Top-left then top-right corner: bottom-right, no split.
        {"rectangle", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {10, 6}, 4},
        // The lowest point reached at the end of segment 1.
        {"vertex", {{0, 0}, {4, 9}, {8, 1}}, {4, 9}, 3},
    };
    for (const Case& c : cases) {
        Picture::shape* s = Polygon(c.corners);
        Shapes::orient_top(s);
        // Only the triangle gains a point: its flat edge from (0,10) to (10,10) is split at
        // (5,10), taking the count from 3 to 4. The other two start at an existing corner and keep
        // their counts.
        EXPECT_EQ(s->point_count, c.count) << c.what;
        EXPECT_EQ(Points(s).front(), c.start) << c.what;
        ExpectWhole(s);
        delete s;
    }
    // An open path has a real beginning and end, so turning its records would change the drawing.
    // It keeps (0,0) as its start although (4,9) is lower.
    Picture::shape* open = Polygon({{0, 0}, {4, 9}, {8, 1}}, false);
    Shapes::orient_top(open);
    EXPECT_EQ(Points(open).front(), std::make_pair(0.0, 0.0));
    delete open;
}

// The square has corners at 0, 0.25, 0.5 and 0.75 of its length and the lens has points at 0 and
// 0.5. The lens therefore gains points at 0.25 and 0.75, while the square needs none and stays at
// four.
TEST(ShapeBlendEqualize, MatchesPointsByArcLength) {
    Picture::shape* square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Two curves of equal length: a lens from (0,0) to (10,0) and back.
    Picture::shape* lens = Polygon({{0, 0}, {10, 0}});
    control_point* r = Records(lens);
    r[0].wing = Utility::CFixedPoint2(0, -5 * kOne), r[0].handle = Utility::CFixedPoint2(10 * kOne, -5 * kOne);
    r[1].wing = Utility::CFixedPoint2(10 * kOne, 5 * kOne), r[1].handle = Utility::CFixedPoint2(0, 5 * kOne);
    // The closing record was filled before the curves were set, so it has to be copied from record
    // 0 again.
    r[2] = r[0];
    EXPECT_TRUE(Shapes::equalize(square, lens));
    EXPECT_EQ(square->point_count, 4);
    EXPECT_EQ(lens->point_count, 4);
    ExpectWhole(lens);
    delete square;
    delete lens;
}

// The other outline's vertex at 0.575 of the length falls at 0.3 of the
// square's third side (0.5 to 0.75): the split parameter is
// trunc(65536 * 0.3 + 0.5) = 19661, and the new point lies 10 pixels times
// 19661 / 65536 along that side from (10, 10) toward (0, 10).
TEST(ShapeBlendEqualize, TheSplitParameterIsRoundedFromAHalf) {
    Picture::shape* square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Picture::shape* notched = Polygon({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {0, 10}});
    EXPECT_TRUE(Shapes::equalize(square, notched));
    ASSERT_EQ(square->point_count, 5);
    // The notched outline already has a point at each of the square's corner positions, so
    // insertion happens on one side only.
    EXPECT_EQ(notched->point_count, 5);
    // Exact equality is what tests the rounding. 65536 * 0.3 is 19660.8; cutting it off without
    // the added half would give 19660 and put the point 10 units of 1/65536 pixel away from this
    // value.
    EXPECT_EQ(Records(square)[3].point.x, 10 * kOne - 196610); // 655360 * 19661 / 65536
    EXPECT_EQ(Records(square)[3].point.y, 10 * kOne);
    ExpectWhole(square);
    delete square;
    delete notched;
}

TEST(ShapeBlendEqualize, AFailedInsertionEndsThePairWithBothUsable) {
    // A full outline (no room for one point more) whose first side is nearly
    // all its length, against a square that needs a point there.
    constexpr int kFull = INT16_MAX;
    // Built by hand as one block of the final size, since reaching this count by insertion would
    // mean tens of thousands of splits.
    auto* full = new Picture::shape;
    full->point_count = kFull;
    full->points = NewHandleClear(Size((kFull + 1) * sizeof(control_point)));
    control_point* r = Records(full);
    for (int i = 0; i < kFull; ++i) {
        // The first side is about 1000 pixels long, the tiny steps after it add about 33, and the
        // closing side about 1033. The square's corner at a quarter of the length, near 516, thus
        // falls inside the first side and calls for a point that cannot be added.
        const double x = i == 0 ? 0 : 1000 + i * 1e-3;
        r[i].point = Utility::CFixedPoint2(int32_t(x * kOne), i == 0 ? 0 : kOne);
        r[i].flags = Shapes::kPointSegmentCubic;
    }
    // This needs a second pass because each handle is the next record's point, which must already
    // be set. The last record wraps to record 0, as the outline is closed.
    for (int i = 0; i < kFull; ++i) {
        r[i].wing = r[i].point;
        r[i].handle = r[i + 1 < kFull ? i + 1 : 0].point;
    }
    r[kFull] = r[0];
    Picture::shape* square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FALSE(Shapes::equalize(full, square));
    EXPECT_EQ(full->point_count, kFull);
    ExpectWhole(full);
    // The square may have gained points before the failure, so its count is not fixed here; it
    // only has to be whole.
    ExpectWhole(square);
    // Blending the unequal pair pairs only the points both have.
    Picture::shape* step = Shapes::copyshape(square);
    // The first shape is both the start of the blend and the place the result is written, which is
    // why a copy is passed. Its count is the smaller one, so the extra records of the full outline
    // have no partner and are not used.
    Shapes::tween_cruisers(step, full, kOne / 2, kOne / 2, 1);
    EXPECT_EQ(step->point_count, square->point_count);
    ExpectWhole(step);
    delete full;
    delete square;
    delete step;
}

// The start's three points pair by index with the first three of the end's five, and the result
// replaces the start. At half weight (10,0) and (20,20) give (15,10), and (10,10) and (20,40) give
// (15,25).
TEST(ShapeBlendInterpolate, FewerStartPointsPairOnlyWhatExists) {
    Picture::shape* start = Polygon({{0, 0}, {10, 0}, {10, 10}});
    Picture::shape* end = Polygon({{0, 20}, {20, 20}, {20, 40}, {0, 40}, {-5, 30}});
    start->stroke_width = 0;
    end->stroke_width = 4 * kOne;
    start->fill_opacity = 0;
    // Opacity is held in a signed 16-bit field but read as unsigned, so -1 stands for 65535, fully
    // opaque. Half of that is 32767.5, cut to 32767 below; a signed reading would end near zero.
    end->fill_opacity = int16_t(-1);
    Shapes::tween_cruisers(start, end, kOne / 2, kOne / 2, 1);
    EXPECT_EQ(start->point_count, 3);
    EXPECT_EQ(Points(start), (std::vector<std::pair<double, double>>{{0, 10}, {15, 10}, {15, 25}}));
    EXPECT_EQ(start->stroke_width, 2 * kOne);
    EXPECT_EQ(uint16_t(start->fill_opacity), 32767);
    ExpectWhole(start);
    delete start;
    delete end;
}

TEST(ShapeBlendColour, StepsThroughRgbAndRoundTheHueCircle) {
    // The last argument picks the colour space: 1 mixes red, green and blue, 2 goes round the hue
    // circle upward and 3 downward. Halves round up here: 255 / 2 is 127.5 and becomes 0x80.
    EXPECT_EQ(Shapes::tween_color(0x000000, 0xFF8040, kOne / 2, 1), 0x804020u);
    EXPECT_EQ(Shapes::tween_color(0x123456, 0x654321, 0, 1), 0x123456u);
    EXPECT_EQ(Shapes::tween_color(0x123456, 0x654321, kOne, 1), 0x654321u);
    // A space outside 1 to 3 gives 0, which is also the value of black, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(Shapes::tween_color(0x123456, 0x654321, kOne / 2, 7), 0u);
    // Hue 200 to hue 10 rising passes 255 and 0; 10 to 200 falling passes 0.
    const uint32_t h200 = Utility::hsv2rgb(200u << 24 | 255u << 16 | 128u << 8);
    const uint32_t h10 = Utility::hsv2rgb(10u << 24 | 255u << 16 | 128u << 8);
    // The hues are read back from the colours instead of taken as 200 and 10, because passing
    // through 8-bit RGB can shift them slightly.
    const uint32_t hue200 = Utility::rgb2hsv(h200) >> 24, hue10 = Utility::rgb2hsv(h10) >> 24;
    const uint32_t up = Utility::rgb2hsv(Shapes::tween_color(h200, h10, kOne / 2, 2)) >> 24;
    const uint32_t down = Utility::rgb2hsv(Shapes::tween_color(h10, h200, kOne / 2, 3)) >> 24;
    // With hues 200 and 10 the way up is 10 + 256 - 200 = 66 steps, so the middle is 233. Going
    // down from 10 reaches the same 233. A plain mean without the wrap would be 105. The tolerance
    // of 2 covers the rounding between RGB and hue.
    EXPECT_NEAR(double(up), double((hue200 + (hue10 + 256 - hue200) / 2) & 0xFF), 2.0);
    EXPECT_NEAR(double(down), double((hue10 + 256 - (hue10 + 256 - hue200) / 2) & 0xFF), 2.0);
    EXPECT_GT(up, hue200);
}

// Two colours of one hue keep it whichever way round the circle the blend is
// asked to go: only a larger or smaller end hue is taken round.
TEST(ShapeBlendColour, TwoColoursOfOneHueKeepItInBothDirections) {
    const uint32_t pairs[][2] = {{0xFF0000, 0x800000}, {0x00C000, 0x40FF40}, {0x2040C0, 0x102060}};
    for (const auto& pair : pairs) {
        const uint32_t hue = Utility::rgb2hsv(pair[0]) >> 24;
        // The case depends on both colours having the same hue byte. If a pair differed, a turn
        // round the circle would be proper and the check below would mean nothing.
        ASSERT_EQ(Utility::rgb2hsv(pair[1]) >> 24, hue) << std::hex << pair[1];
        for (int16_t space : {int16_t(2), int16_t(3)})
            for (int32_t w : {kOne / 4, kOne / 2, 3 * kOne / 4}) {
                const uint32_t mixed = Shapes::tween_color(pair[0], pair[1], w, space);
                // Taking equal hues a full turn round would add 128 at half weight. The comparison
                // does not wrap, so for red, whose hue is 0, a result of 255 fails as well.
                EXPECT_NEAR(double(Utility::rgb2hsv(mixed) >> 24), double(hue), 1.0)
                    << std::hex << pair[0] << " to " << pair[1] << std::dec << " space " << space << " weight " << w;
            }
    }
}

// Gives each test a fresh canvas set as the main buffer, and keeps changes to the shared blend
// settings from reaching other tests. Items made through the helpers are linked into the document
// and are not deleted by the tests.
class ShapeBlendDocument : public ::testing::Test {
protected:
    void SetUp() override {
        document = new Picture::canvas(false);
        Picture::canvas::SetCanvasMainBuffer(document);
        // The settings are one shared object returned by reference, so a copy is kept here and
        // written back in TearDown.
        saved = Shapes::current_blend_settings();
    }
    void TearDown() override {
        Shapes::current_blend_settings() = saved;
        // The main buffer is cleared first, so that it does not name a canvas that is already
        // disposed of.
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        document->dispose_undo_redo();
        document->Dispose();
    }
    // Appends at the end, so the order of calls is the order in the document. The canvas is itself
    // a group, and in_group is set only for items whose parent is something other than the canvas.
    template <class T> T* Add(Picture::cruiser_group* parent, T* item, bool selected) {
        item->selected = selected;
        item->in_group = parent != document;
        append_cruiser(&parent->children, item);
        return item;
    }
    Picture::shape* Square(double at, bool selected, Picture::cruiser_group* parent = nullptr) {
        Picture::shape* s = Polygon({{at, at}, {at + 10, at}, {at + 10, at + 10}, {at, at + 10}});
        // The kind is set by hand because code walking a document's children tells shapes from
        // groups by it.
        s->kind = Picture::kCruiserShape;
        return Add(parent ? parent : document, s, selected);
    }
    Picture::cruiser_group* Group(bool selected, bool open) {
        auto* g = new Picture::cruiser_group;
        g->kind = Picture::kCruiserGroup;
        g->is_open = open;
        return Add(document, g, selected);
    }
    Picture::canvas* document = nullptr;
    Shapes::blend_settings saved;
};

// The result is 0 when a blend is allowed, 1 when fewer than two items are selected or there is no
// document, and 2 when the selected items do not match. The steps build on one another, so each
// change must be undone or accounted for before the next check.
TEST_F(ShapeBlendDocument, LegalityNeedsTwoAlikeItemsAtOneDepth) {
    EXPECT_EQ(Shapes::tween_legal(nullptr), 1);
    Square(0, true);
    EXPECT_EQ(Shapes::tween_legal(document), 1);
    Picture::shape* open = Square(20, true);
    open->flags |= Shapes::kShapePathOpen;
    EXPECT_EQ(Shapes::tween_legal(document), 2);
    open->flags &= ~Shapes::kShapePathOpen;
    EXPECT_EQ(Shapes::tween_legal(document), 0);
    Picture::shape* holed = Square(40, true);
    // A selected shape with a member of its own does not match plain shapes, even though the other
    // two still match each other.
    append_cruiser(&holed->children, Polygon({{42, 42}, {44, 42}, {44, 44}}));
    EXPECT_EQ(Shapes::tween_legal(document), 2);
    // Deselecting the holed square leaves the two plain ones, a legal pair, so the refusal that
    // follows comes from the square inside the group.
    holed->selected = false;
    Picture::cruiser_group* g = Group(false, true);
    Square(60, true, g);
    EXPECT_EQ(Shapes::tween_legal(document), 2); // one inside an open group
    g->selected = true;
    EXPECT_EQ(Shapes::tween_legal(document), 2); // a shape and a group
}

TEST_F(ShapeBlendDocument, OneStepSitsHalfwayAndStepsFollowTheRamp) {
    Picture::shape* a = Square(0, true);
    Picture::shape* b = Square(100, true);
    b->flags |= Picture::kCruiserHasStroke;
    b->stroke_width = 4 * kOne;
    b->stroke_color = 0x00FF00;
    a->stroke_color = 0x123456;
    a->stroke_width = 3;
    Shapes::blend_settings& set = Shapes::current_blend_settings();
    set = Shapes::blend_settings{};
    set.count = 1;
    // The blend runs from b to a, against their order in the document, so the end item is the
    // earlier one.
    Picture::cruiser_group* g = Shapes::tween(b, a, document);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(countqueue(&g->children), 1);
    auto* mid = static_cast<Picture::shape*>(Picture::cruiser::FromLink(g->children.next));
    // Both start at their bottom-right corner once aligned.
    EXPECT_EQ(Points(mid).front(), std::make_pair(60.0, 60.0));
    // a has no stroke, so its stored width of 3 units does not count and it enters the blend as
    // width zero: half of 4 pixels is exactly 2. Using the stored 3 would miss this exact value.
    EXPECT_EQ(mid->stroke_width, 2 * kOne);
    EXPECT_EQ(b->flags & Picture::kCruiserHasStroke, uint32_t(Picture::kCruiserHasStroke)); // the originals keep their attributes
    EXPECT_EQ(a->flags & Picture::kCruiserHasStroke, 0u);

    // Perspective 2: the steps of 3 at u = log2(1 + k/4), no arc length.
    set.count = 3;
    set.slope_factor = 2.0;
    // With arc length off, the outlines keep their own first corners. The x values below therefore
    // run from 100 to 0, not from 110 to 10 as the aligned corners above would.
    set.arc_length = false;
    Picture::cruiser_group* p = Shapes::tween(b, a, document);
    ASSERT_NE(p, nullptr);
    std::vector<double> xs;
    // The list is circular and its header is a member of the group, so the walk ends on returning
    // to the header. The header itself is not an item and must not be converted.
    for (Utility::queue* q = p->children.next; q != &p->children; q = q->next)
        xs.push_back(Points(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q))).front().first);
    ASSERT_EQ(xs.size(), 3u);
    const double expect[] = {0.3219, 0.5850, 0.8074};
    // For the first step log2(1.25) is 0.3219, giving x = 67.81; the others are near 41.50 and
    // 19.26. The steps are thus wider near the start.
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(xs[k], 100.0 - 100.0 * expect[k], 0.01) << k;
    EXPECT_EQ(p->link.next, &a->link); // ahead of the end item
    // Blended without copies, the end shape lent a stroke gets all of it back.
    EXPECT_EQ(a->flags & Picture::kCruiserHasStroke, 0u);
    EXPECT_EQ(a->stroke_color, 0x123456u);
    EXPECT_EQ(a->stroke_width, 3);
}

// Step k of n takes the colours and opacities at weight
// trunc(65536 * k / (n + 1) + 0.5), whatever ramp the outlines follow: with
// two steps 21845 and 43691. Red 255 * w / 65536 rounded gives 85 and 170;
// the opacity, 65535 * w / 65536 truncated, 21844 and 43690.
TEST_F(ShapeBlendDocument, StepColoursAndOpacitiesAdvanceEvenlyWithTheirIndex) {
    Picture::shape* a = Square(0, true);
    Picture::shape* b = Square(100, true);
    a->flags |= Picture::kCruiserHasFill;
    b->flags |= Picture::kCruiserHasFill;
    a->fill_color = 0x000000;
    b->fill_color = 0xFF0000;
    a->fill_opacity = 0;
    b->fill_opacity = int16_t(-1);
    Shapes::blend_settings& set = Shapes::current_blend_settings();
    set = Shapes::blend_settings{};
    set.count = 2;
    // A ramp other than the default is needed here: if colours followed the outlines' ramp, the
    // even values below would not come out.
    set.ramp_kind = 2; // the outlines bunch toward the start
    Picture::cruiser_group* g = Shapes::tween(a, b, document);
    ASSERT_NE(g, nullptr);
    std::vector<Picture::shape*> steps;
    for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
        steps.push_back(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)));
    ASSERT_EQ(steps.size(), 2u);
    // 0x55 is 85 and 0xAA is 170, one third and two thirds of 255.
    EXPECT_EQ(steps[0]->fill_color, 0x550000u);
    EXPECT_EQ(steps[1]->fill_color, 0xAA0000u);
    // 65535 * 21845 / 65536 is 21844.67, so rounding in place of truncation would give 21845 and
    // fail.
    EXPECT_EQ(uint16_t(steps[0]->fill_opacity), 21844);
    EXPECT_EQ(uint16_t(steps[1]->fill_opacity), 43690);
}

TEST_F(ShapeBlendDocument, ThreeItemsGiveTwoSelectedGroupsAndTheSameEveryRun) {
    // Captures the document member through the fixture, so the second call fills the new canvas.
    // The checks inside are EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    auto run = [&] {
        Square(0, true);
        Square(50, true);
        Square(100, true);
        Shapes::current_blend_settings() = Shapes::blend_settings{};
        EXPECT_TRUE(Shapes::tweenproc(document));
        std::vector<int32_t> coords;
        int groups = 0;
        for (Utility::queue* q = document->children.next; q != &document->children; q = q->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(q);
            if (item->kind != Picture::kCruiserGroup) continue;
            ++groups;
            EXPECT_TRUE(item->selected);
            // Ten is the default count, restored at the start of each run.
            EXPECT_EQ(countqueue(&static_cast<Picture::cruiser_group*>(item)->children), 10);
            Utility::queue* members = &static_cast<Picture::cruiser_group*>(item)->children;
            for (Utility::queue* r = members->next; r != members; r = r->next)
                for (auto p : Points(static_cast<Picture::shape*>(Picture::cruiser::FromLink(r))))
                    coords.push_back(int32_t(p.first * 65536)), coords.push_back(int32_t(p.second * 65536));
        }
        EXPECT_EQ(groups, 2);
        return coords;
    };
    const std::vector<int32_t> first = run();
    // TearDown runs once per test, so the first canvas is disposed of here by hand; the
    // replacement is left for TearDown. A fresh document makes sure the second run starts from the
    // same state.
    document->dispose_undo_redo();
    document->Dispose();
    document = new Picture::canvas(false);
    Picture::canvas::SetCanvasMainBuffer(document);
    // The coordinates are compared as whole 16.16 units, without tolerance, so even a difference
    // in the last bit between runs fails.
    EXPECT_EQ(run(), first);
}

} // namespace shape_blend_cases

namespace shape_blend_script_cases {

// Each script text must begin with these lines, so they are put before both the typed values and
// the printed line.
constexpr const char* kHead = "is_orvella_3\nscript_version_number version 15\n";

TEST(ShapeBlendScript, LinesAreRangeCheckedAndReadBackToTheSameTokens) {
    reset_session_channels();
    script_sessions().session_storage_type = 0;
    ASSERT_TRUE(initialize_scripts());
    Shapes::attach_blend_script();
    // The accepted rows touch the limits, such as count 1 and 100, and the refused ones step just
    // past them, such as 0 and 101. The last three rows are refused for a missing field, an extra
    // word and a value that is not a number.
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"perspective 1 count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1",
         "blend perspective  1.00000 count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1\n"},
        {"perspective 1.5 count 100 ramp_kind 4 color_space 3 arc_length 0 align_starts 0",
         "blend perspective  1.50000 count 100 ramp_kind 4 color_space 3 arc_length 0 align_starts 0\n"},
        {"perspective 0.01 count 1 ramp_kind 2 color_space 2 arc_length 1 align_starts 0",
         "blend perspective  0.01000 count 1 ramp_kind 2 color_space 2 arc_length 1 align_starts 0\n"},
        {"perspective 0 count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1", ""},
        {"perspective 1 count 101 ramp_kind 1 color_space 1 arc_length 1 align_starts 1", ""},
        {"perspective 1 count 0 ramp_kind 1 color_space 1 arc_length 1 align_starts 1", ""},
        {"perspective 1 count 10 ramp_kind 5 color_space 1 arc_length 1 align_starts 1", ""},
        {"perspective 1 count 10 ramp_kind 1 color_space 4 arc_length 1 align_starts 1", ""},
        {"perspective 1 count 10 ramp_kind 1 color_space 1 arc_length 2 align_starts 1", ""},
        {"perspective 1 count 10 ramp_kind 1 color_space 1 align_starts 1", ""},
        {"perspective 1 count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1 more", ""},
        {"perspective x count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string(kHead) + "blend " + k.values + "\n", &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed == 0) {
            // A refused line must leave no partial token behind, so the session turned back into
            // text does not mention it.
            EXPECT_EQ(text.find("blend"), std::string::npos) << text;
            continue;
        }
        EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        // The printed line reads back to the same bytes.
        bool again = false;
        EXPECT_EQ(orvella_test::session_from_text(std::string(kHead) + k.printed, &again), bytes);
        EXPECT_TRUE(again);
    }
    // The recorded token: header (209, 0, length 22), then the values.
    orvella_test::RecordingChannel channel;
    // The recording channel already exists at this point, so the token written by rec_blend lands
    // in it. The settings are reset because the lines read above may have changed them.
    Shapes::current_blend_settings() = Shapes::blend_settings{};
    Shapes::rec_blend();
    const std::vector<unsigned char> bytes = channel.bytes();
    // Numbers are stored high byte first: 209 in two bytes, 0 in two, and the length in four.
    const unsigned char head[] = {0, 209, 0, 0, 0, 0, 0, 22};
    // The token is searched for because other bytes may come before it in the channel.
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, bytes.end());
    // The length of 22 includes the 8-byte header, so this many bytes from the match make up the
    // whole token.
    ASSERT_GE(bytes.end() - at, 22);
    // The count follows the header and four bytes of the perspective, so its high byte is at 12
    // and its low byte at 13.
    EXPECT_EQ(at[12], 0);
    EXPECT_EQ(at[13], 10); // count
    const std::string printed = orvella_test::session_to_text(std::vector<unsigned char>(at, at + 22));
    EXPECT_NE(printed.find("blend perspective  1.00000 count 10 ramp_kind 1 color_space 1 arc_length 1 "
                                  "align_starts 1\n"),
              std::string::npos)
        << printed;
}

} // namespace shape_blend_script_cases
