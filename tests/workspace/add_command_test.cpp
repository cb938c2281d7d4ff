// The Add Command dialog's data: the target list (the new-palette entry, then
// the palettes), the name shown for the new-palette entry, a captured choice
// added to a new or an existing palette and cleared, the new palette the
// target of the next Add, new palettes opening apart, a second Add adding
// nothing, long item names cut, and the capture's flags cleared on closing.
#include "workspace/add_command.h"

#include "commands/menu_state.h"
#include "workspace/custom_palettes.h"

#include <gtest/gtest.h>

using namespace Zantiq::Orvella;
using Workspace::CustomPalettes;

namespace {

class AddCommand : public ::testing::Test {
protected:
    void TearDown() override {
        CustomPalettes::instance().DeleteAllPalettes();
        CustomPalettes::dispose();
    }
    static void Pick(const std::string& name) {
        tear_off_menu_guid = name;
        Zantiq::Orvella::Workspace::fnCallBackForMenuSelectAddCommand();
    }
    static std::vector<std::wstring> Targets(Zantiq::Orvella::Workspace::PaletteAddCommandDlg& dialog) {
        std::vector<std::wstring> shown;
        for (unsigned long i = 0; i < dialog.mCustomPaletteUnits.count(); ++i)
            shown.push_back(dialog.mCustomPaletteUnits.getValueAtIndex(i));
        return shown;
    }
    static Commands::CCmdMenuCmd* Button(size_t palette, size_t index) {
        const auto& all = CustomPalettes::instance().palettes();
        if (palette >= all.size() || index >= all[palette]->items.size()) return nullptr;
        return dynamic_cast<Commands::CCmdMenuCmd*>(
            CustomPalettes::instance().item(all[palette]->items[index])->command());
    }
};

TEST_F(AddCommand, PickedCommandsGoOnNewOrChosenPalettesAndTheCaptureEndsOnClosing) {
    CustomPalettes& model = CustomPalettes::instance();
    for (const wchar_t* title : {L"One", L"Two", L"Three"}) model.Create(Workspace::PaletteRect{}, -1, title);
    Zantiq::Orvella::Workspace::PaletteAddCommandDlg dialog;
    EXPECT_FALSE(dialog.initialize()) << "no dialog object";
    EXPECT_FALSE(tearing_off_menu);
    dialog.mpDialog = reinterpret_cast<Framework::IDialog*>(&dialog);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_TRUE(tearing_off_menu);
    EXPECT_EQ(Zantiq::Orvella::Workspace::PaletteAddCommandDlg::capturing(), &dialog);
    EXPECT_EQ(Targets(dialog), (std::vector<std::wstring>{L"New Custom Palette", L"One", L"Two", L"Three"}));
    EXPECT_EQ(dialog.mCustomPaletteUnits.getSelectedIndex(), 0u);
    EXPECT_EQ(dialog.mCustomPaletteName.getValue(), L"") << "filled at the first change of the selection";
    dialog.mCustomPaletteUnits.setSelectedIndex(2);
    EXPECT_EQ(dialog.mCustomPaletteName.getValue(), L"Two");
    dialog.mCustomPaletteUnits.setSelectedIndex(0);
    EXPECT_EQ(dialog.mCustomPaletteName.getValue(), L"Custom 4");

    // Nothing captured: nothing added.
    dialog.addCommand();
    EXPECT_EQ(model.palettes().size(), 3u);
    // A later pick replaces an earlier one; Add makes a new palette with it.
    Pick("MenuEdit|Redo");
    Pick("MenuEdit|Undo");
    EXPECT_EQ(dialog.mMenuItemName, "MenuEdit|Undo");
    EXPECT_FALSE(dialog.mMenuItem.getValue().empty());
    dialog.onAddBtn(nullptr, nullptr);
    ASSERT_EQ(model.palettes().size(), 4u);
    const Workspace::CustomPalette& made = *model.palettes()[3];
    EXPECT_EQ(made.bounds.x, 100);
    EXPECT_EQ(made.bounds.width, 100);
    ASSERT_NE(Button(3, 0), nullptr);
    EXPECT_EQ(Button(3, 0)->getMenuCommand(), "MenuEdit|Undo");
    EXPECT_EQ(Button(3, 0)->getColSpan(), 3);
    EXPECT_EQ(Button(3, 0)->getGridRow(), 0);
    EXPECT_EQ(Button(3, 0)->getGridCol(), 0);
    EXPECT_TRUE(dialog.mMenuItemName.empty());
    EXPECT_EQ(dialog.mMenuItem.getValue(), L"");
    EXPECT_EQ(Targets(dialog).size(), 5u) << "the new palette is listed";
    EXPECT_EQ(dialog.mCustomPaletteUnits.getSelectedIndex(), 4u) << "and is the target from now on";
    EXPECT_EQ(dialog.mCustomPaletteName.getValue(), made.title);
    dialog.addCommand();
    EXPECT_EQ(model.palettes().size(), 4u) << "a second Add adds nothing";

    // The next picks go onto the palette the first Add made, after its last
    // button; a long name is cut.
    Pick("MenuEdit|Redo");
    dialog.addCommand();
    Pick(std::string(300, 'x'));
    dialog.addCommand();
    ASSERT_EQ(model.palettes().size(), 4u);
    ASSERT_NE(Button(3, 1), nullptr);
    EXPECT_EQ(Button(3, 1)->getMenuCommand(), "MenuEdit|Redo");
    EXPECT_EQ(Button(3, 1)->getGridCol(), 3);
    ASSERT_NE(Button(3, 2), nullptr);
    EXPECT_EQ(Button(3, 2)->getMenuCommand(), std::string(255, 'x'));

    // The new-palette entry chosen again: another palette, which opens
    // beside the first rather than over it, and is the target after it.
    dialog.mCustomPaletteUnits.setSelectedIndex(0);
    Pick("MenuEdit|Copy");
    dialog.addCommand();
    ASSERT_EQ(model.palettes().size(), 5u);
    const Workspace::CustomPalette& second = *model.palettes()[4];
    EXPECT_EQ(second.items.size(), 1u);
    EXPECT_EQ(model.palettes()[3]->items.size(), 3u);
    EXPECT_EQ(second.bounds.x, 124);
    EXPECT_EQ(second.bounds.y, 124);
    EXPECT_EQ(dialog.mCustomPaletteUnits.getSelectedIndex(), 5u);

    // OK adds the pending pick and ends the capture.
    Pick("MenuEdit|Cut");
    dialog.on_ok();
    EXPECT_EQ(model.palettes()[4]->items.size(), 2u);
    EXPECT_FALSE(tearing_off_menu);
    EXPECT_EQ(Zantiq::Orvella::Workspace::PaletteAddCommandDlg::capturing(), nullptr);
    Pick("MenuEdit|Copy");
    EXPECT_TRUE(dialog.mMenuItemName.empty()) << "no capture after closing";
}

} // namespace
