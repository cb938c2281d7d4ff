// The digital oil tool's wells: loading at a dab-down, smoothing across the
// width, paint exchanged with the canvas along each new brush edge, and the
// paint a dirty-mode variant keeps between strokes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/media/bristle_services.h"
#include "brush/media/digital_oil.h"
#include "brush/media/digital_oil_math.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

using namespace Zantiq::Orvella::Brush::oil_math;

namespace Zantiq::Orvella::Brush {

// Fills the wells for a new dab. With a point the colour is cloned around it, or white if that
// fails; without one it comes from the mixer wells or the current colour. Saved dirty paint
// overrides these. Current and previous wells end up equal in colour and amount, so the first quad
// does not blend from an earlier stroke's paint.
void CDigitalOilTool::LoadBrush(const CColorMixTabletPoint* point) {
    const int N = m_profileSize;
    const uint32_t g = uint32_t(m_loadLevel);
    const bool depth = oil_bdef.draw_depth;
    if (g == 0) {
        // No load: the brush only smears what it picks up.
        std::memset(m_wellColor, 0, sizeof m_wellColor);
        std::memset(m_wellAmount, 0, sizeof m_wellAmount);
        std::memcpy(m_prevWellColor, m_wellColor, sizeof m_wellColor);
        std::memcpy(m_prevWellAmount, m_wellAmount, sizeof m_wellAmount);
        return;
    }
    if (depth) {
        std::memset(m_wellDepth, 0, sizeof m_wellDepth);
        std::memcpy(m_prevWellDepth, m_wellDepth, sizeof m_wellDepth);
    }
    const bool dirty = m_dirtyMode && m_dirtySaved;
    bool flip = m_flipSides != 0;
    // The mixer wells are asked only when there is neither a point nor saved dirty paint. If they
    // supply colours, they also decide which way round the width lies.
    if (!point && !dirty &&
        Brush::MixerBrushWells::get().get_brush_wells(m_wellColor, m_prevWellColor, flip)) {
        m_flipSides = flip ? 1 : 0;
        // The mixer has a fixed, smaller number of wells, so its colours must be stretched over a
        // longer profile.
        if (N > kOilMixerWells) UpsampleWellsFromMixer();
    } else {
        const bool cloned = point && CloneSampleAroundPoint(*point, brush().radius);
        const uint32_t fill = point ? 0xFFFFFFFFu
                                    : globals ? ((globals->color & 0xFFFFFFu) | 0xFF000000u) : 0xFFFFFFFFu;
        // Dirty paint is tested first, so it wins even when cloning has just filled the wells.
        if (dirty)
            std::memcpy(m_wellColor, m_dirtyColor, sizeof m_wellColor);
        else if (!cloned)
            for (int i = 0; i < N; ++i) m_wellColor[i] = fill;
        std::memcpy(m_prevWellColor, m_wellColor, sizeof m_wellColor);
    }
    // Each entry starts with the same amount; differences across the width arise later, in
    // SampleCanvasPaint.
    for (int i = 0; i < N; ++i) m_wellAmount[i] = g;
    std::memcpy(m_prevWellAmount, m_wellAmount, sizeof m_wellAmount);
}

void CDigitalOilTool::UpsampleWellsFromMixer() {
    const int N = m_profileSize;
    // Rounded up, so the runs cover all N entries. If N is four times the mixer count, entries 0
    // to 3 take well 0 and 4 to 7 take well 1.
    const int run = (N + kOilMixerWells - 1) / kOilMixerWells;
    for (int j = 0; j < kOilMixerWells; ++j) {
        // Read from the previous wells because m_wellColor is being overwritten in the same loop.
        const uint32_t c = m_prevWellColor[j];
        for (int i = j * run, end = std::min(N, (j + 1) * run); i < end; ++i) m_wellColor[i] = c;
    }
    std::memcpy(m_prevWellColor, m_wellColor, sizeof m_wellColor);
}

// Picks the nearest entry at even steps, without averaging. With a step of 4 the mixer gets
// entries 0, 4, 8 and so on. Wells are filled in pairs, so the count must be even.
void CDigitalOilTool::DownsampleWellsForMixer() {
    const int N = m_profileSize;
    const float step = float(N) / float(kOilMixerWells);
    // (A position never rounds past the well's last entry.)
    auto at = [N, this](float x) { return m_wellColor[std::min(N - 1, int(std::lround(x)))]; };
    float x = 0;
    for (int j = 0; j < kOilMixerWells / 2; ++j) {
        m_mixerWells[2 * j] = at(x);
        x = std::min(float(N), x + step);
        m_mixerWells[2 * j + 1] = at(x);
        x = std::min(float(N), x + step);
    }
}

// Samples the clone source along a line of length 2r centred on p. The bearing is a fraction of a
// full turn; 0 runs the line along increasing y. It returns false before touching a well if
// cloning is off or the length is not positive, and LoadBrush then fills with a plain colour.
bool CDigitalOilTool::CloneSampleAroundPoint(const CColorMixTabletPoint& p, float r) {
    Brush::IBrushDynamicsHost& host = Brush::BrushDynamicsHost::get();
    if (!brush().clone_sample || !host.has_clone_source() || !target) return false;
    const double angle = 2 * M_PI * double(p.bearing);
    const double sn = std::sin(angle), cs = std::cos(angle);
    const double x0 = p.x - r * sn, y0 = p.y - r * cs;
    const double dx = 2 * r * sn, dy = 2 * r * cs;
    const double length = 2.0 * double(r);
    if (!(length > 0)) return false;
    const int N = m_profileSize;
    const int steps = int(std::floor(length));
    int filled = 0;
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / length;
        const int x = int(std::lround(x0 + t * dx)), y = int(std::lround(y0 + t * dy));
        // Steps are about one pixel apart, and each fills the entries up to its own place in the
        // wells. With r = 10 and N = 200, step 1 fills entries 0 to 9.
        const int end = std::min(N, int(std::lround(t * N)));
        if (x >= 0 && y >= 0 && x < target->width && y < target->height) {
            const uint32_t c =
                host.clone_averaged_pixel(short(x + Brush::glbDynamics.layer_origin_h),
                                          short(y + Brush::glbDynamics.layer_origin_v), 1 << 16) |
                0xFF000000u;
            for (int i = filled; i < end; ++i) m_wellColor[i] = c;
        }
        // Moves on even when the point was off the canvas, so those entries keep their old colour
        // instead of taking the next sample's.
        filled = std::max(filled, end);
    }
    return true;
}

// Smooths paint amount, and depth if used, with weights 1-2-1; colours are left alone. A lone 400
// among zeros becomes 100, 200, 100. The end entries stand in for their missing neighbours.
void CDigitalOilTool::FilterWells() {
    const int N = m_profileSize;
    auto pass = [N](uint32_t* w) {
        uint32_t before = w[0];
        for (int i = 0; i < N; ++i) {
            const uint32_t v = w[i];
            const uint32_t next = w[std::min(N - 1, i + 1)];
            w[i] = (before + 2 * v + next) >> 2;
            // Keeps the unsmoothed value for the next entry. Reading w[i - 1] instead would feed
            // smoothed values back in and drag paint along the width.
            before = v;
        }
    };
    pass(m_wellAmount);
    if (oil_bdef.draw_depth) pass(m_wellDepth);
}

namespace {

// Moves one well cell's colour toward `incoming` with alpha `a_in`.
uint32_t mix_into_cell(uint32_t cell, uint32_t incoming, uint32_t a_in) {
    // Widens 0 to 255 onto 0 to 65535 exactly, as 257 * 255 is 65535. Full alpha can then be
    // tested for equality.
    const uint32_t a16 = 257 * a_in;
    if (a16 == 0) return cell;
    const uint32_t cell_alpha = cell >> 24;
    if (a16 == 65535 || cell_alpha == 0) return (incoming & 0xFFFFFFu) | (a_in << 24);
    // Source-over in 16-bit steps for a half-filled cell. Alpha 128 over alpha 128 gives 192, with
    // the incoming colour weighing about two thirds.
    if (cell_alpha < 255) {
        const uint32_t k = 257 * cell_alpha;
        const uint32_t out = k + (((65535 - k) * (a16 + 1)) >> 16);
        const uint32_t cell_weight = ((65535 - a16) * k) >> 16;
        uint32_t result = (out >> 8) << 24;
        for (int sh = 0; sh < 24; sh += 8) {
            const uint32_t n = (incoming >> sh) & 0xFF, c = (cell >> sh) & 0xFF;
            const uint32_t v = (n * a16 + c * cell_weight) / out;
            result |= std::min(255u, v) << sh;
        }
        return result;
    }
    uint32_t result = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const int b = int((cell >> sh) & 0xFF), n = int((incoming >> sh) & 0xFF);
        // The added 1 offsets the downward rounding of the shift: moving from 100 toward 200 with
        // a_in = 128 gives 150.
        const int v = b + ((int(a_in) * (n - b + 1)) >> 8);
        result |= uint32_t(std::clamp(v, 0, 255)) << sh;
    }
    return result;
}

} // namespace

// Exchanges paint between the wells and the canvas along the new edge from p to q. The current
// wells are first copied to the previous ones, which is what gives ApplyPaint its back-edge and
// front-edge sets. The copy happens even if the edge is too short to sample, so both sets then
// match.
void CDigitalOilTool::SampleCanvasPaint(const CColorMixTabletPoint& p, const CColorMixTabletPoint& q) {
    const int N = m_profileSize;
    const bool depth = oil_bdef.draw_depth;
    std::memcpy(m_prevWellColor, m_wellColor, sizeof(uint32_t) * size_t(N));
    std::memcpy(m_prevWellAmount, m_wellAmount, sizeof(uint32_t) * size_t(N));
    if (depth) std::memcpy(m_prevWellDepth, m_wellDepth, sizeof(uint32_t) * size_t(N));
    const float L = dist(q, p);
    // Written as a negated comparison so that a length that is not a number also returns here.
    if (!(L >= 1e-6f) || !std::isfinite(L) || target == nullptr) return;
    const float S = 1000.0f * L + 40150.0f;
    const bool layer = brush_state().transparent_target != 0;
    const bool underlying = layer && brush_state().pick_up_underlying;
    RIP::IPictureDatabase* pixels = target->pixel_db.get();
    RIP::IPictureDatabase* depths = depth ? target->depth_db.get() : nullptr;
    // Roughly the h that a fully available pixel yields without depth, used below to bring h back
    // to a scale of about 0 to 1.
    const float A = float((int64_t(m_wetLevel) * 255) >> 11);

    int from = 0;
    // Walks the edge in steps of one pixel, each serving the entries from the last stop up to its
    // own. With N = 200 and L = 50 that is 4 entries a step. When the edge has more pixels than
    // entries, steps that reach no new entry are skipped.
    for (int k = 1; from < N; ++k) {
        const float t = float(k) / L;
        const int to = std::min(N, int(TrueRoundReal(float(N) * t)));
        const int x = int(TrueRoundReal(p.x + (q.x - p.x) * t));
        const int y = int(TrueRoundReal(p.y + (q.y - p.y) * t));
        const int begin = from;
        // Advanced before the checks that skip a pixel, so the loop still ends and entries over
        // unreadable or off-canvas pixels keep their paint.
        from = std::max(from, to);
        if (to <= begin) continue;
        if (x < 0 || y < 0 || x >= target->width || y >= target->height) continue;
        unsigned int o = 0;
        if (!Picture::PaintSurface::get().read_row(pixels, y, x, 1, &o)) continue;
        // Picking up what lies beneath a layer: the layer's pixel laid over
        // the composite below it, all of it available.
        if (underlying) o = pick_up_over_underlying(stroke().host, target, nullptr, x, y, o);
        // How much paint the pixel offers. A layer's top byte is transparency, so an empty layer
        // pixel gives 0; elsewhere, and when the colour beneath was picked up, it is the full 255.
        const uint32_t d = layer && !underlying ? 255 - (o >> 24) : 255;
        int64_t h = (int64_t(d) * m_wetLevel) >> 11;
        if (depths) {
            unsigned int stored = 32768;
            if (!Picture::PaintSurface::get().read_row(depths, y, x, 1, &stored)) stored = 32768;
            // Only relief above flat counts, up to 1024. A depth that cannot be read is treated as
            // flat.
            const uint32_t e = uint32_t(std::clamp<int64_t>(int64_t(stored) - 32768, 0, 1024));
            for (int i = begin; i < to; ++i) m_wellDepth[m_flipSides ? N - 1 - i : i] = e;
            if (!underlying)
                h = int64_t(std::trunc(std::trunc(m_depthScaleInv * 1000000.0f * float(e)) * m_wetness));
        }
        for (int i = begin; i < to; ++i) {
            const int index = m_flipSides ? N - 1 - i : i;
            const uint32_t X = m_wellAmount[index];
            const float P = m_depositProfile[i], Q = m_pickupProfile[i];
            const float n = float(noise2(uint32_t(m_noiseOffset), uint32_t(int64_t(TrueRoundReal(float(index) * S)))));
            const float f = n / 65535.0f + 1.0f;
            // An emptier entry takes on canvas colour faster: at half its load the factor is 2. A
            // brush without load uses a fixed 64.
            const float B = m_loadLevel == 0 ? 64.0f : (X < 1 ? 1.0f : m_loadLevelF / float(X));
            const float wt = f * (m_wetLevel < 1 ? 1.0f : float(h) / A) * (1 - Q) * B;
            uint32_t amount = X;
            int strength;
            // The canvas is richer than this entry, so it gains a share of the difference. With
            // 100 in the entry, 500 on offer and f and P both 1, it rises by 100 to 200. The cap
            // is the larger of its present amount and the wet level, so it cannot lose paint here.
            if (int64_t(X) < h) {
                const int64_t gain = int64_t(TrueRoundReal(0.25f * f * P * float(h - int64_t(X))));
                amount = uint32_t(std::min<int64_t>(int64_t(X) + gain, std::max<int64_t>(X, m_wetLevel)));
                strength = std::min(64, 2 * int(TrueRoundReal(wt * m_blend)));
            } else {
                strength = h != 0 ? std::min(32, 2 * int(TrueRoundReal(wt * m_blend))) : 0;
                int64_t u = int64_t(TrueRoundReal(f * (2 - P) * m_viscosity));
                // Paint on the canvas slows the loss: u = 50 with h = 320 drops to 30.
                if (h > 0 && u > (h >> 4)) u -= h >> 4;
                amount = u >= int64_t(X) ? 0 : uint32_t(int64_t(X) - u);
            }
            m_wellAmount[index] = amount;
            const uint32_t cell = m_wellColor[index];
            // A cell with nothing in it takes the canvas colour at the pixel's own availability,
            // since there is no old colour to hold it back.
            const uint32_t a_in = cell != 0 ? uint32_t(std::clamp(strength, 0, 255)) : d;
            m_wellColor[index] = mix_into_cell(cell, o, a_in);
        }
    }
}

// Keeps the stroke's final colours for the next LoadBrush and hands them to the mixer wells,
// shrunk first if the profile is longer than the mixer holds. Stroke previews are left out so they
// cannot dirty the real brush.
void CDigitalOilTool::SaveDirtyPaint() {
    if (!m_dirtyMode || Brush::GetDoingStrokePreview(tool_engine())) return;
    std::memcpy(m_dirtyColor, m_wellColor, sizeof m_wellColor);
    m_dirtySaved = 1;
    if (m_profileSize > kOilMixerWells) {
        DownsampleWellsForMixer();
        Brush::MixerBrushWells::get().copy_to_brush_wells(m_mixerWells, kOilMixerWells,
                                                          m_flipSides != 0);
    } else {
        Brush::MixerBrushWells::get().copy_to_brush_wells(m_wellColor, m_profileSize,
                                                          m_flipSides != 0);
    }
}

} // namespace Zantiq::Orvella::Brush
