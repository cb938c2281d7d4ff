// Tests of how owners let their data sources go: list items never delete
// their pointer keys, a persistent list stores its selection while it is still
// whole, and a dialog releases its event handlers before any of its data
// sources is finalized.
#include "binding_fixture.h"

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "databinding/pair.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;

class Nozzle : public ILibraryItem {
public:
    explicit Nozzle(bool* alive) : mAlive(alive) { *mAlive = true; }
    ~Nozzle() override { *mAlive = false; }
    std::wstring GetKey() const override { return L"n"; }
    std::wstring GetUniqueId() const override { return L"nozzles|n"; }
    std::wstring GetDisplayName() const override { return L"Nozzle"; }
    bool IsVisible() const override { return true; }
    std::string GetType() const override { return "NOZZLE"; }
    void Select() override {}
    const unsigned char* GetIcon(unsigned long&) const override { return nullptr; }

private:
    bool* mAlive;
};

TEST(ListItem, APairLeavesItsPointerKeyAlive) {
    bool alive = false;
    Nozzle nozzle(&alive);
    {
        Pair<ILibraryItem*> item(&nozzle, L"Nozzle");
        const Pair<ILibraryItem*> copy(item);
        EXPECT_EQ(copy.key, &nozzle);
        EXPECT_EQ(copy.value, L"Nozzle");
    }
    EXPECT_TRUE(alive);
}

class Teardown : public BindingTest {
protected:
    static Platform::XML::Node* stored(const std::string& name) {
        return DataSourceSerializer::Instance(L"")->entry(name, false);
    }
};

// A listener that notes, when its source lets it go, whether the list it
// watches still had its items then.
class DetachWatch : public IDataListener {
public:
    std::function<void()> onDetach;
    void setDataSource(IDataSource* source) override {
        if (!source && getDataSource() && onDetach) onDetach();
        IDataListener::setDataSource(source);
    }
    void onSourceChanged(const IDataSource*) override {}
};

TEST_F(Teardown, APersistentListStoresItsSelectionWhileStillWhole) {
    auto list = std::make_unique<ListDataSource<std::wstring>>("paper-texture-list", L"", true);
    list->addBack(L"basic", L"Basic Paper");
    list->addBack(L"italian", L"Italian Watercolor");
    list->addBack(L"rough", L"Rough");
    list->setSelectedIndex(2);
    DetachWatch watch;
    unsigned long itemsAtDetach = 0;
    const ListDataSource<std::wstring>* whole = list.get();
    watch.onDetach = [&] { itemsAtDetach = whole->count(); };
    list->registerForChangeNotifications(&watch, false);
    list.reset();
    EXPECT_EQ(itemsAtDetach, 3u);
    EXPECT_EQ(watch.getDataSource(), nullptr);
    ASSERT_NE(stored("paper-texture-list"), nullptr);
    EXPECT_EQ(stored("paper-texture-list")->value, "2");
}

// A dialog in the usual shape: its data sources declared first, its event
// handlers after them, so that the handlers go first.
struct SaveDialog {
    explicit SaveDialog(std::vector<std::string>* log) : mLog(log) {}
    void onAddCategory(const IEventSender*, const IEventArguments*) {}
    void onEditUpdate(const IEventSender*, const IEventArguments*) {}
    void finished(IEvent*) { mLog->push_back("finish"); }

    std::vector<std::string>* mLog;
    DataSource<std::wstring> variantName{"Test-Variant-Name", L"Variant", true};
    ListDataSource<std::wstring> categories{"test-category-list", L"", false};
    DataSource<bool> color{"Test-Color", false, true};
    DataSource<bool> colorVisible{"Test-Color-Visible", true, false};
    EventHandler<SaveDialog> addCategory{"test-add-new-category", this, &SaveDialog::onAddCategory,
                                         &SaveDialog::finished};
    EventHandler<SaveDialog> editUpdate{"test-edit-update", this, &SaveDialog::onEditUpdate,
                                        &SaveDialog::finished};
};

TEST_F(Teardown, ADialogsHandlersLeaveTheirEventsBeforeAnySourceIsFinalized) {
    std::vector<std::string> log;
    Event addButton, editField;
    auto dialog = std::make_unique<SaveDialog>(&log);
    addButton.registerForEvent(&dialog->addCategory);
    editField.registerForEvent(&dialog->editUpdate);
    dialog->variantName = L"Oils";

    // One watch per data source, noting the order of finalization and how
    // many handlers were still subscribed then.
    std::vector<std::unique_ptr<DetachWatch>> watches;
    std::vector<std::size_t> subscribedAtFinalize;
    auto watchSource = [&](IDataSource& source, const std::string& name) {
        auto watch = std::make_unique<DetachWatch>();
        watch->onDetach = [&, name] {
            log.push_back(name);
            subscribedAtFinalize.push_back(addButton.responders().size() +
                                           editField.responders().size());
        };
        source.registerForChangeNotifications(watch.get(), false);
        watches.push_back(std::move(watch));
    };
    watchSource(dialog->variantName, "variant-name");
    watchSource(dialog->categories, "category-list");
    watchSource(dialog->color, "color");
    watchSource(dialog->colorVisible, "color-visible");

    dialog.reset();
    EXPECT_EQ(
        log, (std::vector<std::string>{"color-visible", "color", "category-list", "variant-name"}));
    EXPECT_EQ(subscribedAtFinalize, (std::vector<std::size_t>{0, 0, 0, 0}));
    EXPECT_EQ(stored("Test-Variant-Name")->value, "Oils");
    addButton.fireEvent(nullptr); // nobody left to call (ASan)
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
