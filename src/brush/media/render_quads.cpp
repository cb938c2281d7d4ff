/*
 * Keeps the recent quads of a stroke and answers where a line crosses a quad's edge. A quad is
 * sized with SetExtents, which also clears its edge, so SetPoints has to come after it. CQuadArray
 * stores its own copies, newest first and without gaps, and both count and FilterQuads rely on
 * that by stopping at the first empty slot.
 */
#include "brush/media/render_quads.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Brush {

CRenderedQuad& CRenderedQuad::operator=(const CRenderedQuad& other) {
    m_left = other.m_left;
    m_right = other.m_right;
    m_top = other.m_top;
    m_bottom = other.m_bottom;
    m_lineCount = other.m_lineCount;
    m_edgeB = other.m_edgeB;
    m_edgeA = other.m_edgeA;
    // Guards self-assignment; m_direction is left out here and added by the copy constructor.
    if (this != &other) m_lines = other.m_lines;
    return *this;
}

void CRenderedQuad::Reset() {
    m_left = m_right = m_top = m_bottom = 0;
    m_lineCount = 0;
    m_edgeA = {};
    m_edgeB = {};
    m_lines.clear();
}

void CRenderedQuad::SetExtents(int left, int right, int top, int bottom) {
    Reset();
    // The bottom is exclusive: 10 to 14 gives four rows, and a bottom at or above the top gives
    // none.
    m_lineCount = bottom > top ? uint32_t(bottom - top) : 0u;
    m_lines.assign(m_lineCount, Scanline{});
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
}

void CRenderedQuad::SetLineInfo(unsigned index, int y, int left, int right) {
    if (index > 0 && index < m_lineCount) m_lines[index] = {y, left, right};
}

void CRenderedQuad::SetPoints(const CColorMixTabletPoint& a, const CColorMixTabletPoint& b,
                              const CColorMixTabletPoint& direction) {
    m_edgeA = a;
    m_edgeB = b;
    m_direction = direction;
}

CColorMixTabletPoint CRenderedQuad::DabSelfIntersect(const CColorMixTabletPoint& p,
                                                     const CColorMixTabletPoint& q) const {
    const CColorMixTabletPoint none{kNoIntersection, kNoIntersection, 0, 0, 0};
    const CColorMixTabletPoint& A = m_edgeA;
    const CColorMixTabletPoint& B = m_edgeB;
    // Bounding boxes first; touching ends overlap.
    if (std::max(p.x, q.x) < std::min(A.x, B.x) || std::min(p.x, q.x) > std::max(A.x, B.x)) return none;
    if (std::max(p.y, q.y) < std::min(A.y, B.y) || std::min(p.y, q.y) > std::max(A.y, B.y)) return none;
    // k1 / d is the crossing's place along A to B and k2 / d its place along p to q, and both must
    // lie in 0 to 1. For p (0,0), q (4,4), A (0,4), B (4,0), d is 32 and k1 and k2 are 16, so they
    // meet halfway at (2,2).
    const float d = (p.x - q.x) * (B.y - A.y) - (p.y - q.y) * (B.x - A.x);
    const float k1 = (p.y - q.y) * (A.x - p.x) - (p.x - q.x) * (A.y - p.y);
    const float k2 = (A.y - p.y) * (B.x - A.x) - (A.x - p.x) * (B.y - A.y);
    if (d == 0.0f) return none; // parallel or collinear
    // Comparing against d by its sign tests that range before dividing.
    if (d > 0) {
        if (k1 < 0 || k1 > d || k2 < 0 || k2 > d) return none;
    } else {
        if (k1 > 0 || k1 < d || k2 > 0 || k2 < d) return none;
    }
    const float f = k1 / d;
    return {A.x + (B.x - A.x) * f, A.y + (B.y - A.y) * f, 0, 0, 0};
}

bool CRenderedQuad::SelfIntersect(const CColorMixTabletPoint& p, const CColorMixTabletPoint& q,
                                  CColorMixTabletPoint& out) const {
    out = DabSelfIntersect(p, q);
    return out.x != kNoIntersection;
}

void CQuadArray::Reset() {
    for (auto& q : m_quads) q.reset();
}

void CQuadArray::Push(const CRenderedQuad& quad) {
    // The copy is made first, so a failed allocation leaves the array as it was.
    auto copy = std::make_unique<CRenderedQuad>(quad);
    // Runs from the oldest end so that no quad is overwritten before it has moved.
    for (int i = kSize - 1; i > 0; --i) m_quads[i] = std::move(m_quads[i - 1]);
    m_quads[0] = std::move(copy);
}

void CQuadArray::FilterQuads() {
    if (!m_quads[0]) return;
    const CColorMixTabletPoint& d0 = m_quads[0]->m_direction;
    // The three quads after the newest always stay.
    for (int i = 4; i < kSize; ++i) {
        if (!m_quads[i]) return;
        const CColorMixTabletPoint& d = m_quads[i]->m_direction;
        // For unit directions the sum has length 2 when they agree, 1.414 at a right angle and 0
        // when opposed, so a right angle already cuts.
        if (std::hypot(d.x + d0.x, d.y + d0.y) < 1.42f) {
            for (int j = i; j < kSize; ++j) m_quads[j].reset();
            return;
        }
    }
}

int CQuadArray::count() const {
    int n = 0;
    while (n < kSize && m_quads[n]) ++n;
    return n;
}

} // namespace Zantiq::Orvella::Brush
