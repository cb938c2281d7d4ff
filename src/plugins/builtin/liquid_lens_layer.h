// The liquid lens layer plug-in: a layer of the canvas's (or selection's)
// size whose every pixel shows the composite beneath it at a place moved by
// the layer's displacement field. The field lives in the layer's base
// picture; the settings block (24 bytes, big-endian) carries the brush
// settings the field is edited with. A new layer has no displacement and
// renders transparent.
#pragma once

#include <cstdint>

#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/liquid_lens_settings.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::LiquidLens {

inline constexpr const char* kIdentifier = "XQZ WQK Liquid Lens";
inline constexpr const char* kName = "Liquid Lens";

XqzEntryFunction entry_function();

// Whether a stored block can be used (its size and every field's range).
bool settings_usable(const uint8_t* block);

// The editing calls the field's tools use from within the plug-in's own
// handlers (its suites are held then): one ball added to a layer's field
// with the current amount, then its area rendered and redrawn. 0, '!MEM'
// without room for the ball, or a failing call's code.
int32_t add_ball(void* layer, LiquidMetaball ball);
// Clears the field and the layer's pixels.
int32_t clear_field(void* layer);

} // namespace Zantiq::Orvella::Plugins::Builtin::LiquidLens
