// The well controls of the current brush: the resaturation, bleed and dryout
// sliders and the two-dimensional well and multi-colour loading check boxes,
// each with its setter, settled and live steps, stuffer and script
// procedure, and their rebuild from a chosen variant.
#pragma once

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kResatTaperSliderScriptLine{"proc_resat_taper_slider", 30, "resat_taper_slider", -1, nullptr, -1, -1, 0x0000, 0, 44, true, nullptr};
inline constexpr ScriptLineRow kBleedSliderScriptLine{"proc_bleed_slider", 30, "bleed_slider", -1, nullptr, -1, -1, 0x0000, 0, 13, true, nullptr};
inline constexpr ScriptLineRow kResatSliderScriptLine{"proc_resat_slider", 30, "resaturation_slider", -1, nullptr, -1, -1, 0x0000, 0, 12, true, nullptr};
inline constexpr ScriptLineRow kMultiColorBrushCheckBoxScriptLine{"proc_multi_color_brush_check_box", 30, "multi_color_brush_loading", -1, nullptr, -1, -1, 0x0000, 0, 166, false, nullptr};
inline constexpr ScriptLineRow kTwoDimensionalWellCheckBoxScriptLine{"proc_two_dimensional_well_check_box", 30, "two_dimensional_well", -1, nullptr, -1, -1, 0x0000, 0, 84, false, nullptr};

struct session_channel;
struct slider_object;
struct token_header;

// The 16.16 slider values of the well controls, kept for the process. The
// dryout value is the logarithm of the dry-out distance (kNoDryout: none).
struct WellControlValues {
    int32_t global_resat = 65536, global_bleed = 0, global_resat_taper = 0xa0000;
};
WellControlValues& well_control_values();

#define ORVELLA_WELL_SLIDER(stem)                                                                                     \
    void set_##stem(int32_t value);                                                                                   \
    void stem##_respond_proc();                                                                                       \
    void stem##_changeproc();                                                                                         \
    int32_t* stem##_stuffer(slider_object* slider);                                                                   \
    bool proc_##stem##_slider(short call, session_channel* channel, token_header* header, char** text, bool flag);
ORVELLA_WELL_SLIDER(resat)
ORVELLA_WELL_SLIDER(bleed)
ORVELLA_WELL_SLIDER(resat_taper)
#undef ORVELLA_WELL_SLIDER

// The check boxes' committed changes: the bit is stored, recorded and shown.
// The two-dimensional well also enables the multi-colour loading controls
// exactly while it is on.
void two_dimensional_well_changeproc(short unused, bool on);
void multi_color_brush_changeproc(short unused, bool on);
bool proc_two_dimensional_well_check_box(short call, session_channel* channel, token_header* header, char** text,
                                         bool flag);
bool proc_multi_color_brush_check_box(short call, session_channel* channel, token_header* header, char** text,
                                      bool flag);

// Rebuilds the three slider values from the current brush; a stored
// tapering flag above 1 is reset to 0 first. Nothing is recorded or shown.
void update_brush_well_globals();

// Attaches the well controls' script procedures, palette actions and slider
// procedures, and the well and stroke attributes panels' side of the brush
// panels (the interface reset and the played-back alpha well and stroke
// attribute parameters). Called once at start-up, after the water controls.
void well_controls_init();
void well_controls_detach();
