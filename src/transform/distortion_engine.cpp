// The distortion engine's entry points: the perspective spacing of the
// frame's grid lines, the mapping of a point, the settings and the weight
// table of a render, the targets of a commit and of the preview, and the
// choice of the pass that draws a frame (distortion_cells.cpp,
// distortion_general.cpp, distortion_axis_aligned.cpp); the laying of words
// over clear ones.
#include "transform/distortion_engine.h"

#include <omp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <mutex>

#include "picture/picture.h"
#include "transform/distortion_internal.h"
#include "transform/transform_handles.h"

namespace Zantiq::Orvella::Transform {
namespace {

using Distortion::edgeLength;
using Distortion::kTol;
using Distortion::pointAlong;

// A frame whose corners turn the same way all round: its row lines do not
// cross inside it, so bands meet only along their shared lines.
bool strictlyConvex(const CHandles& h) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const CHandles::CNode& a = h.corners[i];
        const CHandles::CNode& b = h.corners[(i + 1) % 4];
        const CHandles::CNode& c = h.corners[(i + 2) % 4];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const int turn = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (turn == 0 || (sign != 0 && turn != sign)) return false;
        sign = turn;
    }
    return true;
}

} // namespace

std::size_t getThreadCount() {
    static std::once_flag once;
    static std::size_t count = 1;
    std::call_once(once, [] { count = std::size_t(std::max(1, omp_get_max_threads())); });
    return count;
}

double PerspectifyNormalizedCoordinate(double n, double f, double t) {
    if (t < 0 || t > 1 || std::fabs(n - f) < kTol) return t;
    const double g = (1 / (t * (1 / f - 1 / n) + 1 / n) - n) / (f - n);
    return std::clamp(g, 0.0, 1.0);
}

CDoublePoint DistortPoint(const CHandles& h, int x, int y) {
    const Rect& r = h.startRect;
    const CDoublePoint same{double(x), double(y)};
    if (r.left >= r.right || r.top >= r.bottom) return same;
    const CDoublePoint C0{h.corners[0].x, h.corners[0].y}, C1{h.corners[1].x, h.corners[1].y};
    const CDoublePoint C2{h.corners[2].x, h.corners[2].y}, C3{h.corners[3].x, h.corners[3].y};
    const CDoublePoint top{C1.x - C0.x, C1.y - C0.y}, bottom{C2.x - C3.x, C2.y - C3.y};
    const CDoublePoint left{C3.x - C0.x, C3.y - C0.y}, right{C2.x - C1.x, C2.y - C1.y};
    double ty = std::clamp(double(y - r.top) / (r.bottom - r.top), 0.0, 1.0);
    ty = PerspectifyNormalizedCoordinate(edgeLength(top), edgeLength(bottom), ty);
    const CDoubleLine row = LineThroughPoints(pointAlong(C0, left, ty), pointAlong(C1, right, ty));
    if (row.invalid) return same;
    double tx = std::clamp(double(x - r.left) / (r.right - r.left), 0.0, 1.0);
    tx = PerspectifyNormalizedCoordinate(edgeLength(left), edgeLength(right), tx);
    const CDoubleLine column = LineThroughPoints(pointAlong(C0, top, tx), pointAlong(C3, bottom, tx));
    if (column.invalid) return same;
    CDoublePoint p = same;
    if (!p.LinesIntersect(row, column)) return same;
    return p;
}

void CDistortSettings::SetCorners(const CDoublePoint& c0, const CDoublePoint& c1, const CDoublePoint& c2,
                                  const CDoublePoint& c3) {
    corner0 = c0;
    corner1 = c1;
    corner2 = c2;
    corner3 = c3;
    leftEdge = {c3.x - c0.x, c3.y - c0.y};
    rightEdge = {c2.x - c1.x, c2.y - c1.y};
    topEdge = {c1.x - c0.x, c1.y - c0.y};
    bottomEdge = {c2.x - c3.x, c2.y - c3.y};
    topLength = edgeLength(topEdge);
    bottomLength = edgeLength(bottomEdge);
    leftLength = edgeLength(leftEdge);
    rightLength = edgeLength(rightEdge);
}

void DistortInit(CDistortSettings& s, const CPreview& preview, const CHandles& handles) {
    const Rect& r = preview.sourceRect;
    const CDoublePoint P0 = DistortPoint(handles, r.left, r.top), P1 = DistortPoint(handles, r.right, r.top);
    const CDoublePoint P2 = DistortPoint(handles, r.right, r.bottom), P3 = DistortPoint(handles, r.left, r.bottom);
    s.SetCorners(P0, P1, P2, P3);
    s.width = preview.width;
    s.height = preview.height;
    s.left = r.left;
    s.right = r.right;
    s.top = r.top;
    s.bottom = r.bottom;
    if (s.left < 0) {
        s.left = 0;
        s.right = int16_t(s.width);
    }
    if (s.top < 0) {
        s.top = 0;
        s.bottom = int16_t(s.height);
    }
    s.firstRow = s.top;
    const double t = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, 0.0);
    s.firstLinePoint = pointAlong(P0, s.leftEdge, t);
}

void DistortInitAATable(CDistortSettings& s) {
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            int32_t* w = s.aaTable[16 * i + j];
            w[0] = (31 - 2 * i) * (31 - 2 * j);
            w[1] = (2 * i + 1) * (31 - 2 * j);
            w[2] = (31 - 2 * i) * (2 * j + 1);
            w[3] = (2 * i + 1) * (2 * j + 1);
        }
}

namespace Distortion {

DistortResult renderReadiness(const CPreview& preview, int32_t step) {
    if (!(preview.HasPixels() && preview.width > 0 && preview.height > 0 && step > 0)) return DistortResult::nothing;
    const unsigned threads = preview.ThreadCount();
    for (unsigned k = 0; k < threads; ++k) {
        RowBuffers unused;
        if (!preview.GetBuffersOf(k, unused)) return DistortResult::noRowBuffers;
    }
    return threads > 0 ? DistortResult::done : DistortResult::noRowBuffers;
}

DistortResult distortWith(CPreview& preview, const CHandles& handles, const CDistortSettings& s,
                          const DistortTarget& target, int32_t step, bool selection, DistortOrder order) {
    const unsigned threads = preview.ThreadCount();
    const bool destination = target.commit;
    const DistortJob job{preview, s, target, step, selection, preview.HasDepth()};
    // A move, flip or quarter turn onto whole pixels takes every pixel
    // exactly, as the Flip and Rotate commands do. A frame brought back to
    // where it started by other drags is left to the antialiased pass.
    PixelTurn turn;
    const bool whole = wholePixelTurn(s, preview.sourceRect, turn);
    const auto finished = [&] { return target.refused.load(std::memory_order_relaxed) ? DistortResult::refused : DistortResult::done; };
    if (destination && whole && (preview.moveOnly || !turn.identity())) {
        copyTurnedPixels(preview, target, job.selection, turn);
        return finished();
    }
    // The preview of a move onto whole pixels (the frame as a transform
    // opens) shows the source's samples in blocks, each pixel on a grid line
    // where the pass over the target pixels would test every cell around it:
    // copied instead.
    if (!destination && whole && turn.identity() && order == DistortOrder::targetPixels) {
        copyMovedSamples(preview, target, step, turn);
        return finished();
    }
    // A folded frame can lay far-apart bands over each other: drawn in band
    // order on one thread.
    if (!strictlyConvex(handles)) renderBandsInOrder(job);
    else if (order != DistortOrder::targetPixels || !renderByTargetPixels(job, threads)) renderBandsOnThreads(job, threads);
    return finished();
}

} // namespace Distortion

bool CommitReadsPlanes(const CPreview& preview, const CHandles& handles, bool selection) {
    if (!(preview.HasPixels() && preview.width > 0 && preview.height > 0)) return false;
    CDistortSettings s;
    DistortInit(s, preview, handles);
    // The same choices as distortWith makes for a commit.
    Distortion::PixelTurn turn;
    if (Distortion::wholePixelTurn(s, preview.sourceRect, turn) && (preview.moveOnly || !turn.identity())) return false;
    if (!strictlyConvex(handles)) return false;
    const bool aa = !preview.moveOnly;
    return !(aa && !preview.HasDepth() && !selection && Distortion::axisAligned(s));
}

DistortResult ApplyDistort(CPreview& preview, const CHandles& handles, Picture::picture* c, Picture::picture* destination,
                           int16_t dx, int16_t dy, int32_t step, bool selection, DistortOrder order,
                           const ClearUnder& overClear) {
    if (const DistortResult ready = Distortion::renderReadiness(preview, step); ready != DistortResult::done) return ready;
    CDistortSettings s;
    DistortInit(s, preview, handles);
    Distortion::DistortTarget target;
    if (destination) {
        DistortInitAATable(s);
        target.commit = true;
        target.pixels = destination->pixel_db.get();
        target.depth = destination->depth_db.valid() ? destination->depth_db.get() : nullptr;
        target.dx = dx;
        target.dy = dy;
        target.limitX = destination->width;
        target.limitY = destination->height;
        target.overClear = overClear;
        if (c) {
            target.canvasPixels = c->pixel_db.get();
            target.canvasH = c->h;
            target.canvasV = c->v;
            target.canvasWidth = c->width;
            target.canvasHeight = c->height;
        }
    } else if (!Distortion::previewTarget(preview, target)) {
        return DistortResult::nothing;
    }
    return Distortion::distortWith(preview, handles, s, target, step, selection && destination != nullptr, order);
}

uint32_t WordOver(uint32_t top, uint32_t under) {
    const uint32_t m = top >> 24;
    if (m == 0) return top;
    if (m == 255) return under;
    uint32_t blended = top;
    AlphaBlend(&blended, under);
    return blended;
}

void OverInPlace(uint32_t* words, const uint32_t* under, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i clear = _mm_set1_epi32(int(kClearUnder));
    // All ones in the lanes of the four words from `at` that stay as they
    // are: opaque ones, and clear ones over the same word.
    const auto staying = [&](int at) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at));
        const __m128i low = under ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + at)) : clear;
        const __m128i m = _mm_srli_epi32(top, 24);
        const __m128i opaque = _mm_cmpeq_epi32(m, _mm_setzero_si128());
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(m, _mm_set1_epi32(255)), _mm_cmpeq_epi32(top, low));
        return _mm_or_si128(opaque, same);
    };
    for (; x + 4 <= count; x += 4) {
        // Sixteen words at a time while all of them stay.
        while (x + 16 <= count &&
               _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(staying(x), staying(x + 4)),
                                               _mm_and_si128(staying(x + 8), staying(x + 12)))) == 0xFFFF)
            x += 16;
        if (x + 4 > count) break;
        if (_mm_movemask_epi8(staying(x)) == 0xFFFF) continue;
        for (int i = x; i < x + 4; ++i) words[i] = WordOver(words[i], under ? under[i] : kClearUnder);
    }
#endif
    for (; x < count; ++x) words[x] = WordOver(words[x], under ? under[x] : kClearUnder);
}

void AlphaBlend(uint32_t* dst, uint32_t src) {
    const float ad = 1.0f - float(*dst >> 24) / 255.0f;
    const float as = 1.0f - float(src >> 24) / 255.0f;
    const float a = ad + as * (1.0f - ad);
    uint32_t out = uint32_t((1.0f - a) * 255.0f) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float d = float((*dst >> shift) & 0xFFu) / 255.0f, v = float((src >> shift) & 0xFFu) / 255.0f;
        const uint32_t channel = a > 0 ? uint32_t((d * ad + v * as * (1.0f - ad)) * 255.0f / a) : 0u;
        out |= std::min(channel, 255u) << shift;
    }
    *dst = out;
}

} // namespace Zantiq::Orvella::Transform