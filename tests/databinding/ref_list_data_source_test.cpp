// Tests of reference lists: linking and relinking, what is passed on to the
// linked list and what stays with the reference list, the repeated value and
// property notifications, and unlinking when the linked list is destroyed.
#include "list_test_support.h"

#include "databinding/ref_list_data_source.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::ListTest;
using Testing::PropertyLog;
using Testing::RecordingListener;
using Log = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

class RefListTest : public ListTest {
protected:
    // A list of short keys 10, 11, ... showing "<prefix>0", "<prefix>1", ...
    static std::unique_ptr<ListDataSource<short>> makeList(const std::wstring& prefix, int n,
                                                           unsigned long selected = NoSelection) {
        auto list = std::make_unique<ListDataSource<short>>("", 0, false);
        for (int i = 0; i < n; ++i)
            list->addBack(static_cast<short>(10 + i), prefix + std::to_wstring(i));
        list->setSelectedIndex(selected);
        return list;
    }
};

TEST_F(RefListTest, LinkingShowsTheListAndAnnouncesIt) {
    RefListDataSource<short> ref("brush-submethods", 0, false);
    EXPECT_EQ(ref.count(), 0u);
    EXPECT_EQ(ref.getSelectedIndex(), NoSelection);
    EXPECT_EQ(BindingServices()->findDataSource("brush-submethods", false),
              static_cast<IDataSource*>(&ref));

    auto shown = makeList(L"L", 3, 1);
    watch(ref);
    ref.link(shown.get());
    EXPECT_EQ(ref.count(), 3u);
    EXPECT_EQ(ref.getSelectedIndex(), 1u);
    EXPECT_EQ(ref.getValueAtIndex(2), L"L2");
    EXPECT_EQ(ref.getSelectedKey(), 11);
    EXPECT_EQ(log, (Log{"value", "list", "selection", "value"}));
    EXPECT_EQ(valueListener.lastSource, static_cast<const IDataSource*>(&ref));
    EXPECT_EQ(properties.lastSender, static_cast<const IEventSender*>(&ref));

    log.clear();
    ref.link(shown.get()); // the list already shown
    EXPECT_TRUE(log.empty());
    ref.link(nullptr);
    EXPECT_EQ(log, (Log{"list", "selection", "value"}));
    EXPECT_EQ(ref.count(), 0u);
    log.clear();
    ref.link(nullptr); // not linked
    EXPECT_TRUE(log.empty());
}

TEST_F(RefListTest, ChangesMadeThroughTheReferenceHappenInTheLinkedList) {
    auto shown = makeList(L"L", 3, 1);
    RecordingListener shownListener;
    shown->registerForChangeNotifications(&shownListener, false);
    RefListDataSource<short> ref("ref", 0, false);
    ref.link(shown.get());
    watch(ref);

    EXPECT_TRUE(ref.setSelectedIndex(2));
    EXPECT_EQ(shown->getSelectedIndex(), 2u);
    EXPECT_EQ(shownListener.calls, 1);
    EXPECT_EQ(log, (Log{"value", "selection"}));

    log.clear();
    EXPECT_TRUE(ref.setIsEnabledAtIndex(0, false));
    EXPECT_FALSE(shown->getIsEnabledAtIndex(0));
    EXPECT_FALSE(ref.getIsEnabledAtIndex(0));
    EXPECT_EQ(log, (Log{"list", "items-enabled"}));

    log.clear();
    ref.addBack(20, L"added");
    ref.addFront(std::wstring(L"21"));
    EXPECT_EQ(shown->count(), 5u);
    EXPECT_EQ(shown->getKeyAtIndex(0), 21);
    EXPECT_EQ(ref.getIndexOfKey(20), 4u);
    EXPECT_EQ(ref.getIndexOfValue(L"added"), 4u);
    ref.remove(20);
    ref.remove_at(0);
    EXPECT_EQ(Testing::ListTest::texts(*shown), (Texts{L"L0", L"L1", L"L2"}));
    EXPECT_TRUE(ref.setSelectedKey(10));
    EXPECT_TRUE(ref.setSelectedValue(L"L1"));
    EXPECT_EQ(ref.getSelectedValue(), L"L1");
    EXPECT_EQ(ref.getKeyAtIndex(2), 12);
    ref.clear();
    EXPECT_TRUE(shown->empty());
    EXPECT_EQ(ref.getSelectedIndex(), NoSelection);
}

TEST_F(RefListTest, OwnItemOperationsStayWithTheReferenceList) {
    auto shown = makeList(L"L", 2);
    RefListDataSource<short> ref("ref", 0, false);
    ref.link(shown.get());
    ref.insert(0, 1, L"own insert");
    ref.addBack(2, L"own back", true);
    ref.batchChange(true);
    EXPECT_EQ(shown->getBatchDepth(), 0);
    ref.batchChange(false);
    ref.setItemCommand("cmd");
    EXPECT_EQ(shown->getItemCommand(), "");
    EXPECT_EQ(ref.count(), 2u);
    EXPECT_FALSE(ref.empty()); // empty() reads its own items

    RefListDataSource<short> bare("bare", 0, false);
    bare.link(shown.get());
    EXPECT_TRUE(bare.empty());

    ref.link(nullptr);
    EXPECT_EQ(Testing::ListTest::texts(ref), (Texts{L"own insert", L"own back"}));
}

TEST_F(RefListTest, RelinkingStopsHearingTheOldList) {
    auto first = makeList(L"L", 3, 0);
    auto second = makeList(L"M", 2, 1);
    RefListDataSource<short> ref("ref", 0, false);
    ref.link(first.get());
    ref.link(second.get());
    watch(ref);
    first->setSelectedIndex(2);
    first->setIsEnabledAtIndex(1, false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(first->PropertyChanged()->responders().empty());
    EXPECT_EQ(ref.getValueAtIndex(0), L"M0");
    EXPECT_EQ(ref.getSelectedIndex(), 1u);
    second->setSelectedIndex(0);
    EXPECT_EQ(log, (Log{"value", "selection"}));
}

// The linked list may go first, as often as it likes: every time the
// reference list unlinks itself and shows its own items again.
TEST_F(RefListTest, DestroyingTheLinkedListUnlinksEveryTime) {
    RefListDataSource<short> ref("ref", 0, false);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto shown = makeList(L"L", 3, 1);
        ref.link(shown.get());
        watch(ref);
        shown.reset();
        EXPECT_EQ(ref.getReferencedList(), nullptr);
        EXPECT_EQ(log, (Log{"list", "selection", "value"}));
        EXPECT_EQ(ref.count(), 0u);
        EXPECT_EQ(ref.getSelectedIndex(), NoSelection);
        ref.unregisterForPropertyChangedNotifications(&valueListener, &properties);
    }
}

TEST_F(RefListTest, DestroyingTheReferenceListLeavesTheLinkedListClean) {
    auto shown = makeList(L"L", 3, 1);
    {
        RefListDataSource<short> ref("ref", 0, false);
        ref.link(shown.get());
        watch(ref);
    }
    EXPECT_TRUE(shown->PropertyChanged()->responders().empty());
    shown->setSelectedIndex(2); // would reach the destroyed reference list otherwise
    shown->setIsEnabledAtIndex(0, false);
    EXPECT_EQ(valueListener.getDataSource(), nullptr);
    EXPECT_EQ(BindingServices()->findDataSource("ref", false), nullptr);
}

// renameItemByKey finds its item in the linked list and renames that item;
// the reference list's own items are never indexed by a foreign position.
TEST_F(RefListTest, RenamingByKeyRenamesTheItemFound) {
    auto shown = makeList(L"L", 3, 2);
    RefListDataSource<short> ref("ref", 0, false);
    ref.addBack(12, L"own twelve");
    ref.link(shown.get());
    watch(ref);
    EXPECT_TRUE(ref.renameItemByKey(12, L"renamed"));
    EXPECT_EQ(shown->getValueAtIndex(2), L"renamed");
    EXPECT_EQ(ref.getValueAtIndex(2), L"renamed");
    EXPECT_EQ(log, (Log{"list", "selection"}));
    EXPECT_FALSE(ref.renameItemByKey(99, L"nobody"));

    ref.link(nullptr);
    EXPECT_EQ(ref.getValueAtIndex(0), L"own twelve");
    EXPECT_TRUE(ref.renameItemByKey(12, L"own renamed"));
    EXPECT_EQ(ref.getValueAtIndex(0), L"own renamed");
    EXPECT_EQ(shown->getValueAtIndex(2), L"renamed");
}

TEST_F(RefListTest, ValueAndTextFormFollowTheLinkedList) {
    auto shown = makeList(L"L", 3, 1);
    RefListDataSource<short> ref("ref", 0, false);
    ref.link(shown.get());
    std::wstring text;
    ref.toString(text);
    EXPECT_EQ(text, L"11");
    ref.fromString(L"12");
    EXPECT_EQ(shown->getSelectedIndex(), 2u);

    EXPECT_EQ(ref.getValue(), 2u);
    EXPECT_EQ(static_cast<TypedDataSource<unsigned long>&>(ref).getValue(), 2u);
    EXPECT_EQ(ref.getValueDirect(), NoSelection);

    watch(ref);
    ref.setValue(7); // no range check and no "selection"
    EXPECT_EQ(shown->getSelectedIndex(), 7u);
    EXPECT_EQ(log, (Log{"value"}));

    ref.link(nullptr);
    log.clear();
    ref.setValue(4);
    ref.setValue(4);
    EXPECT_EQ(ref.getSelectedIndex(), 4u);
    EXPECT_EQ(log, (Log{"value"}));
}

TEST_F(RefListTest, LinksThatLeadBackAreRefused) {
    RefListDataSource<short> a("a", 0, false);
    RefListDataSource<short> b("b", 0, false);
    auto shown = makeList(L"L", 2, 0);
    a.link(&a);
    EXPECT_EQ(a.getReferencedList(), nullptr);
    b.link(&a);
    a.link(&b);
    EXPECT_EQ(a.getReferencedList(), nullptr);
    a.link(shown.get());
    EXPECT_EQ(b.count(), 2u); // b -> a -> shown
    EXPECT_EQ(b.getValueAtIndex(1), L"L1");

    // A chain forwards once per link and repeats every change along it.
    PropertyLog outer;
    b.registerForPropertyChangedNotifications(&valueListener, &outer, false);
    shown->setSelectedIndex(1);
    EXPECT_EQ(outer.names, (Log{"selection"}));
    EXPECT_EQ(b.getSelectedIndex(), 1u);
}

TEST_F(RefListTest, PointerKeyInstanceForwardsToo) {
    int objects[2] = {0, 0};
    auto* first = reinterpret_cast<ILibraryItem*>(&objects[0]);
    auto* second = reinterpret_cast<ILibraryItem*>(&objects[1]);
    ListDataSource<ILibraryItem*> library("", nullptr, false);
    library.addBack(first, L"first");
    library.addBack(second, L"second");
    RefListDataSource<ILibraryItem*> nozzles("nozzle-list", nullptr, false);
    nozzles.link(&library);
    EXPECT_TRUE(nozzles.setSelectedKey(second));
    EXPECT_EQ(library.getSelectedIndex(), 1u);
    EXPECT_EQ(nozzles.getSelectedKey(), second);
    std::wstring text = L"old";
    nozzles.toString(text);
    EXPECT_EQ(text, L"");
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
