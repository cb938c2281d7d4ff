// The script lines of Save Selection and Load Selection: load_selection (271),
// save_selection (272) and load_selection_from_layer (333), recorded when a
// transfer finishes, written as text, read from text, listed and played back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/strings/kvo_string.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kLoadSelectionScriptLine{"proc_load_selection", 24, "load_selection", -1, nullptr, -1, 271, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSaveSelectionScriptLine{"proc_save_selection", 24, "save_selection", -1, nullptr, -1, 272, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kLoadSelectionFromLayerScriptLine{"proc_load_selection_from_layer", 24, "load_selection_from_layer", -1, nullptr, -1, 333, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// The kinds a line may name: a canvas channel, a channel of the current
// layer, the current layer's layer mask. The text reader takes all three, as
// the recorder writes them.
inline constexpr short kFirstScriptMaskKind = 2;
inline constexpr short kLastScriptMaskKind = 4;
// The largest index a line may give; a save line may also give -1, which
// the recorder writes for a channel that was not in the list.
inline constexpr short kLargestScriptMaskIndex = 32;

// Recorders of the three tokens. A name is recorded as a length byte and
// the name in the system encoding, padded to an even length; characters the
// encoding cannot hold are left out and the name is cut at 255 bytes.
void rec_load_selection(short kind, short index, short op);
void rec_save_selection(short kind, short index, short op, bool with_name, const TKvoStringUTF8& name);
void rec_load_selection_from_layer(short op);

// The padded bytes a name is recorded as (length byte first).
std::string recorded_name_bytes(const TKvoStringUTF8& name);

bool proc_load_selection(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);
bool proc_save_selection(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);
bool proc_load_selection_from_layer(short request, session_channel* channel, token_header* header, char** text,
                                    bool alternate);

// Attaches the three handlers to the program's vocabulary (false detaches).
void attach_selection_channel_scripts(bool attach);

} // namespace Zantiq::Orvella::Masks
