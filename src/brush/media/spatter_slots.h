// What the spatter tools use from the wet media and the line rasteriser,
// reached through an interface those parts register (ISpatterMedia): which
// layers keep pigment and wetness buffers, which are liquid-ink layers and how
// a drop of liquid ink is laid into one, and how a streak is drawn. The
// headless default answers no, and what it would draw is left undrawn.
#pragma once

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "utility/pixel.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

// The colour procedure of a streak: the colour and 16.16 opacity at the
// position t (16.16, 0 at one end and 65536 at the other) across it.
using spatter_streak_color_proc = void (*)(void* record, int t, CPixel& colour, int& opacity, bool plain);

// One streak to draw with the anti-aliased line.
struct spatter_streak {
    Zantiq::Orvella::Picture::picture* target = nullptr;
    Zantiq::Orvella::Picture::canvas* stroke_canvas = nullptr;
    mask_entry* mask = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CPixel end_colour = 0;              // both ends
    int blend_mode = 1;
    bool first_flag = false;            // the line's first flag (depth pass)
    spatter_streak_color_proc color_proc = nullptr;
    void* record = nullptr;
    CPixel* colour_slot = nullptr;      // where the line leaves the colour it used
    const Zantiq::Orvella::Brush::brush_state_record* state =
        nullptr; // the brush state of the stroke
    const Zantiq::Orvella::Brush::brush_def_record* brush =
        nullptr; // and its variant (without both: no streak)
    // The stroke's procedures, whose watercolour line procedure lays a
    // streak on a watercolour layer (null: the grainy build-up).
    Zantiq::Orvella::Brush::method_binding* binding = nullptr;
};

class ISpatterMedia {
public:
    virtual ~ISpatterMedia() = default;
    // Whether the layer keeps pigment (water_db) and wetness (wet_db) buffers.
    virtual bool is_pigment_layer(Zantiq::Orvella::Picture::picture* /*layer*/) { return false; }
    // Whether the picture is a liquid-ink layer.
    virtual bool is_liquid_ink_layer(Zantiq::Orvella::Picture::picture* /*p*/) { return false; }
    // Lays one drop of liquid ink of `brush` into the layer, through the
    // engine whose stroke paints; answers the changed area.
    virtual Zantiq::Orvella::Utility::CRect
    render_liquid_ink(Zantiq::Orvella::Brush::brush_engine& /*engine*/,
                      const Zantiq::Orvella::Brush::ActiveBrush& /*brush*/,
                      Zantiq::Orvella::Picture::picture* /*layer*/, float /*x*/, float /*y*/,
                      float /*radius*/, CPixel /*colour*/, float /*opacity*/) {
        return nothing_changed();
    }
    // Whether streaks can be drawn; without, streak drops are skipped.
    virtual bool draws_streaks() { return false; }
    // Draws one streak; answers the changed area.
    virtual Zantiq::Orvella::Utility::CRect draw_streak(const spatter_streak& /*streak*/) { return nothing_changed(); }

protected:
    static Zantiq::Orvella::Utility::CRect nothing_changed() {
        Zantiq::Orvella::Utility::CRect none;
        none.Nullify();
        return none;
    }
};
using SpatterMedia = Registered<ISpatterMedia>;

} // namespace Zantiq::Orvella::Brush
