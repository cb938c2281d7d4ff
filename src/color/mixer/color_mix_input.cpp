// The mixer pad's input: pointer events in view coordinates turned into pad
// points and handed to the current tool, tool selection, the tools that the
// Option and Command keys and the space bar stand in for while held, the
// cursor of each tool, and the switches the mixer palette toggles.
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_view_sources.h"
#include "color/mixer/mixer_warm_up.h"
#include "commands/update_dispatch.h"
#include "platform/core/main_thread.h"
#include "tools/tool.h"

#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

using namespace Zantiq::Orvella;

namespace {

constexpr short kCurrentMixerToolUpdate = 229;
constexpr int kZoomInCursor = 208;
constexpr int kZoomOutCursor = 209;

bool MixerCommandHeld() { return (Tools::ToolEnvironment::get().CurrentModifiers() & Tools::kCommandKey) != 0; }
bool MixerOptionHeld() { return (Tools::ToolEnvironment::get().CurrentModifiers() & Tools::kOptionKey) != 0; }

bool IsPaintingTool(int tool) { return tool == kMixerToolOil || tool == kMixerToolSmear; }

// The cursor number of each tool; 0 for none.
int CursorOfTool(int tool) {
    switch (tool) {
    case kMixerToolOil: return 206;
    case kMixerToolSmear: return 215;
    case kMixerToolSample: return 204;
    case kMixerToolMultiSample: return 255;
    // The zoom cursor depends on the keys held at the moment of asking, so it can change while the
    // tool stays the same.
    case kMixerToolZoom: return CColorMixCanvas::checkModifiersForZoomOut() ? kZoomOutCursor : kZoomInCursor;
    case kMixerToolPan: return 205;
    default: return 0;
    }
}

// The view events carry no pressure, so their points get full pressure, 1.
Brush::CColorMixTabletPoint MousePoint(float x, float y) {
    Brush::CColorMixTabletPoint p;
    p.x = x;
    p.y = y;
    p.pressure = 1.0f;
    return p;
}

} // namespace

namespace Zantiq::Orvella::Color::Mixer {

// Leads the tool up to a press in steps of about one pixel, starting from its last dab point for
// this pointer, and stops at the first MouseMove that returns a non-zero status. The last step
// lands on the point itself.
MixerStatus WarmUpWalk(CColorMixToolBase& tool, CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& point, int id) {
    const Brush::CColorMixTabletPoint& last = tool.DabPoint(id);
    float dx = point.x - last.x, dy = point.y - last.y;
    int n = int(std::sqrt(dx * dx + dy * dy));
    // A long approach is cut to roughly its last five pixels. From (0, 0) to (10, 0), n is 10, dx
    // becomes 5 and the steps fall at x = 5, 6, 7, 8, 9 and 10.
    if (n > 5) {
        dx = dx * 5.0f / float(n);
        dy = dy * 5.0f / float(n);
        n = 5;
    }
    for (int i = 0; i <= n; ++i) {
        Brush::CColorMixTabletPoint step = point;
        // With n at 0 the loop still runs once, at the point itself, and this test avoids a
        // division by zero.
        if (n > 0) {
            step.x = point.x - dx * float(n - i) / float(n);
            step.y = point.y - dy * float(n - i) / float(n);
        }
        if (const MixerStatus status = tool.MouseMove(canvas, step, id)) return status;
    }
    return kMixerOk;
}

} // namespace Zantiq::Orvella::Color::Mixer

// The range is half open: 0 is on the pad and 1600 is off it, so a point that passes can be
// truncated to a valid pixel index.
bool CColorMixCanvas::OnPad(const Brush::CColorMixTabletPoint& p) const {
    return p.x >= 0.0f && p.x < float(kMixerPadSize) && p.y >= 0.0f && p.y < float(kMixerPadSize);
}

// Null for the tools that lay no paint; callers check the tool number or the pointer before using
// it.
CColorMixToolBase* CColorMixCanvas::PaintingTool() {
    if (m_tool == kMixerToolOil) return &m_oil;
    if (m_tool == kMixerToolSmear) return &m_smear;
    return nullptr;
}

// Turns a view point into a pad point. The pan is a fraction of the pad length that does not fit
// the view: at scale 2 with a view 800 wide, 400 pad pixels show and 1200 are left over, so view x
// 100 at pan 0.5 gives (100 + 1200 * 0.5 * 2) / 2 = 650.
void CColorMixCanvas::ScalePanMousePoint(Brush::CColorMixTabletPoint& point) const {
    const float s = m_scale;
    const float rangeX = float(kMixerPadSize) - float(m_viewWidth) / s;
    const float rangeY = float(kMixerPadSize) - float(m_viewHeight) / s;
    point.x = (point.x + rangeX * m_pan.x * s) / s;
    point.y = (point.y + rangeY * m_pan.y * s) / s;
}

MixerStatus CColorMixCanvas::SelectTool(unsigned int tool) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The number is unsigned, so -1 arrives as a huge value, fails both range tests and ends as no
    // tool.
    if (tool >= kMixerToolSample && tool <= kMixerToolPan) {
        m_tool = int(tool);
    } else if (tool == kMixerToolOil || tool == kMixerToolSmear) {
        m_tool = int(tool);
        CColorMixToolBase& painting = tool == kMixerToolOil ? static_cast<CColorMixToolBase&>(m_oil) : m_smear;
        // A failed set-up returns here, before the tool change is dispatched and published, though
        // m_tool already holds the new number.
        if (const MixerStatus status = painting.SetupTool()) return status;
    } else {
        m_tool = kMixerToolNone;
    }
    update_short_dispatcher(kCurrentMixerToolUpdate, short(m_tool), false);
    Mixer::PublishCurrentTool(short(tool));
    return kMixerOk;
}

void CColorMixCanvas::DoMixerPaletteSetTool(unsigned short tool) { instance().SelectTool(tool); }
int CColorMixCanvas::GetMixerPaletteTool() { return instance().m_tool; }
int CColorMixCanvas::GetMixerPaletteCursor() { return CursorOfTool(instance().m_tool); }
int CColorMixCanvas::GetCurrentCursor() { return CursorOfTool(m_tool); }

CColorMixToolBase* CColorMixCanvas::GetBrushToolForMouseEvent() { return instance().PaintingTool(); }

// Command alone zooms out. With the space bar also down, Command zooms in and Option is needed as
// well to zoom out, which matches the cursors chosen in ValidateMixerPaletteToolAndCursor.
bool CColorMixCanvas::checkModifiersForZoomOut() {
    return MixerCommandHeld() && (!isSpaceBarPressed() || MixerOptionHeld());
}

bool CColorMixCanvas::isSpaceBarPressed() { return Tools::ToolEnvironment::get().IsSpaceDown(); }

// ---- pointer events ----

int CColorMixCanvas::MouseDown(int x, int y, int pointer) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The held keys settle the tool before the press is handled. As m_mouseDown is set only
    // afterwards, a switch made here for a first press does not replay any stroke.
    ValidateMixerPaletteToolAndCursor();
    m_mouseDown = true;
    if (m_tool == kMixerToolPan) {
        // The anchor stays in view coordinates: pad coordinates depend on m_pan, which changes
        // during the drag.
        m_panAnchor = Brush::CColorMixTabletPoint{float(x), float(y), 0, 0, 0};
        m_panning = true;
        return 1;
    }
    Brush::CColorMixTabletPoint p = MousePoint(float(x), float(y));
    ScalePanMousePoint(p);
    return MouseDown(p, pointer);
}

int CColorMixCanvas::MouseDown(const Brush::CColorMixTabletPoint& point, int pointer) {
    if (!OnPad(point)) return 0;
    switch (m_tool) {
    case kMixerToolSample:
        Sample(point);
        return 1;
    case kMixerToolMultiSample:
        // A press always samples, even where the last one did.
        m_lastMultiSample.x = -1000.0f;
        m_lastMultiSample.y = -1000.0f;
        MultiSample(point);
        return 1;
    case kMixerToolZoom:
        Zoom(!checkModifiersForZoomOut());
        return 1;
    case kMixerToolOil:
    case kMixerToolSmear: {
        CColorMixToolBase& tool = *PaintingTool();
        // The approach is walked twice before the tool goes down. If either walk fails, the press
        // returns 0 and ToolDown is not called.
        for (int pass = 0; pass < 2; ++pass)
            if (Mixer::WarmUpWalk(tool, this, point, pointer)) return 0;
        return tool.ToolDown(this, point, pointer) ? 0 : 1;
    }
    default:
        return 1;
    }
}

int CColorMixCanvas::MouseDrag(int x, int y, int pointer) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Brush::CColorMixTabletPoint p = MousePoint(float(x), float(y));
    ScalePanMousePoint(p);
    // The position is stored before the pad test, so MouseUp() and MouseDown() without arguments,
    // which replay these points, test them against the pad themselves.
    m_pointers[pointer] = p;
    if (!OnPad(p)) return 1;
    switch (m_tool) {
    case kMixerToolOil:
    case kMixerToolSmear:
        return PaintingTool()->ToolMove(this, p, pointer) ? 0 : 1;
    case kMixerToolSample:
        Sample(p);
        return 1;
    case kMixerToolMultiSample:
        MultiSample(p);
        return 1;
    case kMixerToolPan:
        if (m_panning) {
            Brush::CColorMixTabletPoint view{float(x), float(y), 0, 0, 0};
            ColorMixCanvasPan(view);
        }
        return 1;
    default:
        return 1;
    }
}

int CColorMixCanvas::MouseUp(int x, int y, int pointer) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_mouseDown) return 0;
    Brush::CColorMixTabletPoint p = MousePoint(float(x), float(y));
    ScalePanMousePoint(p);
    m_mouseDown = false;
    return MouseUp(p, pointer);
}

int CColorMixCanvas::MouseUp(const Brush::CColorMixTabletPoint& point, int pointer) {
    if (m_tool == kMixerToolPan) {
        m_panning = false;
        RequestFullRedraw(gCRect{0, 0, kMixerPadSize, kMixerPadSize});
        return 1;
    }
    // Of the tools that reach this test, only the painting ones have a stroke to finish; the
    // others return 0.
    if (IsPaintingTool(m_tool) && OnPad(point)) {
        const Brush::CColorMixTabletPoint p = MousePoint(point.x, point.y);
        if (PaintingTool()->ToolUp(this, p, pointer)) return 0;
        Mixer::State().somethingChanged = true;
        return 1;
    }
    return 0;
}

// Lifts the painting tool at the last dragged position of each pointer, so that a tool switch in
// mid-stroke ends the old tool's strokes first.
void CColorMixCanvas::MouseUp() {
    if (m_mouseDown) m_mouseDown = false;
    CColorMixToolBase* tool = PaintingTool();
    if (!tool) return;
    for (int id = 0; id < kMixerPointers; ++id) {
        const auto found = m_pointers.find(id);
        if (found == m_pointers.end() || !OnPad(found->second)) continue;
        if (!tool->ToolUp(this, found->second, id)) Mixer::State().somethingChanged = true;
    }
}

// The counterpart of MouseUp() without arguments: after a switch it presses the new painting tool
// at the stored positions. For other tools it only restores the pressed flag.
void CColorMixCanvas::MouseDown() {
    m_mouseDown = true;
    if (!IsPaintingTool(m_tool)) return;
    for (int id = 0; id < kMixerPointers; ++id) {
        const auto found = m_pointers.find(id);
        if (found != m_pointers.end()) MouseDown(found->second, id);
    }
}

// Keys may have changed while the pointer was elsewhere, so the tool and cursor are settled again
// on entry.
int CColorMixCanvas::MouseEnter() {
    Tools::ToolEnvironment::get().SetCursor(ValidateMixerPaletteToolAndCursor());
    return 1;
}

void CColorMixCanvas::OnModifierKeyChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    Tools::ToolEnvironment::get().SetCursor(ValidateMixerPaletteToolAndCursor());
}

int CColorMixCanvas::ColorMixCanvasPan(Brush::CColorMixTabletPoint& view) {
    if (!m_setUp) m_setUp = SetupColorMixCanvas() == kMixerOk;
    const float s = m_scale;
    const float dx = (m_panAnchor.x - view.x) / s;
    const float dy = (m_panAnchor.y - view.y) / s;
    // Along an axis where the whole pad fits the view there is nothing to pan.
    const float rangeX = float(kMixerPadSize) - float(m_viewWidth) / s;
    const float rangeY = float(kMixerPadSize) - float(m_viewHeight) / s;
    // The drag is turned into a fraction of the hidden length and clamped. At scale 1 with a view
    // 600 wide, 1000 pixels are hidden, so dragging 100 to the left adds 0.1 to the pan.
    if (rangeX > 0.0f) m_pan.x = std::min(std::max(m_pan.x + dx / rangeX, 0.0f), 1.0f);
    if (rangeY > 0.0f) m_pan.y = std::min(std::max(m_pan.y + dy / rangeY, 0.0f), 1.0f);
    // Moving the anchor makes the next call add only the movement since this one.
    m_panAnchor = view;
    const int idx = int(dx), idy = int(dy);
    // The rectangle covers the pad both in place and shifted by the move: idx = -10 gives -10 to
    // 1600, idx = 10 gives 0 to 1610.
    RequestFullRedraw(gCRect{std::min(0, idx), std::min(0, idy), std::max(kMixerPadSize, idx + kMixerPadSize),
                             std::max(kMixerPadSize, idy + kMixerPadSize)});
    return 0;
}

// ---- tools the keys stand in for ----

int CColorMixCanvas::ValidateMixerPaletteToolAndCursor() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const int cur = int(short(m_tool));
    // With no key held the wanted tool is the saved one, which is how releasing a key brings the
    // old tool back; -1 means nothing to return to. The tests below run in rising priority:
    // Option, Command, then the space bar.
    int want = m_saveTool;
    int zoomCursor = 0;
    const bool command = MixerCommandHeld();
    const bool option = MixerOptionHeld();
    if (option) want = kMixerToolSample;
    if (command) {
        // The swap starts from the saved tool, not the current one. With oil saved and smear
        // current, Command still asks for smear; starting from the current tool would flip the two
        // at every call.
        const int base = m_saveTool == -1 ? cur : m_saveTool;
        if (base == kMixerToolOil) want = kMixerToolSmear;
        else if (base == kMixerToolSmear) want = kMixerToolOil;
    }
    if (isSpaceBarPressed()) {
        if (!command) {
            want = kMixerToolPan;
        } else {
            want = kMixerToolZoom;
            zoomCursor = option ? kZoomOutCursor : kZoomInCursor;
        }
    }
    if (want != cur && want != -1) {
        // A held press is lifted with the old tool before the switch and pressed again with the
        // new one after it.
        const bool wasDown = m_mouseDown;
        if (wasDown) MouseUp();
        // Only the first switch saves the tool, so going from one key to another still returns to
        // the user's own choice.
        if (m_saveTool == -1) m_saveTool = cur;
        SelectTool(unsigned(want));
        if (want == m_saveTool) m_saveTool = -1;
        if (wasDown) MouseDown();
    }
    return zoomCursor ? zoomCursor : CursorOfTool(m_tool);
}

// ---- switches ----

void CColorMixCanvas::SetMixerBrushSize(float size) {
    // Both painting tools get the same size, so swapping them with Command keeps it.
    CColorMixCanvas& pad = instance();
    pad.m_oil.SetToolSize(size);
    pad.m_smear.SetToolSize(size);
}

// Both tools are toggled together, which is why the oil tool's mode can answer for the pair.
bool CColorMixCanvas::ToggleMixingMode() {
    CColorMixCanvas& pad = instance();
    pad.m_oil.ToggleMixingMode();
    pad.m_smear.ToggleMixingMode();
    return pad.m_oil.IsSubtractiveMode();
}

bool CColorMixCanvas::IsSubtractiveMode() { return instance().m_oil.IsSubtractiveMode(); }
bool CColorMixCanvas::ToggleUseMixerBrushLoading() { return instance().ToggleBrushLoading(); }
bool CColorMixCanvas::ToggleBrushLoading() {
    m_brushLoading = !m_brushLoading;
    return m_brushLoading;
}
bool CColorMixCanvas::IsMixerBrushLoading() { return instance().m_brushLoading; }
bool CColorMixCanvas::MixerBrushLoaded() { return instance().m_brushLoaded; }
