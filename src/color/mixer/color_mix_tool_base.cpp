// The painting tools' common path: pointer samples become a smoothed path,
// dabs are stepped along it about 2.1 pad pixels apart, and the quadrilateral
// between two successive dab edges is filled with anti-aliased sides, each
// covered pad pixel handed to the tool's ApplyPaint.
#include "color/mixer/color_mix_tool_base.h"

#include "brush/engine/color_converter.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_paint.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

// Marks "no crossing" and is tested by exact equality, so it must be passed on unchanged.
constexpr float kNoCrossing = -1e7f;

inline bool ValidPointer(int id) { return id >= 0 && id < kMixerPointers; }

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

inline gCRPoint Midpoint(const gCRPoint& a, const gCRPoint& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The unit vector of (x, y); the zero vector stays zero.
inline gCRPoint UnitOf(float x, float y) {
    const float len = Length(x, y);
    if (len <= 0) return {0, 0};
    return {x / len, y / len};
}

// A fast reciprocal square root refined by one Newton step.
inline float FastInverseSqrt(float v) {
    // Shifting the bits halves the exponent and the constant corrects the first guess. v must be
    // above zero. The result is within about 0.2 per cent, so a direction scaled by it is only
    // nearly of unit length.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - 0.5f * v * y * y);
}

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Widens acc to hold r; empty rectangles add nothing.
inline void UniteRect(gCRect& acc, const gCRect& r) {
    if (r.empty()) return;
    // An empty acc is replaced, not widened, so its own coordinates do not pull the union towards
    // them.
    if (acc.empty()) {
        acc = r;
        return;
    }
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

// One crossing of a quadrilateral edge with a pad row.
struct RowCrossing {
    float x = 0, u = 0, v = 0;
    int edge = -1; // 0 and 1 the dab edges, 2 and 3 the side edges
};

// The horizontal run of a side edge per row and the ramp slope it gives.
inline void SideRun(const gCRPoint& a, const gCRPoint& b, float& run, float& slope) {
    // A side from (0, 0) to (8, 2) runs 4 pixels per row, so its slope is 0.25 and coverage needs
    // four pixels to reach 1. Steep sides are capped at slope 1, a ramp one pixel wide. A
    // horizontal side takes its whole length as the run, which avoids dividing by zero.
    const float dx = b.x - a.x, dy = b.y - a.y;
    run = dy == 0 ? std::fabs(dx) : std::fabs(dx / dy);
    slope = run > 0 ? std::min(1.0f, 1.0f / run) : 1.0f;
}

} // namespace

CColorMixToolBase::CColorMixToolBase() {
    for (auto& p : m_dabPoint) {
        p.x = 400.0f;
        p.y = 400.0f;
    }
    Brush::ColorConverter::Initialize();
}

CColorMixToolBase::~CColorMixToolBase() = default;

// The edge lies across the edge direction, half the size to either side of q. With size 40,
// direction (1, 0) and q at (100, 100), it goes from (100, 80) to (100, 120). A zero direction
// collapses both ends onto q.
void CColorMixToolBase::EdgeAt(const Brush::CColorMixTabletPoint& q, int id, gCRPoint& start, gCRPoint& end) const {
    const float h = m_size * 0.5f;
    const gCRPoint e = m_edgeDirection[id];
    start = {q.x + e.y * h, q.y - e.x * h};
    end = {q.x - e.y * h, q.y + e.x * h};
}

// Tracks the pointer without painting, and ToolDown runs it first to place the dab. The dab trails
// one sample behind: for samples at x = 100, 110 and 120 it stands at 100, 100 and 110. The first
// sample leaves a zero direction, because the primed path holds four equal points.
MixerStatus CColorMixToolBase::MouseMove(CColorMixCanvas*, const Brush::CColorMixTabletPoint& p, int id) {
    if (!ValidPointer(id)) return kMixerMissing;
    gCRPoint* path = m_path[id];
    if (!m_primed[id]) {
        for (int i = 0; i < 4; ++i) path[i] = {p.x, p.y};
        m_primed[id] = true;
    }
    Brush::CColorMixTabletPoint& dab = m_dabPoint[id];
    const float dx = p.x - dab.x, dy = p.y - dab.y;
    const float dist = Length(dx, dy);
    if (dist > 0.901f) {
        // The previous dab and direction are saved before they are overwritten, since StartQuad
        // compares the two directions to tell a gentle turn from a sharp one.
        m_prevDabPoint[id] = dab;
        m_prevDirection[id] = m_direction[id];
        const gCRPoint oldS0 = path[0], oldS1 = path[1];
        path[3] = path[2];
        path[2] = path[1];
        path[1] = path[0];
        path[0] = {p.x, p.y};
        const gCRPoint here{p.x, p.y};
        // Both of the last steps must be under 1.42, about the diagonal of one pixel. The
        // direction is then taken from two samples back, a longer base that jitters less. If the
        // pointer has returned exactly there, the direction becomes zero.
        if (Length(oldS1.x - oldS0.x, oldS1.y - oldS0.y) < 1.42f && Length(oldS0.x - p.x, oldS0.y - p.y) < 1.42f) {
            // The pointer crawls: the dab point follows the midpoint.
            const gCRPoint mid = Midpoint(here, oldS1);
            path[1] = mid;
            dab.x = mid.x;
            dab.y = mid.y;
            m_direction[id] = UnitOf(p.x - oldS1.x, p.y - oldS1.y);
        } else {
            dab.x = oldS0.x;
            dab.y = oldS0.y;
            m_direction[id] = {dx / dist, dy / dist};
        }
    }
    m_edgeDirection[id] = m_direction[id];
    return kMixerOk;
}

MixerStatus CColorMixToolBase::ToolDown(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, int id) {
    if (!canvas || !ValidPointer(id)) return kMixerMissing;
    if (MixerStatus st = MouseMove(canvas, p, id)) return st;
    m_dabCount[id] = 0;
    canvas->ResetInvLut();
    // Overwrites the edge left by the pointer's last stroke, so that StartQuad cannot join the new
    // stroke to it.
    m_prevEdge[id][0] = {-10000.0f, -10000.0f};
    m_prevEdge[id][1] = {-10000.0f, -10000.0f};
    gCRect out;
    if (MixerStatus st = DoFirstDab(canvas, p, out, id)) return st;
    if (!out.empty()) {
        SetCanvasInvalidationArea(canvas, out);
        if (MixerStatus st = CColorMixCanvas::UpdateRect(out)) return st;
    }
    canvas->ResetInvLut();
    return kMixerOk;
}

// Paints the stretch of the path that the newest sample has settled, so the paint lags behind the
// pointer. Each stretch ends at the midpoint between the sample and the old S[1], and the next one
// starts there, which keeps the curve unbroken.
MixerStatus CColorMixToolBase::ToolMove(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, int id) {
    if (!canvas || !ValidPointer(id)) return kMixerMissing;
    // The buffer comes from ProtectArea, so a first dab must have made one before the pointer can
    // paint on.
    if (!m_protect[id] || !m_protect[id]->valid) return kMixerMissing;
    gCRPoint* S = m_path[id];
    // The step count is the length of the path's last leg, before the new sample is added. The
    // small addend keeps a length such as 2.99999 from being cut to 2.
    const int n = int(Length(S[0].x - S[1].x, S[0].y - S[1].y) + 0.0001f);
    const gCRPoint here{p.x, p.y};
    // Too short a leg paints nothing but moves S[0] half way to the sample. After a press at x =
    // 100, a move to 110 sets S[0] to 105, and the next move then gets five steps.
    if (n < 2) {
        S[0] = Midpoint(here, S[1]);
        return kMixerOk;
    }
    const gCRPoint oldS1 = S[1];
    S[3] = S[2];
    S[2] = S[1];
    S[1] = Midpoint(here, oldS1);
    S[0] = here;

    gCRect moved;
    Brush::CColorMixTabletPoint& dab = m_dabPoint[id];
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float t2 = t * t, t3 = t2 * t;
        // A Catmull-Rom segment that runs from S[2] at t = 0 towards S[1] at t = 1, with S[3] and
        // S[0] shaping its ends. The loop stops short of t = 1, where the next segment begins.
        auto spline = [&](float s3, float s2, float s1, float s0) {
            return 0.5f * (2 * s2 + (s1 - s3) * t + (2 * s3 - 5 * s2 + 4 * s1 - s0) * t2 +
                           (3 * s2 - 3 * s1 + s0 - s3) * t3);
        };
        const float qx = spline(S[3].x, S[2].x, S[1].x, S[0].x);
        const float qy = spline(S[3].y, S[2].y, S[1].y, S[0].y);
        // Points too close to the last dab are skipped, and the distance carries over to later
        // steps and calls. With S at 100, 100, 110, 120 from oldest to newest, five steps and the
        // dab at 100, the points 101.36, 103.28, 105.52 and 107.84 follow the start, and the last
        // three become dabs.
        if (Length(qx - dab.x, qy - dab.y) <= 2.1f) continue;
        m_prevDabPoint[id] = dab;
        m_prevDirection[id] = m_direction[id];
        // The direction needs the old dab, so it is set before dab is replaced. Every dab of this
        // move takes its pressure, tilt and bearing from the one new sample.
        m_direction[id] = m_edgeDirection[id] = UnitOf(qx - dab.x, qy - dab.y);
        dab = {qx, qy, p.pressure, p.tilt, p.bearing};
        ++m_dabCount[id];
        gCRect out;
        if (MixerStatus st = DoDab(canvas, dab, out, id)) return st;
        if (!out.empty()) {
            SetCanvasInvalidationArea(canvas, out);
            UniteRect(moved, out);
        }
    }
    if (!moved.empty()) {
        if (MixerStatus st = CColorMixCanvas::UpdateRect(moved)) return st;
    }
    canvas->ResetInvLut();
    return kMixerOk;
}

MixerStatus CColorMixToolBase::ToolUp(CColorMixCanvas* canvas, const Brush::CColorMixTabletPoint& p, int id) {
    if (!canvas || !ValidPointer(id)) return kMixerMissing;
    Brush::CColorMixTabletPoint& dab = m_dabPoint[id];
    if (p != dab) {
        m_prevDabPoint[id] = dab;
        m_prevDirection[id] = m_direction[id];
        const float dx = p.x - dab.x, dy = p.y - dab.y;
        // A change in pressure or tilt alone keeps the old direction, and zero is kept out of
        // FastInverseSqrt.
        if (dx != 0 || dy != 0) {
            const float inv = FastInverseSqrt(dx * dx + dy * dy);
            m_direction[id] = {dx * inv, dy * inv};
        }
    }
    dab = p;
    gCRect out;
    if (MixerStatus st = DoLastDab(canvas, p, out, id)) return st;
    if (!out.empty()) {
        SetCanvasInvalidationArea(canvas, out);
        if (MixerStatus st = CColorMixCanvas::UpdateRect(out)) return st;
    }
    return kMixerOk;
}

// Joins the previous dab edge PA-PB to the new edge A-B. If the two edges cross, that outline
// would be twisted like a bow tie, so other corners are chosen. The edge stored at the end is
// where the next quadrilateral starts, and a failed draw leaves the old one in place.
MixerStatus CColorMixToolBase::StartQuad(CColorMixCanvas* canvas, const gCRPoint& A, const gCRPoint& B,
                                         gCRect& out, int id) {
    if (!ValidPointer(id)) return kMixerMissing;
    const gCRPoint PA = m_prevEdge[id][0], PB = m_prevEdge[id][1];
    gCRPoint newA = A, newB = B;
    const gCRPoint X = DabSelfIntersect(PA, PB, A, B);
    MixerStatus st = kMixerOk;
    if (X.x == kNoCrossing) {
        st = DrawQuad(canvas, PA, PB, A, B, id);
    } else {
        // The sign tells which end swung ahead. With PA (0, -20), PB (0, 20), A (-2, -20) and B
        // (4, 20) the edges cross at (0, -6.67) and s is about 107: B went forward and A went
        // back.
        const float s = (PB.x - B.x) * (X.y - B.y) - (PB.y - B.y) * (X.x - B.x);
        const gCRPoint d = m_direction[id], pd = m_prevDirection[id];
        // The sum of two unit vectors is 1.99 long when they differ by about 11.5 degrees, so
        // smaller turns come here.
        if (Length(d.x + pd.x, d.y + pd.y) >= 1.99f) {
            // Nearly straight: the edge turned about a point, so only one end advances.
            if (s >= 0) {
                const gCRPoint M = Midpoint(B, PB);
                // The end that stays is moved by a ten-thousandth of the other end's step, which
                // gives its side a length and a direction. The stored edge keeps the unmoved
                // point.
                const gCRPoint A2{PA.x + (M.x - PB.x) / 10000.0f, PA.y + (M.y - PB.y) / 10000.0f};
                st = DrawQuad(canvas, PA, PB, A2, M, id);
                newA = PA;
                newB = M;
            } else {
                const gCRPoint M = Midpoint(A, PA);
                const gCRPoint B2{PB.x + (M.x - PA.x) / 10000.0f, PB.y + (M.y - PA.y) / 10000.0f};
                st = DrawQuad(canvas, PA, PB, M, B2, id);
                newA = M;
                newB = PB;
            }
        } else if (s < 0) {
            // Exchanging one end of each edge untwists the outline, so the area between the
            // crossed edges is filled as a plain quadrilateral. The new edge is still stored as
            // A-B.
            st = DrawQuad(canvas, A, PB, PA, B, id);
        } else {
            st = DrawQuad(canvas, PA, B, A, PB, id);
        }
    }
    if (st) return st;
    const float minX = std::min({PA.x, PB.x, newA.x, newB.x}), maxX = std::max({PA.x, PB.x, newA.x, newB.x});
    const float minY = std::min({PA.y, PB.y, newA.y, newB.y}), maxY = std::max({PA.y, PB.y, newA.y, newB.y});
    out.left = Mixer::RoundNearest(minX - 1.0);
    out.top = Mixer::RoundNearest(minY - 1.0);
    out.right = Mixer::RoundNearest(maxX + 1.0);
    out.bottom = Mixer::RoundNearest(maxY + 1.0);
    m_prevEdge[id][0] = newA;
    m_prevEdge[id][1] = newB;
    return kMixerOk;
}

// Finds where segment p1-p2 meets p3-p4; touching ends count, parallel segments do not. alpha / D
// and beta / D are the positions along the segments and must lie in 0 to 1, which is tested
// without dividing, hence one case for each sign of D. For (0, 0)-(4, 4) and (0, 4)-(4, 0), D is
// -32 and alpha -16, giving (2, 2).
gCRPoint CColorMixToolBase::DabSelfIntersect(const gCRPoint& p1, const gCRPoint& p2, const gCRPoint& p3,
                                             const gCRPoint& p4) const {
    const gCRPoint none{kNoCrossing, kNoCrossing};
    if (std::max(p1.x, p2.x) < std::min(p3.x, p4.x) || std::min(p1.x, p2.x) > std::max(p3.x, p4.x)) return none;
    if (std::max(p1.y, p2.y) < std::min(p3.y, p4.y) || std::min(p1.y, p2.y) > std::max(p3.y, p4.y)) return none;
    const float ax = p2.x - p1.x, ay = p2.y - p1.y;
    const float bx = p3.x - p4.x, by = p3.y - p4.y;
    const float ex = p1.x - p3.x, ey = p1.y - p3.y;
    const float D = ay * bx - ax * by;
    const float alpha = by * ex - bx * ey;
    const float beta = ax * ey - ay * ex;
    if (D > 0) {
        if (alpha < 0 || alpha > D || beta < 0 || beta > D) return none;
    } else if (D < 0) {
        if (alpha > 0 || alpha < D || beta > 0 || beta < D) return none;
    } else {
        return none;
    }
    return {p1.x + ax * alpha / D, p1.y + ay * alpha / D};
}

// Both ends count as part of the edge, so a corner lying exactly on a row is found by each sloping
// edge that meets there. Horizontal edges give no crossing.
float CColorMixToolBase::RasterIntersect(const gCRPoint& a, const gCRPoint& b, int row) const {
    const float y = float(row);
    if ((a.y < y && b.y < y) || (a.y > y && b.y > y) || a.y == b.y) return kNoCrossing;
    return a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
}

// Follows the edge's line beyond its ends, which lets a side's ramp run on past a corner.
float CColorMixToolBase::RasterIntersectExtrapolate(const gCRPoint& a, const gCRPoint& b, int row) const {
    if (a.y == b.y) return kNoCrossing;
    return a.x + (float(row) - a.y) / (b.y - a.y) * (b.x - a.x);
}

// Fills row by row between the leftmost and rightmost crossing. p0-p1 and p2-p3 are the dab edges
// and p0-p2 and p1-p3 the sides: u runs from the first dab edge to the second and v from the first
// side to the second. A shape wholly off the pad succeeds without painting.
MixerStatus CColorMixToolBase::DrawQuad(CColorMixCanvas* canvas, const gCRPoint& p0, const gCRPoint& p1,
                                        const gCRPoint& p2, const gCRPoint& p3, int id) {
    if (!canvas || !ValidPointer(id)) return kMixerMissing;
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!pad || !pad->valid) return kMixerMissing;
    const int W = std::min(canvas->PadWidth(), int(pad->width));
    const int H = std::min(canvas->PadHeight(), int(pad->height));

    const float ys[4] = {p0.y, p1.y, p2.y, p3.y};
    const float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    if (minY >= float(H) || maxY < 0) return kMixerOk;
    if (p0.x < 0 && p1.x < 0 && p2.x < 0 && p3.x < 0) return kMixerOk;
    if (p0.x >= W && p1.x >= W && p2.x >= W && p3.x >= W) return kMixerOk;
    // The rows lie within the shape and end is exclusive: minY 10.2 and maxY 14.6 give rows 11 to
    // 14.
    const int first = Mixer::RoundNearest(std::max(0.0f, minY + 0.5f));
    const int end = std::min(H, int(maxY + 1.0f));

    float sorted[4] = {ys[0], ys[1], ys[2], ys[3]};
    std::sort(sorted, sorted + 4);
    // The rows of the two middle corners, where the outline passes from one edge to another.
    const int corner2 = Mixer::RoundNearest(sorted[1]), corner3 = Mixer::RoundNearest(sorted[2]);

    // Edges 0 and 1 are the dab edges (u = 0 and 1), 2 and 3 the sides (v = 0 and 1).
    const gCRPoint* ends[4][2] = {{&p0, &p1}, {&p2, &p3}, {&p0, &p2}, {&p1, &p3}};
    float run[4] = {}, slope[4] = {};
    SideRun(p0, p2, run[2], slope[2]);
    SideRun(p1, p3, run[3], slope[3]);

    // Hands the pixels of a row from start to stop to ApplyPaint, u and v
    // interpolated from the left crossing, coverage from the ramps.
    struct Ramp {
        bool on = false;
        int limit = 0;    // left ramp: first pixel past it; right ramp: its first pixel
        float origin = 0; // where the coverage is 0
        float slope = 1;
    };
    auto paintRow = [&](int y, int start, int stop, const RowCrossing& L, const RowCrossing& R, const Ramp& lr,
                        const Ramp& rr, float rowCoverage) {
        start = std::max(start, 0);
        stop = std::min(stop, W);
        if (start >= stop) return;
        const float span = R.x - L.x;
        // A span close to zero would make the steps explode, so u and v then stay at the left
        // crossing's values.
        const float du = span < 0.0005f ? 0.0f : (R.u - L.u) / span;
        const float dv = span < 0.0005f ? 0.0f : (R.v - L.v) / span;
        uint32_t* row = reinterpret_cast<uint32_t*>(pad->Row(y));
        for (int x = start; x < stop; ++x) {
            float cov = rowCoverage;
            // Where both ramps reach a pixel the smaller coverage counts; they are not multiplied.
            if (lr.on && x < lr.limit) cov = std::min(cov, Clamp01((float(x) - lr.origin) * lr.slope));
            if (rr.on && x >= rr.limit) cov = std::min(cov, Clamp01((rr.origin - float(x)) * rr.slope));
            if (cov <= 0) continue;
            const float u = Clamp01(L.u + (float(x) - L.x) * du);
            const float v = Clamp01(L.v + (float(x) - L.x) * dv);
            const gCRPoint a{p0.x + u * (p2.x - p0.x), p0.y + u * (p2.y - p0.y)};
            const gCRPoint b{p1.x + u * (p3.x - p1.x), p1.y + u * (p3.y - p1.y)};
            // The width is the distance between the two sides at this u, so it changes along a
            // quadrilateral that widens or narrows.
            const float width = Length(b.x - a.x, b.y - a.y);
            ApplyPaint(canvas, row + x, {u, v}, width, x, y, cov, id);
        }
    };

    // A horizontal side edge forming the top (bottom) leaves the first (last)
    // row only partly covered: that row is painted over its whole span with
    // the covered part.
    bool flatTop = false, flatBottom = false;
    // RasterIntersect skips horizontal sides, so they get no ramp and need this row coverage
    // instead. A shape without height is left out, as its top and bottom would be the same line.
    if (maxY > minY) {
        for (int e = 2; e < 4; ++e) {
            const gCRPoint& a = *ends[e][0];
            const gCRPoint& b = *ends[e][1];
            if (a.y != b.y) continue;
            flatTop = flatTop || a.y == minY;
            flatBottom = flatBottom || a.y == maxY;
        }
    }
    const float topCoverage = Clamp01(float(first) - minY), bottomCoverage = Clamp01(float(end) - maxY);

    for (int y = first; y < end; ++y) {
        float rowCoverage = 1.0f;
        if (flatTop && y == first) rowCoverage = std::min(rowCoverage, topCoverage);
        if (flatBottom && y == end - 1) rowCoverage = std::min(rowCoverage, bottomCoverage);
        if (rowCoverage <= 0) continue;
        RowCrossing L, R;
        L.x = 100000.0f;
        R.x = -100000.0f;
        for (int e = 0; e < 4; ++e) {
            const gCRPoint& a = *ends[e][0];
            const gCRPoint& b = *ends[e][1];
            const float x = RasterIntersect(a, b, y);
            if (x == kNoCrossing) continue;
            const float denom = (b.y - a.y) == 0 ? 1.0f : (b.y - a.y);
            const float f = (float(y) - a.y) / denom;
            RowCrossing c{x, 0, 0, e};
            switch (e) {
            case 0: c.u = 0; c.v = f; break;
            case 1: c.u = 1; c.v = f; break;
            case 2: c.u = f; c.v = 0; break;
            default: c.u = f; c.v = 1; break;
            }
            // The strict comparisons keep the lower-numbered edge on a tie, so at a shared corner
            // the dab edge wins over the side.
            if (x < L.x) L = c;
            if (x > R.x) R = c;
        }
        if (L.edge < 0 || R.edge < 0) continue;

        const bool nearCorner = std::abs(y - corner2) <= 1 || std::abs(y - corner3) <= 1;
        Ramp lr, rr;
        int start, stop;
        if (L.edge >= 2) {
            // With L.x 10.2 and slope 0.25, pixels 11 to 14 get 0.2, 0.45, 0.7 and 0.95, and pixel
            // 15 is full.
            lr = {true, int(L.x + run[L.edge] + 2.0f), L.x, slope[L.edge]};
            start = Mixer::RoundNearest(L.x - 0.5f);
        } else {
            // A dab edge is the joint between successive quadrilaterals, so it is cut hard. Start
            // and the exclusive stop round the same crossing alike: at 20.4 one shape stops before
            // pixel 20 and its neighbour begins there, without a gap or a second coat.
            start = Mixer::RoundNearest(L.x);
            // Close to a corner a side's ramp can reach into rows where the dab edge already forms
            // the outline. If the crossing lies within that ramp, the ramp is carried on, or
            // coverage would jump to full beside the corner.
            if (nearCorner) {
                for (int e = 2; e < 4; ++e) {
                    const float c = RasterIntersectExtrapolate(*ends[e][0], *ends[e][1], y);
                    if (c == kNoCrossing) continue;
                    if (c < L.x && L.x <= c + run[e] + 0.5f) {
                        lr = {true, int(c + run[e] + 2.0f), c, slope[e]};
                        break;
                    }
                }
            }
        }
        if (R.edge >= 2) {
            // Mirrors the left ramp. With R.x 20.6 and slope 1, stop is 21 and pixel 20 gets 0.6.
            rr = {true, Mixer::RoundNearest(R.x - run[R.edge] - 1.0f), R.x, slope[R.edge]};
            stop = int(R.x + 1.0f);
        } else {
            stop = Mixer::RoundNearest(R.x);
            if (nearCorner) {
                for (int e = 2; e < 4; ++e) {
                    const float c = RasterIntersectExtrapolate(*ends[e][0], *ends[e][1], y);
                    if (c == kNoCrossing) continue;
                    if (c - run[e] - 0.5f <= R.x && R.x < c) {
                        rr = {true, Mixer::RoundNearest(c - run[e] - 1.0f), c, slope[e]};
                        break;
                    }
                }
            }
        }
        paintRow(y, start, stop, L, R, lr, rr, rowCoverage);
    }

    return kMixerOk;
}

// Blends each well with its neighbours, weighted by the top byte, with half weight for the
// neighbours; an end well stands in for its missing neighbour. Three wells of 200 weigh 100 + 200
// + 100 and give 200 again. The loads are not touched.
void CColorMixToolBase::FilterWells(int id) {
    if (!ValidPointer(id)) return;
    uint32_t* wells = m_wells[id].colour;
    uint32_t old[kMixerToolWells];
    // The copy keeps already blended wells from feeding into the next one.
    std::memcpy(old, wells, sizeof old);
    for (int k = 0; k < kMixerToolWells; ++k) {
        const uint32_t l = old[k > 0 ? k - 1 : 0];
        const uint32_t c = old[k];
        const uint32_t r = old[k < kMixerToolWells - 1 ? k + 1 : k];
        // The minimum of 1 keeps total above zero when all three wells are empty.
        const uint32_t wl = (l >> 24) >> 1, wc = c >> 24, wr = std::max(1u, (r >> 24) >> 1);
        const uint32_t total = wl + wc + wr;
        uint32_t out = (total >> 1) << 24;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t ch = (((l >> shift) & 0xFFu) * wl + ((c >> shift) & 0xFFu) * wc + ((r >> shift) & 0xFFu) * wr) / total;
            out |= ch << shift;
        }
        wells[k] = out;
    }
}

// Saves the pad under rect in the pointer's buffer, or puts it back. rect is clipped in place, but
// the buffer is laid out from the unclipped corner: with left at -5, pad column 0 sits in buffer
// column 5. A restore must therefore be given the same unclipped rectangle as the save.
MixerStatus CColorMixToolBase::ProtectArea(CColorMixCanvas* canvas, gCRect& rect, int id, bool restore) {
    if (!ValidPointer(id)) return kMixerMissing;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    std::unique_ptr<Utility::CPicture>& buffer = m_protect[id];
    // The buffer is replaced when too small and is not shrunk. Replacing it loses the saved
    // pixels, so a restore must not be larger than the buffer. This comes before the pad is looked
    // at, so a call that copies nothing still leaves a buffer behind.
    if (!buffer || !buffer->valid || buffer->width < rw || buffer->height < rh) {
        buffer.reset();
        Utility::CRect area(0, 0, std::max(64, rh), std::max(64, rw));
        auto made = std::make_unique<Utility::CPicture>(&area);
        if (!made->valid) return kMixerNoMemory;
        buffer = std::move(made);
    }
    const int W = canvas ? canvas->PadWidth() : 0, H = canvas ? canvas->PadHeight() : 0;
    const int cutCols = rect.left < 0 ? -rect.left : 0;
    const int cutRows = rect.top < 0 ? -rect.top : 0;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, W);
    rect.bottom = std::min(rect.bottom, H);
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!pad || !pad->valid || rect.left >= rect.right || rect.top >= rect.bottom) return kMixerOk;
    const int cols = std::min(rect.right, int(pad->width)) - rect.left;
    const int bottom = std::min(rect.bottom, int(pad->height));
    for (int y = rect.top; y < bottom; ++y) {
        uint32_t* padRow = reinterpret_cast<uint32_t*>(pad->Row(y)) + rect.left;
        uint32_t* saved = reinterpret_cast<uint32_t*>(buffer->Row(y - rect.top + cutRows)) + cutCols;
        if (restore)
            std::memcpy(padRow, saved, size_t(cols) * 4);
        else
            std::memcpy(saved, padRow, size_t(cols) * 4);
    }
    return kMixerOk;
}

// Widens the canvas's painted span in each row touched and its range of painted rows; nothing here
// narrows them. Right and bottom are taken as inclusive, and the clamping keeps the row indices
// inside the arrays.
void CColorMixToolBase::SetCanvasInvalidationArea(CColorMixCanvas* canvas, gCRect& rect) {
    if (!canvas) return;
    const int W = canvas->PadWidth(), H = canvas->PadHeight();
    int32_t* left = canvas->RowLeft();
    int32_t* right = canvas->RowRight();
    if (W <= 0 || H <= 0 || !left || !right) return;
    const int top = std::clamp(rect.top, 0, H - 1), bottom = std::clamp(rect.bottom, 0, H - 1);
    const int l = std::clamp(rect.left, 0, W - 1), r = std::clamp(rect.right, 0, W - 1);
    for (int y = top; y <= bottom; ++y) {
        left[y] = std::min(left[y], l);
        right[y] = std::max(right[y], r);
    }
    canvas->FirstPaintedRow() = std::min(canvas->FirstPaintedRow(), top);
    canvas->LastPaintedRow() = std::max(canvas->LastPaintedRow(), bottom);
}
