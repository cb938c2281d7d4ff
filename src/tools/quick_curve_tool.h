// The quick-curve tool (12), which draws one freehand drag as a fitted
// Bezier path, and the scissors tool (17), which cuts a path where it is
// clicked. The vector-shapes code collects, fits, cuts and records through
// IQuickCurves; headless nothing is collected and nothing is cut. With the
// command key held both act as the shape pointer.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "tools/pen_tool.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kQuickCurveToolNumber = 12;
inline constexpr short kScissorsToolNumber = 17;

class IQuickCurves {
public:
    virtual ~IQuickCurves() = default;
    // The freehand drag: its press, each pointer sample, and the release,
    // which fits the path, makes it a shape with undo and records it.
    virtual void Start(const DocEvent&) {}
    virtual void Collect(const DocEvent&) {}
    virtual void Finish(const DocEvent&) {}
    virtual void Cancel() {}
    // The points collected so far, picture 16.16 pairs (x, y).
    virtual int EntryPoints(const int32_t** xy) {
        *xy = nullptr;
        return 0;
    }
    // The scissors' press (true: a cut is prepared) and release.
    virtual bool ScissorsDown(EditArea*, const Utility::CFixedPoint2&) { return false; }
    virtual bool ScissorsUp() { return false; }
};
using QuickCurves = Registered<IQuickCurves>;

class CShapesQuickCurveTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    void AbortAction() override;
    bool Collecting() const { return collecting_; }

private:
    // The freehand line's window rectangle, united with the last one drawn.
    void InvalidateCollected(EditArea* area);

    bool collecting_ = false;
    ::Rect lastDrawn_{0, 0, 0, 0};
};

class CScissorsTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    bool Cutting() const { return cutting_; }

private:
    bool cutting_ = false;
};

} // namespace Zantiq::Orvella::Tools
