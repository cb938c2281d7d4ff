// Making shapes: the default shape, empty shapes and point arrays, rectangle
// and oval paths, numbered names, the CreateShape operation with its undo
// step and script line, and the "make_shape" line parsed, written, listed
// and played back.
#include "../layerops/layer_script_fixture.h"

#include <cstring>

#include "layerops/panel_mirroring.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_create.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_walk.h"
#include "tools/shape_tool.h"
#include "support/alert_recorder.h"
#include "platform/classic/memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_create_cases {

namespace Layers = Zantiq::Orvella::Layers;
using Shapes::control_point;

// Coordinates and widths are 16.16 fixed point, so 3 * kOne is 3.0 and 2 * kOne + kOne / 2
// (0x28000) is 2.5.
constexpr int32_t kOne = 0x10000;

// Copies count + 1 records, because a closing record follows the counted anchors: four anchors
// give five entries, and a shape with no anchors still gives one. The result is a copy, so a test
// can undo or dispose of the shape and still compare against it. A shape without an array gives an
// empty vector.
std::vector<control_point> Points(Picture::shape* s) {
    int count = 0;
    control_point* p = Shapes::shape_points(s, count);
    if (p == nullptr) return {};
    return std::vector<control_point>(p, p + count + 1);
}

// Sharing a name with the namespace alias is harmless: lookup before `::` ignores functions, so
// `Shapes::make_shape` finds the namespace while `Shapes(c)` calls this. The cast drops children
// that are plain layers, and what remains keeps the order of the canvas's list.
std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    // The list is a ring whose head sits in the canvas itself. The walk ends on returning to that
    // head, which must not go through FromLink since it belongs to no layer. An empty ring points
    // at itself and the body is skipped.
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

// The services these tests touch are process-wide slots, so whatever SetUp puts in place has to be
// taken out before the next test. TearDown clears the slots first and runs the base class's part
// last, the reverse of SetUp.
class ShapeCreateTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        // The slot receives the address of a member of this fixture. TearDown must clear it while
        // the fixture still exists, or the slot would be left pointing at a destroyed presenter.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        attach_script_handler("proc_make_shape", nullptr);
        LayerTokens::TearDown();
    }
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
};

TEST_F(ShapeCreateTest, TheDefaultShapeStartsClosedFilledAndRound) {
    // The defaults are one shared object that other tests write to, so they are rebuilt here
    // before their starting values are checked.
    Shapes::init_shape_defaults();
    const Picture::shape& d = Shapes::shape_defaults();
    EXPECT_EQ(d.kind, Picture::kCruiserShape);
    EXPECT_EQ(d.depth, 1);
    EXPECT_FALSE(d.selected);
    // The bits, as the cases further down use them: 0x1 open path, 0x2 fill, 0x4 stroke, 0x8
    // even-odd winding. A value of 2 is therefore fill alone.
    EXPECT_EQ(d.flags, 2u) << "closed, fill on, stroke off, non-zero winding";
    EXPECT_EQ(d.shape_kind, 100);
    EXPECT_EQ(d.cap_join, 0x11);
    EXPECT_EQ(d.stroke_width, 3 * kOne);
    EXPECT_EQ(d.shape_value, 7 * kOne) << "miter limit";
    EXPECT_EQ(d.shape_short, 1) << "flatness";
    // The cast keeps the comparison unsigned: if the 16-bit field is signed, 0xFFFF reads back as
    // -1 and would not equal the literal.
    EXPECT_EQ(uint16_t(d.fill_opacity), 0xFFFF);
    EXPECT_EQ(uint16_t(d.stroke_opacity), 0xFFFF);
    EXPECT_EQ(d.point_count, 0);
    EXPECT_EQ(d.points, nullptr);

    // Stored preferences change it; a new shape copies them.
    Shapes::apply_shape_default_values({0x6, 0x112233, 0x445566, 0x7000, 0x5000, 4 * kOne, 9 * kOne, 2, 0x22});
    Picture::canvas* c = Shown(40, 40);
    const Rect r{1, 1, 5, 5};
    // Passing -1 means the caller brings no flags, so the stored 0x6 (fill and stroke) should
    // arrive unchanged. The 4 is the number of anchors.
    Picture::shape* s = Shapes::make_shape(c, &r, Shapes::kShapeRectangle, 4, -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0x6u);
    EXPECT_EQ(s->fill_color, 0x112233u);
    EXPECT_EQ(s->stroke_color, 0x445566u);
    EXPECT_EQ(s->fill_opacity, 0x7000);
    EXPECT_EQ(s->stroke_opacity, 0x5000);
    // In the initializer above, the miter limit comes before the stroke width. Their different
    // values, 4 and 9, make a swap of the two show up here.
    EXPECT_EQ(s->shape_value, 4 * kOne);
    EXPECT_EQ(s->stroke_width, 9 * kOne);
    EXPECT_EQ(s->shape_short, 2);
    EXPECT_EQ(s->cap_join, 0x22);
    EXPECT_EQ(s->shape_kind, Shapes::kShapeRectangle);
    s->Dispose();
    // Puts the shared defaults back, so that the altered colours and widths do not reach later
    // tests.
    Shapes::init_shape_defaults();
    EXPECT_EQ(Shapes::shape_defaults().cap_join, 0x11) << "made afresh";
}

TEST_F(ShapeCreateTest, PointArraysAreAllocatedOrLeftEmpty) {
    // Zero anchors is a valid request and still allocates the closing record. A negative count is
    // refused, and so is 40000, which does not fit the 16-bit point_count (at most 32767). A
    // refusal returns -1 and leaves the shape with a count of 0 and no array.
    const struct {
        int n;
        int result;
        int16_t count;
        bool points;
    } cases[] = {{3, 0, 3, true}, {0, 0, 0, true}, {-1, -1, 0, false}, {40000, -1, 0, false}};
    for (const auto& each : cases) {
        Picture::shape* s = Shapes::allocate_shape(Shapes::kShapeOval);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->shape_kind, 0) << "the kind is the caller's to set";
        EXPECT_EQ(Shapes::allocate_shape_points(s, each.n), each.result) << each.n;
        EXPECT_EQ(s->point_count, each.count) << each.n;
        EXPECT_EQ(s->points != nullptr, each.points) << each.n;
        // One record takes 40 bytes and there is one more than asked for: 3 anchors need 160
        // bytes, 0 anchors need 40. The guard skips the refused cases, which have no handle to
        // measure.
        if (s->points) EXPECT_EQ(GetHandleSize(s->points), Size((each.n + 1) * 40)) << each.n;
        s->Dispose();
    }
}

TEST_F(ShapeCreateTest, RectanglesAndOvalsGetTheirPathsFromTheRectangle) {
    Picture::canvas* c = Shown(64, 64);
    const Rect r{10, 20, 30, 50}; // top, left, bottom, right
    Picture::shape* rect = Shapes::make_shape(c, &r, Shapes::kShapeRectangle, 4, -1);
    ASSERT_NE(rect, nullptr);
    const std::vector<control_point> p = Points(rect);
    ASSERT_EQ(p.size(), 5u);
    // The path starts at the top left and runs down the left side, along the bottom, up the right
    // side and back along the top. nx and ny are the corner that follows, where the record's
    // handle is expected. With the wing on its own corner and the handle on the next one, both
    // control points of a side lie at its ends, which makes it straight.
    const struct {
        int x, y, nx, ny;
    } corners[] = {{20, 10, 20, 30}, {20, 30, 50, 30}, {50, 30, 50, 10}, {50, 10, 20, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].flags, 0x110000u) << i;
        EXPECT_EQ(p[i].point.x, corners[i].x * kOne) << i;
        EXPECT_EQ(p[i].point.y, corners[i].y * kOne) << i;
        EXPECT_EQ(p[i].wing.x, p[i].point.x) << "straight sides: the wing sits on its anchor";
        EXPECT_EQ(p[i].wing.y, p[i].point.y) << i;
        EXPECT_EQ(p[i].handle.x, corners[i].nx * kOne) << i;
        EXPECT_EQ(p[i].handle.y, corners[i].ny * kOne) << i;
    }
    // Comparing the raw bytes covers the flags and all coordinates at once, so the fifth record
    // must be an exact duplicate of the first.
    EXPECT_EQ(std::memcmp(&p[4], &p[0], sizeof p[0]), 0) << "the closing record copies record 0";
    rect->Dispose();

    // An oval from left 1 to right 4 has its top and bottom anchors at 2.5;
    // each side handle sums two products truncated on their own.
    const Rect o{0, 1, 8, 4};
    Picture::shape* oval = Shapes::make_shape(c, &o, Shapes::kShapeOval, 4, -1);
    ASSERT_NE(oval, nullptr);
    const std::vector<control_point> q = Points(oval);
    ASSERT_EQ(q.size(), 5u);
    // Places a control point between the middle m and the edge e. The weights 29374 and 36162 add
    // up to 65536, so the point lies about 0.552 of the way to the edge, the usual cubic
    // approximation of a quarter ellipse. For m = 2.5 and e = 1 the terms are 73435 and 36162,
    // together 109597, or about 1.672. Truncating the sum instead of the two terms could differ by
    // one unit, and the comparisons below are exact.
    const auto h = [](int32_t m, int32_t e) {
        return int32_t(double(m) * 29374 / 65536) + int32_t(double(e) * 36162 / 65536);
    };
    const int32_t cx = 2 * kOne + kOne / 2, cy = 4 * kOne, l = kOne, rt = 4 * kOne, t = 0, b = 8 * kOne;
    // The anchors run bottom, right, top, left, the same direction as the rectangle's corners. A
    // record's wing and handle are the two control points of the segment that leaves its anchor:
    // for the bottom anchor, the wing lies along the bottom edge towards the right, and the handle
    // lies on the right edge below the right anchor.
    const struct {
        int32_t x, y, wx, wy, hx, hy;
    } anchors[] = {{cx, b, h(cx, rt), b, rt, h(cy, b)},
                   {rt, cy, rt, h(cy, t), h(cx, rt), t},
                   {cx, t, h(cx, l), t, l, h(cy, t)},
                   {l, cy, l, h(cy, b), h(cx, l), b}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].flags, 0x10000u) << i;
        EXPECT_EQ(q[i].point.x, anchors[i].x) << i;
        EXPECT_EQ(q[i].point.y, anchors[i].y) << i;
        EXPECT_EQ(q[i].wing.x, anchors[i].wx) << i;
        EXPECT_EQ(q[i].wing.y, anchors[i].wy) << i;
        EXPECT_EQ(q[i].handle.x, anchors[i].hx) << i;
        EXPECT_EQ(q[i].handle.y, anchors[i].hy) << i;
    }
    EXPECT_EQ(std::memcmp(&q[4], &q[0], sizeof q[0]), 0);
    oval->Dispose();

    // Without a rectangle every coordinate is 0.
    Picture::shape* none = Shapes::make_shape(c, nullptr, Shapes::kShapeOval, 4, -1);
    ASSERT_NE(none, nullptr);
    for (const control_point& each : Points(none)) {
        // OR-ing the six coordinates gives 0 only when all of them are 0. The loop takes in the
        // closing record as well, since Points returns it.
        EXPECT_EQ(each.point.x | each.point.y | each.wing.x | each.wing.y | each.handle.x | each.handle.y, 0);
    }
    none->Dispose();
}

TEST_F(ShapeCreateTest, NamesCountEveryKindOnTheirOwnCanvas) {
    Picture::canvas* c = Shown(16, 16);
    // One counter serves all kinds, so the rectangle made after the oval is number 2, not
    // "Rectangle 1". Kinds other than oval and rectangle share the word "Shape". The order of the
    // rows matters, because the expected numbers build on one another.
    const struct {
        int16_t kind;
        const char* name;
    } cases[] = {{Shapes::kShapeOval, "Oval 1"},      {Shapes::kShapeRectangle, "Rectangle 2"},
                 {Shapes::kShapePath, "Shape 3"},     {Shapes::kShapeKind103, "Shape 4"},
                 {Shapes::kShapeFromText, "Shape 5"}};
    for (const auto& each : cases) {
        Picture::shape* s = Shapes::make_shape(c, nullptr, each.kind, each.kind == Shapes::kShapePath ? 2 : 4, -1);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name.GetUTF8(), each.name);
        s->Dispose();
    }
    // The shapes were disposed of as the loop went along, yet the count stands at 5: a number once
    // given out is not used again.
    EXPECT_EQ(c->shape_counter, 5);
    Picture::canvas* other = Shown(16, 16);
    Picture::shape* first = Shapes::make_shape(other, nullptr, Shapes::kShapeRectangle, 4, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name.GetUTF8(), "Rectangle 1") << "each canvas counts its own";
    first->Dispose();
}

TEST_F(ShapeCreateTest, ACallersFlagsReplaceTheDefaultsButNeverClearFillStrokeOrWinding) {
    Picture::canvas* c = Shown(16, 16);
    // A reference to the shared defaults, not a copy, so the flags written in the loop are what
    // the next make_shape reads. They are reset at the end of the test.
    Picture::shape& d = Shapes::shape_defaults();
    // Flags other than -1 are taken as given, and the default's fill, stroke and winding bits
    // (0x2, 0x4, 0x8) are added to them. Given 0x1 with a default of 0x2 yields 0x3, and given 0
    // with a default of 0xC yields 0xC. A caller can switch these bits on but cannot switch off
    // what the default has set.
    const struct {
        uint32_t defaults;
        int32_t given;
        uint32_t expected;
    } cases[] = {
        {0x2, -1, 0x2},        // kept
        {0x2, 0x1, 0x3},       // open path, the default's fill added
        {0x4 | 0x8, 0x0, 0xC}, // stroke and even-odd added
        {0x0, 0x40, 0x40},     // nothing to add
    };
    for (const auto& each : cases) {
        d.flags = each.defaults;
        Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapeRectangle, 4, each.given);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->flags, each.expected) << each.given;
        s->Dispose();
    }
    Shapes::init_shape_defaults();
}

TEST_F(ShapeCreateTest, CreateShapePutsTheShapeOnTopInOneUndoStepWithItsLine) {
    // The current colour, as the program's colours give it.
    struct CurrentColour : Shapes::IShapeAttributesHost {
        // Setting the host returns the one it replaces, which the destructor puts back. An
        // assertion that leaves the test early therefore still restores it, and no pointer to this
        // local object stays behind.
        CurrentColour() : was(Shapes::ShapeAttributesHost::set(this)) {}
        ~CurrentColour() override { Shapes::ShapeAttributesHost::set(was); }
        uint32_t main_colour() override { return 0x00C08040u; }
        Shapes::IShapeAttributesHost* was;
    } colour;
    Picture::canvas* c = Shown(64, 64);
    Picture::layer* below = Layer(c);
    Name(below, "Below");
    Item(below);
    // The layer set up above may have left undo steps of its own, so creation is judged by the
    // increase of one rather than by a total.
    const int entries = countqueue(&c->undo_queue);
    const Rect r{4, 6, 20, 30};
    std::string recorded;
    Picture::shape* s = nullptr;
    {
        // The channel lives only for this block, so the undo, redo and playback further down are
        // not part of the text. The text has to be fetched before the block closes.
        orvella_test::RecordingChannel channel;
        s = Shapes::create_shape(c, &r, Shapes::kShapeOval);
        recorded = channel.text();
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(recorded, "make_shape type 102 top 4 left 6 bottom 20 right 30 flags 0\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    // The tail of the ring is the topmost layer, so the list runs from bottom to top.
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev), s) << "new layers go on top";
    EXPECT_EQ(c->selected_cruiser, s);
    EXPECT_TRUE(s->selected);
    EXPECT_FALSE(below->selected);
    EXPECT_TRUE(c->changes);
    EXPECT_STREQ(s->name.GetUTF8(), "Oval 1");
    EXPECT_EQ(s->shape_kind, Shapes::kShapeOval);
    EXPECT_EQ(s->fill_color, 0x00C08040u) << "the current colour";
    // The bounds cover the oval (its stroke is off): within a pixel of the
    // rectangle on every side.
    EXPECT_NEAR(s->bounds.left, 6, 1);
    EXPECT_NEAR(s->bounds.top, 4, 1);
    EXPECT_NEAR(s->bounds.right, 30, 1);
    EXPECT_NEAR(s->bounds.bottom, 20, 1);
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_EQ(watch.seen.back().GetChangeDescription(), Layers::kChangeInserted) << "the panel is told";
    EXPECT_NE(panel.WrapperForExistingCruiser(s), nullptr);

    // Taken before the undo, to show that the path comes back byte for byte.
    const std::vector<control_point> made = Points(s);
    Picture::undo(false);
    EXPECT_TRUE(Shapes(c).empty()) << "undo takes the shape out";
    Picture::redo();
    ASSERT_EQ(Shapes(c).size(), 1u);
    // Comparing addresses matters: undo has to keep the removed shape alive for redo, which is
    // also why `s` may still be used below.
    EXPECT_EQ(Shapes(c)[0], s) << "redo puts the same shape back";
    const std::vector<control_point> again = Points(s);
    ASSERT_EQ(again.size(), made.size());
    EXPECT_EQ(std::memcmp(again.data(), made.data(), made.size() * sizeof made[0]), 0);

    // The line plays back into the same shape on another document.
    Picture::canvas* second = Shown(64, 64);
    // Playback records as it goes, so the replayed text can be compared with the original line. It
    // acts on the canvas shown last, `second`, whose own counter starts afresh and gives "Oval 1"
    // again.
    std::string replayed;
    ASSERT_TRUE(Play(recorded, &replayed));
    EXPECT_EQ(replayed, recorded);
    ASSERT_EQ(Shapes(second).size(), 1u);
    Picture::shape* copy = Shapes(second)[0];
    EXPECT_STREQ(copy->name.GetUTF8(), "Oval 1");
    const std::vector<control_point> played = Points(copy);
    ASSERT_EQ(played.size(), made.size());
    EXPECT_EQ(std::memcmp(played.data(), made.data(), made.size() * sizeof made[0]), 0);
    EXPECT_EQ(copy->bounds.left, s->bounds.left);
    EXPECT_EQ(copy->bounds.bottom, s->bounds.bottom);
}

TEST_F(ShapeCreateTest, APathShapeHasNoAnchorsAndAClearedClosingRecord) {
    Picture::canvas* c = Shown(32, 32);
    const Rect r{1, 2, 3, 4};
    // The operation is performed directly through the panel's source instead of create_shape, so
    // its result code and the shape it made can both be examined.
    Shapes::CreateShape operation(c, &r, Shapes::kShapePath, 0);
    EXPECT_EQ(panel.source().PerformOperation(operation).GetResult(), Layers::kOperationDone);
    Picture::shape* s = operation.made();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->point_count, 0);
    ASSERT_NE(s->points, nullptr);
    const control_point zero{};
    // Despite the rectangle passed in, a path gets no coordinates from it. The array exists but
    // holds a single zeroed closing record, so code that reads one record past the count still
    // finds valid memory.
    EXPECT_EQ(std::memcmp(*s->points, &zero, sizeof zero), 0);
    EXPECT_STREQ(s->name.GetUTF8(), "Shape 1");
}

TEST_F(ShapeCreateTest, WithoutAnUndoStepNothingIsMadeAndTheAlertSays) {
    Picture::canvas* c = Shown(32, 32);
    // Suspending undo is how the test makes the undo step fail. Creation must then stop as a
    // whole: null returned, canvas unchanged, nothing recorded and an alert shown.
    c->undo_suspended = true;
    const Rect r{1, 2, 10, 12};
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(Shapes::create_shape(c, &r, Shapes::kShapeRectangle), nullptr);
        recorded = channel.text();
    }
    c->undo_suspended = false;
    EXPECT_TRUE(Shapes(c).empty());
    EXPECT_EQ(recorded, "") << "no line for a shape that was not made";
    EXPECT_EQ(countqueue(&c->undo_queue), 0);
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back(), orvella_test::RecordingAlertPresenter::textOf("1_249"));
}

TEST_F(ShapeCreateTest, LinesParseWithTheirKindHeldToRectangleOrOval) {
    // The kind is clamped to 101 to 102, so 103 is written back as 102 and 100 as 101. The numbers
    // are signed 16-bit, so -7 survives and 99999 is refused. The words must all be present, in
    // this order, with nothing after the last value.
    const struct {
        const char* line;
        bool parses;
        const char* written;
    } cases[] = {
        {"make_shape type 101 top 1 left 2 bottom 3 right 4 flags 5\n", true,
         "make_shape type 101 top 1 left 2 bottom 3 right 4 flags 5\n"},
        {"make_shape type 103 top 1 left 2 bottom 3 right 4 flags 0\n", true,
         "make_shape type 102 top 1 left 2 bottom 3 right 4 flags 0\n"},
        {"make_shape type 100 top -1 left -2 bottom 3 right 4 flags -7\n", true,
         "make_shape type 101 top -1 left -2 bottom 3 right 4 flags -7\n"},
        {"make_shape type 102 top 99999 left 0 bottom 0 right 0 flags 0\n", false, nullptr}, // not 16-bit
        {"make_shape type 101 top 1 left 2 bottom 3 right 4\n", false, nullptr},
        {"make_shape type 101 left 2 top 1 bottom 3 right 4 flags 0\n", false, nullptr},
        {"make_shape type 101 top 1 left 2 bottom 3 right 4 flags 0 9\n", false, nullptr},
        {"make_shape type x top 1 left 2 bottom 3 right 4 flags 0\n", false, nullptr},
        {"make_shape\n", false, nullptr},
    };
    for (const auto& each : cases) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(each.line, &ok);
        EXPECT_EQ(ok, each.parses) << each.line;
        if (ok && each.written) EXPECT_EQ(orvella_test::session_to_text(script), each.written) << each.line;
    }
}

TEST_F(ShapeCreateTest, PlaybackTakesTheDefaultFlagsAndAShortTokenFails) {
    Picture::canvas* c = Shown(40, 40);
    std::string recorded;
    ASSERT_TRUE(Play("make_shape type 101 top 2 left 3 bottom 12 right 13 flags 7\n", &recorded));
    EXPECT_EQ(recorded, "make_shape type 101 top 2 left 3 bottom 12 right 13 flags 7\n")
        << "the flags are recorded again";
    ASSERT_EQ(Shapes(c).size(), 1u);
    // The flags in a line are carried through to the new recording but are not applied: 7 would
    // have opened the path and added a stroke.
    EXPECT_EQ(Shapes(c)[0]->flags, Shapes::shape_defaults().flags) << "but the shape takes the default's";
    EXPECT_EQ(countqueue(&c->undo_queue), 1);

    // A token cut short: its header claims 14 bytes, three values. Every
    // mode that reads the values answers false.
    bool ok = false;
    const std::vector<unsigned char> script =
        orvella_test::session_from_text("make_shape type 101 top 2 left 3 bottom 12 right 13 flags 7\n", &ok);
    ASSERT_TRUE(ok);
    std::vector<unsigned char> cut;
    // Looks for the token's header in the script's bytes: the id 176 in the first two bytes and
    // the length 20 in the four bytes from offset 4. The length counts the 8-byte header plus six
    // 16-bit values. The bound keeps i + 7 inside the script, and the search stops at the first
    // match.
    for (size_t i = 0; i + 8 <= script.size() && cut.empty(); ++i) {
        // Both byte orders are tried, so the test does not depend on the one the script was
        // written in. The length's low byte is at offset 7 when big-endian and at offset 4 when
        // little-endian.
        const bool big = script[i] == 0 && script[i + 1] == 176 && script[i + 7] == 20;
        const bool little = script[i] == 176 && script[i + 1] == 0 && script[i + 4] == 20;
        if (!big && !little) continue;
        cut.assign(script.begin() + long(i), script.begin() + long(i) + 14);
        // Rewrites the length to match the shortened data: 8 header bytes and three values of 2
        // bytes make 14. Header and data agree, so it is the missing values that must cause the
        // refusal.
        cut[big ? 7 : 4] = 14;
    }
    ASSERT_EQ(cut.size(), 14u) << "the token's header is found";
    for (short request : {kRequestWrite, kRequestReplay, kRequestList}) {
        // A fresh channel for each request, because reading moves the channel's position on. The
        // header is read first, leaving the channel at the values, where proc_make_shape expects
        // it.
        session_channel* channel = session_init(1, cut.data(), cut.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_FALSE(Shapes::proc_make_shape(request, channel, &header, nullptr, false)) << request;
        session_dispose(channel);
    }
    EXPECT_EQ(Shapes(c).size(), 1u) << "the short token made nothing";
}

} // namespace shape_create_cases

namespace shape_create_cases {

TEST_F(ShapeCreateTest, TheShapeToolsSquareIsHeldInsideTheCanvas) {
    Zantiq::Orvella::Tools::IShapeToolServices& tools = Zantiq::Orvella::Tools::ShapeToolServices::get();
    const Rect canvasBounds{0, 0, 64, 64};
    // The side is the smaller of the vertical and horizontal distances, laid off from the press
    // point towards the pointer. From (30, 30) to (20, 10) the distances are 10 and 20, so the
    // side is 10 and the square runs up and left to (20, 20).
    const struct {
        Point press, current; // v, h
        Rect expected;
    } cases[] = {
        {{10, 10}, {20, 40}, {10, 10, 20, 20}}, // the shorter side wins
        {{10, 10}, {40, 20}, {10, 10, 20, 20}},
        {{30, 30}, {20, 10}, {20, 20, 30, 30}}, // up and to the left
    };
    for (const auto& each : cases) {
        const Rect r = tools.SquareRect(each.press, each.current, canvasBounds, 1);
        EXPECT_EQ(r.top, each.expected.top);
        EXPECT_EQ(r.left, each.expected.left);
        EXPECT_EQ(r.bottom, each.expected.bottom);
        EXPECT_EQ(r.right, each.expected.right);
    }
    Picture::canvas* c = Shown(64, 64);
    ASSERT_TRUE(tools.CreateShape(c, Rect{2, 3, 12, 13}, Shapes::kShapeRectangle)) << "the tools' creation is ours";
    EXPECT_EQ(Shapes(c).size(), 1u);
}

} // namespace shape_create_cases
