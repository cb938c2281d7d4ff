/*
 * Carries the mixer palette's menu entries, control functions, sliders and script line, and the
 * brush engine's well calls, to the canvas, the swatches and the mixer files. The brush size lives
 * here as one 16.16 setting: each path stores it first, then hands it to the tools as a float and
 * raises the size category, and some paths also record it for scripts. Commands that alter the
 * pad, its view or the swatches set the shared somethingChanged flag before they do their work.
 * AttachMixerPaletteCommands binds these functions to their string keys and function numbers, and
 * palette events arrive through those bindings.
 */
#include "color/mixer/mixer_palette.h"

#include "color/color_controls.h"
#include "color/color_sets.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "commands/command_table.h"
#include "commands/control_procs.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "utility/pixel_blocks.h"
#include "workspace/menu_datasource.h"

#include <cstring>
#include <string>

namespace Utility = Zantiq::Orvella::Utility;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

// Exactly 1/65536, so a 16.16 value times this is its size in pixels without a rounding error of
// its own: 0x00180000 gives 24.0.
constexpr float kMixerFixedToFloat = 1.52587890625e-05f;
// The largest size a script line can give (327.67, its percent form's
// largest number); a recorded token beyond it, or below 0, is refused.
constexpr int32_t kLargestMixerBrushSize = int32_t(32767 / 100.0 * 65536.0 + 0.5);

// The command numbers of the palette's control functions, by their item names.
using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kMixerZoomInFunction = command_number("Mixer Palette Zoom In");
constexpr short kMixerZoomOutFunction = command_number("Mixer Palette Zoom Out");
constexpr short kMixerSetBrushSizeFunction = command_number("Set Mixer Brush Size");
constexpr short kMixerSetToolFunction = command_number("Set Mixer Tool");

// The strings of the background picker's prompt and of the script list's
// slider line.
constexpr short kMixerPromptList = 1, kMixerPromptIndex = 536;
constexpr short kMixerScriptListLabel = 27;

// State() asserts the main thread, so each command that marks a change is held to that thread too.
void markMixerChanged() { Mixer::State().somethingChanged = true; }

// Reads the setting, not an argument, so a new size must be stored before this is called.
void giveMixerToolsTheSize() {
    CColorMixCanvas::SetMixerBrushSize(float(MixerBrushSizeSetting()) * kMixerFixedToFloat);
}

} // namespace

// ---- brush size ----

int32_t& MixerBrushSizeSetting() {
    // 24 * 65536. Callers get a reference to this one variable; writing through it tells neither
    // the tools nor the controls, so a change or respond procedure has to follow.
    static int32_t size = 0x00180000;
    return size;
}

// The slider writes straight into the setting through this address, which stays valid for the
// whole run because the variable is static. The slider argument is not needed, as there is only
// one setting.
int32_t* MixerBrushSize_stuffer(slider_object*) { return &MixerBrushSizeSetting(); }

// Sends only the update whose last argument is true and records nothing; the closing false update
// and the recording belong to MixerBrushSize_respond_proc.
void MixerBrushSize_changeproc() {
    ORVELLA_ASSERT_MAIN_THREAD();
    giveMixerToolsTheSize();
    update_fixed_dispatcher(kMixerBrushSizeCategory, MixerBrushSizeSetting(), true);
}

// Leaves the recording to the caller: the palette's control function calls
// MixerBrushSize_respond_proc afterwards for that.
void SetMixerBrushSize(int32_t value) {
    ORVELLA_ASSERT_MAIN_THREAD();
    MixerBrushSizeSetting() = value;
    giveMixerToolsTheSize();
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, true);
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, false);
}

void MixerBrushSize_respond_proc() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Read once, so both updates and the recorded parameter carry the same number even if a
    // listener writes to the setting in between.
    const int32_t value = MixerBrushSizeSetting();
    giveMixerToolsTheSize();
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, true);
    rec_long_parameter_change(kMixerBrushSizeParameter, value);
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, false);
}

namespace {

// "mixer_brush_size_slider N percent"; the reader refuses a negative or too
// large percentage itself.
const auto kMixerBrushSizeLine = Zantiq::Orvella::Script::SliderLine(
    kMixerBrushSizeParameter, "mixer_brush_size_slider", kSliderPercent,
    Zantiq::Orvella::Script::SliderFixed(kMixerScriptListLabel, 0, 0x00010000, FixRatio(1, 100), 0));

// A recorded size below 0 or beyond the line's largest is not applied.
bool replayMixerBrushSize(const Zantiq::Orvella::Script::SliderValue& size) {
    // The test comes before the store, so a refused size leaves the setting, the tools and the
    // recording as they were. The accepted range is 0 to 21474181, which is 327.67 * 65536
    // rounded.
    const int32_t value = size.value;
    if (value < 0 || value > kLargestMixerBrushSize) return false;
    MixerBrushSizeSetting() = value;
    giveMixerToolsTheSize();
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, true);
    update_fixed_dispatcher(kMixerBrushSizeCategory, value, false);
    // A replayed size is itself recorded, and only once it has been accepted and announced.
    rec_long_parameter_change(kMixerBrushSizeParameter, value);
    return true;
}

} // namespace

// HandleToken works from the line's description and is given replayMixerBrushSize as the step that
// applies a value. The last flag is unnamed because it is not read; it remains part of the
// handler's signature.
bool proc_MixerBrushSize_slider(short selector, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kMixerBrushSizeLine, replayMixerBrushSize, selector, channel, header,
                                                text);
}

// ---- forwards and commands ----

void ResetColorMixer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Both flags are cleared before the pad is looked at, so they are reset even when there is no
    // pad.
    Mixer::State().loadedPrefs = false;
    Mixer::State().somethingChanged = false;
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (pad == nullptr || !pad->valid) return;
    // Calls the swatches and the canvas directly: reset_mixer_swatches and the DoMixerPaletteClear
    // command would set the changed flag again just after it was cleared.
    MixerSwatchColours::instance().Reset();
    CColorMixCanvas::DoMixerPaletteClear(false);
}

// The user's command passes true to the canvas, where ResetColorMixer passes false; keep the two
// callers apart.
void DoMixerPaletteClear() {
    markMixerChanged();
    CColorMixCanvas::DoMixerPaletteClear(true);
}

void DoMixerPaletteFactoryReset() { CColorMixCanvas::DoMixerPaletteFactoryReset(); }

void DoMixerColorSet() { CColorMixCanvas::DoMixerColorSet(); }

// Zooming counts as a change because the view is part of what the flag covers, along with the pad
// and the swatches.
void DoMixerPaletteZoomIn() {
    markMixerChanged();
    CColorMixCanvas::DoMixerPaletteZoomIn();
}

void DoMixerPaletteZoomOut() {
    markMixerChanged();
    CColorMixCanvas::DoMixerPaletteZoomOut();
}

void DoMixerPaletteSetTool(unsigned short tool) { CColorMixCanvas::DoMixerPaletteSetTool(tool); }

void DoMixerPaletteToolDoubleClick(short tool) {
    if (tool == kMixerToolZoom) CColorMixCanvas::ResetScale();
}

void mixer_toggle_mixing_mode() {
    markMixerChanged();
    CColorMixCanvas::ToggleMixingMode();
}

// Announces the new state under its own category, with the value the toggle returned, and does not
// touch the changed flag here.
void ToggleUseMixerBrushLoading() {
    const bool loading = CColorMixCanvas::ToggleUseMixerBrushLoading();
    update_bool_dispatcher(kUseMixerPickUpColorCategory, loading, false);
}

// Reset does not mark the mixer changed itself, so this command does; the update goes out last,
// when the colours are already back to their defaults.
void reset_mixer_swatches() {
    markMixerChanged();
    MixerSwatchColours::instance().Reset();
    update_void_dispatcher(kMixerSwatchesCategory, true);
}

void add_mixer_swatch_to_colset() {
    const MixerSwatchColours& swatches = MixerSwatchColours::instance();
    // No current swatch (-1) reads as index 65535, whose colour is
    // 0xFF000000: the colour set takes it as black.
    add_color_to_color_set(swatches.GetColour(static_cast<unsigned short>(swatches.Current())));
}

void change_mixer_background() {
    ORVELLA_ASSERT_MAIN_THREAD();
    TKvoStringUTF8 prompt;
    // A failed lookup is replaced by a fresh empty prompt, so the dialog never shows whatever the
    // call may have left in the string.
    if (!GetIndexString(prompt, kMixerPromptList, kMixerPromptIndex)) prompt = TKvoStringUTF8();
    uint32_t chosen = 0xFF000000u;
    // Marked before the dialog: a cancelled one also counts as a change.
    markMixerChanged();
    // The top byte is forced to 0xFF because CompositeOverBackground expects an opaque background
    // and passes that byte on to its result.
    if (choose_local_color(CColorMixCanvas::CanvasColor(), chosen, prompt.GetUTF8()))
        CColorMixCanvas::SetCanvasColor(chosen | 0xFF000000u);
}

void SetMixerSwatchColour(Handle pixels, Rect*, unsigned char index) {
    // A handle can be non-null while its block has been purged, so both levels are tested before
    // the data is read.
    if (pixels == nullptr || *pixels == nullptr) return;
    const Size size = GetHandleSize(pixels);
    // The block starts with its own bounds as four 16-bit values in the order top, left, bottom,
    // right, followed by the pixels. The Rect argument is not used.
    int16_t header[4];
    if (size < Size(sizeof header)) return;
    std::memcpy(header, *pixels, sizeof header);
    // The differences need more than 16 bits: 32767 - (-32768) is 65535.
    const long height = long(header[2]) - header[0], width = long(header[3]) - header[1];
    // A block whose rows would not fit in its handle is left untouched.
    if (height <= 0 || width <= 0) return;
    // The 8 header bytes plus 4 bytes a pixel must fit: a 16 by 16 swatch needs 8 + 16 * 16 * 4 =
    // 1032 bytes.
    if (Size(sizeof header) + Size(height) * Size(width) * Size(sizeof(uint32_t)) > size) return;
    const MixerSwatchColours& swatches = MixerSwatchColours::instance();
    // An index of 42 or more reads as 0xFF000000 and can never be the current swatch, so it is
    // filled flat.
    const uint32_t colour = swatches.GetColour(index);
    // Flips the top bit of red, green and blue, moving each by 128 so that the frame stands out
    // from any colour: 0xE01D2D gets the frame 0x609DAD.
    const uint32_t frame = colour ^ 0x00808080u;
    const bool current = swatches.Current() == int(index);
    // A raw pointer into the handle's block: nothing that could move or resize that block may be
    // called inside the loops.
    char* row = *pixels + sizeof header;
    for (long i = 0; i < height; ++i) {
        for (long j = 0; j < width; ++j) {
            // In a block four pixels or less in either direction these tests cover every pixel, so
            // the current swatch is then all frame.
            const bool border = j < 2 || j >= width - 2 || i < 2 || i >= height - 2;
            const uint32_t v = current && border ? frame : colour;
            std::memcpy(row + size_t(j) * sizeof v, &v, sizeof v);
        }
        // Rows follow each other without padding, so the step is exactly the width times four
        // bytes.
        row += size_t(width) * sizeof(uint32_t);
    }
}

// ---- the brush engine's well callbacks ----

bool ChargeWellFromMixer() { return CColorMixCanvas::ChargeWellFromMixer(); }

uint32_t MixerWellColor(float u, float v) { return CColorMixCanvas::MixerWellColor(u, v); }

bool GetMixerBrushWells(unsigned int* colours, unsigned int* previous, bool& layout) {
    return CColorMixCanvas::GetMixerBrushWells(colours, previous, layout);
}

void CopyToMixerBrushWells(const unsigned int* wells, bool layout) { CColorMixCanvas::CopyToMixerBrushWells(wells, layout); }

void CopyTo2DMixerBrushWells(const unsigned int* values) { CColorMixCanvas::CopyTo2DMixerBrushWells(values); }

void InvalidateMixerWells() {
    CColorMixCanvas::SetFlatWellsFromMixerBrush(false);
    CColorMixCanvas::Set2DWellsFromMixerBrush(false);
}

// ---- attachment ----

namespace {



// A choice in the pads menu: the entry's number (from 1) selects that pad in
// the pads list, whose listener loads it.
void chooseMixerPad(const CMDParams& params) {
    MenuHandleDatasource::onCommand("MixerPads-List-Datasource", params.itemIndex);
}

// The handler is a plain function pointer, so the lambdas in the table cannot capture anything and
// must reach their state through functions.
struct MixerCommandRow {
    const char* key;
    void (*handler)(const CMDParams&);
    CMDUpdate update = nullptr; // null keeps the row's
};

// The generic rule, then the check state 1 while the mode is on, else 2.
template <bool (*On)()> bool MixerModeUpdate(CMDUpdateParams& params) {
    // When the generic rule answers false, the check state is left as it was.
    if (!CMDGenericUpdate(params)) return false;
    params.checkState = On() ? 1 : 2;
    return true;
}

// clang-format off
const MixerCommandRow kMixerCommands[] = {
    {"MenuMixerPal|Clear_Mixer_Pad", [](const CMDParams&) { DoMixerPaletteClear(); }},
    {"MenuMixerPal|Restore", [](const CMDParams&) { DoMixerPaletteFactoryReset(); }},
    {"MenuMixerPal|Restore Current Mixer", [](const CMDParams&) { ReloadCurrentMixer(); }},
    {"MenuMixerPal|Open_Mixer_Pad", [](const CMDParams&) { (void)load_mixer_scratch(); }},
    {"MenuMixerPal|Save_Mixer_Pad", [](const CMDParams&) { save_mixer_scratch(); }},
    {"MenuMixerPal|New_Color_Set_Mixer_Pad", [](const CMDParams&) { DoMixerColorSet(); }},
    {"MenuMixerPal|Change_Mixer_Background", [](const CMDParams&) { change_mixer_background(); }},
    {"MenuMixerPal|Use_Subtractive_Mixing", [](const CMDParams&) { mixer_toggle_mixing_mode(); },
     &MixerModeUpdate<&CColorMixCanvas::IsSubtractiveMode>},
    {"MenuMixerPal|Dirty_Brush_Mode", [](const CMDParams&) { ToggleUseMixerBrushLoading(); },
     &MixerModeUpdate<&CColorMixCanvas::IsMixerBrushLoading>},
    {"MenuMixerPal|Reset_Mixer_Colors", [](const CMDParams&) { reset_mixer_swatches(); }},
    {"MenuMixerPal|Add_Swatch_to_Color_Set", [](const CMDParams&) { add_mixer_swatch_to_colset(); }},
    {"MenuMixerPal|Load_Mixer_Colors", [](const CMDParams&) { load_mixer_colors(TKvoStringUTF8()); }},
    {"MenuMixerPal|Save_Mixer_Colors", [](const CMDParams&) { save_mixer_colors(); }},
    {"MenuMixerPal|MixerPads_Click", &chooseMixerPad},
};
// clang-format on

} // namespace

// The keys and procedure names are looked up as text, so a renamed one must be changed wherever it
// is referred to; the script handler's name also stands in kMixerBrushSizeSliderScriptLine.
void AttachMixerPaletteCommands() {
    using namespace Zantiq::Orvella::Commands;
    for (const MixerCommandRow& row : kMixerCommands) attach_command(row.key, row.handler, row.update);
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kMixerZoomInFunction, [](const PaletteCall&) { DoMixerPaletteZoomIn(); });
    actions.attach(kMixerZoomOutFunction, [](const PaletteCall&) { DoMixerPaletteZoomOut(); });
    // The order matters: the first call stores the size, the second reads it back and records it.
    // The size category is therefore raised four times, true, false, true, false.
    actions.attach(kMixerSetBrushSizeFunction, [](const PaletteCall& call) {
        SetMixerBrushSize(call.fixed);
        MixerBrushSize_respond_proc();
    });
    actions.attach(kMixerSetToolFunction,
                   [](const PaletteCall& call) { DoMixerPaletteSetTool(static_cast<unsigned short>(call.value)); });
    ControlProcedures& procs = ControlProcedures::instance();
    procs.add<ChangeProc>("MixerBrushSize_changeproc", &MixerBrushSize_changeproc);
    procs.add<StuffingProc>("MixerBrushSize_stuffer", &MixerBrushSize_stuffer);
    procs.add<GroupDoubleClickProc>("DoMixerPaletteToolDoubleClick", &DoMixerPaletteToolDoubleClick);
    procs.add<void (*)(Handle, Rect*, unsigned char)>("SetMixerSwatchColour", &SetMixerSwatchColour);
    attach_script_handler("proc_MixerBrushSize_slider", &proc_MixerBrushSize_slider);
}
