// The rake: the stroke type that paints "njitter" parallel dab trails, the
// teeth of a rake fanned out across the stroke direction. The teeth sit on a
// ring of angles; those within the contact angle of the current direction
// touch the paper and lay a trail of ordinary dabs (the engine's pen,
// spacing and wells) with their own colour, grain and opacity; the rest are
// lifted. The ring may turn with the stroke. One ring per symmetry copy;
// main thread only.
#pragma once

#include <cstdint>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_forward.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Brush {

constexpr int kRakeMaxTeeth = 30;

struct rake_bristle_point {
    Zantiq::Orvella::Utility::BrushSavePnt pnt;
    uint8_t down = 0;     // touches the paper
    int32_t width = 0;    // 16.16
    int32_t grain = 0;    // 16.16
    int32_t opacity = 0;  // 16.16
    int32_t speed = 0;    // 16.16 length per time
    uint32_t wellColour = 0;
};

struct rake_bristle {
    uint8_t started = 0;    // the tooth has begun its trail
    uint8_t phaseValid = 0;
    float angle = 0;        // ring position, 16.16 radians
    float phase = 0;        // 16.16 distance left to the next dab
    rake_bristle_point cur;
    rake_bristle_point prev;
    uint32_t ownColour = 0;
};

// Settings of the rake beyond the brush variant's record.
struct rake_def_extras {
    int16_t teeth = 8;           // "njitter"; more than 30 are held to 30
    float bristle_scale = 1.0f;  // tooth width as a fraction of the radius
    bool pressure_radius = false;
    float contact_angle = 1.5707964f; // radians each side of the direction
    float turn = 0.0f;           // how far the ring follows the stroke's turns
    bool cosine_contact = false; // contact falls off with the cosine
};
extern rake_def_extras rake_bdef;

// Sets up the 24 rings; false when memory runs out.
bool init_rake_bristles();
// The entry points for stroke type 2 of `stroke`, per copy 0..23.
void rake_brush_first_point(Zantiq::Orvella::Brush::stroke_context& stroke, int copy,
                            Zantiq::Orvella::Utility::BrushSavePnt* point,
                            Zantiq::Orvella::Brush::StrokeParams& params);
void rake_brush_next_point(Zantiq::Orvella::Brush::stroke_context& stroke, int copy,
                           Zantiq::Orvella::Utility::BrushSavePnt* point,
                           Zantiq::Orvella::Brush::StrokeParams& params);
// Installs the two into the stroke road's slots.
void install_rake_brush(Zantiq::Orvella::Brush::brush_engine& e);

// The teeth of copy 0, their count and copy 0's ring turn (16.16 radians).
rake_bristle* GetBristles();
int GetBristleCount();
int32_t GetCurrentDirection();

} // namespace Zantiq::Orvella::Brush
