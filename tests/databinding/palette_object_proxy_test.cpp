// Tests of the palette-object proxy on its own: which value kinds each data
// source carries, which setters act for which proxy type, notification, the
// function run on changes and clicks, tool double clicks, and the update
// table.
#include "factory_test_support.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::FactoryTest;
using Testing::RecordingListener;
using P = _PaletteObjectProxy;

class PaletteProxy : public FactoryTest {
protected:
    // Unnamed, so none of them enters the registry.
    DataSource<bool> flag{"", false, false};
    DataSource<short> number{"", 3, false};
    DataSource<int> fixed{"", 0x10000, false};
    DataSource<TKvoStringUTF8> text{"", TKvoStringUTF8("Chalk"), false};
    DataSource<unsigned int> pixel{"", 0u, false};
};

TEST_F(PaletteProxy, EachDataSourceCarriesItsOwnKind) {
    const struct {
        IDataSource* source;
        bool fixed, shortValue, boolValue, string;
    } cases[] = {
        {&flag, false, false, true, false},   {&number, false, true, false, false},
        {&fixed, true, false, false, false},  {&text, false, false, false, true},
        {&pixel, false, false, false, false}, {nullptr, false, false, false, false},
    };
    for (const auto& c : cases) {
        P proxy(c.source, P::kShortProxy, "");
        EXPECT_EQ(proxy.HasFixed(), c.fixed);
        EXPECT_EQ(proxy.HasShort(), c.shortValue);
        EXPECT_EQ(proxy.HasBool(), c.boolValue);
        EXPECT_EQ(proxy.HasString(), c.string);
        EXPECT_EQ(proxy.getDataSource(), c.source);
    }
    P onText(&text, P::kStringProxy, "");
    TKvoStringUTF8 read("untouched");
    P(nullptr, P::kEventProxy, "").GetString(read);
    EXPECT_STREQ(read.GetUTF8(), "untouched");
    onText.GetString(read);
    EXPECT_STREQ(read.GetUTF8(), "Chalk");
    EXPECT_EQ(P(&number, P::kShortProxy, "").GetShort(), 3);
    EXPECT_EQ(P(&fixed, P::kFixedProxy, "").GetFixed(), 0x10000);
    EXPECT_EQ(P(&flag, P::kShortProxy, "").GetFixed(), 0);
    EXPECT_FALSE(P(nullptr, P::kBoolProxy, "").GetBool());
}

TEST_F(PaletteProxy, GetTypeIsAlwaysZero) {
    for (P::ProxyType type : {P::kFixedProxy, P::kShortProxy, P::kBoolProxy, P::kStringProxy,
                              P::kEnableProxy, P::kEventProxy})
        EXPECT_EQ(P(&flag, type, "").GetType(), 0);
}

TEST_F(PaletteProxy, SettersActOnlyOnTheirKindAndBoolsOnlyForBoolProxies) {
    P enable(&flag, P::kEnableProxy, "");
    enable.SetBool(true, false);
    EXPECT_FALSE(flag.getValue());
    enable.Enable(true, false);
    EXPECT_TRUE(flag.getValue());
    P(&flag, P::kBoolProxy, "").Enable(false, false); // not an enable proxy
    EXPECT_TRUE(flag.getValue());
    P(&flag, P::kBoolProxy, "").SetBool(false, false);
    EXPECT_FALSE(flag.getValue());

    P onBool(&flag, P::kShortProxy, "");
    onBool.SetShort(9, false);
    onBool.SetFixed(9, false);
    EXPECT_FALSE(flag.getValue());

    // Fixed, short, string and pixel setters act whatever the proxy type.
    P(&fixed, P::kShortProxy, "").SetFixed(0x28000, false);
    EXPECT_EQ(fixed.getValue(), 0x28000);
    P(&pixel, P::kFixedProxy, "").SetPixel(0xFF00FFu, false);
    EXPECT_EQ(pixel.getValue(), 0xFF00FFu);
    P(&text, P::kFixedProxy, "").SetString(TKvoStringUTF8("Oil"), false);
    EXPECT_STREQ(text.getValue().GetUTF8(), "Oil");

    P empty(nullptr, P::kBoolProxy, "");
    empty.SetBool(true, false);
    empty.Enable(true, false);
    empty.Update(true); // nothing to notify
}

TEST_F(PaletteProxy, SettingNotifiesOnlyAChange) {
    RecordingListener control;
    number.registerForChangeNotifications(&control, false);
    P proxy(&number, P::kShortProxy, "");
    proxy.SetShort(3, false);
    EXPECT_EQ(control.calls, 0);
    proxy.SetShort(4, false);
    EXPECT_EQ(number.getValue(), 4);
    EXPECT_EQ(control.calls, 1);

    proxy.Update(false);
    EXPECT_EQ(control.calls, 1);
    proxy.Update(true); // unchanged value, every listener told
    EXPECT_EQ(control.calls, 2);
}

TEST_F(PaletteProxy, ChangesAndClicksRunTheFunction) {
    auto proxy = std::make_unique<P>(&number, P::kShortProxy, "");
    proxy->setFunction("Set Grad Type");
    number.registerForChangeNotifications(proxy.get(), false);
    commands.modifiers = 0x0800;
    number = short(5);
    proxy->onClick(nullptr, nullptr);
    ASSERT_EQ(commands.dispatched.size(), 2u);
    for (const auto& dispatch : commands.dispatched) {
        EXPECT_EQ(dispatch.function, "Set Grad Type");
        EXPECT_EQ(dispatch.object, proxy.get());
        EXPECT_EQ(dispatch.modifiers, 0x0800);
        EXPECT_EQ(dispatch.shortSeen, 5);
    }
    // The proxy leaves the source when it goes.
    proxy.reset();
    number = short(6);
    EXPECT_EQ(commands.dispatched.size(), 2u);
}

TEST_F(PaletteProxy, DoubleClicksGoToTheToolboxForShortsAndStrings) {
    P onShort(&number, P::kShortProxy, "");
    P onText(&text, P::kStringProxy, "");
    P onFlag(&flag, P::kBoolProxy, "");
    onFlag.setFunction("Toggle");
    EventDoubleClick doubleClick;
    for (P* proxy : {&onShort, &onText, &onFlag})
        doubleClick.registerForEvent(proxy);
    doubleClick.fireEvent(nullptr);
    EXPECT_EQ(commands.toolClicks, (std::vector<std::string>{"3", "Chalk"}));
    ASSERT_EQ(commands.dispatched.size(), 1u);
    EXPECT_EQ(commands.dispatched[0].function, "Toggle");
}

TEST_F(PaletteProxy, FunctionsAreCutAtAZeroByteAndAt255Bytes) {
    P proxy(nullptr, P::kEventProxy, "");
    proxy.onClick(nullptr, nullptr);
    EXPECT_EQ(commands.dispatched.back().function, ""); // never set
    proxy.setFunction(std::string(300, 'f'));
    EXPECT_EQ(proxy.function(), std::string(255, 'f'));
    proxy.setFunction(std::string("Fill\0Rest", 9));
    EXPECT_EQ(proxy.function(), "Fill");
    proxy.onClick(nullptr, nullptr);
    EXPECT_EQ(commands.dispatched.back().function, "Fill");
}

TEST_F(PaletteProxy, OnlyARegisteredProxyLeavesTheUpdateTable) {
    { P never(&flag, P::kEnableProxy, ""); }
    EXPECT_TRUE(commands.tableCalls.empty());
    {
        P registered(&flag, P::kEnableProxy, "");
        registered.registerFrameworkObject(7);
        EXPECT_EQ(registered.category(), 7);
        EXPECT_EQ(commands.objectsIn(7), 1u);
    }
    EXPECT_EQ(commands.objectsIn(7), 0u);
    EXPECT_EQ(commands.tableCalls,
              (std::vector<std::pair<bool, short>>{{true, 7}, {false, 7}}));
}

TEST_F(PaletteProxy, AProxyWithANameIsAnEventResponderFoundByIt) {
    auto proxy = std::make_unique<P>(nullptr, P::kEventProxy, "event-proxy-Test");
    EXPECT_EQ(BindingServices()->findEvent("event-proxy-Test"), proxy.get());
    proxy.reset();
    EXPECT_EQ(BindingServices()->findEvent("event-proxy-Test"), nullptr);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
