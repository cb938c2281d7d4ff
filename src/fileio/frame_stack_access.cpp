// Frame access: the sheets and thumbnails of the frames shown at once, the
// frame switch and its commands, and the edits that change how many frames
// a stack holds.
#include "fileio/frame_stack_access.h"

#include "databinding/data_source.h"
#include "fileio/frame_stack_clone.h"
#include "databinding/reflect_binding.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/classic/fix_math.h"
#include "resources/alerts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::FileIO {

namespace {

// White divided by the dimming factor of each slot count (2 to 5), and the
// factors: with more frames shown each earlier one is fainter.
constexpr uint32_t kProRatedWhite[kMostSlots + 1] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                      0x3F3F3F3Fu, 0x2A2A2A2Au, 0x1F1F1F1Fu};
constexpr int kProRataFactor[kMostSlots + 1] = {1, 1, 1, 4, 6, 8};

struct FrameStackState {
    std::vector<multiframe_file*> open;
};
FrameStackState& frameState() {
    static FrameStackState state;
    return state;
}

void refreshOnionSkin();
bool fillEarlierSlots(multiframe_file* file);

// The onion-skin switch, however it is turned (the menu, the panel's box):
// the sheets of the movie in front are filled again, dimmed or not.
struct OnionSkinSwitch {
    Zantiq::Orvella::DataBinding::DataSource<bool> source{"multiframe-onionskin-visible", false, false};
    Zantiq::Orvella::DataBinding::ReflectBinding<OnionSkinSwitch> binding;
    OnionSkinSwitch() { binding.bind(&source, this, &OnionSkinSwitch::changed, false); }
    ~OnionSkinSwitch() { source.unregisterForChangeNotifications(&binding); }
    void changed(const Zantiq::Orvella::DataBinding::IDataSource*) { refreshOnionSkin(); }
};
Zantiq::Orvella::DataBinding::DataSource<bool>& onionSkinSource() {
    static OnionSkinSwitch onionSwitch;
    return onionSwitch.source;
}

void dimPixels(uint32_t* px, int count, int factor) {
    switch (factor) {
    case 4:
        for (int i = 0; i < count; ++i) px[i] = (px[i] >> 2) & 0x3F3F3F3Fu;
        break;
    case 6:
        for (int i = 0; i < count; ++i) {
            const uint32_t p = px[i];
            px[i] = (((p >> 16) & 0xFF) / 6) << 16 | (((p >> 8) & 0xFF) / 6) << 8 | (p & 0xFF) / 6;
        }
        break;
    case 8:
        for (int i = 0; i < count; ++i) px[i] = (px[i] >> 3) & 0x1F1F1F1Fu;
        break;
    default: break;
    }
}

// False when some row could not be written (the pool held no tile).
bool fillPicture(Picture::picture* p, uint32_t value) {
    if (p == nullptr) return true;
    std::vector<uint32_t> row(size_t(p->width), value);
    bool ok = true;
    for (int y = 0; y < p->height; ++y) ok = tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()) && ok;
    return ok;
}

// What the person hears of a frame that could not be shown.
void tellUnread(const multiframe_file* file, int frame) {
    FrameStackHost::get().tell("Frame " + std::to_string(frame + 1) + " could not be read from " + file->path +
                               ": the file may be damaged or the memory for pictures full.");
}

// The 16.16 step of a thumbnail over the picture, rounded to the nearest.
int64_t thumbnailStep(int pixels, int16_t thumbnailPixels) {
    return FixRatio(int16_t(pixels), thumbnailPixels);
}

// Nearest neighbour at the centres of the thumbnail's cells.
void makeThumbnail(multiframe_file* file, FrameSlot& slot, Picture::picture* from) {
    if (from == nullptr || slot.thumbnail.empty() || file->thumb_height < 1 || file->thumb_width < 1) return;
    const int width = std::min<int>(file->header.width, from->width);
    const int height = std::min<int>(file->header.height, from->height);
    const int64_t rowStep = thumbnailStep(height, file->thumb_height);
    const int64_t colStep = thumbnailStep(width, file->thumb_width);
    std::vector<uint32_t> row(size_t(std::max(width, 1)));
    for (int j = 0; j < file->thumb_height; ++j) {
        const int y = int((0x8000 + j * rowStep) >> 16);
        if (!tile_store::get_row(from->pixel_db.get(), std::min(y, height - 1), 0, width, row.data())) continue;
        uint32_t* out = slot.thumbnail.data() + size_t(j) * size_t(file->thumb_width);
        for (int k = 0; k < file->thumb_width; ++k) out[k] = row[size_t(std::min<int64_t>((0x8000 + k * colStep) >> 16, width - 1))];
    }
}

// Reads an earlier frame into its sheet, dimmed when onion skinning is on;
// its thumbnail is sampled from the rows as stored, before the dimming.
// False when the record could not be read or a row not put in the sheet.
bool loadSheet(multiframe_file* file, int frame, Picture::picture* sheet, FrameSlot& slot, int factor) {
    const FrameStackHeader& h = file->header;
    const int width = std::min<int>(h.width, sheet->width), rows = std::min<int>(h.height, sheet->height);
    const size_t stride = file->row_bytes();
    const bool thumb = !slot.thumbnail.empty() && file->thumb_height > 0 && file->thumb_width > 0;
    const int64_t rowStep = thumb ? thumbnailStep(rows, file->thumb_height) : 0;
    const int64_t colStep = thumb ? thumbnailStep(width, file->thumb_width) : 0;
    int j = 0;
    std::vector<uint32_t> row(size_t(h.width));
    bool put = true;
    const bool read = read_frame_bands(file, frame, [&](int first, int count, uint8_t* stored) {
        for (int y = first; y < std::min(first + count, rows); ++y) {
            decode_frame_row(h.storage, h.big_endian(), stored + size_t(y - first) * stride, row.data(), h.width);
            for (; thumb && j < file->thumb_height && std::min<int64_t>((0x8000 + j * rowStep) >> 16, rows - 1) == y;
                 ++j) {
                uint32_t* out = slot.thumbnail.data() + size_t(j) * size_t(file->thumb_width);
                for (int k = 0; k < file->thumb_width; ++k)
                    out[k] = row[size_t(std::min<int64_t>((0x8000 + k * colStep) >> 16, width - 1))];
            }
            if (factor != 1) dimPixels(row.data(), width, factor);
            put = tile_store::put_row(sheet->pixel_db.get(), y, 0, width, row.data()) && put;
        }
        return true;
    });
    return read && put;
}

void disposeSheets(multiframe_file* file) {
    for (Picture::layer*& sheet : file->sheets) {
        if (sheet != nullptr) dispose_picture_scrap(sheet);
        sheet = nullptr;
    }
}

void forgetFile(multiframe_file* file) {
    auto& open = frameState().open;
    open.erase(std::remove(open.begin(), open.end(), file), open.end());
}

// The new order of a stack's records: its own record, one of another stack,
// or a blank frame of the paper colour.
struct PlannedRecord {
    enum Kind { Own, Other, Blank } kind = Own;
    int index = 0;
};

// Writes a blank record of the paper colour to `out`, band by band.
bool writeBlank(multiframe_file* file, uint32_t paper, std::FILE* out) {
    const FrameStackHeader& h = file->header;
    const int band = file->band_rows();
    const size_t stride = file->row_bytes();
    std::vector<uint32_t> row(size_t(h.width), paper | 0xFF000000u);
    for (int y = 0; y < band; ++y)
        encode_frame_row(h.storage, h.big_endian(), row.data(), file->frame_buffer.data() + size_t(y) * stride, h.width);
    for (int first = 0; first < h.height; first += band) {
        const size_t bytes = size_t(std::min(band, h.height - first)) * stride;
        if (std::fwrite(file->frame_buffer.data(), 1, bytes, out) != bytes) return false;
    }
    return true;
}

// Writes the planned records into a new file beside the stack's and puts it
// in the stack's place once it is complete and flushed; the stack's stream
// then reads the new file. On any failure the old file stays as it was.
bool rewriteStack(multiframe_file* file, const std::vector<PlannedRecord>& plan, multiframe_file* other,
                  std::string& problem) {
    FrameStackHeader h = file->header;
    if (int64_t(file->length_for(int64_t(plan.size()))) > kFrameStackMostBytes) {
        problem = "a frame stack file is at most 2 GiB";
        return false;
    }
    h.frame_count = int32_t(plan.size());
    std::string temp = file->path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        problem = "no file could be made beside " + file->path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(file->stream), &st) == 0) (void)fchmod(fd, st.st_mode & 07777);
    std::FILE* out = fdopen(fd, "wb");
    if (out == nullptr) {
        ::close(fd);
        std::remove(temp.c_str());
        problem = "no file could be made beside " + file->path;
        return false;
    }
    const auto header = encode_frame_stack_header(h);
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    const uint32_t paper = file->canvas_shown ? file->canvas_shown->paper_color : 0x00FFFFFFu;
    // The records are copied band by band (the other stack's rows are as
    // long as this one's); a failed copy is a failed read unless the write failed.
    bool writeFailed = false;
    const FrameBand copy = [&](int, int rows, uint8_t* stored) {
        const size_t bytes = size_t(rows) * file->row_bytes();
        writeFailed = std::fwrite(stored, 1, bytes, out) != bytes;
        return !writeFailed;
    };
    for (size_t i = 0; ok && i < plan.size(); ++i) {
        const PlannedRecord& r = plan[i];
        switch (r.kind) {
        case PlannedRecord::Own: ok = read_frame_bands(file, r.index, copy); break;
        case PlannedRecord::Other: ok = other != nullptr && read_frame_bands(other, r.index, copy); break;
        case PlannedRecord::Blank: ok = writeBlank(file, paper, out); writeFailed = !ok; break;
        }
        if (!ok && !writeFailed) problem = "frame " + std::to_string(r.index + 1) + " could not be read";
    }
    if (ok && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) ok = false;
    if (std::fclose(out) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), file->path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        if (problem.empty()) problem = "the frames could not be written to " + file->path + ": the disk may be full";
        return false;
    }
    std::FILE* reopened = std::fopen(file->path.c_str(), "r+b");
    if (reopened == nullptr) {
        problem = file->path + " was written but could not be opened again";
        return false;
    }
    std::fclose(file->stream);
    file->stream = reopened;
    file->header.frame_count = h.frame_count;
    return true;
}

void resetAfterSwitch(multiframe_file* file) {
    if (file->canvas_shown != nullptr) FrameStackHost::get().frame_switched(file->canvas_shown);
}

// Room for `more` frames, and the frame in front saved before records move.
bool readyToGrow(multiframe_file* file, int64_t more, std::string& problem) {
    if (int64_t(file->header.frame_count) + more > 32767) {
        problem = "a frame stack holds at most 32767 frames";
        return false;
    }
    if (!save_current_frame(file)) {
        problem = "the current frame could not be saved";
        return false;
    }
    return true;
}

// The stack's records with `count` records of `kind` (blank, or the other
// stack's in order) put in at `at`.
std::vector<PlannedRecord> insertionPlan(multiframe_file* file, int at, int count, PlannedRecord::Kind kind) {
    std::vector<PlannedRecord> plan;
    for (int i = 0; i < at; ++i) plan.push_back({PlannedRecord::Own, i});
    for (int i = 0; i < count; ++i) plan.push_back({kind, i});
    for (int i = at; i < file->header.frame_count; ++i) plan.push_back({PlannedRecord::Own, i});
    return plan;
}

// After an edit the canvas shows `frame` (within the stack) and the history goes.
void showAfterEdit(multiframe_file* file, int frame) {
    establish_frame(file, std::min(frame, file->header.frame_count - 1), false);
    resetAfterSwitch(file);
}

} // namespace

void IFrameStackHost::frame_switched(Picture::canvas* c) {
    c->dispose_undo_redo();
    c->Invalidate();
    c->UpdateWindowTitle();
}

void IFrameStackHost::tell(const std::string& message) { ::error(message.c_str()); }

// The movie in front: the frame commands act on the document the person sees.
multiframe_file* frame_chan() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr ? c->frame_stack : nullptr;
}
const std::vector<multiframe_file*>& movies() { return frameState().open; }

bool doing_frame_stack() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && c->frame_stack != nullptr && frame_chan() != nullptr;
}

bool is_movie_onion_skinning_enabled() { return onionSkinSource().getValue(); }

void toggle_movie_onion_skinning() { onionSkinSource().setValue(!onionSkinSource().getValue(), nullptr); }

namespace {
// The sheets are dimmed as they are filled: fill those of every open movie
// again (a movie behind the one in front shows them when it comes to the
// front); the canvases keep what is painted on them.
void refreshOnionSkin() {
    for (multiframe_file* file : frameState().open) {
        if (file == nullptr || file->canvas_shown == nullptr) continue;
        fillEarlierSlots(file);
        file->canvas_shown->Invalidate();
    }
}
} // namespace

bool attach_frame_stack(multiframe_file* file, Picture::canvas* c, bool clear_new_frames) {
    file->canvas_shown = c;
    file->clear_new_frames = clear_new_frames;
    file->current_frame = 0;
    c->frame_stack = file;
    c->is_frame_stack = true;
    frameState().open.push_back(file);
    // Each sheet is made of the pro-rated white it shows before the first
    // frame, which costs a tile cell, not a tile (see fillEarlierSlots).
    for (int s = 0; s + 1 < file->slot_count; ++s) {
        file->sheets[size_t(s)] = Picture::make_picture_scrap(c->height, c->width, kProRatedWhite[file->slot_count], true);
        file->shown_slots[size_t(s)].shown = file->sheets[size_t(s)];
        std::fill(file->shown_slots[size_t(s)].thumbnail.begin(), file->shown_slots[size_t(s)].thumbnail.end(), 0xFFFFFFFFu);
    }
    file->shown_slots[size_t(file->current_slot)].shown = c;
    const bool read = file->header.frame_count == 0 || load_frame_from_file(file, 0, c);
    if (!read) tellUnread(file, 0);
    makeThumbnail(file, file->shown_slots[size_t(file->current_slot)], c);
    return read;
}

bool end_frame_access(Picture::canvas* c) {
    if (c == nullptr || c->frame_stack == nullptr) return true;
    multiframe_file* file = c->frame_stack;
    const bool saved = save_current_frame(file);
    disposeSheets(file);
    close_multiframe_file(file);
    const bool wasActive = frame_chan() == file;
    forgetFile(file);
    if (wasActive) FrameStackHost::get().menu_update();
    delete file;
    c->frame_stack = nullptr;
    c->is_frame_stack = false;
    return saved;
}

namespace {
// The earlier slots of the current frame: their frames, or pro-rated white
// before the first frame. A frame that could not be read is told; false then.
bool fillEarlierSlots(multiframe_file* file) {
    const bool onion = is_movie_onion_skinning_enabled();
    const int slots = file->slot_count;
    bool ok = true;
    for (int s = 0; s < file->current_slot; ++s) {
        FrameSlot& slot = file->shown_slots[size_t(s)];
        Picture::picture* sheet = slot.shown;
        if (sheet == nullptr) continue;
        const int n = file->current_frame - (file->current_slot - s);
        if (n < 0 || n >= file->header.frame_count) {
            // The sheet's own fill value (see attach_frame_stack).
            tile_store::clear_to_fill(sheet->pixel_db.get());
            std::fill(slot.thumbnail.begin(), slot.thumbnail.end(), 0xFFFFFFFFu);
            continue;
        }
        if (!loadSheet(file, n, sheet, slot, onion ? kProRataFactor[slots] : 1)) {
            tellUnread(file, n);
            ok = false;
        }
    }
    return ok;
}
} // namespace

bool establish_frame(multiframe_file* file, int frame, bool clear) {
    if (file == nullptr) return false;
    file->current_frame = frame;
    bool shown = true;
    if (Picture::canvas* c = file->canvas_shown) {
        if (frame != file->header.frame_count) {
            shown = load_frame_from_file(file, frame, c);
            if (!shown) tellUnread(file, frame);
        } else if (clear && file->clear_new_frames && !fillPicture(c, c->paper_color | 0xFF000000u)) {
            FrameStackHost::get().tell("The new frame " + std::to_string(frame + 1) +
                                       " could not be filled with the paper colour: the memory for pictures may be full.");
            shown = false;
        }
        makeThumbnail(file, file->shown_slots[size_t(file->current_slot)], c);
    }
    return fillEarlierSlots(file) && shown;
}

bool goto_frame(multiframe_file* file, int frame, bool clear) {
    if (file == nullptr || !save_current_frame(file)) return false;
    if (file->canvas_shown == nullptr) return true;
    const bool shown = establish_frame(file, frame, clear);
    resetAfterSwitch(file);
    return shown;
}

namespace {
// A movie clone source follows: its offset is taken against the frame left,
// and it moves with the frame reached by the rule of the move.
bool navigateTo(int target, bool clear, FollowRule rule) {
    multiframe_file* file = frame_chan();
    if (file == nullptr || target < 0) return false;
    take_clone_movie_offset(file);
    if (!save_current_frame(file)) return false;
    // Saving a new frame after the last counts it: the frame after it is then
    // the next new one.
    if (target > file->header.frame_count) return false;
    // A frame not wholly shown is current all the same (it was told): the
    // menus follow it and a movie playing stops on it.
    const bool shown = goto_frame(file, target, clear);
    if (shown) follow_clone_movie_or_tell(file, rule);
    FrameStackHost::get().menu_update();
    return shown;
}
} // namespace

bool frame_page_up(bool clear) {
    multiframe_file* file = frame_chan();
    // Frame numbers after 32767 cannot be made current.
    if (file == nullptr || file->current_frame > file->header.frame_count || file->current_frame >= 32767) return false;
    return navigateTo(file->current_frame + 1, clear, FollowRule::Forward);
}

bool frame_page_down() {
    multiframe_file* file = frame_chan();
    if (file == nullptr || file->current_frame == 0) return false;
    return navigateTo(file->current_frame - 1, false, FollowRule::Backward);
}

bool frame_goto_start() { return frame_chan() != nullptr && navigateTo(0, false, FollowRule::Backward); }

bool frame_goto_end() {
    multiframe_file* file = frame_chan();
    return file != nullptr && navigateTo(std::max(0, file->header.frame_count - 1), false, FollowRule::Forward);
}

bool frame_play_step() {
    multiframe_file* file = frame_chan();
    if (file == nullptr || file->header.frame_count < 2) return false;
    const int next = file->current_frame + 1 < file->header.frame_count ? file->current_frame + 1 : 0;
    return navigateTo(next, false, next == 0 ? FollowRule::Backward : FollowRule::Forward);
}

void revert_frame() {
    multiframe_file* file = frame_chan();
    if (file == nullptr || file->canvas_shown == nullptr) return;
    Picture::canvas* c = file->canvas_shown;
    if (file->current_frame >= 0 && file->current_frame < file->header.frame_count &&
        !load_frame_from_file(file, file->current_frame, c))
        tellUnread(file, file->current_frame);
    c->Invalidate();
}

void update_frames_for_tracing_paper() {
    multiframe_file* file = frame_chan();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (file == nullptr || c == nullptr || c->frame_stack == nullptr) return;
    movie_auto_drop = false;
    const bool saved = save_current_frame(file);
    movie_auto_drop = true;
    if (saved) establish_frame(file, file->current_frame, false);
}

int add_frames_first(int location, int target, int frame_count) {
    switch (location) {
    case 0: return target - 1;
    case 1: return target;
    case 2: return 0;
    default: return frame_count;
    }
}

bool add_blank_frames(int count, int first, std::string& problem) {
    multiframe_file* file = frame_chan();
    if (file == nullptr) return false;
    if (count < 1 || first < 0 || first > file->header.frame_count) {
        problem = "frames are added at 1 to " + std::to_string(file->header.frame_count + 1);
        return false;
    }
    if (!readyToGrow(file, count, problem) ||
        !rewriteStack(file, insertionPlan(file, first, count, PlannedRecord::Blank), nullptr, problem))
        return false;
    // The number of the current frame stays.
    showAfterEdit(file, file->current_frame);
    return true;
}

bool delete_frames(int first, int count, std::string& problem) {
    multiframe_file* file = frame_chan();
    if (file == nullptr) return false;
    const int total = file->header.frame_count;
    const int last = first + count - 1, remaining = total - count;
    if (first < 0 || count < 1 || last >= total || remaining < 1) {
        problem = remaining < 1 && first >= 0 && count >= 1 ? "a frame stack keeps at least one frame"
                                                           : "frames 1 to " + std::to_string(total) + " can be deleted";
        return false;
    }
    const int old = file->current_frame;
    if (!save_current_frame(file)) {
        problem = "the current frame could not be saved";
        return false;
    }
    std::vector<PlannedRecord> plan;
    for (int i = 0; i < file->header.frame_count; ++i)
        if (i < first || i > last) plan.push_back({PlannedRecord::Own, i});
    if (!rewriteStack(file, plan, nullptr, problem)) return false;
    take_clone_movie_offset(file);
    showAfterEdit(file, old < first ? old : old > last ? old - count : (first < remaining ? first : remaining - 1));
    // A movie clone source follows without a word when it has no such frame.
    (void)follow_clone_movie(file, FollowRule::Forward);
    return true;
}

bool insert_movie(const std::string& path, int position, std::string& problem) {
    multiframe_file* file = frame_chan();
    if (file == nullptr) return false;
    if (position < 0 || position > file->header.frame_count) {
        problem = "frames are inserted at 1 to " + std::to_string(file->header.frame_count + 1);
        return false;
    }
    struct stat a {}, b {};
    if (path == file->path || (stat(path.c_str(), &a) == 0 && stat(file->path.c_str(), &b) == 0 &&
                               a.st_dev == b.st_dev && a.st_ino == b.st_ino)) {
        problem = "a frame stack cannot be inserted into itself";
        return false;
    }
    std::unique_ptr<multiframe_file> other(open_multiframe_file(path, false, 1, 0, problem));
    if (!other) return false;
    if (other->header.height != file->header.height || other->header.width != file->header.width) {
        problem = "its frames are " + std::to_string(other->header.width) + " x " +
                  std::to_string(other->header.height) + " pixels, this stack's " +
                  std::to_string(file->header.width) + " x " + std::to_string(file->header.height);
        return false;
    }
    if (other->header.storage != file->header.storage || other->header.byte_order != file->header.byte_order) {
        problem = "its pixels are stored another way";
        return false;
    }
    if (!readyToGrow(file, other->header.frame_count, problem) ||
        !rewriteStack(file, insertionPlan(file, position, other->header.frame_count, PlannedRecord::Other),
                      other.get(), problem))
        return false;
    showAfterEdit(file, file->current_frame);
    return true;
}

} // namespace Zantiq::Orvella::FileIO
