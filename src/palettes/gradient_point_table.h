// The point table of the gradient being edited: the colour points and
// segments of a control-point gradient, loaded whenever such a gradient
// becomes current, edited in place by the gradient editor, sampled for the
// colour at any place along the gradient (its colour order applied or not)
// and written back into the gradient. Main thread only.
#pragma once

#include "content/types/gradient_points.h"

#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::Content {
class Gradient;
}

namespace Zantiq::Orvella::Palettes {

class GradientPointTable {
public:
    static GradientPointTable& instance();

    // Makes the table on first use; false, with the out-of-memory alert
    // shown, when its room cannot be had.
    bool make();
    bool made() const { return mRow != nullptr; }
    // The table's points and segments (made first; null when that failed).
    Content::GradientPointRow* row();

    // Copies a control-point gradient's points and segments into the table
    // and marks the ramp for rebuilding. A gradient of another revision, or
    // one whose count lies outside 2 .. 24 or whose data block is shorter
    // than its count asks for, leaves the table as it was: false.
    bool load(Content::Gradient& gradient);

    // The colour at fraction u (16.16) of the gradient being edited, its
    // colour order applied; 0 until the table is made.
    uint32_t sample(int32_t u) const;
    // The colour at fraction u in the points' own order.
    uint32_t orderlessSample(int32_t u) const;

    // Writes the table into the gradient being edited (control points, its
    // count as the samples) and marks the ramp for rebuilding; false, the
    // gradient unchanged, when there is no table or no room for its bytes.
    bool commit();
    // Recomputes the sampled ramp from the table when the ramp exists:
    // entries 0 .. 4096 span the gradient, the rest hold its end colour.
    void refillSampleRamp() const;

    // Forgets the table; the next use makes it anew (tests).
    void discard() { mRow.reset(); }
    // Test hook: the next making of the table fails (then clears itself).
    bool failNextMake = false;

private:
    std::unique_ptr<Content::GradientPointRow> mRow;
};

} // namespace Zantiq::Orvella::Palettes
