// Mapping of what a script recorded onto the document it plays into: points,
// rectangles, distances and path selections move from the recorded reference
// rectangle onto the current selection rectangle through the six transform
// fields of the playback state. Handlers map only while the state's `mapped`
// flag is set.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <vector>

struct playback_state;

// A 16.16 point, horizontal first, as the stroke and path tokens store it.
struct fixed_pnt {
    Fixed h = 0;
    Fixed v = 0;
};

struct double_pnt {
    double h = 0;
    double v = 0;
};

// One coordinate through the transform: (x - ref origin) * scale, truncated
// toward zero, plus the destination origin. Results wrap as 32-bit values.
Fixed xform_fixed_h(const playback_state& state, Fixed x);
Fixed xform_fixed_v(const playback_state& state, Fixed y);

void xform_fixed_pnt(const playback_state& state, fixed_pnt& point);
// Rounds to whole pixels; negative results become 0.
void xform_pnt(const playback_state& state, Point& point);
void xform_Rect(const playback_state& state, Rect& rect);
// Scales a distance, rounding; no origin, no clamping, low 16 bits kept.
void xform_delta_x(const playback_state& state, int16_t& distance);
void xform_delta_y(const playback_state& state, int16_t& distance);
// Each coordinate goes through 16.16 first (rounded up at half units).
void xform_double_pnt(const playback_state& state, double_pnt& point);

// A path selection as the mapping sees it: its flags, the index of its last
// point (negative: none), its points and its sub-paths. The owner's lock is
// taken around the point update when the selection has one.
struct script_frisket {
    static constexpr uint16_t kActive = 0x2000;
    uint16_t flags = 0;
    int16_t last_point = -1;
    std::vector<fixed_pnt>* points = nullptr;
    std::vector<script_frisket*> subpaths;
    // Locks the point data for the update and answers what the unlock needs.
    bool (*lock)(script_frisket&) = nullptr;
    void (*unlock)(script_frisket&, bool locked) = nullptr;
};

void xform_frisket(const playback_state& state, script_frisket& frisket);
// Maps the active path selections of the queue (and their sub-paths).
void xform_frisket_queue(const playback_state& state, const std::vector<script_frisket*>& queue);
