// The item strings: look-ups by item key in the shipped "MenuStrings.xml",
// with mnemonic marks removed, missing entries and keys without a category;
// texts a library declares, entered only where the loaded strings lack
// their keys.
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

// A declared text is entered for a key no loaded strings have: the item's
// text, its caption and the table's entry are the declared text. An entry of
// the loaded item strings or of the program's string table wins over it (so
// a translated file still does) and is left as it was; a key declared twice
// keeps its first text.
TEST_F(ItemStrings, DeclaredTextsEnterOnlyWhereTheLoadedStringsLackTheKey) {
    AddUIItemStringDefault("ItemStringsTest|Declared", L"Declared text");
    AddUIItemStringDefault("ItemStringsTest|Declared", L"Second text");
    AddUIItemStringDefault("MenuFile|Quit", L"Declared quit");
    AddUIItemStringDefault("ZoomBlurDialog|Amount", L"Declared amount");
    AddUIItemStringDefault("NoBar", L"Declared without a category");
    struct Case {
        const char* key;
        const wchar_t* text;
        const wchar_t* caption;
        bool entry;
    } const cases[] = {
        {"ItemStringsTest|Declared", L"Declared text", L"Declared text", true},
        {"MenuFile|Quit", L"Quit", L"Quit", true},
        // In the program's string table only.
        {"ZoomBlurDialog|Amount", L"?Amount?", L"Amount (0 to 1):", false},
        {"ItemStringsTest|Undeclared", L"?Undeclared?", L"ItemStringsTest|Undeclared", false},
        {"NoBar", L"NoBar", L"NoBar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::wstring text;
        EXPECT_TRUE(GetUIItemString(c.key, text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(UIItemCaption(c.key), c.caption);
        EXPECT_EQ(UIItemResourceMap::instance().stringExists(c.key, '|'), c.entry);
    }
}

} // namespace
