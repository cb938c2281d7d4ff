// The navigation tools of the toolbox. The hand and the magnifier only
// choose, by modifier keys, which navigation replacement a press starts;
// the rotate tool turns the view about the edit area's centre by dragging,
// snapping to the unrotated view (and with shift to quarter turns), and a
// click resets it. The rotate tool's drag is also the view-rotation
// replacement of every tool.
#pragma once

#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kMagnifierToolNumber = 31;
inline constexpr short kHandToolNumber = 32;
inline constexpr short kRotateToolNumber = 33;

class CHandTool : public CTool {
public:
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    bool IsDrawAbortable() override { return !busy; }
};

class CMagnifierTool : public CTool {
public:
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
};

// The rotate drag: whether it runs (not when the press hit the centre), the
// press and latest window points, and the press's angle about the centre.
struct RotateDrag {
    bool mouseDownOK = false;
    int downH = 0, downV = 0;
    int lastH = 0, lastV = 0;
    double startAngle = 0;
};

class CRotateTool : public CTool {
public:
    using Drag = RotateDrag;
    static constexpr int kCursor = 140;

    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void ResetTool() override;

    // The drag itself, shared with the view-rotation replacement.
    static void MouseDown(const DocEvent& event);
    static void MouseMove(const DocEvent& event);
    static void MouseUp(const DocEvent& event);
    // An angle in radians brought into [0, 2 pi) and snapped: to 0 near 0,
    // with shift to the nearest quarter turn.
    static double SnapAngle(double angle, bool shift);

    static Drag& State() { return s_drag; }

private:
    static inline Drag s_drag{};
};

} // namespace Zantiq::Orvella::Tools
