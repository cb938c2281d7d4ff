// Apply Surface Texture: the radii and box filter of the softening, the
// shading of flat and sloped fields, runs through the manager in one undo
// step that record their line and replay to the same pixels, sources
// without heights shading a flat field, a cancel during the shading taking
// back the whole run in both forms, and both script lines' ranges, forms and
// lengths.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "effects/dialog_memory.h"
#include "effects/surface/surface_texture_effect.h"
#include "effects/surface/surface_texture_script.h"
#include "imaging/spot_lighting.h"
#include "imaging/surface_relief.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// The opening lines put before the bare command lines in this file, so that they can be read as a
// whole script.
const char kSurfaceScriptHead[] = "is_orvella_3\nscript_version_number version 15\n";

// The colour a pixel takes under the flat normal (0, 0).
uint32_t FlatShade(const Picture::CEmap& lighting, uint32_t p) {
    // A normal of (0, 0) means no slope in x or y. Channels go in at 16 times their byte value, so
    // 255 becomes 4080, and the pixel's own top byte is put back over the shaded colour.
    const short normal[2] = {0, 0};
    const short rgb[3] = {short(((p >> 16) & 255) * 16), short(((p >> 8) & 255) * 16), short((p & 255) * 16)};
    return (lighting.xrender_shade(normal, nullptr, rgb) & 0xFFFFFFu) | (p & 0xFF000000u);
}

// A softness gives three radii, and the margin is their sum: 3.0 gives 3 + 2 + 2 = 7 and 50 gives
// 50 + 35 + 35 = 120. At 2.5 the third radius is 0, so the margin is only 4.
TEST(SurfaceRelief, SofteningRadiiFollowTheSoftness) {
    struct Case {
        double softness;
        int u, r, x, margin;
    } cases[] = {{0.5, 0, 0, 0, 0}, {2.5, 2, 2, 0, 4}, {3.0, 3, 2, 2, 7}, {50.0, 50, 35, 35, 120}, {0, 0, 0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.softness);
        const Im::ReliefSoftening s = Im::relief_softening(Fixed(k.softness));
        EXPECT_EQ(s.u, k.u);
        EXPECT_EQ(s.r, k.r);
        EXPECT_EQ(s.x, k.x);
        EXPECT_EQ(s.margin(), k.margin);
    }
}

// Compares the box filter with a plain sum over the window at each place, for radii from 0 to 35,
// and checks that places without a full window are not written.
TEST(SurfaceRelief, BoxSpansAverageTowardZeroAndWriteOnlyTheirInside) {
    std::mt19937 random(5);
    for (int radius : {0, 1, 4, 35}) {
        SCOPED_TRACE(radius);
        // Leaves 38 places with a full window whatever the radius: with radius 4 the span has 46
        // entries, and 4 at either end are outside.
        const int count = 2 * radius + 1 + 37;
        // The output starts at 777777, a number no average of the inputs can reach, so an
        // untouched entry can be told from a written one.
        std::vector<int32_t> in(static_cast<size_t>(count)), out(static_cast<size_t>(count), 777777);
        // Inputs run from -48500 to 48499. Negative sums are needed because only they tell
        // rounding toward zero from rounding down.
        for (int32_t& v : in) v = int32_t(random() % 97000) - 48500;
        Im::relief_box_span(in.data(), count, radius, out.data());
        for (int i = 0; i < count; ++i) {
            if (i < radius || i >= count - radius) {
                EXPECT_EQ(out[size_t(i)], 777777) << i;
                continue;
            }
            int32_t sum = 0;
            for (int j = i - radius; j <= i + radius; ++j) sum += in[size_t(j)];
            // Integer division in C++ drops the fraction toward zero: a sum of -7 over 3 entries
            // gives -2, not -3.
            EXPECT_EQ(out[size_t(i)], sum / (2 * radius + 1)) << i;
        }
    }
    // A span shorter than its box is left alone.
    int32_t shortIn[3] = {1, 2, 3}, shortOut[3] = {9, 9, 9};
    // Radius 2 needs five entries and there are three, so there is no full window and nothing may
    // be written.
    Im::relief_box_span(shortIn, 3, 2, shortOut);
    EXPECT_EQ(shortOut[1], 9);
}

TEST(SurfaceRelief, FlatFieldsShadeWithTheFlatNormalAndSlopesScaleByTheMean) {
    // A field without slopes gets a tiny mean instead of 0, so the mean can still serve as a
    // divisor.
    EXPECT_EQ(Im::relief_mean_slope(0.0f, 10, 10), 1e-10f);
    // The sum of the slopes is shared out over the 10 x 10 pixels: 50 / 100 is 0.5.
    EXPECT_FLOAT_EQ(Im::relief_mean_slope(50.0f, 10, 10), 0.5f);
    EXPECT_FLOAT_EQ(Im::relief_slope_scale(100, 0.5f), 0.5f);
    EXPECT_EQ(Im::relief_slope_scale(0, 3.0f), 0.0f);
    // The last argument is the sum so far. The first pixel steps 3 to its right neighbour and 4 to
    // the row above, a length of 5; the second has no step either way, so 1 + 5 + 0 comes back.
    EXPECT_FLOAT_EQ(Im::relief_slope_sum(std::vector<int16_t>{0, 3, 3}.data(), std::vector<int16_t>{4, 3}.data(), 2,
                                         1.0f),
                    1.0f + 5.0f + 0.0f);
    Fx::SurfaceTextureArguments args;
    const Image pixels = Noise(40, 1, 9);
    // Forty pixels need 41 heights, because the last pixel also reads its right neighbour.
    const std::vector<int16_t> flat(41, 321);
    Image shaded = pixels;
    // The same row serves as the row above, so there is no vertical step; with equal heights the
    // horizontal one is 0 too, and the scale of 7 has nothing to enlarge.
    Im::shade_relief_row(flat.data(), flat.data(), 40, 7.0f, args.lighting, shaded.data());
    for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(shaded[i], FlatShade(args.lighting, pixels[i])) << i;
    // A slope facing the light differs from one facing away.
    std::vector<int16_t> up(41), down(41);
    // Heights climb or fall by 4 from one pixel to the next, so the two rows have opposite
    // horizontal slopes and are otherwise alike.
    for (int k = 0; k <= 40; ++k) {
        up[size_t(k)] = int16_t(k * 4);
        down[size_t(k)] = int16_t(-k * 4);
    }
    const Image grey(40, 0x00808080u);
    Image lit = grey, unlit = grey;
    Im::shade_relief_row(up.data(), up.data(), 40, 1.0f, args.lighting, lit.data());
    Im::shade_relief_row(down.data(), down.data(), 40, 1.0f, args.lighting, unlit.data());
    EXPECT_NE(lit[3], unlit[3]);
}

// Each pixel of a shaded row is what the environment map's pixel shading
// gives the normal (dx x scale, dy x scale, 1): height steps that wrap, scales
// from no amount to the flattest field's steepest, rows across the stretches
// the shading works in, and the top byte kept whatever it holds.
TEST(SurfaceRelief, RowsShadeEachPixelAsThePixelShadingDoes) {
    Picture::CEmap lit;
    lit.num_illuminants = 3;
    lit.illuminants[1] = {0, 40, 1.6f, {0.7f, 0.1f, 0.3f}, {1.0f, 0.2f, 0.0f}};
    lit.illuminants[2] = {0, 200, -0.8f, {-0.2f, -0.9f, 0.4f}, {0.0f, 0.5f, 1.0f}};
    lit.exposure = 3.5f;
    lit.shine = 4096;
    lit.picture = 1500;
    // The light vectors and then the map are built after the fields are set, so both belong to the
    // three lights above.
    lit.init_lightvec();
    ASSERT_TRUE(lit.compute_map());
    const Picture::CEmap plain;
    // Works out one pixel the plain way. It uses the same lighting_rsqrt and adds the terms in a
    // fixed order, because the results are compared bit for bit and another order of float
    // additions can change the last bit.
    const auto reference = [](const int16_t* here, const int16_t* above, int k, float scale,
                              const Picture::CEmap& lighting, uint32_t p) {
        // The step is cut back to 16 bits before it is scaled, so it wraps: from 32767 down to
        // -32768 is -65535, which becomes 1.
        const float x = float(int16_t(here[k + 1] - here[k])) * scale;
        const float y = float(int16_t(above[k] - here[k])) * scale;
        const float f = Im::lighting_rsqrt(x * x + 1.0f + y * y) * 4096.0f;
        // The normal is in units of 1/4096 and its fractions are dropped toward zero. Its z part
        // is not passed on, since the shading takes only x and y.
        const short normal[2] = {short(std::trunc(x * f)), short(std::trunc(y * f))};
        const short rgb[3] = {short(((p >> 16) & 255) * 16), short(((p >> 8) & 255) * 16), short((p & 255) * 16)};
        return (lighting.xrender_shade(normal, nullptr, rgb) & 0xFFFFFFu) | (p & 0xFF000000u);
    };
    const int most = 777;
    std::mt19937 random(11);
    std::vector<int16_t> rough(size_t(most) + 1), above(size_t(most) + 1), cliffs(size_t(most) + 1);
    for (size_t k = 0; k <= size_t(most); ++k) {
        rough[k] = int16_t(int(random() % 511) - 255);
        // Covers the whole 16-bit range, so steps against the small rough heights can wrap as
        // well.
        above[k] = int16_t(int(random() % 65536) - 32768);
        // Alternates between the two extremes, so the wrapped steps along the row are 1 and -1 in
        // turn.
        cliffs[k] = int16_t(k % 2 == 0 ? 32767 : -32768);
    }
    Image pixels = Noise(most, 1, 4);
    const uint32_t tops[] = {0x00000000u, 0xFF000000u, 0x01000000u, 0x80000000u};
    // The top byte runs through four values, among them 0 and 255, to show that shading neither
    // clears nor sets it.
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = (pixels[k] & 0xFFFFFFu) | tops[k % 4];
    // The two extreme words, opaque white and all zero, are set after the loop so that it does not
    // change their top bytes.
    pixels[5] = 0xFFFFFFFFu;
    pixels[6] = 0u;
    const struct {
        const char* name;
        const int16_t* here;
        const int16_t* above;
    } fields[] = {{"rough", rough.data(), above.data()}, {"cliffs", cliffs.data(), rough.data()}};
    // The amounts include 0 and both 16-bit extremes. The last scale is built on the tiny mean
    // slope of a flat field.
    const float scales[] = {Im::relief_slope_scale(0, 0.5f), Im::relief_slope_scale(1, 40.0f),
                            Im::relief_slope_scale(100, 3.0f), Im::relief_slope_scale(-32768, 7.0f),
                            Im::relief_slope_scale(32767, Im::relief_mean_slope(0.0f, 1, 1))};
    // Each combination of lighting, field, scale and width is tried. The widths lie around 256 and
    // 512, where one stretch of the row would end and the next begin, with an empty row and a
    // single pixel as the smallest cases.
    for (const Picture::CEmap* lighting : {&plain, static_cast<const Picture::CEmap*>(&lit)})
        for (const auto& field : fields)
            for (float scale : scales)
                for (int width : {0, 1, 255, 256, 257, 513, most}) {
                    // Names the combination in a failure message; without it the pixel index alone
                    // would not tell which of the nested loops had failed.
                    SCOPED_TRACE(testing::Message() << field.name << " scale " << scale << " width " << width);
                    Image row = pixels;
                    Im::shade_relief_row(field.here, field.above, width, scale, *lighting, row.data());
                    for (int k = 0; k < most; ++k) {
                        // Pixels from the given width on must keep their old value, so a row
                        // shaded too far is caught too. Width 0 leaves the whole row as it was.
                        const uint32_t want = k < width ? reference(field.here, field.above, k, scale, *lighting,
                                                                    pixels[size_t(k)])
                                                        : pixels[size_t(k)];
                        ASSERT_EQ(row[size_t(k)], want) << k;
                    }
                }
}

// Answers "cancelled" once the first row of the canvas has been shaded.
class CancelOnceShaded : public IEventClock {
public:
    CancelOnceShaded(Picture::canvas* c, uint32_t first) : c(c), first(first) {}
    // Compares the canvas's first pixel with the value it had before the run. Once a difference
    // was seen the answer stays true, even after the run has put the old pixel back.
    bool user_cancelled() override {
        ++asked;
        uint32_t now = 0;
        (void)tile_store::get_row(c->pixel_db.get(), 0, 0, 1, &now);
        shaded = shaded || now != first;
        return shaded;
    }
    Picture::canvas* c;
    uint32_t first;
    bool shaded = false;
    int asked = 0;
};

// Attaches the script lines of both commands, so that runs can be recorded and texts played back,
// and offers a run with its recorded text and a common set of arguments.
class SurfaceTextureEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::SurfaceTextureArguments>();
        Fx::attach_older_surface_texture_line();
    }
    // The text is handed over whether or not the run was applied, so a test of a refused or
    // cancelled run can also see that nothing was recorded.
    bool Run(const Fx::SurfaceTextureArguments& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_surface_texture(args);
        *recorded = channel.text();
        return applied;
    }
    // Heights from the image, a given softness and an amount of 150; the remaining fields keep
    // their defaults, which the expected line in the next test spells out.
    static Fx::SurfaceTextureArguments FromImage(int32_t softness) {
        Fx::SurfaceTextureArguments args;
        args.usingCode = Fx::kReliefFromImage;
        args.softness = softness;
        args.lighting.amount = 150;
        return args;
    }
};

// Takes each softness through run, undo, replay and undo. The replay starts from the same pixels
// as the run, so equal results show that the recorded line holds what the run needs.
TEST_F(SurfaceTextureEffectTest, RunsChangeInOneStepRecordTheirLineAndReplayToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    const Image before = Noise(32, 24, 17);
    // Three cases: no softening, a softness whose third radius is 0, and one where all three radii
    // count.
    for (const int32_t softness : {0, Fixed(2.5), Fixed(3.0)}) {
        SCOPED_TRACE(softness);
        Write(c, before);
        Fx::SurfaceTextureArguments args = FromImage(softness);
        // The unsoftened run is not inverted and the two softened ones are, so both values of inv
        // appear in the recorded lines.
        args.inverted = softness != 0;
        // Counted after the test picture is written, so only the effect's own step can add to it.
        const int steps = Steps(c);
        std::string recorded;
        ASSERT_TRUE(Run(args, &recorded));
        const Image changed = Read(c);
        EXPECT_NE(changed, before);
        EXPECT_EQ(Steps(c), steps + 1);
        EXPECT_NE(recorded.find("new_apply_surface_texture using 3 amount 150 picture 4096 shine 1434 zscale  "
                                "0.00000 exposure  1.000 nlights 1 refl 0 soften "),
                  std::string::npos)
            << recorded;
        EXPECT_NE(recorded.find(softness ? " inv 1\nlight brightness " : " inv 0\nlight brightness "),
                  std::string::npos)
            << recorded;
        EXPECT_NE(recorded.find("end_apply_surface_texture\n"), std::string::npos) << recorded;
        // Goes back to the starting pixels, which also checks that one undo takes back the whole
        // run.
        Picture::undo(false);
        EXPECT_EQ(Read(c), before);
        std::string again;
        ASSERT_TRUE(Play(recorded, &again));
        EXPECT_EQ(Read(c), changed) << "the same pixels from the line";
        // The replay records itself, and its text must equal the line it came from: no value may
        // change on the way through the text.
        EXPECT_EQ(again, recorded);
        Picture::undo(false);
    }
}

// Where there is no slope to light, the result is each pixel under the flat normal, whether the
// heights are equal, the amount is 0 or the source has no heights at all.
TEST_F(SurfaceTextureEffectTest, AFlatSourceOrNoAmountShadesEveryPixelWithTheFlatNormal) {
    Picture::canvas* c = Shown(40, 36);
    const Image noise = Noise(36, 40, 3);
    // The expected colours come from the default lighting even where a case sets another amount,
    // because the amount only scales slopes and there are none here.
    const Fx::SurfaceTextureArguments reference;
    struct Case {
        const char* what;
        int8_t source;
        int16_t amount;
        bool white;
        int32_t softness;
    } cases[] = {
        {"a white picture's luminance", Fx::kReliefFromImage, 100, true, 0},
        {"no depth", Fx::kReliefFromImage, 0, false, 0},
        {"no depth, softened", Fx::kReliefFromImage, 0, false, Fixed(4)},
        // Sources without heights: the list's separator, a channel the
        // canvas lacks.
        {"the separator", Fx::kReliefFlat, 100, false, 0},
        {"the separator, softened", Fx::kReliefFlat, 100, false, Fixed(3)},
        {"a missing channel", 9, 100, false, 0},
        {"a missing channel, softened", 9, 100, false, Fixed(1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // An all-white picture has the same luminance at each pixel, so heights taken from it are
        // flat; the other cases use noise, where flatness has to come from the amount or the
        // source.
        const Image before = k.white ? Image(noise.size(), 0x00FFFFFFu) : noise;
        Write(c, before);
        Fx::SurfaceTextureArguments args;
        args.usingCode = k.source;
        args.lighting.amount = k.amount;
        args.softness = k.softness;
        std::string recorded;
        ASSERT_TRUE(Run(args, &recorded));
        const Image after = Read(c);
        // Softened, a channel counts as 255 beyond the picture's edges: only
        // the pixels the margin keeps from them stay flat.
        const int margin = k.softness ? Im::relief_softening(k.softness).margin() + 1 : 0;
        for (int y = margin; y < c->height - margin; ++y)
            for (int x = margin; x < c->width - margin; ++x) {
                const size_t i = size_t(y) * size_t(c->width) + size_t(x);
                ASSERT_EQ(after[i], FlatShade(reference.lighting, before[i])) << x << "," << y;
            }
        // Takes the run back before the next case writes its own picture.
        Picture::undo(false);
    }
}

// Cancels after pixels have already changed, for the plain and the softened run, and expects the
// pixels, the undo steps and the recording to look as if the run had never started.
TEST_F(SurfaceTextureEffectTest, ACancelDuringTheShadingTakesBackTheWholeRunInBothForms) {
    Picture::canvas* c = Shown(40, 48);
    const Image before = Noise(48, 40, 11);
    // Both flags are global to the program, so their values are kept and put back after each round
    // for the tests that follow.
    const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
    for (const int32_t softness : {0, Fixed(2)}) {
        SCOPED_TRACE(softness);
        Write(c, before);
        const int steps = Steps(c);
        // A cancel is noticed only when aborting is allowed and progress is not suppressed, so
        // both flags are set for the run.
        g_abortOperationIsAllowed = true;
        wk_suppress_progress = false;
        // Made after the picture is written: it takes the first pixel as the mark of an unshaded
        // canvas.
        CancelOnceShaded cancelling(c, before[0]);
        EventClock::set(&cancelling);
        Fx::SurfaceTextureArguments args = FromImage(softness);
        args.slopeNormalizer = 4.0f; // no measuring pass: the cancel comes while rows are shaded
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        // The clock is a local object and is taken away before the round ends, so that later work
        // does not ask one that is gone.
        EventClock::set(nullptr);
        g_abortOperationIsAllowed = allowed;
        wk_suppress_progress = suppressed;
        EXPECT_TRUE(cancelling.shaded) << "the cancel came after a row was shaded";
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("new_apply_surface_texture"), std::string::npos);
    }
}

// Starts from default arguments and spoils one field at a time, so a refusal can be put down to
// that field. A refused run leaves the pixels and the undo steps alone.
TEST_F(SurfaceTextureEffectTest, RecordsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 4);
    Write(c, before);
    const auto Case = [&](const char* what, auto change) {
        SCOPED_TRACE(what);
        Fx::SurfaceTextureArguments args;
        change(args);
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    };
    using A = Fx::SurfaceTextureArguments;
    Case("source 0", [](A& a) { a.usingCode = 0; });
    // The smallest step above the limit, in the units the softness is stored in.
    Case("softness above 50", [](A& a) { a.softness = Fx::kMostReliefSoftness + 1; });
    Case("negative softness", [](A& a) { a.softness = -1; });
    // Not-a-number compares false with any bound, so a check that only asks for too small or too
    // large would let it pass.
    Case("slope not a number", [](A& a) { a.slopeNormalizer = std::nanf(""); });
    Case("amount above 200", [](A& a) { a.lighting.amount = 201; });
    Case("shine above 4096", [](A& a) { a.lighting.shine = 4097; });
    Case("no lights", [](A& a) { a.lighting.num_illuminants = 0; });
    // One more than the twenty lights a lighting can hold.
    Case("21 lights", [](A& a) { a.lighting.num_illuminants = 21; });
    Case("exposure above 2", [](A& a) { a.lighting.exposure = 2.5f; });
    Case("a light not finite", [](A& a) { a.lighting.illuminants[0].direction[1] = INFINITY; });
}

// The bytes of a script of text lines.
std::vector<unsigned char> SurfaceBytes(const std::string& lines, bool* read) {
    return orvella_test::session_from_text(kSurfaceScriptHead + lines, read);
}

// Numbers in a token have their high byte first: the bytes 0, 0, 2, 122 make 634.
uint32_t BigEndian32(const unsigned char* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Records one token with twenty lights, then changes its bytes by hand. Count, length and size are
// changed together where the token is to stay consistent, so that the reader's answer concerns the
// form and not a broken script.
TEST_F(SurfaceTextureEffectTest, TokensOfTheLongAndShortFormsReadTheirLengthAndNoMoreThanTwentyLights) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 21);
    Fx::SurfaceTextureArguments args = FromImage(0);
    args.lighting.num_illuminants = 20;
    for (int i = 0; i < 20; ++i)
        args.lighting.illuminants[i] = {0, int16_t(i), 0.05f, {0.1f * float(i % 7) - 0.3f, 0.2f, 0.9f}, {1, 0.5f, 0}};
    (void)args.lighting.compute_map();
    orvella_test::RecordingChannel channel;
    Fx::rec_new_apply_surface_texture(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char head[] = {0, 156, 0, 0};
    // Finds the token behind the script's own opening by its first four bytes; the offsets that
    // follow are counted from there.
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, bytes.end());
    const size_t start = size_t(at - bytes.begin());
    // A light takes 30 bytes and the long form 34 more: 20 lights give 634.
    ASSERT_EQ(BigEndian32(&bytes[start + 4]), 30u * 20u + 34u);
    const size_t end = start + 634, lightsCount = start + 24;
    // The number of lights is two bytes long with the high byte first, so 20 stands in the second.
    ASSERT_EQ(bytes[lightsCount + 1], 20);

    // Plays a script over the same picture and tells whether it changed it. A change must come
    // with exactly one undo step and no change with none; the step is undone so that the next
    // script starts equal.
    const auto Played = [&](const std::vector<unsigned char>& script) {
        Write(c, before);
        const int steps = Steps(c);
        (void)playback_session(script.data(), script.size(), "surface", false);
        const bool changed = Read(c) != before;
        EXPECT_EQ(Steps(c), steps + (changed ? 1 : 0));
        if (changed) Picture::undo(false);
        return changed;
    };
    // The unchanged bytes must work first, or the refusals below would prove nothing.
    EXPECT_TRUE(Played(bytes));
    // Twenty-one lights in a token of their length: the environment holds twenty.
    std::vector<unsigned char> more = bytes;
    more[lightsCount + 1] = 21;
    const uint32_t longer = 30u * 21u + 34u;
    // The new length, 664, is written high byte first: k = 0 shifts by 24 and k = 3 by 0.
    for (int k = 0; k < 4; ++k) more[start + 4 + size_t(k)] = uint8_t(longer >> (24 - 8 * k));
    // Adds 30 bytes, as many as one light takes, so the script grows by just what the length now
    // says. They are copied from bytes and not from more, because a vector cannot insert a range
    // of its own elements.
    more.insert(more.begin() + long(end), bytes.begin() + long(end) - 30, bytes.begin() + long(end));
    EXPECT_FALSE(Played(more));
    // The short form drops reflection, softness and inversion.
    std::vector<unsigned char> shortForm = bytes;
    // The eight bytes at offsets 34 to 41 go, which is the difference between the forms: 34 and 26
    // bytes beside the lights.
    shortForm.erase(shortForm.begin() + long(start) + 34, shortForm.begin() + long(start) + 42);
    const uint32_t shorter = 30u * 20u + 26u;
    for (int k = 0; k < 4; ++k) shortForm[start + 4 + size_t(k)] = uint8_t(shorter >> (24 - 8 * k));
    EXPECT_TRUE(Played(shortForm));
    const std::string text = orvella_test::session_to_text(shortForm);
    // Printed as text, the short form shows the values it lacks as zeros.
    EXPECT_NE(text.find("nlights 20 refl 0 soften  0.0 inv 0\n"), std::string::npos) << text;
    // A length of neither form is refused.
    std::vector<unsigned char> odd = bytes;
    // Takes two from the length, 634 to 632, by its low byte alone: 122 becomes 120 without a
    // borrow. Two bytes are then removed as well, so what follows the token still begins where the
    // length says.
    odd[start + 7] = uint8_t(odd[start + 7] - 2);
    odd.erase(odd.begin() + long(end) - 2, odd.begin() + long(end));
    EXPECT_FALSE(Played(odd));
}

// Reads each text into tokens and prints them back. Numbers out of range come back held to their
// limits, while a wrong or missing line or an unknown word makes the whole text unreadable.
TEST_F(SurfaceTextureEffectTest, LinesHoldTheirValuesToTheirRanges) {
    const std::string light = "light brightness 1.000 conc 5 dir_x 0.500 dir_y 0.500 dir_z 0.707 red 1.000 green "
                              "1.000 blue 1.000\n";
    // The first case asks for 25 lights and is held to 20, so exactly twenty light lines must
    // follow. The second case has the same count and one light line, and is refused.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += light;
    struct Case {
        std::string lines;
        const char* printed; // empty: refused
    } cases[] = {
        // Held: amount to 200, exposure to 2, lights to 20 (and twenty must follow).
        {"new_apply_surface_texture using 3 amount 300 picture 5000 shine -4 zscale 0 exposure 7 nlights 25 refl 9 "
         "soften 80 inv 4\n" + twenty + "end_apply_surface_texture\n",
         "new_apply_surface_texture using 3 amount 200 picture 4096 shine 0 zscale  0.00000 exposure  2.000 nlights "
         "20 refl 9 soften 50.0 inv 1\n"},
        {"new_apply_surface_texture using 3 amount 300 picture 5000 shine -4 zscale 0 exposure 7 nlights 25\n" + light +
             "end_apply_surface_texture\n",
         ""},
        // An older head line without refl makes the long form with zeros.
        {"new_apply_surface_texture using 2 amount 50 picture 10 shine 20 zscale 0.5 exposure 1 nlights 1\n" + light +
             "end_apply_surface_texture\n",
         "new_apply_surface_texture using 2 amount 50 picture 10 shine 20 zscale  0.50000 exposure  1.000 nlights 1 "
         "refl 0 soften  0.0 inv 0\nlight brightness  1.000 conc 5 dir_x  0.500 dir_y  0.500 dir_z  0.707 red  1.000 "
         "green  1.000 blue  1.000\nend_apply_surface_texture\n"},
        {"new_apply_surface_texture using 2 amount 50 picture 10 shine 20 zscale 0.5 exposure 1 nlights 1\n" + light,
         ""},
        {"new_apply_surface_texture using 2 amount 50 picture 10 shine 20 zscale 0.5 exposure 1 nlights 1\n"
         "lamp brightness 1\nend_apply_surface_texture\n",
         ""},
        // The older line: amount and direction as they stand, source to 1..8.
        {"apply_surface_texture amount 300 light_direction 9 using 12 shiny\n",
         "apply_surface_texture amount 300 light_direction 9 using 8 shiny\n"},
        {"apply_surface_texture amount 40 light_direction 3 using 1\n",
         "apply_surface_texture amount 40 light_direction 3 using 1\n"},
        {"apply_surface_texture amount 40 light_direction 3 using 1 glossy\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        bool read = false;
        const std::vector<unsigned char> bytes = SurfaceBytes(k.lines, &read);
        // An empty expected text stands for a refusal, so the flag must be false just for those
        // cases.
        EXPECT_EQ(read, *k.printed != 0);
        // A refused text has no printed form to compare. Going on would also let the search for an
        // empty string succeed whatever the text was.
        if (!*k.printed) continue;
        const std::string text = orvella_test::session_to_text(bytes);
        EXPECT_NE(text.find(k.printed), std::string::npos) << text;
    }
}

// Checks first the arguments the older line is turned into, then a playback of that line. One
// value, the diffuse share, is kept in the memory between lines, so the order of the calls below
// matters.
TEST_F(SurfaceTextureEffectTest, TheOlderLineLightsFromItsDirectionInOneStepAndKeepsTheDiffuseShare) {
    Fx::OlderSurfaceTextureMemory memory;
    // Lends a memory of the test's own and keeps the one that was there, which the last line puts
    // back.
    const Fx::OlderSurfaceTextureMemory* lent = Fx::DialogMemoryOfProgram().olderSurfaceTexture.lend(&memory);
    struct Case {
        int16_t direction;
        float x, y;
    } cases[] = {{0, 0, 1}, {2, 1, 0}, {4, 0, -1}, {6, -1, 0}, {9, 1, 0}, {-1, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.direction);
        Fx::SurfaceTextureArguments args;
        Fx::older_surface_texture_arguments(70, k.direction, 3, false, memory, args);
        const Picture::illuminant& l = args.lighting.illuminants[0];
        EXPECT_EQ(args.lighting.num_illuminants, 1);
        // The light is tilted, so its part in the plane is 0.7071 long and not 1.
        EXPECT_NEAR(l.direction[0], k.x * 0.7071, 1e-3);
        EXPECT_NEAR(l.direction[1], k.y * 0.7071, 1e-3);
        EXPECT_EQ(args.slopeNormalizer, 1.0f);
        EXPECT_EQ(args.lighting.amount, 70);
        EXPECT_EQ(args.lighting.picture, 1);
        EXPECT_EQ(args.lighting.shine, 4096);
    }
    Fx::SurfaceTextureArguments shiny, after;
    // A shiny line sets picture and shine to 0 and leaves that share in the memory. The loop above
    // has to run before this, since it expects a shine of 4096.
    Fx::older_surface_texture_arguments(70, 0, 3, true, memory, shiny);
    EXPECT_EQ(shiny.lighting.picture, 0);
    EXPECT_EQ(shiny.lighting.shine, 0);
    // Not shiny, with the same memory: the shine stays 0 where the loop got 4096 from the same
    // kind of call.
    Fx::older_surface_texture_arguments(70, 0, 3, false, memory, after);
    EXPECT_EQ(after.lighting.shine, 0) << "the diffuse share stays as a shiny line left it";

    Picture::canvas* c = Shown(20, 20);
    const Image before = Noise(20, 20, 8);
    Write(c, before);
    const int steps = Steps(c);
    const std::string line = std::string(kSurfaceScriptHead) + "apply_surface_texture amount 60 light_direction 1 using 3\n";
    std::string recorded;
    // Played as a script and not called directly, so the reading of the line, the run and its
    // recording are covered together.
    ASSERT_TRUE(Play(line, &recorded));
    const Image first = Read(c);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("apply_surface_texture amount 60 light_direction 1 using 3\n"), std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    // Played again from the restored picture. The result must be the same, so the first playback
    // may not leave anything in the memory that changes the second.
    ASSERT_TRUE(Play(line));
    EXPECT_EQ(Read(c), first);
    (void)Fx::DialogMemoryOfProgram().olderSurfaceTexture.lend(const_cast<Fx::OlderSurfaceTextureMemory*>(lent));
}

} // namespace
} // namespace effects_test
