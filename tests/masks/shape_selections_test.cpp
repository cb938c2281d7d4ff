// Convert To Selection: closed shapes flattened into path selections with
// their holes under either fill rule, the conversion of the selected shapes
// of a document (open ones kept and reported, undo), and its script line.
#include "masks/shape_selections.h"
#include "masks/frisket_bezier.h"
#include "shapes/shape_create.h"
#include "masks/shape_to_layer.h"

#include "document/edit_area.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/path_rendering_service.h"
#include "resources/alerts.h"
#include "script/recording.h"
#include "shapes/shape_walk.h"
#include "frisket_fixture.h"
#include "transfer_fixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using Zantiq::Orvella::Document::EditArea;
using transfer_test::MaskBytes;
using Corners = std::initializer_list<std::pair<double, double>>;

// A shape whose contour runs straight through the corners; closed unless
// told, with the given fill rule.
Picture::shape* StraightShape(Corners corners, bool closed = true, bool even_odd = false) {
    using Shapes::control_point;
    // The caller owns the new shape until it is linked into a parent or a document. Tests that
    // keep it loose call Dispose on it themselves.
    auto* s = new Picture::shape;
    const int n = int(corners.size());
    s->point_count = int16_t(n);
    // One record more than there are corners, because the contour ends with a repeat of its first
    // record: three corners take four records. NewHandleClear zeroes the block, so fields not set
    // below start at zero.
    s->points = NewHandleClear(Size((n + 1) * sizeof(control_point)));
    auto* r = reinterpret_cast<control_point*>(*s->points);
    int i = 0;
    for (auto [x, y] : corners) {
        // Coordinates are 16.16 fixed point, so 9.5 is stored as 9.5 * 65536 = 622592. Halves and
        // other binary fractions convert exactly, which lets the tests compare corners with plain
        // equality.
        r[i].point = Utility::CFixedPoint2(int32_t(x * 65536), int32_t(y * 65536));
        r[i++].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
    }
    // Each segment is a cubic whose two control points sit on its own ends: the wing on this
    // corner, the handle on the next. Such a curve follows the straight line between them. The
    // modulo wraps the last corner's handle to the first, and this needs a second pass because it
    // reads points set by the first.
    for (i = 0; i < n; ++i) {
        r[i].wing = r[i].point;
        r[i].handle = r[(i + 1) % n].point;
    }
    // Copied after the wings and handles are filled in, so that the closing record matches the
    // first in full. A later edit of record 0 does not reach this copy.
    r[n] = r[0];
    if (!closed) {
        s->flags |= Shapes::kShapePathOpen;
        // Clearing the segment kind of the last corner removes the segment leading back to the
        // start. The closing record was copied earlier and keeps its flags.
        r[n - 1].flags &= ~Shapes::kPointSegmentMask;
    }
    if (even_odd) s->flags |= Shapes::kShapePathEvenOdd;
    return s;
}

// Links the hole as a child of the outer shape and returns the outer one, so that calls can nest:
// a hole that was itself given a child becomes a ring with an island inside.
Picture::shape* WithHole(Picture::shape* outer, Picture::shape* hole) {
    append_cruiser(&outer->children, hole);
    return outer;
}

// The loop runs up to and including point_count, so the closing point is part of the result: a
// triangle yields four pairs, the last equal to the first.
std::vector<std::pair<double, double>> CornersOf(const frisket* f) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i <= f->point_count; ++i)
        out.emplace_back(f->point_array()[i].x / 65536.0, f->point_array()[i].y / 65536.0);
    return out;
}

// Shoelace sum, whose sign tells which way the path turns. It reads p[i + 1] without wrapping and
// so relies on the closing point. The corners (2,2), (38,2), (38,38), (2,38) give +2 * 36 * 36 in
// pixel units, and the reverse order gives the negative. The products are taken as doubles because
// fixed-point coordinates multiplied together would overflow 32 bits.
double TwiceArea(const frisket* f) {
    double sum = 0;
    const frisket_point* p = f->point_array();
    for (int i = 0; i < f->point_count; ++i) sum += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
    return sum;
}

// Turns a rectangle into an array that the test macros can compare and print, in the order top,
// left, bottom, right.
std::array<int, 4> Edges(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

// Stands in for the alert window: each message is stored and answered with 1, so a test can count
// the alerts raised without anything waiting for a user.
struct KeptAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(text);
        return 1;
    }
    std::vector<std::wstring> texts;
};

// A headless edit area over the document, current while it lives.
class CurrentArea : public EditArea {
public:
    // Destruction sets the current area to null instead of restoring an earlier one, so two of
    // these must not be nested. Tests control whether an edit area exists by the scope this object
    // lives in.
    explicit CurrentArea(Picture::canvas& c) : EditArea(Frame(c), c, nullptr) { EditArea::SetCurrent(this); }
    ~CurrentArea() override { EditArea::SetCurrent(nullptr); }

private:
    static Zantiq::Orvella::Platform::Rect Frame(Picture::canvas& c) {
        Zantiq::Orvella::Platform::Rect frame;
        frame.width = c.width;
        frame.height = c.height;
        return frame;
    }
};

class ShapeSelections : public transfer_test::TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_TRUE(Masks::paths_init());
        Masks::install_path_rendering(); // undo clears and renders the mask through it
        Masks::attach_shape_selection_script(true);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    // The presenter slot is emptied first because it points at a member of this fixture. Shapes
    // and path selections are then released while the canvases are still there, before the base
    // class tears down. Shapes held by an undo step are no longer members and are not touched
    // here.
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Masks::attach_shape_selection_script(false);
        for (Picture::canvas* c : mCanvases) {
            DisposeMembers(c);
            free_frisket_queue(&c->frisket_queue);
        }
        TransferTest::TearDown();
        Zantiq::Orvella::Selection::PathSelections::set(nullptr);
    }
    // Takes the first member until the queue is empty, so no link of a disposed item is ever
    // followed. A group is emptied before it is disposed of itself, and each item is unlinked
    // before disposal so that the queue does not point at freed memory.
    static void DisposeMembers(Picture::cruiser_group* g) {
        while (!emptyqueue(&g->children)) {
            Picture::cruiser* item = Picture::cruiser::FromLink(g->children.next);
            if (item->kind == Picture::kCruiserGroup) DisposeMembers(static_cast<Picture::cruiser_group*>(item));
            Utility::remqueue(&item->link);
            dispose_cruiser(item);
        }
    }
    // Appends at the end of the parent's queue, so members stand in the order they were put. From
    // then on the parent's queue holds the item, and teardown disposes of whatever is still
    // linked.
    template <class T>
    T* Put(Picture::cruiser_group* parent, T* item, bool selected) {
        item->selected = selected;
        append_cruiser(&parent->children, item);
        return item;
    }
    // The queue is circular with its head inside the group, so the walk ends on coming back to the
    // head. An empty group gives an empty vector.
    static std::vector<Picture::cruiser*> Members(Picture::cruiser_group* g) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
    // Runs `run` while a memory recording runs; the lines recorded.
    static std::string Recorded(const std::function<void()>& run) {
        // The storage type is changed just for the start call and put back at once, so that
        // sessions started later are not affected.
        const short storage = script_sessions().session_storage_type;
        script_sessions().session_storage_type = 1;
        session_channel* recording = start_recording_session(false);
        script_sessions().session_storage_type = storage;
        EXPECT_NE(recording, nullptr);
        run();
        if (recording == nullptr) return {};
        // The open token has to be ended before the written length is taken. The bytes are then
        // copied out, since disposing of the session releases its buffer.
        token_end(recording);
        const auto* start = reinterpret_cast<const unsigned char*>(*recording->buffer);
        const std::vector<unsigned char> bytes(start, start + channel_bytes_written(recording));
        session_dispose(recording);
        std::string text = orvella_test::session_to_text(bytes);
        // Drops the header through the end of its start_time line, leaving the recorded commands.
        // Without such a line the whole text is returned. The same happens if no newline follows
        // it, because npos + 1 wraps to 0.
        const size_t header_end = text.find("start_time");
        return header_end == std::string::npos ? text : text.substr(text.find('\n', header_end) + 1);
    }
    static std::string ConvertRecorded() { return Recorded(&Masks::convert_shapes_to_selections); }
    // The selection value at a pixel (0 selected, 255 not).
    static uint8_t At(Picture::canvas* c, int x, int y) { return Selection(c)[size_t(y) * c->width + x]; }
    KeptAlerts alerts;
};

TEST_F(ShapeSelections, AClosedShapeBecomesItsOutlineWithRuleAndName) {
    struct Case {
        const char* what;
        bool even_odd;
        uint16_t flags;
    } const cases[] = {
        {"non-zero winding", false, FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_SELECTED | FRI_WINDING},
        {"even-odd", true, FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_SELECTED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture::shape* s = StraightShape({{2, 3}, {12, 3}, {12, 9.5}}, true, k.even_odd);
        s->name = TKvoStringUTF8("Wedge");
        s->shape_kind = Shapes::kShapePath;
        frisket* f = Masks::shape_path_selection(s, false);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CornersOf(f), (std::vector<std::pair<double, double>>{{2, 3}, {12, 3}, {12, 9.5}, {2, 3}}));
        EXPECT_EQ(f->flags, k.flags);
        EXPECT_STREQ(f->name.GetUTF8(), "Wedge");
        EXPECT_EQ(f->shape_kind, kFriShapeBezier);
        // Path bounds are in fixed point and start with the left edge, with the bottom edge last,
        // unlike Rect, which starts with the top. For this triangle the left is 2 and the bottom
        // 9.5.
        EXPECT_EQ(f->bounds[0], 2 * 65536);
        EXPECT_EQ(f->bounds[3], int32_t(9.5 * 65536));
        freefrisket(f);
        s->Dispose();
    }
    // A curved segment arrives flattened, every point on the way kept.
    Picture::shape* curved = StraightShape({{0, 0}, {20, 0}, {20, 20}});
    // Pulls the first segment's control point up to (10, -10) while its other control stays on
    // (20, 0). Halfway along, the curve is at y = 3/8 * -10 = -3.75, which is why the top bound
    // must come out negative.
    reinterpret_cast<Shapes::control_point*>(*curved->points)[0].wing = Utility::CFixedPoint2(10 * 65536, -10 * 65536);
    frisket* f = Masks::shape_path_selection(curved, false);
    ASSERT_NE(f, nullptr);
    // Left straight, this triangle would have three points, so more than six shows that the curve
    // was divided into short lines.
    EXPECT_GT(f->point_count, 6);
    EXPECT_LT(f->bounds[1], 0) << "the curve bulges above y = 0";
    freefrisket(f);
    curved->Dispose();

    // An open shape closes back to its first anchor (Convert To Selection
    // leaves open shapes alone); a contour without points and no shape give
    // nothing.
    Picture::shape* open = StraightShape({{0, 0}, {5, 0}, {5, 5}}, false);
    f = Masks::shape_path_selection(open, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CornersOf(f).back(), (std::pair<double, double>{0, 0}));
    freefrisket(f);
    open->Dispose();
    auto* empty = new Picture::shape;
    EXPECT_EQ(Masks::shape_path_selection(empty, false), nullptr);
    empty->Dispose();
    EXPECT_EQ(Masks::shape_path_selection(nullptr, false), nullptr);
}

// Whatever the direction the hole was drawn in, rendering leaves it empty
// under either rule, and an island inside the hole (the hole's own
// sub-path) is selected again.
TEST_F(ShapeSelections, HolesStayEmptyUnderEitherRule) {
    Picture::canvas* c = Document(40, 40);
    for (bool even_odd : {false, true}) {
        SCOPED_TRACE(even_odd ? "even-odd" : "non-zero");
        // Outline, ring and island are all drawn in the same direction, so any opposite turning
        // found below was produced by the conversion and not by the input.
        Picture::shape* ring = StraightShape({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true); // same turn as the outline
        WithHole(ring, StraightShape({{14, 14}, {16, 14}, {16, 16}, {14, 16}}));
        Picture::shape* s = WithHole(StraightShape({{2, 2}, {38, 2}, {38, 38}, {2, 38}}, true, even_odd), ring);
        frisket* f = Masks::shape_path_selection(s, false);
        ASSERT_NE(f, nullptr);
        std::vector<frisket*> holes = masks_test::records(&f->subpaths);
        ASSERT_EQ(holes.size(), 1u);
        const std::vector<frisket*> islands = masks_test::records(&holes[0]->subpaths);
        ASSERT_EQ(islands.size(), 1u);
        // Appended so that holes[0] is the hole and holes[1] its island in the checks that follow.
        holes.push_back(islands[0]);
        // Non-zero winding needs alternating directions: the counts are 1 in the outline, 1 - 1 =
        // 0 in the hole and 1 again on the island. Even-odd counts crossings whatever their
        // direction, so turning is not checked there. A negative product means the two areas have
        // opposite signs.
        if (!even_odd) {
            EXPECT_LT(TwiceArea(f) * TwiceArea(holes[0]), 0) << "the hole turns against its outline";
            EXPECT_LT(TwiceArea(holes[0]) * TwiceArea(holes[1]), 0) << "the island against its hole";
        }
        Rect out;
        Rect whole{0, 0, 40, 40};
        // Both passes render into the same canvas, so the mask is cleared first. Otherwise pixels
        // selected by the first rule could satisfy the checks of the second.
        ASSERT_TRUE(Masks::clear_friskets(c, whole, false));
        Masks::render_frisket(c, f, nullptr, false, out);
        EXPECT_EQ(At(c, 5, 5), 0) << "inside the outline";
        EXPECT_EQ(At(c, 20, 20), 255) << "inside the hole";
        EXPECT_EQ(At(c, 15, 15), 0) << "on the island";
        EXPECT_EQ(At(c, 1, 1), 255) << "outside";
        freefrisket(f);
        s->Dispose();
    }
}

TEST_F(ShapeSelections, SelectedClosedShapesBecomePathSelectionsInOneUndoStep) {
    Picture::canvas* c = Document(40, 60);
    CurrentArea area(*c);
    Picture::shape* square = Put(c, StraightShape({{4, 4}, {14, 4}, {14, 14}, {4, 14}}), true);
    square->name = TKvoStringUTF8("Square");
    Picture::shape* open = Put(c, StraightShape({{20, 4}, {30, 4}, {30, 14}}, false), true);
    Picture::shape* unselected = Put(c, StraightShape({{40, 4}, {50, 4}, {50, 14}}), false);
    auto* group = new Picture::cruiser_group;
    group->kind = Picture::kCruiserGroup;
    Put(c, group, true);
    // The triangle itself is not selected, but its group is. It must be converted all the same,
    // which shows that selection of a group reaches its members.
    Picture::shape* grouped = Put(group, StraightShape({{4, 20}, {14, 20}, {14, 30}}), false);
    c->set_selected_cruiser(square);

    EXPECT_TRUE(Masks::convert_shapes_to_selections_legal());
    EXPECT_EQ(ConvertRecorded(), "convert_to_selection\n") << "the command's own line only";

    const std::vector<frisket*> made = masks_test::records(&c->frisket_queue);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_STREQ(made[0]->name.GetUTF8(), "Square");
    EXPECT_EQ(At(c, 8, 8), 0) << "the square is selected";
    EXPECT_EQ(At(c, 12, 22), 0) << "the grouped triangle too";
    // The pixel (25, 6) lies within the triangle that the open shape would form if closed, since
    // the closing line passes x = 25 at y = 9. It would read 0 had the shape been converted.
    EXPECT_EQ(At(c, 25, 6), 255) << "the open shape is not";
    EXPECT_EQ(At(c, 45, 10), 255) << "nor the unselected one";
    EXPECT_TRUE(c->has_path_selection);
    // The converted square is gone and the others keep their order. The group stays in the
    // document although its one member has left it.
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{open, unselected, group}));
    EXPECT_TRUE(Members(group).empty());
    EXPECT_EQ(c->selected_cruiser, nullptr);
    EXPECT_FALSE(open->selected) << "the layers are deselected";
    ASSERT_EQ(alerts.texts.size(), 1u) << "the open shape was left";
    EXPECT_EQ(UndoCount(c), 1);
    EXPECT_FALSE(Masks::convert_shapes_to_selections_legal()) << "nothing current, nothing closed selected";

    // Undo brings the shapes back where they were and the path selections
    // as they were before.
    Picture::undo(false);
    // The square returns to the front and not to the end, and the triangle goes back into its
    // group. The pointers are compared, so the same objects must return, not copies.
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{square, open, unselected, group}));
    EXPECT_EQ(Members(group), (std::vector<Picture::cruiser*>{grouped}));
    EXPECT_TRUE(masks_test::records(&c->frisket_queue).empty());
    EXPECT_EQ(At(c, 8, 8), 255) << "the mask follows the path selections back";
    EXPECT_FALSE(c->has_path_selection);
}

// One shape made part of the selection: it replaces it, adds to it or is
// taken from it (selected and subtractive); the shape leaves the document
// (into the undo step, or disposed of); recorded as an incremental line.
TEST_F(ShapeSelections, AShapeReplacesAddsToOrIsTakenFromTheSelection) {
    Picture::canvas* c = Document(40, 60);
    CurrentArea area(*c);
    Picture::shape* wide = Put(c, StraightShape({{4, 4}, {40, 4}, {40, 30}, {4, 30}}), true);
    // The undo entry is opened by the caller before the conversion and closed with done_with_undo
    // afterwards. shape_to_selection puts the shape into the entry that is open at that time.
    ASSERT_TRUE(init_operations_undo(175, c));
    const std::string line =
        Recorded([&] { EXPECT_TRUE(Masks::shape_to_selection(c, wide, Masks::kShapeReplaces, true, true)); });
    EXPECT_EQ(line.substr(0, line.find('\n')), "incremental_frisket_selection op 0 create_undo antialias 1");
    Picture::done_with_undo();
    EXPECT_TRUE(Members(c).empty()) << "kept by the undo step";
    EXPECT_EQ(At(c, 20, 20), 0);

    // Taken away: the middle is no longer selected; the shape is disposed of.
    Picture::shape* middle = Put(c, StraightShape({{15, 10}, {30, 10}, {30, 25}, {15, 25}}), true);
    ASSERT_TRUE(Masks::shape_to_selection(c, middle, Masks::kShapeSubtracts, false, false));
    const std::vector<frisket*> paths = masks_test::records(&c->frisket_queue);
    // Subtracting leaves the wide path in place and adds a second record marked both selected and
    // inverted. The pixel (20, 20) lies in both shapes and is deselected, while (8, 8) lies in the
    // wide one alone and stays selected.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1]->flags & (FRI_SELECTED | FRI_INVERTED), FRI_SELECTED | FRI_INVERTED);
    EXPECT_EQ(At(c, 20, 20), 255) << "taken from the selection";
    EXPECT_EQ(At(c, 8, 8), 0);

    // Added beside it; replacing clears everything before.
    Picture::shape* beside = Put(c, StraightShape({{45, 4}, {55, 4}, {55, 14}, {45, 14}}), true);
    ASSERT_TRUE(Masks::shape_to_selection(c, beside, Masks::kShapeAdds, false, false));
    EXPECT_EQ(At(c, 50, 10), 0);
    EXPECT_EQ(At(c, 8, 8), 0);
    Picture::shape* last = Put(c, StraightShape({{45, 20}, {55, 20}, {55, 30}, {45, 30}}), true);
    ASSERT_TRUE(Masks::shape_to_selection(c, last, Masks::kShapeReplaces, false, false));
    // Three path selections had built up by now: the wide one, the subtracted one and the one
    // added beside them. Replacing leaves just the new one.
    EXPECT_EQ(masks_test::records(&c->frisket_queue).size(), 1u);
    EXPECT_EQ(At(c, 8, 8), 255);
    EXPECT_EQ(At(c, 50, 25), 0);
    EXPECT_TRUE(Members(c).empty());
    EXPECT_FALSE(Masks::shape_to_selection(c, nullptr, Masks::kShapeAdds, false, false));
}

// A selection held only in the mask (no path selections) is cleared by the
// conversion; its one undo step brings back every mask value, the flags and
// the rectangles, and redo the converted path selection again.
TEST_F(ShapeSelections, UndoBringsBackAPixelSelectionTheConversionReplaced) {
    Picture::canvas* c = Document(24, 32);
    CurrentArea area(*c);
    Picture::shape* square = Put(c, StraightShape({{4, 4}, {14, 4}, {14, 14}, {4, 14}}), true);
    c->set_selected_cruiser(square);
    Pattern(c, 3);
    // Sets by hand the state of a selection that exists in the mask alone. The two rectangles
    // below differ on purpose in every edge, so that undo mixing them up would show.
    c->has_mask_selection = true;
    c->has_path_selection = false;
    c->frisket_shown = true;
    c->selection_visible = true;
    c->selection_rect = Rect{1, 2, 20, 30};
    c->selection_bounds = Rect{0, 0, 24, 32};
    // A copy of the mask values, taken before the conversion overwrites them, to compare with
    // after each undo.
    const MaskBytes before = Selection(c);

    Masks::convert_shapes_to_selections();
    ASSERT_EQ(masks_test::records(&c->frisket_queue).size(), 1u);
    const MaskBytes converted = Selection(c);
    ASSERT_NE(converted, before);
    const Rect converted_bounds = c->selection_bounds;
    EXPECT_EQ(UndoCount(c), 1);

    Picture::undo(false);
    EXPECT_EQ(Selection(c), before) << "every mask value comes back";
    EXPECT_TRUE(masks_test::records(&c->frisket_queue).empty());
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_FALSE(c->has_path_selection);
    EXPECT_TRUE(c->frisket_shown);
    EXPECT_TRUE(c->selection_visible);
    EXPECT_EQ(Edges(c->selection_rect), Edges(Rect{1, 2, 20, 30}));
    EXPECT_EQ(Edges(c->selection_bounds), Edges(Rect{0, 0, 24, 32}));
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{square}));

    Picture::redo();
    const std::vector<frisket*> again = masks_test::records(&c->frisket_queue);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Selection(c), converted);
    EXPECT_EQ(At(c, 8, 8), 0);
    EXPECT_TRUE(c->has_path_selection);
    EXPECT_EQ(Edges(c->selection_bounds), Edges(converted_bounds));
    EXPECT_TRUE(Members(c).empty()) << "the shape is deleted again";

    // And back once more: the entry keeps exchanging.
    Picture::undo(false);
    EXPECT_EQ(Selection(c), before);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{square}));
}

TEST_F(ShapeSelections, NothingIsConvertedWithoutAnEditAreaOrAClosedShape) {
    Picture::canvas* c = Document(20, 20);
    Picture::shape* s = Put(c, StraightShape({{2, 2}, {8, 2}, {8, 8}}), true);
    c->set_selected_cruiser(s);
    EXPECT_EQ(ConvertRecorded(), "convert_to_selection\n") << "no edit area: the line alone";
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{s}));
    EXPECT_TRUE(masks_test::records(&c->frisket_queue).empty());
    EXPECT_EQ(UndoCount(c), 0);
    {
        // Without an undo entry the shapes could not come back: none goes.
        CurrentArea area(*c);
        c->undo_suspended = true;
        Masks::convert_shapes_to_selections();
        c->undo_suspended = false;
        EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{s}));
        EXPECT_TRUE(masks_test::records(&c->frisket_queue).empty());
    }

    // The flag is set for one check and cleared again, so that the next check can fail solely for
    // want of a current layer.
    s->flags |= Shapes::kShapePathOpen;
    EXPECT_FALSE(Masks::convert_shapes_to_selections_legal());
    s->flags &= ~Shapes::kShapePathOpen;
    c->set_selected_cruiser(nullptr);
    EXPECT_FALSE(Masks::convert_shapes_to_selections_legal()) << "no current layer";
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_FALSE(Masks::convert_shapes_to_selections_legal());
    Masks::convert_shapes_to_selections();
}

TEST_F(ShapeSelections, TheScriptLineIsTheKeywordAloneAndItsTokenCarriesNothing) {
    const std::vector<unsigned char> bytes = transfer_test::TextSession("convert_to_selection\n");
    EXPECT_EQ(orvella_test::session_to_text(bytes), "convert_to_selection\n");
    EXPECT_EQ(transfer_test::FirstTokenLength(bytes), 8u);
    bool ok = true;
    (void)orvella_test::session_from_text("convert_to_selection 3\n", &ok);
    EXPECT_FALSE(ok);

    // A token that claims a payload is refused before anything is converted.
    Picture::canvas* c = Document(20, 20);
    // With an edit area and a current closed shape in place, a conversion would succeed, so the
    // shape staying put is due to the refused token. The same setup then serves the line played
    // afterwards, which does convert it.
    CurrentArea area(*c);
    Picture::shape* s = Put(c, StraightShape({{2, 2}, {8, 2}, {8, 8}}), true);
    c->set_selected_cruiser(s);
    std::vector<unsigned char> longer = {0, 175, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(transfer_test::ReplayFirstToken(longer, Masks::proc_convert_sel));
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{s}));
    // The recorded line plays as the command.
    EXPECT_TRUE(transfer_test::PlayText("convert_to_selection\n", "convert"));
    EXPECT_TRUE(Members(c).empty());
    EXPECT_EQ(masks_test::records(&c->frisket_queue).size(), 1u);
}

} // namespace
