// Movies in the program: making and opening frame stacks as documents, the
// Movie menu with its Add Frames and Delete Frames dialogs, the frame keys,
// the Frames panel and the frames a playing script saves.
#include "app/frame_stack_commands.h"
#include "app/missing_services.h"
#include "app/shell_parts.h"

#include "app/file_scripts.h"
#include "autopaint/clone_points.h"
#include "brush/engine/engine_context.h"
#include "autopaint/clone_source_line.h"
#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "app/recent_documents_host.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "document/new_movie_dialog.h"
#include "fileio/frame_stack_access.h"
#include "fileio/frame_stack_clone.h"
#include "fileio/frame_stack_names.h"
#include "formats/foreign_files.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "shapes/point_selection.h"
#include "shapes/quick_curve.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/document_parts_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/playback.h"
#include "script/recorded_stroke.h"
#include "script/script_commands.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "wet/impasto_commands.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using DataBinding::DataSource;

// Play Movie's frames a second: the first time, and the most.
constexpr short kDefaultPlayRate = 12, kMostPlayRate = 60;

void tellFrames(const std::string& message) { FilePanels::get().tell(message); }

// The Frames panel's sources: whether a movie is in front and its current
// frame's number among how many.
struct FramesPanelSources {
    DataSource<bool> shown{"movie-frames-shown", false, false};
    DataSource<std::wstring> text{"movie-frame-count-text", L"", false};
    void refresh() {
        multiframe_file* file = FileIO::doing_frame_stack() ? FileIO::frame_chan() : nullptr;
        const bool on = file != nullptr;
        if (shown.getValue() != on) shown.setValue(on, nullptr);
        std::wstring now;
        if (on) {
            const int count = std::max<int>(file->header.frame_count, file->current_frame + 1);
            now = L"Frame " + std::to_wstring(file->current_frame + 1) + L" of " + std::to_wstring(count);
            if (file->current_frame == file->header.frame_count) now += L" (new)";
        }
        if (text.getValue() != now) text.setValue(now, nullptr);
    }
};
FramesPanelSources& framesPanel();

// A frame switch throws the canvas's path selections and history away and
// shows the new frame; the panel follows.
class ProgramFrameStackHost : public FileIO::IFrameStackHost {
public:
    void frame_switched(Picture::canvas* c) override {
        Masks::derender_all_friskets(c);
        Masks::delete_all_friskets(c);
        FileIO::IFrameStackHost::frame_switched(c);
        framesPanel().refresh();
    }
    void menu_update() override { framesPanel().refresh(); }
};

// The Frames panel shows the movie that comes to the front.
class FramesDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    void current_document_changed(Picture::canvas* now) override {
        next().current_document_changed(now);
        framesPanel().refresh();
    }
};

// With onion skinning on the canvas shows the current frame over a faint
// average of the earlier frames: their sheets are divided so that together
// they weigh a half (the one earlier frame of two shown is not divided), the
// average is lightened halfway to white and the darker of it and the
// current frame shows.
class MovieDisplay final : public Picture::ForwardingCanvasDisplay {
public:
    bool is_movie_onion_skinning_enabled(multiframe_file*) override {
        return FileIO::is_movie_onion_skinning_enabled();
    }
    void combine_onion_skin(Picture::canvas* c, uint32_t* buffer, const Rect& area, const Picture::CanvasTransforms& view) override {
        multiframe_file* file = c != nullptr ? c->frame_stack : nullptr;
        const int width = area.right - area.left, height = area.bottom - area.top;
        if (file == nullptr || buffer == nullptr || width <= 0 || height <= 0) return;
        std::vector<Picture::picture*> sheets;
        for (int s = 0; s + 1 < file->slot_count; ++s)
            if (file->sheets[size_t(s)] != nullptr) sheets.push_back(file->sheets[size_t(s)]);
        if (sheets.empty()) return;
        const bool single = file->slot_count == 2;
        std::vector<uint32_t> row(size_t(c->width));
        std::vector<uint32_t> sum(static_cast<size_t>(width));
        std::vector<int> columns(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            // The picture pixel under each window pixel's centre.
            int pictureRow = -1;
            bool oneRow = true;
            for (int x = 0; x < width; ++x) {
                int in[2] = {((area.left + x) << 16) + 0x8000, ((area.top + y) << 16) + 0x8000}, out[2];
                view.window_fixed_to_picture_fixed(in, out);
                const int px = out[0] >> 16, py = out[1] >> 16;
                const bool inside = px >= 0 && px < c->width && py >= 0 && py < c->height;
                columns[size_t(x)] = inside ? px : -1;
                if (!inside) continue;
                if (pictureRow < 0) pictureRow = py;
                else if (py != pictureRow) oneRow = false;
            }
            if (pictureRow < 0 || !oneRow) continue; // a turned view shows the frame alone
            std::fill(sum.begin(), sum.end(), 0u);
            for (Picture::picture* sheet : sheets) {
                if (!tile_store::get_row(sheet->pixel_db.get(), pictureRow, 0, c->width, row.data())) continue;
                for (int x = 0; x < width; ++x)
                    if (columns[size_t(x)] >= 0) sum[size_t(x)] = addChannels(sum[size_t(x)], row[size_t(columns[size_t(x)])]);
            }
            uint32_t* out = buffer + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                if (columns[size_t(x)] >= 0) {
                    const uint32_t average = single ? sum[size_t(x)] : addChannels(sum[size_t(x)], sum[size_t(x)]);
                    const uint32_t faint = addChannels((average >> 1) & 0x007F7F7Fu, 0x007F7F7Fu);
                    out[x] = (out[x] & 0xFF000000u) | darkerChannels(out[x], faint);
                }
        }
    }

private:
    static uint32_t addChannels(uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min<uint32_t>(255, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
        return out;
    }
    static uint32_t darkerChannels(uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
        return out;
    }
};

// The movie commands' own objects, kept by the shell's parts: the Frames
// panel's sources, what they register (the frame-stack host, the document
// parts, the onion-skin display) and whether Play Movie is running.
struct MovieCommandParts {
    FramesPanelSources panel;
    ProgramFrameStackHost host;
    FramesDocumentParts documentParts;
    MovieDisplay display;
    bool playing = false;
    // The movie playing and the timer that steps it.
    multiframe_file* played = nullptr;
    std::shared_ptr<Platform::RunLoopTimer> player;
    // Frames a second Play Movie shows, kept between sessions.
    DataSource<short> rate{"movie-play-rate", kDefaultPlayRate, true};
    // The movie save dialog's last answers: what Save As makes of a movie
    // (0 the frame shown as a picture, 2 numbered files, 3 an animated GIF)
    // and an animated GIF's frames a second (0: Play Movie's rate).
    short saveType = 3;
    short saveRate = 0;
};

MovieCommandParts& movieParts() { return TheShellParts().held<MovieCommandParts>(); }

FramesPanelSources& framesPanel() { return movieParts().panel; }

// The progress report of a command that goes through every frame: its title
// is entry `title` of string list 1; it closes on every path.
class FramesProgress {
public:
    explicit FramesProgress(short title) {
        std::wstring text;
        (void)GetIndexString(text, 1, title);
        wk_start(text);
    }
    ~FramesProgress() { wk_done(); }
    FramesProgress(const FramesProgress&) = delete;
    FramesProgress& operator=(const FramesProgress&) = delete;
    // Reports `done` of `total` (65535ths); true when the user cancelled.
    bool cancelledAt(int64_t done, int64_t total) {
        const int64_t value = total > 0 ? std::clamp<int64_t>(done * 65535 / total, 0, 65535) : 65535;
        return wk_fraction(int(value), true);
    }
};

// The reports of work nested inside a frame's step stay silent.
struct QuietProgress {
    QuietProgress() { wk_suppress_progress = true; }
    ~QuietProgress() { wk_suppress_progress = false; }
};

// "The clone source movie has no frame for this one."
constexpr short kCloneMovieNoFrameAlert = 265;
// The playback mode of a script applied to every frame.
constexpr short kMovieFramesPlayback = 3;
constexpr short kApplyScriptTitle = 309, kExportFramesTitle = 165, kImportFramesTitle = 163,
                kApplyStrokeTitle = 311;

// The storage dialog of a frame stack being opened or made: how many frames
// show at once (2 to 5) and, for a new stack, how its frames are stored (1
// to 4). Other values leave the answers as they were. Nobody to ask: the
// answers stay and the stack opens.
bool AskFrameStackStorage(bool existing, short& slots, short* storage) {
    const auto digit = [](short value, short low, short high) {
        return value >= low && value <= high ? std::wstring(1, wchar_t(L'0' + value)) : std::wstring();
    };
    DataSource<std::wstring> radio("Dialog-Frame-Stack-Radio", digit(slots, 2, 5), false);
    DataSource<std::wstring> stored("Dialog-Frame-Stack-Storage",
                                    storage != nullptr ? digit(*storage, 1, 4) : std::wstring(), false);
    if (RunFrameworkDialogOr(existing ? L"Open Frame Stack" : L"Open Numbered Frame Stack", 1) != 1) return false;
    const auto read = [](const std::wstring& text, short low, short high, short& into) {
        if (text.size() == 1 && text[0] >= wchar_t(L'0' + low) && text[0] <= wchar_t(L'0' + high))
            into = short(text[0] - L'0');
    };
    read(radio.getValue(), 2, 5, slots);
    if (!existing && storage != nullptr) read(stored.getValue(), 1, 4, *storage);
    return true;
}

// The frame stack's ending (".frm").
std::string movieEnding() {
    return Formats::ExtensionOf(Formats::FileType::FrameStack);
}


std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shows the stack's first frame with its sheets; the history starts empty.
void showFirstFrame(multiframe_file* file) {
    FileIO::establish_frame(file, 0, true);
    FileIO::FrameStackHost::get().frame_switched(file->canvas_shown);
}

// Room on the disk for `frames` frames of the stack; told when there is not.
bool roomFor(const std::string& path, int64_t frames, int64_t frameSize) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) != 0) return true; // the write itself will tell
    const int64_t free = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    if (frames * frameSize <= free) return true;
    tellFrames("there is room on the disk for only " + std::to_string(frameSize > 0 ? free / frameSize : 0) +
               " frames of this movie");
    return false;
}

// Makes the stack file for a canvas and attaches it: the canvas is frame 0.
multiframe_file* attachNewStack(Picture::canvas* c, const std::string& path, int storage, int slots) {
    std::string problem;
    if (!FileIO::make_multiframe_file(path, c->height, c->width, storage, 0, problem)) {
        tellFrames("no movie was made: " + problem);
        return nullptr;
    }
    multiframe_file* file = FileIO::open_multiframe_file(path, true, slots, slots - 1, problem);
    if (file == nullptr) {
        tellFrames("no movie was made: " + problem);
        return nullptr;
    }
    FileIO::attach_frame_stack(file, c, true);
    c->setFullPathPOSIX(TKvoStringUTF8(path.c_str()));
    c->name = TKvoStringUTF8(fileNameOf(path).c_str());
    return file;
}

// ---- the Add Frames dialog's data

class AddFrameDialogData {
public:
    explicit AddFrameDialogData(int frameCount) {
        // The target field takes 1 to the number of frames.
        mFormatter.setMax(double(std::max(frameCount, 1)));
        mFormatter.setMin(1.0);
        mFormatter.setStep(1.0);
        mFormatter.setPrecision(0);
        mBinding.bind(&mRadio, this, &AddFrameDialogData::onAddingTypeChanged, false);
    }
    ~AddFrameDialogData() { mRadio.unregisterForChangeNotifications(&mBinding); }
    void onAddingTypeChanged(const DataBinding::IDataSource*) {
        const std::wstring choice = mRadio.getValue();
        if (choice == L"0" || choice == L"1") mEnable.setValue(true, nullptr);
        else if (choice == L"2" || choice == L"3") mEnable.setValue(false, nullptr);
    }
    float count() const { return mBlank.getValue(); }
    float target() const { return mTarget.getValue(); }
    int location() const {
        const std::wstring choice = mRadio.getValue();
        return choice.size() == 1 && choice[0] >= L'0' && choice[0] <= L'3' ? int(choice[0] - L'0') : 3;
    }

private:
    DataSource<float> mBlank{"Dlg-Add-Frame-Blank", 1.0f, false};
    DataSource<float> mTarget{"Dlg-Add-Frame-Target", 1.0f, false};
    DataBinding::UnsignedIntegerDataFormatter mFormatter;
    DataSource<DataBinding::IDataFormatter*> mMaxDecider{"Dlg-Add-Frame-Target-Max-Decider", &mFormatter, false};
    DataSource<bool> mEnable{"Dlg-Add-Frame-Target-Enable", false, false};
    DataSource<std::wstring> mRadio{"Dlg-Add-Frame-Radio", L"3", false};
    DataBinding::ReflectBinding<AddFrameDialogData> mBinding;
};

// ---- Movie menu and frame keys

void CMDAddFrames(const CMDParams&) {
    if (!FileIO::doing_frame_stack()) return;
    multiframe_file* file = FileIO::frame_chan();
    const int frames = file->header.frame_count;
    int count = 0, first = 0;
    {
        AddFrameDialogData data(frames);
        if (RunFrameworkDialog(L"Add Frame") != 1) return;
        const float c = data.count(), t = data.target();
        if (!std::isfinite(c) || c < 1.0f || c > 32767.0f || !std::isfinite(t) || t < 1.0f || t > float(frames)) {
            tellFrames("Add Frames adds 1 to 32767 frames at frame 1 to " + std::to_string(frames));
            return;
        }
        count = int(c);
        first = FileIO::add_frames_first(data.location(), int(t), frames);
    }
    std::string problem;
    if (!FileIO::add_blank_frames(count, first, problem)) tellFrames("no frames were added: " + problem);
}

void CMDDeleteFrames(const CMDParams&) {
    if (!FileIO::doing_frame_stack()) return;
    multiframe_file* file = FileIO::frame_chan();
    DataSource<float> start("delete-frame-start", float(file->current_frame + 1), false);
    DataSource<float> stop("delete-frame-stop", float(file->current_frame + 1), false);
    // A range outside the stack is said and the dialog shows again.
    for (;;) {
        if (RunFrameworkDialog(L"Delete Frames") != 1) return;
        const float a = start.getValue(), b = stop.getValue();
        if (std::isfinite(a) && std::isfinite(b) && a >= 1.0f && a <= b && b <= float(file->header.frame_count)) break;
        TellUser(L"Enter frames from 1 to " + std::to_wstring(file->header.frame_count) +
                 L", the first no later than the last.");
    }
    const int first = int(start.getValue()) - 1, last = int(stop.getValue()) - 1;
    std::string problem;
    if (!FileIO::delete_frames(first, last - first + 1, problem)) tellFrames("no frames were deleted: " + problem);
}

void CMDInsertMovie(const CMDParams&) {
    if (!FileIO::doing_frame_stack()) return;
    const std::string path = TheFileCommands().chooseFileToOpen();
    if (path.empty()) return;
    multiframe_file* file = FileIO::frame_chan();
    std::string problem;
    // The frames go after the current frame.
    const int position = std::min<int>(file->current_frame + 1, file->header.frame_count);
    if (!FileIO::insert_movie(path, position, problem)) tellFrames("no frames were inserted: " + problem);
}

void CMDToggleClearNewFrames(const CMDParams&) {
    if (FileIO::doing_frame_stack()) FileIO::frame_chan()->clear_new_frames = !FileIO::frame_chan()->clear_new_frames;
}

void CMDToggleOnionSkin(const CMDParams&) { FileIO::toggle_movie_onion_skinning(); }

bool CMDOnionSkinUpdate(CMDUpdateParams& p) {
    const bool enabled = CMDNoMovieUpdate(p);
    p.checkState = FileIO::is_movie_onion_skinning_enabled() ? 1 : 2;
    return enabled;
}

void CMDNewMovie(const CMDParams&) { (void)NewMovie(true); }

// The first file's name is asked in the save panel ("walk001.png"); its
// number counts on for every frame.
void CMDExportNumberedFiles(const CMDParams&) {
    if (!FileIO::doing_frame_stack()) return;
    std::string suggested = fileNameOf(FileIO::frame_chan()->path);
    suggested = suggested.substr(0, suggested.find_last_of('.')) + "_001.png";
    const std::string path = FilePanels::get().chooseFileToSave(suggested);
    if (path.empty()) return;
    TheFileCommands().noteChosen(path);
    (void)ExportNumberedFrames(path);
}

// The first and the last file of the series, then the movie's own file.
void CMDImportNumberedFiles(const CMDParams&) {
    const std::string first = TheFileCommands().chooseFileToOpen();
    if (first.empty()) return;
    const std::string last = TheFileCommands().chooseFileToOpen();
    if (last.empty()) return;
    const std::string name = fileNameOf(first);
    const std::string movie =
        FilePanels::get().chooseMovieFileToSave(name.substr(0, name.find_last_of('.')) + movieEnding());
    if (movie.empty()) return;
    TheFileCommands().noteChosen(movie);
    (void)ImportNumberedFrames(first, last, movie);
}

void CMDApplyScriptToMovie(const CMDParams&) {
    if (!FileIO::doing_frame_stack()) return;
    const short number = slib_dialog();
    if (number == -1) return;
    (void)ApplyScriptToMovie(number);
}

void CMDApplyBrushStrokeToMovie(const CMDParams&) {
    if (FileIO::doing_frame_stack()) (void)ApplyBrushStrokeToMovie();
}

void CMDSetMovieCloneSource(const CMDParams&) { (void)SetMovieCloneSource(); }

void stopPlaying() {
    MovieCommandParts& parts = movieParts();
    if (parts.player) parts.player->invalidate();
    parts.player.reset();
    parts.played = nullptr;
    parts.playing = false;
}

// Each tick shows the next frame of the movie in front, round and round;
// the movie going from the front (or closing) stops it on the frame shown.
void playStep() {
    MovieCommandParts& parts = movieParts();
    if (!FileIO::doing_frame_stack() || FileIO::frame_chan() != parts.played || !FileIO::frame_play_step()) {
        stopPlaying();
        menu_update();
        return;
    }
    framesPanel().refresh();
}

// Play Movie starts the movie in front playing at the playing rate; chosen
// again it stops on the frame shown.
void CMDPlayMovie(const CMDParams&) {
    if (movieParts().playing) {
        stopPlaying();
        return;
    }
    if (!FileIO::doing_frame_stack() || FileIO::frame_chan()->header.frame_count < 2) return;
    MovieCommandParts& parts = movieParts();
    const short rate = std::clamp<short>(parts.rate.getValue(), 1, kMostPlayRate);
    parts.playing = true;
    parts.played = FileIO::frame_chan();
    parts.player = Platform::RunLoop::current().scheduleTimer(1.0 / rate, true, [] { playStep(); });
}

// Checked while a movie plays; enabled for a movie of two frames or more.
bool CMDPlayMovieUpdate(CMDUpdateParams& p) {
    const bool playing = movieParts().playing;
    p.checkState = playing ? 1 : 2;
    return CMDGenericUpdate(p) && (playing || (FileIO::doing_frame_stack() && FileIO::frame_chan()->header.frame_count > 1));
}

// Home, End, Page Up and Page Down: with a direct selection tool the one
// selected control point moves to the first, last, previous or next anchor
// of its shape (Page Up is the item named "Next" and steps back along the
// shape); otherwise they step through the frames of a movie.
template <void (*Point)(), bool (*Step)()> void CMDFrameKey(const CMDParams& params) {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    if (Shapes::using_direct_select_tool(256)) {
        Point();
        return;
    }
    if (!FileIO::doing_frame_stack()) {
        CMDNotAvailable(params);
        return;
    }
    (void)Step();
}
bool nextFrameKey() { return FileIO::frame_page_up(true); }

bool CMDFrameNodeKeyUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && Picture::canvas::GetCanvasMainBuffer() != nullptr &&
           (FileIO::doing_frame_stack() || Shapes::using_direct_select_tool(256));
}

const CommandRow kFrameRows[] = {
    {"MenuMovie|NewMovie", &CMDNewMovie, nullptr},
    {"MenuMovie|Add_Frames", &CMDAddFrames, nullptr},
    {"MenuMovie|Delete_Frames", &CMDDeleteFrames, nullptr},
    {"MenuMovie|Insert_Movie", &CMDInsertMovie, nullptr},
    {"MenuMovie|Clear_New_Frames", &CMDToggleClearNewFrames, nullptr},
    {"MenuMovie|Toggle_Onion_Skin", &CMDToggleOnionSkin, &CMDOnionSkinUpdate},
    {"MenuMovie|Apply_Script_To_Movie", &CMDApplyScriptToMovie, nullptr},
    {"MenuMovie|Apply_Stroke_To_Movie", &CMDApplyBrushStrokeToMovie, nullptr},
    {"MenuMovie|Set_Movie_Clone_Source", &CMDSetMovieCloneSource, nullptr},
    {"MenuMovie|Export_Numbered_Files", &CMDExportNumberedFiles, nullptr},
    {"MenuMovie|Import_Numbered_Files", &CMDImportNumberedFiles, &CMDGenericUpdate},
    {"MenuOther|Play_Movie", &CMDPlayMovie, &CMDPlayMovieUpdate},
    {"MenuOther|First_FrameNode", &CMDFrameKey<&Shapes::quick_curve_start_point, &FileIO::frame_goto_start>,
     &CMDFrameNodeKeyUpdate},
    {"MenuOther|Last_FrameNode", &CMDFrameKey<&Shapes::quick_curve_end_point, &FileIO::frame_goto_end>,
     &CMDFrameNodeKeyUpdate},
    {"MenuOther|Next_FrameNode", &CMDFrameKey<&Shapes::quick_curve_prev_point, &nextFrameKey>,
     &CMDFrameNodeKeyUpdate},
    {"MenuOther|Previous_FrameNode", &CMDFrameKey<&Shapes::quick_curve_next_point, &FileIO::frame_page_down>,
     &CMDFrameNodeKeyUpdate},
};

} // namespace

bool NamedAsFrameStack(const std::string& path) {
    const std::string ending = movieEnding();
    return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

bool IsFrameStackFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff length = in.tellg();
    uint8_t bytes[FileIO::kFrameStackHeaderBytes] = {};
    in.seekg(0);
    if (length < FileIO::kFrameStackHeaderBytes || !in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    FileIO::FrameStackHeader header;
    return FileIO::decode_frame_stack_header(bytes, sizeof bytes, uint64_t(length), header).empty();
}

bool OpenFrameStack(const std::string& path, const std::function<void(const std::string&)>& tell) {
    std::string problem;
    // A file that is no frame stack is told before anything is asked.
    if (!IsFrameStackFile(path)) {
        std::unique_ptr<multiframe_file> refused(FileIO::open_multiframe_file(path, false, 1, 0, problem));
        if (!refused) {
            (tell ? tell : tellFrames)(problem);
            return false;
        }
    }
    short slots = 2;
    if (!AskFrameStackStorage(true, slots, nullptr)) return false;
    multiframe_file* file = FileIO::open_multiframe_file(path, true, slots, slots - 1, problem);
    if (file == nullptr) {
        (tell ? tell : tellFrames)(problem);
        return false;
    }
    Picture::canvas* c = NewHeadlessDocument(file->header.width, file->header.height, fileNameOf(path), 0x00FFFFFFu);
    if (c == nullptr) {
        FileIO::close_multiframe_file(file);
        delete file;
        return false;
    }
    c->resolution = 72.0f;
    FileIO::attach_frame_stack(file, c, false);
    c->setFullPathPOSIX(TKvoStringUTF8(path.c_str()));
    showFirstFrame(file);
    return true;
}

Picture::canvas* MakeMovie(const NewMovieSettings& s, const std::string& path) {
    const int bpp = FileIO::frame_bytes_per_pixel(s.storage);
    const NewDocumentSettings& d = s.document;
    std::string problem;
    if (bpp == 0) problem = "frames are stored in 32, 16 or 8 bits (storage 1 to 4), not storage " + std::to_string(s.storage);
    else if (d.width < 1 || d.height < 1 || d.width > kNewDocumentMostSide || d.height > kNewDocumentMostSide)
        problem = "a movie's frames are 1 to " + std::to_string(kNewDocumentMostSide) + " pixels a side";
    else if (s.frames < 1) problem = "a movie starts with 1 to 32767 frames";
    else if (s.onionSkin < Document::kLeastOnionSkinLayers || s.onionSkin > Document::kMostOnionSkinLayers)
        problem = "a movie shows 2 to 5 onion-skin layers";
    else if (20 + int64_t(s.frames) * d.width * d.height * bpp > FileIO::kFrameStackMostBytes)
        problem = "a frame stack file is at most 2 GiB";
    if (!problem.empty()) {
        tellFrames("no movie was made: " + problem);
        return nullptr;
    }
    if (!roomFor(path, s.frames, int64_t(d.width) * d.height * bpp)) return nullptr;
    Picture::canvas* c = NewHeadlessDocument(d.width, d.height, d.name, d.paper);
    if (c == nullptr) return nullptr;
    c->resolution = float(d.resolution);
    c->resolution_units = d.resolutionUnit;
    multiframe_file* file = attachNewStack(c, path, s.storage, s.onionSkin);
    if (file == nullptr) {
        CloseHeadlessDocument(c);
        return nullptr;
    }
    // Frame 0 is the new canvas, every later one its paper colour.
    for (int i = 0; i < s.frames; ++i)
        if (FileIO::save_current_frame(file)) FileIO::establish_frame(file, i, true);
    if (FileIO::save_current_frame(file)) showFirstFrame(file);
    framesPanel().refresh();
    return c;
}

Picture::canvas* NewMovie(bool ask) {
    NewMovieSettings settings;
    settings.document = TheFileCommands().newSettings();
    settings.document.paper = NewPicturePaperColor();
    if (ask) {
        Document::NewMovieAnswers answers;
        std::string problem;
        if (!Document::new_movie_dialog(answers, problem)) {
            if (!problem.empty()) tellFrames("no movie was made: " + problem);
            return nullptr;
        }
        settings.document.width = answers.document.width;
        settings.document.height = answers.document.height;
        settings.document.resolution = answers.document.resolution;
        settings.document.sizeUnit = answers.document.dimUnit;
        settings.document.resolutionUnit = answers.document.resUnit;
        settings.document.paper = answers.document.paperColor & 0x00FFFFFFu;
        settings.document.name = w_to_utf8(answers.document.name);
        settings.frames = answers.frames;
        settings.onionSkin = answers.onionSkinLayers;
        settings.storage = answers.storage;
    }
    const std::string named = settings.document.name.empty() ? "Untitled" : settings.document.name;
    const std::string path =
        FilePanels::get().chooseMovieFileToSave(NamedAsFrameStack(named) ? named : named + movieEnding());
    if (path.empty()) return nullptr;
    TheFileCommands().noteChosen(path);
    Picture::canvas* c = MakeMovie(settings, path);
    if (c == nullptr) return nullptr;
    NewDocumentSettings recorded = settings.document;
    recorded.movie = true;
    recorded.frames = settings.frames;
    recorded.name = fileNameOf(path);
    RecordNewDocument(recorded);
    return c;
}

bool ReplayNewMovie(const NewDocumentSettings& recorded) {
    NewMovieSettings settings;
    settings.document = recorded;
    settings.document.movie = false;
    settings.frames = recorded.frames;
    const std::string named = recorded.name.empty() ? "Untitled.frm" : recorded.name;
    const std::string path =
        FilePanels::get().chooseMovieFileToSave(NamedAsFrameStack(named) ? named : named + movieEnding());
    if (path.empty()) {
        tellFrames("the script makes a movie, and no file was chosen for it");
        return false;
    }
    TheFileCommands().noteChosen(path);
    return MakeMovie(settings, path) != nullptr;
}

namespace {

// Each frame a script is applied to starts, as the first did, with the
// canvas itself chosen: its rectangle the whole canvas.
void ChooseCanvasForFrameScript(Picture::canvas* c) {
    c->selection_rect = Rect{0, 0, int16_t(c->height), int16_t(c->width)};
    if (c->GetEditArea()) c->_screen_bounding_rect(&c->selection_rect, &c->marquee_rect);
    c->selected = true;
    menu_update();
    Selection::update_rt_corner_info(false);
}

} // namespace

bool ApplyScriptToMovie(short number) {
    multiframe_file* file = FileIO::frame_chan();
    if (file == nullptr || file->canvas_shown == nullptr) return false;
    const std::vector<unsigned char> bytes = Content::ScriptStore::ReadScriptBytes(number);
    if (bytes.empty()) {
        tellFrames("there is no script to apply to the movie: choose one in the scripts panel");
        return false;
    }
    // The script paints each frame once; it does not advance the movie itself.
    script_playback_state& playback = script_playback();
    const bool savedFrames = playback.save_frames_on_playback;
    playback.save_frames_on_playback = false;
    Picture::canvas* c = file->canvas_shown;
    bool ok = FileIO::save_current_frame(file);
    const int home = file->current_frame;
    bool rectangle = false;
    const bool hadSelection = Selection::is_selection(c, &rectangle) && rectangle;
    bool cancelled = false;
    if (ok) {
        FileIO::take_clone_movie_offset(file);
        FramesProgress progress(kApplyScriptTitle);
        for (int i = 0; ok && i < file->header.frame_count; ++i) {
            ok = FileIO::goto_frame(file, i, false);
            if (!ok) break;
            if (hadSelection) ChooseCanvasForFrameScript(c);
            if (!FileIO::follow_clone_movie(file, FileIO::FollowRule::Forward)) {
                (void)stop_alert(kCloneMovieNoFrameAlert);
                ok = false;
                break;
            }
            {
                QuietProgress quiet;
                ok = playback_session(bytes.data(), bytes.size(), "movie script", false, kMovieFramesPlayback);
            }
            c->Invalidate();
            if (!ok) break;
            c->changes = true;
            ok = FileIO::save_current_frame(file);
            if (ok && progress.cancelledAt(i + 1, file->header.frame_count)) cancelled = true;
            if (cancelled) break;
        }
    }
    (void)FileIO::goto_frame(file, std::min(home, std::max(0, file->header.frame_count - 1)), false);
    FileIO::follow_clone_movie_or_tell(file, FileIO::FollowRule::Forward);
    playback.save_frames_on_playback = savedFrames;
    framesPanel().refresh();
    if (cancelled) tellFrames("the script was stopped before it was applied to every frame");
    else if (!ok) tellFrames("the script stopped before it was applied to every frame");
    return ok && !cancelled;
}

bool ApplyBrushStrokeToMovie() {
    multiframe_file* file = FileIO::frame_chan();
    if (file == nullptr || file->canvas_shown == nullptr || !FileIO::save_current_frame(file)) return false;
    Picture::canvas* c = file->canvas_shown;
    const int home = file->current_frame;
    const int points = recorded_stroke().nstroke;
    const int frames = int16_t(file->header.frame_count);
    // The stroke goes back where it was drawn for the time it is spread.
    struct Unoffset {
        Unoffset() { unoffset_stroke(true); }
        ~Unoffset() { unoffset_stroke(false); }
    } unoffset;
    const uint32_t colour = Brush::ActiveBrushOwner::get().brush().BSR.cur_color;
    // Each frame replays one span; consecutive spans overlap.
    const double overlap = 0.25 * points / (0.25 + 1.75 * frames);
    const double step = frames > 0 ? (points - overlap) / frames : 0.0;
    const double length = step + overlap;
    FileIO::take_clone_movie_offset(file);
    bool ok = true, cancelled = false;
    {
        FramesProgress progress(kApplyStrokeTitle);
        double at = 0.0;
        for (int i = 0; i < frames; ++i, at += step) {
            if (!FileIO::goto_frame(file, i, false)) {
                ok = false;
                break;
            }
            FileIO::follow_clone_movie_or_tell(file, FileIO::FollowRule::Forward);
            c->Invalidate();
            const int first = std::max(int(at) - 1, 0);
            const int end = std::min(int(at + length), points);
            if (!replay_stroke_span(first, end, colour)) {
                ok = false;
                break;
            }
            c->changes = true;
            if (!FileIO::save_current_frame(file)) {
                ok = false;
                break;
            }
            if (progress.cancelledAt(i + 1, frames)) {
                cancelled = true;
                break;
            }
        }
    }
    (void)FileIO::goto_frame(file, std::min(home, std::max(0, file->header.frame_count - 1)), false);
    FileIO::follow_clone_movie_or_tell(file, FileIO::FollowRule::Forward);
    framesPanel().refresh();
    if (cancelled) tellFrames("the stroke was stopped before it was applied to every frame");
    else if (!ok) tellFrames("the stroke could not be applied to every frame");
    return ok && !cancelled;
}

bool SetMovieCloneSource() {
    if (!FileIO::doing_frame_stack()) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::clone_source = c;
    Registered<Picture::IMediaState>::get().clone_source_changed();
    Wet::impasto_new_clone();
    AutoPaint::set_clone_src_cp_to_corners();
    FileIO::arm_movie_clone(c->frame_stack);
    if (const char* name = c->file_name.GetUTF8()) AutoPaint::rec_set_clone_source(name);
    return true;
}

bool ExportNumberedFrames(const std::string& firstPath) {
    multiframe_file* file = FileIO::frame_chan();
    if (file == nullptr || file->canvas_shown == nullptr) return false;
    const std::size_t slash = firstPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : firstPath.substr(0, slash + 1);
    std::string name = fileNameOf(firstPath);
    size_t at = 0;
    int width = 0;
    long first = 0;
    long room = 0;
    if (FileIO::numbered_name_run(name, at, width, first)) {
        room = 1;
        for (int i = 0; i < width; ++i) room *= 10;
        room -= first;
    }
    if (room < file->header.frame_count) {
        tellFrames("no frames were exported: the name " + name + " needs a number with room for " +
                   std::to_string(file->header.frame_count) + " frames (\"walk001.png\")");
        return false;
    }
    if (PictureFormatOf(firstPath) == PictureFormat::None) {
        tellFrames("no frames were exported: " + name + " names no picture format");
        return false;
    }
    if (!FileIO::save_current_frame(file)) return false;
    const int home = file->current_frame;
    Picture::canvas* c = file->canvas_shown;
    const int frames = file->header.frame_count;
    bool ok = true, cancelled = false;
    int written = 0;
    {
        FramesProgress progress(kExportFramesTitle);
        for (int k = 0; ok && k < frames; ++k) {
            ok = FileIO::load_frame_from_file(file, k, c);
            if (ok) {
                QuietProgress quiet;
                ok = SaveDocumentPicture(c, folder + name);
            }
            if (!ok) break;
            ++written;
            if (k + 1 == frames) break;
            ok = FileIO::increment_numbered_name(name);
            if (ok && progress.cancelledAt(k, frames - 1)) cancelled = true;
            if (cancelled) break;
        }
    }
    // The canvas shows the frame it showed before.
    FileIO::establish_frame(file, home, false);
    FileIO::FrameStackHost::get().frame_switched(c);
    if (cancelled)
        tellFrames("the export was stopped after " + std::to_string(written) + " of " + std::to_string(frames) + " frames");
    else if (!ok)
        tellFrames("the frames were not all exported: " + folder + name + " could not be written");
    return ok && !cancelled;
}

namespace {

// What Save As makes of a movie, as the movie save dialog offers it.
enum MovieSaveType : short { kSaveFrameAsPicture = 0, kSaveNumberedFiles = 2, kSaveAnimatedGif = 3 };

// The movie save dialog: the kind of file and an animated GIF's frames a
// second (1 to kMostPlayRate). False when cancelled, or nobody is there.
bool AskMovieSave(short& type, short& rate) {
    DataSource<std::wstring> kind("Dialog-Save-Movie-Type", std::to_wstring(type), false);
    DataSource<float> perSecond("Dialog-Save-Movie-Rate", float(rate), false);
    if (RunFrameworkDialogOr(L"Save Movie", 0) != 1) return false;
    const std::wstring chosen = kind.getValue();
    if (chosen == L"0") type = kSaveFrameAsPicture;
    else if (chosen == L"2") type = kSaveNumberedFiles;
    else if (chosen == L"3") type = kSaveAnimatedGif;
    const float asked = perSecond.getValue();
    if (!(asked >= 1.0f && asked <= float(kMostPlayRate))) {
        tellFrames("an animated GIF shows 1 to " + std::to_string(kMostPlayRate) + " frames a second; nothing was saved");
        return false;
    }
    rate = short(std::lround(asked));
    return true;
}

// The name of the movie's file without its ending, for the names offered.
std::string movieBaseName(const multiframe_file& file) {
    const std::string name = fileNameOf(file.path);
    return name.substr(0, name.find_last_of('.'));
}

// The frame shown as a still picture at a name the save panel gives; the
// movie keeps its own file and name.
bool saveFrameAsPicture(Picture::canvas* c, const multiframe_file& file) {
    const std::string path = FilePanels::get().chooseFileToSave(movieBaseName(file) + ".png");
    if (path.empty()) return false;
    TheFileCommands().noteChosen(path);
    const PictureFormat format = PictureFormatOf(path);
    if (format == PictureFormat::None) {
        tellFrames(SaveNameProblem(path));
        return false;
    }
    return SaveDocumentPictureAs(c, path, format, true);
}

// Every frame of the movie in front as one animated GIF at `path`, shown
// `rate` frames a second and played for ever; the movie shows the frame it
// showed before.
bool writeAnimatedGif(multiframe_file* file, const std::string& path, short rate) {
    Picture::canvas* c = file->canvas_shown;
    const int home = file->current_frame;
    const int frames = file->header.frame_count;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    std::vector<Formats::PictureDescription> pictures;
    std::vector<unsigned int> row(size_t(c->width));
    bool ok = true, cancelled = false;
    {
        FramesProgress progress(kExportFramesTitle);
        for (int k = 0; ok && k < frames; ++k) {
            ok = FileIO::load_frame_from_file(file, k, c);
            if (!ok) break;
            Formats::PictureDescription& picture = pictures.emplace_back();
            picture.width = uint32_t(c->width);
            picture.height = uint32_t(c->height);
            picture.rgba.resize(size_t(c->width) * size_t(c->height) * 4);
            layers.composite_start();
            for (int y = 0; ok && y < c->height; ++y) {
                ok = layers.pb_get_composited(c, y, 0, c->width, row.data());
                if (ok) Formats::OpaqueRGBAFromWords(row.data(), row.size(), picture.rgba.data() + size_t(y) * row.size() * 4);
            }
            if (ok && progress.cancelledAt(k, frames - 1)) cancelled = true;
            if (cancelled) break;
        }
    }
    FileIO::establish_frame(file, home, false);
    FileIO::FrameStackHost::get().frame_switched(c);
    if (cancelled) {
        tellFrames("the animated GIF was not saved: stopped after " + std::to_string(pictures.size()) + " of " +
                   std::to_string(frames) + " frames");
        return false;
    }
    if (!ok) {
        tellFrames("the animated GIF was not saved: a frame of " + file->path + " could not be read");
        return false;
    }
    Formats::GifAnimation animation;
    animation.delay = unsigned(std::lround(100.0 / rate));
    std::vector<uint8_t> bytes;
    const Formats::WriteResult encoded = Formats::WriteGifAnimation(pictures, animation, bytes);
    if (!encoded.ok) {
        tellFrames("the animated GIF was not saved: " + encoded.error);
        return false;
    }
    if (const int error = Platform::Linux::ReplaceFileContents(path, bytes.data(), bytes.size()); error != 0) {
        tellFrames("the animated GIF " + path + " could not be written: " + std::strerror(error));
        return false;
    }
    return true;
}

// The copy of the movie that Save As makes, at the name the save panel gives.
bool writeMovieCopy(Picture::canvas* c, multiframe_file& file, short type, short rate) {
    if (type == kSaveFrameAsPicture) return saveFrameAsPicture(c, file);
    const bool numbered = type == kSaveNumberedFiles;
    const std::string path = FilePanels::get().chooseFileToSave(movieBaseName(file) + (numbered ? "_001.png" : ".gif"));
    if (path.empty()) return false;
    TheFileCommands().noteChosen(path);
    if (numbered) return ExportNumberedFrames(path);
    if (PictureFormatOf(path) != PictureFormat::GIF) {
        tellFrames("an animated GIF is named .gif, not " + fileNameOf(path) + "; nothing was saved");
        return false;
    }
    return writeAnimatedGif(&file, path, rate);
}

} // namespace

bool SaveMovieFrames(Picture::canvas* c) {
    multiframe_file* file = c != nullptr ? c->frame_stack : nullptr;
    if (file == nullptr) return false;
    // A frame that cannot be written is told where it happens; the movie
    // stays changed.
    if (!FileIO::save_current_frame(file)) return false;
    c->changes.setSilently(false);
    c->UpdateWindowTitle();
    TheRecentDocuments().documentOpenedOrSaved(file->path, c);
    menu_update();
    return true;
}

bool SaveMovieAs(Picture::canvas* c) {
    multiframe_file* file = c != nullptr ? c->frame_stack : nullptr;
    if (file == nullptr || FileIO::frame_chan() != file) return false;
    MovieCommandParts& parts = movieParts();
    short type = parts.saveType;
    short rate = parts.saveRate > 0 ? parts.saveRate : std::clamp<short>(parts.rate.getValue(), 1, kMostPlayRate);
    if (!AskMovieSave(type, rate)) return false;
    parts.saveType = type;
    parts.saveRate = rate;
    // The painted frame goes into the movie's own file first: whatever the
    // copy becomes, the movie keeps every frame.
    if (!SaveMovieFrames(c)) return false;
    const bool written = writeMovieCopy(c, *file, type, rate);
    // The copies are made from the movie's file, which holds every frame.
    c->changes.setSilently(false);
    c->UpdateWindowTitle();
    return written;
}

Picture::canvas* ImportNumberedFrames(const std::string& firstPath, const std::string& lastPath, const std::string& moviePath) {
    const std::size_t slash = firstPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : firstPath.substr(0, slash + 1);
    std::string name = fileNameOf(firstPath);
    const long count = FileIO::numbered_series_count(name, fileNameOf(lastPath));
    if (count < 1 || folder != lastPath.substr(0, folder.size())) {
        tellFrames("no movie was made: " + name + " and " + fileNameOf(lastPath) + " are not the first and last of one numbered series");
        return nullptr;
    }
    if (count > 32767) {
        tellFrames("no movie was made: a movie holds at most 32767 frames");
        return nullptr;
    }
    short slots = 2, storage = 1;
    if (!AskFrameStackStorage(false, slots, &storage)) return nullptr;
    Picture::canvas* c = nullptr;
    multiframe_file* file = nullptr;
    FramesProgress progress(kImportFramesTitle);
    for (long k = 0; k < count; ++k) {
        if (k > 0 && progress.cancelledAt(k, count - 1)) {
            tellFrames("the import was stopped before " + name + ": the movie holds the frames read so far");
            break;
        }
        Formats::ReadLimits limits;
        std::string refusal;
        limits.makeRoom = [&](uint64_t w, uint64_t h, uint64_t) {
            const bool fits = c == nullptr ? w >= 1 && h >= 1 && w <= uint64_t(kNewDocumentMostSide) && h <= uint64_t(kNewDocumentMostSide)
                                           : w == uint64_t(c->width) && h == uint64_t(c->height);
            if (!fits) refusal = "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
            return fits;
        };
        const Formats::ReadResult read = [&] {
            QuietProgress quiet;
            return Formats::ReadPictureFile(folder + name, limits);
        }();
        if (!read.ok) {
            tellFrames("the movie stops before " + name + ": " + (refusal.empty() ? read.error : refusal));
            break;
        }
        const Formats::PictureDescription& picture = read.picture;
        if (c == nullptr) {
            NewDocumentSettings settings;
            settings.width = short(picture.width);
            settings.height = short(picture.height);
            settings.name = fileNameOf(moviePath);
            NewMovieSettings movie{settings, 1, storage, slots};
            if (!roomFor(moviePath, count,
                         int64_t(picture.width) * picture.height * FileIO::frame_bytes_per_pixel(storage)))
                return nullptr;
            c = NewHeadlessDocument(settings.width, settings.height, settings.name, 0x00FFFFFFu);
            if (c == nullptr) return nullptr;
            file = attachNewStack(c, moviePath, movie.storage, movie.onionSkin);
            if (file == nullptr) {
                CloseHeadlessDocument(c);
                return nullptr;
            }
        } else if (!FileIO::frame_page_up(false)) {
            break;
        }
        // Transparent parts over white, as a picture opens.
        std::vector<uint32_t> row(picture.width);
        bool written = true;
        for (uint32_t y = 0; written && y < picture.height; ++y) {
            const uint8_t* p = picture.rgba.data() + size_t(y) * picture.width * 4;
            for (uint32_t x = 0; x < picture.width; ++x, p += 4) {
                uint32_t word = 0;
                for (int ch = 0; ch < 3; ++ch) word = word << 8 | uint32_t((p[ch] * p[3] + 255 * (255 - p[3]) + 127) / 255);
                row[x] = word;
            }
            written = tile_store::put_row(c->pixel_db.get(), int(y), 0, int(picture.width), row.data());
        }
        if (!written) {
            // A frame the canvas could not take whole goes into no movie: the
            // canvas is made blank again (its constant cells need no tiles)
            // and the frame is dropped, or for the first frame the movie.
            const std::string why = ": it could not be written whole, the memory for pictures may be full";
            tile_store::clear_to_fill(c->pixel_db.get());
            if (k == 0) {
                CloseHeadlessDocument(c);
                std::remove(moviePath.c_str());
                tellFrames("no movie was made: " + name + why);
                return nullptr;
            }
            std::string problem;
            const bool dropped = FileIO::frame_page_down() && FileIO::delete_frames(int(k), 1, problem);
            tellFrames("the movie stops before " + name + why + (dropped ? "" : "; a blank frame stands in its place"));
            break;
        }
        c->changes.setSilently(true);
        if (k + 1 < count && !FileIO::increment_numbered_name(name)) break;
    }
    if (file == nullptr) return nullptr;
    (void)FileIO::frame_goto_start();
    framesPanel().refresh();
    return c;
}

bool StartFrameOutput() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    if (c->frame_stack != nullptr) return true;
    const std::string path = FilePanels::get().chooseMovieFileToSave(DocumentName(c) + movieEnding());
    if (path.empty()) return false;
    TheFileCommands().noteChosen(path);
    short slots = 2, storage = 1;
    if (!AskFrameStackStorage(false, slots, &storage)) return false;
    if (!roomFor(path, 1, int64_t(c->width) * c->height * FileIO::frame_bytes_per_pixel(storage))) return false;
    multiframe_file* file = attachNewStack(c, path, storage, slots);
    // Frame 0 is the document as it is.
    if (file == nullptr || !FileIO::save_current_frame(file)) return false;
    showFirstFrame(file);
    framesPanel().refresh();
    return true;
}

bool MoviePlaying() { return movieParts().playing; }

void AttachFrameStackCommands() {
    MovieCommandParts& parts = movieParts();
    FileIO::FrameStackHost::set(&parts.host);
    // The shell's parts are kept to the end: the document parts stay
    // registered while static objects are torn down.
    Picture::JoinDocumentParts(parts.documentParts);
    join_chain(parts.display, &Picture::ForwardingCanvasDisplay::behind);
    framesPanel().refresh();
    attach_commands(kFrameRows);
}

} // namespace Zantiq::Orvella::App
