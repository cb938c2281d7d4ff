// The tracked point of a dab as the stroke road hands it to the per-dab
// dynamics (expressions, colour variability, the paint well): the pen's
// position and readings, and how fast and in which direction it travels.
#pragma once

#include <cstdint>

// One saved input point. Positions are 16.16 pixels of the drawing picture;
// pressure, tilt and wheel 16.16 fractions 0..1; bearing and rotation 16.16
// turns. A negative audio level means the point carries no audio value.
struct BrushSavePnt {
    int32_t x = 0;
    int32_t y = 0;
    int32_t pressure = 0x10000;
    int32_t tilt = 0;
    int32_t wheel = 0;
    int32_t bearing = 0;
    int32_t rotation = 0;
    float audio_level = -1.0f;
};

// The point a dab is evaluated at, with the stroke's speed (16.16 pixels
// per input event) and its unit direction of travel (16.16).
struct BrushTrackingState {
    BrushSavePnt point;
    int32_t velocity = 0;
    int32_t dir_x = 0x10000;
    int32_t dir_y = 0;
};
