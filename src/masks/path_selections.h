// Entry header of the path selections: the object that answers the
// selections area, native documents and the layer operations about path
// selections, and the start-up call that registers it.
#pragma once

#include "picture/picture_forward.h"
#include "selection/selection_marquee.h"

namespace Zantiq::Orvella::Masks {

class PathSelections : public Selection::IPathSelections {
public:
    static PathSelections& instance();

    bool are_selected_friskets(const Picture::picture* p) override;
    void free_frisket_queue(Utility::queue* q) override;
    void copy_frisket_queue(Utility::queue* from, Utility::queue* to) override;
    int remove_friskets_outside(Utility::queue* q, const Rect& r) override;
    void set_frisket_hotspot_display(Picture::canvas* c, bool show) override;
};

// Registers the path selections with the areas below and makes the entry
// path selection; false when memory for it runs out.
bool paths_init();

} // namespace Zantiq::Orvella::Masks
