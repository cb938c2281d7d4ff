// The digital oil tool's pixels: one pixel of paint mixed from the wells of
// the quad's back and front edges, and the rasterisation of a quad row by
// row, serially or over worker threads.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/media/digital_oil.h"
#include "brush/media/digital_oil_math.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

using namespace Zantiq::Orvella::Brush::oil_math;

namespace Zantiq::Orvella::Brush {

namespace {

// An unnormalised bell curve: 1 at zero and about 0.216 at 1.75, so callers can use it directly as
// a weight.
inline float gauss_term(float v) { return std::exp(-(v * v) / 2); }
// The clamp comes before the conversion, so the result fits one byte and can be shifted into a
// packed pixel without spilling into its neighbour.
inline int round_channel(float v) { return int(CDigitalOilTool::TrueRoundReal(std::clamp(v, 0.0f, 255.0f))); }

} // namespace

// Lays one colour over a packed pixel. Alpha and the channels run from 0 to 255, not 0 to 1. The
// top byte means different things in the two forms: without layerForm it is carried through
// untouched, because TraverseQuad reads the mask from it; with layerForm it holds transparency, 0
// being opaque and 255 empty.
void CDigitalOilTool::DoAlphaBlend(float alpha, float r, float g, float b, uint32_t* pixel, bool layerForm) {
    if (alpha < 1e-6f) return;
    const uint32_t old = *pixel;
    const float a = std::min(alpha, 255.0f) * 0.003921569f;
    const float ch[3] = {b, g, r}; // low byte first
    // A plain mix per channel: alpha 127.5 makes a 0.5, so a channel of 200 over 0 gives 100.
    if (!layerForm) {
        uint32_t out = old & 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            const float o = float((old >> (8 * k)) & 0xFF);
            out |= uint32_t(round_channel(ch[k] * a + o * (1 - a))) << (8 * k);
        }
        *pixel = out;
        return;
    }
    const uint32_t top = old >> 24;
    // An empty pixel has no colour worth mixing and full alpha hides the old one, so both cases
    // store the new colour outright with its own transparency.
    if (top == 255 || alpha >= 255 - 1e-6f) {
        const uint32_t A = uint32_t(round_channel(alpha));
        *pixel = ((255 - A) << 24) | (uint32_t(round_channel(r)) << 16) | (uint32_t(round_channel(g)) << 8) |
                 uint32_t(round_channel(b));
        return;
    }
    // Source-over with straight colour: the channels are summed by their opacity weights, then
    // divided by the combined opacity. With a top byte of 204 and a of 0.5, ob is 0.2 and
    // out_alpha is 0.6, so the stored byte is 102. The old colour weighs 0.1 and the new 0.5, a
    // mix of one part to five.
    const float ob = float(255 - top) / 255.0f;
    const float out_alpha = a + ob - a * ob;
    uint32_t out = uint32_t(255 - round_channel(255 * out_alpha)) << 24;
    for (int k = 0; k < 3; ++k) {
        const float o = float((old >> (8 * k)) & 0xFF);
        out |= uint32_t(round_channel((o * (ob - a * ob) + ch[k] * a) / out_alpha)) << (8 * k);
    }
    *pixel = out;
}

// TraverseQuad takes this copy once per quad, before any row runs, so that all rows and workers
// see the same settings.
CDigitalOilTool::pixel_inputs CDigitalOilTool::CurrentPixelInputs() const {
    pixel_inputs in;
    in.opacity = brush().opacity;
    in.depth = brush().depth;
    in.layer = brush_state().transparent_target != 0;
    in.mask_mode = brush_state().draw_mode;
    in.draw_color = oil_bdef.draw_color;
    in.draw_depth = oil_bdef.draw_depth;
    return in;
}

// Mixes one pixel from the wells. params.x is t, 0 on the back edge (previous wells) and 1 on the
// front edge (current wells); params.y is s, the place across the width. Colour goes to pixel and
// relief to depth, which may be null. The result is not whether something was painted: it is true
// only for a solidly covered pixel, and TraverseQuad uses it to trim the span it records. A pixel
// can change and still return false.
bool CDigitalOilTool::ApplyPaint(const pixel_inputs& in, uint32_t* pixel, uint32_t* depth, int maskValue,
                                 int grainValue, const CColorMixTabletPoint& params, float coverage, int x,
                                 int y, bool fringe) const {
    const pixel_inputs& bdef = in;
    const bool layer = in.layer;
    const int mask_mode = in.mask_mode;
    if (coverage < 1e-6f || bdef.opacity < 1e-6f || m_opacityExpr < 1e-6f) return false;
    // On a layer a mask of 255 blocks the pixel at once. On other targets the same mask takes off
    // the whole alpha range further down. Mask mode 1 ignores the mask in both places.
    if (layer && mask_mode != 1 && maskValue == 255) return false;

    const int N = m_profileSize;
    float t = std::clamp(params.x, 0.0f, 1.0f);
    const float s = std::clamp(params.y, 0.0f, 1.0f);

    // The samples across the width this pixel covers, with their weights.
    const float sp = m_flipSides ? 1 - s : s;
    // A window of k entries is centred on the pixel's place in the wells and clipped to their
    // ends. With k = 4 and ctr = 10.3 it runs from 8.3 to 12.3: entry 8 weighs 0.7, entries 9 to
    // 11 weigh 1 each and entry 12 weighs 0.3, adding up to 4.
    const float ctr = sp * float(N - 1);
    const float k = m_samplesPerPixel;
    const float lo = std::max(0.0f, ctr - k / 2), hi = std::min(float(N - 1), ctr + k / 2);
    const int iA = int(lo + 1), iB = std::clamp(int(TrueRoundReal(hi - 0.5f)), 0, N - 1);
    const int i0 = std::max(0, iA - 1);
    float sumP = 0, sumS = 0, sumE = 0, amount = 0, prevAmount = 0, dep = 0, prevDep = 0;
    float alphaSum = 0, prevAlphaSum = 0, col[3] = {0, 0, 0}, prevCol[3] = {0, 0, 0};
    // Adds one well entry with weight w. Colours are also weighted by the entry's alpha, so an
    // empty entry cannot tint the result; dividing by the alpha sums later undoes that weighting.
    auto take = [&](int i, float w) {
        if (i < 0 || i >= N || w <= 0) return;
        sumP += w * m_depositProfile[i];
        sumS += w * m_streakProfile[i];
        sumE += w * m_edgeProfile[i];
        amount += w * float(m_wellAmount[i]);
        prevAmount += w * float(m_prevWellAmount[i]);
        dep += w * float(m_wellDepth[i]);
        prevDep += w * float(m_prevWellDepth[i]);
        const uint32_t c = m_wellColor[i], pc = m_prevWellColor[i];
        const float a = float(c >> 24), pa = float(pc >> 24);
        alphaSum += w * a;
        prevAlphaSum += w * pa;
        for (int j = 0; j < 3; ++j) {
            col[j] += w * a * float((c >> (8 * j)) & 0xFF);
            prevCol[j] += w * pa * float((pc >> (8 * j)) & 0xFF);
        }
    };
    // When a pixel covers one entry or less, the two neighbouring entries are averaged. Their
    // weights already add up to 1, which is why norm stays 1 in this case.
    if (k <= 1) {
        take(i0, 0.5f);
        take(iB, 0.5f);
    } else {
        take(i0, (1 - lo) + float(i0));
        take(iB, hi - float(iB));
        for (int i = iA; i < iB; ++i) take(i, 1.0f);
    }
    // The divisor is the full window k even where the window was clipped. At s = 0 with k = 4 only
    // 2 of the 4 weights remain, so the averages are halved and the paint thins toward the ends of
    // the width.
    const float norm = k > 1 ? 1.0f / k : 1.0f;
    const float P = sumP * norm, S = sumS * norm, E = sumE * norm;
    if (alphaSum < 1e-6f || E < 1e-6f) return false;
    const bool painting_depth = depth != nullptr && in.draw_depth;
    // With no colour in the back-edge wells, prevAlphaSum cannot be a divisor and there is nothing
    // to blend from. The front wells are then used alone.
    const bool previous_empty = prevAlphaSum < 1e-6f;
    float a = coverage * E * norm * (previous_empty ? alphaSum : prevAlphaSum * (1 - t) + alphaSum * t);
    if (!painting_depth) {
        // The streak profile thins the colour only when no relief is painted.
        if (S < 1e-6f) return false;
        a *= S;
    }
    if (a < 1e-6f) return false;
    float colour[3];
    for (int j = 0; j < 3; ++j)
        colour[j] = previous_empty ? col[j] / alphaSum
                                   : col[j] * t / alphaSum + prevCol[j] * (1 - t) / prevAlphaSum;
    // Set after a and colour are worked out, so paint, depthAvg and the dab shaping below all
    // treat the pixel as lying on the front edge.
    if (previous_empty) t = 1;
    const float paint = (prevAmount * (1 - t) + amount * t) * norm;
    const float depthAvg = (prevDep * (1 - t) + dep * t) * norm;
    if (paint < 1e-6f) return false;

    // Shaping by the kind of dab.
    float alpha = std::min(255.0f, a);
    bool partial = false;
    float n = 0;
    // Each shape builds a value v, drops the pixel below a lower limit and fades alpha up to an
    // upper one. The faded pixels are marked partial, which the depth step needs. Phases without a
    // case keep their alpha as it is.
    switch (m_dabPhase) {
    case 0: {
        // A round spot centred in the quad, roughened by noise. With no bristling the noise term
        // is a flat 0.12: the centre gives v = 1.12 and full alpha, the middle of an edge gives
        // 0.336 and about a tenth of the alpha, and a corner gives 0.167 and is dropped.
        const float F = 20000.0f * m_edgeLength + 800000.0f;
        // The casts go through int64_t because converting a negative float straight to uint32_t is
        // undefined; from a 64-bit integer it wraps predictably.
        n = float(noise2(uint32_t(int64_t(TrueRoundReal(t * 0.5f * F)) + m_noiseOffset),
                         uint32_t(int64_t(TrueRoundReal(F * s)))));
        const float v = gauss_term((t - 0.5f) * 3.5f) * gauss_term((s - 0.5f) * 3.5f) +
                        (m_bristling * 1.5f * (n / 65535.0f - 0.5f) + 0.5f) * 0.24000001f;
        if (v <= 0.3f) return false;
        if (v < 0.65f) alpha *= (v - 0.3f) / 0.34999996f, partial = true;
        break;
    }
    case 1:
    case 3:
    case 4: {
        const float q = std::max(0.01f, 1 - m_clumpiness);
        // Phase 4 is densest at the back edge and thins toward the front; phases 1 and 3 do the
        // reverse. A larger deposit P carries the dense part further in both. With no bristling
        // and P = 1, phases 1 and 3 paint only where t is above about 0.757 and reach full alpha
        // near 0.813.
        const float f = m_dabPhase == 4 ? std::clamp(t + 0.45f - 0.25f * P, 0.0f, 1.0f)
                                        : std::clamp(t + 0.25f * P - 0.45f, 0.0f, 1.0f);
        const float F = q * 40000.0f * m_edgeLength + 400000.0f;
        // The noise coordinate moves far less along t than across s, so the ragged end varies
        // mainly from one place in the width to the next.
        n = float(noise2(uint32_t(int64_t(TrueRoundReal(F * 0.0001f * f)) + m_noiseOffset),
                         uint32_t(int64_t(TrueRoundReal(F * (2 * s - 1))))));
        const float theta = 0.5f - 0.15f * m_bristling;
        const float g = m_dabPhase == 4 ? gauss_term(f * 3.5f) : gauss_term((1 - f) * 3.5f);
        const float v = g + theta * 0.8f * (m_bristling * 0.75f * (n / 65535.0f - 0.5f) + 0.5f);
        if (v <= theta) return false;
        if (v < 0.6f) alpha *= (v - theta) / (0.6f - theta), partial = true;
        break;
    }
    default: break;
    }
    // Kept from before trail-off, mask and grain, so the return value can tell how much of the
    // shaped alpha survived them.
    const float shaped = alpha;

    // Trail-off as the brush runs dry, the selection, then the paper grain.
    if (paint < m_trailDistance) alpha *= paint / m_trailDistance;
    // The mask is subtracted, not multiplied: alpha 200 under a mask of 60 leaves 140, and under
    // 220 it leaves nothing.
    if (mask_mode != 1) alpha -= float(maskValue);
    if (alpha < 1e-6f) return false;
    // r is how full the brush still is, from 0 to 1. It is measured against the load, or against
    // the wet level when the brush carries none.
    float r = m_loadLevelF > 1e-6f ? paint / m_loadLevelF : (m_wetLevel < 1 ? 0.0f : paint / float(m_wetLevel));
    r = std::min(r, 1.0f);
    // Stored depth has a bias of 32768, so a stored 32768 is flat canvas and lower values are
    // negative.
    const float old_depth = depth ? float(int64_t(*depth) - 32768) : 0.0f;
    // When relief is being painted, grain acts only where the canvas has no raised paint yet.
    if (m_grainMix < 1 && (!painting_depth || old_depth * m_depthScaleInv < 1e-6f)) {
        const float g = m_grainMix <= 0
                            ? 0.0f
                            : std::min(255.0f, m_grainStrength / 255.0f * m_grainExpr *
                                                   float(255 - grainValue) * alpha);
        // Grain takes over as the brush empties: a full brush ignores it, a half-full one moves a
        // quarter of the way to g, and an empty one takes g entirely.
        alpha += (g - alpha) * (1 - r) * (1 - r);
    }
    const float A = alpha * bdef.opacity * m_opacityExpr;

    if (in.draw_color && A >= 1e-6f)
        DoAlphaBlend(A, colour[2], colour[1], colour[0], pixel, layer);

    // This part works from alpha before opacity is applied, so a low brush opacity thins the
    // colour but not the relief.
    if (painting_depth) {
        float f;
        // In phase 0 the relief noise follows the canvas position. Otherwise it depends on the
        // place across the width and the dab count but not on t, so a ridge keeps its height from
        // the back edge to the front within a quad.
        if (m_dabPhase == 0) {
            const float step = 400.0f * m_edgeLength + 20000.0f;
            const float nd = float(noise2(uint32_t(int64_t(TrueRoundReal(float(m_noiseOffset) + float(x) * step))),
                                          uint32_t(int64_t(TrueRoundReal(float(m_noiseOffset) + float(y) * step)))));
            f = nd / 65535.0f * 0.5f + 0.5f;
        } else {
            const float across = (60000.0f - 50000.0f * m_clumpiness) * 0.5f * (std::max(0.0f, lo - 0.5f) - 0.5f + hi);
            const float nd = float(noise2(uint32_t(5000 * m_dabCount + m_noiseOffset),
                                          uint32_t(int64_t(std::trunc(across)) + m_noiseOffset)));
            f = (0.75f + 0.25f * m_bristling) * nd / 65535.0f * 0.5f + 0.75f;
        }
        const float alpha_d = alpha * f;
        // The paint amount counts fully from one million units upward; 500000 gives a weight of
        // 0.5.
        const float w = std::min(1.0f, paint * 0.000001f);
        const float d = w * bdef.depth * alpha_d;
        float h;
        if (m_dabPhase == 0) {
            h = m_depthExpr * d;
        } else {
            // Here the bristles press into existing relief. G is a ceiling that drops where
            // deposit and edge weight are high, and wetness times pressure pulls the base height
            // toward it. The higher of the new deposit and the pressed height wins, so a pass does
            // not simply stack its deposit on the old relief.
            const float G = (1 - P * E) * std::min(1.0f, m_depthScaleInv * old_depth + w) * m_depthScale;
            const float base = m_dabPhase == 2 ? depthAvg : old_depth;
            const float m = base + m_wetness * m_pressureExpr * (std::min(G, old_depth) - base);
            h = std::max(d, m) * m_depthExpr;
            // The soft sides may lower existing relief but not raise it, which would leave a ridge
            // along the stroke.
            if (fringe && old_depth > 0) h = std::min(h, old_depth);
        }
        // A ragged pixel whose deposit is below the old relief moves only part of the way: old
        // 400, h 200 and alpha_d 127.5 give 300. The outer min keeps it from rising.
        if (partial && old_depth > 0 && h > 0 && d < old_depth)
            h = std::min(old_depth, old_depth + alpha_d / 255.0f * (h - old_depth));
        // At or above flat, h replaces the old height. Below flat it is added to the old value
        // instead: old -100 with h 30 stores 32698.
        const int64_t stored = old_depth >= 0 ? 32768 + int64_t(h)
                                              : std::max<int64_t>(0, 32768 + int64_t(TrueRoundReal(old_depth))) + int64_t(h);
        *depth = uint32_t(std::clamp<int64_t>(stored, 0, 65535));
    }
    return E > 0.8f && A > 0.2f * shaped;
}

// A negative m_forceThreads leaves the choice to the settings. Zero or more overrides them, and
// only 1 turns threads on.
bool CDigitalOilTool::UseThreads() const {
    if (m_forceThreads >= 0) return m_forceThreads == 1;
    return oil_bdef.use_multicore && *stroke().host.multicore_enabled;
}

// Passes each 240-pixel cell under the rectangle to the surface, for pixels and, if used, depth.
// It must run before TraverseQuad, whose workers count on the tiles being resident. The bounds are
// inclusive: columns 200 to 500 touch cells 0 to 2.
void CDigitalOilTool::TouchTilesForUndo(int left, int right, int top, int bottom) {
    if (target == nullptr) return;
    if (top >= target->height || bottom < 0 || left >= target->width || right < 0) return;
    Picture::canvas* c = Picture::main_drawing_buffer;
    Picture::undo_stack_entry* entry = c ? c->get_latest_active_undo() : nullptr;
    // The cells are visited even when save is false; the flag only tells the surface whether undo
    // should keep them.
    const bool save = Brush::BrushHost::get().main_drawing_undo() &&
                      !(c != nullptr && c->undo_suspended) && entry;
    auto touch = [&](RIP::IPictureDatabase* db, RIP::IPictureDatabase* saved) {
        if (db == nullptr) return;
        const int last_col = Picture::PaintSurface::get().cells_across(db) - 1, last_row = Picture::PaintSurface::get().cells_down(db) - 1;
        const int r0 = std::max(0, top / 240), r1 = std::min(last_row, bottom / 240);
        const int c0 = std::max(0, left / 240), c1 = std::min(last_col, right / 240);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                // A cell that cannot be saved is counted by the surface and
                // reported with the stroke.
                if (!Picture::PaintSurface::get().save_cell(db, col, row, save, saved)) continue;
    };
    touch(target->pixel_db.get(), entry ? entry->undo_db.get() : nullptr);
    if (oil_bdef.draw_depth && target->depth_db.valid())
        touch(target->depth_db.get(), entry ? entry->plane3_db.get() : nullptr);
}

// Clips the quad, sets the per-quad values ApplyPaint reads (m_edgeLength, m_samplesPerPixel) and
// the extents of m_quad, then saves the tiles and paints. That order matters, as the rows rely on
// all of it. p1 to p2 is the back edge and p3 to p4 the front.
void CDigitalOilTool::DrawQuad(const CColorMixTabletPoint& p1, const CColorMixTabletPoint& p2,
                               const CColorMixTabletPoint& p3, const CColorMixTabletPoint& p4) {
    if (target == nullptr) return;
    const CColorMixTabletPoint P[4] = {p1, p2, p3, p4};
    // A corner that is not a number would give rows no bounds.
    for (const CColorMixTabletPoint& c : P)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
    float ys[4] = {p1.y, p2.y, p3.y, p4.y};
    std::sort(ys, ys + 4);
    const float xmin = std::min({p1.x, p2.x, p3.x, p4.x}), xmax = std::max({p1.x, p2.x, p3.x, p4.x});
    const int width = target->width, height = target->height;
    if (ys[0] >= float(height) || ys[3] < 0 || xmax < 0 || xmin >= float(width)) return;
    // Both ranges are half-open. Corners from y = 10.2 to 14.4 give top 11 and bottom 15, so rows
    // 11 to 14 are the ones whose whole-number y lies inside the quad.
    const int top = int(TrueRoundReal(std::max(0.0f, ys[0] + 0.5f)));
    const int bottom = std::min(height, int(TrueRoundReal(ys[3] + 0.5f)));
    const int left = int(TrueRoundReal(std::max(0.0f, xmin - 0.5f)));
    const int right = std::min(width, int(TrueRoundReal(xmax + 0.5f)));
    m_edgeLength = dist(p2, p1);
    // 256 entries over a back edge of 64 pixels give 4 per pixel. A zero-length edge puts the
    // whole width into one pixel rather than dividing by zero.
    m_samplesPerPixel = m_edgeLength > 0 ? m_profileSizeF / m_edgeLength : m_profileSizeF;
    m_quad.SetExtents(left, right, top, bottom);
    if (right <= left || bottom <= top) return;
    TouchTilesForUndo(left, right, top, bottom);
    // Small quads stay on the calling thread. The product is taken in 64 bits so a large area
    // cannot overflow.
    const bool large = int64_t(bottom - top) * int64_t(right - left) >= m_parallelMinPixels;
    TraverseQuad(P, top, bottom, left, right, ys[1], ys[2], large && UseThreads());
}

namespace {

// One end of a row span: where it lies, its (t, s) and its ramp.
struct span_end {
    float x = 0, t = 0, s = 0;
    // Set when the end lies on side A or B, where coverage ramps up from zero. run is how many
    // pixels the side moves per row, and k is the coverage gained per pixel.
    bool soft = false;
    float run = 0, k = 1;
};

} // namespace

// For each row this finds where two edges cross it, interpolates (t, s) between them, paints a
// left fringe, the interior and a right fringe into row buffers, and writes the row back if
// anything changed. The bounds must already be clipped to the canvas, as DrawQuad does.
void CDigitalOilTool::TraverseQuad(const CColorMixTabletPoint* P, int top, int bottom, int left, int right,
                                   float ymid1, float ymid2, bool threads) {
    const int cols = right - left;
    const bool depth_on = oil_bdef.draw_depth && target->depth_db.valid();
    RIP::IPictureDatabase* pixels = target->pixel_db.get();
    RIP::IPictureDatabase* depths = depth_on ? target->depth_db.get() : nullptr;
    // Edges: back (P1->P2), front (P3->P4), side A (P1->P3), side B (P2->P4).
    struct edge {
        CColorMixTabletPoint a, b;
        int kind; // 0 back, 1 front, 2 side A, 3 side B
    };
    const edge edges[4] = {{P[0], P[1], 0}, {P[2], P[3], 1}, {P[0], P[2], 2}, {P[1], P[3], 3}};
    // A side from (0, 0) to (30, 10) moves 3 pixels per row, so its ramp is 3 pixels long and k is
    // 1/3. Sides steeper than one pixel per row have k held at 1.
    auto run_of = [](const CColorMixTabletPoint& a, const CColorMixTabletPoint& b) {
        const float dy = b.y - a.y;
        return dy == 0 ? std::fabs(b.x - a.x) : std::fabs((b.x - a.x) / dy);
    };
    const float rA = run_of(P[0], P[2]), rB = run_of(P[1], P[3]);
    const float kA = rA > 0 ? std::min(1.0f, 1 / rA) : 1.0f, kB = rB > 0 ? std::min(1.0f, 1 / rB) : 1.0f;
    const pixel_inputs inputs = CurrentPixelInputs();
    const int mask_mode = inputs.mask_mode;
    const float tilt = P[2].tilt;

    auto paint_row = [&](int y, std::vector<uint32_t>& row, std::vector<uint32_t>& drow) {
        const float fy = float(y);
        span_end ends[2];
        int found = 0;
        for (const edge& e : edges) {
            if (found == 2) break;
            const float dy = e.b.y - e.a.y;
            // Horizontal edges are skipped: they have no single crossing, and dy would be a zero
            // divisor.
            if (dy == 0 || fy < std::min(e.a.y, e.b.y) || fy > std::max(e.a.y, e.b.y)) continue;
            const float u = (fy - e.a.y) / dy;
            span_end& end = ends[found++];
            end.x = e.a.x + (e.b.x - e.a.x) * u;
            switch (e.kind) {
            case 0: end.t = 0, end.s = u; break;
            case 1: end.t = 1, end.s = u; break;
            case 2: end.t = u, end.s = 0, end.soft = true, end.run = rA, end.k = kA; break;
            default: end.t = u, end.s = 1, end.soft = true, end.run = rB, end.k = kB; break;
            }
        }
        if (found < 2) return;
        // Everything after this relies on L being the left end, whichever edges supplied the two.
        if (ends[1].x < ends[0].x) std::swap(ends[0], ends[1]);
        const span_end& L = ends[0];
        const span_end& R = ends[1];
        int fringeL, interiorL, interiorR, fringeR;
        // Where the fringe ramps start from and how steeply.
        float originL = L.x, kL = L.k, originR = R.x, kR = R.k;
        // With L.x = 10.3 and run = 3 the fringe covers columns 10 to 14 and the interior starts
        // at 15. Column 10 lies before the edge and is not painted, 11 gets 0.23 and 14 reaches
        // full coverage. The smaller offset for negative positions makes up for truncation going
        // toward zero.
        if (L.soft) {
            fringeL = int(TrueRoundReal(L.x - 0.5f));
            interiorL = L.x + L.run < -1.5f ? int(std::trunc(L.x + L.run + 1)) : int(std::trunc(L.x + L.run + 2));
        } else {
            interiorL = fringeL = int(TrueRoundReal(L.x));
        }
        if (R.soft) {
            interiorR = int(TrueRoundReal(R.x - R.run - 1));
            fringeR = R.x < -0.5f ? int(std::trunc(R.x)) : int(std::trunc(R.x + 1));
        } else {
            interiorR = fringeR = int(TrueRoundReal(R.x));
        }
        // Near the quad's middle corners a hard end just inside a side is
        // ramped from that side, so the corner is not cut square.
        const bool near_corner = std::abs(y - int(TrueRoundReal(ymid1))) <= 1 ||
                                 std::abs(y - int(TrueRoundReal(ymid2))) <= 1;
        if (near_corner) {
            struct side {
                const CColorMixTabletPoint &a, &b;
                float run, k;
            } const sides[2] = {{P[0], P[2], rA, kA}, {P[1], P[3], rB, kB}};
            for (const side& sd : sides) {
                const float dy = sd.b.y - sd.a.y;
                if (dy == 0 || fy < std::min(sd.a.y, sd.b.y) || fy > std::max(sd.a.y, sd.b.y)) continue;
                const float xs = sd.a.x + (sd.b.x - sd.a.x) * ((fy - sd.a.y) / dy);
                // Comparing originL with L.x lets only the first matching side adjust this end.
                // With the side at xs = 10, run 4 and L.x = 12, the ramp is measured from 10, so
                // column 12 starts at half coverage instead of full.
                if (!L.soft && originL == L.x && L.x <= xs + sd.run + 0.5f && L.x > xs) {
                    originL = xs, kL = sd.k;
                    fringeL = int(TrueRoundReal(L.x));
                    interiorL = int(std::trunc(xs + sd.run + 2));
                }
                if (!R.soft && originR == R.x && R.x >= xs - sd.run - 0.5f && R.x < xs) {
                    originR = xs, kR = sd.k;
                    fringeR = int(TrueRoundReal(R.x));
                    interiorR = int(TrueRoundReal(xs - sd.run - 1));
                }
            }
        }
        // The clamps leave left <= fringeL <= interiorL <= interiorR <= fringeR <= right. The
        // three loops then cannot overlap or index outside the row buffers, and each clamp has a
        // valid range only because the one before it has run.
        fringeL = std::clamp(fringeL, left, right);
        interiorL = std::clamp(interiorL, left, right);
        interiorR = std::clamp(interiorR, interiorL, right);
        fringeR = std::clamp(fringeR, interiorR, right);
        if (fringeL > interiorL) fringeL = interiorL;
        if (fringeR <= fringeL) return;

        if (!Picture::PaintSurface::get().read_row(pixels, y, left, cols, row.data())) return;
        if (depths && !Picture::PaintSurface::get().read_row(depths, y, left, cols, drow.data())) return;
        const float span = R.x - L.x;
        // A span of almost no width would blow up the division, so the whole row then uses the
        // left end's (t, s).
        const float dt = span >= 0.0005f ? (R.t - L.t) / span : 0.0f;
        const float ds = span >= 0.0005f ? (R.s - L.s) / span : 0.0f;
        auto params_at = [&](int x) {
            // Measured from the true crossing, not the clipped start, so a quad hanging off the
            // canvas keeps its pattern in place.
            const float dx = float(x) - L.x;
            return CColorMixTabletPoint{L.t + dt * dx, L.s + ds * dx, 0, tilt, 0};
        };
        auto mask_of = [&](uint32_t word) {
            const int v = int(word >> 24);
            // Mask mode 2 inverts the mask, swapping protected and open pixels.
            return mask_mode == 2 ? 255 - v : v;
        };
        bool changed = false;
        auto paint = [&](int x, float coverage, bool fringe) {
            uint32_t* px = &row[size_t(x - left)];
            uint32_t* dp = depths ? &drow[size_t(x - left)] : nullptr;
            const uint32_t before = *px, dbefore = dp ? *dp : 0;
            const bool solid = ApplyPaint(inputs, px, dp, mask_of(before), 0, params_at(x), coverage, x, y, fringe);
            // Compares the values themselves, since ApplyPaint can alter a pixel and still return
            // false. An unchanged row is never written back.
            changed |= *px != before || (dp && *dp != dbefore);
            return solid;
        };
        for (int x = fringeL; x < interiorL; ++x)
            if (float(x) > originL) paint(x, std::clamp((float(x) - originL) * kL, 0.0f, 1.0f), true);
        // start and end are inclusive and close in on the solid part. For interior columns 10 to
        // 19 with only 12 to 16 solid, they finish at 12 and 16. With no solid pixel start ends up
        // past end, which marks an empty span.
        int start = interiorL, end = interiorR - 1;
        bool any_solid = false;
        for (int x = interiorL; x < interiorR; ++x) {
            // Leaves alone pixels that a held quad already painted solidly. The bounding box is
            // tested first to spare the IsRendered call, and the first empty slot ends the search.
            if (m_skipRendered) {
                bool seen = false;
                for (int q = 0; q < CQuadArray::kSize && !seen; ++q) {
                    const CRenderedQuad* held = m_quads.at(q);
                    if (!held) break;
                    seen = x >= held->m_left && x <= held->m_right && y >= held->m_top &&
                           y <= held->m_bottom && held->IsRendered(x, y);
                }
                if (seen) continue;
            }
            if (paint(x, 1.0f, false)) {
                any_solid = true;
            } else if (!any_solid) {
                ++start;
            } else {
                --end;
            }
        }
        for (int x = interiorR; x < fringeR; ++x)
            if (float(x) < originR) paint(x, std::clamp((originR - float(x)) * kR, 0.0f, 1.0f), true);
        m_quad.SetLineInfo(unsigned(y - top), y, start, end);
        if (changed) {
            // A row that cannot be written is counted by the surface and
            // reported with the stroke; its depth is then left as it was.
            if (!Picture::PaintSurface::get().write_row(pixels, y, left, cols, row.data())) return;
            if (depths && !Picture::PaintSurface::get().write_row(depths, y, left, cols, drow.data())) return;
        }
    };

    if (!threads) {
        std::vector<uint32_t> row(static_cast<size_t>(cols)), drow(depths ? static_cast<size_t>(cols) : 0u);
        for (int y = top; y < bottom; ++y) paint_row(y, row, drow);
        return;
    }
    // Each worker has its own row buffers; a row writes only its own pixels
    // and its own span of m_quad, and the tiles were made resident above.
    // The rows read the quad's corners, the tool's own record and `inputs`,
    // taken above.
    const int workers = std::max(1, omp_get_max_threads());
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(workers), std::vector<uint32_t>(static_cast<size_t>(cols)));
    std::vector<std::vector<uint32_t>> drows(size_t(workers), std::vector<uint32_t>(depths ? size_t(cols) : 0));
#pragma omp parallel for schedule(dynamic, 1)
    for (int y = top; y < bottom; ++y) {
        // An early return inside paint_row leaves only the lambda, so a skipped row does not break
        // out of the parallel loop, which OpenMP forbids.
        const int w = omp_get_thread_num();
        paint_row(y, rows[size_t(w)], drows[size_t(w)]);
    }
}

} // namespace Zantiq::Orvella::Brush
