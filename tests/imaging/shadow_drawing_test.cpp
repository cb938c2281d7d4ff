// Shadow and emphasis drawing: the fall-off table and band weights (also a
// band wider than the table), the rectangles a drop shadow and an emphasis
// touch, the pixel rules of shadow and highlight, clipping to the clip
// rectangle and to the block, and the parts of each drawing.
#include "imaging_fixture.h"

#include "imaging/shadow_drawing.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// A block of width x height pixels (header then rows) and its handle.
class Block {
public:
    Block(int width, int height, uint32_t fill) : mWidth(width), mHeight(height) {
        mStorage.assign(2 + size_t(width) * size_t(height) + 16, 0xDEADBEEFu); // guard words after
        mHeader = reinterpret_cast<Im::ShadowBlockHeader*>(mStorage.data());
        *mHeader = Im::ShadowBlockHeader{0, 0, int16_t(height), int16_t(width)};
        for (int i = 0; i < width * height; ++i) Im::shadow_block_pixels(mHeader)[i] = fill;
    }
    Im::ShadowBlock handle() { return &mHeader; }
    uint32_t at(int x, int y) const { return Im::shadow_block_pixels(mHeader)[size_t(y) * size_t(mWidth) + size_t(x)]; }
    bool guardsIntact() const {
        for (size_t i = 2 + size_t(mWidth) * size_t(mHeight); i < mStorage.size(); ++i)
            if (mStorage[i] != 0xDEADBEEFu) return false;
        return true;
    }
    Rect whole() const { return Rect{0, 0, int16_t(mHeight), int16_t(mWidth)}; }

private:
    int mWidth, mHeight;
    std::vector<uint32_t> mStorage;
    Im::ShadowBlockHeader* mHeader = nullptr;
};

uint32_t Shaded(uint32_t p, int k, int32_t intensity, bool light) {
    const int v = 4096 - int((int64_t(intensity) * k + 32768) >> 16);
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        const int c = int((p >> s) & 0xFF);
        out |= uint32_t(light ? 255 - (((255 - c) * v) >> 12) : (c * v) >> 12) << s;
    }
    return out;
}

constexpr uint32_t kGrey = 0xFF806040u;

TEST(ShadowDrawing, TheFallOffTableAndBandWeights) {
    const struct {
        int i, weight;
    } table[] = {{0, 4096}, {128, 3456}, {256, 2048}, {384, 640}, {511, 0}};
    for (const auto& k : table) EXPECT_EQ(Im::shadow_falloff(k.i), k.weight) << k.i;
    const struct {
        int width, d, weight;
    } bands[] = {
        {1, 0, 2048},          // the middle of the table
        {2, 0, 3456}, {2, 1, 640}, {4, 0, Im::shadow_falloff(64)}, {4, 3, Im::shadow_falloff(448)},
        // Wider than the table: the far end would read one past its last entry.
        {1000, 999, 0}, {4000, 3999, 0}, {0, 0, 0},
    };
    for (const auto& k : bands) EXPECT_EQ(Im::shadow_band_weight(k.width, k.d), k.weight) << k.width << " " << k.d;
}

TEST(ShadowDrawing, TheRectanglesADropShadowAndAnEmphasisTouch) {
    Rect out{};
    Im::get_outside_shadow_rect(Rect{10, 20, 30, 40}, 3, -2, 5, &out);
    EXPECT_EQ(out.top, 6);
    EXPECT_EQ(out.left, 21);
    EXPECT_EQ(out.bottom, 30);
    EXPECT_EQ(out.right, 45);
    Im::get_outside_emphasis_rect(Rect{10, 20, 30, 40}, 3, -2, 5, &out);
    EXPECT_EQ(out.top, 6);
    EXPECT_EQ(out.left, 15);
    EXPECT_EQ(out.bottom, 34);
    EXPECT_EQ(out.right, 45);
}

TEST(ShadowDrawing, TopAndLeftShadowsFadeAcrossTheirRectangle) {
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "left");
        Block b(20, 20, kGrey);
        const Rect r{4, 4, 12, 12};
        if (top) Im::render_top_shadow(r, 65536, b.handle(), b.whole());
        else Im::render_left_shadow(r, 65536, b.handle(), b.whole());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
                const int k = Im::shadow_band_weight(8, (top ? y : x) - 4);
                EXPECT_EQ(b.at(x, y), inside ? Shaded(kGrey, k, 65536, false) : kGrey) << x << "," << y;
            }
        EXPECT_EQ(b.at(top ? 7 : 4, top ? 4 : 7) >> 24, 0u) << "a changed pixel's mask byte cleared";
    }
}

TEST(ShadowDrawing, IntensityEndsAndClipping) {
    // Intensity 0 keeps the colours and clears the mask bytes it touches.
    Block none(16, 16, kGrey);
    Im::render_top_shadow(Rect{2, 2, 6, 6}, 0, none.handle(), none.whole());
    EXPECT_EQ(none.at(3, 3), kGrey & 0xFFFFFFu);
    EXPECT_EQ(none.at(7, 3), kGrey);
    // Full intensity at full weight: black, or white for a highlight.
    for (const bool light : {false, true}) {
        Block b(40, 40, kGrey);
        Im::render_outside_shadow(Rect{10, 10, 30, 30}, 0, 0, 4, 65536, b.handle(), b.whole(), light);
        EXPECT_EQ(b.at(20, 20), light ? 0x00FFFFFFu : 0u);
        EXPECT_EQ(b.at(5, 5), kGrey);
    }
    // A rectangle wholly outside the clip changes nothing.
    Block out(16, 16, kGrey);
    Im::render_top_shadow(Rect{20, 20, 30, 30}, 65536, out.handle(), out.whole());
    Im::render_outside_shadow(Rect{-30, -30, -20, -20}, 0, 0, 4, 65536, out.handle(), out.whole(), false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(out.at(x, y), kGrey);
    // The clip places the block: its pixel (0, 0) lies at (100, 200).
    Block placed(16, 16, kGrey);
    Im::render_top_shadow(Rect{104, 204, 108, 208}, 65536, placed.handle(), Rect{100, 200, 116, 216});
    EXPECT_EQ(placed.at(4, 4), Shaded(kGrey, Im::shadow_band_weight(4, 0), 65536, false));
    EXPECT_EQ(placed.at(3, 4), kGrey);
    // A clip larger than the block changes only the block.
    Block small(8, 8, kGrey);
    Im::render_outside_shadow(Rect{-4, -4, 40, 40}, 0, 0, 6, 40000, small.handle(), Rect{0, 0, 64, 64}, false);
    Im::render_inside_shadow(Rect{0, 0, 64, 64}, 10, 40000, small.handle(), Rect{0, 0, 64, 64}, false);
    EXPECT_TRUE(small.guardsIntact());
}

TEST(ShadowDrawing, ADropShadowHasSoftCornersEdgesAndAFullInterior) {
    Block b(60, 60, kGrey);
    const int32_t intensity = 50000;
    // Moved by (3, 2) and grown by 3: S = rows 9 to 45, columns 10 to 46; bands 6 deep.
    Im::render_outside_shadow(Rect{10, 10, 40, 40}, 3, 2, 6, intensity, b.handle(), b.whole(), false);
    const auto band = [](int d) { return Im::shadow_band_weight(6, d); };
    const struct {
        int x, y, k;
    } cases[] = {
        {30, 9, band(5)},                    // the top edge's outer row
        {30, 14, band(0)},                   // its inner row
        {10, 30, band(5)},                   // the left edge's outer column
        {45, 30, band(5)},                   // the right edge's outer column
        {30, 44, band(5)},                   // the bottom edge's outer row
        {10, 9, (band(5) * band(5)) >> 12},  // the top-left corner's outer pixel
        {15, 14, (band(0) * band(0)) >> 12}, // its inner pixel
        {45, 44, (band(5) * band(5)) >> 12},
        {43, 12, (band(2) * band(3)) >> 12}, // the top-right corner
    };
    for (const auto& k : cases) EXPECT_EQ(b.at(k.x, k.y), Shaded(kGrey, k.k, intensity, false)) << k.x << "," << k.y;
    uint32_t inner = 0;
    for (int s = 0; s <= 16; s += 8) inner |= uint32_t(((kGrey >> s & 0xFF) * (65536 - intensity)) >> 16) << s;
    EXPECT_EQ(b.at(30, 30), inner);
    EXPECT_EQ(b.at(9, 30), kGrey) << "outside S";
    EXPECT_EQ(b.at(30, 45), kGrey);

    // A blur as wide as the rectangle leaves no interior; a blur of 0 only
    // the interior, which is the moved rectangle itself.
    // S = 14 to 36 each way with corners 12 wide: they overlap, and the
    // middle pixel takes all four, in order, and no interior.
    Block wide(60, 60, kGrey);
    Im::render_outside_shadow(Rect{20, 20, 30, 30}, 0, 0, 12, 30000, wide.handle(), wide.whole(), false);
    const int b0 = Im::shadow_band_weight(12, 0), b1 = Im::shadow_band_weight(12, 1);
    uint32_t corners = kGrey;
    for (const int k : {(b0 * b0) >> 12, (b0 * b1) >> 12, (b1 * b0) >> 12, (b1 * b1) >> 12})
        corners = Shaded(corners, k, 30000, false);
    EXPECT_EQ(wide.at(25, 25), corners);
    Block sharp(60, 60, kGrey);
    Im::render_outside_shadow(Rect{20, 20, 30, 30}, 1, 1, 0, 65536, sharp.handle(), sharp.whole(), false);
    EXPECT_EQ(sharp.at(21, 21), 0u);
    EXPECT_EQ(sharp.at(30, 30), 0u);
    EXPECT_EQ(sharp.at(20, 25), kGrey);
    EXPECT_EQ(sharp.at(31, 25), kGrey);
}

TEST(ShadowDrawing, AnEmphasisLightsOneSideAndShadesTheOtherAndAnInsideShadowMeetsInItsCorner) {
    Block b(60, 60, kGrey);
    Im::render_outside_emphasis(Rect{20, 20, 40, 40}, -6, -6, 4, 65536, b.handle(), b.whole());
    EXPECT_EQ(b.at(18, 18), 0x00FFFFFFu) << "lit where only the highlight falls";
    EXPECT_EQ(b.at(42, 42), 0u) << "dark where only the shadow falls";
    EXPECT_EQ(b.at(30, 30), 0u) << "the shadow drawn last";

    Block in(30, 30, kGrey);
    Im::render_inside_shadow(Rect{5, 5, 25, 25}, 4, 65536, in.handle(), in.whole(), false);
    const int k0 = Im::shadow_band_weight(4, 0), k3 = Im::shadow_band_weight(4, 3);
    EXPECT_EQ(in.at(15, 5), Shaded(kGrey, k0, 65536, false));
    EXPECT_EQ(in.at(5, 15), Shaded(kGrey, k0, 65536, false));
    EXPECT_EQ(in.at(8, 8), Shaded(Shaded(kGrey, k3, 65536, false), k3, 65536, false)) << "changed twice";
    EXPECT_EQ(in.at(15, 15), kGrey);
    EXPECT_EQ(in.at(15, 9), kGrey);
}

} // namespace
} // namespace imaging_test
