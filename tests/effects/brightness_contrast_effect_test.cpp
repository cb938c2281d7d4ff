// Brightness and Contrast: the curve's table for known values, the range the
// effect takes, the target as it was and the tables at the identity after a
// pass the user stopped or one without room for its rows, and the played
// line run through the manager and recorded again.
#include "effects_fixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "effects/tonal/brightness_contrast_effect.h"
#include "imaging/brightness_contrast_curve.h"
#include "imaging/transfer_tables.h"
#include "resources/event_clock.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "utility/tile_memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Each row holds a brightness, a contrast, one table index and the exact level expected there, so
// a change in the curve's rounding shows as a wrong level. At 100 and -100 together both ends of
// the table keep their place, 0 at 0 and 255 at 255.
TEST(BrightnessContrastCurve, KnownValuesGiveKnownEntries) {
    const struct {
        float brightness, contrast;
        int entry, level;
    } cases[] = {
        {50, 0, 128, 185}, {0, 50, 64, 29},   {0, 50, 192, 227}, {-100, 0, 128, 11}, {0, -100, 1, 44},
        {100, -100, 0, 0}, {100, -100, 255, 255}, {-37.5f, 80, 0, 0}, {-37.5f, 80, 255, 255},
    };
    for (const auto& c : cases) {
        // Starts true, so the check below holds only if the call itself writes false.
        bool identity = true;
        const Im::TransferTables::Table t = Im::brightness_contrast_table(c.brightness, c.contrast, &identity);
        EXPECT_EQ(int(t[size_t(c.entry)]), c.level) << c.brightness << " " << c.contrast << " at " << c.entry;
        EXPECT_FALSE(identity);
    }
    // The exponent is compared as a whole number, which catches a drift too small to move any of
    // the 8-bit levels above.
    EXPECT_EQ(Im::brightness_contrast_exponents(50, 0).brightness, 0x775F);
    // A contrast too small to move any level is still a run of the curve.
    bool identity = true;
    // At a contrast of 0.01 each entry still equals its index, yet the flag comes back false. The
    // flag therefore can't be taken from comparing the table with the identity.
    const Im::TransferTables::Table tiny = Im::brightness_contrast_table(0, 0.01f, &identity);
    EXPECT_FALSE(identity);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(int(tiny[size_t(i)]), i);
    (void)Im::brightness_contrast_table(0, 0, &identity);
    // The flag was false after the call before, so true here shows that zero brightness and zero
    // contrast set it.
    EXPECT_TRUE(identity);
}

// A tile manager with no room for anything.
class NoRoom : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    // Refuses every request whatever its size, so the first rows a pass asks room for are already
    // denied.
    bool memory_prep(unsigned long long) override { return false; }
};

// Answers that the user cancelled from its `after`-th question on.
class StoppingClock : public IEventClock {
public:
    explicit StoppingClock(int after) : after(after) {}
    // Counts first, then compares: with `after` at 5, questions one to four answer false, the
    // fifth and later ones true. The count goes on after the stop, so a test can see that the pass
    // really asked.
    bool user_cancelled() override { return ++asked >= after; }
    int after;
    int asked = 0;
};

class BrightnessContrastEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The slot hands back the presenter it held, which TearDown needs to put in place again
        // before `alerts` is destroyed with the fixture.
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        // The transfer tables are shared by the whole program; a test that fails midway must not
        // leave its curve to the next one.
        Im::transfer_tables().set_unity();
        EffectsTest::TearDown();
    }
    // Computes the expected picture without the effect, through tables of its own, so the shared
    // ones stay untouched. The image comes by value and is mapped in place, which leaves the
    // caller's copy as it was.
    static Image Mapped(Image image, float brightness, float contrast) {
        Im::TransferTables t;
        t.set_all(Im::brightness_contrast_table(brightness, contrast));
        Im::transfer_pixels(t, image.data(), image.data(), int(image.size()));
        return image;
    }
    // One pass through the manager; what it answered.
    bool Run(float brightness, float contrast) {
        Fx::BrightnessContrastArgs args;
        args.brightness = brightness;
        args.contrast = contrast;
        EXPECT_TRUE(manager->createEffect(Fx::kBrightnessContrastName, &args, false, Fx::kBrightnessContrastToken));
        // The answer is kept before the run is ended, and the run is ended on success and failure
        // alike, so the next createEffect doesn't meet an open one.
        const bool applied = manager->executeEffect(&args);
        manager->cancelEffect();
        manager->deleteEffect();
        return applied;
    }
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

// Exactly 100 and -100 are taken and 100.0001 is refused, so the range includes its ends. NaN
// needs a row for each argument, since it compares false with both limits.
TEST_F(BrightnessContrastEffectTest, ValuesOutsideTheRangeAreRefusedAndTheEndsTaken) {
    Picture::canvas* c = Shown(12, 20);
    const Image before = Noise(20, 12, 7);
    Write(c, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float brightness, contrast;
        bool taken;
    } cases[] = {{100, -100, true},        {-100, 100, true},         {100.0001f, 0, false}, {0, -100.0001f, false},
                 {nan, 0, false},          {0, nan, false},           {1e30f, 0, false},     {0, 0, true}};
    // The picture is written only once, before the loop. Each case is compared with `before`, so
    // the ending of one run must leave those pixels for the next.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.brightness) + " " + std::to_string(k.contrast));
        Fx::BrightnessContrastArgs args;
        args.brightness = k.brightness;
        args.contrast = k.contrast;
        EXPECT_EQ(manager->findEffect(Fx::kBrightnessContrastName)->acceptsArguments(&args), k.taken);
        // Creation succeeds even for values the effect refuses; the refusal comes from
        // executeEffect, in agreement with acceptsArguments.
        ASSERT_TRUE(manager->createEffect(Fx::kBrightnessContrastName, &args, false, Fx::kBrightnessContrastToken));
        EXPECT_EQ(manager->executeEffect(&args), k.taken);
        EXPECT_EQ(Read(c), k.taken ? Mapped(before, k.brightness, k.contrast) : before);
        EXPECT_TRUE(Im::transfer_tables().is_unity()) << "the tables are the identity after every run";
        // A NaN is unequal even to itself, so both sides turn it into 0 first; otherwise an
        // unchanged NaN would fail the comparison.
        EXPECT_EQ(args.brightness == args.brightness ? args.brightness : 0.0f,
                  k.brightness == k.brightness ? k.brightness : 0.0f)
            << "the record is not changed";
        manager->cancelEffect();
        manager->deleteEffect();
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(BrightnessContrastEffectTest, AStoppedPassOrOneWithoutRoomChangesNothingAndAnswersFalse) {
    Picture::canvas* c = Shown(40, 16);
    const Image before = Noise(16, 40, 3);
    Write(c, before);
    const int steps = Steps(c);
    {
        StoppingClock clock(5);
        // The slot holds a plain pointer to a local, so it is set back to null before the block
        // ends.
        EventClock::set(&clock);
        EXPECT_FALSE(Run(30, 20)) << "a stop answers false";
        EventClock::set(nullptr);
        // Shows that the pass got as far as the fifth question and was stopped there, not turned
        // away earlier for another reason.
        EXPECT_GE(clock.asked, 5);
    }
    EXPECT_EQ(Read(c), before);
    EXPECT_TRUE(Im::transfer_tables().is_unity());
    EXPECT_TRUE(alerts.shown.empty());
    {
        NoRoom none;
        auto* was = Zantiq::Orvella::Utility::TileMemoryPreparer::set(&none);
        EXPECT_FALSE(Run(30, 20)) << "no room for the rows answers false";
        Zantiq::Orvella::Utility::TileMemoryPreparer::set(was);
    }
    EXPECT_EQ(Read(c), before);
    // The list was still empty after the stopped pass, so this one alert belongs to the pass
    // without room.
    EXPECT_EQ(alerts.shown.size(), 1u) << "the out-of-memory alert";
    EXPECT_TRUE(Im::transfer_tables().is_unity());
    EXPECT_EQ(Steps(c), steps) << "neither keeps a step";
    // With room and no stop the same values apply.
    EXPECT_TRUE(Run(30, 20));
}

TEST_F(BrightnessContrastEffectTest, ThePlayedLineRunsTheEffectAndIsRecordedAgain) {
    Fx::declaration<Fx::BrightnessContrastArgs>().attachScript();
    Fx::install_brightness_contrast_door(Fx::effects_services());
    Picture::canvas* c = Shown(10, 14);
    Image before = Noise(14, 10, 11);
    // Puts a varying value into the top byte of the pixels, so a pass that cleared or mapped that
    // byte would show in the comparison.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 250) << 24;
    Write(c, before);
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Play("brightness_contrast brightness -20 contrast 35.5\n", &recorded));
    EXPECT_EQ(Read(c), Mapped(before, -20, 35.5f)) << "the mask bytes kept";
    EXPECT_EQ(Steps(c), steps + 1);
    // The line is written from the values with five decimals, not copied from the played text:
    // 35.5 comes back as 35.50000.
    EXPECT_EQ(recorded, "brightness_contrast brightness -20.00000 contrast 35.50000\n");
    EXPECT_TRUE(Im::transfer_tables().is_unity());
    // Takes the script door away again, so later tests don't run through it.
    Fx::BrightnessContrastScript::set(nullptr);
}

// The recorder writes the token's header, then both numbers in the order the
// replay reads them; with no recording running it writes nothing.
TEST(BrightnessContrastRecorder, TheTokenCarriesItsValuesInOrderAndNothingWithoutARecording) {
    {
        orvella_test::RecordingChannel channel;
        Fx::rec_correction({0.25f, -0.5f});
        // The header's last four bytes are the length, 0x10, which counts the header too: 8 bytes
        // of header and two 4-byte floats. 0.25 is 3E800000 and -0.5 is BF000000, high byte first.
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), "00430000000000103E800000BF000000");
    }
    // Recorded while no channel is open; the channel opened next stays empty, so nothing is held
    // back for a later recording.
    Fx::rec_correction({});
    orvella_test::RecordingChannel opened;
    EXPECT_EQ(orvella_test::session_hex(opened.bytes()), "");
}

} // namespace
} // namespace effects_test
