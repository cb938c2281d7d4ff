#include "app/headless_documents.h"

#include "app/missing_services.h"
#include "app/startup.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "commands/menu_state.h"
#include "databinding/binding_services.h"
#include "databinding/data_source_names.h"
#include "databinding/typed_data_source.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/timer/run_loop.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/script_in.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/stroke_playback.h"
#include "script/vocabulary.h"
#include "utility/queues.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::App {
namespace {

// The document the script steps paint on: the current one. While a script
// plays in the window the menus are in their modal state: only the playback
// controls run.
class CurrentDocumentHost : public Script::IPlaybackHost {
public:
    canvas* ActiveDocument() override { return canvas::GetCanvasMainBuffer(); }
    // Steps that act on the current layer play only while there is one.
    bool HasFloatingSelection() override {
        const canvas* c = canvas::GetCanvasMainBuffer();
        return c != nullptr && c->selected_cruiser != nullptr;
    }
    void ModalMenuState(bool on) override { in_modal_menu_state = on; }
};

// A script playing in the window: its session, which the playback reads in
// place, and the document it started on with that document's history then,
// so that its strokes count as changes once it ends.
struct WindowScript {
    std::vector<unsigned char> session;
    canvas* document = nullptr;
    int history = 0;
    // Steps the playback from the run loop, between the window's events;
    // it stops itself while the script is paused.
    std::shared_ptr<Platform::RunLoopTimer> stepper;
};

// A file handed over while a script plays in the window; it waits its turn.
struct WaitingOpen {
    std::string path;
    bool print = false;
};

struct HeadlessPlayback {
    StrokeTokenPlayer player;
    CurrentDocumentHost host;
    std::optional<WindowScript> windowScript;
    std::deque<WaitingOpen> waitingOpens;
};
std::unique_ptr<HeadlessPlayback> gPlayback;

constexpr uint32_t kWhite = 0x00FFFFFFu;

void report(const std::string& message) {
    Missing<IShellReporter>().report(message);
}

// Paths reach the shell as UTF-8 (command line, request socket, scripts)
// and stay UTF-8 into the file system; text that is not UTF-8 gives an
// empty path, which names no file.
TKvoStringUTF8 pathText(const std::string& path) {
    TKvoStringUTF8 text;
    text.FromUTF8(path.c_str());
    return text;
}

bool isValidPath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos && !pathText(path).IsEmpty();
}

// The memory a picture of this size takes while it opens: its decoded
// pixels and the document's copy.
unsigned long long pictureOpeningBytes(unsigned long width, unsigned long height) {
    return (unsigned long long)width * height * 8;
}

// What the program may use: the raster store's budget, a share of the
// machine's memory set in the preferences.
unsigned long long memoryBudget() {
    return IRIP::GetTileManager()->GetTotalMemForApp();
}

// Whether a person works in the windows: a script then plays a step at a
// time from the event loop.
bool playsInWindow() {
    return Missing<IDocumentWindowOpener>().attended();
}

// The brush a new document paints with until the brush palettes exist: a
// round brush of radius 4. Its colour is the current colour's, which a new
// document leaves as it is.
void setUpDefaultBrush() {
    glbOrvella.bdef.profile = 2;
    glbOrvella.bdef.radius = 4.0f;
    glbOrvella.bdef.advance = 0.25f;
    glbOrvella.bdef.min_advance = 1.0f;
    glbOrvella.bdef.pen_type = 2;
    set_pen_type();
    build_brush(nullptr, nullptr);
}

// A step of the window's script each time the run loop comes round, so
// that the window's events are handled between steps; the idle table's
// script step would wait behind its other delayed activities once the user
// has been idle a while.
void stepWindowScript() {
    WindowScript& script = *gPlayback->windowScript;
    if (script.stepper && script.stepper->isValid()) return;
    script.stepper = Platform::RunLoop::current().scheduleTimer(0.0, true, [] {
        if (!isFullPlayback()) {
            if (gPlayback && gPlayback->windowScript)
                gPlayback->windowScript->stepper->invalidate();
            return;
        }
        handleScriptStepEvent();
    });
}

// Starts the session as the window's script, stepped from the run loop.
bool startWindowScript(std::vector<unsigned char> session, const std::string& path) {
    WindowScript script;
    script.session = std::move(session);
    script.document = canvas::GetCanvasMainBuffer();
    script.history = HistoryLength(script.document);
    gPlayback->windowScript = std::move(script);
    const std::vector<unsigned char>& bytes = gPlayback->windowScript->session;
    if (!playback_init(bytes.data(), bytes.size(), path)) {
        gPlayback->windowScript.reset();
        report("the script " + path + " cannot be played");
        return false;
    }
    session_begin();
    gPlayback->host.ModalMenuState(true);
    stepWindowScript();
    return true;
}

// The window's script has ended (played out, stopped or aborted): a stroke
// it left open is closed and its painting counts as changes.
void endWindowScript() {
    gPlayback->player.EndOpenStroke();
    WindowScript& script = *gPlayback->windowScript;
    if (script.stepper) script.stepper->invalidate();
    const std::vector<canvas*> open = TrackedDocuments();
    if (std::find(open.begin(), open.end(), script.document) != open.end())
        NoteChanges(script.document, script.history);
    gPlayback->windowScript.reset();
    gPlayback->host.ModalMenuState(false);
}

bool windowScriptRunning() {
    return gPlayback && gPlayback->windowScript && (global_pbs != nullptr || play_paused);
}

} // namespace

bool WindowScriptBusy() {
    return gPlayback && (gPlayback->windowScript || !gPlayback->waitingOpens.empty());
}

void ContinueAfterWindowScript() {
    if (!gPlayback) return;
    if (windowScriptRunning()) {
        // Played on after a pause.
        if (isFullPlayback()) stepWindowScript();
        return;
    }
    if (gPlayback->windowScript) endWindowScript();
    std::deque<WaitingOpen> waiting;
    waiting.swap(gPlayback->waitingOpens);
    while (!waiting.empty()) {
        if (gPlayback->windowScript) {
            // A script started: the rest waits for it in turn.
            gPlayback->waitingOpens.insert(gPlayback->waitingOpens.begin(), waiting.begin(),
                                           waiting.end());
            break;
        }
        const WaitingOpen next = std::move(waiting.front());
        waiting.pop_front();
        Missing<IFileOpener>().auto_open_file(next.path, next.print, false, nullptr);
    }
}

void StopWindowScript() {
    if (!gPlayback) return;
    gPlayback->waitingOpens.clear();
    if (windowScriptRunning()) handleScriptStopEvent();
    ContinueAfterWindowScript();
}

bool InstallHeadlessPlayback() {
    if (gPlayback) return true;
    if (!initialize_scripts()) return false;
    gPlayback = std::make_unique<HeadlessPlayback>();
    Script::RegisterStrokePlayer(&gPlayback->player);
    Script::RegisterPlaybackHost(&gPlayback->host);
    return true;
}

void RemoveHeadlessPlayback() {
    if (!gPlayback) return;
    while (global_pbs) playback_stop(true);
    if (gPlayback->windowScript) endWindowScript();
    Script::RegisterPlaybackHost(nullptr);
    Script::RegisterStrokePlayer(nullptr);
    gPlayback.reset();
    terminate_script_tables();
}

canvas* NewHeadlessDocument(short width, short height, const std::string& name) {
    if (width <= 0 || height <= 0) {
        report("a new document needs a width and a height above 0");
        return nullptr;
    }
    canvas* document = make_picture(
        height, width, pathText(name.empty() ? Missing<IDocumentWindowOpener>().newDocumentName() : name), kWhite,
        false, false);
    if (document == nullptr) {
        report("the new document could not be made");
        return nullptr;
    }
    // The paper is the colour the document was filled with: a cut or a
    // cleared area shows it.
    document->paper_color = kWhite;
    canvas::SetCanvasMainBuffer(document);
    TrackDocument(document);
    setUpDefaultBrush();
    Missing<IDocumentWindowOpener>().openWindow(document);
    return document;
}

void CloseHeadlessDocument(canvas* document) {
    if (document == nullptr) return;
    UntrackDocument(document);
    if (Missing<IDocumentWindowOpener>().closeWindow(document)) return;
    if (canvas::GetCanvasMainBuffer() == document) canvas::SetCanvasMainBuffer(nullptr);
    document->dispose_undo_redo();
    dispose_picture(document);
}

int HistoryLength(canvas* document) {
    if (document == nullptr) return 0;
    return countqueue(document->get_undo_stack()) + countqueue(document->get_redo_stack());
}

void NoteChanges(canvas* document, int before) {
    if (document && HistoryLength(document) != before) document->changes = true;
}

bool PlayScriptFile(const std::string& path) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: the script " + path + " is not played");
        return false;
    }
    if (!gPlayback && !InstallHeadlessPlayback()) {
        report("scripts cannot be played: the script tables could not be made");
        return false;
    }
    std::string text;
    const int error = isValidPath(path) ? Platform::Linux::ReadRegularFile(
                                              path.c_str(), std::size_t(kMostScriptTextBytes), text)
                                        : ENOENT;
    if (error == EINVAL) {
        report(path + " is not a file: only regular files are played");
        return false;
    }
    if (error == EFBIG) {
        report("the script " + path + " cannot be read (larger than " +
               std::to_string(kMostScriptTextBytes >> 20) + " MB)");
        return false;
    }
    if (error != 0) {
        report("the script " + path + " cannot be read");
        return false;
    }
    if (canvas::GetCanvasMainBuffer() == nullptr && NewHeadlessDocument() == nullptr) return false;

    session_channel* channel = token_start(1, 2);
    if (channel == nullptr) {
        report("no memory for the script " + path);
        return false;
    }
    std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "rb");
    bool read = false;
    if (stream) {
        read = text_stream_to_session(channel, stream, long(text.size()));
        std::fclose(stream);
    }
    token_end(channel);
    std::vector<unsigned char> bytes;
    if (read) {
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        bytes.assign(start, start + channel->capacity);
    }
    session_dispose(channel);
    if (!read) {
        report("the script " + path + " is not a script text (line " + std::to_string(lnumber) + ")");
        return false;
    }
    if (playsInWindow()) return startWindowScript(std::move(bytes), path);
    // Painting leaves undo steps; a painted document has changes to keep.
    canvas* document = canvas::GetCanvasMainBuffer();
    const int history = HistoryLength(document);
    const uint32_t lossy_before = g_stroke.strokes_with_losses;
    const bool played = playback_session(bytes.data(), bytes.size(), path, false);
    NoteChanges(document, history);
    if (!played) {
        report("the script " + path + " stopped before its end");
        return false;
    }
    // A stroke that lost paint leaves a picture other than the script asks
    // for: the playback fails, naming how many strokes lost paint.
    if (const uint32_t lossy = g_stroke.strokes_with_losses - lossy_before; lossy > 0) {
        report("the script " + path + " was played, but " + std::to_string(lossy) +
               (lossy == 1 ? " stroke" : " strokes") +
               " could not be painted fully: picture tiles could not be read, written or saved for undo");
        return false;
    }
    return true;
}

namespace {

bool endsWith(const std::string& text, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != ending[i]) return false;
    return true;
}

// The first bytes of a PNG or a JPEG picture.
bool startsAsPicture(const unsigned char* head, std::size_t size) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::equal(head, head + 8, png)) return true;
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

} // namespace

PictureFormat PictureFormatOf(const std::string& path) {
    if (endsWith(path, ".png")) return PictureFormat::PNG;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return PictureFormat::JPEG;
    return PictureFormat::None;
}

std::string SaveNameProblem(const std::string& path) {
    if (PictureFormatOf(path) != PictureFormat::None) return {};
    return "cannot save as " + path + ": the name must end in .png, .jpg or .jpeg";
}

FileKind KindOfFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing
                                                                                     : FileKind::Unreadable;
    // Only regular files: opening a pipe or a device could wait for ever.
    if (!S_ISREG(info.st_mode)) return FileKind::Unreadable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileKind::Unreadable;
    unsigned char head[8] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got < 0) return FileKind::Unreadable;
    if (got == 0) return FileKind::Empty;
    if (startsAsPicture(head, std::size_t(got))) return FileKind::Picture;
    return PictureFormatOf(path) != PictureFormat::None ? FileKind::NotAPicture : FileKind::Script;
}

std::string FileKindProblem(const std::string& path, FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return path + " does not exist";
    case FileKind::Unreadable: {
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return path + " is not a regular file: only regular files are opened";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const std::string reason = fd < 0 ? std::strerror(errno) : "read error";
        if (fd >= 0) ::close(fd);
        return path + " cannot be read: " + reason;
    }
    case FileKind::Empty:
        return path + " is empty: neither a picture nor a script";
    case FileKind::NotAPicture:
        return path + " is named as a picture but holds no PNG or JPEG picture";
    case FileKind::Picture:
    case FileKind::Script:
        break;
    }
    return {};
}

uint32_t NewPicturePaperColor() {
    auto* source = dynamic_cast<DataBinding::TypedDataSource<unsigned int>*>(
        DataBinding::BindingServices()->findDataSource(DataBinding::DataSourceNames::kCurrentPaperColor, false));
    return source ? source->getValue() & 0x00FFFFFFu : kWhite;
}

bool OpenPictureFile(const std::string& path) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: " + path + " is not opened");
        return false;
    }
    if (!isValidPath(path)) {
        report("the picture " + path + " cannot be read");
        return false;
    }
    // The size the file declares decides before anything is decoded.
    std::string refusal;
    // Transparent parts of the picture show the paper of new pictures.
    Utility::ImageBuffer image;
    const auto read = image.fromFileOverPaper(
        pathText(path),
        [&](unsigned long width, unsigned long height) {
            if (width == 0 || height == 0) return false;
            if (width > unsigned(kMaxDocumentSide) || height > unsigned(kMaxDocumentSide)) {
                refusal = "the picture " + path + " is " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels, larger than a document can be (" +
                          std::to_string(kMaxDocumentSide) + " a side)";
                return false;
            }
            const unsigned long long needed = pictureOpeningBytes(width, height);
            const unsigned long long budget = memoryBudget();
            if (needed > budget) {
                refusal = "the picture " + path +
                          " is too large for the memory the program may use (it needs " +
                          std::to_string(needed >> 20) + " MB of " + std::to_string(budget >> 20) +
                          " MB)";
                return false;
            }
            return true;
        },
        NewPicturePaperColor());
    if (read == Utility::ImageBuffer::FileRead::Refused) {
        report(refusal.empty() ? "the picture " + path + " cannot be read" : refusal);
        return false;
    }
    if (read != Utility::ImageBuffer::FileRead::Read || image.width == 0 || image.height == 0) {
        report("the picture " + path + " cannot be read");
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    canvas* document = NewHeadlessDocument(short(image.width), short(image.height),
                                           slash == std::string::npos ? path : path.substr(slash + 1));
    if (document == nullptr) return false;
    // A document opened from a foreign picture starts on white paper.
    document->paper_color = kWhite;
    // Row by row from the decoded pixels (red in the low byte) to the
    // document's words (red in the third byte, no mask).
    std::vector<unsigned int> row(image.width);
    for (unsigned long y = 0; y < image.height; ++y) {
        const unsigned int* source = image.pixels + y * image.width;
        for (unsigned long x = 0; x < image.width; ++x) {
            const unsigned int word = source[x];
            row[x] = ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
        }
        if (!tile_store::put_row(document->pixel_db.get(), int(y), 0, int(image.width), row.data())) {
            report("no memory for the picture " + path);
            CloseHeadlessDocument(document);
            return false;
        }
    }
    return true;
}

bool SaveDocumentPicture(canvas* document, const std::string& path) {
    if (document == nullptr) {
        report("no document to save as " + path);
        return false;
    }
    const PictureFormat format = PictureFormatOf(path);
    if (format == PictureFormat::None) {
        report(SaveNameProblem(path));
        return false;
    }
    const int width = document->width, height = document->height;
    std::vector<unsigned int> pixels(std::size_t(width) * std::size_t(height));
    // The picture is the composite of the canvas and its visible layers.
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    layers.composite_start();
    for (int y = 0; y < height; ++y) {
        if (!layers.pb_get_composited(document, y, 0, width, pixels.data() + std::size_t(y) * width)) {
            report("the document's pixels cannot be read for " + path);
            return false;
        }
    }
    // The document's words carry its mask in the top byte; the picture is
    // opaque.
    Utility::ImageBuffer image;
    image.fromRawPixels(unsigned(width), unsigned(height), pixels.data(), 0xFF000000u);
    const bool saved = isValidPath(path) && (format == PictureFormat::PNG ? image.saveToPNG(pathText(path))
                                                                          : image.saveToJPG(pathText(path)));
    if (!saved) {
        report("the document cannot be saved as " + path);
        return false;
    }
    document->changes = false;
    return true;
}

} // namespace Zantiq::Orvella::App

namespace Zantiq::Orvella::App {

namespace {
int gFailedOpens = 0;
} // namespace

int FailedOpens() {
    return gFailedOpens;
}

bool IFileOpener::auto_open_file(const std::string& path, bool print, bool, bool* firstDocument) {
    if (print) {
        report("printing is not available: " + path + " is not printed");
        ++gFailedOpens;
        return false;
    }
    // Files handed over while the window's script plays wait for it.
    if (gPlayback && WindowScriptBusy()) {
        gPlayback->waitingOpens.push_back({path, print});
        return true;
    }
    const FileKind kind = KindOfFile(path);
    bool opened = false;
    if (kind == FileKind::Picture)
        opened = OpenPictureFile(path);
    else if (kind == FileKind::Script)
        opened = PlayScriptFile(path);
    else
        report(FileKindProblem(path, kind));
    if (opened && firstDocument) *firstDocument = false;
    if (!opened) ++gFailedOpens;
    return opened;
}

} // namespace Zantiq::Orvella::App
