// Tests of the headless application services: resource lookup with its
// localisation order, brand values, features, the presets folder, and the
// event-responder list with the named responders that use it.
#include "platform/services/app_services.h"

#include "platform/binding/data_binding_events.h"
#include "platform/file/kvo_file.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
using orvella_test::ScopedEnv;
using orvella_test::ScratchFolder;

// Folds a failed lookup into an empty string. A test that must tell failure from an empty path
// passes found, which receives the service's own answer; null is accepted when the text alone is
// enough.
std::string lookup(const char* name, bool* found = nullptr) {
    TKvoStringUTF8 path;
    const bool ok = _AppServices()->getLocalizedResource(TKvoStringUTF8(name), path, false);
    if (found) *found = ok;
    return ok ? std::string(path.GetUTF8()) : std::string();
}

class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file exists in a different set of folders, so the path that comes back shows which
        // step of the search found it.
        res.write("en.lproj/Only.xml", "<a/>");
        res.write("en.lproj/Both.xml", "<a/>");
        res.write("de.lproj/Both.xml", "<a/>");
        res.write("Plain.xml", "<a/>");
        res.write("en.lproj/Framework/Inner.xml", "<a/>");
        res.write("de.lproj/Framework/DeOnly.xml", "<a/>");
    }
    // The folder must stay declared before env: members are initialised in declaration order and
    // env's initialiser reads res.path(). In reverse, env ends before the folder does.
    ScratchFolder res;
    ScopedEnv env{"ORVELLA_RESOURCES", res.path().c_str()};
};

// The preferred localisation's folder is searched first with the whole name;
// otherwise the first component is found as a bundle resource (unlocalised,
// preferred, development localisation) and the rest appended.
TEST_F(ResourceLookup, LocalisationOrder) {
    struct Case {
        const char* lang;
        const char* name;
        // Null also means that only the boolean answer is compared, since there is no path to
        // expect.
        const char* expected; // relative to the folder; null: not found
    } const cases[] = {
        {"de_DE.UTF-8", "Both.xml", "de.lproj/Both.xml"},
        {"fr_FR.UTF-8", "Both.xml", "en.lproj/Both.xml"},
        {nullptr, "Both.xml", "en.lproj/Both.xml"},
        {"C", "Only.xml", "en.lproj/Only.xml"},
        {"de_DE", "Only.xml", "en.lproj/Only.xml"},
        {"de_DE", "Plain.xml", "Plain.xml"},
        {"de_DE", "Framework/DeOnly.xml", "de.lproj/Framework/DeOnly.xml"},
        {"fr_FR", "Framework/Inner.xml", "en.lproj/Framework/Inner.xml"},
        // The folder is found, so the answer is true even though the file
        // inside it is not there; reading it fails later.
        {"fr_FR", "Framework/Missing.xml", "en.lproj/Framework/Missing.xml"},
        {"fr_FR", "Missing.xml", nullptr},
        {"fr_FR", "Nothing/Inner.xml", nullptr},
        {"fr_FR", "", nullptr},
    };
    for (const Case& c : cases) {
        // Made afresh for each row, so one row's language ends before the next is set. A null lang
        // stands for an unset variable.
        ScopedEnv lang("LANG", c.lang);
        bool found = false;
        const std::string path = lookup(c.name, &found);
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(unset)") + " " + c.name);
        EXPECT_EQ(found, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(path, res / c.expected);
        }
    }
}

// The part before the underscore is the language: "ja_JP.UTF-8" gives "ja", and "de" stays whole.
// "C", an empty or unset variable, and "../x", which could not serve as the name of a localisation
// folder, give "en".
TEST(AppServicesDefaults, PreferredLocalisationComesFromLang) {
    struct Case {
        const char* lang;
        const char* expected;
    } const cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"de", "de"},   {"C", "en"}, {"", "en"},
        {nullptr, "en"},       {"../x", "en"},
    };
    for (const Case& c : cases) {
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Framework::ICombinedServices::preferredLocalization(), c.expected)
            << (c.lang ? c.lang : "null");
    }
}

TEST(AppServicesDefaults, ResourcesFolderFromEnvironmentOrBesideExecutable) {
    {
        // Both trailing slashes are expected to go, so that names can be appended with a single
        // one. The block ends this setting before the next one replaces the same variable.
        ScopedEnv env("ORVELLA_RESOURCES", "/some/where/res//");
        EXPECT_EQ(Framework::ICombinedServices::resourcesFolder(), "/some/where/res");
    }
    // With the variable unset, the folder is derived from the place of the executable.
    ScopedEnv env("ORVELLA_RESOURCES", nullptr);
    const std::string folder = Framework::ICombinedServices::resourcesFolder();
    TKvoStringUTF8 app;
    // Zero is success. The test stops here on failure, because the expected path below is cut from
    // app.
    ASSERT_EQ(TKvoFile::GetAppPath(app, false), 0u);
    const std::string exeFolder = app.GetUTF8();
    // Cuts the executable's name at the last slash: "/opt/x/app" becomes "/opt/x", and then
    // "/opt/x/resources".
    EXPECT_EQ(folder, exeFolder.substr(0, exeFolder.find_last_of('/')) + "/resources");
}

TEST(AppServicesDefaults, BrandFeaturesAndData) {
    auto* services = _AppServices();
    EXPECT_EQ(services->getShortProductName(), L"Orvella");
    EXPECT_FALSE(services->getSimpleProductName().empty());
    EXPECT_FALSE(services->getFullProductName().empty());
    // Only the length is checked, so a new year does not break the test.
    EXPECT_EQ(services->getCopyrightYear().size(), 4u);
    EXPECT_EQ(services->getBetaTag(), L"");
    EXPECT_FALSE(services->FeatureEnabled("FlurrinPlugin_ui"));
    // With no binding library installed, a data source is not found under this name and the answer
    // is null.
    EXPECT_EQ(services->findDataSource("anything", false), nullptr);
}

TEST(AppServicesDefaults, PresetsFolderUnderXdgDataHome) {
    {
        // The trailing slash must not be doubled when the rest of the path is appended.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(_AppServices()->getUserPresetsPath(), L"/data/home/Orvella/Presets");
    }
    {
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        ScopedEnv xdg("XDG_DATA_HOME", "relative");
        // HOME is fixed as well, so the fallback path does not depend on the account that runs the
        // test.
        ScopedEnv home("HOME", "/home/painter");
        EXPECT_EQ(_AppServices()->getUserPresetsPath(),
                  L"/home/painter/.local/share/Orvella/Presets");
    }
}

// ---- events ----

struct Owner {
    // Keeps only the addresses, which is enough to prove that the same objects arrived.
    void handle(const DataBinding::IEventSender* s, const DataBinding::IEventArguments* a) {
        calls.push_back({s, a});
    }
    // May be called from within the event's destructor, so the pointer is stored and not used.
    void finished(DataBinding::IEvent* e) { finishedWith.push_back(e); }
    std::vector<std::pair<const void*, const void*>> calls;
    std::vector<DataBinding::IEvent*> finishedWith;
};
using Handler = DataBinding::EventHandler<Owner>;

// An event that keeps its responders and honours the subscription protocol.
class TestEvent : public DataBinding::IEvent {
public:
    // Each responder is taken off the list before it is told. If it calls unregisterForEvent in
    // return, it is no longer found and the call does nothing. The front is read anew each round,
    // so the loop bears changes to the list.
    ~TestEvent() override {
        while (!responders.empty()) {
            auto* r = responders.front();
            responders.erase(responders.begin());
            r->unregisterAsSubscriber(this);
        }
    }
    void fireEvent(const DataBinding::IEventSender* s) override { fireEvent(s, nullptr); }
    void fireEvent(const DataBinding::IEventSender* s,
                   const DataBinding::IEventArguments* a) override {
        // Walks a copy, because a handler may register or unregister while it runs and so
        // invalidate the iterators of the real list.
        for (auto* r : std::vector(responders))
            r->onEvent(this, s, a);
    }
    void registerForEvent(DataBinding::IEventResponder* r) override {
        // A second registration is ignored, so a responder is called once per firing and one
        // removal is enough.
        if (std::find(responders.begin(), responders.end(), r) != responders.end()) return;
        responders.push_back(r);
        r->registerAsSubscriber(this);
    }
    // An unknown responder is ignored. With notify false the responder is not told, so its own
    // record of subscriptions is left to the caller.
    void unregisterForEvent(DataBinding::IEventResponder* r, bool notify) override {
        const auto it = std::find(responders.begin(), responders.end(), r);
        if (it == responders.end()) return;
        responders.erase(it);
        if (notify) r->unregisterAsSubscriber(this);
    }
    // Not owned. A responder must leave the list before it is destroyed, or firing would call a
    // dead object.
    std::vector<DataBinding::IEventResponder*> responders;
};

TEST(EventServices, NamedRespondersRegisterUntilDestroyed) {
    // Declared before the handlers, which keep its address and so must end first.
    Owner owner;
    auto* services = _AppServices();
    {
        Handler first("doc-click", &owner, &Owner::handle);
        EXPECT_EQ(services->findEvent("doc-click"), &first);
        {
            // A later responder of the same name answers while it lives; its
            // end leaves the earlier one registered.
            Handler second("doc-click", &owner, &Owner::handle);
            EXPECT_EQ(services->findEvent(std::wstring(L"doc-click")), &second);
        }
        EXPECT_EQ(services->findEvent("doc-click"), &first);
        Handler unnamed("", &owner, &Owner::handle);
        // A responder without a name cannot be found by the empty name, though it can still be
        // registered directly with an event.
        EXPECT_EQ(services->findEvent(""), nullptr);
    }
    EXPECT_EQ(services->findEvent("doc-click"), nullptr);
}

TEST(EventServices, BindSubscribesAndHandlerForwardsToOwner) {
    Owner owner;
    // Outlives the handler declared in the block below, so the list can be examined after the
    // handler has gone.
    TestEvent event;
    DataBinding::IEventSender sender;
    DataBinding::IEventArguments arguments;
    {
        Handler handler("palette-apply", &owner, &Owner::handle, &Owner::finished);
        EXPECT_TRUE(_AppServices()->bind("palette-apply", &event));
        // No responder has this name, so nothing is subscribed and the answer is false.
        EXPECT_FALSE(_AppServices()->bind("palette-unknown", &event));
        EXPECT_EQ(handler.subscriptions().count(&event), 1u);
        event.fireEvent(&sender, &arguments);
        // Stops the test if the call did not arrive, as the next lines index the vector.
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0].first, &sender);
        EXPECT_EQ(owner.calls[0].second, &arguments);
    }
    // The handler left the event without calling its finish procedure.
    EXPECT_TRUE(event.responders.empty());
    EXPECT_TRUE(owner.finishedWith.empty());
}

TEST(EventServices, FinishProcedureRunsOnceWhenTheEventGoesFirst) {
    Owner owner;
    Handler handler("", &owner, &Owner::handle, &Owner::finished);
    // On the heap, so that it can be deleted while the handler is still alive.
    auto* first = new TestEvent;
    TestEvent second;
    first->registerForEvent(&handler);
    second.registerForEvent(&handler);
    // The destructor calls unregisterAsSubscriber on the handler, which in turn runs the finish
    // procedure with this event.
    delete first;
    EXPECT_EQ(owner.finishedWith, std::vector<DataBinding::IEvent*>{first});
    // The handler is told again, now by the other event, but the finish procedure has already run
    // and the count stays at one.
    second.unregisterForEvent(&handler, true);
    EXPECT_EQ(owner.finishedWith.size(), 1u);
    EXPECT_TRUE(handler.subscriptions().empty());
}

TEST(EventServices, ClearUnregistersOnce) {
    Owner owner;
    Handler handler("tool-drag", &owner, &Owner::handle);
    // Empties the name and takes the handler off the service's list, while the object itself lives
    // on.
    handler.clear();
    EXPECT_EQ(handler.getName(), "");
    EXPECT_EQ(_AppServices()->findEvent("tool-drag"), nullptr);
    // A new responder of that name is not removed by the old one's end.
    Handler again("tool-drag", &owner, &Owner::handle);
    handler.clear();
    EXPECT_EQ(_AppServices()->findEvent("tool-drag"), &again);
}

} // namespace
