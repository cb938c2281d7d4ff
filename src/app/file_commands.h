// The File menu's document commands (New, Open, Save, Save As, Revert,
// Close), what they record for scripts and how scripts play them back.
// Opening and saving go through the shell's document functions
// (app/headless_documents.h), so every format the program reads or writes
// is offered; a document keeps the path it was opened from or saved to.
//
// What a command asks the person (the New dialog, the open and save panels,
// the revert and replace questions, what to do with layers a picture cannot
// hold) goes through IFilePanels; headless nobody answers, so each question
// is cancelled, but for the layers: the picture the name asks for is saved
// flattened, and the document stays changed.
//
// A path a played script carries goes through the replay path policy
// (script/replay_paths.h): it must lie in a folder the user chose, and a
// replayed save replaces an existing file only when the user named that
// file in this session (in an open or save panel) or agrees when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "app/open_paths_question.h"
#include "formats/image_maps.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::App {

// The settings of the next new document; each confirmed New dialog and
// each played "new_3" line changes them.
struct NewDocumentSettings {
    short width = 810;
    short height = 500;
    double resolution = 72.0; // per resolution unit
    short sizeUnit = 2;       // of width and height
    short resolutionUnit = 1;
    uint32_t paper = 0x00FFFFFF;
    bool movie = false;
    short frames = 1;
    std::string name; // empty: the next untitled name
};

// The largest side a new document may have, in pixels.
constexpr short kNewDocumentMostSide = 16382;

// What to do when a layered document is saved in a format that cannot hold
// its layers as they are: save it as a native document instead (the save
// panel, with the name's ending changed to .rif), write the layers as the
// format holds them (a PSD: shapes and text as the pixels they show,
// composite methods it has no mode for as the nearest), flatten the layers
// into the picture, or save nothing. After the middle two the document
// stays changed: its layers are not saved as they are.
enum class LayeredSave { KeepLayers, AsFormatHolds, Flatten, Cancel };

// The question before such a save.
struct LayeredSaveQuestion {
    std::string name;        // the document's
    std::string path;        // where it is to be saved
    std::string consequence; // what the save does to the layers, said in full
    bool formatHoldsLayers = false; // AsFormatHolds is offered (a PSD)
};

// The steps the JPEG quality is chosen from (the writer's quality, 0 to 1),
// lowest first, with their names.
struct JpegQualityStep {
    float quality;
    const char* name;
};
inline constexpr JpegQualityStep kJpegQualitySteps[] = {
    {0.3f, "Low"}, {0.5f, "Medium"}, {0.65f, "High"}, {0.8f, "Very High"}, {1.0f, "Maximum"}};

class IFilePanels {
public:
    virtual ~IFilePanels() = default;
    // The New dialog, filled from `settings`; true with the answers in it.
    virtual bool askNewDocument(NewDocumentSettings&) { return false; }
    // The file chosen in the open panel; "" when cancelled.
    virtual std::string chooseFileToOpen(const std::string& /*folder*/) { return {}; }
    // The path chosen in the save panel, starting from `suggested`; "" when
    // cancelled.
    virtual std::string chooseFileToSave(const std::string& /*suggested*/) { return {}; }
    // The file of a new movie (a frame stack, ".frm"); "" when cancelled.
    virtual std::string chooseMovieFileToSave(const std::string& suggested) { return chooseFileToSave(suggested); }
    // Whether to throw the changes of the named document away.
    virtual bool confirmRevert(const std::string& /*name*/) { return false; }
    // Whether a played script may replace this existing file.
    virtual bool confirmReplace(const std::string& /*path*/) { return false; }
    // What to do with the layers of the named document, which the format of
    // the question's path cannot hold as they are. Nobody to ask: the
    // picture the name asks for (the layers as the format holds them, else
    // flattened).
    virtual LayeredSave askLayeredSave(const LayeredSaveQuestion& question) {
        return question.formatHoldsLayers ? LayeredSave::AsFormatHolds : LayeredSave::Flatten;
    }
    // The quality of the JPEG picture at `path`, one of kJpegQualitySteps,
    // offered from `quality` (the nearest step); false when the person
    // cancelled the save. Nobody to ask: `quality` as it is.
    virtual bool askJpegQuality(const std::string& /*path*/, float& /*quality*/) { return true; }
    // The image maps (formats/image_maps.h MapKinds) to write beside the GIF
    // or JPEG picture at `path`, starting from `kinds`; false when the person
    // cancelled the save. Nobody to ask: the maps chosen before.
    virtual bool askImageMaps(const std::string& /*path*/, unsigned& /*kinds*/) { return true; }
    // What to do with the path selections of the document `name` being
    // opened: keep them as paths (0), convert them to shapes (1) or cancel
    // the open (2). Nobody to ask: keep them.
    virtual int askConvertPaths(const std::string& /*name*/) { return 0; }
    // Tells the person why a command did nothing (headless: the shell's
    // report).
    virtual void tell(const std::string& message);
};
using FilePanels = Registered<IFilePanels>;

enum class OpenedAs;
// Runs `open` and then tells the person, through the file panels, what the
// file's reading said on the way (a part left out, a note on what could not
// be carried over, why it was refused), which would otherwise only be logged.
OpenedAs OpenTellingWhatItsReadingSays(const std::function<OpenedAs()>& open);

class FileCommands {
public:
    NewDocumentSettings& newSettings() { return mNew; }

    // File New: the dialog when `ask`, else the current settings; a new
    // current document with its window, recorded as "new_3". Null when
    // cancelled or refused (said).
    Picture::canvas* newDocument(bool ask);
    // Makes a new current document of these settings, which become the
    // next New's (but for the name), and records it. Null when refused.
    Picture::canvas* makeNewDocument(const NewDocumentSettings& settings);
    // File Open: the open panel, then openPath.
    bool open();
    // Opens a file by its content as a new current document and records the
    // open. False (said) when it cannot be opened, false unsaid when the
    // answer about its paths cancelled it (app/open_paths_question.h). An
    // opened document joins the recent documents when `addToRecent`.
    bool openPath(const std::string& path, PathsQuestion paths = PathsQuestion::Keep, bool addToRecent = true);
    // File Place: the open panel, then the chosen image placed on the
    // current document as a reference layer (recorded as "place").
    bool place();
    // File Save: to the document's own file, in the format of its name;
    // Save As when it has none or the save fails. Recorded as "save". A
    // format that cannot hold the document's layers asks first
    // (IFilePanels::askLayeredSave).
    bool save(Picture::canvas* document);
    // File Save As: the save panel, then saveTo.
    bool saveAs(Picture::canvas* document);
    // Saves to `path`, which becomes the document's file; recorded as
    // "save_as". A name of no format the program writes is refused; a
    // format that cannot hold the document's layers asks first.
    // `flatten` writes the picture without its layers, as the Flatten
    // answer does, without asking.
    bool saveTo(Picture::canvas* document, const std::string& path, bool flatten = false);
    // File Iterative Save: a changed document with a file is saved under
    // its name numbered one further ("view.rif" as "view_001.rif",
    // "view_041.rif" as "view_042.rif"); Save As when it has no file, when
    // the number would need a fourth digit or the name is longer than 100
    // characters, or when a file of the next name exists already. Nothing
    // for an unchanged document. A numbered iteration saved over leaves the
    // recent documents.
    bool iterativeSave(Picture::canvas* document);
    // File Revert: asks unless `quiet`, then reads the document's file again
    // as a new document that takes the old one's place. A file that cannot
    // be read leaves the document as it was. Recorded as "revert".
    bool revert(Picture::canvas* document, bool quiet);
    // File Close: the current document, asking about changes when `ask`.
    bool close(bool ask);

    // The image maps (formats/image_maps.h MapKinds) written beside a GIF
    // or JPEG picture that saveTo writes; none at first.
    void setImageMaps(unsigned kinds) { mImageMaps = kinds; }
    unsigned imageMaps() const { return mImageMaps; }

    // A path the person chose in a panel in this session (its folder then
    // becomes one scripts may use).
    void noteChosen(const std::string& path);
    // The Open panel, starting in the document in front's folder, else where
    // the last file was opened from; the chosen path (remembered and noted),
    // or empty when cancelled.
    std::string chooseFileToOpen();
    bool wasChosen(const std::string& path) const;

private:
    enum class Written { Saved, Failed, Cancelled };
    // saveTo's work: Cancelled when the person declined to save. With
    // `askOptions` (a name chosen in the save panel) the layers are asked
    // about first, then a JPEG's quality, then a GIF's or JPEG's image maps.
    Written writeTo(Picture::canvas* document, const std::string& path, bool askOptions = false,
                    bool flatten = false);
    // The save panel from `suggested` until the person saves or cancels.
    bool saveAsFrom(Picture::canvas* document, std::string suggested);
    // What to do before the document is written to `path`: asked when the
    // format would not keep its layers as they are, else AsFormatHolds
    // (nothing is lost).
    LayeredSave layersAnswer(Picture::canvas* document, const std::string& path);

    NewDocumentSettings mNew;
    std::set<std::string> mChosen;
    unsigned mImageMaps = 0;
};

// The program's one set of file commands.
FileCommands& TheFileCommands();

// The clickable regions of the document's layers for an image map of the
// picture `imageName`: every layer with a note and the clickable flag, as
// its bounds, a circle in them or its outline; the document's own note is
// the default address when it has the clickable flag's neighbour 0x800.
Formats::ImageMap ImageMapOf(Picture::canvas* document, const std::string& imageName);

// The Image Maps dialog, its boxes set from `kinds`; true with the chosen
// maps in it, false when cancelled. Nobody to ask: `kinds` as it is.
bool AskImageMaps(unsigned& kinds);

// The native document's name for a picture's path: its ending replaced by
// ".rif" ("/a/b.v2/view.png" gives "/a/b.v2/view.rif", "view" "view.rif").
std::string NativeNameOf(const std::string& path);

// The next name of an iterative save ("a_12x.rif" gives "a_12x_001.rif");
// "" when the number would need a fourth digit or the base is longer than
// 100 characters.
std::string NextIterationName(const std::string& fileName);

// The document's file on disk ("" when it has none yet).
std::string DocumentFilePath(const Picture::canvas* document);

// The open document whose file is the file at `path` (the same file on disk,
// or the same path where either is missing), or null.
Picture::canvas* OpenDocumentOfFile(const std::string& path);

// Attaches the File menu's New, Open, Place, Save, Save As and Revert items and the
// script handlers of "new", "new_3", "open", "save", "save_as", "revert" and
// "close"; the replay policy asks TheFileCommands whether a file was named;
// the native documents' read_file learns of the open documents.
void AttachFileCommands();

} // namespace Zantiq::Orvella::App
