// How the window and scripts reach the sketchbook: the page menu's and the
// window menu's page commands, the File menu's book commands, the brush
// drawer's command, and the script lines
//   sketchbook_open "path"       open (or create) the book at path
//   sketchbook_save              write the book and its open page
//   sketchbook_save_as "path"    copy the book to path and go on with the copy;
//                                a path ending ".pdf" writes the pages as a PDF
//   sketchbook_new_page          a new page after the current one
//   sketchbook_duplicate_page    a copy of the current page after it
//   sketchbook_remove_page       the current page removed (not asked)
//   sketchbook_next_page / sketchbook_previous_page
//   sketchbook_import "path"     the picture at path as a new page
//   sketchbook_export "path"     the current page as a picture
// A path goes through the replay path policy before it is read or written.
// The open and save panels start in their remembered folders
// ("SketchbookOpen", "SketchbookSaveAs"), which a confirmed choice updates.
// The window records the same lines when a script is being recorded.
#pragma once

#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSketchbookOpenScriptLine{"proc_sketchbook_open", 59, "sketchbook_open", -1, nullptr, -1, 410, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookNewPageScriptLine{"proc_sketchbook_new_page", 59, "sketchbook_new_page", -1, nullptr, -1, 411, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookDuplicatePageScriptLine{"proc_sketchbook_duplicate_page", 59, "sketchbook_duplicate_page", -1, nullptr, -1, 412, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookRemovePageScriptLine{"proc_sketchbook_remove_page", 59, "sketchbook_remove_page", -1, nullptr, -1, 413, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookNextPageScriptLine{"proc_sketchbook_next_page", 59, "sketchbook_next_page", -1, nullptr, -1, 414, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookPreviousPageScriptLine{"proc_sketchbook_previous_page", 59, "sketchbook_previous_page", -1, nullptr, -1, 415, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookImportScriptLine{"proc_sketchbook_import", 59, "sketchbook_import", -1, nullptr, -1, 416, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookExportScriptLine{"proc_sketchbook_export", 59, "sketchbook_export", -1, nullptr, -1, 417, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookSaveScriptLine{"proc_sketchbook_save", 59, "sketchbook_save", -1, nullptr, -1, 418, 0x0000, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSketchbookSaveAsScriptLine{"proc_sketchbook_save_as", 59, "sketchbook_save_as", -1, nullptr, -1, 419, 0x0000, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Sketchbook {

// Attaches the command handlers and the script lines (once per start).
void AttachSketchbookCommands();

// The File menu's book commands, also called by the shell when the
// sketchbook takes the place of documents.
bool OpenSketchbookCommand();
bool SaveSketchbookCommand();
bool SaveSketchbookAsCommand();

} // namespace Zantiq::Orvella::Sketchbook
