// Control point edits and the pen: deleting selected anchors with and without
// cutting (all or nothing, undoable), moving, adding and removing anchors,
// reversing a path, the pen's replayed presses, and the script lines.
#include "../layerops/layer_script_fixture.h"

#include <cstring>
#include <vector>

#include "document/edit_area.h"
#include "picture/undo.h"
#include "polygon_fixture.h"
#include "script/builtin_vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/pen_paths.h"
#include "shapes/point_editing.h"
#include "shapes/shape_scissors.h"
#include "shapes/shape_create.h"
#include "shapes/shape_tokens.h"
#include "support/alert_recorder.h"
#include "layerops/panel_mirroring.h"
#include "tools/pen_services.h"
#include "tools/pen_tool.h"
#include "tools/shape_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace control_point_edit_cases {

using Shapes::control_point;
using shape_tests::Records;
using Zantiq::Orvella::Document::EditArea;

// Coordinates are fixed point with 16 fraction bits, so this is 1.0, and P(1.5, 2) holds 98304 and
// 131072. The conversion cuts off whatever is smaller than 1/65536.
constexpr int32_t kOne = 0x10000;
Utility::CFixedPoint2 P(double x, double y) { return Utility::CFixedPoint2(int32_t(x * kOne), int32_t(y * kOne)); }

// A path of n anchors has n + 1 records, the last being a copy of the first that closes the list.
// This takes all of them, by value, so a snapshot outlives an edit that replaces the records. A
// shape without records gives an empty vector.
std::vector<control_point> Points(Picture::shape* s) {
    int n = 0;
    control_point* r = Shapes::shape_points(s, n);
    return r == nullptr ? std::vector<control_point>{} : std::vector<control_point>(r, r + n + 1);
}
// Stops at n and so leaves out the closing record, which would show the first anchor twice.
std::vector<Utility::CFixedPoint2> Anchors(Picture::shape* s) {
    std::vector<Utility::CFixedPoint2> out;
    int n = 0;
    control_point* r = Shapes::shape_points(s, n);
    for (int i = 0; r != nullptr && i < n; ++i) out.push_back(r[i].point);
    return out;
}
// This function shares its name with the namespace alias. Before a :: the compiler looks only for
// namespaces and types, so both uses work side by side. The children form a ring that ends at the
// group's own link. Members inside another shape are not listed, as only direct children are
// walked.
std::vector<Picture::shape*> Shapes(Picture::cruiser_group* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

Picture::shape* FailingAllocator(int16_t) { return nullptr; }
int g_allowed = 0;
// Lets the given number of allocations through and then returns null: with 1, the first call
// succeeds and the second fails. The counter goes on falling after that, so it must be set again
// before each use.
Picture::shape* AllocatorFailingAfter(int16_t kind) { return g_allowed-- > 0 ? Shapes::allocate_shape(kind) : nullptr; }

// Gives each test a 200 by 200 document with an edit area over it, both current, because the edits
// find their target through the current area and document rather than by argument. Alerts go to a
// recorder, so a failed edit can be checked for having told the user.
class ControlPointEdits : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        Shapes::install_point_editing();
        Shapes::install_pen_paths();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        document = Shown(200, 200);
        area = new EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *document, nullptr);
        EditArea::SetCurrent(area);
    }
    // The slots and the current area are global and would otherwise point to objects of a finished
    // test. The area stops being current before it is deleted, and the undo steps are dropped
    // while the document they belong to still exists.
    void TearDown() override {
        EditArea::SetCurrent(nullptr);
        delete area;
        document->dispose_undo_redo();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        Zantiq::Orvella::Tools::PenServices::set(nullptr);
        Zantiq::Orvella::Tools::PenPaths::set(nullptr);
        Zantiq::Orvella::Tools::ShapeGestures::set(nullptr);
        LayerTokens::TearDown();
    }
    Picture::shape* Add(std::initializer_list<std::pair<double, double>> corners, bool closed,
               std::initializer_list<int> selected = {}) {
        Picture::shape* s = shape_tests::StraightPolygon(corners, closed, [](control_point&, int) {});
        s->kind = Picture::kCruiserShape;
        for (int i : selected) Records(s)[i].flags |= Shapes::kPointSelected;
        // The closing record is copied again after the selection flags are set, because it must
        // match the first record, flags included, and selecting anchor 0 changes that one.
        Records(s)[s->point_count] = Records(s)[0];
        Shapes::shape_bounds(s);
        append_cruiser(&document->children, s);
        Item(s);
        return s;
    }
    // Counts the steps in the ring of undo entries, so that a refused edit can be shown to have
    // left none. A link that is still null counts as an empty ring.
    size_t UndoDepth() {
        size_t n = 0;
        for (Utility::queue* q = document->undo_queue.next;
             q != nullptr && q != &document->undo_queue; q = q->next)
            ++n;
        return n;
    }
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Picture::canvas* document = nullptr;
    EditArea* area = nullptr;
};

// ---- deleting without cutting

TEST_F(ControlPointEdits, ConnectedDeletesKeepTheSurvivingWingsAndUndoBringsThemBack) {
    struct Case {
        const char* what;
        bool closed;
        std::initializer_list<int> selected;
        std::vector<Utility::CFixedPoint2> left;
    };
    const Case cases[] = {
        {"the middle of three", false, {1}, {P(10, 10), P(50, 50)}},
        {"the last of an open path", false, {2}, {P(10, 10), P(50, 10)}},
        {"one of a closed path", true, {0}, {P(50, 10), P(50, 50)}},
    };
    for (const Case& c : cases) {
        Picture::shape* s = Add({{10, 10}, {50, 10}, {50, 50}}, c.closed, c.selected);
        // A record holds its anchor, that anchor's outgoing wing and, in handle, the incoming wing
        // of the next anchor. The third anchor's incoming wing is therefore set in record 1, which
        // is the record the first case deletes.
        Records(s)[0].wing = P(20, 5);                     // the first anchor's outgoing wing
        Records(s)[1].handle = P(45, 40);                  // the third anchor's incoming wing
        const std::vector<control_point> before = Points(s);
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_TRUE(Shapes::kill_control_points(false)) << c.what;
            recorded = channel.text();
        }
        EXPECT_EQ(Anchors(s), c.left) << c.what;
        EXPECT_EQ(recorded, "delete_control_points sever 0\n") << c.what;
        const std::vector<control_point> after = Points(s);
        EXPECT_EQ(std::memcmp(&after.back(), &after.front(), sizeof(control_point)), 0) << "closing record";
        // No segment leaves the last anchor of an open path, so its kind must be 0. Deleting the
        // old last anchor makes the one before it last, and its kind has to be cleared.
        if (!c.closed) EXPECT_EQ(after[after.size() - 2].SegmentKind(), 0u) << c.what << ": new last anchor";
        // With the middle anchor gone, one segment joins the first and third anchors. It takes its
        // outgoing wing from record 0 and its incoming wing from the deleted record 1, so that
        // handle has to be moved over before the record is dropped.
        if (c.selected.size() == 1 && *c.selected.begin() == 1) {
            EXPECT_EQ(after[0].wing, P(20, 5));
            EXPECT_EQ(after[0].handle, P(45, 40)) << "the segment keeps the third anchor's incoming wing";
        }
        Picture::undo(false);
        EXPECT_EQ(Points(s).size(), before.size()) << c.what;
        EXPECT_EQ(std::memcmp(Points(s).data(), before.data(), before.size() * sizeof(control_point)), 0) << c.what;
        // Each case needs an otherwise empty document, so the shape is unlinked and its links
        // cleared. The undo steps are dropped before the shape is disposed of, since they were
        // made for it.
        Utility::remqueue(&s->link);
        s->link.next = s->link.prev = nullptr;
        document->dispose_undo_redo();
        dispose_cruiser(s);
    }
}

TEST_F(ControlPointEdits, DeletingEveryAnchorDeletesTheLayerUndoably) {
    Picture::shape* s = Add({{10, 10}, {50, 10}}, false, {0, 1});
    ASSERT_TRUE(Shapes::kill_control_points(true));
    EXPECT_TRUE(Shapes(document).empty());
    Picture::undo(false);
    ASSERT_EQ(Shapes(document).size(), 1u);
    // Undo puts back the same object and not a copy, so pointers to the layer held elsewhere are
    // valid again.
    EXPECT_EQ(Shapes(document)[0], s);
    EXPECT_EQ(Anchors(s), (std::vector<Utility::CFixedPoint2>{P(10, 10), P(50, 10)}));
    EXPECT_NE(Points(s)[0].flags & Shapes::kPointSelected, 0u) << "undo brings the selection back too";
}

// ---- deleting with cutting

TEST_F(ControlPointEdits, SeveringCutsOpenAndClosedPathsIntoOpenPieces) {
    // Deleting anchors 1 and 2 of five leaves two runs, anchor 0 and anchors 3 to 4. The shape
    // itself keeps the later run, and the earlier one becomes a new open shape with the same fill.
    Picture::shape* open = Add({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, false, {1, 2});
    ASSERT_TRUE(Shapes::kill_control_points(true));
    std::vector<Picture::shape*> all = Shapes(document);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], open);
    EXPECT_EQ(Anchors(open), (std::vector<Utility::CFixedPoint2>{P(30, 0), P(40, 0)}));
    EXPECT_EQ(Anchors(all[1]), (std::vector<Utility::CFixedPoint2>{P(0, 0)})) << "the piece right after the shape";
    EXPECT_NE(all[1]->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(all[1]->fill_color, open->fill_color);
    Picture::undo(false);
    all = Shapes(document);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Anchors(open).size(), 5u);

    // A closed path has no end, so the run begins after the deleted anchor and wraps round:
    // anchors 2, 3 and 0. One cut makes one run, and no new shape is needed.
    Picture::shape* closed = Add({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {1});
    ASSERT_TRUE(Shapes::kill_control_points(true));
    EXPECT_EQ(Anchors(closed), (std::vector<Utility::CFixedPoint2>{P(10, 10), P(0, 10), P(0, 0)}))
        << "one open path from after the deleted anchor round to the one before it";
    EXPECT_NE(closed->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(Points(closed)[2].SegmentKind(), 0u);
}

TEST_F(ControlPointEdits, ASeveringDeleteThatCannotMakeItsPiecesChangesNothing) {
    // Three runs need two new pieces; the second cannot be made.
    Picture::shape* s = Add({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}, false, {1, 4});
    const std::vector<control_point> before = Points(s);
    const size_t depth = UndoDepth();
    // With 0 allowed the very first piece fails. With 1 allowed a piece has already been made when
    // the second fails, and it must be thrown away without reaching the document.
    for (int allowed : {0, 1}) {
        g_allowed = allowed;
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Shapes::kill_control_points_with(true, AllocatorFailingAfter)) << allowed;
        EXPECT_EQ(channel.text(), "") << "nothing recorded";
        ASSERT_EQ(Shapes(document).size(), 1u) << "no piece left behind";
        // The records are compared byte by byte, so a changed flag or wing would show as well as a
        // missing anchor. This calls for all pieces to be allocated before the shape is altered.
        ASSERT_EQ(Points(s).size(), before.size());
        EXPECT_EQ(std::memcmp(Points(s).data(), before.data(), before.size() * sizeof(control_point)), 0);
        EXPECT_EQ(UndoDepth(), depth) << "no undo step for a delete that did not happen";
    }
    EXPECT_FALSE(alerts.shown.empty()) << "the user hears of it";
    // The same delete goes through once both allocations succeed, which shows that the refusals
    // came from the allocator and left the selection usable.
    g_allowed = 2;
    EXPECT_TRUE(Shapes::kill_control_points_with(true, AllocatorFailingAfter));
    EXPECT_EQ(Shapes(document).size(), 3u);
    Picture::undo(false);
    EXPECT_EQ(Shapes(document).size(), 1u);
    EXPECT_EQ(Points(s).size(), before.size());
}

TEST_F(ControlPointEdits, CuttingACompoundOuterPathKeepsItsMembersInTheUndoStep) {
    Picture::shape* outer = Add({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, {2});
    Picture::shape* member = shape_tests::StraightPolygon({{40, 40}, {60, 40}, {60, 60}}, true, [](control_point&, int) {});
    member->kind = Picture::kCruiserShape;
    // The member is a child of the outer shape and not of the document, as with a hole in a
    // compound path.
    append_cruiser(&outer->children, member);
    ASSERT_TRUE(Shapes::kill_control_points(true));
    EXPECT_TRUE(emptyqueue(&outer->children)) << "the open path holds no members";
    EXPECT_EQ(Anchors(outer).size(), 3u);
    Picture::undo(false);
    ASSERT_FALSE(emptyqueue(&outer->children)) << "undo brings the member back";
    // The open path had to give up its member, so the undo step must hold on to it. The same
    // object comes back with its own three anchors, and the outer path is closed again.
    EXPECT_EQ(Picture::cruiser::FromLink(outer->children.next), member);
    EXPECT_EQ(Anchors(member).size(), 3u);
    EXPECT_EQ(Anchors(outer).size(), 4u);
    EXPECT_EQ(outer->flags & Shapes::kShapePathOpen, 0u);
}

// ---- moves, adding, removing, reversing

TEST_F(ControlPointEdits, AMovedAnchorCarriesBothWingsAndNothingElse) {
    Picture::shape* s = Add({{10, 10}, {50, 10}, {50, 50}}, false, {1});
    const std::vector<control_point> before = Points(s);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        // The shift is 1 across and 2 down in fixed point. Straight sides have their wings on the
        // anchors, so the anchor and both its wings go from (50, 10) to (51, 12).
        ASSERT_TRUE(Shapes::nudge_control_points(area, Utility::CFixedVector2(kOne, 2 * kOne)));
        recorded = channel.text();
    }
    const std::vector<control_point> after = Points(s);
    EXPECT_EQ(after[1].point, P(51, 12));
    EXPECT_EQ(after[1].wing, P(51, 12));
    EXPECT_EQ(after[0].handle, P(51, 12)) << "the incoming wing lives in the record before";
    EXPECT_EQ(after[0].point, before[0].point);
    EXPECT_EQ(after[0].wing, before[0].wing);
    EXPECT_EQ(after[1].handle, before[1].handle) << "the next anchor is not selected";
    EXPECT_EQ(after[2].point, before[2].point);
    // Numbers are written with five decimals and padded to eight characters, which is why 1.00000
    // has an extra space before it and 30.00000 would not.
    EXPECT_EQ(recorded, "control_point_move delta_x  1.00000 delta_y  2.00000\n");
    Picture::undo(false);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Points(s)[i].point, before[i].point) << i;
        EXPECT_EQ(Points(s)[i].wing, before[i].wing) << i;
        EXPECT_EQ(Points(s)[i].handle, before[i].handle) << i;
    }
    // A move with nothing selected reports false, so the caller can tell that no anchor changed.
    Shapes::clear_all_selected_bits(document);
    EXPECT_FALSE(Shapes::nudge_control_points(area, Utility::CFixedVector2(kOne, 0))) << "nothing selected";
}

TEST_F(ControlPointEdits, AddingAndRemovingAnchorsWhereClicked) {
    Picture::shape* s = Add({{10, 10}, {50, 10}, {50, 50}}, false, {0});
    // The press is 2 pixels from the anchor at (10, 10), which counts as a press on it, so no
    // second anchor is put almost on top of it.
    Shapes::control_point_add(area, P(12, 10));
    EXPECT_EQ(Anchors(s).size(), 3u) << "an anchor lies within the hot spot";
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        // This press lies midway along the first segment and far from both its anchors, so the
        // segment is split and the new anchor becomes record 1.
        Shapes::control_point_add(area, P(30, 10));
        recorded = channel.text();
    }
    ASSERT_EQ(Anchors(s).size(), 4u);
    const std::vector<control_point> r = Points(s);
    EXPECT_EQ(r[1].point, P(30, 10));
    EXPECT_NE(r[1].flags & Shapes::kPointSelected, 0u);
    EXPECT_EQ(r[0].flags & Shapes::kPointSelected, 0u) << "the new anchor is selected alone";
    EXPECT_NE(r[0].flags & Shapes::kPointWingsShown, 0u);
    EXPECT_NE(r[1].flags & Shapes::kPointWingsShown, 0u);
    EXPECT_EQ(recorded, "control_point_add x 30.00000 y 10.00000\n");

    {
        orvella_test::RecordingChannel channel;
        // After the insertion (50, 10) is record 2 and is not selected, so the anchor is found
        // from the press and not from the selection.
        Shapes::control_point_sub(area, P(50, 10));
        recorded = channel.text();
    }
    EXPECT_EQ(Anchors(s), (std::vector<Utility::CFixedPoint2>{P(10, 10), P(30, 10), P(50, 50)}));
    EXPECT_EQ(recorded, "control_point_sub x 50.00000 y 10.00000\n") << "one line, not the delete it uses";
    // The removal and the insertion each left one undo step, so the anchors go from 3 to 4 and
    // back to 3 in two undos.
    Picture::undo(false);
    EXPECT_EQ(Anchors(s).size(), 4u);
    Picture::undo(false);
    EXPECT_EQ(Anchors(s).size(), 3u);
}

TEST_F(ControlPointEdits, ReversingATwoAnchorPathSwapsItsAnchorsAndWings) {
    Picture::shape* s = Add({{10, 10}, {50, 10}}, false);
    Records(s)[0].wing = P(20, 0);
    Records(s)[0].handle = P(40, 0);
    // Going the other way, the old incoming wing (40, 0) leaves the new first anchor and the old
    // outgoing wing (20, 0) arrives at the new last one. Segment kinds stay tied to position: 1
    // for the first record, 0 for the last, which has no segment after it.
    Shapes::reverse_edges(s);
    const std::vector<control_point> r = Points(s);
    EXPECT_EQ(r[0].point, P(50, 10));
    EXPECT_EQ(r[1].point, P(10, 10));
    EXPECT_EQ(r[0].wing, P(40, 0));
    EXPECT_EQ(r[0].handle, P(20, 0));
    EXPECT_EQ(r[0].SegmentKind(), 1u);
    EXPECT_EQ(r[1].SegmentKind(), 0u);
    EXPECT_EQ(std::memcmp(&r[2], &r[0], sizeof(control_point)), 0);
}

// ---- the pen's replay and the script lines

TEST_F(ControlPointEdits, PenPointLinesDrawAndCloseAPathWithOneUndoStepEach) {
    std::string recorded;
    // In each line p1 is the press and p2 the release. Equal points are a plain click, while the
    // third line drags 10 to the right and so pulls a wing out of the new anchor.
    ASSERT_TRUE(Play("pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"
                     "pen_point p1x 60 p1y 10 p2x 60 p2y 10\n"
                     "pen_point p1x 60 p1y 60 p2x 70 p2y 60\n"
                     "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n",
                     &recorded));
    const std::vector<Picture::shape*> all = Shapes(document);
    ASSERT_EQ(all.size(), 1u);
    Picture::shape* s = all[0];
    EXPECT_EQ(Anchors(s), (std::vector<Utility::CFixedPoint2>{P(10, 10), P(60, 10), P(60, 60)}));
    EXPECT_EQ(s->flags & Shapes::kShapePathOpen, 0u) << "the press on the first anchor closes it";
    EXPECT_EQ(Points(s)[2].wing, P(70, 60)) << "the drag pulls the new anchor's handle";
    // The incoming wing mirrors the drag about the anchor, 60 - 10 = 50, and is kept in the record
    // before, like any incoming wing.
    EXPECT_EQ(Points(s)[1].handle, P(50, 60)) << "the previous handle mirrors it";
    EXPECT_EQ(document->selected_cruiser, s);
    EXPECT_EQ(recorded,
              "pen_point p1x 10.00000 p1y 10.00000 p2x 10.00000 p2y 10.00000\n"
              "pen_point p1x 60.00000 p1y 10.00000 p2x 60.00000 p2y 10.00000\n"
              "pen_point p1x 60.00000 p1y 60.00000 p2x 70.00000 p2y 60.00000\n"
              "pen_point p1x 10.00000 p1y 10.00000 p2x 10.00000 p2y 10.00000\n");
    // Four presses made four steps, undone in reverse: the closing, the third anchor, the second
    // anchor, and finally the first one together with its layer.
    Picture::undo(false);
    EXPECT_NE(s->flags & Shapes::kShapePathOpen, 0u) << "undo opens it again";
    Picture::undo(false);
    EXPECT_EQ(Anchors(s).size(), 2u);
    Picture::undo(false);
    Picture::undo(false);
    EXPECT_TRUE(Shapes(document).empty()) << "the first press made the layer";
}

TEST_F(ControlPointEdits, ReplayedPressesOnEndsDoWhatTheToolDid) {
    // A press on the only anchor of a path appends, in the replay as in the
    // tool: that anchor is first and last, and closing and the wing need two
    // anchors.
    ASSERT_TRUE(Play("pen_point p1x 10 p1y 10 p2x 10 p2y 10\npen_point p1x 10 p1y 10 p2x 10 p2y 10\n"));
    ASSERT_EQ(Shapes(document).size(), 1u);
    Picture::shape* s = Shapes(document)[0];
    EXPECT_EQ(Anchors(s), (std::vector<Utility::CFixedPoint2>{P(10, 10), P(10, 10)}));
    EXPECT_NE(s->flags & Shapes::kShapePathOpen, 0u);

    // A replayed press on the last anchor adjusts its wing as the tool did:
    // the handle ends at the release, the anchor stays the path's end.
    ASSERT_TRUE(Play("pen_point p1x 60 p1y 10 p2x 60 p2y 10\npen_point p1x 60 p1y 10 p2x 80 p2y 30\n"));
    ASSERT_EQ(Anchors(s).size(), 3u);
    EXPECT_EQ(Points(s)[2].wing, P(80, 30));
    EXPECT_EQ(Points(s)[2].flags, 0x00300000u);

    // A press on the first anchor of an open path that is not the selected
    // one reverses it, so the new point continues from the pressed end.
    Picture::shape* other = Add({{100, 100}, {150, 100}}, false);
    Shapes::clear_all_selected_bits(document);
    // The press at (100, 100) adds no anchor: it picks the path up and turns it round so that this
    // end comes last. The second press then appends (100, 150), which makes three anchors in all.
    ASSERT_TRUE(Play("pen_point p1x 100 p1y 100 p2x 100 p2y 100\npen_point p1x 100 p1y 150 p2x 100 p2y 150\n"));
    EXPECT_EQ(Anchors(other), (std::vector<Utility::CFixedPoint2>{P(150, 100), P(100, 100), P(100, 150)}));
    EXPECT_EQ(Shapes(document).size(), 2u) << "no new shape for a press on an end";
}

TEST_F(ControlPointEdits, PlaybackWithoutADocumentFailsInsteadOfReportingSuccess) {
    EditArea::SetCurrent(nullptr);
    // The document is taken away as well as the edit area, because pen lines can still play on a
    // document that has no area.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    for (const char* line : {"pen_point p1x 10 p1y 10 p2x 10 p2y 10\n", "control_point_move delta_x 1 delta_y 0\n",
                             "control_point_add x 1 y 1\n", "control_point_sub x 1 y 1\n"}) {
        std::string recorded;
        EXPECT_FALSE(Play(line, &recorded)) << line << ": the player reports the stop";
        EXPECT_EQ(recorded, "") << line;
    }
    // The document is made current again before the last check and the teardown. Nothing was drawn
    // into it while it was out of reach.
    Picture::canvas::SetCanvasMainBuffer(document);
    EXPECT_TRUE(Shapes(document).empty());
}

TEST_F(ControlPointEdits, PenLinesPlayOnADocumentWithoutAWindow) {
    EditArea::SetCurrent(nullptr);
    auto* const window = document->window;
    // Without an area or a window, playback has to set up a view for itself. It must take that
    // view down afterwards and leave the document's zoom as it was, both of which are checked
    // below.
    document->window = nullptr; // as the program without a display has it
    const int32_t zoom = document->zoom;
    ASSERT_TRUE(Play("pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"
                     "pen_point p1x 60 p1y 10 p2x 60 p2y 10\n"
                     "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"));
    ASSERT_EQ(Shapes(document).size(), 1u);
    EXPECT_EQ(Shapes(document)[0]->flags & Shapes::kShapePathOpen, 0u) << "the hot spot closes it";
    EXPECT_EQ(EditArea::GetCurrent(), nullptr) << "the stand-in view is gone";
    EXPECT_EQ(document->zoom, zoom);
    // The window is put back so that the teardown finds the document as the fixture made it.
    document->window = window;
}

TEST_F(ControlPointEdits, LinesAreReadWithRangesAndWrittenBack) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The sever value is a switch, so anything read is brought into 0 to 1: 5 becomes 1 and -3
    // becomes 0. The other rows show plain numbers coming back in the padded five-decimal form.
    const Case cases[] = {
        {"delete_control_points sever 5\n", "delete_control_points sever 1\n"},
        {"delete_control_points sever -3\n", "delete_control_points sever 0\n"},
        {"control_point_move delta_x -2.5 delta_y 3\n", "control_point_move delta_x -2.50000 delta_y  3.00000\n"},
        {"control_point_add x 1.5 y 2\n", "control_point_add x  1.50000 y  2.00000\n"},
        {"pen_point p1x 1 p1y 2 p2x 3 p2y 4\n", "pen_point p1x  1.00000 p1y  2.00000 p2x  3.00000 p2y  4.00000\n"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.in, &ok);
        ASSERT_TRUE(ok) << c.in;
        EXPECT_EQ(orvella_test::session_to_text(bytes), c.out) << c.in;
    }
    // The flag starts out true, so the check passes only if the reader itself clears it.
    bool ok = true;
    (void)orvella_test::session_from_text("pen_point p1x 1 p1y 2\n", &ok);
    EXPECT_FALSE(ok) << "a line missing its values is refused";
}

TEST_F(ControlPointEdits, ClearDeletesTheLastPenPointBeforeTheSelection) {
    Picture::shape* s = Add({{10, 10}, {50, 10}, {50, 50}}, false, {2});
    // The first Clear takes away the last anchor (50, 50) and selects (50, 10), the new end, so
    // repeated Clears walk back along the path.
    ASSERT_TRUE(Shapes::clear_shape_points(area));
    EXPECT_EQ(Anchors(s).size(), 2u);
    EXPECT_NE(Points(s)[1].flags & Shapes::kPointSelected, 0u) << "the new last point is selected for the next Clear";
    Shapes::clear_all_selected_bits(document);
    // Both remaining anchors are selected now. Deleting every anchor takes the layer with it
    // instead of leaving an empty path.
    Records(s)[0].flags |= Shapes::kPointSelected;
    Records(s)[1].flags |= Shapes::kPointSelected;
    ASSERT_TRUE(Shapes::clear_shape_points(area));
    EXPECT_TRUE(Shapes(document).empty());
}

} // namespace control_point_edit_cases

namespace control_point_edit_cases {

// The length is passed separately from the body, so a token can be given a length that its type
// does not allow. It counts the 8 bytes before the body as well: two coordinates of 4 bytes make
// 16, and a 2-byte switch makes 10.
std::vector<unsigned char> EditToken(short type, uint32_t length, const std::vector<unsigned char>& body) {
    return orvella_test::session_token(type, 0, length, body);
}

// Each point line's token bytes, what the script list shows of them and the
// text written back; tokens of another length are neither written nor played.
TEST_F(ControlPointEdits, PointLinesHoldTheirValuesInFixedTokens) {
    // The fixture does not install the scissors, and without them the scissors line in the table
    // would have no reader.
    Shapes::install_shape_scissors();
    struct Case {
        const char* line;
        orvella_test::LineForms forms;
        const char* written;
    };
    // Values are rounded to the nearest 1/65536: -0.00001 is -0.66 of that unit, becomes -1 unit
    // and prints as -0.00002. The whole part has to fit a signed 16-bit number, so 30000.25 is
    // read and 40000.25 refused. Missing, surplus, misplaced and trailing words also make a line
    // unreadable.
    const Case cases[] = {
        {"control_point_move delta_x -2.5 delta_y 3\n",
         {true, "00C4000000000010FFFD800000030000", "9@8+4 0..0 1..0 0..0 Horizontal shift;9@12+4 0..0 1..0 0..0 Vertical shift;\n"},
         "control_point_move delta_x -2.50000 delta_y  3.00000\n"},
        {"control_point_add x 30000.25 y -0.00001\n", {true, "00C600000000001075304000FFFFFFFF", "9@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;\n"},
         "control_point_add x 30000.25000 y -0.00002\n"},
        {"control_point_add x 40000.25 y 0\n", {false, "", ""}, ""},
        {"control_point_sub x 0 y 7\n", {true, "00C70000000000100000000000070000", "9@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;\n"},
         "control_point_sub x  0.00000 y  7.00000\n"},
        {"scissors_click x 1.75 y 2\n", {true, "00C80000000000100001C00000020000", "9@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;\n"},
         "scissors_click x  1.75000 y  2.00000\n"},
        {"delete_control_points sever 1\n", {true, "00C500000000000A0001", "4@8+2 1..0 0..0 0..0 Horizontal shift;\n"}, "delete_control_points sever 1\n"},
        {"delete_control_points sever 0\n", {true, "00C500000000000A0000", "4@8+2 1..0 0..0 0..0 Horizontal shift;\n"}, "delete_control_points sever 0\n"},
        {"control_point_move delta_x 1\n", {false, "", ""}, ""},
        {"control_point_add x 1 y 2 z 3\n", {false, "", ""}, ""},
        {"control_point_sub y 1 x 2\n", {false, "", ""}, ""},
        {"delete_control_points\n", {false, "", ""}, ""},
        {"delete_control_points sever 1 now\n", {false, "", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), c.forms) << c.line;
        // A line that could not be read has produced no token, so there is nothing to write back.
        if (c.forms.read) EXPECT_EQ(orvella_test::session_rewritten(c.line), c.written) << c.line;
    }
    struct Damaged {
        std::vector<unsigned char> bytes;
        std::string listed;
    };
    // Point tokens must be 16 long and the delete token 10. Rows that are too short or too long
    // are listed, but no script line is written for them. The last row has the right length and a
    // value out of range, so it is written with that value limited.
    const Damaged damaged[] = {
        {EditToken(Shapes::kControlPointMoveToken, 12, {0, 1, 0, 0}), "/3/9@8+4 0..0 1..0 0..0 Horizontal shift;9@12+4 0..0 1..0 0..0 Vertical shift;refused\n"},
        {EditToken(Shapes::kControlPointAddToken, 20, {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}), "/3/9@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;\n"},
        {EditToken(Shapes::kControlPointSubToken, 8, {}), "/3/9@8+4 0..0 1..0 0..0 ;refused\n"},
        {EditToken(Shapes::kScissorsClickToken, 14, {0, 1, 0, 0, 0, 2}), "/3/9@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;refused\n"},
        {EditToken(Shapes::kDeleteControlPointsToken, 12, {0, 1, 0, 0}), "/3/4@8+2 1..0 0..0 0..0 Horizontal shift;\n"},
        {EditToken(Shapes::kDeleteControlPointsToken, 8, {}), "/3/4@8+2 1..0 0..0 0..0 Horizontal shift;refused\n"},
        // A stored sever of 5 writes as 1.
        {EditToken(Shapes::kDeleteControlPointsToken, 10, {0, 5}), "delete_control_points sever 1\n/0/4@8+2 1..0 0..0 0..0 Horizontal shift;\n"},
    };
    for (const Damaged& d : damaged)
        EXPECT_EQ(orvella_test::session_outcome(d.bytes), d.listed) << orvella_test::session_hex(d.bytes);
}

} // namespace control_point_edit_cases
