// What the path-selection tests start from: records made from pixel
// coordinates, groups of them, and pictures whose queues are freed through
// the path selections registered as the program registers them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/path_selections.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "selection/selections.h"

namespace masks_test {

// Turns pixel coordinates into 16.16 fixed point, builds path-selection records from them and
// compares such records through all their sub-paths. The conversion truncates toward zero, so
// 10.01 becomes 656015. Squares are made through the general outline builder, while holes and
// group members are linked into a parent whose bounds are then worked out again. The test class
// registers the selection services before a test and keeps its canvases; records added to a canvas
// go with it, and the others are the test's to free.
inline int32_t fx(double pixels) {
    return int32_t(pixels * 65536.0);
}

// A closed outline through the points (the first repeated at the end).
inline frisket* outline(std::initializer_list<std::pair<double, double>> corners,
                        uint16_t flags = 0) {
    frisket* f = new frisket;
    f->flags = flags;
    // The count leaves out the closing point: three corners give a count of 3 and four stored
    // points. The list must not be empty, as the first point is copied to close the outline.
    f->point_count = int16_t(corners.size());
    f->points = NewHandle(Size((corners.size() + 1) * sizeof(frisket_point)));
    frisket_point* p = f->point_array();
    int i = 0;
    for (const auto& c : corners)
        p[i++] = frisket_point{fx(c.first), fx(c.second)};
    p[i] = p[0];
    frisket_bounds(f);
    return f;
}

// An axis-aligned square outline, clockwise on the screen.
inline frisket* square(double left, double top, double size, uint16_t flags = 0) {
    return outline({{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}},
                   flags);
}

// Links the holes themselves into f, without copying, so a hole can belong to one record only and
// is freed with it.
inline frisket* with_holes(frisket* f, std::initializer_list<frisket*> holes) {
    for (frisket* h : holes)
        append_frisket(&f->subpaths, h);
    frisket_bounds(f);
    return f;
}

inline frisket* group(std::initializer_list<frisket*> members, bool open = false,
                      uint16_t flags = 0) {
    frisket* g = new frisket;
    g->group = true;
    g->open = open;
    g->flags = flags;
    for (frisket* m : members)
        append_frisket(&g->subpaths, m);
    // A group has no points of its own, so its bounds can be computed only once the members are
    // in.
    frisket_bounds(g);
    return g;
}

// Gathers pointers in queue order so that two queues can be compared by index; the records stay
// with their queue.
inline std::vector<frisket*> records(Zantiq::Orvella::Utility::queue* q) {
    std::vector<frisket*> out;
    for_each_frisket(q, [&](frisket* f) { out.push_back(f); });
    return out;
}

// Everything the stored form keeps of a record, at every depth.
inline void ExpectSameRecord(const frisket* a, const frisket* b,
                             uint16_t flag_mask = 0xFFFF & ~FRI_SELECTED) {
    // A failed ASSERT leaves this function at once, which keeps the lines below from following a
    // null pointer. The default mask ignores FRI_SELECTED, so records differing only in being
    // selected count as equal.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->flags & flag_mask, b->flags & flag_mask);
    EXPECT_EQ(a->group, b->group);
    EXPECT_EQ(a->open, b->open);
    EXPECT_EQ(a->opacity, b->opacity);
    EXPECT_EQ(a->feather_radius, b->feather_radius);
    EXPECT_EQ(a->grouplevel, b->grouplevel);
    EXPECT_EQ(std::string(a->name.GetUTF8()), std::string(b->name.GetUTF8()));
    EXPECT_EQ(std::memcmp(a->bounds, b->bounds, sizeof a->bounds), 0);
    if (!a->group) {
        // Must be fatal, because the count sets how many bytes are compared next: count + 1 points
        // of 8 bytes, so 40 for a square.
        ASSERT_EQ(a->point_count, b->point_count);
        if (a->has_points())
            EXPECT_EQ(std::memcmp(*a->points, *b->points, size_t(a->point_count + 1) * 8), 0);
        ASSERT_EQ(a->control_count, b->control_count);
        // Control records have no closing copy: four of them are 4 * 28 = 112 bytes.
        if (a->has_controls())
            EXPECT_EQ(std::memcmp(*a->controls, *b->controls, size_t(a->control_count) * 28), 0);
    }
    const auto as = records(const_cast<Zantiq::Orvella::Utility::queue*>(&a->subpaths));
    const auto bs = records(const_cast<Zantiq::Orvella::Utility::queue*>(&b->subpaths));
    ASSERT_EQ(as.size(), bs.size());
    for (size_t i = 0; i < as.size(); ++i)
        ExpectSameRecord(as[i], bs[i], flag_mask);
}

inline void ExpectSameQueue(Zantiq::Orvella::Utility::queue* a, Zantiq::Orvella::Utility::queue* b,
                            uint16_t flag_mask = 0xFFFF & ~FRI_SELECTED) {
    const auto as = records(a), bs = records(b);
    ASSERT_EQ(as.size(), bs.size());
    for (size_t i = 0; i < as.size(); ++i)
        ExpectSameRecord(as[i], bs[i], flag_mask);
}

// Registers the path selections and the selections area, as start-up does,
// and frees what the tests' pictures hold.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // set hands back the previous registration, which TearDown puts back.
        mSelectionsBefore =
            Registered<Zantiq::Orvella::Picture::ISelections>::set(&Zantiq::Orvella::Selection::Selections::instance());
        ASSERT_TRUE(Zantiq::Orvella::Masks::paths_init());
    }
    void TearDown() override {
        // The main canvas pointer is cleared first so that it never refers to a destroyed canvas.
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        // Must come before the path selections are unregistered, since the canvases' queues are
        // freed through them.
        mCanvases.clear();
        Zantiq::Orvella::Selection::PathSelections::set(nullptr);
        Registered<Zantiq::Orvella::Picture::ISelections>::set(mSelectionsBefore);
    }
    // A bare document canvas (no pixels), made the main canvas when asked.
    Zantiq::Orvella::Picture::canvas* Canvas(bool main = true) {
        // Held by pointer, so a canvas already handed out keeps its address when the vector grows.
        mCanvases.push_back(std::make_unique<Zantiq::Orvella::Picture::canvas>(false));
        if (main) Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(mCanvases.back().get());
        return mCanvases.back().get();
    }
    // Passes the records to the picture's queue; the test must not free them afterwards.
    static void Add(Zantiq::Orvella::Picture::picture* p, std::initializer_list<frisket*> list) {
        for (frisket* f : list)
            append_frisket(&p->frisket_queue, f);
    }

private:
    Zantiq::Orvella::Picture::ISelections* mSelectionsBefore = nullptr;
    std::vector<std::unique_ptr<Zantiq::Orvella::Picture::canvas>> mCanvases;
};

} // namespace masks_test
