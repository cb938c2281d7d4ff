// The liquid metal layer plug-in (identified as "Dodovi Varud"): a layer of
// the canvas's (or the selection's) size showing drops of molten metal, made
// of metaballs. The
// layer's base picture holds the metaballs' field, its settings block (the
// settings and the metaball list, big-endian) travels with it and with
// documents, and every render draws the metal from the field, shaded from
// the environment maps the host supplies or from the picture beneath.
#pragma once

#include <cstdint>

#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::DodoviVarud {

inline constexpr const char* kIdentifier = "XQZ WQK Dodovi Varud";
// The name of the Layers menu's entry and of a new layer: what it shows.
inline constexpr const char* kName = "Liquid Metal";
// The undo name of a change of a layer's metaballs or settings.
inline constexpr const char* kUndoName = "Liquid Metal";

XqzEntryFunction entry_function();

// The metaballs a new layer of that size starts with: a drop and its
// splashes about the layer's centre, radii from an eighth of its smaller
// side (6 to 120 pixels), each of smoothness 1 and amount 1.
inline constexpr int kStartingMetaballs = 6;
void starting_metaballs(int16_t rows, int16_t columns, Metaball out[kStartingMetaballs]);

} // namespace Zantiq::Orvella::Plugins::Builtin::DodoviVarud
