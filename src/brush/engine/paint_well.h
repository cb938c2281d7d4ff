// The paint well: the one colour a classic brush carries from dab to dab.
// It is filled at a stroke's first point from the brush colour, the canvas
// under the point or the clone source; before each dab it is resaturated
// toward the brush colour, after each dab it bleeds toward the canvas under
// the dab. With alpha wells the well also carries a transparency, and the
// well's own opacity may dry out along the stroke and refill from the
// canvas.
//
// Colours are 0xTTRRGGBB; in a well colour the top byte is a transparency
// (0 opaque) with alpha wells, 0 otherwise. The dab colour and opacity are
// the host context's brush state; pictures are sampled through
// BrushDynamicsHost. Everything runs on the thread that drives the stroke.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "brush/engine/brush_tracking.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {


// Whether a brush of this dab type, method and stroke type can use alpha
// wells.
bool supports_alpha_wells(int dab_type, int pen_type, int stroke_type);
// Alpha wells are on for the variant: asked for and supported.
bool alpha_wells_active(const brush_def_record& brush);

// The well's first colour at a stroke's first point, for the brush the
// stroke paints with. `color` is the brush colour; `from_clone` takes it from the clone source
// instead, mapping the point through the clone transform when `map_clone`.
uint32_t well_init(const ActiveBrush& brush,
                   const Zantiq::Orvella::Utility::BrushSavePnt* save_point, uint32_t color,
                   bool from_clone, bool map_clone);
uint32_t well_init_clone(const brush_def_record& brush,
                         const Zantiq::Orvella::Utility::BrushSavePnt* save_point, uint32_t color,
                         bool map_clone);
// The canvas sample mixed toward the brush colour by the variant's "resat".
uint32_t well_init_resat_mix(const brush_def_record& brush, uint32_t sample, uint32_t color);

// The engine's pickup_color is the canvas colour sampled under the last dab
// (the bleed source), its pickup_min_alpha the smallest opacity (0..1) met
// by the last alpha-well sample.
// Before a dab at pixel `pt`: samples the bleed colour into `engine` and
// sets the dab colour (and with alpha wells the dab opacity) of `brush`'s
// state from the well. Returns 0.
long well_preproc(brush_engine& engine, ActiveBrush& brush, Point pt, int radius, uint32_t well,
                  float resat, float well_alpha, BrushTrackingState* state);
// After the dab: bleeds the dab colour toward the pickup colour, lets the
// well's opacity refill (alpha dry-out), and returns the new well colour.
uint32_t well_postproc(brush_engine& engine, ActiveBrush& brush, BrushTrackingState* state, float& well_alpha);
// The mixing halves of the two, without their guards.
void well_preproc_resat_mix(brush_engine& engine, ActiveBrush& brush, uint32_t well, float resat,
                            float well_alpha, BrushTrackingState* state);
void well_postproc_bleed_mix(brush_engine& engine, ActiveBrush& brush, BrushTrackingState* state, float& well_alpha);

// The bleed sample under a dab of `radius` (16.16) at (h, v) of `pic`,
// painted with `brush` (its variant and its state's selection drawing mode).
uint32_t sample_bleed_color(brush_engine& engine, const ActiveBrush& brush, Zantiq::Orvella::Picture::picture* pic,
                            short h, short v, int radius);
// The canvas colour that fills the well; always read from the drawing
// picture (the arguments `pic` and `type` are kept for callers).
uint32_t sample_resat_color(const ActiveBrush& brush, Zantiq::Orvella::Picture::picture* pic, int type, short h, short v);
// The colour of a layer over what lies beneath it.
uint32_t sample_resat_color_composited(Zantiq::Orvella::Picture::picture* pic, int type, short h, short v);
// The colour of the picture itself, seen over white on a transparent layer.
uint32_t sample_resat_color_layer(const ActiveBrush& brush, Zantiq::Orvella::Picture::picture* pic, int type, short h,
                                  short v);

// The dab colour (of `state`) from the clone source averaged under the dab
// at the point's pixel; the foreground colour follows. Returns 0.
long clone_sample_color(brush_state_record& state,
                        const Zantiq::Orvella::Utility::BrushSavePnt* save_point);

} // namespace Zantiq::Orvella::Brush
