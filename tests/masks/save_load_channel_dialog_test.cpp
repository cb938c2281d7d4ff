// The Save Selection and Load Selection dialogs: what their lists offer, the
// save dialog's enabling rules, and what a confirmed or cancelled choice does.
// The person at the dialog is a registered runner that answers through the
// dialog's data sources, as the framework's controls would.
#include "transfer_fixture.h"

#include "databinding/data_source_registry.h"
#include "masks/save_load_channel_dialog.h"

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using namespace transfer_test;
using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::DataSourceRegistry;
using Zantiq::Orvella::DataBinding::IListDataSource;

template <class T> DataSource<T>* Source(const char* name) {
    return dynamic_cast<DataSource<T>*>(DataSourceRegistry::instance()->find(std::string(name), false));
}
IListDataSource* List() {
    return dynamic_cast<IListDataSource*>(DataSourceRegistry::instance()->find(std::string("Dlg-SL-Channel-Combo"), false));
}

// Answers the dialog: `work` sees its sources while it runs; the answer is
// OK unless `cancel`.
class Person : public Masks::ISelectionChannelDialogs {
public:
    int run_dialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        IListDataSource* list = List();
        offered.clear();
        for (unsigned long i = 0; list != nullptr && i < list->count(); ++i)
            offered.push_back(std::string(TKvoStringUTF8(list->getValueAtIndex(i)).GetUTF8()));
        if (work) work();
        return cancel ? 0 : 1;
    }
    std::function<void()> work;
    bool cancel = false;
    std::vector<std::wstring> layouts;
    std::vector<std::string> offered;
};

class SaveLoadDialogs : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        Masks::SelectionChannelDialogs::set(&person);
    }
    void TearDown() override {
        Masks::SelectionChannelDialogs::set(nullptr);
        TransferTest::TearDown();
    }
    static void Choose(unsigned long item, const char* operation) {
        List()->setSelectedIndex(item);
        Source<std::wstring>("Dlg-SL-Channel-Radio")->setValue(std::wstring(TKvoStringUTF8(operation)), nullptr);
    }
    Person person;
};

TEST_F(SaveLoadDialogs, SavingOffersANewChannelAndTheChannelsAndTakesTheChoice) {
    Picture::canvas* c = Document(20, 30);
    Picture::layer* l = Layer(c, "Leaf", 0, 0, 20, 30, [](int, int) { return 0; });
    ASSERT_NE(new_user_mask(c, l, TKvoStringUTF8("Vein")), nullptr);
    ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8("Sky")), nullptr);
    mask_list_reset();
    SetMask(c, Rect{0, 0, 10, 10}, 0);

    // New channel, empty name: the default name.
    Masks::do_save_selection(c);
    EXPECT_EQ(person.layouts.back(), Masks::kSaveSelectionLayout);
    EXPECT_EQ(person.offered, (std::vector<std::string>{"New", "Vein", "Sky"}));
    ASSERT_EQ(countqueue(&c->user_masks), 2);
    EXPECT_FALSE(std::string(user_mask::FromLink(c->user_masks.prev)->name.GetUTF8()).empty());

    // New channel with a name.
    person.work = [] { Source<TKvoStringUTF8>("Dlg-Save-Mask-Name")->setValue(TKvoStringUTF8("Moon"), nullptr); };
    Masks::do_save_selection(c);
    EXPECT_STREQ(user_mask::FromLink(c->user_masks.prev)->name.GetUTF8(), "Moon");

    // Into "Sky" (third item) with intersect: the values of an empty channel stay 0.
    user_mask* sky = user_mask::FromLink(c->user_masks.next);
    Fill(sky, 20, 30, 200);
    person.work = [] { Choose(2, "3"); };
    Masks::do_save_selection(c);
    EXPECT_EQ(Read(sky, 20, 30)[size_t(5) * 30 + 5], 200);
    EXPECT_EQ(Read(sky, 20, 30)[size_t(15) * 30 + 15], 0);

    // Cancelled: nothing changes.
    person.cancel = true;
    const int channels = countqueue(&c->user_masks);
    Masks::do_save_selection(c);
    EXPECT_EQ(countqueue(&c->user_masks), channels);
}

TEST_F(SaveLoadDialogs, TheNameFieldAndTheOperationsFollowTheChosenItem) {
    Picture::canvas* c = Document(20, 30);
    ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8("Sky")), nullptr);
    // A channel named like the new-channel item counts as it for the rules.
    ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8("New")), nullptr);
    mask_list_reset();
    std::vector<std::tuple<std::string, bool, bool>> seen;
    auto look = [&] {
        seen.emplace_back(Source<TKvoStringUTF8>("Dlg-Save-Mask-Name")->getValue().GetUTF8(),
                          Source<bool>("Dlg-Save-Name-Enable")->getValue(),
                          Source<bool>("Dlg-Save-Radio-Enable")->getValue());
    };
    person.cancel = true;
    person.work = [&] {
        look();
        Source<TKvoStringUTF8>("Dlg-Save-Mask-Name")->setValue(TKvoStringUTF8("Typed"), nullptr);
        List()->setSelectedIndex(1);
        look();
        List()->setSelectedIndex(0);
        look();
        List()->setSelectedIndex(2);
        look();
    };
    Masks::do_save_selection(c);
    const std::vector<std::tuple<std::string, bool, bool>> expected = {
        {"", true, false}, {"", false, true}, {"Typed", true, false}, {"Typed", true, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(SaveLoadDialogs, LoadingOffersTheLayerFirstAndLoadsTheChoice) {
    Picture::canvas* c = Document(20, 30);
    user_mask* sky = new_user_mask(c, c, TKvoStringUTF8("Sky"));
    ASSERT_NE(sky, nullptr);
    mask_list_reset();
    Fill(sky, 20, 30, 255);

    // Without a current layer the list holds the channels only.
    SetMask(c, Rect{0, 0, 20, 30}, 255);
    c->changes = false;
    person.work = [] { Choose(0, "0"); };
    Masks::do_load_selection(c);
    EXPECT_EQ(person.layouts.back(), Masks::kLoadSelectionLayout);
    EXPECT_EQ(person.offered, std::vector<std::string>{"Sky"});
    EXPECT_EQ(Selection(c)[0], 0);
    EXPECT_TRUE(bool(c->changes));

    // The layer first; intersect with its transparency.
    Layer(c, "Leaf", 0, 0, 20, 10, [](int, int) { return 0; });
    mask_list_reset();
    person.work = [] { Choose(0, "3"); };
    Masks::do_load_selection(c);
    ASSERT_EQ(person.offered.size(), 2u);
    EXPECT_EQ(person.offered[0], "Leaf Transparency");
    const MaskBytes s = Selection(c);
    EXPECT_EQ(s[size_t(3) * 30 + 5], 0);
    EXPECT_EQ(s[size_t(3) * 30 + 20], 255);

    // Cancelled: the changed flag is left alone.
    c->changes = false;
    person.cancel = true;
    Masks::do_load_selection(c);
    EXPECT_FALSE(bool(c->changes));
    EXPECT_TRUE(Selection(c) == s);
}

} // namespace
