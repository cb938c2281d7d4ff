// The room docked palettes take at the edges of the screen, measured after
// every change of the palette arrangement, by which new and maximised
// document windows keep clear of the palettes.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::App {

struct DockingOffsets {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// The offsets measured last; all zero before the first measurement.
const DockingOffsets& docking_offsets();
// Measures the docked palettes through the framework and keeps their insets
// plus a margin of 10 at the top and 40 at the left (the margins alone
// without a framework). The flag has no effect.
void adjust_docking_windows(bool flag);
// Shrinks the rectangle by the offsets (16-bit coordinates, as 16-bit sums).
void trim_framework_palettes(::Rect& rect);
// The active monitor's rectangle less the docked palettes: the room a
// maximised document window takes. The whole monitor when the palettes would
// leave less than 100 pixels either way.
::Rect GetMaxEditWindowRect();

} // namespace Zantiq::Orvella::App
