// The transform tool: its modes and temporary modes, the hit tests that pick
// what a press drags, the cursors, the frame drawn over the edit area, Enter
// and Escape, and the Orientation menu's transform items.
#include "transform/transform_tool.h"

#include "layerops/reference_layers.h"

#include <cmath>
#include <memory>

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "platform/classic/mac_types.h"
#include "resources/alerts.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "transform/transform_script.h"

namespace Zantiq::Orvella::Transform {
namespace {

using Tools::kCommandKey;
using Tools::kModifierMask;
using Tools::kOptionKey;
using Tools::kShiftKey;

// The commands a pending transform survives: its own mode items, commit,
// cancel, reset reference, the dialogs and the palette's mode control.
bool transformToolKeepsFor(unsigned int command) {
    // A number missing from this list gives false, and RequiresReset then falls back on
    // mResetEnabled, so a new command that must leave an open transform alone has to be added
    // here.
    switch (command) {
    case 102: case 136: case 273: case 289: case 561: case 562: case 570: case 610: case 611: case 612:
    case 819: case 820: case 821: case 822: case 823: case 827: case 828: case 829: case 830: case 833:
    case 834: return true;
    default: return false;
    }
}

// The mode is used directly as the index, so the table must keep the order of the mode constants,
// and callers must pass a mode from kPerspectiveDistort to kMove. SetMode tests that range before
// it calls.
DragKind dragOfMode(int16_t m) {
    static constexpr DragKind kinds[] = {DragKind::perspective, DragKind::distort, DragKind::skew,
                                         DragKind::rotate,      DragKind::scale,   DragKind::move};
    return kinds[m];
}

// The cast gives null while another kind of tool is current, so callers test the result before
// they use it.
CTransformTool* currentTransformTool() {
    return dynamic_cast<CTransformTool*>(Tools::g_Tool().GetCurrentTool());
}

bool windowHit(const CHandles::CNode& node, const Point& p) { return node.ContainsPoint(p); }

// The first of four handles within reach of the window point, -1 for none.
int firstHandleHit(const CHandles::CNode* nodes, const Point& p) {
    // When handles overlap in a small frame, the lowest index wins: a point within reach of
    // handles 1 and 3 gives 1.
    for (int i = 0; i < 4; ++i)
        if (windowHit(nodes[i], p)) return i;
    return -1;
}

// The commit question when the tool is left with a change pending: 1
// commits, 2 throws the change away, anything else keeps the tool.
short askCommitTransform() {
    bool found = false;
    std::wstring question =
        Platform::String::Table::instance()->getString(L"Message Boxes", L"Commit Transformation Box", found);
    // A missing table entry and an empty one are treated alike, so the alert always has a question
    // to show.
    if (!found || question.empty()) question = L"Commit the transformation?";
    return caution_alert(1, 0, TKvoStringUTF8(question), 1);
}

} // namespace

DataBinding::DataSource<bool>& CTransformTool::RubyPreview() {
    // Made once and kept to the end: the registry may be gone before statics die.
    // Off at first: the full preview shows the picture itself; the tinted
    // screen preview is the cheaper choice the saved setting may make.
    static auto* source = new DataBinding::DataSource<bool>("ruby-preview", false, true);
    return *source;
}

// Through this binding a change of the setting reaches DrawPreview, which switches an open
// transform from one kind of preview to the other.
CTransformTool::CTransformTool() { mRubyBinding.bind(&RubyPreview(), this, &CTransformTool::DrawPreview, false); }

CTransformTool::~CTransformTool() {
    // A tool destroyed in the middle of a transform still has to put the lifted sources back and
    // drop the undo entry, which Cancel does.
    if (mSession.IsOpen()) mSession.Cancel();
}

void CTransformTool::CreateRubyPreview() {
    if (!mSession.IsOpen()) return;
    // The pixels are made for the view of the edit area, so they are asked for only when the build
    // succeeded and an area is known.
    if (mScreenPreview.Build(mSession.Previews(), mSession.Handles()) && mArea)
        mScreenPreview.CreatePixelRect(ScreenViewOf(*mArea));
}

// Called by the playback after a script line or a dialog has worked on this tool's transform. A
// session still open was only reshaped, so the screen preview is redrawn later; a closed one was
// finished, so the screen preview is dropped.
void CTransformTool::TransformPlayed() {
    if (mSession.IsOpen()) {
        mScreenPreview.MarkStale();
    } else {
        mApplied = true;
        mScreenPreview.OnCancel();
    }
    Invalidate();
}

// Switches between the two previews in the middle of a transform. With the setting on, the screen
// preview is marked stale, built if it has no store yet, and the session's full preview is turned
// off; with it off, the full preview is turned on again.
void CTransformTool::DrawPreview(const DataBinding::IDataSource*) {
    if (!mSession.IsOpen()) return;
    const bool ruby = RubyPreview().getValue();
    if (ruby) {
        mScreenPreview.MarkStale();
        if (!mScreenPreview.OwnsStore()) CreateRubyPreview();
    }
    mSession.SetFullPreview(!ruby);
    Invalidate();
}

void CTransformTool::SetMode(int16_t m) {
    mMode = m;
    // A mode outside the range is still stored in mMode, but mDrag then keeps the drag of the last
    // mode inside it.
    if (m >= kPerspectiveDistort && m <= kMove) mDrag = dragOfMode(m);
}

// Opens a session on the current edit area. It gives false when there is no area, no canvas or
// nothing the session will transform, and BeginTool then asks to move on to another tool.
bool CTransformTool::Open(bool duplicate) {
    mArea = Tools::EditArea::GetCurrent();
    Picture::canvas* c = mArea ? mArea->GetCanvas() : nullptr;
    if (c == nullptr) return false;
    TransformSession::Options options;
    options.duplicate = duplicate;
    options.fullPreview = !RubyPreview().getValue();
    // The old screen preview goes before the session is opened, so a refused opening leaves no
    // silhouette of the previous transform behind.
    mScreenPreview.OnCancel();
    if (!mSession.Open(c, mArea, options)) return false;
    // This has to follow the session's Open, because CreateRubyPreview does nothing without an
    // open session.
    if (!options.fullPreview) CreateRubyPreview();
    mSession.Handles().shown = true;
    mOpened = true;
    mApplied = false;
    Invalidate();
    return true;
}

void CTransformTool::Invalidate() {
    if (mArea) mArea->invalidateWindow();
}

void CTransformTool::BeginTool(short previousTool) {
    CTool::BeginTool(previousTool);
    mSwitchToNext = false;
    // Option counts only when it is the one key held among those in kModifierMask; together with
    // another of them it starts an ordinary transform. TransformDuplicate asks for the same thing
    // through the flag.
    const bool duplicate =
        sDuplicateMode || (Tools::ToolEnvironment::get().CurrentModifiers() & kModifierMask) == kOptionKey;
    // A document that cannot be transformed (nothing to lift, a locked
    // layer, a refused commit of a special layer) sends the user on.
    if (Tools::EditArea::GetCurrent() != nullptr && !Open(duplicate)) mSwitchToNext = true;
}

void CTransformTool::EndTool(short nextTool) {
    // Leaving without a commit puts every pixel back and drops the undo entry.
    if (mSession.IsOpen()) mSession.Cancel();
    mScreenPreview.OnCancel();
    mSession.Handles().shown = false;
    Invalidate();
    // A press cut short by the tool change must not go on as a drag, and busy left up would make
    // RequiresReset answer false from then on.
    mTracking = mDragging = false;
    busy = false;
    CTool::EndTool(nextTool);
}

// The order of the tests matters: a press or a reopening under way refuses the reset first, then
// the listed commands do, and only then does mResetEnabled decide. That flag is down while the
// commit question, Enter or Escape is being handled.
bool CTransformTool::RequiresReset(unsigned int changeId) const {
    if (busy) return false;
    if (transformToolKeepsFor(changeId)) return false;
    return mResetEnabled;
}

bool CTransformTool::QuerySuspendTool(short reason) {
    // All the conditions must hold: with an unchanged transform even reason 32 gives false, and
    // with a changed one reasons 30 and 34 still do.
    return IsValidTarget() && IsDirty() && reason >= 31 && reason <= 33;
}

bool CTransformTool::QueryEndTool() {
    // OnApply holds mApplying up while the session commits, so a request to end the tool during
    // that time passes without asking the commit question again.
    if (mApplying) return true;
    if (IsValidTarget() && IsDirty()) {
        // While the question is on screen RequiresReset must answer false, or a command arriving
        // then could reset the tool under the alert.
        mResetEnabled = false;
        const short answer = askCommitTransform();
        mResetEnabled = true;
        if (answer == 1) OnApply();
        else if (answer == 2) mSession.Cancel();
        else return false;
    }
    mSwitchToNext = true;
    return true;
}

void CTransformTool::OnApply() {
    if (!mSession.IsOpen()) return;
    mApplying = true;
    // Read before Apply, which may close the session. Together with the result it lets mApplied
    // record only a commit that carried a change.
    const bool dirty = mSession.IsDirty();
    const bool done = mSession.Apply();
    mApplying = false;
    if (done && dirty) mApplied = true;
    // A commit that failed or was cancelled leaves the session open, and its screen preview is
    // then still needed.
    if (!mSession.IsOpen()) mScreenPreview.OnCancel();
    Invalidate();
}

void CTransformTool::OnCancel() {
    // An unchanged transform is left alone, since cancelling it would only lift the same sources
    // again.
    if (!mSession.IsOpen() || !mSession.IsDirty()) return;
    // Read while the old transform is still open, so that the new one is a duplicate again if this
    // one was. Without previews it starts as an ordinary transform.
    const bool duplicate = !mSession.Previews().empty() && mSession.Previews().front()->keepSource;
    mSession.Cancel();
    // The user starts over from the same sources.
    busy = true;
    (void)Open(duplicate);
    // busy is up only while Open runs, which keeps RequiresReset from asking for a reset in the
    // middle of the reopening.
    busy = false;
}

void CTransformTool::OnResetLoci() {
    if (!mSession.IsOpen()) return;
    CHandles& handles = mSession.Handles();
    // Taken before the centre is moved, because it has to describe the frame as it was until now.
    handles.CapturePreviousRect(mArea);
    handles.ResetCenter();
    for (const auto& p : mSession.Previews()) p->Invalidate();
    Invalidate();
}

bool CTransformTool::OnEnterKey() {
    mResetEnabled = false;
    OnApply();
    mResetEnabled = true;
    // The tool gives way only when the session has closed. After a commit that ran out of memory
    // or was cancelled, the session is still open and the user stays in the tool.
    mSwitchToNext = !mSession.IsOpen();
    return true;
}

bool CTransformTool::OnEscapeKey() {
    mResetEnabled = false;
    OnCancel();
    mResetEnabled = true;
    return true;
}

// Remembers the user's own mode when a modifier first goes down and brings it back when none is
// held. Nothing changes during a drag.
void CTransformTool::SaveModeFor(uint32_t modifiers) {
    if (mDragging) return;
    if ((modifiers & kModifierMask) != 0) {
        // Only the first call saves, because mMode may already be temporary later. With kMove
        // chosen and Option held, kMove is saved and the mode becomes kDistort; the next cursor
        // move must not save kDistort over it.
        if (mSavedMode == kNoSavedMode) mSavedMode = mMode;
    } else {
        RestoreSavedMode();
    }
}

void CTransformTool::RestoreSavedMode() {
    if (mDragging || mSavedMode == kNoSavedMode) return;
    SetMode(mSavedMode);
    mSavedMode = kNoSavedMode;
}

void CTransformTool::OnKeyDown(const Tools::KeyEvent& event) {
    // The key only saves the mode. The temporary one is picked in OnTrackCursor, as it can depend
    // on the handle under the pointer.
    if (!mDragging && (event.modifiers & kModifierMask) != 0 && mSavedMode == kNoSavedMode) mSavedMode = mMode;
    Invalidate();
}

void CTransformTool::OnKeyUp(const Tools::KeyEvent& event) {
    // Letting go of one of two held modifiers restores nothing; the saved mode returns when the
    // last one is up.
    if (!mDragging && (event.modifiers & kModifierMask) == 0 && mSavedMode != kNoSavedMode) RestoreSavedMode();
    Invalidate();
}

// Picks the mode for the held keys and the handle under the pointer without changing the tool;
// OnTrackCursor sets the result. In the window handles, nodes 0 to 3 are the corners, 4 is the
// centre and 5 to 8 are the edge midpoints.
int16_t CTransformTool::TemporaryMode(uint32_t modifiers, const CHandles::CWindowHandles& w,
                                      const Point& window) const {
    const uint32_t keys = modifiers & (kCommandKey | kOptionKey | kShiftKey);
    if (keys == kOptionKey) return kDistort;
    if (keys == kCommandKey) {
        // m begins as the mode in force, so away from the corners and edges Command alone leaves
        // the mode as it is.
        int16_t m = mMode;
        for (int i = 0; i < 4; ++i) {
            if (windowHit(w.nodes[i], window)) m = kRotate;
            if (windowHit(w.nodes[5 + i], window)) m = kSkew;
        }
        return m;
    }
    // Option alone and Command alone have returned by now, so this takes the combinations: Command
    // with Option, or either one with Shift. Shift alone falls through and keeps the mode.
    if ((keys & (kCommandKey | kOptionKey)) != 0) return kPerspectiveDistort;
    return mMode;
}

int CTransformTool::CursorFor(const CHandles::CWindowHandles& w, const Point& p, bool inside) const {
    // The centre is tested before the corners and edges, as in OnMouseDown, so the cursor shows
    // what a press would take when handles overlap.
    if (windowHit(w.nodes[4], p)) return kCentreCursor;
    const auto corner = [&](int i) { return windowHit(w.nodes[i], p); };
    const auto edge = [&](int i) { return windowHit(w.nodes[5 + i], p); };
    switch (mMode) {
    case kPerspectiveDistort:
    case kDistort:
        for (int i = 0; i < 4; ++i)
            if (corner(i)) return kDistortCornerCursor;
        return -1;
    case kSkew:
        if (edge(0) || edge(2)) return 122;
        if (edge(1) || edge(3)) return 123;
        return -1;
    case kRotate:
        for (int i = 0; i < 4; ++i)
            if (corner(i)) return kRotateCornerCursor;
        return -1;
    case kScale:
    case kMove: {
        static constexpr int cornerCursors[4] = {117, 116, 121, 120};
        for (int i = 0; i < 4; ++i)
            if (corner(i)) return cornerCursors[i];
        if (edge(0) || edge(2)) return 119;
        if (edge(1) || edge(3)) return 118;
        // The inside of the frame can be dragged only in move mode; in scale mode the same point
        // gives -1.
        if (mMode == kMove && inside) return kInsideCursor;
        return -1;
    }
    default: return -1;
    }
}

void CTransformTool::OnTrackCursor(const Tools::DocEvent& event) {
    Tools::EditArea* area = event.GetArea();
    if (area == nullptr || !mSession.IsOpen()) {
        Tools::ToolEnvironment::get().SetCursor(-1);
        return;
    }
    // This must come before the test below, which reads mSavedMode to learn whether a modifier is
    // held.
    SaveModeFor(event.modifiers);
    const CHandles& handles = mSession.Handles();
    const CHandles::CWindowHandles w = handles.GetWindowHandles(*area);
    const Point p = event.windowPoint.toPoint();
    // Over the centre handle the mode stays as it is, since a press there drags the centre in
    // every mode.
    if (!windowHit(w.nodes[4], p) && mSavedMode != kNoSavedMode && !mDragging) {
        const int16_t m = TemporaryMode(event.modifiers, w, p);
        if (m != mMode) SetMode(m);
    }
    // The cursor is chosen after the mode may have changed, so it already shows the temporary
    // mode.
    Tools::ToolEnvironment::get().SetCursor(CursorFor(w, p, handles.ContainsPoint(event.picturePoint.toPoint())));
}

void CTransformTool::OnMouseDown(const Tools::DocEvent& event) {
    CTool::OnMouseDown(event);
    Tools::EditArea* area = event.GetArea();
    if (area == nullptr) return;
    // After a commit the next press starts a new transform of what is selected now.
    if (!mSession.IsOpen() && !Open(false)) return;
    CHandles& handles = mSession.Handles();
    const CHandles::CWindowHandles w = handles.GetWindowHandles(*area);
    const Point p = event.windowPoint.toPoint();
    mEdgeHandle = false;
    // Taken as true for any press in move mode; the branch for the inside of the frame clears it,
    // as nothing was grabbed by a handle there.
    mMoveGrabbedHandle = mMode == kMove;
    bool hit = true;
    bool centre = false;
    // The order of the tests settles overlaps: centre, then corners, then edges, then the inside.
    // Hits on handles are tested in window coordinates, so their reach does not depend on the
    // zoom, while the inside is tested in picture coordinates.
    if (windowHit(w.nodes[4], p)) {
        mRoles = DragRoles{{0, 1, 2, 3}};
        centre = true;
    } else if (const int corner = firstHandleHit(w.nodes, p); corner >= 0) {
        mRoles = DragRoles::ForCorner(corner);
    } else if (const int edge = firstHandleHit(w.nodes + 5, p); edge >= 0) {
        mRoles = DragRoles::ForEdge(edge);
        mEdgeHandle = true;
    } else if (mMode == kMove && handles.ContainsPoint(event.picturePoint.toPoint())) {
        mRoles = DragRoles{{0, 1, 2, 3}};
        mMoveGrabbedHandle = false;
    } else {
        hit = false;
    }
    // A press that hits nothing leaves mTracking down, so the moves and the release that follow do
    // not touch the transform.
    if (!hit) return;
    if (centre) {
        mCurrentDrag = DragKind::centre;
    } else if (mMoveGrabbedHandle) {
        // A handle pressed in move mode scales for this drag.
        mMode = kScale;
        // Named outright because mMode was set without SetMode, so mDrag still holds the move
        // drag. For example, corner 2 pressed in move mode scales with the roles of corner 2, and
        // OnMouseUp returns to kMove.
        mCurrentDrag = DragKind::scale;
    } else {
        mCurrentDrag = mDrag;
    }
    mDragStart = CHandles::CNode{double(event.picturePoint.h), double(event.picturePoint.v)};
    // Keeps the frame as it is at the press. Every DragTo starts from it with the same mDragStart,
    // so the steps of a drag do not add up.
    mSession.BeginDrag();
    mTracking = true;
    busy = true;
}

void CTransformTool::OnMouseMove(const Tools::DocEvent& event) {
    if (!mTracking) return;
    // Set by the first move and not by the press, so a click without movement never counts as a
    // drag for the mode changes.
    mDragging = true;
    const CHandles::CNode current{double(event.picturePoint.h), double(event.picturePoint.v)};
    // False means that this drag does not apply to what was hit; the frame is unchanged, so
    // nothing needs redrawing.
    if (!mSession.DragTo(mCurrentDrag, mRoles, event.modifiers, mDragStart, current, mEdgeHandle)) return;
    mScreenPreview.MarkStale();
    Invalidate();
}

void CTransformTool::OnMouseUp(const Tools::DocEvent& event) {
    if (mTracking) {
        if (mMoveGrabbedHandle) SetMode(kMove);
        // Has to be lowered before RestoreSavedMode, which returns at once during a drag. If a
        // modifier is still held, the saved mode waits for its key-up or the next cursor move.
        mDragging = false;
        if ((event.modifiers & kModifierMask) == 0) RestoreSavedMode();
        mTracking = false;
        busy = false;
        // The drag's draft gives way to the full-resolution preview.
        if (mSession.Dragging()) {
            mSession.EndDrag();
            Invalidate();
        }
    }
    CTool::OnMouseUp(event);
}

void CTransformTool::DrawOverlay(Document::IOverlayContext& ctx, Tools::EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    // The frame belongs to the edit area the transform was opened in; other areas draw none.
    if (!mSession.IsOpen() || &area != mArea || !mSession.Handles().shown) return;
    // The silhouette under the frame, when the screen preview shows the transform.
    if (!mSession.FullPreview()) mScreenPreview.Draw(ctx, ScreenViewOf(area));
    const CHandles::CWindowHandles w = mSession.Handles().GetWindowHandles(area);
    int frame[8];
    for (int i = 0; i < 4; ++i) {
        // The corners are stored as x and y pairs, so corner 2 fills entries 4 and 5.
        frame[2 * i] = int(std::lround(w.nodes[i].x));
        frame[2 * i + 1] = int(std::lround(w.nodes[i].y));
    }
    ctx.SetBrush(0x00000000u);
    ctx.SetPen(0xFF000000u, 1);
    ctx.DrawPoly(frame, 4, true);
    // Square handles on the corners and the edge midpoints, a ring of four
    // lines at the centre.
    const auto box = [&](const CHandles::CNode& n) {
        const int x = int(std::lround(n.x)), y = int(std::lround(n.y));
        ctx.SetBrush(0xFFFFFFFFu);
        // The rectangle is given as top, left, bottom, right and leaves out its bottom and right
        // edges, hence the 4 against the 3. With x at 100 it fills 97 to 103, the same span as the
        // outline below.
        ctx.FillRect(Rect{int16_t(y - 3), int16_t(x - 3), int16_t(y + 4), int16_t(x + 4)});
        const int square[8] = {x - 3, y - 3, x + 3, y - 3, x + 3, y + 3, x - 3, y + 3};
        ctx.SetBrush(0x00000000u);
        ctx.DrawPoly(square, 4, true);
    };
    for (int i = 0; i < 4; ++i) box(w.nodes[i]);
    for (int i = 0; i < 4; ++i) box(w.nodes[5 + i]);
    const int cx = int(std::lround(w.nodes[4].x)), cy = int(std::lround(w.nodes[4].y));
    // The ring is a diamond with its points 4 pixels from the centre, drawn with the brush and pen
    // the last box left set.
    const int ring[8] = {cx, cy - 4, cx + 4, cy, cx, cy + 4, cx - 4, cy};
    ctx.DrawPoly(ring, 4, true);
    ctx.DrawLine(cx - 1, cy, cx + 1, cy);
    ctx.SetPen(0x00000000u, 0);
}

void CTransformTool::TransformDuplicate() {
    // With the tool already current, set_tool would not be starting a fresh transform, so the
    // command does nothing.
    if (Tools::g_Tool().number() == kTransformToolNumber) return;
    // BeginTool reads the flag while set_tool runs. It is lowered right after, so that the next
    // ordinary start lifts its sources again.
    sDuplicateMode = true;
    (void)Tools::set_tool(kTransformToolNumber);
    sDuplicateMode = false;
}

namespace {

// Makes the transform tool current and gives it mode m.
void selectTransformMode(int16_t m) {
    if (Tools::g_Tool().number() != kTransformToolNumber) (void)Tools::set_tool(kTransformToolNumber);
    // Asked for again after set_tool, as the transform tool may not have become current; the mode
    // is then not set.
    if (CTransformTool* tool = currentTransformTool()) tool->SetMode(m);
    ::update_short_dispatcher(kTransformModeCategory, m, true);
}

bool transformOpenUpdate(CMDUpdateParams& params) {
    if (!CMDNoDocumentUpdate(params)) return false;
    const CTransformTool* tool = currentTransformTool();
    return tool != nullptr && tool->IsValidTarget();
}

// Commit: an open transform, or else a current reference layer.
bool commitUpdate(CMDUpdateParams& params) {
    if (transformOpenUpdate(params)) return true;
    // With the transform tool current but nothing open, Commit is off and does not fall through to
    // the reference layer.
    if (currentTransformTool() != nullptr || !CMDNoDocumentUpdate(params)) return false;
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && LayerOps::is_reference_with_source(c->selected_cruiser);
}

// The transform a played line or a selection dialog acts on: the tool's own
// open transform while the tool is current with one (the dialogs then leave
// it open for the tool to commit), else one opened for the occasion.
class ToolTransformPlayback final : public ITransformPlayback {
public:
    TransformSession* OpenTransform() override {
        mTool = currentTransformTool();
        if (mTool != nullptr && mTool->IsValidTarget()) return &mTool->Session();
        // Forgetting the tool sends Applied and DialogsCommit down the path for a transform opened
        // just for the occasion.
        mTool = nullptr;
        return ITransformPlayback::OpenTransform();
    }
    void Applied(TransformSession& session) override {
        CTransformTool* tool = mTool;
        mTool = nullptr;
        // The remembered tool is compared with the current one before its session is touched,
        // because the tool may have been replaced and destroyed since OpenTransform.
        if (tool != nullptr && tool == currentTransformTool() && &session == &tool->Session()) {
            tool->TransformPlayed();
            return;
        }
        ITransformPlayback::Applied(session);
    }
    bool DialogsCommit() override { return mTool == nullptr; }

private:
    CTransformTool* mTool = nullptr; // the tool whose transform OpenTransform gave
};

} // namespace

void RegisterTransformTool() {
    // Static because the registry keeps its address after this function has returned.
    static ToolTransformPlayback playback;
    // A playback registered earlier is kept. This test runs on every call, while the tool factory
    // and the commands below are attached once.
    if (!Registered<ITransformPlayback>::isRegistered()) Registered<ITransformPlayback>::set(&playback);
    static bool done = false;
    if (done) return;
    done = true;
    Tools::CToolSelector::RegisterToolFactory(kTransformToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CTransformTool()); });
    attach_command("MenuOrientation|Move", [](const CMDParams&) { selectTransformMode(CTransformTool::kMove); },
                   nullptr);
    attach_command("MenuOrientation|Scale", [](const CMDParams&) { selectTransformMode(CTransformTool::kScale); },
                   nullptr);
    attach_command("MenuOrientation|Rotate", [](const CMDParams&) { selectTransformMode(CTransformTool::kRotate); },
                   nullptr);
    attach_command("MenuOrientation|Skew", [](const CMDParams&) { selectTransformMode(CTransformTool::kSkew); },
                   nullptr);
    attach_command("MenuOrientation|Distort", [](const CMDParams&) { selectTransformMode(CTransformTool::kDistort); },
                   nullptr);
    attach_command("MenuOrientation|PersDistort",
                   [](const CMDParams&) { selectTransformMode(CTransformTool::kPerspectiveDistort); },
                   nullptr);
    attach_command("MenuOrientation|Free_Transform",
                   [](const CMDParams&) {
                       // The mode is left as the tool has it, unlike in the items above.
                       if (Tools::g_Tool().number() != kTransformToolNumber)
                           (void)Tools::set_tool(kTransformToolNumber);
                   },
                   nullptr);
    // Commit applies the open transform and hands over to the layer adjuster;
    // without the transform tool it commits a current reference layer into
    // an ordinary one.
    attach_command("MenuOrientation|Commit",
                   [](const CMDParams&) {
                       // The transform is applied before the tool changes, because EndTool cancels
                       // a session that is still open.
                       if (CTransformTool* tool = currentTransformTool()) {
                           tool->OnApply();
                           (void)Tools::set_tool(2);
                           return;
                       }
                       Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
                       if (c != nullptr && LayerOps::is_reference_with_source(c->selected_cruiser))
                           (void)LayerOps::reference_to_floater(c, c->selected_cruiser);
                   },
                   &commitUpdate);
    attach_command("MenuOther|CancelTransformation",
                   [](const CMDParams&) {
                       // OnCancel opens a new transform on the same sources, so the tool stays
                       // current after this command.
                       if (CTransformTool* tool = currentTransformTool()) tool->OnCancel();
                   },
                   &transformOpenUpdate);
    attach_command("MenuOrientation|ResetRef",
                   [](const CMDParams&) {
                       if (CTransformTool* tool = currentTransformTool()) tool->OnResetLoci();
                   },
                   &transformOpenUpdate);
    attach_command("MenuOther|TransformDuplicate", [](const CMDParams&) { CTransformTool::TransformDuplicate(); },
                   nullptr);
}

} // namespace Zantiq::Orvella::Transform
