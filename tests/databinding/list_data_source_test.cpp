// Tests of list data sources in memory: adding and inserting items, selection
// and lookup by index, key and text, editing, the order of value and property
// notifications, batches, and the safety of listeners that leave or die.
#include "list_test_support.h"

#include "platform/strings/kvo_string.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

#include <climits>
#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::ListTest;
using Testing::PropertyLog;
using Testing::RecordingListener;
using Log = std::vector<std::string>;
using Texts = std::vector<std::wstring>;
using Flags = std::vector<bool>;

class ListDataSourceTest : public ListTest {
protected:
    // A list of short keys 0..n-1 showing "item0".."item(n-1)".
    static void fill(ListDataSource<short>& list, int n) {
        for (int i = 0; i < n; ++i)
            list.addBack(static_cast<short>(i), L"item" + std::to_wstring(i));
    }
};

TEST_F(ListDataSourceTest, NewListIsEmptyUnregisteredWhenUnnamedAndSelectsNothing) {
    EXPECT_EQ(NoSelection, 18446744073709551615UL);
    ListDataSource<short> list("", 3, false);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    EXPECT_EQ(list.getSelectedValue(), L"");
    EXPECT_EQ(list.getSelectedKey(), 0);
    EXPECT_FALSE(list.isListLoaded());
    EXPECT_EQ(list.getBatchDepth(), 0);

    ListDataSource<short> named("named-list", 0, false);
    EXPECT_EQ(BindingServices()->findDataSource("named-list", false),
              static_cast<IDataSource*>(&named));
    ListDataSource<std::wstring> words("", L"", false);
    EXPECT_EQ(words.getSelectedKey(), L"");
}

// ---- adding ----

TEST_F(ListDataSourceTest, AddingPlacesItemsAndFlagsAndAnnouncesListOnly) {
    ListDataSource<short> list("", 0, false);
    watch(list);
    list.addBack(1, L"A");
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(list.getIsEnabledAtIndex(0));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    EXPECT_EQ(log, (Log{"list"}));

    list.addBack(2, L"B", false);
    list.addFront(9, L"Z", false);
    EXPECT_EQ(texts(list), (Texts{L"Z", L"A", L"B"}));
    EXPECT_EQ(flags(list), (Flags{false, true, false}));

    list.insert(1, 7, L"Y");       // before A
    list.insert(4, 8, L"end");     // at count(): appended
    list.insert(6, 6, L"too far"); // beyond the end: nothing stored
    EXPECT_EQ(texts(list), (Texts{L"Z", L"Y", L"A", L"B", L"end"}));
    EXPECT_EQ(flags(list), (Flags{false, true, true, false, true}));
    EXPECT_EQ(log, Log(6, "list")); // the insertion beyond the end announced too
    EXPECT_EQ(valueListener.calls, 0);

    // Keys need not be unique; the first in list order is found.
    list.addBack(7, L"second seven");
    EXPECT_EQ(list.getIndexOfKey(7), 1u);
}

TEST_F(ListDataSourceTest, AddingDoesNotMoveTheSelectedIndex) {
    ListDataSource<short> list("", 0, false);
    list.addBack(0, L"A");
    list.addBack(1, L"B");
    list.addBack(3, L"D");
    list.setSelectedIndex(1);
    watch(list);
    list.addFront(9, L"Z");
    EXPECT_EQ(list.getSelectedIndex(), 1u);
    EXPECT_EQ(list.getSelectedValue(), L"A");
    list.insert(1, 5, L"X");
    EXPECT_EQ(list.getSelectedValue(), L"X");
    EXPECT_EQ(log, (Log{"list", "list"}));
}

TEST_F(ListDataSourceTest, TextOnlyAdditionsReadTheKeyFromTheText) {
    ListDataSource<short> shorts("", 0, false);
    for (const wchar_t* text : {L"+7", L"007", L"-32768", L"32767"})
        shorts.addBack(std::wstring(text));
    EXPECT_EQ(keys(shorts), (std::vector<short>{7, 7, -32768, 32767}));
    EXPECT_EQ(shorts.getValueAtIndex(1), L"007"); // the caller's text is shown

    watch(shorts);
    for (const wchar_t* refused :
         {L"32768", L"-", L"+-1", L"1-", L"", L" 1", L"1 ", L"1a", L"--1", L"0x10"}) {
        SCOPED_TRACE(testing::Message() << "text \"" << std::wstring(refused) << "\"");
        EXPECT_THROW(shorts.addBack(std::wstring(refused)), QzvPref::Detail::BadConversion);
        EXPECT_THROW(shorts.addFront(std::wstring(refused)), QzvPref::Detail::BadConversion);
        // Converted before the index is looked at.
        EXPECT_THROW(shorts.insert(shorts.count() + 5, std::wstring(refused)),
                     QzvPref::Detail::BadConversion);
    }
    EXPECT_EQ(shorts.count(), 4u);
    EXPECT_TRUE(log.empty());
    shorts.insert(shorts.count() + 5, std::wstring(L"5"));
    EXPECT_EQ(shorts.count(), 4u);
    EXPECT_EQ(log, (Log{"list"}));

    ListDataSource<int> ints("", 0, false);
    ints.addBack(std::wstring(L"2147483647"));
    EXPECT_EQ(ints.getKeyAtIndex(0), INT_MAX);
    EXPECT_THROW(ints.addBack(std::wstring(L"2147483648")), QzvPref::Detail::BadConversion);

    ListDataSource<unsigned long> longs("", 0, false);
    longs.addBack(std::wstring(L"18446744073709551615"));
    longs.addBack(std::wstring(L"-1"));
    EXPECT_THROW(longs.addBack(std::wstring(L"18446744073709551616")),
                 QzvPref::Detail::BadConversion);
    EXPECT_EQ(keys(longs), (std::vector<unsigned long>{ULONG_MAX, ULONG_MAX}));

    ListDataSource<std::wstring> words("", L"", false);
    words.addFront(std::wstring());
    EXPECT_EQ(words.count(), 1u);
    EXPECT_EQ(words.getKeyAtIndex(0), L"");

    int object = 0;
    auto* someItem = reinterpret_cast<ILibraryItem*>(&object);
    ListDataSource<ILibraryItem*> pointers("", someItem, false);
    pointers.addBack(std::wstring(L"shown"));
    EXPECT_EQ(pointers.getKeyAtIndex(0), nullptr);
    EXPECT_EQ(pointers.getValueAtIndex(0), L"shown");
}

// ---- selection and lookup ----

TEST_F(ListDataSourceTest, SelectingByIndexTellsValueListenersBeforeSelection) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    list.setSelectedIndex(1);
    watch(list);

    EXPECT_TRUE(list.setSelectedIndex(1)); // already selected: nobody hears
    EXPECT_TRUE(log.empty());

    EXPECT_FALSE(list.setSelectedIndex(list.count()));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    EXPECT_EQ(log, (Log{"value", "selection"}));

    EXPECT_TRUE(list.setSelectedIndex(2));
    EXPECT_EQ(list.getSelectedValue(), L"item2");
    EXPECT_EQ(list.getSelectedKey(), 2);
    EXPECT_EQ(properties.lastSender, static_cast<const IEventSender*>(&list));

    ListDataSource<short> none("", 0, false);
    EXPECT_FALSE(none.setSelectedIndex(0));
    EXPECT_EQ(none.getSelectedIndex(), NoSelection);
}

TEST_F(ListDataSourceTest, LookupByKeyAndTextFindsTheFirstAndMissesClearTheSelection) {
    ListDataSource<short> list("", 0, false);
    list.addBack(7, L"Seven");
    list.addBack(3, L"Three");
    list.addBack(7, L"Seven");
    EXPECT_EQ(list.getIndexOfKey(7), 0u);
    EXPECT_EQ(list.getIndexOfKey(4), NoSelection);
    EXPECT_EQ(list.getIndexOfValue(L"Seven"), 0u);
    EXPECT_EQ(list.getIndexOfValue(L"seven"), NoSelection); // case matters

    EXPECT_TRUE(list.setSelectedKey(3));
    EXPECT_TRUE(list.setSelectedKey(7));
    EXPECT_EQ(list.getSelectedIndex(), 0u);
    EXPECT_TRUE(list.setSelectedValue(L"Three"));
    EXPECT_EQ(list.getSelectedIndex(), 1u);

    watch(list);
    EXPECT_FALSE(list.setSelectedValue(L"three"));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    EXPECT_EQ(log, (Log{"value", "selection"}));
    list.setSelectedIndex(0);
    log.clear();
    EXPECT_FALSE(list.setSelectedKey(42));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    EXPECT_EQ(log, (Log{"value", "selection"}));
}

TEST_F(ListDataSourceTest, OutOfRangeIndexesReadAsNothing) {
    ListDataSource<short> list("", 0, false);
    fill(list, 2);
    list.TypedDataSource<unsigned long>::setValue(5, nullptr);
    EXPECT_EQ(list.getSelectedIndex(), 5u);
    EXPECT_EQ(list.getSelectedKey(), 0);
    EXPECT_EQ(list.getSelectedValue(), L"");
    for (unsigned long index : {2UL, 100UL, NoSelection}) {
        EXPECT_EQ(list.getValueAtIndex(index), L"");
        EXPECT_EQ(list.getKeyAtIndex(index), 0);
    }
    list.setItemCommand("run-filter");
    EXPECT_EQ(list.getItemCommand(), "run-filter");
}

TEST_F(ListDataSourceTest, StringKeysCompareByTheirOwnEquality) {
    const std::wstring precomposed = L"caf\u00e9";
    const std::wstring decomposed = L"cafe\u0301";

    ListDataSource<TKvoStringUTF8> utf8("", TKvoStringUTF8(), false);
    utf8.addBack(TKvoStringUTF8(decomposed), L"coffee");
    EXPECT_EQ(utf8.getIndexOfKey(TKvoStringUTF8(precomposed)), 0u);
    EXPECT_EQ(utf8.getIndexOfKey(TKvoStringUTF8(L"CAFE\u0301")), NoSelection);

    ListDataSource<std::wstring> wide("", L"", false);
    wide.addBack(decomposed, L"coffee");
    EXPECT_EQ(wide.getIndexOfKey(precomposed), NoSelection);
    EXPECT_EQ(wide.getIndexOfKey(decomposed), 0u);

    // Pointer keys compare by address only.
    int a = 0, b = 0;
    ListDataSource<IChannel*> channels("", nullptr, false);
    channels.addBack(reinterpret_cast<IChannel*>(&a), L"same");
    EXPECT_EQ(channels.getIndexOfKey(reinterpret_cast<IChannel*>(&b)), NoSelection);
}

// ---- editing ----

TEST_F(ListDataSourceTest, RemovingMovesOrClearsTheSelectionAfterAnnouncingTheList) {
    struct Case {
        unsigned long selected, removed, selectedAfter;
        Log heard;
    };
    const std::vector<Case> cases = {
        {3, 1, 2, {"list", "value", "selection"}},           // before the selection
        {1, 1, NoSelection, {"list", "value", "selection"}}, // the selection itself
        {1, 2, 1, {"list"}},                                 // after the selection
        {NoSelection, 0, NoSelection, {"list"}},
        {1, 4, 1, {}}, // at count(): nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " removed " << c.removed);
        ListDataSource<short> list("", 0, false);
        fill(list, 4);
        list.setIsEnabledAtIndex(2, false);
        list.setSelectedIndex(c.selected);
        watch(list);
        list.remove_at(c.removed);
        EXPECT_EQ(list.getSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(log, c.heard);
        if (c.removed < 4) {
            EXPECT_EQ(list.count(), 3u);
            // The disabled flag travels with its item.
            const unsigned long disabledAt = c.removed < 2 ? 1 : (c.removed == 2 ? NoSelection : 2);
            for (unsigned long i = 0; i < 3; ++i)
                EXPECT_EQ(list.getIsEnabledAtIndex(i), i != disabledAt);
        }
    }

    ListDataSource<short> list("", 0, false);
    list.addBack(5, L"a");
    list.addBack(6, L"b");
    list.addBack(5, L"c");
    list.remove(5);
    EXPECT_EQ(texts(list), (Texts{L"b", L"c"}));
    list.remove(99);
    EXPECT_EQ(list.count(), 2u);
}

TEST_F(ListDataSourceTest, ClearAnnouncesSelectionBeforeList) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    list.setIsEnabledAtIndex(0, false);
    list.setSelectedIndex(2);
    watch(list);
    list.clear();
    EXPECT_EQ(log, (Log{"value", "selection", "list"}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.getSelectedIndex(), NoSelection);
    log.clear();
    list.clear();
    EXPECT_EQ(log, (Log{"list"}));
    list.addBack(1, L"new");
    EXPECT_TRUE(list.getIsEnabledAtIndex(0)); // no stale flag survives
}

TEST_F(ListDataSourceTest, RenamingAnnouncesSelectionOnlyForTheSelectedItem) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    list.setSelectedIndex(1);
    watch(list);
    EXPECT_FALSE(list.renameItemByKey(1, L"item1"));
    EXPECT_FALSE(list.renameItemByKey(9, L"nobody"));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(list.renameItemByKey(1, L"renamed"));
    EXPECT_EQ(log, (Log{"list", "selection"}));
    EXPECT_EQ(list.getSelectedIndex(), 1u);
    EXPECT_EQ(list.getSelectedValue(), L"renamed");
    EXPECT_EQ(valueListener.calls, 0);

    log.clear();
    EXPECT_TRUE(list.renameItemByKey(2, L"other"));
    EXPECT_EQ(log, (Log{"list"}));
}

TEST_F(ListDataSourceTest, EnabledFlagsChangeOnlyWhereTheyExist) {
    ListDataSource<short> list("", 0, false);
    fill(list, 2);
    watch(list);
    EXPECT_TRUE(list.setIsEnabledAtIndex(1, false));
    EXPECT_EQ(log, (Log{"list", "items-enabled"}));
    EXPECT_FALSE(list.setIsEnabledAtIndex(1, false));
    EXPECT_FALSE(list.setIsEnabledAtIndex(2, false)); // beyond the flags
    EXPECT_TRUE(list.getIsEnabledAtIndex(2));
    EXPECT_TRUE(list.getIsEnabledAtIndex(NoSelection));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ListDataSourceTest, CopyFromTakesItemsAndIndexSilentlyButNotFlags) {
    ListDataSource<short> source("", 0, false);
    source.addBack(4, L"four");
    source.addBack(5, L"five");
    source.setSelectedIndex(1);

    ListDataSource<short> copy("", 0, false); // no flags at all
    watch(copy);
    copy.copyFrom(source);
    EXPECT_EQ(texts(copy), (Texts{L"four", L"five"}));
    EXPECT_EQ(copy.getSelectedIndex(), 1u);
    EXPECT_EQ(copy.getSelectedKey(), 5);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(copy.getIsEnabledAtIndex(0));
    EXPECT_FALSE(copy.setIsEnabledAtIndex(0, false)); // no flag to set
    copy.copyFrom(copy);
    EXPECT_EQ(copy.count(), 2u);

    // Adding after the flags fell behind keeps every item's reading.
    copy.addBack(6, L"six", false);
    copy.insert(1, 7, L"seven", false);
    EXPECT_EQ(flags(copy), (Flags{true, false, true, false}));
    copy.remove_at(3);
    EXPECT_EQ(flags(copy), (Flags{true, false, true}));
}

// ---- batches and registration ----

TEST_F(ListDataSourceTest, BatchesHoldPropertyChangesButNotValueChanges) {
    ListDataSource<short> list("", 0, false);
    fill(list, 4);
    list.setSelectedIndex(3);
    watch(list);

    list.batchChange(true);
    list.batchChange(true);
    list.remove_at(0);
    list.renameItemByKey(2, L"renamed");
    list.setIsEnabledAtIndex(0, false);
    list.addBack(9, L"added");
    EXPECT_EQ(log, (Log{"value"})); // the selection moved from 3 to 2 at once
    EXPECT_EQ(list.getSelectedIndex(), 2u);
    list.setSelectedIndex(0);
    EXPECT_EQ(log, (Log{"value", "value"}));

    list.batchChange(false); // inner close
    EXPECT_EQ(log.size(), 2u);
    list.notifyPropertyChanged("custom"); // a direct call always fires
    list.batchChange(false);
    EXPECT_EQ(log, (Log{"value", "value", "custom", "list", "selection"}));
    EXPECT_EQ(list.getBatchDepth(), 0);

    log.clear();
    list.batchChange(false); // none open
    EXPECT_EQ(log, (Log{"list", "selection"}));
    EXPECT_EQ(list.getBatchDepth(), 0);
}

TEST_F(ListDataSourceTest, RegistrationTellsTheListenerOnceAndAnnouncesOnRequest) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    RecordingListener listener;
    PropertyLog first, second;
    list.registerForPropertyChangedNotifications(&listener, &first, false);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.getDataSource(), static_cast<IDataSource*>(&list));
    EXPECT_TRUE(first.names.empty());

    list.batchChange(true);
    list.registerForPropertyChangedNotifications(&listener, &second, true);
    EXPECT_EQ(first.names, (Log{"list"})); // every responder, even in a batch
    EXPECT_EQ(second.names, (Log{"list"}));
    list.batchChange(false);

    // A third registration: the listener is listed three times (told once
    // now, then three times per change), the first responder still once.
    listener.calls = 0;
    list.registerForPropertyChangedNotifications(&listener, &first, false);
    first.names.clear();
    list.setSelectedIndex(1);
    EXPECT_EQ(listener.calls, 1 + 3);
    EXPECT_EQ(first.names, (Log{"selection"}));

    list.unregisterForPropertyChangedNotifications(&listener, &first);
    EXPECT_EQ(listener.getDataSource(), nullptr);
    EXPECT_EQ(first.unsubscribed, 1);
    listener.calls = 0;
    first.names.clear();
    list.setSelectedIndex(2);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(first.names.empty());
    EXPECT_EQ(second.names.back(), "selection");

    // Null arguments are skipped rather than followed.
    list.registerForPropertyChangedNotifications(nullptr, nullptr, true);
    list.unregisterForPropertyChangedNotifications(nullptr, nullptr);
}

// ---- listeners that leave or die ----

TEST_F(ListDataSourceTest, ObserversMayLeaveDuringANotification) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    Log heard;
    RecordingListener leaving(&heard, "leaving"), staying(&heard, "staying");
    PropertyLog leavingResponder(&heard), stayingResponder(&heard);
    list.registerForPropertyChangedNotifications(&leaving, &leavingResponder, false);
    list.registerForPropertyChangedNotifications(&staying, &stayingResponder, false);
    leaving.onCall = [&] { list.unregisterForChangeNotifications(&leaving); };
    leavingResponder.onCall = [&](const std::string&) {
        list.unregisterForPropertyChangedNotifications(&staying, &leavingResponder);
    };
    heard.clear();
    list.setSelectedIndex(1);
    EXPECT_EQ(heard, (Log{"leaving", "staying", "selection", "selection"}));
    heard.clear();
    list.setSelectedIndex(2);
    EXPECT_EQ(heard, (Log{"selection"}));
}

TEST_F(ListDataSourceTest, ObserversDestroyedWhileRegisteredLeaveNoDanglingPointer) {
    ListDataSource<short> list("", 0, false);
    fill(list, 3);
    auto listener = std::make_unique<RecordingListener>();
    auto responder = std::make_unique<PropertyLog>();
    list.registerForPropertyChangedNotifications(listener.get(), responder.get(), false);
    list.registerForHasChangedNotifications(listener.get(), false);
    listener.reset();
    responder.reset();
    EXPECT_TRUE(list.PropertyChanged()->responders().empty());
    list.setSelectedIndex(1); // would reach freed objects otherwise
    list.batchChange(false);

    // The other way round: the list goes first.
    RecordingListener survivor;
    PropertyLog survivingResponder;
    {
        ListDataSource<short> shortLived("short-lived-list", 0, false);
        shortLived.registerForPropertyChangedNotifications(&survivor, &survivingResponder, false);
    }
    EXPECT_EQ(survivor.getDataSource(), nullptr);
    EXPECT_EQ(survivingResponder.unsubscribed, 1);
    EXPECT_TRUE(survivingResponder.subscriptions().empty());
    EXPECT_EQ(BindingServices()->findDataSource("short-lived-list", false), nullptr);
}

TEST_F(ListDataSourceTest, PointerKeysAreNeverDeleted) {
    auto owned = std::make_unique<int>(17);
    {
        ListDataSource<IImageListItem*> images("", nullptr, false);
        images.addBack(reinterpret_cast<IImageListItem*>(owned.get()), L"image");
        images.setSelectedIndex(0);
        EXPECT_EQ(images.getSelectedKey(), reinterpret_cast<IImageListItem*>(owned.get()));
        images.clear();
        images.addBack(reinterpret_cast<IImageListItem*>(owned.get()), L"image");
    }
    EXPECT_EQ(*owned, 17); // the sanitizer reports any free of it
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
