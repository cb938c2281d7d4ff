// What the picture model asks of the perspective guides tool.
// The headless default does nothing and answers "none"; the neighbour
// registers its own (Registered<I>::set).
#pragma once

#include <cstdint>

#include "picture/guide_overlay.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class canvas;

// The perspective guides' drawing state. (The symmetry record derives its
// own planes; the composition grids have ICompositionGrids.) The perspective
// guides tool registers it.
class IGuideTools {
public:
    virtual ~IGuideTools() = default;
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

} // namespace Zantiq::Orvella::Picture
