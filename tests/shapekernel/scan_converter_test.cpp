// The scan converter: exact-area coverage of squares, triangles and stars
// under both fill rules, rows and spans as handed out, clipping to the area,
// and renders that must fail rather than draw a wrong picture (lost edges,
// bad coordinates, a render started from inside a scan procedure).
#include "scan_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;
namespace Utility = Zantiq::Orvella::Utility;

using namespace scan_tests;

namespace {

std::unique_ptr<ShapeKernel::CScanConverterBase> NewConverter() {
    return std::unique_ptr<ShapeKernel::CScanConverterBase>(ShapeKernel::CScanConverter::Create());
}

const std::vector<Pt> kSquare = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};

std::vector<RenderedRow> RenderRows(ShapeKernel::CScanConverterBase& sc,
                                    const std::vector<std::vector<Pt>>& polys, bool nonzero,
                                    int w = 40, int h = 40) {
    std::vector<RenderedRow> rows;
    sc.StartRender(nonzero, w, h);
    for (const auto& p : polys) AddPolygon(sc, p);
    sc.Render(&rows, CollectRow);
    return rows;
}

TEST(ScanConverter, ClockwiseSquareCoversItsPixelsAndItsBottomRowCancels) {
    auto sc = NewConverter();
    const auto rows = RenderRows(*sc, {kSquare}, true);
    ASSERT_EQ(rows.size(), 11u);
    for (int r = 0; r <= 10; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].row, 10 + r);
        EXPECT_EQ(rows[r].x, 10);
        ASSERT_EQ(rows[r].coverage.size(), 10u);
        for (int v : rows[r].coverage) EXPECT_EQ(v, r < 10 ? 0x10000 : 0);
    }
}

TEST(ScanConverter, HalfPixelShiftHalvesTheSideColumns) {
    auto sc = NewConverter();
    std::vector<Pt> shifted = kSquare;
    for (Pt& p : shifted) p.x += 0.5;
    const CoverageGrid g = RenderPolygons(*sc, {shifted}, true, 40, 40);
    for (int y = 10; y < 20; ++y) {
        EXPECT_EQ(g.at(10, y), 0x8000);
        EXPECT_EQ(g.at(20, y), 0x8000);
        for (int x = 11; x < 20; ++x) EXPECT_EQ(g.at(x, y), 0x10000);
    }
}

TEST(ScanConverter, SquareGivenTheOtherWayIsMisCoveredAlongItsHorizontalEdges) {
    auto sc = NewConverter();
    std::vector<Pt> reversed(kSquare.rbegin(), kSquare.rend());
    const CoverageGrid g = RenderPolygons(*sc, {reversed}, true, 40, 40);
    for (int x = 10; x < 20; ++x) {
        EXPECT_EQ(g.at(x, 10), -0x10000);
        EXPECT_EQ(g.at(x, 15), 0x10000);
        EXPECT_EQ(g.at(x, 20), 0x20000);
    }
}

TEST(ScanConverter, OverlappingSquaresUnderEachRule) {
    const std::vector<Pt> second = {{15, 10}, {25, 10}, {25, 20}, {15, 20}};
    struct Case {
        bool nonzero;
        int overlap; // columns 15..19 inside rows 11..19
    } cases[] = {{true, 0x10000}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nonzero);
        auto sc = NewConverter();
        const CoverageGrid g = RenderPolygons(*sc, {kSquare, second}, c.nonzero, 40, 40);
        for (int x = 10; x < 25; ++x) {
            const bool both = x >= 15 && x < 20;
            EXPECT_EQ(g.at(x, 14), both ? c.overlap : 0x10000) << x;
            // The common top row adds both top edges.
            EXPECT_EQ(g.at(x, 10), both ? 0x20000 : 0x10000) << x;
        }
    }
}

// Upright bars over rows 2-7, on a grid of 1/64 pixel: their sides add no
// area terms, so a row below the top one (where the top sides add up) has
// exactly the share of each column where the winding of the bars (a
// reversed bar counts -1) passes the rule.
struct Bar {
    double left, right;
    bool reversed;
};
std::vector<Pt> BarPolygon(const Bar& b) {
    std::vector<Pt> p = {{b.left, 2}, {b.right, 2}, {b.right, 8}, {b.left, 8}};
    if (b.reversed) std::reverse(p.begin(), p.end());
    return p;
}
int BarCoverage(const std::vector<Bar>& bars, bool nonzero, int column) {
    int inside = 0; // of 128 samples, each in the middle of a 1/128 step
    for (int k = 0; k < 128; ++k) {
        const double x = column + (k + 0.5) / 128.0;
        int w = 0;
        for (const Bar& b : bars)
            if (x > b.left && x < b.right) w += b.reversed ? -1 : 1;
        inside += (nonzero ? w != 0 : (w & 1) != 0) ? 1 : 0;
    }
    return inside * 512;
}

TEST(ScanConverter, RowsCrossedManyTimesCoverWhatTheWindingGives) {
    std::vector<Bar> comb; // twelve bars, some overlapping, some reversed, the first beyond the left side
    for (int k = 0; k < 12; ++k)
        comb.push_back({-3.5 + k * 5.25 + (k % 3) / 64.0, -3.5 + k * 5.25 + 3.0 + (k % 4) * 1.5, k % 5 == 2});
    struct Case {
        const char* name;
        std::vector<Bar> bars;
    } cases[] = {
        {"one bar", {{3.25, 9.5, false}}},
        {"two bars the same way apart", {{1.5, 4.75, false}, {6.125, 9.0, false}}},
        {"overlapping the same way", {{1.5, 7.75, false}, {4.125, 12.0, false}, {10.0, 14.5, false}}},
        {"a reversed bar inside another", {{1.5, 14.75, false}, {4.125, 9.0, true}}},
        {"sides at the same x", {{2.0, 6.5, false}, {6.5, 9.25, false}, {9.25, 13.0, true}, {4.0, 9.25, false}}},
        {"partly beyond both sides", {{-5.0, 2.5, false}, {12.0, 70.0, false}, {-2.0, 1.0, true}}},
        {"twelve bars", comb},
    };
    for (const Case& c : cases) {
        for (const bool nonzero : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (nonzero ? ", nonzero" : ", even-odd"));
            std::vector<std::vector<Pt>> polys;
            for (const Bar& b : c.bars) polys.push_back(BarPolygon(b));
            auto sc = NewConverter();
            const CoverageGrid g = RenderPolygons(*sc, polys, nonzero, 64, 10);
            for (int y = 3; y < 8; ++y)
                for (int x = 0; x < 64; ++x) ASSERT_EQ(g.at(x, y), BarCoverage(c.bars, nonzero, x)) << x << ", " << y;
        }
    }
}

TEST(ScanConverter, SubPixelShapesHaveTheirExactArea) {
    // Pixel (0, 0) of each shape, in 1/65536 of a pixel.
    struct Case {
        const char* name;
        std::vector<Pt> poly;
        int coverage;
    } cases[] = {
        {"half pixel triangle", {{0, 0}, {1, 0}, {1, 1}}, 0x8000},
        {"quarter pixel square", {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, 0x4000},
        {"left half", {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}, 0x8000},
        {"top half", {{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}}, 0x8000},
        {"eighth triangle", {{0, 0}, {0.5, 0}, {0.5, 0.5}}, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sc = NewConverter();
        const CoverageGrid g = RenderPolygons(*sc, {c.poly}, true, 4, 4);
        EXPECT_EQ(g.at(0, 0), c.coverage);
        EXPECT_EQ(g.at(1, 0), 0);
        EXPECT_EQ(g.at(0, 1), 0);
    }
}

TEST(ScanConverter, SlopedEdgesAcrossColumnsFollowTheColumnWalk) {
    // Row 0 of ramps one pixel high and four wide: the first partial column,
    // the running value of the whole columns and the row's bottom forms of
    // the walk give the exact areas 7/8, 5/8, 3/8 and 1/8 (or the mirror).
    struct Case {
        const char* name;
        std::vector<Pt> poly;
        bool nonzero;
        int row0[5];
    } cases[] = {
        {"falling to the left", {{0, 0}, {4, 0}, {0, 1}}, true, {57344, 40960, 24576, 8192, 0}},
        {"rising to the right", {{0, 0}, {4, 0}, {4, 1}}, true, {8192, 24576, 40960, 57344, 0}},
        {"falling, even-odd", {{0, 0}, {4, 0}, {0, 1}}, false, {57344, 40960, 24576, 8192, 0}},
        {"two rows high", {{0, 0}, {4, 0}, {0, 2}}, true, {65536, 65536, 49152, 16384, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sc = NewConverter();
        const CoverageGrid g = RenderPolygons(*sc, {c.poly}, c.nonzero, 5, 3);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(g.at(x, 0), c.row0[x]) << x;
    }
}

// Every pixel of a polygon within a few 1/65536 of the exact area inside it.
void ExpectExactAreas(const std::vector<Pt>& poly, bool nonzero, int w, int h, int tolerance) {
    auto sc = NewConverter();
    const CoverageGrid g = RenderPolygons(*sc, {Clockwise(poly)}, nonzero, w, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int want = int(std::lround(PixelArea(poly, x, y) * 65536.0));
            worst = std::max(worst, std::abs(g.at(x, y) - want));
            ASSERT_NEAR(g.at(x, y), want, tolerance) << "pixel " << x << ", " << y;
        }
    ::testing::Test::RecordProperty("worst", worst);
}

TEST(ScanConverter, PolygonsMatchTheirExactPixelAreas) {
    struct Case {
        const char* name;
        std::vector<Pt> poly;
    } cases[] = {
        {"triangle", {{1.3, 2.7}, {17.9, 5.1}, {6.2, 19.4}}},
        {"thin sliver", {{0.5, 1.25}, {19.5, 1.5}, {19.5, 1.75}}},
        {"vertex on row lines", {{10, 2}, {18, 10}, {10, 18}, {2, 10}}},
        {"steep", {{5.01, 0.3}, {5.2, 19.7}, {4.9, 19.9}}},
        {"wide flat", {{0.1, 9.9}, {19.9, 10.05}, {0.2, 10.3}}},
        {"pentagon", {{10, 0.5}, {19.5, 7.4}, {15.9, 18.6}, {4.1, 18.6}, {0.5, 7.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectExactAreas(c.poly, true, 20, 20, 24);
        ExpectExactAreas(c.poly, false, 20, 20, 24);
    }
}

TEST(ScanConverter, NearlyHorizontalEdgesAcrossARowLineStayExact) {
    // Edges whose x advance per row does not fit in 17.15: they cross row
    // line 10 within 1/32768 of a pixel.
    const double e = 1.0 / 32768;
    const std::vector<Pt> cases[] = {
        {{0, 10 - e}, {300, 10 + e}, {0, 14}},
        {{0, 10 + e}, {300, 10 - e}, {300, 4}},
    };
    // The long shallow sides walk 50 columns a row on a rounded slope, which
    // the tolerance allows for; a wrapped slope would be off by whole pixels.
    for (const auto& poly : cases) ExpectExactAreas(poly, true, 310, 20, 128);
}

TEST(ScanConverter, GeometryOutsideTheColumnsLeavesTheInteriorExact) {
    auto sc = NewConverter();
    const std::vector<Pt> wide = {{-5.5, 2}, {30.5, 2}, {30.5, 6}, {-5.5, 6}};
    const CoverageGrid g = RenderPolygons(*sc, {wide}, true, 20, 10);
    for (int y = 2; y < 6; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(g.at(x, y), 0x10000);
    // A shape wholly left of the area writes nothing.
    const CoverageGrid left = RenderPolygons(*sc, {{{-9, 2}, {-3, 2}, {-3, 6}, {-9, 6}}}, true, 20, 10);
    for (int v : left.values) EXPECT_EQ(v, 0);
}

// A band of rows drawn alone (the polygon moved up by the band's top row)
// shows the coverage those rows have in a render of the whole: sloped edges
// that start above the band are stepped to it as the whole render steps them.
TEST(ScanConverter, ABandDrawnAloneEqualsThatBandOfTheWhole) {
    auto sc = NewConverter();
    const std::vector<Pt> sloped = {{3.3, 1.7}, {37.9, 4.1}, {29.45, 38.6}, {1.05, 31.2}};
    const CoverageGrid whole = RenderPolygons(*sc, {sloped}, true, 40, 40);
    for (int top : {1, 5, 13, 22}) {
        std::vector<Pt> moved = sloped;
        for (Pt& p : moved) p.y -= top;
        const CoverageGrid band = RenderPolygons(*sc, {moved}, true, 40, 40 - top);
        for (int y = 0; y < 40 - top; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(band.at(x, y), whole.at(x, y + top)) << "band from row " << top << ", pixel " << x << ", " << y;
    }
}

TEST(ScanConverter, EdgesAboveOrBelowTheAreaAreNotStoredAndTheRenderGoesOn) {
    auto sc = NewConverter();
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_FALSE(sc->AddEdge(Fix(0), Fix(-5), Fix(10), Fix(-1)));
    EXPECT_FALSE(sc->AddEdge(Fix(0), Fix(45), Fix(10), Fix(41)));
    EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kOk);
    AddPolygon(*sc, kSquare);
    std::vector<RenderedRow> rows;
    EXPECT_TRUE(sc->Render(&rows, CollectRow));
    EXPECT_EQ(rows.size(), 11u);
}

TEST(ScanConverter, ASingleEdgeOrAHorizontalOneCoversNoRowsOfItsOwn) {
    auto sc = NewConverter();
    std::vector<RenderedRow> rows;
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    ASSERT_TRUE(sc->AddEdge(Fix(1), Fix(1), Fix(5), Fix(9)));
    EXPECT_FALSE(sc->Render(&rows, CollectRow));
    EXPECT_TRUE(rows.empty());
    // A horizontal edge adds area to its own row only.
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    ASSERT_TRUE(sc->AddEdge(Fix(2), Fix(3), Fix(6), Fix(3)));
    ASSERT_TRUE(sc->AddEdge(Fix(2), Fix(8), Fix(6), Fix(8)));
    EXPECT_TRUE(sc->Render(&rows, CollectRow));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row, 3);
    EXPECT_EQ(rows[1].row, 8);
}

TEST(ScanConverter, ALargerAreaAfterARenderStartsClean) {
    auto sc = NewConverter();
    RenderRows(*sc, {kSquare}, true, 30, 30);
    const auto rows = RenderRows(*sc, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, true, 200, 30);
    CoverageGrid g(200, 30);
    g.take(rows);
    long total = 0;
    for (int v : g.values) total += v;
    EXPECT_EQ(total, 4L * 0x10000);
}

TEST(ScanConverter, AnAbandonedRenderLeavesNoEdgeBehind) {
    auto sc = NewConverter();
    const CoverageGrid fresh = RenderPolygons(*NewConverter(), {kSquare}, true, 40, 40);
    // Edges added and never rendered, then a render stopped after its first row.
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    AddPolygon(*sc, {{2, 25}, {30, 25}, {30, 35}, {2, 35}});
    auto* converter = static_cast<ShapeKernel::CScanConverter*>(sc.get());
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    AddPolygon(*sc, {{2, 5}, {30, 5}, {30, 35}, {2, 35}});
    int16_t x0, x1;
    int* coverage;
    ASSERT_TRUE(converter->GetScan(x0, x1, coverage));
    const CoverageGrid after = RenderPolygons(*sc, {kSquare}, true, 40, 40);
    EXPECT_EQ(after.values, fresh.values);
}

TEST(ScanConverter, SameInputGivesTheSamePixelsEveryTime) {
    auto sc = NewConverter();
    std::vector<Pt> star;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * M_PI / 40, r = (i % 2) ? 30 : 95;
        star.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
    }
    const CoverageGrid first = RenderPolygons(*sc, {Clockwise(star)}, true, 200, 200);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(RenderPolygons(*NewConverter(), {Clockwise(star)}, true, 200, 200).values, first.values);
    EXPECT_EQ(RenderPolygons(*sc, {Clockwise(star)}, true, 200, 200).values, first.values);
}

TEST(ScanConverter, AnEdgeThatCannotBeStoredFailsTheRender) {
    auto sc = NewConverter();
    static_cast<ShapeKernel::CScanConverter*>(sc.get())->SetStorageLimit(
        3 * (sizeof(ShapeKernel::CScanConverter::_ssegment) + 4));
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_TRUE(sc->AddEdge(Fix(10), Fix(10), Fix(20), Fix(10)));
    EXPECT_TRUE(sc->AddEdge(Fix(20), Fix(10), Fix(20), Fix(20)));
    EXPECT_TRUE(sc->AddEdge(Fix(20), Fix(20), Fix(10), Fix(20)));
    // Refused for memory, not for lying outside: the two are told apart.
    EXPECT_FALSE(sc->AddEdge(Fix(10), Fix(20), Fix(10), Fix(10)));
    EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kOutOfMemory);
    std::vector<RenderedRow> rows;
    EXPECT_FALSE(sc->Render(&rows, CollectRow));
    EXPECT_TRUE(rows.empty());
    // The next render starts afresh.
    static_cast<ShapeKernel::CScanConverter*>(sc.get())->SetStorageLimit(0);
    EXPECT_EQ(RenderRows(*sc, {kSquare}, true).size(), 11u);
    EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kOk);
}

TEST(ScanConverter, CoordinatesThatAreNotFiniteNumbersFailTheRender) {
    const float bad[] = {NAN, INFINITY, -INFINITY, 1e9f};
    for (float b : bad) {
        SCOPED_TRACE(b);
        auto sc = NewConverter();
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        EXPECT_TRUE(sc->AddEdge(10.0f, 10.0f, 20.0f, 10.0f));
        EXPECT_TRUE(sc->AddEdge(20.0f, 10.0f, 20.0f, 20.0f));
        EXPECT_FALSE(sc->AddEdge(20.0f, 20.0f, b, 20.0f));
        EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kInvalidEdge);
        std::vector<RenderedRow> rows;
        EXPECT_FALSE(sc->Render(&rows, CollectRow));
        EXPECT_TRUE(rows.empty());
    }
}

TEST(ScanConverter, FloatEdgesRoundToTheNearestSixtyFourThousandth) {
    auto a = NewConverter(), b = NewConverter();
    std::vector<RenderedRow> ra, rb;
    a->StartRender(true, 10, 10);
    b->StartRender(true, 10, 10);
    const float pts[][2] = {{1.3f, 1.1f}, {7.7f, 2.2f}, {4.4f, 8.9f}};
    for (int i = 0; i < 3; ++i) {
        const float* p = pts[i];
        const float* q = pts[(i + 1) % 3];
        a->AddEdge(p[0], p[1], q[0], q[1]);
        b->AddEdge(int(std::nearbyint(double(p[0]) * 65536)), int(std::nearbyint(double(p[1]) * 65536)),
                   int(std::nearbyint(double(q[0]) * 65536)), int(std::nearbyint(double(q[1]) * 65536)));
    }
    a->Render(&ra, CollectRow);
    b->Render(&rb, CollectRow);
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t i = 0; i < ra.size(); ++i) EXPECT_EQ(ra[i].coverage, rb[i].coverage);
}

struct Reenter {
    ShapeKernel::CScanConverterBase* sc;
    bool started = true;
    int rows = 0;
};

TEST(ScanConverter, ARenderStartedFromInsideAScanProcedureIsRefused) {
    auto sc = NewConverter();
    Reenter r{sc.get()};
    sc->StartRender(true, 40, 40);
    AddPolygon(*sc, kSquare);
    const bool ok = sc->Render(&r, [](void* c, int, int, int, int*) {
        auto* re = static_cast<Reenter*>(c);
        ++re->rows;
        re->started = re->sc->StartRender(true, 10, 10);
    });
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kReentered);
    // The converter is usable again afterwards.
    EXPECT_EQ(RenderRows(*sc, {kSquare}, true).size(), 11u);
}

TEST(ScanConverter, EdgesAnywhereInTheFixedRangeRenderWithoutFault) {
    // Coordinates from the whole 16.16 range, extremes included, in every
    // combination a small generator picks: nothing overflows (the sanitizers
    // watch) and every render completes.
    const int extremes[] = {INT_MIN, INT_MIN + 1, -0x7FFF0000, -0x10000, -1, 0, 1, 0x8000, 0x10000,
                            50 * 0x10000, 0x7FFF0000, INT_MAX - 1, INT_MAX};
    uint32_t seed = 79;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto sc = NewConverter();
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(sc->StartRender(round % 2 == 0, 64, 64));
        for (int e = 0; e < 60; ++e) {
            int c[4];
            for (int& v : c) v = next() % 3 == 0 ? extremes[next() % 13] : int(next() % (80 << 16)) - (8 << 16);
            sc->AddEdge(c[0], c[1], c[2], c[3]);
        }
        std::vector<RenderedRow> rows;
        sc->Render(&rows, CollectRow);
        EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kOk);
    }
}

TEST(ScanConverter, EachThreadHasItsOwnConverter) {
    ShapeKernel::CScanConverterBase* mine = ShapeKernel::the_scan_converter();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ShapeKernel::the_scan_converter(), mine);
    ShapeKernel::CScanConverterBase* other = nullptr;
    std::thread t([&] { other = ShapeKernel::the_scan_converter(); });
    t.join();
    EXPECT_NE(other, mine);
}

TEST(ScanConverter, AreasBeyondSixteenBitsAreRefused) {
    auto sc = NewConverter();
    EXPECT_FALSE(sc->StartRender(true, 40000, 10));
    EXPECT_FALSE(sc->StartRender(true, 10, -1));
    EXPECT_TRUE(sc->StartRender(true, 32767, 10));
}

// ---- renders remembered by their edges ----

const std::vector<Pt> kReversed = {{10.5, 10.5}, {10.5, 20.5}, {20.5, 20.5}, {20.5, 10.5}};

bool SameRows(const std::vector<RenderedRow>& a, const std::vector<RenderedRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].row != b[i].row || a[i].x != b[i].x || a[i].coverage != b[i].coverage) return false;
    return true;
}

ShapeKernel::CScanConverter& Converter(std::unique_ptr<ShapeKernel::CScanConverterBase>& sc) {
    return *static_cast<ShapeKernel::CScanConverter*>(sc.get());
}

std::unique_ptr<ShapeKernel::CScanConverterBase> ForgetfulConverter() {
    auto sc = NewConverter();
    Converter(sc).SetCoverageMemory(0);
    return sc;
}

std::vector<Pt> Star(double cx, double cy, double inner, double outer, int points) {
    std::vector<Pt> star;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = i * M_PI / points, r = (i % 2) ? inner : outer;
        star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return star;
}

TEST(ScanConverter, ARenderGivenTheSameEdgesAgainHandsOutTheSameRowsFromMemory) {
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> polys;
        bool nonzero;
        int w, h;
    };
    const std::vector<Case> cases = {
        {"square", {kSquare}, true, 40, 40},
        {"sub-pixel triangle", {{{3.2, 3.7}, {5.9, 4.1}, {4.4, 6.3}}}, true, 10, 10},
        {"star, nonzero", {Clockwise(Star(30, 30, 9, 27, 7))}, true, 60, 60},
        {"star, even-odd", {Star(30, 30, 9, 27, 7)}, false, 60, 60},
        {"overlapping squares, even-odd", {kSquare, {{15, 15}, {25, 15}, {25, 25}, {15, 25}}}, false, 40, 40},
        {"clipped at the area's sides", {{{-5.5, 2.25}, {30.5, 4.75}, {12.0, 20.5}}}, true, 16, 12},
        // Mis-covered far beyond full along their horizontal edges, so the
        // rows are kept as they are rather than in 16 bits.
        {"three squares given the other way", {kReversed, kReversed, kReversed}, true, 40, 40},
        // Its edges cancel on every row: the render kept holds no rows.
        {"a sliver of no width", {{{10, 10}, {10, 20}}}, true, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RenderedRow> walked;
        auto fresh = ForgetfulConverter();
        fresh->StartRender(c.nonzero, c.w, c.h);
        for (const auto& p : c.polys) AddPolygon(*fresh, p);
        ASSERT_TRUE(fresh->Render(&walked, CollectRow));
        if (std::string(c.name) == "three squares given the other way") {
            int most = 0;
            for (const auto& r : walked)
                for (int v : r.coverage) most = std::max(most, std::abs(v));
            EXPECT_GT(most, 0x18000);
        }

        // A render met once is only noted, met again it is kept, and the
        // third comes from memory.
        auto sc = NewConverter();
        std::vector<RenderedRow> first, second, third;
        for (auto* rows : {&first, &second, &third}) {
            sc->StartRender(c.nonzero, c.w, c.h);
            for (const auto& p : c.polys) AddPolygon(*sc, p);
            EXPECT_TRUE(sc->Render(rows, CollectRow));
            EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kOk);
            EXPECT_EQ(Converter(sc).RememberedRenders(), rows == &third ? 1u : 0u);
        }
        EXPECT_TRUE(SameRows(first, walked));
        EXPECT_TRUE(SameRows(second, walked));
        EXPECT_TRUE(SameRows(third, walked));
        // The row a caller last saw is the same either way.
        EXPECT_EQ(Converter(sc).LastRow(), Converter(fresh).LastRow());
    }
}

TEST(ScanConverter, OnlyTheSameEdgesFillRuleAndAreaAreTakenFromMemory) {
    auto sc = NewConverter();
    const std::vector<Pt> star = Star(20, 20, 6, 18, 5);
    for (int k = 0; k < 2; ++k) RenderRows(*sc, {star}, true);
    struct Case {
        const char* name;
        std::vector<Pt> poly;
        bool nonzero;
        int w, h;
    };
    std::vector<Pt> nudged = star;
    // The converter's own step: edges are kept in 1/32768 of a pixel.
    nudged[3].x += 2.0 / 65536.0;
    std::vector<Pt> turned(star.rbegin(), star.rend());
    const std::vector<Case> cases = {
        {"one end a 32768th of a pixel over", nudged, true, 40, 40},
        {"the other fill rule", star, false, 40, 40},
        {"a narrower area", star, true, 30, 40},
        {"a shorter area", star, true, 40, 30},
        {"the edges the other way round", turned, true, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Converter(sc).RememberedRenders();
        const auto rows = RenderRows(*sc, {c.poly}, c.nonzero, c.w, c.h);
        EXPECT_EQ(Converter(sc).RememberedRenders(), before);
        EXPECT_TRUE(SameRows(rows, RenderRows(*ForgetfulConverter(), {c.poly}, c.nonzero, c.w, c.h)));
    }
}

TEST(ScanConverter, AScanProcedureThatChangesItsCoverageLeavesTheRememberedRowsAlone) {
    auto sc = NewConverter();
    const auto spoil = [](void*, int, int, int count, int* coverage) { std::fill(coverage, coverage + count, -7); };
    for (int k = 0; k < 3; ++k) {
        sc->StartRender(true, 40, 40);
        AddPolygon(*sc, kSquare);
        sc->Render(nullptr, spoil);
    }
    EXPECT_EQ(Converter(sc).RememberedRenders(), 1u);
    EXPECT_TRUE(SameRows(RenderRows(*sc, {kSquare}, true), RenderRows(*ForgetfulConverter(), {kSquare}, true)));
}

TEST(ScanConverter, LargeAreasABoundOnStorageAndNoMemoryAreNotRemembered) {
    struct Case {
        const char* name;
        size_t memory, storage;
        int w, h;
    };
    const std::vector<Case> cases = {
        {"an area larger than a glyph's", size_t(16) << 20, 0, 200, 200},
        {"a bound on the edges' storage", size_t(16) << 20, 1 << 20, 40, 40},
        {"no memory", 0, 0, 40, 40},
        {"less memory than one render takes", 64, 0, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sc = NewConverter();
        Converter(sc).SetCoverageMemory(c.memory);
        Converter(sc).SetStorageLimit(c.storage);
        const auto first = RenderRows(*sc, {kSquare}, true, c.w, c.h);
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRows(RenderRows(*sc, {kSquare}, true, c.w, c.h), first));
        EXPECT_EQ(Converter(sc).RememberedRenders(), 0u);
    }
}

TEST(ScanConverter, ARememberedRenderStartedAgainFromInsideItsScanProcedureIsRefused) {
    auto sc = NewConverter();
    for (int k = 0; k < 2; ++k) RenderRows(*sc, {kSquare}, true);
    Reenter r{sc.get()};
    sc->StartRender(true, 40, 40);
    AddPolygon(*sc, kSquare);
    const bool ok = sc->Render(&r, [](void* c, int, int, int, int*) {
        auto* re = static_cast<Reenter*>(c);
        ++re->rows;
        re->started = re->sc->StartRender(true, 10, 10);
    });
    EXPECT_EQ(Converter(sc).RememberedRenders(), 1u);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(sc->Status(), ShapeKernel::ScanStatus::kReentered);
    EXPECT_EQ(RenderRows(*sc, {kSquare}, true).size(), 11u);
}

TEST(ScanConverter, AFullMemoryStartsAgainAndKeepsRendering) {
    auto sc = NewConverter();
    // Room for about two renders of a small square.
    const auto one = RenderRows(*ForgetfulConverter(), {kSquare}, true);
    size_t bytes = 0;
    for (const auto& r : one) bytes += sizeof(int) * r.coverage.size() + 64;
    Converter(sc).SetCoverageMemory(3 * bytes);
    for (int k = 0; k < 6; ++k) {
        const std::vector<Pt> moved = {{10.0 + k * 0.25, 10}, {20.0 + k * 0.25, 10}, {20.0 + k * 0.25, 20}, {10.0 + k * 0.25, 20}};
        for (int again = 0; again < 2; ++again)
            EXPECT_TRUE(SameRows(RenderRows(*sc, {moved}, true), RenderRows(*ForgetfulConverter(), {moved}, true)));
    }
    // The last one is still known.
    const std::vector<Pt> last = {{11.25, 10}, {21.25, 10}, {21.25, 20}, {11.25, 20}};
    const size_t before = Converter(sc).RememberedRenders();
    RenderRows(*sc, {last}, true);
    EXPECT_EQ(Converter(sc).RememberedRenders(), before + 1);
}

// A text's glyphs are as many renders, each met once a pass: every one is
// kept on its second pass, however their notes fall among the note's slots.
TEST(ScanConverter, EachOfThousandsOfRendersMetInTurnIsKeptWhenMetAgain) {
    auto sc = NewConverter();
    constexpr int kRenders = 2000;
    const auto square = [](int k) {
        // Each at its own place to 1/256 of a pixel: its own edges.
        const double x = 2.0 + double(k % 64) / 8.0 + double(k / 64) / 256.0;
        return std::vector<Pt>{{x, 3}, {x + 6, 3}, {x + 6, 9}, {x, 9}};
    };
    for (int pass = 0; pass < 3; ++pass) {
        const size_t before = Converter(sc).RememberedRenders();
        for (int k = 0; k < kRenders; ++k) RenderRows(*sc, {square(k)}, true, 24, 12);
        // The first pass notes them, the second keeps them, the third replays every one.
        EXPECT_EQ(Converter(sc).RememberedRenders() - before, pass == 2 ? size_t(kRenders) : 0u) << "pass " << pass;
    }
}

TEST(ScanConverter, AHoldOnARememberedRenderReplaysItUntilTheMemoryDropsARender) {
    auto sc = NewConverter();
    const std::vector<int32_t> name = {1, 40, 40, 7, -3, 12};
    std::vector<RenderedRow> walked;
    ShapeKernel::CScanConverterBase::Kept kept;
    for (int k = 0; k < 2; ++k) {
        walked.clear();
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        sc->NameNextRender(name.data(), name.size());
        AddPolygon(*sc, kSquare);
        ASSERT_TRUE(sc->Render(&walked, CollectRow));
        // Only a render that was kept gives a hold.
        EXPECT_EQ(sc->KeptLastRender(kept), k == 1);
    }
    const auto replayed = [&](const ShapeKernel::CScanConverterBase::Kept& hold,
                              std::vector<RenderedRow>& rows) {
        rows.clear();
        EXPECT_TRUE(sc->StartRender(true, 40, 40));
        return sc->ReplayKept(hold, &rows, CollectRow, nullptr);
    };
    std::vector<RenderedRow> again;
    ASSERT_TRUE(replayed(kept, again));
    EXPECT_TRUE(SameRows(again, walked));
    EXPECT_EQ(Converter(sc).RememberedRenders(), 1u);
    // A hold from another converter, none, and one outlived by a dropped
    // memory hand out nothing.
    auto other = NewConverter();
    ASSERT_TRUE(other->StartRender(true, 40, 40));
    EXPECT_FALSE(other->ReplayKept(kept, &again, CollectRow, nullptr));
    EXPECT_FALSE(replayed(ShapeKernel::CScanConverterBase::Kept{}, again));
    Converter(sc).SetCoverageMemory(0);
    Converter(sc).SetCoverageMemory(size_t(1) << 20);
    EXPECT_FALSE(replayed(kept, again));
    EXPECT_TRUE(again.empty());
    // Asking ahead for a render no longer held reads none of its memory (the
    // memory checkers see any read of what was freed).
    sc->FetchKeptAhead(kept);
}

// The key a named render was looked up by finds the render once kept, as
// its name does, and never a render of another name.
TEST(ScanConverter, TheKeyOfANamedRenderFindsItsKeptRowsAsItsNameDoesAndNoOtherName) {
    const std::vector<int32_t> name = {1, 40, 40, 7, -3, 12}, other = {1, 40, 40, 7, -3, 13};
    const auto named_render = [&](ShapeKernel::CScanConverterBase& sc, const std::vector<int32_t>& n,
                                  std::vector<RenderedRow>& rows) {
        rows.clear();
        EXPECT_TRUE(sc.StartRender(true, 40, 40));
        sc.NameNextRender(n.data(), n.size());
        AddPolygon(sc, kSquare);
        EXPECT_TRUE(sc.Render(&rows, CollectRow));
    };
    auto sc = NewConverter();
    uint64_t key = 0, again = 0;
    // A render given no name has no key.
    RenderRows(*sc, {kSquare}, true);
    EXPECT_FALSE(sc->LastNameKey(key));
    std::vector<RenderedRow> walked;
    ShapeKernel::CScanConverterBase::Kept hold, by_name;
    // Met first the render is only noted: its key finds nothing yet.
    named_render(*sc, name, walked);
    ASSERT_TRUE(sc->LastNameKey(key));
    EXPECT_FALSE(sc->KeptByNameKey(name.data(), name.size(), key, hold));
    // Met again it is kept, under the same key.
    named_render(*sc, name, walked);
    ASSERT_TRUE(sc->LastNameKey(again));
    EXPECT_EQ(again, key);
    ASSERT_TRUE(sc->KeptByNameKey(name.data(), name.size(), key, hold));
    ASSERT_TRUE(sc->KeptByName(name.data(), name.size(), by_name));
    EXPECT_EQ(hold.render, by_name.render);
    std::vector<RenderedRow> replayed;
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    ASSERT_TRUE(sc->ReplayKept(hold, &replayed, CollectRow, nullptr));
    EXPECT_TRUE(SameRows(replayed, walked));
    // Another name under this key, and this name under another key, find nothing.
    EXPECT_FALSE(sc->KeptByNameKey(other.data(), other.size(), key, hold));
    EXPECT_FALSE(sc->KeptByNameKey(name.data(), name.size(), key ^ 1u, hold));
    // The next render started has no key until it is named and rendered.
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_FALSE(sc->LastNameKey(key));
    // A converter that remembers nothing gives no key.
    auto forgetful = NewConverter();
    Converter(forgetful).SetCoverageMemory(0);
    named_render(*forgetful, name, walked);
    EXPECT_FALSE(forgetful->LastNameKey(key));
}

// Every row of a render kept in 16 bits handed over at once.
void CollectPackedRows(void* context, const unsigned char* spans, uint32_t count, const uint16_t* coverage) {
    auto* rows = static_cast<std::vector<RenderedRow>*>(context);
    for (uint32_t k = 0; k < count; ++k) {
        int32_t span[3];
        std::memcpy(span, spans + size_t(k) * sizeof(span), sizeof(span));
        RenderedRow r{span[0], span[1], {}};
        for (int i = 0; i < span[2]; ++i) r.coverage.push_back((int(coverage[i]) - 16384) * 2);
        coverage += span[2];
        rows->push_back(r);
    }
}

TEST(ScanConverter, AHoldReplaysAllTheRowsOfARenderKeptInSixteenBitsAtOnceAsTheyWereWalked) {
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> polys;
        bool packed; // its coverage fits 16 bits
    };
    const std::vector<Case> cases = {
        {"a square", {kSquare}, true},
        {"a star", {Star(20, 20, 6, 18, 5)}, true},
        {"three squares given the other way", {kReversed, kReversed, kReversed}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sc = NewConverter();
        std::vector<RenderedRow> walked;
        ShapeKernel::CScanConverterBase::Kept kept;
        for (int k = 0; k < 2; ++k) {
            walked = RenderRows(*sc, c.polys, true);
            EXPECT_EQ(sc->KeptLastRender(kept), k == 1);
        }
        std::vector<RenderedRow> rows, at_once;
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        ASSERT_TRUE(sc->ReplayKept(kept, c.packed ? static_cast<void*>(&at_once) : &rows, CollectRow, nullptr,
                                   CollectPackedRows));
        // A render kept in 32 bits still goes row by row to the row procedure.
        EXPECT_TRUE(SameRows(c.packed ? at_once : rows, walked));
        EXPECT_TRUE((c.packed ? rows : at_once).empty());
    }
}

// A polyline's points rounded to 1/65536 and moved by whole pixels, each
// point once: the edges between them as given one by one in 16.16 where both
// ends fit after the move, and as they stand in float where one does not.
TEST(ScanConverter, APolylineGivesTheEdgesItsPointsGiveOneByOne) {
    // Records what the converter's forms are given, as a converter of another
    // kind is given them by the polyline's form of the base.
    struct Recorder : ShapeKernel::CScanConverterBase {
        std::vector<std::array<double, 5>> edges; // 0 for 16.16, 1 for float, then the ends
        bool StartRender(bool, int, int) override { return true; }
        bool AddEdge(int x0, int y0, int x1, int y1) override {
            edges.push_back({0, double(x0), double(y0), double(x1), double(y1)});
            return true;
        }
        bool AddEdge(float x0, float y0, float x1, float y1) override {
            edges.push_back({1, double(x0), double(y0), double(x1), double(y1)});
            return true;
        }
        bool Render(void*, ShapeKernel::ScanProc) override { return false; }
        ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
    };
    struct Case {
        const char* name;
        std::vector<Utility::Vector2D> points;
        int32_t dx, dy;
        ShapeKernel::ScanStatus status;
    };
    const std::vector<Case> cases = {
        {"unmoved", {{1.3f, 1.1f}, {17.7f, 2.2f}, {24.4f, 28.9f}, {3.0f, 20.5f}, {1.3f, 1.1f}}, 0, 0,
         ShapeKernel::ScanStatus::kOk},
        {"moved", {{1.3f, 1.1f}, {17.7f, 2.2f}, {24.4f, 28.9f}, {3.0f, 20.5f}, {1.3f, 1.1f}}, 5, -3,
         ShapeKernel::ScanStatus::kOk},
        {"a tie at a half of 1/65536", {{2.0f + 1.5f / 65536.0f, 2.0f}, {20.0f, 2.5f / 65536.0f + 9.0f}, {9.0f, 30.0f},
                                         {2.0f + 1.5f / 65536.0f, 2.0f}}, 1, 1, ShapeKernel::ScanStatus::kOk},
        // The move takes the point out of 16.16: the edges at it are given
        // unmoved in float, where the point fits.
        {"moved out of range", {{10.0f, 10.0f}, {32767.5f, 12.0f}, {20.0f, 30.0f}, {10.0f, 10.0f}}, 1, 0,
         ShapeKernel::ScanStatus::kOk},
        {"a point that is no number", {{10.0f, 10.0f}, {NAN, 12.0f}, {20.0f, 30.0f}, {10.0f, 10.0f}}, 2, 2,
         ShapeKernel::ScanStatus::kInvalidEdge},
        {"one point", {{10.0f, 10.0f}}, 0, 0, ShapeKernel::ScanStatus::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fixed = [](float v, int32_t move, int32_t& out) {
            const double d = std::nearbyint(double(v) * 65536.0) + double(move) * 65536.0;
            out = d >= -2147483648.0 && d <= 2147483647.0 ? int32_t(d) : 0;
            return d >= -2147483648.0 && d <= 2147483647.0;
        };
        auto polyline = NewConverter(), one_by_one = NewConverter();
        Recorder recorded, expected;
        ASSERT_TRUE(polyline->StartRender(true, 40, 40));
        ASSERT_TRUE(one_by_one->StartRender(true, 40, 40));
        polyline->AddPolyline(c.points.data(), int(c.points.size()), c.dx, c.dy);
        recorded.AddPolyline(c.points.data(), int(c.points.size()), c.dx, c.dy);
        for (size_t k = 1; k < c.points.size(); ++k) {
            const Utility::Vector2D a = c.points[k - 1], b = c.points[k];
            int32_t f[4];
            const bool fit[4] = {fixed(a.x, c.dx, f[0]), fixed(a.y, c.dy, f[1]), fixed(b.x, c.dx, f[2]),
                                 fixed(b.y, c.dy, f[3])};
            const bool fits = fit[0] && fit[1] && fit[2] && fit[3];
            // The base gives an unmoved polyline's edges to the float form.
            const bool in_float = !fits || (c.dx == 0 && c.dy == 0);
            if (fits) one_by_one->AddEdge(f[0], f[1], f[2], f[3]);
            else one_by_one->AddEdge(a.x, a.y, b.x, b.y);
            if (in_float) expected.AddEdge(a.x, a.y, b.x, b.y);
            else expected.AddEdge(f[0], f[1], f[2], f[3]);
        }
        EXPECT_EQ(polyline->Status(), c.status);
        EXPECT_EQ(one_by_one->Status(), c.status);
        ASSERT_EQ(recorded.edges.size(), expected.edges.size());
        for (size_t i = 0; i < expected.edges.size(); ++i)
            for (int j = 0; j < 5; ++j)
                if (!std::isnan(expected.edges[i][j])) EXPECT_EQ(recorded.edges[i][j], expected.edges[i][j]) << i;
        std::vector<RenderedRow> a, b;
        EXPECT_EQ(polyline->Render(&a, CollectRow), one_by_one->Render(&b, CollectRow));
        EXPECT_TRUE(SameRows(a, b));
        if (c.status == ShapeKernel::ScanStatus::kOk && c.points.size() > 2) EXPECT_FALSE(a.empty());
    }
}

TEST(ScanConverter, ANamedRenderIsRecalledByItsNameAlone) {
    auto sc = NewConverter();
    const std::vector<int32_t> name = {1, 40, 40, 7, -3, 12};
    std::vector<RenderedRow> first, again;
    for (int k = 0; k < 2; ++k) {
        // Met once it is only noted, met again it is kept.
        first.clear();
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        EXPECT_FALSE(sc->Recall(name.data(), name.size(), &first, CollectRow));
        sc->NameNextRender(name.data(), name.size());
        AddPolygon(*sc, kSquare);
        ASSERT_TRUE(sc->Render(&first, CollectRow));
    }
    const int last = Converter(sc).LastRow();

    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_TRUE(sc->Recall(name.data(), name.size(), &again, CollectRow));
    EXPECT_TRUE(SameRows(again, first));
    EXPECT_EQ(Converter(sc).LastRow(), last);
    EXPECT_EQ(Converter(sc).RememberedRenders(), 1u);

    struct Case {
        const char* name;
        std::vector<int32_t> words;
        bool edge_first;
    };
    const std::vector<Case> cases = {
        {"another name", {1, 40, 40, 7, -3, 13}, false},
        {"a longer name", {1, 40, 40, 7, -3, 12, 0}, false},
        {"the name after an edge was added", name, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RenderedRow> rows;
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        if (c.edge_first) sc->AddEdge(Fix(10), Fix(10), Fix(20), Fix(10));
        EXPECT_FALSE(sc->Recall(c.words.data(), c.words.size(), &rows, CollectRow));
        EXPECT_TRUE(rows.empty());
    }
    // A render named otherwise than the name just looked for is kept under
    // its own name, and the name looked for stays unknown.
    const std::vector<int32_t> looked_for = {1, 40, 40, 9, 9, 9}, given = {1, 40, 40, 8, 8, 8};
    std::vector<RenderedRow> named_rows;
    for (int k = 0; k < 2; ++k) {
        named_rows.clear();
        ASSERT_TRUE(sc->StartRender(true, 40, 40));
        EXPECT_FALSE(sc->Recall(looked_for.data(), looked_for.size(), &named_rows, CollectRow));
        sc->NameNextRender(given.data(), given.size());
        AddPolygon(*sc, {{12, 12}, {30, 12}, {30, 30}});
        ASSERT_TRUE(sc->Render(&named_rows, CollectRow));
    }
    std::vector<RenderedRow> by_name;
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_FALSE(sc->Recall(looked_for.data(), looked_for.size(), &by_name, CollectRow));
    ASSERT_TRUE(sc->StartRender(true, 40, 40));
    EXPECT_TRUE(sc->Recall(given.data(), given.size(), &by_name, CollectRow));
    EXPECT_TRUE(SameRows(by_name, named_rows));
    // The same edges without the name are not taken for the named render.
    const size_t before = Converter(sc).RememberedRenders();
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRows(RenderRows(*sc, {kSquare}, true), first));
    EXPECT_EQ(Converter(sc).RememberedRenders(), before);
}

} // namespace
