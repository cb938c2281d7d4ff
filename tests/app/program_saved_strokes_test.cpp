// Saved strokes in the started program: a stroke recorded from script lines,
// saved with Save Stroke under the name the user gives, listed in the Strokes
// menu and the auto-painting palette, loaded back by choosing it in the
// menu, and deleted from the palette after the user agreed.
#include "program_auto_playback_fixture.h"

#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "prefs/presets_store.h"
#include "resources/preset_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace program_saved_strokes_test {
namespace {

using program_auto_playback_test::ProgramAutoPlayback;
using program_auto_playback_test::StrokeLines;
namespace DB = Zantiq::Orvella::DataBinding;

constexpr unsigned int kStrokeType = 0x5354524B;

DB::IListDataSource& ListNamed(const char* name) {
    auto* list = dynamic_cast<DB::IListDataSource*>(DB::DataSourceRegistry::instance()->find(name, false));
    EXPECT_NE(list, nullptr) << name;
    static DB::ListDataSource<short> none{"saved-strokes-test-none", short(0), false};
    return list ? *list : none;
}

std::vector<std::wstring> Items(DB::IListDataSource& list) {
    std::vector<std::wstring> items;
    for (unsigned long i = 0; i < list.count(); ++i) items.push_back(list.getValueAtIndex(i));
    return items;
}

struct StrokeName final : Zantiq::Orvella::Resources::INameDialog {
    StrokeName() { before = Zantiq::Orvella::Resources::NameDialogSlot::set(this); }
    ~StrokeName() override { Zantiq::Orvella::Resources::NameDialogSlot::set(before); }
    std::wstring askName(const std::string&, const std::string&, const std::wstring&) override { return answer; }
    std::wstring answer;
    Zantiq::Orvella::Resources::INameDialog* before = nullptr;
};

TEST_F(ProgramAutoPlayback, ASavedStrokeIsListedChosenFromTheStrokesMenuAndDeletedFromThePalette) {
    RecordStroke();
    const int16_t saved = recorded_stroke().nstroke;
    const Utility::BrushSavePnt last = recorded_stroke().stroke_array[saved - 1];
    StrokeName name;
    name.answer = L"Diagonal";
    ASSERT_EQ(shell->handle({"command", "MenuBrushPalette|Save_Stroke"}), "");
    EXPECT_TRUE(OstBasedPresets::instance()->DoesUserPresetExist(kStrokeType, TKvoStringUTF8(L"Diagonal")))
        << "kept in the workspace's presets file";
    DB::IListDataSource& menu = ListNamed("Strokes-List-Datasource");
    DB::IListDataSource& palette = ListNamed("autopainting-strokes");
    EXPECT_EQ(Items(menu), std::vector<std::wstring>{L"Diagonal"});
    EXPECT_EQ(Items(palette), std::vector<std::wstring>{L"Diagonal"});
    EXPECT_TRUE(menu.getIsEnabledAtIndex(0)) << "the saved stroke is the checked one";

    // Another stroke replaces the recorded one; the menu's entry brings the
    // saved one back, as the window's Brush > Strokes item does.
    ASSERT_EQ(shell->handle({"command", program_auto_playback_test::kRecordStroke}), "");
    ASSERT_EQ(Play("other.txt", "stroke_start\npnt x 90.0 y 90.0 time 5 prs 0.5\nstroke_end\n"), "");
    ASSERT_EQ(recorded_stroke().nstroke, 1);
    const std::string click = "MenuBrushPalette|Stroke_Click";
    ASSERT_TRUE(execute_command(click, CMDParams(8, 1, click, "", click)));
    ASSERT_EQ(recorded_stroke().nstroke, saved);
    EXPECT_EQ(recorded_stroke().stroke_array[saved - 1].x, last.x);
    EXPECT_EQ(recorded_stroke().stroke_array[saved - 1].pressure, last.pressure);

    palette.setSelectedIndex(0);
    alerts.texts.clear();
    ASSERT_EQ(shell->handle({"command", "MenuUnknown|DeleteStroke"}), "");
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("Diagonal"), std::string::npos) << alerts.texts[0];
    EXPECT_TRUE(Items(menu).empty());
    EXPECT_TRUE(Items(palette).empty());
    EXPECT_FALSE(OstBasedPresets::instance()->DoesUserPresetExist(kStrokeType, TKvoStringUTF8(L"Diagonal")));
}

} // namespace
} // namespace program_saved_strokes_test
