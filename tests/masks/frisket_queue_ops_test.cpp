// The queue operations on path selections: which records a walk visits, the
// point transforms (every outline point, control point and hole), render
// bookkeeping, copying and deleting the selected ones, emptied groups, and a
// layer's floating rectangle.
#include "masks/frisket_queue_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "frisket_fixture.h"
#include "masks/frisket_render.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "selection/selection_state.h"
#include "support/tile_store_scratch.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace frisket_queue_ops_test {

using masks_test::fx;
using masks_test::group;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

// The tests share one probe, Visited: its callback answers the record it was handed, so a walk is
// observed without asking for a change of selection, and the tests can compare the visited
// pointers and their order.
class QueueOps : public masks_test::PathsTest {
protected:
    std::vector<frisket*> Visited(Utility::queue* q, bool all, bool whole) {
        std::vector<frisket*> seen;
        Masks::trav_q(
            q,
            [&](frisket* f) {
                seen.push_back(f);
                return f;
            },
            all, whole);
        return seen;
    }
};

TEST_F(QueueOps, WalksVisitWhatTheSelectionAndTheGroupsAllow) {
    Picture::canvas* c = Canvas();
    frisket* a = square(0, 0, 5);
    frisket* b = square(10, 0, 5, FRI_SELECTED);
    frisket* closed = group({a, b});
    Add(c, {closed});
    EXPECT_TRUE(Visited(&c->frisket_queue, false, false).empty()) << "an unselected closed group";

    // The group's own flag now speaks for its members: a is visited although it carries no
    // FRI_SELECTED itself, whereas the selected b was passed over while its closed group was
    // unselected.
    closed->flags |= FRI_SELECTED;
    EXPECT_EQ(Visited(&c->frisket_queue, false, false), (std::vector<frisket*>{b, a}))
        << "every member of a selected closed group, last first";
    EXPECT_EQ(Visited(&c->frisket_queue, false, true), (std::vector<frisket*>{closed}));

    closed->flags &= ~FRI_SELECTED;
    // Opening the group makes the members' own flags count, so b is found even though the group
    // has just lost its selection.
    closed->open = true;
    EXPECT_EQ(Visited(&c->frisket_queue, false, false), (std::vector<frisket*>{b}))
        << "only the selected members of an open group";
    EXPECT_EQ(Visited(&c->frisket_queue, true, false), (std::vector<frisket*>{b, a}));
}

TEST_F(QueueOps, AWalkThatAnswersAnotherRecordMovesTheSelection) {
    Picture::canvas* c = Canvas();
    frisket* a = square(0, 0, 5);
    frisket* b = square(10, 0, 5, FRI_SELECTED);
    Add(c, {a, b});
    // b is the one selected record, so the callback runs for it and answers a; FRI_SELECTED then
    // passes from b to a, although a was unselected when the walk began.
    Masks::trav_ss([a](frisket*) { return a; }, false);
    EXPECT_FALSE(b->flags & FRI_SELECTED);
    EXPECT_TRUE(a->flags & FRI_SELECTED);
}

TEST_F(QueueOps, FlippingMirrorsEveryPointControlPointAndHoleInsideTheRectangle) {
    Utility::queue q;
    initqueue(&q);
    frisket* f = with_holes(square(2, 1, 4, FRI_FROM_MASK), {square(3, 2, 1)});
    f->controls = NewHandle(sizeof(frisket_control_point));
    f->control_count = 1;
    *f->control_array() = frisket_control_point{7, fx(2), fx(1), fx(3), fx(4), fx(5), fx(6)};
    append_frisket(&q, f);
    // Mirrored inside the columns 0 .. 10: x becomes 10 - x.
    Masks::flip_frisket_queue(&q, (0 + 10) * 32768, true);
    const frisket_point* p = f->point_array();
    // The axis argument 10 * 32768 is 5.0 in 16.16 fixed point, half the sum of the two edges.
    // Mirroring gives 2 * 5 - x, so 2 becomes 8 and 6 becomes 4 while y stays.
    const frisket_point expected[] = {{fx(8), fx(1)}, {fx(4), fx(1)}, {fx(4), fx(5)}, {fx(8), fx(5)}, {fx(8), fx(1)}};
    // Index 4 is included because the closing point is stored after the four counted ones; left
    // unflipped, it would no longer close the outline.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }
    const frisket_control_point& cp = *f->control_array();
    EXPECT_EQ(cp.fl, 7);
    EXPECT_EQ(cp.x, fx(8));
    // The handles mirror like the points: c1x goes from 3 to 7, c2x at 5 sits on the axis and
    // stays, and c1y keeps its 4.
    EXPECT_EQ(cp.c1x, fx(7));
    EXPECT_EQ(cp.c1y, fx(4));
    EXPECT_EQ(cp.c2x, fx(5));
    EXPECT_FALSE(f->flags & FRI_FROM_MASK);
    EXPECT_FALSE(f->flags & FRI_BEZIER_BUSY);
    EXPECT_EQ(records(&f->subpaths)[0]->point_array()[0].x, fx(7)) << "the hole flips too";
    // The edges trade roles under a mirror: the old right edge 6 becomes the new left edge 4, and
    // the old left edge 2 becomes the new right edge 8.
    EXPECT_EQ(f->bounds[0], fx(4));
    EXPECT_EQ(f->bounds[2], fx(8));
    free_frisket_queue(&q);
}

TEST_F(QueueOps, ScalingAndTurningFollowTheirFormulas) {
    Utility::queue q;
    initqueue(&q);
    frisket* f = square(10, 20, 10);
    append_frisket(&q, f);
    const int32_t origin[2] = {0, 0}, moved[2] = {fx(1), fx(2)};
    // With the origin at zero, a coordinate is scaled and then shifted: x is 10 * 1.5 + 1 = 16 and
    // y is 20 * 0.5 + 2 = 12. The far corner (20, 30) gives the bounds 31 and 17.
    Masks::scale_frisket_queue(&q, origin, fx(1.5), fx(0.5), moved);
    EXPECT_EQ(f->point_array()[0].x, fx(16));
    EXPECT_EQ(f->point_array()[0].y, fx(12));
    EXPECT_EQ(f->bounds[2], fx(31));
    EXPECT_EQ(f->bounds[3], fx(17));

    // A quarter turn about (16, 12) placed at (100, 100): (x, y) -> (-y, x).
    Masks::frisket_matrix m;
    m.old_x = fx(16), m.old_y = fx(12), m.centre_x = fx(100), m.centre_y = fx(100);
    // xy carries the old x offset into the new y, and yx the old y offset into the new x. Point 1
    // lies 15 from the old centre along x, so it lands 15 from the new one along y.
    m.xx = 0, m.xy = fx(1), m.yx = fx(-1), m.yy = 0;
    Masks::rotate_frisket_queue(&q, m);
    EXPECT_EQ(f->point_array()[1].x, fx(100)); // (31, 12) -> (100, 115)
    EXPECT_EQ(f->point_array()[1].y, fx(115));
    free_frisket_queue(&q);
}

TEST_F(QueueOps, TranslationMovesRenderedRecordsAndGroupBoundsOnly) {
    Utility::queue q;
    initqueue(&q);
    frisket* rendered = square(0, 0, 4, FRI_RENDERED);
    frisket* plain = square(10, 0, 4);
    frisket* member = square(20, 0, 4, FRI_RENDERED);
    frisket* g = group({member});
    append_frisket(&q, rendered);
    append_frisket(&q, plain);
    append_frisket(&q, g);
    const int32_t delta[2] = {fx(3), fx(-1)};
    // The rendered flag is tested per record, so the member inside the group moves on its own
    // flag, and the group's bounds must follow from 20 to 23 to go on enclosing it.
    Masks::translate_frisket_queue(&q, delta);
    EXPECT_EQ(rendered->point_array()[0].x, fx(3));
    EXPECT_EQ(rendered->bounds[1], fx(-1));
    EXPECT_EQ(plain->point_array()[0].x, fx(10)) << "not rendered: stays";
    EXPECT_EQ(member->point_array()[0].x, fx(23));
    EXPECT_EQ(g->bounds[0], fx(23));
    int32_t bounds[4];
    ASSERT_TRUE(Masks::compute_frisket_queue_bounds(&q, bounds));
    // The union runs from the moved square's left edge, 0 + 3, to the member's right edge, 24 + 3;
    // the unmoved square at 10 to 14 lies between and affects neither.
    EXPECT_EQ(bounds[0], fx(3));
    EXPECT_EQ(bounds[2], fx(27));
    free_frisket_queue(&q);
}

TEST_F(QueueOps, CopyingTheFirstSelectedRecordPutsTheSelectedCopyFirst) {
    Utility::queue q;
    initqueue(&q);
    // The selected record is the head of the queue, the edge case in which its copy has to become
    // the new head.
    frisket* first = square(0, 0, 4, FRI_SELECTED | FRI_RENDERED);
    frisket* second = square(10, 0, 4);
    append_frisket(&q, first);
    append_frisket(&q, second);
    ASSERT_TRUE(Masks::copy_selected_friskets(&q));
    const std::vector<frisket*> now = records(&q);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_NE(now[0], first);
    EXPECT_EQ(now[1], first);
    EXPECT_EQ(now[0]->flags, FRI_SELECTED | FRI_RENDERED);
    EXPECT_EQ(first->flags, FRI_RENDERED);
    EXPECT_EQ(now[2], second);
    free_frisket_queue(&q);
}

TEST_F(QueueOps, EmptiedGroupsGoDepthFirstAndTheRepresentativeTestHoldsForNone) {
    Utility::queue q;
    initqueue(&q);
    EXPECT_TRUE(Masks::all_representative_friskets(&q));
    frisket* inner = group({});
    // outer holds nothing but the empty inner, so it becomes empty only once inner is gone; a pass
    // that judged outer first would leave it behind.
    frisket* outer = group({inner});
    frisket* kept = group({square(0, 0, 2, FRI_FROM_MASK)});
    kept->flags |= FRI_FROM_MASK;
    append_frisket(&q, outer);
    append_frisket(&q, kept);
    EXPECT_FALSE(Masks::all_representative_friskets(&q));
    Masks::delete_null_groups(&q);
    EXPECT_EQ(records(&q), (std::vector<frisket*>{kept}));
    EXPECT_TRUE(Masks::all_representative_friskets(&q));
    free_frisket_queue(&q);
}

TEST_F(QueueOps, RenderBookkeepingOnACanvasAndOnALayer) {
    Picture::canvas* c = Canvas();
    frisket* hole = square(1, 1, 1, FRI_RENDERED);
    frisket* f = with_holes(square(0, 0, 4, FRI_RENDERED | FRI_SELECTED), {hole});
    Add(c, {f});
    Masks::derender_all_friskets(c);
    EXPECT_EQ(f->flags & (FRI_RENDERED | FRI_SELECTED), FRI_SELECTED) << "a canvas only loses the rendered flag";
    EXPECT_FALSE(hole->flags & FRI_RENDERED);

    // Rerendering turns selection back into rendered state: f goes from FRI_SELECTED alone to
    // FRI_RENDERED alone, the reverse of what derendering does to the layer's record below.
    Masks::rerender_all_friskets(c);
    EXPECT_EQ(f->flags & (FRI_RENDERED | FRI_SELECTED), FRI_RENDERED);

    // A picture that is not a canvas: rendered records become selected.
    Picture::picture layer_picture;
    initqueue(&layer_picture.frisket_queue);
    frisket* on_layer = square(0, 0, 4, FRI_RENDERED);
    append_frisket(&layer_picture.frisket_queue, on_layer);
    Masks::derender_all_friskets(&layer_picture);
    EXPECT_EQ(on_layer->flags & (FRI_RENDERED | FRI_SELECTED), FRI_SELECTED);
    free_frisket_queue(&layer_picture.frisket_queue);
}

TEST_F(QueueOps, DefaultNamesCountUpAndTheEntryPathSelectionStartsEmpty) {
    ASSERT_TRUE(Masks::frisket_init());
    frisket* entry = Masks::entry_friskets().entry;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->point_count, 0);
    append_frisket(&entry->subpaths, square(0, 0, 1));
    // The entry record gets a leftover hole and count so that the reset has something to remove.
    entry->point_count = 3;
    Masks::entry_frisket_init();
    EXPECT_EQ(entry->point_count, 0);
    EXPECT_TRUE(emptyqueue(&entry->subpaths));
    const std::string one = Masks::next_frisket_name().GetUTF8();
    const std::string two = Masks::next_frisket_name().GetUTF8();
    EXPECT_NE(one, two);
    // Dropping each last digit and cutting the second name to the first's length lets the
    // comparison hold across a step from 9 to 10, where the second name is one character longer.
    EXPECT_EQ(one.substr(0, one.size() - 1), two.substr(0, two.size() - 1).substr(0, one.size() - 1));
}

// Pictures with pixels: deleting selected path selections renders the rest
// again, and a layer gets its floating rectangle.
class QueueOpsWithPixels : public QueueOps {
protected:
    void SetUp() override {
        // The tile store has to run before a picture is made and end after the last one is
        // disposed, so TearDown undoes these steps in reverse.
        mStore.start();
        QueueOps::SetUp();
    }
    void TearDown() override {
        for (Picture::picture* p : mPictures) dispose_picture(p);
        QueueOps::TearDown();
        mStore.end();
    }
    Picture::canvas* Document(int height, int width) {
        Picture::canvas* c = Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0xFF000000u, false, false);
        mPictures.push_back(c);
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }
    static int MaskAt(Picture::picture* p, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        // The mask is the top byte of a pixel: 0 is fully selected and 255 is unselected.
        return int(v >> 24);
    }
    orvella_test::TileStoreScratch mStore;
    std::vector<Picture::picture*> mPictures;
};

TEST_F(QueueOpsWithPixels, KillingTheSelectedPathSelectionsRendersTheRestAgain) {
    Picture::canvas* c = Document(40, 40);
    frisket* gone = square(2, 2, 10, FRI_SELECTED | FRI_RENDERED);
    frisket* kept = square(20, 20, 10, FRI_RENDERED);
    Add(c, {gone, kept});
    Masks::change_friskets(c);
    EXPECT_EQ(MaskAt(c, 6, 6), 0);

    // kill_set deletes and renders again in one call: (6, 6) lay in the deleted square and returns
    // to 255, while the kept square still covers (25, 25).
    Masks::kill_set(c);
    EXPECT_EQ(records(&c->frisket_queue), (std::vector<frisket*>{kept}));
    EXPECT_EQ(MaskAt(c, 6, 6), 255);
    EXPECT_EQ(MaskAt(c, 25, 25), 0);
}

TEST_F(QueueOpsWithPixels, ALayerGetsOneRenderedRectangleOverItsArea) {
    Document(40, 40);
    Picture::layer* l = Picture::make_picture_scrap(20, 30, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    mPictures.push_back(l);
    l->kind = 0;
    ASSERT_TRUE(Masks::force_floating_frisket(Picture::canvas::GetCanvasMainBuffer(), l));
    const std::vector<frisket*> made = records(&l->frisket_queue);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->flags, FRI_SELECTED | FRI_RENDERED);
    EXPECT_EQ(made[0]->point_count, 4);
    EXPECT_EQ(made[0]->point_array()[2].x, fx(30));
    EXPECT_EQ(made[0]->point_array()[2].y, fx(20));
    EXPECT_EQ(MaskAt(l, 15, 10), 0) << "rendered into the layer's mask";
    EXPECT_TRUE(l->has_path_selection);
    EXPECT_FALSE(Masks::force_floating_frisket(Picture::canvas::GetCanvasMainBuffer(), l))
        << "only a layer without path selections";
}

TEST_F(QueueOpsWithPixels, ClearingLeftOfThePictureChangesNothingAndClipsTheRectangle) {
    Picture::canvas* c = Document(20, 20);
    Add(c, {square(0, 0, 10, FRI_RENDERED)});
    Masks::change_friskets(c);
    ASSERT_EQ(MaskAt(c, 2, 2), 0);
    // Rect lists top, left, bottom, right, so this spans columns -30 to -5. Clipping raises left
    // to 0 and leaves right at -5, an empty rectangle, yet the call still answers true.
    Rect left_of{2, -30, 8, -5};
    EXPECT_TRUE(Masks::clear_friskets(c, left_of, false));
    EXPECT_EQ(left_of.left, 0);
    EXPECT_EQ(left_of.right, -5) << "the caller sees the clipped rectangle";
    EXPECT_EQ(MaskAt(c, 2, 2), 0);
    Rect inside{0, 0, 5, 5};
    EXPECT_TRUE(Masks::clear_friskets(c, inside, false));
    EXPECT_EQ(MaskAt(c, 2, 2), 255);
    EXPECT_EQ(MaskAt(c, 7, 7), 0);
}

} // namespace frisket_queue_ops_test
