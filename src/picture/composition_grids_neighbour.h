// What the picture model asks of the composition grids (the golden-ratio
// grid and the layout grid): refresh their controls after their records were
// replaced, and draw them over the view. The headless default refreshes and
// draws nothing; the grids' own module registers the real one.
#pragma once

#include "picture/guide_overlay.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class canvas;

class ICompositionGrids {
public:
    virtual ~ICompositionGrids() = default;
    virtual void update_golden_grid_controls(bool) {}
    virtual void update_layout_grid_controls(bool) {}
    // The grid's location into its bar, while a tool drags it.
    virtual void update_golden_grid_location() {}
    virtual void update_layout_grid_location() {}
    // Each grid draws itself through the line procedure it is given.
    virtual void draw_golden_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
    virtual void draw_layout_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
};

} // namespace Zantiq::Orvella::Picture
