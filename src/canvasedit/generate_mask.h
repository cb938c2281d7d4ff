// New From and Auto Select: a mask computed per pixel from one of six
// sources (paper grain, difference from the clone source, the clone
// source's mask, luminance of the picture or of the clone source, distance
// from the main colour), written into a channel (a new one when the
// selection is current) or into the selection, in one undo step recorded
// as token 104.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "masks/colour_select_dialog.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kGenerateMaskScriptLine{"proc_generate_mask", 34, "generate_mask", 1, "generate_selection", 0, 104, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::CanvasEdit {

inline constexpr short kGenerateMaskToken = kGenerateMaskScriptLine.token;
using Masks::kNewChannelUndoCode;
inline constexpr const wchar_t* kNewFromLayout = L"New From";
inline constexpr const wchar_t* kAutoSelectLayout = L"Auto Select";
inline constexpr const char* kAutoSelectInvertSource = "Dialog-Auto-Select-Invert";
inline constexpr const char* kAutoSelectUsingSource = "Dialog-Auto-Select-Using";

enum GenerateSource : short {
    kSourcePaper = 1,
    kSourceCloneDifference = 2,
    kSourceCloneMask = 3,
    kSourceLuminance = 4,
    kSourceCloneLuminance = 5,
    kSourceColourDistance = 6,
};

// Kept between runs while the program runs. Main thread.
struct GenerateMaskSettings {
    short using_source = kSourceLuminance;
    bool inverted = false;
    // For one run: path selections limit every written row.
    bool use_mask = false;
};
GenerateMaskSettings& generate_mask_settings();

// What the clone source allows: without one, sources 2, 3 and 5 become 4;
// source 3 also needs rendered path selections or a mask on the source.
short available_source(short wanted);

// (30 R + 59 G + 11 B) / 100 of a pixel (red in bits 16 to 23).
uint8_t luminance_of(uint32_t pixel);
// One row's values of a source: `pixels` the picture's, `clone` the clone
// source's at the same places, `grain` the paper's, `colour` the main colour.
void source_values(short source, const uint32_t* pixels, const uint32_t* clone, const uint8_t* grain,
                   uint32_t colour, int count, uint8_t* out);

// Asks for the source and inversion (unless replaying, when the settings
// are used as they are); false when the dialog is cancelled.
bool choose_generate_source(bool to_selection, bool from_script);

// The commands; true when the document changed (and the token was recorded).
bool do_generate_mask(bool from_script);
bool do_generate_selection(bool from_script);

// The rows' buffers, made before any undo step is opened.
struct GenerateRows {
    std::vector<uint32_t> pixels, other, clone;
    std::vector<uint8_t> values;
    bool make(int width);
};
// Computes and writes the values of every row of `rect` (in the target's
// coordinates) into the selection, the current channel or the target's own
// transparency. False when the user cancelled (`aborted` left set) or the
// store failed; the caller takes back its step.
bool gf_rect(Picture::canvas* c, Picture::picture* target, const Rect& rect, bool to_selection, GenerateRows& rows);

} // namespace Zantiq::Orvella::CanvasEdit
