// The float database against its formulas written out entry by entry: the
// soften cascade (at 1 and 4 threads), the highpass, the line map and the
// hysteresis threshold with their documented values, rows across the batch
// seams of the window filters, the partial pass held at 1 for wide radii, and
// progress reported on the filters' own scale after a soften.
#include "imaging_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "imaging/float_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

using namespace Zantiq::Orvella::Imaging;
using Plane = std::vector<float>;

// Bit copies in both directions let the picture database carry floats in its 32-bit pixel words.
// Comparing planes as words is also stricter than comparing floats: 0.0 and -0.0 differ, and one
// wrong last bit fails the test.
Image Words(const Plane& p) {
    Image out(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = std::bit_cast<uint32_t>(p[i]);
    return out;
}
Plane Floats(const Image& words) {
    Plane out(words.size());
    for (size_t i = 0; i < words.size(); ++i) out[i] = std::bit_cast<float>(words[i]);
    return out;
}

// The seed fixes the sequence, so calling this again with the same size and seed gives the same
// plane. Values lie in the 0 ... 1 range the filters work on.
Plane NoisePlane(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    Plane out(size_t(w) * size_t(h));
    for (float& v : out) v = value(random);
    return out;
}

// One line of the reference tap.
Plane RefLine(const Plane& in, int s, bool vertical) {
    // Each output is a quarter of twice the centre plus two values s away. The caller must keep 2
    // * s <= n, otherwise the one remaining neighbour of an end value could lie outside the line.
    const int n = int(in.size());
    Plane out(in.size());
    for (int i = 0; i < n; ++i) {
        const float c = in[size_t(i)];
        // The volatile store rounds the result to a plain float, so no extra precision can slip
        // into a comparison made bit by bit.
        volatile float v;
        // Where one neighbour would fall outside, the line's first or last value stands in for it.
        // Inside the line, the vertical and horizontal forms add the same two neighbours in
        // opposite orders; float addition depends on order, so merging the branches could change
        // last bits.
        if (i < s) v = ((2.0f * c + in[0]) + in[size_t(i + s)]) * 0.25f;
        else if (i >= n - s) v = ((2.0f * c + in[size_t(n - 1)]) + in[size_t(i - s)]) * 0.25f;
        else if (vertical) v = ((2.0f * c + in[size_t(i - s)]) + in[size_t(i + s)]) * 0.25f;
        else v = ((2.0f * c + in[size_t(i + s)]) + in[size_t(i - s)]) * 0.25f;
        out[size_t(i)] = v;
    }
    return out;
}

// Whole passes at distances 1, 2, 4 and so on, then one last pass at 1 << k blended in by the
// fraction. Radius 3 on the 67 x 45 plane has log2 = 1.585, so k = 1: a full pass at distance 1,
// then a pass at distance 2 weighted 0.585.
void RefFloatSoften(Plane& p, int W, Rect r, float radius) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (radius == 0.0f) return;
    // The widest distance is the largest power of two within half the shorter side, which keeps 2
    // * s <= n in RefLine. A side of 45 gives log2(22.5) = 4.49, so 4 and a distance of 16. A side
    // of 1 gives -1: the loop below never runs and the plane stays as it was.
    const int kmax = int(std::floor(std::log(double(std::min(0.5f * w, 0.5f * h))) / 0.6931471805599453));
    // Radii below 1 have a negative logarithm and are held at 0. Radius 0.5 then gives k = 0 and a
    // fraction of 0, so its single pass leaves the values unchanged.
    float lr = std::max(0.0f, float(std::log(double(radius)) / 0.6931471805599453));
    const int k = std::min(kmax, int(std::floor(lr)));
    // When kmax limits k, the remainder can exceed 1 and is held there. Radius 100 on a 28 x 28
    // rectangle has log2 = 6.64 but k = 3, so the fraction is 1 instead of 3.64.
    const float fraction = std::min(lr - float(k), 1.0f);
    Plane scratch(p.size());
    for (int pass = 0; pass <= k; ++pass) {
        const int s = pass < k ? 1 << pass : (k < 0 ? 0 : 1 << k);
        // Columns go from the plane to the scratch, leaving the plane intact, because the last
        // pass still needs the values from before it.
        for (int x = r.left; x < r.right; ++x) {
            Plane line(static_cast<size_t>(h));
            for (int y = 0; y < h; ++y) line[size_t(y)] = p[size_t(r.top + y) * W + x];
            const Plane out = RefLine(line, s, true);
            for (int y = 0; y < h; ++y) scratch[size_t(r.top + y) * W + x] = out[size_t(y)];
        }
        for (int y = r.top; y < r.bottom; ++y) {
            Plane line(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x) line[size_t(x)] = scratch[size_t(y) * W + r.left + x];
            const Plane out = RefLine(line, s, false);
            for (int x = 0; x < w; ++x) {
                float& v = p[size_t(y) * W + r.left + x];
                // Whole passes replace the value. The last one moves it from its value before the
                // pass towards the softened one by the fraction.
                v = pass < k ? out[size_t(x)] : v + (out[size_t(x)] - v) * fraction;
            }
        }
        if (k < 0) break;
    }
}

class FloatDatabaseTest : public ImagingTest {
protected:
    RIP::IPictureDatabase* Values(int w, int h, const Plane& p) { return Database(w, h, Words(p)); }
    Plane ReadValues(RIP::IPictureDatabase* db, int w, int h) { return Floats(Read(db, w, h)); }
};

TEST_F(FloatDatabaseTest, SoftenMatchesTheFormulasAtOneAndFourThreads) {
    constexpr int W = 67, H = 45;
    struct Case {
        float radius;
        Rect rect;
    };
    // Rectangles are top, left, bottom, right. Besides ordinary radii, the cases take a radius
    // below 1, one limited by the rectangle's size, and a rectangle one row high, for which the
    // reference makes no pass.
    const Case cases[] = {{3.0f, {0, 0, H, W}},     {0.5f, {0, 0, H, W}},   {7.3f, {5, 9, 40, 60}},
                          {30.0f, {0, 0, H, W}},    {2.0f, {10, 0, 11, W}}, {100.0f, {2, 2, 30, 30}}};
    const Plane original = NoisePlane(W, H, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        Plane expected = original;
        RefFloatSoften(expected, W, c.rect, c.radius);
        for (const int threads : {1, 4}) {
            omp_set_num_threads(threads);
            RIP::IPictureDatabase* db = Values(W, H, original);
            // The scratch starts with different noise, so a value read from it before being
            // written would show up in the result.
            RIP::IPictureDatabase* scratch = Values(W, H, NoisePlane(W, H, 4));
            CFloatDatabase engine;
            EXPECT_EQ(engine.Soften(db, scratch, c.rect, c.radius, {}), FilterStatus::done);
            // The whole plane is compared, so pixels outside the rectangle must also keep their
            // words.
            EXPECT_EQ(Words(ReadValues(db, W, H)), Words(expected));
        }
    }
}

TEST_F(FloatDatabaseTest, AConstantPlaneStaysConstantAndWideRadiiHoldAtOne) {
    constexpr int S = 100;
    // None of these has an exact binary form, so rounding that drifted from pass to pass would
    // break the exact equality below.
    for (const float v : {0.1f, 0.3333333f, 0.77f}) {
        RIP::IPictureDatabase* db = Values(S, S, Plane(size_t(S) * S, v));
        RIP::IPictureDatabase* scratch = Values(S, S, Plane(size_t(S) * S, 0.0f));
        CFloatDatabase engine;
        EXPECT_EQ(engine.Soften(db, scratch, Rect{0, 0, S, S}, 37.0f, {}), FilterStatus::done);
        for (float got : ReadValues(db, S, S)) ASSERT_EQ(got, v);
    }
    // A step from 0 to 1: radius 65 and 900 give radius 64's values, all within 0 ... 1.
    Plane step(size_t(S) * S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) step[size_t(y) * S + x] = x < S / 2 ? 0.0f : 1.0f;
    const auto run = [&](float radius) {
        RIP::IPictureDatabase* db = Values(S, S, step);
        RIP::IPictureDatabase* scratch = Values(S, S, Plane(step.size(), 0.0f));
        CFloatDatabase engine;
        EXPECT_EQ(engine.Soften(db, scratch, Rect{0, 0, S, S}, radius, {}), FilterStatus::done);
        return ReadValues(db, S, S);
    };
    // A side of 100 limits k to 5. Radius 64 has log2 = 6, which leaves a fraction of exactly 1,
    // and wider radii are held at that same 1.
    const Plane r64 = run(64.0f), r65 = run(65.0f), r900 = run(900.0f);
    EXPECT_EQ(Words(r65), Words(r64));
    EXPECT_EQ(Words(r900), Words(r64));
    // A fraction above 1 would carry the blend beyond the softened value and could push results
    // next to the step outside this range.
    for (float v : r65) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}

TEST_F(FloatDatabaseTest, HighpassAroundTheSoftenedValues) {
    constexpr int W = 40, H = 30;
    // Amount 1 of a constant plane: 0.5 everywhere.
    RIP::IPictureDatabase* flat = Values(W, H, Plane(size_t(W) * H, 0.25f));
    RIP::IPictureDatabase* scratch = Values(W, H, Plane(size_t(W) * H, 0.0f));
    RIP::IPictureDatabase* saved = Values(W, H, Plane(size_t(W) * H, 0.0f));
    CFloatDatabase engine;
    EXPECT_EQ(engine.Highpass(flat, scratch, saved, Rect{0, 0, H, W}, 4.0f, 1.0f, {}), FilterStatus::done);
    // The softened plane is also 0.25, so (0.5 - 0.25) x 1 + 0.25 = 0.5.
    for (float v : ReadValues(flat, W, H)) ASSERT_EQ(v, 0.5f);
    // Amount 2 of noise: (0.5 - Q) x 2 + O, Q the soften of O; the saved copy holds O.
    const Plane o = NoisePlane(W, H, 11);
    Plane q = o;
    RefFloatSoften(q, W, Rect{0, 0, H, W}, 6.0f);
    RIP::IPictureDatabase* db = Values(W, H, o);
    std::vector<float> progress;
    EXPECT_EQ(engine.Highpass(db, scratch, saved, Rect{0, 0, H, W}, 6.0f, 2.0f,
                              [&](float f) { progress.push_back(f); }),
              FilterStatus::done);
    Plane want(o.size());
    for (size_t i = 0; i < o.size(); ++i) {
        // Storing the product first rounds it to a float, so the compiler cannot fuse it with the
        // addition below into one differently rounded step.
        volatile float t = (0.5f - q[i]) * 2.0f;
        want[i] = t + o[i];
    }
    EXPECT_EQ(Words(ReadValues(db, W, H)), Words(want));
    EXPECT_EQ(Words(ReadValues(saved, W, H)), Words(o));
    // k = 2: the copy, two whole passes, the partial pass and the combination.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Five equal stages of H rows each, reported as a row begins: the last report is (4 + 29/30) /
    // 5 = 1 - 0.2/30.
    EXPECT_NEAR(progress.back(), 1.0f - 0.2f / float(H), 1e-4);
    // A radius of 0 copies nothing.
    RIP::IPictureDatabase* untouched = Values(W, H, Plane(size_t(W) * H, 0.125f));
    EXPECT_EQ(engine.Highpass(db, scratch, untouched, Rect{0, 0, H, W}, 0.0f, 1.0f, {}), FilterStatus::done);
    for (float v : ReadValues(untouched, W, H)) ASSERT_EQ(v, 0.125f);
}

TEST_F(FloatDatabaseTest, EdgeDetectValues) {
    constexpr int W = 9, H = 7;
    const auto run = [&](Plane p, float gain) {
        RIP::IPictureDatabase* db = Values(W, H, p);
        CFloatDatabase engine;
        EXPECT_EQ(engine.EdgeDetect(db, Rect{0, 0, H, W}, gain, {}), FilterStatus::done);
        return ReadValues(db, W, H);
    };
    // A plane of 0: v = 0 everywhere, stored 1.0.
    for (float v : run(Plane(size_t(W) * H, 0.0f), 1.0f)) ASSERT_EQ(v, 1.0f);
    // A single 1.0: v = 8 at the centre (1.0) and -1 at its eight neighbours (0.0).
    Plane dot(size_t(W) * H, 0.0f);
    dot[size_t(3) * W + 4] = 1.0f;
    const Plane out = run(dot, 1.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The neighbours' -1 is at most 0.62, so it gains 1 and ends at 0.0. Pixels further
            // away have v = 0 and end at 1.0, like the centre, whose 8 is cut to 1.
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1 && !(x == 4 && y == 3);
            ASSERT_EQ(out[size_t(y) * W + x], near ? 0.0f : 1.0f) << x << "," << y;
        }
    // v = 0.62 exactly folds to 1.0; 0.63 stays.
    for (const auto& [v, want] : {std::pair{0.62f, 1.0f}, std::pair{0.63f, 0.63f}}) {
        Plane p(size_t(W) * H, 0.0f);
        // With all neighbours at 0 the filter yields 8 times the centre. Dividing by 8 only shifts
        // the exponent, so v comes back exactly and the test hits the limit itself.
        p[size_t(3) * W + 4] = v / 8.0f;
        EXPECT_EQ(run(p, 1.0f)[size_t(3) * W + 4], want) << v;
    }
    // A gain of 0 changes nothing.
    EXPECT_EQ(Words(run(dot, 0.0f)), Words(dot));
}

TEST_F(FloatDatabaseTest, HysteresisThresholdCases) {
    constexpr int W = 5, H = 5;
    struct Case {
        float centre, one_neighbour;
        float want;
    };
    // t1 = t2 = 0.5; the other neighbours are 0.9.
    const Case cases[] = {{0.9f, 0.5f, 0.9f}, {0.9f, 0.51f, 1.0f}, {0.5f, 0.9f, 0.5f}, {0.7f, 0.2f, 0.7f}};
    // A pixel becomes 1.0 only if it is strictly above t1 and its eight neighbours are strictly
    // above t2; otherwise it keeps its value. A neighbour of exactly 0.5 therefore blocks the
    // change while 0.51 allows it, and a centre of exactly 0.5 stays.
    for (const Case& c : cases) {
        Plane p(size_t(W) * H, 0.9f);
        p[size_t(2) * W + 2] = c.centre;
        p[size_t(1) * W + 3] = c.one_neighbour;
        RIP::IPictureDatabase* db = Values(W, H, p);
        CFloatDatabase engine;
        EXPECT_EQ(engine.HysteresisThreshold(db, Rect{0, 0, H, W}, 0.5f, 0.5f, {}), FilterStatus::done);
        EXPECT_EQ(ReadValues(db, W, H)[size_t(2) * W + 2], c.want) << c.centre << " " << c.one_neighbour;
    }
}

// The window filters work in place in batches of rows: rows beside a batch's
// seam still see their neighbours as they were, at any thread count.
TEST_F(FloatDatabaseTest, WindowFiltersAcrossBatchSeams) {
    constexpr int W = 23, H = 600;
    const Plane p = NoisePlane(W, H, 21);
    // Coordinates outside the plane take the nearest edge pixel, so border pixels also have a full
    // 3 x 3 window.
    const auto at = [&](int x, int y) {
        return p[size_t(std::clamp(y, 0, H - 1)) * W + size_t(std::clamp(x, 0, W - 1))];
    };
    Plane edges(p.size()), white(p.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The additions run in a fixed order, left column, centre column, right column,
            // because the results are compared bit by bit and another order could round
            // differently.
            volatile float v = (((((((-(at(x - 1, y) + at(x - 1, y - 1)) - at(x - 1, y + 1)) + 8.0f * at(x, y)) -
                                   at(x, y - 1)) - at(x, y + 1)) - at(x + 1, y)) - at(x + 1, y - 1)) - at(x + 1, y + 1)) *
                               0.75f;
            float f = v;
            // The fold comes before the clamp: -0.3 becomes 0.7, 0.5 becomes 1.5 and is cut to 1,
            // while -1.2 becomes -0.2 and is held at 0.
            if (f <= 0.62f) f += 1.0f;
            edges[size_t(y) * W + x] = f >= 1.0f ? 1.0f : (f >= 0.0f ? f : 0.0f);
            bool all = at(x, y) > 0.3f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) all = all && at(x + dx, y + dy) > 0.1f;
            white[size_t(y) * W + x] = all ? 1.0f : at(x, y);
        }
    for (const int threads : {1, 4}) {
        omp_set_num_threads(threads);
        // Each filter overwrites its input, so each gets its own copy of the noise.
        RIP::IPictureDatabase* a = Values(W, H, p);
        RIP::IPictureDatabase* b = Values(W, H, p);
        CFloatDatabase engine;
        EXPECT_EQ(engine.EdgeDetect(a, Rect{0, 0, H, W}, 0.75f, {}), FilterStatus::done);
        EXPECT_EQ(engine.HysteresisThreshold(b, Rect{0, 0, H, W}, 0.3f, 0.1f, {}), FilterStatus::done);
        EXPECT_EQ(Words(ReadValues(a, W, H)), Words(edges));
        EXPECT_EQ(Words(ReadValues(b, W, H)), Words(white));
    }
}

// After a soften has left its scale and offset behind, the line map and the
// threshold still report 0 ... 1 over their own rows.
TEST_F(FloatDatabaseTest, WindowFiltersReportProgressOnTheirOwnScale) {
    constexpr int W = 30, H = 20;
    RIP::IPictureDatabase* db = Values(W, H, NoisePlane(W, H, 5));
    RIP::IPictureDatabase* scratch = Values(W, H, Plane(size_t(W) * H, 0.0f));
    // One engine serves all three filters, so whatever the soften leaves in it is still there when
    // the others run.
    CFloatDatabase engine;
    std::vector<float> soften;
    EXPECT_EQ(engine.Soften(db, scratch, Rect{0, 0, H, W}, 5.0f, [&](float f) { soften.push_back(f); }),
              FilterStatus::done);
    ASSERT_FALSE(soften.empty());
    EXPECT_GT(soften.back(), 0.9f);
    for (const bool edge : {true, false}) {
        std::vector<float> progress;
        const FilterProgress report = [&](float f) { progress.push_back(f); };
        const FilterStatus status = edge ? engine.EdgeDetect(db, Rect{0, 0, H, W}, 1.0f, report)
                                         : engine.HysteresisThreshold(db, Rect{0, 0, H, W}, 0.5f, 0.5f, report);
        EXPECT_EQ(status, FilterStatus::done);
        // One report per row, made with the rows finished so far: row 0 reports 0 and the last row
        // 19/20, never 1.
        ASSERT_EQ(progress.size(), size_t(H));
        for (int j = 0; j < H; ++j) EXPECT_NEAR(progress[size_t(j)], float(j) / float(H), 1e-5) << j;
    }
}

TEST_F(FloatDatabaseTest, AStoreThatCannotBeReadIsReported) {
    RIP::IPictureDatabase* db = Values(20, 20, Plane(400, 0.5f));
    RIP::IPictureDatabase* scratch = Values(20, 20, Plane(400, 0.0f));
    CFloatDatabase engine;
    // Rows below the database's tile grid cannot be read.
    EXPECT_EQ(engine.Soften(db, scratch, Rect{0, 0, 300, 20}, 4.0f, {}), FilterStatus::store_failed);
    EXPECT_EQ(engine.EdgeDetect(db, Rect{200, 0, 300, 20}, 1.0f, {}), FilterStatus::store_failed);
}

} // namespace
} // namespace imaging_test
