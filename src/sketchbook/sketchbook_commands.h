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

namespace Zantiq::Orvella::Sketchbook {

// Attaches the command handlers and the script lines (once per start).
void AttachSketchbookCommands();

// The File menu's book commands, also called by the shell when the
// sketchbook takes the place of documents.
bool OpenSketchbookCommand();
bool SaveSketchbookCommand();
bool SaveSketchbookAsCommand();

} // namespace Zantiq::Orvella::Sketchbook
