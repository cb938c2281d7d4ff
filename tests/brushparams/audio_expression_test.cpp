// Audio expression fed by a recorded buffer through the capture interface:
// the one-period work buffer, the amplitude queue read without a lock, the
// level mapping and ring colours, the sampling session, the service and the
// panel's model.
#include "brushparams/audio_expression.h"
#include "brushparams/audio_expression_panel.h"
#include "brushparams/audio_session.h"
#include "brushparams_fixture.h"

#include "support/current_brush.h"
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

namespace AE = Zantiq::Orvella::BrushParams::AudioExpression;
namespace Platform = Zantiq::Orvella::Platform;

// A stream that hands over a recorded buffer, claiming `overclaim` more
// bytes than it was given room for (a faulty input).
class RecordedStream : public Platform::IAudioCaptureStream {
public:
    // The channel and period figures are only reported through the accessors. Reading ignores them
    // and works from the samples and the caller's room alone.
    RecordedStream(std::vector<int16_t> samples, unsigned channels, unsigned period, size_t overclaim)
        : samples_(std::move(samples)), channels_(channels), period_(period), overclaim_(overclaim) {}
    unsigned channels() const override { return channels_; }
    unsigned sampleRate() const override { return 48000; }
    unsigned periodFrames() const override { return period_; }
    // Copies as many bytes as fit, then reports more than it copied by the overclaim. With 4000
    // bytes left, room for 1024 and an overclaim of 4096, it writes 1024 bytes and returns 5120. A
    // drained stream returns 0 before the overclaim is added, so the end of the recording is still
    // reported truthfully.
    long read(void* out, size_t capacity) override {
        const size_t left = (samples_.size() - at_) * sizeof(int16_t);
        const size_t n = std::min(left, capacity);
        if (n == 0) return 0;
        std::memcpy(out, samples_.data() + at_, n);
        // The position counts samples while the copy counts bytes, hence the division: 1024 bytes
        // move it on by 512 samples.
        at_ += n / sizeof(int16_t);
        return long(n + overclaim_);
    }

private:
    std::vector<int16_t> samples_;
    size_t at_ = 0;
    unsigned channels_, period_;
    size_t overclaim_;
};

// Its public fields are the test's controls, and the device list and samples are read at the
// moment of the call. Each opened stream gets its own copy of the samples, so it replays from the
// start and later changes to the field do not reach it.
class RecordedCapture : public Platform::IAudioCapture {
public:
    std::vector<Platform::AudioInputDevice> devices() override { return list; }
    std::unique_ptr<Platform::IAudioCaptureStream> open(const std::string& id, std::string& error) override {
        // Counted before the id is checked, so a failed attempt counts as well.
        ++opened;
        if (id == "broken") {
            error = "cannot open broken";
            return nullptr;
        }
        return std::make_unique<RecordedStream>(samples, 2, 256, overclaim);
    }
    // The order matters, because the tests select inputs by index: 0 is the microphone, 1 the
    // monitor, and an entry pushed later becomes 2.
    std::vector<Platform::AudioInputDevice> list{{"mic", "Microphone", false}, {"monitor", "Monitor", true}};
    std::vector<int16_t> samples;
    size_t overclaim = 0;
    int opened = 0;
};

// Stereo frames of one constant sample value.
std::vector<int16_t> constant_frames(int16_t value, size_t frames) { return std::vector<int16_t>(frames * 2, value); }

// The capture session is shared by the whole process, so whatever a test selects, starts or
// switches on has to be undone here or it would carry over into the next test.
class AudioExpressionTest : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        Platform::AudioCapture::set(&capture);
        // Without the sampling thread a test calls sampleTick itself and chooses the time stamps,
        // which makes the queue's contents predictable.
        session().setThreaded(false);
    }
    // Ends the users before what they use: first the panel, then the service, then the session.
    // Only after that are threading and the empty selection put back.
    void TearDown() override {
        Zantiq::Orvella::BrushParams::AudioExpressionUI::destroy();
        AE::deinitialize();
        session().stopSession();
        session().setThreaded(true);
        (void)session().setSelectedAudioDevice(AE::kNotFound);
        // The recorded capture is a member of this fixture and was handed over by address, so it
        // is withdrawn before the fixture goes. The refresh comes after, so that the session's
        // list is no longer the recorded one.
        Platform::AudioCapture::set(nullptr);
        session().refreshDevices();
        BrushParamsTest::TearDown();
    }
    static AE::AudioCaptureSession& session() { return AE::AudioCaptureSession::shared(); }
    RecordedCapture capture;
};

// A period of 4 frames at 4 bytes each holds 16 bytes, so 16 of the 64 offered are taken.
TEST(AudioPeriodBuffer, ABufferLargerThanThePeriodIsCutToIt) {
    Platform::AudioPeriodBuffer period;
    period.reset(4, 4); // 16 bytes
    std::vector<uint8_t> big(64, 0xAB);
    EXPECT_EQ(period.copyIn(big.data(), big.size()), 16u);
    // The target is prefilled with 0x11, so the zeros found past byte 15 must have been written by
    // copyOut and are not left over.
    std::vector<uint8_t> out(64, 0x11);
    EXPECT_EQ(period.copyOut(out.data(), out.size()), 16u);
    EXPECT_EQ(out[15], 0xAB);
    EXPECT_EQ(out[16], 0) << "beyond the period the outgoing buffer is silence";
    EXPECT_EQ(out[63], 0);
    // A fill count given directly is held to the same limit as a copy: 1000 becomes 16.
    period.setFilled(1000);
    EXPECT_EQ(period.filled(), 16u);
}

// Full scale is a ratio of 1, whose logarithm gives 0 dB. Silence would give minus infinity, and
// the lowest finite float stands in its place.
TEST(AudioPowerLevels, ChannelsAreMeasuredApartInDecibelsOfFullScale) {
    std::vector<int16_t> frames;
    // The two channels are made as different as possible. A measure that mixed them, or read the
    // interleaved samples with the wrong step, could not give both expected levels.
    for (int i = 0; i < 100; ++i) {
        frames.push_back(-32768); // left at full scale
        frames.push_back(0);      // right silent
    }
    float levels[2] = {};
    ASSERT_EQ(Platform::channel_power_levels(frames.data(), 100, 2, levels, 2), 2u);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[1], -std::numeric_limits<float>::max());
}

// The answer is the latest entry at or before the asked time, not the nearest one on either side:
// 3.5 gives the entry of 3. A time before the first entry of a ring that is not yet full gives 0.
TEST(AmplitudeQueue, AnswersTheEntryInEffectAtATime) {
    AE::AmplitudeQueue empty(8);
    EXPECT_EQ(empty.popClosest(0.0), 0.0f);
    EXPECT_EQ(empty.popClosest(-5.0), 0.0f) << "a time before the empty ring ends at once";

    AE::AmplitudeQueue q(8);
    // Each amplitude is the negated time, so the answer shows which entry was found.
    for (int i = 1; i <= 5; ++i) q.push(double(i), -float(i));
    struct Case {
        double time;
        float expected;
    } cases[] = {{10.0, -5.0f}, {5.0, -5.0f}, {3.0, -3.0f}, {3.5, -3.0f}, {1.0, -1.0f}, {0.5, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(q.popClosest(c.time), c.expected);
        EXPECT_EQ(q.popClosest(c.time), c.expected) << "a query moves nothing";
    }
    EXPECT_EQ(q.head().time, 5.0);
}

// Nine pushes into four slots overwrite the oldest entries. Unlike in a ring that is not yet full,
// a time before all entries gets the oldest readable amplitude, 7, and not 0. The hugely negative
// time checks that the backward walk stops even when no entry can match.
TEST(AmplitudeQueue, AWrappedRingWalksOnePassAtMost) {
    AE::AmplitudeQueue q(4);
    for (int i = 1; i <= 9; ++i) q.push(double(i), float(i));
    // Slots hold 9, 6, 7, 8 (write index 1): the readable ones are 7, 8, 9.
    EXPECT_EQ(q.head().amplitude, 9.0f);
    EXPECT_EQ(q.popClosest(8.5), 8.0f);
    EXPECT_EQ(q.popClosest(7.0), 7.0f);
    EXPECT_EQ(q.popClosest(1.0), 7.0f) << "earlier than every entry: the oldest readable one";
    EXPECT_EQ(q.popClosest(-1e300), 7.0f);
}

// The main thread reads while the sampling thread writes: every answer is a
// whole entry (its amplitude equals its time) and never a torn one.
TEST(AmplitudeQueue, ReadsWhileWrittenSeeWholeEntries) {
    // With 64 slots and 200000 pushes the ring is overwritten 3125 times, so the reader keeps
    // meeting slots that are being reused.
    AE::AmplitudeQueue q(64);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Whole numbers up to 200000 are exact in a float, so time and amplitude can be compared
        // for equality.
        for (int i = 1; i <= 200000; ++i) q.push(double(i), float(i));
        done = true;
    });
    bool whole = true;
    while (!done) {
        const AE::BufferItemType h = q.head();
        whole = whole && float(h.time) == h.amplitude;
        // The writer may have moved on since the head was read, so the answer need not belong to
        // that time. Only its being a whole number can be checked.
        const float a = q.popClosest(h.time);
        whole = whole && (a == 0.0f || std::floor(a) == a);
    }
    // The thread refers to this test's locals and must be joined before they go out of scope.
    writer.join();
    EXPECT_TRUE(whole);
}

// The four parameters are gain, compressor knee, reference amplitude and power, in that order.
// With the defaults, -20 dB gives 10^(-20/20) = 0.1. A reference of 0.5 doubles that to 0.2, and a
// power of 2 squares it to 0.01. With the knee at -20, an input of -10 is treated as -15 dB.
// Results above 1 are cut to 1, as the 12 dB case shows.
TEST(AudioLevels, TheMappingFollowsGainCompressorScaleAndPower) {
    const AE::AudioLevelParameters defaults;
    struct Case {
        float decibels;
        AE::AudioLevelParameters p;
        float expected;
    } cases[] = {
        {0.0f, defaults, 1.0f},
        {-20.0f, defaults, 0.1f},
        {-6.0206f, defaults, 0.5f},
        {12.0f, defaults, 1.0f},
        {-std::numeric_limits<float>::max(), defaults, 0.0f},
        {-20.0f, {20.0f, 0.0f, 1.0f, 1.0f}, 1.0f},  // the gain
        {-10.0f, {0.0f, -20.0f, 1.0f, 1.0f}, std::pow(10.0f, -15.0f / 20.0f)}, // 10 dB over the knee count 5
        {-20.0f, {0.0f, 0.0f, 0.5f, 1.0f}, 0.2f},   // the reference amplitude
        {-20.0f, {0.0f, 0.0f, 1.0f, 2.0f}, 0.01f},  // the curve
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        EXPECT_NEAR(AE::decibels_to_audio_level(c.decibels, c.p, 2.0f), c.expected, 1e-4f);
    }
}

TEST(AudioLevels, RingColoursRunFromTheLargerToTheSmallerValue) {
    const std::array<float, 8> one = AE::getCursorColorComponents(1.0f);
    // Levels above 1 are held at 1 and get the same colours.
    EXPECT_EQ(AE::getCursorColorComponents(2.0f), one);
    const std::array<float, 8> zero = AE::getCursorColorComponents(0.0f);
    for (int i = 0; i < 8; ++i) EXPECT_GE(zero[size_t(i)], one[size_t(i)]);
    std::array<float, 4> rgba{};
    EXPECT_TRUE(AE::parse_ring_color("#10203040", rgba));
    EXPECT_EQ(rgba, (std::array<float, 4>{16, 32, 48, 64}));
    EXPECT_TRUE(AE::parse_ring_color("1,2,3", rgba));
    // The hex colour parsed before left 64 here, so 255 proves that a three-part colour sets the
    // fourth value itself.
    EXPECT_EQ(rgba[3], 255.0f);
    // Among the refused texts are a short hex form, digits that are not hex, too few or too many
    // numbers, and a number above 255.
    for (const char* bad : {"", "#12", "#GG0000", "1,2", "1,2,300", "1,2,3,4,5"}) EXPECT_FALSE(AE::parse_ring_color(bad, rgba)) << bad;
}

// A period's worth of loudest samples is 0 dB and kept; an input that claims
// more bytes than the period holds is measured on the period alone.
TEST_F(AudioExpressionTest, RecordedSoundReachesTheQueueThroughOnePeriod) {
    // 1000 frames are more than one period of 256, so the first tick can fill the period
    // completely.
    capture.samples = constant_frames(-32768, 1000);
    capture.overclaim = 4096;
    session().refreshDevices();
    ASSERT_TRUE(session().setSelectedAudioDevice(0));
    session().startSession();
    // 256 frames of two channels at two bytes per sample make 1024 bytes, far less than the 5120
    // the first full read will claim.
    EXPECT_EQ(session().periodBytes(), 256u * 4u);
    session().sampleTick(10.0);
    EXPECT_EQ(session().currentDecibelsValue(), 0.0);
    EXPECT_EQ(session().queue().head().time, 10.0) << "0 dB is a reading like any other";
    EXPECT_EQ(session().levelValueLogarithmicForTimeStamp(10.5), 0.0);
    // A value that is not a number is counted as refused and leaves the head of the queue as it
    // was.
    session().saveAudioLevel(11.0, std::nan(""));
    EXPECT_EQ(session().refusedSamples(), 1u);
    EXPECT_EQ(session().queue().head().time, 10.0) << "no number is stored";
}

TEST_F(AudioExpressionTest, WithoutAnInputNothingIsStoredAndTheLevelIsSilence) {
    capture.list.clear();
    session().refreshDevices();
    session().startSession();
    // The session is shared, so its queue may still hold entries from earlier tests. The head is
    // compared with its earlier time and not with a fixed value.
    const double before = session().queue().head().time;
    session().sampleTick(50.0);
    EXPECT_EQ(session().queue().head().time, before);
    EXPECT_EQ(session().getCurrentDeviceIndex(), AE::kNotFound);
    EXPECT_LT(session().currentDecibelsValue(), -1e30);
}

TEST_F(AudioExpressionTest, AnInputThatFailsToOpenSwitchesNothingAndSaysWhy) {
    capture.list.push_back({"broken", "Broken", true});
    session().refreshDevices();
    session().startSession();
    // The result says only that the index is in the list. That the input could not be opened is
    // told by lastError, and the index stays selected all the same.
    ASSERT_TRUE(session().setSelectedAudioDevice(2));
    EXPECT_EQ(session().lastError(), "cannot open broken");
    EXPECT_FALSE(session().setSelectedAudioDevice(7)) << "beyond the list";
    EXPECT_EQ(session().getCurrentDeviceIndex(), 2u);
}

// While the service is off the level reads -1, which cannot be mistaken for silence, since a level
// from a running service is 0 or more.
TEST_F(AudioExpressionTest, TheServiceAnswersOnlyWhileOnAndStartsOneThread) {
    EXPECT_FALSE(AE::isInitialized());
    EXPECT_EQ(AE::currentAudioLevel(), -1.0f);
    EXPECT_EQ(AE::audioLevelAt(1.0), -1.0f);
    session().setThreaded(true);
    AE::initialize([] {});
    int fired = 0;
    Zantiq::Orvella::BrushParams::CallbackRegistry::Listener listener(AE::enabledChangedEvent(), [&] { ++fired; });
    // The count runs on for the whole shared session, so only its increase means anything here.
    const unsigned long threads = session().samplingThreadsStarted();
    AE::setEnabled(true);
    AE::setEnabled(true);
    EXPECT_EQ(session().samplingThreadsStarted(), threads + 1) << "a repeated switch-on starts no second thread";
    EXPECT_EQ(fired, 2) << "the event fires on every call";
    EXPECT_GE(AE::audioLevelAt(0.0), 0.0f);
    AE::setEnabled(false);
    EXPECT_EQ(AE::audioLevelAt(0.0), -1.0f);
    // A second start replaces the record: the old listeners hear nothing more.
    AE::initialize([] {});
    AE::setEnabled(false);
    // The third event came from the switch-off before the restart. The switch-off after it goes to
    // the new record and is not heard.
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(listener.attached());
    AE::deinitialize();
}

TEST_F(AudioExpressionTest, TheDeviceManagerAsksItsHandlerOnlyForANewIndex) {
    AE::initialize([] {});
    EXPECT_EQ(AE::deviceList().size(), 2u);
    EXPECT_NE(AE::deviceList()[1], L"Monitor") << "the output monitor shows under its own name";
    EXPECT_FALSE(AE::currentDeviceIsValid());
    EXPECT_TRUE(AE::selectDevice(0));
    EXPECT_TRUE(AE::currentDeviceIsValid());
    EXPECT_FALSE(AE::selectDevice(9)) << "the handler refuses an index beyond the inputs";
    // A refused choice leaves the earlier selection in place.
    EXPECT_EQ(AE::currentDeviceIndex(), 0u);
    AE::deinitialize();
}

TEST_F(AudioExpressionTest, ThePanelWritesCheckedTargetsIntoTheVariantAndFollowsANewOne) {
    auto& panel = Zantiq::Orvella::BrushParams::AudioExpressionUI::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    // Clearing the audio settings leaves no target enabled, which is what makes the panel ask for
    // the hint when it is switched on.
    b.audio = {};
    panel.update();
    EXPECT_EQ(b.audio.size.multiplier, 1.0f) << "the settings' multipliers apply to a variant without them";
    const int hints = panel.hintRequests;
    panel.toggleAudioExpressionEnabled();
    EXPECT_TRUE(AE::isEnabled());
    EXPECT_TRUE(panel.enabled.getValue());
    EXPECT_TRUE(panel.levelTimerRunning());
    EXPECT_EQ(panel.hintRequests, hints + 1) << "a variant that uses no target shows the hint";
    panel.targets[0]->setValue(true, nullptr);
    EXPECT_TRUE(b.audio.size.enabled);
    EXPECT_EQ(panel.hintRequests, hints + 2);
    panel.targets[0]->setValue(false, nullptr);
    EXPECT_EQ(panel.hintRequests, hints + 2) << "clearing a target shows nothing";
    // This change is made in the variant, not through the panel. The update brings the panel into
    // line without counting as a user's edit, so no hint is requested.
    b.audio.opacity.enabled = true;
    panel.update();
    EXPECT_TRUE(panel.targets[1]->getValue());
    EXPECT_EQ(panel.hintRequests, hints + 2);
    // The service's answer for being off, -1, is shown as an empty level.
    panel.setLevelInicatorValue(-1.0f);
    EXPECT_EQ(panel.level.getValue(), 0.0f);
    panel.toggleAudioExpressionEnabled();
    EXPECT_FALSE(AE::isEnabled());
    EXPECT_FALSE(panel.levelTimerRunning());
    // The list: the two inputs; a choice beyond them is refused.
    EXPECT_EQ(panel.deviceList.count(), 2u);
    EXPECT_TRUE(panel.selectAudioDevice(1));
    EXPECT_EQ(panel.deviceList.getSelectedIndex(), 1u);
    EXPECT_FALSE(panel.selectAudioDevice(5));
    EXPECT_EQ(panel.deviceList.getSelectedIndex(), 1u);
}

// The panel and its service end in either order: what ends second finds the
// other gone, touches nothing of it, and the next panel starts afresh.
TEST_F(AudioExpressionTest, ThePanelAndItsServiceEndInEitherOrder) {
    using Panel = Zantiq::Orvella::BrushParams::AudioExpressionUI;
    // Both orders run in one process, so the second pass also checks that a panel can be created
    // again after the first was ended.
    for (const bool serviceFirst : {false, true}) {
        SCOPED_TRACE(serviceFirst ? "the service ends first" : "the panel ends first");
        Panel& panel = Panel::instance();
        int fired = 0;
        // Attached only once the panel exists, because creating the panel starts the service whose
        // event is listened to.
        Zantiq::Orvella::BrushParams::CallbackRegistry::Listener listener(AE::enabledChangedEvent(), [&] { ++fired; });
        panel.toggleAudioExpressionEnabled();
        ASSERT_TRUE(AE::isEnabled());
        EXPECT_EQ(Panel::existing(), &panel);
        if (serviceFirst) {
            AE::deinitialize();
            EXPECT_FALSE(listener.attached());
            // The panel still standing answers from no service.
            panel.levelTick();
            EXPECT_EQ(panel.level.getValue(), 0.0f);
            EXPECT_FALSE(panel.selectAudioDevice(0));
            EXPECT_EQ(&Panel::instance(), &panel) << "the panel stays until it is ended";
            Panel::destroy();
        } else {
            Panel::destroy();
            EXPECT_FALSE(AE::isInitialized()) << "the panel ends its service";
            EXPECT_FALSE(listener.attached());
            // The panel has already ended the service, so this second end has to do nothing.
            AE::deinitialize();
        }
        EXPECT_EQ(Panel::existing(), nullptr);
        EXPECT_FALSE(AE::isEnabled());
        EXPECT_EQ(AE::currentAudioLevel(), -1.0f);
        // Only the switch-on is heard. Ending the service detaches the listener without firing the
        // event.
        EXPECT_EQ(fired, 1);
        Panel::destroy();
    }
    // A new panel starts a new service, off.
    Panel& again = Panel::instance();
    EXPECT_TRUE(AE::isInitialized());
    EXPECT_FALSE(AE::isEnabled());
    EXPECT_EQ(Panel::existing(), &again);
    EXPECT_EQ(again.deviceList.count(), 2u);
}

// A panel left standing, its service switched on, when the process ends (a
// benchmark or a test that never ends the program): the end frees nothing
// twice and stops nothing after its capture session has gone.
TEST_F(AudioExpressionTest, APanelLeftStandingLetsTheProcessEndCleanly) {
    // This style runs the test program afresh for the child process, so the child does not carry
    // on from a forked copy of the parent's threads and state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit destroys static objects but not the locals on the stack, and TearDown does not run
    // in the child. The panel and service therefore meet the end still switched on. The exit code
    // is 0 only if the service really was on.
    EXPECT_EXIT(
        {
            Zantiq::Orvella::BrushParams::AudioExpressionUI::instance().toggleAudioExpressionEnabled();
            std::exit(AE::isEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
