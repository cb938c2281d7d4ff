// The item strings: look-ups by item key in the shipped "MenuStrings.xml",
// with mnemonic marks removed, missing entries and keys without a category.
#include "commands/ui_item_strings.h"

#include "commands_fixture.h"

namespace {

using orvella_test::CommandsTest;
using ItemStrings = CommandsTest;

TEST_F(ItemStrings, LooksUpByKey) {
    struct Case {
        const char* key;
        const wchar_t* text;
        bool result;
    } const cases[] = {
        {"MenuFile|Quit", L"Quit", true},             // "&Quit": mnemonic removed
        {"MenuEdit|Undo", L"Undo", true},
        {"MenuFile|Save_As", L"Save As...", true},
        {"Panel|Liquid Ink", L"Liquid Ink", true},     // blank within the name
        {"MenuFile|No_Such_Item", L"?No_Such_Item?", true},
        {"NoSuchCategory|Item", L"?Item?", true},
        {"PlainKey", L"PlainKey", true},
        {"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::wstring text = L"previous";
        EXPECT_EQ(GetUIItemString(c.key, text), c.result);
        EXPECT_EQ(text, c.text);
        std::wstring plain = L"previous";
        EXPECT_EQ(GetUIItemString_NoMnemonic(c.key, plain), c.result);
        EXPECT_EQ(plain, text);
    }
}

// Every row of the command table has a text of its own: none falls back to
// its name between question marks, and no text keeps a mnemonic mark.
TEST_F(ItemStrings, EveryCommandHasText) {
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    for (size_t i = 0; i < count; ++i) {
        std::wstring text;
        ASSERT_TRUE(GetUIItemString(rows[i].guid, text)) << rows[i].guid;
        EXPECT_FALSE(text.empty()) << rows[i].guid;
        EXPECT_NE(text.front(), L'?') << rows[i].guid;
        EXPECT_EQ(text.find(L'&'), std::wstring::npos) << rows[i].guid;
    }
}

} // namespace
