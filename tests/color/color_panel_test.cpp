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
