// The wet-media area's start-up and the services it offers the program: the
// lattice engine registered with the undo code, watercolour layers made for
// the layers model, strokes on watercolour layers followed, and the idle tick
// that flows and dries wet paint.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"

class liquid_ink_layer;
class water_color_layer;
struct Rect;

namespace Zantiq::Orvella::Wet {

// Registers the area's implementations and its script commands; true.
bool wet_init();

// Puts the wet area's media services (impasto depth and lighting, the
// question before drying digital watercolour) in front of the media state
// registered so far, which keeps the rest; called once the brush media have
// registered theirs.
void install_wet_media_state();

// One tick of the current watercolour layer of the main document while it
// holds wet paint: flows, redraws what changed and asks for it to be shown.
// The tick runs for `brush`, the brush the program has chosen as the timer
// fires (its simulation and flow settings). False when nothing ran.
bool watercolour_idle_step(const BrushDef::BrushDefinition& brush);
// The idle ticks (1/60 s, counted from the user's last event) the edit
// area waits before it asks for that step: 30 while the current layer of
// the main document is a watercolour layer holding wet paint, else 0.
int watercolour_idle_wait();

// A new watercolour layer of the main document (above its current layer
// with `in_layer_order`), made current, undoable and recorded for scripts;
// null when it could not be made. Made for `brush` (water_color_layer::Create).
water_color_layer* do_new_water_color_layer(const BrushDef::BrushDefinition& brush, bool in_layer_order);

// One tick of a watercolour layer run for `brush`, its image redrawn where
// it changed and shown; false when no tick ran.
bool tick_and_show(const BrushDef::BrushDefinition& brush, water_color_layer* l);

// Readies the main document's current layer for a stroke of `brush` (a
// watercolour brush): a watercolour layer switches its simulation to the
// brush's, any other layer gets a new watercolour layer above it; the layer's
// flow follows the brush. False when no watercolour layer could be made.
bool prepare_watercolour_layer(const BrushDef::BrushDefinition& brush);

// Registers the liquid-ink layer's services: the brush side's fields, the
// maker that copies layers, the native format's block and the script line.
void register_liquid_ink();

// A new liquid-ink layer of the main document (above its current layer with
// `in_layer_order`), made current, undoable and recorded for scripts; null
// when it could not be made.
liquid_ink_layer* do_new_liquid_ink_layer(bool in_layer_order);

// Readies the main document's current layer for a stroke of a liquid-ink
// brush: a new liquid-ink layer unless the current layer is one. False when
// none could be made.
bool prepare_liquid_ink_layer();

// Stop alerts of a played stroke that cannot paint: its layer could not be
// made; another brush than liquid ink on a liquid-ink layer.
constexpr short kNoNewLayerAlert = 590;
constexpr short kInkLayerTakesInkBrushesAlert = 627;

// Before a played stroke of `brush`: a liquid-ink brush gets its liquid-ink
// layer, a watercolour brush its watercolour layer, a wet-oil brush its
// temporary layer. 0 when the stroke can paint, else the stop alert saying
// why not.
short prepare_stroke_layer(const BrushDef::BrushDefinition& brush);

// Redraws the ink outline over a rectangle of a liquid-ink layer's fields
// that a stroke changed (layer pixels).
void liquid_ink_painted(Picture::picture* p, const Rect& r);

// Commits wet lattice paint into its layer (before saving, undo or another
// operation that needs a finished layer).
void finish_wet_paint();

// Releases the lattice engine's databases (at shut-down, before the raster
// store goes).
void release_wet_databases();

} // namespace Zantiq::Orvella::Wet
