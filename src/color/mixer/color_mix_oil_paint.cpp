// The oil paint tool: its wells start full of the active colour (or the
// brush's wells), each dab first picks up the paint under its new edge and
// then lays the blended wells down over the quadrilateral behind it, with
// ragged stamps, rounded ends and a deposit that thins as the wells run dry.
#include "color/mixer/color_mix_oil_paint.h"

#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_paint.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

inline float PointDistance(float x, float y) { return std::sqrt(x * x + y * y); }

// The sum is made in unsigned arithmetic, so a counter that passes its limit wraps round, where
// signed overflow would be undefined.
inline uint32_t AddToCounter(int32_t counter, double amount) {
    return uint32_t(counter) + uint32_t(Mixer::RoundNearest(amount));
}

// exp(-1/2 (3.5 t)^2), the Gaussian that shapes the tool's ends.
inline float EndGaussian(float t) {
    // The result is 1 at t = 0, about 0.22 at 0.5 and about 0.002 at 1.
    const float s = 3.5f * t;
    return std::exp(-0.5f * s * s);
}

// An empty rectangle is ignored, so its coordinates cannot stretch the result.
gCRect UniteRects(const gCRect& a, const gCRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The well window sums of one set of wells.
struct WellSums {
    // The channels are summed weighted by each well's top byte, so dividing them by alpha gives
    // the mean colour. The load is summed apart from them.
    uint32_t alpha = 0;
    uint64_t red = 0, green = 0, blue = 0;
    uint64_t load = 0;
};

} // namespace

CColorMixOilPaint::CColorMixOilPaint() {
    m_type = 0;
    m_size = 40.0f;
}

CColorMixOilPaint::~CColorMixOilPaint() = default;

// Fills two tables that are symmetrical about the middle well, so turning the wells round does not
// change them. Only the tables are written; the wells keep their paint.
MixerStatus CColorMixOilPaint::SetupTool() {
    float r = 0.7f;
    float rk[31];
    for (int k = 0; k <= 30; ++k) {
        rk[k] = r;
        // Closes 40 percent of the gap to 0.05 each time: 0.7, 0.44, 0.284 and so on.
        r = r + (0.05f - r) * 0.4f;
    }
    for (int i = 0; i < kMixerToolWells; ++i) {
        // k is the distance to the nearer end. The falloff is about 0.002 at k = 0, 0.22 at k = 6
        // and 1 from k = 12 on.
        const int k = std::min(i, kMixerToolWells - 1 - i);
        if (k < 12) {
            const float s = (1.0f - float(k) / 12.0f) * 3.5f;
            m_falloff[i] = std::exp(-0.5f * s * s);
        } else {
            m_falloff[i] = 1.0f;
        }
        // PickUpWell uses one minus this value, so the end wells exchange paint least (0.3) and
        // the middle ones most (0.95).
        m_pickUp[i] = k <= 30 ? rk[k] : 0.05f;
    }
    return kMixerOk;
}

// The factor 1.42 is just over the square root of 2, so the square holds a dab of side m_size at
// any angle. Size 40 gives n = 58, and a centre at 100 gives 71 to 129.
gCRect CColorMixOilPaint::ProtectSquare(const Brush::CColorMixTabletPoint& q) const {
    const int n = int(m_size * 1.42f + 1.5f);
    gCRect r;
    r.left = Mixer::RoundNearest(q.x) - n / 2;
    r.top = Mixer::RoundNearest(q.y) - n / 2;
    r.right = r.left + n;
    r.bottom = r.top + n;
    return r;
}

// Returns null off the pad or without a valid picture. The limits are the smaller of the canvas's
// and the picture's sizes, so a mismatch between them cannot lead outside the rows.
const uint32_t* CColorMixOilPaint::PadPixelAt(CColorMixCanvas* canvas, int x, int y) {
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!canvas || !pad || !pad->valid) return nullptr;
    const int W = std::min(canvas->PadWidth(), int(pad->width));
    const int H = std::min(canvas->PadHeight(), int(pad->height));
    if (x < 0 || y < 0 || x >= W || y >= H) return nullptr;
    return reinterpret_cast<const uint32_t*>(pad->Row(y)) + x;
}

// Fills the wells, then either stamps a square or, when the pointer has already moved far enough
// in a steady direction, starts with a stroke.
MixerStatus CColorMixOilPaint::DoFirstDab(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, gCRect& out,
                                          int id) {
    if (id < 0 || id >= kMixerPointers) return kMixerMissing;
    MixerWellRecord& w = m_wells[id];
    int count = 0;
    bool layout = false;
    const unsigned int* brushWells =
        CColorMixCanvas::MixerBrushLoaded() ? CColorMixCanvas::GetCanvasWells(count, layout) : nullptr;
    if (brushWells && count > 0) {
        const int n = std::min(count, kMixerToolWells);
        for (int i = 0; i < kMixerToolWells; ++i) {
            w.load[i] = kMixerFullLoad;
            // Wells beyond the supplied count get colour 0, whose zero top byte gives them no
            // weight in PaintPixel, whatever their load.
            w.colour[i] = i < n ? brushWells[i] : 0;
        }
        m_reversed[id] = layout;
    } else {
        auto& colours = Zantiq::Orvella::Color::CurrentColor::instance();
        const uint32_t rgb = colours.activeRGB ? *colours.activeRGB : colours.foreRGB;
        for (int i = 0; i < kMixerToolWells; ++i) {
            // The colour's top byte is inverted for the wells: 0x00FF8000 becomes 0xFFFF8000,
            // which counts with full weight.
            w.colour[i] = rgb ^ 0xFF000000u;
            w.load[i] = kMixerFullLoad;
        }
    }
    // The previous wells start equal to the current ones, so the first quadrilateral does not fade
    // in from an earlier stroke.
    std::copy(std::begin(w.colour), std::end(w.colour), w.prevColour);
    std::copy(std::begin(w.load), std::end(w.load), w.prevLoad);

    const float h = m_size * 0.5f;
    const gCRPoint d = m_direction[id], pd = m_prevDirection[id];
    const Brush::CColorMixTabletPoint& prev = m_prevDabPoint[id];
    // For unit directions the length of the sum falls below 1.4142 when they differ by more than
    // 90 degrees. Such a turn, or a move shorter than half the size, gives a stamp.
    const bool stamp = PointDistance(d.x + pd.x, d.y + pd.y) < 1.4142f ||
                       PointDistance(p.x - prev.x, p.y - prev.y) < h;
    gCRPoint start, end;
    if (stamp) {
        // A square of side size around p: the previous edge half a size
        // behind it, the new one half a size ahead.
        EdgeAt(p, id, start, end);
        const gCRPoint e = m_edgeDirection[id];
        m_prevEdge[id][0] = {start.x - d.x * h, start.y - d.y * h};
        m_prevEdge[id][1] = {end.x - d.x * h, end.y - d.y * h};
        start = {start.x + e.x * h, start.y + e.y * h};
        end = {end.x + e.x * h, end.y + e.y * h};
        // DoDab needs this point to find the stamp's square again when the stroke goes on.
        m_firstDabPoint[id] = p;
        gCRect square = ProtectSquare(p);
        if (MixerStatus st = ProtectArea(canvas, square, id, false)) return st;
        m_phase[id] = 0;
        if (MixerStatus st = StartQuad(canvas, start, end, out, id)) return st;
        // The whole protected square is reported, in place of the rectangle StartQuad gave.
        out = square;
    } else {
        gCRPoint ps, pe;
        EdgeAt(prev, id, ps, pe);
        m_prevEdge[id][0] = {ps.x - d.x * m_size, ps.y - d.y * m_size};
        m_prevEdge[id][1] = {pe.x - d.x * m_size, pe.y - d.y * m_size};
        EdgeAt(p, id, start, end);
        ++m_dabCount[id];
        m_phase[id] = 1;
        if (MixerStatus st = StartQuad(canvas, start, end, out, id)) return st;
    }
    // The counter shifts the texture noise, so successive dabs do not repeat one pattern. At size
    // 40 it moves on by 100000.
    m_distance = int32_t(AddToCounter(m_distance, double(h) * 5000.0));
    return kMixerOk;
}

// The order matters: the edge is placed, the wells take up paint under it and are filtered, and
// only then is the quadrilateral laid with them.
MixerStatus CColorMixOilPaint::DoDab(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, gCRect& out, int id) {
    if (id < 0 || id >= kMixerPointers) return kMixerMissing;
    const float h = m_size * 0.5f;
    m_phase[id] = 2;
    gCRect pending;
    const bool afterStamp = m_dabCount[id] == 1;
    gCRPoint start, end;
    // The first dab after the stamp becomes the rounded start of the stroke: the stamp's square is
    // protected again and the previous edge is put one full size behind the new one.
    if (afterStamp) {
        m_phase[id] = 1;
        gCRect square = ProtectSquare(m_firstDabPoint[id]);
        if (MixerStatus st = ProtectArea(canvas, square, id, false)) return st;
        const gCRPoint d = m_direction[id];
        EdgeAt(p, id, start, end);
        m_prevEdge[id][0] = {start.x - d.x * m_size, start.y - d.y * m_size};
        m_prevEdge[id][1] = {end.x - d.x * m_size, end.y - d.y * m_size};
        // With both directions equal, a unit direction gives a sum of length 2, so the turn test
        // below does not fire on this dab.
        m_prevDirection[id] = m_direction[id];
        pending = square;
    }
    const gCRPoint d = m_direction[id], pd = m_prevDirection[id];
    if (PointDistance(d.x + pd.x, d.y + pd.y) < 1.42f) {
        // A U-turn: the wells now lie the other way along the edge.
        m_reversed[id] = !m_reversed[id];
        m_phase[id] = 3;
        EdgeAt(p, id, start, end);
        m_prevEdge[id][0] = {start.x - d.x * h, start.y - d.y * h};
        m_prevEdge[id][1] = {end.x - d.x * h, end.y - d.y * h};
        SampleCanvasPaint(canvas, start, end, id);
        FilterWells(id);
        if (MixerStatus st = StartQuad(canvas, start, end, out, id)) return st;
        // The dab below overwrites out, so the rectangle painted by the turn is kept here and
        // united with it afterwards.
        pending = afterStamp ? UniteRects(pending, out) : out;
    }
    EdgeAt(p, id, start, end);
    SampleCanvasPaint(canvas, start, end, id);
    FilterWells(id);
    if (MixerStatus st = StartQuad(canvas, start, end, out, id)) return st;
    if (afterStamp || m_phase[id] == 3) out = UniteRects(out, pending);
    const Brush::CColorMixTabletPoint& prev = m_prevDabPoint[id];
    const Brush::CColorMixTabletPoint& dab = m_dabPoint[id];
    // A move of 10 pixels at pressure 1 advances the counter by (10 + 1) * 500 = 5500.
    m_distance = int32_t(
        AddToCounter(m_distance, (double(PointDistance(dab.x - prev.x, dab.y - prev.y)) + p.pressure) * 500.0));
    return kMixerOk;
}

MixerStatus CColorMixOilPaint::DoLastDab(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, gCRect& out,
                                         int id) {
    if (id < 0 || id >= kMixerPointers) return kMixerMissing;
    // Without a counted dab there is no stroke end to paint, but the wells are still handed over
    // below.
    if (m_dabCount[id] > 0) {
        const float h = m_size * 0.5f;
        m_phase[id] = 4;
        const gCRPoint d = m_direction[id], pd = m_prevDirection[id];
        gCRPoint start, end;
        EdgeAt(p, id, start, end);
        // The edge is pushed half a size past the point to leave room for the rounded end.
        start = {start.x + d.x * h, start.y + d.y * h};
        end = {end.x + d.x * h, end.y + d.y * h};
        if (PointDistance(d.x + pd.x, d.y + pd.y) < 1.4142f) {
            // After a turn the two ends of the previous edge change places along with the well
            // order, so each side of the quadrilateral still meets its own wells.
            std::swap(m_prevEdge[id][0], m_prevEdge[id][1]);
            m_reversed[id] = !m_reversed[id];
        }
        if (MixerStatus st = StartQuad(canvas, start, end, out, id)) return st;
        const Brush::CColorMixTabletPoint& prev = m_prevDabPoint[id];
        const Brush::CColorMixTabletPoint& dab = m_dabPoint[id];
        m_distance = int32_t(AddToCounter(
            m_distance, (double(PointDistance(dab.x - prev.x, dab.y - prev.y)) + p.pressure) * 100.0));
    }
    // With brush loading on, the wells go to the canvas together with their orientation and stroke
    // direction, which tell how they lie.
    if (CColorMixCanvas::IsMixerBrushLoading())
        CColorMixCanvas::SetCanvasWells(m_wells[id].colour, m_reversed[id], m_direction[id]);
    return kMixerOk;
}

void CColorMixOilPaint::ApplyPaint(CColorMixCanvas*, uint32_t* pixel, const gCRPoint& uv, float width, int, int,
                                   float coverage, int id) {
    PaintPixel(pixel, uv, width, coverage, id, false);
}

void CColorMixOilPaint::PaintPixel(uint32_t* pixel, const gCRPoint& uv, float width, float coverage, int id,
                                   bool smear) const {
    // Written as a negated comparison, the width test also rejects NaN; zero would be divided by
    // below.
    if (!pixel || id < 0 || id >= kMixerPointers || !(width > 0)) return;
    // Phase 0 is a stamp, 1 the start of a stroke, 2 its body, which gets no texture, 3 a turn and
    // 4 the last dab.
    const int phase = m_phase[id];
    // u runs from the previous edge (0) to the new one (1), and v runs along the edge.
    const float u = uv.x, v = uv.y;

    // Where along the wells the pixel lies, narrowed towards the rounded ends.
    float g = m_reversed[id] ? 1.0f - v : v;
    // Dividing by the Gaussian narrows the band that is kept. Halfway through a start it is about
    // 0.22: v = 0.6 maps to 0.96 and stays, while v = 0.7 maps to 1.43 and is dropped.
    if (phase == 1) g = (g - 0.5f) / EndGaussian(1.0f - u) + 0.5f;
    else if (phase == 4) g = (g - 0.5f) / EndGaussian(u) + 0.5f;
    if (!(g >= 0.0f && g <= 1.0f)) return;

    // The window of wells under the pixel: a partial well at each end.
    const float m = 99.0f * g, half = 50.0f / width;
    const float hi = std::min(99.0f, m + half), lo = std::max(0.0f, m - half);
    const int iL = std::max(0, int(lo + 1.0f) - 1);
    const float wL = 1.0f - (lo - float(iL));
    const int i1 = std::clamp(Mixer::RoundNearest(hi - 0.5f), 0, kMixerToolWells - 1);
    const float wR = hi - float(i1);
    const int midFirst = int(lo + 1.0f);

    const MixerWellRecord& w = m_wells[id];
    auto sum = [&](const uint32_t* colour, const uint32_t* load) {
        WellSums s;
        auto add = [&](uint32_t word, uint32_t a) {
            s.alpha += a;
            s.red += uint64_t((word >> 16) & 0xFFu) * a;
            s.green += uint64_t((word >> 8) & 0xFFu) * a;
            s.blue += uint64_t(word & 0xFFu) * a;
        };
        add(colour[iL], uint32_t(Mixer::RoundNearest(double(colour[iL] >> 24) * wL)));
        add(colour[i1], uint32_t(Mixer::RoundNearest(double(colour[i1] >> 24) * wR)));
        s.load = uint64_t(Mixer::RoundNearest(double(load[iL]) * wL + double(load[i1]) * wR));
        for (int k = midFirst; k < i1; ++k) {
            add(colour[k], colour[k] >> 24);
            s.load += load[k];
        }
        return s;
    };
    const WellSums cur = sum(w.colour, w.load);
    const WellSums prev = sum(w.prevColour, w.prevLoad);
    float falloff = wL * m_falloff[iL] + wR * m_falloff[i1];
    for (int k = midFirst; k < i1; ++k) falloff += m_falloff[k];

    // The previous wells fade into the current ones across the quadrilateral.
    double wc = u, wp = 1.0 - u;
    // A set without paint gives its whole share to the other, so its missing colour does not
    // darken the blend. If both are empty, K comes out 0.
    if (cur.alpha == 0) {
        wc = 0;
        wp = 1;
    }
    if (prev.alpha == 0) {
        wc = 1;
        wp = 0;
    }
    // One factor of scale turns the falloff sum into a mean, the other does the same for the alpha
    // sum. In the width 40 example, full wells give 2.5 * 0.4 = 1 and 637 * 0.4, so K is 255 at
    // full coverage.
    const double scale = double(width) / 100.0;
    int64_t K = Mixer::RoundNearest(double(coverage) * falloff * scale * scale *
                                    (double(prev.alpha) * wp + double(cur.alpha) * wc));
    K = std::clamp<int64_t>(K, 0, 255);
    auto channel = [&](uint64_t p, uint64_t c) {
        double value = 0;
        if (prev.alpha) value += double(p) / prev.alpha * wp;
        if (cur.alpha) value += double(c) / cur.alpha * wc;
        return uint32_t(std::clamp(Mixer::RoundNearest(value), 0, 255));
    };
    const uint32_t red = channel(prev.red, cur.red), green = channel(prev.green, cur.green),
                   blue = channel(prev.blue, cur.blue);
    if (K == 0 && !smear) return;

    // Texture: ragged stamps and streaky ends.
    const uint32_t seed = m_random.seed();
    auto noise = [&](double x, double y) {
        const int32_t X = int32_t(uint32_t(int32_t(Mixer::RoundNearest(x))) + uint32_t(m_distance));
        const int32_t Y = int32_t(Mixer::RoundNearest(y));
        return double(Mixer::Noise2D(seed, X, Y));
    };
    // Below low nothing is laid, from high on K is unchanged, and between them it rises in a
    // straight line: with 0.3 and 0.63, a Z of 0.465 halves it.
    auto threshold = [&](double Z, double low, double high) {
        if (Z <= low) K = 0;
        else if (Z < high) K = Mixer::RoundNearest(double(K) * (Z - low) / (high - low));
    };
    if (phase == 0) {
        const double S = double(width) * 20000.0 + 800000.0;
        const double n = noise(u * 0.5 * S, S * v) / 65535.0;
        const double Gu = EndGaussian(u - 0.5f), Gv = EndGaussian(v - 0.5f);
        // The stamp's centre reaches 1 and keeps its paint. A corner has about 0.05, which even
        // with n at 1 stays under 0.3, so corners are left bare and the noise decides along the
        // sides.
        threshold(Gu * Gv + 0.24 * n, 0.3, 0.63);
    } else if (phase == 1 || phase == 3 || phase == 4) {
        const double S = smear ? double(width) * 100000.0 + 4000000.0 : double(width) * 10000.0 + 400000.0;
        // The noise moves slowly along u and fast along v, which draws streaks along the stroke.
        // For oil at width 40, S is 800000: u spans 80 noise units and v spans 1600000.
        const double n = noise(u * 0.0001 * S, S * (2.0 * v - 1.0)) / (smear ? 1048575.0 : 65535.0);
        const double end = phase == 4 ? EndGaussian(u) : EndGaussian(1.0f - u);
        threshold(end + 0.475 * n, 0.5, 0.73);
    }

    // Running dry.
    const int64_t L = Mixer::RoundNearest(scale * (double(prev.load) * wp + double(cur.load) * wc));
    // Below a mean load of 1000 the deposit shrinks in proportion: L = 250 turns K = 200 into 50.
    if (L < 1000) K = K * std::max<int64_t>(L, 0) / 1000;

    const uint32_t q = (uint32_t(K) << 24) | (red << 16) | (green << 8) | blue;
    *pixel = Mixer::PaintOver(q, *pixel);
}

// Works out one well's new load and the strength, as a top byte, with which the pad's colour
// enters it. l is the well's load, T the pad's paint on the same scale.
CColorMixOilPaint::WellPickUp CColorMixOilPaint::PickUpWell(int well, uint32_t l, uint32_t T, double rowStep) const {
    const double r = 1.0 - m_pickUp[well];
    const double n = Mixer::Noise2D(m_random.seed(), m_distance, Mixer::RoundNearest(double(well) * rowStep)) / 65535.0;
    if (l < T) {
        // A well holding less than the pad gains up to a quarter of the difference. With l = 0, T
        // = 2490, n = 1 and r = 0.95 it gains 591 and takes the colour at strength 7. T cannot be
        // 0 here, since l is below it.
        const uint32_t loaded =
            std::min<uint32_t>(kMixerFullLoad, l + uint32_t(Mixer::RoundNearest(n * 0.25 * r * (T - l))));
        return {loaded, uint32_t(std::min(158, Mixer::RoundNearest(r * n * 30.0 * loaded / T)))};
    }
    // A fuller well gains no load but still takes on some colour, except over a bare pad, where T
    // is 0 and the division must be skipped.
    const uint32_t a = T == 0 ? 0u : uint32_t(std::min(128, Mixer::RoundNearest(n * 10.0 * r * l / T)));
    const uint32_t dry = uint32_t(Mixer::RoundNearest(n * 200.0));
    // Drying stops at 0; the unsigned subtraction would otherwise wrap to a huge load.
    return {l < dry ? 0u : l - dry, a};
}

// The pad's paint under the new dab edge enters the wells over it, pixel by
// pixel along the edge.
void CColorMixOilPaint::SampleCanvasPaint(CColorMixCanvas* canvas, const gCRPoint& start, const gCRPoint& end,
                                          int id) {
    if (id < 0 || id >= kMixerPointers) return;
    MixerWellRecord& w = m_wells[id];
    // The wells are saved before they change, because PaintPixel fades from this copy to the new
    // state.
    std::copy(std::begin(w.colour), std::end(w.colour), w.prevColour);
    std::copy(std::begin(w.load), std::end(w.load), w.prevLoad);
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float len = PointDistance(dx, dy);
    // An edge of almost no length has no pixels to walk and would be divided by below; the wells
    // then stay as they were.
    if (len < 0.00001f) return;
    const float pressure = m_dabPoint[id].pressure;
    const double rowStep = double(len) * 500.0 + 20150.0 + (double(len) * 500.0 + 20000.0) * pressure;
    int k0 = 0;
    for (int i = 0;; ++i) {
        const float t = float(i) / len;
        if (!(t <= 1.0f)) break;
        const int px = Mixer::RoundNearest(start.x + t * dx), py = Mixer::RoundNearest(start.y + t * dy);
        // Each pixel serves the wells from k0 up to k1. On an edge 40 long, i = 2 gives t = 0.05
        // and k1 = 5. On an edge longer than 100, some pixels find no new well and are passed
        // over.
        const int k1 = std::min(kMixerToolWells, Mixer::RoundNearest(100.0f * t));
        if (const uint32_t* under = PadPixelAt(canvas, px, py)) {
            // Scales the pad's top byte to the range of the loads: 255 gives 2490, 128 gives 1250
            // and a bare pixel 0.
            const uint32_t T = ((*under >> 24) * 20000u) >> 11;
            for (int k = k0; k < k1; ++k) {
                // The walk follows the edge, so with reversed wells the index is counted from the
                // other end.
                const int well = m_reversed[id] ? kMixerToolWells - 1 - k : k;
                const WellPickUp taken = PickUpWell(well, w.load[well], T, rowStep);
                const uint32_t loaded = taken.load, a = taken.strength;
                w.load[well] = loaded;
                w.colour[well] = Mixer::PaintOver((a << 24) | (*under & 0x00FFFFFFu), w.colour[well]);
            }
        }
        // This advances even when the pixel was off the pad, so its wells are left alone and not
        // filled from the next pixel.
        k0 = std::max(k0, k1);
    }
}
