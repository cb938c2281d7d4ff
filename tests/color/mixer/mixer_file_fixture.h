// What the mixer file tests start from: the mixer's flags cleared, the
// swatches at their defaults, the pad cleared, the shipped strings and a
// scratch folder, and an alert presenter that keeps what it was asked.
#pragma once

#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <string>

namespace mixer_test {

class MixerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Zantiq::Orvella::Color::Mixer::State() = Zantiq::Orvella::Color::Mixer::ModuleState{};
        MixerSwatchColours::instance().Reset();
        CColorMixCanvas::DoMixerPaletteClear(false);
        CColorMixCanvas::SetParams(1.0f, gCRPoint{0.5f, 0.5f}, 0xFFFFFFFBu, false);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Zantiq::Orvella::Color::Mixer::State() = Zantiq::Orvella::Color::Mixer::ModuleState{};
    }
    static Zantiq::Orvella::Utility::CPicture& Pad() { return *CColorMixCanvas::Canvas(); }
    static uint32_t& At(int x, int y) { return Pad().Row(y)[x].value; }

    orvella_test::ShippedStrings strings;
    orvella_test::ScratchFolder scratch{"orvella_mixer_"};
    orvella_test::RecordingAlertPresenter alerts;
};

} // namespace mixer_test
