// The registry: the selectors a module receives around each call with its
// load count, what registration keeps and refuses, and loading modules from
// plug-in folders with their declared interface version checked first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "plugins/host/output_preview_suite.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// What the test module heard, and what it registers when it starts.
std::vector<std::string> heard;
// Runs inside the module's start-up call, because a registration needs a starting module to own
// it.
std::function<void()> on_startup;
// What the module answers to a reload; an error here makes the load before a call fail.
int32_t reload_result = kXqzNoError;

// Records each selector before acting on it, so failed calls are heard too. At start-up it stores
// an address in globals, which later tests look for to see that the host keeps the value and hands
// it back.
int32_t recording_entry(const char* selector, void* message) {
    heard.emplace_back(selector);
    auto* header = static_cast<XqzPluginMessage*>(message);
    if (std::string(selector) == kXqzStartupSelector) {
        header->globals = &heard;
        if (on_startup) on_startup();
    }
    if (std::string(selector) == kXqzReloadSelector) return reload_result;
    return kXqzNoError;
}

class PluginRegistryTest : public ::testing::Test {
protected:
    // The registry and the variables above are shared by all tests in the file, so each test
    // begins from an empty registry and a module that registers nothing and reloads without error.
    void SetUp() override {
        before_install_plugins();
        heard.clear();
        on_startup = nullptr;
        reload_result = kXqzNoError;
    }
    void TearDown() override { before_install_plugins(); }

    // Starts a built-in module that registers through `registering`.
    bool start(std::function<void()> registering) {
        on_startup = std::move(registering);
        auto module = std::make_unique<AI_code_module>();
        module->entry = recording_entry;
        bool kept = start_module(std::move(module));
        // The function usually captures locals of the calling test by reference, so it must not
        // stay behind after the start.
        on_startup = nullptr;
        return kept;
    }
    // Returns the registered item, or null if it was refused. The selectors of the start are
    // dropped, so a test sees just the sends of its own calls.
    AI_plugin_instance* start_with(int16_t kind, const char* identifier, uint32_t flags = 0) {
        AI_plugin_instance* made = nullptr;
        start([&] { made = add_AIplugin(kind, U"Item", identifier, kind, 0, nullptr, flags); });
        heard.clear();
        return made;
    }
};

using Selectors = std::vector<std::string>;

TEST_F(PluginRegistryTest, StartingSendsStartupThenUnloadAndDropsAModuleThatRegistersNothing) {
    // The module is still loaded and unloaded in full; it is dropped afterwards because nothing
    // was registered.
    EXPECT_FALSE(start(nullptr));
    EXPECT_EQ(heard, (Selectors{kXqzStartupSelector, kXqzUnloadSelector}));
    EXPECT_TRUE(registry().code_modules.empty());

    heard.clear();
    EXPECT_TRUE(start([] { add_AIplugin(kPluginOutputPreview, U"Kept", {}, 8, 0, nullptr, 0); }));
    EXPECT_EQ(heard, (Selectors{kXqzStartupSelector, kXqzUnloadSelector}));
    ASSERT_EQ(registry().code_modules.size(), 1u);
    // The unload after start-up gave back the hold taken for it, so the first later call has to
    // reload.
    EXPECT_EQ(registry().code_modules[0]->lock_count, 0);
    EXPECT_EQ(registry().code_modules[0]->globals, &heard); // kept for the next call
    EXPECT_EQ(registry().npoutput_previews, 1);
}

TEST_F(PluginRegistryTest, CallsLoadAndUnloadAroundTheSelectorAndLockKeepsTheModuleLoaded) {
    // The steps below share this one module and depend on their order, as the count left by one
    // decides what the next one sends. A call from count 0 reloads, runs and unloads. Lock keeps
    // its hold, so the call after it is sent alone at count 1. Unlock then gives back both its own
    // and the kept hold, and the unload follows.
    AI_plugin_instance* brush = start_with(kPluginBrush, "brush", kMethodBrush);
    ASSERT_NE(brush, nullptr);
    const std::string filter = "Plugin Brush Options";
    struct Step {
        const char* selector;
        Selectors sent;
        int32_t count_after;
    } steps[] = {
        {"Plugin Brush Options", {kXqzReloadSelector, "Plugin Brush Options", kXqzUnloadSelector}, 0},
        {kXqzLockSelector, {kXqzReloadSelector, kXqzLockSelector}, 1},
        {"Plugin Brush Options", {"Plugin Brush Options"}, 1},
        {kXqzUnlockSelector, {kXqzUnlockSelector, kXqzUnloadSelector}, 0},
    };
    for (const Step& step : steps) {
        heard.clear();
        EXPECT_EQ(call_AIplugin(brush, step.selector, nullptr), kXqzNoError);
        EXPECT_EQ(heard, step.sent) << step.selector;
        EXPECT_EQ(brush->module->lock_count, step.count_after) << step.selector;
    }
    EXPECT_EQ(call_AIplugin(nullptr, kXqzLockSelector, nullptr), kXqzBadParameter);

    // A reload that fails answers 'NAM?' and leaves the module counted loaded.
    heard.clear();
    // The selector itself is not sent after the failed reload, so the reload is all that is heard.
    reload_result = kXqzCannot;
    EXPECT_EQ(call_AIplugin(brush, "Plugin Brush Options", nullptr), kXqzNoSuchSelector);
    EXPECT_EQ(heard, (Selectors{kXqzReloadSelector}));
    EXPECT_EQ(brush->module->lock_count, 1);
}

TEST_F(PluginRegistryTest, MenuCallsSendByKindOrAboutWithTheControlKey) {
    AI_plugin_instance* kind = start_with(kPluginLayerKind, "lens");
    ASSERT_NE(kind, nullptr);
    // The number is a place among the registered layer kinds. One kind is registered, so 0 is
    // valid while -1 and 1 are refused.
    EXPECT_EQ(invoke_AIplugin_floater(0), kXqzNoError);
    EXPECT_EQ(heard, (Selectors{kXqzReloadSelector, kXqzFloaterMenuHitSelector, kXqzUnloadSelector}));
    heard.clear();
    EXPECT_EQ(invoke_AIplugin_floater(0, true), kXqzNoError);
    EXPECT_EQ(heard, (Selectors{kXqzReloadSelector, kXqzAboutSelector, kXqzUnloadSelector}));
    EXPECT_EQ(invoke_AIplugin_floater(-1), kXqzBadParameter);
    EXPECT_EQ(invoke_AIplugin_floater(1), kXqzBadParameter);
    EXPECT_EQ(find_PCP_for_floater(1), nullptr);

    AI_plugin_instance* preview = start_with(kPluginOutputPreview, "");
    XqzPluginMessage message{};
    // Both selectors go out under a single load, parameters first. The list needs no clearing
    // before this call because start_with has just emptied it.
    EXPECT_EQ(invoke_AIplugin_with_PCP(preview, &message), kXqzNoError);
    EXPECT_EQ(heard, (Selectors{kXqzReloadSelector, kXqzGetFilterParametersSelector, kXqzGoFilterSelector,
                                kXqzUnloadSelector}));
    // The host fills in the caller's message from the module, so the value set at start-up reaches
    // a message that began as zeros.
    EXPECT_EQ(message.globals, &heard);
    EXPECT_EQ(invoke_AIplugin_with_PCP(nullptr, &message), kXqzBadParameter);
}

TEST_F(PluginRegistryTest, ModuleWithoutEntryAnswersNoSuchSelector) {
    AI_plugin_instance* brush = start_with(kPluginBrush, "brush");
    brush->module->entry = nullptr;
    // The failed load leaves the count at 1. The load below makes it 2 without a send, the first
    // unload makes it 1, and the second reaches 0, sends unload and gets the error of a module
    // without an entry.
    EXPECT_EQ(call_AIplugin(brush, kXqzLockSelector, nullptr), kXqzNoSuchSelector);
    EXPECT_EQ(load_AIplugin(brush, true), kXqzNoError); // already counted loaded
    EXPECT_EQ(unload_AIplugin(brush), kXqzNoError);
    EXPECT_EQ(unload_AIplugin(brush), kXqzNoSuchSelector); // the last hold sends unload
}

TEST_F(PluginRegistryTest, BrushesTakeMenuNumbersByTheirFlags) {
    std::vector<AI_plugin_instance*> made;
    // All four are added in one start-up, so their numbers are given out in this order.
    start([&] {
        for (uint32_t flags : std::vector<uint32_t>{kMethodBrush | kStrokeBrush, 0u, kStrokeBrush, kMethodBrush})
            made.push_back(add_AIplugin(kPluginBrush, U"Brush", "b", 7, 0, nullptr, flags));
    });
    ASSERT_EQ(made.size(), 4u);
    // Method brushes count from 100, stroke brushes from 10 and the rest from 0, each group on its
    // own. The first brush has both flags and takes 100, so the method flag wins; the last one
    // gets 101.
    const int16_t expected[] = {100, 0, 10, 101};
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->menu_index, expected[i]) << i;
    EXPECT_EQ(registry().plugin_brushes.size(), 4u);
}

TEST_F(PluginRegistryTest, IdentifiersAreRequiredAndNeverCutButLongNamesAre) {
    const std::string longest(kMaxIdentifierLength, 'i');
    struct Case {
        int16_t kind;
        std::string identifier;
        bool kept;
    } cases[] = {
        {kPluginBrush, "", false},
        {kPluginLayerKind, "", false},
        {kPluginOutputPreview, "", true},
        {kPluginLayerKind, longest, true},
        {kPluginLayerKind, longest + "x", false},
    };
    // Each case starts a module of its own. The three refused ones, two empty identifiers and one
    // a character too long, leave one problem each.
    for (const Case& c : cases) {
        AI_plugin_instance* made = nullptr;
        start([&] { made = add_AIplugin(c.kind, U"Item", c.identifier, c.kind, 0, nullptr, 0); });
        EXPECT_EQ(made != nullptr, c.kept) << c.kind << " " << c.identifier;
        // An identifier is kept whole or refused, so a registered one must equal what was passed
        // in.
        if (made) EXPECT_EQ(made->identifier, c.identifier);
    }
    EXPECT_EQ(registry().problems.size(), 3u);

    // Registration outside a module's start-up has no module to own it.
    EXPECT_EQ(add_AIplugin(kPluginOutputPreview, U"Late", {}, 8, 0, nullptr, 0), nullptr);

    // Emptied so that the count of 1 below belongs to the shortened name alone. The item is still
    // registered, with the cut reported as a problem.
    registry().problems.clear();
    const std::u32string name(200, U'n');
    AI_plugin_instance* made = nullptr;
    start([&] { made = add_AIplugin(kPluginOutputPreview, name, {}, 8, 0, nullptr, 0); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, name.substr(0, kMaxNameLength));
    EXPECT_EQ(registry().problems.size(), 1u);
}

TEST_F(PluginRegistryTest, PreviewNamesAreReadNoFurtherThanTheRecordHolds) {
    // Exactly as many characters as the record keeps plus one, no terminator:
    // a read past the array would be caught by the address sanitizer.
    std::vector<int32_t> unterminated(kMaxNameLength + 1, 'a');
    XqzAddOutputPreviewData data{unterminated.data()};
    AI_plugin_instance* made = nullptr;
    // The checks run inside the start-up function because the callback registers for the module
    // that is starting.
    start([&] {
        EXPECT_EQ(xqzAddOutputPreview(nullptr, &data), kXqzNoError);
        EXPECT_EQ(xqzAddOutputPreview(nullptr, nullptr), kXqzBadParameter);
        // The callback returns just an error code, so the item is fetched from the registry. The
        // test for empty avoids reading the first element of an empty list.
        made = registry().plugin_output_previews.empty() ? nullptr : registry().plugin_output_previews[0];
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name.size(), kMaxNameLength);
}

TEST_F(PluginRegistryTest, LoadsOnlyModulesOfThisInterfaceVersionFromAbsoluteFolders) {
    const std::string folder = ORVELLA_TEST_PLUGIN_FOLDER;
    // Splitting at the colons gives two empty parts, before the first colon and between the double
    // ones, and both are left out.
    EXPECT_EQ(split_plugin_folders(":" + folder + "::/b"), (std::vector<std::string>{folder, "/b"}));

    // Counts modules, not items: sample.so and sample_format.so are the 2, though together they
    // register four items. A bad folder or module does not stop the ones after it.
    EXPECT_EQ(load_plugin_folders({"relative/plugins", folder, folder + "/missing"}), 2);
    ASSERT_EQ(registry().plugin_output_previews.size(), 1u);
    const AI_plugin_instance* sample = registry().plugin_output_previews[0];
    EXPECT_EQ(utf8_of(sample->name), "Sample Invert");
    EXPECT_EQ(sample->module->file, folder + "/sample.so");
    EXPECT_EQ(loaded_plugin_lines(), (std::vector<std::string>{"Sample Invert (" + folder + "/sample.so)",
                                                               "Sample Dab (" + folder + "/sample.so)",
                                                               "Sample Lens (module) (" + folder + "/sample.so)",
                                                               "Sample PPM (" + folder + "/sample_format.so)"}));

    // The wrong version was refused before its entry (which aborts) ran.
    const auto& problems = registry().problems;
    // Problems stand in the order they were met: the relative folder, the module inside the good
    // folder, then the missing folder. The size is asserted first because the lines below index
    // the list.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("not an absolute path"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("wrong_version.so: declares interface version 99"), std::string::npos)
        << problems[1];
    EXPECT_NE(problems[2].find("cannot be read"), std::string::npos) << problems[2];
}

} // namespace

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

struct HeardRender {
    void* layer = nullptr;
    Rect area{};
    int renders = 0;
} heard_render;

// Registers a layer kind without the lens flag and notes the last render it gets. The area is
// copied because the message only lends a pointer to it.
int32_t rendering_entry(const char* selector, void* message) {
    if (std::string(selector) == kXqzStartupSelector) {
        add_AIplugin(kPluginLayerKind, U"Lens", "lens", 6, 0, nullptr, 0);
    } else if (std::string(selector) == kXqzFloaterRenderSelector) {
        auto* m = static_cast<XqzFloaterMessage*>(message);
        heard_render.layer = m->layer;
        heard_render.area = *static_cast<Rect*>(m->data);
        ++heard_render.renders;
    }
    return kXqzNoError;
}

// The picture model's undo re-renders a plug-in layer through the host that
// start-up registers: the plug-in that made the layer gets the layer and the
// area; a layer naming no registered kind reaches no plug-in.
TEST(PluginLayerHost, RendersReachThePluginThatMadeTheLayer) {
    // This test does not use the fixture, so it empties the registry itself here and again at the
    // end.
    before_install_plugins();
    register_plugin_host();
    auto module = std::make_unique<AI_code_module>();
    module->entry = rendering_entry;
    ASSERT_TRUE(start_module(std::move(module)));
    // A local layer in no canvas and never adopted: a direct render needs only a plugin_instance
    // that the registry knows.
    Picture::cruiser_plugin lens;
    lens.plugin_instance = find_PCP_for_floater(0);
    Rect area{1, 2, 3, 4};
    Registered<Picture::IPluginHost>::get().pf_render(&lens, &area);
    EXPECT_EQ(heard_render.renders, 1);
    EXPECT_EQ(heard_render.layer, &lens);
    EXPECT_EQ(heard_render.area.right, 4);

    Picture::cruiser_plugin stray;
    // The host has to look the pointer up by address before using it, as reading this Rect as a
    // plug-in record would be undefined. The render count staying at 1 shows that nothing was
    // sent.
    stray.plugin_instance = &area; // not a record of the registry
    Registered<Picture::IPluginHost>::get().pf_render(&stray, &area);
    EXPECT_EQ(heard_render.renders, 1);
    // The registered host would otherwise stay in place for tests that run later.
    Registered<Picture::IPluginHost>::set(nullptr);
    before_install_plugins();
}

} // namespace
