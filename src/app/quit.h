// The quit check and the shut-down: whether the application may terminate
// (it may not while something plays, while the user keeps a document or a
// colour-set change, or while an unsaved document has nobody to ask), the
// saving of the user's state, the ending of the subsystems, and the menu
// commands that quit and close.
#pragma once

// Set by the termination question before it runs the quit check; cleared
// when the quit was refused and on every dispatched event.
extern bool can_quit;
// Set once the quit check has done its saving and ending; a second check
// then answers yes at once.
extern bool were_done;

// True when the application may terminate; saves the user's state and ends
// the subsystems that must end before termination.
bool quit_check();
// Saves the user's state without quitting (before a workspace switch); false
// when the user cancelled.
bool serialize_quit();
// The shut-down after termination was accepted.
void finalize_application(bool appStarted);

struct CMDParams;
// The File menu's Quit (and Exit): sets can_quit and runs the quit check,
// which asks about changed documents; when it agrees the application is asked
// to terminate.
void CMDQuit(const CMDParams&);
// The File menu's Close: the current document closes, asking about changes.
void CMDClose(const CMDParams&);
// Binds the two to their rows of the command table.
void AttachShellCommands();
