// What the bristle family draws with: the one-pixel anti-aliased line and
// the liquid-ink layer, reached through registered interfaces so the tools do
// not depend on how those are built. Without a line the bristles move without
// painting; without the liquid-ink layer the liquid-ink types stay unpainted.
// `use_reference_bristle_line` registers a plain line drawer that writes
// straight into the target picture's tiles.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "brush/engine/brush_forward.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_tracking.h"
#include "brushdef/brush_definition.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

struct TVectorizationState;

// The line the bristles draw with.
class IBristleLines {
public:
    virtual ~IBristleLines() = default;
    // A line rasteriser bound to a picture, clipped to `bounds`, for a
    // stroke of `brush`, whose state its pixels mix with, and whose
    // `binding` holds the watercolour line procedure (null: none, and the
    // bristles move without painting).
    virtual void* new_line(const Zantiq::Orvella::Brush::ActiveBrush& /*brush*/,
                           Zantiq::Orvella::Picture::picture* /*target*/,
                           Zantiq::Orvella::Picture::canvas* /*target_canvas*/,
                           mask_entry* /*mask*/, const Zantiq::Orvella::Utility::CRect& /*bounds*/,
                           Zantiq::Orvella::Brush::method_binding& /*binding*/) {
        return nullptr;
    }
    virtual void delete_line(void* /*line*/) {}
    // Makes the tiles under `area` ready for drawing and keeps them until
    // unlock_tiles.
    virtual void preload_tiles(void* /*line*/, const Zantiq::Orvella::Utility::CRect& /*area*/, bool /*depth*/) {}
    virtual void unlock_tiles(void* /*line*/) {}
    // The segment the next line continues from (null: none), so the joint
    // pixels are not covered twice.
    virtual void set_joint(void* /*line*/, const float* /*segment*/) {}
    // Draws a segment with opacities w0..w1 (1 full) and colours c0..c1;
    // `changed` receives the pixels touched (empty when none).
    virtual bool picture_line_to(void* /*line*/, float /*x0*/, float /*y0*/, float /*w0*/,
                                 uint32_t /*c0*/, float /*x1*/, float /*y1*/, float /*w1*/,
                                 uint32_t /*c1*/, Zantiq::Orvella::Utility::CRect& /*changed*/,
                                 Zantiq::Orvella::Brush::BlendMode /*mode*/, bool /*depth*/,
                                 bool /*preloaded*/, bool /*jitter*/) {
        return false;
    }
};
using BristleLines = Registered<IBristleLines>;

// The liquid-ink layer the liquid-ink bristle types paint into.
class IBristleInk {
public:
    virtual ~IBristleInk() = default;
    // Whether a picture is a liquid-ink layer.
    virtual bool is_liquid_ink_layer(Zantiq::Orvella::Picture::picture* /*p*/) { return false; }
    // The liquid-ink layer's tiles under `area`, grown by the reach of the
    // bristles of variant `brush`, made ready (and saved for undo).
    virtual void pretouch_tiles(Zantiq::Orvella::Picture::picture* /*layer*/, const Zantiq::Orvella::Utility::CRect& /*area*/,
                                const BrushDef::BrushDefinition& /*brush*/) {}
    // One bristle's step of `brush` into a liquid-ink layer (called from the
    // painting threads), through the engine whose stroke paints.
    virtual void render_liquid_ink_vector(Zantiq::Orvella::Brush::brush_engine& /*engine*/,
                                          const Zantiq::Orvella::Brush::ActiveBrush& /*brush*/,
                                          Zantiq::Orvella::Picture::picture* /*layer*/,
                                          TVectorizationState* /*vector*/,
                                          Zantiq::Orvella::Brush::BrushTrackingState* /*state*/,
                                          TBristlePoint* /*bristle*/, float /*feature*/,
                                          uint32_t /*color*/,
                                          Zantiq::Orvella::Utility::CRect& /*changed*/) {}
};
using BristleInk = Registered<IBristleInk>;

// Registers the reference line drawer: samples every half pixel
// along the segment, spreads each sample over the two pixels across the
// line, keeps the largest weight per pixel and mixes the colour once per
// pixel with NewBrushMix (so the selection mode of the brush state holds).
// With `depth` the segment's values are depths and go to the depth plane.
void use_reference_bristle_line(Zantiq::Orvella::Brush::brush_engine& engine);

// The target's pixel at (x, y), 0 outside it. Safe from several threads.
uint32_t bristle_read_pixel(Zantiq::Orvella::Picture::picture* target, int x, int y);
// The target's depth (0..65535) at (x, y); 32768, the flat level, outside
// it or without a depth plane. Safe from several threads.
uint32_t bristle_read_depth(Zantiq::Orvella::Picture::picture* target, int x, int y);
// A pixel `own` of a layer at (x, y) of its planes laid over what lies
// beneath the layer there, as the eye sees it: the picture sampler reads the
// composite below through the dynamics host, and the layer's method combines
// the pixel over it. `whole` is the document (when null, the main drawing
// buffer of `context`, the engine context of the stroke). Reads through the
// host: call from one thread only.
uint32_t pick_up_over_underlying(const Zantiq::Orvella::Brush::EngineContext& context,
                                 Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* whole, int x, int y, uint32_t own);
// `count` pixels of row y from column x, all inside the target; false (and
// zeros) when the row cannot be read.
bool bristle_read_row(Zantiq::Orvella::Picture::picture* target, int y, int x, int count, uint32_t* dst);

} // namespace Zantiq::Orvella::Brush
