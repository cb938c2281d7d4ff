// The list-driven menus' bindings: choosing items, toggling, the tear-off
// backup that carries every item text whole, and bindings whose list goes.
#include "workspace_fixture.h"

#include "databinding/list_data_source.h"

#include <memory>

using Zantiq::Orvella::DataBinding::ListDataSource;
using Zantiq::Orvella::DataBinding::NoSelection;

namespace orvella_test {
namespace {

class MenuDatasource : public WorkspaceTest {
protected:
    // A list of that name bound as a menu.
    ListDataSource<short>& boundList(const std::string& name, const std::string& command = "Menu|Click") {
        lists.push_back(std::make_unique<ListDataSource<short>>(name, short(0), false));
        MenuHandleDatasource::bridge(name, "Menu|Guid", command);
        bound.push_back(name);
        return *lists.back();
    }
    static std::vector<std::wstring> texts(const ListDataSource<short>& list) {
        std::vector<std::wstring> out;
        for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.getValueAtIndex(i));
        return out;
    }
    static std::vector<bool> flags(const ListDataSource<short>& list) {
        std::vector<bool> out;
        for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.getIsEnabledAtIndex(i));
        return out;
    }
    // Destroyed after the bindings are cleared (TearDown runs first).
    std::vector<std::unique_ptr<ListDataSource<short>>> lists;
};

TEST_F(MenuDatasource, ChoosingAnItemSelectsItsEntryAndOnlyTheFirstBindingOfANameCounts) {
    ListDataSource<short>& list = boundList("test-recent-list", "Menu|First");
    list.addBack(short(1), L"A");
    list.addBack(short(2), L"B");
    MenuHandleDatasource::bridge("test-recent-list", "Menu|Other", "Menu|Second");
    EXPECT_EQ(list.getItemCommand(), "Menu|First");
    EXPECT_EQ(MenuHandleDatasource::offset("test-recent-list"), 0);

    struct Case {
        std::int32_t item;
        unsigned long selected;
    };
    // Item numbers start at 1; 0 and negatives change nothing, beyond the end
    // selects nothing.
    const Case cases[] = {{1, 0}, {0, 0}, {-5, 0}, {2, 1}, {3, NoSelection}};
    for (const Case& c : cases) {
        MenuHandleDatasource::onCommand("test-recent-list", c.item);
        EXPECT_EQ(list.getSelectedIndex(), c.selected) << "item " << c.item;
    }
    // An unbound name does nothing.
    MenuHandleDatasource::onCommand("test-unbound-list", 1);
    EXPECT_EQ(MenuHandleDatasource::offset("test-unbound-list"), 0);
    EXPECT_FALSE(MenuHandleDatasource::isBound("test-unbound-list"));
}

TEST_F(MenuDatasource, AToggleBindingFlipsTheEnabledFlagAndTwiceRestoresIt) {
    ListDataSource<short>& list = boundList("test-palettes-list");
    MenuHandleDatasource::setType("test-palettes-list", MenuHandleDatasource::buildToggle);
    list.addBack(short(0), L"One");
    list.addBack(short(0), L"Two");
    MenuHandleDatasource::onCommand("test-palettes-list", 2);
    EXPECT_EQ(flags(list), (std::vector<bool>{true, false}));
    MenuHandleDatasource::onCommand("test-palettes-list", 2);
    EXPECT_EQ(flags(list), (std::vector<bool>{true, true}));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
}

TEST_F(MenuDatasource, TearOffEmptiesAndRefillsWithEveryTextFlagAndTheSelection) {
    ListDataSource<short>& list = boundList("test-strokes-list");
    ListDataSource<short>& kept = boundList("test-filters-list");
    MenuHandleDatasource::setType("test-filters-list", MenuHandleDatasource::buildKeep);
    // Texts the plain form cannot carry sit between ordinary ones, so a
    // shifted pairing would show in the flags and the texts after them.
    const std::wstring awkward[] = {L"Plain", L"", L"   ", L" padded ", L"a\xFFFF" L"b",
                                    L"\xFFFE" L"7:x", L"true", L"12", L"Last"};
    bool enabled = true;
    for (const std::wstring& text : awkward) {
        list.addBack(short(9), text);
        list.setIsEnabledAtIndex(list.count() - 1, enabled);
        enabled = !enabled;
    }
    list.setSelectedIndex(6);
    kept.addBack(short(0), L"Blur");
    const std::vector<std::wstring> before = texts(list);
    const std::vector<bool> beforeFlags = flags(list);

    MenuHandleDatasource::tearoff(true);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(MenuHandleDatasource::isTornOff("test-strokes-list"));
    EXPECT_EQ(texts(kept), std::vector<std::wstring>{L"Blur"});
    // A second start keeps the first backup.
    list.addBack(short(0), L"added while torn off");
    MenuHandleDatasource::tearoff(true);

    MenuHandleDatasource::tearoff(false);
    EXPECT_EQ(texts(list), before);
    EXPECT_EQ(flags(list), beforeFlags);
    EXPECT_EQ(list.getSelectedIndex(), 6u);
    EXPECT_EQ(list.getKeyAtIndex(0), short(0)); // keys are not kept
    EXPECT_EQ(texts(kept), std::vector<std::wstring>{L"Blur"});
    // A second end changes nothing.
    list.setSelectedIndex(1);
    MenuHandleDatasource::tearoff(false);
    EXPECT_EQ(list.getSelectedIndex(), 1u);
    EXPECT_EQ(texts(list), before);
}

TEST_F(MenuDatasource, BackupTextKeepsThePlainFormForOrdinaryTexts) {
    ListDataSource<short> list("test-backup-form", short(0), false);
    list.addBack(short(1), L"A");
    list.addBack(short(2), L"B");
    list.setIsEnabledAtIndex(1, false);
    list.setSelectedIndex(1);
    EXPECT_EQ(MenuHandleDatasource::backupTextOf(list),
              L"A\xFFFF" L"true\xFFFF" L"B\xFFFF" L"false\xFFFF" L"1");
    // An empty list is its selected index alone; restoring it adds nothing.
    ListDataSource<short> empty("test-backup-empty", short(0), false);
    const std::wstring text = MenuHandleDatasource::backupTextOf(empty);
    EXPECT_EQ(text, std::to_wstring(static_cast<unsigned long long>(NoSelection)));
    ASSERT_TRUE(MenuHandleDatasource::restoreFromText(text, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
}

TEST_F(MenuDatasource, AMalformedBackupLeavesTheListAsItWas) {
    ListDataSource<short> list("test-backup-bad", short(0), false);
    list.addBack(short(0), L"Kept");
    const std::wstring bad[] = {
        L"",                                   // no index
        L"A\xFFFF" L"maybe\xFFFF" L"0",        // a flag that is neither
        L"A\xFFFF" L"true",                    // a flag without its separator
        L"A\xFFFF" L"true\xFFFF" L"x",         // an index that is no number
        L"\xFFFE" L"99:ab\xFFFF" L"true\xFFFF" L"0", // a length beyond the text
        L"\xFFFE" L"1:ab\xFFFF" L"true\xFFFF" L"0",  // a length short of the separator
        L"\xFFFE" L"x:a\xFFFF" L"true\xFFFF" L"0",   // a length that is no number
        L"99999999999999999999999",            // an index beyond 64 bits
    };
    for (const std::wstring& text : bad) {
        EXPECT_FALSE(MenuHandleDatasource::restoreFromText(text, list)) << list.count();
        EXPECT_EQ(texts(list), std::vector<std::wstring>{L"Kept"});
    }
}

TEST_F(MenuDatasource, ABindingForgetsAListThatWentAndBindsItsSuccessor) {
    auto first = std::make_unique<ListDataSource<short>>("test-pads-list", short(0), false);
    MenuHandleDatasource::bridge("test-pads-list", "Menu|Guid", "Menu|Click");
    bound.push_back("test-pads-list");
    first->addBack(short(0), L"Pad");
    first.reset();
    EXPECT_EQ(MenuHandleDatasource::listOf("test-pads-list"), nullptr);
    MenuHandleDatasource::onCommand("test-pads-list", 1); // nothing to touch
    MenuHandleDatasource::tearoff(true);
    MenuHandleDatasource::tearoff(false);

    ListDataSource<short>& second = boundList("test-pads-list", "Menu|Again");
    second.addBack(short(0), L"Pad");
    MenuHandleDatasource::onCommand("test-pads-list", 1);
    EXPECT_EQ(second.getSelectedIndex(), 0u);
    EXPECT_EQ(second.getItemCommand(), "Menu|Again");
}

TEST_F(MenuDatasource, ABindingOfAMissingSourceOrAnotherListTypeDoesNothing) {
    MenuHandleDatasource::bridge("test-missing-list", "Menu|Guid", "Menu|Click");
    bound.push_back("test-missing-list");
    EXPECT_TRUE(MenuHandleDatasource::isBound("test-missing-list"));
    MenuHandleDatasource::onCommand("test-missing-list", 1);

    ListDataSource<std::wstring> words("test-words-list", std::wstring(), false);
    words.addBack(L"a", L"A");
    MenuHandleDatasource::bridge("test-words-list", "Menu|Guid", "Menu|Click");
    bound.push_back("test-words-list");
    EXPECT_EQ(words.getItemCommand(), ""); // only short lists take the command
    MenuHandleDatasource::onCommand("test-words-list", 1);
    EXPECT_EQ(words.getSelectedIndex(), 0u);
    MenuHandleDatasource::tearoff(true); // not a short list: left alone
    EXPECT_EQ(words.count(), 1u);
    MenuHandleDatasource::tearoff(false);
    for (const std::string& name : bound) MenuHandleDatasource::clear(name);
    bound.clear();
    EXPECT_FALSE(MenuHandleDatasource::isBound("test-words-list"));
}

} // namespace
} // namespace orvella_test
