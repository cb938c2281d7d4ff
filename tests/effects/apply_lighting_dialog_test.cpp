// The Apply Lighting dialog's preview: its size for a target (within
// 400 x 300, proportions kept, a side of 0 giving none) and the byte order it
// publishes.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/surface/apply_lighting_dialog.h"
#include "platform/image/image_buffer.h"

namespace apply_lighting_dialog_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;

TEST(ApplyLightingPreview, TheSizeFitsWithin400By300) {
    struct Case {
        int w, h, outW, outH;
    } cases[] = {
        {800, 600, 400, 300}, {1000, 500, 400, 200}, {1000, 1000, 300, 300}, {4000, 3001, 399, 300},
        {399, 299, 399, 299}, {400, 200, 400, 200},  {1000, 800, 375, 300},
        // One row or column comes out as such; a side that rounds to 0 gives nothing.
        {4000, 10, 400, 1},   {10, 3000, 1, 300},   {4000, 3, 0, 0},        {1, 1, 1, 1},
        {0, 100, 0, 0},       {-5, 100, 0, 0},
    };
    for (const Case& k : cases) {
        const auto size = Fx::apply_lighting_preview_size(k.w, k.h);
        EXPECT_EQ(size.x, k.outW) << k.w << "x" << k.h;
        EXPECT_EQ(size.y, k.outH) << k.w << "x" << k.h;
    }
}

TEST(ApplyLightingPreview, PublishedPixelsAreRedGreenBlueOpaqueFromTheLowestByte) {
    Zantiq::Orvella::Platform::ImageBuffer lit;
    lit.makeSolidPicture(2, 1, 0x00112233u);
    lit.pixels[1] = 0x7F0000FFu;
    Fx::publish_lit_preview(lit);
    EXPECT_EQ(lit.pixels[0], 0xFF332211u);
    EXPECT_EQ(lit.pixels[1], 0xFFFF0000u);
}

} // namespace
} // namespace apply_lighting_dialog_test
