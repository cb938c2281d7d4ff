// The Find Color dialog's search: by name (the shortest name holding the
// text, whatever its case, the first of equally short ones), by the colour
// nearest the active colour, the OK it allows, and the set it keeps to when
// the current set changes while it is open.
#include "color_set_workspace.h"

#include "color/color_find.h"

using namespace color_test;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;

class FindColor : public ColorSetStorage {
protected:
    void SetUp() override {
        ColorSetStorage::SetUp();
        OneSet(L"Sky", {{L"Pale Blue Sky", 0xA0C0FFu}, {L"Blue", 0x0000FFu}, {L"Bluest", 0x0000C0u},
                        {L"BLUE", 0x000080u}, {L"Red", 0xFF0000u}, {L"Green", 0x00FF00u}});
        dialog = new FindColorDialog();
    }
    void TearDown() override {
        if (dialog) dialog->onCancel();
        ColorSetStorage::TearDown();
    }
    std::wstring Search(const std::wstring& method, const std::wstring& text) {
        dialog->method.setValue(method, nullptr);
        if (!text.empty() || method == L"name") dialog->name.setValue(text, nullptr);
        dialog->method.setValue(method, nullptr);
        dialog->onSearchStarted(nullptr, nullptr);
        return dialog->found.getValue();
    }
    FindColorDialog* dialog = nullptr;
};

TEST_F(FindColor, TheShortestNameHoldingTheTextIsFound) {
    const struct {
        const wchar_t* text;
        const wchar_t* found;
        int64_t index;
    } cases[] = {
        {L"blue", L"Blue", 1},       {L"BLUE", L"Blue", 1}, {L"uest", L"Bluest", 2},
        {L"sky", L"Pale Blue Sky", 0}, {L"", L"Red", 4},    {L"Pale Blue Sky!", L"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Search(L"name", c.text), c.found) << ::w_to_utf8(c.text);
        EXPECT_EQ(dialog->foundIndex(), c.index) << ::w_to_utf8(c.text);
        EXPECT_EQ(dialog->okEnabled.getValue(), c.index >= 0) << ::w_to_utf8(c.text);
    }
}

TEST_F(FindColor, TheColourSearchFindsTheNearestAndTypingChoosesTheName) {
    CurrentColor::instance().setForeRGB(0x0000C8u);
    EXPECT_EQ(Search(L"color", L""), L"Bluest");
    EXPECT_EQ(dialog->method.getValue(), L"color");
    dialog->name.setValue(L"gr", nullptr);
    EXPECT_EQ(dialog->method.getValue(), L"name") << "typing a name switches to the name search";

    // OK selects the colour found in the set and the panel.
    EXPECT_EQ(Search(L"name", L"gre"), L"Green");
    FindColorDialog* closing = dialog;
    dialog = nullptr;
    closing->onOK();
    EXPECT_EQ(ColorSets::instance().currentSet().selected, 5);
    EXPECT_EQ(ColorSets::instance().colours.getSelectedIndex(), 5ul);
}

TEST_F(FindColor, TheDialogKeepsToTheSetItOpenedWith) {
    // A second, empty set made current while the dialog is open.
    ASSERT_NE(NewColorSet(L"Empty"), nullptr);
    EXPECT_EQ(Search(L"name", L"red"), L"Red") << "the name search keeps to the first set";
    EXPECT_EQ(Search(L"color", L""), L"") << "the colour search asks the set current now";
    EXPECT_FALSE(dialog->okEnabled.getValue());
}
