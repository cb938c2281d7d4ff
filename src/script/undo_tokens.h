// The script lines "undo" and "redo": the picture model's undo and redo in the
// recorder's handler form, so that scripts read, write and play them.
#pragma once

#include "script/vocabulary.h"

// Overloads of the picture model's faces (picture/undo.h) taking the
// recorder's handler arguments; each registers itself.
bool proc_undo(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_redo(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Lets undo and redo record their tokens into the live recording (the
// picture model asks through its undo services). Installed with the script
// tables; an undo-services object installed before is kept.
void attach_undo_recorder();
