// Grid paper: a grid of lines or dots painted into the pixels of a picture,
// and its script command "grid_paper" (token 74).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kGridPaperScriptLine{"proc_grid_paper", 13, "grid_paper", -1, nullptr, -1, 74, 0x0002, 0, -1, false, nullptr};

struct GridPaperArguments {
    float offset_x = 0.0f; // picture x of a vertical line
    float offset_y = 0.0f; // picture y of a horizontal line
    float spacing_x = 12.0f;
    float spacing_y = 12.0f;
    float thickness = 1.0f; // in pixels
    uint32_t line_color = 0x000000;       // 0x00RRGGBB
    uint32_t background_color = 0xFFFFFF; // 0x00RRGGBB
    // 1 lines both ways, 2 vertical lines, 3 horizontal lines, 4 dots at
    // the crossings; any other kind paints the background alone.
    int16_t kind = 1;
    int16_t units_x = 1;
    int16_t units_y = 1;
    int16_t thickness_units = 1;
    // Only the lines are painted; the pixels between them stay.
    bool transparent = false;
};

constexpr short kGridPaperToken = kGridPaperScriptLine.token;
constexpr uint32_t kGridPaperTokenLength = 46;

// What painting the grid paper is: every pixel of `r` (the target's own
// coordinates, clipped to it) takes the pattern's colour through its mask
// byte: 0 takes it, 255 keeps its colour, values between mix; with
// `replaceAll` every pixel takes it, its mask byte kept. False, with nothing
// painted, for a spacing below one pixel or not a number, an offset that is
// not a number or a thickness outside 0 to 10000; false after alert
// 11 when the row buffers can't be had; false when the user cancelled (the
// rows painted are undone then) or a row could not be read or written.
bool do_grid_paper(Zantiq::Orvella::Picture::picture* target, const GridPaperArguments& a, Rect* r, bool replaceAll);

// Whether do_grid_paper takes the settings: both spacings at least one pixel,
// finite offsets and a thickness of 0 to 10000.
bool grid_paper_settings_valid(const GridPaperArguments& a);

// What the script command asks of the effects framework: playing it runs the
// grid paper effect with these settings (the effects library registers it).
// Headless there is no effect to run and the command fails.
class IGridPaperEffect {
public:
    virtual ~IGridPaperEffect() = default;
    virtual bool runGridPaper(const GridPaperArguments&) { return false; }
};
using GridPaperEffect = Registered<IGridPaperEffect>;

// Records the command into the running script.
void rec_grid_paper(const GridPaperArguments& a);
bool proc_grid_paper(short request, session_channel*, token_header*, char** text, bool alternate);
