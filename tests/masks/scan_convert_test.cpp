// Scan conversion into the mask: coverage by 4 x 4 subsamples against a
// sample-by-sample count, the fill rules with holes and self-crossings,
// inverted blending, the threshold without anti-aliasing, clipping, and
// outlines left open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "masks/scan_convert.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/tile_store_scratch.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace scan_convert_test {

using Masks::OutlinePoints;
using Masks::ScanResult;
using Masks::ScanShape;

using Points = std::vector<int32_t>;

// Pixel coordinates to a 16.16 point list.
Points Poly(std::initializer_list<double> xy) {
    // Rounds to the nearest step instead of truncating, so negative coordinates are not pulled
    // towards zero: 1.3 * 65536 = 85196.8 is stored as 85197.
    Points p;
    for (double v : xy) p.push_back(int32_t(std::lround(v * 65536)));
    return p;
}

// The shape stores pointers into the given point lists and copies no points, so each list must
// outlive the shape and must not be resized while it is in use.
ScanShape Shape(const std::vector<const Points*>& outlines, bool winding = false, bool inverted = false) {
    ScanShape s;
    for (const Points* p : outlines) s.outlines.push_back(OutlinePoints{p->data(), int(p->size() / 2)});
    s.winding = winding;
    s.inverted = inverted;
    return s;
}

// The covered subsamples of each pixel counted one by one: sample (q, y) in
// quarter pixels lies inside when the fill rule says so of the edges that
// span sub-scanline y (top end included, bottom end not) and cross it at or
// left of q.
std::vector<int> ReferenceCounts(const ScanShape& s, int w, int h) {
    // An edge in quarter-pixel units with its upper end first. `up` remembers that the outline ran
    // the other way, which the winding sum needs.
    struct E {
        double tx, ty, bx, by;
        bool up;
    };
    std::vector<E> edges;
    for (const OutlinePoints& o : s.outlines)
        for (int i = 0; i < o.count; ++i) {
            // Wraps from the last point to the first, so an open outline is closed here. If the
            // closing point is already present, the extra edge has no length and is dropped below.
            const int j = (i + 1) % o.count;
            // A pixel is 65536 units, so 16384 is a quarter of one: 2.25 pixels become 9.
            double x0 = o.xy[2 * i] / 16384.0, y0 = o.xy[2 * i + 1] / 16384.0;
            double x1 = o.xy[2 * j] / 16384.0, y1 = o.xy[2 * j + 1] / 16384.0;
            // A level edge spans no sub-scanline, and would divide by zero in the crossing
            // formula.
            if (y0 == y1) continue;
            const bool up = y1 < y0;
            if (up) std::swap(x0, x1), std::swap(y0, y1);
            edges.push_back(E{x0, y0, x1, y1, up});
        }
    std::vector<int> counts(size_t(w) * h, 0);
    for (int y = 0; y < 4 * h; ++y)
        for (int q = 0; q < 4 * w; ++q) {
            int parity = 0, wind = 0;
            for (const E& e : edges) {
                // Half open, so a corner shared by two edges that continue downwards is counted
                // once. A rectangle from 3.5 to 9.25 has its ends at 14 and 37 and takes
                // sub-scanlines 14 to 36.
                if (!(std::ceil(e.ty) <= y && y < e.by)) continue;
                const double x = e.tx + (y - e.ty) * (e.bx - e.tx) / (e.by - e.ty);
                // A crossing exactly on a sample counts as passed. Left and right edges at 9 and
                // 51 therefore cover samples 9 to 50.
                if (std::ceil(x) > q) continue;
                parity ^= 1;
                wind += e.up ? -1 : 1;
            }
            // Sixteen samples share each pixel, so a count runs from 0 to 16.
            if (s.winding ? wind != 0 : parity != 0) ++counts[size_t(y / 4) * w + size_t(q / 4)];
        }
    return counts;
}

// The expected mask for start value m and c covered samples. Covering drives the mask towards 0,
// or towards 255 when inverted. Without anti-aliasing it is all or nothing from 9 samples up.
int Blend(int m, int c, bool antialias, bool inverted) {
    if (c == 0 || (!antialias && c < 9)) return m;
    // Full coverage is settled here because the formula below would give a = 255 - 256 = -1.
    if (c >= 16 || !antialias) return inverted ? 255 : 0;
    // Half coverage, c = 8, gives a = 127, and a mask of 255 becomes (255 * 127 + 127) / 255 =
    // 127. The inverted form applies the same sum to 255 - m.
    const int a = 255 - 16 * c;
    return inverted ? 255 - ((255 - m) * a + 127) / 255 : (m * a + 127) / 255;
}

class ScanConvert : public ::testing::Test {
protected:
    void SetUp() override { mStore.start(); }
    // The pictures go first, while the store that holds their tiles is still running.
    void TearDown() override {
        for (Picture::picture* p : mPictures) dispose_picture(p);
        mStore.end();
    }
    // Height comes before width here, while scan_convert takes width first. The start mask goes
    // into the top byte of each pixel, and the fixture keeps the picture for TearDown.
    Picture::canvas* Document(int height, int width, uint8_t mask = 255) {
        Picture::canvas* c = Picture::make_picture(short(height), short(width), TKvoStringUTF8(), unsigned(mask) << 24, false, false);
        mPictures.push_back(c);
        return c;
    }
    // Returns the top bytes row by row, so pixel (x, y) is at y * width + x.
    static std::vector<int> Mask(Picture::picture* p) {
        std::vector<unsigned int> row(size_t(p->width));
        std::vector<int> out;
        for (int y = 0; y < p->height; ++y) {
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
            for (unsigned v : row) out.push_back(int(v >> 24));
        }
        return out;
    }
    // Changes the picture in place and returns the whole mask afterwards. A result of `nothing`
    // passes here, so a test that cares about it calls scan_convert directly.
    static std::vector<int> Render(Picture::picture* p, const ScanShape& s, bool antialias, Rect* written = nullptr) {
        Rect r;
        const ScanResult result = Masks::scan_convert(p->pixel_db.get(), p->width, p->height, s, antialias, r);
        EXPECT_NE(result, ScanResult::no_memory);
        EXPECT_NE(result, ScanResult::store_failed);
        if (written) *written = r;
        return Mask(p);
    }
    // The mask expected from a start value and the reference counts.
    static std::vector<int> Expected(const ScanShape& s, int w, int h, int start, bool antialias) {
        // Holds only for a picture whose mask is `start` throughout, which is why the tests make a
        // new document for each comparison.
        std::vector<int> counts = ReferenceCounts(s, w, h), out;
        for (int c : counts) out.push_back(Blend(start, c, antialias, s.inverted));
        return out;
    }

    orvella_test::TileStoreScratch mStore;
    std::vector<Picture::picture*> mPictures;
};

TEST_F(ScanConvert, CoverageMatchesTheSubsampleCount) {
    struct Case {
        const char* name;
        Points outline;
        bool winding;
    } cases[] = {
        {"rectangle on whole pixels", Poly({2, 3, 12, 3, 12, 9, 2, 9, 2, 3}), false},
        {"rectangle on quarter and half pixels", Poly({2.25, 3.5, 12.75, 3.5, 12.75, 9.25, 2.25, 9.25}), false},
        {"triangle", Poly({1.3, 1.1, 17.7, 6.4, 4.2, 13.9, 1.3, 1.1}), false},
        {"figure eight, even-odd", Poly({2.1, 2.3, 16.2, 12.9, 15.8, 2.2, 2.4, 13.1, 2.1, 2.3}), false},
        {"figure eight, winding", Poly({2.1, 2.3, 16.2, 12.9, 15.8, 2.2, 2.4, 13.1, 2.1, 2.3}), true},
        {"star, winding", Poly({10, 1, 13, 13, 3, 5, 17, 5, 7, 13, 10, 1}), true},
        {"star, even-odd", Poly({10, 1, 13, 13, 3, 5, 17, 5, 7, 13, 10, 1}), false},
    };
    for (const Case& c : cases) {
        for (bool antialias : {true, false}) {
            Picture::picture* p = Document(15, 20);
            const ScanShape s = Shape({&c.outline}, c.winding);
            EXPECT_EQ(Render(p, s, antialias), Expected(s, 20, 15, 255, antialias))
                << c.name << (antialias ? " anti-aliased" : "");
        }
    }
    // Random polygons, both rules.
    std::mt19937 random(3);
    // The fixed seed repeats the same polygons on each run. Odd rounds use the winding rule, even
    // ones even-odd.
    for (int i = 0; i < 6; ++i) {
        Points poly;
        for (int k = 0; k < 9; ++k) {
            // x runs from -1 to just under 21 on a picture 20 wide, and y from -1 to just under 16
            // on one 15 high, so corners can fall outside and clipping is tested as well.
            poly.push_back(int32_t(random() % (22 << 16)) - (1 << 16));
            poly.push_back(int32_t(random() % (17 << 16)) - (1 << 16));
        }
        Picture::picture* p = Document(15, 20);
        const ScanShape s = Shape({&poly}, i % 2 == 1);
        EXPECT_EQ(Render(p, s, true), Expected(s, 20, 15, 255, true)) << "random polygon " << i;
    }
}

TEST_F(ScanConvert, WholePixelRectangleAndItsInvertedForm) {
    const Points rect = Poly({3, 2, 9, 2, 9, 7, 3, 7});
    for (bool antialias : {true, false}) {
        Picture::picture* p = Document(10, 12);
        Rect written;
        const std::vector<int> mask = Render(p, Shape({&rect}), antialias, &written);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(mask[size_t(y) * 12 + x], (x >= 3 && x < 9 && y >= 2 && y < 7) ? 0 : 255) << x << "," << y;
        // The written rectangle is half open like the fill: rows 2 to 6 changed, so bottom is 7,
        // and columns 3 to 8 changed, so right is 9.
        EXPECT_EQ(written.top, 2);
        EXPECT_EQ(written.left, 3);
        EXPECT_EQ(written.bottom, 7);
        EXPECT_EQ(written.right, 9);

        // Starts from 0 so that the change to 255 shows. Inverting affects only the covered
        // pixels; those outside the outline keep their 0.
        Picture::picture* selected = Document(10, 12, 0);
        const std::vector<int> inverted = Render(selected, Shape({&rect}, false, true), antialias);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(inverted[size_t(y) * 12 + x], (x >= 3 && x < 9 && y >= 2 && y < 7) ? 255 : 0);
    }
}

TEST_F(ScanConvert, PartlyCoveredPixelsByCount) {
    struct Case {
        Points outline;
        bool antialias;
        int expected; // mask of pixel (4, 2), from 255
    } cases[] = {
        {Poly({2, 0, 4.5, 0, 4.5, 5, 2, 5}), true, 127},     // a vertical edge halfway: 8 of 16
        {Poly({2, 0, 4.5, 0, 4.5, 5, 2, 5}), false, 255},    // 8 stays below the threshold
        {Poly({4, 2, 4.75, 2, 4.75, 2.75, 4, 2.75}), false, 0}, // 9 reaches it
        {Poly({4, 2, 4.75, 2, 4.75, 2.75, 4, 2.75}), true, 111}, // 9: a = 111
    };
    // Pixel 4 holds quarter columns 16 to 19. An edge at 4.5 is at 18, so two columns by four rows
    // give 8 samples. The small square covers three by three, which is 9, and 255 - 16 * 9 = 111.
    for (const Case& c : cases) {
        Picture::picture* p = Document(6, 8);
        EXPECT_EQ(Render(p, Shape({&c.outline}), c.antialias)[2 * 8 + 4], c.expected);
    }
}

TEST_F(ScanConvert, HolesFollowTheFillRule) {
    const Points outer = Poly({2, 2, 14, 2, 14, 14, 2, 14});       // clockwise on screen
    const Points same = Poly({5, 5, 11, 5, 11, 11, 5, 11});        // the same way round
    const Points reversed = Poly({5, 5, 5, 11, 11, 11, 11, 5});    // the other way round
    struct Case {
        const Points* hole;
        bool winding;
        int centre; // mask at (8, 8)
    } cases[] = {{&same, false, 255}, {&reversed, false, 255}, {&reversed, true, 255}, {&same, true, 0}};
    // At the centre both outlines have been entered, so even-odd sees two crossings and leaves a
    // hole either way round. Winding sums to 0 for the reversed hole but to 2 for the one drawn
    // the same way, which is therefore filled. Pixel (3, 3) lies between the outlines and is
    // covered in each case.
    for (const Case& c : cases) {
        Picture::picture* p = Document(16, 16);
        const std::vector<int> mask = Render(p, Shape({&outer, c.hole}, c.winding), true);
        EXPECT_EQ(mask[8 * 16 + 8], c.centre) << (c.winding ? "winding" : "even-odd");
        EXPECT_EQ(mask[3 * 16 + 3], 0);
    }
}

TEST_F(ScanConvert, OpenOutlineIsClosedFirst) {
    // The same square with and without its closing point, both rules; the
    // open one must not lose its last edge (odd crossings) nor run on.
    const Points closed = Poly({3, 2, 11, 2, 11, 9, 3, 9, 3, 2});
    const Points open = Poly({3, 2, 11, 2, 11, 9, 3, 9});
    const Points tail = Poly({3, 2.5, 11, 2, 11, 9, 3, 9}); // ends off the start
    for (bool winding : {false, true}) {
        Picture::picture* a = Document(12, 16);
        Picture::picture* b = Document(12, 16);
        EXPECT_EQ(Render(b, Shape({&open}, winding), true), Render(a, Shape({&closed}, winding), true));
        Picture::picture* t = Document(12, 16);
        // The closing edge runs from (3, 9) up to (3, 2.5), not to the corner at y = 2, so the
        // reference count is needed instead of a second outline.
        const ScanShape s = Shape({&tail}, winding);
        EXPECT_EQ(Render(t, s, true), Expected(s, 16, 12, 255, true));
    }
}

TEST_F(ScanConvert, OutlinesBeyondThePictureAreClipped) {
    const Points beyond = Poly({-5, -4, 30, -3, 28, 25, -6, 22});
    Picture::picture* p = Document(10, 12);
    Rect written;
    const ScanShape s = Shape({&beyond});
    // The outline surrounds the picture, and the written rectangle must come back cut to its 12 by
    // 10 pixels.
    EXPECT_EQ(Render(p, s, true, &written), Expected(s, 12, 10, 255, true));
    EXPECT_EQ(written.top, 0);
    EXPECT_EQ(written.left, 0);
    EXPECT_EQ(written.bottom, 10);
    EXPECT_EQ(written.right, 12);
    const Points outside = Poly({20, 2, 30, 2, 30, 8, 20, 8});
    Picture::picture* q = Document(10, 12);
    Rect none;
    // All of the outline lies right of column 12. The result must say that nothing was drawn, and
    // the 10 * 12 = 120 mask values must keep their 255.
    EXPECT_EQ(Masks::scan_convert(q->pixel_db.get(), 12, 10, Shape({&outside}), true, none), ScanResult::nothing);
    EXPECT_EQ(Mask(q), std::vector<int>(120, 255));
}

} // namespace scan_convert_test
