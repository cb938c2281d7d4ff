// The hints panel in the started program: Window > Hints shows its panel,
// which starts on the index page, and the page follows the tool and the
// brush variant that a script's lines choose, as the toolbox and the brush
// selector choose them.
#include "brush_menu_window_fixture.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"
#include "remote/hints_panel.h"

#include <string>

namespace brush_menu_window_test {

namespace {

std::string HintPage() {
    const std::string url =
        w_to_utf8(Zantiq::Orvella::HintsPanel::HintsPanelController::Instance()->getValue());
    return url.substr(url.rfind('/') + 1);
}

} // namespace

TEST_F(BrushMenuOnScreen, HintsPanelShowsThePageOfTheCurrentToolAndVariant) {
    namespace Hints = Zantiq::Orvella::HintsPanel;
    Hints::HintsPanelController* hints = Hints::HintsPanelController::Instance();
    const std::string url = w_to_utf8(hints->getValue());
    ASSERT_EQ(url.rfind("file://" + hints->pathForHintsFolder(), 0), 0u) << url;
    EXPECT_NE(hints->pathForHintsFolder().find("/en.lproj/Hints/"), std::string::npos);
    EXPECT_TRUE(hints->problems().empty());

    // The panel is a Window menu item like the others.
    QDockWidget* dock = window().palette("Hints");
    ASSERT_NE(dock, nullptr);
    const bool shown = dock->isVisible();
    EXPECT_EQ(Request("Panel|Hints"), "");
    screen_check::Settle();
    EXPECT_NE(dock->isVisible(), shown);

    const struct {
        const char* lines;
        const char* page;
    } steps[] = {
        {"new_tool 26\n", "Cloning.html"},
        {"new_tool 28\n", "Tools.html"},
        {"new_tool 1\nvariant \"Orvella Brushes\" \"Liquid Ink\" \"Flat Ink\"\n", "LiquidInk.html"},
        {"variant \"Orvella Brushes\" \"Particles\" \"Flow Particles\"\n", "Particles.html"},
        {"variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n", "Brushes.html"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(PlayLines("hints.txt", step.lines), "") << step.lines;
        EXPECT_EQ(HintPage(), step.page) << step.lines;
    }
    // Set up again, the content folders show the index page.
    ASSERT_EQ(Zantiq::Orvella::Content::ContentsManager::GetInstance()->Reinitialize(), 0);
    EXPECT_EQ(HintPage(), "Index.html");
    if (dock->isVisible() != shown) EXPECT_EQ(Request("Panel|Hints"), "");
}

} // namespace brush_menu_window_test
