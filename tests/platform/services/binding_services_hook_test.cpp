// Tests of the hook through which the binding library takes over the default
// data and event services: calls are forwarded once it is installed, and
// responders registered before that move over in their order.
#include "platform/services/app_services.h"

#include "platform/binding/data_binding_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella;

// Records what reaches it and answers every lookup with the last responder.
class RecordingBackend : public Framework::IDataServices, public Framework::IEventServices {
public:
    // Records the name, so a test can see that the call came through; the null result is what the
    // caller gets back.
    DataBinding::IDataSource* findDataSource(const std::string& name, bool) override {
        asked.push_back(name);
        return nullptr;
    }
    DataBinding::IDataSource* findDataSource(const std::wstring&, bool) override { return nullptr; }
    void wait(const std::string&, DataBinding::IDataListener*) override {}
    void addToRegistry(DataBinding::INamedDataSource*) override {}
    void removeFromRegistry(DataBinding::INamedDataSource*) override {}
    bool isRegistryInitialized() override { return true; }
    bool serializerValid() override { return true; }
    DataBinding::DataSourceSerializer* serializerInstance() override { return nullptr; }

    // Keeps the names in order of arrival, which shows the order in which waiting responders are
    // handed over.
    void registerEvent(DataBinding::IEventResponder* responder) override {
        registered.push_back(responder->getName());
        last = responder;
    }
    // The name is read during the call, so a handler that is being destroyed must unregister while
    // its name is still intact.
    void unregisterEvent(DataBinding::IEventResponder* responder) override {
        unregistered.push_back(responder->getName());
    }
    // Ignores the name. A lookup for a name that was not registered therefore still gives a
    // responder, which proves that the backend answered.
    DataBinding::IEventResponder* findEvent(const std::string&) override { return last; }
    DataBinding::IEventResponder* findEvent(const std::wstring&) override { return last; }
    bool bind(const std::string&, DataBinding::IEvent*) override { return false; }

    std::vector<std::string> asked, registered, unregistered;
    DataBinding::IEventResponder* last = nullptr;
};

struct HookOwner {
    void handle(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}
};

TEST(BindingServicesHook, EarlierRespondersMoveOverAndCallsAreForwarded) {
    HookOwner owner;
    RecordingBackend backend;
    // Declared after the backend, so it runs first at the end of the test and the services do not
    // keep a pointer to a destroyed object, even if the test is left early.
    orvella_test::AtScopeExit unregister([] { Framework::RegisterBindingServices(nullptr, nullptr); });
    {
        DataBinding::EventHandler<HookOwner> early("early-click", &owner, &HookOwner::handle);
        DataBinding::EventHandler<HookOwner> later("later-click", &owner, &HookOwner::handle);
        // One object serves as both the data and the event services. The two waiting handlers are
        // handed over during this call.
        Framework::RegisterBindingServices(&backend, &backend);
        EXPECT_EQ(backend.registered, (std::vector<std::string>{"early-click", "later-click"}));
        EXPECT_EQ(_AppServices()->findEvent("anything"), &later);
        EXPECT_TRUE(_AppServices()->isRegistryInitialized());
        _AppServices()->findDataSource("some-source", false);
        EXPECT_EQ(backend.asked, std::vector<std::string>{"some-source"});
    }
    // Locals are destroyed in reverse order, so the later handler leaves first. Both removals
    // reach the backend, although the handlers were made before it was installed.
    EXPECT_EQ(backend.unregistered, (std::vector<std::string>{"later-click", "early-click"}));
    // The scope guard repeats this call at the end, so removing the services twice must do no
    // harm.
    Framework::RegisterBindingServices(nullptr, nullptr);
    EXPECT_FALSE(_AppServices()->isRegistryInitialized());
    EXPECT_EQ(_AppServices()->findEvent("early-click"), nullptr);
}


// The slot's default is the headless object; a registered object answers
// while it is registered, and responders waiting in either of them move over
// to the binding library, the registered object's first.
class SmallMonitorServices final : public Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 600, 800}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    // Answers the opposite of the headless object, which accepts the request in the test below.
    bool memoryPrepare(unsigned long) override { return false; }
};

TEST(AppServicesSlot, HeadlessDefaultUntilRegisteredAndBothListsMoveOver) {
    // The rest relies on an empty slot: with an object left in it, headless would not be the
    // default.
    ASSERT_FALSE(Framework::AppServicesSlot::isRegistered());
    Framework::ICombinedServices* headless = _AppServices();
    EXPECT_EQ(headless, &Framework::AppServicesSlot::get());
    EXPECT_EQ(headless->getMainMonitorRect(false).right, 1920);
    EXPECT_EQ(headless->getMainMonitorRect(false).bottom, 1080);
    EXPECT_TRUE(headless->memoryPrepare(1u << 20));

    HookOwner owner;
    RecordingBackend backend;
    // Declared outside the block, so it outlives its time in the slot.
    SmallMonitorServices shell;
    orvella_test::AtScopeExit unregister([] { Framework::RegisterBindingServices(nullptr, nullptr); });
    // Made while the slot is empty, so it waits in the headless object's list.
    DataBinding::EventHandler<HookOwner> beforeShell("before-shell", &owner, &HookOwner::handle);
    {
        orvella_test::ScopedSlot<Framework::AppServicesSlot> registered(&shell);
        EXPECT_EQ(_AppServices(), &shell);
        // The fourth value of {0, 0, 600, 800} is the right edge.
        EXPECT_EQ(_AppServices()->getMainMonitorRect(false).right, 800);
        // Made while the shell is in the slot, so it waits in the shell's list and moves over
        // first, although it is the younger of the two.
        DataBinding::EventHandler<HookOwner> withShell("with-shell", &owner, &HookOwner::handle);
        Framework::RegisterBindingServices(&backend, &backend);
        EXPECT_EQ(backend.registered, (std::vector<std::string>{"with-shell", "before-shell"}));
        // Done inside the block, so that withShell ends with the backend already removed and the
        // shell still registered.
        Framework::RegisterBindingServices(nullptr, nullptr);
    }
    EXPECT_FALSE(Framework::AppServicesSlot::isRegistered());
    EXPECT_EQ(_AppServices(), headless);
}

} // namespace
