// Tracing the selection mask into path selections: where the contour lies,
// the 128 threshold, outlines closed along the traced rectangle, holes nested
// with their direction, names from one counter, a traced mask rendering back
// to itself, and removing earlier tracing results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "masks/frisket_orient.h"
#include "masks/frisket_render.h"
#include "masks/mask_trace.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/tile_store_scratch.h"
#include "frisket_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace mask_trace_test {

using masks_test::group;
using masks_test::records;
using masks_test::square;

// Each test paints a selection into the top byte of a small document's pixels, traces a rectangle
// of it and checks the frisket tree that comes back: a group whose subpaths are the outlines, with
// holes as subpaths of their outline. Coordinates are 16.16 fixed point, so the centre of pixel 4
// is 4 * 65536 + 32768. The fixture keeps the documents and the traced results until TearDown, so
// a test may stop at a failed assertion without cleaning up.
class MaskTrace : public masks_test::PathsTest {
protected:
    void SetUp() override {
        // The tile store has to run before any document exists, and TearDown ends it last, after
        // the documents that keep their pixels in it are disposed.
        mStore.start();
        masks_test::PathsTest::SetUp();
        // The antialias setting lives in one shared instance, so it is set for each test rather
        // than taken as an earlier test left it.
        Zantiq::Orvella::Selection::Selections::instance().set_antialias(true);
    }
    void TearDown() override {
        for (frisket* f : mTraced) freefrisket(f);
        for (Picture::picture* p : mPictures) dispose_picture(p);
        masks_test::PathsTest::TearDown();
        mStore.end();
    }
    Picture::canvas* Document(int height, int width) {
        // The tests paint just the selected pixels and count on the rest of a new document being
        // unselected, which is mask value 255.
        Picture::canvas* c = Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0xFF000000u, false, false);
        mPictures.push_back(c);
        return c;
    }
    static void SetMask(Picture::picture* p, int x, int y, uint8_t v) {
        // The mask is the top byte and runs backwards: 0 is fully selected, 255 not at all. The
        // whole word is written, so the pixel's lower 24 bits become 0.
        const unsigned int word = unsigned(v) << 24;
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, x, 1, &word));
    }
    static void Fill(Picture::picture* p, const Rect& r, uint8_t v) {
        // Bottom and right are exclusive: Rect{2, 2, 5, 5} paints rows and columns 2 to 4.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) SetMask(p, x, y, v);
    }
    // Reads the mask row by row into one list, so pixel (x, y) is found at y * width + x.
    static std::vector<int> Mask(Picture::picture* p) {
        std::vector<unsigned int> row(size_t(p->width));
        std::vector<int> out;
        for (int y = 0; y < p->height; ++y) {
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
            for (unsigned v : row) out.push_back(int(v >> 24));
        }
        return out;
    }
    // Returns null when nothing in the rectangle is selected. Any other result is noted for
    // freeing in TearDown, so a test that gives it to another owner must take it off mTraced
    // first.
    frisket* Trace(Picture::picture* p, Rect r) {
        frisket* g = mTracer.generate_frisket_from_mask(p, r);
        if (g) mTraced.push_back(g);
        return g;
    }
    // The point array holds point_count + 1 entries, the last repeating the first. The set drops
    // that repeat and the order, so a test need not know where the outline starts.
    static std::set<std::pair<int, int>> Corners(const frisket* f) {
        std::set<std::pair<int, int>> out;
        for (int i = 0; i <= f->point_count; ++i) out.insert({f->point_array()[i].x, f->point_array()[i].y});
        return out;
    }

    orvella_test::TileStoreScratch mStore;
    // One tracer serves the whole test, so its name counter runs on from one trace to the next.
    Masks::MaskTracer mTracer;
    std::vector<Picture::picture*> mPictures;
    std::vector<frisket*> mTraced;
};

TEST_F(MaskTrace, SinglePixelIsADiamondBetweenTheCentres) {
    Picture::canvas* c = Document(10, 10);
    SetMask(c, 4, 6, 0);
    frisket* g = Trace(c, Rect{0, 0, 10, 10});
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->group);
    const std::vector<frisket*> outlines = records(&g->subpaths);
    ASSERT_EQ(outlines.size(), 1u);
    const frisket* f = outlines[0];
    EXPECT_EQ(f->point_count, 4);
    EXPECT_EQ(f->flags, FRI_RENDERED);
    // 128 / 255 of a pixel from the centre (4.5, 6.5) on each side, by the
    // truncating division: 32897 above and left, 32896 below and right.
    const int cx = (4 << 16) + 32768, cy = (6 << 16) + 32768;
    // 128 * 65536 / 255 is about 32896.5, which is why the two sides differ by one unit. With cy =
    // 425984 the top corner lies at 393087 and the bottom one at 458880.
    EXPECT_EQ(Corners(f),
              (std::set<std::pair<int, int>>{{cx, cy - 32897}, {cx + 32896, cy}, {cx, cy + 32896}, {cx - 32897, cy}}));
    EXPECT_LT(frisket_area_sum(f), 0.0) << "outer outlines run clockwise";
}

TEST_F(MaskTrace, ThresholdIs128) {
    for (int value : {127, 128}) {
        Picture::canvas* c = Document(8, 8);
        Fill(c, Rect{2, 2, 5, 5}, uint8_t(value));
        frisket* g = Trace(c, Rect{0, 0, 8, 8});
        // Both values differ from 255, yet 128 must give no frisket at all rather than an empty
        // group.
        EXPECT_EQ(g != nullptr, value == 127) << value;
    }
}

TEST_F(MaskTrace, SelectionTouchingTheRectangleIsClosedAlongIt) {
    Picture::canvas* c = Document(12, 12);
    Fill(c, Rect{0, 0, 12, 12}, 0);
    // Traced over rows 3 to 8 and columns 2 to 6: everything inside it is
    // selected, everything outside it counts as unselected.
    frisket* g = Trace(c, Rect{3, 2, 9, 7});
    ASSERT_NE(g, nullptr);
    const std::vector<frisket*> outlines = records(&g->subpaths);
    ASSERT_EQ(outlines.size(), 1u);
    // The bounds run left, top, right, bottom, unlike Rect, which starts with top. The left side
    // comes to 2 * 65536 - 129 and the right to 7 * 65536 + 128, so the outline lies just outside
    // the pixels' own edges.
    const int32_t* b = outlines[0]->bounds;
    EXPECT_EQ(b[0], (2 << 16) + 32768 - 32897);
    EXPECT_EQ(b[1], (3 << 16) + 32768 - 32897);
    EXPECT_EQ(b[2], (6 << 16) + 32768 + 32896);
    EXPECT_EQ(b[3], (8 << 16) + 32768 + 32896);
    // The document's marquee rectangle must still reach the end of the full selection, 12 by 12,
    // although the traced rectangle stops at row 9 and column 7.
    EXPECT_EQ(c->marquee_rect.bottom, 12);
    EXPECT_EQ(c->marquee_rect.right, 12);
}

TEST_F(MaskTrace, RingNestsItsHoleInvertedAndAgainstIt) {
    Picture::canvas* c = Document(20, 20);
    Fill(c, Rect{3, 3, 16, 16}, 0);
    // Painted second so that it cuts the hole out of the block; in the other order the block would
    // cover it.
    Fill(c, Rect{7, 7, 12, 12}, 255);
    frisket* g = Trace(c, Rect{0, 0, 20, 20});
    ASSERT_NE(g, nullptr);
    const std::vector<frisket*> outer = records(&g->subpaths);
    ASSERT_EQ(outer.size(), 1u);
    const std::vector<frisket*> holes = records(&outer[0]->subpaths);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_FALSE(outer[0]->flags & FRI_INVERTED);
    EXPECT_TRUE(holes[0]->flags & FRI_INVERTED);
    // The sign of the area sum gives the direction: negative for the outer outline, positive for
    // the hole running against it.
    EXPECT_LT(frisket_area_sum(outer[0]), 0.0);
    EXPECT_GT(frisket_area_sum(holes[0]), 0.0);
}

TEST_F(MaskTrace, TracedShapesRenderBackToTheSelection) {
    // Blocks on whole pixels, one with a hole holding an island. Away from
    // the edges (where straightening within half a pixel may shift the
    // outline) every pixel comes back exactly as it was.
    Picture::canvas* c = Document(30, 40);
    Fill(c, Rect{2, 3, 25, 30}, 0);
    Fill(c, Rect{6, 8, 20, 24}, 255);
    Fill(c, Rect{10, 12, 15, 18}, 0);
    Fill(c, Rect{5, 33, 12, 38}, 0);
    const std::vector<int> before = Mask(c);
    frisket* g = Trace(c, Rect{0, 0, 30, 40});
    ASSERT_NE(g, nullptr);
    // The outer block holding its hole, the island, the other block.
    EXPECT_EQ(records(&g->subpaths).size(), 3u);
    Picture::canvas* back = Document(30, 40);
    Rect out;
    // The result goes into the second document's queue next. Left in mTraced, it would be freed by
    // TearDown while still linked there.
    mTraced.pop_back();
    Add(back, {g});
    Masks::render_frisket_queue(back, &back->frisket_queue, out);
    const std::vector<int> after = Mask(back);
    // The outermost pixels are left out so that the 3 x 3 neighbourhood below never reads outside
    // the 40 x 30 mask.
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x) {
            const int v = before[size_t(y) * 40 + x];
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) uniform &= before[size_t(y + dy) * 40 + x + dx] == v;
            // Only a pixel whose eight neighbours share its value is compared, which leaves out
            // those beside an outline.
            if (uniform) EXPECT_EQ(after[size_t(y) * 40 + x], v) << x << "," << y;
        }
}

TEST_F(MaskTrace, NamesComeFromOneCounter) {
    Picture::canvas* c = Document(12, 12);
    Fill(c, Rect{1, 1, 4, 4}, 0);
    Fill(c, Rect{6, 6, 10, 10}, 0);
    // Read before tracing, so the test holds for any starting number. If it is 5, the group is
    // "Selection 5", the outlines are "Path 6" and "Path 7", and the counter ends at 8.
    const int first = mTracer.mask_index();
    frisket* g = Trace(c, Rect{0, 0, 12, 12});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::string(g->name.GetUTF8()), "Selection " + std::to_string(first));
    std::set<std::string> names;
    for (frisket* f : records(&g->subpaths)) names.insert(f->name.GetUTF8());
    EXPECT_EQ(names, (std::set<std::string>{"Path " + std::to_string(first + 1), "Path " + std::to_string(first + 2)}));
    EXPECT_EQ(mTracer.mask_index(), first + 3);
}

TEST_F(MaskTrace, DitheredMaskTracesTheSameEveryTime) {
    Picture::canvas* c = Document(24, 24);
    // A scattered pattern with many diagonal contacts: at (2, 2) the sum is 40, remainder 0,
    // selected; at (3, 2) it is 47, remainder 2, not selected.
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 22; ++x) SetMask(c, x, y, ((x * 7 + y * 13) % 5 < 2) ? 0 : 255);
    auto shape = [&] {
        frisket* g = Trace(c, Rect{0, 0, 24, 24});
        EXPECT_NE(g, nullptr);
        std::vector<std::vector<std::pair<int, int>>> all;
        // Groups add no points of their own, but the walk goes down through every member, so holes
        // are compared too. The lists keep their order, so a changed start point or a changed
        // order of outlines also fails.
        std::function<void(frisket*)> walk = [&](frisket* f) {
            if (!f->group) {
                std::vector<std::pair<int, int>> pts;
                for (int i = 0; i <= f->point_count; ++i) pts.push_back({f->point_array()[i].x, f->point_array()[i].y});
                all.push_back(pts);
                EXPECT_EQ(pts.front(), pts.back()) << "outlines are closed";
            }
            for (frisket* s : records(&f->subpaths)) walk(s);
        };
        if (g) walk(g);
        return all;
    };
    const auto first = shape();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(shape(), first);
}

// The outline's straightening: runs of contour points that lie on one line
// within half a pixel become one segment. Each shape's outline is pinned by
// its point count and a weighted sum of its points in order.
TEST_F(MaskTrace, StraightRunsOfTheContourBecomeOneSegment) {
    struct Case {
        const char* name;
        std::function<bool(int x, int y)> selected;
        int points;
        int64_t weighted;
    };
    const Case cases[] = {
        {"square", [](int x, int y) { return x >= 4 && x < 14 && y >= 4 && y < 14; }, 4, 40404087},
        {"staircase triangle", [](int x, int y) { return x >= 3 && y < 17 && x <= y; }, 7, 111741676},
        {"shallow slope", [](int x, int y) { return x >= 2 && x < 18 && y >= 3 && y < 14 && 3 * y >= x + 6; }, 12, 277518149},
        {"disc", [](int x, int y) { return (x - 10) * (x - 10) + (y - 10) * (y - 10) < 49; }, 15, 418194070},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Document(20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) SetMask(c, x, y, k.selected(x, y) ? 0 : 255);
        frisket* g = Trace(c, Rect{0, 0, 20, 20});
        ASSERT_NE(g, nullptr) << k.name;
        const std::vector<frisket*> outlines = records(&g->subpaths);
        ASSERT_EQ(outlines.size(), 1u) << k.name;
        const frisket* f = outlines[0];
        int64_t weighted = 0;
        // The weight i + 1 ties each point to its place and the factor 3 tells x from y: a second
        // point (2, 5) adds 2 * (6 + 5) = 22, while (5, 2) would add 34. The closing point is
        // counted as well.
        for (int i = 0; i <= f->point_count; ++i)
            weighted += int64_t(i + 1) * (int64_t(f->point_array()[i].x) * 3 + f->point_array()[i].y);
        EXPECT_EQ(f->point_count, k.points) << k.name;
        EXPECT_EQ(weighted, k.weighted) << k.name;
    }
}

// The nesting as the steps read, asking pt_in_frisket of every member
// before each one: what the indexed nesting must reproduce.
void ReferenceNesting(frisket* g) {
    // The frisket is unlinked before it is appended, since its queue links can serve one queue at
    // a time. Its own subpaths travel with it.
    auto move = [](Utility::queue* to, frisket* f) {
        Utility::remqueue(f);
        append_frisket(to, f);
    };
    // Members are taken from last to first. Each is either put into an earlier outline that
    // contains its first point, or stays and takes in the earlier outlines whose first points it
    // contains.
    frisket* m = last_frisket(&g->subpaths);
    while (m != nullptr) {
        // Fetched before m can move, because afterwards its neighbours are those of the
        // container's queue.
        frisket* before = prev_frisket(&g->subpaths, m);
        orient_frisket(m, kFriClockwise);
        const int p0[2] = {m->point_array()[0].x, m->point_array()[0].y};
        frisket* container = nullptr;
        // The search runs backwards and stops at the first hit, so the nearest earlier outline
        // becomes the container, even if several contain the point.
        for (frisket* c = before; c && !container; c = prev_frisket(&g->subpaths, c))
            if (pt_in_frisket(p0, c)) container = c;
        if (container) {
            move(&container->subpaths, m);
            // The flag is set before the container is oriented again, so that this pass already
            // meets m as an inverted member.
            m->flags |= FRI_INVERTED;
            orient_frisket(container, kFriClockwise);
            m = before;
            continue;
        }
        for (frisket* c = before; c != nullptr;) {
            // Saved first, since c may leave this queue in the step below.
            frisket* earlier = prev_frisket(&g->subpaths, c);
            const int q0[2] = {c->point_array()[0].x, c->point_array()[0].y};
            if (pt_in_frisket(q0, m)) {
                move(&m->subpaths, c);
                c->flags |= FRI_INVERTED;
                orient_frisket(m, kFriClockwise);
            }
            c = earlier;
        }
        // Asked for anew instead of using before, which may just have moved into m. With A, B, C
        // in the queue and B taken into C, the walk goes on at A.
        m = prev_frisket(&g->subpaths, m);
    }
}

std::string Structure(frisket* f) {
    // Writes flags, points and then the members in queue order, each in its own brackets, so two
    // equal strings mean the same nesting, order, directions and start points. Names are left out.
    std::string out = "[" + std::to_string(f->flags) + ":";
    if (!f->group)
        for (int i = 0; i <= f->point_count; ++i)
            out += std::to_string(f->point_array()[i].x) + "," + std::to_string(f->point_array()[i].y) + " ";
    for (frisket* s : records(&f->subpaths)) out += Structure(s);
    return out + "]";
}

TEST_F(MaskTrace, IndexedNestingMatchesTheStepByStepNesting) {
    struct Case {
        const char* name;
        std::function<int(int, int)> value;
    } cases[] = {
        {"rings and islands", [](int x, int y) {
             // Rings four pixels wide: distances 0 to 3 are selected, 4 to 7 are not, 8 to 11 are
             // again.
             const int d = int(std::hypot(x - 30.3, y - 25.7));
             return (d / 4) % 2 == 0 ? 0 : 255;
         }},
        {"dither", [](int x, int y) { return ((x * 7 + y * 13) % 5 < 2) ? 0 : 255; }},
        {"blocks", [](int x, int y) { return ((x / 6 + y / 5) % 3 == 0 || (x % 9 == 4 && y % 7 == 3)) ? 0 : 255; }},
        {"soft ramp", [](int x, int y) { return (x * 37 + y * 91) % 256; }},
    };
    // The tracer must hand back its outlines side by side, so that both nestings below start from
    // the same unnested list.
    mTracer.set_nesting(false);
    for (const Case& c : cases) {
        Picture::canvas* doc = Document(50, 60);
        for (int y = 1; y < 49; ++y)
            for (int x = 1; x < 59; ++x) SetMask(doc, x, y, uint8_t(c.value(x, y)));
        frisket* flat = Trace(doc, Rect{0, 0, 50, 60});
        ASSERT_NE(flat, nullptr) << c.name;
        // Both nestings move members and change flags in place, so each gets its own copy; the
        // flat one stays as it was for the count at the end.
        frisket* reference = copyfrisket(flat);
        frisket* indexed = copyfrisket(flat);
        mTraced.push_back(reference);
        mTraced.push_back(indexed);
        ReferenceNesting(reference);
        Masks::nest_outlines(indexed);
        EXPECT_EQ(Structure(indexed), Structure(reference)) << c.name;
        // Equal results would also come from two nestings that do nothing, so the rings must end
        // with fewer outlines at the top level than they started with.
        if (std::string(c.name) == "rings and islands")
            EXPECT_LT(records(&indexed->subpaths).size(), records(&flat->subpaths).size()) << "rings nest";
    }
}

TEST_F(MaskTrace, EarlierTracingIsRemovedFromTheQueue) {
    Picture::canvas* c = Document(8, 8);
    frisket* kept = square(1, 1, 2, FRI_RENDERED);
    frisket* traced = square(3, 3, 2, FRI_FROM_MASK);
    // The groups cover the two outcomes inside a group: here one member stays beside the removed
    // one, while the next group loses its square and keeps only an inner group.
    frisket* mixed = group({square(1, 1, 1, FRI_FROM_MASK), square(2, 2, 1, 0)});
    frisket* emptied = group({square(1, 1, 1, FRI_FROM_MASK), group({square(2, 2, 1, FRI_FROM_MASK)})});
    Add(c, {kept, traced, mixed, emptied});
    Masks::delete_all_representatives(c);
    const std::vector<frisket*> left = records(&c->frisket_queue);
    ASSERT_EQ(left.size(), 3u);
    // Pointers are compared, so the survivors must be the same objects in their old order, not
    // copies.
    EXPECT_EQ(left[0], kept);
    EXPECT_EQ(left[1], mixed);
    EXPECT_EQ(records(&mixed->subpaths).size(), 1u);
    // The nested group lost its member but stays; its parent is not empty.
    EXPECT_EQ(left[2], emptied);
    ASSERT_EQ(records(&emptied->subpaths).size(), 1u);
    EXPECT_TRUE(emptyqueue(&records(&emptied->subpaths)[0]->subpaths));
}

} // namespace mask_trace_test
