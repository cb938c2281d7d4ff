// Apply Marbling's rake passes and effect: the stored bytes of a step, the
// mapping's soft edge and untouched axes, which steps of a list apply, the
// four sampling modes, refused records changing nothing, rows made in any
// order matching rows made in turn, any number of threads making the pixels
// of one, the played line running the effect as one undo step, and a run
// recording its steps as a line that replays.
#include "effects_fixture.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/esoterica/marbling_effect.h"
#include "effects/esoterica/marbling_rake.h"
#include "effects/esoterica/warp_scripts.h"
#include "support/session_text.h"
#include "support/simd_form_environment.h"
#include "support/word_hashes.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

using Fx::MarbleStep;

MarbleStep MarblingStep(float spacing, float pull, float waviness, bool horizontal = true) {
    MarbleStep s;
    s.spacing = spacing;
    s.pull = pull;
    s.waviness = waviness;
    s.horizontal = horizontal ? 1 : 0;
    return s;
}

Fx::PreparedMarbleStep MarblingPrepared(const MarbleStep& s) {
    std::vector<Fx::PreparedMarbleStep> out;
    EXPECT_TRUE(Fx::prepare_marble_steps({s}, out));
    return out.empty() ? Fx::PreparedMarbleStep{} : out.front();
}

// Vertical stripes three pixels wide with a mask byte that varies.
Image MarblingStripes(int width, int height) {
    Image out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] =
                ((x / 3) % 2 ? 0x00E0C040u : 0x00203090u) | uint32_t((x * 7 + y) % 200) << 24;
    return out;
}

class MarblingEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        (void)manager->registerEffect(Fx::kApplyMarblingName, std::make_unique<Fx::EsotericaApplyMarblingEffect>());
        Fx::attach_marbleize_line();
        AttachDeclaredLines<Fx::EsotericaApplyMarblingArguments>();
        Fx::attach_apply_marbling_effect(Fx::effects_services());
    }
    void TearDown() override {
        Fx::MarblingScript::set(nullptr);
        aborted = false;
        EffectsTest::TearDown();
    }
    static Fx::EsotericaApplyMarblingArguments Args(std::vector<MarbleStep> steps, int16_t quality) {
        Fx::EsotericaApplyMarblingArguments a;
        a.steps = std::move(steps);
        a.step_index = int32_t(a.steps.size()) - 1;
        a.current_step = a.steps.back();
        a.quality = quality;
        return a;
    }
    bool Run(Fx::EsotericaApplyMarblingArguments a) {
        return manager->scriptEffect(Fx::kApplyMarblingName, &a, Fx::kApplyMarblingUndoCode);
    }
    // The canvas marbled from `before` by `a`; the canvas is put back after.
    Image Marbled(Picture::canvas* c, const Image& before, const Fx::EsotericaApplyMarblingArguments& a) {
        Write(c, before);
        EXPECT_TRUE(Run(a));
        Image out = Read(c);
        Write(c, before);
        return out;
    }
};

TEST(MarblingStep, ItsFortyTwoStoredBytesStandAtTheirOffsetsAndCarryTheUnreadOnes) {
    MarbleStep s;
    uint8_t bytes[Fx::kMarbleStoredStepBytes];
    Fx::pack_marble_step(s, bytes);
    EXPECT_EQ(bytes[8], 1) << "the starting step pulls along rows";
    const uint8_t spacing[4] = {0x7B, 0x14, 0x2E, 0x3E};
    EXPECT_EQ(std::memcmp(bytes + 22, spacing, 4), 0) << "spacing 0.17 at offset 22, little-endian";
    const uint8_t pull[4] = {0, 0, 0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes + 26, pull, 4), 0) << "pull 0.5 at offset 26";

    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = uint8_t(i * 37 + 11);
    const MarbleStep read = Fx::unpack_marble_step(bytes);
    uint8_t again[Fx::kMarbleStoredStepBytes];
    Fx::pack_marble_step(read, again);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0) << "every stored byte comes back, the unread ones too";
    for (size_t i = 8; i < read.reservedTail.size(); ++i) EXPECT_EQ(read.reservedTail[i], 0) << i;
}

TEST(MarblingStep, TheMappingsSoftEdgeAndUntouchedAxes) {
    // No pull: the pull axis maps onto itself but for its last 2 %.
    const Fx::PreparedMarbleStep still = MarblingPrepared(MarblingStep(0.17f, 0.0f, 0.0f));
    const struct {
        double x, expected;
    } edge[] = {{0.5, 0.5}, {0.1, 0.1}, {0.97, 0.97}, {0.99, 1.0 - 0.02 / 1.5}, {1.0, 0.99}};
    for (const auto& k : edge) {
        double x = 0, y = 0;
        Fx::marble_func(still, k.x, 0.3, x, y);
        EXPECT_NEAR(x, k.expected, 1e-12) << k.x;
        EXPECT_EQ(y, 0.3) << "no waviness: the axis across the pull is untouched";
    }
    // A positive pull draws the leading edge from the squeezed first 2 %.
    const Fx::PreparedMarbleStep pulled = MarblingPrepared(MarblingStep(0.2f, 3.0f, 0.0f));
    for (double y : {0.0, 0.05, 0.1, 0.37, 0.99}) {
        double x = 0, yo = 0;
        Fx::marble_func(pulled, 0.0, y, x, yo);
        EXPECT_GT(x, 0.0) << y;
        EXPECT_LE(x, 0.02) << y;
        EXPECT_EQ(yo, y);
    }
    // Waviness moves the across axis, never out of 0 to 1.
    const Fx::PreparedMarbleStep wavy = MarblingPrepared(MarblingStep(0.5f, 1.0f, 10.0f));
    bool moved = false;
    for (int i = 0; i <= 100; ++i) {
        double x = 0, y = 0;
        Fx::marble_func(wavy, i / 100.0, 0.5, x, y);
        ASSERT_GE(y, 0.0);
        ASSERT_LE(y, 1.0);
        moved = moved || y != 0.5;
    }
    EXPECT_TRUE(moved);
}

TEST(MarblingStep, RangesRefuseWhatARunCannotUse) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float MarbleStep::*field;
        float value;
        bool inRange, runnable;
    } cases[] = {
        {"spacing 1", &MarbleStep::spacing, 1.0f, true, true},
        {"spacing 1.5", &MarbleStep::spacing, 1.5f, false, false},
        {"spacing 0", &MarbleStep::spacing, 0.0f, true, false},
        {"spacing 0.00005", &MarbleStep::spacing, 0.00005f, true, false},
        {"wavelength 0", &MarbleStep::wavelength, 0.0f, true, false},
        {"offset -0.1", &MarbleStep::offset, -0.1f, false, false},
        {"waviness 10", &MarbleStep::waviness, 10.0f, true, true},
        {"waviness NaN", &MarbleStep::waviness, nan, false, false},
        {"pull -10", &MarbleStep::pull, -10.0f, true, true},
        {"pull 10.5", &MarbleStep::pull, 10.5f, false, false},
        {"phase 1000", &MarbleStep::phase, 1000.0f, true, true},
        {"phase infinite", &MarbleStep::phase, inf, false, false},
    };
    for (const auto& k : cases) {
        MarbleStep s;
        s.*k.field = k.value;
        EXPECT_EQ(Fx::marble_step_in_range(s), k.inRange) << k.what;
        EXPECT_EQ(Fx::marble_step_runnable(s), k.runnable) << k.what;
    }
}

TEST(MarblingStep, RowsMadeInAnyOrderMatchRowsMadeInTurn) {
    const int width = 23, height = 17;
    const Image picture = Noise(width, height, 9);
    namespace Im = Zantiq::Orvella::Imaging;
    const Im::SamplePlane plane{picture.data(), width, height, width, Im::PlaneEdges::kClamp, 0};
    std::vector<Fx::PreparedMarbleStep> steps;
    ASSERT_TRUE(Fx::prepare_marble_steps({MarblingStep(0.3f, 4.0f, 2.0f), MarblingStep(0.2f, -6.0f, 1.0f, false)},
                                         steps));
    for (int16_t quality = 1; quality <= 4; ++quality) {
        SCOPED_TRACE(quality);
        Image inTurn(size_t(width) * size_t(height)), shuffled(inTurn.size());
        Fx::MarbleRowPass first(steps, plane, quality, 0, 0, width, height);
        for (int y = 0; y < height; ++y) first.row(y, inTurn.data() + size_t(y) * size_t(width));
        Fx::MarbleRowPass second(steps, plane, quality, 0, 0, width, height);
        for (int k = 0; k < height; ++k) {
            const int y = (k * 7) % height;
            second.row(y, shuffled.data() + size_t(y) * size_t(width));
        }
        EXPECT_EQ(shuffled, inTurn);
    }
}

// The points mapped a batch at a time are those mapped one by one, and each
// pixel of a plain pass samples its own mapped point, on a rectangle inside
// the picture whose width is no multiple of the batch.
// In every instruction-set form this processor has, batches of every length
// (whole vector chunks and the padded rest) map each point as the one-point
// form does, points far off the picture among them (their tine coordinates
// past 2^31 and 2^52 but inside 64-bit integers, where the vector floor changes method), and the rows
// of a clamped or a repeated plane sample the mapped points, those beside
// the plane's edges included.
TEST(MarblingStep, BatchesMapEachPointAsAloneAndRowsSampleThem) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    namespace Im = Zantiq::Orvella::Imaging;
    std::vector<Fx::PreparedMarbleStep> steps;
    ASSERT_TRUE(Fx::prepare_marble_steps({MarblingStep(0.3f, 4.0f, 2.0f), MarblingStep(0.2f, -6.0f, 1.0f, false),
                                          MarblingStep(0.05f, 1.0f, 0.0f), MarblingStep(0.5f, -0.5f, 3.0f, false)},
                                         steps));
    std::vector<double> us, vs;
    for (int i = 0; i < 203; ++i) {
        us.push_back(double((i * 37) % 101) / 100.0);
        vs.push_back(double((i * 53) % 97) / 96.0);
    }
    const double far[][2] = {{-0.5, 1.5}, {0.25, 3e5}, {-2e5, 0.75}, {0.5, 1e13}, {2e13, -0.5}, {0.1, -1e17},
                             {0.0, -0.0}, {-0.0, 1.0}};
    for (const auto& at : far) us.push_back(at[0]), vs.push_back(at[1]);
    const simd::Level forms[] = {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2};
    const orvella_test::SimdLevelGuard guard;
    for (const simd::Level form : forms) {
        if (int(form) > int(simd::detected_level())) continue;
        SCOPED_TRACE(simd::level_name(form));
        simd::set_active_level(form);
        for (const size_t batch : {size_t(Fx::kMarbleBatch), size_t(1), size_t(5), size_t(16), size_t(17),
                                   size_t(31), us.size()}) {
            std::vector<double> bu = us, bv = vs;
            for (size_t i = 0; i < bu.size(); i += batch)
                Fx::marble_through(steps, int(std::min(batch, bu.size() - i)), bu.data() + i, bv.data() + i);
            for (size_t i = 0; i < us.size(); ++i) {
                double u = us[i], v = vs[i];
                Fx::marble_through(steps, u, v);
                ASSERT_EQ(bu[i], u) << "batch " << batch << ": " << i;
                ASSERT_EQ(bv[i], v) << "batch " << batch << ": " << i;
            }
        }

        const int width = 31, height = 19;
        const Image picture = Noise(width, height, 4);
        // The rectangle inside the picture, and the whole picture (its mapped points reach every edge).
        const struct {
            int left, top, w, h;
        } rects[] = {{3, 2, 21, 13}, {0, 0, width, height}};
        for (const Im::PlaneEdges edges : {Im::PlaneEdges::kWrap, Im::PlaneEdges::kClamp})
            for (const auto& rect : rects) {
                const Im::SamplePlane plane{picture.data(), width, height, width, edges, 0};
                for (const int16_t quality : {Fx::kMarbleNearest, Fx::kMarbleBilinear}) {
                    Fx::MarbleRowPass pass(steps, plane, quality, rect.left, rect.top, rect.w, rect.h);
                    Image row(static_cast<size_t>(rect.w), 0u);
                    for (int y = rect.top; y < rect.top + rect.h; ++y) {
                        pass.row(y, row.data());
                        for (int i = 0; i < rect.w; ++i) {
                            double u = double(i) / rect.w, v = double(y - rect.top) / rect.h;
                            Fx::marble_through(steps, u, v);
                            const double sx = u * rect.w + rect.left, sy = v * rect.h + rect.top;
                            const uint32_t expected =
                                quality == Fx::kMarbleNearest
                                    ? Im::sample_plane(plane, int64_t(sx) * 65536, int64_t(sy) * 65536,
                                                       Im::SampleForm::kNearest)
                                    : Im::sample_plane(plane, int64_t(sx * 65536.0 + 0.5),
                                                       int64_t(sy * 65536.0 + 0.5), Im::SampleForm::kBilinear);
                            ASSERT_EQ(row[size_t(i)], expected) << quality << ": " << i << "," << y;
                        }
                    }
                }
            }
    }
}

TEST_F(MarblingEffectTest, ARunAppliesTheSingleStepOrAllButThePlaceholder) {
    Picture::canvas* c = Shown(24, 36);
    const Image before = Noise(36, 24, 4);
    const MarbleStep a = MarblingStep(0.25f, 3.0f, 1.0f), b = MarblingStep(0.4f, -2.0f, 0.5f, false);
    const Image onlyA = Marbled(c, before, Args({a}, 2));
    const Image onlyB = Marbled(c, before, Args({b}, 2));
    EXPECT_NE(onlyA, before);
    EXPECT_NE(onlyA, onlyB);
    EXPECT_EQ(Marbled(c, before, Args({a, b}, 2)), onlyB) << "element 0 of two is the placeholder";
    const Image both = Marbled(c, before, Args({MarbleStep{}, a, b}, 2));
    EXPECT_NE(both, onlyA);
    EXPECT_NE(both, onlyB);
    EXPECT_EQ(Marbled(c, before, Args({MarbleStep{}, a, b}, 2)), both) << "the same pixels every run";
}

TEST_F(MarblingEffectTest, TheRunWritesItsEditedStepIntoTheListAndLeavesTheValuesAsGiven) {
    Picture::canvas* c = Shown(16, 20);
    const Image before = Noise(20, 16, 6);
    const MarbleStep edited = MarblingStep(0.3f, 2.0f, 1.5f);
    Fx::EsotericaApplyMarblingArguments args = Args({MarbleStep{}, MarbleStep{}}, 1);
    args.step_index = 1;
    args.current_step = edited;
    Write(c, before);
    ASSERT_TRUE(manager->createEffect(Fx::kApplyMarblingName, &args, false, Fx::kApplyMarblingUndoCode));
    ASSERT_TRUE(manager->executeEffect(&args));
    const Image first = Read(c);
    EXPECT_EQ(args.steps[1], edited);
    // A second pass with the same record gives the same pixels: the list is
    // not consumed by the run.
    ASSERT_TRUE(manager->executeEffect(&args));
    EXPECT_EQ(Read(c), first);
    manager->deleteEffect();
    EXPECT_EQ(first, Marbled(c, before, Args({MarbleStep{}, edited}, 1)));
}

TEST_F(MarblingEffectTest, TheSamplingModes) {
    const int width = 40, height = 20;
    Picture::canvas* c = Shown(height, width);
    const Image before = MarblingStripes(width, height);

    // No pull and no waves: nearest samples give every column but the
    // squeezed last 2 % back as it was, mask bytes and all.
    MarbleStep still = MarblingStep(0.17f, 0.0f, 0.0f);
    const Image nearest = Marbled(c, before, Args({still}, Fx::kMarbleNearest));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width - 1; ++x)
            ASSERT_EQ(nearest[size_t(y * width + x)], before[size_t(y * width + x)]) << x << "," << y;

    // A strong pull stretches the image: the adaptive modes average
    // sub-samples there, with a zero mask byte; the first pixel has nothing
    // to measure against and takes a single sample.
    const MarbleStep strong = MarblingStep(0.5f, 8.0f, 3.0f);
    const Image bilinear = Marbled(c, before, Args({strong}, Fx::kMarbleBilinear));
    for (int16_t q : {Fx::kMarbleAdaptiveNearest, Fx::kMarbleAdaptiveBilinear}) {
        SCOPED_TRACE(q);
        const Image adaptive = Marbled(c, before, Args({strong}, q));
        EXPECT_NE(adaptive, bilinear);
        EXPECT_EQ(adaptive[0], bilinear[0]) << "the first pixel is one bilinear sample";
        int averaged = 0;
        for (size_t i = 0; i < adaptive.size(); ++i)
            if (adaptive[i] != bilinear[i]) {
                ++averaged;
                EXPECT_EQ(adaptive[i] >> 24, 0u) << i;
            }
        EXPECT_GT(averaged, 0);
    }
}

// The rows are made on the worker threads in batches: any number of them
// gives the pixels rows made one at a time gave (pinned by their hash), in
// every sampling mode, on a picture taller than one batch.
TEST_F(MarblingEffectTest, AnyNumberOfThreadsMakesThePixelsOfRowsMadeInTurn) {
    const int width = 37, height = 300;
    Picture::canvas* c = Shown(height, width);
    const Image before = Noise(width, height, 11);
    const int threads = omp_get_max_threads();
    const std::vector<MarbleStep> steps = {MarbleStep{}, MarblingStep(0.3f, 4.0f, 2.0f),
                                           MarblingStep(0.2f, -6.0f, 1.0f, false)};
    const struct {
        int16_t quality;
        uint64_t hash; // FNV-1a over the words' bytes
    } cases[] = {{Fx::kMarbleNearest, 0x76a7288992b89bbdull},
                 {Fx::kMarbleBilinear, 0x40e9148e691ee8b0ull},
                 {Fx::kMarbleAdaptiveNearest, 0xf7fb9036950d2fd8ull},
                 {Fx::kMarbleAdaptiveBilinear, 0x143bb75ab7d91b48ull}};
    for (const auto& k : cases)
        for (const int t : {1, 4}) {
            SCOPED_TRACE(testing::Message() << k.quality << " on " << t << " threads");
            omp_set_num_threads(t);
            const Image out = Marbled(c, before, Args(steps, k.quality));
            omp_set_num_threads(threads);
            EXPECT_EQ(orvella_test::fnv1a_word_bytes(1469598103934665603ull, out), k.hash);
        }
}

TEST_F(MarblingEffectTest, RefusedRecordsChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 2);
    Write(c, before);
    const int steps = Steps(c);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MarbleStep wild = MarblingStep(0.3f, 1.0f, 1.0f);
    wild.pull = 40.0f;
    const struct {
        const char* what;
        Fx::EsotericaApplyMarblingArguments args;
    } cases[] = {
        {"spacing 1.5", Args({MarblingStep(1.5f, 1.0f, 1.0f)}, 1)},
        {"pull 10.5", Args({MarblingStep(0.3f, 10.5f, 1.0f)}, 1)},
        {"waviness NaN", Args({MarblingStep(0.3f, 1.0f, nan)}, 1)},
        {"spacing 0", Args({MarblingStep(0.0f, 1.0f, 1.0f)}, 1)},
        {"quality 5", Args({MarbleStep{}}, 5)},
        {"quality 0", Args({MarbleStep{}}, 0)},
        {"a listed step out of range", Args({MarbleStep{}, wild, MarbleStep{}}, 1)},
    };
    for (const auto& k : cases) EXPECT_FALSE(Run(k.args)) << k.what;
    Fx::EsotericaApplyMarblingArguments outside = Args({MarbleStep{}}, 1);
    outside.step_index = 1;
    EXPECT_FALSE(Run(outside)) << "a step index past the list";
    outside.step_index = -1;
    EXPECT_FALSE(Run(outside)) << "a negative step index";
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(MarblingEffectTest, ThePlayedLineRunsOneStepAsOneUndoStep) {
    Picture::canvas* c = Shown(20, 30);
    const Image before = Noise(30, 20, 8);
    Write(c, before);
    const int steps = Steps(c);
    ASSERT_TRUE(Play("is_orvella_3\nscript_version_number version 15\n"
                     "apply_marbling spacing 0.25 offset 0.5 pull -2 waviness 1 wavelength 0.5 phase 0.25 "
                     "quality 3 vertical\n"));
    const Image played = Read(c);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(played, before);
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    MarbleStep same = MarblingStep(0.25f, -2.0f, 1.0f, false);
    same.offset = 0.5f;
    same.wavelength = 0.5f;
    same.phase = 0.25f;
    EXPECT_EQ(Marbled(c, before, Args({same}, 3)), played);
}

// A run records the steps it applied (a dialog's list without its
// placeholder) as the "marbling" line, each value exactly; the line replays
// to the same pixels as one step and records itself again; a stored token
// that holds fewer steps than it counts is refused.
TEST_F(MarblingEffectTest, ARunRecordsItsStepsAsALineThatReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(20, 30);
    const Image before = Noise(30, 20, 11);
    Write(c, before);
    MarbleStep second = MarblingStep(0.333f, 2.3f, 1.75f, false);
    second.phase = 0.1f;
    Fx::EsotericaApplyMarblingArguments a = Args({MarbleStep{}, MarblingStep(0.17f, 0.5f, 0.5f), second}, 2);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(manager->createEffect(Fx::kApplyMarblingName, &a, false, Fx::kApplyMarblingUndoCode));
        ASSERT_TRUE(manager->executeEffect(&a));
        ASSERT_TRUE(manager->recordEffect(&a));
        manager->deleteEffect();
        recorded = channel.text();
    }
    const Image marbled = Read(c);
    EXPECT_NE(marbled, before);
    EXPECT_NE(recorded.find("marbling quality 2 steps 2\n"
                            "  marbling_step horizontal 1 spacing 0.170000002 offset 0 pull 0.5 waviness 0.5 "
                            "wavelength 0.25 phase 0\n"
                            "  marbling_step horizontal 0 spacing 0.333000004 offset 0 pull 2.29999995 waviness 1.75 "
                            "wavelength 0.25 phase 0.100000001\n"
                            "end_marbling\n"),
              std::string::npos)
        << recorded;
    Picture::undo(false);
    ASSERT_EQ(Read(c), before);
    const int steps = Steps(c);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), marbled);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(again, recorded);
    Picture::undo(false);

    // A token that counts two steps and holds one: nothing is played.
    bool read = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(
        "is_orvella_3\nscript_version_number version 15\nmarbling quality 1 steps 1\n"
        "  marbling_step horizontal 1 spacing 0.5 offset 0 pull 1 waviness 1 wavelength 0.5 phase 0\nend_marbling\n",
        &read);
    ASSERT_TRUE(read);
    const unsigned char head[] = {1, 104, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, bytes.end());
    at[8 + 3] = 2; // the count, after the quality
    EXPECT_EQ(orvella_test::session_to_text(bytes).find("marbling "), std::string::npos)
        << "a short token is not written";
}

} // namespace
} // namespace effects_test
