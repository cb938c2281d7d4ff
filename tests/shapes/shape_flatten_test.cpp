// The flattener of shape segments: straight segments give their ends, curves
// split at least once and at most to the ninth level, the points run from P0
// to P3 with rising curve parameters, and a loop that closes on itself or
// coordinates at the ends of the 16.16 range end like any other segment.
#include "shapes/shape_flatten.h"

#include <gtest/gtest.h>

#include <climits>

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

// Flattens cubic segments into point arrays and checks the count, the two ends and the curve
// parameter of each result. Segment() builds the input, and bezeval_t returns the points with a
// parameter t that runs from 0 to kOne, while bezeval returns the points alone. A curve gives one
// start point plus two points for each final piece, so the expected counts are odd. Output buffers
// are sized by kBezPointsMost, as the caller supplies the storage.
constexpr int32_t kOne = 0x10000;

// Takes the values as x0, y0, x1, y1 and so on up to y3. The list must hold eight of them, since
// the loop reads that many without checking for its end.
Shapes::bez_segment Segment(std::initializer_list<int32_t> xy) {
    Shapes::bez_segment s;
    auto it = xy.begin();
    for (int i = 0; i < 4; ++i) {
        s.x[i] = *it++;
        s.y[i] = *it++;
    }
    return s;
}

// The segment counts as straight because each handle lies on its own end: P1 equals P0 and P2
// equals P3.
TEST(ShapeFlatten, AStraightSegmentGivesItsTwoEnds) {
    Shapes::path_point out[Shapes::kBezPointsMost];
    const int n = Shapes::bezeval_t(Segment({0, 0, 0, 0, 10 * kOne, 5 * kOne, 10 * kOne, 5 * kOne}), kOne, out);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].t, 0);
    EXPECT_EQ(out[1].x, 10 * kOne);
    EXPECT_EQ(out[1].y, 5 * kOne);
    EXPECT_EQ(out[1].t, kOne);
}

// The plain form gives the same points without their parameters.
TEST(ShapeFlatten, PlainPointsAreTheParameterisedOnes) {
    // One straight segment and one S-shaped curve, so both the two-point result and the splitting
    // path are compared.
    for (const Shapes::bez_segment& s :
         {Segment({0, 0, 0, 0, 10 * kOne, 5 * kOne, 10 * kOne, 5 * kOne}),
          Segment({0, 0, 0, 40 * kOne, 30 * kOne, -40 * kOne, 30 * kOne, 0})}) {
        Shapes::path_point with_t[Shapes::kBezPointsMost];
        Shapes::path_xy plain[Shapes::kBezPointsMost];
        const int n = Shapes::bezeval_t(s, kOne / 4, with_t);
        ASSERT_EQ(Shapes::bezeval(s, kOne / 4, plain), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(plain[i].x, with_t[i].x) << i;
            EXPECT_EQ(plain[i].y, with_t[i].y) << i;
        }
    }
}

TEST(ShapeFlatten, SegmentsEndAtTheirEndPointWithRisingParameters) {
    // Where least and most are equal the count is exact; elsewhere they bound it. The count is 1 +
    // 2 * pieces: one split gives 2 pieces and 5 points, 64 pieces give 129, and 256 pieces give
    // 513.
    struct Case {
        const char* what;
        Shapes::bez_segment segment;
        int32_t tolerance;
        int least, most;
    };
    const Case cases[] = {
        {"gentle curve, coarse tolerance", Segment({0, 0, 10 * kOne, 0, 20 * kOne, 0, 30 * kOne, kOne}), 4 * kOne, 5, 5},
        {"arc, fine tolerance", Segment({0, 0, 0, 55 * kOne, 45 * kOne, 100 * kOne, 100 * kOne, 100 * kOne}), kOne / 4,
         9, 129},
        {"loop closing on itself", Segment({5 * kOne, 5 * kOne, 60 * kOne, 0, 60 * kOne, 60 * kOne, 5 * kOne, 5 * kOne}),
         kOne, 5, 513},
        {"every point the same but a handle", Segment({kOne, kOne, kOne, kOne, 2 * kOne, kOne, kOne, kOne}), 1, 5, 513},
        {"zero tolerance splits to the ninth level",
         Segment({0, 0, 0, 100 * kOne, 100 * kOne, 100 * kOne, 100 * kOne, 0}), 0, 513, 513},
        {"coordinates at the ends of the range",
         Segment({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX}), kOne, 5, 513},
        {"a loop at the ends of the range", Segment({INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN,
                                                      INT32_MAX, INT32_MIN}),
         kOne, 5, 513},
    };
    for (const Case& c : cases) {
        Shapes::path_point out[Shapes::kBezPointsMost];
        const int n = Shapes::bezeval_t(c.segment, c.tolerance, out);
        EXPECT_GE(n, c.least) << c.what;
        EXPECT_LE(n, c.most) << c.what;
        EXPECT_EQ(n % 2, 1) << c.what << ": P0, then a midpoint and an end per piece";
        EXPECT_EQ(out[0].x, c.segment.x[0]) << c.what;
        EXPECT_EQ(out[0].t, 0) << c.what;
        EXPECT_EQ(out[n - 1].x, c.segment.x[3]) << c.what;
        EXPECT_EQ(out[n - 1].y, c.segment.y[3]) << c.what;
        EXPECT_EQ(out[n - 1].t, kOne) << c.what;
        // Strict growth is possible even at the finest split: 512 steps over 65536 leave 128
        // between neighbouring parameters.
        for (int i = 1; i < n; ++i) ASSERT_GT(out[i].t, out[i - 1].t) << c.what << " at " << i;
    }
}

TEST(ShapeFlatten, TheSameSegmentGivesTheSamePoints) {
    const Shapes::bez_segment s = Segment({3, 7, 40 * kOne, -9 * kOne, -20 * kOne, 33 * kOne, 50 * kOne, 50 * kOne});
    Shapes::path_point a[Shapes::kBezPointsMost], b[Shapes::kBezPointsMost];
    const int n = Shapes::bezeval_t(s, kOne / 8, a);
    ASSERT_EQ(Shapes::bezeval_t(s, kOne / 8, b), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    // The point at t = 1/2 is the midpoint of the first split, by halving.
    auto h = [](int32_t a, int32_t b) { return (a + b) / 2; };
    // Halves in the same order as a curve split, because each integer division drops its remainder
    // and another order could differ in the last bit. For x, the first halvings give 1310721,
    // 655360 and 983040, the next two 983040 and 819200, and the last 901120, which is 13.75
    // units. The plain int sums cannot overflow with coordinates this small.
    const int32_t m = h(h(h(s.x[0], s.x[1]), h(s.x[1], s.x[2])), h(h(s.x[1], s.x[2]), h(s.x[2], s.x[3])));
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (a[i].t == kOne / 2) {
            EXPECT_EQ(a[i].x, m);
            found = true;
        }
    // Without this the loop would pass silently if no point had a parameter of exactly one half.
    EXPECT_TRUE(found);
}

} // namespace
