// The palette layout name and its text form "stock|name" / "user|name", and
// its data source: equal values tell nobody, the text form reads back.
#include "commands/layout_def.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zantiq::Orvella::Commands::LayoutDef;
using Zantiq::Orvella::Commands::layout_def_of;
using Zantiq::Orvella::Commands::layout_def_text;

// The cases pin three rules at once: only the exact lower-case kind before the bar counts as
// stock, other kinds read as user, and a text with no bar gives a stock layout whose name is
// empty, even when that text is "user".
TEST(LayoutDefText, ReadsTheKindBeforeTheFirstBarAndKeepsTheRest) {
    struct Case {
        const wchar_t* text;
        bool stock;
        const wchar_t* name;
    } const cases[] = {
        {L"stock|Tablet", true, L"Tablet"},
        {L"user|My Layout", false, L"My Layout"},
        {L"stock|", true, L""},
        {L"user|a|b|", false, L"a|b|"},
        {L"Stock|Tablet", false, L"Tablet"}, // the kind is case-sensitive
        {L"|Tablet", false, L"Tablet"},      // an empty kind is no stock one
        {L"anything|x", false, L"x"},
        {L"stock", true, L""}, // no bar: a stock layout without a name
        {L"user", true, L""},
        {L"", true, L""},
    };
    for (const Case& c : cases) {
        const LayoutDef value = layout_def_of(c.text);
        // The failure message narrows the wide text one character at a time, which keeps it
        // readable as long as the case texts stay ASCII.
        EXPECT_EQ(value.stock, c.stock) << std::string(c.text, c.text + std::wcslen(c.text));
        EXPECT_EQ(value.fileName, c.name);
    }
}

// Names holding a bar survive because only the first one splits: {false, "x|y"} becomes "user|x|y"
// and reads back as user with the name "x|y". The two fixed texts at the end pin the written form
// itself, which a round trip alone would not.
TEST(LayoutDefText, EveryValueReadsBackFromItsText) {
    for (const LayoutDef& value : {LayoutDef{true, L"Workstation"}, LayoutDef{false, L"x|y"}, LayoutDef{false, L""},
                                   LayoutDef{true, L"Ünïcode \U0001F58C"}}) {
        EXPECT_EQ(layout_def_of(layout_def_text(value)), value);
    }
    EXPECT_EQ(layout_def_text(LayoutDef{false, L"Mine"}), L"user|Mine");
    EXPECT_EQ(layout_def_text(LayoutDef{true, L"Tablet"}), L"stock|Tablet");
}

class CountingListener : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++told; }
    int told = 0;
};

TEST(LayoutDefSource, OnlyAChangedValueIsToldAndTheTextFormSetsIt) {
    Zantiq::Orvella::DataBinding::DataSource<LayoutDef> source(std::string(), LayoutDef{true, L"Tablet"}, false);
    CountingListener listener;
    source.registerForChangeNotifications(&listener, false);
    source.setValue(LayoutDef{true, L"Tablet"}, nullptr);
    EXPECT_EQ(listener.told, 0) << "the same value";
    // The name stays "Tablet" here, so the single notification shows that the comparison covers
    // the stock flag too.
    source.setValue(LayoutDef{false, L"Tablet"}, nullptr);
    EXPECT_EQ(listener.told, 1) << "only the kind changed";
    source.fromString(L"user|A|B");
    EXPECT_EQ(source.getValue(), (LayoutDef{false, L"A|B"}));
    std::wstring text;
    source.toString(text);
    EXPECT_EQ(text, L"user|A|B");
    EXPECT_TRUE(source.isSerializable());
    // The listener is declared after the source and so is destroyed first; unregistering keeps the
    // source from holding a pointer to it.
    source.unregisterForChangeNotifications(&listener);
}

} // namespace
