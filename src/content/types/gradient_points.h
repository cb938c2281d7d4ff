// The colour points of a control-point gradient (revision 3): a row of up to
// 24 points from 0 to 1, with a segment between neighbours saying how the
// colour passes from one to the next (red, green and blue, or hue turning up
// or down; straight or bent by the points' slopes). Their stored form in a
// gradient's data block, and the one sampler every fill and the gradient
// editor ask for the colour at a place along the gradient.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Content {

// Places along a gradient are 16.16 fractions, 0 the start, kGradientFractionEnd the end.
inline constexpr int32_t kGradientFractionEnd = 0x10000;
inline constexpr int kGradientPointBytes = 16, kGradientSegmentBytes = 8;
inline constexpr int kGradientMostPoints = 24, kGradientLeastPoints = 2;

// Point flag: selected in the editor.
inline constexpr uint16_t kGradientPointSelected = 1;
// Segment flags: selected in the editor; straight (no curve).
inline constexpr uint16_t kGradientSegmentSelected = 1, kGradientSegmentLinear = 2;
// How a segment mixes its two colours.
enum : int16_t { kGradientBlendRgb = 1, kGradientBlendHueUp = 2, kGradientBlendHueDown = 3 };
// The value a new segment's unused field is written with.
inline constexpr int32_t kGradientSegmentSpare = 0x8000;

struct GradientPoint {
    uint16_t flags = 0;
    uint16_t reserved = 0;
    int32_t location = 0; // 16.16
    uint32_t colour = 0;  // 0x00RRGGBB, used as stored
    int32_t slope = 0;    // 16.16 tangent of the colour curve on both sides
};

struct GradientSegment {
    uint16_t flags = 0;
    int16_t blend = kGradientBlendRgb;
    int32_t spare = kGradientSegmentSpare;
};

// A row of points; segment i runs from point i to point i + 1.
struct GradientPointRow {
    std::array<GradientPoint, kGradientMostPoints> points{};
    std::array<GradientSegment, kGradientMostPoints> segments{};
    int16_t count = 0;
};

// The bytes of the stored form of n points: n points, then n - 1 segments.
constexpr std::size_t GradientPointBytes(int n) {
    return std::size_t(n) * (kGradientPointBytes + kGradientSegmentBytes) - kGradientSegmentBytes;
}

// Reads `samples` points and their segments from a data block (little-endian,
// as stored). A count outside 2 .. 24 or a block shorter than the count asks
// for is refused and `row` is left as it was.
bool ReadGradientPoints(const unsigned char* data, std::size_t size, int samples, GradientPointRow& row);
// The stored form of the row's points and segments.
std::vector<unsigned char> WriteGradientPoints(const GradientPointRow& row);

// Where a rising run of samples of a row has reached.
struct GradientPointWalk {
    int segment = 0;
    int32_t last = INT32_MIN;
};

// The colour at fraction u of the row, the colour order not applied: the
// point's colour at or before a point and past the last, else the segment's
// mix by its weight (bent by the slopes unless straight). Weights the slopes
// push outside 0 .. 65535 are held to it; a blend other than the hue turns
// mixes red, green and blue.
uint32_t SampleGradientPoints(const GradientPointRow& row, int32_t u);
// The same colour, quicker for fractions asked in rising order: `walk`
// keeps the segment found for the last fraction, where the search for the
// next one starts; a fraction below the last starts over.
uint32_t SampleGradientPoints(const GradientPointRow& row, int32_t u, GradientPointWalk& walk);

// The fraction a colour order (`GradOrder`) samples for fraction u: 1 there
// and back, 2 twice, 3 reversed, 4 and 5 the reversed forms of 1 and 2 (a
// reversal subtracts from 0xFFFF); any other order keeps u.
int32_t OrderedGradientFraction(int16_t order, int32_t u);

} // namespace Zantiq::Orvella::Content
