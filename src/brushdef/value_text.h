// The real-number reader that the brush value texts share, and the speckle
// count a dynamic stamp brush's feature size gives.
#pragma once

namespace Zantiq::Orvella::BrushDef {

enum class RealParse { kOk, kMalformed, kOutOfRange };

// An optional leading "-", digits with an optional "." among them, and an
// optional exponent "e" or "E" with an optional "-" and digits (at most 35).
// `value` changes only when the whole text is a number that fits a float.
RealParse parse_real(const char* text, float& value);

// The speckle count of a dynamic stamp brush's feature size: ((100 - size) /
// 99) squared; size 1 gives 1, 100 gives 0.
float speckle_count_from_feature_size(float size);

} // namespace Zantiq::Orvella::BrushDef
