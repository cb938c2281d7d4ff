// The mixer pad's life cycle and view geometry: the one pad and its two view
// data sources, set-up and clearing of the pad picture, zoom, scale, pan and
// background, the rectangle the view redraws next, and the colour set made
// from the pad.
#include "color/mixer/color_mix_canvas.h"

#include "color/color_sets.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_paint.h"
#include "color/mixer/mixer_palette.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_view_sources.h"
#include "color/quantize.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source.h"
#include "databinding/data_source_names.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/ui/ui_geometry.h"
#include "prefs/user_prefs_host.h"
#include "utility/pixel_blocks.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>

namespace Utility = Zantiq::Orvella::Utility;
namespace Platform = Zantiq::Orvella::Platform;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

using namespace Zantiq::Orvella;

namespace {

// Update categories the mixer's controls listen to.
constexpr short kMixerPaletteUpdateCategory = 226;
constexpr int kMixerQuantizeBits = 5;

// Everything the mixer pad unit keeps: the pad and the sources of its view.
struct MixerPadUnit {
    // Declared first, so the pad is built before the two sources and destroyed after them.
    CColorMixCanvas canvas;
    DataBinding::DataSource<bool> needsUpdate{DataBinding::DataSourceNames::kMixerNeedsUpdate, false, false};
    DataBinding::DataSource<short> currentTool{DataBinding::DataSourceNames::kCurrentMixerTool, 0, false};
};

// The pad's constructor runs inside this initialisation, so it must not call instance() or the
// source functions below, which would enter it again.
MixerPadUnit& MixerUnit() {
    static MixerPadUnit unit;
    return unit;
}

const gCRect kWholePad{0, 0, kMixerPadSize, kMixerPadSize};

void RaiseMixerPaletteUpdate() { update_void_dispatcher(kMixerPaletteUpdateCategory, false); }

} // namespace

namespace Zantiq::Orvella::Color::Mixer {

// Writing only on a difference means that further requests while a redraw is pending raise no new
// change on the source.
void SetNeedsUpdate(bool value) {
    auto& source = MixerUnit().needsUpdate;
    if (source.getValue() != value) source.setValue(value, nullptr);
}
bool NeedsUpdate() { return MixerUnit().needsUpdate.getValue(); }
void PublishCurrentTool(short tool) {
    auto& source = MixerUnit().currentTool;
    if (source.getValue() != tool) source.setValue(tool, nullptr);
}
short PublishedCurrentTool() { return MixerUnit().currentTool.getValue(); }

} // namespace Zantiq::Orvella::Color::Mixer

CColorMixCanvas::CColorMixCanvas()
    : m_modifierHandler("onMixerModifiersChanged", this, &CColorMixCanvas::OnModifierKeyChanged) {}

CColorMixCanvas::~CColorMixCanvas() = default;

CColorMixCanvas& CColorMixCanvas::instance() { return MixerUnit().canvas; }

// Any non-zero status ends the set-up early. The callers then leave m_setUp false, so the next
// Initialize or Clear tries again from the start.
MixerStatus CColorMixCanvas::SetupColorMixCanvas() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // A bare pad with no painted rows.
    if (const MixerStatus status = CreateProject(kMixerPadSize, kMixerPadSize)) return status;
    MixerBrushSize_changeproc();
    if (const MixerStatus status = m_oil.SetupTool()) return status;
    if (const MixerStatus status = m_smear.SetupTool()) return status;
    const unsigned int tool = Prefs::UserPreferences::ApplicationDefaultUnsigned("Default-Mixer-Tool", 2u);
    SelectTool(tool);
    return kMixerOk;
}

// Marks every row as empty with left greater than right. The values suit a running minimum and
// maximum: a first column of 40 gives min(INT_MAX, 40) = 40 and max(-1, 40) = 40.
void CColorMixCanvas::ResetInvLut() {
    std::fill(m_rowLeft.begin(), m_rowLeft.end(), INT_MAX);
    std::fill(m_rowRight.begin(), m_rowRight.end(), -1);
    m_firstRow = INT_MAX;
    m_lastRow = -1;
}

void CColorMixCanvas::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_setUp) m_setUp = SetupColorMixCanvas() == kMixerOk;
    if (!m_setUp) return;
    Mixer::ModuleState& state = Mixer::State();
    // May be called repeatedly: once the files have been tried, later calls stop here and do not
    // load over what has been painted since.
    if (!m_pad || state.loadedPrefs) return;
    // The saved swatches and pad, then the ready-made pad when no saved one
    // can be read. A content folder that is not set up yet gives no paths.
    try {
        load_mixer_colors(MixerColorsFilePath(3));
        if (!load_mixer_scratch(MixerPadFilePath(3))) load_mixer_scratch(MixerPadFilePath(1));
        BridgeMixerPadsList();
        BuildMixerPadsList();
    } catch (const std::exception&) {
        // Nothing to restore: the pad stays bare.
    }
    // Set after an exception too, so the restore is attempted once and a missing folder is not
    // searched on each call.
    state.loadedPrefs = true;
}

// Sets the pad up on demand, since a clear may come before Initialize. If that fails, nothing is
// filled.
void CColorMixCanvas::Clear() {
    if (!m_setUp) m_setUp = SetupColorMixCanvas() == kMixerOk;
    if (m_setUp && m_pad) m_pad->Fill(CPixel(0u));
}

void CColorMixCanvas::DoMixerPaletteClear(bool notify) {
    ORVELLA_ASSERT_MAIN_THREAD();
    CColorMixCanvas& pad = instance();
    pad.Clear();
    // Only the zoom goes back to 1; pan and background colour keep their values.
    pad.m_scale = 1.0f;
    if (notify) RaiseMixerPaletteUpdate();
    pad.RequestFullRedraw(kWholePad);
}

// Unlike Clear, this does not set the pad up. The redraw is requested even when no file could be
// loaded.
void CColorMixCanvas::DoMixerPaletteFactoryReset() {
    ORVELLA_ASSERT_MAIN_THREAD();
    CColorMixCanvas& pad = instance();
    if (!pad.m_setUp || !pad.m_pad) return;
    try {
        load_mixer_scratch(MixerPadFilePath(1));
    } catch (const std::exception&) {
        // No default content folder: the pad stays as it is.
    }
    pad.RequestFullRedraw(kWholePad);
}

MixerStatus CColorMixCanvas::CreateProject(int width, int height) {
    if (width <= 0 || height <= 0) return kMixerMissing;
    m_padWidth = width;
    m_padHeight = height;
    // The old picture is released before the new one is allocated, so the two never take up memory
    // together. After a failure m_pad is null, which is why users of the pad test it.
    m_pad.reset();
    // The rectangle takes its edges as top, left, bottom, right, so height comes before width: a
    // pad 300 wide and 200 high gives (0, 0, 200, 300).
    Utility::CRect bounds(0, 0, height, width);
    try {
        m_pad = std::make_unique<Utility::CPicture>(&bounds);
    } catch (const std::bad_alloc&) {
        return kMixerNoMemory;
    }
    // Construction can succeed without usable pixels; that is reported the same way as a failed
    // allocation.
    if (!m_pad->valid) {
        m_pad.reset();
        return kMixerNoMemory;
    }
    m_pad->Fill(CPixel(0u));
    try {
        m_rowLeft.assign(std::size_t(height), INT_MAX);
        m_rowRight.assign(std::size_t(height), -1);
    } catch (const std::bad_alloc&) {
        return kMixerNoMemory;
    }
    ResetInvLut();
    return kMixerOk;
}

// Null until set-up has succeeded, so callers have to check it.
Utility::CPicture* CColorMixCanvas::Canvas() { return instance().m_pad.get(); }
float CColorMixCanvas::Scale() { return instance().m_scale; }
gCRPoint CColorMixCanvas::Pan() { return instance().m_pan; }
unsigned int CColorMixCanvas::CanvasColor() { return instance().m_background; }

// The scale is stored unchecked and must not be zero, because MapRect divides by it.
void CColorMixCanvas::SetParams(float scale, gCRPoint pan, unsigned int background, bool notify) {
    CColorMixCanvas& pad = instance();
    pad.m_scale = scale;
    pad.m_pan = pan;
    pad.m_background = background;
    if (notify) RaiseMixerPaletteUpdate();
    pad.RequestFullRedraw(kWholePad);
}

void CColorMixCanvas::ResetScale() {
    CColorMixCanvas& pad = instance();
    // Exact comparison works here: Zoom only doubles and halves, which a float does without
    // rounding at these sizes, so zooming in and back out from 1 returns to exactly 1.
    if (pad.m_scale == 1.0f) return;
    pad.m_scale = 1.0f;
    RaiseMixerPaletteUpdate();
    pad.RequestFullRedraw(kWholePad);
}

// From 1 the steps in are 2, 4 and 8, where 8 fails the test against 7. The steps out are 0.5 and
// 0.25, where 0.25 fails the test against 0.26. At a limit the scale stays but the redraw is still
// requested.
void CColorMixCanvas::Zoom(bool in) {
    if (in) {
        if (m_scale < 7.0f) m_scale *= 2.0f;
        RequestFullRedraw(kWholePad);
    } else {
        if (m_scale > 0.26f) m_scale *= 0.5f;
        // Zoomed out, the pad may no longer cover the view: redraw beside it too.
        RequestFullRedraw(gCRect{-32000, -32000, 32000, 32000});
    }
    RaiseMixerPaletteUpdate();
}

void CColorMixCanvas::DoMixerPaletteZoomIn() { instance().Zoom(true); }
void CColorMixCanvas::DoMixerPaletteZoomOut() { instance().Zoom(false); }

// The pad's pixels are not touched; the background is blended in when a colour is read, as in
// SeenColourAt.
void CColorMixCanvas::SetCanvasColor(unsigned int colour) {
    CColorMixCanvas& pad = instance();
    pad.m_background = colour;
    RaiseMixerPaletteUpdate();
    pad.RequestFullRedraw(kWholePad);
}

// Releases the view buffer only; the pad picture stays.
void CColorMixCanvas::Finalize() { instance().m_viewBuffer.reset(); }

// The rectangle is stored before the flag goes up, because a listener may ask for it at once. One
// rectangle is held, in pad coordinates, and a new request replaces it.
void CColorMixCanvas::RequestFullRedraw(const gCRect& rect) {
    m_updateRect = rect;
    Mixer::SetNeedsUpdate(true);
}

MixerStatus CColorMixCanvas::UpdateRect(gCRect rect) {
    instance().RequestFullRedraw(rect);
    return kMixerOk;
}

::Rect CColorMixCanvas::MapRect(const gCRect& rect) const {
    const float s = m_scale;
    const float vw = float(m_viewWidth), vh = float(m_viewHeight);
    // Pan is a fraction of the part of the pad that does not fit the view. Pan 0 gives offset 0;
    // pan 1 gives the scaled pad size minus the view width, which brings the pad's right edge to
    // the view's right edge.
    const float offsetX = (float(kMixerPadSize) - vw / s) * m_pan.x * s;
    const float offsetY = (float(kMixerPadSize) - vh / s) * m_pan.y * s;
    // An edge counts as the next view pixel unless it lies within 0.01 of one.
    auto edge = [](float v, float size) {
        // Clamping comes before the conversion to short: the 32000 edge that Zoom requests would
        // be 64000 at scale 2, beyond what a short holds.
        v = std::max(v, 0.0f);
        v = std::min(v, size);
        return short(v + 0.99f);
    };
    ::Rect out;
    SetRect(&out, edge(float(rect.left) * s - offsetX, vw), edge(float(rect.top) * s - offsetY, vh),
            edge(float(rect.right) * s - offsetX, vw), edge(float(rect.bottom) * s - offsetY, vh));
    return out;
}

// Maps with the scale and pan in force now, not those at the time of the request. A rectangle
// wholly outside the view has both edges clamped to the same side and comes out with zero size.
// Reading it clears the pending flag, so the caller has to draw what it receives.
void CColorMixCanvas::GetUpdateRect(Platform::Rect& out) {
    const ::Rect mapped = MapRect(m_updateRect);
    out.x = mapped.left;
    out.y = mapped.top;
    out.width = mapped.right - mapped.left;
    out.height = mapped.bottom - mapped.top;
    Mixer::SetNeedsUpdate(false);
}

// The pad must exist and x and y must lie inside it, as nothing is checked here. The exclusive-or
// flips the top byte and leaves the colour alone: 0xFF336699 becomes 0x00336699.
uint32_t CColorMixCanvas::SeenColourAt(int x, int y) const {
    const uint32_t word = m_pad->Row(y)[x];
    return Mixer::CompositeOverBackground(word, m_background) ^ 0xFF000000u;
}

void CColorMixCanvas::DoMixerColorSet() {
    ORVELLA_ASSERT_MAIN_THREAD();
    CColorMixCanvas& pad = instance();
    if (!pad.m_pad || !pad.m_pad->valid) return;
    std::wstring name;
    int count = 256;
    // When the request returns false, nothing has been changed yet and no set is made.
    if (!request_color_set_name_and_max_colors(name, count)) return;
    // The count comes from the user: keep it within what a colour table
    // (16-bit size) holds.
    count = std::clamp(count, 1, Color::kMostSetColours);
    const int width = pad.m_pad->width, height = pad.m_pad->height;
    // Asks for the size of one row, widened before the multiplication so the product cannot
    // overflow an int.
    if (!Utility::TileMemoryPrep((unsigned long long)(width) * sizeof(uint32_t))) return;
    std::vector<uint32_t> colours;
    std::vector<uint32_t> row;
    try {
        row.resize(std::size_t(width));
        Color::PopularityHistogram histogram(kMixerQuantizeBits);
        // The pad goes into the histogram row by row, so one row buffer is reused and no full copy
        // of the picture is needed. The colours counted are those seen over the background, so
        // changing the background can change the set.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[std::size_t(x)] = pad.SeenColourAt(x, y);
            histogram.add(row.data(), width);
        }
        colours = histogram.medianCut(count);
    } catch (const std::bad_alloc&) {
        return;
    }
    // No set is added when the reduction yields no colours. Otherwise the size passed on is what
    // medianCut returned, not the count asked for.
    if (colours.empty()) return;
    add_colors_to_set(colours.data(), int(colours.size()), name);
}
