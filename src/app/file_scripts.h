// File operations in scripts: the recorders the file commands call and the
// handlers of "new", "new_3", "start_document", "open" (and "orvella5_open"), "save",
// "save_as", "save_as_eps", "revert" and "close". A recorded path is stored with "/" as
// ":" in a length-prefixed text padded to an even length; a path longer
// than such a text holds (255 bytes) is not recorded, and that is said.
// Played back, every path goes through the replay path policy
// (script/replay_paths.h) before it is read or written.
#pragma once

#include <string>

#include "app/file_commands.h"
#include "script/session_channel.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kNewFileScriptLine{"proc_new_file", 25, "new", -1, nullptr, -1, 19, 0x0001, 9, -1, false, nullptr};
inline constexpr ScriptLineRow kNewFileOrvella3ScriptLine{"proc_new_file_orvella3", 25, "new_3", -1, nullptr, -1, 139, 0x0001, 9, -1, false, nullptr};
inline constexpr ScriptLineRow kSaveScriptLine{"proc_save", 25, "save", -1, nullptr, -1, 140, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSaveAsScriptLine{"proc_save_as", 25, "save_as", -1, nullptr, -1, 141, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kOpenScriptLine{"proc_open", 25, "orvella5_open", 1, "open", 0, 55, 0x0201, 1, -1, false, nullptr};
inline constexpr ScriptLineRow kCloseScriptLine{"proc_close", 25, "close", -1, nullptr, -1, 57, 0x0002, 1, -1, false, nullptr};
inline constexpr ScriptLineRow kSaveAsEpsScriptLine{"proc_save_as_eps", 25, "save_as_eps", -1, nullptr, -1, 171, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRevertScriptLine{"proc_revert", 25, "revert", -1, nullptr, -1, 230, 0x0002, 0, -1, false, nullptr};
// This program's own line: "new" and "new_3" make a document whatever is in
// front. It is not counted among the lines that make documents: on a
// document with work (a movie's frame) it changes nothing.
inline constexpr ScriptLineRow kStartDocumentScriptLine{"proc_start_document", 25, "start_document", -1, nullptr, -1, 364, 0x0001, 0, -1, false, nullptr};

namespace Zantiq::Orvella::App {

void RecordNewDocument(const NewDocumentSettings& settings);
// Writes into a starting recording the current document's size, resolution
// and paper as its "start_document" line, from which a replay on a program
// just started gets the same document (none: nothing is written).
void RecordStartDocument(session_channel* channel);
void RecordOpen(const std::string& path);
void RecordSave();
// The image maps written beside the picture (formats/image_maps.h MapKinds)
// ride in the line's flags, from bit 2 on; a picture written without its
// layers (Flatten) sets bit 5.
void RecordSaveAs(const std::string& path, short fileType, unsigned imageMaps = 0, bool flattened = false);
void RecordRevert();

// Attaches the handlers to the script vocabulary.
void AttachFileScripts();

} // namespace Zantiq::Orvella::App
