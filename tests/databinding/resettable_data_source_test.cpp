// Tests of resettable data sources: the default is the constructor's value
// whatever was restored, reset returns to it exactly and tells listeners only
// on a change, and everything else behaves as a named data source.
#include "binding_fixture.h"

#include "databinding/binding_services.h"
#include "databinding/resettable_data_source.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Testing::RecordingListener;

// Adds one helper to the shared fixture, for the tests that check what the serializer holds after
// a source is finalized or destroyed.
class Resettable : public BindingTest {
protected:
    // Looks the name up in the serializer's store. The result is null for a name that was never
    // stored, as the destruction test shows, so check it before reading a value that may be
    // absent.
    static Platform::XML::Node* stored(const std::string& name) {
        return DataSourceSerializer::Instance(L"")->entry(name, false);
    }
};

TEST_F(Resettable, ResetTellsEveryoneOnlyWhenTheValueChanges) {
    ResettableDataSource<float> amount("growth-amount", 50.0f, false);
    RecordingListener changer, watcher, hasChanged;
    amount.registerForChangeNotifications(&changer, false);
    amount.registerForChangeNotifications(&watcher, false);
    amount.registerForHasChangedNotifications(&hasChanged, false);

    // The source still holds 50, so this reset changes nothing and none of the three listeners is
    // called.
    amount.reset();
    EXPECT_EQ(changer.calls + watcher.calls + hasChanged.calls, 0);

    // Passing changer as the originator keeps it out of this round, while watcher and hasChanged
    // each get their first call.
    amount.setValue(75.0f, &changer);
    EXPECT_EQ(changer.calls, 0);
    IDataSourceResettable& resettable = amount;
    // A reset has no originator, so changer gets its first call here and the other two their
    // second. The next reset finds 50 already in place and adds none.
    resettable.reset();
    EXPECT_EQ(amount.getValue(), 50.0f);
    EXPECT_EQ(changer.calls, 1); // the one that made the change hears too
    EXPECT_EQ(watcher.calls, 2);
    EXPECT_EQ(hasChanged.calls, 2);
    resettable.reset();
    EXPECT_EQ(watcher.calls, 2);
}

TEST_F(Resettable, AStoredValueReplacesTheValueButNotTheDefault) {
    writeFile(prefsPath(), prefsDocument({{"bevel-smooth", "false"}}));
    DataSourceRegistry::instance()->initialize();
    // The registry is initialized before this line, so the stored "false" is in place as soon as
    // the source is constructed. The argument true survives only as the default.
    ResettableDataSource<bool> smooth("bevel-smooth", true, true);
    EXPECT_FALSE(smooth.getValue());
    EXPECT_TRUE(smooth.getDefault());
    RecordingListener listener;
    smooth.registerForChangeNotifications(&listener, false);
    smooth.reset();
    EXPECT_TRUE(smooth.getValue());
    EXPECT_EQ(listener.calls, 1);
    smooth.reset();
    EXPECT_EQ(listener.calls, 1);
    // Finalizing a persistent source writes its current value, which the reset made true. It is
    // written as "1", although the preferences file spelled its value as a word.
    smooth.finalize();
    EXPECT_EQ(stored("bevel-smooth")->value, "1"); // the default is what was stored
}

TEST_F(Resettable, RestoredByTheStartUpPassResetStillGivesTheConstructorValue) {
    writeFile(prefsPath(), prefsDocument({{"grid-type", "Dots"}}));
    ResettableDataSource<std::wstring> grid("grid-type", L"Lines", true);
    // Constructed before the registry is initialized, the source keeps its constructor value. Only
    // the pass on the next line puts the stored "Dots" in.
    EXPECT_EQ(grid.getValue(), L"Lines");
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(grid.getValue(), L"Dots");
    grid.reset();
    EXPECT_EQ(grid.getValue(), L"Lines");
}

TEST_F(Resettable, AssignmentIsThatOfANamedSourceAndKeepsTheDefault) {
    ResettableDataSource<short> thickness("shape-stroke", 4, false);
    RecordingListener listener;
    thickness.registerForChangeNotifications(&listener, false);
    TypedDataSource<short>& typed = thickness;
    typed = static_cast<short>(9); // reaches the resettable source's assignment
    EXPECT_EQ(listener.calls, 1);
    // The value is already 9, so no listener is called. The result is the resettable type itself,
    // not the base, and refers to the same object.
    ResettableDataSource<short>& same = (thickness = static_cast<short>(9));
    EXPECT_EQ(&same, &thickness);
    EXPECT_EQ(listener.calls, 1);

    ResettableDataSource<short> other("", 12, false);
    // The count goes from 1 to 2 here, as 9 becomes 12, and to 3 at the reset, as 12 becomes 4.
    // Had the default been copied too, the reset would leave 12 and tell nobody.
    thickness = other; // the value only
    EXPECT_EQ(thickness.getValue(), 12);
    EXPECT_EQ(thickness.getDefault(), 4);
    EXPECT_EQ(thickness.getName(), "shape-stroke");
    thickness.reset();
    EXPECT_EQ(thickness.getValue(), 4);
    EXPECT_EQ(listener.calls, 3);

    // A named resettable source is found by its name, as any named source.
    EXPECT_EQ(BindingServices()->findDataSource("shape-stroke", false),
              static_cast<IDataSource*>(&thickness));
}

TEST_F(Resettable, AfterFinalizeResetChangesTheValueSilently) {
    ResettableDataSource<unsigned int> spacing("grid-spacing", 20u, false);
    RecordingListener listener;
    spacing.registerForChangeNotifications(&listener, false);
    spacing = 35u;
    // Finalizing lets the listener go and clears the source it recorded. The later reset still
    // writes 20, but the count stays at the one call made for 35.
    spacing.finalize();
    spacing.reset();
    EXPECT_EQ(spacing.getValue(), 20u);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.getDataSource(), nullptr);
}

TEST_F(Resettable, DestructionStoresAPersistentValueOnce) {
    {
        ResettableDataSource<float> opacity("mosaic-opacity", 0.5f, true);
        opacity = 0.75f;
        // The last argument alone makes the difference: this source also changes and is destroyed,
        // yet leaves no entry in the store.
        ResettableDataSource<float> transient("mosaic-transient", 0.5f, false);
        transient = 0.25f;
    }
    // Stops the test on a null entry, since the next line reads through the pointer.
    ASSERT_NE(stored("mosaic-opacity"), nullptr);
    EXPECT_EQ(stored("mosaic-opacity")->value, "0.75");
    EXPECT_EQ(stored("mosaic-transient"), nullptr);
    EXPECT_EQ(BindingServices()->findDataSource("mosaic-opacity", false), nullptr);
}

// Every instance returns exactly to its default after any change.
template <class T> void expectResetsExactly(const T& initial, const T& changed) {
    ResettableDataSource<T> source("", initial, false);
    RecordingListener listener;
    source.registerForChangeNotifications(&listener, false);
    source = changed;
    source.reset();
    EXPECT_EQ(source.getValue(), initial);
    // One call for the change and one for the reset. The two arguments must therefore differ under
    // the type's own equality, or the count falls short.
    EXPECT_EQ(listener.calls, 2);
    std::wstring text;
    source.toString(text);
    // A fresh source with the same initial value supplies the expected text, so the check needs no
    // knowledge of how each type is written.
    ResettableDataSource<T> fresh("", initial, false);
    std::wstring expected;
    fresh.toString(expected);
    EXPECT_EQ(text, expected);
}

TEST(ResettableInstances, EveryValueTypeResetsExactly) {
    expectResetsExactly<bool>(true, false);
    // The type must be named: deduced from these literals it would be int, and the limits of short
    // would not be exercised.
    expectResetsExactly<short>(-32768, 32767);
    expectResetsExactly<unsigned int>(4294967295u, 0u);
    // The two values differ by about 0.000001, so a comparison with a coarser tolerance would see
    // no change and fail the listener count.
    expectResetsExactly<float>(0.1f, 0.100001f);
    expectResetsExactly<std::wstring>(L"Grid \u00e9", L"");
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
