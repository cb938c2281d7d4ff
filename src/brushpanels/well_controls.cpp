#include "brushpanels/well_controls.h"

#include "brush/definition/brush_definition.h"
#include "brush/engine/engine_context.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/chained_panels.h"
#include "brushpanels/slider_script_face.h"
#include "brushpanels/stroke_attributes.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstring>

namespace {

// One well slider: its value, the float it mirrors (none for the dryout,
// which goes through its logarithmic encoding), its script face and the
// category and command that reach it.
struct WellSlider {
    int32_t WellControlValues::*global;
    float BrushDefinition::*field;
    const char* keyword;
    short parameter;
    short category;
    SliderParameterType kind;
    short list_entry;
    int32_t minimum, maximum;
    short command;
    const char* changeproc;
    const char* stuffer;
};

enum : int { wc_kResat, wc_kBleed, wc_kResatTaper, wc_kSliderCount };

using WV = WellControlValues;
using WB = BrushDefinition;
const WellSlider wc_kSliders[wc_kSliderCount] = {
    {&WV::global_resat, &WB::resat, "resaturation_slider", 12, 80, kSliderPercent, 27, 0, 65536, 331,
     "resat_changeproc", "resat_stuffer"},
    {&WV::global_bleed, &WB::bleed, "bleed_slider", 13, 13, kSliderPercent, 28, 0, 65536, 309, "bleed_changeproc",
     "bleed_stuffer"},
    {&WV::global_resat_taper, nullptr, "resat_taper_slider", 44, 42, kSliderReal, 29, 0, kNoDryout, 317,
     "resat_taper_changeproc", "resat_taper_stuffer"},
};

// One well check box: its bit of the behaviour flags and its script face.
struct WellCheckBox {
    int32_t bit;
    const char* keyword;
    short parameter;
    short category;
    short command;
};
enum : int { wc_kTwoDimensional, wc_kMultiColor };
constexpr short wc_kListEntry = 12;
const WellCheckBox wc_kCheckBoxes[] = {
    {0x40, "two_dimensional_well", 84, 329, 582},
    {0x200000, "multi_color_brush_loading", 166, 398, 706},
};

IBrushControls& wc_controls() { return Registered<IBrushControls>::get(); }
BrushDefinition& wc_brush() { return glbOrvella.bdef; }
int32_t& wc_global_of(int k) { return well_control_values().*wc_kSliders[k].global; }

// Global to field: a float in single precision, or the dryout encoding.
void wc_set_field(int k, int32_t v) {
    const WellSlider& s = wc_kSliders[k];
    if (s.field) wc_brush().*s.field = float(v) * (1.0f / 65536.0f);
    else apply_dryout_slider_value(wc_brush(), v);
}

void wc_slider_set(int k, int32_t v) {
    ORVELLA_ASSERT_MAIN_THREAD();
    wc_global_of(k) = v;
    wc_set_field(k, v);
    wc_controls().update_fixed(wc_kSliders[k].category, v, false);
    wc_controls().update_variant_preview();
}

void wc_slider_respond(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WellSlider& s = wc_kSliders[k];
    const int32_t v = wc_global_of(k);
    wc_set_field(k, v);
    rec_long_parameter_change(s.parameter, v);
    wc_controls().update_fixed(s.category, v, false);
}

// The live step: the slider has stored its value already.
void wc_slider_change(int k) {
    ORVELLA_ASSERT_MAIN_THREAD();
    wc_set_field(k, wc_global_of(k));
    wc_controls().update_fixed(wc_kSliders[k].category, wc_global_of(k), true);
}

bool wc_read_short(session_channel* channel, int16_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) == 0;
}

bool wc_slider_proc(int k, short call, session_channel* channel, char** text) {
    const WellSlider& s = wc_kSliders[k];
    return Zantiq::Orvella::BrushPanelScripts::slider_script_request(
        {s.keyword, s.parameter, s.kind, s.list_entry, s.minimum, s.maximum}, call, channel, text,
        [k](int32_t v) { wc_slider_set(k, v); });
}

void wc_check_change(int k, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WellCheckBox& c = wc_kCheckBoxes[k];
    int32_t& flags = wc_brush().behavior_flags;
    flags = on ? (flags | c.bit) : (flags & ~c.bit);
    rec_short_parameter_change(c.parameter, on ? 1 : 0);
    wc_controls().update_bool(c.category, (flags & c.bit) != 0, false);
    if (k == wc_kTwoDimensional) {
        // Multi-colour loading applies only to a two-dimensional well.
        wc_controls().enable_category(wc_kCheckBoxes[wc_kMultiColor].category, on);
        wc_controls().update_variant_preview();
    }
}

bool wc_check_proc(int k, short call, session_channel* channel, char** text) {
    const WellCheckBox& c = wc_kCheckBoxes[k];
    int16_t v = 0;
    switch (call) {
    case kRequestParse: input_checkbox(channel, text ? *text : nullptr, c.parameter); return true;
    case kRequestWrite:
        if (!wc_read_short(channel, v)) return false;
        output_check_box(c.keyword, v);
        return true;
    case kRequestReplay:
        if (!wc_read_short(channel, v)) return false;
        wc_check_change(k, v != 0);
        rec_short_parameter_change(c.parameter, v);
        return true;
    case kRequestList:
        add_sl_check_box(wc_kListEntry, get_session_offset(channel));
        return wc_read_short(channel, v);
    default: return true;
    }
}

// The well and stroke attributes panels' side of the wc_brush panels; what is
// not theirs goes on to the panels registered before.
class wc_WellPanels : public Zantiq::Orvella::ChainedBrushPanels {
public:
    void update_panels() override {
        using namespace Zantiq::Orvella;
        AlphaWellsUI& wells = AlphaWellsUI::instance();
        wells.Update();
        wells.EnableDisableUI();
        BrushDynamicSettingsPalette& strokes = BrushDynamicSettingsPalette::instance();
        strokes.EnableUseStrokeAttributes(wc_brush().uses_stroke_attributes());
        strokes.Update();
        ChainedBrushPanels::update_panels();
    }
    void update_medium_globals() override {
        update_brush_well_globals();
        ChainedBrushPanels::update_medium_globals();
    }
};

// The played-back simple parameters of the two panels: the alpha well
// switches (282, 283) and the stroke attributes (207, 209 to 211); others go
// on to the receiver before.
class wc_WellSettings : public Zantiq::Orvella::Script::IBuiltinSettings {
public:
    void SetFloat(short number, float value) override {
        using Zantiq::Orvella::BrushDynamicSettingsPalette;
        switch (number) {
        case 209: BrushDynamicSettingsPalette::SetStrokeOpacity(value); return;
        case 210: BrushDynamicSettingsPalette::SetDabOpacity(value); return;
        case 211: BrushDynamicSettingsPalette::SetHardness(value); return;
        default:
            if (next) next->SetFloat(number, value);
        }
    }
    void SetShort(short number, short value) override {
        if (next) next->SetShort(number, value);
    }
    void SetBool(short number, bool value) override {
        using namespace Zantiq::Orvella;
        switch (number) {
        case 282: AlphaWellsUI::instance().Set_use_alpha_wells(value); return;
        case 283: AlphaWellsUI::instance().Set_use_alpha_dryout(value); return;
        case 207: BrushDynamicSettingsPalette::SetUseStrokeAttributes(value); return;
        default:
            if (next) next->SetBool(number, value);
        }
    }
    Zantiq::Orvella::Script::IBuiltinSettings* next = nullptr;
};

wc_WellPanels& well_panels() {
    static wc_WellPanels panels;
    return panels;
}
wc_WellSettings& well_settings() {
    static wc_WellSettings settings;
    return settings;
}

using Proc = bool (*)(short, session_channel*, token_header*, char**, bool);
struct wc_ScriptFace {
    const char* name;
    Proc proc;
};
const wc_ScriptFace wc_kScriptFaces[] = {
    {"proc_resat_slider", proc_resat_slider},
    {"proc_bleed_slider", proc_bleed_slider},
    {"proc_resat_taper_slider", proc_resat_taper_slider},
    {"proc_two_dimensional_well_check_box", proc_two_dimensional_well_check_box},
    {"proc_multi_color_brush_check_box", proc_multi_color_brush_check_box},
};

} // namespace

WellControlValues& well_control_values() {
    static WellControlValues values;
    return values;
}

#define ORVELLA_WELL_SLIDER(stem, k)                                                                                  \
    void set_##stem(int32_t value) { wc_slider_set(k, value); }                                                          \
    void stem##_respond_proc() { wc_slider_respond(k); }                                                                 \
    void stem##_changeproc() { wc_slider_change(k); }                                                                    \
    int32_t* stem##_stuffer(slider_object*) { return &wc_global_of(k); }                                                 \
    bool proc_##stem##_slider(short call, session_channel* channel, token_header*, char** text, bool) {               \
        return wc_slider_proc(k, call, channel, text);                                                                   \
    }
ORVELLA_WELL_SLIDER(resat, wc_kResat)
ORVELLA_WELL_SLIDER(bleed, wc_kBleed)
ORVELLA_WELL_SLIDER(resat_taper, wc_kResatTaper)
#undef ORVELLA_WELL_SLIDER

void two_dimensional_well_changeproc(short, bool on) { wc_check_change(wc_kTwoDimensional, on); }
void multi_color_brush_changeproc(short, bool on) { wc_check_change(wc_kMultiColor, on); }
bool proc_two_dimensional_well_check_box(short call, session_channel* channel, token_header*, char** text, bool) {
    return wc_check_proc(wc_kTwoDimensional, call, channel, text);
}
bool proc_multi_color_brush_check_box(short call, session_channel* channel, token_header*, char** text, bool) {
    return wc_check_proc(wc_kMultiColor, call, channel, text);
}

void update_brush_well_globals() {
    BrushDefinition& b = wc_brush();
    WellControlValues& g = well_control_values();
    g.global_resat = float_to_fixed(b.resat);
    g.global_bleed = float_to_fixed(b.bleed);
    if (b.tapering_resat > 1) b.tapering_resat = 0;
    g.global_resat_taper = dryout_slider_value(b);
}

void well_controls_init() {
    using namespace Zantiq::Orvella::Commands;
    wc_WellPanels& panels = well_panels();
    if (panels.linked()) return;
    for (const wc_ScriptFace& f : wc_kScriptFaces) attach_script_handler(f.name, f.proc);

    using ChangeFn = void (*)();
    using SetFn = void (*)(int32_t);
    using StuffFn = int32_t* (*)(slider_object*);
    const struct {
        SetFn set;
        ChangeFn respond, change;
        StuffFn stuffer;
    } procs[wc_kSliderCount] = {
        {set_resat, resat_respond_proc, resat_changeproc, resat_stuffer},
        {set_bleed, bleed_respond_proc, bleed_changeproc, bleed_stuffer},
        {set_resat_taper, resat_taper_respond_proc, resat_taper_changeproc, resat_taper_stuffer},
    };
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();
    for (int k = 0; k < wc_kSliderCount; ++k) {
        const auto p = procs[k];
        actions.attach(wc_kSliders[k].command, [p](const PaletteCall& call) {
            p.set(call.fixed);
            p.respond();
        });
        named.add<ChangeProc>(wc_kSliders[k].changeproc, p.change);
        named.add<StuffingProc>(wc_kSliders[k].stuffer, p.stuffer);
    }
    actions.attach(wc_kCheckBoxes[wc_kTwoDimensional].command,
                   [](const PaletteCall& call) { two_dimensional_well_changeproc(0, call.on); });
    // The command table gives multi-colour loading's command no action of
    // its own; the check box's row is added here so the palette reaches it.
    const PaletteActionRow multiColorRow[] = {{wc_kCheckBoxes[wc_kMultiColor].command, PaletteValue::Bool}};
    AddPaletteActionRows(multiColorRow);
    actions.attach(wc_kCheckBoxes[wc_kMultiColor].command,
                   [](const PaletteCall& call) { multi_color_brush_changeproc(0, call.on); });

    panels.link();
    wc_WellSettings& settings = well_settings();
    using Settings = Registered<Zantiq::Orvella::Script::IBuiltinSettings>;
    settings.next = Settings::isRegistered() ? &Settings::get() : nullptr;
    Settings::set(&settings);
    Zantiq::Orvella::AlphaWellsUI::instance();
    Zantiq::Orvella::BrushDynamicSettingsPalette::instance().Initialize();
}

void well_controls_detach() {
    wc_WellPanels& panels = well_panels();
    if (!panels.linked()) return;
    for (const wc_ScriptFace& f : wc_kScriptFaces) attach_script_handler(f.name, nullptr);
    panels.unlink();
    wc_WellSettings& settings = well_settings();
    using Settings = Registered<Zantiq::Orvella::Script::IBuiltinSettings>;
    if (&Settings::get() == &settings) Settings::set(settings.next);
    settings.next = nullptr;
}
