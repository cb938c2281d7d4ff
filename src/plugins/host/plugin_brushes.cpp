// Plug-in brushes on the host side.
#include "plugins/host/plugin_brushes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "plugins/host/host_services.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

constexpr int16_t kFirstPluginMethod = 100;
constexpr int16_t kFirstPluginStroke = 10;
constexpr int32_t kUsesPluginBrush = 0x100;
constexpr int32_t kCarriesLayerSettings = 0x200;

static_assert(sizeof(XqzBrushPackMessage) == 80);
static_assert(sizeof(XqzBrushUnpackMessage) == 72);
static_assert(kXqzBrushSettingsLength + 1 == sizeof(BrushDef::BrushDefinition::private_data),
              "the settings and their length byte fill the definition's field");
static_assert(kXqzBrushSettingsLength + 1 == sizeof(BrushDef::BrushDefinition::pf_private_data));

AI_plugin_instance* active = nullptr;
unsigned char active_identifier[32] = {};

// The active record while the registry still holds it: a new start empties
// the registry, and a record gone is no longer locked by anybody.
AI_plugin_instance* live_active() {
    const auto& brushes = registry().plugin_brushes;
    if (active != nullptr && std::find(brushes.begin(), brushes.end(), active) == brushes.end()) active = nullptr;
    return active;
}

bool uses_plugin_brush(const BrushDef::BrushDefinition& d) {
    return d.pen_type >= kFirstPluginMethod || d.stroke_type >= kFirstPluginStroke;
}

// A length-prefixed field of `capacity` bytes, its length held to what fits.
std::string_view pascal_view(const unsigned char* field, size_t capacity) {
    const size_t n = std::min<size_t>(field[0], capacity - 1);
    return {reinterpret_cast<const char*>(field + 1), n};
}

AI_plugin_instance* find_brush(std::string_view identifier) {
    for (AI_plugin_instance* r : registry().plugin_brushes)
        if (r->identifier == identifier) return r;
    return nullptr;
}

// A call whose error result is shown to the user; nothing else changes. The
// caller has bound the brush suite for the plug-in's calls into it.
int32_t send_shown(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) {
    const int32_t result = call_AIplugin(record, selector, message);
    if (result != kXqzNoError && result != kXqzUserCancelled) {
        std::string text = "The plug-in \"" + utf8_of(record->name) + "\" failed \"" + selector + "\".";
        (void)note_alert_plugin(0, result, text.data());
    }
    return result;
}

// The brush the plug-in brushes work for: the definition that selects the
// active plug-in brush (read, and corrected when a lock fails), and the
// engine the plug-in's calls and the stroke procedures it installs go to.
class BrushServed {
public:
    virtual ~BrushServed() = default;
    virtual const BrushDef::BrushDefinition& definition() = 0;
    virtual void choose(const std::function<void(BrushDef::BrushDefinition&)>& change) = 0;
    // A call shown as send_shown shows it, the suite bound to the engine.
    virtual int32_t send(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) = 0;
    // The stroke procedures the plug-in brush put into the engine removed.
    virtual void drop_plugin_procs() = 0;
};

// An owner its caller hands: its brush and its engine.
class OwnerServed final : public BrushServed {
public:
    explicit OwnerServed(Brush::IActiveBrushOwner& owner) : owner_(owner) {}
    const BrushDef::BrushDefinition& definition() override { return owner_.brush().bdef; }
    void choose(const std::function<void(BrushDef::BrushDefinition&)>& change) override { change(owner_.brush().bdef); }
    int32_t send(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) override {
        const Brush::SuiteBinding bound(owner_.engine());
        return send_shown(record, selector, message);
    }
    void drop_plugin_procs() override { owner_.engine().stroke.plugin = {}; }

private:
    Brush::IActiveBrushOwner& owner_;
};

// The program's chosen brush, changed through its hand's door.
class ChosenServed final : public BrushServed {
public:
    const BrushDef::BrushDefinition& definition() override { return hand_.definition(); }
    void choose(const std::function<void(BrushDef::BrushDefinition&)>& change) override { hand_.choose(change, false); }
    int32_t send(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) override {
        int32_t result = kXqzNoError;
        hand_.call_with_suite_bound([&] { result = send_shown(record, selector, message); });
        return result;
    }
    void drop_plugin_procs() override { hand_.drop_plugin_procs(); }

private:
    Brush::IChosenBrush& hand_ = Brush::ChosenBrush::get();
};

// A call made for the chosen brush outside any stroke: the plug-in's suite
// calls work with the engine over it.
int32_t send_for_chosen(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) {
    return ChosenServed().send(record, selector, message);
}

// The record the definition selects: a method brush by its method type,
// else a stroke brush by its stroke type.
AI_plugin_instance* wanted_by(const BrushDef::BrushDefinition& b) {
    uint32_t flag = 0;
    int16_t index = 0;
    if (b.pen_type >= kFirstPluginMethod) {
        flag = kMethodBrush;
        index = b.pen_type;
    } else if (b.stroke_type >= kFirstPluginStroke) {
        flag = kStrokeBrush;
        index = b.stroke_type;
    } else {
        return nullptr;
    }
    for (AI_plugin_instance* r : registry().plugin_brushes)
        if ((r->flags & flag) && r->menu_index == index) return r;
    return nullptr;
}

// The method and stroke types of the last brush set up whose lock held.
struct KeptTypes {
    bool kept = false;
    int16_t pen_type = 0, stroke_type = 0;
} good_types;

void keep_types(const BrushDef::BrushDefinition& b) { good_types = {true, b.pen_type, b.stroke_type}; }

void mark_active(AI_plugin_instance* record) {
    active = record;
    std::memset(active_identifier, 0, sizeof active_identifier);
    if (record == nullptr) return;
    active_identifier[0] = static_cast<unsigned char>(record->identifier.size());
    std::memcpy(active_identifier + 1, record->identifier.data(), record->identifier.size());
}

// Moves the lock to `wanted` for the brush served. The stroke procedures
// the old brush put into its engine go with it, so the next brush paints
// with its own. A brush whose lock fails (its error shown) does not become
// current: the brush before it comes back, locked again, with its method
// and stroke types.
void make_active(BrushServed& served, AI_plugin_instance* wanted) {
    const BrushDef::BrushDefinition& b = served.definition();
    AI_plugin_instance* old = live_active();
    if (wanted == old) {
        keep_types(b);
        return;
    }
    if (old != nullptr) {
        XqzPluginMessage bare{};
        (void)served.send(old, kXqzUnlockSelector, &bare);
        served.drop_plugin_procs();
    }
    mark_active(wanted);
    if (wanted == nullptr) {
        keep_types(b);
        return;
    }
    XqzPluginMessage bare{};
    if (served.send(wanted, kXqzLockSelector, &bare) == kXqzNoError) {
        keep_types(b);
        return;
    }
    served.drop_plugin_procs();
    mark_active(nullptr);
    if (good_types.kept) {
        served.choose([](BrushDef::BrushDefinition& kept) {
            kept.pen_type = good_types.pen_type;
            kept.stroke_type = good_types.stroke_type;
        });
    }
    if (old != nullptr) {
        mark_active(old);
        XqzPluginMessage again{};
        (void)served.send(old, kXqzLockSelector, &again);
    }
}

// The active plug-in brush becomes the one the served brush selects.
void update_for(BrushServed& served) { make_active(served, wanted_by(served.definition())); }

// The method brush of that identifier becomes the served brush's method.
bool set_by_identifier(BrushServed& served, std::string_view identifier) {
    AI_plugin_instance* r = find_brush(identifier);
    if (r == nullptr || !(r->flags & kMethodBrush)) return false;
    served.choose([r](BrushDef::BrushDefinition& b) { b.pen_type = r->menu_index; });
    update_for(served);
    return true;
}

// Copies length-prefixed settings into a definition field; false (the field
// kept) when they do not fit.
bool store_settings(const uint8_t* settings, unsigned char (&field)[44]) {
    if (settings[0] > kXqzBrushSettingsLength) return false;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, settings, size_t(settings[0]) + 1);
    return true;
}

// The brush library and the brush changes ask for the current brush: each
// call works for the chosen brush its hand gives.
class PluginBrushes final : public BrushDef::IPluginBrushes {
public:
    void update_plugin_brushes() override {
        ChosenServed chosen;
        update_for(chosen);
    }
    const unsigned char* current_plugin_brush_name() const override {
        return live_active() ? active_identifier : nullptr;
    }
    bool set_brush_type(const unsigned char* identifier, BrushDef::BrushDefinition* definition) override {
        return identifier && Plugins::Host::set_brush_type(pascal_view(identifier, 256), definition);
    }
    bool set_plugin_brush_by_identifier(const unsigned char* identifier) override {
        if (identifier == nullptr) return false;
        ChosenServed chosen;
        return set_by_identifier(chosen, pascal_view(identifier, 256));
    }
    bool plugin_brush_is_active() const override {
        return Plugins::Host::plugin_brush_is_active(Brush::ChosenBrush::get().brush());
    }
    bool plugin_brush_options() override { return Plugins::Host::plugin_brush_options(); }
    bool plugin_brush_has_options() const override { return Plugins::Host::plugin_brush_has_options(); }
    void plugin_brush_variant_save(BrushDef::BrushDefinition& d) override {
        Plugins::Host::plugin_brush_variant_save(Brush::ChosenBrush::get().brush(), d);
    }
    void plugin_brush_variant_load(const BrushDef::BrushDefinition& d) override {
        Plugins::Host::plugin_brush_variant_load(Brush::ChosenBrush::get().brush(), d);
    }
    void pf_variant_load(const BrushDef::BrushDefinition& d) override { Plugins::Host::pf_variant_load(d); }
    std::vector<std::pair<int16_t, std::wstring>> plugin_method_names() const override {
        std::vector<std::pair<int16_t, std::wstring>> names;
        for (const AI_plugin_instance* b : registry().plugin_brushes) {
            if (!(b->flags & kMethodBrush) || b->menu_index < kFirstPluginMethod) continue;
            names.emplace_back(int16_t(b->menu_index - kFirstPluginMethod), std::wstring(b->name.begin(), b->name.end()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

AI_plugin_instance* plugin_brush_pcp() { return live_active(); }

void update_plugin_brushes(Brush::IActiveBrushOwner& owner) {
    OwnerServed served(owner);
    update_for(served);
}

bool set_plugin_brush_by_identifier(Brush::IActiveBrushOwner& owner, std::string_view identifier) {
    OwnerServed served(owner);
    return set_by_identifier(served, identifier);
}

bool plugin_brush_is_active(const Brush::ActiveBrush& brush) {
    return uses_plugin_brush(brush.bdef) && live_active() != nullptr;
}

bool plugin_brush_is_loaded(std::string_view identifier) { return find_brush(identifier) != nullptr; }

bool plugin_brush_options() {
    AI_plugin_instance* r = live_active();
    if (r == nullptr) return false;
    XqzPluginMessage bare{};
    (void)send_for_chosen(r, kXqzBrushOptionsSelector, &bare);
    return true;
}

bool plugin_brush_has_options() {
    AI_plugin_instance* r = live_active();
    return r != nullptr && (r->flags & kXqzBrushHasOptions);
}

bool plugin_brush_is_used(const BrushDef::BrushDefinition* definition) {
    return definition != nullptr && uses_plugin_brush(*definition);
}

bool set_brush_type(std::string_view identifier, BrushDef::BrushDefinition* definition) {
    AI_plugin_instance* r = find_brush(identifier);
    if (r == nullptr || definition == nullptr) return false;
    if (definition->stroke_type >= kFirstPluginStroke && (r->flags & kStrokeBrush)) {
        definition->stroke_type = r->menu_index;
        return true;
    }
    if (definition->pen_type >= kFirstPluginMethod && (r->flags & kMethodBrush)) {
        definition->pen_type = r->menu_index;
        return true;
    }
    return false;
}

void plugin_brush_variant_save(const Brush::ActiveBrush& brush, BrushDef::BrushDefinition& definition) {
    AI_plugin_instance* r = live_active();
    if (!uses_plugin_brush(brush.bdef) || r == nullptr) return;
    definition.pen_control_flags |= kUsesPluginBrush;
    std::memcpy(definition.identifier, active_identifier, sizeof definition.identifier);
    if (!(r->flags & kXqzBrushKeepsSettings)) return;
    XqzBrushPackMessage message{};
    // A failed pack leaves the variant's settings as they were.
    if (send_for_chosen(r, kXqzBrushPackSelector, &message.header) != kXqzNoError) return;
    (void)store_settings(message.settings, definition.private_data);
}

void plugin_brush_variant_load(const Brush::ActiveBrush& brush, const BrushDef::BrushDefinition& definition) {
    AI_plugin_instance* r = live_active();
    if (!uses_plugin_brush(brush.bdef) || r == nullptr || !(r->flags & kXqzBrushKeepsSettings)) return;
    if (definition.private_data[0] > kXqzBrushSettingsLength) return;
    XqzBrushUnpackMessage message{};
    std::memcpy(message.settings, definition.private_data, size_t(definition.private_data[0]) + 1);
    (void)send_for_chosen(r, kXqzBrushUnpackSelector, &message.header);
}

void pf_variant_load(const BrushDef::BrushDefinition& definition) {
    if (!(definition.pen_control_flags & kCarriesLayerSettings)) return;
    const std::string_view identifier = pascal_view(definition.pf_identifier, sizeof definition.pf_identifier);
    for (AI_plugin_instance* kind : registry().floater_kinds) {
        if (kind->identifier != identifier) continue;
        if (definition.pf_private_data[0] > kXqzBrushSettingsLength) return;
        XqzBrushUnpackMessage message{};
        std::memcpy(message.settings, definition.pf_private_data, size_t(definition.pf_private_data[0]) + 1);
        (void)send_for_chosen(kind, kXqzFloaterUnpackSelector, &message.header);
        return;
    }
}

void register_plugin_brushes() {
    std::unique_ptr<BrushDef::IPluginBrushes>& brushes = host_services().brushes;
    if (brushes == nullptr) brushes = std::make_unique<PluginBrushes>();
    Registered<BrushDef::IPluginBrushes>::set(brushes.get());
    // The brush panels' "Plugin Brush Options" button.
    constexpr short kPluginBrushOptions = Commands::ItemNames::command_number("Plugin Brush Options");
    Commands::PaletteActions::instance().attach(kPluginBrushOptions,
                                                [](const Commands::PaletteCall&) { (void)plugin_brush_options(); });
}

} // namespace Zantiq::Orvella::Plugins::Host
