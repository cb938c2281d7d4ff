// Image Warp's warps: each profile from its centre to its rim, the list
// composing in order, warps that touch nothing, the normalising square of a
// rectangle, and the row pass (the sample it takes, white beyond the picture,
// the warp sampler's clamped words at its edges).
#include "imaging_fixture.h"

#include "imaging/image_warp_field.h"
#include "utility/simd_level.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// The x a unit warp along x of `kind` and radius 1 centred at 0 moves a
// point at distance d to.
double WarpMovedBy(int8_t kind, double d) {
    const std::vector<Im::WarpFunc> one{Im::make_warp_func(kind, 0, 0, 1, 0, 1)};
    double x = d, y = 0;
    (void)Im::apply_warp_funcs(one, x, y);
    return x - d;
}

TEST(ImageWarpField, EachProfileIsOneAtTheCentreAndZeroAtTheRim) {
    const struct {
        int8_t kind;
        double d, weight;
    } cases[] = {
        {0, 0.0, 1.0}, {0, 0.25, 0.75}, {0, 0.5, 0.5}, {0, 1.0, 0.0},
        {1, 0.0, 1.0}, {1, 0.5, 0.5},   {1, 0.25, (3 - 1.5) * 0.5625}, {1, 1.0, 0.0},
        {2, 0.0, 1.0}, {2, 0.6, 0.8},   {2, 1.0, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.kind) << " at " << k.d);
        EXPECT_NEAR(WarpMovedBy(k.kind, k.d), k.weight, 1e-12);
    }
}

TEST(ImageWarpField, WarpsComposeInOrderAndARadiusOfZeroTouchesNothing) {
    // The first moves the centre by 0.1; the second, centred at the same
    // place, measures from the moved point (distance 0.1 of 0.2: weight 0.5).
    const std::vector<Im::WarpFunc> two{Im::make_warp_func(0, 0.5, 0.5, 0.1, 0, 0.25),
                                        Im::make_warp_func(0, 0.5, 0.5, 0.1, 0, 0.2)};
    double x = 0.5, y = 0.5;
    EXPECT_TRUE(Im::apply_warp_funcs(two, x, y));
    EXPECT_NEAR(x, 0.5 + 0.1 + 0.05, 1e-12);
    EXPECT_EQ(y, 0.5);

    const std::vector<Im::WarpFunc> none{Im::make_warp_func(1, 0.5, 0.5, 0.3, 0.3, 0)};
    EXPECT_TRUE(std::isinf(none[0].inverseRadius));
    x = 0.5;
    y = 0.5;
    EXPECT_FALSE(Im::apply_warp_funcs(none, x, y));
    EXPECT_EQ(x, 0.5);

    EXPECT_FALSE(Im::warp_funcs_valid({}));
    EXPECT_FALSE(Im::warp_funcs_valid({Im::make_warp_func(3, 0, 0, 0, 0, 1)}));
    EXPECT_FALSE(Im::warp_funcs_valid({Im::make_warp_func(-1, 0, 0, 0, 0, 1)}));
    EXPECT_TRUE(Im::warp_funcs_valid({Im::make_warp_func(2, 0, 0, 0, 0, 1)}));
}

TEST(ImageWarpField, TheSquareIsTheLongerSideCentredOnTheRectangle) {
    const Im::WarpSquare s = Im::warp_square(Rect{10, 20, 50, 120}); // 100 wide, 40 high
    EXPECT_EQ(s.side, 100);
    EXPECT_EQ(s.ox, 20.0);
    EXPECT_EQ(s.oy, -20.0);
}

// The row pass done point by point: each pixel of `row` (row v from column
// `left`) that the list touches becomes the warp sampler's word at its moved
// point, white beyond the picture.
std::vector<uint32_t> PointByPointRow(const Im::WarpSource& copy, const std::vector<Im::WarpFunc>& funcs,
                                      const Im::WarpSquare& square, int v, int left, std::vector<uint32_t> row) {
    for (size_t i = 0; i < row.size(); ++i) {
        double x = (left + int(i) - square.ox) / square.side, y = (v - square.oy) / square.side;
        if (!Im::apply_warp_funcs(funcs, x, y)) continue;
        const double sh = square.ox + x * square.side, sv = square.oy + y * square.side;
        row[i] = sh >= 0 && sh <= copy.width - 1 && sv >= 0 && sv <= copy.height - 1
                     ? Im::sample_bilinear(copy, int64_t(sh * 65536.0 + 0.5), int64_t(sv * 65536.0 + 0.5))
                     : 0xFFFFFFFFu;
    }
    return row;
}

// Runs `body` once in each instruction-set form this processor has.
template <class Body> void InEveryForm(Body body) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const struct Restore {
        simd::Level was;
        ~Restore() { simd::set_active_level(was); }
    } restore{simd::active_level()};
    for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
        if (int(form) > int(simd::detected_level())) continue;
        SCOPED_TRACE(simd::level_name(form));
        simd::set_active_level(form);
        body();
    }
}

TEST(ImageWarpRow, TheCentreTakesTheColourToItsRightAndFarPixelsStay) {
    const int n = 40;
    std::vector<uint32_t> px(size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[size_t(y * n + x)] = 0xFF000000u | uint32_t(x * 6) << 8 | uint32_t(y);
    const Im::WarpSource copy{px.data(), n, n};
    const Im::WarpSquare square = Im::warp_square(Rect{0, 0, short(n), short(n)});
    const std::vector<Im::WarpFunc> warp{Im::make_warp_func(0, 0.5, 0.5, 0.1, 0, 0.25)};
    std::vector<uint32_t> row(px.begin() + 20 * n, px.begin() + 21 * n);
    Im::image_warp_row(copy, warp, square, 20, 0, n, row.data());
    // Pixel 20 samples at 24, the edge between pixels 23 and 24.
    EXPECT_EQ((row[20] >> 8) & 0xFF, uint32_t((23 * 6 + 24 * 6) / 2));
    for (int x : {0, 5, 10, 30, 35, 39}) EXPECT_EQ(row[size_t(x)], px[size_t(20 * n + x)]) << x;
    EXPECT_NE(row[25], px[size_t(20 * n + 25)]);

    // A displacement that reaches past the edge gives white.
    const std::vector<Im::WarpFunc> far{Im::make_warp_func(0, 0.9, 0.5, 0.5, 0, 0.2)};
    std::vector<uint32_t> edge(px.begin() + 20 * n, px.begin() + 21 * n);
    Im::image_warp_row(copy, far, square, 20, 0, n, edge.data());
    EXPECT_EQ(edge[36], 0xFFFFFFFFu);
    EXPECT_EQ(edge[10], px[size_t(20 * n + 10)]);
}

// The row pass leaves out warps a row cannot reach: every row of many lists
// (long pulls, negative and zero radii among them, and radii past the
// picture's diagonal) warps exactly as the whole list moves each point, in
// every instruction-set form this processor has, whole and in pieces.
TEST(ImageWarpRow, RowsWarpExactlyAsTheWholeListMovesEachPoint) {
    InEveryForm([] {
        const int w = 48, h = 36;
        std::vector<uint32_t> px(size_t(w * h));
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2654435761u);
        const Im::WarpSource copy{px.data(), w, h};
        const Im::WarpSquare square = Im::warp_square(Rect{0, 0, short(h), short(w)});
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(-0.2, 1.2), pull(-0.6, 0.6), radius(-0.1, 1.5);
        for (int list = 0; list < 40; ++list) {
            std::vector<Im::WarpFunc> funcs;
            for (int k = 0; k < 1 + list % 7; ++k)
                funcs.push_back(Im::make_warp_func(int8_t(k % 3), at(random), at(random),
                                                   pull(random), pull(random),
                                                   k == 3 ? 0.0 : radius(random)));
            // The whole row, and pieces of every length up to nine from odd columns (runs that
            // leave vector lanes over), the last one ending at the row's end.
            const struct {
                int left, width;
            } pieces[] = {{0, w}, {0, 0},  {0, 1}, {5, 2}, {3, 3},    {w - 4, 4},
                          {7, 5}, {11, 6}, {1, 7}, {9, 9}, {w - 9, 9}};
            for (const auto& piece : pieces)
                for (int v = 0; v < h; ++v) {
                    const int left = piece.left, span = piece.width;
                    std::vector<uint32_t> row(px.begin() + v * w + left,
                                              px.begin() + v * w + left + span);
                    const std::vector<uint32_t> expected = PointByPointRow(copy, funcs, square, v, left, row);
                    Im::image_warp_row(copy, funcs, square, v, left, span, row.data());
                    ASSERT_EQ(row, expected)
                        << "list " << list << ", row " << v << " from " << left << ", " << span;
                }
        }
    });
}

// A warp of endless radius moves every point by its whole offset (its weight
// is exactly 1), so on a picture 64 pixels wide, offsets in sixteenths of a
// pixel land samples exactly on, and just beside, the lines where a sample's
// four words leave the picture (half a pixel in from each edge), where the
// picture ends, and beyond: the pixels there keep the warp sampler's clamped
// words or turn white, in every form, the rest sampled inside, whole rows and
// pieces from odd columns.
TEST(ImageWarpRow, SamplesAtAndNearThePicturesEdgesKeepTheWarpSamplersWords) {
    const int w = 64, h = 40;
    std::vector<uint32_t> px(size_t(w * h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 2654435761u) ^ 0x5A00A5u;
    const Im::WarpSource copy{px.data(), w, h};
    const Im::WarpSquare square = Im::warp_square(Rect{0, 0, short(h), short(w)});
    ASSERT_EQ(square.side, w);
    // Offsets in sixteenths of a pixel: along each axis every step to 2.5
    // pixels either way, the other axis at a few points around the edges' lines.
    std::vector<std::pair<int, int>> offsets;
    for (int k = -40; k <= 40; ++k)
        for (int across : {-24, -1, 0, 8}) {
            offsets.emplace_back(k, across);
            offsets.emplace_back(across, k);
        }
    const struct {
        int left, width;
    } pieces[] = {{0, w}, {3, 9}, {w - 7, 7}};
    InEveryForm([&] {
        for (const auto& [dx, dy] : offsets) {
            const std::vector<Im::WarpFunc> shift{Im::make_warp_func(0, 0.5, 0.5, dx / (16.0 * w), dy / (16.0 * w), 1e300)};
            for (const auto& piece : pieces)
                for (int v = 0; v < h; ++v) {
                    std::vector<uint32_t> row(px.begin() + v * w + piece.left,
                                              px.begin() + v * w + piece.left + piece.width);
                    const std::vector<uint32_t> expected = PointByPointRow(copy, shift, square, v, piece.left, row);
                    Im::image_warp_row(copy, shift, square, v, piece.left, piece.width, row.data());
                    ASSERT_EQ(row, expected) << "offset " << dx << ", " << dy << " sixteenths, row " << v << " from "
                                             << piece.left << ", " << piece.width;
                }
        }
    });
}

} // namespace
} // namespace imaging_test
