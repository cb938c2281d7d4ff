// Tests of reference data sources: their own value while unlinked, reading,
// writing and relaying a linked source, relinking, and letting go cleanly
// when either side goes away.
#include "binding_fixture.h"

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "databinding/ref_data_source.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Testing::RecordingListener;

class ReferenceSource : public BindingTest {
protected:
    static IDataSource* find(const std::string& name) {
        return BindingServices()->findDataSource(name, false);
    }
};

TEST_F(ReferenceSource, UnlinkedItHoldsAndAnnouncesItsOwnValue) {
    RefDataSource<float> scale("", 1.0f);
    RecordingListener a, b, quiet;
    scale.registerForChangeNotifications(&a, false);
    scale.registerForHasChangedNotifications(&b, false);
    EXPECT_EQ(scale.getValue(), 1.0f);
    EXPECT_FALSE(scale.isLinked());

    scale.setValue(1.0f);
    EXPECT_EQ(a.calls + b.calls, 0);
    scale.setValue(2.0f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    scale = 3.0f;
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(scale.getValue(), 3.0f);

    // A NaN never equals, so each NaN is a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    scale.setValue(nan);
    scale.setValue(nan);
    EXPECT_EQ(a.calls, 4);
    EXPECT_TRUE(std::isnan(scale.getValue()));

    // The typed part's own two-argument form skips the originator.
    scale.setValue(5.0f, &a);
    EXPECT_EQ(a.calls, 4);
    EXPECT_EQ(b.calls, 5);
}

TEST_F(ReferenceSource, LinkingTellsAtOnceAndWritesGoThroughTheLinkedSource) {
    TypedDataSource<float> paper(5.0f);
    RefDataSource<float> scale("paper-scale", 1.0f);
    RecordingListener viewer, paperListener;
    std::vector<float> seen;
    viewer.onCall = [&] { seen.push_back(scale.getValue()); };
    scale.registerForChangeNotifications(&viewer, false);
    paper.registerForChangeNotifications(&paperListener, false);

    scale.link(&paper);
    EXPECT_TRUE(scale.isLinked());
    EXPECT_EQ(scale.linkedSource(), &paper);
    EXPECT_EQ(seen, std::vector<float>{5.0f});
    EXPECT_EQ(scale.getValue(), 5.0f);
    const IDataSource* identity = &scale;
    EXPECT_EQ(viewer.lastSource, identity); // the reference source tells its own

    scale.setValue(7.0f);
    EXPECT_EQ(paper.getValue(), 7.0f);
    EXPECT_EQ(seen, (std::vector<float>{5.0f, 7.0f}));
    EXPECT_EQ(paperListener.calls, 1);

    scale = 7.0f; // equal: nobody hears
    paper = 8.0f; // a change made elsewhere is relayed
    EXPECT_EQ(seen, (std::vector<float>{5.0f, 7.0f, 8.0f}));

    // Direct access reaches the linked value; notify tells the linked side.
    scale.getValueDirect() = 9.0f;
    EXPECT_EQ(paper.getValue(), 9.0f);
    EXPECT_EQ(seen.size(), 3u);
    paper.notify(nullptr);
    EXPECT_EQ(seen.back(), 9.0f);
}

TEST_F(ReferenceSource, TheTwoArgumentSetValueIsNotRedirected) {
    TypedDataSource<float> target(5.0f);
    RefDataSource<float> ref("", 1.0f);
    ref.link(&target);
    RecordingListener listener;
    ref.registerForChangeNotifications(&listener, false);
    ref.TypedDataSource<float>::setValue(3.0f, nullptr);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(ref.getValue(), 5.0f); // still reads the linked source
    EXPECT_EQ(target.getValue(), 5.0f);
    target.removeNotify(); // unlinks
    EXPECT_EQ(ref.getValue(), 3.0f);
}

TEST_F(ReferenceSource, RelinkingLeavesTheEarlierSource) {
    auto a = std::make_unique<TypedDataSource<float>>(1.5f);
    TypedDataSource<float> b(2.5f);
    RefDataSource<float> ref("", 0.0f);
    RecordingListener listener;
    ref.registerForChangeNotifications(&listener, false);
    ref.link(a.get());
    ref.link(&b);
    EXPECT_EQ(listener.calls, 2);
    *a = 3.5f; // no longer followed
    EXPECT_EQ(listener.calls, 2);
    a.reset();
    EXPECT_EQ(ref.linkedSource(), &b);
    EXPECT_EQ(ref.getValue(), 2.5f);
    b = 4.5f;
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(ReferenceSource, LinkingTwiceToOneSourceRelaysOnce) {
    TypedDataSource<float> target(1.0f);
    RefDataSource<float> ref("", 0.0f);
    RecordingListener listener;
    ref.registerForChangeNotifications(&listener, false);
    ref.link(&target);
    ref.link(&target);
    EXPECT_EQ(listener.calls, 1);
    target = 2.0f;
    EXPECT_EQ(listener.calls, 2);
    ref = 3.0f;
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(ReferenceSource, LinkedSourceGoingAwayLeavesTheOwnValueSilently) {
    RefDataSource<float> ref("", 0.25f);
    RecordingListener listener;
    ref.registerForChangeNotifications(&listener, false);
    {
        TypedDataSource<float> shortLived(6.0f);
        ref.link(&shortLived);
        ref = 7.0f; // goes to the linked source, not the own value
        EXPECT_EQ(listener.calls, 2);
    }
    EXPECT_FALSE(ref.isLinked());
    EXPECT_EQ(ref.getValue(), 0.25f);
    EXPECT_EQ(listener.calls, 2); // the teardown told nobody
    ref = 0.5f;                   // the own value again
    EXPECT_EQ(ref.getValue(), 0.5f);
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(ReferenceSource, UnregisteringOrFinalizingTheLinkedSourceUnlinks) {
    RefDataSource<bool> invert("", false);
    TypedDataSource<bool> first(true);
    invert.link(&first);
    EXPECT_TRUE(static_cast<bool>(invert)); // reads the linked value
    first.unregisterForChangeNotifications(&invert);
    EXPECT_FALSE(invert.isLinked());
    EXPECT_FALSE(static_cast<bool>(invert));

    DataSource<bool> named("flow-invert", true, false);
    invert.link(&named);
    EXPECT_TRUE(invert.getValue());
    named.finalize();
    EXPECT_FALSE(invert.isLinked());
    EXPECT_FALSE(invert.getValue());
}

TEST_F(ReferenceSource, ANullLinkUnlinks) {
    TypedDataSource<float> target(4.0f);
    RefDataSource<float> ref("", 1.0f);
    RecordingListener listener;
    ref.registerForChangeNotifications(&listener, false);
    ref.link(&target);
    ref.link(nullptr);
    EXPECT_FALSE(ref.isLinked());
    EXPECT_EQ(ref.getValue(), 1.0f);
    target = 5.0f;
    EXPECT_EQ(listener.calls, 1); // only the link itself
    ref.link(&ref);               // itself: refused, nothing happens
    EXPECT_FALSE(ref.isLinked());
}

TEST_F(ReferenceSource, DestroyedWhileLinkedItLeavesTheLinkedSource) {
    TypedDataSource<float> target(4.0f);
    RecordingListener other;
    target.registerForChangeNotifications(&other, false);
    {
        RefDataSource<float> ref("brush-rotation", 0.0f);
        ref.link(&target);
        RecordingListener listener;
        ref.registerForChangeNotifications(&listener, false);
    }
    EXPECT_EQ(find("brush-rotation"), nullptr);
    target = 5.0f; // reaches the surviving listener only (ASan)
    EXPECT_EQ(other.calls, 1);
}

TEST_F(ReferenceSource, RegisteredByNameAtOnceUnnamedNever) {
    RecordingListener parked;
    float seen = 0.0f;
    parked.onCall = [&] {
        seen = dynamic_cast<const TypedDataSource<float>*>(parked.lastSource)->getValue();
    };
    BindingServices()->wait("paper-contrast", &parked);
    RefDataSource<float> named("paper-contrast", 0.75f);
    EXPECT_EQ(find("paper-contrast"), static_cast<IDataSource*>(&named));
    EXPECT_EQ(parked.calls, 1); // the parked listener was bound and told
    EXPECT_EQ(seen, 0.75f);
    EXPECT_EQ(named.getName(), "paper-contrast");

    RefDataSource<float> unnamed("", 0.5f);
    EXPECT_EQ(unnamed.getName(), "");
    EXPECT_EQ(find(""), nullptr);
}

TEST_F(ReferenceSource, InitializeAndFinalizeReachANamedLinkedSource) {
    writeFile(prefsPath(), prefsDocument({{"paper-brightness", "0.5"}}));
    DataSource<float> brightness("paper-brightness", 1.0f, true);
    RefDataSource<float> ref("ref-paper-brightness", 0.0f);
    ref.initialize(); // unlinked: nothing
    ref.finalize();
    EXPECT_FALSE(brightness.isFinalized());

    ref.link(&brightness);
    ref.initialize();
    EXPECT_EQ(ref.getValue(), 0.5f);
    ref = 0.25f;
    ref.finalize();
    EXPECT_TRUE(brightness.isFinalized());
    EXPECT_FALSE(ref.isLinked());
    EXPECT_EQ(DataSourceSerializer::Instance(L"")->entry("paper-brightness", false)->value, "0.25");
    // The reference source keeps its entry; an unnamed typed link gets no call.
    EXPECT_EQ(find("ref-paper-brightness"), static_cast<IDataSource*>(&ref));
    TypedDataSource<float> plain(1.0f);
    ref.link(&plain);
    ref.initialize();
    ref.finalize();
    EXPECT_TRUE(ref.isLinked());
}

TEST_F(ReferenceSource, AListenerMayLeaveDuringARelay) {
    TypedDataSource<float> target(0.0f);
    RefDataSource<float> ref("", 0.0f);
    ref.link(&target);
    RecordingListener first, second;
    auto third = std::make_unique<RecordingListener>();
    ref.registerForChangeNotifications(&first, false);
    ref.registerForChangeNotifications(&second, false);
    ref.registerForChangeNotifications(third.get(), false);
    first.onCall = [&] {
        ref.unregisterForChangeNotifications(&first);
        third.reset();
    };
    target = 1.0f;
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    target = 2.0f;
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
