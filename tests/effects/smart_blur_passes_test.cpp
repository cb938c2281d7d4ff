// Smart Blur on pictures of the picture model: the plans of the amounts, the
// per-pixel rules (every colour comes back from its own luminance, clamping),
// the derivative and normalisation rules at the rectangle's edges, the whole
// run against a plain reference in memory at one and at four threads, what is
// left alone (outside the rectangle, top bytes, flat areas, amount 0), the
// selection blend, the progress cursors, and rows that cannot be had ending
// the run with the picture unchanged.
#include "../picture/picture_fixture.h"

#include <omp.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "effects/focus/smart_blur_passes.h"
#include "picture/picture_create.h"
#include "resources/progress.h"
#include "utility/tile_memory.h"
#include "support/word_hashes.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
using Fx::SmartBlurResult;
using Image = std::vector<uint32_t>;

// Pixels come back row after row without padding, so (x, y) is at y * width + x, the indexing used
// throughout the tests. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
Image Read(Picture::picture* p) {
    Image out(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
    return out;
}

// The image must hold at least width * height words, since its size is not checked here. A failing
// ASSERT leaves only this helper, so the calling test goes on.
void Write(Picture::picture* p, const Image& image) {
    for (int y = 0; y < p->height; ++y)
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, image.data() + size_t(y) * p->width));
}

// Pseudo-random pixels, top bytes included, the same every run.
Image Noise(int width, int height, unsigned seed) {
    // The C++ standard fixes the output of mt19937 for a given seed, so the pixels do not depend
    // on the library. The hashes in the last test rest on that.
    std::mt19937 random(seed);
    Image out(size_t(width) * size_t(height));
    for (uint32_t& v : out) v = uint32_t(random());
    return out;
}

// Soft shapes with edges: smooth ramps, a hard step and a little noise, so the
// flow has both texture to flatten and edges to keep.
Image Shapes(int width, int height) {
    std::mt19937 random(7);
    Image out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The left half starts at 40 and the right half at 200. The ramp adds at most 30 and
            // the noise at most 8, so channels stay within 40 to 238 and the clamp only guards
            // later changes to these numbers.
            const int base = x < width / 2 ? 40 : 200;
            const auto c = [&](int k) { return uint32_t(std::clamp(base + (y * k) % 31 + int(random() % 9), 0, 255)); };
            // The top byte carries the column, so a run that disturbs top bytes fails the
            // comparison with the reference. Column 260, for example, stores 4.
            out[size_t(y) * width + x] = uint32_t(x & 0xFF) << 24 | c(1) << 16 | c(2) << 8 | c(3);
        }
    return out;
}

// ---------------------------------------------------------------- a plain reference

using Plane = std::vector<float>;

// Inner columns take half the difference of their two neighbours, the end columns the plain
// difference to their one neighbour. The row 1 4 9 16 25 gives 3 4 6 8 9: the middle is (16 - 4) /
// 2 = 6, the last 25 - 16 = 9. A single column has no neighbour and stays 0.
Plane Dx(const Plane& v, int w, int h) {
    Plane out(v.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto at = [&](int j) { return v[size_t(y) * w + j]; };
            float d = 0.0f;
            if (w > 1) d = x == 0 ? at(1) - at(0) : x == w - 1 ? at(w - 1) - at(w - 2) : (at(x + 1) - at(x - 1)) * 0.5f;
            out[size_t(y) * w + x] = d;
        }
    return out;
}

// The same rule as Dx, taken down the columns, with the neighbours one row apart. A single row
// gives 0 throughout.
Plane Dy(const Plane& v, int w, int h) {
    Plane out(v.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto at = [&](int i) { return v[size_t(i) * w + x]; };
            float d = 0.0f;
            if (h > 1) d = y == 0 ? (at(1) - at(0)) * 1.0f : y == h - 1 ? (at(h - 1) - at(h - 2)) * 1.0f : (at(y + 1) - at(y - 1)) * 0.5f;
            out[size_t(y) * w + x] = d;
        }
    return out;
}

// The whole run on `rect` of an image in memory, one plane at a time.
Image Reference(const Image& image, int width, Rect r, float amount) {
    // Each step takes the gradient of the luminance, scales it to about length one, and adds dt
    // times the divergence of that field to the luminance. The tests compare the result word for
    // word with smartBlur, so regrouping the float arithmetic here can break them through rounding
    // alone.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const auto pixel = [&](int i, int j) { return image[size_t(r.top + i) * width + size_t(r.left + j)]; };
    // The plane covers only the rectangle, so no pixel outside it enters the derivatives and the
    // rectangle's edges count as the ends of the rows and columns.
    Plane L(size_t(w) * h);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) L[size_t(i) * w + j] = Fx::smart_blur_luminance(pixel(i, j));
    const Fx::SmartBlurPlan plan = Fx::smart_blur_plan(amount);
    for (int n = 0; n < plan.iterations; ++n) {
        Plane X = Dx(L, w, h), Y = Dy(L, w, h);
        for (size_t k = 0; k < L.size(); ++k) {
            const float s = X[k] * X[k] + Y[k] * Y[k];
            // The small addend keeps the factor finite for tiny gradients. For the gradient (3,
            // 4), s is 25 and the factor just under 0.2. A zero or not-a-number s fails the
            // comparison and takes the factor 1, so a zero gradient stays zero.
            const float f = s > 0.0f ? 1.0f / (std::sqrt(s) + 0.000001f) : 1.0f;
            X[k] *= f;
            Y[k] *= f;
        }
        // Both second derivatives are finished before L is touched, so a step reads only values of
        // the step before it.
        const Plane DX = Dx(X, w, h), DY = Dy(Y, w, h);
        for (size_t k = 0; k < L.size(); ++k) L[k] = (DX[k] + DY[k]) * plan.dt + L[k];
    }
    // Starting from a copy keeps the pixels outside the rectangle. The colours are recombined from
    // the untouched input, with only the luminance taken from the flow.
    Image out = image;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            out[size_t(r.top + i) * width + size_t(r.left + j)] = Fx::smart_blur_recombine(pixel(i, j), L[size_t(i) * w + j]);
    return out;
}

// ---------------------------------------------------------------- fixture

// A tile manager that refuses the n-th request for room (0: none) and counts them.
class RefusingPreparer : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    explicit RefusingPreparer(int refuse) : mRefuse(refuse) {}
    // Requests count from 1 and only the n-th is refused, so later ones are granted again. With 0
    // nothing is refused, because the counter is already 1 at the first comparison.
    bool memory_prep(unsigned long long) override { return ++requests != mRefuse; }
    int requests = 0;

private:
    int mRefuse;
};

// Installs a preparer for the length of a scope and puts the former one back at its end. The
// preparer must be declared before this object, so that it is destroyed after it and is never
// installed once gone.
class ScopedPreparer {
public:
    explicit ScopedPreparer(Zantiq::Orvella::Utility::IMemoryPreparer* p)
        : mPrevious(Zantiq::Orvella::Utility::TileMemoryPreparer::set(p)) {}
    ~ScopedPreparer() { Zantiq::Orvella::Utility::TileMemoryPreparer::set(mPrevious); }

private:
    Zantiq::Orvella::Utility::IMemoryPreparer* mPrevious;
};

// Sets the OpenMP thread count for the parallel regions that follow in the scope. The setting
// would otherwise outlast the test, so the destructor restores the former maximum.
class ScopedThreads {
public:
    explicit ScopedThreads(int n) : mPrevious(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ScopedThreads() { omp_set_num_threads(mPrevious); }

private:
    int mPrevious;
};

class SmartBlurTest : public PictureTest {
protected:
    // Tests leave their pictures to this method. They are disposed before the base fixture tears
    // down, while what it set up still stands.
    void TearDown() override {
        for (Picture::picture* p : mPictures) dispose_picture(p);
        PictureTest::TearDown();
    }
    // make_picture takes the height before the width, both as short. The picture is listed for
    // disposal before its pixels are written, so a failed write does not leak it, and it then
    // becomes the main canvas.
    Picture::canvas* Canvas(int width, int height, const Image& pixels) {
        Picture::canvas* c = Picture::make_picture(short(height), short(width), "", 0xFF000000u, false, false);
        EXPECT_NE(c, nullptr);
        mPictures.push_back(c);
        Write(c, pixels);
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }
    Picture::layer* Layer(int width, int height, const Image& pixels) {
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        mPictures.push_back(l);
        Write(l, pixels);
        return l;
    }
    // The rectangle is passed by value and smartBlur gets the address of that copy, so the
    // caller's rectangle stays as it was for later comparisons.
    static SmartBlurResult Blur(Picture::picture* p, Rect r, float amount, bool masked = false, bool shown = false) {
        return Fx::smartBlur(Fx::smart_blur_target(p), &r, masked, shown, amount);
    }
    // The same over the float planes of the tile store.
    static SmartBlurResult StoreBlur(Picture::picture* p, Rect r, float amount, bool masked = false, bool shown = false) {
        return Fx::smartBlur(Fx::smart_blur_target(p), &r, masked, shown, amount, 0);
    }
    std::vector<Picture::picture*> mPictures;
};

// ---------------------------------------------------------------- plans and rules

TEST(SmartBlurPlan, AmountsGiveStepsTimeStepsAndBarShares) {
    // The expected plans follow a total flow time of 32 * amount, cut into equal steps no longer
    // than 1, with at least four steps. For 0.13 the total is 4.16, which needs five steps of
    // 0.832. The pass counts are six for each step plus three: 5 * 6 + 3 = 33.
    const struct {
        float amount;
        int iterations;
        float dt;
        int passes;
    } cases[] = {
        {0.0f, 4, 0.0f, 27},   {0.1f, 4, 0.8f, 27},  {0.125f, 4, 1.0f, 27}, {0.13f, 5, 0.832f, 33},
        {0.25f, 8, 1.0f, 51},  {0.5f, 16, 1.0f, 99}, {1.0f, 32, 1.0f, 195},
    };
    for (const auto& c : cases) {
        const Fx::SmartBlurPlan plan = Fx::smart_blur_plan(c.amount);
        EXPECT_EQ(plan.iterations, c.iterations) << c.amount;
        EXPECT_NEAR(plan.dt, c.dt, 1e-6f) << c.amount;
        EXPECT_LE(plan.dt, 1.0f) << c.amount;
        EXPECT_EQ(plan.pass_count(), c.passes) << c.amount;
    }
    // Here the total is exactly 4, on the border between four and five steps. The exact comparison
    // catches a dt slightly below 1, which the tolerance above would let through.
    EXPECT_EQ(Fx::smart_blur_plan(0.125f).dt, 1.0f);
}

TEST(SmartBlurRules, AmountsOutsideZeroToOneAndNotANumberAreRefused) {
    // 1.0000001f is the next float above 1, so the upper limit is tested as tightly as the type
    // allows.
    const struct {
        float amount;
        bool valid;
    } cases[] = {{0.0f, true}, {1.0f, true}, {0.5f, true}, {1.0000001f, false}, {-0.0000001f, false},
                 {std::numeric_limits<float>::quiet_NaN(), false}, {-std::numeric_limits<float>::infinity(), false}};
    for (const auto& c : cases) EXPECT_EQ(Fx::smart_blur_amount_valid(c.amount), c.valid) << c.amount;
}

TEST(SmartBlurRules, EveryColourComesBackFromItsOwnLuminance) {
    int wrong = 0;
    uint32_t first = 0;
    // Runs through all 16,777,216 colours, because a rounding slip might touch just a few of them.
    // Unchanged luminance has to mean unchanged pixels, or flat areas and amount 0 would alter the
    // picture.
    for (uint32_t colour = 0; colour < 0x1000000u; ++colour) {
        // The product wraps at 32 bits and its top byte becomes the pixel's, so varied top bytes
        // are checked for being carried through as well.
        const uint32_t pixel = colour | (colour * 2654435761u & 0xFF000000u);
        // The count rises only on a mismatch, and the first bad pixel alone is kept, so a broken
        // rule gives one message instead of millions.
        if (Fx::smart_blur_recombine(pixel, Fx::smart_blur_luminance(pixel)) != pixel && wrong++ == 0) first = pixel;
    }
    EXPECT_EQ(wrong, 0) << std::hex << "first " << first;
}

TEST(SmartBlurRules, LuminanceRunsFromBlackToStudioWhite) {
    // The values for pure red, green and blue add up to 219, the value for white. The first two
    // cases differ only in the top byte, which must not count.
    const struct {
        uint32_t pixel;
        float luminance;
    } cases[] = {{0x00000000u, 0.0f},   {0xFF000000u, 0.0f},    {0x00FFFFFFu, 219.0f},
                 {0x00FF0000u, 65.481f}, {0x0000FF00u, 128.553f}, {0x000000FFu, 24.966f}};
    for (const auto& c : cases) EXPECT_NEAR(Fx::smart_blur_luminance(c.pixel), c.luminance, 2e-5f) << std::hex << c.pixel;
}

TEST(SmartBlurRules, RecombinedChannelsAreClampedNotWrapped) {
    // The expected colours fit one shift for the three channels, the luminance difference times
    // 255 / 219, rounded and clamped. Red to 219: (219 - 65.481) * 255 / 219 is about 178.8, so
    // green and blue become 179, 0xB3. Blue to 0: the shift is about -29.1, which leaves 226,
    // 0xE2.
    const struct {
        uint32_t pixel;
        float luminance;
        uint32_t expected;
    } cases[] = {
        {0x12FFFFFFu, 300.0f, 0x12FFFFFFu},  // far above white
        {0x34000000u, -50.0f, 0x34000000u},  // far below black
        {0x00FF0000u, 219.0f, 0x00FFB3B3u},  // red brightened to white: red held at 255
        {0x000000FFu, 0.0f, 0x000000E2u},    // blue darkened to black: red and green held at 0
        {0x00808080u, 219.0f, 0x00FFFFFFu},  // grey brightened to white
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fx::smart_blur_recombine(c.pixel, c.luminance), c.expected) << std::hex << c.pixel;
}

// ---------------------------------------------------------------- single passes

class SmartBlurPassTest : public SmartBlurTest {
protected:
    // A float plane as large as `width` x `height` with `values` in `r`.
    RIP::IPictureDatabase* FloatPlane(int width, int height, Rect r, const std::vector<float>& values) {
        // The tile store takes the width first, unlike make_picture. The fixture owns the plane
        // through mPlanes, so the returned pointer is good until TearDown and must not be disposed
        // by the test.
        RIP::IPictureDatabase* db = tile_store::create(short(width), short(height), 0xFF000000u, RIP::tile_data_pixels, 0, 0);
        mPlanes.push_back(db);
        const int w = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            std::vector<uint32_t> row(static_cast<size_t>(w));
            // The planes hold the bit patterns of floats in 32-bit pixel words. A numeric
            // conversion here would lose fractions, negative values and not-a-number; Floats
            // reverses the cast when reading.
            for (int j = 0; j < w; ++j) row[size_t(j)] = std::bit_cast<uint32_t>(values[size_t(y - r.top) * w + j]);
            EXPECT_TRUE(tile_store::put_row(db, y, r.left, w, row.data()));
        }
        return db;
    }
    static std::vector<float> Floats(RIP::IPictureDatabase* db, Rect r) {
        const int w = r.right - r.left;
        std::vector<float> out;
        for (int y = r.top; y < r.bottom; ++y) {
            std::vector<uint32_t> row(static_cast<size_t>(w));
            EXPECT_TRUE(tile_store::get_row(db, y, r.left, w, row.data()));
            for (uint32_t v : row) out.push_back(std::bit_cast<float>(v));
        }
        return out;
    }
    void TearDown() override {
        for (RIP::IPictureDatabase* db : mPlanes) tile_store::dispose(db);
        SmartBlurTest::TearDown();
    }
    std::vector<RIP::IPictureDatabase*> mPlanes;
};

TEST_F(SmartBlurPassTest, DerivativesAreOneSidedAtTheRectanglesEdges) {
    // In the two by two case the rows are 1 5 and 2 9. The x differences are 4 and 7, each written
    // to both columns; the y differences are 1 and 4, each written to both rows.
    const struct {
        int w, h;
        std::vector<float> values, dx, dy;
    } cases[] = {
        {5, 1, {1, 4, 9, 16, 25}, {3, 4, 6, 8, 9}, {0, 0, 0, 0, 0}},   // one row: no y derivative
        {1, 5, {1, 4, 9, 16, 25}, {0, 0, 0, 0, 0}, {3, 4, 6, 8, 9}},   // one column: no x derivative
        {2, 2, {1, 5, 2, 9}, {4, 4, 7, 7}, {1, 4, 1, 4}},              // two by two: one-sided only
        {1, 1, {7}, {0}, {0}},
    };
    for (const auto& c : cases) {
        // The rectangle sits across a tile boundary, away from the plane's corner.
        const Rect r{int16_t(238), int16_t(239), int16_t(238 + c.h), int16_t(239 + c.w)};
        RIP::IPictureDatabase* from = FloatPlane(300, 300, r, c.values);
        // The targets start at -1, a value no expected result contains, so an element the pass
        // fails to write shows up even where the answer is 0.
        RIP::IPictureDatabase* dx = FloatPlane(300, 300, r, std::vector<float>(c.values.size(), -1.0f));
        RIP::IPictureDatabase* dy = FloatPlane(300, 300, r, std::vector<float>(c.values.size(), -1.0f));
        EXPECT_EQ(Fx::gradientX(from, dx, r, nullptr, 0.0f), SmartBlurResult::done);
        EXPECT_EQ(Fx::gradientY(from, dy, r, nullptr, 0.0f), SmartBlurResult::done);
        EXPECT_EQ(Floats(dx, r), c.dx) << c.w << "x" << c.h;
        EXPECT_EQ(Floats(dy, r), c.dy) << c.w << "x" << c.h;
        // In place along the row, as the flow's second x derivative runs.
        EXPECT_EQ(Fx::gradientX(from, from, r, nullptr, 0.0f), SmartBlurResult::done);
        // Source and target are the same plane here, so the pass must not read neighbours it has
        // already replaced. For 1 4 9 the second value has to be (9 - 1) / 2 = 4; reading the
        // fresh 3 on its left would give 3.
        EXPECT_EQ(Floats(from, r), c.dx) << c.w << "x" << c.h;
    }
}

TEST_F(SmartBlurPassTest, NormalisationDividesByTheGradientsLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Read as pairs, these are six gradients in one row: (3, 4), (0, 0), (-6, 0), (0, 2), one with
    // not a number, and one so short that its square, 1e-60, becomes 0 in a float.
    const std::vector<float> xs{3, 0, -6, 0, nan, 1e-30f}, ys{4, 0, 0, 2, 0, 0};
    const Rect r{0, 0, 1, int16_t(xs.size())};
    RIP::IPictureDatabase* x = FloatPlane(10, 10, r, xs);
    RIP::IPictureDatabase* y = FloatPlane(10, 10, r, ys);
    Fx::ThreadRows a, b;
    ASSERT_TRUE(a.allocate(int(xs.size())) && b.allocate(int(xs.size())));
    EXPECT_EQ(Fx::normalizeGradient(x, y, r, a, b, nullptr, 0.0f), SmartBlurResult::done);
    const std::vector<float> nx = Floats(x, r), ny = Floats(y, r);
    // The factors are built with the same float expression as the rule, small addend included, so
    // the results can be compared exactly and not within a tolerance.
    const float five = 1.0f / (5.0f + 0.000001f), six = 1.0f / (6.0f + 0.000001f), two = 1.0f / (2.0f + 0.000001f);
    EXPECT_EQ(nx[0], 3 * five);
    EXPECT_EQ(ny[0], 4 * five);
    EXPECT_EQ(nx[1], 0.0f); // a zero gradient stays zero
    EXPECT_EQ(ny[1], 0.0f);
    EXPECT_EQ(nx[2], -6 * six);
    EXPECT_EQ(ny[3], 2 * two);
    EXPECT_TRUE(std::isnan(nx[4])); // not a number: the factor is 1
    EXPECT_EQ(ny[4], 0.0f);
    EXPECT_EQ(nx[5], 1e-30f); // a square too small for a float: the factor is 1
}

// ---------------------------------------------------------------- whole runs

TEST_F(SmartBlurTest, RunsMatchThePlainReferenceAtOneAndFourThreads) {
    const int width = 300, height = 260;
    const Image start = Shapes(width, height);
    const struct {
        Rect rect;
        float amount;
    } cases[] = {
        {{200, 220, 250, 280}, 0.13f}, // across both tile boundaries, dt below 1
        {{5, 7, 45, 60}, 0.5f},
        {{0, 0, 260, 300}, 0.1f},      // the whole picture
        {{10, 100, 11, 200}, 0.5f},    // one row
        {{10, 150, 90, 151}, 0.5f},    // one column
        {{40, 40, 43, 90}, 1.0f},      // fewer rows than threads
    };
    Picture::canvas* c = Canvas(width, height, start);
    for (const auto& k : cases) {
        // The reference always starts from the untouched image, and the canvas is rewritten before
        // each run, so no case builds on the result of another.
        const Image expected = Reference(start, width, k.rect, k.amount);
        for (int threads : {1, 4}) {
            const ScopedThreads team(threads);
            Write(c, start);
            EXPECT_EQ(Blur(c, k.rect, k.amount), SmartBlurResult::done);
            // The whole picture is compared, outside pixels and top bytes included. How the rows
            // are shared among threads must therefore not change a single bit.
            EXPECT_TRUE(Read(c) == expected) << "rect " << k.rect.top << "," << k.rect.left << " amount "
                                             << k.amount << " threads " << threads;
            Write(c, start);
            EXPECT_EQ(StoreBlur(c, k.rect, k.amount), SmartBlurResult::done);
            EXPECT_TRUE(Read(c) == expected) << "over the tile store: rect " << k.rect.top << "," << k.rect.left
                                             << " amount " << k.amount << " threads " << threads;
        }
        // Without this, a blur and a reference that both did nothing would agree and the case
        // would prove nothing.
        EXPECT_NE(expected, start) << "the case must change something";
    }
}

TEST_F(SmartBlurTest, OnlyBrightnessInsideTheRectangleChanges) {
    const int width = 120, height = 90;
    const Image start = Noise(width, height, 3);
    Picture::canvas* c = Canvas(width, height, start);
    const Rect r{10, 20, 70, 100};
    ASSERT_EQ(Blur(c, r, 0.4f), SmartBlurResult::done);
    const Image out = Read(c);
    int changed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t k = size_t(y) * width + x;
            const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
            if (!inside) {
                ASSERT_EQ(out[k], start[k]) << x << "," << y;
                continue;
            }
            ASSERT_EQ(out[k] >> 24, start[k] >> 24) << x << "," << y;
            changed += out[k] != start[k];
        }
    // The rectangle holds 60 * 80 = 4800 pixels and more than 2400 must change, so a run that
    // leaves the noise nearly untouched does not pass.
    EXPECT_GT(changed, (r.bottom - r.top) * (r.right - r.left) / 2);
}

TEST_F(SmartBlurTest, FlatAreasAmountZeroAndEmptyRectanglesLeaveEveryPixel) {
    const int width = 64, height = 48;
    const Image flat(size_t(width) * height, 0x80336699u), noise = Noise(width, height, 11);
    // On flat pixels the gradient and its divergence are zero. At amount 0 the plan still has four
    // steps, but dt is 0 and nothing is added. Rectangles with no pixels in the picture are
    // answered with done, not with an error.
    const struct {
        const Image* pixels;
        Rect rect;
        float amount;
    } cases[] = {
        {&flat, {0, 0, 48, 64}, 1.0f},  // no gradient anywhere
        {&noise, {0, 0, 48, 64}, 0.0f}, // no flow time
        {&noise, {5, 5, 5, 40}, 1.0f},  // no rows
        {&noise, {60, 0, 80, 64}, 1.0f}, // below the picture
    };
    Picture::canvas* c = Canvas(width, height, flat);
    for (const auto& k : cases) {
        Write(c, *k.pixels);
        EXPECT_EQ(Blur(c, k.rect, k.amount), SmartBlurResult::done);
        EXPECT_TRUE(Read(c) == *k.pixels) << k.rect.top << "," << k.rect.left << " amount " << k.amount;
    }
}

TEST_F(SmartBlurTest, ARectangleReachingPastThePictureIsClippedToIt) {
    const int width = 50, height = 40;
    const Image start = Shapes(width, height);
    Picture::canvas* c = Canvas(width, height, start);
    // The rectangle is top, left, bottom, right, and clips to rows 0 to 40 and columns 30 to 50.
    // The reference runs on the clipped one, so the picture's border must act as the rectangle's
    // edge in the derivatives.
    EXPECT_EQ(Blur(c, Rect{-10, 30, 100, 500}, 0.5f), SmartBlurResult::done);
    EXPECT_TRUE(Read(c) == Reference(start, width, Rect{0, 30, 40, 50}, 0.5f));
}

TEST_F(SmartBlurTest, RefusedAmountsAndMissingTargetsChangeNothing) {
    const int width = 30, height = 20;
    const Image start = Noise(width, height, 5);
    Picture::canvas* c = Canvas(width, height, start);
    for (float amount : {1.0000001f, -0.0000001f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(Blur(c, Rect{0, 0, 20, 30}, amount), SmartBlurResult::refused) << amount;
        EXPECT_TRUE(Read(c) == start);
    }
    // A missing rectangle and a missing picture give the same answer, no_target, even though the
    // amount is valid.
    EXPECT_EQ(Fx::smartBlur(Fx::smart_blur_target(c), nullptr, false, false, 0.5f), SmartBlurResult::no_target);
    EXPECT_EQ(Fx::smartBlur(Fx::smart_blur_target(nullptr), nullptr, false, false, 0.5f), SmartBlurResult::no_target);
    EXPECT_TRUE(Read(c) == start);
    // Refusals and missing targets are silent: the result code alone tells the caller. Only the
    // runs without memory further down expect an alert.
    EXPECT_TRUE(alerts.styles.empty());
}

TEST_F(SmartBlurTest, TheSelectionKeepsWhatItProtects) {
    // On the canvas its pixels' top bytes weigh the blend: 255 keeps the pixel
    // as it was, 0 takes the result.
    const int width = 80, height = 60;
    Image start = Shapes(width, height);
    // Protected and open pixels alternate in runs of seven: words 0 to 6 get top byte 0, words 7
    // to 13 get 255.
    for (size_t k = 0; k < start.size(); ++k) start[k] = (start[k] & 0x00FFFFFFu) | ((k / 7) % 2 ? 0xFF000000u : 0u);
    const Rect r{5, 5, 55, 75};
    const Image blurred = Reference(start, width, r, 0.5f);
    Picture::canvas* c = Canvas(width, height, start);
    ASSERT_EQ(Blur(c, r, 0.5f, true), SmartBlurResult::done);
    const Image out = Read(c);
    // The loop can cover the whole picture because outside the rectangle the reference is a copy
    // of the start, so both choices are the same pixel there.
    for (size_t k = 0; k < start.size(); ++k)
        ASSERT_EQ(out[k], start[k] >> 24 ? start[k] : blurred[k]) << k;

    // On a layer the canvas under it weighs the blend, at the layer's position.
    const Image colours = Shapes(40, 30);
    Picture::layer* l = Layer(40, 30, colours);
    // Layer pixel (x, y) now lies over canvas pixel (x + 10, y + 20). The 40 by 30 layer ends at
    // column 50 and row 50, so it lies wholly on the canvas.
    l->h = 10;
    l->v = 20;
    c->frisket_shown = true;
    Image selection(size_t(width) * height, 0x00000000u);
    // Canvas columns 0 to 44 are protected. With the layer 10 to the right, its columns 0 to 34
    // must keep their colours and 35 to 39 take the blur.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2 + 5; ++x) selection[size_t(y) * width + x] = 0xFF000000u;
    Write(c, selection);
    const Rect all{0, 0, 30, 40};
    ASSERT_EQ(Blur(l, all, 0.5f, true), SmartBlurResult::done);
    c->frisket_shown = false;
    const Image layerBlurred = Reference(colours, 40, all, 0.5f), layerOut = Read(l);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const size_t k = size_t(y) * 40 + x;
            const bool kept = x + 10 < width / 2 + 5;
            ASSERT_EQ(layerOut[k] & 0x00FFFFFFu, (kept ? colours[k] : layerBlurred[k]) & 0x00FFFFFFu) << x << "," << y;
        }
}

TEST_F(SmartBlurTest, ShownProgressHasTheWaitCursorFromStartToEnd) {
    const int width = 30, height = 20;
    Picture::canvas* c = Canvas(width, height, Noise(width, height, 9));
    // The first run is the control: with progress not shown the cursor must not be touched. The
    // list is therefore still empty when the second run adds its two entries.
    ASSERT_EQ(Blur(c, Rect{0, 0, 20, 30}, 0.2f, false, false), SmartBlurResult::done);
    EXPECT_TRUE(windows.cursors.empty());
    ASSERT_EQ(Blur(c, Rect{0, 0, 20, 30}, 0.2f, false, true), SmartBlurResult::done);
    EXPECT_EQ(windows.cursors, (std::vector<int>{4, -1}));
    EXPECT_EQ(pg_bar_stack, 0);
}

// ---------------------------------------------------------------- rows that cannot be had

TEST_F(SmartBlurTest, RowsThatCannotBeHadEndTheRunWithThePictureUnchanged) {
    const int width = 40, height = 30;
    const Image start = Shapes(width, height);
    Picture::canvas* c = Canvas(width, height, start);
    const Rect r{2, 3, 28, 37};
    const float amount = 0.13f; // five steps
    // The expected number of requests for room, 2 in memory and 57 over the tile store. The 5 * 10
    // is ten requests for each of the five steps, so another amount, or a pass that asks for its
    // rows differently, changes the second figure.
    const struct {
        bool store;
        int requests;
    } forms[] = {
        // The planes held in memory, then the result's two rows.
        {false, 1 + 1},
        // Over the tile store: the run's own three rows, then every pass asks
        // for its rows (and the result its two).
        {true, 3 + 1 + 5 * 10 + 2 + 1},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.store ? "over the tile store" : "in memory");
        const auto blur = [&](bool masked, bool shown) {
            return form.store ? StoreBlur(c, r, amount, masked, shown) : Blur(c, r, amount, masked, shown);
        };
        Write(c, start);
        int requests = 0;
        {
            // A first run with nothing refused counts the requests and gives the blurred picture
            // for the final comparison. The inner scope ends before the loop, so this counter is
            // no longer installed there.
            RefusingPreparer counting(0);
            const ScopedPreparer scoped(&counting);
            ASSERT_EQ(blur(false, false), SmartBlurResult::done);
            requests = counting.requests;
        }
        EXPECT_EQ(requests, form.requests);
        const Image blurred = Read(c);
        ASSERT_NE(blurred, start);
        // Each request is refused once, in turn, so the run is stopped at each point where it asks
        // for room. These runs are masked and shown while the counted one was neither, so they
        // must ask at least as often, or the last refusals would never happen.
        for (int refused = 1; refused <= requests; ++refused) {
            Write(c, start);
            alerts.styles.clear();
            windows.cursors.clear();
            RefusingPreparer refusing(refused);
            const ScopedPreparer scoped(&refusing);
            EXPECT_EQ(blur(true, true), SmartBlurResult::no_memory) << "request " << refused;
            EXPECT_TRUE(Read(c) == start) << "request " << refused;
            // One failed run raises exactly one alert, however many threads or passes were under
            // way, and the cursor is put back as after a run that succeeds.
            EXPECT_EQ(alerts.styles.size(), 1u) << "request " << refused;
            EXPECT_EQ(windows.cursors, (std::vector<int>{4, -1})) << "request " << refused;
        }
        // Room again: the same run gives the same pixels.
        Write(c, start);
        // The former preparer is back by now. Equal pixels show that the failed runs left nothing
        // behind that affects a later one.
        ASSERT_EQ(blur(false, false), SmartBlurResult::done);
        EXPECT_TRUE(Read(c) == blurred);
    }
}
// ---------------------------------------------------------------- the words of whole runs

// FNV-1a over a picture's words.
uint64_t PictureHash(const Image& words) {
    // The starting value is part of the expected hashes, so changing it here invalidates each of
    // them.
    return orvella_test::fnv1a_word_bytes(1469598103934665603ull, words);
}

// Runs of four to thirty-two steps over pictures of several tiles, whole and
// in part, in memory and over the tile store, give the words the passes over
// the tile store gave.
TEST_F(SmartBlurTest, RunsOfEveryLengthKeepTheirWords) {
    const int width = 517, height = 263;
    const Image shapes = Shapes(width, height), noise = Noise(width, height, 21);
    // The amounts reach different step counts through 32 * amount rounded up: 0.1 gives 4, 5/32
    // gives 5, 0.5 gives 16, 0.7 gives 23, 30/32 gives 30 and 1 gives 32. The hashes cover the
    // whole picture, so a change to Shapes, Noise or the seed alters them as much as a change to
    // the blur.
    const struct {
        bool noisy;
        Rect rect;
        float amount;
        uint64_t hash;
    } cases[] = {
        {false, {0, 0, 263, 517}, 0.1f, 0x9879d8e8a3cdddc3ull},    {false, {0, 0, 263, 517}, 30.0f / 32.0f, 0x4590934991504304ull},
        {true, {0, 0, 263, 517}, 5.0f / 32.0f, 0x8a12ba2bef670f53ull}, {true, {17, 250, 241, 500}, 1.0f, 0x5344b7242743049aull},
        {false, {100, 3, 101, 400}, 0.5f, 0x571bb6516f9d53fbull},  {true, {30, 200, 200, 201}, 0.7f, 0x4ec3bd46f75a60a2ull},
    };
    Picture::canvas* c = Canvas(width, height, shapes);
    for (const auto& k : cases) {
        // Four runs for each case, one or three threads in memory or over the tile store, share a
        // single hash. A difference between the two forms therefore fails here even if each is
        // repeatable by itself.
        for (int threads : {1, 3})
            for (bool store : {false, true}) {
                const ScopedThreads team(threads);
                // The run before left its result in the canvas, so the pixels are set afresh each
                // time.
                Write(c, k.noisy ? noise : shapes);
                ASSERT_EQ(store ? StoreBlur(c, k.rect, k.amount) : Blur(c, k.rect, k.amount), SmartBlurResult::done);
                const uint64_t got = PictureHash(Read(c));
                // A failure prints the hash it got in the notation of the table, then returns to
                // decimal for the rectangle and the thread count.
                EXPECT_EQ(got, k.hash) << "0x" << std::hex << got << std::dec << " rect " << k.rect.top << ","
                                       << k.rect.left << " amount " << k.amount << " threads " << threads
                                       << (store ? " over the tile store" : "");
            }
    }
}

} // namespace
} // namespace effects_test
