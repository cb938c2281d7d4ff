// Locking, copying, freeing and bounding path selections and their queues.
#include "masks/frisket_ops.h"

#include "frisket_fixture.h"

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using masks_test::fx;
using masks_test::group;
using masks_test::outline;
using masks_test::PathsTest;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

// Exercises the operations that lock, copy, search, measure and free frisket records, singly and
// through queues. The tests build records on the heap with the fixture's square, outline,
// with_holes and group, and link them into a Utility::queue where one is wanted. Freeing a queue
// also frees the records appended to it, while a record kept outside needs its own freefrisket.
// The last test reaches queue copying and freeing through the registered selections area.
class FrisketOpsTest : public PathsTest {};

TEST_F(FrisketOpsTest, TemporaryLocksLeaveAnOuterLockInPlace) {
    frisket* hole = square(1, 1, 1);
    frisket* f = with_holes(square(0, 0, 4), {hole});
    // The answer says whether this call took the lock: 1 here, 0 when the record was locked
    // already. It has to go back to temp_unlock_frisket, which releases nothing when given 0, so
    // nested pairs can share one record.
    const short first = temp_lock_frisket(f);
    EXPECT_EQ(first, 1);
    EXPECT_NE(hole->flags & FRI_LOCKED, 0);
    const short inner = temp_lock_frisket(f);
    EXPECT_EQ(inner, 0);
    temp_unlock_frisket(f, inner);
    EXPECT_NE(f->flags & FRI_LOCKED, 0) << "an inner unlock keeps the outer lock";
    temp_unlock_frisket(f, first);
    EXPECT_EQ(f->flags & FRI_LOCKED, 0);
    EXPECT_EQ(hole->flags & FRI_LOCKED, 0);

    Utility::queue q;
    initqueue(&q);
    EXPECT_EQ(temp_lock_frisket_queue(&q), 0) << "empty queue";
    frisket* a = square(0, 0, 1);
    frisket* last = square(5, 5, 1);
    append_frisket(&q, a);
    append_frisket(&q, last);
    lock_frisket(last);
    // Here a was unlocked and last was not. Both end up locked, but the answer reflects last
    // alone, so handing 0 back releases neither and a stays locked until unlock_frisket_queue.
    const short answer = temp_lock_frisket_queue(&q);
    EXPECT_EQ(answer, 0) << "the answer is the last record's";
    temp_unlock_frisket_queue(&q, answer);
    EXPECT_NE(a->flags & FRI_LOCKED, 0);
    EXPECT_NE(last->flags & FRI_LOCKED, 0);
    unlock_frisket_queue(&q);
    EXPECT_EQ(a->flags & FRI_LOCKED, 0);
    free_frisket_queue(&q);
    freefrisket(f);
}

TEST_F(FrisketOpsTest, CopiesAreDeepUnlockedAndKeepEveryStoredField) {
    frisket* h1 = square(1, 1, 1);
    frisket* h2 = square(2, 2, 1);
    frisket* f = with_holes(square(0, 0, 8, FRI_LOCKED | FRI_RENDERED | FRI_WINDING), {h1, h2});
    f->control_count = 2;
    f->controls = NewHandle(2 * sizeof(frisket_control_point));
    for (int i = 0; i < 2; ++i)
        f->control_array()[i] = frisket_control_point{i, 1, 2, 3, 4, 5, 6};
    f->feather_radius = fx(2.5);
    f->opacity = 0xFFFF;
    f->name = TKvoStringUTF8("outline");
    f->shape_kind = kFriShapeOval;
    // A crossing in the source makes the empty intersections queue of the copy a real result.
    insqueue(f->intersections.prev, new frisket_crossing);

    frisket* copy = copyfrisket(f);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags, FRI_RENDERED | FRI_WINDING);
    EXPECT_EQ(copy->point_count, 4);
    EXPECT_NE(copy->points, f->points);
    // Five points are compared for a point_count of 4, because the closing point is stored but not
    // counted.
    EXPECT_EQ(std::memcmp(*copy->points, *f->points, 5 * sizeof(frisket_point)), 0);
    EXPECT_NE(copy->controls, f->controls);
    EXPECT_EQ(std::memcmp(*copy->controls, *f->controls, 2 * sizeof(frisket_control_point)), 0);
    EXPECT_EQ(copy->feather_radius, fx(2.5));
    EXPECT_EQ(copy->opacity, 0xFFFF);
    EXPECT_TRUE(copy->name == TKvoStringUTF8("outline"));
    EXPECT_EQ(copy->shape_kind, kFriShapeOval);
    EXPECT_TRUE(emptyqueue(&copy->intersections));
    const auto holes = records(&copy->subpaths);
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0]->bounds[0], h1->bounds[0]);
    EXPECT_EQ(holes[1]->bounds[0], h2->bounds[0]);
    EXPECT_NE(holes[0], h1);

    // Without points: an 8-byte handle holding the source's first point.
    frisket* bare = square(3, 4, 1);
    // Just the count is cleared; the handle still holds the corners, so the copy has a first
    // point, (3, 4), to take.
    bare->point_count = 0;
    frisket* bare_copy = copyfrisket(bare);
    ASSERT_NE(bare_copy, nullptr);
    EXPECT_EQ(bare_copy->point_count, 0);
    EXPECT_EQ(GetHandleSize(bare_copy->points), 8);
    EXPECT_EQ(bare_copy->point_array()[0].x, fx(3));
    EXPECT_EQ(bare_copy->point_array()[0].y, fx(4));
    EXPECT_EQ(bare_copy->controls, nullptr);
    for (frisket* r : {f, copy, bare, bare_copy})
        freefrisket(r);
}

TEST_F(FrisketOpsTest, QueueCopiesInitialiseReplaceOrTakeTheRenderedPart) {
    Utility::queue src;
    initqueue(&src);
    frisket* deep = square(0, 0, 1, FRI_RENDERED);
    // The rendered square sits three groups down beside an unrendered one, so keeping this group
    // needs a search of its whole depth.
    frisket* rendered_group = group({group({group({deep, square(3, 3, 1)})})});
    frisket* idle_group = group({square(5, 5, 1)});
    frisket* plain_on = square(7, 7, 1, FRI_RENDERED);
    frisket* plain_off = square(9, 9, 1);
    for (frisket* f : {rendered_group, idle_group, plain_on, plain_off})
        append_frisket(&src, f);

    // Null links stand for a destination that never saw initqueue; the copy has to set it up
    // instead of freeing contents through them.
    Utility::queue never_initialised{nullptr, nullptr};
    ASSERT_TRUE(copy_frisket_queue(&never_initialised, &src));
    EXPECT_EQ(records(&never_initialised).size(), 4u);
    // A second copy replaces what the destination held.
    ASSERT_TRUE(copy_frisket_queue(&never_initialised, &src));
    EXPECT_EQ(records(&never_initialised).size(), 4u);

    Utility::queue rendered;
    ASSERT_TRUE(copy_rendered_frisket_queue(&rendered, &src));
    const auto kept = records(&rendered);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0]->group);
    // kept[0] is the first group level, so two steps down through subpaths give the third, which
    // held the two squares.
    const frisket* level3 = records(&records(&kept[0]->subpaths)[0]->subpaths)[0];
    EXPECT_EQ(records(const_cast<Utility::queue*>(&level3->subpaths)).size(), 2u)
        << "a group is copied whole";
    EXPECT_FALSE(kept[1]->group);
    EXPECT_EQ(kept[1]->bounds[0], plain_on->bounds[0]);
    for (Utility::queue* q : {&src, &never_initialised, &rendered})
        free_frisket_queue(q);
}

TEST_F(FrisketOpsTest, PointSearchTakesRenderedRecordsAtAnyDepth) {
    Utility::queue q;
    initqueue(&q);
    // It covers the same area as member and comes first, so finding member shows that unrendered
    // records are passed over and that the answer is the record inside the group, not the group.
    frisket* unrendered = square(0, 0, 10);
    frisket* member = square(0, 0, 10, FRI_RENDERED);
    append_frisket(&q, unrendered);
    append_frisket(&q, group({member}));
    const int inside[2] = {fx(5), fx(5)};
    const int outside[2] = {fx(50), fx(5)};
    EXPECT_EQ(pt_in_frisket_queue(inside, &q), member);
    EXPECT_EQ(pt_in_frisket_queue(outside, &q), nullptr);
    free_frisket_queue(&q);
}

TEST_F(FrisketOpsTest, BoundsOfEmptyGroupsAndRoundedPixelUnion) {
    frisket* empty_group = group({});
    // True reports a group without members. Its bounds are left inverted, low edge at the maximum
    // and high edge at the minimum, so a union by smaller and larger edge takes the other
    // operand's values.
    EXPECT_TRUE(frisket_bounds(empty_group));
    EXPECT_EQ(empty_group->bounds[0], 0x7FFFFFFF);
    EXPECT_EQ(empty_group->bounds[2], -0x7FFFFFFF);
    frisket* hollow = group({group({})});
    EXPECT_FALSE(frisket_bounds(hollow)) << "members count even when empty";

    Utility::queue q;
    initqueue(&q);
    frisket* no_points = square(0, 0, 1);
    no_points->point_count = 0;
    append_frisket(&q, no_points);
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(frisket_accumulate_bounds_queue(&q, r));
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 4);
    append_frisket(&q, outline({{10.4, 10.4}, {20.5, 10.4}, {20.5, 20.5}}));
    append_frisket(&q, group({square(30, 30, 2)}));
    // The outline spans 10.4 to 20.5 and the grouped square 30 to 32. The union is rounded to 10
    // and 32 and replaces the old contents of r, whose top of 1 would otherwise have won.
    ASSERT_TRUE(frisket_accumulate_bounds_queue(&q, r));
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(r.right, 32);
    free_frisket_queue(&q);
    append_frisket(&q, outline({{10.4, 10.4}, {20.5, 10.4}, {20.5, 20.5}}));
    ASSERT_TRUE(frisket_accumulate_bounds_queue(&q, r));
    EXPECT_EQ(r.bottom, 21);
    EXPECT_EQ(r.right, 21);
    free_frisket_queue(&q);
    freefrisket(empty_group);
    freefrisket(hollow);
}

TEST_F(FrisketOpsTest, PicturesFreeAndCopyTheirQueuesThroughTheSelectionsArea) {
    Picture::canvas* c = Canvas();
    Add(c, {square(0, 0, 2), group({square(1, 1, 1)})});
    Utility::queue copy{nullptr, nullptr};
    // The source comes first here, the reverse of the free function copy_frisket_queue, which
    // takes the destination first.
    Registered<Picture::ISelections>::get().copy_frisket_queue(&c->frisket_queue, &copy);
    EXPECT_EQ(records(&copy).size(), 2u);
    Registered<Picture::ISelections>::get().free_frisket_queue(&copy);
    EXPECT_TRUE(emptyqueue(&copy));
    // A selected member of a group at any depth counts as selected.
    EXPECT_FALSE(Zantiq::Orvella::Selection::are_selected_friskets(c));
    frisket* member = square(3, 3, 1, FRI_SELECTED);
    Add(c, {group({group({member})})});
    EXPECT_TRUE(Zantiq::Orvella::Selection::are_selected_friskets(c));
    // The canvas frees its own records when it goes (the leak check sees it).
}

} // namespace
