// Tests of events and responders: firing while responders come and go, the
// teardown handshake from either side, gesture dispatch, the responder
// registry's lookup and binding forms, and property-change announcements.
#include "databinding/binding_services.h"
#include "databinding/data_source_names.h"
#include "databinding/events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
namespace {

// A responder that logs its calls under a tag.
class LoggingResponder : public EventResponder {
public:
    LoggingResponder(std::vector<std::string>* log, std::string tag, const std::string& name = {})
        : EventResponder(name), mLog(log), mTag(std::move(tag)) {}
    void onEvent(const IEvent* event, const IEventSender* sender,
                 const IEventArguments* arguments) override {
        mLog->push_back(mTag);
        if (onCall) onCall();
        EventResponder::onEvent(event, sender, arguments);
    }
    void onClick(const IEventSender*, const IEventArguments*) override { mLog->push_back("click"); }
    void onDrag(const IEventSender* sender, const IEventArguments* arguments) override {
        mLog->push_back("drag");
        lastSender = sender;
        lastArguments = arguments;
    }
    void unregisterAsSubscriber(IEvent* event) override {
        mLog->push_back("bye " + mTag);
        EventResponder::unregisterAsSubscriber(event);
    }
    std::function<void()> onCall;
    const IEventSender* lastSender = nullptr;
    const IEventArguments* lastArguments = nullptr;

private:
    std::vector<std::string>* mLog;
    std::string mTag;
};

TEST(Event, FiringWhileRespondersComeAndGo) {
    std::vector<std::string> log;
    Event event;
    event.fireEvent(nullptr); // nobody: nothing happens
    LoggingResponder first(&log, "1"), second(&log, "2"), third(&log, "3"), fourth(&log, "4");
    event.registerForEvent(&first);
    event.registerForEvent(&second);
    event.registerForEvent(&third);
    event.registerForEvent(&first); // once only, not told again
    EXPECT_EQ(event.responders().size(), 3u);
    first.onCall = [&] {
        event.unregisterForEvent(&second, false);
        event.registerForEvent(&fourth);
    };
    event.fireEvent(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(first.subscriptions().count(&event), 1u);
    EXPECT_EQ(second.subscriptions().count(&event), 1u); // not notified: still recorded
}

TEST(Event, UnregisterNotifiesOnlyWhenAsked) {
    std::vector<std::string> log;
    Event event;
    LoggingResponder quiet(&log, "q"), told(&log, "t"), stranger(&log, "s");
    event.registerForEvent(&quiet);
    event.registerForEvent(&told);
    event.unregisterForEvent(&quiet, false);
    event.unregisterForEvent(&told, true);
    event.unregisterForEvent(&stranger, true);
    EXPECT_EQ(log, (std::vector<std::string>{"bye t"}));
    EXPECT_TRUE(told.subscriptions().empty());
}

TEST(Event, TeardownFromEitherSide) {
    std::vector<std::string> log;
    LoggingResponder a(&log, "a"), b(&log, "b");
    {
        Event event;
        event.registerForEvent(&a);
        event.registerForEvent(&b);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"bye a", "bye b"}));
    EXPECT_TRUE(a.subscriptions().empty());

    Event event;
    {
        LoggingResponder gone(&log, "gone");
        event.registerForEvent(&gone);
    }
    EXPECT_TRUE(event.responders().empty());
    event.fireEvent(nullptr); // ASan reports if the gone responder were called
}

TEST(Event, GestureDispatchByEventClass) {
    std::vector<std::string> log;
    LoggingResponder responder(&log, "r");
    EventDrag drag;
    EventClick click;
    EventDoubleClick doubleClick;
    PropertyChangedEvent changed;
    Event plain;
    IEventSender sender;
    IEventArguments arguments;
    for (Event* event :
         std::initializer_list<Event*>{&drag, &click, &doubleClick, &changed, &plain})
        event->registerForEvent(&responder);
    drag.fireEvent(&sender, &arguments);
    EXPECT_EQ(responder.lastSender, &sender);
    EXPECT_EQ(responder.lastArguments, &arguments);
    click.fireEvent(nullptr);
    doubleClick.fireEvent(nullptr); // no override: nothing
    changed.fireEvent(nullptr);
    plain.fireEvent(nullptr);
    responder.onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"r", "drag", "r", "click", "r", "r", "r", "r"}));
}

struct HandlerOwner {
    void handle(const IEventSender* s, const IEventArguments*) { senders.push_back(s); }
    void finished(IEvent* e) { finishedWith.push_back(e); }
    std::vector<const IEventSender*> senders;
    std::vector<IEvent*> finishedWith;
};

TEST(EventHandler, ForwardsEveryEventAndFinishesOnce) {
    HandlerOwner owner;
    EventHandler<HandlerOwner> handler("", &owner, &HandlerOwner::handle, &HandlerOwner::finished);
    Event one, two;
    EventClick click;
    one.registerForEvent(&handler);
    two.registerForEvent(&handler);
    click.registerForEvent(&handler);
    IEventSender sender;
    click.fireEvent(&sender);
    one.fireEvent(nullptr);
    EXPECT_EQ(owner.senders, (std::vector<const IEventSender*>{&sender, nullptr}));
    one.unregisterForEvent(&handler, true);
    two.unregisterForEvent(&handler, true);
    EXPECT_EQ(owner.finishedWith, std::vector<IEvent*>{&one});
    EXPECT_EQ(handler.subscriptions(), std::set<IEvent*>{&click});
}

TEST(EventHandler, WithoutOwnerNothingIsCalled) {
    EventHandler<HandlerOwner> handler("", nullptr, &HandlerOwner::handle, &HandlerOwner::finished);
    Event event;
    event.registerForEvent(&handler);
    event.fireEvent(nullptr);
    event.unregisterForEvent(&handler, true);
    EXPECT_TRUE(handler.subscriptions().empty());
}

TEST(EventResponderRegistry, NamedRespondersAreFoundAndBound) {
    EventResponderRegistry* registry = EventResponderRegistry::instance();
    HandlerOwner owner;
    Event event;
    {
        EventHandler<HandlerOwner> handler("paper-texture-click", &owner, &HandlerOwner::handle);
        EXPECT_EQ(registry->find("paper-texture-click"), &handler);
        EXPECT_EQ(registry->find("event-responder:paper-texture-click"), &handler);
        EXPECT_EQ(BindingServices()->findEvent(std::wstring(L"paper-texture-click")), &handler);
        EXPECT_EQ(registry->find("unknown-click"), nullptr);
        // The tag counts only in front of the name.
        EXPECT_EQ(registry->find("xevent-responder:paper-texture-click"), nullptr);
        EXPECT_EQ(registry->find("paper-texture-click event-responder:"), nullptr);
        // A name holding the tag further on is taken whole, not cut by 16.
        EventHandler<HandlerOwner> tagged("sixteen-chars-->event-responder:", &owner, &HandlerOwner::handle);
        EXPECT_EQ(registry->find("sixteen-chars-->event-responder:"), &tagged);

        for (const std::string binding :
             {"event-responder: paper-texture-click ;", "event-responder:paper-texture-click;",
              "event-responder:paper-texture-click", "paper-texture-click"}) {
            Event bound;
            EXPECT_TRUE(BindingServices()->bind(binding, &bound)) << binding;
            EXPECT_EQ(bound.responders(), std::vector<IEventResponder*>{&handler}) << binding;
        }
        EXPECT_FALSE(registry->bind("event-responder: unknown;", &event));
        EXPECT_FALSE(registry->bind("paper-texture-click", nullptr));
        EXPECT_TRUE(event.responders().empty());
    }
    EXPECT_EQ(registry->find("paper-texture-click"), nullptr);
}

TEST(EventResponderRegistry, LatestOfANameWinsAndEitherRemovesIt) {
    HandlerOwner owner;
    EventHandler<HandlerOwner> first("fill-color-click", &owner, &HandlerOwner::handle);
    auto second = std::make_unique<EventHandler<HandlerOwner>>("fill-color-click", &owner, &HandlerOwner::handle);
    EXPECT_EQ(EventResponderRegistry::instance()->find("fill-color-click"), second.get());
    second.reset();
    EXPECT_EQ(EventResponderRegistry::instance()->find("fill-color-click"), nullptr);
    // Anonymous responders are never filed.
    EventHandler<HandlerOwner> anonymous("", &owner, &HandlerOwner::handle);
    EXPECT_EQ(EventResponderRegistry::instance()->find(""), nullptr);
}

TEST(EventResponderRegistry, ClearLeavesTheRegistryOnce) {
    HandlerOwner owner;
    EventHandler<HandlerOwner> handler("media-settings-click", &owner, &HandlerOwner::handle);
    handler.clear();
    EXPECT_EQ(handler.getName(), "");
    EventHandler<HandlerOwner> again("media-settings-click", &owner, &HandlerOwner::handle);
    handler.clear();
    EXPECT_EQ(EventResponderRegistry::instance()->find("media-settings-click"), &again);
}

class Tree : public INotifyPropertyChanged {
public:
    PropertyChangedEvent* PropertyChanged() override { return &mChanged; }

private:
    PropertyChangedEvent mChanged;
};

struct PropertyWatcher {
    void changed(const IEventSender* sender, const IEventArguments* arguments) {
        senders.push_back(sender);
        auto* property = dynamic_cast<const PropertyChangedEventArgs*>(arguments);
        names.push_back(property ? property->propertyName() : "?");
    }
    std::vector<const IEventSender*> senders;
    std::vector<std::string> names;
};

TEST(PropertyChanged, AnnouncementsReachEverySubscriber) {
    Tree tree;
    PropertyWatcher watcher;
    {
        VirtualEventRelayer relayer;
        relayer.bind(tree.PropertyChanged(), &watcher, &PropertyWatcher::changed);
        relayer.bind<PropertyWatcher>(nullptr, &watcher, &PropertyWatcher::changed);
        relayer.bind<PropertyWatcher>(tree.PropertyChanged(), nullptr, &PropertyWatcher::changed);
        EXPECT_EQ(relayer.size(), 1u);
        tree.notifyPropertyChanged("node-changed");
        EXPECT_EQ(watcher.names, std::vector<std::string>{"node-changed"});
        EXPECT_EQ(watcher.senders, std::vector<const IEventSender*>{&tree});
    }
    // The relayer's handlers left the event with it.
    EXPECT_TRUE(tree.PropertyChanged()->responders().empty());
    tree.notifyPropertyChanged("list");
    EXPECT_EQ(watcher.names.size(), 1u);
}

TEST(Names, TablesHoldDistinctTexts) {
    EXPECT_EQ(DataSourceNames::kTable.size(), 106u);
    EXPECT_EQ(EventResponderNames::kTable.size(), 17u);
    EXPECT_EQ(DataBinding::Messages::kTable.size(), 14u);
    std::set<std::string_view> sourceTexts, responderTexts;
    for (const NameRow& row : DataSourceNames::kTable)
        EXPECT_TRUE(sourceTexts.insert(row.text).second) << row.constant;
    for (const NameRow& row : EventResponderNames::kTable)
        EXPECT_TRUE(responderTexts.insert(row.text).second) << row.constant;
    EXPECT_EQ(DataSourceNames::kSelectedEsotMTChangeColour,
              "esoterica-mt-change-colour-change-col");
    EXPECT_EQ(DataSourceNames::kSelectedEsotMTChangeColour.size(), 37u);
    EXPECT_EQ(DataSourceNames::kSelectedAdjustSelectedColorsDialogColor.size(), 41u);
    EXPECT_EQ(DataSourceNames::kLooksList, "look-list");
    EXPECT_EQ(DataSourceNames::kCurrentHSVMode, "hsv-color-mode");
    EXPECT_EQ(DataSourceNames::kJPEGFileTypeSelected, "JPEG-file-type-selected");
    EXPECT_EQ(DataSourceNames::kTable.front().text, "brush-tracker-source");
    EXPECT_EQ(DataSourceNames::kTable.back().text, "graphical-tooltips-enabled");
    EXPECT_EQ(EventResponderNames::kSelectLayerEvent, "onSelectLayer");
    EXPECT_EQ(DataBinding::Messages::kApplication_FinishedLoading, "application-loaded");
    EXPECT_EQ(kEventResponderTag, "event-responder:");
    EXPECT_EQ(kEventResponderTag.size(), 16u);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
