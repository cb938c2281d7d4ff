// The saturating and the x86-style truncations of floating values to 32 bits:
// every value, including NaN, infinities and values just past the range's
// ends, gives a defined result.
#include "platform/core/float_to_int.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

struct Conversion {
    double value;
    int32_t saturated;
    int32_t truncated;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(FloatToInt, TruncatesTowardZeroAndHoldsOrMarksValuesOutsideTheRange) {
    const Conversion cases[] = {
        {0.0, 0, 0},
        {1.75, 1, 1},
        {-1.75, -1, -1},
        {2147483646.9, 2147483646, 2147483646},
        {2147483647.0, INT32_MAX, INT32_MAX},
        {2147483647.9, INT32_MAX, INT32_MAX},
        {2147483648.0, INT32_MAX, INT32_MIN},
        {1e12, INT32_MAX, INT32_MIN},
        {-2147483647.9, -2147483647, -2147483647},
        {-2147483648.0, INT32_MIN, INT32_MIN},
        {-2147483648.9, INT32_MIN, INT32_MIN},
        {-2147483649.0, INT32_MIN, INT32_MIN},
        {-1e12, INT32_MIN, INT32_MIN},
        {kInfinity, INT32_MAX, INT32_MIN},
        {-kInfinity, INT32_MIN, INT32_MIN},
        {kNaN, 0, INT32_MIN},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(SaturateToInt32(c.value), c.saturated) << c.value;
        EXPECT_EQ(TruncateToInt32(c.value), c.truncated) << c.value;
    }
}

} // namespace
