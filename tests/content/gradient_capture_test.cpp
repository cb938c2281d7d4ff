// Gradients made from pictures: which edge of a rectangle a capture reads,
// the names it takes and the gradient it fills.
#include "content/types/gradient_capture.h"
#include "content/types/gradient_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

TEST(GradientCapture, TheLongerEdgeGivesTheSamples) {
    struct Case {
        int width, height, samples;
        bool topRow;
    };
    const Case cases[] = {
        {200, 50, 200, true},   // wider: the top row
        {50, 200, 200, false},  // higher: the left column
        {64, 64, 64, false},    // square: the left column
        {1, 1, 1, false},
        {2, 1, 2, true},
        {0, 10, 0, false},      // nothing to read
        {10, -1, 0, false},
    };
    for (const Case& c : cases) {
        const GradientCaptureLine line = GradientCaptureLineOf(c.width, c.height);
        EXPECT_EQ(line.samples, c.samples) << c.width << " x " << c.height;
        EXPECT_EQ(line.topRow, c.topRow) << c.width << " x " << c.height;
    }
}

TEST(GradientCapture, NamesOfOneToThirtyOneCharactersAreTaken) {
    EXPECT_EQ(CheckGradientName(L""), GradientNameCheck::empty);
    EXPECT_EQ(CheckGradientName(L"a"), GradientNameCheck::accepted);
    EXPECT_EQ(CheckGradientName(std::wstring(31, L'g')), GradientNameCheck::accepted);
    EXPECT_EQ(CheckGradientName(std::wstring(32, L'g')), GradientNameCheck::tooLong);
    // Characters, not bytes: 31 accented letters are still a name.
    EXPECT_EQ(CheckGradientName(std::wstring(31, L'\u00e9')), GradientNameCheck::accepted);
}

TEST(GradientCapture, ACapturedGradientHoldsThePixelsAsRead) {
    Gradient g(L"Sunset");
    const std::vector<uint32_t> samples{0xFF102030u, 0x00405060u, 0x80FFFFFFu};
    ASSERT_TRUE(FillCapturedGradient(g, samples, {2, 4, 102944, -65536}));
    EXPECT_EQ(g.Revision, kGradientCaptured);
    EXPECT_EQ(g.Samples, 3);
    EXPECT_EQ(g.Type, 2);
    EXPECT_EQ(g.GradOrder, 4);
    EXPECT_EQ(g.Angle, 102944);
    EXPECT_EQ(g.Spirality, -65536);
    unsigned long size = 0;
    const unsigned char* data = g.GetData(size);
    ASSERT_EQ(size, 12u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, samples.data(), 12), 0) << "the mask bytes are kept";
    EXPECT_EQ(g.ColourSamples(), samples);
    EXPECT_TRUE(g.DataComplete());

    // No samples, or more than the 16-bit count holds: nothing changes.
    Gradient untouched(L"Plain");
    EXPECT_FALSE(FillCapturedGradient(untouched, {}, {}));
    EXPECT_FALSE(FillCapturedGradient(untouched, std::vector<uint32_t>(32768, 1u), {}));
    EXPECT_EQ(untouched.Samples, -1);
    EXPECT_EQ(untouched.Revision, kGradientSampled);
    EXPECT_FALSE(untouched.HasData());
    EXPECT_TRUE(FillCapturedGradient(untouched, std::vector<uint32_t>(32767, 1u), {}));
    EXPECT_EQ(untouched.Samples, 32767);
}

} // namespace
