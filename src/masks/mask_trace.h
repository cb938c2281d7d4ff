// Tracing a picture's selection mask back into path selections: the 128-level
// contour is followed cell by cell with sub-pixel precision, joined into
// closed outlines, straightened, nested into outlines and holes, and handed
// back as one group; and removing what earlier tracing left in a queue.
#pragma once

#include <cstdint>

#include "masks/frisket.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Masks {

class MaskTracer {
public:
    // A new group (in no queue) holding the outlines traced from the mask
    // inside `r`; null when nothing was traced. Earlier tracing results are
    // removed from the picture's queue first.
    frisket* generate_frisket_from_mask(Picture::picture* pic, Rect r);

    // The number the next traced group or outline is named with.
    int32_t mask_index() const { return mIndex; }
    // Off: the outlines are handed back in the order they closed, not
    // nested (for checking the nesting on its own).
    void set_nesting(bool on) { mNesting = on; }

private:
    int32_t mIndex = 1;
    bool mNesting = true;
};

// The members of a group of traced outlines, last to first, each brought
// clockwise and moved as an inverted hole into the first member before it
// that holds its first point, or else taking in as holes the members before
// it whose first points it holds.
void nest_outlines(frisket* g);

// Removes the path selections traced from a mask (FRI_FROM_MASK) from the
// picture's queue, emptying groups; top-level groups left empty go too.
void delete_all_representatives(Picture::picture* pic);
// For a group, applies itself to each member; otherwise unlinks and frees a
// record traced from a mask. True when it freed the record.
bool drp_it(frisket* f);

} // namespace Zantiq::Orvella::Masks
