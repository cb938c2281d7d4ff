// The mixer's wells: the 100 flat wells and the 100 by 100 grid that carry
// the pad's paint to the document's brush, their filling from the pad (one
// colour or a patch around a point), their hand-over to and from the brush
// engine, and the paint-weighted bilinear read they share.
#include "brushparams/brush_rebuild.h"
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_paint.h"
#include "color/mixer/mixer_wells.h"
#include "platform/core/main_thread.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

using namespace Zantiq::Orvella;

namespace {

// Cell 50 of 0 to 99, so the grid has 50 cells below the middle and 49 above it.
constexpr int kWellMiddle = kMixerGridWells / 2;

// floor(v) limited to [0, last] and the fraction of v (itself limited) above it.
void WellCell(float v, int last, int& low, int& high, float& fraction) {
    // A NaN or infinite value would survive or upset the limiting, and converting NaN to int is
    // undefined, so it becomes cell 0 first.
    if (!std::isfinite(v)) v = 0.0f;
    const float limited = std::min(std::max(v, 0.0f), float(last));
    low = int(std::floor(limited));
    // At the far edge both cells are the last one, which keeps the second index inside the array.
    // With last = 99, 98.25 gives cells 98 and 99 and fraction 0.25, while 120 gives 99, 99 and 0.
    high = low == last ? last : low + 1;
    fraction = limited - float(low);
}

} // namespace

namespace Zantiq::Orvella::Color::Mixer {

int FlatWellDepthIndex(uint32_t seed, int i) {
    // The noise is scaled by 50/65535 and moved up by 25, so a value of 0 gives depth 25 and 65535
    // gives 75.
    const uint32_t v = Noise1D(seed, int32_t(i * 65535));
    return RoundNearest(double(v) * 50.0 / 65535.0) + 25;
}

// Within five wells of the middle the column's own well is returned. Farther out, the result is
// the plain mean of the d wells between the middle and that depth, the middle itself left out:
// depth 30 averages wells 30 to 49, depth 70 averages 51 to 70.
uint32_t FlatWellAtDepth(const unsigned int* column, int depth) {
    depth = std::min(std::max(depth, 0), kMixerGridWells - 1);
    const int d = std::abs(depth - kWellMiddle);
    if (d < 6) return column[depth];
    const int first = depth < kWellMiddle ? depth : depth - d + 1;
    const float part = 1.0f / float(d);
    float sums[4] = {};
    for (int k = first; k < first + d; ++k)
        for (int c = 0; c < 4; ++c) sums[c] += float((column[k] >> (8 * c)) & 0xFFu) * part;
    uint32_t out = 0;
    // The limit of 255 stops a rounded sum from spilling into the next byte. Coverage is averaged
    // like the colour channels and does not weight them.
    for (int c = 0; c < 4; ++c) out |= uint32_t(std::min(RoundNearest(sums[c]), 255)) << (8 * c);
    return out;
}

} // namespace Zantiq::Orvella::Color::Mixer

// Bare pixels lower the coverage without darkening the colour. With fx = 0.25 and fy = 0, opaque
// red at x0y0 beside an empty x1y0 gives coverage 191 (0.75 of 255) and red still 255.
uint32_t CColorMixCanvas::BilinearFilter(uint32_t x0y1, uint32_t x1y1, uint32_t x0y0, uint32_t x1y0, float fx,
                                         float fy) {
    const uint32_t words[4] = {x0y0, x1y0, x0y1, x1y1};
    const double weights[4] = {(1.0 - fx) * (1.0 - fy), fx * (1.0 - fy), (1.0 - fx) * fy, double(fx) * fy};
    // Each pixel counts by its weight times its coverage; the channels are the
    // means under those products. Double sums keep a single pixel's channel exact.
    double total = 0, red = 0, green = 0, blue = 0;
    for (int i = 0; i < 4; ++i) {
        const double w = weights[i] * double(words[i] >> 24) / 255.0;
        total += w;
        red += w * double((words[i] >> 16) & 0xFFu);
        green += w * double((words[i] >> 8) & 0xFFu);
        blue += w * double(words[i] & 0xFFu);
    }
    // Without paint there is no mean to take, and the divisions below would be by zero or nearly
    // so.
    if (total <= 0.000001) return 0;
    // The conversion truncates, so the tiny addition keeps a mean that landed just under a whole
    // number from dropping by one.
    auto channel = [](double v) { return uint32_t(std::min(std::max(v + 1e-9, 0.0), 255.0)); };
    return channel(255.0 * total) << 24 | channel(red / total) << 16 | channel(green / total) << 8 |
           channel(blue / total);
}

void CColorMixCanvas::MultiColourSampleAroundPoint2D(const Brush::CColorMixTabletPoint& p, float radius) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_setUp) m_setUp = SetupColorMixCanvas() == kMixerOk;
    if (!m_setUp || !m_pad) return;
    const int lastX = m_pad->width - 1, lastY = m_pad->height - 1;
    for (int i = 0; i < kMixerGridWells; ++i) {
        // Well 0 lies a full radius before the point, well 50 on it and well 99 at 0.98 of the
        // radius after it. Positions beyond the pad read its edge pixels.
        const float sx = float(i - kWellMiddle) / float(kWellMiddle) * radius + p.x;
        int x0, x1;
        float fx;
        WellCell(sx, lastX, x0, x1, fx);
        for (int k = 0; k < kMixerGridWells; ++k) {
            const float sy = float(k - kWellMiddle) / float(kWellMiddle) * radius + p.y;
            int y0, y1;
            float fy;
            WellCell(sy, lastY, y0, y1, fy);
            const CPixel* row0 = m_pad->Row(y0);
            const CPixel* row1 = m_pad->Row(y1);
            // The y1 row goes first to match BilinearFilter's parameter order; swapping the rows
            // would reverse the vertical blend.
            m_gridWells[i][k] = BilinearFilter(row1[x0], row1[x1], row0[x0], row0[x1], fx, fy);
        }
    }
    // The flat wells are derived from the grid, so this must follow the loops.
    FlattenWells();
    m_chargeWell = true;
    set_up_new_brushes();
}

void CColorMixCanvas::MultiColourSampleAroundPoint(Brush::CColorMixTabletPoint& p, float radius) {
    instance().MultiColourSampleAroundPoint2D(p, radius);
}

void CColorMixCanvas::MultiSample(const Brush::CColorMixTabletPoint& p) {
    // A pointer resting on the last sampled point does not refill the wells.
    if (p == m_lastMultiSample) return;
    if (!OnPad(p)) return;
    MultiColourSampleAroundPoint2D(p, 0.5f * m_oil.ToolSize());
    m_lastMultiSample = p;
}

void CColorMixCanvas::FlattenWells() {
    const uint32_t seed = m_random.seed();
    for (int i = 0; i < kMixerGridWells; ++i)
        m_flatWells[i] = Mixer::FlatWellAtDepth(m_gridWells[i], Mixer::FlatWellDepthIndex(seed, i));
    m_brushLoaded = true;
    set_up_new_brushes();
}

void CColorMixCanvas::Sample(const Brush::CColorMixTabletPoint& p) {
    // Checked before the conversions to int, which are undefined for non-finite values.
    if (!m_pad || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    const int x = int(p.x), y = int(p.y);
    if (x < 0 || y < 0 || x >= m_pad->width || y >= m_pad->height) return;
    Color::CurrentColor::instance().set_color_rgb(SeenColourAt(x, y), true);
}

bool CColorMixCanvas::ChargeWellFromMixer() { return instance().m_chargeWell; }

uint32_t CColorMixCanvas::MixerWellColor(float fx, float fy) {
    const CColorMixCanvas& pad = instance();
    const int last = kMixerGridWells - 1;
    int x0, x1, y0, y1;
    float sx, sy;
    // The brush position from [-1, 1] to grid cells 0 to 99.
    WellCell(float(last) * (fx + 1.0f) * 0.5f, last, x0, x1, sx);
    WellCell(float(last) * (fy + 1.0f) * 0.5f, last, y0, y1, sy);
    return BilinearFilter(pad.m_gridWells[x0][y1], pad.m_gridWells[x1][y1], pad.m_gridWells[x0][y0],
                          pad.m_gridWells[x1][y0], sx, sy);
}

bool CColorMixCanvas::GetMixerBrushWells(unsigned int* a, unsigned int* b, bool& layout) {
    const CColorMixCanvas& pad = instance();
    if (!pad.m_brushLoaded || !a || !b) return false;
    // Both arrays receive the same wells, and each must have room for the full row. When the
    // function returns false, neither array nor the layout is touched.
    std::memcpy(a, pad.m_flatWells, sizeof pad.m_flatWells);
    std::memcpy(b, pad.m_flatWells, sizeof pad.m_flatWells);
    layout = pad.m_wellsLayout;
    return true;
}

void CColorMixCanvas::CopyToMixerBrushWells(const unsigned int* wells, bool layout) {
    CColorMixCanvas& pad = instance();
    // Wells are accepted only while a brush is loading. The whole row is read, so the caller must
    // pad a shorter one, as AreaMixerBrushWells does.
    if (!pad.m_brushLoading || !wells) return;
    std::memcpy(pad.m_flatWells, wells, sizeof pad.m_flatWells);
    pad.m_brushLoaded = true;
    pad.m_wellsLayout = layout;
}

// Takes 100 by 100 values, the grid's first index varying slowest, and forces full coverage:
// 0x00336699 is stored as 0xFF336699.
void CColorMixCanvas::CopyTo2DMixerBrushWells(const unsigned int* values) {
    CColorMixCanvas& pad = instance();
    if (!values) return;
    for (int j = 0; j < kMixerGridWells; ++j)
        for (int m = 0; m < kMixerGridWells; ++m)
            pad.m_gridWells[j][m] = values[j * kMixerGridWells + m] | 0xFF000000u;
    pad.m_chargeWell = true;
    // Outside a brush load the flat wells keep their contents and only the grid changes.
    if (pad.m_brushLoading) pad.FlattenWells();
}

void CColorMixCanvas::SetFlatWellsFromMixerBrush(bool loaded) {
    instance().m_brushLoaded = loaded;
    set_up_new_brushes();
}

void CColorMixCanvas::Set2DWellsFromMixerBrush(bool charged) {
    instance().m_chargeWell = charged;
    set_up_new_brushes();
}

const unsigned int* CColorMixCanvas::GetCanvasWells(int& size, bool& layout) {
    const CColorMixCanvas& pad = instance();
    // The size is in bytes, not wells. The returned pointer is to the canvas's own array, so later
    // changes to the wells show through it.
    size = int(sizeof pad.m_flatWells);
    layout = pad.m_wellsLayout;
    return pad.m_flatWells;
}

void CColorMixCanvas::SetCanvasWells(const unsigned int* wells, bool layout, gCRPoint direction) {
    if (!wells) return;
    CColorMixCanvas& pad = instance();
    std::memcpy(pad.m_flatWells, wells, sizeof pad.m_flatWells);
    pad.m_brushLoaded = true;
    set_up_new_brushes();
    pad.m_wellsLayout = layout;
    // Runs last because it spreads the row over the grid and then sets up the brushes again, with
    // the new layout already stored.
    Set2DWells(wells, layout, direction);
}

void CColorMixCanvas::Set2DWells(const unsigned int* wells, bool layout, gCRPoint direction) {
    if (!wells) return;
    CColorMixCanvas& pad = instance();
    const int last = kMixerGridWells - 1;
    // The larger component decides the axis; a tie or a zero direction takes the second branch.
    // Layout reverses the order: direction (3, 1) puts wells[0] at index 0 of each column without
    // it, and at index 99 with it.
    if (std::fabs(direction.x) > std::fabs(direction.y)) {
        // A mostly horizontal stroke: the row of wells runs down each column.
        const bool forward = layout ? direction.x < 0 : direction.x >= 0;
        for (int i = 0; i < kMixerGridWells; ++i)
            for (int k = 0; k < kMixerGridWells; ++k) pad.m_gridWells[i][k] = wells[forward ? k : last - k];
    } else {
        // Here the row runs along the grid's first index. Direction (0, -2) without layout is not
        // forward, so wells[0] fills m_gridWells[99].
        const bool forward = layout ? direction.y < 0 : direction.y >= 0;
        for (int i = 0; i < kMixerGridWells; ++i)
            for (int k = 0; k < kMixerGridWells; ++k) pad.m_gridWells[forward ? k : last - k][i] = wells[k];
    }
    pad.m_chargeWell = true;
    set_up_new_brushes();
}

void CColorMixCanvas::SetDabReversal(bool reversed, int pointer) {
    // The tool base indexes its per-pointer array without a check, so the range is enforced here.
    if (pointer < 0 || pointer >= kMixerPointers) return;
    instance().m_oil.SetDabReversal(reversed, pointer);
}
