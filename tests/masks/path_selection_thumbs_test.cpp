// The pictures and bounds of stored path selections.
#include "masks/path_selection_thumbs.h"

#include <string>
#include <vector>

#include "frisket_fixture.h"
#include "masks/frisket_pack.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;
using masks_test::outline;
using masks_test::square;
using masks_test::with_holes;
using Zantiq::Orvella::Platform::ImageBuffer;

// Packs the friskets into one stored byte block. The queue is freed before returning, so callers
// hand over freshly made friskets and must not touch them afterwards; only the bytes live on.
std::vector<uint8_t> thumb_packed(std::initializer_list<frisket*> list) {
    Utility::queue q;
    initqueue(&q);
    for (frisket* f : list) append_frisket(&q, f);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(pack_frisket_queue(&q, 0, false, bytes, error)) << error;
    free_frisket_queue(&q);
    return bytes;
}

bool thumb_inked(const ImageBuffer& image, int x, int y) { return image.getSinglePixel(x, y) == Masks::kThumbInk; }

// The inked columns of a row as [first, last], or {-1, -1} for none.
std::pair<int, int> thumb_span(const ImageBuffer& image, int y) {
    // Gaps between the two ends go unnoticed: a result of {0, 127} says that both outer columns
    // are inked, not that the row is solid.
    int first = -1, last = -1;
    for (int x = 0; x < Masks::kThumbSize; ++x)
        if (thumb_inked(image, x, y)) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

class PathSelectionThumbsTest : public masks_test::PathsTest {};

TEST_F(PathSelectionThumbsTest, AWideRectangleFillsTheFrameAcrossAndIsCentredDown) {
    // The outline is 100 by 50. Fitted to 128 across it becomes 64 high, which leaves 32 rows
    // above and below, so the rows around 32 and 96 are the ones to probe.
    const auto bytes = thumb_packed({outline({{10, 20}, {110, 20}, {110, 70}, {10, 70}})});
    ImageBuffer image;
    ASSERT_TRUE(Masks::render_frisket_bw(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 128u);
    EXPECT_EQ(thumb_span(image, 32), std::pair(-1, -1)) << "the top edge lies a hair below row 32";
    EXPECT_EQ(thumb_span(image, 33), std::pair(0, 127));
    EXPECT_EQ(thumb_span(image, 95), std::pair(0, 127));
    EXPECT_EQ(thumb_span(image, 96), std::pair(-1, -1)) << "the truncations leave row 96 empty";

    // A tall one is centred across instead.
    const auto tall = thumb_packed({outline({{0, 0}, {20, 0}, {20, 80}, {0, 80}})});
    // 20 by 80 becomes 32 by 128, so the left edge falls at (128 - 32) / 2 = 48 and the right one
    // at 80.
    ASSERT_TRUE(Masks::render_frisket_bw(tall.data(), tall.size(), image));
    EXPECT_EQ(thumb_span(image, 64), std::pair(48, 80)) << "both ends are drawn";
}

TEST_F(PathSelectionThumbsTest, HolesStayBlankAndCrowdedRowsStopAtFiftyCrossings) {
    // The hole runs from 25 to 75 of 100, which is 32 to 96 in the thumbnail. Columns 10, 64 and
    // 110 thus fall left of it, in it and right of it.
    const auto bytes = thumb_packed({with_holes(square(0, 0, 100), {square(25, 25, 50)})});
    ImageBuffer image;
    ASSERT_TRUE(Masks::render_frisket_bw(bytes.data(), bytes.size(), image));
    EXPECT_TRUE(thumb_inked(image, 10, 64));
    EXPECT_FALSE(thumb_inked(image, 64, 64)) << "inside the hole";
    EXPECT_TRUE(thumb_inked(image, 110, 64));

    // A comb of 30 teeth: 60 crossings on the rows through the teeth, of
    // which the first 50 found are drawn.
    std::vector<std::pair<double, double>> comb;
    // Each tooth is 5 wide with a gap of 5 after it, and rises from y = 100 to 0. The three points
    // added after the loop close the teeth into one outline along a bar from y = 100 to 110.
    for (int i = 0; i < 30; ++i) {
        comb.push_back({i * 10.0, 100});
        comb.push_back({i * 10.0, 0});
        comb.push_back({i * 10.0 + 5, 0});
        comb.push_back({i * 10.0 + 5, 100});
    }
    comb.push_back({300, 100});
    comb.push_back({300, 110});
    comb.push_back({0, 110});
    frisket* teeth = new frisket;
    teeth->point_count = int16_t(comb.size());
    // Room for one point more than point_count, at 8 bytes each. The loop below runs to i == size,
    // where the modulo writes the first point again as the closing one.
    teeth->points = NewHandle(Size((comb.size() + 1) * 8));
    for (size_t i = 0; i <= comb.size(); ++i)
        teeth->point_array()[i] = {fx(comb[i % comb.size()].first), fx(comb[i % comb.size()].second)};
    // Has to follow the filling of the points, from which the bounds are taken.
    frisket_bounds(teeth);
    const auto crowded = thumb_packed({teeth});
    ASSERT_TRUE(Masks::render_frisket_bw(crowded.data(), crowded.size(), image));
    int spans = 0;
    // Counts the changes from blank to ink along row 60, which cuts through the teeth. Two
    // crossings make one span, so the limit of 50 gives 25 of the 30 teeth.
    for (int x = 0, was = 0; x < 128; ++x) {
        const int now = thumb_inked(image, x, 60);
        spans += now && !was;
        was = now;
    }
    EXPECT_EQ(spans, 25);
}

TEST_F(PathSelectionThumbsTest, OutlinesWithoutWidthOrHeightAndUnreadableBytes) {
    ImageBuffer image;
    // Three points on one line, first level and then upright, so the bounds have no extent in one
    // direction. Rendering still succeeds, and the middle row stays blank.
    for (auto bytes : {thumb_packed({outline({{5, 5}, {50, 5}, {90, 5}})}), thumb_packed({outline({{7, 0}, {7, 40}, {7, 90}})})}) {
        ASSERT_TRUE(Masks::render_frisket_bw(bytes.data(), bytes.size(), image));
        EXPECT_EQ(thumb_span(image, 64), std::pair(-1, -1));
    }
    const std::vector<uint8_t> junk = {'T', 'K', 'S', 'F', 200, 0, 0, 0, 1, 2};
    EXPECT_FALSE(Masks::render_frisket_bw(junk.data(), junk.size(), image));
    EXPECT_EQ(image.width, 128u) << "the picture is blank, not missing";
}

TEST_F(PathSelectionThumbsTest, BoundsOfStoredBytesAndOfBarePointArrays) {
    // The result is the union over both selections as left, top, right, bottom. The first spans -3
    // to 7 and 4 to 14, the second 20 to 25 both ways, which gives -3, 4, 25, 25.
    const auto bytes = thumb_packed({square(-3, 4, 10), with_holes(square(20, 20, 5), {square(21, 21, 1)})});
    int b[4];
    ASSERT_TRUE(Masks::frisket_handle_bounds(bytes.data(), (unsigned long)bytes.size(), b));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{fx(-3), fx(4), fx(25), fx(25)}));

    // Three x, y pairs with nothing in front of them: (3, -1), (-2, 8) and (1, 1). The smallest
    // and largest of each coordinate give -2, -1, 3, 8.
    const int32_t bare[6] = {fx(3), fx(-1), fx(-2), fx(8), fx(1), fx(1)};
    ASSERT_TRUE(Masks::frisket_handle_bounds(reinterpret_cast<const unsigned char*>(bare), sizeof bare, b));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{fx(-2), fx(-1), fx(3), fx(8)}));
    // Eight bytes hold exactly one point, so the box shrinks to that point.
    ASSERT_TRUE(Masks::frisket_handle_bounds(reinterpret_cast<const unsigned char*>(bare), 8, b));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{fx(3), fx(-1), fx(3), fx(-1)}));
    // One byte short of a point: the call fails and leaves an inside-out box, its minimum at the
    // top of the range and its maximum at the bottom. The return value must be checked before the
    // bounds are used.
    EXPECT_FALSE(Masks::frisket_handle_bounds(reinterpret_cast<const unsigned char*>(bare), 7, b));
    EXPECT_EQ(b[0], 2147483647);
    EXPECT_EQ(b[2], -2147483647);
}

} // namespace
