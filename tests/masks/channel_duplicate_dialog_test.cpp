// The Duplicate Channel dialog: its destination choice and the list it
// enables, what OK copies, and a run that starts afresh.
#include "masks/channel_duplicate_dialog.h"

#include "channel_commands_fixture.h"
#include "support/data_source_lookup.h"

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using channels_test::ChannelCommandsTest;
using Zantiq::Orvella::Masks::ChannelDuplicateDlg;

// Drives the Duplicate Channel dialog without a window. A fake dialog runner is put in the dialogs
// slot; when the code under test runs a layout, it calls the test's callback, which plays the user
// by writing to the registered data sources, and then answers 1. The first test uses the dialog
// object directly, and the others go through show_duplicate_channel and look at the channels that
// result.
class Chooser : public IChannelDialogs {
public:
    int run_dialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        // An empty std::function throws when called, so a test that sets no callback just gets the
        // answer.
        if (choose) choose();
        return 1;
    }
    std::function<void()> choose;
    std::vector<std::wstring> layouts;
};

// Counts the notifications of a source.
class Counter : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    // Ignores which source has changed, so a counter is meant to be registered with one source
    // only.
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++count; }
    int count = 0;
};

class DuplicateDialogTest : public ChannelCommandsTest {
protected:
    void SetUp() override {
        ChannelCommandsTest::SetUp();
        // The slot holds a pointer to a member of this fixture, so TearDown has to clear it before
        // the fixture goes.
        ChannelDialogs::set(&chooser);
    }
    void TearDown() override {
        ChannelDialogs::set(nullptr);
        ChannelCommandsTest::TearDown();
    }
    // Writes the value to the source by its registered name, so the dialog has to react to the
    // change itself. It works only while the dialog has its sources registered; otherwise the
    // assertion fails and nothing is set.
    static void Destination(const wchar_t* value) {
        auto* s = orvella_test::registered_source<std::wstring>(
            Zantiq::Orvella::Masks::kDuplicateDestinationSource);
        ASSERT_NE(s, nullptr);
        s->setValue(value, nullptr);
    }
    // A missing source fails the test and reads as disabled.
    static bool ComboEnabled() {
        auto* s =
            orvella_test::registered_source<bool>(Zantiq::Orvella::Masks::kDuplicateComboEnabledSource);
        EXPECT_NE(s, nullptr);
        return s != nullptr && s->getValue();
    }
    Chooser chooser;
};

TEST_F(DuplicateDialogTest, TheListIsEnabledForAnExistingChannelOnlyAndNotifiesOnce) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1);
    Channel(c, "B", 2);
    mask_list_reset();
    ChannelDuplicateDlg dialog;
    dialog.initialize(Zantiq::Orvella::Masks::kChannelDuplicateLayout);
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
        Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(
            Zantiq::Orvella::Masks::kDuplicateChannelListSource, false));
    ASSERT_NE(list, nullptr);
    // Two rows for three masks: the composite is not offered as a destination, so row 1 is "B".
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->getValueAtIndex(1), L"B");
    EXPECT_EQ(list->getSelectedIndex(), 0u);
    EXPECT_FALSE(ComboEnabled());
    Counter counter;
    orvella_test::registered_source<bool>(Zantiq::Orvella::Masks::kDuplicateComboEnabledSource)
        ->registerForChangeNotifications(&counter, false);
    Destination(L"1");
    // Set twice on purpose: the second write changes nothing, so the count below stays at 1.
    Destination(L"1");
    EXPECT_TRUE(ComboEnabled());
    EXPECT_EQ(counter.count, 1);
    Destination(L"7"); // no destination: the list stays as it was
    EXPECT_TRUE(ComboEnabled());
    // A value that names no choice gives -1, while the enabled state keeps its last setting.
    EXPECT_EQ(dialog.destination(), -1);
    Destination(L"0");
    EXPECT_FALSE(ComboEnabled());
    list->setSelectedIndex(1);
    // The chosen row is followed even while the list is disabled, as it is at this point.
    EXPECT_EQ(dialog.comboIndex(), 1);
    // The counter is destroyed before the dialog, being declared after it, so the source must let
    // go of it first.
    orvella_test::registered_source<bool>(Zantiq::Orvella::Masks::kDuplicateComboEnabledSource)
        ->unregisterForChangeNotifications(&counter);
}

TEST_F(DuplicateDialogTest, OKCopiesIntoANewChannelOrOverTheOneChosen) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 1);
    user_mask* b = Channel(c, "B", 2);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    // The user changes nothing and presses OK, which leaves the default choice, a new channel.
    chooser.choose = [] {};
    Zantiq::Orvella::Masks::show_duplicate_channel();
    ASSERT_EQ(Channels(c).size(), 3u);
    EXPECT_EQ(Values(Channels(c)[2], c->height, c->width), Values(a, c->height, c->width));

    // Over "B", the second row of the list.
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    chooser.choose = [] {
        Destination(L"1");
        auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
            Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(
                Zantiq::Orvella::Masks::kDuplicateChannelListSource, false));
        // On failure this leaves only the callback, and the dialog run goes on.
        ASSERT_NE(list, nullptr);
        list->setSelectedIndex(1);
    };
    Zantiq::Orvella::Masks::show_duplicate_channel();
    // Still three: the copy went into "B" and made no channel.
    EXPECT_EQ(Channels(c).size(), 3u);
    EXPECT_EQ(Values(b, c->height, c->width), Values(a, c->height, c->width));
    // The next run starts again with a new channel.
    chooser.choose = [] {
        // The run before left "1" here, so "0" shows that the choice is not carried over.
        EXPECT_EQ(orvella_test::registered_source<std::wstring>(
                      Zantiq::Orvella::Masks::kDuplicateDestinationSource)
                      ->getValue(),
                  L"0");
        EXPECT_FALSE(ComboEnabled());
    };
    Zantiq::Orvella::Masks::show_duplicate_channel();
    // A fourth channel confirms that OK acted on the fresh default and did not write over "B"
    // again.
    EXPECT_EQ(Channels(c).size(), 4u);
    EXPECT_EQ(chooser.layouts.size(), 3u);
    EXPECT_EQ(chooser.layouts[0], std::wstring(Zantiq::Orvella::Masks::kChannelDuplicateLayout));
}

TEST_F(DuplicateDialogTest, WithOnlyTheCompositeAnExistingChannelFindsNothing) {
    Picture::canvas* c = Document();
    Picture::layer* l = Layer(c, 0, 0, 10, 10);
    user_mask* lc = new_user_mask(c, l, TKvoStringUTF8("L"));
    ASSERT_NE(lc, nullptr);
    // With no layer selected, the layer's channel is not in the mask list, and only the composite
    // remains.
    c->set_selected_cruiser(nullptr);
    mask_list_reset();
    ASSERT_EQ(num_masks(c), 1);
    // Chooses an existing channel while the list has no rows, so OK has no destination to copy
    // over.
    chooser.choose = [] { Destination(L"1"); };
    const int history = countqueue(c->get_undo_stack());
    Zantiq::Orvella::Masks::show_duplicate_channel();
    // Neither an undo step nor a new channel may result; the command must not fall back to making
    // one.
    EXPECT_EQ(countqueue(c->get_undo_stack()), history);
    EXPECT_TRUE(Channels(c).empty());
}

} // namespace
