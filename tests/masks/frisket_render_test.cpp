// Rendering path selections into the mask: which records render, groups at
// every depth, feathering on a canvas (scratch store merged) and on a layer
// (the last radius over the union), the main canvas's selection state, and
// re-rendering after a change.
#include <gtest/gtest.h>

#include <vector>

#include "picture/masks_neighbour.h"
#include "masks/feather.h"
#include "masks/frisket_render.h"
#include "masks/scan_convert.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/tile_store_scratch.h"
#include "frisket_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace frisket_render_test {

using masks_test::group;
using masks_test::outline;
using masks_test::square;

// The marquee calls that rendering makes on the masks neighbour.
class MarqueeLog : public Picture::IMasks {
public:
    void invalidate_marquee(Picture::canvas*, Rect*) override { ++invalidated; }
    // Counting the calls lets a test tell whether a render reached the marquee; the check inside
    // also requires that the canvas and the picture passed are the same object.
    void trace_marquee(Picture::canvas* c, Picture::picture* p) override {
        ++traced;
        EXPECT_EQ(static_cast<Picture::picture*>(c), p);
    }
    int invalidated = 0, traced = 0;
};

class FrisketRender : public masks_test::PathsTest {
protected:
    void SetUp() override {
        mStore.start();
        masks_test::PathsTest::SetUp();
        // set hands back the previously registered neighbour, which is kept so that TearDown can
        // put it back; the log is a member of the test and must not stay registered after it.
        mMasksBefore = Registered<Picture::IMasks>::set(&mMarquee);
        Zantiq::Orvella::Selection::Selections::instance().set_antialias(true);
    }
    void TearDown() override {
        Registered<Picture::IMasks>::set(mMasksBefore);
        // Pictures go after the log is unregistered, so disposing of them cannot change its
        // counts, and before the tile store ends, because their pixels live there.
        for (Picture::picture* p : mPictures) dispose_picture(p);
        masks_test::PathsTest::TearDown();
        mStore.end();
    }
    Picture::canvas* Document(int height, int width, uint8_t mask = 255, bool main = true) {
        // The mask value is shifted into the top byte of the fill colour: 255 starts the picture
        // unselected and 0 starts it fully selected. With main false, the current main canvas
        // stays in place.
        Picture::canvas* c = Picture::make_picture(short(height), short(width), TKvoStringUTF8(), unsigned(mask) << 24, false, false);
        mPictures.push_back(c);
        if (main) Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }
    Picture::layer* Layer(int height, int width) {
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        mPictures.push_back(l);
        return l;
    }
    static std::vector<int> Mask(Picture::picture* p) {
        std::vector<unsigned int> row(size_t(p->width));
        std::vector<int> out;
        for (int y = 0; y < p->height; ++y) {
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
            // The result is row by row, so the pixel (x, y) is found at y * width + x; the tests
            // below index it that way.
            for (unsigned v : row) out.push_back(int(v >> 24));
        }
        return out;
    }
    // The mask a record renders to alone, sharp, on a fresh unselected picture.
    std::vector<int> Sharp(frisket* f, int height, int width, bool inverted = false, uint8_t start = 255) {
        Picture::canvas* c = Document(height, width, start, false);
        Rect r;
        Masks::render_frisket(c, f, nullptr, inverted, r);
        return Mask(c);
    }

    orvella_test::TileStoreScratch mStore;
    MarqueeLog mMarquee;
    Picture::IMasks* mMasksBefore = nullptr;
    std::vector<Picture::picture*> mPictures;
};

TEST_F(FrisketRender, OnlyRenderedPlainRecordsRender) {
    struct Case {
        uint16_t flags;
        bool renders;
    } cases[] = {
        {FRI_RENDERED, true},
        {0, false},
        {FRI_RENDERED | FRI_FROM_MASK, false},
        {FRI_RENDERED | FRI_CONTROL_POINTS, false},
        {FRI_RENDERED | FRI_SELECTED | FRI_WINDING, true},
    };
    for (const Case& c : cases) {
        // A fresh document per case keeps one case's rendering from showing up in the next.
        Picture::canvas* doc = Document(12, 12);
        Add(doc, {square(2, 2, 6, c.flags)});
        Rect out;
        Masks::render_frisket_queue(doc, &doc->frisket_queue, out);
        // Pixel (4, 4) lies inside the square from 2 to 8. FRI_FROM_MASK or FRI_CONTROL_POINTS
        // stops a record even when it is flagged as rendered, while selection and winding do not.
        EXPECT_EQ(Mask(doc)[4 * 12 + 4], c.renders ? 0 : 255) << std::hex << c.flags;
    }
}

TEST_F(FrisketRender, GroupsRenderTheirMembersAtEveryDepthInOrder) {
    // A group holding a square and a group with an inverted square inside
    // it: the second, later in order, takes its part away from the first.
    Picture::canvas* doc = Document(20, 20);
    Add(doc, {group({square(2, 2, 12, FRI_RENDERED), group({square(6, 6, 4, FRI_RENDERED | FRI_INVERTED)})})});
    Rect out;
    Masks::render_frisket_queue(doc, &doc->frisket_queue, out);
    const std::vector<int> mask = Mask(doc);
    // (3, 3) lies in the outer square alone and is selected; (7, 7) also lies in the inverted
    // square from 6 to 10, which sets it back to 255.
    EXPECT_EQ(mask[3 * 20 + 3], 0);
    EXPECT_EQ(mask[7 * 20 + 7], 255);
    // The reported rectangle is the union of both squares with exclusive far edges, so the outer
    // square alone decides it: 2 and 2 + 12 = 14.
    EXPECT_EQ(out.top, 2);
    EXPECT_EQ(out.left, 2);
    EXPECT_EQ(out.bottom, 14);
    EXPECT_EQ(out.right, 14);
}

TEST_F(FrisketRender, MainCanvasTakesTheRenderedSelection) {
    Picture::canvas* doc = Document(16, 16);
    doc->has_mask_selection = true;
    // The square spans columns -3 to 6 and rows 4 to 13, so the selection bounds must be cut at
    // the left edge of the picture, from -3 to 0.
    Add(doc, {square(-3, 4, 9, FRI_RENDERED)});
    Rect out;
    Masks::render_frisket_queue(doc, &doc->frisket_queue, out);
    EXPECT_EQ(doc->selection_bounds.top, 4);
    EXPECT_EQ(doc->selection_bounds.left, 0);
    EXPECT_EQ(doc->selection_bounds.bottom, 13);
    EXPECT_EQ(doc->selection_bounds.right, 6);
    EXPECT_TRUE(doc->has_path_selection);
    EXPECT_FALSE(doc->has_mask_selection);
    EXPECT_EQ(mMarquee.traced, 1);

    // An empty queue retraces the marquee over an empty rectangle.
    Picture::canvas* empty = Document(16, 16);
    // Stale bounds are planted so that the test can see an empty queue reset them rather than
    // leave the old rectangle standing.
    empty->selection_bounds = Rect{1, 1, 5, 5};
    Masks::render_frisket_queue(empty, &empty->frisket_queue, out);
    EXPECT_EQ(empty->selection_bounds.bottom - empty->selection_bounds.top, 0);
    EXPECT_EQ(mMarquee.traced, 2);
    EXPECT_EQ(Mask(empty), std::vector<int>(256, 255));

    // Another document renders without touching the marquee.
    Picture::canvas* other = Document(16, 16, 255, false);
    Add(other, {square(2, 2, 4, FRI_RENDERED)});
    Masks::render_frisket_queue(other, &other->frisket_queue, out);
    EXPECT_EQ(mMarquee.traced, 2);
}

TEST_F(FrisketRender, FeatheredRecordOnACanvasIsMergedFromItsScratchRendering) {
    for (bool inverted : {false, true}) {
        // An inverted record takes selection away, so its case starts from a fully selected mask,
        // where the removal can be seen.
        const uint8_t start = inverted ? 0 : 255;
        frisket* f = outline({{6.3, 5.1}, {24.6, 7.2}, {20.2, 19.7}, {8.1, 17.4}}, FRI_RENDERED);
        f->feather_radius = 3 << 16;
        if (inverted) f->flags |= FRI_INVERTED;
        // The expected mask: the sharp rendering feathered over what it wrote.
        Picture::canvas* reference = Document(26, 30, 255, false);
        Rect r;
        // The reference is rendered with the inverted argument false in both cases, and the record
        // is then feathered there directly, without going through the queue.
        ASSERT_EQ(Masks::render_frisket(reference, f, nullptr, false, r), Masks::ScanResult::rendered);
        ASSERT_EQ(Masks::feather_frisket_rendering(r, f->feather_radius, reference, nullptr, false),
                  Masks::FeatherResult::done);
        std::vector<int> want = Mask(reference);
        if (inverted)
            for (int& v : want) v = 255 - v;

        Picture::canvas* doc = Document(26, 30, start);
        Add(doc, {f});
        Rect out;
        Masks::render_frisket_queue(doc, &doc->frisket_queue, out);
        EXPECT_EQ(Mask(doc), want) << (inverted ? "inverted" : "added");
        // The feathered rectangle can reach past the picture, so the expected edges are clamped to
        // it: top at 0 and right at 30.
        EXPECT_EQ(out.top, std::max(0, int(r.top)));
        EXPECT_EQ(out.right, std::min(30, int(r.right)));
    }
}

TEST_F(FrisketRender, LayerFeathersTheUnionWithTheLastRadius) {
    struct Case {
        double first, second;
        bool feathered;
    } cases[] = {{4.0, 0.0, false}, {0.0, 4.0, true}};
    for (const Case& c : cases) {
        Picture::layer* l = Layer(30, 40);
        frisket* a = square(4, 4, 10, FRI_RENDERED);
        frisket* b = square(20, 12, 10, FRI_RENDERED);
        // Radii are stored in 16.16 fixed point, so 4.0 becomes 262144.
        a->feather_radius = int32_t(c.first * 65536);
        b->feather_radius = int32_t(c.second * 65536);
        Add(l, {a, b});
        Rect out;
        Masks::render_frisket_queue(l, &l->frisket_queue, out);
        const std::vector<int> mask = Mask(l);
        // A sharp edge leaves the pixel just outside the first square unselected.
        EXPECT_EQ(mask[8 * 40 + 14] != 255, c.feathered) << c.first << " then " << c.second;
        EXPECT_EQ(mask[8 * 40 + 8], 0);
    }
}

TEST_F(FrisketRender, MergeBlendsTheScratchIntoTheMask) {
    struct Case {
        int scratch, main;
        bool inverted;
        int expected;
    } cases[] = {
        {255, 100, false, 100}, {0, 100, false, 0},     {128, 100, false, 51},
        {255, 100, true, 100},  {0, 100, true, 255},    {128, 100, true, 177},
    };
    // A scratch of 128 moves the mask by 127/255 of the way: 100 drops by 49 to 51, or when
    // inverted rises by 155 * 127 / 255 = 77 to 177. A scratch of 255 changes nothing, and 0 goes
    // all the way.
    for (const Case& c : cases) {
        Picture::canvas* scratch = Document(1, 1, uint8_t(c.scratch), false);
        Picture::canvas* main = Document(1, 1, uint8_t(c.main), false);
        ASSERT_TRUE(Masks::merge_friskets(scratch->pixel_db.get(), main->pixel_db.get(), Rect{0, 0, 1, 1},
                                          c.inverted));
        EXPECT_EQ(Mask(main)[0], c.expected) << c.scratch << " into " << c.main;
    }
}

TEST_F(FrisketRender, ChangeFrisketsReplacesTheOldSelection) {
    Picture::canvas* doc = Document(20, 20);
    // A pixel selection somewhere else, to be replaced by the paths.
    Rect old{10, 10, 18, 18};
    // Zero pixels have a zero top byte, which means selected; the bounds and the flag set below
    // make the canvas agree with these pixels.
    std::vector<unsigned int> selected(8, 0u);
    for (int y = 10; y < 18; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 10, 8, selected.data()));
    doc->selection_bounds = old;
    doc->has_mask_selection = true;
    Add(doc, {square(2, 2, 5, FRI_RENDERED)});
    Masks::change_friskets(doc);
    const std::vector<int> mask = Mask(doc);
    // The old pixel selection must be erased, not merely joined by the new one: (12, 12) lay
    // inside it and returns to 255.
    EXPECT_EQ(mask[12 * 20 + 12], 255);
    EXPECT_EQ(mask[3 * 20 + 3], 0);
    EXPECT_TRUE(doc->has_path_selection);
    EXPECT_FALSE(doc->has_mask_selection);
    EXPECT_EQ(doc->selection_bounds.top, 2);
    EXPECT_EQ(doc->selection_bounds.right, 7);
}

} // namespace frisket_render_test
