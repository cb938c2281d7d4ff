#include "color_fixture.h"

#include "color/color_area.h"
#include "color/color_neighbours.h"
#include "color/color_panel.h"
#include "color/current_color.h"
#include "commands/command_table.h"
#include "support/test_support.h"

using namespace color_test;
using Zantiq::Orvella::Color::ColorPanelView;

class ColorPanelCommands : public ColorTest {
protected:
    void TearDown() override {
        ColorPanelView::instance().showWheel.setValue(true, nullptr);
        ColorPanelView::instance().showInfo.setValue(true, nullptr);
        ColorTest::TearDown();
    }
};

// The wheel and the info hide in turn, never both; a busy panel disables
// both items while their check marks still follow the flags.
TEST_F(ColorPanelCommands, WheelAndInfoNeverBothHidden) {
    ColorPanelView& view = ColorPanelView::instance();
    CMDUpdateParams wheel, info;
    EXPECT_TRUE(CMDShowHideColorWheelUpdate(wheel));
    EXPECT_EQ(wheel.checkState, 1);
    CMDShowHideColorWheel(CMDParams{});
    EXPECT_FALSE(view.showWheel.getValue());
    EXPECT_FALSE(CMDShowHideColorInfoUpdate(info)) << "the info cannot go while the wheel is hidden";
    CMDShowHideColorWheelUpdate(wheel);
    EXPECT_EQ(wheel.checkState, 2);
    CMDShowHideColorWheel(CMDParams{});
    EXPECT_TRUE(CMDShowHideColorInfoUpdate(info));

    struct Busy : Zantiq::Orvella::Color::IColorNeighbours {
        bool panelStateQuery(const std::string& panel) override { return panel == "Panel|Color"; }
    } busy;
    orvella_test::ScopedSlot<Zantiq::Orvella::Color::ColorNeighbours> slot(&busy);
    EXPECT_FALSE(CMDShowHideColorWheelUpdate(wheel));
    EXPECT_EQ(wheel.checkState, 1);
    EXPECT_FALSE(CMDShowHideColorInfoUpdate(info));
}

// The colour-set panel's display item, reached through the command table:
// it switches the colour readout between HSV and RGB and its caption names
// the display it switches to.
TEST_F(ColorPanelCommands, DisplayItemSwitchesTheReadoutAndNamesTheOtherDisplay) {
    Zantiq::Orvella::Color::RegisterColorArea();
    const char* key = "MenuColorSetPal|Display_as_RGB";
    ASSERT_TRUE(command_available(key));
    CurrentColor& colors = CurrentColor::instance();
    const bool hsv = colors.isHSVMode();
    for (int run = 0; run < 2; ++run) {
        const bool before = colors.isHSVMode();
        EXPECT_EQ(get_command_caption(key, ""), before ? L"Display as RGB" : L"Display as HSV");
        ASSERT_TRUE(execute_command(key, CMDParams(0, 0, key, "", key)));
        EXPECT_NE(colors.isHSVMode(), before);
        EXPECT_EQ(get_command_caption(key, ""), before ? L"Display as HSV" : L"Display as RGB");
    }
    EXPECT_EQ(colors.isHSVMode(), hsv);
}

// Standard and Small Colours size the panel through the command table; each
// is checked while the panel has its size, a size of neither checks none,
// and choosing the size the panel has changes nothing.
TEST_F(ColorPanelCommands, StandardAndSmallColoursCheckThePanelsSize) {
    Zantiq::Orvella::Color::RegisterColorArea();
    auto& size = ColorPanelView::instance().size;
    const char* standard = "MenuColorsPal|Standard_Colors";
    const char* small = "MenuColorsPal|Small_Colors";
    ASSERT_TRUE(command_available(standard));
    ASSERT_TRUE(command_available(small));
    size.setValue(0, nullptr);
    EXPECT_TRUE(is_command_checked(standard, ""));
    EXPECT_FALSE(is_command_checked(small, ""));
    ASSERT_TRUE(execute_command(small, CMDParams(0, 0, small, "", small)));
    EXPECT_EQ(size.getValue(), 1);
    EXPECT_FALSE(is_command_checked(standard, ""));
    EXPECT_TRUE(is_command_checked(small, ""));
    EXPECT_FALSE(Zantiq::Orvella::Color::set_small_colors()) << "already small";
    EXPECT_TRUE(Zantiq::Orvella::Color::set_standard_colors());
    size.setValue(2, nullptr);
    EXPECT_FALSE(is_command_checked(standard, ""));
    EXPECT_FALSE(is_command_checked(small, ""));
    EXPECT_TRUE(is_command_enabled(standard, ""));
    size.setValue(0, nullptr);
}
