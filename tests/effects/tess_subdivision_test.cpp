// The tessellation's quad-edge subdivision: the orientation tests, the
// circumcentre on acute and obtuse faces, the Delaunay property and the
// counts of faces and edges after scattered, collinear, gridded, repeated and
// on-edge sites, running out of records, and repeatable results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_subdivision.h"

namespace tess_subdivision_test {
namespace {

using namespace Zantiq::Orvella::Effects::Tessellation;

// The enclosing triangle of a 200 by 150 canvas, as the panel builds it.
constexpr TessPoint kA{340, -30};
constexpr TessPoint kB{-140, -30};
constexpr TessPoint kC{100, 375};

// A repeatable stream of sites inside the canvas, independent of the
// program's own generator.
std::vector<TessPoint> scattered_sites(int n, uint32_t state) {
    // The same n and state give the same sites on every call, so a test can call again to fetch
    // one site by index. The coordinates are hundredths, x from 0 to 199.99 and y from 0 to
    // 149.99. A seed could yield a site twice, and the tests that count insertions rely on theirs
    // not doing so.
    std::vector<TessPoint> sites;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        // The unsigned state wraps at 32 bits by design. The shift drops the low eight bits, which
        // repeat with short periods in such a generator. A remainder of 12345 becomes x = 123.45.
        double x = (state >> 8) % 20000 / 100.0;
        state = state * 1664525u + 1013904223u;
        double y = (state >> 8) % 15000 / 100.0;
        sites.push_back({x, y});
    }
    return sites;
}

// Filled through a reference by build, because ASSERT_TRUE can only stand in a function returning
// void. The count covers accepted sites only, so a test can tell a refusal from an insertion.
struct Built {
    TessSubdivision sub;
    int inserted = 0;
};

// A failed set-up returns from this helper, not from the calling test, which then sees inserted
// still at 0.
void build(Built& b, const std::vector<TessPoint>& sites) {
    ASSERT_TRUE(b.sub.init_sub_div(kA, kB, kC));
    for (TessPoint p : sites) {
        TessBounds bounds;
        if (b.sub.insert_site(p, bounds)) ++b.inserted;
    }
}

// Collects the sites by walking the edge records, since a site has no record of its own. The set
// drops the repeats that come from a site ending several edges. The three corners of the enclosing
// triangle are among the result.
std::vector<TessPoint> all_sites(TessSubdivision& sub) {
    std::set<std::pair<double, double>> seen;
    for (TessQuadEdge* q = sub.first_quad_edge(); q; q = q->next) {
        // Entries 0 and 2 are the two directions of one edge, so their origins are its two ends.
        seen.insert({q->e[0].origin.x, q->e[0].origin.y});
        seen.insert({q->e[2].origin.x, q->e[2].origin.y});
    }
    std::vector<TessPoint> out;
    for (auto [x, y] : seen)
        out.push_back({x, y});
    return out;
}

// Every face's circumcircle holds no other site (with a relative tolerance
// for cocircular sites); returns the number of faces checked.
int expect_delaunay(TessSubdivision& sub) {
    std::vector<TessPoint> sites = all_sites(sub);
    std::vector<TessShape> faces = tess_shapes(sub, kTessTriangles);
    for (const TessShape& f : faces) {
        // This relies on circum_center, which the geometry tests check separately for equal
        // distances to all three corners.
        TessPoint c = circum_center(f.corners[0], f.corners[1], f.corners[2]);
        double r = get_length(c, f.corners[0]);
        for (TessPoint s : sites) {
            // The face's own corners lie on the circle, and rounding could put them a hair inside
            // it.
            if (s == f.corners[0] || s == f.corners[1] || s == f.corners[2]) continue;
            EXPECT_GE(get_length(c, s), r * (1 - 1e-9))
                << "site " << s.x << "," << s.y << " inside the circle of face at "
                << f.corners[0].x << "," << f.corners[0].y;
        }
    }
    return static_cast<int>(faces.size());
}

// The records link up as quad-edges: rot four times and sym twice come back,
// o_prev undoes o_next, and each counter-clockwise face is a triangle.
void expect_consistent(TessSubdivision& sub) {
    for (TessQuadEdge* q = sub.first_quad_edge(); q; q = q->next) {
        // Taken by reference, because the checks below compare addresses within the record and a
        // copy would never match.
        for (TessEdge& r : q->e) {
            TessEdge* e = &r;
            EXPECT_EQ(rot(rot(rot(rot(e)))), e);
            EXPECT_EQ(sym(sym(e)), e);
            EXPECT_EQ(o_next(o_prev(e)), e);
            EXPECT_EQ(o_prev(o_next(e)), e);
        }
        // Both directions are tried, so the faces on either side of the edge are visited. Along
        // the hull one direction has the outside on its left, where the turn is clockwise, and the
        // test below skips it.
        for (int i : {0, 2}) {
            TessEdge* e = &q->e[i];
            if (count_clock_wise(org(e), dest(e), dest(l_next(e))))
                EXPECT_EQ(l_next(l_next(l_next(e))), e);
        }
    }
}

TEST(TessGeometry, OrientationAndCircleFollowTheScreenFrame) {
    // y runs downwards: (0,0) → (10,0) → (0,-10) turns counter-clockwise on
    // the screen.
    TessPoint o{0, 0}, right{10, 0}, up{0, -10}, down{0, 10};
    EXPECT_TRUE(count_clock_wise(o, right, up));
    EXPECT_FALSE(count_clock_wise(o, right, down));
    // Three points on one line make no turn, so they do not count as counter-clockwise.
    EXPECT_FALSE(count_clock_wise(o, right, TessPoint{20, 0}));
    EXPECT_GT(triang_area(o, right, up), 0);
    EXPECT_TRUE(count_clock_wise(kA, kB, kC));
    // The circle through these corners has its centre at (5,-5) and a radius of about 7.07. The
    // point (4,-4) is about 1.4 from the centre, and (20,-20) about 21.2.
    EXPECT_TRUE(in_circle(o, right, up, TessPoint{4, -4}));
    EXPECT_FALSE(in_circle(o, right, up, TessPoint{20, -20}));
}

TEST(TessGeometry, CircumCentreIsEquidistantOnAcuteRightAndObtuseFaces) {
    struct Face {
        TessPoint a, b, c;
    };
    const Face faces[] = {
        {{0, 0}, {10, 0}, {5, -8}},     // acute
        {{0, 0}, {10, 0}, {0, -10}},    // right angle at a
        {{0, 0}, {10, 0}, {5, -1}},     // obtuse at c: the centre lies beyond ab
        {{3, 7}, {-20, 40}, {60, 2.5}}, // obtuse at a
        {{100, 100}, {100.5, 100}, {100.25, 99}},
    };
    for (const Face& f : faces) {
        ASSERT_TRUE(count_clock_wise(f.a, f.b, f.c));
        TessPoint c = circum_center(f.a, f.b, f.c);
        // The allowance grows with the radius, so small and large faces are held to the same
        // relative accuracy.
        double ra = get_length(c, f.a);
        EXPECT_NEAR(get_length(c, f.b), ra, 1e-9 * ra);
        EXPECT_NEAR(get_length(c, f.c), ra, 1e-9 * ra);
    }
    // For this face the centre is (5,12) with radius 13: 5² + 12² = 169 for the ends of ab, and 12
    // + 1 = 13 for c. The face itself lies at y ≤ 0, so a positive y shows the centre outside it.
    EXPECT_GT(circum_center({0, 0}, {10, 0}, {5, -1}).y, 0);
}

TEST(TessGeometry, OnEdgeUsesTheToleranceAndTheEnds) {
    TessSubdivision sub;
    ASSERT_TRUE(sub.init_sub_div({0, 0}, {10, 0}, {5, -10}));
    // The cases below take this edge to be the side from (0,0) to (10,0).
    TessEdge* e = sub.starting_edge();
    struct Case {
        TessPoint x;
        bool on;
    };
    // A point half of EPS off the line counts as on it, one twice EPS off does not. Lying on the
    // line is not enough: (-1,0) and (11,0) are past the ends, while the end (10,0) itself belongs
    // to the edge.
    const Case cases[] = {
        {{5, 0}, true},   {{5, EPS / 2}, true}, {{5, 2 * EPS}, false}, {{0, EPS / 2}, true},
        {{-1, 0}, false}, {{11, 0}, false},     {{10, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on_edge(c.x, e), c.on) << c.x.x << "," << c.x.y;
}

TEST(TessGeometry, BoundsAreInclusiveAndOutsideIsStrict) {
    TessBounds b;
    // Fresh bounds are empty and hold no point, not even the origin.
    EXPECT_FALSE(point_in_d_bounds(b, {0, 0}));
    add_d_point_to_bounds(b, {1, 2});
    add_d_point_to_bounds(b, {4, -3});
    EXPECT_TRUE(point_in_d_bounds(b, {4, 2}));
    EXPECT_TRUE(point_in_d_bounds(b, {1, -3}));
    EXPECT_FALSE(point_in_d_bounds(b, {4.001, 0}));
    // The two points gave x from 1 to 4 and y from -3 to 2. This box shares only the corner (4,2)
    // with them, which is enough not to be outside; the next one starts at x = 4.5 and is.
    TessBounds touching{4, 2, 9, 9};
    TessBounds apart{4.5, 0, 9, 9};
    EXPECT_FALSE(d_bounds_outside_d_bounds(b, touching));
    EXPECT_TRUE(d_bounds_outside_d_bounds(b, apart));
    // Emptied bounds are inverted, with the least x far above the greatest, so no ordinary point
    // can fall between them.
    null_d_bounds(b);
    EXPECT_EQ(b.minx, 1e9);
    EXPECT_EQ(b.maxy, -1e9);
}

TEST(TessSubdivision, TheEnclosingTriangleIsOneFaceAndLocatesItsInside) {
    TessSubdivision sub;
    ASSERT_TRUE(sub.init_sub_div(kA, kB, kC));
    EXPECT_EQ(sub.quad_edge_count(), 3u);
    expect_consistent(sub);
    EXPECT_EQ(tess_shapes(sub, kTessTriangles).size(), 1u);
    // The last point is below the 150-high canvas but still inside the enclosing triangle, which
    // at y = 300 spans x from about 56 to 144.
    for (TessPoint p : {TessPoint{0, 0}, TessPoint{199, 149}, TessPoint{100, 300}}) {
        TessEdge* e = sub.locate(p);
        ASSERT_NE(e, nullptr);
        // The edge found must have the point on it or to its left, never to its right.
        EXPECT_FALSE(right_of(p, e));
    }
}

// With n sites inside a triangular hull there are 2n + 1 faces and 3n + 3
// edges, whatever the sites' arrangement.
TEST(TessSubdivision, SitesKeepTheDelaunayPropertyAndTheCounts) {
    struct Layout {
        const char* name;
        std::vector<TessPoint> sites;
    };
    std::vector<Layout> layouts;
    layouts.push_back({"scattered", scattered_sites(400, 7)});
    Layout line{"collinear", {}};
    for (int i = 0; i < 60; ++i)
        line.sites.push_back({5.0 + 3 * i, 70});
    layouts.push_back(line);
    Layout diagonal{"collinear diagonal, out of order", {}};
    // 17 and 40 share no factor, so i * 17 % 40 takes each value from 0 to 39 once, starting 0,
    // 17, 34, 11. New sites therefore often fall between earlier ones on the same line.
    for (int i = 0; i < 40; ++i)
        diagonal.sites.push_back({10.0 + (i * 17 % 40) * 4, 5.0 + (i * 17 % 40) * 3});
    layouts.push_back(diagonal);
    Layout grid{"grid (cocircular)", {}};
    // The four corners of each 15 by 12 cell lie on one circle, so either diagonal is a valid
    // choice and rounding decides the in-circle test.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            grid.sites.push_back({10.0 + 15 * x, 10.0 + 12 * y});
    layouts.push_back(grid);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        Built b;
        build(b, l.sites);
        int n = static_cast<int>(l.sites.size());
        EXPECT_EQ(b.inserted, n);
        // For the 400 scattered sites this is 1203 edges, and the face count below is 801.
        EXPECT_EQ(b.sub.quad_edge_count(), size_t(3 * n + 3));
        expect_consistent(b.sub);
        EXPECT_EQ(expect_delaunay(b.sub), 2 * n + 1);
    }
}

TEST(TessSubdivision, ARepeatedSiteIsRefusedAndChangesNothing) {
    Built b;
    build(b, scattered_sites(50, 3));
    ASSERT_EQ(b.inserted, 50);
    TessPoint s = scattered_sites(50, 3)[17];
    // Closeness within EPS counts as the same site, so the shifted copies are refused like the
    // exact one. The corners of the enclosing triangle are sites too.
    const TessPoint repeats[] = {s, {s.x + EPS / 2, s.y}, {s.x, s.y - EPS * 0.7}, kA, kC};
    for (TessPoint p : repeats) {
        TessBounds bounds;
        EXPECT_FALSE(b.sub.insert_site(p, bounds)) << p.x << "," << p.y;
        EXPECT_EQ(b.sub.quad_edge_count(), size_t(3 * 50 + 3));
        // Checked beside the edge count, so that a record taken for a refused site and not given
        // back would show.
        EXPECT_EQ(b.sub.records().records_in_use(), size_t(3 * 50 + 3));
    }
    expect_consistent(b.sub);
}

TEST(TessSubdivision, ASiteOnAnEdgeReplacesItByFourEdgesToTheQuadrilateral) {
    TessSubdivision sub;
    ASSERT_TRUE(sub.init_sub_div(kA, kB, kC));
    // The square's corners lie on one circle, so either diagonal may stand; the site added next is
    // near the middle of both.
    const TessPoint corners[] = {{40, 40}, {100, 40}, {100, 100}, {40, 100}};
    for (TessPoint p : corners) {
        TessBounds bounds;
        ASSERT_TRUE(sub.insert_site(p, bounds));
    }
    // A site on the square's diagonal, a little off its line.
    TessPoint on{70, 70 + EPS / 4};
    TessBounds bounds;
    ASSERT_TRUE(sub.insert_site(on, bounds));
    // Four sites gave 15 edges. The diagonal goes and four spokes come, so 15 - 1 + 4 = 18.
    EXPECT_EQ(sub.quad_edge_count(), size_t(3 * 5 + 3));
    std::set<std::pair<double, double>> neighbours;
    for (TessQuadEdge* q = sub.first_quad_edge(); q; q = q->next) {
        // The exact comparison also requires that the site keeps the coordinates it was given and
        // is not moved onto the line.
        if (q->e[0].origin == on) neighbours.insert({dest(&q->e[0]).x, dest(&q->e[0]).y});
        if (q->e[2].origin == on) neighbours.insert({dest(&q->e[2]).x, dest(&q->e[2]).y});
    }
    EXPECT_EQ(neighbours,
              (std::set<std::pair<double, double>>{{40, 40}, {100, 40}, {100, 100}, {40, 100}}));
    // The bounds cover the removed diagonal and the fan.
    EXPECT_LE(bounds.minx, 40);
    EXPECT_GE(bounds.maxx, 100);
    // Had the diagonal stayed, the face between it and the new site would have almost no area.
    for (const TessShape& f : tess_shapes(sub, kTessTriangles))
        EXPECT_GT(triang_area(f.corners[0], f.corners[1], f.corners[2]), 1);
    expect_consistent(sub);
    expect_delaunay(sub);
}

TEST(TessSubdivision, RunningOutOfRecordsRefusesTheSiteWithoutChangingAnything) {
    Built b;
    build(b, scattered_sites(20, 11));
    ASSERT_EQ(b.inserted, 20);
    for (int allowed : {0, 1, 3}) {
        b.sub.records().refuse_after(allowed);
        TessBounds bounds;
        EXPECT_FALSE(b.sub.insert_site({101.5, 73.25}, bounds));
        EXPECT_EQ(b.sub.quad_edge_count(), size_t(63));
        EXPECT_EQ(b.sub.records().records_in_use(), size_t(63));
        // A refusal part of the way through must also leave the links between the old edges whole.
        expect_consistent(b.sub);
    }
    // -1 lifts the limit. The same site must now go in, which shows that the refused attempts left
    // the subdivision usable.
    b.sub.records().refuse_after(-1);
    TessBounds bounds;
    EXPECT_TRUE(b.sub.insert_site({101.5, 73.25}, bounds));
    EXPECT_EQ(b.sub.quad_edge_count(), size_t(66));
    expect_delaunay(b.sub);

    TessSubdivision none;
    // The enclosing triangle needs three records, so a limit of two stops it midway. The
    // subdivision must then be empty, and locate must give null.
    none.records().refuse_after(2);
    EXPECT_FALSE(none.init_sub_div(kA, kB, kC));
    EXPECT_EQ(none.quad_edge_count(), 0u);
    EXPECT_EQ(none.locate({1, 1}), nullptr);
}

TEST(TessSubdivision, RecordsComeFromChunksAndAreReused) {
    Built b;
    build(b, scattered_sites(2000, 5));
    size_t per_chunk = TessRecordTable::kChunkBytes / sizeof(TessQuadEdge);
    size_t records = b.sub.records().records_in_use();
    EXPECT_EQ(records, size_t(3 * 2000 + 3));
    // Rounded up to whole chunks: if a chunk held 100 records, 6003 records would need 61. Any
    // chunk beyond that number would mean that records were wasted.
    EXPECT_EQ(b.sub.records().chunk_count(), (records + per_chunk - 1) / per_chunk);
}

TEST(TessSubdivision, TheSameSitesGiveTheSameQueueEveryTime) {
    std::vector<TessPoint> sites = scattered_sites(300, 99);
    Built one, two;
    build(one, sites);
    build(two, sites);
    // Needed before the walk, which stops at the end of the shorter list and would pass over a
    // difference in length.
    ASSERT_EQ(one.sub.quad_edge_count(), two.sub.quad_edge_count());
    for (TessQuadEdge *p = one.sub.first_quad_edge(), *q = two.sub.first_quad_edge(); p && q;
         p = p->next, q = q->next) {
        // The records are compared in list order, so the order in which edges were made must
        // repeat as well, not just the set of edges.
        EXPECT_EQ(p->e[0].origin, q->e[0].origin);
        EXPECT_EQ(p->e[2].origin, q->e[2].origin);
    }
}

} // namespace
} // namespace tess_subdivision_test
