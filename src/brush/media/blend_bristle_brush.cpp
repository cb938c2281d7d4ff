/*
 * Paints strokes with bristles that each carry a load of paint and a colour, and that exchange
 * both with the canvas as they move. PaintFirstPoint turns the oil settings into rates and loads
 * the bristles; PaintNextPoint then paints a short move through PaintStep, or cuts a long one into
 * steps through PaintSegment. Within a step the bristles read a snapshot and queue their segments,
 * and the queue is drawn afterwards. LeavePaintAtEnd must run while the bristles still hold the
 * stroke's colours, since the set-up at a stroke's end lays them out afresh.
 */
#include "brush/media/blend_bristle_brush.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/engine/paint_well.h"
#include "picture/picture.h"
#include "utility/color_mix.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

CBristleBlendBrush* CBristleBlendBrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    if (t != 19 && t != 20) return nullptr;
    auto* brush = new (std::nothrow) CBristleBlendBrush(t, g);
    if (brush && !brush->Init()) {
        delete brush;
        return nullptr;
    }
    return brush;
}

namespace {

double uniform(Utility::CRandom& r) {
    return r.Random() / 2147483647.0;
}

double random_mix(double a, double t, double u) { return a * t + u * (1 - t); }

// Hashes a lattice corner to 16 bits from its cell numbers and the seed alone, so the cells around
// a corner agree on its value and the noise has no seams. The arithmetic is unsigned because the
// products overflow and must wrap.
uint32_t lattice(int32_t i, int32_t j, uint32_t sigma) {
    const uint32_t ui = uint32_t(i), uj = uint32_t(j);
    const uint32_t hx = (ui * 0xD5B132B9u + 0x41C618B1u) * (ui * 214013u + sigma + 0x9E3779B9u);
    const uint32_t hy = (uj * 214013u + 0x9E3779B9u) * (uj + 0x9E3779B9u);
    const uint32_t v = (hy * hx) ^ hx;
    return (v ^ (v >> 16)) & 0xFFFFu;
}

// The curve 3f^2 - 2f^3 on 16-bit fractions: 16384 (0.25) gives 10240 (0.15625), and 32768 stays
// 32768. Its slope is zero at both ends, which keeps the noise smooth across cell borders.
uint32_t fade(uint32_t f) { return (((f * f) >> 16) * (3u * 65536u - 2u * f)) >> 16; }

} // namespace

double CBristleBlendBrush::ClumpNoise(double x, double y) const {
    // 262144 is four cells of 65536, so the upper 16 bits number the cell and the lower 16 are the
    // place in it. With no offset, x = 0.1 gives 288358: cell 4, fraction 26214, or 0.4 of the
    // way.
    const uint32_t X = uint32_t(int32_t((x + 1) * 262144 + 0.5)) + m_noiseOffset;
    const uint32_t Y = uint32_t(int32_t((y + 1) * 262144 + 0.5)) + m_noiseOffset;
    const int32_t i = int32_t(X) >> 16, j = int32_t(Y) >> 16;
    const uint32_t fx = X & 0xFFFFu, fy = Y & 0xFFFFu;
    const uint32_t sx = fade(fx), sy = fade(fy);
    const uint32_t h00 = lattice(i, j, m_noiseSeed), h01 = lattice(i, j + 1, m_noiseSeed);
    const uint32_t h10 = lattice(i + 1, j, m_noiseSeed), h11 = lattice(i + 1, j + 1, m_noiseSeed);
    // A difference may be negative and wrap, but the mask brings the sum back to the right 16
    // bits. From 40000 to 30000 at half way the shifted product is 60536; 40000 + 60536 is 100536,
    // whose low 16 bits are 35000.
    const uint32_t a = (h00 + (((h01 - h00) * sy) >> 16)) & 0xFFFFu;
    const uint32_t b = (h10 + (((h11 - h10) * sy) >> 16)) & 0xFFFFu;
    return double((a + ((sx * (b - a)) >> 16)) & 0xFFFFu) / 65535.0;
}

uint32_t CBristleBlendBrush::SampleCanvasPaint(const Utility::BrushSavePnt& point,
                                               bool clone) const {
    return SampleCanvasPaint(point, clone, brush_state().pick_up_underlying != 0);
}

uint32_t CBristleBlendBrush::SampleCanvasPaint(const Utility::BrushSavePnt& point, bool clone,
                                               bool pick_up_underlying) const {
    // The shift rounds down, so -0.5 becomes pixel -1 and is refused. The 0 returned then has an
    // empty top byte, which PaintBlendBristle takes as no paint there.
    const int px = point.x >> 16, py = point.y >> 16;
    if (target == nullptr || px < 0 || py < 0 || px >= target->width || py >= target->height) return 0;
    if (clone) return Brush::well_init_clone(brush(), &point, 0, true) | 0xFF000000u;
    // Picking up what lies beneath a layer: the layer's pixel over it.
    if (m_onLayer && pick_up_underlying)
        return pick_up_over_underlying(stroke().host, target, target_canvas, px, py,
                                       Picked(px, py)) |
               0xFF000000u;
    return Picked(px, py) | 0xFF000000u;
}

CPixel CBristleBlendBrush::GetBrushColor(double x, double y) const {
    if (!m_template || !m_bristles || !m_vectorization) return CPixel(0u);
    const double tx = (x - 0.5) * 2, ty = (y - 0.5) * 2;
    // The start value exceeds the squared distances possible for a point of the unit square:
    // mapped to -1..1, a corner is at most about 2.42 from a point of the unit disc, which is 5.83
    // squared.
    double best = 10.0;
    int which = 0;
    for (int i = 0; i < m_bristleCount; ++i) {
        const double dx = m_bristles[i].unitX - tx, dy = m_bristles[i].unitY - ty;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            which = i;
        }
    }
    return CPixel(m_bristles[which].carriedColour);
}

void CBristleBlendBrush::InterpolateBrushTrackingState(const Brush::BrushTrackingState* a,
                                                       const Brush::BrushTrackingState* b,
                                                       Brush::OwnedTrackingState* out, double t) {
    auto mix = [t](int32_t u, int32_t v) { return int32_t(v * t + u * (1 - t)); };
    out->brush = b->brush;
    out->velocity = mix(a->velocity, b->velocity);
    out->dir_x = mix(a->dir_x, b->dir_x);
    out->dir_y = mix(a->dir_y, b->dir_y);
    const Utility::BrushSavePnt &p = *a->point, &q = *b->point;
    out->pnt.x = mix(p.x, q.x);
    out->pnt.y = mix(p.y, q.y);
    out->pnt.time = mix(p.time, q.time);
    out->pnt.pressure = mix(p.pressure, q.pressure);
    out->pnt.tilt = mix(p.tilt, q.tilt);
    out->pnt.bearing = mix(p.bearing, q.bearing);
    out->pnt.wheel = mix(p.wheel, q.wheel);
    out->pnt.rotation = mix(p.rotation, q.rotation);
    out->pnt.audio_level = -1.0f;
}

void CBristleBlendBrush::PaintFirstPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                                         int) {
    if (!m_template || !m_bristles || !m_vectorization) return;
    const bristle_def_extras& e = bristle_bdef;
    m_dirtyMode = e.oil_dirty_mode;
    m_loadScale = e.oil_load * 3.0;
    m_dryRate = e.oil_viscosity * 0.01;
    m_blendRate = e.oil_blend * 0.2;
    m_wetRate = e.oil_wetness * 0.1;
    m_trailRate = 0.1 * std::pow(1.0 - e.oil_trailoff, 5) + 0.0005;
    m_noiseOffset += 1000000u;
    Utility::CRandom& rnd = *globals->random;
    Brush::IMixerBrushWells& mixer = Brush::MixerBrushWells::get();
    const bool charged = mixer.charge_well_from_mixer();
    for (int i = 0; i < m_bristleCount; ++i) {
        TBristlePoint& p = m_bristles[i];
        p.dirt = float(uniform(rnd) * 0.9 + 0.1);
        // Bristling spreads the loads evenly around m_loadScale: oil_load 0.5 and bristling 0.4
        // give shares from 1.2 to 1.8. A load above 1 is a reserve, as a step lays down at most 1.
        const double share = m_loadScale + (uniform(rnd) - 0.5) * e.oil_bristling * m_loadScale;
        if (charged) {
            // Charged from the mixer: its colour there, loaded as thickly as
            // the mixer is covered.
            const uint32_t m = mixer.mixer_well_color(p.unitX, p.unitY);
            p.colour = p.carriedColour = m & 0x00FFFFFFu;
            p.load = float((m >> 24) * 0.003921569 * p.opacity * share);
        } else {
            p.load = float(share * p.opacity);
        }
        Utility::BrushSavePnt at = cur ? *cur->point : Utility::BrushSavePnt{};
        at.x = int32_t(p.x * 65536);
        at.y = int32_t(p.y * 65536);
        const uint32_t paint = SampleCanvasPaint(at, m_cloneColours);
        if (m_cloneColours) {
            // Cloning: the bristle is loaded with the source's colour there.
            p.colour = p.carriedColour = GetRandomRGBColor(paint & 0x00FFFFFFu, cur) & 0x00FFFFFFu;
            p.wellColour = p.colour | 0xFF000000u;
        } else {
            p.wellColour = paint;
        }
        if (m_doDepth) p.depth = bristle_read_depth(target, int(std::floor(p.x)), int(std::floor(p.y)));
        p.jointValid = 0;
        p.prevX = p.x;
        p.prevY = p.y;
    }
}

void CBristleBlendBrush::LeavePaintAtEnd() {
    if (!m_dirtyMode || Brush::EngineVariantHost::get().doing_stroke_preview()) return;
    // The dirty brush leaves the colours it carries in the mixer's grid, from
    // which the next stroke is charged.
    std::vector<uint32_t> grid(size_t(Brush::kMixerBrushWells) * Brush::kMixerBrushWells);
    for (int i = 0; i < Brush::kMixerBrushWells; ++i)
        for (int j = 0; j < Brush::kMixerBrushWells; ++j)
            grid[size_t(i) * Brush::kMixerBrushWells + j] = GetBrushColor(i / 100.0, j / 100.0);
    Brush::MixerBrushWells::get().copy_to_2d_brush_wells(grid.data());
}

void CBristleBlendBrush::PaintNextPoint(Brush::BrushTrackingState* prev,
                                        Brush::BrushTrackingState* cur, Brush::BlendMode mode,
                                        Utility::CRect& changed, int index) {
    if (!m_template || !m_bristles || !m_vectorization || !prev || !cur) return;
    const double dx = (cur->point->x - prev->point->x) / 65536.0;
    const double dy = (cur->point->y - prev->point->y) / 65536.0;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > brush().radius * m_segmentFactor)
        PaintSegment(prev, cur, d, mode, changed, index);
    else
        PaintStep(prev, cur, mode, changed);
}

void CBristleBlendBrush::PaintSegment(Brush::BrushTrackingState* prev,
                                      Brush::BrushTrackingState* cur, double d,
                                      Brush::BlendMode mode, Utility::CRect& changed, int index) {
    // Adding one after rounding makes n greater than the quotient, so no step exceeds the limit
    // and PaintNextPoint, called below, does not cut it again. With radius 10 and factor 0.5, 12
    // pixels give 2.4, rounded to 2, plus 1: three steps of 4 pixels.
    const int n = int(d / (brush().radius * m_segmentFactor) + 0.5) + 1;
    Brush::OwnedTrackingState before, step;
    InterpolateBrushTrackingState(prev, prev, &before, 0);
    before.pnt.audio_level = prev->point->audio_level;
    for (int i = 1; i <= n; ++i) {
        const double t = i * (d / n) / d;
        InterpolateBrushTrackingState(prev, cur, &step, t);
        // PaintVector placed the bristles for the far end only, so each step places them again for
        // its own point.
        ComputeBristles(&before, &step, false);
        Utility::CRect local;
        local.Nullify();
        // A step is at most half a radius long, so it is painted directly.
        PaintNextPoint(&before, &step, mode, local, index);
        if (!local.IsEmpty()) changed.Add(local);
        before = step;
    }
}

void CBristleBlendBrush::PaintStep(Brush::BrushTrackingState* prev, Brush::BrushTrackingState* cur,
                                   Brush::BlendMode mode, Utility::CRect& changed) {
    const SampleFactors f = SampleFor(prev, cur);
    m_pending.resize(size_t(m_bristleCount));
    const float cx = cur->point->x / 65536.0f, cy = cur->point->y / 65536.0f;
    const Utility::CRect box = StepBox(f);
    // The line drawer paints only into tiles loaded beforehand, as for the
    // plain bristles.
    if (m_line) BristleLines::get().preload_tiles(m_line, box, false);
    // Lets the bristles read the canvas as it was before this step, in whatever order they run.
    // The rectangle is nullified again before DrawPending, as drawing makes the copy stale.
    TakeSnapshot(box);
    ForBristles([&](unsigned i) { PaintBlendBristle(i, cur, f, cx, cy); });
    m_snapRect.Nullify();
    DrawPending(mode, changed, false);
    for (int i = 0; i < m_bristleCount; ++i) {
        m_bristles[i].prevX = m_bristles[i].x;
        m_bristles[i].prevY = m_bristles[i].y;
    }
    if (m_line) BristleLines::get().unlock_tiles(m_line);
}

void CBristleBlendBrush::PaintBlendBristle(unsigned i, Brush::BrushTrackingState* cur,
                                           const SampleFactors& f, float cx, float cy) {
    TBristlePoint& p = m_bristles[i];
    bristle_stream rng(f.seed, i);
    MoveBristle(p, f, rng);
    if (f.oil_clumpiness > 0) {
        const double r = f.radius;
        // u and v grow against the canvas axes, so a push along the noise's slope takes the
        // bristle to where the noise is lower, and bristles gather there. A difference of 0.005
        // with clumpiness 0.75 and radius 40 is a push of 0.2 pixels.
        const double u = (cx - p.x) / r, v = (cy - p.y) / r;
        const double gx = std::min(0.01, ClumpNoise(u + 0.01, v) - ClumpNoise(u - 0.01, v));
        const double gy = std::min(0.01, ClumpNoise(u, v + 0.01) - ClumpNoise(u, v - 0.01));
        p.x += float(gx * (f.oil_clumpiness + 0.25) * r);
        p.y += float(gy * (f.oil_clumpiness + 0.25) * r);
    }
    const float L = std::min(1.0f, p.load);
    const float o = f.opacity * L * (f.deformable ? p.deformOpacity : 1.0f);
    const float o0 = o * f.opacity_prev, o1 = o * f.opacity_cur;
    const uint32_t old_carried = p.carriedColour;
    // Cloning mixes the source's colour under the bristle with its well.
    const uint32_t source = m_cloneColours ? CloneColour(p.x, p.y, p.carriedColour, cur) : p.carriedColour;
    // Varies the blend rate by up to an eighth either way, for bristling between 0 and 1: a rate
    // of 0.1 becomes 0.0875 to 0.1125. An empty well, its top byte 0, gives 0 and leaves the
    // carried colour as it is.
    const double fmix = ((random_mix(p.dirt, 1 - f.oil_bristling, rng.next()) - 0.5) * 0.25 * m_blendRate +
                         m_blendRate) * (p.wellColour >> 24) * 0.003921569;
    if (fmix > 0)
        p.carriedColour =
            Utility::mix_colors_float(source, p.wellColour, float(fmix)) & 0x00FFFFFFu;
    QueueSegment(m_pending[i], p, o0, o1, old_carried, p.carriedColour);
    // Paint exchange with the canvas under the bristle's new place.
    Utility::BrushSavePnt at;
    at.x = int32_t(p.x * 65536);
    at.y = int32_t(p.y * 65536);
    const uint32_t picked = SampleCanvasPaint(at, m_cloneColours, f.pick_up_underlying);
    const double a = (picked >> 24) * 0.003921569;
    const double w = p.opacity;
    const double q = w > 0 ? L / w : 1;
    if (a > q && w * a > L) {
        if (L < 0.000001f) p.carriedColour = picked;
        // Takes up paint at the wet rate but never beyond w * a: opacity 0.8, load 0.2, rate 0.05
        // and a random mix of 1 make 0.24 where a is 1.
        p.load = float(std::min(w * a, p.load + m_wetRate * w * a *
                                                    random_mix(p.dirt, f.oil_bristling, rng.next())));
    } else if (a < 1 && L > 0 && a < q) {
        // The inverse of the coverage is held at 10, so a coverage of 0 does not divide by zero.
        // Below a quarter of its full load the bristle loses paint at the trail rate instead of
        // the dry rate.
        const double k = a > 0.1 ? 1 / a : 10;
        const double rate = q < 0.25 ? m_trailRate : m_dryRate;
        p.load = float(std::max(0.0, p.load - k * rate * random_mix(p.dirt, f.oil_bristling, rng.next())));
    }
    // Kept for the next step, which mixes it into the carried colour; this step mixed in the paint
    // met at the place before.
    p.wellColour = picked;
}

} // namespace Zantiq::Orvella::Brush
