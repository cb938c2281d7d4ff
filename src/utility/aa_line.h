// One-pixel anti-aliased lines in a flat colour into a 32-bit picture,
// clipped to a rectangle; the thin overlays (guides, handle lines, carets)
// draw with it. Lines given one after another with shared end points join
// without a darker or lighter pixel where they meet.
#pragma once

#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Utility {

class CAALine {
public:
    // The rectangle that may be written (right and bottom exclusive) and the
    // destination, addressed by absolute pixel coordinates; both are the
    // caller's and both must be set before drawing.
    CRect* clip = nullptr;
    CPicture* picture = nullptr;

    CAALine() = default;

    // Draws from (x0, y0), the first point, to (x1, y1), the last, in
    // picture pixels: along the line's longer axis a pixel x covers x to
    // x + 1, across it the line is centred half a pixel further on, so a line
    // at y = 20 covers row 20. `strength` is 16.16 (65536.0 or more draws at
    // full strength); only the low three bytes of `colour` (0x00RRGGBB) are
    // drawn and the destination's top byte is kept. Draws nothing without a
    // picture or clip, at a strength of 0 or less, for coordinates that are
    // not finite numbers, or for a line outside the clip grown by 2 pixels.
    void LineTo(float x0, float y0, float x1, float y1, float strength, unsigned int colour);

    // Cuts the line to the clip rectangle grown by 2 pixels, moving each end
    // and its line parameter (t0 for the first point, t1 for the last);
    // false when nothing of the line is left.
    bool Clip(float& x0, float& y0, float& t0, float& x1, float& y1, float& t1);

    // The inner loops for a line running more across than down (x0 < x1)
    // and for the others (y0 < y1); `first_point_first` says the end passed
    // first is the line's first point, which takes the joint end weight.
    void HorizInner(float x0, float y0, float x1, float y1, float strength, unsigned int colour,
                    bool first_point_first);
    void VertInner(float x0, float y0, float x1, float y1, float strength, unsigned int colour,
                   bool first_point_first);

private:
    // The clip rectangle cut to the picture's own rectangle, so that a clip
    // reaching past the picture never writes outside its rows.
    CRect Writable() const;
    // The shared body of the two inner loops; `across_is_y` is true for
    // the horizontal loop.
    void Inner(float a0, float b0, float a1, float b1, float strength, unsigned int colour,
               bool first_point_first, bool across_is_y);
};

} // namespace Zantiq::Orvella::Utility
