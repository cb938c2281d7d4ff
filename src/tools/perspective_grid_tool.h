// The perspective grid tool (tool 25): drags the perspective grid's
// vanishing point, its edge point and the lines through them, with a cursor
// for each, while the perspective grid shows.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kPerspectiveGridToolNumber = 25;

class CPerspectiveGridTool : public CTool {
public:
    // What a press takes hold of.
    enum Part : int32_t {
        kEdgePoint = 1,
        kVanishingPoint = 2,
        kEdgeHorizontal = 3,
        kEdgeVertical = 4,
        kHorizon = 5,
        kNothing = 6,
    };
    // How near (picture pixels, inclusive) the pointer must be.
    static constexpr int kReach = 10;

    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    bool ChangePaletteState() override;
    void BeginTool(short previousTool) override;

    // The part under a picture point; kNothing while the grid is off.
    static Part HitTest(int32_t x, int32_t y);
    static int CursorOf(Part part);
    Part part() const { return mPart; }

private:
    Part mPart = kNothing;
    Point mLast{0, 0};
};

} // namespace Zantiq::Orvella::Tools
