// Audio expression in the started program: with no sound card the input list
// is empty and says so; a recorded buffer fed through the capture interface
// reaches the ghost's ring and the stroke points once the menu command has
// switched it on; a played line ticks a target and the brush expression
// panel changes the current brush.
#include "brush/engine/engine_context.h"
#include "brushpanels/expression_panel.h"
#include "brushparams/audio_expression.h"
#include "brushparams/audio_expression_panel.h"
#include "commands/command_table.h"
#include "document/enhanced_ghost.h"
#include "platform/audio/audio_capture.h"
#include "program_fixture.h"
#include "tools/brush_tool.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_audio_expression_test {

namespace AE = Zantiq::Orvella::BrushParams::AudioExpression;
namespace Platform = Zantiq::Orvella::Platform;

// Joins the water controls' suite, which starts the program once.
using ProgramWaterControls = app_test::DocumentProgramTest;

// One input whose stream delivers loud stereo frames for ever.
class LoudStream : public Platform::IAudioCaptureStream {
public:
    unsigned channels() const override { return 2; }
    unsigned sampleRate() const override { return 48000; }
    unsigned periodFrames() const override { return 512; }
    long read(void* out, size_t capacity) override {
        const size_t n = std::min<size_t>(capacity, 512 * 4) / 4 * 4;
        auto* samples = static_cast<int16_t*>(out);
        for (size_t i = 0; i < n / 2; ++i) samples[i] = -32768;
        return long(n);
    }
};
class LoudCapture : public Platform::IAudioCapture {
public:
    std::vector<Platform::AudioInputDevice> devices() override { return {{"loud", "Loud input", false}}; }
    std::unique_ptr<Platform::IAudioCaptureStream> open(const std::string&, std::string&) override {
        return std::make_unique<LoudStream>();
    }
};

TEST_F(ProgramWaterControls, AudioExpressionListensToTheChosenInputAndDrivesStrokePoints) {
    using Zantiq::Orvella::BrushParams::AudioExpressionUI;
    AudioExpressionUI* panel = AudioExpressionUI::existing();
    ASSERT_NE(panel, nullptr) << "start-up builds the panel";
    ASSERT_TRUE(Platform::AudioCapture::isRegistered());
    AE::AudioCaptureSession& session = AE::AudioCaptureSession::shared();
    if (session.devices().empty()) {
        EXPECT_EQ(panel->deviceList.count(), 0u);
        EXPECT_FALSE(panel->deviceMessage.getValue().empty()) << "an empty list says why";
    }
    // The hint stays away in this run.
    Zantiq::Orvella::DataBinding::DataSource<bool> hint("preferences-general-show-using-audio-expression-dialog", true, true);
    hint.setValue(false, nullptr);

    LoudCapture loud;
    Platform::IAudioCapture* before = Platform::AudioCapture::set(&loud);
    session.refreshDevices();
    ASSERT_EQ(panel->deviceList.count(), 1u) << "a new input reaches the list";
    ASSERT_TRUE(panel->selectAudioDevice(0));

    EXPECT_FALSE(Zantiq::Orvella::Document::GhostServices::get().audioExpressionEnabled());
    ASSERT_EQ(shell->handle({"command", "MenuAudio|EnableAudioExpression"}), "");
    EXPECT_TRUE(AE::isEnabled());
    EXPECT_TRUE(is_command_checked("MenuAudio|EnableAudioExpression", ""));
    EXPECT_TRUE(Zantiq::Orvella::Document::GhostServices::get().audioExpressionEnabled());
    const double now = AE::audio_clock_now();
    session.sampleTick(now);
    EXPECT_FLOAT_EQ(Zantiq::Orvella::Document::GhostServices::get().audioLevel(), 1.0f);
    EXPECT_FLOAT_EQ(Zantiq::Orvella::Tools::StrokeAudio::get().LevelAt(now + 0.001), 1.0f)
        << "a stroke point takes the level at its time";

    ASSERT_EQ(shell->handle({"command", "MenuAudio|EnableAudioExpression"}), "");
    EXPECT_FALSE(AE::isEnabled());
    EXPECT_EQ(Zantiq::Orvella::Tools::StrokeAudio::get().LevelAt(now), -1.0f);
    Platform::AudioCapture::set(before);
    session.refreshDevices();

    // The played line ticks the target's check box, which writes the brush.
    ASSERT_EQ(Play("audio.txt", "size_audio_expression_enabled checked\n"), "");
    EXPECT_TRUE(panel->targets[0]->getValue());
    EXPECT_TRUE(active_brush().bdef.audio.size.enabled);
    ASSERT_EQ(Play("audio.txt", "size_audio_expression_enabled unchecked\n"), "");
    EXPECT_FALSE(active_brush().bdef.audio.size.enabled);

    // The brush expression panel's size list sets the size controller.
    Zantiq::Orvella::BrushPanels::BrushExpressionUI* expressions = Zantiq::Orvella::BrushPanels::BrushExpressionUI::instance();
    ASSERT_NE(expressions, nullptr);
    ASSERT_STREQ(Zantiq::Orvella::BrushPanels::BrushExpressionUI::selectorName(6), "brush-size-expression");
    ASSERT_GT(expressions->selector(6).count(), 3u);
    (void)expressions->selector(6).setSelectedIndex(3);
    EXPECT_EQ(active_brush().bdef.radius_animator, 4) << "Pressure, stored as its position + 1";
}

// A played stroke whose points carry their recorded audio levels paints the
// same pixels on every run and at any thread count; another recorded level
// paints another stroke.
TEST_F(ProgramWaterControls, AStrokeWithRecordedAudioLevelsPaintsTheSameEveryTime) {
    auto paint = [&](const char* level) {
        EXPECT_NE(Zantiq::Orvella::App::NewHeadlessDocument(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        std::string lines = "opacity_audio_expression_enabled checked\nstroke_start\n";
        for (int i = 0; i < 30; ++i)
            lines += "pnt x " + std::to_string(40 + 6 * i) + ".000000 y 60.000000 time " + std::to_string(100 + i) +
                     " prs 1.000000 tlt 0.000000 brg 0.000000 whl 0.000000 rot 0.000000 aud " + level + "\n";
        lines += "stroke_end\nopacity_audio_expression_enabled unchecked\n";
        EXPECT_EQ(Play("audio_stroke.txt", lines), "");
        return Read(doc);
    };
    const std::vector<uint32_t> loud = paint("1.0");
    EXPECT_NE(std::count(loud.begin(), loud.end(), loud.front()), std::ptrdiff_t(loud.size())) << "the stroke paints";
    EXPECT_EQ(paint("1.0"), loud) << "the same recorded levels, the same pixels";
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    EXPECT_EQ(paint("1.0"), loud) << "on one thread too";
    omp_set_num_threads(threads);
    EXPECT_NE(paint("0.1"), loud) << "the recorded level drives the opacity";
    EXPECT_FALSE(active_brush().bdef.audio.opacity.enabled);
}

} // namespace program_audio_expression_test
