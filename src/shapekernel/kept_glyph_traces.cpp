// The text layer's kept glyph traces of a font, by size and character.
#include "shapekernel/kept_glyph_traces.h"

#include <bit>
#include <utility>

namespace Zantiq::Orvella::ShapeKernel {

uint64_t DTGlyphTraces::Key(float size, uint16_t code) {
    // The size bit for bit: a font at another size traces other points.
    return (uint64_t(std::bit_cast<uint32_t>(size)) << 16) | code;
}

const DTGlyphTrace* DTGlyphTraces::Find(float size, uint16_t code) const {
    const auto at = kept_.find(Key(size, code));
    return at == kept_.end() ? nullptr : &at->second;
}

const DTGlyphTrace* DTGlyphTraces::Keep(float size, uint16_t code, DTGlyphTrace&& trace) {
    if (limit_ == 0) return nullptr;
    if (kept_.size() >= limit_) kept_.clear();
    DTGlyphTrace& kept = kept_[Key(size, code)];
    kept = std::move(trace);
    return &kept;
}

} // namespace Zantiq::Orvella::ShapeKernel
