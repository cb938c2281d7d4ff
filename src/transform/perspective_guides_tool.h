// The perspective guides tool (tool 37): edits the shown canvas's vanishing
// points, their control points and rotation handles and the horizon by
// dragging them on the canvas, and carries the guides between a canvas's
// record and the data sources the property bar binds to.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "tools/tool.h"
#include "transform/perspective_guide_snapping.h"

namespace Zantiq::Orvella::Transform {

inline constexpr short kPerspectiveGuidesToolNumber = 37;

class CPerspectiveGuidesTool : public Tools::CTool {
public:
    // What a drag moves.
    enum DragMode : int8_t {
        kIdle = 0,
        kMovePoint = 1,
        kMoveControlPoint = 2,
        kMovePointWithControls = 3,
        kMoveAll = 4,
        kRotateGuideLine = 5,
        kMoveHorizon = 6,
    };
    // The target of a hit that is the horizon, and the part that is the point itself.
    static constexpr int64_t kHorizonTarget = 65536;
    static constexpr int64_t kNothing = -1;
    // Cursors over a rotation handle and over anything else the tool drags.
    static constexpr int kRotateCursor = 217;
    static constexpr int kMoveCursor = 216;
    static constexpr int kPlainCursor = -1;

    CPerspectiveGuidesTool();
    ~CPerspectiveGuidesTool() override;

    void OnMouseDown(const Tools::DocEvent& event) override;
    void OnMouseMove(const Tools::DocEvent& event) override;
    void OnMouseUp(const Tools::DocEvent& event) override;
    void OnTrackCursor(const Tools::DocEvent& event) override;
    void EndTool(short nextTool) override;
    // Switches the shown canvas's guides off and forgets their set-up: the
    // next switch-on sets them up afresh.
    void ResetTool() override;
    void OnResetTool(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) { ResetTool(); }

    // What lies under a picture point (whole pixels) of the current edit
    // area: (target, part) as in kNothing, a point index with kNothing, a
    // point index with a control index, a point index with
    // 65536 * (handle + 1) + control, or kHorizonTarget with kNothing.
    std::pair<int64_t, int64_t> HitTest(Document::DocPoint point) const;

    // Handle `side` (0 toward the vanishing point, 1 away) of control point
    // `control`, 125 screen pixels of `onePixel` (16.16) along its guide
    // line; `direction` gets the line's unit direction away from the point.
    // (0, 0), direction untouched, for an index out of range.
    static Fixed2DVector GetRotationPoint(int32_t onePixel, const Picture::VanishingPoint* point, int control, int side,
                                          Fixed2DVector* direction = nullptr);
    // The same for vanishing point `index` of the edit area's canvas.
    static Fixed2DVector GetRotationPoint(const Document::EditArea& area, int index, int control, int side,
                                          Fixed2DVector* direction = nullptr);
    // Signed distance in picture pixels from p to the line through q1 and
    // q2; moving the line by (n.y, -n.x) times it, n = norm(q1 - q2), puts
    // the line on p. With q1 on q2, p.y - q1.y.
    static double DistanceLineToPoint(Fixed2DVector q1, Fixed2DVector q2, Fixed2DVector p);

    // Invalidates the current edit area's canvas.
    static void Redraw();
    // The record into the data sources; positions as fractions of the size.
    static void FromGuidesData(const Picture::PerspectiveGuidesData& data, short height, short width);
    static void FromDocumentData(const Picture::canvas* c);
    // The data sources into the main canvas's record.
    static void FromDataSources();
    // Loads the current edit area's guides into the data sources, or, with
    // setUp and guides never set up, sets them up from the default preset.
    static void Initialize(bool setUp);

    // The drag in progress, for the guides' drawing.
    DragMode dragMode() const { return mDragMode; }
    int dragPointIndex() const;
    int controlIndex() const { return mControlIndex; }

private:
    void StartDrag(const Tools::DocEvent& event, std::pair<int64_t, int64_t> hit);

    DragMode mDragMode = kIdle;
    Picture::VanishingPoint* mDragTarget = nullptr;
    Picture::canvas* mDragCanvas = nullptr;
    Fixed2DVector mLastPoint;
    Fixed2DVector mTargetStart;
    int32_t mControlIndex = 0;
    int32_t mHandleSide = -1;
    std::unique_ptr<DataBinding::EventHandler<CPerspectiveGuidesTool>> mResetHandler;
};

// Makes tool 37 the perspective guides tool and lets the guides' drawing
// ask it for its handles and its drag; once.
void RegisterPerspectiveGuidesTool();

} // namespace Zantiq::Orvella::Transform
