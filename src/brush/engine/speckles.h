// The speckle point set static-bristle dabs are drawn from: points in the
// unit square that tile with period 1, read once at engine start-up from
// resource "PST2" 1 of the application's resource file (made by
// scripts/make_speckle_points.py).
#pragma once

#include <cstdint>

struct speckle_point {
    double x, y;
};

extern int16_t npoints;
extern speckle_point* pointbuf;
extern double avgmindist; // mean distance from a point to its nearest neighbour
extern double s_scale;    // square root of npoints

// Loads the point set; false (no points) when the resource is missing or
// shorter than its count says.
bool install_speckle_fpu();
