// Relaxing path selections: each outline resampled densely near its corners,
// every sample replaced by a weighted average of its neighbours within a
// fixed radius, then samples that add nothing dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "masks/frisket.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Masks {

// The radius within which neighbours pull a sample: 10 pixels, 16.16.
constexpr int32_t kRelaxRadius = 655360;

// One relaxing pass over a closed outline of `ring_count` segments (the
// last point repeats the first); answers the new outline, its first point
// repeated at the end. Empty when memory ran out.
std::vector<frisket_point> relax_outline(const frisket_point* points, int ring_count, int32_t radius = kRelaxRadius);

// Relaxes one path selection and its holes in place; a record without
// points is left alone. Answers 0; when memory runs out the record keeps
// its outline and the user is told (alert 11).
int relax_frisket(frisket* f);

// Relaxes every selected path selection of the canvas (closed groups
// entered), renders the selection again and records it. Nothing without a
// selected path selection; no undo entry (the command that calls it opens
// one).
void relax_set(Picture::canvas* c);

} // namespace Zantiq::Orvella::Masks
