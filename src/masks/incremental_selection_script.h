// The script lines "incremental_frisket_selection" (one path selection
// replacing, added to or taken from the selection) and "translate_selection"
// (the pixel selection moved by whole pixels): their recorders, their text
// forms and their playback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "masks/frisket.h"
#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kIncrementalFrisketSelectionScriptLine{"proc_incremental_frisket_selection", 24, "incremental_frisket_selection", -1, nullptr, -1, 293, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTranslateSelScriptLine{"proc_translate_sel", 24, "translate_selection", -1, nullptr, -1, 291, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Undo entry of an outline added to the selection ("Incremental Frisket
// Selection"): the recorded line and the lasso.
inline constexpr short kIncUndoCode = 293;

// What "incremental_frisket_selection" does with its path selection.
enum IncrementalOp : short {
    kIncrementalReplace = 0,
    kIncrementalSubtract = 2, // every other value adds
};

// Makes one outline the canvas's selection (replacing it, added, or taken
// away) under one undo entry of `undo_code`, and records it as token 293 with
// undo, so that playback makes the same selection. Takes `f`; false, nothing
// changed, when it cannot be packed or the undo entry cannot be opened.
bool select_outline(Picture::canvas* c, frisket* f, short op, bool antialias, short undo_code);

// Records token 293 with one path selection into the current recording.
void rec_incremental_frisket_selection(frisket* f, short op, bool antialias, bool create_undo);
// Writes token 293 with the packed bytes of one path selection into
// `channel`, or into the current recording when `channel` is null.
void handle_rec_incremental_frisket_selection(const std::string& bytes, session_channel* channel, short op,
                                              short antialias, bool create_undo);
// Token 293: incremental_frisket_selection op N [create_undo] [antialias A],
// one outline, frisket_selection_end.
bool proc_incremental_frisket_selection(short request, session_channel* channel, token_header* header, char** text,
                                        bool alternate);

// Records token 291: the pixel selection moved by (dx, dy).
void rec_translate_selection(short dx, short dy);
// Token 291: translate_selection dx DX dy DY.
bool proc_translate_sel(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate);

// Attaches both handlers to the script vocabulary (false detaches).
void attach_incremental_selection_scripts(bool attach);

} // namespace Zantiq::Orvella::Masks
