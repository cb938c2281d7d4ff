// The colour-set panel's display commands through the command table: the
// display mode and swatch size each item sets, the check marks of the
// display items, and renaming and deleting the selected colour in the set
// the colour area edits as well as in its library.
#include "color_fixture.h"

#include "color/color_set_commands.h"
#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "commands/command_table.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "databinding/data_source_registry.h"
#include "support/alert_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Orvella = Zantiq::Orvella;
using Orvella::Color::ColorSets;
using Orvella::Content::ColorSetLibrary;

// The rename dialog answered with a name typed into it.
class RenameAnswer : public Orvella::Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        if (auto* field = color_test::Source<std::wstring>("rename-library-item-new-name")) field->setValue(typed, nullptr);
        return 1;
    }
    std::wstring typed;
    std::vector<std::wstring> layouts;
};

class ColorSetCommands : public color_test::ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        Orvella::Color::attach_color_set_display_commands();
        Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Registered<Orvella::Content::ILibraryDialogs>::set(&dialogs);
        ColorSets& s = ColorSets::instance();
        s.sets.resize(1);
        s.current = 0;
        s.currentSet() = Orvella::Color::ColorSet{};
        s.currentSet().name = L"Commands";
        for (const auto& [name, colour] : {std::pair{L"Red", 0xFF0000u}, {L"Green", 0x00FF00u}, {L"Blue", 0x0000FFu}})
            s.currentSet().addAndIndex({name, colour});
        s.currentSet().selected = 1;
        s.publish();
        ColorSetLibrary::Collection().setDisplayMode(Orvella::DataBinding::LibraryDisplayMode::kMedium);
    }
    void TearDown() override {
        Registered<Orvella::Content::ILibraryDialogs>::set(nullptr);
        Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ColorSets::instance().currentSet() = Orvella::Color::ColorSet{};
        ColorTest::TearDown();
    }
    static int Mode() { return int(ColorSetLibrary::Collection().getDisplayMode()); }
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const auto& entry : ColorSets::instance().currentSet().entries) names.push_back(entry.name);
        return names;
    }
    orvella_test::RecordingAlertPresenter alerts;
    RenameAnswer dialogs;
};

TEST_F(ColorSetCommands, ItemsSetTheDisplayModeAndTheSwatchSize) {
    struct Case {
        const char* item;
        int mode;
        int16_t width, height;
    };
    ColorSets& s = ColorSets::instance();
    s.ct_width = 36, s.ct_height = 32;
    // Each case starts from the one before: an item that leaves one of the
    // two alone shows the value the earlier item set.
    const Case cases[] = {
        {"MenuColorSize|24_x_24_Pixels", 3, 24, 24},
        {"MenuColorSize|8_x_16_Pixels", 3, 8, 16}, // the display mode stays
        {"MenuColorSize|8_x_8_Pixels", 1, 8, 8},
        {"MenuColorSize|16_x_16_Pixels", 2, 16, 16},
        {"Colorset|SetDisplayList", 4, 16, 16}, // the swatch size stays
        {"Colorset|SetDisplayLarge", 3, 16, 16},
        {"Colorset|SetDisplaySmall", 1, 16, 16},
        {"Colorset|SetDisplayMedium", 2, 16, 16},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(execute_command(c.item, CMDParams{})) << c.item;
        EXPECT_EQ(Mode(), c.mode) << c.item;
        EXPECT_EQ(s.ct_width, c.width) << c.item;
        EXPECT_EQ(s.ct_height, c.height) << c.item;
    }
}

TEST_F(ColorSetCommands, OnlyTheDisplayItemOfTheModeInUseIsChecked) {
    ASSERT_TRUE(execute_command("Colorset|SetDisplayLarge", CMDParams{}));
    for (const char* item : {"Colorset|SetDisplaySmall", "Colorset|SetDisplayMedium", "Colorset|SetDisplayList"}) {
        EXPECT_FALSE(is_command_checked(item, "")) << item;
        EXPECT_TRUE(is_command_enabled(item, "")) << item;
    }
    EXPECT_TRUE(is_command_checked("Colorset|SetDisplayLarge", ""));
}

TEST_F(ColorSetCommands, RenameAndDeleteReachTheSetAndItsLibrary) {
    ColorSetLibrary* library = ColorSetLibrary::Current();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), 3u);
    dialogs.typed = L"Leaf";
    ASSERT_TRUE(execute_command("Colorset|RenameItem", CMDParams{}));
    ASSERT_EQ(dialogs.layouts.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Red", L"Leaf", L"Blue"}));
    // The set written again mirrors the new name: it is not lost.
    Orvella::Color::MirrorColorSet(ColorSets::instance().currentSet());
    ASSERT_NE(ColorSetLibrary::Current()->Colour(1), nullptr);
    EXPECT_EQ(ColorSetLibrary::Current()->Colour(1)->GetDisplayName(), L"Leaf");

    // Deleting asks first; a no keeps the colour.
    alerts.answer = 2;
    ASSERT_TRUE(execute_command("Colorset|DeleteItem", CMDParams{}));
    EXPECT_EQ(Names().size(), 3u);
    alerts.answer = 1;
    ASSERT_TRUE(execute_command("Colorset|DeleteItem", CMDParams{}));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Red", L"Blue"}));
    EXPECT_EQ(ColorSetLibrary::Current()->ItemCount(), 2u);
}

// A set chosen in the list of sets, not the one the colour area edits, loses
// its own selected colour (after the question); the colour area's set, whose
// colours share the running indexes, keeps all of its own.
TEST_F(ColorSetCommands, DeleteInASetTheColourAreaDoesNotEditTakesThatSetsColour) {
    auto* other = new ColorSetLibrary();
    other->SetKey(L"Other");
    ASSERT_EQ(other->LoadFromText("R:1 G:1 B:1 one\nR:2 G:2 B:2 two\nR:3 G:3 B:3 three\n"), 3);
    ColorSetLibrary::Collection().Add(L"Other", other, true);
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Other", false));
    const struct {
        const char* name;
        int answer;
        int select; // -1: none selected
        std::vector<uint32_t> left;
    } cases[] = {
        {"a no keeps it", 2, 1, {0x010101u, 0x020202u, 0x030303u}},
        {"the selected colour", 1, 1, {0x010101u, 0x030303u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.answer = c.answer;
        {
            Orvella::Content::NonUserSelect quiet(other);
            other->SelectByIndex(std::size_t(c.select));
        }
        ASSERT_TRUE(execute_command("Colorset|DeleteItem", CMDParams{}));
        std::vector<uint32_t> left;
        for (std::size_t i = 0; i < other->ItemCount(); ++i) left.push_back(other->Colour(i)->colour);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Red", L"Green", L"Blue"}));
    }
    // A locked set refuses.
    ColorSets::instance().color_set_locked = true;
    ASSERT_TRUE(execute_command("Colorset|DeleteItem", CMDParams{}));
    ColorSets::instance().color_set_locked = false;
    EXPECT_EQ(other->ItemCount(), 2u);
}

} // namespace
