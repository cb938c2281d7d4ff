// The crop tool of the toolbox (tool 9): command makes a press the layer
// adjuster's and option the dropper's; otherwise presses, drags and releases
// go to the crop rectangle, the cursor tells the handle under the pointer,
// and the overlay draws the rectangle with its handles.
#pragma once

#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kCropToolNumber = 9;

class CCropTool : public CBaseAdjusterTool {
public:
    // Cursor numbers: inside the rectangle, and the corners and sides.
    static constexpr int kPlainCursor = 2;
    static constexpr int kInsideCursor = 216;

    ~CCropTool() override = default;
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    bool ChangePaletteState() override;
    void BeginTool(short previousTool) override;
    void DrawOverlay(Document::IOverlayContext& context, EditArea& area) override;
    bool ToolNeedsTracking() const { return true; }
    bool ToolTrackingIsNewStyle() const { return true; }

    // The cursor of a handle class of point_near_rect (0 away, 1 to 8 the
    // corners and sides clockwise from the top-left, 9 inside).
    static int CursorForHandle(int handle);

private:
    bool mCropping = false; // a crop drag begun by the press is under way
};

// Makes tool 9 the crop tool.
void RegisterCropTool();

} // namespace Zantiq::Orvella::Tools
