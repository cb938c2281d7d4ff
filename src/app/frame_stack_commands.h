// Movies in the program: File > New Movie and opening a frame stack file as
// a document, the Movie menu (adding, deleting and inserting frames, clear
// new frames, onion skinning), the frame keys and the Frames panel, frames
// saved while a script plays, and the new-document script line that makes a
// movie. What the person is asked goes through the file panels and the
// framework's dialogs; headless every question is cancelled.
#pragma once

#include "app/file_commands.h"
#include "picture/picture_forward.h"

#include <functional>
#include <string>

namespace Zantiq::Orvella::App {

// What a new movie is made of besides its document settings.
struct NewMovieSettings {
    NewDocumentSettings document;
    short frames = 1;
    short storage = 1;      // 1 32-bit, 2 16-bit, 3 colour cube, 4 grey
    short onionSkin = 2;    // frames shown at once, 2 to 5
};

// Whether the file holds a frame stack header that fits the file.
bool IsFrameStackFile(const std::string& path);
// Whether the name ends in the frame stack's ending (".frm", in that case).
bool NamedAsFrameStack(const std::string& path);
// Opens the frame stack file as a new current document on its first frame;
// false, told through `tell`, when it cannot be.
bool OpenFrameStack(const std::string& path, const std::function<void(const std::string&)>& tell);
// Makes a new movie document with its frame stack file at `path`; null,
// told, when a value is out of range, the disk has no room or the file
// cannot be made.
Picture::canvas* MakeMovie(const NewMovieSettings& settings, const std::string& path);
// File > New Movie: the dialog when `ask`, the save panel for the file,
// then MakeMovie; recorded as "new_3" with its frames.
Picture::canvas* NewMovie(bool ask);
// A played "new_3" line that makes a movie: the save panel names its file.
bool ReplayNewMovie(const NewDocumentSettings& recorded);
// Plays script `number` of the script library once on every frame of the
// movie in front, saving each, then shows the frame it started on again.
// False, told, when there is no such script or it stopped.
bool ApplyScriptToMovie(short number);
// Spreads the recorded stroke over the frames of the movie in front, one
// overlapping span of its points on each frame, where it was drawn and in
// the current colour, saving each frame, then shows the frame it started on
// again. False, told, when a frame could not be painted or saved or the user
// stopped it.
bool ApplyBrushStrokeToMovie();
// The movie in front becomes the clone source, and it follows the frames of
// the movie painted next, as far apart as the two are at its first frame move.
bool SetMovieCloneSource();
// Writes every frame of the movie in front as a picture file, the first
// at `firstPath` and each next one numbered one further; the format is the
// name's. Refused, told, when the name's number has no room for every frame.
bool ExportNumberedFrames(const std::string& firstPath);
// Makes a movie at `moviePath` of the numbered picture files from `firstPath`
// to `lastPath` (one folder, names that differ only in their number), every
// one the size of the first; a file that cannot be read, or of another size,
// ends the movie before it (told). Null when no movie was made.
Picture::canvas* ImportNumberedFrames(const std::string& firstPath, const std::string& lastPath, const std::string& moviePath);
// File > Save of a movie: the frame shown is written back into the movie's
// own file, which then holds every frame; the movie is marked saved only
// then. False, told, when the frame could not be written.
bool SaveMovieFrames(Picture::canvas* movie);
// File > Save As of the movie in front: the movie save dialog asks what to
// make of it (the frame shown as a picture, numbered files or an animated
// GIF), the frame shown is written back into the movie's file, then the
// copy is written where the save panel says. The document stays the movie,
// with its own file and name. False when cancelled or not written (told).
bool SaveMovieAs(Picture::canvas* movie);
// A script starts playing with its frames saved: the document in front
// becomes a movie whose first frame it is, in the file the movie save panel
// names (a movie already is one). False when none was named or made.
bool StartFrameOutput();
// While Play Movie runs.
bool MoviePlaying();

// Attaches the Movie menu, the frame keys and the Frames panel's sources,
// and registers the frame stacks' host, display and playback steps.
void AttachFrameStackCommands();

} // namespace Zantiq::Orvella::App
