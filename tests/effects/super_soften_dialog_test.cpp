// The Super Soften dialog's radius: a slider's pixels as 16.16, rounded as
// the dialog does, held to 32 bits.
#include "effects_fixture.h"

#include <limits>

#include "effects/focus/super_soften_effect.h"

namespace effects_test {
namespace {

TEST(SuperSoftenRadius, PixelsBecome16Dot16RoundedHalfUp) {
    const struct {
        float pixels;
        int32_t radius;
    } cases[] = {{3.0f, 196608},
                 {2.5f, 163840},
                 {0.00001f, 1},
                 {0.000007f, 0},
                 {0.0f, 0},
                 {1e9f, std::numeric_limits<int32_t>::max()},
                 {-1e9f, std::numeric_limits<int32_t>::min()},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(Fx::super_soften_radius_of(c.pixels), c.radius) << c.pixels;
}

} // namespace
} // namespace effects_test
