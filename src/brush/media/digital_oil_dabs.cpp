// The digital oil tool's stroke: pen samples smoothed into dabs, the brush
// kept as an edge across the direction it faces, and each dab joined to the
// previous edge by a quad. Also the special dabs: the first once the pen has
// moved, the single dab of a stroke that never moved, the turn-around,
// straight-line strokes and the last dab.
#include <algorithm>
#include <cmath>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/digital_oil.h"
#include "brush/media/digital_oil_math.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

using namespace Zantiq::Orvella::Brush::oil_math;

namespace Zantiq::Orvella::Brush {

namespace {

Pt as_point(const Brush::CStrokeData& d) {
    return {d.x, d.y, d.pressure, d.tilt, d.bearing};
}

bool draws_straight_lines() {
    return Brush::EngineToolHost::get().draws_segmented_strokes();
}

} // namespace

// True when the edge is turned by m_angle instead of by the stroke direction: an angle animator
// other than 1 or a positive angle jitter.
bool CDigitalOilTool::AngleDriven() const {
    return brush().angle_animator != 1 || oil_bdef.angle_jitter > 0;
}

// Has to run after a change of m_motion and before EdgeThrough, which reads only m_orientation.
// The sine is negated because y grows downwards on the canvas.
void CDigitalOilTool::RefreshOrientation() {
    if (AngleDriven())
        m_orientation = {std::cos(m_angle), -std::sin(m_angle), m_motion.pressure, m_motion.tilt, m_motion.bearing};
    else
        m_orientation = m_motion;
}

// The orientation turned a quarter gives the edge direction, so A and B trade places when the
// orientation reverses. With orientation (1, 0), half width 10 and p at (50, 50), A is (50, 40)
// and B is (50, 60).
void CDigitalOilTool::EdgeThrough(const Pt& p, Pt& A, Pt& B) const {
    const Pt& o = m_orientation;
    const float hw = m_halfWidth;
    A = {p.x + o.y * hw, p.y - o.x * hw, p.pressure, p.tilt, p.bearing};
    B = {p.x - o.y * hw, p.y + o.x * hw, p.pressure, p.tilt, p.bearing};
}

void CDigitalOilTool::AdvanceNoise(float base) {
    // The shift grows with the last dab's travel: base 50 and 6 pixels give 50 + 300 = 350.
    // m_dabPos and m_prevDabPos must therefore be up to date first.
    m_noiseOffset = ShiftNoise(int32_t(TrueRoundReal(base + base * dist(m_dabPos, m_prevDabPos))));
}

// Feeds one synthetic pen position into the history and derives position and unit direction from
// it, without painting. The warm-up uses it so that a first dab already has a direction.
void CDigitalOilTool::SimulateMouseMove(const Pt& p) {
    if (!m_historyPrimed) {
        for (Pt& h : m_history) h = p;
        m_historyPrimed = 1;
    }
    // Moves of less than about a pixel leave position and motion unchanged, since they would give
    // a noisy direction.
    if (dist(p, m_dabPos) > 0.901f) {
        m_prevDabPos = m_dabPos;
        m_prevMotion = m_motion;
        for (int i = 3; i > 0; --i) m_history[i] = m_history[i - 1];
        m_history[0] = {p.x, p.y, 0, 0, 0};
        Pt d = sub(p, m_dabPos);
        // 1.42 is just above the diagonal of one pixel, so this catches runs of single-pixel
        // steps. The middle point becomes the average of its neighbours and the direction spans
        // both steps, which flattens staircases.
        if (dist(m_history[2], m_history[1]) < 1.42f && dist(m_history[1], p) < 1.42f) {
            const Pt& h2 = m_history[2];
            m_history[1] = {(h2.x + p.x) / 2, (h2.y + p.y) / 2, h2.pressure / 2, h2.tilt / 2, h2.bearing / 2};
            d = {p.x - h2.x, p.y - h2.y, -h2.pressure, -h2.tilt, -h2.bearing};
        }
        // The position taken is the second newest point, so the dab position trails p by one step.
        m_dabPos = m_history[1];
        const float l = len(d);
        // A zero length keeps the raw difference, which avoids a division by zero.
        m_motion = l > 0 ? mul(d, 1 / l) : d;
    }
    RefreshOrientation();
}

// Replays the last stretch of the line from origin to p in steps of about one pixel, ending on p.
// With spacing 6 and a distance of 20 it feeds seven points, from 6 pixels before p down to 0. A
// shorter distance than the spacing changes nothing.
void CDigitalOilTool::WarmUp(const Pt& origin, const Pt& p) {
    const int s = m_minSpacing;
    const float w = std::trunc(dist(p, origin));
    if (w < float(s)) return;
    for (int E = s; E >= 0; --E) SimulateMouseMove(sub(p, mul(sub(p, origin), float(E) / w)));
}

// The point a dab-down loads the brush around: the pen point when the brush
// clones from an existing source, else none.
static const Pt* oil_clone_point(const Brush::brush_def_record& brush, const Pt& p) {
    return brush.clone_sample && Brush::BrushDynamicsHost::get().has_clone_source() ? &p : nullptr;
}

// Returns true while the pen is still too near the start, so PaintNextPoint keeps the first dab
// pending and tries again with the next sample. The brush is loaded anew on each try.
bool CDigitalOilTool::DoFirstDab(const Pt& start, const Pt& p, Utility::CRect& rect) {
    LoadBrush(oil_clone_point(brush(), p));
    Pt origin = start;
    if (p == start) origin = {start.x + 6, start.y + 6, start.pressure, start.tilt, start.bearing};
    if (std::trunc(dist(p, origin)) < float(m_minSpacing)) return true;
    WarmUp(origin, p);
    // The back edge is pulled behind the start by one to two brush widths depending on tilt, so a
    // width of 25 gives 25 to 50 pixels.
    const float back = m_width * GetTiltFactor(start.tilt);
    EdgeThrough(m_prevDabPos, m_backEdgeA, m_backEdgeB);
    m_backEdgeA = sub(m_backEdgeA, mul(m_motion, back));
    m_backEdgeB = sub(m_backEdgeB, mul(m_motion, back));
    ++m_dabCount;
    Pt A, B;
    EdgeThrough(p, A, B);
    A.tilt = p.tilt;
    m_dabPhase = 1;
    SampleCanvasPaint(A, B);
    // One smoothing pass per 5 pixels of width, rounded up: a width of 25 gets 5 passes, where an
    // ordinary dab gets one.
    for (int i = 0, n = int(std::ceil(m_width / 5)); i < n; ++i) FilterWells();
    DoQuad(A, B, rect);
    AdvanceNoise(50);
    return false;
}

// Paints a single standing dab from the load alone, with no exchange with the canvas before the
// quad.
void CDigitalOilTool::DoDabDown(const Pt& p, Utility::CRect& rect) {
    LoadBrush(oil_clone_point(brush(), p));
    Pt origin = m_dabPos;
    if (m_dabPos == Pt{} || m_dabPos == p)
        origin = {p.x + 6, p.y + 6, m_dabPos.pressure, m_dabPos.tilt, m_dabPos.bearing};
    WarmUp(origin, p);
    // WarmUp may return without feeding a point, so the orientation is refreshed here in any case.
    RefreshOrientation();
    m_dabPhase = 0;
    const float hw = m_halfWidth;
    // The front edge lies a quarter width ahead of p and the back edge a quarter width behind. A
    // width of 25 gives a quad 25 across and 12.5 long.
    const Pt forward = mul(m_orientation, hw / 2);
    Pt A, B;
    EdgeThrough(p, A, B);
    A = add(A, forward);
    B = add(B, forward);
    const Pt backward = mul(m_orientation, hw);
    m_backEdgeA = sub(A, backward);
    m_backEdgeB = sub(B, backward);
    DoQuad(A, B, rect);
    AdvanceNoise(100);
}

// Turns a pen sample into dabs along a smooth curve through the history. The curve ends halfway to
// the new sample, and the next segment starts from there.
void CDigitalOilTool::DoNextDabs(const Pt& p, Utility::CRect& rect) {
    const float D0 = dist(m_history[0], m_history[1]);
    // When the two newest points are less than about 2 pixels apart, the sample is merged into the
    // newest point and nothing is painted. This also keeps D, a divisor below, well above zero.
    if (std::trunc(D0 + 0.0001f) <= 1) {
        m_history[0] = mid(p, m_history[1]);
        return;
    }
    const float D = D0;
    for (int i = 3; i > 0; --i) m_history[i] = m_history[i - 1];
    m_history[0] = p;
    m_history[1] = mid(p, m_history[2]);
    const Pt P0 = m_history[3], P1 = m_history[2], P2 = m_history[1], P3 = m_history[0];
    // A sixteenth of the width, but at least the minimum: width 200 gives 12, while width 80 gives
    // 5 and is raised to a minimum of 6.
    const float spacing = float(std::max(m_minSpacing, int(TrueRoundReal(m_width)) >> 4));
    // D = 8 tests eight positions, t = 0 to 7/8. The end is left out because the next segment
    // begins on it.
    for (float t = 0; t < 1; t += 1 / D) {
        const float t2 = t * t, t3 = t2 * t;
        // Uniform Catmull-Rom: t = 0 gives a1 and t = 1 gives a2, with a0 and a3 shaping the
        // tangents.
        auto cr = [&](float a0, float a1, float a2, float a3) {
            return 0.5f * (2 * a1 + (a2 - a0) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                           (3 * a1 - 3 * a2 - a0 + a3) * t3);
        };
        const Pt pos = {cr(P0.x, P1.x, P2.x, P3.x), cr(P0.y, P1.y, P2.y, P3.y), P2.pressure, P2.tilt, P2.bearing};
        const float d = dist(pos, m_dabPos);
        const float g = len(add(m_motion, m_prevMotion));
        // g is the length of two summed unit directions, 2 for straight travel and less the
        // sharper the turn. A bend over about 1 degree allows dabs after 1.42 pixels, and one over
        // about 3.6 degrees after any movement. Each case needs d above 0, which makes the
        // divisions below valid.
        if (!(d > spacing || (g < 1.9999f && d > 1.42f) || (g < 1.999f && d > 0))) continue;
        m_prevDabPos = m_dabPos;
        m_prevMotion = m_motion;
        m_motion = {(pos.x - m_dabPos.x) / d, (pos.y - m_dabPos.y) / d, (P2.pressure - m_dabPos.pressure) / d,
                    (P2.tilt - m_dabPos.tilt) / d, (P2.bearing - m_dabPos.bearing) / d};
        RefreshOrientation();
        m_dabPos = pos;
        ++m_dabCount;
        DoDab(pos, rect);
    }
}

// Paints one dab at pos but leaves m_dabPos and the motions alone; the caller sets them
// beforehand.
void CDigitalOilTool::DoDab(const Pt& pos, Utility::CRect& rect) {
    m_dabPhase = 2;
    const float hw = m_halfWidth;
    // Two unit directions sum to less than 1.42 when they differ by about 90 degrees or more.
    if (len(add(m_motion, m_prevMotion)) < 1.42f) {
        // The brush turned back: a cap over the old edge, the sides swap,
        // and the new direction starts with an empty quad history.
        m_skipRendered = 0;
        m_quads.Reset();
        m_dabPhase = 3;
        Pt oldA = m_backEdgeA, oldB = m_backEdgeB;
        // Moving the back edge half a width ahead and painting back to the old edge makes the cap.
        // DoQuad then overwrites the back edge, so it is set again below for the new direction.
        m_backEdgeA = add(m_backEdgeA, mul(m_prevMotion, hw));
        m_backEdgeB = add(m_backEdgeB, mul(m_prevMotion, hw));
        PaintEdge(oldA, oldB, pos, false, rect);
        m_flipSides ^= 1;
        Pt A, B;
        EdgeThrough(pos, A, B);
        const Pt back = {m_motion.x * hw, m_motion.y * hw, m_motion.pressure * hw, m_motion.tilt * hw,
                         m_motion.bearing * hw};
        m_backEdgeA = sub(A, back);
        m_backEdgeB = sub(B, back);
        // Passing fresh drops the cap from the history, so the new edge is not tested for crossing
        // it.
        PaintEdge(A, B, pos, true, rect);
        m_skipRendered = 1;
    } else {
        Pt A, B;
        EdgeThrough(pos, A, B);
        PaintEdge(A, B, pos, false, rect);
    }
    AdvanceNoise(50);
}

// A straight stroke of 40 pixels puts its first dab at 6 and covers the other 34 in 40 / 4 = 10
// steps of 3.4. The direction found in the first dab's warm-up serves all steps, as the line does
// not turn.
void CDigitalOilTool::DoLinetoDab(const Pt& start, const Pt& end, Utility::CRect& rect) {
    const int n = int(dist(end, start));
    if (n < 6) {
        DoDabDown(end, rect);
        return;
    }
    const Pt p = add(start, mul(sub(end, start), 6.0f / float(n)));
    DoFirstDab(start, p, rect);
    const int steps = n >> 2;
    if (steps <= 0) return;
    const Pt step = mul(sub(end, p), 1.0f / float(steps));
    for (int i = 1; i <= steps; ++i) {
        // The last step takes the end itself, so rounding in the summed steps cannot leave the
        // line short.
        const Pt q = i == steps ? end : add(p, mul(step, float(i)));
        Utility::CRect one;
        one.Nullify();
        DoDab(q, one);
        rect.Add(one);
    }
}

void CDigitalOilTool::DoLastDab(const Pt& p, Utility::CRect& rect) {
    // No counted dab means the pen never moved far enough, so the stroke becomes one standing dab.
    if (m_dabCount < 1) {
        DoDabDown(p, rect);
    } else {
        m_dabPhase = 4;
        const float f = GetTiltFactor(p.tilt);
        const Pt forward = mul(m_motion, m_width * f);
        Pt A, B;
        EdgeThrough(p, A, B);
        A = {A.x + forward.x, A.y + forward.y, forward.pressure, forward.tilt, forward.bearing};
        B = {B.x + forward.x, B.y + forward.y, forward.pressure, forward.tilt, forward.bearing};
        // After a turn-around the new A and B lie on opposite sides, so the old ends are swapped
        // to keep the closing quad from twisting.
        if (len(add(m_motion, m_prevMotion)) < 1.42f) {
            std::swap(m_backEdgeA, m_backEdgeB);
            m_flipSides ^= 1;
        }
        SampleCanvasPaint(A, B);
        for (int i = 0, n = int(std::ceil(m_width / 5)); i < n; ++i) FilterWells();
        A.tilt = p.tilt;
        DoQuad(A, B, rect);
        AdvanceNoise(100);
    }
    SaveDirtyPaint();
}

// Handles a new edge longer than the back edge by drawing a shortened one, and returns false when
// the lengths are close enough for a plain quad. DoQuad still keeps the full edge for the next
// dab.
bool CDigitalOilTool::DrawSquishedQuad(const Pt& a, const Pt& b) {
    const Pt& A0 = m_backEdgeA;
    const Pt& B0 = m_backEdgeB;
    const float ab = dist(a, b);
    float rho = ab > 0 ? dist(A0, B0) / ab : 1.0f;
    // Closes a tenth of the gap to full length: a back edge of 40 and a new edge of 50 give 0.8,
    // then 0.82, so 41 is drawn. A new edge of zero length counts as 1 and is refused.
    rho += (1 - rho) * 0.1f;
    if (rho > 0.99f) return false;
    // Four placements of the shortened edge, each keeping one end.
    const Pt tries[4][2] = {
        {add(b, mul(sub(a, b), rho)), b},
        {add(b, mul(sub(b, a), rho)), b},
        {a, add(a, mul(sub(a, b), rho))},
        {a, add(a, mul(sub(b, a), rho))},
    };
    // Total travel of the ends from the back edge, taking the cheaper pairing because a placement
    // may list its ends in reverse.
    auto cost = [&](const Pt& first, const Pt& second) {
        return std::min(dist(second, B0) + dist(first, A0), dist(second, A0) + dist(first, B0));
    };
    int best = 0;
    float best_cost = cost(tries[0][0], tries[0][1]);
    for (int i = 1; i < 4; ++i) {
        const float c = cost(tries[i][0], tries[i][1]);
        if (c < best_cost) best = i, best_cost = c;
    }
    DrawQuad(A0, B0, tries[best][0], tries[best][1]);
    return true;
}

void CDigitalOilTool::PaintEdge(Pt a, const Pt& b, const Pt& pos, bool fresh,
                                Utility::CRect& rect) {
    // Paint is exchanged and smoothed before the quad is laid, so the quad shows what this edge
    // has just picked up.
    SampleCanvasPaint(a, b);
    FilterWells();
    a.tilt = pos.tilt;
    if (fresh) m_quads.Reset();
    Utility::CRect quad;
    DoQuad(a, b, quad);
    rect.Add(quad);
}

// Joins the back edge to a-b, then makes a-b the next back edge. The points are taken by value
// because a split may move them, and the moved ends are what the next dab continues from. rect is
// replaced, not extended, so callers painting several quads must join the areas themselves.
void CDigitalOilTool::DoQuad(Pt a, Pt b, Utility::CRect& rect) {
    const Pt A0 = m_backEdgeA, B0 = m_backEdgeB;
    const CRenderedQuad* newest = m_quads.at(0);
    Pt X;
    if (newest && newest->SelfIntersect(a, b, X)) {
        // The new edge crosses the last one: split the bow-tie.
        const float R = 0.85f * 2 * brush().radius;
        // The sign of this cross product tells on which side of the line from b to B0 the crossing
        // lies, and so which back corner is the pivot.
        const float side = (B0.x - b.x) * (X.y - b.y) - (B0.y - b.y) * (X.x - b.x);
        const float ab = dist(a, b);
        // The split about the back corner `pivot`: `moving` is the new end
        // across from it and `other` the new end beside it; the quad's new
        // edge lists the pivot's side first where the pivot is A0.
        const auto split = [&](const Pt& pivot, const Pt& across, Pt& moving, Pt& other,
                               bool pivot_first) {
            const auto draw = [&](const Pt& by_pivot, const Pt& by_across) {
                if (pivot_first)
                    DrawQuad(A0, B0, by_pivot, by_across);
                else
                    DrawQuad(A0, B0, by_across, by_pivot);
            };
            const Pt M = mid(across, moving);
            if (dist(M, pivot) < R) {
                // The offset of a ten-thousandth gives the pivot's side a tiny length, so the quad
                // is nearly a triangle without two equal corners.
                draw(add(pivot, mul(sub(moving, across), 0.0001f)), moving);
                float w = ab > 0 ? dist(pivot, moving) / ab : 1.0f;
                w += (1 - w) * 0.1f;
                other = add(moving, mul(sub(other, moving), w));
            } else {
                // Far from the pivot, the brush swings only halfway: the outer end stops at M and
                // the inner end stays on the pivot.
                moving = M;
                other = pivot;
                draw(add(pivot, mul(sub(M, across), 0.0001f)), moving);
            }
        };
        if (side >= 0)
            split(A0, B0, b, a, true);
        else
            split(B0, A0, a, b, false);
    } else if (!DrawSquishedQuad(a, b)) {
        DrawQuad(A0, B0, a, b);
    }
    const bool depth = oil_bdef.draw_depth;
    Utility::CRect bounds;
    // One pixel of margin on each side, and with depth five more to the left and below.
    bounds.left = int(TrueRoundReal(std::min({a.x, b.x, A0.x, B0.x}) - 1)) - (depth ? 5 : 0);
    bounds.top = int(TrueRoundReal(std::min({a.y, b.y, A0.y, B0.y}) - 1));
    bounds.right = int(TrueRoundReal(std::max({a.x, b.x, A0.x, B0.x}) + 1));
    bounds.bottom = int(TrueRoundReal(std::max({a.y, b.y, A0.y, B0.y}) + 1)) + (depth ? 5 : 0);
    rect = bounds;
    m_backEdgeA = a;
    m_backEdgeB = b;
    m_quad.SetPoints(a, b, m_motion);
    m_quads.Push(m_quad);
    m_quads.FilterQuads();
}

// Only records the start; painting waits for movement or for the end of the stroke.
void CDigitalOilTool::PaintFirstPoint(Brush::BrushTrackingState*,
                                      Brush::BrushTrackingState* current) {
    Brush::CStrokeData d;
    ConvertTrackingState(current, &d);
    m_strokeStart = as_point(d);
    m_penPoint = m_strokeStart;
}

void CDigitalOilTool::PaintNextPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* current,
                                     Brush::BlendMode, Utility::CRect& rect) {
    Brush::CStrokeData d;
    ConvertTrackingState(current, &d);
    m_penPoint = as_point(d);
    const Pt point = m_penPoint;
    if (!m_firstDabPending)
        DoNextDabs(point, rect);
    else if (draws_straight_lines())
        DoLinetoDab(m_strokeStart, point, rect);
    else
        m_firstDabPending = DoFirstDab(m_strokeStart, point, rect) ? 1 : 0;
}

void CDigitalOilTool::EndStroke(Utility::CRect& changed) {
    changed.Nullify();
    m_skipRendered = 0;
    DoLastDab(m_penPoint, changed);
    // A large jump in the noise separates this stroke's texture from the next. A preview then puts
    // back the earlier offset and side, so drawing it leaves later strokes unchanged.
    m_noiseOffset = ShiftNoise(2500000);
    if (Brush::GetDoingStrokePreview(tool_engine())) {
        m_noiseOffset = m_noiseBeforePreview;
        m_flipSides = m_flipBeforePreview;
    }
    // Cleared only after the last dab, whose quad is still tested against the newest one kept.
    m_quads.Reset();
    CBitmapBrush::EndStroke(changed);
}

} // namespace Zantiq::Orvella::Brush
