// The services object answers the framework's colour questions: the
// conversions itself, the picker, variability and slider mode through the
// current colours' owner, and a program without colour controls gets the
// plain answers (cancelled, unchanged, off).
#include "color_fixture.h"

#include "app/app_services_impl.h"
#include "app/current_colours.h"
#include "color/color_area.h"
#include "color/color_neighbours.h"
#include "platform/services/color_services.h"
#include "support/current_brush.h"
#include "support/test_support.h"
#include "utility/pixel.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

using namespace color_test;
using namespace Zantiq::Orvella;

namespace {

class ServicesColours : public ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        Color::RegisterColorArea();
        services = Framework::ColorServicesOf(App::AppServicesImpl::instance());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(services, nullptr);
    }
    Framework::IColorServices* services = nullptr;
};

} // namespace

// The HSV expectations come from the Utility functions, so they pin agreement with those, not
// particular numbers. For grey, full red weighs about 0.299 * 255 = 76, or 0x4C, in each channel.
// With the flag set, the low byte is already the grey and is repeated: 0x12 gives 0x121212. The
// top byte is dropped in both.
TEST_F(ServicesColours, ConversionsAndGreyForms) {
    EXPECT_EQ(services->rgb2hsv(0xFF123456u), Utility::rgb2hsv(0xFF123456u));
    EXPECT_EQ(services->hsv2rgb(Utility::rgb2hsv(0x00804020u)), Utility::hsv2rgb(Utility::rgb2hsv(0x00804020u)));
    EXPECT_EQ(services->rgb2gray(0xFFFF0000u, false), 0x4C4C4Cu);
    EXPECT_EQ(services->rgb2gray(0xFF000012u, true), 0x121212u);
}

TEST_F(ServicesColours, PickerVariabilityAndModeComeFromTheCurrentColours) {
    // The picker answers with the top byte set, so the test can see the service remove it.
    struct Picker : Color::IColorNeighbours {
        bool chooseColor(uint32_t, uint32_t& chosen, const std::string&) override {
            chosen = 0xFF00AA00u;
            return true;
        }
    } picker;
    {
        orvella_test::ScopedSlot<Color::ColorNeighbours> slot(&picker);
        uint32_t colour = 0x123456u;
        EXPECT_TRUE(services->chooseColorDialog(colour));
        EXPECT_EQ(colour, 0x00AA00u) << "the chosen colour without a mask byte";
    }
    CurrentColor::instance()._setHSVMode(true);
    EXPECT_TRUE(services->isHSVMode());
    CurrentColor::instance()._setHSVMode(false);
    EXPECT_FALSE(services->isHSVMode());

    // The procedure belongs to the shared engine context, so it is put back at the end. The checks
    // in between are non-fatal, so a failed one still reaches that line.
    Brush::color_modify_proc saved = *engine_context().standard_colormodifyproc;
    *engine_context().standard_colormodifyproc = [](Brush::BrushCMPMessage m,
                                                    Brush::BrushTrackingState*, uint32_t* c) {
        if (m == Brush::kCMPIsActive) return true;
        if (m == Brush::kCMPWorksInHSV) return false;
        *c ^= 1u;
        return true;
    };
    uint32_t words[2] = {0x10u, 0x20u};
    services->process_by_standard_modifying_proc(words, 2);
    EXPECT_EQ(words[0], 0x11u);
    EXPECT_EQ(words[1], 0x21u);
    // Null words with a count of 2 must be left alone; the test passes here by not crashing.
    services->process_by_standard_modifying_proc(nullptr, 2);
    *engine_context().standard_colormodifyproc = saved;
}

TEST_F(ServicesColours, WithoutColourControlsTheAnswersArePlain) {
    // With the owner's slot empty, the services have nobody to ask. Setting HSV mode on
    // CurrentColor directly below shows that the mode is not read behind the slot's back.
    orvella_test::ScopedSlot<App::CurrentColours> none(nullptr);
    uint32_t colour = 0x123456u;
    EXPECT_FALSE(services->chooseColorDialog(colour));
    EXPECT_EQ(colour, 0x123456u);
    CurrentColor::instance()._setHSVMode(true);
    EXPECT_FALSE(services->isHSVMode());
    CurrentColor::instance()._setHSVMode(false);
    uint32_t words[1] = {0x10u};
    services->process_by_standard_modifying_proc(words, 1);
    EXPECT_EQ(words[0], 0x10u);
}
