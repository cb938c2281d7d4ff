// The tessellation's shapes: triangles that cover the enclosing triangle, one
// centroid or Voronoi cell per site and none for the enclosing corners, the
// overlay's lines for each kind, and the 16.16 outlines and canvas test that
// tile making uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_subdivision.h"
#include "imaging/tile_outline.h"

namespace tess_cells_test {
namespace {

using namespace Zantiq::Orvella::Effects::Tessellation;
namespace Imaging = Zantiq::Orvella::Imaging;

// Corners of the enclosing triangle handed to init_sub_div, in counter-clockwise order on a screen
// whose y grows downwards. The base is 480 wide and the height 405, so the area is 97200.
constexpr TessPoint kA{340, -30};
constexpr TessPoint kB{-140, -30};
constexpr TessPoint kC{100, 375};

// Shoelace sum over the closed ring: the modulo joins the last corner back to the first, so
// callers pass the corners without repeating one. The absolute value makes the winding irrelevant.
// For kA, kB, kC the terms are -14400, -49500 and -130500, which gives 194400 / 2 = 97200. An
// empty list gives 0.
double polygon_area(const std::vector<TessPoint>& corners) {
    double sum = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        TessPoint p = corners[i];
        TessPoint q = corners[(i + 1) % corners.size()];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2;
}

// Whether p lies inside a polygon (the crossing rule).
bool inside_polygon(const std::vector<TessPoint>& corners, TessPoint p) {
    bool inside = false;
    // j trails i by one corner and starts at the last, so the closing side is tested too. With no
    // corners j wraps round, but the loop is not entered and nothing is read.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        TessPoint a = corners[i], b = corners[j];
        // The first comparison picks sides with one end above p and the other not, so b.y - a.y is
        // non-zero by the time it divides; horizontal sides are skipped. Each side crossed to the
        // right of p flips the answer, and an odd count means inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The sites are kept beside the subdivision in insertion order, so the tests have an independent
// list to hold its shapes against.
struct Tessellation {
    TessSubdivision sub;
    std::vector<TessPoint> sites;
};

// Fills an out parameter because ASSERT_TRUE needs a function that returns void. A failed
// assertion leaves this helper but not the test that called it.
void build_jittered_grid(Tessellation& t) {
    ASSERT_TRUE(t.sub.init_sub_div(kA, kB, kC));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The remainders shift a site by 0 to 4 across and 0 to 6 down. Columns therefore stay
            // at least 22 - 4 = 18 apart and rows at least 21 - 6 = 15, so the 48 sites are
            // distinct without lying on a regular grid. For example x = 1, y = 0 gives (44, 18).
            TessPoint p{20.0 + 22 * x + (x * 7 + y * 3) % 5, 15.0 + 21 * y + (x * 3 + y * 11) % 7};
            TessBounds bounds;
            ASSERT_TRUE(t.sub.insert_site(p, bounds));
            t.sites.push_back(p);
        }
}

TEST(TessShapes, TrianglesCoverTheEnclosingTriangleOnce) {
    Tessellation t;
    build_jittered_grid(t);
    std::vector<TessShape> faces = tess_shapes(t.sub, kTessTriangles);
    // A site inside a face replaces it by three, a gain of two, and the start is one triangle. 48
    // sites give 2 * 48 + 1 = 97 faces.
    ASSERT_EQ(faces.size(), 2 * t.sites.size() + 1);
    double area = 0;
    for (const TessShape& f : faces) {
        ASSERT_EQ(f.corners.size(), 3u);
        EXPECT_TRUE(count_clock_wise(f.corners[0], f.corners[1], f.corners[2]));
        TessPoint g = gravity_center(f.corners[0], f.corners[1], f.corners[2]);
        // Compared exactly: the colour point has to be the centroid computed from the corners in
        // this same order, since another order of additions could round differently.
        EXPECT_EQ(f.colour_point, g);
        area += polygon_area(f.corners);
    }
    // A missing face would leave the sum short of 97200 and a repeated one would push it past. The
    // tolerance covers the rounding of 97 added areas.
    EXPECT_NEAR(area, polygon_area({kA, kB, kC}), 1e-6);
}

TEST(TessShapes, EachSiteGivesOneCellAndTheCornersNone) {
    for (short kind : {kTessCentroidCells, kTessVoronoiCells}) {
        SCOPED_TRACE(kind);
        Tessellation t;
        build_jittered_grid(t);
        std::vector<TessShape> cells = tess_shapes(t.sub, kind);
        // Sites are looked up by their exact coordinates, so a cell must carry its site's position
        // unchanged as its colour point.
        std::set<std::pair<double, double>> sites;
        for (TessPoint s : t.sites)
            sites.insert({s.x, s.y});
        std::set<std::pair<double, double>> seen;
        for (const TessShape& c : cells) {
            EXPECT_TRUE(sites.count({c.colour_point.x, c.colour_point.y}))
                << "a cell around a corner";
            // insert reports false in second when the position is already there, which is how a
            // repeated cell shows up.
            EXPECT_TRUE(seen.insert({c.colour_point.x, c.colour_point.y}).second)
                << "two cells for one site";
            EXPECT_GE(c.corners.size(), 3u);
            // A Voronoi cell holds its site; a centroid cell need not, next
            // to a sliver face.
            if (kind == kTessVoronoiCells) EXPECT_TRUE(inside_polygon(c.corners, c.colour_point));
        }
        // The loop has shown that the cells sit on known sites and that no two share one, so equal
        // counts mean that no site is without a cell.
        EXPECT_EQ(cells.size(), t.sites.size());
    }
}

TEST(TessShapes, VoronoiCornersAreEquidistantFromTheirSiteAndItsNeighbours) {
    Tessellation t;
    build_jittered_grid(t);
    std::vector<TessShape> cells = tess_shapes(t.sub, kTessVoronoiCells);
    // Every Voronoi corner is at least as far from any other site as from
    // the cell's own site.
    for (const TessShape& c : cells)
        for (TessPoint v : c.corners) {
            // A Voronoi corner is equally far from its own site and the neighbours that meet
            // there, so rounding can put a neighbour slightly nearer. The margin is relative: at a
            // distance of 50 it allows 5e-8. The cell's own site is in the list too and passes
            // trivially.
            double own = get_length(v, c.colour_point);
            for (TessPoint s : t.sites)
                EXPECT_GE(get_length(v, s), own * (1 - 1e-9));
        }
}

TEST(TessShapes, AFreshTessellationHasNoCellsAndOneTriangle) {
    TessSubdivision sub;
    ASSERT_TRUE(sub.init_sub_div(kA, kB, kC));
    // The three enclosing corners are the only vertices at this point, and corners get no cell.
    // The triangle count follows the same rule as above with no sites: 2 * 0 + 1 = 1.
    EXPECT_TRUE(tess_shapes(sub, kTessCentroidCells).empty());
    EXPECT_TRUE(tess_shapes(sub, kTessVoronoiCells).empty());
    EXPECT_EQ(tess_shapes(sub, kTessTriangles).size(), 1u);
}

TEST(TessOverlay, TrianglesDrawEveryEdgeAndCellsDrawTheirClosedOutlines) {
    Tessellation t;
    build_jittered_grid(t);
    std::vector<TessSegment> edges = tess_overlay_segments(t.sub, kTessTriangles);
    // Asserted, not merely expected, because edges[0] is read next.
    ASSERT_EQ(edges.size(), t.sub.quad_edge_count());
    TessQuadEdge* q = t.sub.first_quad_edge();
    // Segments start with the subdivision's first quad edge and run from origin to destination, so
    // both order and direction are pinned here.
    EXPECT_EQ(edges[0].from, org(&q->e[0]));
    EXPECT_EQ(edges[0].to, dest(&q->e[0]));
    size_t corner_edges = 0;
    // Counts matching ends per corner, so a side of the enclosing triangle, which joins two
    // corners, adds two.
    for (const TessSegment& s : edges)
        for (TessPoint c : {kA, kB, kC})
            if (s.from == c || s.to == c) ++corner_edges;
    EXPECT_GT(corner_edges, 3u) << "the edges to the enclosing corners are drawn too";

    for (short kind : {kTessCentroidCells, kTessVoronoiCells}) {
        SCOPED_TRACE(kind);
        // Segments are stored with their direction and compared bit for bit. A cell side from a to
        // b is found only if the overlay draws it from a to b with the same computed coordinates.
        std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> drawn;
        for (const TessSegment& s : tess_overlay_segments(t.sub, kind))
            drawn.insert({{s.from.x, s.from.y}, {s.to.x, s.to.y}});
        for (const TessShape& c : tess_shapes(t.sub, kind))
            for (size_t i = 0; i < c.corners.size(); ++i) {
                TessPoint a = c.corners[i];
                TessPoint b = c.corners[(i + 1) % c.corners.size()];
                EXPECT_TRUE(drawn.count({{a.x, a.y}, {b.x, b.y}})) << "a cell side not drawn";
            }
    }
}

TEST(TessOutline, CornersBecomeAClosed1616OutlineRoundedAsTheTilesAre) {
    Imaging::TileOutlinePool pool;
    TessShape s;
    // The corners cover an exact positive value, an exact negative one and one that needs
    // rounding: 3.00001 * 65536 + 0.5 is about 196609.16, which becomes 196609.
    s.corners = {{1.25, 2.5}, {-1.25, 3.00001}, {0, -0.5}};
    Imaging::TileOutlinePtr o = tess_shape_outline(pool, s);
    ASSERT_TRUE(o);
    // count leaves out the repeated closing point, while points includes it, hence 3 and 4.
    ASSERT_EQ(o->count, 3);
    ASSERT_EQ(o->points.size(), 4u);
    EXPECT_EQ(o->points[0], (Imaging::TilePoint{81920, 163840}));
    // int(v·65536 + 0.5) truncates toward zero: -81920 + 0.5 gives -81919.
    EXPECT_EQ(o->points[1], (Imaging::TilePoint{-81919, 196609}));
    EXPECT_EQ(o->points[2], (Imaging::TilePoint{0, -32767}));
    EXPECT_EQ(o->points[3], o->points[0]);
    EXPECT_EQ(tess_fixed(0.49999 / 65536), 0);

    // No corners, too few corners, a coordinate out of range and one that is not a number. 20000
    // would still fit a signed 16.16 value, which reaches just under 32768, so the accepted range
    // is narrower than the format.
    const std::vector<std::vector<TessPoint>> refused = {
        {},
        {{0, 0}, {1, 1}},
        {{0, 0}, {20000, 0}, {0, 5}},
        {{0, 0}, {std::nan(""), 0}, {0, 5}},
    };
    for (const auto& corners : refused) {
        TessShape r;
        r.corners = corners;
        EXPECT_FALSE(tess_shape_outline(pool, r)) << corners.size();
    }
    // The same shape gave an outline above, so the empty result here comes from the refused
    // allocation.
    pool.refuse_after(0);
    EXPECT_FALSE(tess_shape_outline(pool, s));
}

TEST(TessOutline, BoundsMeetTheCanvasByTheTilesRule) {
    // Box edges are in 16.16 and the canvas size in whole pixels. The rule is half-open: a left
    // edge at 99 meets a canvas 100 wide and one at 100 does not, while a right edge at 0 misses
    // and one at 1/65536 of a pixel meets.
    struct Case {
        int32_t left, top, right, bottom;
        bool meets;
    };
    // A 100 by 50 canvas.
    const Case cases[] = {
        {0, 0, 65536, 65536, true},
        {99 << 16, 49 << 16, 120 << 16, 60 << 16, true},
        {100 << 16, 0, 120 << 16, 60 << 16, false},
        {0, 50 << 16, 10 << 16, 60 << 16, false},
        {-(10 << 16), -(10 << 16), 1, 1, true},
        {-(10 << 16), 0, 0, 10 << 16, false},
        {0, -(10 << 16), 10 << 16, 0, false},
    };
    for (const Case& c : cases) {
        // Only the four box fields are filled in, so the answer has to come from them and not from
        // the outline's points.
        Imaging::TileOutline o;
        o.left = c.left;
        o.top = c.top;
        o.right = c.right;
        o.bottom = c.bottom;
        EXPECT_EQ(tess_bounds_meet_canvas(o, 100, 50), c.meets) << c.left << "," << c.top;
    }
}

// Area in square pixels. Reading count points skips the repeated closing one, and dividing by
// 65536.0 keeps the fractions.
double outline_area(const Imaging::TileOutline& o) {
    std::vector<TessPoint> corners;
    for (int i = 0; i < o.count; ++i)
        corners.push_back({o.points[size_t(i)].x / 65536.0, o.points[size_t(i)].y / 65536.0});
    return polygon_area(corners);
}

TEST(TessTiles, ATileIsInsetByHalfTheGroutAndItsGroutWidenedByAllOfIt) {
    // A right triangle with legs of 40 pixels, counter-clockwise on screen.
    TessShape s;
    s.corners = {{10, 50}, {50, 50}, {10, 10}};
    ASSERT_TRUE(count_clock_wise(s.corners[0], s.corners[1], s.corners[2]));
    Imaging::TileOutlinePool pool;
    TessTileGeometry g;
    // The grout is 2 pixels in 16.16 and the canvas 100 by 100 pixels, so the tile loses 1 pixel
    // on each side.
    ASSERT_EQ(tess_tile_geometry(pool, s, 2 << 16, 100, 100, g), TessTileOutcome::kKept);
    ASSERT_TRUE(g.outline);
    ASSERT_TRUE(g.grout_outline);
    // Neither moving the sides in nor moving them out may turn the outline round; both keep the
    // direction of the shape.
    EXPECT_EQ(Imaging::tile_boundary_direction(*g.outline), 1);
    EXPECT_EQ(Imaging::tile_boundary_direction(*g.grout_outline), 1);
    // Inset by one pixel: the legs' lines move in by 1, so the outline's box
    // starts at 11 and its area shrinks.
    EXPECT_NEAR(g.outline->left / 65536.0, 11, 0.01);
    EXPECT_NEAR(g.outline->bottom / 65536.0, 49, 0.01);
    double whole = polygon_area(s.corners);
    // An inset triangle is similar to the shape, scaled about the incentre
    // by (r - 1) / r with r the inradius.
    double r = (40 + 40 - std::sqrt(2.0) * 40) / 2;
    // r is about 11.716, so the scale is about 0.9146 and the expected area 800 * 0.8366, about
    // 669.3. The half pixel of slack takes up the rounding of the corners to 16.16.
    EXPECT_NEAR(outline_area(*g.outline), whole * ((r - 1) / r) * ((r - 1) / r), 0.5);
    // The grout outline lies a grout width outside the tile, past the shape.
    EXPECT_NEAR(g.grout_outline->left / 65536.0, 9, 0.01);
    EXPECT_GT(outline_area(*g.grout_outline), whole);
    // The hypotenuse is the line y = x, so (20, 40) lies well inside the tile, clear of its moved
    // sides.
    EXPECT_TRUE(Imaging::pt_in_tile_boundary({20 << 16, 40 << 16}, *g.outline));
}

TEST(TessTiles, ShapesOffTheCanvasTooSmallOrTooFarAreDroppedAndMemoryFailuresSaid) {
    Imaging::TileOutlinePool pool;
    struct Case {
        const char* name;
        std::vector<TessPoint> corners;
        TessTileOutcome outcome;
    };
    // Half the grout is 1 pixel. The 0.5 pixel triangle has an inradius of about 0.15, so its
    // inset vanishes. The corner at x = 900 shows that a tile may reach far past the canvas as
    // long as its box meets it.
    const Case cases[] = {
        {"inside", {{10, 50}, {50, 50}, {10, 10}}, TessTileOutcome::kKept},
        {"reaching a far corner", {{10, 50}, {900, 50}, {10, 10}}, TessTileOutcome::kKept},
        {"right of the canvas", {{110, 50}, {150, 50}, {110, 10}}, TessTileOutcome::kDropped},
        {"above the canvas", {{10, -10}, {50, -10}, {10, -50}}, TessTileOutcome::kDropped},
        {"smaller than the grout", {{10, 10.5}, {10.5, 10.5}, {10, 10}}, TessTileOutcome::kDropped},
        {"beyond the usable range", {{10, 50}, {17000, 50}, {10, 10}}, TessTileOutcome::kDropped},
        {"beyond 16.16", {{10, 50}, {40000, 50}, {10, 10}}, TessTileOutcome::kDropped},
    };
    for (const Case& c : cases) {
        TessShape s;
        s.corners = c.corners;
        TessTileGeometry g;
        EXPECT_EQ(tess_tile_geometry(pool, s, 2 << 16, 100, 100, g), c.outcome) << c.name;
        // The outline is filled in exactly when the tile is kept, so callers can rely on either
        // sign.
        EXPECT_EQ(bool(g.outline), c.outcome == TessTileOutcome::kKept) << c.name;
    }
    TessShape s;
    // This is the shape kept in the first case, so the outcomes below are due to the refused
    // allocations alone.
    s.corners = cases[0].corners;
    // The shape's outline, its inset, the copy and the grout outline are
    // allocated in turn; an inset that cannot be had drops the tile as an
    // inset that vanishes does.
    const TessTileOutcome when_refused[] = {TessTileOutcome::kNoMemory, TessTileOutcome::kDropped,
                                            TessTileOutcome::kNoMemory, TessTileOutcome::kNoMemory};
    // allowed is how many allocations succeed before one is refused. With 1 the shape's outline is
    // made and its inset refused, which gives kDropped; the other values give kNoMemory.
    for (int allowed = 0; allowed < 4; ++allowed) {
        pool.refuse_after(allowed);
        // Fresh for each round, so an outline left from an earlier one cannot hide a failure.
        TessTileGeometry g;
        EXPECT_EQ(tess_tile_geometry(pool, s, 2 << 16, 100, 100, g), when_refused[allowed])
            << allowed;
        // Holds even when the refusal comes after the inset was made: a tile is handed over
        // complete or not at all.
        EXPECT_FALSE(g.outline);
    }
}

} // namespace
} // namespace tess_cells_test
