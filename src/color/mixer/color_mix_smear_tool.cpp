// The smear tool: a clean flat brush whose wells start empty and fill only
// with paint picked up from the pad, so a stroke drags colour along and
// fades it as the wells run dry.
#include "color/mixer/color_mix_smear_tool.h"

#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_paint.h"

#include <algorithm>
#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

CColorMixSmearTool::CColorMixSmearTool() {
    m_type = 1;
    m_size = 40.0f;
    m_distance = 0;
}

CColorMixSmearTool::~CColorMixSmearTool() = default;

MixerStatus CColorMixSmearTool::SetupTool() {
    // The oil tool's pick-up table serves as is; the falloff is the smear's own.
    CColorMixOilPaint::SetupTool();
    float f = 0.0f;
    float fk[21];
    for (int k = 0; k <= 20; ++k) {
        fk[k] = f;
        f = f + (1.0f - f) * 0.2f;
    }
    for (int i = 0; i < kMixerToolWells; ++i) {
        const int k = std::min(i, kMixerToolWells - 1 - i);
        m_falloff[i] = k <= 20 ? fk[k] : 1.0f;
    }
    return kMixerOk;
}

MixerStatus CColorMixSmearTool::DoFirstDab(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint&, gCRect&, int id) {
    if (id < 0 || id >= kMixerPointers) return kMixerMissing;
    MixerWellRecord& w = m_wells[id];
    std::fill(std::begin(w.colour), std::end(w.colour), 0u);
    std::fill(std::begin(w.load), std::end(w.load), 0u);
    std::fill(std::begin(w.prevColour), std::end(w.prevColour), 0u);
    std::fill(std::begin(w.prevLoad), std::end(w.prevLoad), 0u);
    // Only so that the pointer owns a protect buffer; nothing is painted.
    gCRect scratch{0, 0, 32, 10};
    return ProtectArea(canvas, scratch, id, false);
}

void CColorMixSmearTool::ApplyPaint(CColorMixCanvas*, uint32_t* pixel, const gCRPoint& uv, float width, int, int,
                                    float coverage, int id) {
    PaintPixel(pixel, uv, width, coverage, id, true);
}

// Without noise, and a clean brush takes up more of what it passes over.
CColorMixOilPaint::WellPickUp CColorMixSmearTool::PickUpWell(int well, uint32_t l, uint32_t T, double) const {
    const double r = 1.0 - m_pickUp[well];
    if (l < T) {
        const uint32_t loaded = std::min<uint32_t>(kMixerFullLoad, l + uint32_t(Mixer::RoundNearest(0.25 * r * (T - l))));
        return {loaded, uint32_t(std::min(208, Mixer::RoundNearest(r * 45.0 * loaded / T)))};
    }
    const uint32_t a = T == 0 ? 0u : uint32_t(std::min(188, Mixer::RoundNearest(r * 20.0 * l / T)));
    return {l > 100 ? l - 100 : 0u, a};
}
