// Documents without windows: until the document windows and the document
// file formats are part of the program, the shell opens pictures (PNG and
// JPEG through the image codecs) as new documents, plays stroke scripts onto
// the current document and saves a document as a PNG picture. The default
// file opener of missing_services.h runs on these.
#pragma once

#include <string>

class canvas;

namespace Zantiq::Orvella::App {

// The size of a new document when nothing gives one.
constexpr short kNewDocumentWidth = 640;
constexpr short kNewDocumentHeight = 480;
// The largest script text file played (bytes).
constexpr long kMostScriptTextBytes = 64L << 20;

// Registers the script vocabulary, the stroke player and the playback host
// that paints on the current document; once, after the brush engine has
// started. False when the script tables could not be made.
bool InstallHeadlessPlayback();
void RemoveHeadlessPlayback();

// A new white document, made current and tracked for the quit check; null
// when it could not be made (reported).
canvas* NewHeadlessDocument(short width = kNewDocumentWidth, short height = kNewDocumentHeight);
// Closes a document the shell opened: no longer current nor tracked.
void CloseHeadlessDocument(canvas* document);

// The document's undo and redo steps, together: what changes when the
// document is painted or a step is undone or redone.
int HistoryLength(canvas* document);
// Marks the document changed when its history moved since `before` (the
// quit check then asks about it).
void NoteChanges(canvas* document, int before);

// Plays a script text file onto the current document (a new one when none is
// open). False, reported, when the file cannot be read or played. Headless
// the script plays to its end before this returns; with a person at the
// windows (IDocumentWindowOpener::attended) it starts playing a step at a
// time from the event loop, so that the windows answer and the playback
// controls can pause and stop it.
bool PlayScriptFile(const std::string& path);

// Whether a script started in the window is still playing or paused, or
// files handed over meanwhile still wait their turn. Later requests wait too.
bool WindowScriptBusy();
// Called from the event loop: a script that was paused and plays again is
// stepped again; once the window's script has ended (played out, stopped or
// aborted) its painting counts as changes and the files that waited are
// opened in order, until one is a script that starts playing.
void ContinueAfterWindowScript();
// Stops the window's script and forgets the files that waited for it.
void StopWindowScript();
// Opens a PNG or JPEG picture as a new current document. The size its
// header declares is judged before it is decoded: more than a document may
// be a side (picture_create.h), or more memory to open than the program's
// budget, is refused with a message.
bool OpenPictureFile(const std::string& path);
// Saves the document's pixels as a PNG picture; false, reported, on failure.
// A saved document counts as unchanged.
bool SaveDocumentAsPNG(canvas* document, const std::string& path);

// Files the default file opener could not open, since the process started.
int FailedOpens();

// Whether the file starts as a PNG or JPEG picture.
bool IsPictureFile(const std::string& path);

} // namespace Zantiq::Orvella::App
