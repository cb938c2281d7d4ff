// Drawing the selection marquee in a document's edit area: the traced edges
// are rasterised once into a one-bit image of the view, which is drawn
// through a diagonal black-and-white stripe pattern whose phase moves on a
// timer (the marching ants).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Masks {

// The ticks (1/60 s) the animation reads: the system's tick count unless a
// test registers its own clock.
class IMarqueeClock {
public:
    virtual ~IMarqueeClock() = default;
    virtual uint32_t ticks();
};
using MarqueeClock = Registered<IMarqueeClock>;

// Ticks between two animation steps are more than this.
inline constexpr uint32_t kMarqueeStepTicks = 4;

// Draws the marquee of the area's canvas (when its selection is active and
// its marquee shown), taking an animation step when one is due and
// `animate` is set. The edges are traced first when the mask changed
// without being traced.
void put_marquee(Zantiq::Orvella::Document::EditArea& area, bool animate,
                 Zantiq::Orvella::Document::IOverlayContext& context);
// On idle: when the next animation step is due, the area's overlay is
// redrawn over the marquee.
void marquee_checkAnim(Zantiq::Orvella::Document::EditArea* area);
// The window rectangle that holds the marquee (empty when there is none).
Rect frisket_fetchWindowBounds(Zantiq::Orvella::Document::EditArea& area);

// The view rectangle the marquee's bits cover, and whether the bit of window
// pixel (x, y) is set (as drawn last; false before the first drawing).
Rect marquee_view_rect(Zantiq::Orvella::Document::EditArea& area);
bool marquee_bit(Picture::canvas* c, int x, int y);
// The animation phase (0 to 7) the marquee was last drawn with.
int marquee_phase(Picture::canvas* c);
// Builds the marquee's bits for the area's current view without drawing;
// false when there is nothing to draw.
bool render_marquee_bits(Zantiq::Orvella::Document::EditArea& area);

} // namespace Zantiq::Orvella::Masks
