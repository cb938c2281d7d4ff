/*
 * Exercises a view's resizing, its child lookup and its tool tip index without opening a window.
 * Where repaints and notifications matter, a counting subclass replaces the plain view, so one
 * resize is judged both by the frame it leaves and by the calls it caused. A child's frame is not
 * set again after construction; it changes because the parent was resized and the child's bindings
 * say how to follow.
 */
#include <gtest/gtest.h>

#include "document/view.h"

namespace {

using Zantiq::Orvella::Document::View;
using URect = Zantiq::Orvella::Platform::Rect;

// A view that counts what its parent asks of it.
class CountingView : public View {
public:
    using View::View;
    // Does not call the base class, so a request to repaint is counted and goes no further.
    void invalidate() const override { ++invalidations; }
    void boundsChanged() override {
        ++notifications;
        View::boundsChanged();
    }
    // Mutable because invalidate is const and still has to count.
    mutable int invalidations = 0;
    int notifications = 0;
};

TEST(ViewTest, ResizeByNothingNeitherInvalidatesNorNotifies) {
    CountingView v(URect{10, 20, 100, 50});
    EXPECT_FALSE(v.resize(0, 0, true, true));
    EXPECT_EQ(v.invalidations, 0);
    EXPECT_EQ(v.notifications, 0);
    const URect f = v.getFrame();
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.height, 50);
}

TEST(ViewTest, ResizeGrowsAtTheKeptEdgesOpposite) {
    struct Case {
        bool keepLeft, keepTop;
        URect expected;
    };
    // An edge that is not kept moves outwards. With the left edge free, x goes from 10 to 10 - 7 =
    // 3 while the right edge stays at 3 + 107 = 110.
    const Case cases[] = {
        {true, true, URect{10, 20, 107, 53}},
        {false, true, URect{3, 20, 107, 53}},
        {true, false, URect{10, 17, 107, 53}},
        {false, false, URect{3, 17, 107, 53}},
    };
    for (const Case& c : cases) {
        CountingView v(URect{10, 20, 100, 50});
        EXPECT_TRUE(v.resize(7, 3, c.keepLeft, c.keepTop));
        const URect f = v.getFrame();
        EXPECT_EQ(f.x, c.expected.x);
        EXPECT_EQ(f.y, c.expected.y);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
        EXPECT_EQ(v.invalidations, 1);
        EXPECT_EQ(v.notifications, 1);
    }
}

TEST(ViewTest, ChildrenFollowTheParentByTheirBindings) {
    struct Case {
        bool b0, b1, b2, b3;
        URect expected; // child frame after the parent grows by (10, 6)
    };
    // The first two flags govern the horizontal axis, the last two the vertical. In each pair the
    // second flag makes the child react and the first turns a move into a stretch: 10 more pixels
    // of parent width give x 5 + 10 = 15, or width 20 + 10 = 30.
    const Case cases[] = {
        {false, false, false, false, URect{5, 5, 20, 20}}, // untouched
        {true, false, true, false, URect{5, 5, 20, 20}},   // stretch bits alone do nothing
        {false, true, false, false, URect{15, 5, 20, 20}}, // moved across
        {true, true, false, false, URect{5, 5, 30, 20}},   // stretched across
        {false, false, false, true, URect{5, 11, 20, 20}}, // moved down
        {false, false, true, true, URect{5, 5, 20, 26}},   // stretched down
        {true, true, true, true, URect{5, 5, 30, 26}},
    };
    for (const Case& c : cases) {
        CountingView parent(URect{0, 0, 100, 100});
        auto* child = new CountingView(URect{5, 5, 20, 20});
        bool* b = child->getBindings();
        b[0] = c.b0;
        b[1] = c.b1;
        b[2] = c.b2;
        b[3] = c.b3;
        parent.addChild(child);
        EXPECT_EQ(child->getParent(), &parent);
        parent.resize(10, 6, true, true);
        const URect f = child->getFrame();
        EXPECT_EQ(f.x, c.expected.x);
        EXPECT_EQ(f.y, c.expected.y);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
    }
}

TEST(ViewTest, FindChildViewIncludesTheFarEdgesOfEachChildsBounds) {
    View parent(URect{0, 0, 100, 100});
    auto* a = new View(URect{50, 50, 20, 10});
    parent.addChild(a);
    // The test is on bounds (0, 0, width, height), not the frame.
    EXPECT_EQ(parent.findChildView({20, 10}), a);
    EXPECT_EQ(parent.findChildView({0, 0}), a);
    // One past the far edge misses: x may run from 0 to 20 and y from 0 to 10, both ends included.
    EXPECT_EQ(parent.findChildView({21, 10}), nullptr);
    EXPECT_EQ(parent.findChildView({20, 11}), nullptr);
    EXPECT_EQ(parent.findChildView({-1, 0}), nullptr);
}

TEST(ViewTest, NoToolTipTextWithoutAnIndex) {
    View v(URect{0, 0, 10, 10});
    EXPECT_TRUE(v.getToolTipString().empty());
    v.setToolTipIndex(3);
    EXPECT_EQ(v.getToolTipIndex(), 3);
}

} // namespace
