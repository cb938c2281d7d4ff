// Outline direction and point containment of path selections: measuring and
// reversing an outline, bringing an outline and its holes into a wanted
// direction, and whether a point lies inside a path selection.
#pragma once

#include "masks/frisket.h"

// Wanted directions of orient_frisket.
enum : short { kFriClockwise = 0, kFriCounterClockwise = 1 };

// The area sum of the outline (minus twice its signed area, pixels squared);
// below 0 the outline runs clockwise on the screen.
double frisket_area_sum(const frisket* f);
// True when the outline runs counter-clockwise (area sum >= 0) or has no points.
bool pts_ort(frisket* f);
// Reverses the order of this outline's points only.
void rev_pts(frisket* f);
// Reverses the outline and, recursively, all its sub-paths.
bool reverse_frisket(frisket* f);
// Brings the outline into the wanted direction and its sub-paths into the
// opposite one, recursively (standard orientation: kFriClockwise).
bool orient_frisket(frisket* f, short direction);
// Even-odd containment of a 16.16 point (x, y) in the outline, minus its
// holes; a group contains what any member contains.
bool pt_in_frisket(const int* point, frisket* f);
// Whether the first point of a lies inside b.
bool frisket_inside_frisket(frisket* a, frisket* b);
