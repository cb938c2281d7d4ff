// Zoom Blur's pass: the segment factors, a flat picture left alone, the
// amount of 0 that averages 2 x 2 blocks, the direction of the smear towards
// or away from the centre, a layer's transparent pixels weighing nothing,
// a channel's low byte, and a stop.
#include "imaging_fixture.h"

#include "imaging/zoom_blur.h"

#include <cstdint>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

std::vector<uint32_t> ZoomRun(const std::vector<uint32_t>& pixels, int width, int height,
                              const Im::ZoomBlurSettings& s) {
    std::vector<uint32_t> out(pixels.size());
    const Im::WarpSource source{pixels.data(), width, height};
    EXPECT_TRUE(Im::zoom_blur_rect(source, Rect{0, 0, int16_t(height), int16_t(width)}, s, out.data(), nullptr));
    return out;
}

Im::ZoomBlurSettings ZoomAt(double amount, bool in, int x, int y) {
    Im::ZoomBlurSettings s;
    s.amount = amount;
    s.in = in;
    s.centreX = int64_t(x) << 16;
    s.centreY = int64_t(y) << 16;
    return s;
}

TEST(ZoomBlur, FactorsFollowTheAmountAndTheDirection) {
    const struct {
        double amount;
        bool in;
        int64_t nearFactor, farFactor;
    } cases[] = {
        {0.25, true, 49152, 65536},    // from three quarters of the way to the pixel
        {0.0, true, 65536, 65536},     // no segment at all
        {0.5, false, 65536, 131072},   // out to twice the distance
        {0.95, false, 65536, 655360},  // under a tenth left: ten times
        {1.0, false, 65536, 655360},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.amount);
        int64_t nearFactor = 0, farFactor = 0;
        Im::zoom_blur_factors(k.amount, k.in, nearFactor, farFactor);
        EXPECT_EQ(nearFactor, k.nearFactor);
        EXPECT_EQ(farFactor, k.farFactor);
    }
}

TEST(ZoomBlur, AFlatPictureStaysAsItIs) {
    const std::vector<uint32_t> flat(20 * 12, 0x00A05030u);
    for (const bool in : {true, false})
        for (const double amount : {0.0, 0.4, 1.0})
            EXPECT_EQ(ZoomRun(flat, 20, 12, ZoomAt(amount, in, 3, 9)), flat) << amount << " " << in;
}

TEST(ZoomBlur, AnAmountOfZeroAveragesEachPixelWithItsUpperLeftNeighbours) {
    // Columns left of 4 black, the rest grey 160; each pixel's mask byte its own.
    const int w = 8, h = 4;
    std::vector<uint32_t> step(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            step[size_t(y * w + x)] = (x < 4 ? 0u : 0x00A0A0A0u) | uint32_t(x + y) << 24;
    const std::vector<uint32_t> out = ZoomRun(step, w, h, ZoomAt(0.0, true, 2, 2));
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(out[size_t(y * w + 3)], step[size_t(y * w + 3)]) << "black with black";
        EXPECT_EQ(out[size_t(y * w + 4)], 0x00505050u | uint32_t(4 + y) << 24) << "half of each";
        EXPECT_EQ(out[size_t(y * w + 5)], step[size_t(y * w + 5)]);
    }
}

TEST(ZoomBlur, ZoomingInSmearsOutwardAndZoomingOutSmearsInward) {
    // One bright column at x = 10 on a black row band, the centre at (0, 4).
    const int w = 32, h = 9;
    std::vector<uint32_t> dot(w * h, 0u);
    for (int y = 0; y < h; ++y)
        dot[size_t(y * w + 10)] = 0x00FFFFFFu;
    const std::vector<uint32_t> in = ZoomRun(dot, w, h, ZoomAt(0.5, true, 0, 4));
    const std::vector<uint32_t> out = ZoomRun(dot, w, h, ZoomAt(0.5, false, 0, 4));
    // Towards the centre a pixel reads from half its distance up to itself.
    EXPECT_NE(in[4 * w + 15] & 0xFF, 0u);
    EXPECT_EQ(in[4 * w + 6] & 0xFF, 0u);
    // Away from it a pixel reads from itself out to twice its distance.
    EXPECT_NE(out[4 * w + 6] & 0xFF, 0u);
    EXPECT_EQ(out[4 * w + 15] & 0xFF, 0u);
}

TEST(ZoomBlur, ALayersTransparentPixelsGiveNoColour) {
    // Left half opaque red, right half fully transparent green.
    const int w = 16, h = 6;
    std::vector<uint32_t> layer(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            layer[size_t(y * w + x)] = x < 8 ? 0x00FF0000u : 0xFF00FF00u;
    Im::ZoomBlurSettings s = ZoomAt(0.6, true, 0, 3);
    s.mode = Im::ZoomBlurMode::alpha;
    Im::ZoomBlurSettings away = ZoomAt(0.6, false, 0, 3);
    away.mode = Im::ZoomBlurMode::alpha;
    const std::vector<uint32_t> in = ZoomRun(layer, w, h, s), out = ZoomRun(layer, w, h, away);
    for (const auto* run : {&in, &out})
        for (int i = 0; i < w * h; ++i) {
            const uint32_t v = (*run)[size_t(i)];
            SCOPED_TRACE(testing::Message() << i % w << "," << i / w);
            if ((v >> 24) == 0xFF) continue;
            EXPECT_EQ(v & 0x0000FFFFu, 0u) << "no green from the transparent half";
            EXPECT_GE((v >> 16) & 0xFF, 0xFCu);
        }
    EXPECT_LT(in[size_t(3 * w + 9)] >> 24, 0xFFu) << "the red smears into the transparent half";
    EXPECT_EQ(out[size_t(3 * w + 15)], 0xFF000000u) << "nothing opaque on its segment";
    EXPECT_GT(out[size_t(3 * w + 7)] >> 24, 0u) << "the transparency smears into the red";
    // A layer that keeps opacity reads its mask byte the other way round.
    // Inside, where no sample reaches past the layer, nothing changes.
    std::vector<uint32_t> opaque(w * h, 0xFF123456u);
    s.opacityMask = true;
    const std::vector<uint32_t> kept = ZoomRun(opaque, w, h, s);
    for (int y = 1; y < h; ++y)
        for (int x = 2; x < w; ++x)
            EXPECT_EQ(kept[size_t(y * w + x)], 0xFF123456u) << x << "," << y;
    EXPECT_LT(kept[0] >> 24, 0xFFu) << "the corner reads the transparency past the layer";
}

TEST(ZoomBlur, AChannelBlursItsLowByteOnly) {
    const int w = 8, h = 8;
    std::vector<uint32_t> values(w * h);
    for (int i = 0; i < w * h; ++i)
        values[size_t(i)] = 0xAB00CD00u | uint32_t((i % 3) * 100);
    Im::ZoomBlurSettings s = ZoomAt(0.8, true, 4, 4);
    s.mode = Im::ZoomBlurMode::channel;
    const std::vector<uint32_t> out = ZoomRun(values, w, h, s);
    EXPECT_NE(out, values);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i] & ~0xFFu, values[i] & ~0xFFu) << i;
}

TEST(ZoomBlur, AStopEndsThePassUnfinished) {
    const std::vector<uint32_t> flat(10 * 10, 0x00FF00FFu);
    std::vector<uint32_t> out(flat.size(), 0u);
    const Im::WarpSource source{flat.data(), 10, 10};
    int rowsSeen = 0;
    EXPECT_FALSE(Im::zoom_blur_rect(source, Rect{0, 0, 10, 10}, ZoomAt(0.5, true, 5, 5), out.data(),
                                    [&](int rows) {
                                        rowsSeen = rows;
                                        return rows == 2;
                                    }));
    EXPECT_EQ(rowsSeen, 2);
    EXPECT_EQ(out[5 * 10], 0u) << "row 5 was never written";
    // A rectangle past the picture is refused.
    EXPECT_FALSE(Im::zoom_blur_rect(source, Rect{0, 0, 11, 10}, ZoomAt(0.5, true, 5, 5), out.data(), nullptr));
}

} // namespace
} // namespace imaging_test
