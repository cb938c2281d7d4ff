// Motion Blur and the circular aperture through the effects framework: the
// ranges each record is held to (a thinness of 0 has no ellipse and is
// refused), one undo step with the disc filter's pixels, taken back by undo,
// and a cancel that leaves the document as it was.
#include "effects_fixture.h"

#include <limits>

#include "effects/focus/focus_filter_commands.h"
#include "effects/focus/motion_blur_effect.h"
#include "imaging/disc_filters.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Puts a disc filter owned by the fixture in the program's slot, runs effects through the
// framework and compares the canvas with what Filtered gets from that same filter directly. Both
// sides share one implementation, so a match shows that the arguments, the area and the undo step
// are passed on correctly, not that the blur itself is right.
class MotionBlurEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // set hands back the filter that was installed, which TearDown needs in order to put it
        // back.
        was = Im::DiscFilter::set(&filters);
    }
    void TearDown() override {
        // The slot holds a pointer to a member of this fixture, so it must be restored before the
        // fixture is destroyed.
        Im::DiscFilter::set(was);
        EffectsTest::TearDown();
    }

    // The disc filter's own pixels for `before` on a copy standing in for the canvas.
    Image Filtered(Im::DiscFilterKind kind, const Image& before, int w, int h, float radius, float a, float b) {
        // Width comes before height here, while Shown takes rows first: Shown(32, 40) goes with
        // Filtered(..., 40, 32, ...).
        RIP::IPictureDatabase* db = tile_store::create(short(w), short(h), 0xFF000000u, RIP::tile_data_pixels, 0, 0);
        // Row y starts at y * w, so the image must hold w * h pixels, stored row by row.
        for (int y = 0; y < h; ++y) EXPECT_TRUE(tile_store::put_row(db, y, 0, w, before.data() + size_t(y) * w));
        Im::BaseImageProcessingArguments v;
        v.width = short(w);
        v.height = short(h);
        v.main_canvas = true;
        v.target = db;
        // The Rect is written top, left, bottom, right, which is why h stands before w.
        EXPECT_EQ(filters.apply_disc_filter(kind, v, Rect{0, 0, short(h), short(w)}, radius, a, b, false, false),
                  Im::FilterStatus::done);
        Image out(before.size());
        for (int y = 0; y < h; ++y) EXPECT_TRUE(tile_store::get_row(db, y, 0, w, out.data() + size_t(y) * w));
        tile_store::dispose(db);
        return out;
    }

    Im::DiscFilters filters;
    Im::IDiscFilter* was = nullptr;
};

TEST_F(MotionBlurEffectTest, RecordsAreHeldToTheirRangesAndAThinnessOfZeroIsRefused) {
    Picture::canvas* c = Shown(32, 40);
    const Image before = Noise(40, 32, 5);
    Write(c, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The accepted rows sit on the limits: radius 1 and 100, angle 0 and 3.142, thinness 0.01 and
    // 1. NaN has its own row because it compares false with everything, so a check asking only
    // whether a value is below or above the limits would let it through.
    struct Case {
        float radius, angle, thinness;
        bool applied;
    } cases[] = {
        {10.0f, 0.5f, 0.25f, true},   {1.0f, 0.0f, 1.0f, true},    {100.0f, 3.142f, 0.01f, true},
        {10.0f, 0.5f, 0.0f, false},   {10.0f, 0.5f, -0.2f, false}, {10.0f, 0.5f, 1.01f, false},
        {10.0f, 0.5f, nan, false},    {0.5f, 0.0f, 0.5f, false},   {100.5f, 0.0f, 0.5f, false},
        {10.0f, -0.01f, 0.5f, false}, {10.0f, 3.2f, 0.5f, false},
    };
    auto* effect = manager->findEffect(Fx::kMotionBlurName);
    ASSERT_NE(effect, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.radius << " " << k.angle << " " << k.thinness);
        Fx::MotionBlurArguments args;
        args.radius = k.radius;
        args.angle = k.angle;
        args.thinness = k.thinness;
        EXPECT_EQ(effect->acceptsArguments(&args), k.applied);
        // Counted afresh for each case, so the check below measures this run alone: one step when
        // applied, none when refused.
        const int steps = Steps(c);
        EXPECT_EQ(Fx::run_focus_filter(Fx::kMotionBlurName, &args, 9), k.applied);
        EXPECT_EQ(Steps(c), steps + (k.applied ? 1 : 0));
        if (k.applied) {
            EXPECT_EQ(Read(c), Filtered(Im::DiscFilterKind::motion_blur, before, 40, 32, k.radius, k.angle,
                                        k.thinness));
            // Takes the run back so that the next case filters the same pixels; the comparison
            // after it then holds for accepted and refused cases alike.
            Picture::undo(false);
        }
        EXPECT_EQ(Read(c), before);
    }
}

TEST_F(MotionBlurEffectTest, TheCircularApertureRunsTheDiscFilterInOneStep) {
    Picture::canvas* c = Shown(30, 36);
    const Image before = Noise(36, 30, 6);
    Write(c, before);
    Fx::SoftenArguments soften;
    soften.image.aperture_type = Im::kDiscAperture;
    soften.image.amount = 4.0f;
    Fx::HighpassArguments highpass;
    highpass.image.aperture_type = Im::kDiscAperture;
    highpass.image.amount = 6.0f;
    Fx::SharpenArguments sharpen;
    sharpen.image.aperture_type = Im::kDiscAperture;
    sharpen.image.amount = 3.0f;
    sharpen.image.highlight = 0.5f;
    sharpen.image.shadow = 0.25f;
    // The amount arrives as the filter's radius. Sharpen passes highlight and shadow as a and b,
    // and 0.5 against 0.25 would expose a swap; the other two are expected to pass 1 for both.
    struct Case {
        const char* name;
        Fx::IEffectArguments* args;
        short code;
        Im::DiscFilterKind kind;
        float radius, a, b;
    } cases[] = {
        {Fx::kSoftenName, &soften, 21, Im::DiscFilterKind::soften, 4.0f, 1.0f, 1.0f},
        {Fx::kHighpassName, &highpass, 22, Im::DiscFilterKind::highpass, 6.0f, 1.0f, 1.0f},
        {Fx::kSharpenName, &sharpen, 20, Im::DiscFilterKind::sharpen, 3.0f, 0.5f, 0.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int steps = Steps(c);
        // Fatal on failure, because the undo below relies on this run having made a step.
        ASSERT_TRUE(Fx::run_focus_filter(k.name, k.args, k.code));
        EXPECT_EQ(Steps(c), steps + 1);
        EXPECT_EQ(Read(c), Filtered(k.kind, before, 36, 30, k.radius, k.a, k.b));
        Picture::undo(false);
        EXPECT_EQ(Read(c), before);
    }
}

TEST_F(MotionBlurEffectTest, ACancelLeavesTheDocumentAsItWasWithNoStep) {
    Picture::canvas* c = Shown(40, 48);
    const Image before = Noise(48, 40, 7);
    Write(c, before);
    const int steps = Steps(c);
    // Both flags are globals, so their values are kept and put back after the run for the sake of
    // later tests.
    const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
    g_abortOperationIsAllowed = true;
    wk_suppress_progress = false;
    struct CancelLater : IEventClock {
        int asked = 0;
        // The first ten questions are answered no and the eleventh yes, so the run is cancelled
        // after it has begun polling, not at its first question.
        bool user_cancelled() override { return ++asked > 10; }
    } cancelling;
    EventClock::set(&cancelling);
    Fx::MotionBlurArguments args;
    args.radius = 8.0f;
    args.angle = 1.0f;
    args.thinness = 0.5f;
    EXPECT_FALSE(Fx::run_focus_filter(Fx::kMotionBlurName, &args, 9));
    // The clock is a local object, so the slot must let go of it before the test returns.
    EventClock::set(nullptr);
    g_abortOperationIsAllowed = allowed;
    wk_suppress_progress = suppressed;
    // Shows that the run really reached the cancel; a refusal for some other reason would also
    // return false and leave the pixels alone.
    EXPECT_GT(cancelling.asked, 10);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(Read(c), before);
}

// The effect's record written as its token, and a played line run with the
// line's values and recorded again as the same token.
TEST_F(MotionBlurEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    Fx::declaration<Fx::MotionBlurArguments>().attachScript();
    Fx::IMotionBlurScript* was = Fx::MotionBlurScript::set(nullptr);
    Fx::install_motion_blur_door(Fx::effects_services());
    Fx::MotionBlurEffect effect;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The length field counts the header too: 8 bytes and three 4-byte floats make 20, or 0x14.
    // The floats are big-endian, so 6.5 is written as 40D00000.
    const struct {
        float radius, angle, thinness;
        const char* hex; // empty: refused, nothing recorded
    } cases[] = {
        {6.5f, 1.2f, 0.4f, "000900000000001440D000003F99999A3ECCCCCD"},
        {1.0f, 0.0f, 0.01f, "00090000000000143F800000000000003C23D70A"},
        {100.0f, 3.142f, 1.0f, "000900000000001442C80000404916873F800000"},
        {0.5f, 1.0f, 0.5f, ""},
        {8.0f, 3.2f, 0.5f, ""},
        {8.0f, 1.0f, 0.0f, ""},
        {nan, 1.0f, 0.5f, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.radius);
        Fx::MotionBlurArguments args;
        args.radius = k.radius;
        args.angle = k.angle;
        args.thinness = k.thinness;
        // A new channel for each case keeps one case's bytes out of the next comparison.
        orvella_test::RecordingChannel channel;
        const bool recorded = effect.record(&args);
        EXPECT_EQ(recorded, *k.hex != 0);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    Picture::canvas* c = Shown(32, 40);
    const Image before = Noise(40, 32, 3);
    Write(c, before);
    std::string again;
    EXPECT_TRUE(Play("is_orvella_3\nscript_version_number version 15\n"
                     "motion_blur radius 8 angle 1 thinness 0.5\n",
                     &again));
    EXPECT_EQ(Read(c), Filtered(Im::DiscFilterKind::motion_blur, before, 40, 32, 8.0f, 1.0f, 0.5f));
    // Compared as text, so the padding and the five decimals count as well as the values.
    EXPECT_NE(again.find("motion_blur radius    8.00000 angle    1.00000 thinness    0.50000\n"), std::string::npos)
        << again;
    Fx::MotionBlurScript::set(was);
}

// The recorder writes the token's header, then each value in the order the
// replay reads it; with no recording running it writes nothing.
TEST(MotionBlurRecorder, TheTokenCarriesItsValuesInOrderAndNothingWithoutARecording) {
    {
        orvella_test::RecordingChannel channel;
        // The angle of 45 is far beyond what the effect accepts, yet it is written: the recorder
        // does no range check, so that has to happen before it is called.
        Fx::rec_motion_blur({1.5f, 45.0f, 0.25f});
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), "00090000000000143FC00000423400003E800000");
    }
    Fx::rec_motion_blur({});
    // Opened only after the call, so it would also catch a token that had been held back and
    // written once a recording began.
    orvella_test::RecordingChannel opened;
    EXPECT_EQ(orvella_test::session_hex(opened.bytes()), "");
}

} // namespace
} // namespace effects_test
