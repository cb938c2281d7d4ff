// The finite range each float parameter of a text keeps to. The text layer
// record's reader refuses a value outside its range, and the text's setters
// and handle drags keep within it, so that every text the program makes is
// stored and read again. The ranges are those of the values' integer forms
// (the blur's is its control's): the property bar's controls and the blur
// and compositing kernels take them as 16.16 numbers, the layout takes the
// tracking as 16.16 placement units (36 to the em), and document
// coordinates are 16-bit.
#pragma once

#include <cmath>

namespace Zantiq::Orvella::Text {

struct TextRange {
    float low, high;
    // False for no number.
    bool Holds(float v) const { return v >= low && v <= high; }
    // The nearest value within the range; no number stays no number.
    float Nearest(float v) const { return v < low ? low : v > high ? high : v; }
};

namespace TextRanges {

// Whole 16.16 numbers: the ratio, angle and slant, the leading, the blur
// directions (radians) and the text's centre and shadow offset (document
// pixels).
inline constexpr TextRange kFixed{-32767.0f, 32767.0f};
// A point size's magnitude, from the point-size control's least step to its
// largest value; a text mirrored by a handle drag has a negative size.
inline constexpr TextRange kPointSize{1.0f / 65536.0f, 32767.0f};
// Em fractions: an advance of 36 x 910 placement units stays within 16.16.
inline constexpr TextRange kTracking{-910.0f, 910.0f};
inline constexpr TextRange kOpacity{0.0f, 1.0f};
// Pixels, as far as the property bar's blur control goes. A blurred text is
// drawn through a mask that reaches past the glyphs by the blur's margins in
// every band and tile it is drawn in, so its cost grows with the square of
// the blur: none larger is kept.
inline constexpr TextRange kBlur{0.0f, 100.0f};
// A 16-bit document coordinate or shadow offset: the text's origin and its
// whole-pixel shadow offset are stored in 16 bits, so every value those can
// hold is written and read again.
inline constexpr TextRange kDocument16{-32768.0f, 32767.0f};

// A document coordinate ready for 16 bits, no number as 0.
inline float InDocument(float v) { return std::isnan(v) ? 0.0f : kDocument16.Nearest(v); }

inline bool HoldsPointSize(float size) { return kPointSize.Holds(std::fabs(size)); }
// The nearest size within the range, of the same sign.
inline float NearestPointSize(float size) { return std::copysign(kPointSize.Nearest(std::fabs(size)), size); }

} // namespace TextRanges

} // namespace Zantiq::Orvella::Text
