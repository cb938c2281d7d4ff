// Smart strokes: the point step and the automatic size stay defined for any
// sampling, start-position count and thinness; the blur is the disc mean
// four times; the luminance read from the clone source, in place or row by
// row; the gradient's edges; and a pass's strokes start at the table's
// positions, keep their lengths, run along edges, obey the detail window and
// the loop count, stop when asked and repeat from one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "autopaint/smart_strokes.h"
#include "masks/clone_span.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "utility/simd_level.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace smart_strokes_test {
namespace {

namespace AP = Zantiq::Orvella::AutoPaint;

// One call of the run's painter: the points it was handed and the step that came with them.
struct Stroke {
    std::vector<Utility::BrushSavePnt> points;
    int step = 0;
};

// A run that keeps what it would paint.
struct Recorded {
    // The painter keeps the address of this object, so a Recorded must stay in place for as long
    // as its run paints. The points are copied out of the pointer and count because the tests read
    // them after DoStrokes has returned. The painter answers true to each stroke.
    explicit Recorded(AP::SmartStrokeRun& run) {
        run.painter = [this](const Utility::BrushSavePnt* p, int n, int step) {
            strokes.push_back({std::vector<Utility::BrushSavePnt>(p, p + n), step});
            return true;
        };
    }
    std::vector<Stroke> strokes;
};

// Cell centres as shares of the picture, row by row with the column running fastest. Grid(5, 4)
// gives 20 positions, the first at u 0.1 and v 0.125. The pass tests match stroke k with entry k,
// so they depend on this order.
std::vector<AP::SmartStartPosition> Grid(int across, int down) {
    std::vector<AP::SmartStartPosition> out;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i)
            out.push_back({(i + 0.5) / across, (j + 0.5) / down});
    return out;
}

TEST(SmartStrokeStep, IsTheSampledShareOfThePointsAndNeverBelowOne) {
    const struct {
        int points;
        double sampling;
        int expected;
    } cases[] = {
        {40, 0.25, 10}, {100, 1.0, 100}, {10, 0.01, 1}, {3, 0.25, 1}, {0, 0.25, 1},
        {50, 0.0, 1},   {50, -2.0, 1},   {50, NAN, 1},  {7, 0.5, 3},
    };
    for (const auto& k : cases)
        EXPECT_EQ(AP::SmartStrokeStep(k.points, k.sampling), k.expected)
            << k.points << " x " << k.sampling;
}

TEST(SmartStrokeBaseSize, CoversThePictureAndStaysFiniteWithoutPositionsOrThinness) {
    // Worked through, 400 x 300 over 1000 positions is 120 pixels each, eight times that is 960,
    // and the square root of 960 / pi is about 17.48. Halving the thinness doubles the area under
    // the root, hence the factor of sqrt(2) in the second check.
    const double expected =
        std::sqrt((400.0 * 300.0 / 1000.0) * 8.0 / 1.0 / 3.14159265358979323846);
    EXPECT_NEAR(AP::SmartStrokeBaseSize(400, 300, 1000, 1.0), expected, 1e-9);
    EXPECT_NEAR(AP::SmartStrokeBaseSize(400, 300, 1000, 0.5), expected * std::sqrt(2.0), 1e-9);
    const struct {
        int samples;
        double thinness;
    } degenerate[] = {{0, 1.0}, {-3, 1.0}, {1000, 0.0}, {1000, -1.0}, {0, 0.0}};
    for (const auto& k : degenerate) {
        const double s = AP::SmartStrokeBaseSize(400, 300, k.samples, k.thinness);
        EXPECT_TRUE(std::isfinite(s) && s > 0)
            << k.samples << " positions, thinness " << k.thinness << ": " << s;
    }
    // The fallbacks are exact: no positions count as one position, and a thinness of zero counts
    // as 1.
    EXPECT_EQ(AP::SmartStrokeBaseSize(400, 300, 0, 1.0), AP::SmartStrokeBaseSize(400, 300, 1, 1.0));
    EXPECT_EQ(AP::SmartStrokeBaseSize(400, 300, 1000, 0.0),
              AP::SmartStrokeBaseSize(400, 300, 1000, 1.0));
}

// The disc mean as written out: every disc pixel summed, edges repeated.
std::vector<uint8_t> NaiveDiscMean(std::vector<uint8_t> image, int rows, int cols, float radius) {
    const int n = int(std::floor(radius));
    std::vector<int> half(size_t(2 * n + 1));
    // Row h counted from the top of the disc has the half chord sqrt(h x (2 x radius - h)), and
    // the row as far from the bottom gets the same. Radius 2.5 gives half widths 0, 2, 2, 2, 0, so
    // rows of 1, 5, 5, 5 and 1 pixels and a total of 17.
    for (int h = 0; h < n; ++h)
        half[size_t(h)] = half[size_t(2 * n - h)] =
            int(std::floor(std::sqrt(double(h) * (2.0 * radius - h))));
    half[size_t(n)] = n;
    int total = 0;
    for (int k : half)
        total += 2 * k + 1;
    // Each pass writes to its own buffer and replaces the image only when it is finished, so no
    // pixel is averaged from neighbours already blurred in the same pass.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<uint8_t> out(image.size());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                // Starting from half the disc's count makes the division round to nearest. With a
                // disc of 5 pixels the start is 2, so a sum of 13 gives 15 / 5 = 3 and a sum of 12
                // gives 14 / 5 = 2. All 255 gives 1277 / 5 = 255, so the result still fits a byte.
                int s = total / 2;
                for (int i = 0; i <= 2 * n; ++i) {
                    const int yy = std::clamp(y - n + i, 0, rows - 1);
                    for (int dx = -half[size_t(i)]; dx <= half[size_t(i)]; ++dx)
                        s += image[size_t(yy) * size_t(cols) +
                                   size_t(std::clamp(x + dx, 0, cols - 1))];
                }
                out[size_t(y) * size_t(cols) + size_t(x)] = uint8_t(s / total);
            }
        image = out;
    }
    return image;
}

// Below radius 1 the call still answers true but leaves the luminance alone. At 9.7 the disc is 19
// rows high over a picture of 17, so each pixel's disc runs past the top or bottom and the
// repeated edges are tested throughout.
TEST(SmartStrokeBlur, IsTheDiscMeanFourTimesWithRepeatedEdgesAndNothingBelowRadiusOne) {
    const int rows = 17, cols = 23;
    std::mt19937 random(7);
    std::vector<uint8_t> noise(size_t(rows * cols));
    for (uint8_t& v : noise)
        v = uint8_t(random());
    for (float radius : {0.0f, 0.9f, 1.0f, 2.5f, 4.0f, 9.7f}) {
        AP::SmartStrokeRun run(rows, cols, {});
        run.luminance() = noise;
        ASSERT_TRUE(run.LowPass(radius));
        if (radius < 1.0f)
            EXPECT_EQ(run.luminance(), noise) << "radius " << radius << " leaves the luminance";
        else
            EXPECT_EQ(run.luminance(), NaiveDiscMean(noise, rows, cols, radius))
                << "radius " << radius;
    }
}

// The instruction-set forms this processor runs.
std::vector<simd::Level> Forms() {
    // The comparison relies on the levels' numbers rising with the instruction set, so that each
    // form up to the detected one can run here.
    std::vector<simd::Level> out;
    for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2})
        if (int(form) <= int(simd::detected_level())) out.push_back(form);
    return out;
}

TEST(SmartStrokeBlur, EveryFormIsTheDiscMeanOverPictureSizesRadiiAndExtremes) {
    // Picture sides from one pixel to more than the disc, radii on both sides
    // of the 16-bit sums (a disc of 256 pixels or fewer) and wider than the
    // picture, noise and the extremes (all 255 fills the largest sums). Up to
    // radius 4.9 the whole disc sum is one pass; 8.5 (213 pixels) has no
    // 16-bit multiply for its division.
    const int sides[] = {1, 2, 3, 5, 8, 13, 33};
    const float radii[] = {1.0f, 1.5f, 2.0f, 3.3f, 4.0f, 4.9f, 6.9f, 8.5f, 9.0f, 9.5f, 12.0f, 20.0f};
    // The active form is set outside any run and outlasts it, so the tests that switch it put the
    // earlier one back at the end. Otherwise later tests would run in whichever form came last.
    const simd::Level was = simd::active_level();
    std::mt19937 random(99);
    for (int rows : sides)
        for (int cols : sides) {
            std::vector<uint8_t> noise(size_t(rows * cols)), bright(size_t(rows * cols), 255);
            for (uint8_t& v : noise)
                v = uint8_t(random());
            for (float radius : radii) {
                // The written-out mean costs the picture's pixels times the disc's, so the two
                // widest radii run on small pictures only: 8 x 8 is tested at radius 20, 8 x 13
                // with its 104 pixels is not.
                if (rows * cols > 100 && radius > 10) continue;
                for (const std::vector<uint8_t>* image : {&noise, &bright}) {
                    const std::vector<uint8_t> expected = NaiveDiscMean(*image, rows, cols, radius);
                    for (const simd::Level form : Forms()) {
                        simd::set_active_level(form);
                        AP::SmartStrokeRun run(rows, cols, {});
                        run.luminance() = *image;
                        ASSERT_TRUE(run.LowPass(radius));
                        EXPECT_EQ(run.luminance(), expected)
                            << rows << " x " << cols << " radius " << radius << " "
                            << simd::level_name(form) << (image == &bright ? " all 255" : " noise");
                    }
                }
            }
        }
    // A wide picture, whole blocks of each row and a part block.
    const int rows = 9, cols = 1300;
    std::vector<uint8_t> wide(size_t(rows * cols));
    for (uint8_t& v : wide)
        v = uint8_t(random());
    for (float radius : {4.0f, 9.7f}) {
        const std::vector<uint8_t> expected = NaiveDiscMean(wide, rows, cols, radius);
        for (const simd::Level form : Forms()) {
            simd::set_active_level(form);
            AP::SmartStrokeRun run(rows, cols, {});
            run.luminance() = wide;
            ASSERT_TRUE(run.LowPass(radius));
            EXPECT_EQ(run.luminance(), expected)
                << "radius " << radius << " " << simd::level_name(form);
        }
    }
    simd::set_active_level(was);
}

TEST(SmartStrokeLuminance, EveryFormWeighsEachWordsChannelsOverLengthsAndStarts) {
    // Every channel's extremes and noise, runs of every length up to past
    // two 256-bit blocks from unaligned starts; the high byte is ignored.
    std::mt19937 random(3);
    std::vector<uint32_t> words = {0u,          0xFFFFFFFFu, 0x00FFFFFFu, 0xFF000000u,
                                   0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
    while (words.size() < 300)
        words.push_back(uint32_t(random()));
    std::vector<uint8_t> expected(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t r = (words[i] >> 16) & 0xFF, g = (words[i] >> 8) & 0xFF, b = words[i] & 0xFF;
        // The weights add up to 100 and the 50 rounds to nearest: full red is 7650 + 50 over 100,
        // which is 77, full green gives 150, and white stays at 255.
        expected[i] = uint8_t((30 * r + 59 * g + 11 * b + 50) / 100);
    }
    const simd::Level was = simd::active_level();
    for (const simd::Level form : Forms()) {
        simd::set_active_level(form);
        for (int start : {0, 1, 3})
            for (int count = 0; count <= 70; ++count) {
                // One byte more than the run, filled with a marker, shows a form that writes its
                // last block whole. With a count of 0 the marker is the entire buffer, so nothing
                // at all may be written.
                std::vector<uint8_t> out(size_t(count) + 1, 0xA5);
                AP::LuminanceOfWords(words.data() + start, count, out.data());
                EXPECT_TRUE(std::equal(out.begin(), out.begin() + count, expected.begin() + start))
                    << simd::level_name(form) << " from " << start << ", " << count << " words";
                EXPECT_EQ(out[size_t(count)], 0xA5) << "nothing past the run";
            }
        std::vector<uint8_t> all(words.size());
        AP::LuminanceOfWords(words.data(), int(words.size()), all.data());
        EXPECT_EQ(all, expected) << simd::level_name(form);
    }
    simd::set_active_level(was);
}

// A clone state naming one source, read unmapped.
class OneCloneSource : public Zantiq::Orvella::Masks::ICloneSpanSource {
public:
    // Hands out the current value of s at each call, so a test changes the source or method
    // between runs by assigning to s without registering the object again.
    Zantiq::Orvella::Masks::clone_span_state state() override { return s; }
    Zantiq::Orvella::Masks::clone_span_state s;
};

TEST(SmartStrokeLuminance, TheCloneSourceReadsAsItsCompositedRowsWhateverItsSizeOrKind) {
    // The luminance the clone fetch's rows give, row by row: what the run
    // must load, whether it reads the source's tiles in place or not.
    namespace Masks = Zantiq::Orvella::Masks;
    namespace Picture = Zantiq::Orvella::Picture;
    const auto byRows = [](int rows, int cols) {
        std::vector<uint8_t> out(size_t(rows) * size_t(cols));
        std::vector<uint32_t> row(static_cast<size_t>(cols));
        for (int y = 0; y < rows; ++y) {
            // The row is cleared before each fetch so that pixels the fetch leaves unwritten, as
            // it may beyond a smaller source, count as black and not as what the previous row
            // held.
            std::fill(row.begin(), row.end(), 0u);
            Masks::clone_get_composited(short(y), 0, short(cols), row.data());
            AP::LuminanceOfWords(row.data(), cols, &out[size_t(y) * size_t(cols)]);
        }
        return out;
    };
    OneCloneSource clone;
    Masks::CloneSpanSource::set(&clone);
    // Noise over the middle of a 500 x 300 source, the rest constant cells
    // of a light fill: tiles of either kind inside and on its edges.
    Picture::layer* source = Picture::make_picture_scrap(300, 500, 0x00C8D2DCu, false);
    ASSERT_NE(source, nullptr);
    std::mt19937 random(11);
    std::vector<uint32_t> noise(300);
    for (int y = 20; y < 260; ++y) {
        for (uint32_t& w : noise) w = uint32_t(random());
        ASSERT_TRUE(Picture::tile_store::put_row(source->pixel_db.get(), y, 150, 300, noise.data()));
    }
    clone.s.source = source;
    const struct {
        const char* what;
        int rows, cols;
        short pattern;
        int16_t method;
    } cases[] = {
        {"as large", 300, 500, 0, 0},
        {"smaller than the run", 350, 620, 0, 0},
        {"larger than the run", 251, 333, 0, 0},
        {"a pattern", 350, 620, 1, 0},
        {"transformed", 40, 60, 0, 2},
    };
    const simd::Level was = simd::active_level();
    for (const simd::Level form : Forms())
        for (const auto& c : cases) {
            simd::set_active_level(form);
            // One source serves all the cases, so both pattern fields are written each time. A
            // pattern left over from the case before would change what "transformed" reads, and
            // likewise the first case of the next form.
            source->is_pattern = c.pattern != 0;
            source->pattern_type = c.pattern;
            clone.s.method = c.method;
            AP::SmartStrokeRun run(c.rows, c.cols, {});
            // A filler other than black shows up bytes that the load skips: where the source does
            // not reach, the rows read 0, and a run that left its old contents there would keep
            // 0x5A.
            std::fill(run.luminance().begin(), run.luminance().end(), uint8_t(0x5A));
            run.LoadLuminanceFromClone();
            EXPECT_EQ(run.luminance(), byRows(c.rows, c.cols)) << c.what << " " << simd::level_name(form);
        }
    simd::set_active_level(was);
    // The state lets go of the source and the object is unregistered before the source is disposed
    // of, so nothing can be led to a picture that is gone. The registered object is a local of
    // this test, so it has to be withdrawn before the test returns in any case.
    clone.s = {};
    Masks::CloneSpanSource::set(nullptr);
    Picture::dispose_picture(source);
}

// The search FirstGradient stands for: LoadGradient at each distance in turn.
int GradientByDistance(const AP::SmartStrokeRun& run, double u, double v, int from, int to,
                       int threshold, double& dx, double& dy) {
    // Answers the first distance that succeeds, or 0 for none. LoadGradient stores its differences
    // even when it refuses them, so after a failed search dx and dy are those of the last distance
    // tried. An empty range such as 5..3 leaves them as they came in.
    for (int d = from; d <= to; ++d)
        if (run.LoadGradient(u, v, dx, dy, d, threshold)) return d;
    return 0;
}

TEST(SmartStrokeGradient,
     TheFirstGradientIsTheFirstDistanceLoadGradientFindsWithOrWithoutKeptColumns) {
    // Flat stretches broken by steps, so that the searches run long and end
    // anywhere; points at the edges and corners, ranges past the picture.
    const int rows = 70, cols = 90;
    // The values run from 100 to at most 143, so none wraps in the byte. The noise of 0 to 2 alone
    // passes the small thresholds early, while the larger ones need a step of 7 or 5 between the
    // flat stretches.
    std::mt19937 random(5);
    std::vector<uint8_t> image(size_t(rows * cols));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image[size_t(y * cols + x)] =
                uint8_t(100 + (x / 23) * 7 + (y / 17) * 5 + (random() % 3));
    AP::SmartStrokeRun plain(rows, cols, {});
    plain.luminance() = image;
    const struct {
        int from, to;
    } ranges[] = {{2, 2}, {2, 40}, {2, 238}, {5, 3}, {1, 300}, {2, 33}, {2, 34}};
    // Two byte differences add up to 510 at most, so 600 is never met and forces each search to
    // its end. The negative threshold and 0 test the other limit, where flat places must still be
    // told from gradients.
    const int thresholds[] = {-5, 0, 1, 2, 15, 30, 600};
    const simd::Level was = simd::active_level();
    for (const simd::Level form : Forms()) {
        simd::set_active_level(form);
        AP::SmartStrokeRun kept(rows, cols, {});
        kept.luminance() = image;
        kept.KeepColumns();
        // Without kept columns the pixels above are gathered in this form.
        AP::SmartStrokeRun gathered(rows, cols, {});
        gathered.luminance() = image;
        for (int row : {0, 1, 16, 40, 68, 69})
            for (int col : {0, 3, 50, 57, 88, 89})
                for (const auto& range : ranges)
                    for (int threshold : thresholds) {
                        const double u = (col + 0.5) / cols, v = (row + 0.5) / rows;
                        // All three pairs start from the same odd value, so the comparison below
                        // also covers what is left in dx and dy: unchanged for an empty range, the
                        // last distance's differences for a failed search. Exact equality is fair
                        // because differences of bytes are whole numbers.
                        double ex = 7, ey = 7, px = 7, py = 7, kx = 7, ky = 7;
                        const int expected = GradientByDistance(plain, u, v, range.from, range.to,
                                                                threshold, ex, ey);
                        const int without =
                            gathered.FirstGradient(u, v, range.from, range.to, threshold, px, py);
                        const int with =
                            kept.FirstGradient(u, v, range.from, range.to, threshold, kx, ky);
                        const auto where = [&] {
                            return testing::Message()
                                   << simd::level_name(form) << " at " << row << ", " << col
                                   << " distances " << range.from << ".." << range.to
                                   << " threshold " << threshold;
                        };
                        EXPECT_EQ(without, expected) << where();
                        EXPECT_EQ(with, expected) << where();
                        EXPECT_TRUE(px == ex && py == ey && kx == ex && ky == ey)
                            << where() << ": " << ex << ", " << ey << " plain " << px << ", " << py
                            << " kept " << kx << ", " << ky;
                    }
    }
    simd::set_active_level(was);
    // The kept columns go with a changed luminance.
    AP::SmartStrokeRun kept(rows, cols, {});
    kept.luminance() = image;
    kept.KeepColumns();
    // The blur comes after KeepColumns, so a search still using the columns copied before it would
    // compare the unblurred picture and part from the plain run, which is blurred in the same way.
    ASSERT_TRUE(kept.LowPass(4.0f));
    ASSERT_TRUE(plain.LowPass(4.0f));
    double ex = 0, ey = 0, kx = 0, ky = 0;
    EXPECT_EQ(kept.FirstGradient(0.5, 0.5, 2, 44, 3, kx, ky),
              GradientByDistance(plain, 0.5, 0.5, 2, 44, 3, ex, ey));
    EXPECT_TRUE(kx == ex && ky == ey);
}

TEST(SmartStrokeGradient, ReadsItsNeighboursWithinThePicture) {
    // Luminance 10 x column + row.
    const int rows = 10, cols = 20;
    AP::SmartStrokeRun run(rows, cols, {});
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            run.luminance()[size_t(y * cols + x)] = uint8_t(10 * x + y);
    // Aims at the middle of a pixel, half a pixel from its borders, so rounding in the division
    // cannot tip the position into a neighbour.
    auto at = [&](int row, int col) {
        return AP::SmartStartPosition{(col + 0.5) / cols, (row + 0.5) / rows};
    };
    // The expected dx is the pixel minus the one to its right, and dy the one above minus the
    // pixel: at row 5, column 5 that is 55 - 75 and 53 - 55. The two edges differ. A column past
    // the right is read as the last, so column 18 at distance 4 gives 180 - 190, but a row above
    // the picture gives no difference at all. The threshold is met by |dx| + |dy|, here 22, and a
    // flat place fails even at 0.
    const struct {
        const char* name;
        int row, col, distance, threshold;
        bool answer;
        double dx, dy;
    } cases[] = {
        {"inside", 5, 5, 2, 0, true, -20, -2},
        {"the row above is off the picture", 1, 5, 2, 0, true, -20, 0},
        {"the column right is the last", 5, 18, 4, 0, true, -10, -4},
        {"below the threshold", 5, 5, 2, 23, false, -20, -2},
        {"at the threshold", 5, 5, 2, 22, true, -20, -2},
        {"flat at the corner", 0, 19, 3, 0, false, 0, 0},
    };
    for (const auto& k : cases) {
        // Starting from 99 proves that both differences are stored, also when the answer is false.
        double dx = 99, dy = 99;
        const AP::SmartStartPosition p = at(k.row, k.col);
        EXPECT_EQ(run.LoadGradient(p.u, p.v, dx, dy, k.distance, k.threshold), k.answer) << k.name;
        EXPECT_EQ(dx, k.dx) << k.name;
        EXPECT_EQ(dy, k.dy) << k.name;
    }
    double dx = 0, dy = 0;
    (void)run.LoadGradient(1.5, -0.5, dx, dy, 2, 0);
    EXPECT_EQ(dx, 0) << "positions beyond the picture are clamped into it";
}

// A picture dark on the left half, bright on the right.
AP::SmartStrokeRun EdgeRun(std::vector<AP::SmartStartPosition> samples) {
    // The edge lies between columns 79 and 80, a step of 200. The fixed seed makes a test's
    // strokes the same each time. The painter and stop hooks are attached by the caller, to the
    // run it receives.
    AP::SmartStrokeRun run(120, 160, std::move(samples));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            run.luminance()[size_t(y * 160 + x)] = x < 80 ? 20 : 220;
    run.Seed(4242);
    return run;
}

TEST(SmartStrokePass, OneLoopStartsEachStrokeAtItsPositionAndKeepsTheLengthsInBounds) {
    const std::vector<AP::SmartStartPosition> grid = Grid(5, 4);
    AP::SmartStrokeRun run = EdgeRun(grid);
    Recorded seen(run);
    AP::SmartStrokePass pass;
    pass.loops = 1;
    pass.radius = 3; // lengths 15 (avg), 10 (min, raised), 24 (max)
    // Starts as true so that the check below shows DoStrokes clearing it itself on a pass that
    // nobody stops.
    bool cancelled = true;
    EXPECT_EQ(run.DoStrokes(pass, cancelled), int(grid.size()));
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(seen.strokes.size(), grid.size());
    for (size_t k = 0; k < grid.size(); ++k) {
        const Stroke& s = seen.strokes[k];
        // Points are in 1/65536 of a pixel, rounded by adding a half and cutting. The first grid
        // position, u 0.1 of 160 columns, is pixel 16 and so 1048576.
        EXPECT_EQ(s.points[0].x, int32_t(std::trunc(grid[k].u * 65536.0 * 160 + 0.5)))
            << "no jitter in one loop";
        EXPECT_EQ(s.points[0].y, int32_t(std::trunc(grid[k].v * 65536.0 * 120 + 0.5)));
        EXPECT_GE(s.points.size(), 10u);
        EXPECT_LE(s.points.size(), 24u);
        EXPECT_EQ(s.step, AP::SmartStrokeStep(int(s.points.size()), 0.25));
        EXPECT_EQ(s.points[1].pressure, 0x10000);
        EXPECT_EQ(s.points[1].wheel, 0x10000);
    }
}

TEST(SmartStrokePass, StrokesNearAnEdgeRunAlongIt) {
    // Starts a few pixels left of the vertical edge, within the gradient's
    // reach: the direction's jitter cannot carry it across in 32 steps.
    AP::SmartStrokeRun run = EdgeRun({{76.5 / 160, 0.3}, {76.5 / 160, 0.6}});
    Recorded seen(run);
    AP::SmartStrokePass pass;
    pass.loops = 1;
    pass.radius = 4;
    bool cancelled = false;
    ASSERT_EQ(run.DoStrokes(pass, cancelled), 2);
    // Only the net way from first point to last is judged, so wobbles in between do not matter.
    // The factor 3 allows about 18 degrees off the vertical, and the absolute values accept
    // strokes running up or down.
    for (const Stroke& s : seen.strokes) {
        const double dx = (s.points.back().x - s.points.front().x) / 65536.0;
        const double dy = (s.points.back().y - s.points.front().y) / 65536.0;
        EXPECT_GT(std::abs(dy), 3 * std::abs(dx))
            << "along the edge, not across it: " << dx << ", " << dy;
    }
}

TEST(SmartStrokePass, DetailOnlyStrokesNeedAGradientInsideTheirWindow) {
    AP::SmartStrokePass pass;
    pass.loops = 1;
    pass.radius = 4;
    pass.detailOnly = true;
    pass.details = 0.4; // a window of at least ceil(17 x 0.4) = 7 pixels
    // Far from the edge: nothing within the window; next to it: found.
    AP::SmartStrokeRun run = EdgeRun({{0.1, 0.5}, {76.5 / 160, 0.5}});
    // The first start is at column 16, 64 pixels from the edge, and the second at 76.5, only 3.5
    // pixels from it. The recorded starting point shows that the second is the one kept.
    Recorded seen(run);
    bool cancelled = false;
    EXPECT_EQ(run.DoStrokes(pass, cancelled), 1) << "the rejected stroke is not counted";
    ASSERT_EQ(seen.strokes.size(), 1u);
    EXPECT_EQ(seen.strokes[0].points[0].x, int32_t(std::trunc(76.5 / 160 * 65536.0 * 160 + 0.5)));
}

TEST(SmartStrokePass, LoopsRepeatWithJitterAndEndlessPassesStopWhenAsked) {
    const std::vector<AP::SmartStartPosition> grid = Grid(3, 3);
    {
        AP::SmartStrokeRun run = EdgeRun(grid);
        Recorded seen(run);
        AP::SmartStrokePass pass;
        pass.loops = 3;
        bool cancelled = false;
        ASSERT_EQ(run.DoStrokes(pass, cancelled), 27);
        ASSERT_EQ(seen.strokes.size(), 27u);
        // Each cycle shifts the whole table by one jitter of up to 0.1.
        for (int cycle = 0; cycle < 3; ++cycle) {
            const double du =
                seen.strokes[size_t(cycle * 9)].points[0].x / 65536.0 / 160 - grid[0].u;
            EXPECT_LE(std::abs(du), 0.1 + 1e-6);
            for (int k = 1; k < 9; ++k) {
                const double each =
                    seen.strokes[size_t(cycle * 9 + k)].points[0].x / 65536.0 / 160 -
                    grid[size_t(k)].u;
                // The 3 x 3 grid's columns lie at 1/6, 1/2 and 5/6, so a shift within 0.1 keeps
                // them between about 0.067 and 0.933 and each stroke is compared. The condition
                // starts to matter for a finer grid, whose outer columns could be shifted off the
                // picture.
                if (grid[size_t(k)].u + du > 0 && grid[size_t(k)].u + du < 1)
                    EXPECT_NEAR(each, du, 1e-4);
            }
        }
    }
    for (int loops : {0, -1}) {
        AP::SmartStrokeRun run = EdgeRun(grid);
        Recorded seen(run);
        int asked = 0;
        // Refuses 40 times and stops at the 41st question. A count of 40 strokes therefore means
        // one question per stroke, with nothing painted after the stop. As the table has 9
        // entries, the stop falls after four full cycles and four strokes, in the middle of a
        // cycle.
        run.stopRequested = [&] { return ++asked > 40; };
        AP::SmartStrokePass pass;
        pass.loops = loops;
        bool cancelled = false;
        EXPECT_EQ(run.DoStrokes(pass, cancelled), 40)
            << "loops " << loops << " repeats until stopped";
        EXPECT_TRUE(cancelled);
    }
}

TEST(SmartStrokePass, OneSeedPaintsTheSameStrokes) {
    auto strokes = [](int start) {
        AP::SmartStrokeRun run = EdgeRun(Grid(4, 4));
        // Replaces the seed that EdgeRun set, before anything is painted, so start alone decides
        // the strokes. Two loops bring in the shift of the whole table, which a single loop does
        // not have.
        run.Seed(start);
        Recorded seen(run);
        AP::SmartStrokePass pass;
        pass.loops = 2;
        bool cancelled = false;
        (void)run.DoStrokes(pass, cancelled);
        std::vector<int32_t> out;
        for (const Stroke& s : seen.strokes)
            for (const Utility::BrushSavePnt& p : s.points) {
                out.push_back(p.x);
                out.push_back(p.y);
            }
        return out;
    };
    EXPECT_EQ(strokes(99), strokes(99));
    EXPECT_NE(strokes(99), strokes(100));
}

// At 0.01 a stroke of 15 points has a share of 0.15, which would make a step of 0. It is raised to
// 1, so the painter is told to take the points one by one.
TEST(SmartStrokePass, ASamplingTooSmallForTheStrokeStillHandsEveryPoint) {
    AP::SmartStrokeRun run = EdgeRun(Grid(2, 2));
    Recorded seen(run);
    AP::SmartStrokePass pass;
    pass.loops = 1;
    pass.sampling = 0.01;
    bool cancelled = false;
    ASSERT_EQ(run.DoStrokes(pass, cancelled), 4);
    for (const Stroke& s : seen.strokes)
        EXPECT_EQ(s.step, 1) << s.points.size() << " points";
}

} // namespace
} // namespace smart_strokes_test
