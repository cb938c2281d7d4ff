// The paint bucket tool: modifier dispatch, the locked-layer refusal, the
// limit outline that follows the drag, and its cursors.
#include "selection/fill_tool.h"

#include <algorithm>

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "script/stroke_target.h"
#include "selection/paint_bucket.h"
#include "tools/dropper_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

enum class Press { LayerAdjust, Dropper, Fill };

// Bits outside kModifierMask are dropped first, then each combination has to match exactly. Option
// alone gives Dropper, while option with one more modifier that survives the mask matches no test
// and ends as Fill.
Press classify(uint32_t modifiers) {
    const uint32_t m = modifiers & kModifierMask;
    if (m == kCommandKey || m == (kCommandKey | kShiftKey) || m == (kCommandKey | kOptionKey))
        return Press::LayerAdjust;
    if (m == kOptionKey) return Press::Dropper;
    return Press::Fill;
}

// InsetRect with negative amounts moves each edge outward, so with by = 5 a span of 10 to 20
// becomes 5 to 25.
Rect grown(const Rect& r, int by) {
    Rect g = r;
    InsetRect(&g, short(-by), short(-by));
    return g;
}

void invalidate(EditArea* area, const Rect& r) {
    if (area != nullptr && !EmptyRect(&r)) area->invalidateOverlayRect(r);
}

} // namespace

// The first test needs no event. The canvas is asked for only after IsValid, so an invalid event
// gets the answer of IsLayerLocked alone.
bool fill_target_locked(const DocEvent& event) {
    if (IsLayerLocked()) return true;
    return event.IsValid() && layer_locked(event.GetCanvas());
}

CFillTool::CFillTool() : corners(new Neutral::CNPoint[4]{{0, 0}, {0, 0}, {0, 0}, {0, 0}}) {}
CFillTool::~CFillTool() = default;

// busy is raised only when the bucket reports that it tracks, and bucket_move needs both flags.
// The outline is emptied so that the first move has no earlier outline to erase.
bool CFillTool::bucket_down(const DocEvent& event, bool playback) {
    const bool tracking = Selection::bucket_down(event, playback);
    if (tracking) busy = true;
    outline = Rect{0, 0, 0, 0};
    bucketPressed = true;
    return tracking;
}

void CFillTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    // Only the Fill case reaches the lock test below, so layer adjusting and the dropper work on a
    // locked layer too. The dropper sets busy itself because OnMouseMove and OnMouseUp pass events
    // on to it only while busy is set.
    switch (classify(event.modifiers)) {
    case Press::LayerAdjust:
        layerAdjust = true;
        AdjustLayerDown(event);
        return;
    case Press::Dropper:
        CDropperTool::dropper_down(event, false, true);
        busy = true;
        return;
    case Press::Fill:
        break;
    }
    if (fill_target_locked(event)) {
        alert_layer_locked();
        return;
    }
    if (bucket_down(event, event.fromPlayback)) SetBulkTransformIdentity();
}

void CFillTool::bucket_move(const DocEvent& event) {
    if (!busy || !bucketPressed) return;
    const Rect old = outline;
    // The bucket gets the move even while a layer is being adjusted; only the outline is skipped
    // then.
    if (!Selection::bucket_move(event) || adjustMode != kIdle) return;
    const Selection::PaintBucketState& s = Selection::paint_bucket();
    Picture::canvas* c = event.GetCanvas();
    int dh = 0, dv = 0;
    // When the bucket works on a picture other than the canvas, rt_limit is shifted by that
    // picture's position to reach canvas coordinates.
    if (s.pb_picture != nullptr && s.pb_picture != c) {
        dh = s.pb_picture->h;
        dv = s.pb_picture->v;
    }
    const Rect& r = s.rt_limit;
    // Corners are h, v pairs in 16.16 fixed point: a left of 10 with dh 5 gives 15 * 65536 =
    // 983040. They run round the rectangle from the top left, and DrawOverlay relies on that order
    // to join neighbours.
    const int32_t pictureCorners[8] = {(r.left + dh) * 65536,  (r.top + dv) * 65536,    (r.right + dh) * 65536,
                                       (r.top + dv) * 65536,   (r.right + dh) * 65536,  (r.bottom + dv) * 65536,
                                       (r.left + dh) * 65536,  (r.bottom + dv) * 65536};
    int32_t mapped[8];
    BulkTransformPoints(pictureCorners, 4, mapped);
    EditArea* area = event.GetArea();
    Rect bounds{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        int in[2] = {mapped[2 * i], mapped[2 * i + 1]};
        Point w{0, 0};
        area->picture_fixed_to_window_point(in, &w);
        corners[size_t(i)] = Neutral::CNPoint(float(w.h), float(w.v));
        // A bare point would make an empty rectangle, so each corner counts as one pixel: h 30, v
        // 40 becomes left 30, top 40, right 31, bottom 41. Taking the union of all four makes no
        // assumption that the mapped shape is still upright.
        const Rect one{w.v, w.h, short(w.v + 1), short(w.h + 1)};
        if (i == 0)
            bounds = one;
        else
            UnionRect(&bounds, &one, &bounds);
    }
    outline = bounds;
    Rect both = grown(old, 5);
    const Rect now = grown(outline, 5);
    // The ungrown rectangle is tested on purpose. Growing the empty outline gives -5 to 5 on both
    // axes, which would pull the window's origin into the redrawn area.
    if (EmptyRect(&old))
        both = now;
    else
        UnionRect(&both, &now, &both);
    invalidate(area, both);
}

void CFillTool::bucket_up(const DocEvent& event) {
    busy = false;
    if (bucketPressed) Selection::bucket_up(event);
    bucketPressed = false;
    for (int i = 0; i < 4; ++i) corners[size_t(i)] = Neutral::CNPoint(0, 0);
    // This runs before the outline is cleared, since the outline says where the old lines are.
    // bucketPressed is already false, so the redraw leaves them out.
    if (event.IsValid()) invalidate(event.GetArea(), grown(outline, 5));
    outline = Rect{0, 0, 0, 0};
}

void CFillTool::OnMouseMove(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerMove(event);
    if (!busy) return;
    if (CDropperTool::droppering)
        CDropperTool::dropper_move(event, false);
    else if (event.IsValid())
        bucket_move(event);
}

void CFillTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerUp(event);
    // The dropper branch has to clear busy here, whereas bucket_up clears it itself.
    if (busy) {
        if (CDropperTool::droppering) {
            CDropperTool::dropper_up(event, false);
            busy = false;
        } else {
            bucket_up(event);
        }
    }
    CTool::OnMouseUp(event);
}

void CFillTool::OnTrackCursor(const DocEvent& event) {
    // The same classify as in OnMouseDown decides here, so the cursor shows what a press with
    // these modifiers would do.
    switch (classify(event.modifiers)) {
    case Press::LayerAdjust:
        layerAdjust = true;
        TrackFloaterAdjuster(event);
        return;
    case Press::Dropper:
        ToolEnvironment::get().SetCursor(kDropperCursor);
        return;
    case Press::Fill:
        break;
    }
    ToolEnvironment::get().SetCursor(fill_target_locked(event) ? kLockedCursor : kFillCursor);
}

void CFillTool::BeginTool(short previousTool) {
    CBaseAdjusterTool::BeginTool(previousTool);
    Selection::init_bucket_palette();
}

bool CFillTool::ChangePaletteState() {
    if (!CBaseAdjusterTool::ChangePaletteState()) return false;
    Selection::init_bucket_palette();
    return true;
}

void CFillTool::DrawOverlay(Document::IOverlayContext& context, EditArea&) {
    if (adjustMode != kIdle || !busy || !bucketPressed) return;
    // The all-zero rectangle means that no move has produced an outline yet; the corners hold
    // nothing worth drawing then.
    if (outline.top == 0 && outline.left == 0 && outline.bottom == 0 && outline.right == 0) return;
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
    for (int i = 0; i < 4; ++i) {
        const Neutral::CNPoint& a = corners[size_t(i)];
        // The remainder closes the shape: for i = 3 the line runs from corner 3 back to corner 0.
        const Neutral::CNPoint& b = corners[size_t((i + 1) % 4)];
        context.DrawLine(int(a.x), int(a.y), int(b.x), int(b.y));
    }
    context.SetPen(0, 0);
}

void register_fill_tool() {
    CToolSelector::RegisterToolFactory(Selection::kFillToolNumber,
                                       []() -> std::unique_ptr<CTool> { return std::make_unique<CFillTool>(); });
}

} // namespace Zantiq::Orvella::Tools
