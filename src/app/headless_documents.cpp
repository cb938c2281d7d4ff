#include "app/headless_documents.h"
#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"
#include "app/printing.h"
#include "picture/composition_grids_neighbour.h"

#include "autopaint/underpainting_behavior.h"

#include "brushlib/brush_exchange.h"
#include "brushpanels/stroke_preview.h"
#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_holder.h"
#include "colormgmt/cmyk_import.h"
#include "app/legacy_import_commands.h"
#include "app/file_commands.h"
#include "app/missing_services.h"
#include "app/recent_documents_host.h"
#include "app/startup.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/media/digital_wet.h"
#include "brushlib/current_variant.h"
#include "commands/menu_state.h"
#include "fileio/native_content.h"
#include "fileio/open_dispatch.h"
#include "fileio/riff_document.h"
#include "fileio/save_pipeline.h"
#include "databinding/binding_services.h"
#include "databinding/data_source_names.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "formats/foreign_files.h"
#include "formats/psd_blend_modes.h"
#include "app/frame_stack_commands.h"
#include "fileio/frame_stack_access.h"
#include "app/feature.h"
#include "app/file_layers_open.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/cruiser.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/guide_settings.h"
#include "picture/impasto_shading.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/timer/run_loop.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/plugin_file_formats.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "content/types/script_item.h"
#include "script/script_in.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/stroke_playback.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "utility/file_type_table.h"
#include "utility/queues.h"
#include "wet/wet_services.h"
#include "workspace/workspace_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {
namespace {

// The document the script steps paint on: the current one. While a script
// plays in the window the menus are in their modal state: only the playback
// controls run.
class CurrentDocumentHost : public Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
    // Steps that act on the current layer play only while there is one.
    bool HasFloatingSelection() override {
        const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c != nullptr && c->selected_cruiser != nullptr;
    }
    // Steps that act on the selection (invert, float) play only while
    // the document has one.
    bool HasSelection() override { return Selection::is_selection(Picture::canvas::GetCanvasMainBuffer()); }
    void ModalMenuState(bool on) override { in_modal_menu_state = on; }
    // A played script paints no stroke previews while it runs.
    void SuppressStrokePreview(bool on) override { BrushPanels::StrokePreview::SuppressStrokePreview(on); }
    // While frames are saved on playback, a playing script advances the
    // movie in front (a document that is not one has no frames to save).
    bool FramePageUp() override { return FileIO::frame_chan() == nullptr || FileIO::frame_page_up(false); }
    bool StartFrameOutput() override { return App::StartFrameOutput(); }
    // Paste steps play only while the clipboard holds a clip.
    bool ClipboardHasContent() override { return CanvasEdit::clipboard_has_clip(); }
    // Symmetry played from a script lasts only as long as the playback: the
    // document's settings are kept when it starts and put back when it ends.
    // A document the script made or opened keeps its own.
    void SaveSymmetry() override {
        mSymmetry.InitData();
        mSymmetryOf = Picture::canvas::GetCanvasMainBuffer();
        if (mSymmetryOf != nullptr) mSymmetry = mSymmetryOf->symmetry;
    }
    void RestoreSymmetry() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr || c != mSymmetryOf) return;
        c->symmetry = mSymmetry;
        if (Document::EditArea* area = c->GetEditArea())
            Registered<Picture::IDocumentWindows>::get().invalidate(area);
    }

private:
    Picture::CSymmetryData mSymmetry;
    const Picture::canvas* mSymmetryOf = nullptr;
};

// A script playing in the window: its session, which the playback reads in
// place, and the document it started on with that document's history then,
// so that its strokes count as changes once it ends.
struct WindowScript {
    std::vector<unsigned char> session;
    Picture::canvas* document = nullptr;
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
// The installed playback, kept by the shell's parts; empty until installed.
struct HeadlessPlaybackSlot {
    std::unique_ptr<HeadlessPlayback> playback;
};
std::unique_ptr<HeadlessPlayback>& headlessPlayback() { return TheShellParts().held<HeadlessPlaybackSlot>().playback; }

// The program's script library state: its sessions, recordings, playback and
// the recorders it registers, kept as long as the shell's parts.
class ProgramScriptLibrary : public IScriptLibraryOwner {
public:
    ~ProgramScriptLibrary() override {
        if (ScriptLibraryOwner::isRegistered() && &ScriptLibraryOwner::get() == this) own_script_library(nullptr);
    }
    script_library_state& state() override { return mState; }

private:
    script_library_state mState;
};

constexpr uint32_t kWhite = 0x00FFFFFFu;

// A resolution a document may have is kept; others open at 72.
double keptResolution(double resolution) {
    return std::isfinite(resolution) && resolution >= kLeastDocumentResolution && resolution <= kMostDocumentResolution
               ? resolution
               : 72.0;
}

void report(const std::string& message) {
    Registered<IShellReporter>::get().report(message);
}

// The values the script's reading held at their ranges' ends, each told on
// its own line, and how many more there were.
void tellHeldValues(const std::string& path) {
    const script_text_reader& reader = script_reader();
    for (const std::string& note : reader.held) Registered<IShellReporter>::get().tell("the script " + path + ", " + note);
    if (reader.held_untold > 0)
        Registered<IShellReporter>::get().tell("the script " + path + ": " + std::to_string(reader.held_untold) +
                                               " more values held at their ranges' ends");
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

// The memory a picture of this size holds while it opens: the file read
// whole, what the reader holds of its pixels (`readerBytes`: a band of rows,
// or the whole picture and its layers), one band of the document's words,
// and the document's tiles, whole tiles of 240 x 240 words.
unsigned long long pictureOpeningBytes(unsigned long long fileBytes, unsigned long long width,
                                       unsigned long long height, unsigned long long readerBytes) {
    const unsigned long long tile = RIP::kTileSize;
    const unsigned long long tiles = (width + tile - 1) / tile * ((height + tile - 1) / tile);
    return fileBytes + readerBytes + width * tile * 4 + tiles * tile * tile * 4;
}

// What the program may use: the raster store's budget, a share of the
// machine's memory set in the preferences.
unsigned long long memoryBudget() {
    return RIP::IRIP::GetTileManager()->GetTotalMemForApp();
}

// Whether a person works in the windows: a script then plays a step at a
// time from the event loop.
bool playsInWindow() {
    return Registered<IDocumentWindowOpener>::get().attended();
}

// The brush a new document paints with: the current variant of the open
// brush library, made live again; without a library, a round brush of
// radius 4. Its colour is the current colour's, which a new document leaves
// as it is.
void setUpDefaultBrush() {
    if (BrushLib::variant_installed()) {
        BrushLib::build_current_variant(false, true, true);
        return;
    }
    choose_current_brush(
        [](Brush::ActiveBrush& chosen) {
            BrushDef::BrushDefinition& brush = chosen.bdef;
            brush.profile = 2;
            brush.radius = 4.0f;
            brush.advance = 0.25f;
            brush.min_advance = 1.0f;
            brush.pen_type = 2;
        },
        true);
    Brush::IActiveBrushOwner& owner = Brush::ActiveBrushOwner::get();
    build_brush(owner.engine(), owner.brush(), nullptr, nullptr);
}

// A step of the window's script each time the run loop comes round, so
// that the window's events are handled between steps; the idle table's
// script step would wait behind its other delayed activities once the user
// has been idle a while.
void stepWindowScript() {
    WindowScript& script = *headlessPlayback()->windowScript;
    if (script.stepper && script.stepper->isValid()) return;
    script.stepper = Platform::RunLoop::current().scheduleTimer(0.0, true, [] {
        if (!isFullPlayback()) {
            if (headlessPlayback() && headlessPlayback()->windowScript)
                headlessPlayback()->windowScript->stepper->invalidate();
            return;
        }
        handleScriptStepEvent();
    });
}

// Starts the session as the window's script, stepped from the run loop.
bool startWindowScript(std::vector<unsigned char> session, const std::string& path) {
    WindowScript script;
    script.session = std::move(session);
    script.document = Picture::canvas::GetCanvasMainBuffer();
    script.history = HistoryLength(script.document);
    headlessPlayback()->windowScript = std::move(script);
    const std::vector<unsigned char>& bytes = headlessPlayback()->windowScript->session;
    if (!playback_init(bytes.data(), bytes.size(), path)) {
        headlessPlayback()->windowScript.reset();
        report("the script " + path + " cannot be played");
        return false;
    }
    session_begin();
    headlessPlayback()->host.ModalMenuState(true);
    stepWindowScript();
    return true;
}

// The window's script has ended (played out, stopped or aborted): a stroke
// it left open is closed and its painting counts as changes.
void endWindowScript() {
    headlessPlayback()->player.EndOpenStroke();
    WindowScript& script = *headlessPlayback()->windowScript;
    if (script.stepper) script.stepper->invalidate();
    const std::vector<Picture::canvas*> open = TrackedDocuments();
    if (std::find(open.begin(), open.end(), script.document) != open.end())
        NoteChanges(script.document, script.history);
    headlessPlayback()->windowScript.reset();
    headlessPlayback()->host.ModalMenuState(false);
}

bool windowScriptRunning() {
    const script_playback_state& playback = script_playback();
    return headlessPlayback() && headlessPlayback()->windowScript && (playback.global_pbs != nullptr || playback.play_paused);
}

} // namespace

bool WindowScriptBusy() {
    return headlessPlayback() && (headlessPlayback()->windowScript || !headlessPlayback()->waitingOpens.empty());
}

void ContinueAfterWindowScript() {
    if (!headlessPlayback()) return;
    if (windowScriptRunning()) {
        // Played on after a pause.
        if (isFullPlayback()) stepWindowScript();
        return;
    }
    if (headlessPlayback()->windowScript) endWindowScript();
    std::deque<WaitingOpen> waiting;
    waiting.swap(headlessPlayback()->waitingOpens);
    while (!waiting.empty()) {
        if (headlessPlayback()->windowScript) {
            // A script started: the rest waits for it in turn.
            headlessPlayback()->waitingOpens.insert(headlessPlayback()->waitingOpens.begin(), waiting.begin(),
                                           waiting.end());
            break;
        }
        const WaitingOpen next = std::move(waiting.front());
        waiting.pop_front();
        Registered<IFileOpener>::get().auto_open_file(next.path, next.print, false, nullptr);
    }
}

void StopWindowScript() {
    if (!headlessPlayback()) return;
    headlessPlayback()->waitingOpens.clear();
    if (windowScriptRunning()) handleScriptStopEvent();
    ContinueAfterWindowScript();
}

void InstallScriptLibraryOwner() { own_script_library(&TheShellParts().held<ProgramScriptLibrary>()); }

bool InstallHeadlessPlayback() {
    if (headlessPlayback()) return true;
    if (!initialize_scripts()) return false;
    headlessPlayback() = std::make_unique<HeadlessPlayback>();
    Script::StrokePlayback::set(&headlessPlayback()->player);
    Script::PlaybackHostSlot::set(&headlessPlayback()->host);
    return true;
}

void RemoveHeadlessPlayback() {
    if (!headlessPlayback()) return;
    while (script_playback().global_pbs) playback_stop(true);
    if (headlessPlayback()->windowScript) endWindowScript();
    Script::PlaybackHostSlot::set(nullptr);
    Script::StrokePlayback::set(nullptr);
    headlessPlayback().reset();
    terminate_script_tables();
}

namespace {

// A new picture filled with the paper, not yet a document: nobody sees it
// until attachDocument. Null, reported, when it cannot be made.
Picture::canvas* makeDocumentPicture(short width, short height, const std::string& name, uint32_t paper) {
    if (width <= 0 || height <= 0) {
        report("a new document needs a width and a height above 0");
        return nullptr;
    }
    Picture::canvas* document = Picture::make_picture(
        height, width,
        pathText(name.empty() ? Registered<IDocumentWindowOpener>::get().newDocumentName() : name),
        paper & 0x00FFFFFFu, false, true);
    if (document == nullptr) {
        report("the new document could not be made");
        return nullptr;
    }
    // The paper is the colour the document was filled with: a cut or a
    // cleared area shows it.
    document->paper_color = paper & 0x00FFFFFFu;
    return document;
}

// The grids' controls show the settings of the document made current.
void RefreshCompositionGridControls() {
    Registered<Picture::ICompositionGrids>::get().update_golden_grid_controls(true);
    Registered<Picture::ICompositionGrids>::get().update_layout_grid_controls(true);
}

// Makes the picture the current document and shows it.
void attachDocument(Picture::canvas* document) {
    // The tiles its first large operation will take are made while the
    // painter looks at it, not while they wait for that operation.
    Picture::tile_store::keep_tiles_ahead_for(document->width, document->height);
    Picture::canvas::SetCanvasMainBuffer(document);
    Registered<Picture::IDocumentParts>::get().current_document_changed(document);
    RefreshCompositionGridControls();
    TrackDocument(document);
    setUpDefaultBrush();
    Registered<IDocumentWindowOpener>::get().openWindow(document);
}

// Disposes of a picture that never became a document.
void discardDocumentPicture(Picture::canvas* document) {
    if (document == nullptr) return;
    document->dispose_undo_redo();
    dispose_picture(document);
}

} // namespace

void RegisterClipDocuments() {
    class ClipDocuments : public CanvasEdit::IClipDocumentShell {
    public:
        std::string new_document_name() override {
            return Registered<IDocumentWindowOpener>::get().newDocumentName();
        }
        bool open_document(Picture::canvas* c) override {
            attachDocument(c);
            return true;
        }
    };
    CanvasEdit::ClipDocumentShell::set(&TheShellParts().held<ClipDocuments>());
}

Picture::canvas* NewHeadlessDocument(short width, short height, const std::string& name, uint32_t paper) {
    Picture::canvas* document = makeDocumentPicture(width, height, name, paper);
    if (document != nullptr) attachDocument(document);
    return document;
}

void CloseHeadlessDocument(Picture::canvas* document) {
    if (document == nullptr) return;
    // A movie's frame in front is written back and its file let go.
    (void)FileIO::end_frame_access(document);
    UntrackDocument(document);
    if (Registered<IDocumentWindowOpener>::get().closeWindow(document)) return;
    // A window's close tells the recent documents itself.
    TheRecentDocuments().documentClosed(DocumentFilePath(document), "0,0,0,0");
    if (Picture::canvas::GetCanvasMainBuffer() == document) {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Picture::IDocumentParts>::get().current_document_changed(nullptr);
    }
    document->dispose_undo_redo();
    // The document's last holder frees its whole layer tree, as a window's
    // close does.
    dispose_picture(document);
}

int HistoryLength(Picture::canvas* document) {
    if (document == nullptr) return 0;
    return countqueue(document->get_undo_stack()) + countqueue(document->get_redo_stack());
}

void NoteChanges(Picture::canvas* document, int before) {
    if (document && HistoryLength(document) != before) document->changes = true;
}

namespace {
// Plays a session in the window a step at a time, or headless to its end.
bool playSession(std::vector<unsigned char> bytes, const std::string& path);
} // namespace

bool PlayScriptFile(const std::string& path) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: the script " + path + " is not played");
        return false;
    }
    if (!headlessPlayback() && !InstallHeadlessPlayback()) {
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
    // A NUL byte ends the text the reader sees: the rest would be lost unread.
    if (text.find('\0') != std::string::npos) {
        report("the script " + path + " is not a script text: it holds binary data");
        return false;
    }
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr && NewHeadlessDocument() == nullptr) return false;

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
        const long line = script_reader().lnumber;
        const std::string& why = script_reader().failure;
        report("the script " + path + " is not a script text (line " + std::to_string(line) + ")" +
               (why.empty() ? std::string() : ": " + why));
        return false;
    }
    tellHeldValues(path);
    return playSession(std::move(bytes), path);
}

bool PlayLibraryScript(short number) {
    if (!headlessPlayback() && !InstallHeadlessPlayback()) {
        report("scripts cannot be played: the script tables could not be made");
        return false;
    }
    Content::Script* script = Content::ScriptStore::GetItemByScriptNo(number);
    if (script == nullptr) {
        report("there is no script to play: record one first");
        return false;
    }
    std::vector<unsigned char> bytes = Content::ScriptStore::ReadScriptBytes(number);
    std::string name = script->ScriptName();
    if (name.empty()) name = "Untitled";
    if (bytes.empty()) {
        report("the script " + name + " is empty");
        return false;
    }
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr && NewHeadlessDocument() == nullptr) return false;
    return playSession(std::move(bytes), name);
}

namespace {

// While a script plays with no box to show alerts, each alert it raises is
// reported as well as logged, in the words a box would show: the alert log
// alone would hide why a line was refused. An alert the log could not take
// is already on standard error with the log's problem, and is not told again.
class ReportedPlaybackAlerts : public Resources::IAlertPresenter {
public:
    ReportedPlaybackAlerts() : mTelling(Resources::AlertPresenter() == nullptr) {
        if (mTelling) Resources::AlertPresenterSlot::set(this);
    }
    ~ReportedPlaybackAlerts() override {
        if (mTelling && Resources::AlertPresenter() == this) Resources::AlertPresenterSlot::set(nullptr);
    }
    ReportedPlaybackAlerts(const ReportedPlaybackAlerts&) = delete;
    ReportedPlaybackAlerts& operator=(const ReportedPlaybackAlerts&) = delete;

    // The first button, as the log answers.
    signed char showMessage(const std::wstring& text, int) override {
        if (log_alert_message(w_to_mb(text).c_str()) == 0) report(w_to_utf8(text));
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int style, const std::string&, const std::string&,
                                 const std::string&) override {
        return showMessage(Platform::String::Table::instance()->getString(L"Str#", utf8_to_w(key)), style);
    }

private:
    bool mTelling;
};

bool playSession(std::vector<unsigned char> bytes, const std::string& path) {
    if (playsInWindow()) return startWindowScript(std::move(bytes), path);
    // Painting leaves undo steps; a painted document has changes to keep.
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    const int history = HistoryLength(document);
    const uint32_t lossy_before = script_state().driver.state.strokes_with_losses;
    bool played = false;
    {
        ReportedPlaybackAlerts alerts;
        played = playback_session(bytes.data(), bytes.size(), path, false);
    }
    // A played close or revert may have closed the document meanwhile.
    const std::vector<Picture::canvas*> open = TrackedDocuments();
    if (std::find(open.begin(), open.end(), document) != open.end()) NoteChanges(document, history);
    if (!played) {
        report("the script " + path + " stopped before its end");
        return false;
    }
    // A stroke that lost paint leaves a picture other than the script asks
    // for: the playback fails, naming how many strokes lost paint.
    if (const uint32_t lossy = script_state().driver.state.strokes_with_losses - lossy_before; lossy > 0) {
        report("the script " + path + " was played, but " + std::to_string(lossy) +
               (lossy == 1 ? " stroke" : " strokes") +
               " could not be painted fully: picture tiles could not be read, written or saved for undo");
        return false;
    }
    return true;
}

} // namespace

namespace {

// Whether a file's first and last bytes show a picture of a format we read.
bool startsAsPicture(int fd, const unsigned char* head, std::size_t size) {
    unsigned char tail[26];
    std::size_t tailSize = 0;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size >= off_t(sizeof tail)) {
        const ssize_t got = ::pread(fd, tail, sizeof tail, info.st_size - off_t(sizeof tail));
        tailSize = got > 0 ? std::size_t(got) : 0;
    }
    return Formats::CanRead(Formats::SniffType(head, size, tailSize ? tail : nullptr, tailSize));
}

} // namespace

namespace {

// The ending of a name from its last dot, in lower case ("" without a dot).
std::string lowerEnding(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    std::string ending = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending;
}

} // namespace

PictureFormat PictureFormatOf(const std::string& path) {
    // The native document by the endings its panels show; a foreign picture
    // type we write.
    if (Utility::FileTypeHasEnding(*Utility::FileTypeOfNumber(int(PictureFormat::Native)), lowerEnding(path), true))
        return PictureFormat::Native;
    const PictureFormat format = Formats::TypeFromName(path);
    return Formats::CanWrite(format) ? format : PictureFormat::None;
}

std::string SaveNameProblem(const std::string& path) {
    if (PictureFormatOf(path) != PictureFormat::None || Plugins::Host::plugin_export_for(path)) return {};
    return "cannot save as " + path + ": the name must end in " + Utility::SavedEndingsText();
}

FileKind KindOfFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing
                                                                                     : FileKind::Unreadable;
    // Only regular files: opening a pipe or a device could wait for ever.
    if (!S_ISREG(info.st_mode)) return FileKind::Unreadable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileKind::Unreadable;
    unsigned char head[64] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    const bool picture = got > 0 && startsAsPicture(fd, head, std::size_t(got));
    ::close(fd);
    if (got < 0) return FileKind::Unreadable;
    if (got == 0) return FileKind::Empty;
    if (picture) return FileKind::Picture;
    if (got > 0 && FileIO::looks_like_RIFF(head, std::size_t(got))) return FileKind::Document;
    if (PictureFormatOf(path) != PictureFormat::None) return FileKind::NotAPicture;
    // A script is text: a NUL byte marks a binary file of some other kind.
    return std::memchr(head, 0, std::size_t(got)) ? FileKind::Binary : FileKind::Script;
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
    case FileKind::Binary:
        return path + " holds binary data: neither a picture the program reads nor a script text";
    case FileKind::NotAPicture: {
        const PictureFormat format = PictureFormatOf(path);
        if (format == PictureFormat::Native) return path + " is named as a native document but does not hold one";
        // A type the program writes and never reads (EPS): said by the
        // file's name, with what to open instead.
        if (format != PictureFormat::None && !Formats::CanRead(format)) {
            const std::string type = Formats::NameOf(format);
            return std::filesystem::path(path).filename().string() + " is an " + type + " file: the program saves " +
                   type + " for printing and page layout but does not open it; open the picture it was saved from";
        }
        return path + " is named as a picture but holds no picture the program reads";
    }
    case FileKind::Document:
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

namespace {

// What an open that ran out of memory or threads says.
std::string openFailure(const std::string& path, const std::exception& failure, bool memory) {
    return memory ? "there is not enough memory to open " + path
                  : path + " cannot be opened: the system has no resources for it (" + failure.what() + ")";
}

bool openPictureInto(const std::string& path, bool* mergedOnly, Picture::canvas*& document, bool& attached);

} // namespace

bool OpenPictureFile(const std::string& path, bool* mergedOnly) {
    // A picture that cannot be had (memory, a thread) is refused, and what
    // was made of it goes; the documents already open stay as they are.
    Picture::canvas* document = nullptr;
    bool attached = false;
    try {
        return openPictureInto(path, mergedOnly, document, attached);
    } catch (const std::bad_alloc& failure) {
        if (!attached) discardDocumentPicture(document);
        report(openFailure(path, failure, true));
    } catch (const std::system_error& failure) {
        if (!attached) discardDocumentPicture(document);
        report(openFailure(path, failure, false));
    }
    return false;
}

namespace {

bool openPictureInto(const std::string& path, bool* mergedOnly, Picture::canvas*& document, bool& attached) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: " + path + " is not opened");
        return false;
    }
    if (!isValidPath(path)) {
        report("the picture " + path + " cannot be read");
        return false;
    }
    struct stat file {};
    const unsigned long long fileBytes = ::stat(path.c_str(), &file) == 0 ? (unsigned long long)file.st_size : 0;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The size the file declares decides before anything is decoded; the
    // picture is made then, and the rows go into its tiles a band at a time
    // as they are decoded.
    std::string refusal;
    bool madeNothing = false;
    unsigned long pictureWidth = 0, pictureHeight = 0;
    Formats::ReadLimits limits;
    // The document's own limits judge the size, in the hook below.
    limits.maxBytes = ~uint64_t(0) >> 2;
    limits.bandRows = RIP::kTileSize;
    // One wording for a picture too large a side, whichever check meets it.
    limits.sideRefusal = [&](uint64_t width, uint64_t height) {
        refusal = "the picture " + path + " is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, larger than a document can be (" + std::to_string(Picture::kMaxDocumentSide) + " a side)";
        return refusal;
    };
    limits.makeRoom = [&](uint64_t width, uint64_t height, uint64_t bytes) {
        if (width > unsigned(Picture::kMaxDocumentSide) || height > unsigned(Picture::kMaxDocumentSide)) {
            limits.sideRefusal(width, height);
            return false;
        }
        const unsigned long long needed = pictureOpeningBytes(fileBytes, width, height, bytes);
        const unsigned long long budget = memoryBudget();
        if (needed > budget) {
            refusal = "the picture " + path + " is too large for the memory the program may use (it needs " +
                      std::to_string(needed >> 20) + " MB of " + std::to_string(budget >> 20) + " MB)";
            return false;
        }
        if (document != nullptr) return false;
        document = makeDocumentPicture(short(width), short(height), name, kWhite);
        if (document == nullptr) {
            // Already said.
            madeNothing = true;
            return false;
        }
        pictureWidth = (unsigned long)width;
        pictureHeight = (unsigned long)height;
        return true;
    };
    // From the decoded RGBA bytes to the document's words (red in the third
    // byte, no mask); transparent parts are laid over the paper of new
    // pictures, each channel (c·a + paper·(255 − a)) / 255 rounded.
    const uint32_t paper = NewPicturePaperColor();
    const unsigned paperChannel[3] = {(paper >> 16) & 0xFFu, (paper >> 8) & 0xFFu, paper & 0xFFu};
    std::vector<unsigned int> words;
    limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t width, const uint8_t* rgba) {
        if (document == nullptr || width != pictureWidth || top > pictureHeight || rows > pictureHeight - top)
            return false;
        words.resize(std::size_t(rows) * pictureWidth);
        const uint8_t* source = rgba;
        for (unsigned int& word : words) {
            const unsigned a = source[3];
            unsigned c[3];
            for (int k = 0; k < 3; ++k) c[k] = (source[k] * a + paperChannel[k] * (255 - a) + 127) / 255;
            word = c[0] << 16 | c[1] << 8 | c[2];
            source += 4;
        }
        if (!tile_store::put_rows(document->pixel_db.get(), int(top), 0, int(rows), int(pictureWidth),
                                  words.data())) {
            refusal = "no memory for the picture " + path;
            return false;
        }
        return true;
    };
    // A CMYK picture's inks convert through the profiles the colour
    // management chooses (asking when its settings say so).
    // The new document then carries the RGB profile the inks went to (or
    // the one chosen for it when they could not be converted).
    bool cmykPicture = false;
    std::shared_ptr<const Picture::ICMProfile> convertedInto;
    limits.cmykConversion = [&](const std::vector<uint8_t>& icc) {
        // The edition says whether CMYK PSD files are read.
        if (Formats::SniffFile(path) == Formats::FileType::PSD && !Feature::Enabled("ft_PhotoShop_CMYK")) {
            refusal = "the picture " + path + " is a CMYK PSD file, which this edition does not read";
            return Formats::ReadLimits::CmykConversion{true, refusal, {}};
        }
        ColorMgmt::CmykImport chosen = ColorMgmt::programCmykImport(utf8_to_w(name), icc, true);
        if (chosen.refused) refusal = chosen.why;
        cmykPicture = true;
        convertedInto = chosen.rgbProfile;
        return Formats::ReadLimits::CmykConversion{chosen.refused, chosen.why, std::move(chosen.rows)};
    };
    // A layered file's layers go into their tiles as they decode, judged
    // against the memory the program may use before any is made; its
    // flattened picture is not read (the layers make the picture).
    limits.layersOnly = true;
    limits.layersDeclared = [&](const std::vector<Formats::LayerDescription>& layers) {
        std::string why;
        if (FileLayerMaker::fits(layers, memoryBudget(), why)) return true;
        refusal = "the picture " + path + " cannot be opened: " + why;
        return false;
    };
    std::optional<FileLayerMaker> maker;
    limits.takeLayerRows = [&](size_t index, const Formats::LayerDescription& layer, uint32_t top, uint32_t rows,
                               const uint8_t* rgba) {
        if (document == nullptr) return false;
        if (!maker) maker.emplace(document);
        std::string why;
        if (maker->take(index, layer, top, rows, rgba, why)) return true;
        refusal = "the picture " + path + " cannot be opened: " + why;
        return false;
    };
    const Formats::ReadResult read = Formats::ReadPictureFile(path, limits);
    std::vector<unsigned int>().swap(words);
    if (!read.ok || document == nullptr) {
        maker.reset();
        discardDocumentPicture(std::exchange(document, nullptr));
        if (madeNothing) return false;
        report(!refusal.empty() ? refusal : "the picture " + path + " cannot be read: " + read.error);
        return false;
    }
    const Formats::PictureDescription& image = read.picture;
    // A CMYK picture is in the RGB profile its inks converted to. The
    // formats that carry a profile hand it to the document's colour state,
    // which keeps, assigns or drops one by the settings' policies, asking
    // when a person works in the window; a Cancel abandons the file.
    if (document->cm_document != nullptr && cmykPicture) {
        if (convertedInto) document->cm_document->setProfile(*convertedInto);
    } else if (document->cm_document != nullptr && Formats::CarriesProfile(Formats::SniffFile(path))) {
        bool convertPlaced = false;
        const std::vector<uint8_t>& icc = image.iccProfile;
        if (!document->cm_document->loadingRGBProfile(nullptr, icc.empty() ? nullptr : icc.data(),
                                                      (unsigned long)icc.size(),
                                                      std::wstring(TKvoStringUTF8(name.c_str())),
                                                      convertPlaced, false, playsInWindow())) {
            maker.reset();
            discardDocumentPicture(std::exchange(document, nullptr));
            report("the picture " + path + " was not opened: its colour profile question was cancelled");
            return false;
        }
    }
    // A layered file's layers become the document's, over its paper.
    std::vector<std::string> notes = image.notes;
    if (std::string why; !PlaceFileLayers(document, image, memoryBudget(), notes, why, maker ? &*maker : nullptr)) {
        maker.reset();
        discardDocumentPicture(std::exchange(document, nullptr));
        report("the picture " + path + " cannot be opened: " + why);
        return false;
    }
    // What could not be carried over exactly is said, and the picture opens.
    for (const std::string& note : notes) report(path + ": " + note);
    // The merged picture alone is not the file: it is named as what it is
    // and has no file to be saved over.
    if (image.mergedPictureOnly) {
        const std::size_t dot = name.find_last_of('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        document->name = pathText(stem + " (merged picture)");
        document->setFullPathPOSIX(document->name);
        if (mergedOnly != nullptr) *mergedOnly = true;
    }
    // A document opened from a foreign picture starts on white paper, at the
    // picture's resolution.
    document->resolution = float(keptResolution(image.resolution));
    attached = true;
    attachDocument(document);
    return true;
}

} // namespace

bool OpenNativeDocument(const std::string& path, PathsQuestion paths) {
    if (!g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266) {
        report("not started yet: " + path + " is not opened");
        return false;
    }
    const FileIO::OpenOutcome opened = FileIO::open_and_read_buffer(path, {});
    if (opened.document == nullptr) {
        report(opened.error);
        return false;
    }
    Picture::canvas* document = opened.document;
    // Cancelled at the question about its paths: nothing is opened or said.
    if (!SettleOpenedPaths(document, path, paths)) {
        FileIO::dispose_document(document);
        return false;
    }
    // What was left out or changed on the way in is said, and the document opens.
    for (const std::string& warning : opened.warnings) report(path + ": " + warning);
    attachDocument(document);
    return true;
}

namespace {

// One layer's place as `area` (canvas coordinates), its pixels given as not
// premultiplied RGBA a band of rows at a time as the writer asks for them,
// each row of words from `read` (a canvas row, the area's columns): a word
// keeps its transparency in the mask byte (0 opaque); the canvas is opaque
// whatever its mask byte holds.
void describeArea(const Rect& area, bool opaque, std::function<bool(int row, unsigned int* words)> read,
                  Formats::LayerDescription& out) {
    const int columns = area.right - area.left;
    out.left = area.left;
    out.top = area.top;
    out.width = unsigned(columns);
    out.height = unsigned(area.bottom - area.top);
    out.giveRows = [area, opaque, columns, read = std::move(read)](uint32_t top, uint32_t rows, uint8_t* to) {
        std::vector<unsigned int> row(static_cast<std::size_t>(columns));
        for (uint32_t y = top; y < top + rows; ++y) {
            if (!read(area.top + int(y), row.data())) return false;
            for (const unsigned int word : row) {
                *to++ = uint8_t(word >> 16);
                *to++ = uint8_t(word >> 8);
                *to++ = uint8_t(word);
                *to++ = opaque ? 255 : uint8_t(255 - (word >> 24));
            }
        }
        return true;
    };
}

// A picture (a layer or the canvas) as it looks alone, with the light of its
// own heights when the document shows impasto.
void describeLayerPixels(Picture::canvas* document, Picture::picture& item, const Rect& area, bool opaque,
                         Formats::LayerDescription& out) {
    const int columns = area.right - area.left;
    describeArea(area, opaque, [document, &item, area, columns](int row, unsigned int* words) {
        return Registered<Picture::ILayersModel>::get().pb_get_layer_rendered(document, &item, row - item.v,
                                                                              area.left - item.h, columns, words);
    }, out);
}

bool isVector(const Picture::cruiser* item) {
    return item->kind == Picture::kCruiserShape || item->kind == Picture::kCruiserText;
}

// A layer's area, at least one pixel each way.
Rect describedArea(const Picture::cruiser* item) {
    Rect area = item->bounds;
    if (area.bottom <= area.top) area.bottom = int16_t(area.top + 1);
    if (area.right <= area.left) area.right = int16_t(area.left + 1);
    return area;
}

// A layer's mask goes with it: its values at their place, the value outside
// them and its flags. A mask that cannot be read is left out.
void describeLayerMask(Picture::cruiser& item, Formats::LayerDescription& out) {
    FileIO::LayerMaskData mask;
    std::string ignored;
    if (item.mask == nullptr || !Registered<FileIO::INativeMasks>::get().get_layer_mask(item, mask, ignored)) return;
    out.hasMask = true;
    out.mask.left = mask.full.left;
    out.mask.top = mask.full.top;
    out.mask.width = unsigned(mask.columns());
    out.mask.height = unsigned(mask.rows());
    out.mask.gray = std::move(mask.values);
    out.mask.outside = mask.fill;
    out.mask.disabled = !mask.flag2;
    out.mask.relative = !mask.flag1;
}

// Every layer under `list`, bottom first and at any depth of grouping. Pixel
// layers (plug-in layers among them) give their pixels with their opacity,
// method and mask; shapes and text give the pixels they show, as a layer of
// normal method. A group stands around its members as its beginning and
// itself, with its name, visibility and whether it is open. A layer is
// shown when it and every group around it are shown, so that programs
// reading no groups show the same picture; the members of a layer that
// holds others follow it.
void describeLayers(Picture::canvas* document, Utility::queue* list, bool hiddenAbove,
                    std::vector<Formats::LayerDescription>& out) {
    for (Utility::queue* link = list->next; link != list; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        const bool hidden = hiddenAbove || (item->flags & Picture::kCruiserHidden) != 0;
        Formats::LayerDescription description;
        description.name = item->name.GetUTF8();
        description.visible = !hidden;
        if (item->kind == Picture::kCruiserGroup) {
            Formats::LayerDescription begin;
            begin.role = Formats::LayerRole::groupBegin;
            out.push_back(std::move(begin));
            describeLayers(document, Layers::members_of(item), hidden, out);
            description.role = Formats::LayerRole::group;
            description.expanded = item->is_open;
            out.push_back(std::move(description));
            continue;
        }
        if (auto* pixels = dynamic_cast<Picture::layer*>(item); pixels != nullptr && pixels->pixel_db.valid()) {
            description.opacity = uint8_t((unsigned(pixels->opacity) * 255 + 32767) / 65535);
            description.compositeMethod = pixels->composite_method;
            describeLayerPixels(document, *pixels, describedArea(item), false, description);
            describeLayerMask(*item, description);
            out.push_back(std::move(description));
        } else if (isVector(item)) {
            const Rect area = describedArea(item);
            describeArea(area, false, [document, item, area](int row, unsigned int* words) {
                return Registered<Picture::ILayersModel>::get().pb_get_vector_rendered(
                    document, item, row, area.left, area.right - area.left, words);
            }, description);
            out.push_back(std::move(description));
        }
        if (Utility::queue* members = Layers::members_of(item); members != nullptr)
            describeLayers(document, members, hidden, out);
    }
}

// What a PSD cannot keep of the document as it is: the names of the shape
// and text layers (written as the pixels they show), of the watercolour,
// liquid-ink and plug-in layers (written as plain pixel layers of what they
// show), of the pictures (the canvas or a layer) holding impasto depth or
// digital watercolour still wet (written as the pixels they show, the depth
// and the wetness lost), and the composite methods with no PSD mode (written
// as the nearest), each once.
struct PsdLosses {
    std::vector<std::string> vectorLayers, waterColorLayers, liquidInkLayers, pluginLayers, depth, wet;
    std::vector<short> methods;
    bool none() const {
        return vectorLayers.empty() && waterColorLayers.empty() && liquidInkLayers.empty() && pluginLayers.empty() &&
               depth.empty() && wet.empty() && methods.empty();
    }
};

// Whether a picture's impasto depth plane holds paint raised or dug from
// the flat level anywhere.
bool holdsRaisedDepth(const Picture::picture& p) {
    if (!p.depth_db.valid() || p.width < 1 || p.height < 1) return false;
    std::vector<unsigned int> row(size_t(p.width));
    for (int y = 0; y < p.height; ++y) {
        // A row that cannot be read may hold depth: it counts as raised.
        if (!tile_store::get_row(p.depth_db.get(), y, 0, p.width, row.data())) return true;
        for (const unsigned int word : row)
            if (word != Picture::kDepthFlat) return true;
    }
    return false;
}

bool holdsWetPaint(const Picture::picture& p) { return p.digital_wet != nullptr && !p.digital_wet->AllDry(); }

// The pixel picture's own losses, under `name`.
void pictureLosses(const Picture::picture& p, const std::string& name, PsdLosses& losses) {
    if (p.has_impasto_heights() && holdsRaisedDepth(p)) losses.depth.push_back(name);
    if (holdsWetPaint(p)) losses.wet.push_back(name);
}

void psdLosses(const Utility::queue* list, PsdLosses& losses) {
    for (const Utility::queue* link = list->next; link != list; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(const_cast<Utility::queue*>(link));
        const std::string name = item->name.GetUTF8();
        if (isVector(item)) losses.vectorLayers.push_back(name);
        if (item->kind == Picture::kCruiserWaterColor) losses.waterColorLayers.push_back(name);
        if (item->kind == Picture::kCruiserLiquidInk) losses.liquidInkLayers.push_back(name);
        if (item->kind == Picture::kCruiserPlugin) losses.pluginLayers.push_back(name);
        if (const auto* pixels = dynamic_cast<const Picture::layer*>(item); pixels != nullptr && pixels->pixel_db.valid()) {
            pictureLosses(*pixels, name, losses);
            if (!Formats::PsdBlendModeOfMethod(pixels->composite_method).exact &&
                std::find(losses.methods.begin(), losses.methods.end(), pixels->composite_method) == losses.methods.end())
                losses.methods.push_back(pixels->composite_method);
        }
        if (Utility::queue* members = Layers::members_of(item); members != nullptr) psdLosses(members, losses);
    }
}

// What a PSD cannot keep of the whole document: the canvas's own, then its layers'.
PsdLosses psdDocumentLosses(const Picture::canvas* document) {
    PsdLosses losses;
    pictureLosses(*document, "Canvas", losses);
    psdLosses(&document->children, losses);
    return losses;
}

// The Layers panel's name of a composite method (its list file), else the
// method's text form.
std::string methodPanelName(short method) {
    const char* text = Umbral::MergeModes::LayerCombineText(method);
    const std::string form = text != nullptr ? text : "";
    std::vector<DataBinding::WString> keys, values;
    std::vector<bool> enabled;
    if (DataBinding::ListFiles::loadListFromXML("layer-merge-modes", keys, values, enabled))
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
            if (w_to_utf8(keys[i]) == form) return w_to_utf8(values[i]);
    return form;
}

std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("\u201C" + names[i] + "\u201D");
    return text;
}

} // namespace

bool SaveKeepsLayers(const Picture::canvas* document, PictureFormat format) {
    if (document == nullptr || format == PictureFormat::Native) return true;
    // A PSD holds the canvas as a layer: what it cannot keep of the canvas counts too.
    if (document->children.next == &document->children && format != Formats::FileType::PSD) return true;
    if (format != Formats::FileType::PSD) return false;
    return psdDocumentLosses(document).none();
}

namespace {

// What a PSD save changes of the layers, one phrase each (no bullet, no full
// stop): the shape and text layers written as pixels, the methods written as
// their nearest modes.
std::vector<std::string> psdSaveChanges(const Picture::canvas* document) {
    const PsdLosses losses = psdDocumentLosses(document);
    std::vector<std::string> changes;
    const auto asPixels = [&changes](const char* kind, const std::vector<std::string>& names) {
        if (names.empty()) return;
        const bool several = names.size() > 1;
        changes.push_back(std::string("the ") + kind + " layer" + (several ? "s " : " ") + quotedList(names) +
                          (several ? " become pixel layers of what they show" : " becomes a pixel layer of what it shows"));
    };
    asPixels("text and shape", losses.vectorLayers);
    asPixels("watercolour", losses.waterColorLayers);
    asPixels("liquid-ink", losses.liquidInkLayers);
    asPixels("plug-in", losses.pluginLayers);
    if (!losses.depth.empty())
        changes.push_back("PSD keeps no impasto depth: " + quotedList(losses.depth) +
                          (losses.depth.size() > 1 ? " are" : " is") + " written as the pixels alone, without the relief");
    if (!losses.wet.empty())
        changes.push_back("PSD keeps no wet paint: the digital watercolour still wet on " + quotedList(losses.wet) +
                          " is written as it looks, dry");
    if (!losses.methods.empty()) {
        std::vector<std::string> names;
        std::string nearest;
        for (const short method : losses.methods) {
            const short written = Formats::PsdMethodOfBlendKey(Formats::PsdBlendModeOfMethod(method).key).method;
            names.push_back(methodPanelName(method));
            nearest += (nearest.empty() ? "" : ", ") + methodPanelName(method) + " as " + methodPanelName(written);
        }
        const bool several = names.size() > 1;
        changes.push_back("PSD has no mode for the composite method" + std::string(several ? "s " : " ") +
                          quotedList(names) +
                          (several ? ": they are written as the nearest PSD modes ("
                                   : ": it is written as the nearest PSD mode (") +
                          nearest + ")");
    }
    return changes;
}

} // namespace

std::string LayeredSaveConsequence(const Picture::canvas* document, PictureFormat format) {
    if (SaveKeepsLayers(document, format)) return {};
    const std::string ending = Formats::ExtensionOf(format);
    if (format != Formats::FileType::PSD)
        return "A " + ending + " picture cannot hold layers: Flatten writes the picture they make together, "
               "and the layers stay unsaved in the document.";
    const bool layered = document->children.next != &document->children;
    std::string text = layered ? "A .psd file keeps the layers, but not all as they are here:"
                               : "A .psd file keeps the picture, but not all of it as it is here:";
    for (const std::string& change : psdSaveChanges(document)) text += "\n\u2022 " + change + ".";
    text += "\nFlatten writes the picture alone, without layers. Either way the document stays changed "
            "until it is saved as an Orvella document.";
    return text;
}

std::string LayeredSaveChanges(const Picture::canvas* document, PictureFormat format) {
    if (format != Formats::FileType::PSD || SaveKeepsLayers(document, format)) return {};
    std::string text = document->children.next != &document->children
                           ? "the layers are saved, but not all as they are: "
                           : "the picture is saved, but not all of it as it is: ";
    const std::vector<std::string> changes = psdSaveChanges(document);
    for (size_t i = 0; i < changes.size(); ++i) text += (i ? "; " : "") + changes[i];
    return text + "; the document stays changed";
}

namespace {

// A type a plug-in writes: the plug-in reads the document through its
// suites. A cancel in the plug-in saves nothing and says nothing.
bool saveThroughPlugin(Plugins::Host::AI_plugin_instance* plugin, const std::string& path) {
    const int32_t result = Plugins::Host::invoke_AIexport_to(plugin, path);
    if (result == kXqzNoError) return true;
    if (result != kXqzUserCancelled)
        report("the plug-in could not save " + path + ": error " + Plugins::Host::plugin_result_text(result));
    return false;
}

} // namespace

JpegWriterSettings& JpegSettings() { return TheShellParts().held<JpegWriterSettings>(); }

bool SaveDocumentPicture(Picture::canvas* document, const std::string& path) {
    // Nobody was asked: what the format changes of the layers is said.
    const PictureFormat format = PictureFormatOf(path);
    const std::string changes = LayeredSaveChanges(document, format);
    if (!SaveDocumentPictureAs(document, path, format)) return false;
    if (!changes.empty()) report(path + ": " + changes);
    return true;
}

bool SaveDocumentPictureAs(Picture::canvas* document, const std::string& path, PictureFormat format,
                           bool flatten) {
    if (document == nullptr) {
        report("no document to save as " + path);
        return false;
    }
    if (format == PictureFormat::None) {
        if (Plugins::Host::AI_plugin_instance* plugin = Plugins::Host::plugin_export_for(path))
            return saveThroughPlugin(plugin, path);
        report(SaveNameProblem(path));
        return false;
    }
    // Wet paint and a pending underpainting are committed first, as before
    // any save.
    Wet::finish_wet_paint();
    Effects::ApplyPendingUnderpainting();
    if (format == PictureFormat::Native) {
        const FileIO::SaveOutcome saved = isValidPath(path) ? FileIO::write_out_file(document, path, {})
                                                            : FileIO::SaveOutcome{FileIO::kSaveFailed, "the name is not UTF-8 text", {}};
        if (saved.status != FileIO::kSaved) {
            report("the document cannot be saved as " + path + ": " + saved.error);
            return false;
        }
        document->changes = false;
        return true;
    }
    const int width = document->width, height = document->height;
    // The picture is the composite of the canvas and its visible layers,
    // made a band of rows at a time as the writer asks for them (PNG, TIFF
    // and PSD are written holding one band, other types take the whole
    // picture first).
    // The document's words carry its mask in the top byte; the picture is
    // opaque.
    Formats::PictureDescription picture;
    picture.width = unsigned(width);
    picture.height = unsigned(height);
    picture.resolution = keptResolution(document->resolution);
    // The document's profile goes with it where the format carries one.
    if (document->cm_document != nullptr && document->cm_document->embedProfile() && Formats::CarriesProfile(format)) {
        const std::size_t size = document->cm_document->getProfileContent(nullptr, 0);
        picture.iccProfile.assign(size, 0);
        if (size == 0 || document->cm_document->getProfileContent(picture.iccProfile.data(), size) != size)
            picture.iccProfile.clear();
    }
    std::vector<unsigned int> row(static_cast<std::size_t>(width));
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    layers.composite_start();
    bool unreadable = false;
    Formats::WriteOptions options;
    options.jpegQuality = JpegSettings().quality;
    options.jpegSmoothing = JpegSettings().smoothing;
    options.bandRows = RIP::kTileSize;
    options.giveRows = [&](uint32_t top, uint32_t rows, uint8_t* to) {
        for (uint32_t y = top; y < top + rows; ++y) {
            if (!layers.pb_get_composited(document, int(y), 0, width, row.data())) {
                unreadable = true;
                return false;
            }
            Formats::OpaqueRGBAFromWords(row.data(), row.size(), to);
            to += row.size() * 4;
        }
        return true;
    };
    // A layered format keeps the layers too (unless flattened): the canvas at
    // the bottom, then every layer with its name, place, opacity, visibility
    // and method, each layer's rows read a band at a time as they are written.
    std::optional<std::string> unreadableLayer;
    if (format == Formats::FileType::PSD && !flatten && document->children.next != &document->children) {
        Formats::LayerDescription canvasLayer;
        canvasLayer.name = "Canvas";
        describeLayerPixels(document, *document, Rect{0, 0, int16_t(height), int16_t(width)}, true, canvasLayer);
        picture.layers.push_back(std::move(canvasLayer));
        describeLayers(document, &document->children, false, picture.layers);
        for (Formats::LayerDescription& layer : picture.layers)
            if (layer.giveRows) layer.giveRows = [&unreadableLayer, &layer, give = std::move(layer.giveRows)](
                                 uint32_t top, uint32_t rows, uint8_t* to) {
                if (give(top, rows, to)) return true;
                unreadableLayer = layer.name;
                return false;
            };
    }
    if (!isValidPath(path)) {
        report("the document cannot be saved as " + path);
        return false;
    }
    const Formats::WriteResult saved = Formats::WritePictureFile(picture, path, format, options);
    if (unreadableLayer) {
        report("the pixels of the layer \"" + *unreadableLayer + "\" cannot be read for " + path);
        return false;
    }
    if (unreadable) {
        report("the document's pixels cannot be read for " + path);
        return false;
    }
    if (!saved.ok) {
        report("the document cannot be saved as " + path + ": " + saved.error);
        return false;
    }
    // Layers flattened into the picture are still only in the document: it
    // stays (or becomes, just opened from its native file) changed.
    if (!flatten && SaveKeepsLayers(document, format))
        document->changes = false;
    else if (!bool(document->changes))
        document->changes = true;
    return true;
}

} // namespace Zantiq::Orvella::App

namespace Zantiq::Orvella::App {

namespace {
// The files the default opener could not open, kept by the shell's parts.
struct FailedOpenCount {
    int count = 0;
};
int& failedOpens() { return TheShellParts().held<FailedOpenCount>().count; }
} // namespace

int FailedOpens() {
    return failedOpens();
}

// A name ending in ".pws", in any letter case.
static bool IsWorkspaceArchiveName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".pws";
}

namespace {

OpenedAs openByContent(const std::string& path, const std::function<void(const std::string&)>& tell,
                       PathsQuestion paths);

} // namespace

OpenedAs OpenFileByContent(const std::string& path, const std::function<void(const std::string&)>& tell,
                           PathsQuestion paths) {
    // Whatever the file is, memory or a thread it cannot have refuses it
    // with a word, and the program goes on with what is open.
    std::string problem;
    try {
        return openByContent(path, tell, paths);
    } catch (const std::bad_alloc& failure) {
        problem = openFailure(path, failure, true);
    } catch (const std::system_error& failure) {
        problem = openFailure(path, failure, false);
    }
    if (tell)
        tell(problem);
    else
        report(problem);
    return OpenedAs::Nothing;
}

namespace {

OpenedAs openByContent(const std::string& path, const std::function<void(const std::string&)>& tell,
                       PathsQuestion paths) {
    const FileKind kind = KindOfFile(path);
    // A workspace archive is imported as a new workspace, after asking.
    if (kind != FileKind::Missing && kind != FileKind::Unreadable && IsWorkspaceArchiveName(path))
        return CWorkspaceManager::GetInstance()->OpenWorkspaceArchive(Platform::KvoStringFromUtf8(path))
                   ? OpenedAs::Library
                   : OpenedAs::Nothing;
    // A brush exchange file is imported into the brush libraries.
    if (kind != FileKind::Missing && kind != FileKind::Unreadable)
        switch (Zantiq::Orvella::BrushLib::OpenBrushExchangeFile(utf8_to_w(path))) {
        case Zantiq::Orvella::BrushLib::OpenedExchange::Imported: return OpenedAs::Library;
        case Zantiq::Orvella::BrushLib::OpenedExchange::Failed: return OpenedAs::Nothing;
        case Zantiq::Orvella::BrushLib::OpenedExchange::NotExchange: break;
        }
    // A frame stack (a movie) opens on its first frame; a ".frm" file that
    // is not one is told why.
    if (kind != FileKind::Missing && kind != FileKind::Unreadable &&
        (IsFrameStackFile(path) || NamedAsFrameStack(path)))
        return OpenFrameStack(path, tell) ? OpenedAs::Document : OpenedAs::Nothing;
    // Old weave and gradient libraries are known by their file type.
    if ((kind == FileKind::Binary || kind == FileKind::Script || kind == FileKind::Empty) && IsLegacyLibraryFile(path))
        return OpenLegacyLibraryFile(path) ? OpenedAs::Library : OpenedAs::Nothing;
    switch (kind) {
    case FileKind::Picture: {
        bool mergedOnly = false;
        if (!OpenPictureFile(path, &mergedOnly)) return OpenedAs::Nothing;
        return mergedOnly ? OpenedAs::MergedPicture : OpenedAs::Document;
    }
    case FileKind::Document: return OpenNativeDocument(path, paths) ? OpenedAs::Document : OpenedAs::Nothing;
    case FileKind::Script: return PlayScriptFile(path) ? OpenedAs::Script : OpenedAs::Nothing;
    default: break;
    }
    const std::string problem = FileKindProblem(path, kind);
    if (tell)
        tell(problem);
    else
        report(problem);
    return OpenedAs::Nothing;
}

} // namespace

bool IFileOpener::auto_open_file(const std::string& path, bool print, bool, bool* firstDocument) {
    // Files handed over while the window's script plays wait for it.
    if (headlessPlayback() && WindowScriptBusy()) {
        headlessPlayback()->waitingOpens.push_back({path, print});
        return true;
    }
    // A file opened to be printed: opened, printed through the print dialog,
    // closed again (unasked: it was not changed).
    if (print) {
        const FileKind kind = KindOfFile(path);
        if (kind != FileKind::Picture && kind != FileKind::Document) {
            report(kind == FileKind::Script || kind == FileKind::Binary || kind == FileKind::Empty
                       ? path + " is not a picture or a document: only those are printed"
                       : FileKindProblem(path, kind));
            ++failedOpens();
            return false;
        }
        if (const OpenedAs as = OpenFileByContent(path); as != OpenedAs::Document && as != OpenedAs::MergedPicture) {
            ++failedOpens();
            return false;
        }
        Picture::canvas* printed = Picture::canvas::GetCanvasMainBuffer();
        (void)printloop(true, false, false, false);
        if (printed != nullptr) CloseHeadlessDocument(printed);
        return true;
    }
    const OpenedAs as = OpenTellingWhatItsReadingSays([&] { return OpenFileByContent(path); });
    const bool opened = as != OpenedAs::Nothing;
    // A document handed over keeps its file and joins the recent documents,
    // as one opened in the program.
    if (as == OpenedAs::Document) {
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (document != nullptr) document->setFullPathPOSIX(TKvoStringUTF8(path.c_str()));
        TheRecentDocuments().documentOpenedOrSaved(path, document);
    }
    if (opened && firstDocument) *firstDocument = false;
    if (!opened) ++failedOpens();
    return opened;
}

} // namespace Zantiq::Orvella::App
