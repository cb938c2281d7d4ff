// The mixer palette's commands, its brush size setting and script line, and
// the well callbacks through which the brush engine loads and charges
// brushes from the mixer.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMixerBrushSizeSliderScriptLine{"proc_MixerBrushSize_slider", 28, "mixer_brush_size_slider", -1, nullptr, -1, -1, 0x0000, 0, 165, true, nullptr};

// The size of the pad's two tools, 16.16 (24.0 at start).
int32_t& MixerBrushSizeSetting();
// Gives the tools the current size and tells the size controls.
void MixerBrushSize_changeproc();

struct slider_object;
struct session_channel;
struct token_header;

// Update categories the mixer palette raises.
constexpr short kMixerBrushSizeCategory = 59;
constexpr short kUseMixerPickUpColorCategory = 399;
constexpr short kMixerSwatchesCategory = 475;
// The script parameter of the brush size.
constexpr short kMixerBrushSizeParameter = 165;

// ---- brush size ----
// Binds a slider to the setting: its address.
int32_t* MixerBrushSize_stuffer(slider_object* slider);
// Stores the size, gives it to the tools, tells the size controls (twice).
void SetMixerBrushSize(int32_t value);
// After the palette set a value: the tools, the controls and the recording.
void MixerBrushSize_respond_proc();
// The script line "mixer_brush_size_slider N percent".
bool proc_MixerBrushSize_slider(short selector, session_channel* channel, token_header* header, char** text,
                                bool flag);

// ---- forwards and commands ----
// The workspace manager's reset: clears the changed and restored flags;
// with a pad, also the swatches and the pad.
void ResetColorMixer();
void DoMixerPaletteClear();
void DoMixerPaletteFactoryReset();
void DoMixerColorSet();
void DoMixerPaletteZoomIn();
void DoMixerPaletteZoomOut();
void DoMixerPaletteSetTool(unsigned short tool);
// Tool 4 (zoom) resets the scale; any other tool does nothing.
void DoMixerPaletteToolDoubleClick(short tool);
void mixer_toggle_mixing_mode();
void ToggleUseMixerBrushLoading();
void reset_mixer_swatches();
// Adds the current swatch's colour (black with none current) to the current
// colour set.
void add_mixer_swatch_to_colset();
// Asks for the pad's background colour; a cancelled dialog changes nothing
// but still marks the mixer changed.
void change_mixer_background();
// Fill procedure of a swatch image: a flat fill of the swatch's colour, the
// current swatch with a two-pixel frame of that colour XOR 0x00808080.
void SetMixerSwatchColour(Handle pixels, Rect* rect, unsigned char index);

// ---- the brush engine's well callbacks ----
bool ChargeWellFromMixer();
uint32_t MixerWellColor(float u, float v);
bool GetMixerBrushWells(unsigned int* colours, unsigned int* previous, bool& layout);
void CopyToMixerBrushWells(const unsigned int* wells, bool layout);
// A 100 x 100 grid, row-major: cell (x index j, y index m) at j * 100 + m.
void CopyTo2DMixerBrushWells(const unsigned int* values);
// The brush's colour changed: neither the flat nor the grid wells hold the
// brush's paint any more.
void InvalidateMixerWells();

// The command rows, control functions and the script procedure of the
// palette (the mixer area calls this once at start-up).
void AttachMixerPaletteCommands();
