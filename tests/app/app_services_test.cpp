// The application-services object: one instance that _AppServices() answers
// once installed, feature questions through it, the scroll-bar adjustment
// and the displays reached through their registered interface; the shell's
// parts it keeps.
#include "app/app_services_impl.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "commands/command_table.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "platform/ui/ui_geometry.h"

#include <gtest/gtest.h>

#include <tuple>
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

struct ScrollbarDisplays : App::IDisplays {
    bool showScrollbars() override { return true; }
};

TEST(AppServices, OneInstanceServesEveryView) {
    App::AppServicesImpl* services = App::AppServicesImpl::instance();
    EXPECT_EQ(services, App::AppServicesImpl::instance());
    orvella_test::AtScopeExit unregister([] { Framework::AppServicesSlot::set(nullptr); });
    App::InstallAppServices();
    Framework::ICombinedServices* combined = services;
    EXPECT_EQ(_AppServices(), combined);
    EXPECT_EQ(static_cast<Framework::IMonitorServices*>(_AppServices()),
              static_cast<Framework::IMonitorServices*>(services));
    Framework::AppServicesSlot::set(nullptr);
    EXPECT_NE(_AppServices(), combined);
}

// A string table first asked for before the program's resources are known
// (as code that runs before the program's start does) holds none of its
// strings; once the services are installed it answers them.
// The shell's parts: each area's object is made once, value-initialised,
// and is the same one at every later call and through the shell; areas of
// different types keep different objects.
TEST(AppServices, TheShellPartsKeepOneObjectPerArea) {
    struct FirstArea {
        int count;
        bool on;
    };
    struct SecondArea {
        int count = 7;
    };
    App::ShellParts& parts = App::TheShellParts();
    EXPECT_EQ(&parts, &App::AppServicesImpl::instance()->parts());
    FirstArea& first = parts.held<FirstArea>();
    EXPECT_EQ(first.count, 0);
    EXPECT_FALSE(first.on);
    first.count = 3;
    EXPECT_EQ(&parts.held<FirstArea>(), &first);
    EXPECT_EQ(parts.held<FirstArea>().count, 3);
    SecondArea& second = parts.held<SecondArea>();
    EXPECT_EQ(second.count, 7);
    EXPECT_NE(static_cast<void*>(&second), static_cast<void*>(&first));
    // A parts object of its own keeps objects apart from the program's.
    App::ShellParts own;
    EXPECT_EQ(own.held<FirstArea>().count, 0);
    EXPECT_EQ(parts.held<FirstArea>().count, 3);
}

TEST(AppServices, StringsAskedForBeforeInstallingAreReadAfterIt) {
    orvella_test::AtScopeExit unregister([] {
        Framework::AppServicesSlot::set(nullptr);
        Platform::String::Table::finalize();
    });
    Framework::AppServicesSlot::set(nullptr);
    Platform::String::Table::finalize();
    {
        orvella_test::ScopedEnv unknown("ORVELLA_RESOURCES", "/nonexistent-orvella-resources");
        EXPECT_FALSE(Platform::String::Table::instance()->stringExists(L"Str#", L"pluginAlert"));
    }
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
    App::InstallAppServices();
    EXPECT_TRUE(Platform::String::Table::instance()->stringExists(L"Str#", L"pluginAlert"));
}

TEST(AppServices, FeatureQuestionsReachTheFeatureSet) {
    orvella_test::AtScopeExit unregister([] { Framework::AppServicesSlot::set(nullptr); });
    App::InstallAppServices();
    std::set<std::string> names;
    staticFeaturesInitialize(names);
    setFeaturesEnabled(names);
    EXPECT_TRUE(_AppServices()->FeatureEnabled("Scripting"));
    EXPECT_FALSE(_AppServices()->FeatureEnabled("Chromeless-Mode"));
    Feature::Finalize();
    EXPECT_FALSE(_AppServices()->FeatureEnabled("Scripting"));
}

TEST(AppServices, ScrollBarsComeOffOnlyWhenShown) {
    App::AppServicesImpl* services = App::AppServicesImpl::instance();
    Platform::Rect rect;
    rect.width = 800;
    rect.height = 600;
    services->adjustRectForScrollBars(rect);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);

    ScrollbarDisplays displays;
    {
        orvella_test::ScopedSlot<Registered<App::IDisplays>> shown(&displays);
        services->adjustRectForScrollBars(rect);
    }
    EXPECT_EQ(rect.width, 800 - App::kScrollBarWidth);
    EXPECT_EQ(rect.height, 600 - App::kScrollBarWidth);

    const ::Rect screen = services->getMainMonitorRect(true);
    EXPECT_GT(screen.right, screen.left);
    EXPECT_GT(screen.bottom, screen.top);
}

// The display questions are answered by the display list.
TEST(AppServices, DisplaysComeFromTheDisplayList) {
    App::ScreenInfo screen;
    screen.width = 1920;
    screen.height = 1080;
    screen.visibleY = 25;
    screen.visibleWidth = 1920;
    screen.visibleHeight = 1000;
    screen.widthMm = 1920 * 25.4 / 144;
    screen.heightMm = 1080 * 25.4 / 144;
    App::SetScreenSource([screen] { return std::vector<App::ScreenInfo>{screen}; });
    App::Monitors::finalize();
    App::AppServicesImpl* services = App::AppServicesImpl::instance();
    const ::Rect full = services->getMainMonitorRect(true);
    const ::Rect visible = services->getMainMonitorRect(false);
    EXPECT_EQ(std::make_tuple(full.top, full.left, full.bottom, full.right), std::make_tuple(0, 0, 1080, 1920));
    EXPECT_EQ(std::make_tuple(visible.top, visible.left, visible.bottom, visible.right),
              std::make_tuple(25, 0, 1025, 1920));
    EXPECT_FLOAT_EQ(services->getDPI(0), 144.0f);
    EXPECT_EQ(services->getDPI(1), -1.0f);
    EXPECT_FLOAT_EQ(services->getBaseUnit(), 17.6f);
    App::SetScreenSource({});
    App::Monitors::finalize();
}

} // namespace

namespace {

struct KeyTargets : App::IEventTargets {
    void handleKeyDownEvent(EventRecord& event, uint16_t) override { keys.push_back(event); }
    std::vector<EventRecord> keys;
};

std::vector<CMDParams> gServiceRuns;

// The command services of the services object: a key event made from a
// character, a command run by key, and the category names and update table
// reached through it.
TEST(AppServices, CommandsEventsAndCategories) {
    App::AppServicesImpl* services = App::AppServicesImpl::instance();
    KeyTargets targets;
    Registered<App::IEventTargets>::set(&targets);
    orvella_test::AtScopeExit unregister([] { Registered<App::IEventTargets>::set(nullptr); });

    bool handled = true;
    services->dispatchEvent(97, 0x0100, handled);
    ASSERT_EQ(targets.keys.size(), 1u);
    EXPECT_EQ(targets.keys[0].what, keyDown);
    EXPECT_EQ(targets.keys[0].message, uint32_t(97 | (97 << 16)));
    EXPECT_EQ(targets.keys[0].modifiers, 0x0100);
    EXPECT_TRUE(handled); // neither read nor written

    ASSERT_TRUE(attach_command("Toolbox|Brush", [](const CMDParams& p) { gServiceRuns.push_back(p); },
                               nullptr));
    EXPECT_TRUE(services->execute_command("Toolbox|Brush", ""));
    ASSERT_EQ(gServiceRuns.size(), 1u);
    EXPECT_EQ(gServiceRuns[0].guid, "Toolbox|Brush");
    EXPECT_EQ(gServiceRuns[0].invokedName, "Toolbox|Brush");
    EXPECT_EQ(gServiceRuns[0].context, "");
    ASSERT_TRUE(attach_command("Toolbox|Brush", &CMDNotAvailable, nullptr));

    EXPECT_EQ(services->NameToCategory("Current Tool"), 148);
    EXPECT_EQ(services->NameToCategory("current tool"), -1);
    EXPECT_TRUE(services->ToolWillAcceptLayerSelectionChange()); // the brush needs no reset
    EXPECT_TRUE(services->isLayerMaskDisabled(nullptr));
    EXPECT_FALSE(services->isLayerMaskFocused(nullptr));
    EXPECT_EQ(services->getCruiserPreview(nullptr), nullptr);
    EXPECT_FALSE(services->DocumentWillAcceptLayerSelectionExtension(nullptr));
}

} // namespace
