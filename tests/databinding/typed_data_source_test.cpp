// Tests of the typed data source and its listeners: when a change is
// announced, to whom and in which order, and how listeners and sources let go
// of one another in either order.
#include "binding_fixture.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::RecordingListener;

TEST(TypedDataSource, ChangeListenersFirstEachListInOrderOriginatorSkipped) {
    std::vector<std::string> log;
    TypedDataSource<int> source(1);
    // All five listeners write to one log, which makes the order across the two lists visible and
    // not just the order within each.
    RecordingListener a(&log, "a"), b(&log, "b"), c(&log, "c"), h1(&log, "h1"), h2(&log, "h2");
    // Registrations alternate between the two lists, so plain registration order would put h1
    // first. The expected log has every change listener ahead of h1 and h2.
    source.registerForHasChangedNotifications(&h1, false);
    source.registerForChangeNotifications(&a, false);
    source.registerForChangeNotifications(&b, false);
    source.registerForHasChangedNotifications(&h2, false);
    source.registerForChangeNotifications(&c, false);
    int seen = 0;
    // Reads the source from inside the callback, which shows whether the new value is already in
    // place at that moment.
    a.onCall = [&] { seen = source.getValue(); };

    // Naming b as the originator leaves it out of this round only; the assignment of 3 further
    // down reaches it again.
    source.setValue(2, &b);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "h1", "h2"}));
    EXPECT_EQ(seen, 2); // the value is stored before anyone hears
    const IDataSource* identity = &source;
    EXPECT_EQ(a.lastSource, identity);

    // An equal value tells nobody, whatever the originator.
    log.clear();
    source.setValue(2, nullptr);
    source = 2;
    EXPECT_TRUE(log.empty());

    // Assignment has no originator.
    source = 3;
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "h1", "h2"}));
}

TEST(TypedDataSource, RegistrationRecordsTheSourceAndMayNotifyAtOnce) {
    TypedDataSource<bool> source(false);
    RecordingListener now, later;
    // The true flag calls the listener during registration, before any value has changed. The
    // source is recorded in the listener either way.
    source.registerForChangeNotifications(&now, true);
    source.registerForHasChangedNotifications(&later, false);
    EXPECT_EQ(now.calls, 1);
    EXPECT_EQ(later.calls, 0);
    const IDataSource* identity = &source;
    EXPECT_EQ(now.getDataSource(), identity);
    EXPECT_EQ(later.getDataSource(), identity);
    EXPECT_FALSE(static_cast<bool>(source));
    source = true;
    EXPECT_TRUE(static_cast<bool>(source));
    source.registerForChangeNotifications(nullptr, true); // ignored
    source.registerForHasChangedNotifications(nullptr, false);
    source = false;
    // One call came from registration, one from the change to true and one from the change back to
    // false.
    EXPECT_EQ(now.calls, 3);
}

TEST(TypedDataSource, ACopiedListenerStartsDetached) {
    // Held by pointer so that the source can be destroyed while both listeners are still alive.
    auto source = std::make_unique<TypedDataSource<int>>(0);
    RecordingListener original;
    source->registerForChangeNotifications(&original, false);
    // The source lists only the original. A copy that kept the record would point at a source
    // which does not know it and could not clear that record.
    RecordingListener copy(original);
    EXPECT_EQ(copy.getDataSource(), nullptr);
    // This is the smart pointer's reset, which destroys the source; its destruction clears the
    // record in the listener that was registered.
    source.reset();
    // Neither listener touches the destroyed source when it goes (ASan).
    EXPECT_EQ(original.getDataSource(), nullptr);
}

TEST(TypedDataSource, DuplicatesAreCalledTwiceAndLeaveTogether) {
    TypedDataSource<int> source(0);
    RecordingListener twice;
    source.registerForChangeNotifications(&twice, false);
    // Registration does not look for duplicates, so the listener now has two entries and a single
    // notify calls it twice.
    source.registerForChangeNotifications(&twice, false);
    source.notify(nullptr);
    EXPECT_EQ(twice.calls, 2);
    // One call removes both entries and clears the record, so unregistering need not be matched to
    // the number of registrations.
    source.unregisterForChangeNotifications(&twice);
    EXPECT_EQ(twice.getDataSource(), nullptr);
    source = 5;
    EXPECT_EQ(twice.calls, 2);
}

TEST(TypedDataSource, UnregisteringKeepsARecordOfAnotherSource) {
    TypedDataSource<int> first(0), second(0);
    RecordingListener listener;
    first.registerForHasChangedNotifications(&listener, false);
    // A listener records one source, the latest, but first still lists it. Being recorded and
    // being listed are separate facts from here on.
    second.registerForChangeNotifications(&listener, false); // re-attached here
    // Removes the entry from the has-changed list as well, although the method is named for the
    // other one. The record is cleared only if it names the source being left; here it names
    // second, so it stays.
    first.unregisterForChangeNotifications(&listener);
    const IDataSource* secondIdentity = &second;
    EXPECT_EQ(listener.getDataSource(), secondIdentity);
    first = 1;
    EXPECT_EQ(listener.calls, 0); // gone from both of first's lists
    second = 1;
    EXPECT_EQ(listener.calls, 1);
    first.unregisterForChangeNotifications(nullptr); // accepted
}

TEST(TypedDataSource, ListenersLeavingDuringANotification) {
    TypedDataSource<int> source(0);
    std::vector<std::string> log;
    RecordingListener first(&log, "first"), second(&log, "second"), third(&log, "third");
    RecordingListener added(&log, "added");
    source.registerForChangeNotifications(&first, false);
    source.registerForChangeNotifications(&second, false);
    source.registerForChangeNotifications(&third, false);
    // In the first round, first removes itself and second, so the walk goes on to third without
    // calling second or skipping anyone. The listener added meanwhile waits for the next change,
    // where the log is third, then added.
    first.onCall = [&] {
        source.unregisterForChangeNotifications(&first);  // itself
        source.unregisterForChangeNotifications(&second); // a later one
        source.registerForChangeNotifications(&added, false);
    };
    source = 1;
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    source = 2;
    EXPECT_EQ(log, (std::vector<std::string>{"third", "added"}));
}

TEST(TypedDataSource, ListenerDestroyedByAnEarlierListenerIsNotCalled) {
    TypedDataSource<int> source(0);
    auto doomed = std::make_unique<RecordingListener>();
    RecordingListener killer;
    source.registerForChangeNotifications(&killer, false);
    source.registerForChangeNotifications(doomed.get(), false);
    // Destroys a listener that is still due in the walk now running. Its destructor has to take it
    // out of the source's list, or the walk would reach freed memory.
    killer.onCall = [&] { doomed.reset(); };
    source = 1; // ASan reports if the destroyed listener were called
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(doomed, nullptr);
}

TEST(TypedDataSource, HasChangedListenersAddedDuringTheWalkAreCalled) {
    TypedDataSource<int> source(0);
    RecordingListener adder, added;
    source.registerForHasChangedNotifications(&adder, false);
    adder.onCall = [&] {
        // The guard keeps later calls from adding the listener again. It relies on the call being
        // counted before onCall runs. Unlike the change list, this list is walked to its current
        // end, so the newcomer hears the same change.
        if (adder.calls == 1) source.registerForHasChangedNotifications(&added, false);
    };
    source = 1;
    EXPECT_EQ(added.calls, 1);
}

TEST(TypedDataSource, DirectChangesAreSilentUntilNotify) {
    TypedDataSource<std::vector<WString>> source({L"a"});
    RecordingListener listener;
    source.registerForChangeNotifications(&listener, false);
    // The reference leads to the stored vector itself, so the edit skips the equality check and
    // the notification that setValue would bring.
    source.getValueDirect().push_back(L"b");
    EXPECT_EQ(listener.calls, 0);
    // Needed after a direct edit: notify compares nothing and simply calls the listeners.
    source.notify(nullptr);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(source.getValue().size(), 2u);
}

TEST(TypedDataSource, CopyingASourceTakesTheValueOnly) {
    TypedDataSource<int> from(7), to(0);
    RecordingListener fromListener, toListener;
    from.registerForChangeNotifications(&fromListener, false);
    to.registerForChangeNotifications(&toListener, false);
    // Copying from another source goes through the usual change check, so to's own listener hears
    // that 0 became 7.
    to = from;
    EXPECT_EQ(to.getValue(), 7);
    EXPECT_EQ(toListener.calls, 1);
    to = from; // equal now: nobody hears
    const auto& same = to;
    to = same; // self-assignment
    EXPECT_EQ(toListener.calls, 1);
    // Only from's listener is called. The value was copied, so to is not linked to later changes
    // of its origin.
    from = 8;
    EXPECT_EQ(toListener.calls, 1); // no listener was copied
    EXPECT_EQ(fromListener.calls, 1);
}

TEST(TypedDataSource, FloatingPointEquality) {
    TypedDataSource<float> source(0.0f);
    RecordingListener listener;
    source.registerForChangeNotifications(&listener, false);
    source = -0.0f; // equal to +0: no change, the stored zero keeps its sign
    EXPECT_EQ(listener.calls, 0);
    // The sign bit is inspected because +0 and -0 compare equal, so an ordinary comparison could
    // not tell which one is stored.
    EXPECT_FALSE(std::signbit(source.getValue()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source = nan;
    // Storing the same NaN again counts as a change, so a source fed NaN repeatedly notifies on
    // every assignment.
    source = nan; // NaN equals nothing, not even a stored NaN
    EXPECT_EQ(listener.calls, 2);

    TypedDataSource<GoodPoint> point(GoodPoint{1.0, 2.0});
    RecordingListener pointListener;
    point.registerForChangeNotifications(&pointListener, false);
    point = GoodPoint{1.0, 2.0};
    EXPECT_EQ(pointListener.calls, 0);
    // One NaN coordinate makes the whole point unequal even though the other matches, so both of
    // these assignments are announced.
    point = GoodPoint{1.0, std::nan("")};
    point = GoodPoint{1.0, std::nan("")};
    EXPECT_EQ(pointListener.calls, 2);
}

TEST(TypedDataSource, PointersAndRectanglesCompareByValueHeld) {
    int object = 1;
    TypedDataSource<int*> pointer(&object);
    TypedDataSource<Platform::Rect> rect(Platform::Rect{1, 2, 3, 4});
    RecordingListener pointerListener, rectListener;
    pointer.registerForChangeNotifications(&pointerListener, false);
    rect.registerForChangeNotifications(&rectListener, false);
    // The pointee changes while the stored address does not, so the assignment below finds an
    // equal value and stays silent.
    object = 2;
    pointer = &object; // same pointer: the pointee is not compared
    rect = Platform::Rect{1, 2, 3, 4};
    EXPECT_EQ(pointerListener.calls, 0);
    EXPECT_EQ(rectListener.calls, 0);
    // A single differing member is enough to make the rectangles unequal.
    rect = Platform::Rect{1, 2, 3, 5};
    EXPECT_EQ(rectListener.calls, 1);
}

TEST(TypedDataSource, RemoveNotifyLetsEveryListenerGo) {
    TypedDataSource<int> source(0);
    RecordingListener change, hasChanged;
    source.registerForChangeNotifications(&change, false);
    source.registerForHasChangedNotifications(&hasChanged, false);
    // Empties both lists and clears each listener's record, but leaves the source usable, as the
    // later registration shows.
    source.removeNotify();
    EXPECT_EQ(change.getDataSource(), nullptr);
    EXPECT_EQ(hasChanged.getDataSource(), nullptr);
    source = 1;
    EXPECT_EQ(change.calls + hasChanged.calls, 0);
    source.registerForChangeNotifications(&change, false); // takes new listeners
    source = 2;
    EXPECT_EQ(change.calls, 1);
}

TEST(TypedDataSource, SourceAndListenerMayBeDestroyedInEitherOrder) {
    // Declared outside the block, so the source goes first. Its destructor must clear the
    // listener's record, or the listener would keep a dangling pointer.
    RecordingListener outlives;
    {
        TypedDataSource<int> source(0);
        source.registerForChangeNotifications(&outlives, false);
    }
    EXPECT_EQ(outlives.getDataSource(), nullptr);
    EXPECT_EQ(outlives.calls, 0);

    TypedDataSource<int> source(0);
    RecordingListener stays;
    {
        // The reverse order: this listener goes first while listed twice, once in each list. Its
        // destructor must remove both entries and leave the other listener in place.
        RecordingListener leaves;
        source.registerForChangeNotifications(&leaves, false);
        source.registerForHasChangedNotifications(&leaves, false);
        source.registerForChangeNotifications(&stays, false);
    }
    source = 1; // ASan reports if the destroyed listener were still listed
    EXPECT_EQ(stays.calls, 1);
}

// A listener registered with two sources records only the last; destroying it
// must still take it out of both.
TEST(TypedDataSource, ListenerOnTwoSourcesLeavesBothWhenDestroyed) {
    TypedDataSource<int> first(0), second(0);
    RecordingListener witness;
    first.registerForChangeNotifications(&witness, false);
    {
        RecordingListener both;
        // After the next registration the record names only second, so clearing through the record
        // alone would leave a dangling entry in this list.
        first.registerForChangeNotifications(&both, false);
        second.registerForHasChangedNotifications(&both, false);
    }
    // Walks the list that held both; the witness still gets its one call, so only the destroyed
    // listener was removed.
    first = 1;
    second = 1;
    EXPECT_EQ(witness.calls, 1);
}

TEST(TypedDataSource, EnumDataSourcesHandsOverTheRecordedSource) {
    struct Collection : IDataSourceCollection {
        void addDataSource(IDataSource* source) override { sources.push_back(source); }
        std::vector<IDataSource*> sources;
    } collection;
    TypedDataSource<int> source(0);
    RecordingListener listener;
    // A null collection is accepted, even on a listener that has no source yet.
    listener.enumDataSources(nullptr);
    source.registerForChangeNotifications(&listener, false);
    listener.enumDataSources(&collection);
    // Must stop the test when nothing was handed over, because the checks after it index the first
    // element.
    ASSERT_EQ(collection.sources.size(), 1u);
    EXPECT_EQ(collection.sources[0], static_cast<IDataSource*>(&source));
    // The identity is shared: the typed source is found again from it.
    EXPECT_EQ(dynamic_cast<TypedDataSource<int>*>(collection.sources[0]), &source);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
