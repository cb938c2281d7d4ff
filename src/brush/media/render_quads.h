// The geometry of the digital oil tool's stroke quads: one quad's leading
// edge, motion direction, extents and the span of pixels each of its rows
// painted, and the sixteen most recent quads of a stroke (newest first), so
// the rasteriser can skip pixels a recent quad already painted and a sharp
// turn can cut the history back.
#pragma once

#include "brush/media/tablet_point.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Brush {

// One painted row span: the row and its first and last (inclusive) columns.
struct Scanline {
    int32_t y = 0;
    int32_t left = 0;
    int32_t right = 0;
};

// The x of DabSelfIntersect's answer when the segments do not meet.
constexpr float kNoIntersection = -10000000.0f;

class CRenderedQuad {
public:
    CRenderedQuad() = default;
    // Note the order: `first` becomes the edge's second end.
    CRenderedQuad(const CColorMixTabletPoint& first, const CColorMixTabletPoint& second)
        : m_edgeA(second), m_edgeB(first) {}
    CRenderedQuad(const CRenderedQuad& other) { *this = other; m_direction = other.m_direction; }
    // Copies extents, rows and the edge, not the direction.
    CRenderedQuad& operator=(const CRenderedQuad& other);

    // Clears extents, rows and the edge; the direction and the row storage stay.
    void Reset();
    // Reset, then one empty row span per row from top to bottom (exclusive).
    void SetExtents(int left, int right, int top, int bottom);
    // Keeps the span of row `index`; index 0 and indexes past the rows are
    // ignored.
    void SetLineInfo(unsigned index, int y, int left, int right);
    void SetPoints(const CColorMixTabletPoint& a, const CColorMixTabletPoint& b,
                   const CColorMixTabletPoint& direction);
    // True when row (y - top) is a kept span holding x; the first row never is.
    bool IsRendered(int x, int y) const {
        const int row = y - m_top;
        if (row <= 0 || unsigned(row) >= m_lineCount) return false;
        const Scanline& s = m_lines[unsigned(row)];
        return s.y == y && s.left <= x && x <= s.right;
    }
    // Where segment p->q crosses the edge (ends included), with the other
    // fields 0; x and y are kNoIntersection when they do not meet or run
    // parallel.
    CColorMixTabletPoint DabSelfIntersect(const CColorMixTabletPoint& p,
                                          const CColorMixTabletPoint& q) const;
    bool SelfIntersect(const CColorMixTabletPoint& p, const CColorMixTabletPoint& q,
                       CColorMixTabletPoint& out) const;

    std::vector<Scanline> m_lines;
    int32_t m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    uint32_t m_lineCount = 0;
    CColorMixTabletPoint m_edgeA, m_edgeB, m_direction;
};

class CQuadArray {
public:
    static constexpr int kSize = 16;

    void Reset();
    // A copy of `quad` (with its direction) becomes the newest; the oldest of
    // a full array is dropped.
    void Push(const CRenderedQuad& quad);
    // Cuts the history at the first quad from the fifth on whose direction
    // opposes the newest's by more than about 90 degrees.
    void FilterQuads();

    const CRenderedQuad* at(int i) const { return m_quads[i].get(); }
    int count() const;

private:
    std::unique_ptr<CRenderedQuad> m_quads[kSize];
};

} // namespace Zantiq::Orvella::Brush
