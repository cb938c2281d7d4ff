// The glyphs a font keeps for the text layer: each as the layer's build
// received it at the origin (the records of every contour as they stood when
// the font closed it, in placement units without the char point, and how each
// record's controls follow the char point) with the font's metrics, per size
// and character, so that a glyph laid out anywhere is built from them instead
// of being traced through the font again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "shapekernel/float_shape_point.h"

namespace Zantiq::Orvella::ShapeKernel {

struct DTGlyphTrace {
    // How a record's controls follow its anchor's place: lying on it, mapped
    // from the font as the anchor is, or the thirds of a straight segment to
    // the next record's anchor.
    enum Controls : uint8_t { kOnAnchor, kMapped, kStraight };
    struct Contour {
        uint32_t first = 0; // into records
        uint32_t count = 0;
    };
    // False where the build met a failure; such a glyph is always traced.
    bool replayable = false;
    // The metrics the font reported, in points.
    float offset = 0.0f;
    float advance_width = 0.0f;
    float advance_height = 0.0f;
    std::vector<TShapePoint> records;
    std::vector<uint8_t> controls; // one Controls for each record
    std::vector<Contour> contours;
};

class DTGlyphTraces {
public:
    // Traces kept before every kept one is let go.
    static constexpr size_t kLimit = 4096;

    // The trace of code at the font size, null when none is kept.
    const DTGlyphTrace* Find(float size, uint16_t code) const;
    // Keeps the trace (letting go of every kept one first when the limit is
    // reached) and answers it; null when the limit keeps none.
    const DTGlyphTrace* Keep(float size, uint16_t code, DTGlyphTrace&& trace);
    void Clear() { kept_.clear(); }
    // 0 keeps none: every glyph is traced through the font.
    void SetLimit(size_t limit) { limit_ = limit, kept_.clear(); }
    bool KeepsNone() const { return limit_ == 0; }
    size_t Count() const { return kept_.size(); }

private:
    static uint64_t Key(float size, uint16_t code);
    std::unordered_map<uint64_t, DTGlyphTrace> kept_;
    size_t limit_ = kLimit;
};

} // namespace Zantiq::Orvella::ShapeKernel
