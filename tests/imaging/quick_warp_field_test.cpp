// Quick Warp's field and the warps' sampler: each shape's map at the centre,
// inside and outside the inscribed ellipse, the sampler's rounding, edges and
// one-pixel lines, and the pass over a rectangle (its edge samples, the mask
// byte kept on request, a stop).
#include "imaging_fixture.h"

#include "imaging/quick_warp_field.h"
#include "imaging/warp_sampler.h"

#include <cmath>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(QuickWarpField, EachShapeMapsAsItsFormulaSays) {
    const double f02 = 1.0 - 3.0 * 0.04 + 2.0 * 0.04 * 0.2; // the fall-off at r = 0.2
    const double rs = 1.0 / std::sqrt(2.0);
    const struct Case {
        const char* what;
        int16_t type;
        double power, angle, u, v, x, y;
    } cases[] = {
        {"sphere 2/1 is the identity inside the ellipse", 0, 2, 1, 0.6, 0.7, 0.6, 0.7},
        {"sphere 2/1 pulls a corner onto the ellipse", 0, 2, 1, 0.0, 0.0, (1 - rs) / 2, (1 - rs) / 2},
        // The dialog's starting values, 2 and 2: sin(2 asin(1)) = 0 takes
        // every point outside the ellipse to the centre.
        {"sphere 2/2 takes a corner from the centre", 0, 2, 2, 0.0, 0.0, 0.5, 0.5},
        {"sphere 2/2 takes an edge's middle from the centre", 0, 2, 2, 0.0, 0.5, 0.5, 0.5},
        {"sphere of power 0 scales by sin(pi/2 a)", 0, 0, 0.5, 0.6, 0.5, 0.5 + 0.1 * std::sin(M_PI / 4), 0.5},
        {"bump keeps the centre", 1, 0, 1, 0.5, 0.5, 0.5, 0.5},
        {"bump magnifies the middle", 1, 0, 1, 0.6, 0.5, 0.5 + 0.1 * (1 - f02), 0.5},
        {"valley shrinks it", 2, 0, 1, 0.6, 0.5, 0.5 + 0.1 * (1 + f02), 0.5},
        {"swirl turns by the fall-off", 3, 0, 1, 0.6, 0.5, 0.5 + 0.1 * std::cos(f02), 0.5 + 0.1 * std::sin(f02)},
        {"bump leaves the corner", 1, 0, 1, 0.0, 0.0, 0.0, 0.0},
        {"valley leaves the corner", 2, 0, 3, 0.0, 0.0, 0.0, 0.0},
        {"swirl leaves the edge", 3, 0, 3, 0.5, 0.0, 0.5, 0.0},
        {"ripple moves the centre by its power", 4, 0.1, 1, 0.5, 0.5, 0.45, 0.6},
        {"an unknown shape changes nothing", 7, 2, 2, 0.3, 0.8, 0.3, 0.8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        double x = -1, y = -1;
        Im::refl_function(Im::quick_warp_field(k.power, k.angle, k.type), k.u, k.v, x, y);
        EXPECT_NEAR(x, k.x, 1e-12);
        EXPECT_NEAR(y, k.y, 1e-12);
    }
    EXPECT_EQ(Im::quick_warp_field(0, 1, 0).pow_recip, 0.0);
    EXPECT_EQ(Im::quick_warp_field(4, 1, 0).pow_recip, 0.25);
}

TEST(WarpSampler, SamplesRoundAndClampAsThePictureSamplersDo) {
    // Two rows: 0 and 200 on top, 100 and 255 below, in every byte.
    const auto word = [](uint32_t b) { return b * 0x01010101u; };
    const std::vector<uint32_t> px{word(0), word(200), word(100), word(255)};
    const Im::WarpSource s{px.data(), 2, 2};
    const struct {
        int64_t x, y;
        uint32_t out;
    } cases[] = {
        {0x8000, 0x8000, word(0)},     // a pixel's centre is that pixel
        // The last pair is held one step inside, as the picture samplers hold it.
        {0x18000, 0x18000, word(253)},
        {0x10000, 0x8000, word(100)},  // halfway between 0 and 200
        {0x8000, 0x10000, word(50)},
        {0x10000, 0x10000, word(138)}, // (0 + 200 + 100 + 255) / 4, floored per step
        {-0x7FFFFFFF, -5, word(0)},    // clamped to the edges
        {int64_t(1) << 40, int64_t(1) << 40, word(253)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.x << ", " << k.y);
        EXPECT_EQ(Im::sample_bilinear(s, k.x, k.y), k.out);
    }
    // A source one pixel wide samples along its column; an empty one gives 0.
    const std::vector<uint32_t> column{word(10), word(30)};
    EXPECT_EQ(Im::sample_bilinear({column.data(), 1, 2}, 0x30000, 0x10000), word(20));
    EXPECT_EQ(Im::sample_bilinear({nullptr, 0, 0}, 0, 0), 0u);
}

TEST(QuickWarpRect, TheIdentitySamplesAtEachPixelsEdgeAndKeepsTheMaskOnRequest) {
    const int w = 8, h = 8;
    std::vector<uint32_t> px(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = uint32_t(0x40 + y) << 24 | uint32_t(x * 20) << 16;
    const Im::WarpSource s{px.data(), w, h};
    const Rect rect{2, 2, 6, 6}; // top, left, bottom, right
    const Im::QuickWarpField identity = Im::quick_warp_field(2, 1, 0);
    std::vector<uint32_t> out(16, 0);
    ASSERT_TRUE(Im::quick_warp_rect(s, rect, identity, false, out.data(), {}));
    // Pixel (3, 3) is at u = v = 0.25, inside the ellipse: it samples the
    // corner between pixels 2 and 3, half of each.
    EXPECT_NEAR(double((out[5] >> 16) & 0xFF), (40 + 60) / 2, 1);
    EXPECT_EQ(out[5] >> 24, uint32_t(0x40 + 2));
    ASSERT_TRUE(Im::quick_warp_rect(s, rect, identity, true, out.data(), {}));
    EXPECT_EQ(out[5] >> 24, uint32_t(0x40 + 3)) << "its own mask byte";
    EXPECT_NEAR(double((out[5] >> 16) & 0xFF), 50, 1);

    // A stop after the second row leaves the later rows unwritten.
    std::vector<uint32_t> stopped(16, 0xDEADBEEF);
    int rows = 0;
    EXPECT_FALSE(Im::quick_warp_rect(s, rect, identity, false, stopped.data(), [&](int done) {
        rows = done;
        return done == 2;
    }));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(stopped[8], 0xDEADBEEFu);
}

// Every pixel of the pass is the sample at its own point of the field, for
// every shape, on rectangles of odd and even sides (whose mirrored rows and
// columns share the swirl's and the ripple's turns) and one inside a picture.
TEST(QuickWarpRect, EachPixelSamplesItsOwnPointOfTheField) {
    const int w = 37, h = 30;
    std::vector<uint32_t> px(size_t(w * h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2654435761u);
    const Im::WarpSource s{px.data(), w, h};
    const Rect rects[] = {{0, 0, short(h), short(w)}, {0, 0, 29, 36}, {3, 5, 26, 30}, {4, 4, 5, 5}};
    const auto fixed = [](double at) {
        if (!(at > -1.0e15)) return int64_t(-1.0e15);
        if (at > 1.0e15) return int64_t(1.0e15);
        return int64_t(std::trunc(at));
    };
    for (int16_t type = 0; type <= 4; ++type)
        for (const double power : {2.0, 1.5})
            for (const Rect& r : rects) {
                const Im::QuickWarpField field = Im::quick_warp_field(power, 1.7, type);
                const int rw = r.right - r.left, rh = r.bottom - r.top;
                std::vector<uint32_t> out(size_t(rw * rh), 0);
                ASSERT_TRUE(Im::quick_warp_rect(s, r, field, false, out.data(), {}));
                for (int row = 0; row < rh; ++row)
                    for (int col = 0; col < rw; ++col) {
                        double X = 0, Y = 0;
                        Im::refl_function(field, double(col) / rw, double(row) / rh, X, Y);
                        const uint32_t expected =
                            Im::sample_bilinear(s, int64_t(r.left) * 65536 + fixed(X * 65536.0 * rw),
                                                int64_t(r.top) * 65536 + fixed(Y * 65536.0 * rh));
                        ASSERT_EQ(out[size_t(row * rw + col)], expected)
                            << "shape " << type << ", power " << power << ", " << rw << " x " << rh << " at " << col
                            << "," << row;
                    }
            }
}

} // namespace
} // namespace imaging_test
