// The info panel's colour and preview modes: chosen from their menu items
// through the command table, a mode outside its range is refused, and
// choosing the mode already shown changes nothing.
#include "commands/command_table.h"
#include "palettes/info_panel_values.h"

#include <gtest/gtest.h>

namespace palettes_test {
namespace {

namespace Pal = Zantiq::Orvella::Palettes;

TEST(InfoPanelValues, TheItemsChooseTheModesAndOnlyKnownModesAreTaken) {
    Pal::AttachInfoPanelCommands();
    const struct {
        const char* key;
        short rgb, preview;
    } steps[] = {
        {"MenuInfoRGB|Hexadecimal", 2, 0},          {"MenuInfoRGB|Hexadecimal", 2, 0},
        {"MenuInfoRGB|Percentage", 1, 0},           {"MenuInfoPal|Page_Layout_Preview", 1, 1},
        {"MenuInfoPal|Page_Layout_Preview", 1, 1}, {"MenuInfoRGB|Actual_Values", 0, 1},
        {"MenuInfoPal|Canvas_Preview", 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(command_available(s.key));
        ASSERT_TRUE(execute_command(s.key, CMDParams{}));
        EXPECT_EQ(Pal::InfoPal_GetRGBMode(), s.rgb);
        EXPECT_EQ(Pal::InfoPal_GetPreviewMode(), s.preview);
    }
    for (short bad : {short(-1), short(3), short(0x7FFF)}) {
        Pal::InfoPalSetRGBMode(bad);
        Pal::InfoPal_SetPreviewMode(bad);
        EXPECT_EQ(Pal::InfoPal_GetRGBMode(), 0) << bad;
        EXPECT_EQ(Pal::InfoPal_GetPreviewMode(), 0) << bad;
    }
    Pal::InfoPal_SetPreviewMode(2);
    EXPECT_EQ(Pal::InfoPal_GetPreviewMode(), 0);
}

} // namespace
} // namespace palettes_test
