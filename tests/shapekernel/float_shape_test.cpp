// The float outline: flattening counts and tolerance, the point-in-shape test
// with holes, islands, vertices on the ray and both fill rules, bounds with
// stroke, caps and miter tips, orientation and its reversal, and translation.
#include "shapekernel/float_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shapekernel/float_bezier.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace float_shape_cases {

// A straight segment from a to b: controls at a third and two thirds.
ShapeKernel::TShapePoint Line(Utility::Vector2D a, Utility::Vector2D b, uint32_t extra = 0) {
    ShapeKernel::TShapePoint r;
    r.flags = (ShapeKernel::TShapePoint::kCubicSegment << ShapeKernel::TShapePoint::kSegmentShift) |
              extra;
    r.anchor = a;
    r.c1 = {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
    r.c2 = {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3};
    return r;
}

std::unique_ptr<ShapeKernel::DTShape> Polygon(const std::vector<Utility::Vector2D>& corners,
                                              bool closed = true, uint32_t extra = 0) {
    std::vector<ShapeKernel::TShapePoint> records;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (last && !closed) {
            ShapeKernel::TShapePoint end;
            end.anchor = corners[i];
            end.flags = extra;
            records.push_back(end);
        } else {
            records.push_back(Line(corners[i], corners[(i + 1) % n], extra));
        }
    }
    auto s = std::make_unique<ShapeKernel::DTShape>();
    EXPECT_TRUE(s->SetPoints(records.data(), int16_t(records.size()), closed));
    return s;
}

std::unique_ptr<ShapeKernel::DTShape> Square(float left, float top, float size) {
    return Polygon({{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}});
}

TEST(FloatBezier, FlatteningCountsAndTolerance) {
    ShapeKernel::DTBezierEvaluator e;
    ASSERT_TRUE(e.Init(9));
    int16_t n = 0;
    Utility::Vector2D* out = nullptr;
    e.Evaluate({0, 0}, {0, 0}, {10, 10}, {10, 10}, 65536.0f);
    e.GetBezier(&n, &out);
    EXPECT_EQ(n, 2) << "a straight segment with controls on its ends";

    e.Evaluate({0, 0}, {10, 30}, {20, -30}, {30, 0}, 65536.0f);
    e.GetBezier(&n, &out);
    ASSERT_EQ(n, 5) << "t = 0, 1/4, 1/2, 3/4, 1 at the coarse threshold";
    EXPECT_FLOAT_EQ(out[2].x, 15.0f);
    EXPECT_FLOAT_EQ(out[4].x, 30.0f);

    // A quarter arc of radius 100: every piece ends within 0.25 of its chord.
    const float k = 100.0f * 0.5523f;
    e.Evaluate({100, 0}, {100, k}, {k, 100}, {0, 100}, 0.25f);
    e.GetBezier(&n, &out);
    EXPECT_GT(n, 9);
    for (int i = 1; i < n; ++i) {
        const float r = std::hypot(out[i].x, out[i].y);
        EXPECT_NEAR(r, 100.0f, 0.6f) << "position " << i;
    }

    ShapeKernel::DTBezierEvaluator refused;
    EXPECT_FALSE(refused.Init(0));
    EXPECT_FALSE(refused.Init(15));
    e.Evaluate({0, 0}, {1, 1}, {1, 1}, {0, 0}, 0.25f); // zero chord: split to the depth, never for ever
    e.GetBezier(&n, &out);
    EXPECT_LE(n, 513);
}

// The flattening rule written out: split at t = 1/2; a piece below the first
// is a leaf when its midpoint lies within tol of its chord or at the last
// depth; a leaf gives its midpoint and its end.
void ReferenceFlatten(const Utility::Vector2D (&p)[4], float tol, int level, int depth, std::vector<Utility::Vector2D>& out) {
    const auto half = [](const Utility::Vector2D& u, const Utility::Vector2D& v) {
        return Utility::Vector2D{(u.x + v.x) * 0.5f, (u.y + v.y) * 0.5f};
    };
    const Utility::Vector2D a = half(p[0], p[1]), b = half(p[1], p[2]), c = half(p[2], p[3]);
    const Utility::Vector2D d = half(a, b), r1 = half(b, c), mid = half(d, r1);
    float flatness = tol;
    if (level > 0) {
        const float cx = p[3].x - p[0].x, cy = p[3].y - p[0].y;
        const float length = std::sqrt(cx * cx + cy * cy);
        flatness = std::fabs((mid.y - p[0].y) * (cx / length) - (mid.x - p[0].x) * (cy / length));
    }
    if (tol > flatness || level == depth - 1) {
        out.push_back(mid);
        out.push_back(p[3]);
        return;
    }
    ReferenceFlatten({p[0], a, d, mid}, tol, level + 1, depth, out);
    ReferenceFlatten({mid, r1, c, p[3]}, tol, level + 1, depth, out);
}

TEST(FloatBezier, FlatteningFollowsTheMidpointRuleBitForBit) {
    // Pieces flat at once and pieces that are not, at the walks' coarse
    // tolerance, the renderer's quarter pixel and finer; zero chords, huge
    // and tiny coordinates; every depth.
    std::vector<std::array<Utility::Vector2D, 4>> curves = {
        {{{0, 0}, {10, 30}, {20, -30}, {30, 0}}},
        {{{5, 5}, {5.0001f, 5}, {5, 5.0001f}, {5, 5}}},
        {{{0, 0}, {1, 1}, {1, 1}, {0, 0}}},
        {{{1e30f, -1e30f}, {3e38f, 0}, {-3e38f, 1}, {2e30f, 5}}},
        {{{1e-30f, 0}, {2e-30f, 1e-30f}, {0, 3e-30f}, {1e-30f, 1e-30f}}},
        {{{12.5f, 7.25f}, {12.5f, 7.25f}, {40, 90}, {100, 3}}},
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) % 20000) / 37.0f;
    };
    for (int k = 0; k < 300; ++k) curves.push_back({{{next(), next()}, {next(), next()}, {next(), next()}, {next(), next()}}});
    for (int16_t depth : {1, 2, 3, 9}) {
        ShapeKernel::DTBezierEvaluator e;
        ASSERT_TRUE(e.Init(depth));
        for (float tol : {65536.0f, 1.0f, 0.25f, 0.001f, std::nanf("")})
            for (const auto& q : curves) {
                e.Evaluate(q[0], q[1], q[2], q[3], tol);
                int16_t n = 0;
                Utility::Vector2D* out = nullptr;
                e.GetBezier(&n, &out);
                std::vector<Utility::Vector2D> expected;
                if (q[0].x == q[1].x && q[0].y == q[1].y && q[2].x == q[3].x && q[2].y == q[3].y) {
                    expected = {q[0], q[3]};
                } else {
                    expected = {q[0]};
                    ReferenceFlatten({q[0], q[1], q[2], q[3]}, tol, 0, depth, expected);
                }
                ASSERT_EQ(size_t(n), expected.size()) << depth << " " << tol;
                for (size_t i = 0; i < expected.size(); ++i) {
                    // The same bits (a NaN as NaN).
                    EXPECT_EQ(std::memcmp(&out[i], &expected[i], sizeof(Utility::Vector2D)), 0)
                        << depth << " " << tol << " " << i << " " << out[i].x << " " << expected[i].x;
                }
            }
    }
}

TEST(FloatShape, BoundsAndOrientationInOneWalkAnswerAsTheTwoWalksDo) {
    // Both turns, a curve, an open and a stroked contour, one with a hole (its
    // own two walks then); the bounds compared bit for bit.
    std::vector<std::unique_ptr<ShapeKernel::DTShape>> shapes;
    shapes.push_back(Polygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    shapes.push_back(Polygon({{0, 0}, {0, 20}, {30, 20}, {30, 0}}));
    shapes.push_back(Polygon({{1.25f, 3.5f}, {17, -2}, {9, 40.75f}}, false));
    auto stroked = Polygon({{0, 0}, {10, 0}, {5, 8}});
    stroked->flags |= ShapeKernel::DTShape::kStroked;
    stroked->stroke_width = 3.0f;
    shapes.push_back(std::move(stroked));
    auto curved = Polygon({{0, 0}, {40, 0}, {40, 40}});
    curved->points[1].c1 = {70, 10};
    curved->points[1].c2 = {60, 55};
    shapes.push_back(std::move(curved));
    auto holed = Polygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    holed->AddSubshape(Polygon({{40, 10}, {50, 10}, {50, 20}}));
    shapes.push_back(std::move(holed));
    for (size_t i = 0; i < shapes.size(); ++i) {
        ShapeKernel::DTShape& s = *shapes[i];
        ASSERT_TRUE(s.ComputeBounds()) << i;
        const ShapeKernel::DTBounds two = s.bounds;
        const int16_t orientation = s.BoundaryOrientation();
        s.bounds.SetEmpty();
        int16_t one = -2;
        ASSERT_TRUE(s.ComputeBoundsAndOrientation(one)) << i;
        EXPECT_EQ(one, orientation) << i;
        EXPECT_EQ(std::memcmp(&s.bounds, &two, sizeof two), 0) << i;
    }
    // Orienting with the orientation in hand, the shape's or a hole's,
    // reverses as Orient does.
    for (int16_t direction : {0, 1})
        for (int way = 0; way < 2; ++way) {
            auto a = Polygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
            auto b = Polygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
            for (ShapeKernel::DTShape* s : {a.get(), b.get()}) {
                s->AddSubshape(Polygon({{5, 5}, {10, 5}, {10, 10}}));
                s->AddSubshape(Polygon({{20, 5}, {20, 10}, {25, 5}}));
            }
            ASSERT_TRUE(a->Orient(direction));
            const ShapeKernel::DTShape* hole = b->subshapes[1].get();
            ASSERT_TRUE(way == 0 ? b->OrientKnowing(direction, b->BoundaryOrientation())
                                 : b->OrientKnowingChild(direction, hole, b->subshapes[1]->BoundaryOrientation()));
            EXPECT_EQ(a->BoundaryOrientation(), b->BoundaryOrientation());
            EXPECT_EQ(std::memcmp(a->points, b->points, sizeof(ShapeKernel::TShapePoint) * 5), 0)
                << direction << way;
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(std::memcmp(a->subshapes[k]->points, b->subshapes[k]->points,
                                      sizeof(ShapeKernel::TShapePoint) * 4),
                          0)
                    << direction << way << k;
        }
}

// Every position a standard edge walk hands over, each contour's list apart,
// through the callback table.
class RecordingProcs final : public ShapeKernel::DTShapeProcs {
public:
    int16_t fFPProc(Utility::Vector2D q, ShapeKernel::TShapePoint*) override {
        walked.push_back({q});
        return 0;
    }
    int16_t fNPProc(Utility::Vector2D q, ShapeKernel::TShapePoint*) override {
        walked.back().push_back(q);
        return 0;
    }
    std::vector<std::vector<Utility::Vector2D>> walked;
};

// The walked positions of one contour as a table walk gives them.
std::vector<std::vector<Utility::Vector2D>> Walked(ShapeKernel::DTShape& s, uint16_t extra) {
    RecordingProcs procs;
    StandardShapeProcs(&procs, uint16_t(ShapeKernel::kDTWalkEdges | extra));
    EXPECT_NE(s.Process(&procs), -1);
    return procs.walked;
}

// The orientation sum about the first anchor's row over walked positions.
int16_t OrientationOf(const std::vector<Utility::Vector2D>& q, float reference) {
    double sum = 0.0;
    for (size_t i = 1; i < q.size(); ++i)
        sum += double(q[i].x - q[i - 1].x) * double((q[i].y - reference) + (q[i - 1].y - reference));
    return sum >= 0.0 ? 1 : 0;
}

// The winding of walked positions about p, half-open at each edge's lower end.
int WindingOf(const std::vector<Utility::Vector2D>& q, const Utility::Vector2D& p, bool nonzero) {
    int count = 0;
    for (size_t i = 1; i < q.size(); ++i) {
        const Utility::Vector2D &last = q[i - 1], &at = q[i];
        if (at.y == last.y) continue;
        const Utility::Vector2D& a = at.y < last.y ? at : last;
        const Utility::Vector2D& b = at.y < last.y ? last : at;
        const int dir = at.y < last.y ? 1 : -1;
        if ((p.x > a.x && p.x > b.x) || a.y > p.y || p.y > b.y) continue;
        int c = 0;
        if (a.x > p.x && b.x > p.x) {
            c = a.y == p.y ? 0 : dir;
        } else {
            const float side = (p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x);
            c = (side != 0.0f && a.y != p.y && side > 0.0f) ? dir : 0;
        }
        count += nonzero ? c : std::abs(c);
    }
    return count;
}

TEST(FloatShape, BoundsOrientationAndInsideFollowTheFlattenedPositionsBitForBit) {
    // Glyph-like contours of lines and curves: lines stored as cubics,
    // curves flat at the first split and curves that are not (short chords,
    // loops), segments with their handles on their ends, a zero segment, a
    // record starting no segment,
    // coordinates large and small; each walked through the callback table and
    // answered by the direct walks, the bounds bit for bit.
    uint32_t seed = 777;
    const auto next = [&seed](float scale) {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) % 20001 - 10000) / 10000.0f * scale;
    };
    std::vector<std::unique_ptr<ShapeKernel::DTShape>> shapes;
    for (float scale : {1e-3f, 1.0f, 40.0f, 3000.0f, 1e7f})
        for (int k = 0; k < 40; ++k) {
            std::vector<ShapeKernel::TShapePoint> records;
            const int n = 3 + k % 9;
            for (int i = 0; i < n; ++i) {
                ShapeKernel::TShapePoint r;
                r.flags = ShapeKernel::TShapePoint::kCubicSegment
                          << ShapeKernel::TShapePoint::kSegmentShift;
                r.anchor = {next(scale) + 7.3f, next(scale) - 2.1f};
                switch ((k + i) % 5) {
                case 0: // a curve
                    r.c1 = {r.anchor.x + next(scale), r.anchor.y + next(scale)};
                    r.c2 = {r.anchor.x + next(scale), r.anchor.y + next(scale)};
                    break;
                case 1: // handles on the ends
                    r.c1 = r.anchor;
                    r.c2 = {r.anchor.x, r.anchor.y}; // mended below to the next anchor
                    break;
                case 2: // a tiny loop
                    r.c1 = {r.anchor.x + scale * 1e-6f, r.anchor.y};
                    r.c2 = {r.anchor.x, r.anchor.y + scale * 1e-6f};
                    break;
                default: // a straight segment, mended below
                    break;
                }
                records.push_back(r);
            }
            for (int i = 0; i < n; ++i) {
                ShapeKernel::TShapePoint& r = records[size_t(i)];
                const Utility::Vector2D to = records[size_t((i + 1) % n)].anchor;
                const int kind = (k + i) % 5;
                if (kind == 1) r.c2 = to;
                if (kind == 2 && i == n - 1) r.anchor = to; // a zero segment closing the contour
                if (kind >= 3) {
                    r.c1 = {0.33333334f * to.x + 0.6666667f * r.anchor.x, 0.33333334f * to.y + 0.6666667f * r.anchor.y};
                    r.c2 = {0.6666667f * to.x + 0.33333334f * r.anchor.x, 0.6666667f * to.y + 0.33333334f * r.anchor.y};
                }
            }
            // A record that starts no segment, as a glyph's origin does.
            if (k % 6 == 5) records[size_t(k % n)].flags = 0;
            auto s = std::make_unique<ShapeKernel::DTShape>();
            ASSERT_TRUE(s->SetPoints(records.data(), int16_t(n), k % 7 != 6));
            if (k % 4 == 3) s->flags |= ShapeKernel::DTShape::kEvenOdd;
            shapes.push_back(std::move(s));
        }
    // A body holding a hole holding an island, for the inside walk's descent.
    auto body = Polygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    auto hole = Polygon({{5, 5}, {5, 25}, {25, 25}, {25, 5}});
    hole->AddSubshape(Polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    body->AddSubshape(std::move(hole));
    shapes.push_back(std::move(body));

    for (size_t i = 0; i < shapes.size(); ++i) {
        ShapeKernel::DTShape& s = *shapes[i];
        const float reference = s.points[0].anchor.y;
        const std::vector<Utility::Vector2D> own = Walked(s, ShapeKernel::kDTWalkThisShapeOnly)[0];
        ShapeKernel::DTBounds box;
        for (const Utility::Vector2D& q : own) box.Add(ShapeKernel::DTBounds(q.x, q.y, q.x, q.y));
        const int16_t expected = OrientationOf(own, reference);
        EXPECT_EQ(s.BoundaryOrientation(), expected) << i;
        if (s.subshapes.empty()) {
            int16_t one = -2;
            ASSERT_TRUE(s.ComputeBoundsAndOrientation(one)) << i;
            EXPECT_EQ(one, expected) << i;
            EXPECT_EQ(std::memcmp(&s.bounds, &box, sizeof box), 0) << i;
        }
        // Points about the contour, on its anchors' rows and columns too.
        const bool nonzero = (s.flags & ShapeKernel::DTShape::kEvenOdd) == 0;
        const std::vector<std::vector<Utility::Vector2D>> tree =
            Walked(s, s.IsOpen() ? ShapeKernel::kDTWalkCloseOpen : 0);
        for (int t = 0; t < 24; ++t) {
            const Utility::Vector2D& a = s.points[t % s.count].anchor;
            const Utility::Vector2D p = t < 8 ? a
                               : t < 16 ? Utility::Vector2D{a.x - std::fabs(a.x) * 0.5f - 1.0f, a.y}
                                        : Utility::Vector2D{box.left + (box.right - box.left) * float(t - 15) / 9.0f,
                                                   box.top + (box.bottom - box.top) * float(24 - t) / 9.0f};
            // Inside the contour and, below it, outside each hole's own answer.
            bool inside = nonzero ? WindingOf(tree[0], p, true) != 0 : WindingOf(tree[0], p, false) % 2 != 0;
            if (inside && !s.subshapes.empty()) {
                const bool in_hole = WindingOf(tree[1], p, true) != 0;
                const bool on_island = WindingOf(tree[2], p, true) != 0;
                inside = !in_hole || on_island;
            }
            EXPECT_EQ(s.PtInside(p), inside) << i << " " << t;
        }
    }
}

TEST(FloatShape, BoundsOnZeroKeepTheSignOfTheWalksFirstZero) {
    // Contours whose extreme positions lie on x = 0 or y = 0, with zeros of
    // both signs among the anchors and handles: the bounds take the sign of
    // the first zero the walk meets, bit for bit, and the orientation is the
    // walk's. The coordinates come from a small set so that zeros meet often.
    const float values[] = {-0.0f, 0.0f, 0.0f, -0.0f, 1.0f, 2.5f, 0.75f, 4.0f};
    uint32_t seed = 4242;
    const auto pick = [&seed, &values]() {
        seed = seed * 1664525u + 1013904223u;
        return values[(seed >> 16) % 8];
    };
    for (int k = 0; k < 400; ++k) {
        const int n = 2 + k % 5;
        std::vector<ShapeKernel::TShapePoint> records(static_cast<size_t>(n));
        for (ShapeKernel::TShapePoint& r : records) {
            r.flags = ShapeKernel::TShapePoint::kCubicSegment
                      << ShapeKernel::TShapePoint::kSegmentShift;
            r.anchor = {pick(), pick()};
        }
        for (int i = 0; i < n; ++i) {
            ShapeKernel::TShapePoint& r = records[size_t(i)];
            const Utility::Vector2D to = records[size_t((i + 1) % n)].anchor;
            switch ((k + i) % 3) {
            case 0: // a straight segment as glyph lines are stored
                r.c1 = {0.33333334f * to.x + 0.6666667f * r.anchor.x, 0.33333334f * to.y + 0.6666667f * r.anchor.y};
                r.c2 = {0.6666667f * to.x + 0.33333334f * r.anchor.x, 0.6666667f * to.y + 0.33333334f * r.anchor.y};
                break;
            case 1: // handles on the ends
                r.c1 = r.anchor, r.c2 = to;
                break;
            default: // a curve with handles from the set
                r.c1 = {pick(), pick()}, r.c2 = {pick(), pick()};
                break;
            }
        }
        ShapeKernel::DTShape s;
        ASSERT_TRUE(s.SetPoints(records.data(), int16_t(n), true));
        const std::vector<Utility::Vector2D> own = Walked(s, ShapeKernel::kDTWalkThisShapeOnly)[0];
        ShapeKernel::DTBounds box;
        for (const Utility::Vector2D& q : own) box.Add(ShapeKernel::DTBounds(q.x, q.y, q.x, q.y));
        int16_t one = -2;
        ASSERT_TRUE(s.ComputeBoundsAndOrientation(one)) << k;
        EXPECT_EQ(one, OrientationOf(own, records[0].anchor.y)) << k;
        EXPECT_EQ(std::memcmp(&s.bounds, &box, sizeof box), 0)
            << k << ": " << s.bounds.left << " " << s.bounds.top << " " << s.bounds.right << " " << s.bounds.bottom;
    }
}

TEST(FloatShape, PointsInBodiesHolesAndIslands) {
    auto body = Square(0, 0, 30);
    EXPECT_TRUE(body->PtInside({15, 15}));
    EXPECT_FALSE(body->PtInside({31, 15}));
    EXPECT_FALSE(body->PtInside({-1, 15}));

    auto hole = Square(10, 10, 10);
    auto island = Square(13, 13, 4);
    ShapeKernel::DTShape* hole_ptr = hole.get();
    body->AddSubshape(std::move(hole));
    EXPECT_FALSE(body->PtInside({12, 12})) << "in the hole";
    hole_ptr->AddSubshape(std::move(island));
    EXPECT_TRUE(body->PtInside({15, 15})) << "on the island inside the hole";
    EXPECT_FALSE(body->PtInside({11, 11}));
    EXPECT_TRUE(body->PtInside({5, 5}));
}

TEST(FloatShape, RaysThroughVerticesCountByTheHalfOpenRule) {
    // A diamond: the ray from (-5, 10) runs through the left vertex (0, 10),
    // where the contour passes from one side of the ray to the other.
    auto diamond = Polygon({{10, 0}, {20, 10}, {10, 20}, {0, 10}});
    EXPECT_TRUE(diamond->PtInside({10, 10}));
    EXPECT_FALSE(diamond->PtInside({-5, 10})) << "one crossing at the vertex, one at the right corner";
    // A 'W' top: the ray at y = 0 from the left meets the vertex (10, 0)
    // whose edges both lie at larger y, and the vertex at (20, 0) likewise.
    auto notch = Polygon({{0, 0}, {10, 10}, {20, 0}, {20, 30}, {0, 30}});
    EXPECT_TRUE(notch->PtInside({10, 20}));
    EXPECT_FALSE(notch->PtInside({10, 5})) << "inside the notch";
    // A 'V' bottom: the vertex (10, 30) has both edges at smaller y.
    auto vee = Polygon({{0, 0}, {20, 0}, {20, 20}, {10, 30}, {0, 20}});
    EXPECT_TRUE(vee->PtInside({10, 29}));
    EXPECT_FALSE(vee->PtInside({-5, 30})) << "two crossings at a vertex below both its edges";
}

TEST(FloatShape, EvenOddAndNonzeroDifferOnASelfOverlappingContour) {
    // One contour around the same square twice.
    auto twice = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(twice->PtInside({5, 5})) << "winding 2 is inside under the nonzero rule";
    twice->flags |= ShapeKernel::DTShape::kEvenOdd;
    EXPECT_FALSE(twice->PtInside({5, 5})) << "two crossings are outside under even-odd";
}

TEST(FloatShape, BoundsGrowByTheStrokeCapsAndMiterTips) {
    struct Case {
        const char* what;
        bool closed;
        uint8_t style;
        float width, limit;
        uint32_t extra;
        ShapeKernel::DTBounds expected;
    };
    const Case cases[] = {
        {"projecting cap grows by 1.5 half widths", false, 0x12, 4, 1, 0, {-3, -3, 13, 13}},
        {"other caps by the half width", false, 0x11, 4, 1, 0, {-2, -2, 12, 12}},
    };
    for (const Case& k : cases) {
        auto s = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, k.closed, k.extra);
        s->flags |= ShapeKernel::DTShape::kStroked;
        s->style = k.style;
        s->stroke_width = k.width;
        s->miter_limit = k.limit;
        ASSERT_TRUE(s->ComputeBounds()) << k.what;
        EXPECT_NEAR(s->bounds.left, k.expected.left, 1e-4) << k.what;
        EXPECT_NEAR(s->bounds.top, k.expected.top, 1e-4) << k.what;
        EXPECT_NEAR(s->bounds.right, k.expected.right, 1e-4) << k.what;
        EXPECT_NEAR(s->bounds.bottom, k.expected.bottom, 1e-4) << k.what;
    }

    // The miter tips alone: each right-angle corner of the square puts its
    // tip 2 sqrt 2 out on the outer side, (2, 2) diagonally, when the limit allows.
    for (float limit : {1.5f, 1.0f}) {
        auto s =
            Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, ShapeKernel::TShapePoint::kCorner);
        s->stroke_width = 4;
        s->miter_limit = limit;
        s->bounds.SetEmpty();
        ASSERT_TRUE(s->QuickOutlineBounds());
        if (limit < std::sqrt(2.0f)) {
            EXPECT_TRUE(s->bounds.Null()) << "no tip beyond the miter limit";
            continue;
        }
        EXPECT_NEAR(s->bounds.left, -2, 1e-4);
        EXPECT_NEAR(s->bounds.top, -2, 1e-4);
        EXPECT_NEAR(s->bounds.right, 12, 1e-4);
        EXPECT_NEAR(s->bounds.bottom, 12, 1e-4);
    }
    // A sharp corner reaches past the stroke's box: a thin wedge.
    auto wedge = Polygon({{0, 0}, {20, 5}, {0, 10}}, true, ShapeKernel::TShapePoint::kCorner);
    wedge->flags |= ShapeKernel::DTShape::kStroked;
    wedge->stroke_width = 2;
    wedge->miter_limit = 10;
    ASSERT_TRUE(wedge->ComputeBounds());
    EXPECT_GT(wedge->bounds.right, 21.0f + 1.0f) << "the tip of the sharp end lies beyond the half width";

    auto parent = Square(0, 0, 10);
    parent->AddSubshape(Square(20, 20, 5));
    ASSERT_TRUE(parent->ComputeBounds());
    EXPECT_EQ(parent->bounds.right, 25.0f) << "a parent holds its subshapes";
    EXPECT_EQ(parent->subshapes[0]->bounds.left, 20.0f);
}

TEST(FloatShape, OrientationAndReversal) {
    auto clockwise = Square(0, 0, 10); // right along the top, then down: clockwise on screen
    EXPECT_EQ(clockwise->BoundaryOrientation(), 0);
    auto counter = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(counter->BoundaryOrientation(), 1);
    EXPECT_TRUE(counter->IsReversed());

    const ShapeKernel::TShapePoint before1 = counter->points[1];
    ASSERT_TRUE(counter->Orient(0));
    EXPECT_EQ(counter->BoundaryOrientation(), 0);
    EXPECT_EQ(counter->points[4].anchor.x, counter->points[0].anchor.x) << "the closing copy follows";
    EXPECT_EQ(counter->points[4].anchor.y, counter->points[0].anchor.y);
    // The segment that ran from point 1 to point 2 now runs backwards with its controls swapped.
    EXPECT_EQ(counter->points[2].anchor.x, before1.anchor.x);
    EXPECT_EQ(counter->points[1].c1.x, before1.c2.x);
    EXPECT_EQ(counter->points[1].c2.y, before1.c1.y);

    auto body = Square(0, 0, 30);
    body->AddSubshape(Square(10, 10, 10)); // clockwise hole
    ASSERT_TRUE(body->Orient(0));
    EXPECT_EQ(body->subshapes[0]->BoundaryOrientation(), 1) << "holes take the other direction";

    auto open = Polygon({{0, 0}, {0, 10}, {10, 10}}, false);
    const ShapeKernel::TShapePoint first = open->points[0];
    EXPECT_TRUE(open->Orient(0));
    EXPECT_EQ(open->points[0].anchor.y, first.anchor.y) << "an open contour is left alone";

    auto single = Polygon({{3, 4}});
    single->ReverseBoundary();
    EXPECT_EQ(single->points[0].anchor.x, 3.0f);
}

TEST(FloatShape, ATurnIsCertainToFlipTheMeasureOnlyWhereItDoes) {
    // Where the measure says turning the contour makes it measure the other
    // way, turning it does; and it says so for plain counter-clockwise
    // contours, not for clockwise ones (never turned), a contour with no
    // area, a sliver whose sum is within its rounding of zero, a record
    // without a segment, nor one too large to stay flat at the first split.
    const auto extremes = [](const ShapeKernel::DTShape& s) {
        ShapeKernel::DTBounds b(HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF);
        for (int i = 0; i < s.count; ++i)
            for (const Utility::Vector2D& p : {s.points[i].anchor, s.points[i].c1, s.points[i].c2})
                b.Add(ShapeKernel::DTBounds(p.x, p.y, p.x, p.y));
        return b;
    };
    // A round contour of four curved segments about (cx, cy), either way round.
    const auto round = [](float cx, float cy, float r, bool counter) {
        const float k = 0.5523f * r;
        std::vector<ShapeKernel::TShapePoint> records(4);
        const Utility::Vector2D at[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
        const Utility::Vector2D out[4] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
        for (int i = 0; i < 4; ++i) {
            const int j = counter ? (4 - i) % 4 : i, next = counter ? (7 - i) % 4 : (i + 1) % 4;
            const float turn = counter ? -1.0f : 1.0f;
            records[size_t(i)].flags = ShapeKernel::TShapePoint::kCubicSegment
                                       << ShapeKernel::TShapePoint::kSegmentShift;
            records[size_t(i)].anchor = at[j];
            records[size_t(i)].c1 = {at[j].x + turn * out[j].x, at[j].y + turn * out[j].y};
            records[size_t(i)].c2 = {at[next].x - turn * out[next].x, at[next].y - turn * out[next].y};
        }
        auto s = std::make_unique<ShapeKernel::DTShape>();
        EXPECT_TRUE(s->SetPoints(records.data(), 4, true));
        return s;
    };
    struct Case {
        const char* name;
        std::unique_ptr<ShapeKernel::DTShape> shape;
        bool flips;
    };
    std::vector<Case> cases;
    cases.push_back({"counter-clockwise square", Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true});
    cases.push_back({"clockwise square", Square(0, 0, 10), false});
    cases.push_back({"counter-clockwise round, far out", round(4000.5f, -2500.25f, 7.0f, true), true});
    cases.push_back({"clockwise round", round(1.0f, 2.0f, 7.0f, false), false});
    cases.push_back({"there and back", Polygon({{1, 1}, {9, 5}}), false});
    cases.push_back({"a sliver within rounding of no area",
                     Polygon({{0, 0}, {3000.0f, 1000.0001f}, {6000.0f, 2000.0f}, {3000.0f, 1000.0f}}), false});
    cases.push_back({"too large to stay flat", Polygon({{0, 0}, {0, 60000}, {60000, 60000}, {60000, 0}}), false});
    {
        auto gap = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        gap->points[1].flags = 0; // no segment from the second corner
        cases.push_back({"a record without a segment", std::move(gap), false});
    }
    for (Case& c : cases) {
        ShapeKernel::DTShape& s = *c.shape;
        int16_t own = -1;
        bool flips = false;
        ASSERT_TRUE(s.ComputeBoundsAndOrientation(own, extremes(s), flips)) << c.name;
        EXPECT_EQ(own, s.BoundaryOrientation()) << c.name;
        EXPECT_EQ(flips, c.flips) << c.name;
        s.ReverseBoundary();
        if (flips) EXPECT_EQ(s.BoundaryOrientation(), 1 - own) << c.name;
    }
}

TEST(FloatShape, TranslateMovesEveryHandleOnceAndOnlyTheRootBounds) {
    auto s = Square(0, 0, 10);
    s->AddSubshape(Square(2, 2, 2));
    ASSERT_TRUE(s->ComputeBounds());
    const ShapeKernel::DTBounds child_bounds = s->subshapes[0]->bounds;
    const std::vector<ShapeKernel::TShapePoint> before(s->points, s->points + 5);
    ASSERT_TRUE(s->Translate({5, -1}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->points[i].anchor.x, before[i].anchor.x + 5);
        EXPECT_EQ(s->points[i].c1.y, before[i].c1.y - 1);
        EXPECT_EQ(s->points[i].c2.x, before[i].c2.x + 5);
    }
    EXPECT_EQ(s->points[4].anchor.x, s->points[0].anchor.x) << "the closing copy moves with it";
    EXPECT_EQ(s->bounds.left, 5.0f);
    EXPECT_EQ(s->subshapes[0]->bounds.left, child_bounds.left) << "subshape bounds are not moved";
    EXPECT_EQ(s->subshapes[0]->points[0].anchor.x, 7.0f) << "but their points are";
    EXPECT_TRUE(s->PtInside({14, 8}));
}

class Shift final : public ShapeKernel::DTPlacementMapping {
public:
    void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D&) const override {
        out = {in.x + 100, in.y};
    }
    void TransformShape(const ShapeKernel::TShapePoint& in, ShapeKernel::TShapePoint& out,
                        const Utility::Vector2D&) const override {
        out = in;
    }
    void TransformBounds(const ShapeKernel::DTBounds& in, ShapeKernel::DTBounds& out,
                         const Utility::Vector2D&) const override {
        out = in;
    }
};

TEST(FloatShape, TheTransformedTestMapsThePositions) {
    auto s = Square(0, 0, 10);
    const Shift shift;
    ShapeKernel::DTFullTransform t;
    t.placement = &shift;
    t.offset = {0, 5};
    EXPECT_TRUE(s->PtInsideTransformed({105, 10}, t));
    EXPECT_FALSE(s->PtInsideTransformed({5, 5}, t));
}

TEST(FloatShape, SegmentsThatHalveToOnePointMeasureAsTheirWalk) {
    // A closed contour of a single point whose straight edge back to itself
    // has its controls rounded an ulp away (as a font's one-point contour
    // comes out), and such a segment inside a larger contour; at ordinary,
    // zero and denormal coordinates. Where the point's coordinates have even
    // last bits, halving it with its neighbours gives the point again, and
    // the segment's every position is the point; with an odd last bit the
    // halves come out elsewhere.
    const auto up = [](float v) { return std::nextafter(v, HUGE_VALF); };
    const auto down = [](float v) { return std::nextafter(v, -HUGE_VALF); };
    struct Case {
        Utility::Vector2D at, c1, c2;
        bool inside_square, one_point;
    };
    const Utility::Vector2D a{0x1.e9e68p+8f, 0x1.fadp+3f}, b{-0x1.91188p+8f, 0x1.87adp+7f}, z{0.0f, -0.0f},
        tiny{0x1p-133f, 0x1p-140f}, odd{0x1.e9e682p+8f, 0x1.fad002p+3f};
    const Case cases[] = {
        {a, {up(a.x), a.y}, {up(a.x), a.y}, false, true},
        {a, {down(a.x), up(a.y)}, {a.x, up(a.y)}, false, true},
        {b, {up(b.x), down(b.y)}, {down(b.x), b.y}, false, true},
        {z, {up(z.x), z.y}, {up(z.x), down(z.y)}, false, true},
        {tiny, {up(tiny.x), tiny.y}, {up(tiny.x), down(tiny.y)}, false, true},
        {odd, {up(odd.x), odd.y}, {up(odd.x), down(odd.y)}, false, false},
        {a, {up(a.x), a.y}, {up(a.x), a.y}, true, true},
        {z, {up(z.x), z.y}, {z.x, down(z.y)}, true, true},
        {odd, {up(odd.x), odd.y}, {odd.x, up(odd.y)}, true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ShapeKernel::TShapePoint dot;
        dot.flags = ShapeKernel::TShapePoint::kCubicSegment
                    << ShapeKernel::TShapePoint::kSegmentShift;
        dot.anchor = c.at, dot.c1 = c.c1, dot.c2 = c.c2;
        std::vector<ShapeKernel::TShapePoint> records{dot};
        if (c.inside_square) {
            // A square 40 wide to the left of and below the point, the point its second corner.
            const Utility::Vector2D s0{c.at.x - 40, c.at.y}, s2{c.at.x, c.at.y + 40}, s3{c.at.x - 40, c.at.y + 40};
            records = {Line(s0, c.at), dot, Line(c.at, s2), Line(s2, s3), Line(s3, s0)};
        }
        ShapeKernel::DTShape s;
        ASSERT_TRUE(s.SetPoints(records.data(), int16_t(records.size()), true)) << i;
        // The walk gives the single point's contour that point alone, or not.
        if (!c.inside_square) {
            const std::vector<std::vector<Utility::Vector2D>> walked = Walked(s, 0);
            ASSERT_GT(walked[0].size(), 2u) << i;
            bool alone = true;
            for (const Utility::Vector2D& q : walked[0]) alone = alone && std::memcmp(&q, &c.at, sizeof q) == 0;
            EXPECT_EQ(alone, c.one_point) << i;
        }
        ASSERT_TRUE(s.ComputeBounds()) << i;
        const ShapeKernel::DTBounds two = s.bounds;
        const int16_t orientation = s.BoundaryOrientation();
        ShapeKernel::DTBounds extremes(HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF);
        for (const ShapeKernel::TShapePoint& r : records)
            for (const Utility::Vector2D* q : {&r.anchor, &r.c1, &r.c2})
                extremes = ShapeKernel::DTBounds(
                    std::min(extremes.left, q->x), std::min(extremes.top, q->y),
                    std::max(extremes.right, q->x), std::max(extremes.bottom, q->y));
        s.bounds.SetEmpty();
        int16_t one = -2;
        bool turn_flips = true;
        ASSERT_TRUE(s.ComputeBoundsAndOrientation(one, extremes, turn_flips)) << i;
        EXPECT_EQ(one, orientation) << i;
        EXPECT_EQ(std::memcmp(&s.bounds, &two, sizeof two), 0) << i;
        // A single point measures nothing, and nothing is certain of it turned.
        if (!c.inside_square) EXPECT_FALSE(turn_flips) << i;
        if (turn_flips) {
            s.ReverseBoundary();
            EXPECT_NE(s.BoundaryOrientation(), orientation) << i;
        }
    }
}

} // namespace float_shape_cases
