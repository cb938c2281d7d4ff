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
