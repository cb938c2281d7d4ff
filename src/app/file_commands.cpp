#include "app/file_commands.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/file_scripts.h"
#include "app/frame_stack_commands.h"
#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/place_dialog.h"
#include "app/recent_documents_host.h"
#include "sketchbook/sketchbook.h"
#include "sketchbook/sketchbook_commands.h"
#include "app/platform_environment.h"
#include "app/shell_folders.h"
#include "layers/layer_tree.h"
#include "commands/command_table.h"
#include "databinding/data_source.h"
#include "fileio/dialog_locations.h"
#include "fileio/open_dispatch.h"
#include "formats/file_types.h"
#include "layerops/place_reference.h"
#include "picture/canvas.h"
#include "platform/strings/string_conversions.h"
#include "script/replay_paths.h"
#include "shapes/shape_walk.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Zantiq::Orvella::App {

namespace {

TKvoStringUTF8 utf8Text(const std::string& text) {
    return TKvoStringUTF8(text.c_str());
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Opens a file by its content: a picture or native document as a new
// current document, whose file becomes `path`; a script text (with
// `playScripts`) plays. False, said, for anything else.

OpenedAs openFileOfMenu(const std::string& path, bool playScripts, PathsQuestion paths = PathsQuestion::Keep) {
    // A file that cannot be opened leaves the recent documents when it was
    // being opened from them; a cancelled answer about its paths does not.
    const auto tell = [](const std::string& problem) {
        TheRecentDocuments().openFailed();
        FilePanels::get().tell(problem);
    };
    if (!playScripts && KindOfFile(path) == FileKind::Script) {
        tell(path + " is neither a picture nor a document");
        return OpenedAs::Nothing;
    }
    const OpenedAs opened = OpenTellingWhatItsReadingSays([&] { return OpenFileByContent(path, tell, paths); });
    if (opened == OpenedAs::Document)
        if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer()) document->setFullPathPOSIX(utf8Text(path));
    return opened;
}

// The menu items drop the commands' answers: a cancel says nothing, and
// every failure is told to the person where it happens (the file panels'
// `tell`, the shell's report of a refused or failed write or read).
void CMDFileNew(const CMDParams&) { (void)TheFileCommands().newDocument(true); }
void CMDFileOpen(const CMDParams&) { (void)TheFileCommands().open(); }
void CMDFilePlace(const CMDParams&) { (void)TheFileCommands().place(); }
void CMDFileSave(const CMDParams&) { (void)TheFileCommands().save(Picture::canvas::GetCanvasMainBuffer()); }
void CMDFileSaveAs(const CMDParams&) { (void)TheFileCommands().saveAs(Picture::canvas::GetCanvasMainBuffer()); }
void CMDFileIterativeSave(const CMDParams&) { (void)TheFileCommands().iterativeSave(Picture::canvas::GetCanvasMainBuffer()); }
void CMDFileRevert(const CMDParams&) { (void)TheFileCommands().revert(Picture::canvas::GetCanvasMainBuffer(), false); }

// Revert needs a changed document with a file on disk to go back to.
bool CMDFileRevertUpdate(CMDUpdateParams& params) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return CMDGenericUpdate(params) && document != nullptr && bool(document->changes) &&
           isRegularFile(DocumentFilePath(document));
}

} // namespace

OpenedAs OpenTellingWhatItsReadingSays(const std::function<OpenedAs()>& open) {
    // While the file opens, what its reading says is kept, then told.
    class ReadingNotes final : public IShellReporter {
    public:
        ReadingNotes() : mBefore(Registered<IShellReporter>::set(this)) {}
        ~ReadingNotes() override { Registered<IShellReporter>::set(mBefore); }
        ReadingNotes(const ReadingNotes&) = delete;
        ReadingNotes& operator=(const ReadingNotes&) = delete;
        void report(const std::string& message) override { lines.push_back(message); }
        // What a played script did otherwise than asked goes on as told, to
        // be told beside the request's success.
        void tell(const std::string& message) override { told.push_back(message); }
        std::vector<std::string> lines, told;

    private:
        IShellReporter* mBefore;
    };
    std::vector<std::string> notes, told;
    OpenedAs opened = OpenedAs::Nothing;
    {
        ReadingNotes reading;
        opened = open();
        notes = std::move(reading.lines);
        told = std::move(reading.told);
    }
    for (const std::string& note : notes) FilePanels::get().tell(note);
    for (const std::string& line : told) Registered<IShellReporter>::get().tell(line);
    return opened;
}

void IFilePanels::tell(const std::string& message) {
    Registered<IShellReporter>::get().report(message);
}

FileCommands& TheFileCommands() {
    static FileCommands commands;
    return commands;
}

Picture::canvas* OpenDocumentOfFile(const std::string& path) {
    if (path.empty()) return nullptr;
    for (Picture::canvas* document : Registered<IOpenDocuments>::get().documents()) {
        const std::string file = DocumentFilePath(document);
        if (file.empty()) continue;
        std::error_code ec;
        if (file == path || std::filesystem::equivalent(file, path, ec)) return document;
    }
    return nullptr;
}

namespace {

// Layer flags of clickable regions and their kinds.
constexpr uint32_t kMapClickable = 0x400, kMapRectangle = 0x800, kMapCircle = 0x1000, kMapOutline = 0x2000;

std::string ImageMapText(const TKvoStringUTF8& value) {
    const char* utf8 = value.GetUTF8();
    return utf8 ? std::string(utf8) : std::string();
}

// The layer's region, when it takes part: a note and the clickable flag.
bool ImageMapRegionOf(Picture::cruiser* layer, Formats::MapRegion& region) {
    using Kind = Formats::MapRegion::Kind;
    region.url = ImageMapText(layer->note);
    if (region.url.empty() || (layer->flags & kMapClickable) == 0) return false;
    region.name = ImageMapText(layer->name);
    region.left = layer->bounds.left;
    region.top = layer->bounds.top;
    region.right = layer->bounds.right;
    region.bottom = layer->bounds.bottom;
    region.kind = (layer->flags & kMapRectangle) ? Kind::Rectangle
                  : (layer->flags & kMapCircle)  ? Kind::Circle
                  : (layer->flags & kMapOutline) ? Kind::Polygon
                                                 : Kind::None;
    // A shape's outline is its points; any other layer has none.
    if (region.kind == Kind::Polygon && layer->kind == Picture::kCruiserShape) {
        int count = 0;
        if (const Shapes::control_point* points = Shapes::shape_points(static_cast<Picture::shape*>(layer), count))
            for (int i = 0; i < count; ++i)
                region.points.emplace_back(Formats::MapCoordinate(points[i].point.x),
                                           Formats::MapCoordinate(points[i].point.y));
    }
    return true;
}

} // namespace

bool AskImageMaps(unsigned& kinds) {
    namespace DB = DataBinding;
    DB::DataSource<bool> ncsa("image-map-ncsa", (kinds & Formats::kNcsaMap) != 0, false);
    DB::DataSource<bool> cern("image-map-cern", (kinds & Formats::kCernMap) != 0, false);
    DB::DataSource<bool> clientSide("image-map-client-side", (kinds & Formats::kClientSideMap) != 0, false);
    if (RunFrameworkDialogOr(L"Image Maps", 1) != 1) return false;
    kinds = (ncsa.getValue() ? unsigned(Formats::kNcsaMap) : 0u) | (cern.getValue() ? unsigned(Formats::kCernMap) : 0u) |
            (clientSide.getValue() ? unsigned(Formats::kClientSideMap) : 0u);
    return true;
}

Formats::ImageMap ImageMapOf(Picture::canvas* document, const std::string& imageName) {
    Formats::ImageMap map;
    map.imageName = imageName;
    map.productName = getEnvVariable("GeneralProductName");
    if (document == nullptr) return map;
    if ((document->flags & kMapRectangle) != 0) map.defaultUrl = ImageMapText(document->note);
    // The server-side forms visit the layers from the first on, the
    // client-side form from the last back; both count every entry.
    Layers::CruiserIterator forward(&document->children, true, true);
    for (Picture::cruiser* layer = forward.next_item(); layer != nullptr; layer = forward.next_item()) {
        ++map.total;
        Formats::MapRegion region;
        if (!ImageMapRegionOf(layer, region)) continue;
        ++map.withUrls;
        map.regions.push_back(std::move(region));
    }
    Layers::CruiserIterator backward(&document->children, true, false);
    for (Picture::cruiser* layer = backward.prev_item(); layer != nullptr; layer = backward.prev_item()) {
        Formats::MapRegion region;
        if (ImageMapRegionOf(layer, region)) map.clientSideRegions.push_back(std::move(region));
    }
    return map;
}

std::string DocumentFilePath(const Picture::canvas* document) {
    if (document == nullptr) return {};
    const TKvoStringUTF8 folder = document->getPathPOSIX();
    const char* folderText = folder.GetUTF8();
    if (folderText == nullptr || *folderText == '\0') return {};
    const TKvoStringUTF8 path = document->getFullPathPOSIX();
    const char* pathText = path.GetUTF8();
    return pathText ? std::string(pathText) : std::string();
}

Picture::canvas* FileCommands::newDocument(bool ask) {
    NewDocumentSettings settings = mNew;
    settings.paper = NewPicturePaperColor();
    if (ask && !FilePanels::get().askNewDocument(settings)) return nullptr;
    return makeNewDocument(settings);
}

Picture::canvas* FileCommands::makeNewDocument(const NewDocumentSettings& settings) {
    mNew = settings;
    mNew.name.clear();
    if (settings.width < 1 || settings.height < 1 || settings.width > kNewDocumentMostSide ||
        settings.height > kNewDocumentMostSide) {
        FilePanels::get().tell("a new document is 1 to " + std::to_string(kNewDocumentMostSide) +
                               " pixels a side, not " + std::to_string(settings.width) + " x " +
                               std::to_string(settings.height));
        return nullptr;
    }
    Picture::canvas* document = NewHeadlessDocument(settings.width, settings.height, settings.name, settings.paper);
    if (document == nullptr) return nullptr;
    document->resolution = float(settings.resolution);
    document->resolution_units = settings.resolutionUnit;
    NewDocumentSettings recorded = settings;
    recorded.name = DocumentName(document);
    RecordNewDocument(recorded);
    return document;
}

// The Open panel starts in the folder of the document in front's file, else
// where the last file was opened from (at first the user's Documents folder).
std::string FileCommands::chooseFileToOpen() {
    const std::string file = DocumentFilePath(Picture::canvas::GetCanvasMainBuffer());
    Resources::IFileDialogLocations* remembered = FileIO::FileLocation(FileIO::DialogLocation::FileOpen);
    std::string start = !file.empty() ? folderOf(file) : remembered ? w_to_utf8(remembered->get()) : "";
    if (start.empty()) start = XdgFolder(XdgKind::Documents);
    const std::string path = FilePanels::get().chooseFileToOpen(start);
    if (path.empty()) return path;
    if (remembered) remembered->set(utf8_to_w(folderOf(path)));
    noteChosen(path);
    return path;
}

bool FileCommands::open() {
    if (Feature::Enabled("Sketchbook")) return Sketchbook::OpenSketchbookCommand();
    const std::string path = chooseFileToOpen();
    return !path.empty() && openPath(path, PathsQuestion::Ask);
}

// File > Place chooses its picture as Open does.
bool FileCommands::place() {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return false;
    const std::string path = chooseFileToOpen();
    return !path.empty() && place_image_reference(path);
}

bool FileCommands::openPath(const std::string& path, PathsQuestion paths, bool addToRecent) {
    // A file that is open already is brought forward, not read a second time.
    if (Picture::canvas* open = OpenDocumentOfFile(path)) {
        Registered<IOpenDocuments>::get().makeCurrent(open);
    } else {
        const OpenedAs opened = openFileOfMenu(path, true, paths);
        if (opened == OpenedAs::Nothing) return false;
        // A played script records its own steps into a running recording.
        if (opened == OpenedAs::Script || opened == OpenedAs::Library) return true;
        // The merged picture of a damaged file is not that file.
        if (opened == OpenedAs::MergedPicture) addToRecent = false;
    }
    if (addToRecent) TheRecentDocuments().documentOpenedOrSaved(path, Picture::canvas::GetCanvasMainBuffer());
    RecordOpen(path);
    return true;
}

LayeredSave FileCommands::layersAnswer(Picture::canvas* document, const std::string& path) {
    const PictureFormat format = PictureFormatOf(path);
    if (SaveKeepsLayers(document, format)) return LayeredSave::AsFormatHolds;
    LayeredSaveQuestion question;
    question.name = DocumentName(document);
    question.path = path;
    question.consequence = LayeredSaveConsequence(document, format);
    question.formatHoldsLayers = format == PictureFormat::PSD;
    return FilePanels::get().askLayeredSave(question);
}

namespace {

// In sketchbook mode Save writes the book when its page is the document
// saved (or none is open); any other document open beside the book is saved
// as a document, so that a save writes what it was asked to.
bool SavesTheBook(Picture::canvas* document) {
    if (!Feature::Enabled("Sketchbook")) return false;
    Sketchbook::Sketchbook& book = Sketchbook::Sketchbook::getInstance();
    book.forgetClosedPage();
    return document == nullptr || document == book.currentCanvas;
}

} // namespace

bool FileCommands::save(Picture::canvas* document) {
    if (SavesTheBook(document)) return Sketchbook::SaveSketchbookCommand();
    if (document == nullptr) return false;
    // A movie is saved into its frame stack file, never as a still picture.
    if (document->frame_stack != nullptr) {
        if (!SaveMovieFrames(document)) return false;
        RecordSave();
        return true;
    }
    const std::string path = DocumentFilePath(document);
    // A document that never had a file, or whose file went, is saved as.
    if (path.empty() || !isRegularFile(path)) return saveAs(document);
    const LayeredSave answer = layersAnswer(document, path);
    switch (answer) {
    case LayeredSave::Cancel: return false;
    case LayeredSave::KeepLayers: return saveAsFrom(document, NativeNameOf(path));
    case LayeredSave::AsFormatHolds:
    case LayeredSave::Flatten: break;
    }
    if (!SaveDocumentPictureAs(document, path, PictureFormatOf(path), answer == LayeredSave::Flatten))
        return saveAs(document);
    TheRecentDocuments().documentOpenedOrSaved(path, document);
    RecordSave();
    return true;
}

bool FileCommands::saveAs(Picture::canvas* document) {
    if (document == nullptr) return false;
    // A movie goes through the movie save dialog.
    if (document->frame_stack != nullptr) return SaveMovieAs(document);
    std::string suggested = DocumentFilePath(document);
    if (suggested.empty()) suggested = DocumentName(document) + Formats::ExtensionOf(Formats::FileType::Native);
    return saveAsFrom(document, suggested);
}

bool FileCommands::saveAsFrom(Picture::canvas* document, std::string suggested) {
    // A refused name or a failed write shows the panel again, until the
    // person saves or cancels (in the panel, or when asked about layers).
    for (;;) {
        const std::string path = FilePanels::get().chooseFileToSave(suggested);
        if (path.empty()) return false;
        noteChosen(path);
        switch (writeTo(document, path, true)) {
        case Written::Saved: return true;
        case Written::Cancelled: return false;
        case Written::Failed: break;
        }
        suggested = path;
    }
}

bool FileCommands::saveTo(Picture::canvas* document, const std::string& path, bool flatten) {
    return writeTo(document, path, false, flatten) == Written::Saved;
}

FileCommands::Written FileCommands::writeTo(Picture::canvas* document, const std::string& path, bool askOptions,
                                            bool flatten) {
    if (document == nullptr) return Written::Failed;
    if (const std::string problem = SaveNameProblem(path); !problem.empty()) {
        FilePanels::get().tell(problem);
        return Written::Failed;
    }
    const LayeredSave answer = flatten ? LayeredSave::Flatten : layersAnswer(document, path);
    switch (answer) {
    case LayeredSave::Cancel: return Written::Cancelled;
    case LayeredSave::KeepLayers:
        return saveAsFrom(document, NativeNameOf(path)) ? Written::Saved : Written::Cancelled;
    case LayeredSave::AsFormatHolds:
    case LayeredSave::Flatten: break;
    }
    const PictureFormat format = PictureFormatOf(path);
    // Then the picture's own options: a JPEG's quality, a GIF's or JPEG's
    // image maps.
    if (askOptions && format == PictureFormat::JPEG && !FilePanels::get().askJpegQuality(path, JpegSettings().quality))
        return Written::Cancelled;
    if (askOptions && (format == PictureFormat::GIF || format == PictureFormat::JPEG) &&
        !FilePanels::get().askImageMaps(path, mImageMaps))
        return Written::Cancelled;
    if (!SaveDocumentPictureAs(document, path, format, answer == LayeredSave::Flatten)) return Written::Failed;
    document->setFullPathPOSIX(utf8Text(path));
    // The window is named after the file the document now has.
    document->name = TKvoStringUTF8(path.substr(path.find_last_of('/') + 1).c_str());
    document->UpdateWindowTitle();
    TheRecentDocuments().documentOpenedOrSaved(path, document);
    const bool withMaps = mImageMaps != 0 && (format == PictureFormat::GIF || format == PictureFormat::JPEG);
    // Only a format that holds layers makes Flatten a choice of its own.
    RecordSaveAs(path, short(format), withMaps ? mImageMaps : 0,
                 answer == LayeredSave::Flatten && format == PictureFormat::PSD);
    if (withMaps) {
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A JPEG picture's maps stop at the first that fails; a GIF's are each tried.
        const Formats::WriteResult maps = Formats::WriteImageMaps(ImageMapOf(document, name), folderOf(path),
                                                                  mImageMaps, format == PictureFormat::JPEG);
        // The picture is saved; a map that could not be is said.
        if (!maps.ok) FilePanels::get().tell(maps.error);
    }
    return Written::Saved;
}

std::string NativeNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    const bool ending = dot != std::string::npos && dot > start;
    return (ending ? path.substr(0, dot) : path) + Formats::ExtensionOf(Formats::FileType::Native);
}

namespace {

std::string IterationEndingOf(const std::string& fileName) {
    const std::size_t dot = fileName.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : fileName.substr(dot);
}

// Whether the name without its ending ends in "_" and three digits.
bool HasIterationNumber(const std::string& base) {
    const std::size_t length = base.size();
    auto digit = [&](std::size_t at) { return base[at] >= '0' && base[at] <= '9'; };
    return length > 4 && base[length - 4] == '_' && digit(length - 3) && digit(length - 2) && digit(length - 1);
}

bool IsNumberedIteration(const std::string& fileName) {
    return HasIterationNumber(fileName.substr(0, fileName.size() - IterationEndingOf(fileName).size()));
}

} // namespace

std::string NextIterationName(const std::string& fileName) {
    const std::string ending = IterationEndingOf(fileName);
    std::string base = fileName.substr(0, fileName.size() - ending.size());
    int number = 0;
    const std::size_t length = base.size();
    if (HasIterationNumber(base)) {
        number = std::stoi(base.substr(length - 3));
        base.erase(length - 4);
    }
    if (base.size() > 100 || number >= 999) return {};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%03d", number + 1);
    return base + suffix + ending;
}

bool FileCommands::iterativeSave(Picture::canvas* document) {
    if (SavesTheBook(document)) return Sketchbook::SaveSketchbookCommand();
    if (document == nullptr || !bool(document->changes)) return false;
    const std::string path = DocumentFilePath(document);
    if (path.empty()) return saveAs(document);
    const std::size_t slash = path.find_last_of('/');
    const std::string next = NextIterationName(path.substr(slash + 1));
    if (next.empty()) return saveAs(document);
    const std::string target = path.substr(0, slash + 1) + next;
    // An existing file of that name is never replaced unasked: Save As.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return saveAs(document);
    if (!saveTo(document, target)) return false;
    // The iteration saved over leaves the recent documents; a name that was
    // not numbered yet stays.
    if (IsNumberedIteration(path.substr(slash + 1))) TheRecentDocuments().iterationReplaced(path);
    return true;
}

bool FileCommands::revert(Picture::canvas* document, bool quiet) {
    if (document == nullptr) return false;
    const std::string path = DocumentFilePath(document);
    if (path.empty()) {
        FilePanels::get().tell(DocumentName(document) + " has no saved file to go back to");
        return false;
    }
    if (!quiet && !FilePanels::get().confirmRevert(DocumentName(document))) return false;
    // The saved file is read first: when it cannot be, the document stays
    // as it is instead of being emptied.
    if (openFileOfMenu(path, false) == OpenedAs::Nothing) return false;
    Picture::canvas* reverted = Picture::canvas::GetCanvasMainBuffer();
    CloseHeadlessDocument(document);
    Registered<IOpenDocuments>::get().makeCurrent(reverted);
    Picture::canvas::SetCanvasMainBuffer(reverted);
    TheRecentDocuments().documentOpenedOrSaved(path, reverted);
    RecordRevert();
    return true;
}

bool FileCommands::close(bool ask) {
    return Registered<IDocumentCloser>::get().close_file(ask);
}

void FileCommands::noteChosen(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    mChosen.insert(ec ? path : resolved.string());
    Script::ReplayPaths().AddRoot(folderOf(ec ? path : resolved.string()));
}

bool FileCommands::wasChosen(const std::string& path) const {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return mChosen.count(ec ? path : resolved.string()) != 0;
}

namespace {

// The open documents as the native documents' read_file asks about them: the
// folder compared without regard to case, the name exactly.
class ReadFileOpenDocuments : public FileIO::IOpenDocuments {
public:
    Picture::canvas* find_open(const std::string& folder, const std::string& name) override {
        for (Picture::canvas* document : Registered<App::IOpenDocuments>::get().documents()) {
            const std::string file = DocumentFilePath(document);
            const std::size_t slash = file.find_last_of('/');
            if (slash == std::string::npos || file.substr(slash + 1) != name) continue;
            // The folder may be given with its closing slash.
            std::string asked = folder;
            while (asked.size() > 1 && asked.back() == '/') asked.pop_back();
            if (strcasecmp(folderOf(file).c_str(), asked.c_str()) == 0) return document;
        }
        return nullptr;
    }
    void make_active(Picture::canvas* document) override {
        Registered<App::IOpenDocuments>::get().makeCurrent(document);
    }
};

} // namespace

void AttachFileCommands() {
    Registered<FileIO::IOpenDocuments>::set(&TheShellParts().held<ReadFileOpenDocuments>());
    attach_command("MenuFile|New", &CMDFileNew, nullptr);
    attach_command("MenuFile|Open", &CMDFileOpen, nullptr);
    attach_command("MenuFile|Place", &CMDFilePlace, &CMDNoDocumentUpdate);
    attach_command("MenuFile|Save", &CMDFileSave, nullptr);
    attach_command("MenuFile|Save_As", &CMDFileSaveAs, nullptr);
    attach_command("MenuFile|Revert", &CMDFileRevert, &CMDFileRevertUpdate);
    attach_command("MenuFile|Iterative_Save", &CMDFileIterativeSave, nullptr);
    // A played save replaces a file the person named, or asks.
    Script::ReplayPaths().SetReplaceConsent([](const std::string& path) {
        return TheFileCommands().wasChosen(path) || FilePanels::get().confirmReplace(path);
    });
    AttachFileScripts();
}

} // namespace Zantiq::Orvella::App
