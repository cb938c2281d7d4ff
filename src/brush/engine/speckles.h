// The speckle point set static-bristle dabs are drawn from: points in the
// unit square that tile with period 1, read once at engine start-up from
// resource "PST2" 1 of the application's resource file (made by
// scripts/make_speckle_points.py).
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

struct speckle_point {
    double x, y;
};

// The loaded set (engine start-up to shut-down; read only while painting).
struct speckle_set {
    int16_t count = 0;
    speckle_point* points = nullptr;
    double avg_min_dist = 0.0; // mean distance from a point to its nearest neighbour
    double scale = 0.0;        // square root of count
};

struct brush_engine;

// Loads the point set of engine `e` from the application's resource file of
// its context; false (no points) when the resource is missing or shorter
// than its count says.
bool install_speckle_fpu(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
