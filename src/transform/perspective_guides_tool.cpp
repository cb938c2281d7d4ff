// The perspective guides tool: hit tests, drags and cursors over the guides,
// and the transfers between a canvas's guide record and the data sources.
#include "transform/perspective_guides_tool.h"

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "picture/guide_tools_neighbour.h"
#include "tools/tool_selector.h"
#include "transform/perspective_guide_data_sources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Zantiq::Orvella::Transform {

namespace {

// One whole pixel in the record's 16.16 coordinates: a stored 98304 divided by this is 1.5 pixels.
constexpr double kGuidesToolFixedOne = 65536.0;
// The hit square's half side in screen pixels.
constexpr double kGuidesToolTolerance = 5.0;
// The rotation handles' distance from their control point in screen pixels.
constexpr double kGuidesToolHandleDistance = 125.0;

Fixed2DVector GuidesToolVector(const Picture::Fixed2DPoint& p) { return Fixed2DVector{p.x, p.y}; }

// A 64-bit sum held to the 16.16 range: a point dragged to the edge of what
// the record holds stops there.
int32_t GuidesToolClamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Each axis is added in 64 bits and stops at its own limit: 2147483000 moved by 65536 ends at
// 2147483647 instead of wrapping round to a negative coordinate.
void GuidesToolMove(Picture::Fixed2DPoint& p, Fixed2DVector by) {
    p.x = GuidesToolClamp(int64_t(p.x) + by.x);
    p.y = GuidesToolClamp(int64_t(p.y) + by.y);
}

// Moving the point and its control points by the same vector keeps the directions of its guide
// lines. The count comes from the record, so it is held to 0 to 2 before it is used as an index.
void GuidesToolMoveWithControls(Picture::VanishingPoint& v, Fixed2DVector by) {
    GuidesToolMove(v.position, by);
    const int controls = std::clamp(v.num_control_points, 0, 2);
    for (int j = 0; j < controls; ++j) GuidesToolMove(v.control_points[j], by);
}

Picture::canvas* GuidesToolCurrentCanvas() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    return area != nullptr ? area->GetCanvas() : nullptr;
}

// The event's own canvas comes first; the current edit area's canvas stands in when the event
// carries none. The result can still be null.
Picture::canvas* GuidesToolEventCanvas(const Document::DocEvent& event) {
    if (Picture::canvas* c = event.GetCanvas()) return c;
    return GuidesToolCurrentCanvas();
}

// The current tool when it is the guides tool.
const CPerspectiveGuidesTool* CurrentGuidesTool() {
    return dynamic_cast<const CPerspectiveGuidesTool*>(Tools::g_Tool().GetCurrentTool());
}

// What the guides' drawing asks of the tool.
class PerspectiveGuidesToolDrawing final : public Picture::IGuideTools {
public:
    // Returns false and leaves pick alone when another tool is current. The control index is
    // passed on just for the two drags that use one, because mControlIndex keeps its old value
    // after a drag ends and would otherwise name a control point that is not being dragged.
    bool perspective_tool_current(Picture::perspective_pick& pick) override {
        const CPerspectiveGuidesTool* tool = CurrentGuidesTool();
        if (tool == nullptr) return false;
        pick.state = tool->dragMode();
        pick.point = tool->dragMode() == CPerspectiveGuidesTool::kIdle ? -1 : tool->dragPointIndex();
        pick.control = tool->dragMode() == CPerspectiveGuidesTool::kMoveControlPoint ||
                               tool->dragMode() == CPerspectiveGuidesTool::kRotateGuideLine
                           ? tool->controlIndex()
                           : -1;
        return true;
    }
    // Checks the indexes against the record, then leaves the geometry to the tool's static
    // function. Either output may be null. The centre stays in raw 16.16 units, while the
    // direction is divided down to a unit vector.
    bool GetRotationPoint(const Picture::canvas& c, int point, int control, int handle, double* centre,
                          double* direction) override {
        const Picture::PerspectiveGuidesData& d = c.perspective_guides;
        if (point < 0 || point >= std::clamp(d.num_points, 0, 3)) return false;
        const Picture::VanishingPoint& v = d.points[point];
        if (control < 0 || control >= v.num_control_points || handle < 0 || handle > 1) return false;
        Fixed2DVector dir;
        const Fixed2DVector at = CPerspectiveGuidesTool::GetRotationPoint(c._one_pixel(), &v, control, handle, &dir);
        if (centre != nullptr) {
            centre[0] = at.x;
            centre[1] = at.y;
        }
        if (direction != nullptr) {
            direction[0] = dir.x / kGuidesToolFixedOne;
            direction[1] = dir.y / kGuidesToolFixedOne;
        }
        return true;
    }
};

} // namespace

// Subscribes to the reset event, then loads the current canvas's guides into the data sources, so
// the bound controls start from that canvas. Snapping is resumed even when there is no canvas.
CPerspectiveGuidesTool::CPerspectiveGuidesTool()
    : mResetHandler(std::make_unique<DataBinding::EventHandler<CPerspectiveGuidesTool>>(
          "reset-perspectiveguides", this, &CPerspectiveGuidesTool::OnResetTool)) {
    if (Picture::canvas* c = GuidesToolCurrentCanvas()) {
        FromGuidesData(c->perspective_guides, c->height, c->width);
        c->Invalidate();
    }
    ResumePerspectiveGuideSnapping();
}

// The responder leaves the event services and its events before the tool goes.
CPerspectiveGuidesTool::~CPerspectiveGuidesTool() { mResetHandler.reset(); }

// The index is the distance from the start of the points array, which works because StartDrag
// takes the target from this same canvas's record. A horizon drag reports 0, as it holds the first
// point.
int CPerspectiveGuidesTool::dragPointIndex() const {
    if (mDragTarget == nullptr || mDragCanvas == nullptr) return -1;
    return int(mDragTarget - mDragCanvas->perspective_guides.points);
}

// The first match wins: points in index order, each one before its control points, each control
// point before its two handles, and the horizon last. A point lying on the horizon can therefore
// still be grabbed.
std::pair<int64_t, int64_t> CPerspectiveGuidesTool::HitTest(Document::DocPoint point) const {
    const std::pair<int64_t, int64_t> nothing{kNothing, kNothing};
    Document::EditArea* area = Document::EditArea::GetCurrent();
    const Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return nothing;
    int fixed[2];
    point.convert2fixed(fixed);
    const Fixed2DVector p{fixed[0], fixed[1]};
    const Picture::PerspectiveGuidesData& r = c->perspective_guides;
    const double scale = area->areaGetScaleFactor();
    // The tolerance is constant on screen, so it shrinks in picture pixels as the zoom grows: at
    // scale 2 it is 2.5 pixels, which makes e 163840. A scale of zero or less falls back to 5
    // picture pixels.
    const double tol = scale > 0 ? kGuidesToolTolerance / scale : kGuidesToolTolerance;
    const int64_t e = int64_t(std::trunc(tol * kGuidesToolFixedOne + 0.5));
    const auto hits = [&](Fixed2DVector q) {
        // Subtracted in 64 bits, since two coordinates at opposite ends of the 16.16 range differ
        // by more than 32 bits can hold.
        return std::llabs(int64_t(p.x) - q.x) <= e && std::llabs(int64_t(p.y) - q.y) <= e;
    };
    const int points = std::clamp(r.num_points, 0, 3);
    // Points, control points and handles can be hit just while the primary lines are shown; the
    // horizon depends on its own flag.
    if (r.primary_visible) {
        const int32_t one = area->one_pixel();
        for (int i = 0; i < points; ++i) {
            const Picture::VanishingPoint& v = r.points[i];
            if (hits(GuidesToolVector(v.position))) return {i, kNothing};
            const int controls = std::clamp(v.num_control_points, 0, 2);
            for (int j = 0; j < controls; ++j) {
                if (hits(GuidesToolVector(v.control_points[j]))) return {i, j};
                for (int s = 0; s < 2; ++s)
                    if (hits(GetRotationPoint(one, &v, j, s))) return {i, 65536 * (s + 1) + j};
            }
        }
    }
    if (r.horizon_visible && points > 0) {
        const Fixed2DVector first = GuidesToolVector(r.points[0].position);
        // With two or more points the horizon is the line through the first two; with one it is
        // the level line through that point. The distance is in picture pixels, so it is compared
        // with tol and not with e.
        const double dist = points >= 2
                                ? std::fabs(DistanceLineToPoint(first, GuidesToolVector(r.points[1].position), p))
                                : std::fabs(double(p.y) - double(first.y)) / kGuidesToolFixedOne;
        if (dist < tol) return {kHorizonTarget, kNothing};
    }
    return nothing;
}

// Starts at the control point and goes along the unit direction from the vanishing point,
// backwards for side 0 and forwards for side 1. With onePixel at 65536, side 1 gives k = 8192000,
// which is 125 pixels; at 32768 it is 62.5 picture pixels, the same length on screen.
Fixed2DVector CPerspectiveGuidesTool::GetRotationPoint(int32_t onePixel, const Picture::VanishingPoint* point, int control,
                                                       int side, Fixed2DVector* direction) {
    if (point == nullptr || control < 0 || control >= point->num_control_points || control > 1 || side < 0 ||
        side > 1)
        return Fixed2DVector{};
    const Fixed2DVector c = GuidesToolVector(point->control_points[control]);
    const Fixed2DVector dir = (c - GuidesToolVector(point->position)).Normalize();
    if (direction != nullptr) *direction = dir;
    const double along = std::trunc(double(2 * side - 1) * kGuidesToolHandleDistance * kGuidesToolFixedOne + 0.5);
    const int32_t k = GuidesToolClamp(int64_t(std::trunc(double(onePixel) * along / kGuidesToolFixedOne)));
    const Fixed2DVector by = dir * k;
    return Fixed2DVector{GuidesToolClamp(int64_t(c.x) + by.x), GuidesToolClamp(int64_t(c.y) + by.y)};
}

Fixed2DVector CPerspectiveGuidesTool::GetRotationPoint(const Document::EditArea& area, int index, int control,
                                                       int side, Fixed2DVector* direction) {
    const Picture::canvas* c = area.GetCanvas();
    // The index is checked against the held count before the address of the array element is
    // taken.
    if (c == nullptr || index < 0 || index >= std::clamp(c->perspective_guides.num_points, 0, 3))
        return Fixed2DVector{};
    return GetRotationPoint(area.one_pixel(), &c->perspective_guides.points[index], control, side, direction);
}

// Works in doubles of whole pixels, because products of raw 16.16 values would overflow 32 bits.
// For q1 (0, 0), q2 (10, 0) and p (3, 4), a is 0, b is -10 and c is 0, which gives 4. Swapping q1
// and q2 flips the sign, so a caller must build its normal from the same order.
double CPerspectiveGuidesTool::DistanceLineToPoint(Fixed2DVector q1, Fixed2DVector q2, Fixed2DVector p) {
    const double x1 = q1.x / kGuidesToolFixedOne, y1 = q1.y / kGuidesToolFixedOne;
    const double x2 = q2.x / kGuidesToolFixedOne, y2 = q2.y / kGuidesToolFixedOne;
    const double px = p.x / kGuidesToolFixedOne, py = p.y / kGuidesToolFixedOne;
    // Equal points give a zero length, and the division below would have no meaning. Comparing the
    // raw integers makes the test exact.
    if (q1.x == q2.x && q1.y == q2.y) return py - y1;
    const double a = y2 - y1, b = x1 - x2, c = x2 * y1 - x1 * y2;
    return -(a * px + b * py + c) / std::sqrt(a * a + b * b);
}

void CPerspectiveGuidesTool::OnMouseDown(const Tools::DocEvent& event) {
    // A second press during a drag is ignored, so the running drag keeps its target and mode.
    if (mDragMode != kIdle) return;
    int fixed[2];
    event.picturePoint.convert2fixed(fixed);
    // Stored before the hit test, so the first move of a drag is measured from the press.
    mLastPoint = Fixed2DVector{fixed[0], fixed[1]};
    const std::pair<int64_t, int64_t> hit = HitTest(event.picturePoint);
    if (hit.first == kNothing) return;
    StartDrag(event, hit);
}

void CPerspectiveGuidesTool::StartDrag(const Tools::DocEvent& event, std::pair<int64_t, int64_t> hit) {
    Picture::canvas* c = GuidesToolEventCanvas(event);
    if (c == nullptr) return;
    Picture::PerspectiveGuidesData& r = c->perspective_guides;
    const auto [target, part] = hit;
    // Must come first: a horizon hit also has kNothing as its part, and the next branch would take
    // 65536 as a point index.
    if (target == kHorizonTarget) {
        mDragMode = kMoveHorizon;
        mDragTarget = &r.points[0];
    } else if (part == kNothing) {
        // The held modifiers must match exactly. Shift moves the point with its control points,
        // Command and Shift together move all points, and any other combination, Command alone
        // included, moves just the point.
        const uint32_t held = event.modifiers & Tools::kModifierMask;
        mDragMode = held == Tools::kShiftKey                           ? kMovePointWithControls
                    : held == (Tools::kCommandKey | Tools::kShiftKey) ? kMoveAll
                                                                       : kMovePoint;
        mDragTarget = &r.points[target];
    } else {
        mDragTarget = &r.points[target];
        // The low 16 bits are the control index and the rest is the handle plus one: 65537 gives
        // control 1 and handle 0.
        mControlIndex = int32_t(part & 0xFFFF);
        if (part < 65536) {
            mDragMode = kMoveControlPoint;
            mHandleSide = -1;
        } else {
            mDragMode = kRotateGuideLine;
            mHandleSide = int32_t(part / 65536 - 1);
        }
    }
    mDragCanvas = c;
    busy = true;
    // Kept for the rotation, which needs the point's place at the press while the drag itself
    // changes the position.
    mTargetStart = GuidesToolVector(mDragTarget->position);
    c->Invalidate();
}

// Edits the canvas's record directly and redraws; the data sources catch up in OnMouseUp. Point
// moves add the step since the last event, while rotation and horizon moves work from the cursor's
// position itself.
void CPerspectiveGuidesTool::OnMouseMove(const Tools::DocEvent& event) {
    int fixed[2];
    event.picturePoint.convert2fixed(fixed);
    const Fixed2DVector P{fixed[0], fixed[1]};
    const Fixed2DVector delta = P - mLastPoint;
    mLastPoint = P;
    if (mDragMode == kIdle || mDragTarget == nullptr || mDragCanvas == nullptr) return;
    Picture::PerspectiveGuidesData& r = mDragCanvas->perspective_guides;
    Picture::VanishingPoint& v = *mDragTarget;
    switch (mDragMode) {
    // The control points stay where they are, so the guide lines swing about them.
    case kMovePoint: GuidesToolMove(v.position, delta); break;
    case kMoveControlPoint: GuidesToolMove(v.control_points[mControlIndex], delta); break;
    case kMovePointWithControls: GuidesToolMoveWithControls(v, delta); break;
    case kMoveAll:
        for (int k = 0; k < std::clamp(r.num_points, 0, 3); ++k) GuidesToolMoveWithControls(r.points[k], delta);
        break;
    case kRotateGuideLine: {
        // The dragged guide line turns about its control point; the point
        // slides along its other guide line.
        const Fixed2DLine turned{GuidesToolVector(v.control_points[mControlIndex]), P};
        // Built from the position at the press, not the present one, so rounding in earlier moves
        // does not tilt the line. With the start at (0, 0), the other control point at (10, 0),
        // the dragged one at (5, 5) and the cursor at (7, 9), the point lands on (2.5, 0).
        const Fixed2DLine kept{mTargetStart, GuidesToolVector(v.control_points[1 - mControlIndex])};
        Fixed2DVector at;
        // Lines without a usable crossing leave the point where the last move put it.
        if (!turned.IntersectWith(kept, at)) return;
        v.position = Picture::Fixed2DPoint{at.x, at.y};
        break;
    }
    case kMoveHorizon: {
        Fixed2DVector offset;
        const Fixed2DVector first = GuidesToolVector(r.points[0].position);
        if (r.num_points >= 2) {
            const Fixed2DVector second = GuidesToolVector(r.points[1].position);
            const double d = DistanceLineToPoint(first, second, P);
            const Fixed2DVector n = (first - second).Normalize();
            // Shifts the horizon at right angles to itself until it passes through the cursor. For
            // points at (0, 0) and (100, 0) and the cursor at (40, 10), d is 10, n is (-1, 0) and
            // the offset is (0, 10). Holding d to the 16.16 range first keeps the scaled number
            // within 32 bits.
            offset = Fixed2DVector{n.y, -n.x} * GuidesToolClamp(int64_t(std::trunc(
                                                    std::clamp(d, -32768.0, 32767.0) * kGuidesToolFixedOne + 0.5)));
        } else {
            offset = Fixed2DVector{0, GuidesToolClamp(int64_t(P.y) - first.y)};
        }
        // The first two points get the same offset, so the horizon keeps its slope. A third point
        // stays put.
        GuidesToolMoveWithControls(r.points[0], offset);
        GuidesToolMoveWithControls(r.points[1], offset);
        break;
    }
    case kIdle: return;
    }
    mDragCanvas->Invalidate();
}

// Hands the edited record to the data sources, but not when no drag was running. The pointers are
// cleared in either case, so none into the record outlives the drag.
void CPerspectiveGuidesTool::OnMouseUp(const Tools::DocEvent& event) {
    if (mDragMode != kIdle) FromDocumentData(GuidesToolEventCanvas(event));
    mDragMode = kIdle;
    mDragTarget = nullptr;
    mDragCanvas = nullptr;
    busy = false;
}

void CPerspectiveGuidesTool::OnTrackCursor(const Tools::DocEvent& event) {
    // The cursor chosen before the press stays for the whole drag, even if the pointer leaves its
    // target.
    if (mDragMode != kIdle) return;
    const auto [target, part] = HitTest(event.picturePoint);
    // A horizon hit has part -1 and so falls through to the move cursor; just handles have parts
    // of 65536 and up.
    const int cursor = target == kNothing ? kPlainCursor : part >= 65536 ? kRotateCursor : kMoveCursor;
    Tools::ToolEnvironment::get().SetCursor(cursor);
}

void CPerspectiveGuidesTool::EndTool(short) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    const Picture::PerspectiveGuidesData& r = main->perspective_guides;
    // Redrawn without the tool's handles.
    if (r.enabled && (r.primary_visible || r.secondary_visible || r.horizon_visible)) main->Invalidate();
}

void CPerspectiveGuidesTool::ResetTool() {
    Picture::canvas* c = GuidesToolCurrentCanvas();
    if (c == nullptr) return;
    // Done before in_use is cleared, so whatever the source's listeners write, the record ends up
    // as not set up. The next toggle then takes its set-up path.
    PerspectiveGuideDataSources::getInstance().enabled.setValue(false, nullptr);
    c->perspective_guides.in_use = false;
    c->Invalidate();
}

void CPerspectiveGuidesTool::Redraw() {
    if (Picture::canvas* c = GuidesToolCurrentCanvas()) c->Invalidate();
}

void CPerspectiveGuidesTool::FromGuidesData(const Picture::PerspectiveGuidesData& data, short height, short width) {
    PerspectiveGuideDataSources::getInstance().FromGuidesData(data, height, width);
}

void CPerspectiveGuidesTool::FromDocumentData(const Picture::canvas* c) {
    // A null canvas is accepted here, which lets OnMouseUp pass on its lookup unchecked.
    if (c != nullptr) FromGuidesData(c->perspective_guides, c->height, c->width);
}

void CPerspectiveGuidesTool::FromDataSources() { PerspectiveGuideDataSources::getInstance().FromDataSources(); }

void CPerspectiveGuidesTool::Initialize(bool setUp) {
    Picture::canvas* c = GuidesToolCurrentCanvas();
    if (c != nullptr) {
        // With setUp false the record is loaded even if its guides were never set up; the set-up
        // runs just when it is asked for and in_use is still false.
        if (c->perspective_guides.in_use || !setUp) {
            FromGuidesData(c->perspective_guides, c->height, c->width);
            c->Invalidate();
        } else {
            PerspectiveGuideDataSources::getInstance().setUpGuides();
        }
    }
    ResumePerspectiveGuideSnapping();
}

// The flag makes later calls do nothing. The drawing object is static because the registry is
// given its address; it holds no state and looks up the current tool on each call.
void RegisterPerspectiveGuidesTool() {
    static bool done = false;
    if (done) return;
    done = true;
    Tools::CToolSelector::RegisterToolFactory(kPerspectiveGuidesToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CPerspectiveGuidesTool()); });
    static PerspectiveGuidesToolDrawing drawing;
    Registered<Picture::IGuideTools>::set(&drawing);
}

} // namespace Zantiq::Orvella::Transform
