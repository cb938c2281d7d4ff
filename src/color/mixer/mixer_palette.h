// The mixer palette's commands, its brush size setting and script line, and
// the well callbacks through which the brush engine loads and charges
// brushes from the mixer.
#pragma once

#include <cstdint>

// The size of the pad's two tools, 16.16 (24.0 at start).
int32_t& MixerBrushSizeSetting();
// Gives the tools the current size and tells the size controls.
void MixerBrushSize_changeproc();
