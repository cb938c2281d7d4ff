// Camera Motion Blur's pass and path: the sharp point by bias, the stored
// bytes and their limit of 500 points, a one-point path that averages 2 x 2
// blocks, a straight path that smears one way, transparency past the layer,
// and a stop.
#include "imaging_fixture.h"

#include "imaging/camera_motion_blur.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

std::vector<uint32_t> CameraRun(const std::vector<uint32_t>& pixels, int width, int height,
                                const std::vector<Im::CameraPoint>& path, double bias, bool transparent = false) {
    std::vector<uint32_t> out(pixels.size());
    const Im::WarpSource source{pixels.data(), width, height};
    EXPECT_TRUE(Im::camera_blur_rect(source, Rect{0, 0, int16_t(height), int16_t(width)}, path, bias, transparent,
                                     false, out.data(), nullptr));
    return out;
}

TEST(CameraPath, TheBiasPicksTheSharpPoint) {
    const struct {
        size_t points;
        double bias;
        int index;
    } cases[] = {{1, 0.7, 0}, {21, 0.0, 0}, {21, 1.0, 20}, {21, 0.5, 10}, {4, 0.5, 2}, {4, 0.49, 1}, {0, 0.5, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(Im::camera_reference_index(k.points, k.bias), k.index) << k.points << " " << k.bias;
}

TEST(CameraPath, StoredBytesAreBigEndianAndHoldAtMost500Points) {
    const std::vector<Im::CameraPoint> path{{0x00010002, -1}, {0x7FFFFFFF, 0x12345678}};
    const std::string bytes = Im::camera_path_bytes(path);
    EXPECT_EQ(bytes, std::string("\x00\x01\x00\x02\xFF\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x12\x34\x56\x78", 16));
    EXPECT_EQ(Im::camera_path_from_bytes(bytes), path);
    // A part point is ignored; past 500 points the rest is ignored.
    EXPECT_EQ(Im::camera_path_from_bytes(bytes + "\x01\x02\x03"), path);
    EXPECT_EQ(Im::camera_path_from_bytes(std::string(4001, '\x01')).size(), 500u);
    EXPECT_TRUE(Im::camera_path_from_bytes(std::string(7, '\x01')).empty());
    const std::vector<Im::CameraPoint> line = Im::straight_camera_path(20 << 16, 0, 21);
    ASSERT_EQ(line.size(), 21u);
    EXPECT_EQ(line.front(), (Im::CameraPoint{0, 0}));
    EXPECT_EQ(line[5], (Im::CameraPoint{5 << 16, 0}));
    EXPECT_EQ(line.back(), (Im::CameraPoint{20 << 16, 0}));
}

TEST(CameraMotionBlur, OnePointAveragesEachPixelWithItsUpperLeftNeighbours) {
    const int w = 8, h = 3;
    std::vector<uint32_t> step(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            step[size_t(y * w + x)] = (x < 4 ? 0u : 0x00A0A0A0u) | 0x33000000u;
    for (const auto& path : {std::vector<Im::CameraPoint>{}, std::vector<Im::CameraPoint>{{0, 0}}}) {
        const std::vector<uint32_t> out = CameraRun(step, w, h, path, 0.5);
        EXPECT_EQ(out[size_t(w + 3)], 0x33000000u);
        EXPECT_EQ(out[size_t(w + 4)], 0x33505050u);
        EXPECT_EQ(out[size_t(w + 5)], 0x33A0A0A0u);
    }
}

TEST(CameraMotionBlur, AStraightPathSmearsTheContentAlongIt) {
    // One bright column at x = 10; the path 6 pixels to the right, sharp at its start.
    const int w = 30, h = 3;
    std::vector<uint32_t> dot(w * h, 0u);
    for (int y = 0; y < h; ++y)
        dot[size_t(y * w + 10)] = 0x00FFFFFFu;
    const std::vector<Im::CameraPoint> path = Im::straight_camera_path(6 << 16, 0, 7);
    const std::vector<uint32_t> out = CameraRun(dot, w, h, path, 0.0);
    // Each pixel averages the picture from 0 to 6 pixels to its left.
    EXPECT_NE(out[size_t(w + 14)] & 0xFF, 0u);
    EXPECT_EQ(out[size_t(w + 8)] & 0xFF, 0u);
    EXPECT_EQ(out[size_t(w + 18)] & 0xFF, 0u);
    // Sharp at the end instead, the smear runs the other way.
    const std::vector<uint32_t> back = CameraRun(dot, w, h, path, 1.0);
    EXPECT_NE(back[size_t(w + 7)] & 0xFF, 0u);
    EXPECT_EQ(back[size_t(w + 13)] & 0xFF, 0u);
}

TEST(CameraMotionBlur, PastALayerSamplesAreTransparent) {
    const int w = 10, h = 4;
    const std::vector<uint32_t> opaque(w * h, 0x00405060u);
    const std::vector<Im::CameraPoint> path = Im::straight_camera_path(4 << 16, 0, 5);
    const std::vector<uint32_t> plain = CameraRun(opaque, w, h, path, 0.0);
    EXPECT_EQ(plain, opaque) << "a canvas repeats its edge";
    const std::vector<uint32_t> layer = CameraRun(opaque, w, h, path, 0.0, true);
    EXPECT_EQ(layer[size_t(w + 8)], 0x00405060u);
    EXPECT_GT(layer[size_t(w + 1)] >> 24, 0x40u) << "the left edge reads from past the layer";
    for (const int shift : {0, 8, 16})
        EXPECT_NEAR(int((layer[size_t(w + 1)] >> shift) & 0xFF), int((0x00405060u >> shift) & 0xFF), 1)
            << "the colour is the layer's own";
}

TEST(CameraMotionBlur, AStopEndsThePass) {
    const std::vector<uint32_t> flat(6 * 6, 0x00FF00FFu);
    std::vector<uint32_t> out(flat.size());
    const Im::WarpSource source{flat.data(), 6, 6};
    EXPECT_FALSE(Im::camera_blur_rect(source, Rect{0, 0, 6, 6}, {}, 0.5, false, false, out.data(),
                                      [](int rows) { return rows == 3; }));
    EXPECT_FALSE(Im::camera_blur_rect(source, Rect{0, 0, 6, 7}, {}, 0.5, false, false, out.data(), nullptr));
}

} // namespace
} // namespace imaging_test
