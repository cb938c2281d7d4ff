// Fetching spans of the clone source for fills, effects and plug-ins: the
// source pixels for a run of destination pixels, mapped through the current
// clone offset or transform, wrapped when the source tiles as a pattern, and
// with an outside value (or nothing) beyond an untiled source's edges.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
struct brush_engine;
}

namespace Zantiq::Orvella::Masks {

// What the fetch reads of the brush engine's clone state. `method`: 0 and 1
// offset cloning, 2 and 3 affine, 4 perspective (clone mode 8) or bilinear;
// `fill_picture`: whose background fill value a transformed span starts
// from (0xFFFFFFFF without one); `engine`: whose clone mapping maps the
// spans onto the source (none: offset spans are read unmapped, transformed
// ones keep the fill).
struct clone_span_state {
    Picture::picture* source = nullptr;
    int16_t method = 0;
    Picture::picture* fill_picture = nullptr;
    uint8_t clone_mode = 0;
    const Brush::brush_engine* engine = nullptr;
};

// The clone state of `engine`: the brush host's clone source, the engine's
// clone type as the method (types 0 and 1 offset, 2 to 6 affine, 7
// bilinear, 8 perspective), and the engine mapping the spans.
clone_span_state engine_clone_span_state(const Brush::brush_engine& engine);

// The clone state the fetch works from. The default knows no engine: the
// brush host's clone source, read unmapped.
class ICloneSpanSource {
public:
    virtual ~ICloneSpanSource() = default;
    virtual clone_span_state state();
};
using CloneSpanSource = Registered<ICloneSpanSource>;

// The clone state of the engine it was made over (the program's: the engine
// its current brush paints with).
class EngineCloneSpans : public ICloneSpanSource {
public:
    explicit EngineCloneSpans(const Brush::brush_engine& engine) : mEngine(engine) {}
    clone_span_state state() override { return engine_clone_span_state(mEngine); }

private:
    const Brush::brush_engine& mEngine;
};

// `count` pixels for the destination span at row v, column h, mapped onto
// the source; beyond an untiled source's edges the source's background fill
// value when it is a canvas, else 0xFFFFFFFF.
void clone_get(short v, short h, short count, uint32_t* dst);
// The same with 0 beyond the edges.
void clone_get_lum(short v, short h, short count, uint32_t* dst);
// The span at source position (v, h) unmapped, a canvas read with its
// visible layers; pixels beyond an untiled source's edges are left as they
// were.
void clone_get_composited(short v, short h, short count, uint32_t* dst);
// The source whose composited spans are its own pixels as they lie, read
// unmapped (a picture that is not a pattern and, when a canvas, holds no
// layers, with offset cloning): a caller may then read its pixel database in
// place over its width and height, where clone_get_composited leaves the rest
// alone. Null when the spans are composited, wrapped or transformed.
Picture::picture* clone_composited_plain_source();

} // namespace Zantiq::Orvella::Masks
