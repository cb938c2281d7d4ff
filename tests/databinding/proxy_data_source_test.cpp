// Tests of proxy data sources and proxy events: declarations found through
// the registries, the initial values from defaults or the dispatch cache, the
// traffic both ways between a bound control and the command table, and
// lifetimes: whichever of a proxy and what it stands on goes first, nothing
// keeps a pointer to the other.
#include "factory_test_support.h"

#include "databinding/binding_services.h"
#include "databinding/events.h"
#include "databinding/palette_command_services.h"
#include "platform/ui/keyboard_state.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::FactoryTest;
using Testing::RecordingListener;

class Proxy : public FactoryTest {
protected:
    ProxyDataSources& factory() { return *ProxyDataSources::instance(); }
    bool alive(IDataSource* source) { return factory().sources().count(source) != 0; }
    static _PaletteObjectProxy* proxyOf(IDataSource* source) {
        auto* owner = dynamic_cast<IProxyDataSource*>(source);
        return owner ? owner->getProxy() : nullptr;
    }
};

template <class T> T proxyValueOf(IDataSource* source) {
    auto* typed = dynamic_cast<ProxyDataSource<T>*>(source);
    EXPECT_NE(typed, nullptr);
    return typed ? typed->getValue() : T();
}

TEST_F(Proxy, TheRegistryTriesAutomaticThenProxy) {
    IDataSource* automatic = find("automatic<int> steps = 4;");
    EXPECT_EQ(AutomaticDataSources::instance()->sources().count(automatic), 1u);
    IDataSource* proxy = find("proxy<short>: update-category='Text Composite Method';");
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(alive(proxy));
    EXPECT_EQ(find("ds-proxy-Text Composite Method-"), proxy);
    // Contains "automatic" but declares no automatic source: the proxy takes it.
    IDataSource* both = find("proxy<short>: update-category='automatic mode';");
    EXPECT_TRUE(alive(both));
    // Only at the start of the name.
    EXPECT_EQ(find(" proxy<short>: update-category='Grad Type';"), nullptr);
    EXPECT_EQ(find("my proxy<short>: update-category='Grad Type';"), nullptr);
    EXPECT_EQ(factory().sources().size(), 2u);
}

TEST_F(Proxy, DeclarationsWithoutCategoryOrFunctionOrUsableTypeMakeNothing) {
    const char* names[] = {
        "proxy<short>:",                              // neither token
        "proxy<short>: update-category='';",          // empty category
        "proxy: function='Set Grad Type'",            // function only, no type
        "proxy<long>: function='Set Grad Type'",      // unknown type, no category
        "proxy<OrvlFixed>: update-category='Grad Type';", // unknown type
        "proxy<Short>: update-category='Grad Type';", // type in other letter case
    };
    for (const char* name : names)
        EXPECT_EQ(find(name), nullptr) << name;
    EXPECT_TRUE(factory().sources().empty());
    EXPECT_TRUE(commands.table[7].empty());
}

TEST_F(Proxy, ACategoryWithoutTypeMakesAnEnableProxy) {
    IDataSource* fresh = find("proxy: update-category='Grad Type';");
    EXPECT_TRUE(proxyValueOf<bool>(fresh)); // nothing cached: enabled
    EXPECT_EQ(proxyOf(fresh)->proxyType(), _PaletteObjectProxy::kEnableProxy);
    EXPECT_EQ(commands.objectsIn(7), 1u);
    commands.table[7].front()->Enable(false, false);
    EXPECT_FALSE(proxyValueOf<bool>(fresh));

    commands.enabled[3] = false;
    EXPECT_FALSE(proxyValueOf<bool>(find("proxy: update-category='Text Composite Method';")));
}

TEST_F(Proxy, InitialValuesComeFromTheDefaultOrTheDispatchCache) {
    commands.bools[7] = true;
    commands.shorts[7] = 5;
    commands.fixeds[7] = 0x18000;
    commands.strings[7] = "Cached";
    EXPECT_TRUE(proxyValueOf<bool>(find("proxy<bool>: update-category='Grad Type'; function='b'")));
    EXPECT_FALSE(proxyValueOf<bool>(
        find("proxy<bool>: update-category='Grad Type'; function='b2'; default=false;")));
    EXPECT_EQ(proxyValueOf<short>(find("proxy<short>: update-category='Grad Type'; function='s'")), 5);
    EXPECT_EQ(proxyValueOf<short>(
                  find("proxy<short>: update-category='Grad Type'; function='s2'; default=-3;")),
              -3);
    EXPECT_EQ(proxyValueOf<int>(find("proxy<Fixed>: update-category='Grad Type'; function='f'")),
              0x18000);
    EXPECT_EQ(proxyValueOf<int>(find("proxy<Fixed>: function='f1'; default=1.5;")), 98304);
    EXPECT_EQ(proxyValueOf<int>(find("proxy<Fixed>: function='f2'; default=-0.5;")), -32768);
    EXPECT_EQ(proxyValueOf<int>(find("proxy<Fixed>: function='f3'; default=-1;")), -65536);
    EXPECT_EQ(std::string(proxyValueOf<TKvoStringUTF8>(
                              find("proxy<pascal_string>: update-category='Grad Type'; function='t'"))
                              .GetUTF8()),
              "Cached");
    EXPECT_EQ(std::string(proxyValueOf<TKvoStringUTF8>(
                              find("proxy<pascal_string>: function='t2'; default=Plain;"))
                              .GetUTF8()),
              "Plain");
    // Nothing given, nothing cached: the empty string.
    EXPECT_EQ(std::string(proxyValueOf<TKvoStringUTF8>(find("proxy<pascal_string>: function='t3'"))
                              .GetUTF8()),
              "");
}

TEST_F(Proxy, ARefusedDefaultMakesNothing) {
    EXPECT_THROW(factory().create("proxy<bool>: function='x'; default=maybe;"),
                 QzvPref::Detail::BadConversion);
    EXPECT_EQ(find("proxy<short>: function='x'; default=70000;"), nullptr);
    EXPECT_TRUE(factory().sources().empty());
}

TEST_F(Proxy, OneSourcePerCategoryAndFunction) {
    IDataSource* first = find("proxy<short>: update-category='Grad Type'; function='Set Grad Type'");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find("proxy<bool>:update-category='Grad Type';function='Set Grad Type';default=1;"),
              first);
    EXPECT_EQ(find("ds-proxy-Grad Type-Set Grad Type"), first);
    EXPECT_EQ(commands.objectsIn(7), 1u); // registered once
    EXPECT_TRUE(commands.dispatched.empty());
}

TEST_F(Proxy, AFunctionRunsOnceAtCreationOnlyWithADefault) {
    IDataSource* withDefault =
        find("proxy<short>: update-category='Grad Type'; function='Set Grad Type'; default=2;");
    ASSERT_EQ(commands.dispatched.size(), 1u);
    EXPECT_EQ(commands.dispatched[0].function, "Set Grad Type");
    EXPECT_EQ(commands.dispatched[0].object, proxyOf(withDefault));
    EXPECT_EQ(commands.dispatched[0].shortSeen, 2);
    find("proxy<short>: update-category='Grad Type'; function='Other'");
    EXPECT_EQ(commands.dispatched.size(), 1u);
}

TEST_F(Proxy, ValuesFlowBetweenControlAndCommandTable) {
    IDataSource* source =
        find("proxy<short>: update-category='Grad Type'; function='Set Grad Type'");
    auto* typed = dynamic_cast<ProxyDataSource<short>*>(source);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getReferenceCount(), 1); // its own proxy listens
    RecordingListener control;
    source->registerForChangeNotifications(&control, false);

    // Program to control: the update dispatcher sets the category's value.
    commands.pushShort(7, 4);
    EXPECT_EQ(typed->getValue(), 4);
    EXPECT_EQ(control.calls, 1);

    // Control to program: the function runs and reads the value back.
    commands.modifiers = 0x0200;
    typed->setValue(6, &control);
    ASSERT_EQ(commands.dispatched.size(), 2u); // the push above ran it too
    EXPECT_EQ(commands.dispatched[1].shortSeen, 6);
    EXPECT_EQ(commands.dispatched[1].modifiers, 0x0200);
    EXPECT_EQ(commands.dispatched[1].argument, 0);
    source->unregisterForChangeNotifications(&control);
    EXPECT_TRUE(alive(source)); // the proxy still listens
}

TEST_F(Proxy, ASourceWithoutFunctionGoesWithItsLastControlAndLeavesTheTable) {
    IDataSource* source = find("proxy<short>: update-category='Grad Type';");
    ASSERT_EQ(commands.objectsIn(7), 1u);
    {
        RecordingListener control;
        source->registerForChangeNotifications(&control, false);
        commands.pushShort(7, 3);
        EXPECT_EQ(control.calls, 1);
    } // the control goes, and with it the source and its proxy
    EXPECT_FALSE(alive(source));
    EXPECT_EQ(find("ds-proxy-Grad Type-"), nullptr);
    EXPECT_EQ(commands.objectsIn(7), 0u);
    commands.pushShort(7, 5); // reaches nothing
}

TEST_F(Proxy, TheSourceGoingBeforeItsControlLeavesNothingDangling) {
    IDataSource* source =
        find("proxy<short>: update-category='Grad Type'; function='Set Grad Type'");
    auto control = std::make_unique<RecordingListener>();
    source->registerForChangeNotifications(control.get(), false);
    ProxyDataSources::finalize();
    EXPECT_EQ(control->getDataSource(), nullptr);
    EXPECT_EQ(commands.objectsIn(7), 0u);
    EXPECT_EQ(find("ds-proxy-Grad Type-Set Grad Type"), nullptr);
    control.reset(); // touches no freed source
    commands.pushShort(7, 1);
    EXPECT_TRUE(commands.dispatched.empty());
}

TEST_F(Proxy, ProxiesOutliveTheRegistrysShutDown) {
    IDataSource* source =
        find("proxy<short>: update-category='Grad Type'; function='Set Grad Type'");
    DataSourceRegistry::instance()->finalize(); // proxies are not finalized with it
    EXPECT_TRUE(alive(source));
    commands.pushShort(7, 8); // the proxy was let go of by finalize: no dispatch
    EXPECT_EQ(proxyValueOf<short>(source), 8);
    EXPECT_TRUE(commands.dispatched.empty());
}

TEST_F(Proxy, ProxyEventsRunTheirFunctionWhenClicked) {
    IEventResponder* responder = BindingServices()->findEvent("proxy: function='Fill'");
    ASSERT_NE(responder, nullptr);
    EXPECT_EQ(responder->getName(), "event-proxy-Fill");
    EXPECT_EQ(BindingServices()->findEvent("proxy: function = 'x'; function='Fill';"), responder);
    EXPECT_EQ(BindingServices()->findEvent("event-proxy-Fill"), responder);
    EXPECT_EQ(BindingServices()->findEvent("proxy: update-category='Grad Type';"), nullptr);
    EXPECT_EQ(BindingServices()->findEvent(" proxy: function='Fill'"), nullptr);
    EXPECT_EQ(ProxyEvents::instance()->responders().size(), 1u);

    EventClick click;
    EventDoubleClick doubleClick;
    ASSERT_TRUE(BindingServices()->bind("event-responder: proxy: function='Fill';", &click));
    click.fireEvent(nullptr);
    doubleClick.registerForEvent(responder);
    doubleClick.fireEvent(nullptr); // no value: a double click is a click
    ASSERT_EQ(commands.dispatched.size(), 2u);
    EXPECT_EQ(commands.dispatched[0].function, "Fill");
    EXPECT_TRUE(commands.toolClicks.empty());
}

TEST_F(Proxy, AProxyEventAndItsButtonMayGoInEitherOrder) {
    IEventResponder* responder = ProxyEvents::instance()->create("proxy: function='Fill'");
    {
        EventClick button; // goes first
        button.registerForEvent(responder);
    }
    auto button = std::make_unique<EventClick>();
    button->registerForEvent(responder);
    ProxyEvents::finalize(); // goes first
    EXPECT_TRUE(button->responders().empty());
    EXPECT_EQ(BindingServices()->findEvent("event-proxy-Fill"), nullptr);
    button->fireEvent(nullptr);
    button.reset();
    EXPECT_TRUE(commands.dispatched.empty());
}

TEST_F(Proxy, CommandServicesLeavingFirstAreNotCalledAfterwards) {
    find("proxy<short>: update-category='Grad Type';");
    Testing::FakeCommands* gone = &commands;
    CommandServiceSlot::set(nullptr); // the headless default answers now
    ProxyDataSources::finalize();
    EXPECT_EQ(gone->objectsIn(7), 1u); // no call reached the old services
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::DataBinding {
namespace {

// The modifier keys a palette command reads are the ones the window system
// reports held; headless none are.
TEST(CommandServiceModifiers, TheHeldKeysComeFromTheKeyboardState) {
    struct HeldKeys : Platform::IKeyboardState {
        uint32_t HeldModifiers() override { return 0x0200 | 0x0800; }
    } held;
    ICommandServices headless;
    EXPECT_EQ(headless.getCurrentKeyModifiers(), 0);
    Platform::KeyboardState::set(&held);
    EXPECT_EQ(headless.getCurrentKeyModifiers(), 0x0A00);
    Platform::KeyboardState::set(nullptr);
    EXPECT_EQ(headless.getCurrentKeyModifiers(), 0);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
