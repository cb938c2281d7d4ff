/*
 * Keeps the brush's well settings in step with their sliders, check boxes, palettes and scripts.
 * Three sliders go through SliderFamily with rows from WellFamily, and two check boxes switch bits
 * in the brush's behaviour flags. On a refresh, wc_WellPanels updates its own panels and then
 * hands the call on; wc_WellSettings passes on played-back parameters it does not know. Both sit
 * in front of whatever was registered earlier, so well_controls_init belongs after the water
 * controls' start-up, and detaching goes in the reverse order.
 */
#include "brushpanels/well_controls.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/chained_panels.h"
#include "brushpanels/slider_family.h"
#include "brushpanels/slider_script_face.h"
#include "brushpanels/stroke_attributes.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "commands/control_procs.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstring>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using WV = WellControlValues;
using WB = BrushDef::BrushDefinition;
using Zantiq::Orvella::BrushPanels::Scripts::FamilySlider;

// Indexes kSliders and sets the order of the procedures listed in well_controls_init.
enum : int { wc_kResat, wc_kBleed, wc_kResatTaper, wc_kSliderCount };

// The well sliders: the resaturation and bleed floats, and the dryout, which
// goes through its logarithmic encoding.
struct WellFamily {
    using Values = WellControlValues;
    static Values& values() { return well_control_values(); }
    // Resaturation and bleed run from 0 to 1, held as 0 to 65536. The dryout has a null brush
    // pointer because it is no plain float copy: set_encoded writes it and
    // update_brush_well_globals reads it back through dryout_slider_value, so a change to one
    // conversion needs the matching change in the other.
    static constexpr FamilySlider<WV> kSliders[wc_kSliderCount] = {
        {&WV::global_resat, &WB::resat, {"resaturation_slider", 12, kSliderPercent, 27, 0, 65536}, 80, 331},
        {&WV::global_bleed, &WB::bleed, {"bleed_slider", 13, kSliderPercent, 28, 0, 65536}, 13, 309},
        {&WV::global_resat_taper, nullptr, {"resat_taper_slider", 44, kSliderReal, 29, 0, kNoDryout}, 42, 317},
    };
    static void set_encoded(int, int32_t v) {
        Brush::ChosenBrush::get().choose([v](BrushDef::BrushDefinition& b) { apply_dryout_slider_value(b, v); }, false);
    }
    static void before_set(int, int32_t, int32_t) {}
    static void after_respond(int) {}
    // No well slider shows a whole number, so the 0 from whole_value only completes the set of
    // functions a family supplies.
    static bool shows_whole(int) { return false; }
    static int16_t whole_value(int) { return 0; }
};
using WellSliders = Zantiq::Orvella::BrushPanels::Scripts::SliderFamily<WellFamily>;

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
    {0x200000, "multi_color_brush_loading", 166, 398,
     Zantiq::Orvella::Commands::ItemNames::command_number("Toggle Multi-Color Brush Loading")},
};

IBrushControls& wc_controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& wc_brush() { return Brush::ChosenBrush::get().definition(); }

void wc_check_change(int k, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WellCheckBox& c = wc_kCheckBoxes[k];
    change_definition([&c, on](BrushDef::BrushDefinition& b) {
        // Touches this box's bit alone. For 0x40, flags of 0x200001 become 0x200041 when switched
        // on and 0x200001 again when switched off.
        b.behavior_flags = on ? (b.behavior_flags | c.bit) : (b.behavior_flags & ~c.bit);
    });
    rec_short_parameter_change(c.parameter, on ? 1 : 0);
    wc_controls().update_bool(c.category, (wc_brush().behavior_flags & c.bit) != 0, false);
    // Multi-colour loading applies only to a two-dimensional well.
    if (k == wc_kTwoDimensional) wc_controls().enable_category(wc_kCheckBoxes[wc_kMultiColor].category, on);
    // Either switch changes how the variant paints.
    wc_controls().update_variant_preview();
}

// A value set by a script takes the same path as a click, so it is recorded, adjusts the
// multi-colour control and refreshes the preview. Any nonzero value, even -1, means on.
bool wc_check_proc(int k, short call, session_channel* channel, char** text) {
    const WellCheckBox& c = wc_kCheckBoxes[k];
    return Zantiq::Orvella::BrushPanels::Scripts::check_box_script_request(
        {c.keyword, c.parameter, wc_kListEntry}, call, channel, text, [k](int16_t v) { wc_check_change(k, v != 0); });
}

// The well and stroke attributes panels' side of the wc_brush panels; what is
// not theirs goes on to the panels registered before.
class wc_WellPanels : public Zantiq::Orvella::BrushPanels::ChainedBrushPanels {
public:
    void update_panels() override {
        using namespace Zantiq::Orvella;
        using namespace Zantiq::Orvella::BrushPanels;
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
        // This is how the rebuild reaches the water sliders, whose panels were registered earlier.
        // Without it they would keep the previous variant's values.
        ChainedBrushPanels::update_medium_globals();
    }
};

// The played-back simple parameters of the two panels: the alpha well
// switches (282, 283) and the stroke attributes (207, 209 to 211); others go
// on to the receiver before.
class wc_WellSettings : public Zantiq::Orvella::Script::IBuiltinSettings {
public:
    // A number handled here goes no further. Others travel along next, and with no next receiver
    // the value is dropped silently.
    void SetFloat(short number, float value) override {
        using Zantiq::Orvella::BrushPanels::BrushDynamicSettingsPalette;
        switch (number) {
        case 209: BrushDynamicSettingsPalette::SetStrokeOpacity(value); return;
        case 210: BrushDynamicSettingsPalette::SetDabOpacity(value); return;
        case 211: BrushDynamicSettingsPalette::SetHardness(value); return;
        default:
            if (next) next->SetFloat(number, value);
        }
    }
    // These panels have no short parameter, but the call still has to be forwarded or earlier
    // receivers would miss theirs.
    void SetShort(short number, short value) override {
        if (next) next->SetShort(number, value);
    }
    void SetBool(short number, bool value) override {
        using namespace Zantiq::Orvella;
        using namespace Zantiq::Orvella::BrushPanels;
        switch (number) {
        case 282: AlphaWellsUI::instance().Set_use_alpha_wells(value); return;
        case 283: AlphaWellsUI::instance().Set_use_alpha_dryout(value); return;
        case 207: BrushDynamicSettingsPalette::SetUseStrokeAttributes(value); return;
        default:
            if (next) next->SetBool(number, value);
        }
    }
    // Points to the receiver registered before this one and does not own it. It is null when there
    // was none, and again after detaching.
    Zantiq::Orvella::Script::IBuiltinSettings* next = nullptr;
};

// A function static gives the panels one fixed address for the whole process. The receiver below
// is kept the same way, because its address is registered and later compared when detaching.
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
// Starting and detaching both walk this table, so a handler added here is also cleared again.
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

// This macro also writes the change procedure, because the stem and the procedure name agree for
// the three well sliders.
#define ORVELLA_WELL_SLIDER(stem, k)                                                                                  \
    ORVELLA_FAMILY_SLIDER(WellSliders, stem, k)                                                                       \
    void stem##_changeproc() { WellSliders::change(k); }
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
    const BrushDef::BrushDefinition& b = wc_brush();
    WellControlValues& g = well_control_values();
    g.global_resat = float_to_fixed(b.resat);
    g.global_bleed = float_to_fixed(b.bleed);
    // This rebuild can change the brush as well as read it: a tapering_resat of 2 is set to 0,
    // while 0 and 1 stay. It comes before the next line so that the slider value is worked out
    // from the corrected brush.
    if (b.tapering_resat > 1) change_definition_field(&BrushDef::BrushDefinition::tapering_resat, 0);
    g.global_resat_taper = dryout_slider_value(b);
}

void well_controls_init() {
    using namespace Zantiq::Orvella::Commands;
    wc_WellPanels& panels = well_panels();
    // A second call has to stop here. Otherwise the receiver below would find itself registered
    // and become its own next, and an unknown parameter would then recurse without end.
    if (panels.linked()) return;
    for (const wc_ScriptFace& f : wc_kScriptFaces) attach_script_handler(f.name, f.proc);

    WellSliders::attach_procedures<wc_kSliderCount>({resat_changeproc, bleed_changeproc, resat_taper_changeproc});
    PaletteActions& actions = PaletteActions::instance();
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
    // The earlier receiver is saved before set() replaces it, since afterwards get() would return
    // this one. When there is none, null ends the chain.
    settings.next = Settings::isRegistered() ? &Settings::get() : nullptr;
    Settings::set(&settings);
    Zantiq::Orvella::BrushPanels::AlphaWellsUI::instance();
    Zantiq::Orvella::BrushPanels::BrushDynamicSettingsPalette::instance().Initialize();
}

void well_controls_detach() {
    wc_WellPanels& panels = well_panels();
    // Nothing was attached if the panels are not linked, so there is nothing to take back.
    if (!panels.linked()) return;
    for (const wc_ScriptFace& f : wc_kScriptFaces) attach_script_handler(f.name, nullptr);
    panels.unlink();
    wc_WellSettings& settings = well_settings();
    using Settings = Registered<Zantiq::Orvella::Script::IBuiltinSettings>;
    // Puts the earlier receiver back, or null if there was none, but only while this one is still
    // in front; a receiver registered later keeps its place.
    if (&Settings::get() == &settings) Settings::set(settings.next);
    settings.next = nullptr;
}
