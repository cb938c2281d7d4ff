// The combo box helpers: what their procedures hear when the list's selection
// changes, selecting by key, loading from the list file and leaving the
// registry.
#include "palettes/combo_box_helper.h"

#include "databinding/list_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;

// What the procedures heard, in order, tagged by procedure.
std::vector<std::string> gComboHeard;
void comboProcA(short v) { gComboHeard.push_back("A" + std::to_string(v)); }
void comboProcB(short v) { gComboHeard.push_back("B" + std::to_string(v)); }

Orvella::Palettes::ComboBoxHelper* gComboGrowing = nullptr;
// Adds B to the helper that is calling it.
void comboProcAddsB(short v) {
    gComboHeard.push_back("G" + std::to_string(v));
    gComboGrowing->addChangeProc(&comboProcB);
}

class ComboBoxHelperTest : public DB::Testing::ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        gComboHeard.clear();
    }
    static void fill(Orvella::Palettes::ComboBoxHelper& helper, const std::vector<short>& keys) {
        for (short k : keys) helper.list().addBack(k, L"entry " + std::to_wstring(k));
    }
};

TEST_F(ComboBoxHelperTest, ProceduresHearThePositionOrTheKeyCapped) {
    // Each row: the helper kind, the entries' keys, the keys set in turn and
    // what the procedure heard after all of them.
    struct Case {
        const char* what;
        bool keyBased;
        std::vector<short> keys;
        std::vector<short> sets;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"index: the position of the key", false, {10, 20, 30}, {20}, {"A1"}},
        {"index: the selected entry again runs nothing", false, {10, 20, 30}, {20, 20}, {"A1"}},
        {"index: a missing key is no selection, heard as 32767 once", false, {10, 20}, {10, 99, 98}, {"A0", "A32767"}},
        {"key: the key of the entry", true, {10, 20, 30}, {30}, {"A30"}},
        {"key: a missing key is no selection, heard as 0 once", true, {10, 20}, {20, 99, 98}, {"A20", "A0"}},
        {"key: a negative key is heard as 32767", true, {-1, 32767, 0}, {-1, 32767, 0}, {"A32767", "A32767", "A0"}},
        {"set on an empty list runs nothing", true, {}, {5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gComboHeard.clear();
        std::unique_ptr<Orvella::Palettes::ComboBoxHelper> helper;
        if (c.keyBased)
            helper = std::make_unique<Orvella::Palettes::KeyBasedComboBoxHelper>("combo-test", "", &comboProcA, 0);
        else
            helper = std::make_unique<Orvella::Palettes::IndexBasedComboBoxHelper>("combo-test", "", &comboProcA, 0);
        fill(*helper, c.keys);
        for (short k : c.sets) helper->set(k);
        EXPECT_EQ(gComboHeard, c.heard);
    }
}

TEST_F(ComboBoxHelperTest, ProceduresRunInOrderSkippingNullAndTwiceWhenAddedTwice) {
    Orvella::Palettes::IndexBasedComboBoxHelper helper("combo-order", "", &comboProcA, 0);
    helper.addChangeProc(nullptr);
    helper.addChangeProc(&comboProcB);
    helper.addChangeProc(&comboProcB);
    fill(helper, {1, 2});
    helper.set(2);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"A1", "B1", "B1"}));

    // A helper built with a null procedure is still called through the added ones.
    gComboHeard.clear();
    Orvella::Palettes::KeyBasedComboBoxHelper none("combo-null", "", nullptr, 0);
    none.addChangeProc(&comboProcB);
    fill(none, {7});
    none.set(7);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"B7"}));
}

TEST_F(ComboBoxHelperTest, ProcedureAddedWhileCallingIsCalledFromTheNextChangeOn) {
    Orvella::Palettes::KeyBasedComboBoxHelper helper("combo-growing", "", &comboProcAddsB, 0);
    gComboGrowing = &helper;
    fill(helper, {1, 2});
    // The procedure adds B while the helper walks its procedures: this walk
    // does not reach B (nor read past a moved sequence).
    helper.set(1);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"G1"}));
    gComboHeard.clear();
    helper.set(2);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"G2", "B2"}));
    gComboGrowing = nullptr;
}

TEST_F(ComboBoxHelperTest, OtherPropertiesAndOtherSendersAreIgnored) {
    Orvella::Palettes::IndexBasedComboBoxHelper helper("combo-other", "", &comboProcA, 0);
    fill(helper, {1, 2});
    helper.list().setIsEnabledAtIndex(0, false);
    helper.list().notifyPropertyChanged(DB::ListProperty::kList);
    EXPECT_TRUE(gComboHeard.empty());
    const DB::PropertyChangedEventArgs selection(DB::ListProperty::kSelection);
    DB::ListDataSource<int> otherKind("", 0, false);
    helper.EventProc(&otherKind, &selection);
    helper.EventProc(&helper.list(), nullptr);
    EXPECT_TRUE(gComboHeard.empty());
    helper.EventProc(&helper.list(), &selection);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"A32767"}));
}

TEST_F(ComboBoxHelperTest, NamedListsLoadTheirFileAndSelectTheInitialKeySilently) {
    writeListFile("combo-keys", "<item key=\"10\" value=\"Ten\"/><item key=\"20\" value=\"Twenty\"/>"
                                "<item key=\"30\" value=\"Thirty\"/>");
    // Built before the registry's start-up: empty until it initialises the list.
    Orvella::Palettes::IndexBasedComboBoxHelper early("combo-early", "combo-keys", &comboProcA, 20);
    EXPECT_EQ(early.list().count(), 0u);
    EXPECT_EQ(early.list().getSelectedIndex(), DB::NoSelection);
    DB::DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(early.list().count(), 3u);
    EXPECT_EQ(early.list().getSelectedIndex(), 1u);

    // Built after it: loaded at once, the list file named as the source when
    // no list name is given.
    writeListFile("combo-own-name", "<item key=\"4\" value=\"Four\"/><item key=\"5\" value=\"Five\"/>");
    Orvella::Palettes::KeyBasedComboBoxHelper late("combo-own-name", "", &comboProcA, 5);
    EXPECT_EQ(late.list().count(), 2u);
    EXPECT_EQ(late.list().getSelectedKey(), 5);
    EXPECT_TRUE(gComboHeard.empty()) << "the initial selection runs no procedure";
    late.set(4);
    EXPECT_EQ(gComboHeard, (std::vector<std::string>{"A4"}));

    // Unnamed: never registered, never loaded, set leaves no selection.
    writeListFile("", "<item key=\"1\" value=\"One\"/>");
    Orvella::Palettes::KeyBasedComboBoxHelper unnamed("", "", &comboProcA, 1);
    EXPECT_EQ(unnamed.list().count(), 0u);
    unnamed.set(1);
    EXPECT_EQ(unnamed.list().getSelectedIndex(), DB::NoSelection);
}

TEST_F(ComboBoxHelperTest, DestroyingAHelperTakesItsListOutOfTheRegistry) {
    auto helper = std::make_unique<Orvella::Palettes::IndexBasedComboBoxHelper>("combo-leaving", "", &comboProcA, 0);
    EXPECT_EQ(DB::BindingServices()->findDataSource("combo-leaving", false),
              static_cast<DB::IDataSource*>(&helper->list()));
    helper.reset();
    EXPECT_EQ(DB::BindingServices()->findDataSource("combo-leaving", false), nullptr);
}

} // namespace
