/*
 * Moves watercolour settings between the chosen brush, the 16.16 slider values, the palette and
 * recorded scripts. Slider edits go through SliderFamily, which takes its rows and special cases
 * from WaterFamily, while check boxes write a byte of the brush and read it back for display.
 * Choosing a variant runs the other way: the update functions copy brush fields into the shared
 * slider values. The wind angle lives in the brush and is mirrored by a palette data source;
 * equality tests on both sides keep the mirror from echoing. water_controls_init has to run before
 * scripts or the palette can reach these handlers.
 */
#include "brushpanels/water_controls.h"

#include "brushpanels/slider_family.h"
#include "brushpanels/slider_script_face.h"
#include "script/token_descriptor.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "picture/picture_fill.h"
#include "platform/core/main_thread.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr short kWindToken = kWindDirectionChangeScriptLine.token;
constexpr short kWindIndicator = 351; // "Wind Direction Indicator"

using V = WaterControlValues;
using B = BrushDef::BrushDefinition;
using Zantiq::Orvella::BrushPanels::Scripts::FamilySlider;

// These values index kSliders, give the order of the list passed to attach_procedures, and let
// update_water_globals loop from kWetness to kDirecAmount. A new slider needs its row and its
// procedure at the same position.
enum : int { kWetness, kPickup, kDryRate, kEvaporation, kDiffusion, kCapillary, kGrainSoak, kDirecAmount,
             kFringe, kPostDiffuse, kSliderCount };

void redraw_picture() { Picture::inval_picture_rect(nullptr, nullptr); }

// Rounds 16.16 to the nearest whole number, halves upward: 163840 (2.5) plus 32768 is 196608,
// which shifts down to 3. The sum is made in 64 bits so that a value near the top of int32_t
// cannot overflow.
int16_t whole_of(int32_t v) { return int16_t((int64_t(v) + 0x8000) >> 16); }

// The water sliders: the floats of the brush, and the 16-bit post diffusion
// (shown as its whole number); a new fringe redraws the wet paint.
struct WaterFamily {
    using Values = WaterControlValues;
    static Values& values() { return water_control_values(); }
    // The limits are 16.16 too: 1000 * 65536 lets wetness reach 1000, and 6554 holds the capillary
    // factor to about 0.1. Post diffusion has a null brush pointer because its field is not a
    // float; set_encoded writes it instead.
    static constexpr FamilySlider<V> kSliders[kSliderCount] = {
        {&V::wetness, &B::wetness, {"wetness_slider", 142, kSliderInteger, 494, 0, 1000 * 65536}, 90, 341},
        {&V::pickup, &B::pickup, {"pickup_slider", 143, kSliderPercent, 495, 0, 65536}, 77, 328},
        {&V::dry_rate, &B::dry_rate, {"dry_rate_slider", 144, kSliderPercent, 496, 0, 65536}, 43, 318},
        {&V::evaporation_threshold, &B::evaporation_threshold,
         {"evaporation_threshold_slider", 145, kSliderPercent, 497, 0, 65536}, 44, 319},
        {&V::diffusion_amount, &B::diffusion_amount, {"diffusion_amount_slider", 146, kSliderPercent, 498, 0, 65536},
         26, 315},
        {&V::capillary_factor, &B::capillary_factor, {"capillary_factor_slider", 147, kSliderReal, 499, 0, 6554}, 19,
         313},
        {&V::grain_soak_in, &B::grain_soak_in, {"grain_soak_in_slider", 148, kSliderPercent, 500, 0, 65536}, 50, 321},
        {&V::diffuse_direc_amount, &B::diffuse_direction_amount,
         {"diffuse_direc_amount_slider", 149, kSliderPercent, 502, 0, 65536}, 25, 314},
        {&V::wet_fringe, &B::wet_fringe, {"wet_fringe_slider", 16, kSliderReal, 30, 0, 65536}, 349, 486},
        {&V::post_diffuse, nullptr, {"post_diffuse_slider", 49, kSliderReal, 31, 0, 20 * 65536}, 348, 485},
    };
    static void set_encoded(int, int32_t v) {
        Brush::ChosenBrush::get().choose([v](BrushDef::BrushDefinition& b) { b.post_diffuse = whole_of(v); }, false);
    }
    // Comparing with the old value avoids a redraw when the fringe has not moved. after_respond
    // gets no old value, so for the fringe it redraws every time.
    static void before_set(int k, int32_t old, int32_t v) {
        if (k == kFringe && v != old) redraw_picture();
    }
    static void after_respond(int k) {
        if (k == kFringe) redraw_picture();
    }
    static bool shows_whole(int k) { return k == kPostDiffuse; }
    static int16_t whole_value(int) {
        return Brush::ChosenBrush::get().definition().post_diffuse;
    }
};
using Sliders = Zantiq::Orvella::BrushPanels::Scripts::SliderFamily<WaterFamily>;

// One water check box: its byte field, script face and category.
struct WaterCheckBox {
    uint8_t BrushDef::BrushDefinition::*field;
    const char* keyword;
    short parameter;
    short category;
    short list_entry;    // entry of list 24, or
    const char* list_key; // the string table's key
    short command;
};
enum : int { kDiffuseAccurate, kDelayedDiffuse };
const WaterCheckBox kCheckBoxes[] = {
    {&B::diffuse_accurate, "diffuse_accurate", 150, 23, 503, nullptr, 529},
    {&B::delayed_diffuse, "delayed_diffuse", 167, 24, 0, "ScriptParams|pn_delayed_diffuse_check_box", 530},
};

IBrushControls& controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& brush() { return Brush::ChosenBrush::get().definition(); }

int32_t& global_of(int k) { return Sliders::global(k); }

// Field to global, rounded as the sliders store it.
int32_t fixed_of(float f) { return int32_t(double(f) * 65536.0 + 0.5); }

// The path of a user's change. The field is written first because the box is then shown from the
// brush, not from the argument.
void check_change(int k, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WaterCheckBox& c = kCheckBoxes[k];
    change_definition_field(c.field, on ? 1 : 0);
    rec_short_parameter_change(c.parameter, on ? 1 : 0);
    controls().update_bool(c.category, brush().*c.field != 0, false);
    controls().update_variant_preview();
}

// Serves the same boxes for scripts. The callback writes the brush and updates the box but, unlike
// check_change, neither records the parameter nor refreshes the preview.
bool check_proc(int k, short call, session_channel* channel, char** text) {
    const WaterCheckBox& c = kCheckBoxes[k];
    return Zantiq::Orvella::BrushPanels::Scripts::check_box_script_request(
        {c.keyword, c.parameter, c.list_entry, c.list_key}, call, channel, text, [&c](int16_t v) {
            change_definition_field(c.field, uint8_t(v & 0xFF));
            controls().update_bool(c.category, brush().*c.field != 0, false);
        });
}

// The brush panels' side of the interface reset.
class WaterPanels : public IBrushPanels {
public:
    void update_medium_globals() override {
        update_water_globals();
        update_digital_water_globals();
    }
    void update_wind_direction() override { wind_direction_update_proc(false); }
};

bool unequal(float a, float b) { return !(a == b); } // unordered values count as different

} // namespace

WaterControlValues& water_control_values() {
    static WaterControlValues values;
    return values;
}

// The stem makes the function names and k picks the row. A wrong pair would still compile, but
// would drive another slider's value.
#define ORVELLA_WATER_SLIDER(stem, k) ORVELLA_FAMILY_SLIDER(Sliders, stem, k)
ORVELLA_WATER_SLIDER(wetness, kWetness)
ORVELLA_WATER_SLIDER(pickup, kPickup)
ORVELLA_WATER_SLIDER(dry_rate, kDryRate)
ORVELLA_WATER_SLIDER(evaporation_threshold, kEvaporation)
ORVELLA_WATER_SLIDER(diffusion_amount, kDiffusion)
ORVELLA_WATER_SLIDER(capillary_factor, kCapillary)
ORVELLA_WATER_SLIDER(grain_soak_in, kGrainSoak)
ORVELLA_WATER_SLIDER(diffuse_direc_amount, kDirecAmount)
ORVELLA_WATER_SLIDER(fringe, kFringe)
ORVELLA_WATER_SLIDER(post_diffuse, kPostDiffuse)
#undef ORVELLA_WATER_SLIDER

void wetness_changeproc() { Sliders::change(kWetness); }
void pickup_changeproc() { Sliders::change(kPickup); }
void dry_rate_changeproc() { Sliders::change(kDryRate); }
void evaporation_threshold_changeproc() { Sliders::change(kEvaporation); }
void diffusion_amount_changeproc() { Sliders::change(kDiffusion); }
void capillary_factor_changeproc() { Sliders::change(kCapillary); }
void grain_soak_in_changeproc() { Sliders::change(kGrainSoak); }
void diffuse_direc_amount_changeproc() { Sliders::change(kDirecAmount); }
void wet_fringe_changeproc() { Sliders::change(kFringe); }
void post_diffuse_changeproc() { Sliders::change(kPostDiffuse); }

void diffuse_accurate_changeproc(short, bool on) { check_change(kDiffuseAccurate, on); }
void delayed_diffuse_changeproc(short, bool on) { check_change(kDelayedDiffuse, on); }
bool proc_diffuse_accurate_check_box(short call, session_channel* channel, token_header*, char** text, bool) {
    return check_proc(kDiffuseAccurate, call, channel, text);
}
bool proc_delayed_diffuse_check_box(short call, session_channel* channel, token_header*, char** text, bool) {
    return check_proc(kDelayedDiffuse, call, channel, text);
}

void update_water_globals() {
    // Covers the eight rows before the fringe, which update_digital_water_globals handles. The
    // loop must not be stretched to post diffusion, whose field pointer is null. A dry rate of 0.5
    // gives 32768.5 and is cut to 32768.
    for (int k = kWetness; k <= kDirecAmount; ++k) global_of(k) = fixed_of(brush().*WaterFamily::kSliders[k].field);
}

void update_digital_water_globals() {
    const BrushDef::BrushDefinition& b = brush();
    const int32_t fringe = fixed_of(b.wet_fringe);
    // The wet paint on the canvas is drawn with the fringe: redraw it when the
    // variant's differs, whatever kind of variant it is.
    if (fringe != global_of(kFringe)) redraw_picture();
    // Other variants leave both slider values as they were. The assignment has to follow the
    // comparison above, which needs the old fringe. A post diffusion of 3 becomes 196608.
    if (b.is_digital_wet_brush()) {
        global_of(kFringe) = fringe;
        global_of(kPostDiffuse) = int32_t(b.post_diffuse) * 65536;
    }
}

// The factor is 65536 times 180 over pi, so the product is the angle in 16.16 degrees: half pi
// gives about 5898240, which rounds to 90. Angles are clamped, not wrapped: a negative one shows
// 0, and a full turn, which rounds to 360, shows 359.
int wind_direction_degrees(float radians) {
    const float f = radians * 3754936.0f;
    // Casting a NaN or a float beyond int32_t is undefined in C++, so these cases are taken out
    // first. A NaN fails both comparisons and reaches isnan, which gives 0.
    int32_t d = f >= 2147483648.0f ? 2147483647 : f <= -2147483648.0f ? INT32_MIN : std::isnan(f) ? 0 : int32_t(f);
    d = int32_t((int64_t(d) + 0x8000) >> 16);
    return d < 0 ? 0 : d > 359 ? 359 : d;
}

std::wstring wind_direction_text(float radians) {
    std::wstring format;
    // The text becomes a swprintf format that receives one int, so it must hold %d and no other
    // percent sign. "%d deg" passes, while "%s %d", "%d%%" or a failed lookup brings in the
    // built-in format.
    if (!GetIndexString(format, 400, 106) || format.find(L"%d") == std::wstring::npos ||
        format.find(L'%') != format.rfind(L'%'))
        format = L"%d\u00B0"; // the resource's text is used only when it takes one whole number
    wchar_t text[512];
    std::swprintf(text, 512, format.c_str(), wind_direction_degrees(radians));
    return text;
}

void wind_direction_update_proc(bool live) {
    ORVELLA_ASSERT_MAIN_THREAD();
    update_text_dispatcher(kWindIndicator, TKvoStringUTF8(wind_direction_text(brush().diffuse_direction)), live);
    Zantiq::Orvella::BrushPanels::WaterBrushSettingsPalette::instance()->Update();
}

// Takes the angle from the brush, so a change has to be stored before it is recorded. The float's
// four bytes follow the header unrounded, so the token keeps more than the whole degrees shown.
void rec_wind_direction_change_direct(session_channel* channel) {
    token_put_header(channel, kWindToken, 12);
    const float angle = brush().diffuse_direction;
    token_put_to(channel, &angle, 4, 4);
}

void rec_wind_direction_change() { rec_wind_direction_change_direct(nullptr); }

namespace {

// "wind_direction A": the wind's angle in radians, 0 to 2 pi.
struct WindLine {
    float angle = 0.0f;
};
const Zantiq::Orvella::Script::TokenDescriptor<WindLine> kWindLine{
    kWindToken,
    "wind_direction",
    {{"", &WindLine::angle, {0.0, kTwoPi}, Zantiq::Orvella::Script::kAnyValue, "%f",
      Zantiq::Orvella::Script::FloatValue(kWindToken, 0.0f, kTwoPi)}}};

// A damaged token's angle is kept inside the wind's range.
bool ReplayWind(const WindLine& line) {
    float angle = line.angle;
    // The negated test also catches a NaN, which fails every comparison with >=. So -1 and NaN
    // become 0, and 7 is cut to 6.2831855 below.
    if (!(angle >= 0.0f)) angle = 0.0f;
    if (angle > kTwoPi) angle = kTwoPi;
    // The brush is written before the data source is brought up to date. If that update reaches
    // OnWindAngleChanged, it finds equal angles and returns, so playback does not record a second
    // token.
    change_definition_field(&BrushDef::BrushDefinition::diffuse_direction, angle);
    wind_direction_update_proc(true);
    return true;
}

} // namespace

bool proc_wind_direction_change(short call, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kWindLine, ReplayWind, call, channel, header, text);
}

namespace Zantiq::Orvella::BrushPanels {

WaterBrushSettingsPalette::WaterBrushSettingsPalette() {
    // The binding holds this object's address, which stays put because instance() keeps it in a
    // static. mAngle is declared before mListener, so the listener is destroyed first, while its
    // source still exists.
    mListener.bind(&mAngle, this, &WaterBrushSettingsPalette::OnWindAngleChanged, false);
}

WaterBrushSettingsPalette* WaterBrushSettingsPalette::instance() {
    static WaterBrushSettingsPalette gInstance;
    return &gInstance;
}

void WaterBrushSettingsPalette::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const float angle = brush().diffuse_direction;
    // The source is set from the brush, so a notification from here carries an angle the brush
    // already has.
    if (unequal(mAngle.getValue(), angle)) mAngle.setValue(angle, nullptr);
}

void WaterBrushSettingsPalette::OnWindAngleChanged(const DataBinding::IDataSource* source) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    // A source that does not carry a float is ignored.
    if (!typed) return;
    const float angle = typed->getValue();
    // An equal angle is what Update produces after a variant change or a playback. Going on would
    // record a wind change that the user did not make.
    if (!unequal(angle, brush().diffuse_direction)) return;
    // The brush comes first: the indicator text, the comparison in Update and the recorded token
    // all read the angle from it.
    change_definition_field(&BrushDef::BrushDefinition::diffuse_direction, angle);
    wind_direction_update_proc(false);
    rec_wind_direction_change();
    controls().update_variant_preview();
}

} // namespace Zantiq::Orvella::BrushPanels

namespace {

WaterPanels& water_panels() {
    static WaterPanels panels;
    return panels;
}

} // namespace

void water_controls_detach() {
    // Clears the slot only while it still holds this object. Panels linked in later, such as the
    // well panels, have to unlink first, or this does nothing.
    if (&BrushPanelsSlot::get() == &water_panels()) BrushPanelsSlot::set(nullptr);
}

void water_controls_init() {
    using namespace Zantiq::Orvella::Commands;
    // The first of the brush panels' chain: the others link in after it.
    BrushPanelsSlot::set(&water_panels());
    using Proc = bool (*)(short, session_channel*, token_header*, char**, bool);
    const struct {
        const char* name;
        Proc proc;
    } scripts[] = {
        {"proc_wetness_slider", proc_wetness_slider},
        {"proc_pickup_slider", proc_pickup_slider},
        {"proc_dry_rate_slider", proc_dry_rate_slider},
        {"proc_evaporation_threshold_slider", proc_evaporation_threshold_slider},
        {"proc_diffusion_amount_slider", proc_diffusion_amount_slider},
        {"proc_capillary_factor_slider", proc_capillary_factor_slider},
        {"proc_grain_soak_in_slider", proc_grain_soak_in_slider},
        {"proc_diffuse_direc_amount_slider", proc_diffuse_direc_amount_slider},
        {"proc_fringe_slider", proc_fringe_slider},
        {"proc_post_diffuse_slider", proc_post_diffuse_slider},
        {"proc_diffuse_accurate_check_box", proc_diffuse_accurate_check_box},
        {"proc_delayed_diffuse_check_box", proc_delayed_diffuse_check_box},
        {"proc_wind_direction_change", proc_wind_direction_change},
    };
    for (const auto& s : scripts) attach_script_handler(s.name, s.proc);

    Sliders::attach_procedures<kSliderCount>({wetness_changeproc, pickup_changeproc, dry_rate_changeproc,
                                              evaporation_threshold_changeproc, diffusion_amount_changeproc,
                                              capillary_factor_changeproc, grain_soak_in_changeproc,
                                              diffuse_direc_amount_changeproc, wet_fringe_changeproc,
                                              post_diffuse_changeproc});
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kCheckBoxes[kDiffuseAccurate].command,
                   [](const PaletteCall& call) { diffuse_accurate_changeproc(0, call.on); });
    actions.attach(kCheckBoxes[kDelayedDiffuse].command,
                   [](const PaletteCall& call) { delayed_diffuse_changeproc(0, call.on); });
    // Initialize has an empty body; the useful part is instance(), which builds the palette and
    // binds its listener if nothing has done so yet.
    Zantiq::Orvella::BrushPanels::WaterBrushSettingsPalette::instance()->Initialize();
}
