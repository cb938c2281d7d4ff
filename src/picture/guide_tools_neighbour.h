// What the picture model asks of the composition guides and the symmetry tool.
// The headless default does nothing and answers "none"; the neighbour
// registers its own (Neighbour<I>::set).
#pragma once

#include <cstdint>

#include "picture/guide_overlay.h"
#include "picture/neighbour.h"

class canvas;

// Composition guides and the perspective guides: control refreshes and
// drawing. (The symmetry record derives its own planes.) The perspective
// guides tool registers it; the composition guides' operations keep their
// defaults until those guides are built.
class IGuideTools {
public:
    virtual ~IGuideTools() = default;
    virtual void update_golden_grid_controls(bool) {}
    virtual void update_layout_grid_controls(bool) {}
    // The golden-ratio and layout grids draw themselves over the view
    // through the line procedure they are given.
    virtual void draw_golden_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
    virtual void draw_layout_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
    // Whether the document's perspective guides are shown.
    virtual bool perspective_guides_visible(const canvas&);
    // True while the perspective-guides tool is the current tool, with what
    // it has picked.
    virtual bool perspective_tool_current(perspective_pick& /*pick*/) { return false; }
    // The centre (16.16 picture point) and the line's unit direction of one
    // of a control point's two rotation handles; false when there is none.
    virtual bool GetRotationPoint(const canvas&, int /*point*/, int /*control*/, int /*handle*/,
                                  double* /*centre*/, double* /*direction*/) {
        return false;
    }
};
