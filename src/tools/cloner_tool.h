// Point-to-point cloning's interactive side: the numbered source and
// destination markers that option and shift-option presses of a cloning
// brush pick up and drag (a press away from every marker asks the cloning
// code for a new point), the window areas they cover, where their numbers
// go, and the crosshair that follows the sampling point; and the cloner
// tool, a brush tool that selects the cloners brush category while current
// and gives the previous category back when another brush tool begins.
#pragma once

#include <string>

#include "platform/core/registered.h"
#include "tools/brush_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kClonerToolNumber = 26;

// What the markers ask of the cloning code and the brush selection.
// Headless: no point is added, nothing recorded, no categories.
class ICloningServices {
public:
    virtual ~ICloningServices() = default;
    // Adds a source (destination) point at the press.
    virtual void clone_src_down(const DocEvent&) {}
    virtual void clone_dest_down(const DocEvent&) {}
    // Records a marker moved by (dx, dy) picture pixels.
    virtual void rec_clone_move(bool /*isSource*/, int /*index*/, double /*dx*/, double /*dy*/) {}
    virtual void CloneMappingChanged() {}
    virtual std::wstring CurrentCategoryKey() { return {}; }
    virtual void GotoCategory(const std::wstring& /*key*/) {}
    virtual std::wstring ClonersCategoryKey() { return L"Cloners"; }
    virtual void DisablePointToPointCloning() {}
};
using CloningServices = Registered<ICloningServices>;

enum class CloneEditMode { None, Sources, DragSource, Destinations, DragDestination };

// The marker state: one drag at a time.
struct CloneMarkers {
    CloneEditMode mode = CloneEditMode::None;
    int activeSource = -1, activeDest = -1;
    double dragX0 = 0, dragY0 = 0;
    Rect sourceRect = {0, 0, 0, 0}, destRect = {0, 0, 0, 0};
    // The crosshair at the point a cloning stroke samples: its last place
    // in window and in source picture pixels, the edit area it is in, and
    // whether it is shown.
    Point lastMarker = {0, 0};
    Point lastMarkerPicture = {0, 0};
    Document::EditArea* markerArea = nullptr;
    bool markerOnScreen = false;
    static constexpr int kRegularSize = 7, kActiveSize = 9, kLabelSize = 10, kNear = 10;
    static constexpr int kCrosshairReach = 8;
};
CloneMarkers& clone_markers();

void switchCloneEditMode(CloneEditMode mode);
// The marker within 10 window pixels of the event (the nearest, ties to the
// later one), -1 when none.
int cursor_near_clone_source(const DocEvent& event);
int cursor_near_clone_dest(const DocEvent& event);
// Where marker i's number goes: away from both neighbours, straight up for
// a single marker (and when the neighbours cancel out).
Point findCloneNumberingPlacement(const Point* points, int n, int i);
// The window area the markers and their numbers cover.
Rect makeCloneRect(const Point* points, int n);
void invalidateCloneRects(Document::EditArea* area, bool sources, bool destinations);
// The sampling point moved to `window` (`picture` in source pixels) in
// `area` (null: none): the crosshair's old square, in the area it was in
// while that area still exists, and its new square are redrawn.
void MoveCloneMarker(Document::EditArea* area, Point window, Point picture);
// The sampling crosshair, while shown and in this area.
void draw_clone_sampling_marker(Document::IOverlayContext& context, Document::EditArea& area);

// The numbered markers of both sets over the area while they are edited,
// the set being edited on top.
void draw_clone_markers(Document::IOverlayContext& context, Document::EditArea& area);

// Marker presses, drags and releases of a cloning brush.
void clone_marker_down(const DocEvent& event, bool source);
void clone_marker_move(const DocEvent& event);
void clone_marker_up(const DocEvent& event);

class CClonerTool : public CBrushTool {
public:
    void BeginTool(short previousTool) override;
    // Gives the brush category back (called when any brush tool begins).
    static void SwitchOut();
    // Whether choosing a brush may make the brush tool current.
    static bool AllowToolChange();

    struct State {
        bool selected = false;
        bool allowChangeTool = true;
        std::wstring savedCategory;
    };
    static State& Shared();
};

} // namespace Zantiq::Orvella::Tools
