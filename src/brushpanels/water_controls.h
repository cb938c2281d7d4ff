// The watercolour and digital-watercolour controls of the current brush:
// ten sliders and two check boxes (each with its setter, settled and live
// steps, stuffer and script procedure), their rebuild from a chosen variant,
// and the wind direction with its own script token, degree text and the
// water brush settings palette's data source.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <cstdint>
#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kPostDiffuseSliderScriptLine{"proc_post_diffuse_slider", 30, "post_diffuse_slider", -1, nullptr, -1, -1, 0x0000, 0, 49, true, nullptr};
inline constexpr ScriptLineRow kFringeSliderScriptLine{"proc_fringe_slider", 30, "wet_fringe_slider", -1, nullptr, -1, -1, 0x0000, 0, 16, true, nullptr};
inline constexpr ScriptLineRow kWetnessSliderScriptLine{"proc_wetness_slider", 30, "wetness_slider", -1, nullptr, -1, -1, 0x0000, 0, 142, true, nullptr};
inline constexpr ScriptLineRow kPickupSliderScriptLine{"proc_pickup_slider", 30, "pickup_slider", -1, nullptr, -1, -1, 0x0000, 0, 143, true, nullptr};
inline constexpr ScriptLineRow kDryRateSliderScriptLine{"proc_dry_rate_slider", 30, "dry_rate_slider", -1, nullptr, -1, -1, 0x0000, 0, 144, true, nullptr};
inline constexpr ScriptLineRow kEvaporationThresholdSliderScriptLine{"proc_evaporation_threshold_slider", 30, "evaporation_threshold_slider", -1, nullptr, -1, -1, 0x0000, 0, 145, true, nullptr};
inline constexpr ScriptLineRow kDiffusionAmountSliderScriptLine{"proc_diffusion_amount_slider", 30, "diffusion_amount_slider", -1, nullptr, -1, -1, 0x0000, 0, 146, true, nullptr};
inline constexpr ScriptLineRow kCapillaryFactorSliderScriptLine{"proc_capillary_factor_slider", 30, "capillary_factor_slider", -1, nullptr, -1, -1, 0x0000, 0, 147, true, nullptr};
inline constexpr ScriptLineRow kGrainSoakInSliderScriptLine{"proc_grain_soak_in_slider", 30, "grain_soak_in_slider", -1, nullptr, -1, -1, 0x0000, 0, 148, true, nullptr};
inline constexpr ScriptLineRow kDiffuseDirecAmountSliderScriptLine{"proc_diffuse_direc_amount_slider", 30, "diffuse_direc_amount_slider", -1, nullptr, -1, -1, 0x0000, 0, 149, true, nullptr};
inline constexpr ScriptLineRow kDiffuseAccurateCheckBoxScriptLine{"proc_diffuse_accurate_check_box", 30, "diffuse_accurate", -1, nullptr, -1, -1, 0x0000, 0, 150, false, nullptr};
inline constexpr ScriptLineRow kWindDirectionChangeScriptLine{"proc_wind_direction_change", 30, "wind_direction", -1, nullptr, -1, 320, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDelayedDiffuseCheckBoxScriptLine{"proc_delayed_diffuse_check_box", 30, "delayed_diffuse", -1, nullptr, -1, -1, 0x0000, 0, 167, false, nullptr};

struct session_channel;
struct slider_object;
struct token_header;

// The 16.16 slider values of the water controls, kept for the process.
struct WaterControlValues {
    int32_t wetness = 0, pickup = 0, dry_rate = 0, evaporation_threshold = 0, diffusion_amount = 0,
            capillary_factor = 0, grain_soak_in = 0, diffuse_direc_amount = 0;
    int32_t wet_fringe = 65536;
    int32_t post_diffuse = 0;
};
WaterControlValues& water_control_values();

#define ORVELLA_WATER_SLIDER(stem)                                                                                    \
    void set_##stem(int32_t value);                                                                                   \
    void stem##_respond_proc();                                                                                       \
    int32_t* stem##_stuffer(slider_object* slider);                                                                   \
    bool proc_##stem##_slider(short call, session_channel* channel, token_header* header, char** text, bool flag);
ORVELLA_WATER_SLIDER(wetness)
ORVELLA_WATER_SLIDER(pickup)
ORVELLA_WATER_SLIDER(dry_rate)
ORVELLA_WATER_SLIDER(evaporation_threshold)
ORVELLA_WATER_SLIDER(diffusion_amount)
ORVELLA_WATER_SLIDER(capillary_factor)
ORVELLA_WATER_SLIDER(grain_soak_in)
ORVELLA_WATER_SLIDER(diffuse_direc_amount)
ORVELLA_WATER_SLIDER(fringe)
ORVELLA_WATER_SLIDER(post_diffuse)
#undef ORVELLA_WATER_SLIDER
void wetness_changeproc();
void pickup_changeproc();
void dry_rate_changeproc();
void evaporation_threshold_changeproc();
void diffusion_amount_changeproc();
void capillary_factor_changeproc();
void grain_soak_in_changeproc();
void diffuse_direc_amount_changeproc();
void wet_fringe_changeproc();
void post_diffuse_changeproc();

void diffuse_accurate_changeproc(short unused, bool on);
void delayed_diffuse_changeproc(short unused, bool on);
bool proc_diffuse_accurate_check_box(short call, session_channel* channel, token_header* header, char** text,
                                     bool flag);
bool proc_delayed_diffuse_check_box(short call, session_channel* channel, token_header* header, char** text,
                                    bool flag);

// Rebuild the sliders from the current brush when a variant is chosen.
void update_water_globals();
void update_digital_water_globals();

// The wind direction: the angle in whole degrees (0 to 359) it shows, its
// text sent to the "Wind Direction Indicator", its token recorded into every
// recording (or one channel) and its script procedure.
int wind_direction_degrees(float radians);
std::wstring wind_direction_text(float radians);
void wind_direction_update_proc(bool live);
void rec_wind_direction_change();
void rec_wind_direction_change_direct(session_channel* channel);
bool proc_wind_direction_change(short call, session_channel* channel, token_header* header, char** text, bool flag);

namespace Zantiq::Orvella::BrushPanels {

// The water brush settings palette's data source: the wind angle in radians,
// bound by the name "Brush Diffuse Direction". A new angle written by the
// user interface goes into the brush, is shown and recorded.
class WaterBrushSettingsPalette {
public:
    static WaterBrushSettingsPalette* instance();
    void Initialize() {}
    void Finalize() {}
    // Brings the data source to the current brush's angle.
    void Update();
    void OnWindAngleChanged(const DataBinding::IDataSource* source);
    DataBinding::DataSource<float>& angle() { return mAngle; }

private:
    WaterBrushSettingsPalette();
    DataBinding::DataSource<float> mAngle{"Brush Diffuse Direction", 0.0f, false};
    DataBinding::ReflectBinding<WaterBrushSettingsPalette> mListener;
};

} // namespace Zantiq::Orvella::BrushPanels

// Attaches the water controls' script procedures, palette actions and
// slider procedures, and registers the brush panels' side of the interface
// reset. Called once at start-up, after the brush parameters.
void water_controls_init();
// Takes the water panels' side of the brush panels back, when it is the last
// one left in the chain.
void water_controls_detach();
