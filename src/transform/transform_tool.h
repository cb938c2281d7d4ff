// The transform tool (tool 3): opens a transform of the selected layers, the
// selection or the canvas when it becomes current, lets the frame's corners,
// edge midpoints, centre and body be dragged in one of six modes (with
// Option and Command giving temporary modes), draws the frame and its
// handles over the edit area, and commits with Enter or throws the change
// away with Escape.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "tools/tool.h"
#include "transform/transform_screen_preview.h"
#include "transform/transform_session.h"

namespace Zantiq::Orvella::Transform {

inline constexpr short kTransformToolNumber = 3;
// The update category that carries the transform mode to the controls.
inline constexpr short kTransformModeCategory = 483;

class CTransformTool : public Tools::CTool {
public:
    enum TransformMode : int16_t {
        kPerspectiveDistort = 0,
        kDistort = 1,
        kSkew = 2,
        kRotate = 3,
        kScale = 4,
        kMove = 5,
    };
    static constexpr int16_t kNoSavedMode = 999;

    // Cursor numbers of the handles.
    static constexpr int kCentreCursor = 226;
    static constexpr int kDistortCornerCursor = 143;
    static constexpr int kRotateCornerCursor = 217;
    static constexpr int kInsideCursor = 400;

    CTransformTool();
    ~CTransformTool() override;

    // Stores the mode; modes 0 to 5 also choose the drag it gives, any other
    // value keeps the previous drag.
    void SetMode(int16_t m);
    int16_t Mode() const { return mMode; }
    int16_t SavedMode() const { return mSavedMode; }
    DragKind Drag() const { return mDrag; }

    void OnMouseDown(const Tools::DocEvent& event) override;
    void OnMouseMove(const Tools::DocEvent& event) override;
    void OnMouseUp(const Tools::DocEvent& event) override;
    void OnTrackCursor(const Tools::DocEvent& event) override;
    void BeginTool(short previousTool) override;
    bool ResetIsNeeded() const override { return mSession.IsDirty(); }
    bool RequiresReset(unsigned int changeId) const override;
    bool QueryEndTool() override;
    bool QuerySuspendTool(short reason) override;
    void EndTool(short nextTool) override;
    void DrawOverlay(Document::IOverlayContext& context, Tools::EditArea& area) override;
    bool OnEnterKey() override;
    bool OnEscapeKey() override;
    void OnKeyDown(const Tools::KeyEvent& event) override;
    void OnKeyUp(const Tools::KeyEvent& event) override;
    short GetNextTool() override { return 2; }
    bool SwitchToNextTool() override { return mSwitchToNext; }

    // Commits a pending change as one undo step; without one the transform
    // is simply closed. A commit that fails (after its alert) keeps the
    // transform open with every layer as it was.
    void OnApply();
    // Puts every pixel back and opens the transform again from its start.
    void OnCancel();
    // The centre back at the average of the corners.
    void OnResetLoci();

    bool IsValidTarget() const { return mSession.IsOpen(); }
    bool IsDirty() const { return mSession.IsDirty(); }
    TransformSession& Session() { return mSession; }
    CTransformScreenPreview& ScreenPreview() { return mScreenPreview; }

    // "ruby-preview": true shows the open transform as a tinted silhouette
    // sampled at window resolution instead of rendering every pixel into
    // the document at each drag step. Persistent.
    static DataBinding::DataSource<bool>& RubyPreview();
    // The listener of "ruby-preview": switches the open transform between
    // the two previews.
    void DrawPreview(const DataBinding::IDataSource* source = nullptr);
    // Builds the screen preview's merged source from the open transform.
    void CreateRubyPreview();
    // After a played line or a selection dialog changed or committed the
    // tool's own transform: the screen follows it.
    void TransformPlayed();

    // The cursor for a point over the frame's window handles in the current
    // mode (-1 the plain cursor); `inside` says the point lies in the frame.
    int CursorFor(const CHandles::CWindowHandles& handles, const Point& window, bool inside) const;
    // The temporary mode the modifier keys give with the pointer over the
    // handles; the mode itself when they give none.
    int16_t TemporaryMode(uint32_t modifiers, const CHandles::CWindowHandles& handles, const Point& window) const;

    // Opens the transform with the sources kept in place (Transform Duplicate).
    static void TransformDuplicate();

private:
    bool Open(bool duplicate);
    void SaveModeFor(uint32_t modifiers);
    void RestoreSavedMode();
    void Invalidate();

    TransformSession mSession;
    CTransformScreenPreview mScreenPreview;
    DataBinding::ReflectBinding<CTransformTool> mRubyBinding;
    Tools::EditArea* mArea = nullptr;
    int16_t mMode = kMove;
    int16_t mSavedMode = kNoSavedMode;
    DragKind mDrag = DragKind::move;
    DragKind mCurrentDrag = DragKind::move;
    DragRoles mRoles;
    CHandles::CNode mDragStart;
    bool mTracking = false;
    bool mDragging = false;
    bool mEdgeHandle = false;
    bool mMoveGrabbedHandle = false;
    bool mSwitchToNext = false;
    bool mResetEnabled = true;
    bool mApplying = false;
    bool mOpened = false;
    bool mApplied = false;

    static inline bool sDuplicateMode = false;
};

// The tool's class for tool 3 and its menu commands.
void RegisterTransformTool();

} // namespace Zantiq::Orvella::Transform
