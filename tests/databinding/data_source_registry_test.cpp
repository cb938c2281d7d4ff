// Tests of the data-source registry: finding sources by name, parking
// listeners for names not yet registered, the start-up and shut-down passes,
// the lookup fallbacks and the shared-source table.
#include "binding_fixture.h"

#include "databinding/binding_services.h"

#include <functional>
#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Testing::RecordingListener;

// A named source that counts its passes and can run code inside them.
class CountingSource : public INamedDataSource, public TypedDataSource<int> {
public:
    explicit CountingSource(std::string name, std::vector<std::string>* log = nullptr)
        : TypedDataSource<int>(0), mName(std::move(name)), mLog(log) {}
    // Leaves the registry as real sources do, when the entry is still its own.
    ~CountingSource() override {
        DataSourceRegistry* registry = DataSourceRegistry::instance();
        if (registry->find(mName, false) == static_cast<IDataSource*>(this)) registry->remove(this);
    }
    std::string getName() const override { return mName; }
    void initialize() override {
        ++initialized;
        if (mLog) mLog->push_back("init " + mName);
        if (onInitialize) onInitialize();
    }
    void finalize() override {
        ++finalized;
        if (mLog) mLog->push_back("final " + mName);
    }
    int initialized = 0;
    int finalized = 0;
    std::function<void()> onInitialize;

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

class Registry : public BindingTest {
protected:
    DataSourceRegistry& registry() { return *DataSourceRegistry::instance(); }
};

TEST_F(Registry, FindsRegisteredSourcesByExactName) {
    CountingSource tool("current-tool"), other("Current-Tool");
    registry().add(&tool);
    registry().add(&other);
    EXPECT_EQ(registry().find("current-tool", false), static_cast<IDataSource*>(&tool));
    EXPECT_EQ(registry().find("Current-Tool", true), static_cast<IDataSource*>(&other));
    EXPECT_EQ(registry().find(std::wstring(L"current-tool"), false),
              static_cast<IDataSource*>(&tool));
    EXPECT_EQ(registry().find("current-tool ", false), nullptr);
    EXPECT_EQ(registry().find("", false), nullptr);
    // The application services reach the same registry.
    EXPECT_EQ(BindingServices()->findDataSource("current-tool", false),
              static_cast<IDataSource*>(&tool));

    // A non-ASCII name is found from its wide form too.
    CountingSource accented("couleur-\xc3\xa9t\xc3\xa9");
    registry().add(&accented);
    EXPECT_EQ(registry().find(std::wstring(L"couleur-\u00e9t\u00e9"), false),
              static_cast<IDataSource*>(&accented));
}

TEST_F(Registry, LaterSourceOfANameTakesOverAndEitherRemovesIt) {
    CountingSource first("brush"), second("brush");
    registry().add(&first);
    registry().add(&second);
    EXPECT_EQ(registry().find("brush", false), static_cast<IDataSource*>(&second));
    registry().remove(&first);
    EXPECT_EQ(registry().find("brush", false), nullptr);
    CountingSource unnamed("");
    registry().add(&unnamed);
    registry().remove(&unnamed);
    EXPECT_EQ(unnamed.initialized, 0);
}

TEST_F(Registry, ParkedListenerIsBoundWhenItsSourceArrives) {
    RecordingListener forgotten, waiting;
    registry().wait("late-source", &forgotten);
    registry().wait("late-source", &waiting); // replaces the first
    EXPECT_EQ(registry().find("late-source", false), nullptr);

    CountingSource source("late-source");
    registry().add(&source);
    EXPECT_EQ(waiting.calls, 1); // told at once
    EXPECT_EQ(waiting.getDataSource(), static_cast<IDataSource*>(&source));
    EXPECT_EQ(forgotten.calls, 0);
    EXPECT_EQ(forgotten.getDataSource(), nullptr);
    source.setValue(4, nullptr);
    EXPECT_EQ(waiting.calls, 2);

    // A name already taken parks nothing.
    RecordingListener ignored;
    registry().wait("late-source", &ignored);
    CountingSource again("late-source");
    registry().add(&again);
    EXPECT_EQ(ignored.calls, 0);
}

TEST_F(Registry, ParkedListenerDestroyedBeforeItsSourceArrives) {
    {
        RecordingListener gone;
        registry().wait("never-yet", &gone);
    }
    CountingSource source("never-yet");
    registry().add(&source); // ASan reports if the parked pointer were used
    EXPECT_EQ(source.getValue(), 0);
}

TEST_F(Registry, StartUpPassInNameOrderThenAddInitializesAtOnce) {
    std::vector<std::string> log;
    CountingSource b("b", &log), a("a", &log), c("c", &log), late("d", &log);
    registry().add(&b);
    registry().add(&a);
    registry().add(&c);
    EXPECT_TRUE(log.empty()); // not initialized before the pass
    EXPECT_FALSE(BindingServices()->isRegistryInitialized());
    // a's initialization removes c and adds d: c is skipped, d is
    // initialized once, by add.
    a.onInitialize = [&] {
        registry().remove(&c);
        registry().add(&late);
    };
    registry().initialize();
    EXPECT_TRUE(BindingServices()->isRegistryInitialized());
    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init d", "init b"}));

    log.clear();
    CountingSource after("e", &log);
    RecordingListener waiting;
    waiting.onCall = [&] { log.push_back("listener"); };
    registry().wait("e", &waiting);
    registry().add(&after);
    EXPECT_EQ(log, (std::vector<std::string>{"listener", "init e"}));
}

TEST_F(Registry, ShutDownPassFinalizesAndMakesANewRegistryNext) {
    std::vector<std::string> log;
    CountingSource y("y", &log), x("x", &log);
    DataSourceRegistry* before = DataSourceRegistry::instance();
    before->add(&y);
    before->add(&x);
    before->initialize();
    log.clear();
    before->finalize();
    EXPECT_EQ(log, (std::vector<std::string>{"final x", "final y"}));
    DataSourceRegistry* after = DataSourceRegistry::instance();
    EXPECT_FALSE(after->isInitialized());
    EXPECT_EQ(after->find("x", false), nullptr);
}

IDataSource* gMadeOnDemand = nullptr;
IDataSource* makeAutomatic(const std::string& name) {
    return name.find("automatic") != std::string::npos ? gMadeOnDemand : nullptr;
}

TEST_F(Registry, UnknownNamesGoToTheLookupFallbacks) {
    TypedDataSource<int> made(0);
    gMadeOnDemand = &made;
    DataSourceRegistry::addLookupFallback(&makeAutomatic);
    EXPECT_EQ(registry().find("an-automatic-int", false), static_cast<IDataSource*>(&made));
    EXPECT_EQ(registry().find("plain-name", false), nullptr);
    gMadeOnDemand = nullptr;
}

TEST(SharedDataSources, OneTableForTheProcess) {
    SharedDataSources::Map* table = SharedDataSources::instance();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, SharedDataSources::instance());
    auto shared = std::make_shared<TypedDataSource<int>>(3);
    (*table)["shared-int"] = shared;
    EXPECT_EQ((*SharedDataSources::instance())["shared-int"].lock(), shared);
    shared.reset();
    EXPECT_TRUE((*table)["shared-int"].expired());
    table->erase("shared-int");
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
