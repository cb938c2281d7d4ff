// Tracing the selection mask into marquee edges: the pieces of each corner,
// merging along rows, the 128 threshold, the bounds of partly selected
// values, closing along the traced area's border, and moving the edges.
#include "channels_fixture.h"

#include "masks/marquee_edges.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using channels_test::ChannelsTest;
using Masks::marquee_edge;

constexpr int32_t P = 65536, H = 32768;

class MarqueeEdgesTest : public ChannelsTest {
protected:
    static std::vector<marquee_edge> Trace(Picture::canvas* c, Rect area, Rect* bounds = nullptr) {
        Masks::marquee_edge_list edges;
        bool ok = false;
        const Rect b = Masks::trace_marquee(c->pixel_db.get(), area, edges, &ok);
        EXPECT_TRUE(ok);
        if (bounds) *bounds = b;
        return edges.edges();
    }
    static bool Same(const Rect& a, const Rect& b) {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }
};

// One selected pixel: eight half-pixel pieces round its square, none merged.
TEST_F(MarqueeEdgesTest, ASinglePixelGivesEightHalfPixelPieces) {
    Picture::canvas* c = Document(6, 6);
    SetMask(c, Rect{2, 3, 3, 4}, 0);
    Rect bounds{};
    const std::vector<marquee_edge> edges = Trace(c, Rect{0, 0, 6, 6}, &bounds);
    const int32_t x = 3 * P, y = 2 * P;
    const std::vector<marquee_edge> want = {
        {x, y, x + H, y},         {x, y, x, y + H},                 // corner (3, 2): code 1
        {x + H, y, x + P, y},     {x + P, y, x + P, y + H},         // corner (4, 2): code 2
        {x, y + H, x, y + P},     {x, y + P, x + H, y + P},         // corner (3, 3): code 4
        {x + P, y + H, x + P, y + P}, {x + H, y + P, x + P, y + P}, // corner (4, 3): code 8
    };
    EXPECT_EQ(edges, want);
    EXPECT_TRUE(Same(bounds, Rect{2, 3, 3, 4}));
}

// Four pixels in a row: along the top one half-pixel piece, then one edge of
// three and a half pixels; along the bottom the other way round.
TEST_F(MarqueeEdgesTest, HorizontalPiecesMergeAlongARow) {
    Picture::canvas* c = Document(4, 8);
    SetMask(c, Rect{1, 2, 2, 6}, 0);
    const std::vector<marquee_edge> edges = Trace(c, Rect{0, 0, 4, 8});
    std::vector<marquee_edge> top, bottom;
    for (const marquee_edge& e : edges) {
        if (e.y0 != e.y1) continue;
        (e.y0 == P ? top : bottom).push_back(e);
    }
    EXPECT_EQ(top, (std::vector<marquee_edge>{{2 * P, P, 2 * P + H, P}, {2 * P + H, P, 6 * P, P}}));
    EXPECT_EQ(bottom, (std::vector<marquee_edge>{{2 * P, 2 * P, 5 * P + H, 2 * P}, {5 * P + H, 2 * P, 6 * P, 2 * P}}));
}

// Values below 128 are inside, 128 is outside; anything but 255 counts for
// the bounds; a diagonal pair crosses at its shared corner; a selection
// reaching the traced area's edge is closed along it.
TEST_F(MarqueeEdgesTest, ThresholdBoundsDiagonalsAndTheAreaBorder) {
    struct Case {
        const char* what;
        std::vector<std::pair<Rect, uint8_t>> mask;
        Rect area;
        size_t pieces;
        Rect bounds;
    };
    const Case cases[] = {
        {"127 is inside", {{Rect{1, 1, 2, 2}, 127}}, Rect{0, 0, 4, 4}, 8, Rect{1, 1, 2, 2}},
        {"128 is outside", {{Rect{1, 1, 2, 2}, 128}}, Rect{0, 0, 4, 4}, 0, Rect{1, 1, 2, 2}},
        {"200 bounds only", {{Rect{0, 0, 1, 1}, 200}, {Rect{3, 3, 4, 4}, 0}}, Rect{0, 0, 4, 4}, 8, Rect{0, 0, 4, 4}},
        // Two pixels meeting at a corner: the shared corner gives the
        // crossing pair T-B and L-R instead of four pieces, and its L-R
        // merges with the next corner's piece: 16 - 2 - 1.
        {"diagonal pair", {{Rect{1, 1, 2, 2}, 0}, {Rect{2, 2, 3, 3}, 0}}, Rect{0, 0, 4, 4}, 13, Rect{1, 1, 3, 3}},
        // All selected inside a smaller area: a closed 2 x 2 square along
        // its border (4 pieces on each of its rows of corners, 2 between).
        {"area border", {{Rect{0, 0, 4, 4}, 0}}, Rect{1, 1, 3, 3}, 10, Rect{1, 1, 3, 3}},
        {"nothing", {}, Rect{0, 0, 4, 4}, 0, Rect{0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Document(4, 4);
        for (const auto& [r, v] : k.mask) SetMask(c, r, v);
        Rect bounds{};
        const std::vector<marquee_edge> edges = Trace(c, k.area, &bounds);
        EXPECT_EQ(edges.size(), k.pieces) << k.what;
        EXPECT_TRUE(Same(bounds, k.bounds)) << k.what;
        // Every piece runs along pixel boundaries in half-pixel steps.
        for (const marquee_edge& e : edges) {
            EXPECT_TRUE(e.x0 == e.x1 || e.y0 == e.y1) << k.what;
            for (int32_t v : {e.x0, e.y0, e.x1, e.y1}) EXPECT_EQ(v % H, 0) << k.what;
        }
    }
}

// The document's marquee follows its mask: a selection step traces it, and
// moving the edges shifts each by whole pixels.
TEST_F(MarqueeEdgesTest, TheDocumentsEdgesFollowTheMaskAndMove) {
    Picture::canvas* c = Document(20, 30);
    SetMask(c, Rect{2, 3, 6, 9}, 0);
    Zantiq::Orvella::Selection::dirty_selection(c, nullptr);
    Masks::marquee_state* m = Masks::marquee_of(c);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->edges.edges(), Trace(c, Rect{0, 0, 20, 30}));
    EXPECT_FALSE(m->edges.empty());
    const std::vector<marquee_edge> before = m->edges.edges();
    m->bits_current = true;
    Masks::offset_mask_outline(c, 3, -2);
    EXPECT_FALSE(m->bits_current);
    ASSERT_EQ(m->edges.edges().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const marquee_edge& a = before[i];
        const marquee_edge& b = m->edges.edges()[i];
        EXPECT_EQ(b, (marquee_edge{a.x0 + 3 * P, a.y0 - 2 * P, a.x1 + 3 * P, a.y1 - 2 * P}));
    }
    // Clearing the selection outside a retrace leaves the edges stale: they
    // are traced again before they are drawn.
    ASSERT_TRUE(Zantiq::Orvella::Selection::clear_selection(c));
    Masks::ensure_marquee_traced(c);
    EXPECT_TRUE(m->edges.empty());
}

} // namespace
