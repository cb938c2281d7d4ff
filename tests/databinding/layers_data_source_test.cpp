// Tests of the layers data source and its items over a small in-memory layer
// tree: the answers the panel reads, the requests it fires, the listener and
// filter rules, the persistent thumbnail size, and that nothing keeps a
// pointer to an item, layer or source that went away.
#include "binding_fixture.h"
#include "layers_test_model.h"

#include "databinding/binding_services.h"
#include "platform/strings/string_table.h"

#include <fstream>

namespace Zantiq::Orvella::DataBinding::Testing {
namespace {

using namespace Layers;

// Records every request fired on the nine events, with the argument values
// read while the event is fired.
class RequestRecorder : public EventResponder {
public:
    explicit RequestRecorder(LayersDataSource& source) : mSource(source) {
        for (Event* event : events())
            event->registerForEvent(this);
    }
    ~RequestRecorder() override {
        for (Event* event : events())
            event->unregisterForEvent(this, false);
    }

    struct Request {
        int event = -1; // position among the nine events
        bool nullArguments = false;
        LayerListItem* item = nullptr;
        std::wstring name;
        bool flag = false;
        bool select = false;
        bool extend = false;
        int modification = 0;
        unsigned long count = 0;
        LayerListItem* firstSource = nullptr;
        GroupItem* destination = nullptr;
        unsigned long index = 0;
    };

    void onEvent(const IEvent* event, const IEventSender* sender,
                 const IEventArguments* arguments) override {
        EXPECT_EQ(sender, nullptr);
        Request request;
        const std::vector<Event*> all = events();
        request.event = int(std::find(all.begin(), all.end(), event) - all.begin());
        request.nullArguments = arguments == nullptr;
        if (auto* args = dynamic_cast<const LayerEventArgs*>(arguments))
            request.item = args->Item();
        if (auto* args = dynamic_cast<const StringLayerEventArgs*>(arguments))
            request.name = args->Argument();
        if (auto* args = dynamic_cast<const BoolLayerEventArgs*>(arguments))
            request.flag = args->Argument();
        if (auto* args = dynamic_cast<const SelectionEventArgs*>(arguments)) {
            request.select = args->SelectItem();
            request.extend = args->ExtendExistingSelection();
        }
        if (auto* args = dynamic_cast<const ModifySelectionEventArgs*>(arguments))
            request.modification = args->ModificationType();
        if (auto* args = dynamic_cast<const MoveLayerEventArgs*>(arguments)) {
            request.count = args->SourceItemsCount();
            request.firstSource = args->SourceItems() ? args->SourceItems()[0] : nullptr;
            request.destination = args->Destination();
            request.index = args->InsertionIndex();
        }
        requests.push_back(request);
    }

    std::vector<Request> requests;

private:
    std::vector<Event*> events() const {
        return {&mSource.mNameChangeRequested,        &mSource.mVisibilityChangeRequested,
                &mSource.mLockChangeRequested,        &mSource.mSelectedChangeRequested,
                &mSource.mExpandedChangeRequested,    &mSource.mMoveChangeRequested,
                &mSource.mAttributesDialogRequested,  &mSource.mLayerSelectAllContentRequested,
                &mSource.mLayerSelectContentRequested};
    }
    LayersDataSource& mSource;
};

enum EventIndex {
    kName,
    kVisibility,
    kLock,
    kSelected,
    kExpanded,
    kMove,
    kAttributes,
    kAll,
    kContent
};

// A listener that records the change description it reads at each call.
class PanelListener : public IDataListener {
public:
    void onSourceChanged(const IDataSource* source) override {
        auto* layers = dynamic_cast<const LayersDataSource*>(source);
        ASSERT_NE(layers, nullptr);
        seen.push_back(layers->GetLastOperationResult());
        if (onCall) onCall();
    }
    std::vector<OperationChangeDescription> seen;
    std::function<void()> onCall;
};

class LayersDataSourceTest : public BindingTest {
protected:
    MemoryLayers layers;
};

// ---- Items -------------------------------------------------------------

TEST_F(LayersDataSourceTest, IndentationAndDescriptionFollowTheDepth) {
    struct Case {
        int16_t depth;
        bool group;
        bool selected;
        bool open;
        int level;
        std::wstring description;
    } cases[] = {
        {0, false, false, false, 0, L" A open(N) selected(N) "},
        {1, false, false, false, 0, L" A open(N) selected(N) "},
        {2, false, true, false, 1, L"+ A open(N) selected(Y) "},
        {3, false, false, true, 2, L"++ A open(Y) selected(N) "},
        {1, true, false, true, 1, L" A open(Y) selected(N) "},
        {0, true, false, false, 0, L" A open(N) selected(N) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " group " << c.group);
        Picture::cruiser* layer = c.group ? layers.addGroup("A") : layers.addLayer("A");
        layer->depth = c.depth;
        layer->selected = c.selected;
        layer->open = c.open;
        std::unique_ptr<LayerListItem> item;
        if (c.group)
            item = std::make_unique<GroupItem>(static_cast<Picture::cruiser_group*>(layer));
        else
            item = std::make_unique<LayerItem>(layer);
        EXPECT_EQ(item->GetItemIndentationLevel(), c.level);
        EXPECT_EQ(item->Description(), c.description);
    }
}

TEST_F(LayersDataSourceTest, ItemAnswersReadTheLayer) {
    Picture::cruiser_group* group = layers.addGroup("Group \xC3\xA9");
    Picture::cruiser* layer = layers.addLayer("Ink", group);
    GroupItem groupItem(group);
    LayerItem item(layer);

    EXPECT_EQ(groupItem.GetName(), L"Group \u00E9");
    EXPECT_EQ(static_cast<Picture::cruiser_group*>(groupItem), group);
    EXPECT_EQ(static_cast<Picture::cruiser*>(groupItem), static_cast<Picture::cruiser*>(group));
    EXPECT_EQ(static_cast<Picture::cruiser*>(item), layer);
    EXPECT_TRUE(item.IsVisible());
    layer->hidden = true;
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.IsLocked());
    layer->locked = true;
    EXPECT_TRUE(item.IsLocked());
    EXPECT_FALSE(item.IsSelected());
    layer->secondMark = true;
    EXPECT_TRUE(item.IsSelected());

    EXPECT_FALSE(groupItem.IsExpanded());
    group->open = true;
    EXPECT_TRUE(groupItem.IsExpanded());
    layer->open = true;
    EXPECT_FALSE(item.IsExpanded()); // only groups open

    EXPECT_EQ(item.GetLayerType(), 1);
    EXPECT_EQ(groupItem.GetLayerType(), 2);
    EXPECT_EQ(item.GetThumbnail(false), &layers.preview);
    EXPECT_EQ(item.GetThumbnail(true), nullptr);

    // Mask state: only layer items ask.
    layer->hasMask = true;
    layers.focusedMask = layer;
    layers.floating = layer;
    EXPECT_TRUE(item.IsLayerMaskApplied());
    EXPECT_TRUE(item.LayerMaskHasFocus());
    EXPECT_FALSE(item.IsLayerMaskDisabled());
    EXPECT_TRUE(item.IsFloatingPicture());
    EXPECT_EQ(item.GetThumbnail(true), &layers.maskPreview);
    group->hasMask = true;
    layers.focusedMask = group;
    layers.floating = group;
    EXPECT_FALSE(groupItem.IsLayerMaskApplied());
    EXPECT_FALSE(groupItem.LayerMaskHasFocus());
    EXPECT_FALSE(groupItem.IsLayerMaskDisabled());
    EXPECT_FALSE(groupItem.IsFloatingPicture());

    item.SetFocusedItem(true);
    groupItem.SetFocusedItem(false);
    EXPECT_EQ(layers.focusCalls, (std::vector<bool>{true, false}));
}

TEST_F(LayersDataSourceTest, ItemWithoutLayerGivesEmptyAnswers) {
    LayerItem item;
    GroupItem group;
    for (LayerListItem* each :
         {static_cast<LayerListItem*>(&item), static_cast<LayerListItem*>(&group)}) {
        EXPECT_EQ(each->GetName(), L"");
        EXPECT_EQ(each->Description(), L"");
        EXPECT_FALSE(each->IsVisible());
        EXPECT_FALSE(each->IsLocked());
        EXPECT_FALSE(each->IsSelected());
        EXPECT_FALSE(each->IsExpanded());
        EXPECT_EQ(each->GetItemIndentationLevel(), 0);
        EXPECT_EQ(each->GetLayerType(), -1); // the services receive null
        EXPECT_EQ(each->GetThumbnail(false), nullptr);
        EXPECT_EQ(each->GetDataSource(), nullptr);
        EXPECT_EQ(each->GetParent(), nullptr);
    }
    EXPECT_TRUE(item.IsLayerMaskDisabled());
    // Requests without a data source do nothing (and do not crash).
    item.SetName(L"x");
    item.SetVisibility(false);
    group.SetExpanded(true);
}

TEST_F(LayersDataSourceTest, CanvasPictureIsNamedByTheStringTable) {
    const std::string table = mFolder + "/strings.xml";
    std::ofstream(table) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><strings>"
                            "<category key=\"Str#\"><string key=\"400_123\" value=\"Canvas\" />"
                            "</category></strings>";
    ASSERT_TRUE(BindingServices()->stringTable()->load(TKvoStringUTF8(table), false, false));

    Picture::cruiser* canvas = layers.addLayer("stored name");
    canvas->wholePicture = true;
    LayerItem item(canvas);
    EXPECT_EQ(item.GetName(), L"Canvas");
    EXPECT_EQ(item.Description(), L" Canvas open(N) selected(N) ");
    canvas->wholePicture = false;
    EXPECT_EQ(item.GetName(), L"stored name");
}

// ---- Requests ----------------------------------------------------------

TEST_F(LayersDataSourceTest, EveryRequestFiresItsEventWithItsArguments) {
    LayersDataSource source(false);
    RequestRecorder recorder(source);
    Picture::cruiser_group* group = layers.addGroup("G");
    LayerItem item(layers.addLayer("L", group));
    GroupItem groupItem(group);
    item.SetDataSource(&source);
    groupItem.SetDataSource(&source);

    item.SetVisibility(false);
    item.SetLocked(true);
    item.SetSelected(true);
    item.ExtendIntoExistingSelection();
    item.RemoveFromExistingSelection();
    item.SetExpanded(true); // a layer item has nothing to open
    groupItem.SetExpanded(true);
    item.ShowAttributesDialog();
    source.SelectAllLayerContent();
    item.LayerContentSelect();
    item.LayerContentAddSelect();
    item.LayerContentSubtractSelect();
    item.LayerContentIntersectSelect();
    source.SetVisibility(nullptr, true); // null items pass on

    struct Expected {
        int event;
        LayerListItem* item;
        bool flag, select, extend;
        int modification;
        bool nullArguments;
    };
    const Expected expected[] = {
        {kVisibility, &item, false, false, false, 0, false},
        {kLock, &item, true, false, false, 0, false},
        {kSelected, &item, false, true, false, 0, false},
        {kSelected, &item, false, true, true, 0, false},
        {kSelected, &item, false, false, true, 0, false},
        {kExpanded, &groupItem, true, false, false, 0, false},
        {kAttributes, &item, false, false, false, 0, false},
        {kAll, nullptr, false, false, false, 0, true},
        {kContent, &item, false, false, false, 1, false},
        {kContent, &item, false, false, false, 2, false},
        {kContent, &item, false, false, false, 3, false},
        {kContent, &item, false, false, false, 4, false},
        {kVisibility, nullptr, true, false, false, 0, false},
    };
    ASSERT_EQ(recorder.requests.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& got = recorder.requests[i];
        EXPECT_EQ(got.event, expected[i].event);
        EXPECT_EQ(got.item, expected[i].item);
        EXPECT_EQ(got.flag, expected[i].flag);
        EXPECT_EQ(got.select, expected[i].select);
        EXPECT_EQ(got.extend, expected[i].extend);
        EXPECT_EQ(got.modification, expected[i].modification);
        EXPECT_EQ(got.nullArguments, expected[i].nullArguments);
    }
}

TEST_F(LayersDataSourceTest, SetNameFiresOnlyForAnotherName) {
    LayersDataSource source(false);
    RequestRecorder recorder(source);
    LayerItem item(layers.addLayer("Sky"));
    item.SetDataSource(&source);

    item.SetName(L"Sky");
    source.SetName(nullptr, L"Other");
    EXPECT_TRUE(recorder.requests.empty());
    item.SetName(L"sky");
    item.SetName(L"Sky2");
    ASSERT_EQ(recorder.requests.size(), 2u);
    EXPECT_EQ(recorder.requests[0].event, kName);
    EXPECT_EQ(recorder.requests[0].name, L"sky");
    EXPECT_EQ(recorder.requests[1].name, L"Sky2");
}

TEST_F(LayersDataSourceTest, MoveItemsPassesOnlyTheFirstItem) {
    LayersDataSource source(false);
    RequestRecorder recorder(source);
    Picture::cruiser_group* group = layers.addGroup("G");
    LayerItem a(layers.addLayer("A")), b(layers.addLayer("B")), c(layers.addLayer("C"));
    GroupItem destination(group);
    ILayerListItem* items[] = {&a, &b, &c};
    source.MoveItems(items, &destination, 2);
    ILayerListItem* none[] = {nullptr};
    source.MoveItems(none, nullptr, 0);
    source.MoveItems(nullptr, nullptr, 5);

    ASSERT_EQ(recorder.requests.size(), 3u);
    EXPECT_EQ(recorder.requests[0].event, kMove);
    EXPECT_EQ(recorder.requests[0].count, 1u);
    EXPECT_EQ(recorder.requests[0].firstSource, &a);
    EXPECT_EQ(recorder.requests[0].destination, &destination);
    EXPECT_EQ(recorder.requests[0].index, 2u);
    // The array is always made: a null first element still counts one.
    EXPECT_EQ(recorder.requests[1].count, 1u);
    EXPECT_EQ(recorder.requests[1].firstSource, nullptr);
    EXPECT_EQ(recorder.requests[2].count, 1u);
    EXPECT_EQ(recorder.requests[2].index, 5u);

    const MoveLayerEventArgs empty(nullptr, nullptr, 0);
    EXPECT_EQ(empty.SourceItemsCount(), 0u);
}

// ---- Listeners ---------------------------------------------------------

TEST_F(LayersDataSourceTest, NotifyTellsChangeThenHasChangedListenersButNotTheOriginator) {
    LayersDataSource source(false);
    std::vector<std::string> log;
    RecordingListener first(&log, "change1"), second(&log, "change2"), late(&log, "has");
    source.registerForHasChangedNotifications(&late, false);
    source.registerForChangeNotifications(&first, false);
    source.registerForChangeNotifications(&second, true);
    EXPECT_EQ(log, (std::vector<std::string>{"change2"}));
    EXPECT_EQ(first.getDataSource(), static_cast<IDataSource*>(&source));
    source.registerForChangeNotifications(nullptr, true);

    log.clear();
    source.notify(&second);
    EXPECT_EQ(log, (std::vector<std::string>{"change1", "has"}));

    // A listener added during the walk is told in the same walk.
    RecordingListener added(&log, "added");
    bool addedOnce = false;
    first.onCall = [&] {
        if (addedOnce) return;
        addedOnce = true;
        source.registerForChangeNotifications(&added, false);
    };
    log.clear();
    source.notify(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"change1", "change2", "added", "has"}));
}

TEST_F(LayersDataSourceTest, UnregisterTakesOneOccurrenceFromOneList) {
    LayersDataSource source(false);
    RecordingListener both;
    source.registerForChangeNotifications(&both, false);
    source.registerForHasChangedNotifications(&both, false);
    source.unregisterForChangeNotifications(&both);
    EXPECT_EQ(both.getDataSource(), nullptr);
    source.notify(nullptr);
    EXPECT_EQ(both.calls, 1); // still in the has-changed list
    source.unregisterForChangeNotifications(&both);
    source.notify(nullptr);
    EXPECT_EQ(both.calls, 1);

    // The record is cleared even when it names another source.
    LayersDataSource other(false);
    RecordingListener elsewhere;
    source.registerForChangeNotifications(&elsewhere, false);
    other.registerForChangeNotifications(&elsewhere, false);
    source.unregisterForChangeNotifications(&elsewhere);
    EXPECT_EQ(elsewhere.getDataSource(), nullptr);
    other.notify(nullptr);
    EXPECT_EQ(elsewhere.calls, 1);
}

TEST_F(LayersDataSourceTest, DestroyedListenerLeavesBothLists) {
    LayersDataSource source(false);
    RecordingListener stays;
    {
        RecordingListener gone;
        source.registerForChangeNotifications(&gone, false);
        source.registerForHasChangedNotifications(&gone, false);
        source.registerForHasChangedNotifications(&gone, false);
        source.registerForChangeNotifications(&stays, false);
    }
    source.notify(nullptr); // no stale listener is called
    EXPECT_EQ(stays.calls, 1);
}

TEST_F(LayersDataSourceTest, DisposeObserversDetachesWithoutTelling) {
    RecordingListener change, hasChanged;
    {
        LayersDataSource source(false);
        source.registerForChangeNotifications(&change, false);
        source.registerForHasChangedNotifications(&hasChanged, false);
        source.Dispose();
        EXPECT_EQ(change.getDataSource(), nullptr);
        EXPECT_EQ(hasChanged.getDataSource(), nullptr);
        source.notify(nullptr);
        source.registerForChangeNotifications(&change, false);
    } // destruction detaches the same way
    EXPECT_EQ(change.calls, 0);
    EXPECT_EQ(hasChanged.calls, 0);
    EXPECT_EQ(change.getDataSource(), nullptr);
}

// ---- Operations and filters -------------------------------------------

TEST_F(LayersDataSourceTest, PerformOperationNotifiesOnlyWhenDoneAllowedAndLetThrough) {
    LayersDataSource source(false);
    PanelListener panel;
    source.registerForChangeNotifications(&panel, false);
    LayerItem item(layers.addLayer("A"));

    struct Case {
        OperationResult result;
        ChangeDescription change;
        bool allow;
        bool disallowOnTop;
        bool told;
    } cases[] = {
        {kOperationDone, kChangeSelected, true, false, true},
        {kOperationNothingDone, kChangeSelected, true, false, false},
        {kOperationDone, kChangeSelected, false, false, false},
        {kOperationDone, kChangeSelected, true, true, false},
        {kOperationDone, kChangeSelectionExtended, true, true, true},
    };
    for (const Case& c : cases) {
        panel.seen.clear();
        source.InvalidateSelection();
        if (c.disallowOnTop) {
            source.PushFilter();
            source.Filter().Disallow(kChangeSelected);
        }
        TestOperation operation{[&](LayersDataSource* self) {
                                    EXPECT_EQ(self, &source);
                                    return OperationChangeDescription(c.result, c.change, &item);
                                },
                                c.allow};
        const OperationChangeDescription result = source.PerformOperation(operation);
        EXPECT_EQ(result.GetResult(), c.result);
        EXPECT_EQ(source.GetLastOperationResult().GetChangeDescription(), c.change);
        EXPECT_EQ(source.GetLastOperationResult().GetArgumentScalar(),
                  static_cast<ILayerListItem*>(&item));
        EXPECT_EQ(panel.seen.size(), c.told ? 1u : 0u);
        EXPECT_TRUE(source.GetSelectionIsValid());
        if (c.disallowOnTop) {
            source.PopFilter();
            // After popping, the same operation is announced again.
            panel.seen.clear();
            source.PerformOperation(operation);
            EXPECT_EQ(panel.seen.size(), 1u);
        }
    }
}

TEST_F(LayersDataSourceTest, FilterStackIsNeverEmpty) {
    LayersDataSource source(false);
    source.Filter().DisallowAll();
    source.PushFilter();
    EXPECT_TRUE(source.Filter().AllDisallowed()); // a copy of the current one
    source.Filter().Allow(kChangeAll);
    source.PopFilter();
    EXPECT_TRUE(source.Filter().AllDisallowed());
    source.PopFilter(); // the last one: replaced by allow-all
    EXPECT_TRUE(source.Filter().AllAllowed());
    source.PopFilter();
    source.PopFilter();
    EXPECT_TRUE(source.Filter().AllAllowed());
}

// ---- The round trip through the layer operations -----------------------

TEST_F(LayersDataSourceTest, RequestsReachTheTreeAndChangesAreAnnounced) {
    LayersDataSource source(true);
    TestLayerOperations operations(source, layers);
    Picture::cruiser_group* group = layers.addGroup("Group");
    Picture::cruiser* sky = layers.addLayer("Sky");
    Picture::cruiser* ink = layers.addLayer("Ink", group);
    Picture::cruiser* paper = layers.addLayer("Paper");
    EXPECT_EQ(layers.order(), (std::vector<std::string>{"Group", "Ink", "Sky", "Paper"}));
    LayerListItem* groupItem = operations.wrapper(group);
    LayerListItem* skyItem = operations.wrapper(sky);
    LayerListItem* inkItem = operations.wrapper(ink);
    LayerListItem* paperItem = operations.wrapper(paper);
    EXPECT_EQ(inkItem->GetParent(), dynamic_cast<IGroupItem*>(groupItem));
    EXPECT_EQ(inkItem->GetItemIndentationLevel(), 1);
    EXPECT_EQ(groupItem->GetItemIndentationLevel(), 1);

    PanelListener panel;
    source.registerForChangeNotifications(&panel, false);
    // The panel reads the tree as it stands when told.
    std::vector<bool> visibleWhenTold;
    panel.onCall = [&] { visibleWhenTold.push_back(skyItem->IsVisible()); };

    skyItem->SetVisibility(false);
    skyItem->SetVisibility(false); // already hidden: nothing done, nobody told
    ASSERT_EQ(panel.seen.size(), 1u);
    EXPECT_EQ(panel.seen[0].GetChangeDescription(), kChangeVisibility);
    EXPECT_EQ(panel.seen[0].GetArgumentBool().item, static_cast<ILayerListItem*>(skyItem));
    EXPECT_FALSE(panel.seen[0].GetArgumentBool().flag);
    EXPECT_EQ(visibleWhenTold, (std::vector<bool>{false}));
    EXPECT_TRUE(sky->hidden);
    panel.onCall = nullptr;

    inkItem->SetName(L"Ink \u00FC");
    EXPECT_EQ(ink->name, "Ink \xC3\xBC");
    EXPECT_EQ(inkItem->GetName(), L"Ink \u00FC");
    EXPECT_EQ(panel.seen.back().GetChangeDescription(), kChangeAttributes);

    groupItem->SetExpanded(true);
    EXPECT_TRUE(groupItem->IsExpanded());
    EXPECT_EQ(panel.seen.back().GetChangeDescription(), kChangeExpanded);

    // A plain selection clears the others quietly, then announces one change.
    skyItem->SetSelected(true);
    paperItem->ExtendIntoExistingSelection();
    panel.seen.clear();
    inkItem->SetSelected(true);
    ASSERT_EQ(panel.seen.size(), 1u);
    EXPECT_EQ(panel.seen[0].GetChangeDescription(), kChangeSelected);
    EXPECT_EQ(panel.seen[0].GetArgumentScalar(), static_cast<ILayerListItem*>(inkItem));
    EXPECT_FALSE(skyItem->IsSelected());
    EXPECT_FALSE(paperItem->IsSelected());
    EXPECT_TRUE(inkItem->IsSelected());
    EXPECT_TRUE(source.Filter().AllAllowed());

    // Moving the top-level layer into the group, at its front.
    ILayerListItem* moving[] = {paperItem, skyItem};
    source.MoveItems(moving, dynamic_cast<IGroupItem*>(groupItem), 0);
    EXPECT_EQ(layers.order(), (std::vector<std::string>{"Group", "Paper", "Ink \xC3\xBC", "Sky"}));
    EXPECT_EQ(paperItem->GetParent(), dynamic_cast<IGroupItem*>(groupItem));
    EXPECT_EQ(paperItem->GetItemIndentationLevel(), 1);
    EXPECT_EQ(panel.seen.back().GetChangeDescription(), kChangeMoved);
    EXPECT_EQ(panel.seen.back().GetArgumentMoved().item, static_cast<ILayerListItem*>(paperItem));
    EXPECT_EQ(panel.seen.back().GetArgumentMoved().index, 0u);

    EXPECT_EQ(operations.log,
              (std::vector<std::string>{"visibility", "visibility", "name", "expanded", "selected",
                                        "selected", "selected", "move"}));
}

// ---- Nothing outlives what it points at --------------------------------

TEST_F(LayersDataSourceTest, DeletingALayerLeavesNoDanglingItemPointer) {
    LayersDataSource source(false);
    TestLayerOperations operations(source, layers);
    Picture::cruiser* doomed = layers.addLayer("Doomed");
    const ILayerListItem* item = operations.wrapper(doomed);
    PanelListener panel;
    source.registerForChangeNotifications(&panel, false);
    std::wstring nameWhenTold;
    panel.onCall = [&] {
        nameWhenTold =
            static_cast<ILayerListItem*>(source.GetLastOperationResult().GetArgumentScalar())
                ->GetName();
    };

    const OperationChangeDescription result = operations.deleteLayer(doomed);
    EXPECT_EQ(nameWhenTold, L"Doomed");          // the item still stood when the panel was told
    EXPECT_EQ(result.GetArgumentScalar(), item); // the returned copy keeps the identity
    // The kept result no longer points at the disposed item.
    EXPECT_EQ(source.GetLastOperationResult().GetChangeDescription(), kChangeRemoved);
    EXPECT_EQ(source.GetLastOperationResult().GetArgumentScalar(), nullptr);
}

TEST_F(LayersDataSourceTest, ItemOutlivingItsLayerAnswersAsWithoutOne) {
    LayersDataSource source(false);
    RequestRecorder recorder(source);
    Picture::cruiser* layer = layers.addLayer("Short-lived");
    layer->selected = true;
    LayerItem item(layer);
    item.SetDataSource(&source);
    layers.remove(layer);
    EXPECT_EQ(static_cast<Picture::cruiser*>(item), nullptr);
    EXPECT_EQ(item.GetName(), L"");
    EXPECT_FALSE(item.IsSelected());
    EXPECT_EQ(item.GetItemIndentationLevel(), 0);
    item.SetVisibility(true); // still a request; the responders decide
    ASSERT_EQ(recorder.requests.size(), 1u);
}

TEST_F(LayersDataSourceTest, DisposedGroupAndSourceLeaveNoPointersBehind) {
    auto source = std::make_unique<LayersDataSource>(false);
    Picture::cruiser_group* group = layers.addGroup("G");
    auto* groupItem = new GroupItem(group);
    LayerItem child(layers.addLayer("C", group));
    child.SetParent(groupItem);
    child.SetDataSource(source.get());
    groupItem->SetDataSource(source.get());
    TestOperation moved{[&](LayersDataSource*) {
        return OperationChangeDescription(kOperationDone, kChangeMoved, &child, groupItem, 0ul);
    }};
    source->PerformOperation(moved);

    groupItem->Dispose();
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(source->GetLastOperationResult().GetArgumentMoved().group, nullptr);
    EXPECT_EQ(source->GetLastOperationResult().GetArgumentMoved().item,
              static_cast<ILayerListItem*>(&child));

    source.reset();
    EXPECT_EQ(child.GetDataSource(), nullptr);
    child.SetVisibility(false); // no source: nothing happens
}

// ---- Registry and thumbnail size --------------------------------------

TEST_F(LayersDataSourceTest, RegistersAsLayerListAndLeavesTheRegistry) {
    Framework::ICombinedServices* services = BindingServices();
    {
        LayersDataSource unregistered(false);
        EXPECT_EQ(unregistered.getName(), "layer-list");
        EXPECT_EQ(services->findDataSource(std::string("layer-list"), false), nullptr);
    }
    {
        LayersDataSource source(true);
        EXPECT_EQ(services->findDataSource(std::string("layer-list"), false),
                  static_cast<IDataSource*>(&source));
        source.finalize();
        EXPECT_EQ(services->findDataSource(std::string("layer-list"), false), nullptr);
    }
    {
        // Destroyed without finalize: the registry never keeps it.
        LayersDataSource source(true);
    }
    EXPECT_EQ(services->findDataSource(std::string("layer-list"), false), nullptr);
    {
        // A later source of the name takes the entry over; the earlier one
        // going away leaves it to the later one.
        auto first = std::make_unique<LayersDataSource>(true);
        LayersDataSource second(true);
        first.reset();
        EXPECT_EQ(services->findDataSource(std::string("layer-list"), false),
                  static_cast<IDataSource*>(&second));
    }
    EXPECT_EQ(services->findDataSource(std::string("layer-list"), false), nullptr);
}

TEST_F(LayersDataSourceTest, ListenerParkedOnTheNameIsBoundWhenItRegisters) {
    PanelListener panel;
    bool filterAllowsAll = false;
    LayersDataSource* told = nullptr;
    panel.onCall = [&] {
        told = dynamic_cast<LayersDataSource*>(panel.getDataSource());
        if (told) filterAllowsAll = told->Filter().AllAllowed();
    };
    BindingServices()->wait("layer-list", &panel);
    LayersDataSource source(true);
    EXPECT_EQ(told, &source);
    EXPECT_TRUE(filterAllowsAll);
    ASSERT_EQ(panel.seen.size(), 1u);
    EXPECT_EQ(panel.seen[0].GetResult(), kOperationNothingDone);
}

TEST_F(LayersDataSourceTest, ThumbnailSizeIsAPersistentShort) {
    LayersDataSource source(false);
    EXPECT_EQ(LayersDataSource::GetThumbnailSizeDataSourceName(),
              "DataSources/LayersPalette/ThumbnailSize");
    EXPECT_EQ(&LayersDataSource::GetThumbnailSizeDataSourceName(),
              &LayersDataSource::GetThumbnailSizeDataSourceName());
    EXPECT_EQ(source.GetThumbnailSize(), kThumbnailSmall);

    DataSourceRegistry::instance()->initialize();
    PanelListener panel;
    source.registerForChangeNotifications(&panel, false);
    source.SetThumbnailSize(kThumbnailLarge);
    EXPECT_TRUE(panel.seen.empty());
    EXPECT_EQ(source.GetThumbnailSize(), kThumbnailLarge);
    source.SetThumbnailSize(kThumbnailNone);
    EXPECT_EQ(source.GetThumbnailSize(), kThumbnailNone);
    // The temporary sources do not stay registered.
    EXPECT_EQ(BindingServices()->findDataSource(LayersDataSource::GetThumbnailSizeDataSourceName(),
                                                false),
              nullptr);
}

TEST_F(LayersDataSourceTest, StoredThumbnailSizeIsReadBack) {
    writeFile(prefsPath(), prefsDocument({{"DataSources/LayersPalette/ThumbnailSize", "64"}}));
    DataSourceRegistry::instance()->initialize();
    LayersDataSource source(false);
    EXPECT_EQ(source.GetThumbnailSize(), kThumbnailMedium);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding::Testing
