/*
 * Routes a press, its moves and its release to whatever stands in for the current tool, and keeps
 * the point list and bulk transform that the tools share. The replacement code picks the handler
 * group, and busy ties the phases together: a press that starts a drag sets it, and moves and
 * releases are ignored without it. Points and transform are static, so a change made through one
 * tool is seen by the others. Storage must be ensured before points are appended.
 */
#include "tools/tool.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <new>

#include "picture/canvas.h"
#include "tools/adjuster_tool.h"
#include "platform/core/main_thread.h"
#include "tools/brush_tool.h"
#include "tools/dropper_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

// The three ranges do not overlap. Code 1, the dropper, lies outside them and is tested for
// separately in each dispatcher.
bool isMaskCode(ReplacementTool c) { return c >= 3 && c <= 12; }
bool isGuideCode(ReplacementTool c) { return c >= 20 && c <= 22; }
bool isNavigationCode(ReplacementTool c) { return c >= 25 && c <= 30; }

} // namespace

// During brush tracking only an active dropper halts the deposition; at other times it is halted.
bool CTool::ShouldHaltContinousDeposition(const DocEvent&) {
    if (brush_tracking) return CDropperTool::droppering;
    return true;
}

// Combinations must match exactly. Control is part of the mask but of no case, so control with
// option gives 0, while command with option (0x0900) gives 4.
int CTool::GetKeyModifier(const DocEvent& event) {
    switch (event.modifiers & kModifierMask) {
    case kCommandKey: return 2;
    case kShiftKey: return 3;
    case kCommandKey | kShiftKey: return 5;
    case kOptionKey: return 1;
    case kCommandKey | kOptionKey: return 4;
    default: return 0;
    }
}

// Sets busy but leaves the replacement code alone, unlike a dropper press that comes through
// OnReplacementMouseDown.
bool CTool::DropperDownIfOptionKey(const DocEvent& event) {
    if ((event.modifiers & kModifierMask) != kOptionKey) return false;
    CDropperTool::dropper_down(event, false, true);
    busy = true;
    return true;
}

ReplacementTool CTool::CheckSystemWideReplacement(const DocEvent& event) {
    IToolEnvironment& env = ToolEnvironment::get();
    if (!env.IsSpaceDown() && !(env.FeatureEnabled("FlurrinPlugin_shortcuts") && env.IsHKeyDown())) return 0;
    const uint32_t m = event.modifiers;
    // Tested as single bits in order of precedence, so further modifiers do not spoil a match:
    // space with command and shift still gives 25, and shift counts only when neither command nor
    // option is held.
    if (m & kCommandKey) return (m & kOptionKey) ? 26 : 25;
    if (m & kOptionKey) return 30;
    if ((m & kShiftKey) && Picture::canvas::GetCanvasMainBuffer() && Picture::canvas::GetCanvasMainBuffer()->is_pattern) return 29;
    return 28;
}

// ---- adjuster cursors

namespace {

// Rotate on the corners, skew along the sides (command held).
int rotateSkewCursor(int handle) {
    // Even handles are corners and odd ones sides. The index is not checked here, so callers must
    // first rule out anything but 0 to 7.
    static constexpr int kCursors[8] = {217, 123, 217, 122, 217, 123, 217, 122};
    return kCursors[handle];
}

} // namespace

// layerAdjust affects one call only, as each path that finds it set clears it. While set, it holds
// back the rotate and skew cursors on a handle, and off the handles it makes 402 need command and
// option instead of option alone.
void CTool::TrackFloaterAdjuster(const DocEvent& event) {
    IToolEnvironment& env = ToolEnvironment::get();
    const uint32_t m = event.modifiers & kModifierMask;
    short handle = 8;
    if (LayerHandles::get().HitHandle(event, handle)) {
        if (handle < 0 || handle > 7) {
            layerAdjust = false;
            return;
        }
        if ((m & kCommandKey) && !layerAdjust) {
            env.SetCursor(rotateSkewCursor(handle));
            return;
        }
        static constexpr int kScaleCursors[8] = {120, 118, 117, 119, 116, 118, 121, 119};
        env.SetCursor(kScaleCursors[handle]);
        layerAdjust = false;
        return;
    }
    if (layerAdjust) {
        env.SetCursor(m == (kCommandKey | kOptionKey) ? 402 : 224);
        layerAdjust = false;
        return;
    }
    env.SetCursor(m == kOptionKey ? 402 : m == (kShiftKey | kOptionKey) ? 204 : 224);
}

void CTool::TrackPathAdjuster(const DocEvent& event) {
    IToolEnvironment& env = ToolEnvironment::get();
    const uint32_t m = event.modifiers & kModifierMask;
    int which = 8;
    if (ReplacementServices::get().FrisketHotSpotAt(event, &which)) {
        if (which < 0 || which > 7) return;
        // The corners are numbered differently from the layer handles: 0 and 2 are exchanged, as
        // are 4 and 6, so the two tables cannot be merged.
        static constexpr int kScaleCursors[8] = {117, 118, 120, 119, 121, 118, 116, 119};
        env.SetCursor((m & kCommandKey) ? rotateSkewCursor(which) : kScaleCursors[which]);
        return;
    }
    if (m & kOptionKey) {
        env.SetCursor(toolNumber == 6 ? 221 : 405);
        return;
    }
    // Shift alone changes the cursor only for tool 6; for other tools it stays as it was. Option
    // was dealt with above, whatever else is held.
    if (m == kShiftKey) {
        if (toolNumber == 6) env.SetCursor(220);
        return;
    }
    env.SetCursor(216);
}

void CTool::ReplaceToolDuringMouseDown(const DocEvent& event, ReplacementTool code) {
    ORVELLA_ASSERT_MAIN_THREAD();
    replacement = code;
    OnReplacementMouseDown(event);
}

// The path-selection, guide and navigation replacements are separate
// actions that take these presses once they exist; until then their codes
// do nothing, like any code outside the table.
void CTool::OnReplacementMouseDown(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (isMaskCode(replacement)) {
        FrisketReplacement_OnReplacementMouseDown(event);
        return;
    }
    if (isGuideCode(replacement)) {
        GuideReplacement_OnReplacementMouseDown(event);
        return;
    }
    if (isNavigationCode(replacement)) {
        NavReplacement_OnReplacementMouseDown(event);
        return;
    }
    // Only the dropper sets busy here; the handler groups look after the flag for their own codes.
    if (replacement == 1) {
        CDropperTool::dropper_down(event, false, false);
        busy = true;
    }
}

void CTool::OnReplacementMouseMove(const DocEvent& event) {
    if (!busy) return;
    if (isMaskCode(replacement)) FrisketReplacement_OnReplacementMouseMove(event);
    if (isGuideCode(replacement)) GuideReplacement_OnReplacementMouseMove(event);
    if (isNavigationCode(replacement)) NavReplacement_OnReplacementMouseMove(event);
    if (replacement == 1) CDropperTool::dropper_move(event, false);
}

// The groups clear busy themselves, because a path-selection adjustment has to stay busy past this
// release. For codes outside the groups it is cleared here.
void CTool::OnReplacementMouseUp(const DocEvent& event) {
    if (!busy) return;
    if (isMaskCode(replacement)) {
        FrisketReplacement_OnReplacementMouseUp(event);
        return;
    }
    if (isGuideCode(replacement)) {
        GuideReplacement_OnReplacementMouseUp(event);
        return;
    }
    if (isNavigationCode(replacement)) {
        NavReplacement_OnReplacementMouseUp(event);
        return;
    }
    if (!isMaskCode(replacement) && !isGuideCode(replacement) && !isNavigationCode(replacement)) {
        if (replacement == 1) CDropperTool::dropper_up(event, false);
        busy = false;
    }
}

void CTool::OnReplacementTrackCursor(const DocEvent& event) {
    if (isNavigationCode(replacement)) NavReplacement_SetCursor(event);
    if (replacement == 1) ToolEnvironment::get().SetCursor(CDropperTool::kCursor);
}

bool CTool::ShouldReplacementHaltContinousDeposition(const DocEvent&) const {
    return busy && (replacement == 1 || isNavigationCode(replacement));
}

// ---- path-selection replacements

void CTool::FrisketReplacement_OnReplacementMouseDown(const DocEvent& event) {
    IReplacementServices& services = ReplacementServices::get();
    if (replacement >= 3 && replacement <= 8) {
        services.FrisketOperation(replacement, 0, event, *this);
        busy = true;
    } else if (replacement == 9) {
        // Done entirely within the press: busy is not set, so no drag follows.
        services.FrisketSelToPath(event, *this);
    } else if (replacement == 10 || replacement == 11 || replacement == 12) {
        // Code 10 only picks and transforms, 11 only copies, and 12 does both, picking first so
        // that the copy is made of what was picked.
        if (replacement != 11) services.FrisketPickThenTransform(event, *this);
        if (replacement == 10) return;
        // Copies of the selected path selections, moved within this press.
        services.CopySelectedFriskets(event.GetCanvas());
        // Changing the code before dispatching again makes this press start operation 4, which
        // sets busy, and sends the later moves and release to 4 as well.
        replacement = 4;
        OnReplacementMouseDown(event);
    }
}

void CTool::FrisketReplacement_OnReplacementMouseMove(const DocEvent& event) {
    if (replacement >= 3 && replacement <= 8) ReplacementServices::get().FrisketOperation(replacement, 1, event, *this);
}

void CTool::FrisketReplacement_OnReplacementMouseUp(const DocEvent& event) {
    if (replacement >= 3 && replacement <= 8) ReplacementServices::get().FrisketOperation(replacement, 2, event, *this);
    // The adjustment (7) leaves its busy flag to the edit area's release.
    if (replacement != 7) busy = false;
}

// ---- point storage

bool CTool::EnsureStorageForNPoints(int count) {
    ORVELLA_ASSERT_MAIN_THREAD();
    s_pointCount = 0;
    if (count <= s_pointCapacity) return true;
    // Grows by at least 128 points: from 128, a request for 130 gives 256, while one for 300 gives
    // exactly 300.
    const int capacity = count - s_pointCapacity < 128 ? s_pointCapacity + 128 : count;
    KillToolTempStorage();
    s_points = new (std::nothrow) int32_t[size_t(capacity) * 2];
    if (s_points == nullptr) return false;
    s_pointCapacity = capacity;
    return true;
}

void CTool::KillToolTempStorage() {
    delete[] s_points;
    s_points = nullptr;
    s_pointCount = 0;
    s_pointCapacity = 0;
}

bool CTool::AppendPointFixed(int32_t x, int32_t y) {
    if (s_pointCount >= s_pointCapacity) return false;
    s_points[2 * s_pointCount] = x;
    s_points[2 * s_pointCount + 1] = y;
    ++s_pointCount;
    return true;
}

// Room for both ends is checked first, so that no half line is stored: with 127 of 128 places used
// it refuses.
bool CTool::AppendLineFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (s_pointCount + 1 >= s_pointCapacity) return false;
    AppendPointFixed(x1, y1);
    AppendPointFixed(x2, y2);
    return true;
}

// Multiplying by 65536 turns whole pixels into 16.16, so 3 becomes 196608; the whole int16_t range
// fits in 32 bits.
bool CTool::AppendLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return AppendLineFixed(int32_t(x1) * 65536, int32_t(y1) * 65536, int32_t(x2) * 65536, int32_t(y2) * 65536);
}

bool CTool::AppendRectAsLines(const Rect& r) {
    const int32_t q[4] = {int32_t(r.left) * 65536, int32_t(r.top) * 65536, int32_t(r.right) * 65536,
                          int32_t(r.bottom) * 65536};
    return AppendRectFixedAsLines(q);
}

// Four separate lines take eight points, each corner stored twice. Checking the room beforehand
// keeps a rectangle from being stored in part.
bool CTool::AppendRectFixedAsLines(const int32_t q[4]) {
    if (s_pointCount + 8 >= s_pointCapacity) return false;
    const int32_t l = q[0], t = q[1], r = q[2], b = q[3];
    AppendLineFixed(l, t, r, t);
    AppendLineFixed(r, t, r, b);
    AppendLineFixed(r, b, l, b);
    AppendLineFixed(l, b, l, t);
    return true;
}

// ---- bulk transform

void CTool::SetBulkTransformIdentity() {
    const int32_t identity[8] = {0, 0, 0x10000, 0, 0, 0x10000, 0, 0};
    SetBulkTransform(identity);
}

void CTool::GetBulkTransform(int32_t q[8]) {
    for (int i = 0; i < 8; ++i) q[i] = s_transform[i];
}

void CTool::SetBulkTransform(const int32_t q[8]) {
    assert(Platform::on_main_thread() && "replacement state is main-thread only");
    for (int i = 0; i < 8; ++i) s_transform[i] = q[i];
}

// The origin is left out of the test, because with a unit matrix it cancels: ox + (x - ox) is x.
bool CTool::IsBulkTransformIdentity() {
    return s_transform[2] == 0x10000 && s_transform[3] == 0 && s_transform[4] == 0 && s_transform[5] == 0x10000 &&
           s_transform[6] == 0 && s_transform[7] == 0;
}

// Replaces the translation alone; origin and matrix keep their earlier values, as the other
// partial setters also leave the rest untouched.
void CTool::SetBulkTransformTranslateFixed(int32_t tx, int32_t ty) {
    s_transform[6] = tx;
    s_transform[7] = ty;
}

void CTool::SetBulkTransformXFormOriginFixed(int32_t x, int32_t y) {
    s_transform[0] = x;
    s_transform[1] = y;
}

void CTool::SetBulkTransformXFormFixed(int32_t a, int32_t b, int32_t c, int32_t d) {
    s_transform[2] = a;
    s_transform[3] = b;
    s_transform[4] = c;
    s_transform[5] = d;
}

// Works in double because the product of two 16.16 values can exceed 32 bits; each product is cut
// towards zero to a whole 16.16 unit. With origin 10.0, a = 2.0, b = 0 and no translation, x =
// 12.0 gives 10 + 2 * 2 = 14.0. Both inputs of a pair are read before its outputs are written, so
// out may be the same array as in. Results must fit int32_t, as nothing clamps them.
void CTool::BulkTransformPoints(const int32_t* in, int n, int32_t* out) {
    const double ox = s_transform[0], oy = s_transform[1];
    auto term = [](int32_t m, double d) { return std::trunc(double(m) * d / 65536.0); };
    for (int i = 0; i < n; ++i) {
        const double dx = double(in[2 * i]) - ox, dy = double(in[2 * i + 1]) - oy;
        out[2 * i] = int32_t(ox + term(s_transform[2], dx) + term(s_transform[3], dy) + s_transform[6]);
        out[2 * i + 1] = int32_t(oy + term(s_transform[4], dx) + term(s_transform[5], dy) + s_transform[7]);
    }
}

} // namespace Zantiq::Orvella::Tools
