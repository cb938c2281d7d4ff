// The base of every toolbox tool: the operations through which the edit area
// hands a tool its mouse, key and cursor events, each with a harmless
// default, and the temporary replacement that stands in for the current tool
// for one press (navigation, guides, path selections, the dropper) without
// the tool being ended or told. The replacement code is chosen before every
// press, cursor-tracking and key event while the tool is not busy, and
// routes that press's moves and release.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "document/overlay.h"
#include "document/neutral/neutral_types.h"
#include "document/overlay.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Tools {

using Document::DocEvent;
using Document::EditArea;
using Document::KeyEvent;

// Classic modifier bits of a DocEvent; tools compare them masked with kModifierMask.
inline constexpr uint32_t kCommandKey = 0x0100;
inline constexpr uint32_t kShiftKey = 0x0200;
inline constexpr uint32_t kOptionKey = 0x0800;
inline constexpr uint32_t kControlKey = 0x1000;
inline constexpr uint32_t kModifierMask = 0x1B00;

// Which replacement stands in for the tool: 0 none, 1 the dropper, 3 to 12
// path-selection actions, 14 nothing at all, 20 to 22 guide and ruler-origin
// drags, 25 to 30 navigation (zoom in, zoom out, zoom marquee, grabber,
// pattern shift, view rotation).
using ReplacementTool = uint8_t;

// The keyboard and feature state the tools read, supplied by the
// application; headless nothing is held and no feature is on.
class IToolEnvironment {
public:
    virtual ~IToolEnvironment() = default;
    virtual bool IsSpaceDown() { return false; }
    virtual bool IsHKeyDown() { return false; }
    virtual bool FeatureEnabled(const char* /*name*/) { return false; }
    // The modifier keys held now (not those of an event).
    virtual uint32_t CurrentModifiers() { return 0; }
    virtual void SetCursor(int /*number*/) {}
    // The system's double-click time in ticks.
    virtual uint32_t DoubleClickTicks() { return 30; }
    // The preference to show the brush ghost at the pointer.
    virtual bool ShowBrushGhost() { return false; }
    // The pointer moved over the current document, in whole picture pixels
    // (the position readouts follow it).
    virtual void PointerPictureMoved(int16_t /*h*/, int16_t /*v*/) {}
};
using ToolEnvironment = Registered<IToolEnvironment>;

class CTool;

// The work of the path-selection and pattern-shift replacements, done by
// the masks and canvas-edit code. Headless: nothing happens.
class IReplacementServices {
public:
    virtual ~IReplacementServices() = default;
    // Codes 3 to 8 with a phase: 0 press, 1 move, 2 release, 3 a key while code 7 drags.
    virtual void FrisketOperation(ReplacementTool /*code*/, int /*phase*/, const DocEvent&, CTool&) {}
    virtual void FrisketSelToPath(const DocEvent&, CTool&) {}
    virtual void FrisketPickThenTransform(const DocEvent&, CTool&) {}
    virtual void CopySelectedFriskets(Picture::canvas*) {}
    // The code a press on path selections starts, for the tools that pick
    // them (the path adjuster with live hot spots, the selection tools
    // without), and its cursor (-1: none). Headless: nothing starts.
    virtual ReplacementTool FrisketPressOperation(const DocEvent&, bool /*hotSpots*/, int* cursor) {
        if (cursor) *cursor = -1;
        return 0;
    }
    // Whether the event's point lies on a hot spot of the selected path
    // selections, and which (0 to 7). Headless: none.
    virtual bool FrisketHotSpotAt(const DocEvent&, int* /*which*/) { return false; }
    // The path adjuster's start: a pixel selection with no path selections
    // becomes a selected path selection with its hot spots shown.
    virtual void SelectionToPathForAdjuster(EditArea*) {}
    // The pattern shift: the canvas saved for undo at the press, its pixels
    // (and a second raster) moved round the pattern by each step, and at the
    // release the undo closed, the whole offset recorded once, the path
    // selections deleted and the selection clipped to the canvas.
    virtual void PatternShiftBegin(Picture::canvas*) {}
    virtual void PatternShiftBy(Picture::canvas*, int /*dx*/, int /*dy*/) {}
    virtual void PatternShiftEnd(Picture::canvas*, int /*totalDx*/, int /*totalDy*/) {}
};
using ReplacementServices = Registered<IReplacementServices>;

// The drag state of the navigation replacements, shared by every tool:
// click state, start and last window points, press times in ticks.
struct NavigationDrag {
    int click = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t pressTicks = 0;
    uint32_t handDownTicks = 0;
};

class CTool {
public:
    CTool() = default;
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;
    virtual ~CTool() = default;

    virtual void OnMouseDown(const DocEvent&) {}
    virtual void OnMouseMove(const DocEvent&) {}
    virtual void OnMouseUp(const DocEvent&) {}
    virtual void OnTrackCursor(const DocEvent&) {}
    virtual bool ChangePaletteState() { return true; }
    virtual void BeginTool(short /*previousTool*/) {}
    virtual bool ResetIsNeeded() const { return false; }
    // Whether the change of program state `changeId` (a command number, or
    // 842 for general changes) forces the tool to end first.
    virtual bool RequiresReset(unsigned int /*changeId*/) const { return false; }
    // False keeps the tool current.
    virtual bool QueryEndTool() { return true; }
    virtual bool QuerySuspendTool(short) { return false; }
    virtual void EndTool(short /*nextTool*/) {}
    virtual void EraseGhost(EditArea*, bool) {}
    virtual void LostFocus(EditArea*) {}
    virtual void AbortAction() { busy = false; }
    virtual void ResetAction() {}
    virtual void ResetTool() {}
    virtual bool OnEnterKey() { return false; }
    virtual bool OnEscapeKey() { return false; }
    virtual bool IsDrawAbortable() { return true; }
    virtual void OnKeyDown(const KeyEvent&) {}
    // A key pressed (or repeated) before any shortcut sees it: true when the
    // tool took it as typing.
    virtual bool OnTextKey(const KeyEvent&) { return false; }
    // Whether OnTextKey would take the key (nothing is done).
    virtual bool WantsTextKey(const KeyEvent&) { return false; }
    virtual void OnKeyUp(const KeyEvent&) {}
    virtual bool IsBrushingTool() { return false; }
    virtual bool IsSubstitutedBrushTool() { return false; }
    virtual short GetNextTool() { return 0; }
    virtual bool SwitchToNextTool() { return false; }
    virtual ReplacementTool CheckToolReplacement(const DocEvent&) { return 0; }
    virtual bool ToolSupportsMultipleDocumentOverlay() { return false; }
    virtual bool ShouldHaltContinousDeposition(const DocEvent&);
    // The tool's marks over the picture; the base draws the zoom marquee of
    // a navigation drag.
    virtual void DrawOverlay(Document::IOverlayContext& context, EditArea& area);

    // The modifier combination as a code: command 2, shift 3, command and
    // shift 5, option 1, command and option 4, anything else 0.
    static int GetKeyModifier(const DocEvent& event);
    // With exactly option held, starts the dropper for this press.
    bool DropperDownIfOptionKey(const DocEvent& event);
    // The space-bar navigation that any tool gives way to.
    static ReplacementTool CheckSystemWideReplacement(const DocEvent& event);
    // The adjusters' cursors by the handle under the pointer: the selected
    // layers' handles (clears the layer-adjust flag as it goes) or the
    // selected path selections' hot spots.
    void TrackFloaterAdjuster(const DocEvent& event);
    void TrackPathAdjuster(const DocEvent& event);

    void ReplaceToolDuringMouseDown(const DocEvent& event, ReplacementTool code);
    void OnReplacementMouseDown(const DocEvent& event);
    void OnReplacementMouseMove(const DocEvent& event);
    void OnReplacementMouseUp(const DocEvent& event);
    void OnReplacementTrackCursor(const DocEvent& event);
    bool ShouldReplacementHaltContinousDeposition(const DocEvent& event) const;

    // The navigation replacements (codes 25 to 30): zoom in and out about the
    // clicked point, the zoom marquee a zoom drag turns into, the grabber
    // (a quick double click centres the picture), and the view rotation.
    void NavReplacement_OnReplacementMouseDown(const DocEvent& event);
    void NavReplacement_OnReplacementMouseMove(const DocEvent& event);
    void NavReplacement_OnReplacementMouseUp(const DocEvent& event);
    void NavReplacement_SetCursor(const DocEvent& event);
    static void NavReplacement_Zoom(const DocEvent& event, bool zoomIn);

    static NavigationDrag& Navigation() { return s_navigation; }

    // The guide and ruler-origin drags (codes 20 vertical guide, 21
    // horizontal guide, 22 ruler origin) that a press on the rulers starts:
    // a guide follows the pointer and is deleted when dropped outside the
    // canvas; the ruler origin moves to the pointer.
    void GuideReplacement_OnReplacementMouseDown(const DocEvent& event);
    void GuideReplacement_OnReplacementMouseMove(const DocEvent& event);
    void GuideReplacement_OnReplacementMouseUp(const DocEvent& event);
    // The path-selection replacements (codes 3 to 12).
    void FrisketReplacement_OnReplacementMouseDown(const DocEvent& event);
    void FrisketReplacement_OnReplacementMouseMove(const DocEvent& event);
    void FrisketReplacement_OnReplacementMouseUp(const DocEvent& event);
    // Starts a guide or ruler-origin drag on this tool (the guide, or null).
    void StartGuideDrag(ReplacementTool code, void* guide);
    static void* ToolSpecificPointer() { return s_toolSpecificPointer; }

    // Picture points (16.16) whose outline a replacement draws, shared by
    // every tool; appends refuse when the storage is full.
    static bool EnsureStorageForNPoints(int count);
    static void KillToolTempStorage();
    static void ClearReplacementToolPoints() { s_pointCount = 0; }
    static bool AppendPointFixed(int32_t x, int32_t y);
    static bool AppendPoint(int16_t x, int16_t y) { return AppendPointFixed(int32_t(x) * 65536, int32_t(y) * 65536); }
    static bool AppendLineFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static bool AppendLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    static bool AppendRect(const Rect& r) { return AppendLine(r.left, r.top, r.right, r.bottom); }
    static bool AppendRectAsLines(const Rect& r);
    // q: left x, top y, right x, bottom y in 16.16.
    static bool AppendRectFixedAsLines(const int32_t q[4]);
    static int StoredPointCount() { return s_pointCount; }
    static int StoredPointCapacity() { return s_pointCapacity; }
    static const int32_t* StoredPoints() { return s_points; }

    // The bulk transform of the stored points (16.16): origin x, y, matrix
    // a, b, c, d, translation tx, ty; x' = ox + a(x - ox) + b(y - oy) + tx.
    static void SetBulkTransformIdentity();
    static void GetBulkTransform(int32_t q[8]);
    static void SetBulkTransform(const int32_t q[8]);
    static bool IsBulkTransformIdentity();
    static void SetBulkTransformTranslateFixed(int32_t tx, int32_t ty);
    static void SetBulkTransformXFormOriginFixed(int32_t x, int32_t y);
    static void SetBulkTransformXFormFixed(int32_t a, int32_t b, int32_t c, int32_t d);
    // Transforms n stored pairs into `out` (16.16 pairs).
    static void BulkTransformPoints(const int32_t* fixedPoints, int n, int32_t* out);

    bool layerAdjust = false;
    short toolNumber = 0;
    bool stampSourcePending = false;
    bool busy = false;
    ReplacementTool replacement = 0;

private:
    static inline int32_t* s_points = nullptr; // pairs
    static inline int s_pointCount = 0;
    static inline int s_pointCapacity = 0;
    static inline int32_t s_transform[8] = {0, 0, 0x10000, 0, 0, 0x10000, 0, 0};
    static inline NavigationDrag s_navigation{};
    static inline void* s_toolSpecificPointer = nullptr;
    static inline EditArea* s_toolEditArea = nullptr;
};

} // namespace Zantiq::Orvella::Tools
