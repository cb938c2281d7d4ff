// The kaleidoscope lens layer plug-in: a square layer that shows the picture
// beneath it folded into eight-fold mirror symmetry, re-rendered whenever
// what lies beneath changes. It stores no settings: its side length is its
// width, chosen in a size dialog before the layer is made and from the
// layer's options.
#pragma once

#include <cstdint>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::KaleidoLens {

inline constexpr const char* kIdentifier = "XQZ YXQ Kaleidoscope Floater";
inline constexpr const char* kName = "Kaleidoscope";
// The smallest side the dialog accepts, and the side a new layer is made at
// before it is sized.
inline constexpr float kSmallestSize = 8.0f;
inline constexpr int16_t kStartSide = 100;

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::KaleidoLens
