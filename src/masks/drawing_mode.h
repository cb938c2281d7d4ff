// The selection's drawing mode (painting anywhere, only outside or only
// inside the selection), the commands behind the selection buttons (clear
// the selection, apply the path feather), the colour the mask is shown in,
// and their script lines.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "script/session_channel.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFrisketDrawModeScriptLine{"proc_frisket_draw_mode", 24, "frisket_draw_mode", -1, nullptr, -1, 28, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFrisketClearScriptLine{"proc_frisket_clear", 24, "clear_friskets", -1, nullptr, -1, 27, 0x0012, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kMaskColorScriptLine{"proc_mask_color", 24, "mask_color", -1, nullptr, -1, -1, 0x0000, 0, 64, true, nullptr};
inline constexpr ScriptLineRow kTransparentMaskCheckBoxScriptLine{"proc_transparent_mask_check_box", 24, "transparent_mask", -1, nullptr, -1, -1, 0x0000, 0, 63, false, nullptr};

struct token_header;

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Masks {

enum FrisketMode : short {
    kDrawAnywhere = 0, // the selection does not constrain painting
    kDrawOutside = 1,
    kDrawInside = 2,
};

// Update categories of the mode, the mask colour and the path feather.
enum : short { kMaskColorCategory = 222, kMaskModeCategory = 224, kPathFeatherControl = 260 };

// A control's value as a mode: clamped to 0-3 (3 changes nothing).
FrisketMode Frisket(short value);
// The mode of the main canvas (0 without one).
short get_pencil_value();
// The mode of a canvas from its flags.
short drawing_mode_of(const Picture::canvas* c);
// Sets a canvas's flags for modes 0 to 2; modes 1 and 2 also activate the
// selection and show the marquee. Other values change nothing.
void apply_drawing_mode(Picture::canvas* c, short mode);
// Applies the mode to the current edit area's canvas and shows the main
// canvas's mode; frisket_draw_select also records it.
void external_set_pencil(short mode);
void frisket_draw_select(short mode);
// Shows the marquee of the area's canvas and paints inside its selection.
void assure_frisket_display(Zantiq::Orvella::Document::EditArea* area);

// Clears the main canvas's selection with an undo entry: the pixel selection
// when the mask holds one, else the selected path selections.
void clear_out_frisket();
// "Clear Path": clears, then leaves the drawing mode when no rendered path
// selection remains, and refreshes the path list.
void frisket_clear_btn_proc();
// Smooths the selected path selections in one undo step (Select > Smooth);
// nothing without a selected path selection.
void frisket_smoothen_btn_proc();
// Gives the selected path selections the path feather and renders them
// again; refused (the feather back to 0, false) while the selection lives in
// the mask pixels.
bool feather_sel_respond_proc();

// The colour the mask is shown in, 0x00RRGGBB; red at start-up.
uint32_t& frisket_color();
// Stores a colour, shows it and redraws; records it when asked.
void set_mask_color(uint32_t rgb, bool record);
// Fills a swatch of `count` pixels with the mask colour.
void compute_mask_color(uint32_t* pixels, int count);

// The script lines frisket_draw_mode, clear_friskets, transparent_mask and
// mask_color.
bool proc_frisket_draw_mode(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate);
bool proc_frisket_clear(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_transparent_mask_check_box(short request, session_channel* channel, token_header* header, char** text,
                                     bool alternate);
bool proc_mask_color(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void attach_drawing_mode_scripts(bool attach);

} // namespace Zantiq::Orvella::Masks
