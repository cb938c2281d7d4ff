// The selection library in scripts: "path_library_change" records and plays
// the choice of the current selection library, "place_path" the placing of
// one of its items on the canvas. Scripts carry the portable name of the
// default library, so that they play on either platform's default. Also the
// placing itself: stored path selections loaded as the document's selection,
// moved by an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFrisketLibraryChangeScriptLine{"proc_frisket_library_change", 24, "path_library_change", -1, nullptr, -1, 238, 0x0201, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFrisketPlaceScriptLine{"proc_frisket_place", 24, "place_path", -1, nullptr, -1, 233, 0x0202, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Undo entry of a selection placed from its library ("Place Path").
inline constexpr short kPlaceUndoCode = 233;

// The library name as scripts carry it: this platform's default library
// (ignoring case) becomes the portable name; and back for playback.
std::wstring portable_selection_library_name(const std::wstring& name);
std::wstring working_selection_library_name(const std::wstring& name);

// Token 238 into the current recording, or into the channel.
void rec_frisket_library_change(const TKvoStringUTF8& name);
void rec_frisket_library_change_direct(session_channel* channel, const TKvoStringUTF8& name);
// Token 233: the 16.16 point (x, y) and the item's name, into the current recording.
void rec_frisket_place(const int32_t point[2], const TKvoStringUTF8& name);

// The name of the selection library item last placed (empty at start-up).
void set_path(const std::wstring& name);
const std::wstring& cur_res_name();

// Loads stored path selections as the selection of the canvas, moved by the
// 16.16 offset (x, y): the old selection goes (its path selections stay,
// no longer rendered), the new ones are rendered, in one undo step. Bytes
// that are not readable path selections change nothing and answer false.
bool place_packed_selection(Picture::canvas* c, const uint8_t* bytes, size_t length, const int32_t offset[2]);

bool proc_frisket_library_change(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate);
bool proc_frisket_place(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate);
// Attaches both handlers (null detaches).
void attach_selection_library_scripts(bool attach);

} // namespace Zantiq::Orvella::Masks
