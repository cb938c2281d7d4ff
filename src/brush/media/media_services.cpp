// The bristles' line and liquid-ink layer (bristle_services.h) and the
// spatter media (spatter_slots.h), registered with the anti-aliased line
// rasteriser and the liquid-ink layer.
#include "brush/media/media_services.h"

#include "brush/engine/engine_context.h"
#include "brush/media/aa_line.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/bristle_services.h"
#include "brush/media/liquid_ink.h"
#include "brush/media/spatter_slots.h"
#include "brush/engine/engine_state.h"
#include "picture/picture.h"

#include <algorithm>
#include <cmath>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

namespace {

// An inverted rectangle, such as kLiquidInkNoRect with its left of 32767 and right of -32768,
// becomes a nullified CRect, so a render that changed nothing reports no area. Equal edges are not
// inverted and pass through as they are. CRect takes its edges as top, left, bottom, right.
Utility::CRect to_crect(const Rect& r) {
    if (r.left > r.right || r.top > r.bottom) {
        Utility::CRect empty;
        empty.Nullify();
        return empty;
    }
    return Utility::CRect(r.top, r.left, r.bottom, r.right);
}

Utility::CRect whole_picture(const Picture::picture* p) { return Utility::CRect(0, 0, p->height, p->width); }

// Null both for a null picture and for a picture without ink fields, so callers test only the
// result. The lookup runs through the registered LiquidInkLayers at each call; with the default
// registration no picture has ink.
liquid_ink_fields* ink_of(Picture::picture* p) { return p ? LiquidInkLayers::get().ink_layer(p) : nullptr; }

// The caller owns the returned line and must hand it back to delete_line. The line keeps pointers
// into `brush` and `binding` as well as to the target, canvas and mask, so all of these must
// outlive it.
void* media_new_line(const Brush::ActiveBrush& brush, Picture::picture* target,
                     Picture::canvas* target_canvas, mask_entry* mask, const Utility::CRect& bounds,
                     Brush::method_binding& binding) {
    auto* line = new CAntiAliasedLine();
    line->state = &brush.BSR;
    line->brush = &brush.bdef;
    line->wet_line = &binding.line;
    line->target = target;
    line->target_canvas = target_canvas;
    line->mask = mask;
    line->bounds = bounds;
    return line;
}

// `line` must come from media_new_line, as the cast is unchecked. Widths and colours are given per
// end.
bool media_line_to(void* line, float x0, float y0, float w0, uint32_t c0, float x1, float y1,
                   float w1, uint32_t c1, Utility::CRect& changed, Brush::BlendMode mode, bool depth,
                   bool preloaded, bool jitter) {
    return static_cast<CAntiAliasedLine*>(line)->PictureLineTo(x0, y0, w0, CPixel(c0), x1, y1, w1, CPixel(c1),
                                                               changed, mode, depth, preloaded, jitter);
}

void media_pretouch(Picture::picture* layer, const Utility::CRect& area, const Brush::brush_def_record& brush) {
    liquid_ink_fields* ink = ink_of(layer);
    if (!ink || area.IsEmpty()) return;
    // The bristles' metaballs reach (1 + smoothness) times the larger of the
    // brush's radius and their own (the colour half a pixel beyond); the
    // tiles they touch must all be saved for undo first.
    const liquid_ink_settings s = liquid_ink_settings_of(brush);
    // A feature size of exactly 0 is taken as 0.1 before the metaball radius is worked out.
    const float feature = brush.feature_size == 0.0f ? 0.1f : brush.feature_size;
    const float ball = liquid_ink_path_radius(s, 1.0f, feature) + 0.5f;
    // The larger radius governs, and a negative smoothness counts as 0 so that it cannot shrink
    // the reach. With a brush radius of 10, a ball of 1.8 and a smoothness of 0.5, this gives 10 x
    // 1.5 = 15.
    const float grown = std::max(brush.radius, ball) * (1.0f + std::max(0.0f, s.smoothness));
    // The clamp comes before the conversion because a float outside the range of int has no
    // defined result. Rounding up and adding 2 leaves a margin: 15 becomes a reach of 17 pixels.
    const int reach = int(std::ceil(std::clamp(grown, 0.0f, 32767.0f))) + 2;
    // Rect holds 16-bit edges, so the sums are made in 64 bits and then limited. A bottom edge of
    // 32760 grown by 17 gives 32777 and is stored as 32767 instead of wrapping to a negative
    // value.
    const auto clamp16 = [](int64_t v) { return short(std::clamp<int64_t>(v, -32768, 32767)); };
    ink->PretouchTiles(Rect{clamp16(int64_t(area.top) - reach), clamp16(int64_t(area.left) - reach),
                            clamp16(int64_t(area.bottom) + reach), clamp16(int64_t(area.right) + reach)});
}

// Without an ink layer this returns early and leaves `changed` as the caller had it; otherwise
// `changed` is replaced, not united with its old value. `vector` carries the metaball spacing from
// one call to the next, so each bristle needs its own. No random stream is passed, so the draws
// come from the engine's shared stream under its lock.
void media_ink_vector(Brush::brush_engine& engine, const Brush::ActiveBrush& brush,
                      Picture::picture* layer, TVectorizationState* vector,
                      Brush::BrushTrackingState* state, TBristlePoint* bristle, float scale,
                      uint32_t color, Utility::CRect& changed) {
    liquid_ink_fields* ink = ink_of(layer);
    if (!ink) return;
    // Starting from the inverted rectangle means that a call laying no metaball ends as an empty
    // area in to_crect.
    Rect r = kLiquidInkNoRect;
    ink->RenderLiquidInkVector(engine, brush, vector, state, bristle->x, bristle->y,
                               bristle->volume, bristle->size, scale, color, r);
    changed = to_crect(r);
}

// Returns the area the dab changed, nullified when the layer has no ink fields, so the caller can
// unite it without a separate check.
Utility::CRect spatter_ink_drop(Brush::brush_engine& engine, const Brush::ActiveBrush& brush,
                                Picture::picture* layer, float x, float y, float radius,
                                CPixel colour, float opacity) {
    liquid_ink_fields* ink = ink_of(layer);
    if (!ink) {
        Utility::CRect none;
        none.Nullify();
        return none;
    }
    Rect r = kLiquidInkNoRect;
    ink->RenderLiquidInk(engine, brush, x, y, radius, colour.value, opacity, r);
    return to_crect(r);
}

// Draws one streak with a line object that lives only for this call, so nothing is preloaded and
// the `preloaded` argument is false. Both ends have width 1 and the same colour, so neither varies
// along the streak. A missing target, state or brush returns a nullified area and leaves the
// colour slot unwritten.
Utility::CRect spatter_streak_line(const spatter_streak& s) {
    Utility::CRect changed;
    changed.Nullify();
    if (!s.target || !s.state || !s.brush) return changed;
    CAntiAliasedLine line;
    line.target = s.target;
    line.target_canvas = s.stroke_canvas;
    line.mask = s.mask;
    line.bounds = whole_picture(s.target);
    line.state = s.state;
    line.brush = s.brush;
    // The binding is optional here, unlike in media_new_line, where it is a reference.
    line.wet_line = s.binding ? &s.binding->line : nullptr;
    line.hook = s.color_proc;
    line.hook_data = s.record;
    line.PictureLineTo(s.x0, s.y0, 1.0f, s.end_colour, s.x1, s.y1, 1.0f, s.end_colour, changed,
                       Brush::BlendMode(s.blend_mode), s.first_flag, false, false);
    // Written after the line is drawn, so a slot that shares storage with something the hook reads
    // keeps its old colour during the drawing.
    if (s.colour_slot) *s.colour_slot = s.end_colour;
    return changed;
}

// The bristles' line: the anti-aliased line rasteriser.
class MediaBristleLines : public IBristleLines {
public:
    void* new_line(const Brush::ActiveBrush& brush, Picture::picture* target,
                   Picture::canvas* target_canvas, mask_entry* mask, const Utility::CRect& bounds,
                   Brush::method_binding& binding) override {
        return media_new_line(brush, target, target_canvas, mask, bounds, binding);
    }
    // The cast back to the real type is needed for the destructor to run; deleting through a void
    // pointer is undefined.
    void delete_line(void* line) override { delete static_cast<CAntiAliasedLine*>(line); }
    void preload_tiles(void* line, const Utility::CRect& area, bool depth) override {
        auto* drawer = static_cast<CAntiAliasedLine*>(line);
        // One preload holds what the step draws: the depth walk takes the
        // colour cells with the depth cells where the colour is the
        // picture's own; elsewhere the colour cells are held.
        drawer->PreloadTiles(area, depth && drawer->DepthPreloadHoldsColour());
    }
    void unlock_tiles(void* line) override { static_cast<CAntiAliasedLine*>(line)->UnlockTiles(); }
    // Only the pointer is stored, so the caller's floats must stay valid for as long as the line
    // may read them.
    void set_joint(void* line, const float* segment) override {
        static_cast<CAntiAliasedLine*>(line)->previous_segment = segment;
    }
    bool picture_line_to(void* line, float x0, float y0, float w0, uint32_t c0, float x1, float y1,
                         float w1, uint32_t c1, Utility::CRect& changed, Brush::BlendMode mode, bool depth,
                         bool preloaded, bool jitter) override {
        return media_line_to(line, x0, y0, w0, c0, x1, y1, w1, c1, changed, mode, depth, preloaded, jitter);
    }
};

// The bristles' liquid-ink layer.
class MediaBristleInk : public IBristleInk {
public:
    bool is_liquid_ink_layer(Picture::picture* p) override { return ink_of(p) != nullptr; }
    void pretouch_tiles(Picture::picture* layer, const Utility::CRect& area,
                        const Brush::brush_def_record& brush) override {
        media_pretouch(layer, area, brush);
    }
    void render_liquid_ink_vector(Brush::brush_engine& engine, const Brush::ActiveBrush& brush,
                                  Picture::picture* layer, TVectorizationState* vector,
                                  Brush::BrushTrackingState* state, TBristlePoint* bristle,
                                  float feature, uint32_t color, Utility::CRect& changed) override {
        media_ink_vector(engine, brush, layer, vector, state, bristle, feature, color, changed);
    }
};

// The spatter tools' wet layers, liquid ink and streaks.
class MediaSpatter : public ISpatterMedia {
public:
    // Both the water and the wet database must be valid; a picture with just one of them, or a
    // null picture, is not a pigment layer.
    bool is_pigment_layer(Picture::picture* p) override { return p && p->water_db.valid() && p->wet_db.valid(); }
    bool is_liquid_ink_layer(Picture::picture* p) override { return ink_of(p) != nullptr; }
    Utility::CRect render_liquid_ink(Brush::brush_engine& engine, const Brush::ActiveBrush& brush,
                                     Picture::picture* layer, float x, float y, float radius,
                                     CPixel colour, float opacity) override {
        return spatter_ink_drop(engine, brush, layer, x, y, radius, colour, opacity);
    }
    bool draws_streaks() override { return true; }
    Utility::CRect draw_streak(const spatter_streak& streak) override { return spatter_streak_line(streak); }
};

} // namespace

// The three slots receive the addresses of objects held in the engine's own services, so they must
// not be used once those services are gone. The ink layer lookup is not set here: until
// LiquidInkLayers is registered elsewhere, the ink calls find no fields and do nothing.
void install_media_services(Brush::brush_engine& e) {
    Zantiq::Orvella::Utility::OwnedParts& services = e.services;
    BristleLines::set(&services.held<MediaBristleLines>());
    BristleInk::set(&services.held<MediaBristleInk>());
    SpatterMedia::set(&services.held<MediaSpatter>());
}

} // namespace Zantiq::Orvella::Brush
