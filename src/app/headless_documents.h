// Documents without windows: the shell opens native documents and pictures
// of the foreign formats (formats/foreign_files.h) as new documents, plays
// stroke scripts onto the current document and saves a document as a native
// document or a picture of a foreign format. Files are told apart by their
// content. The default file opener of missing_services.h runs on these.
#pragma once

#include "app/open_paths_question.h"
#include "formats/file_types.h"
#include "picture/picture_forward.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zantiq::Orvella::App {

// The size of a new document when nothing gives one.
constexpr short kNewDocumentWidth = 640;
constexpr short kNewDocumentHeight = 480;
// The resolutions a document may have (pixels per inch): what a picture
// opens with and what the Resize dialog offers.
constexpr double kLeastDocumentResolution = 0.2, kMostDocumentResolution = 10000.0;
// The largest script text file played (bytes).
constexpr long kMostScriptTextBytes = 64L << 20;

// Registers the program's script library state, which the shell's parts
// keep, as the script library's owner: as the shell is made and first thing
// in the start-up, before either reaches the library. Registered again, it
// changes nothing.
void InstallScriptLibraryOwner();

// Registers the script vocabulary, the stroke player and the playback host
// that paints on the current document; once, after the brush engine has
// started. False when the script tables could not be made.
bool InstallHeadlessPlayback();
void RemoveHeadlessPlayback();

// A new white document, made current and tracked for the quit check; null
// when it could not be made (reported). Without a name it gets the next
// untitled one. Its paper and first fill are `paper` (0x00RRGGBB).
Picture::canvas* NewHeadlessDocument(short width = kNewDocumentWidth, short height = kNewDocumentHeight,
                            const std::string& name = {}, uint32_t paper = 0x00FFFFFFu);
// Documents made from the clipboard (Paste In New Image) are named, tracked
// and shown as other new documents.
void RegisterClipDocuments();
// Closes a document the shell opened: no longer current nor tracked.
void CloseHeadlessDocument(Picture::canvas* document);

// The document's undo and redo steps, together: what changes when the
// document is painted or a step is undone or redone.
int HistoryLength(Picture::canvas* document);
// Marks the document changed when its history moved since `before` (the
// quit check then asks about it).
void NoteChanges(Picture::canvas* document, int before);

// Plays a script text file onto the current document (a new one when none is
// open). False, reported, when the file cannot be read or played. Headless
// the script plays to its end before this returns; with a person at the
// windows (IDocumentWindowOpener::attended) it starts playing a step at a
// time from the event loop, so that the windows answer and the playback
// controls can pause and stop it.
bool PlayScriptFile(const std::string& path);
// Plays script `number` of the current script library the same way.
bool PlayLibraryScript(short number);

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
// The paper colour of new pictures (0x00RRGGBB): the value of the
// "current-paper-color" data source, white when there is none.
uint32_t NewPicturePaperColor();
// Opens a picture of any foreign format we read (PNG, JPEG, TIFF, GIF, PSD,
// BMP, PCX, Targa) as a new current document named after the file; a layered
// picture opens flattened.
// The size its header declares is judged before it is decoded: more than a
// document may be a side (picture_create.h), or more memory to open than the
// program's budget, is refused with a message. Transparent parts are laid
// over NewPicturePaperColor(); the document itself has white paper, as every
// document opened from a foreign picture, and the picture's resolution.
// A PSD whose layers cannot be read opens as the merged picture it keeps,
// `mergedOnly` set: that document is named "NAME (merged picture)" and has
// no file of its own, so that no save writes it over the file.
bool OpenPictureFile(const std::string& path, bool* mergedOnly = nullptr);
// Opens a native document as a new current document; false, reported with
// the reader's reason, when it is refused.
bool OpenNativeDocument(const std::string& path, PathsQuestion paths = PathsQuestion::Keep);

// The formats a document is saved in, chosen by the name's ending (".rif"
// or ".riff", the native document; ".png", ".jpg" or ".jpeg", ".tif" or
// ".tiff", ".gif", ".psd", ".bmp", ".pcx", ".tga"; ".eps", written only;
// any case); None for any other name.
using PictureFormat = Formats::FileType;
PictureFormat PictureFormatOf(const std::string& path);
// Why a document cannot be saved under that name; "" when it can.
std::string SaveNameProblem(const std::string& path);
// Whether saving the document in `format` keeps its layers as they are:
// always in the native document and for a document without layers; in a PSD
// while no layer is a shape or text (written as the pixels it shows) and
// every composite method has a PSD mode of its own; never in the flat
// picture formats.
bool SaveKeepsLayers(const Picture::canvas* document, PictureFormat format);
// What saving the document in `format` does to the layers it cannot keep as
// they are, for the question asked before the save (each such layer and
// method named); "" when it keeps them (SaveKeepsLayers).
std::string LayeredSaveConsequence(const Picture::canvas* document, PictureFormat format);
// The same for a save nobody is asked about, in one line: what a PSD save
// changes of the layers (each such layer and method named); "" when it keeps
// them, and for the flat formats, whose name asks for the flattened picture.
std::string LayeredSaveChanges(const Picture::canvas* document, PictureFormat format);
// Saves the document in the format its name asks for: a native document
// with its layers (through the save pipeline: the old file is replaced only
// by a complete new one), or its pixels as a picture at the document's
// resolution; a PSD also keeps the canvas and every layer as layers (name,
// place, opacity, visibility, the PSD mode of its composite method, or the
// nearest; a shape or text as the pixels it shows); false, reported, on
// failure or for a name of no format. Nobody is asked: the name decides. A
// saved document counts as unchanged, unless the picture flattened layers
// the format cannot keep (SaveKeepsLayers): those are still only in the
// document, which stays changed. What a PSD changes of the layers is
// reported (LayeredSaveChanges).
bool SaveDocumentPicture(Picture::canvas* document, const std::string& path);
// The same in the format given, whatever the name ends in (None: a
// plug-in's format found by the name); with `flatten` a PSD holds the
// picture alone, without layers (the document then stays changed).
bool SaveDocumentPictureAs(Picture::canvas* document, const std::string& path, PictureFormat format,
                           bool flatten = false);

// The JPEG writer's quality and smoothing (fractions from 0 to 1), kept for
// every JPEG the program writes until changed: the shell's parts keep them
// for the process.
struct JpegWriterSettings {
    float quality = 0.75f;
    float smoothing = 0.0f;
};
JpegWriterSettings& JpegSettings();

// Files the default file opener could not open, since the process started.
int FailedOpens();

// What a file named to be opened holds, by its content (and, for a name of a
// picture format, whether the content agrees).
enum class FileKind {
    Missing,     // no such file
    Unreadable,  // cannot be read (no permission, not a regular file)
    Empty,       // no bytes at all
    Picture,     // starts as a picture of a format we read
    Document,    // starts as a native document
    NotAPicture, // named as a picture or document, holds something else
    Binary,      // holds bytes no text has (a NUL): neither picture nor script
    Script,      // anything else: read as a script text
};
FileKind KindOfFile(const std::string& path);
// The message for a file of a kind that cannot be opened; "" for a picture
// or a script.
std::string FileKindProblem(const std::string& path, FileKind kind);

// What opening a file by its content did.
// Library: an old weave or gradient library file, converted and made the
// current library. MergedPicture: a new current document of the merged
// picture alone of a PSD whose layers cannot be read, with no file of its own.
enum class OpenedAs { Nothing, Document, MergedPicture, Script, Library };
// The one decision every way of opening a file shares: a picture or a native
// document opens as a new current document, a script text plays (onto the
// current document, or a new one when none is open), and anything else is
// told with what is wrong with it (Nothing) through `tell`, the shell's
// report when it is null.
OpenedAs OpenFileByContent(const std::string& path, const std::function<void(const std::string&)>& tell = nullptr,
                           PathsQuestion paths = PathsQuestion::Keep);

} // namespace Zantiq::Orvella::App
