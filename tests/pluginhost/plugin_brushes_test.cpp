// Plug-in brushes: brushes registered through the brush suite, the one kept
// locked while the current definition selects it, the identifier that finds
// a brush again when menu numbers move, the settings kept in variants, and
// the host's slots of the suite.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "plugins/host/brush_suite_host.h"
#include "plugins/host/plugin_brushes.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Utility = Zantiq::Orvella::Utility;

namespace plugin_brushes_test {

using namespace Zantiq::Orvella::Plugins::Host;

// Which item heard which selector, and what the module answers.
int ref_a, ref_b, ref_stroke, ref_layer;
// Start-up, reload and unload are left out, so a test can compare the whole list with the messages
// meant for single brushes or layer kinds. The order is the order of arrival.
std::vector<std::pair<std::string, void*>> heard;
// The settings text the module hands back on a pack. It must stay below 256 characters, because
// its length travels in one byte.
std::string pack_answer;
// Returned after the settings are written, so a failing result still leaves text in the message
// for the host to ignore.
int32_t pack_result = kXqzNoError;
// Holds the last unpack as selector, colon and settings text. Tests clear it before a call that
// should send nothing, since an older value would otherwise stay.
std::string unpacked;
// The reference whose lock is refused, compared by address. With null, none of the references
// above matches and their locks succeed.
void* failing_lock = nullptr;

// The body is empty because no test runs a stroke through it; its address is the mark looked for
// in an engine's stroke procedures.
void stroke_first(XqzPicture, XqzBrushTrackingState*) {}

// Plays the plug-in's side of every message. The selector decides the real type of `message`: the
// common header is read first, and pack and unpack messages are then viewed through their own
// types. Whatever is not handled here succeeds.
int32_t brush_entry(const char* selector, void* message) {
    auto* header = static_cast<XqzPluginMessage*>(message);
    const std::string s = selector;
    if (s != kXqzStartupSelector && s != kXqzReloadSelector && s != kXqzUnloadSelector)
        heard.emplace_back(s, header->plugin_ref);
    // Comes after the recording, so a refused lock still shows in `heard` as an attempt. It also
    // comes before the install below, so a refused brush installs nothing.
    if (s == kXqzLockSelector && header->plugin_ref == failing_lock) return kXqzCannot;
    // The first brush alone installs a stroke procedure. Locking the second brush or the stroke
    // brush therefore leaves nothing of the module's own in the engine.
    if (s == kXqzLockSelector && header->plugin_ref == &ref_a) {
        const void* table = nullptr;
        (void)header->basic->AcquireSuite(kXqzBrushSuite, kXqzBrushSuiteVersion, &table);
        // Called from inside the lock message, with no engine named. The host has to know by
        // itself which owner's engine the procedure belongs to.
        static_cast<const XqzBrushSuite*>(table)->set_general_procs(stroke_first, nullptr, nullptr);
    }
    if (s == kXqzBrushPackSelector) {
        auto* pack = reinterpret_cast<XqzBrushPackMessage*>(message);
        // Settings travel as a Pascal string: "size=8" is sent as the byte 6 and then six
        // characters. No check is made here whether a variant can hold them; that is left to the
        // host.
        pack->settings[0] = uint8_t(pack_answer.size());
        std::memcpy(pack->settings + 1, pack_answer.data(), pack_answer.size());
        return pack_result;
    }
    // Brushes and layer kinds share one message layout, so one branch reads both, and the selector
    // put in front tells them apart.
    if (s == kXqzBrushUnpackSelector || s == kXqzFloaterUnpackSelector) {
        auto* unpack = reinterpret_cast<XqzBrushUnpackMessage*>(message);
        // Reads as many characters as the length byte says and relies on no terminator.
        unpacked = s + ":" + std::string(reinterpret_cast<char*>(unpack->settings + 1), unpack->settings[0]);
    }
    return kXqzNoError;
}

// The record starts zeroed, so the one-letter name is followed by a terminator and the unused
// identifier bytes are zero. The identifier's length is not checked, which lets a test hand over
// one that the suite has to refuse.
XqzAddBrushData brush_data(const char* identifier, uint32_t flags) {
    XqzAddBrushData data{};
    data.name[0] = 'B';
    data.identifier[0] = uint8_t(std::strlen(identifier));
    std::memcpy(data.identifier + 1, identifier, std::strlen(identifier));
    data.flags = flags;
    return data;
}

const XqzBrushSuite& suite() { return *static_cast<const XqzBrushSuite*>(xqzBrushInit()); }

// Pascal form of an identifier.
std::string pascal(const std::string& text) { return std::string(1, char(text.size())) + text; }
// Borrows the string's memory. A temporary passed as `bytes(pascal("Brush A"))` lives until the
// end of the full expression, which covers the call it is an argument of, but the pointer must not
// be stored for a later statement.
const unsigned char* bytes(const std::string& p) { return reinterpret_cast<const unsigned char*>(p.data()); }

// Gives each test an empty registry, a freshly registered brush service and a blank definition.
// The recording variables are global, so they are reset here too; otherwise one test's answers
// would reach the next.
class PluginBrushesTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_install_plugins();
        register_plugin_brushes();
        heard.clear();
        pack_answer = "size=8";
        pack_result = kXqzNoError;
        unpacked.clear();
        failing_lock = nullptr;
        // Taken before the definition is blanked, so that the shared active brush can be handed
        // back as it was found.
        saved_ = active_brush().bdef;
        active_brush().bdef = BrushDef::BrushDefinition{};
        // An ordinary method. The brushes registered below get method numbers from 100 up, so a
        // test begins with no plug-in brush selected.
        active_brush().bdef.pen_type = 2;
    }
    // The order matters: the update runs on a blank definition while the registry is still filled,
    // so a brush left current can be unlocked through its record. The saved definition returns
    // after the registry is emptied, and the service is taken out last.
    void TearDown() override {
        active_brush().bdef = BrushDef::BrushDefinition{};
        update_plugin_brushes(Brush::ActiveBrushOwner::get());
        before_install_plugins();
        active_brush().bdef = saved_;
        Registered<BrushDef::IPluginBrushes>::set(nullptr);
    }
    // A built-in module registering the brushes `register_them` adds.
    void start(void (*register_them)()) {
        auto module = std::make_unique<AI_code_module>();
        // The lambda captures nothing and finds the registering function through the static
        // member. Brushes are added while the start-up message is being handled, because the suite
        // refuses them at other times.
        module->entry = [](const char* selector, void* message) -> int32_t {
            if (std::string(selector) == kXqzStartupSelector) registering();
            return brush_entry(selector, message);
        };
        // Must be set before `start_module`, which sends the start-up message that calls it.
        registering = register_them;
        ASSERT_TRUE(start_module(std::move(module)));
        // Drops whatever arrived while starting, so the lists compared later begin with the test's
        // own steps.
        heard.clear();
    }
    // The order of registration gives the numbers used throughout: Brush A becomes method 100,
    // Brush B method 101, and Stroke S stroke type 10. Adding a brush in front would shift the
    // expected values in the tests.
    static void two_methods_and_a_stroke() {
        // The flags differ on purpose: A keeps settings and so takes part in pack and unpack,
        // while B has options and keeps no settings.
        ASSERT_EQ(suite().add_brush(&ref_a, new_data("Brush A", kXqzMethodBrush | kXqzBrushKeepsSettings)), 0);
        ASSERT_EQ(suite().add_brush(&ref_b, new_data("Brush B", kXqzMethodBrush | kXqzBrushHasOptions)), 0);
        ASSERT_EQ(suite().add_brush(&ref_stroke, new_data("Stroke S", kXqzStrokeBrush)), 0);
        add_AIplugin(kPluginLayerKind, U"Layer", "Layer L", 6, 0, &ref_layer, 0);
    }
    // The vector is static and is not emptied between tests, so entries pile up over a run. Once
    // the reserved eight are used, a push may move the earlier ones. A returned pointer is good
    // until the next call, which suffices as each is used at once.
    static const XqzAddBrushData* new_data(const char* identifier, uint32_t flags) {
        static std::vector<XqzAddBrushData> kept;
        kept.reserve(8);
        kept.push_back(brush_data(identifier, flags));
        return &kept.back();
    }
    static void (*registering)();
    BrushDef::BrushDefinition saved_;
};
void (*PluginBrushesTest::registering)() = nullptr;

using Heard = std::vector<std::pair<std::string, void*>>;

// A brush whose lock fails does not become current: the brush before it is
// locked again and the definition gets its method type back.
TEST_F(PluginBrushesTest, ABrushThatFailsItsLockLeavesTheCurrentBrush) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    active_brush().bdef.pen_type = 100;
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    ASSERT_EQ(plugin_brush_pcp()->plugin_ref, &ref_a);
    // Set after Brush A has been locked, so the refusal meets the change to B and not the first
    // selection.
    failing_lock = &ref_b;
    heard.clear();
    active_brush().bdef.pen_type = 101;
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    // B gets no unlock, as its lock did not succeed. A was already unlocked to make room, so it
    // has to be locked a second time.
    EXPECT_EQ(heard, (Heard{{kXqzUnlockSelector, &ref_a}, {kXqzLockSelector, &ref_b}, {kXqzLockSelector, &ref_a}}));
    ASSERT_NE(plugin_brush_pcp(), nullptr);
    EXPECT_EQ(plugin_brush_pcp()->plugin_ref, &ref_a);
    EXPECT_EQ(active_brush().bdef.pen_type, 100);
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the B would become part of the number. Seven is the length of "Brush A".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(brushes.current_plugin_brush_name())), "\x07""Brush A");
    // From an ordinary brush, the failing brush leaves the ordinary one.
    active_brush().bdef.pen_type = 2;
    // Unlocks A first, so that no plug-in brush is current when B fails and there is none to
    // return to.
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    active_brush().bdef.pen_type = 101;
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    EXPECT_EQ(plugin_brush_pcp(), nullptr);
    // The type given back is the one from before the failed change, 2 here, and not the last
    // plug-in method, 100.
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
}

TEST_F(PluginBrushesTest, TheLockMovesWithTheSelectedBrushAndOnlyWhenItChanges) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    // One row is one update: the two types written into the definition, the exact messages that
    // update may send, and the reference that must be active afterwards, null for none.
    struct Step {
        int16_t method, stroke;
        Heard sent;
        void* active;
    };
    // The rows form one sequence, each starting from the state the row before left. The second 101
    // sends nothing because B is locked already, and going from 2 to 3 is silent because neither
    // is a plug-in brush.
    const Step steps[] = {
        {100, 0, {{kXqzLockSelector, &ref_a}}, &ref_a},
        {101, 0, {{kXqzUnlockSelector, &ref_a}, {kXqzLockSelector, &ref_b}}, &ref_b},
        {101, 0, {}, &ref_b},
        {2, 0, {{kXqzUnlockSelector, &ref_b}}, nullptr},
        {3, 0, {}, nullptr},
        // The method brush wins over the stroke brush; a stroke type alone selects it.
        {100, 10, {{kXqzLockSelector, &ref_a}}, &ref_a},
        {2, 10, {{kXqzUnlockSelector, &ref_a}, {kXqzLockSelector, &ref_stroke}}, &ref_stroke},
        // A number no brush has selects none.
        {107, 0, {{kXqzUnlockSelector, &ref_stroke}}, nullptr},
    };
    for (const Step& step : steps) {
        heard.clear();
        active_brush().bdef.pen_type = step.method;
        active_brush().bdef.stroke_type = step.stroke;
        // Both types are written before the single update, so a change of method and stroke
        // together gives at most one unlock and one lock.
        brushes.update_plugin_brushes();
        EXPECT_EQ(heard, step.sent) << step.method << "/" << step.stroke;
        EXPECT_EQ(plugin_brush_pcp() ? plugin_brush_pcp()->plugin_ref : nullptr, step.active);
        EXPECT_EQ(brushes.plugin_brush_is_active(), step.active != nullptr);
    }
    // The lock held the active brush's module loaded; with none it is not.
    EXPECT_EQ(registry().code_modules[0]->lock_count, 0);
}

TEST_F(PluginBrushesTest, TheStrokeProceduresABrushInstalledGoWhenItIsUnlocked) {
    start(two_methods_and_a_stroke);
    active_brush().bdef.pen_type = 100;
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    // The engine stores the procedure under its own function type, so the address is cast for the
    // comparison and not called.
    EXPECT_EQ(g_engine_stroke().plugin.first_point,
              reinterpret_cast<Brush::suite_first_proc>(&stroke_first));
    // One lock for the one active brush; this count is what keeps the module's code loaded while
    // the engine holds a pointer into it.
    EXPECT_EQ(registry().code_modules[0]->lock_count, 1);
    active_brush().bdef.pen_type = 2;
    update_plugin_brushes(Brush::ActiveBrushOwner::get());
    // The module sends no call to remove its procedure. The host clears it on unlock, since the
    // pointer would otherwise outlive the lock on the module.
    EXPECT_EQ(g_engine_stroke().plugin.first_point, nullptr);
}

// The host calls a plug-in for the owner it makes a brush active for: what
// the brush installs through the suite while it is locked goes into that
// owner's engine, and the engine's stand-in keeps none of it.
TEST_F(PluginBrushesTest, TheLockInstallsIntoTheEngineOfTheOwnerItIsMadeActiveFor) {
    start(two_methods_and_a_stroke);
    const auto owner = std::make_unique<OwnEngineOwner>();
    // The type is set in the owner's own brush and the shared active brush is left alone, so the
    // update has to work from the owner it is given.
    owner->own_brush.bdef.pen_type = 100;
    update_plugin_brushes(*owner);
    EXPECT_EQ(owner->own_engine.stroke.plugin.first_point,
              reinterpret_cast<Brush::suite_first_proc>(&stroke_first));
    EXPECT_EQ(Brush::headless_engine().stroke.plugin.first_point, nullptr);
    owner->own_brush.bdef.pen_type = 2;
    update_plugin_brushes(*owner);
    EXPECT_EQ(owner->own_engine.stroke.plugin.first_point, nullptr);
}

// The chosen brush's hand, its changes counted on their way through its door.
struct CountingHand : Brush::IChosenBrush {
    // Counts first and then runs the base version by its qualified name, so the edit still takes
    // place. Without the qualifier the call would come back here without end.
    void change(const std::function<void(Brush::ActiveBrush&)>& edit, bool bind) override {
        ++changes;
        IChosenBrush::change(edit, bind);
    }
    int changes = 0;
};

// The registered plug-in brushes change the chosen brush only through its
// hand: a method chosen by identifier, and the types a failed lock gives back.
TEST_F(PluginBrushesTest, TheRegisteredBrushesChangeTheChosenBrushThroughItsHand) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    CountingHand hand;
    // The hand is a local object, so the one that was registered is kept and put back at the end;
    // the registry must not hold a pointer to it once the test returns.
    Brush::IChosenBrush* const before = Brush::ChosenBrush::set(&hand);
    ASSERT_TRUE(brushes.set_plugin_brush_by_identifier(bytes(pascal("Brush A"))));
    EXPECT_EQ(active_brush().bdef.pen_type, 100);
    EXPECT_EQ(hand.changes, 1);
    brushes.update_plugin_brushes();
    EXPECT_EQ(hand.changes, 1) << "the brush it selects already, nothing changed";
    failing_lock = &ref_b;
    // Written straight into the definition, past the hand, so this step is not counted. The second
    // change is the one that puts 100 back after B refuses its lock.
    active_brush().bdef.pen_type = 101;
    brushes.update_plugin_brushes();
    EXPECT_EQ(active_brush().bdef.pen_type, 100);
    EXPECT_EQ(hand.changes, 2);
    Brush::ChosenBrush::set(before);
}

TEST_F(PluginBrushesTest, IdentifiersSelectMethodBrushesAndRebindMovedMenuNumbers) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    // The stroke brush is registered, yet it cannot be chosen this way: the identifier has to
    // belong to a method brush. A refused call leaves the method at 2.
    EXPECT_FALSE(brushes.set_plugin_brush_by_identifier(bytes(pascal("Stroke S"))));
    EXPECT_FALSE(brushes.set_plugin_brush_by_identifier(bytes(pascal("Nobody"))));
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
    EXPECT_TRUE(brushes.set_plugin_brush_by_identifier(bytes(pascal("Brush B"))));
    EXPECT_EQ(active_brush().bdef.pen_type, 101);
    // Choosing by identifier also locks the brush; no separate update is needed before it is
    // current.
    EXPECT_EQ(plugin_brush_pcp()->plugin_ref, &ref_b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(brushes.current_plugin_brush_name())), pascal("Brush B"));

    // A variant saved when "Brush A" was 101 (and the stroke brush 11).
    struct Case {
        // Stored numbers first, expected numbers last. Brush A saved as 101 is found again at 100.
        // With 102 and 11, Stroke S moves the stroke type to 10 and leaves the method. Where the
        // stored type of that sort is not a plug-in number, as with 105/0 for a stroke brush or
        // 2/0 for a method brush, nothing is rebound.
        int16_t method, stroke;
        const char* identifier;
        bool rebound;
        int16_t method_after, stroke_after;
    } cases[] = {
        {101, 0, "Brush A", true, 100, 0},
        {102, 11, "Stroke S", true, 102, 10},
        {105, 0, "Stroke S", false, 105, 0},
        {2, 0, "Brush A", false, 2, 0},
        {101, 0, "Missing", false, 101, 0},
    };
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d;
        d.pen_type = c.method;
        d.stroke_type = c.stroke;
        // Works on the definition passed in, so rebinding a stored variant does not select a
        // brush.
        EXPECT_EQ(brushes.set_brush_type(bytes(pascal(c.identifier)), &d), c.rebound) << c.identifier;
        EXPECT_EQ(d.pen_type, c.method_after);
        EXPECT_EQ(d.stroke_type, c.stroke_after);
    }
    EXPECT_TRUE(plugin_brush_is_loaded("Brush A"));
    // The layer kind is registered by the same module but is not a brush, so its identifier does
    // not count as one.
    EXPECT_FALSE(plugin_brush_is_loaded("Layer L"));
}

TEST_F(PluginBrushesTest, SettingsMoveBetweenVariantsAndTheActiveBrushOnlyWhenTheyFit) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    active_brush().bdef.pen_type = 100;
    brushes.update_plugin_brushes();
    struct Case {
        // What the module packs, what it returns, and the settings the variant should hold
        // afterwards.
        std::string answer;
        int32_t result;
        std::string kept;
    } cases[] = {
        {"size=8", kXqzNoError, "size=8"},
        {std::string(43, 'x'), kXqzNoError, std::string(43, 'x')},
        {std::string(44, 'y'), kXqzNoError, "before"},  // does not fit the variant's field
        {"size=9", kXqzCannot, "before"},               // a failed pack keeps the settings
    };
    // The limit lies between 43 and 44 characters, the length byte not counted. Settings that are
    // too long are dropped whole and not cut short, so the variant keeps the text it had.
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d;
        // Split after the escape because b and e are hex digits. Seven bytes are the length byte
        // and six characters, without the literal's terminator.
        std::memcpy(d.private_data, "\x06" "before", 7);
        pack_answer = c.answer;
        pack_result = c.result;
        brushes.plugin_brush_variant_save(d);
        // The flag and the identifier are written in all four cases, even when the settings are
        // refused, so the variant still names its brush.
        EXPECT_TRUE(d.pen_control_flags & 0x100);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d.identifier)), pascal("Brush A"));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d.private_data + 1), d.private_data[0]), c.kept);
    }

    BrushDef::BrushDefinition d;
    std::memcpy(d.private_data, "\x06size=4", 7);
    brushes.plugin_brush_variant_load(d);
    EXPECT_EQ(unpacked, std::string(kXqzBrushUnpackSelector) + ":size=4");
    unpacked.clear();
    // One past the longest length that fits. `unpacked` was emptied just before, so it would show
    // even a shortened text being sent.
    d.private_data[0] = 44;
    brushes.plugin_brush_variant_load(d);
    EXPECT_EQ(unpacked, "") << "a length past the field is not sent";

    // A brush without bit 3 is neither packed nor unpacked.
    active_brush().bdef.pen_type = 101;
    brushes.update_plugin_brushes();
    // Cleared after the update, whose unlock of A and lock of B are not in question here.
    heard.clear();
    BrushDef::BrushDefinition plain;
    brushes.plugin_brush_variant_save(plain);
    brushes.plugin_brush_variant_load(plain);
    EXPECT_TRUE(heard.empty());
    // The identifier is saved even for a brush that keeps no settings, because it is what finds
    // the brush again later.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.identifier)), pascal("Brush B"));

    // Layer settings go to the layer kind the variant names.
    BrushDef::BrushDefinition layered;
    std::memcpy(layered.pf_identifier, "\x07Layer L", 8);
    std::memcpy(layered.pf_private_data, "\x02on", 3);
    brushes.pf_variant_load(layered);
    EXPECT_EQ(unpacked, "");
    // Up to here the identifier and settings were filled in but nothing was sent; bit 0x200 is
    // what makes the layer part of the variant count.
    layered.pen_control_flags |= 0x200;
    brushes.pf_variant_load(layered);
    EXPECT_EQ(unpacked, std::string(kXqzFloaterUnpackSelector) + ":on");
    // Sent to the reference registered with the layer kind, although Brush B is the active brush
    // at this point.
    EXPECT_EQ(heard.back().second, &ref_layer);
}

TEST_F(PluginBrushesTest, OptionsGoToTheActiveBrushAndANewStartForgetsIt) {
    start(two_methods_and_a_stroke);
    BrushDef::IPluginBrushes& brushes = Registered<BrushDef::IPluginBrushes>::get();
    // With no plug-in brush active there is nothing to ask, and the answer is false.
    EXPECT_FALSE(brushes.plugin_brush_options());
    active_brush().bdef.pen_type = 101;
    brushes.update_plugin_brushes();
    EXPECT_TRUE(brushes.plugin_brush_has_options());
    heard.clear();
    EXPECT_TRUE(brushes.plugin_brush_options());
    EXPECT_EQ(heard, (Heard{{kXqzBrushOptionsSelector, &ref_b}}));
    // The registry emptied: the record is gone, nothing is sent to it.
    before_install_plugins();
    // Cleared after the registry is emptied, so what follows shows whether the later update still
    // reaches the old record. Brush B was active until then, and an unlock would appear here.
    heard.clear();
    EXPECT_FALSE(brushes.plugin_brush_is_active());
    active_brush().bdef.pen_type = 2;
    brushes.update_plugin_brushes();
    EXPECT_TRUE(heard.empty());
}

TEST_F(PluginBrushesTest, TheSuiteChecksWhatItIsHandedAndBridgesOnlyTheTracker) {
    EXPECT_EQ(suite().add_brush(&ref_a, nullptr), kXqzBadParameter);
    // Outside a module's start-up, and with identifiers missing or too long,
    // nothing is registered.
    XqzAddBrushData data = brush_data("Outside", kXqzMethodBrush);
    // The record itself is acceptable; it is refused because no module is starting up that could
    // own the brush.
    EXPECT_EQ(suite().add_brush(&ref_a, &data), kXqzBadParameter);
    start([] {
        XqzAddBrushData full = brush_data("Named", kXqzMethodBrush);
        // Fills the whole name, so a reader that looks for a terminator would run on into the next
        // field. The stored name must stop at `kMaxNameLength` characters.
        for (int32_t& c : full.name) c = 'n'; // no terminator: read to the record's end
        EXPECT_EQ(suite().add_brush(&ref_a, &full), kXqzNoError);
        XqzAddBrushData none = brush_data("", kXqzMethodBrush);
        EXPECT_EQ(suite().add_brush(&ref_b, &none), kXqzBadParameter);
        XqzAddBrushData longer = brush_data(std::string(32, 'i').c_str(), kXqzMethodBrush);
        EXPECT_EQ(suite().add_brush(&ref_b, &longer), kXqzBadParameter);
    });
    // Of the three brushes offered at start-up the first alone is kept, since the empty and the
    // 32-character identifiers were refused.
    ASSERT_EQ(registry().plugin_brushes.size(), 1u);
    EXPECT_EQ(registry().plugin_brushes[0]->name.size(), kMaxNameLength);
    EXPECT_EQ(registry().plugin_brushes[0]->registration_code, 7);

    EXPECT_EQ(suite().SetBrushEnables(&ref_a, 0xFFFF), kXqzNoError);
    XqzPicture canvas = nullptr;
    XqzEventRecord event{};
    EXPECT_EQ(suite().track(&event, canvas, nullptr, nullptr, nullptr), kXqzNoDocument);
    int not_a_canvas = 0;
    // An address that belongs to no canvas gets the same answer as null, so the pointer has to be
    // checked before anything is read through it.
    EXPECT_EQ(suite().track(&event, &not_a_canvas, nullptr, nullptr, nullptr), kXqzNoDocument);

    const void* plain = nullptr;
    const void* bridged = nullptr;
    ASSERT_EQ(xqzAcquireSuite(kXqzBrushSuite, kXqzBrushSuiteVersion, &plain), kXqzNoError);
    ASSERT_EQ(xqzAcquireSuiteCFM(kXqzBrushSuite, kXqzBrushSuiteVersion, &bridged), kXqzNoError);
    EXPECT_EQ(xqzAcquireSuite(kXqzBrushSuite, kXqzBrushSuiteVersion + 1, &plain), kXqzNoSuchSuite);
    // Fetched again so that the comparison below does not depend on what the refused request for a
    // higher version did to `plain`.
    ASSERT_EQ(xqzAcquireSuite(kXqzBrushSuite, kXqzBrushSuiteVersion, &plain), kXqzNoError);
    const auto* a = static_cast<void* const*>(plain);
    const auto* b = static_cast<void* const*>(bridged);
    // Reads the suite as 34 pointers in a row. The plain and the bridged table must agree in each
    // slot except 29, so a member added or moved in the suite changes what this loop compares.
    for (int slot = 0; slot < 34; ++slot) {
        EXPECT_NE(a[slot], nullptr) << slot;
        EXPECT_EQ(a[slot] == b[slot], slot != 29) << slot;
    }
}

// Builds positions in 16.16 fixed point: 2.5 pixels become 163840. The default pressure, 0x10000,
// is one whole.
Utility::BrushSavePnt sample(double h, double v, int32_t time, int32_t pressure = 0x10000) {
    Utility::BrushSavePnt p;
    p.x = int32_t(h * 65536);
    p.y = int32_t(v * 65536);
    p.time = time;
    p.pressure = pressure;
    return p;
}

// The tracker keeps a sample 3 ticks on or about 3.2 pixels away, and from
// the third kept sample on hands on the one before, smoothed along a nearly
// straight path and left in place at a corner; time and pressure are always
// smoothed.
TEST(StrokeSmoother, KeepsSamplesFarEnoughAndSmoothsAlongStraightPaths) {
    // The smoother works on this state and the test keeps it, which is how the counters can be
    // read after each sample.
    TrackerState state;
    StrokeSmoother smoother(state);
    struct Case {
        const char* what;
        // Fed in after a start at (0, 0) at time 0. Distance is measured from the last kept
        // sample: (2, 2) is 4 + 4 = 8 away and dropped, while (3, 1) is 9 + 1 = 10 away and kept.
        std::vector<Utility::BrushSavePnt> samples;
        int kept;
        bool due;
        // In the straight case the middle sample counts double: y is (0 + 2 x 2 + 0) / 4 = 1, and
        // pressure is (1 + 2 + 0.5) / 4 = 0.875, or 0xE000.
        Utility::BrushSavePnt expected; // the last point due
    };
    const Case cases[] = {
        {"close and soon: dropped", {sample(1, 1, 1), sample(2, 2, 2)}, 0, false, {}},
        {"3 ticks later: kept", {sample(0, 1, 3)}, 1, false, {}},
        {"squared distance 10: kept", {sample(3, 1, 1)}, 1, false, {}},
        // 2.5 and 1.5 pixels are 3 and 2 whole ones: squared distance 13.
        {"half pixels round up: kept", {sample(2.5, 1.5, 1)}, 1, false, {}},
        {"just under half pixels round down: dropped", {sample(2.49, 1.49, 1)}, 0, false, {}},
        {"straight: the middle moves onto the path",
         {sample(10, 2, 10), sample(20, 0, 20, 0x8000)}, 2, true, sample(10, 1, 10, 0xE000)},
        // (0 + 2 x 10 + 22) / 4 and (1 + 2 + 0.5000305) / 4 of a whole
        // pressure: the quarter sums round down.
        {"the quarter sums round down",
         {sample(10, 2, 10), sample(20, 0, 22, 0x8002)}, 2, true, sample(10, 1, 10, 0xE000)},
        {"a corner stays", {sample(10, 40, 10), sample(20, 0, 20)}, 2, true, sample(10, 40, 10)},
        {"back where it began: stays", {sample(10, 9, 10), sample(0, 0, 20)}, 2, true, sample(10, 9, 10)},
    };
    for (const Case& c : cases) {
        // Starting again resets the point count, so the cases do not depend on each other. The
        // start itself counts as the first point, hence the one added to `kept` below.
        smoother.start(sample(0, 0, 0), 0x0800);
        int kept = 0;
        bool due = false;
        Utility::BrushSavePnt out;
        for (const Utility::BrushSavePnt& p : c.samples) {
            bool now = false;
            // The return value says whether the sample was kept, and `now` whether a point came
            // due with it. The two differ: the first sample after the start can be kept with
            // nothing due.
            kept += smoother.take(p, out, now);
            due = due || now;
        }
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(due, c.due) << c.what;
        EXPECT_EQ(state.npoints, 1 + c.kept) << c.what;
        EXPECT_EQ(state.stroke_modifiers, 0x0800);
        // With nothing due, `out` has no defined content to compare.
        if (!c.due) continue;
        EXPECT_EQ(out.x, c.expected.x) << c.what;
        EXPECT_EQ(out.y, c.expected.y) << c.what;
        EXPECT_EQ(out.time, c.expected.time) << c.what;
        EXPECT_EQ(out.pressure, c.expected.pressure) << c.what;
        EXPECT_EQ(smoother.newest().x, c.samples.back().x) << "the newest sample is kept as it came";
    }
    // The ring wraps after its fourth entry.
    smoother.start(sample(0, 0, 0), 0);
    Utility::BrushSavePnt out;
    bool due = false;
    // Each sample is 10 pixels and 10 ticks after the last, so all five are kept.
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(smoother.take(sample(10 * i, 0, 10 * i), out, due));
    // The start and five samples make six entries; six steps round a ring of four end at 2.
    EXPECT_EQ(state.fifoptr, 2);
    EXPECT_EQ(smoother.newest().x, 50 * 65536);
    // The point due lags one behind the newest: (30 + 2 x 40 + 50) / 4 = 40. It is worked out from
    // entries on both sides of the wrap.
    EXPECT_EQ(out.x, 40 * 65536);
}

} // namespace plugin_brushes_test
