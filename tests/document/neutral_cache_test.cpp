#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/neutral/neutral_cache.h"
#include "document/neutral/neutral_cairo.h"
#include "document_fixture.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace doc_test {
namespace {

using namespace Zantiq::Neutral;
using Zantiq::Neutral::DisplayCache::CNDisplayCache;
using Zantiq::Neutral::DisplayCache::DisplayProofing;
using Zantiq::Neutral::DisplayCache::IDisplayProofing;

// Sums the window area composited, band by band (proofing sees every band).
class CountingProofing : public IDisplayProofing {
public:
    bool proofing(EditArea&) override { return true; }
    void apply(EditArea&, uint32_t*, int width, int rows, size_t rowBytes) override {
        EXPECT_EQ(rowBytes, size_t(width) * 4);
        EXPECT_LE(rows, 32);
        area += long(width) * rows;
    }
    long area = 0;
};

bool Same(const CNRect& a, const CNRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class DisplayCacheTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        before = DisplayProofing::set(&counter);
    }
    void TearDown() override {
        DisplayProofing::set(before);
        DocumentTest::TearDown();
    }
    // Pixel (x, y) of the picture gets a colour of its own, shifted by seed.
    void Paint(Picture::picture* p, int left, int top, int right, int bottom, unsigned seed) {
        std::vector<unsigned int> row(size_t(right - left));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                row[size_t(x - left)] = 0xFF000000u | ((unsigned(x) * 7 + unsigned(y) * 13 + seed) & 0xFF) << 16 |
                                        unsigned(x & 0xFF) << 8 | unsigned(y & 0xFF);
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, left, right - left, row.data()));
        }
    }
    EditArea* Open(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
        doc = MakeCanvas(pictureWidth, pictureHeight);
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return nullptr;
        Paint(doc, 0, 0, pictureWidth, pictureHeight, 0);
        return OpenWindow(*doc, windowWidth, windowHeight)->GetEditArea();
    }
    // The colour words of the cache image (the ignored top byte cleared).
    static std::vector<uint32_t> Pixels(const CNDisplayCache& cache) {
        auto* image = dynamic_cast<CNImage_Cairo*>(cache.Image());
        std::vector<uint32_t> out;
        if (image == nullptr) return out;
        const int w = int(image->Size().width), h = int(image->Size().height);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image->Pixels() + size_t(y) * image->RowBytes());
            for (int x = 0; x < w; ++x) out.push_back(row[x] & 0x00FFFFFFu);
        }
        return out;
    }
    // What a cache made now and composited whole shows.
    std::vector<uint32_t> FullRedraw(EditArea& area) {
        CNDisplayCache fresh;
        fresh.SetEditArea(&area);
        EXPECT_TRUE(fresh.UpdateCache(ctx));
        return Pixels(fresh);
    }
    CNDrawingContext_Cairo ctx{nullptr};
    CountingProofing counter;
    IDisplayProofing* before = nullptr;
    Picture::canvas* doc = nullptr;
};

TEST_F(DisplayCacheTest, AFullUpdateShowsTheComposedCanvas) {
    EditArea* area = Open(300, 200, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    EXPECT_TRUE(cache.IsDirty());
    EXPECT_TRUE(cache.UpdateCache(ctx)); // without an edit area: nothing to do
    EXPECT_FALSE(cache.CreateOrSizeCache(ctx));
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.UpdateCache(ctx));
    EXPECT_FALSE(cache.IsDirty());
    const Rect edit = doc->edit_rect;
    EXPECT_TRUE(Same(cache.CacheRect(), CNRect(edit)));
    const int width = edit.right - edit.left, height = edit.bottom - edit.top;
    ASSERT_EQ(width, 300);
    std::vector<uint32_t> expected(size_t(width) * size_t(height));
    Rect all = edit;
    doc->Image(expected.data(), all, doc->transforms, false, doc, true);
    for (uint32_t& w : expected) w &= 0x00FFFFFFu;
    EXPECT_EQ(Pixels(cache), expected);
    EXPECT_EQ(counter.area, long(width) * height);

    // Drawn through a context, the image lands at the cache rectangle.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
    {
        CNDrawingSurface_Cairo target(surface);
        CNDrawingContext_Cairo window(&target);
        cache.Draw(window);
    }
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        (edit.top + 5) * cairo_image_surface_get_stride(surface));
    EXPECT_EQ(row[edit.left + 7] & 0x00FFFFFFu, expected[size_t(5) * size_t(width) + 7]);
    cairo_surface_destroy(surface);
}

TEST_F(DisplayCacheTest, DirtyRectanglesAreClippedMergedAndCounted) {
    EditArea* area = Open(300, 200, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.CreateOrSizeCache(ctx));
    cache.CleanAll();
    const CNRect c = cache.CacheRect();
    const float x = c.x, y = c.y;

    cache.AddDirtyRect(CNRect(x + 10, y + 10, 0, 5)); // no width: ignored
    EXPECT_FALSE(cache.IsDirty());
    cache.AddDirtyRect(CNRect(x + 10, y + 10, 5, 5));
    cache.AddDirtyRect(CNRect(x + 10, y + 10, 5, 5));
    cache.AddDirtyRect(CNRect(x + 11, y + 11, 2, 2)); // inside the first
    EXPECT_EQ(cache.GetState(), CNDisplayCache::kPartlyDirty);
    ASSERT_EQ(cache.DirtyList().size(), 1u);
    EXPECT_EQ(cache.DirtyArea(), 25);
    // Partly outside: clipped to the cache.
    cache.AddDirtyRect(CNRect(x - 5, y + 50, 10, 4));
    ASSERT_EQ(cache.DirtyList().size(), 2u);
    EXPECT_TRUE(Same(cache.DirtyList()[1], CNRect(x, y + 50, 5, 4)));
    EXPECT_TRUE(Same(cache.DirtyBounds(), CNRect(x, y + 10, 15, 44)));
    // A negative extent is normalised first.
    cache.AddDirtyRect(CNRect(x + 40, y + 40, -4, 1));
    EXPECT_TRUE(Same(cache.DirtyList().back(), CNRect(x + 35, y + 40, 6, 1)));

    // The whole cache makes it wholly dirty; later rectangles change nothing.
    cache.AddDirtyRect(c);
    EXPECT_EQ(cache.GetState(), CNDisplayCache::kWhollyDirty);
    EXPECT_TRUE(cache.DirtyList().empty());
    cache.AddDirtyRect(CNRect(x, y, 5, 5));
    EXPECT_TRUE(cache.DirtyList().empty());

    // A rectangle wholly outside: partly dirty with nothing to composite,
    // and the update still finishes.
    cache.CleanAll();
    cache.AddDirtyRect(CNRect(x - 50, y - 50, 10, 10));
    EXPECT_EQ(cache.GetState(), CNDisplayCache::kPartlyDirty);
    EXPECT_EQ(cache.DirtyArea(), 0);
    counter.area = 0;
    EXPECT_TRUE(cache.UpdateCache(ctx));
    EXPECT_FALSE(cache.IsDirty());
    EXPECT_EQ(counter.area, 0);
}

TEST_F(DisplayCacheTest, MostlyCoveredBoundsAreCompositedAsOneRectangle) {
    EditArea* area = Open(300, 200, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.UpdateCache(ctx));
    const float x = cache.CacheRect().x, y = cache.CacheRect().y;
    // The band walk goes through picture coordinates, which widens a window
    // rectangle by a pixel on each side at 100 %.
    auto grown = [](long w, long h) { return (w + 2) * (h + 2); };
    struct Case {
        const char* name;
        CNRect a, b;
        long composited;
    };
    const Case cases[] = {
        // 60 % and 30 % of their 100 x 10 bounds: the bounds, once (apart
        // they would be grown(60, 10) + grown(30, 10) = 1128).
        {"mostly covered", {x + 20, y + 20, 60, 10}, {x + 90, y + 20, 30, 10}, grown(100, 10)},
        // Far apart: each by itself.
        {"far apart", {x + 20, y + 20, 10, 10}, {x + 200, y + 150, 10, 10}, 2 * grown(10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.AddDirtyRect(c.a);
        cache.AddDirtyRect(c.b);
        counter.area = 0;
        ASSERT_TRUE(cache.UpdateCache(ctx));
        EXPECT_EQ(counter.area, c.composited);
        EXPECT_FALSE(cache.IsDirty());
    }
}

TEST_F(DisplayCacheTest, DirtyUpdatesEqualAFullRedraw) {
    EditArea* area = Open(300, 200, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.UpdateCache(ctx));
    const std::vector<uint32_t> old = Pixels(cache);

    // Two picture changes; only the first is reported.
    Paint(doc, 20, 30, 60, 50, 99);
    Paint(doc, 200, 150, 210, 160, 55);
    Rect pictureRect{30, 20, 50, 60}, windowRect;
    area->picture_rect_to_window_rect(&pictureRect, &windowRect);
    cache.AddDirtyRect(CNRect(windowRect));
    ASSERT_TRUE(cache.UpdateCache(ctx));
    EXPECT_FALSE(cache.IsDirty());
    const std::vector<uint32_t> full = FullRedraw(*area);
    const std::vector<uint32_t> now = Pixels(cache);
    ASSERT_EQ(now.size(), full.size());
    const int width = int(cache.CacheRect().width);
    auto at = [width](const std::vector<uint32_t>& v, int px, int py) {
        return v[size_t(py) * size_t(width) + size_t(px)];
    };
    const int ox = windowRect.left - int(cache.CacheRect().x), oy = windowRect.top - int(cache.CacheRect().y);
    EXPECT_NE(at(now, ox + 3, oy + 3), at(old, ox + 3, oy + 3));
    EXPECT_EQ(at(now, ox + 3, oy + 3), at(full, ox + 3, oy + 3));
    // The unreported change is not shown yet; everything else matches.
    size_t differences = 0;
    for (size_t i = 0; i < full.size(); ++i) differences += now[i] != full[i];
    EXPECT_EQ(differences, 100u);
    // Reported, it shows and the cache equals a full redraw.
    pictureRect = Rect{150, 200, 160, 210};
    area->picture_rect_to_window_rect(&pictureRect, &windowRect);
    cache.AddDirtyRect(CNRect(windowRect));
    ASSERT_TRUE(cache.UpdateCache(ctx));
    EXPECT_EQ(Pixels(cache), full);
}

TEST_F(DisplayCacheTest, ScrollingEqualsAFullRedraw) {
    struct Case {
        const char* name;
        int pictureWidth, pictureHeight;
        int dx, dy;
        long uncovered; // window pixels newly shown; -1: a new image is made
    };
    const Case cases[] = {
        // The picture overflows the window: the pixels move in place and
        // only the uncovered strips are composited.
        {"down 3", 2000, 2000, 0, 3, 400 * 3},
        {"left 7", 2000, 2000, -7, 0, 300 * 7},
        {"diagonal", 2000, 2000, 5, -4, 400 * 4 + 5 * (300 - 4)},
        {"past the cache", 2000, 2000, 450, 0, 400 * 300},
        // A small picture moving in the window: its area moves with it.
        {"small picture", 100, 100, 30, 20, 0},
        // Partly scrolled off the window: a new image of the part still shown,
        // copied from the old one.
        {"partly off", 100, 100, 170, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditArea* area = Open(c.pictureWidth, c.pictureHeight, 400, 300);
        ASSERT_NE(area, nullptr);
        CNDisplayCache cache;
        cache.SetEditArea(area);
        ASSERT_TRUE(cache.UpdateCache(ctx));
        const CNRect before = cache.CacheRect();
        const CNImage* image = cache.Image();
        area->move_window(c.dx, c.dy, false);
        cache.Scroll(float(c.dx), float(c.dy));
        counter.area = 0;
        ASSERT_TRUE(cache.UpdateCache(ctx));
        const long composited = counter.area;
        EXPECT_TRUE(Same(cache.CacheRect(), CNRect(doc->edit_rect)));
        EXPECT_EQ(Pixels(cache), FullRedraw(*area));
        if (c.uncovered >= 0) {
            // Only the strips, allowing for the walk's widening.
            EXPECT_GE(composited, c.uncovered);
            EXPECT_LE(composited, std::min(400L * 300, c.uncovered + 4 * (400 + 300)));
            EXPECT_EQ(cache.Image(), image);
        } else {
            // The kept part is copied, only the newly shown part composited.
            EXPECT_FALSE(Same(cache.CacheRect(), before));
            EXPECT_LT(composited, long(cache.CacheRect().width * cache.CacheRect().height));
        }
    }
}

TEST_F(DisplayCacheTest, DirtyRectanglesMoveWithAScroll) {
    EditArea* area = Open(900, 700, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.UpdateCache(ctx));
    cache.AddDirtyRect(CNRect(10, 10, 20, 20));
    cache.AddDirtyRect(CNRect(100, 2, 10, 10));
    cache.ScrollDirtyRects(0, -12);
    ASSERT_EQ(cache.DirtyList().size(), 1u); // the second left the cache
    EXPECT_TRUE(Same(cache.DirtyList()[0], CNRect(10, 0, 20, 18)));
    EXPECT_EQ(cache.DirtyArea(), 20 * 18);
    cache.ScrollDirtyRects(0, -100);
    EXPECT_FALSE(cache.IsDirty());
}

TEST_F(DisplayCacheTest, ANewCoveredSizeMakesANewImage) {
    EditArea* area = Open(900, 700, 400, 300);
    ASSERT_NE(area, nullptr);
    CNDisplayCache cache;
    cache.SetEditArea(area);
    ASSERT_TRUE(cache.UpdateCache(ctx));
    EXPECT_EQ(cache.Image()->Size(), CNSize(400, 300));
    area->resizeImageArea(320, 240);
    EXPECT_FALSE(cache.IsDirty()); // the cache learns of it at its next update
    counter.area = 0;
    ASSERT_TRUE(cache.UpdateCache(ctx));
    EXPECT_EQ(cache.Image()->Size(), CNSize(320, 240));
    EXPECT_EQ(counter.area, 320 * 240);
    EXPECT_EQ(Pixels(cache), FullRedraw(*area));
    cache.KillCache();
    EXPECT_EQ(cache.Image(), nullptr);
    EXPECT_TRUE(cache.IsDirty());
}

} // namespace
} // namespace doc_test
