// Image strips between documents and hosted image plug-ins.
#include "plugins/host/image_strips.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "platform/classic/memory.h"
#include "plugins/host/image_callbacks.h"
#include "plugins/host/pixel_copy.h"
#include "resources/string_lists.h"
#include "rip/tile_manager.h"
#include "utility/fileutils.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Plugins::Host {

// The output image's rows as the plug-in has them: each row is copied from
// the image when the run first touches it; written rows go back to the
// image only when the run succeeds. The rows lie in one block of
// width * height words, kept from run to run (its pages are not handed out
// again by the system for every run) and never cleared: a row is filled
// from the image, or written whole, before it is read.
class PendingOutput {
public:
    PendingOutput(int width, int height)
        : width(width), height(height), state(static_cast<size_t>(height), kUntouched) {
        const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
        Kept& kept = kept_block();
        if (kept.words >= words && kept.pixels != nullptr) {
            pixels = std::move(kept.pixels);
            capacity = kept.words;
            kept.words = 0;
        } else if (words > 0) {
            pixels.reset(new (std::nothrow) uint32_t[words]);
            capacity = pixels != nullptr ? words : 0;
        }
    }
    ~PendingOutput() {
        // The larger block is the one kept for the next run.
        Kept& kept = kept_block();
        if (pixels != nullptr && capacity >= kept.words) {
            kept.pixels = std::move(pixels);
            kept.words = capacity;
        }
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    bool usable() const { return capacity > 0 || size_t(width) * size_t(height) == 0; }
    uint32_t* row(int y) { return pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(width); }

    static constexpr uint8_t kUntouched = 0, kHeld = 1, kWritten = 2;
    const int width, height;
    std::vector<uint8_t> state; // per row: untouched, held, written

private:
    struct Kept {
        std::unique_ptr<uint32_t[]> pixels;
        size_t words = 0;
    };
    // Runs happen on the main thread, one at a time; a second run while one
    // holds the block makes a block of its own.
    static Kept& kept_block() {
        static Kept kept;
        return kept;
    }
    std::unique_ptr<uint32_t[]> pixels;
    size_t capacity = 0;
};

StripState::StripState() {
    for (sEntireImageInfo& buffer : hostBuffers) buffer.mode = -1;
}
StripState::~StripState() = default;

namespace {

constexpr int kStripSlots = 3;

void make_room(unsigned long long bytes) {
    RIP::ITileManager* tiles = RIP::ITileManager::instance();
    (void)tiles->memory_prep(tiles->GetDesiredFreeMem() + bytes);
}

void release_host_buffers(StripState& s) {
    for (int i = 0; i < kStripSlots; ++i) {
        if (s.hostBufferHandles[i] != nullptr) DisposeHandle(s.hostBufferHandles[i]);
        s.hostBufferHandles[i] = nullptr;
        set_empty_argb(s.hostBuffers[i]);
    }
}

Picture::picture* picture_of(const Picture::picture_database& db) { return db.valid() ? db.owner : nullptr; }

// Rectangle of a request, checked: non-empty, in 16-bit coordinates, and
// small enough that its ARGB buffer has a 32-bit size.
struct Request {
    int top, left, rows, columns;
};

bool fits_16(int32_t v) { return v >= SHRT_MIN && v <= SHRT_MAX; }

// Whether a request's plug-in layout lies inside `size` bytes (size < 0:
// the caller's own buffer, only the steps are checked).
bool layout_fits(const sEntireImageInfo& b, const Request& r, long long size) {
    if (b.bitsPerPixel < 1 || b.bitsPerPixel > 128 || b.planes < 1 || b.planes > 16) return false;
    if (b.rowBytes < 1 || b.colBytes < 0 || b.planeBytes < 0) return false;
    if (b.bitsPerPixel < 8 && b.planes != 1) return false;
    // Rows and columns the copy reaches: the request clipped to the buffer.
    const long long rows = std::min<long long>(r.rows, std::max(0, b.height));
    const long long cols = std::min<long long>(r.columns, std::max(0, b.width));
    if (rows == 0 || cols == 0) return true;
    // A row holds its own columns; rows do not overlap.
    const long long row_span = b.bitsPerPixel < 8 ? (cols * b.bitsPerPixel + 7) / 8 : (cols - 1) * b.colBytes + 1;
    if (row_span > b.rowBytes) return false;
    long long last = (rows - 1) * b.rowBytes + row_span - 1;
    if (b.bitsPerPixel >= 8) last += static_cast<long long>(plane_positions(b) - 1) * b.planeBytes;
    return size < 0 || last < size;
}

// Makes sure H has memory for the request (same width, height and mode).
int32_t ensure_host_buffer(StripState& s, int slot, const Request& r) {
    sEntireImageInfo& h = s.hostBuffers[slot];
    if (s.hostBufferHandles[slot] != nullptr && (h.width != r.columns || h.height != r.rows || h.mode != s.builtMode)) {
        DisposeHandle(s.hostBufferHandles[slot]);
        s.hostBufferHandles[slot] = nullptr;
        set_empty_argb(h);
    }
    if (s.hostBufferHandles[slot] != nullptr) return kOrvImageNoError;
    const long long bytes = static_cast<long long>(r.columns) * 4 * r.rows;
    make_room(static_cast<unsigned long long>(bytes));
    Handle memory = NewHandleClear(static_cast<Size>(bytes));
    if (memory == nullptr) return kOrvImageOutOfMemory;
    s.hostBufferHandles[slot] = memory;
    set_empty_argb(h);
    h.baseAddr = reinterpret_cast<uint8_t*>(*memory);
    h.rowBytes = r.columns * 4;
    h.width = r.columns;
    h.height = r.rows;
    h.bounds[0] = h.bounds[1] = h.bounds[2] = h.bounds[3] = 0;
    return kOrvImageNoError;
}

bool holds_exactly(const sEntireImageInfo& h, const Request& r) {
    return h.baseAddr != nullptr && h.width == r.columns && h.height == r.rows && h.bounds[0] == r.top &&
           h.bounds[1] == r.left && h.bounds[2] == r.top + r.rows && h.bounds[3] == r.left + r.columns;
}

void set_bounds(sEntireImageInfo& h, const Request& r) {
    h.bounds[0] = r.top, h.bounds[1] = r.left, h.bounds[2] = r.top + r.rows, h.bounds[3] = r.left + r.columns;
}

// Runs of pixel words (mask byte on top) to host bytes alpha, red, green,
// blue and back: the bytes of a word reversed, the mask byte inverted. A
// host pixel is taken whole as the word its four bytes make in memory, so
// that the loops go many pixels at a time.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// A word's host pixel as the word its bytes make, and back.
uint32_t host_of_word(uint32_t w) { return kLittleEndian ? __builtin_bswap32(w) ^ 0x000000FFu : w ^ 0xFF000000u; }
uint32_t word_of_host(uint32_t host) {
    return kLittleEndian ? __builtin_bswap32(host) ^ 0xFF000000u : host ^ 0xFF000000u;
}

// Two pixels at once: the 64-bit swap reverses the bytes of each word and
// trades the two words, which the rotation trades back.
uint64_t swap_words(uint64_t two) {
    const uint64_t swapped = __builtin_bswap64(two);
    return swapped >> 32 | swapped << 32;
}

void words_to_argb(const uint32_t* words, int count, uint8_t* out) {
    int i = 0;
    if (kLittleEndian)
        for (; i + 2 <= count; i += 2) {
            uint64_t two;
            std::memcpy(&two, words + i, 8);
            two = swap_words(two) ^ 0x000000FF000000FFu;
            std::memcpy(out + static_cast<long>(i) * 4, &two, 8);
        }
    for (; i < count; ++i) {
        const uint32_t host = host_of_word(words[i]);
        std::memcpy(out + static_cast<long>(i) * 4, &host, 4);
    }
}

void argb_to_words(const uint8_t* in, int count, uint32_t* words) {
    int i = 0;
    if (kLittleEndian)
        for (; i + 2 <= count; i += 2) {
            uint64_t two;
            std::memcpy(&two, in + static_cast<long>(i) * 4, 8);
            two = swap_words(two) ^ 0xFF000000FF000000u;
            std::memcpy(words + i, &two, 8);
        }
    for (; i < count; ++i) {
        uint32_t host;
        std::memcpy(&host, in + static_cast<long>(i) * 4, 4);
        words[i] = word_of_host(host);
    }
}

bool output_held(const ImageInfo& info, int slot) {
    return slot == kOrvImageSlotOutput && !info.buildsNewImage && info.stripState->pending != nullptr;
}

// The pending copy of an output row (database coordinates), made on first
// touch; a row about to be written whole is not read first.
uint32_t* pending_row(StripState& s, int row, bool whole = false) {
    PendingOutput& p = *s.pending;
    if (row < 0 || row >= p.height) return nullptr;
    uint8_t& state = p.state[static_cast<size_t>(row)];
    uint32_t* words = p.row(row);
    if (state == PendingOutput::kUntouched) {
        if (!whole && s.slotImages[kOrvImageSlotOutput]->pb_get_extended(static_cast<short>(row), 0,
                                                                          static_cast<short>(p.width),
                                                                          words) != RIP::PixelStatus::done)
            return nullptr;
        state = PendingOutput::kHeld;
    }
    return words;
}

// `count` words of database row `row` from column `column` of a slot: the
// pending copy's own words for the held output, else read into `scratch`;
// null when they cannot be had.
const uint32_t* fetch(const ImageInfo& info, int slot, int row, int column, int count, uint32_t* scratch) {
    StripState& s = *info.stripState;
    if (output_held(info, slot)) {
        if (column < 0 || column + count > s.pending->width) return nullptr;
        const uint32_t* words = pending_row(s, row);
        return words != nullptr ? words + column : nullptr;
    }
    return s.slotImages[slot]->pb_get_extended(static_cast<short>(row), static_cast<short>(column),
                                               static_cast<short>(count), scratch) == RIP::PixelStatus::done
               ? scratch
               : nullptr;
}

// Where `count` words for database row `row` from column `column` of a slot
// are to be made: inside the pending copy for the held output (the row then
// counts as written), else `scratch`, which put() then stores.
uint32_t* store_target(const ImageInfo& info, int slot, int row, int column, int count, uint32_t* scratch) {
    StripState& s = *info.stripState;
    if (!output_held(info, slot)) return scratch;
    if (column < 0 || column + count > s.pending->width) return nullptr;
    uint32_t* words = pending_row(s, row, column == 0 && count == s.pending->width);
    if (words == nullptr) return nullptr;
    s.pending->state[static_cast<size_t>(row)] = PendingOutput::kWritten;
    return words + column;
}

bool put(const ImageInfo& info, int slot, int row, int column, int count, const uint32_t* made,
         const uint32_t* scratch) {
    if (made != scratch) return true;
    return info.stripState->slotImages[slot]->pb_put(static_cast<short>(row), static_cast<short>(column),
                                                     static_cast<short>(count), made) == RIP::PixelStatus::done;
}

bool slot_usable(const ImageInfo& info, int slot) {
    const StripState& s = *info.stripState;
    if (!s.slotImages[slot].valid()) return false;
    if (slot != kOrvImageSlotMask && (s.builtMode != kOrvImageModeRGB || s.hostBuffers[slot].colBytes != 4))
        return false;
    return true;
}

// The words of a strip read from an image, kept from strip to strip and run
// to run (runs happen on the main thread, one at a time; each get_strip
// fills and uses them before it returns). They cover only the part of a
// request inside the image, so they never outgrow the pending output's block.
std::vector<uint32_t>& strip_words() {
    static std::vector<uint32_t> words;
    return words;
}

// Fills H from the slot's image for the request.
int32_t get_strip(const ImageInfo& info, int slot, const Request& r) {
    StripState& s = *info.stripState;
    if (!slot_usable(info, slot)) return kOrvImageNoImage;
    ++s.imageFetches;
    sEntireImageInfo& h = s.hostBuffers[slot];
    const Picture::picture* owner = picture_of(s.slotImages[slot]);
    // The readable area, in database coordinates: the picture's planes.
    const int db_rows = owner != nullptr ? owner->height : INT_MAX;
    const int db_cols = owner != nullptr ? owner->width : INT_MAX;
    const int dummy = h.dummyPlaneValue == -1 ? 0 : h.dummyPlaneValue;
    const auto fill = static_cast<uint8_t>(~dummy & 0xFF);
    std::vector<uint32_t> words(static_cast<size_t>(r.columns));
    // Read from the image's tiles (not held output, not composited), the
    // request's rows inside the image come in one rectangle read, which has
    // each tile once rather than once for every row.
    const int ahead_first = std::max({r.left, 0, -s.slotOffsetH[slot]});
    const int ahead_last = std::min({r.left + r.columns, info.entireImage.width,
                                     db_cols == INT_MAX ? INT_MAX : db_cols - s.slotOffsetH[slot]});
    const int ahead_top = std::max(r.top, -s.slotOffsetV[slot]);
    const int ahead_bottom = std::min<long long>(static_cast<long long>(r.top) + r.rows,
                                                 static_cast<long long>(db_rows) - s.slotOffsetV[slot]);
    bool ahead = !s.compositeFirst && !output_held(info, slot) && ahead_last > ahead_first &&
                 ahead_bottom > ahead_top && owner != nullptr;
    std::vector<uint32_t>& read_ahead = strip_words();
    if (ahead) {
        const int count = ahead_last - ahead_first;
        // Without the memory for it, the rows are read one at a time.
        try {
            read_ahead.resize(static_cast<size_t>(count) * static_cast<size_t>(ahead_bottom - ahead_top));
        } catch (const std::bad_alloc&) {
            ahead = false;
        }
    }
    if (ahead) {
        const Rect area{static_cast<int16_t>(ahead_top + s.slotOffsetV[slot]),
                        static_cast<int16_t>(ahead_first + s.slotOffsetH[slot]),
                        static_cast<int16_t>(ahead_bottom + s.slotOffsetV[slot]),
                        static_cast<int16_t>(ahead_last + s.slotOffsetH[slot])};
        if (s.slotImages[slot]->pb_get_rect(area, read_ahead.data()) != RIP::PixelStatus::done) return kOrvImageNoImage;
    }
    for (int y = 0; y < r.rows; ++y) {
        uint8_t* row = h.baseAddr + static_cast<long>(y) * h.rowBytes;
        bool filled = false;
        auto fill_row = [&] {
            std::memset(row, fill, static_cast<size_t>(r.columns) * 4);
            for (int x = 0; x < r.columns; ++x) row[x * 4] = static_cast<uint8_t>(~fill);
            filled = true;
        };
        const int image_row = r.top + y;
        const int db_row = image_row + s.slotOffsetV[slot];
        if (db_row >= 0 && db_row < db_rows) {
            int first, last; // plug-in columns fetched, last excluded
            if (s.compositeFirst) {
                first = std::max(r.left, 0);
                last = r.left + r.columns;
            } else {
                first = std::max({r.left, 0, -s.slotOffsetH[slot]});
                last = std::min({r.left + r.columns, info.entireImage.width,
                                 db_cols == INT_MAX ? INT_MAX : db_cols - s.slotOffsetH[slot]});
            }
            if (last > first) {
                const int count = last - first;
                if (first > r.left || last < r.left + r.columns) fill_row();
                const uint32_t* fetched;
                if (s.compositeFirst)
                    fetched =
                        s.picture != nullptr && Registered<Picture::ILayersModel>::get().pb_get_composited(
                                                    s.picture, db_row, first + s.slotOffsetH[slot],
                                                    count, words.data())
                            ? words.data()
                            : nullptr;
                else if (ahead)
                    fetched = read_ahead.data() + static_cast<size_t>(image_row - ahead_top) * static_cast<size_t>(count);
                else
                    fetched = fetch(info, slot, db_row, first + s.slotOffsetH[slot], count, words.data());
                if (fetched == nullptr) return kOrvImageNoImage;
                words_to_argb(fetched, count, row + static_cast<long>(first - r.left) * 4);
                continue;
            }
        }
        if (!filled) fill_row();
    }
    if (slot == kOrvImageSlotMask)
        for (int y = 0; y < r.rows; ++y) {
            uint8_t* row = h.baseAddr + static_cast<long>(y) * h.rowBytes;
            for (int x = 0; x < r.columns; ++x) std::memset(row + x * 4, row[x * 4], 4);
        }
    return kOrvImageNoError;
}

// Writes H back into the slot's image.
int32_t put_strip(const ImageInfo& info, int slot, const Request& r) {
    StripState& s = *info.stripState;
    if (!slot_usable(info, slot)) return kOrvImageNoImage;
    const sEntireImageInfo& h = s.hostBuffers[slot];
    // Pixels of the image that the slot's picture has no pixels for (a layer
    // placed away from the canvas's corner) are passed over.
    const Picture::picture* owner = picture_of(s.slotImages[slot]);
    const int db_rows = owner != nullptr ? owner->height : INT_MAX;
    const int db_cols = owner != nullptr ? owner->width : INT_MAX;
    const int first = std::max({r.left, 0, -s.slotOffsetH[slot]});
    const int last = std::min({r.left + r.columns, info.entireImage.width,
                               db_cols == INT_MAX ? INT_MAX : db_cols - s.slotOffsetH[slot]});
    if (last <= first) return kOrvImageNoError;
    std::vector<uint32_t> words(static_cast<size_t>(last - first));
    for (int y = 0; y < r.rows; ++y) {
        const int image_row = r.top + y;
        if (image_row < 0 || image_row >= info.entireImage.height) continue;
        const uint8_t* row = h.baseAddr + static_cast<long>(y) * h.rowBytes;
        const int db_row = image_row + s.slotOffsetV[slot], column = first + s.slotOffsetH[slot];
        if (db_row < 0 || db_row >= db_rows) continue;
        uint32_t* made = store_target(info, slot, db_row, column, last - first, words.data());
        if (made == nullptr) return kOrvImageNoImage;
        argb_to_words(row + (first - r.left) * 4, last - first, made);
        if (!put(info, slot, db_row, column, last - first, made, words.data())) return kOrvImageNoImage;
    }
    return kOrvImageNoError;
}

// Whether the output's H can be taken from the input's: a filter in place
// reads the output rectangle the input was just read for, and while none of
// its rows is held the output's pixels are the input's.
bool output_is_input(const ImageInfo& info, int slot, const Request& r) {
    const StripState& s = *info.stripState;
    constexpr int in = kOrvImageSlotInput;
    if (!output_held(info, slot) || s.compositeFirst || s.slotImages[in].get() != s.slotImages[slot].get() ||
        s.slotOffsetH[in] != s.slotOffsetH[slot] || s.slotOffsetV[in] != s.slotOffsetV[slot] ||
        s.hostBufferHandles[in] == nullptr || !holds_exactly(s.hostBuffers[in], r) ||
        s.hostBuffers[in].mode != s.hostBuffers[slot].mode || !slot_usable(info, in))
        return false;
    const PendingOutput& p = *s.pending;
    for (int y = 0; y < r.rows; ++y) {
        const int row = r.top + y + s.slotOffsetV[slot];
        if (row >= 0 && row < p.height && p.state[static_cast<size_t>(row)] != PendingOutput::kUntouched)
            return false;
    }
    return true;
}

// The output slot's H takes the input's memory and pixels in place of a copy
// (both have the request's size); the input's H gets the output's memory and
// holds no rectangle, so that its next request reads its pixels again.
void take_input_buffer(StripState& s, int slot) {
    constexpr int in = kOrvImageSlotInput;
    sEntireImageInfo& input = s.hostBuffers[in];
    sEntireImageInfo& output = s.hostBuffers[slot];
    std::swap(s.hostBufferHandles[in], s.hostBufferHandles[slot]);
    std::swap(input.baseAddr, output.baseAddr);
    std::fill(input.bounds, input.bounds + 4, 0);
}

// H holding the request's pixels: kept when it already holds exactly them.
int32_t fill_host_buffer(const ImageInfo& info, int slot, const Request& r) {
    StripState& s = *info.stripState;
    sEntireImageInfo& h = s.hostBuffers[slot];
    if (holds_exactly(h, r) && s.slotImages[slot].valid()) return kOrvImageNoError;
    int32_t result = ensure_host_buffer(s, slot, r);
    if (result == kOrvImageNoError && output_is_input(info, slot, r))
        take_input_buffer(s, slot);
    else if (result == kOrvImageNoError)
        result = get_strip(info, slot, r);
    if (result == kOrvImageNoError) set_bounds(h, r);
    return result;
}

// Whether a plane list names each of the four planes of a host pixel.
bool covers_host_planes(const sPlanesList& list) {
    bool named[4] = {};
    for (int i = 0; i < list.count; ++i)
        if (list.plane[i] >= 0 && list.plane[i] < 4) named[list.plane[i]] = true;
    return named[0] && named[1] && named[2] && named[3];
}

// The plug-in's buffer of a read: the caller's, or the slot's kept handle.
int32_t plugin_buffer_for_read(StripState& s, sEntireImageInfo& b, int slot) {
    if (!s.hostOwnsPluginBuffer) return b.baseAddr == nullptr ? kOrvImageFailed : kOrvImageNoError;
    if (b.height < 1) return kOrvImageFailed;
    const long long bytes = static_cast<long long>(b.rowBytes) * b.height;
    if (bytes > INT32_MAX) return kOrvImageFailed;
    if (s.pluginBufferHandles[slot] == nullptr || s.pluginBufferRowBytes[slot] < b.rowBytes ||
        s.pluginBufferRows[slot] < b.height) {
        if (s.pluginBufferHandles[slot] != nullptr) DisposeHandle(s.pluginBufferHandles[slot]);
        s.pluginBufferHandles[slot] = nullptr;
        s.pluginBufferRowBytes[slot] = s.pluginBufferRows[slot] = 0;
        make_room(static_cast<unsigned long long>(bytes));
        Handle memory = NewHandleClear(static_cast<Size>(bytes));
        if (memory == nullptr) return kOrvImageOutOfMemory;
        s.pluginBufferHandles[slot] = memory;
        s.pluginBufferRowBytes[slot] = b.rowBytes;
        s.pluginBufferRows[slot] = b.height;
    }
    b.baseAddr = reinterpret_cast<uint8_t*>(*s.pluginBufferHandles[slot]);
    return kOrvImageNoError;
}

// Bytes of the plug-in buffer behind b.baseAddr, -1 when the caller supplied
// it, 0 when it is not a buffer the host made for this slot.
long long plugin_buffer_size(const StripState& s, const sEntireImageInfo& b, int slot) {
    if (!s.hostOwnsPluginBuffer) return -1;
    const Handle h = s.pluginBufferHandles[slot];
    if (h == nullptr || reinterpret_cast<uint8_t*>(*h) != b.baseAddr) return 0;
    return GetHandleSize(h);
}

void install(ImageInfo* info, StripState* state) {
    info->stripState = state;
    Initialize_ImageStripsHandles(info);
    for (sEntireImageInfo& buffer : state->hostBuffers) set_empty_argb(buffer);
    info->lastCallBeforePlugin = PSPI__LastCallBefore_Plugin;
    info->lastCallBeforeStripLoop = PSPI__LastCallBeforeStripLoop;
    info->readOrWriteStrip = PSPI__ReadOrWriteStrip;
    info->firstCallAfterStripLoop = PSPI__FirstCallAfterStripLoop;
    info->destroyStrips = PSPI__Destructor;
}

int32_t do_nothing(ImageInfo*) { return 0; }
int32_t do_nothing_status(ImageInfo*, int32_t) { return 0; }
int32_t do_nothing_hand_over(ImageInfo*, Picture::canvas*&) { return 0; }

void dispose_owned_picture(StripState& s) {
    if (s.ownsPicture && s.picture != nullptr) dispose_picture(s.picture);
    s.picture = nullptr;
    s.ownsPicture = false;
}

} // namespace

void set_empty_argb(sEntireImageInfo& info) {
    info.baseAddr = nullptr;
    info.mode = kOrvImageModeRGB;
    info.width = info.height = info.hRes = info.vRes = 0;
    info.redTable = info.greenTable = info.blueTable = nullptr;
    info.bitsPerPixel = 32;
    info.planes = 4;
    info.depth = 8;
    info.colBytes = 4;
    info.rowBytes = 0;
    info.planeBytes = 1;
    Set_colorCodes_To_ARGB(info.colorCodes);
    std::fill(info.bounds, info.bounds + 4, 0);
}

void clear_ImageInfo(ImageInfo* info) {
    info->lastCallBeforeStripLoop = do_nothing;
    info->readOrWriteStrip = do_nothing;
    info->destroyStrips = do_nothing;
    info->firstCallAfterStripLoop = do_nothing_status;
    info->handOverImage = do_nothing_hand_over;
}

void Initialize_ImageStripsHandles(ImageInfo* info) {
    StripState& s = *info->stripState;
    for (int i = 0; i < kStripSlots; ++i) {
        s.pluginBufferHandles[i] = nullptr;
        s.pluginBufferRowBytes[i] = s.pluginBufferRows[i] = 0;
    }
}

int32_t FilterStrips_FromImage__ConstructoR(ImageInfo* info, StripState* state) {
    install(info, state);
    info->filterInPlace = true;
    info->buildsNewImage = false;
    state->hostOwnsPluginBuffer = true;
    state->compositeFirst = false;
    info->hasSelection = false;
    info->handOverImage = PSPI__HandOverImage;
    return 0;
}

int32_t ExtractStrips_FromImage__ConstructoR(ImageInfo* info, StripState* state) {
    install(info, state);
    info->isReading = true;
    info->filterInPlace = false;
    info->buildsNewImage = false;
    info->entireImage.slot = info->stripBuffer.slot = 0;
    state->hostOwnsPluginBuffer = true;
    state->compositeFirst = true;
    info->stripBuffer.baseAddr = nullptr;
    return 0;
}

int32_t ExtractStripsToExternalBuffer_FromImage__ConstructoR(ImageInfo* info, StripState* state) {
    install(info, state);
    info->isReading = true;
    info->filterInPlace = false;
    info->buildsNewImage = false;
    info->entireImage.slot = info->stripBuffer.slot = 0;
    state->hostOwnsPluginBuffer = false;
    state->compositeFirst = true;
    return 0;
}

int32_t Build_Image_FromStrips__Constructor(ImageInfo* info, StripState* state) {
    install(info, state);
    info->isReading = false;
    info->filterInPlace = false;
    info->buildsNewImage = true;
    info->entireImage.slot = info->stripBuffer.slot = kOrvImageSlotOutput;
    state->hostOwnsPluginBuffer = false;
    state->compositeFirst = false;
    info->isLastImage = 1;
    info->imageIndex = -1;
    info->saveCurrentImageAndStartNewImage = Build_Image_FromStrips__SaveCurrentImageAndStartNewImage;
    info->handOverImage = PSPI__HandOverImage;
    return 0;
}

int32_t PSPI__LastCallBefore_Plugin(ImageInfo* info) {
    if (info->buildsNewImage) return 0;
    StripState& s = *info->stripState;
    s.slotImages[0] = s.inputImage;
    s.slotImages[1] = s.outputImage;
    s.slotImages[2] = s.inputImage;
    if (info->filterInPlace) {
        const Picture::picture* out = picture_of(s.outputImage);
        for (int i = 0; i < kStripSlots; ++i) {
            s.slotOffsetH[i] = out != nullptr ? -out->h : 0;
            s.slotOffsetV[i] = out != nullptr ? -out->v : 0;
        }
    } else {
        const int slot = std::clamp(info->entireImage.slot, 0, kStripSlots - 1);
        const Picture::picture* own = picture_of(s.slotImages[slot]);
        s.slotOffsetH[slot] = own != nullptr ? -own->h : 0;
        s.slotOffsetV[slot] = own != nullptr ? -own->v : 0;
    }
    if (const Picture::picture* in = picture_of(s.inputImage)) {
        const Rect& b = in->bounds;
        const bool empty = b.right <= b.left || b.bottom <= b.top;
        info->entireImage.width = empty ? in->width : b.right - b.left;
        info->entireImage.height = empty ? in->height : b.bottom - b.top;
    }
    info->entireImage.depth = 8;
    info->entireImage.bitsPerPixel = 32;
    info->entireImage.mode = kOrvImageModeRGB;
    if (s.picture != nullptr) {
        info->entireImage.hRes = info->entireImage.vRes = static_cast<int32_t>(s.picture->resolution * 65536.0f);
    }
    // The output image's rows are held until the run succeeds.
    s.pending.reset();
    if (const Picture::picture* out = picture_of(s.slotImages[kOrvImageSlotOutput])) {
        s.pending = std::make_unique<PendingOutput>(std::max<int>(out->width, 0), std::max<int>(out->height, 0));
        if (!s.pending->usable()) {
            s.pending.reset();
            return kOrvImageOutOfMemory;
        }
    }
    return 0;
}

int32_t PSPI__LastCallBeforeStripLoop(ImageInfo* info) {
    StripState& s = *info->stripState;
    if (s.compositeFirst) Registered<Picture::ILayersModel>::get().composite_start();
    if (!info->buildsNewImage) return 0;
    const int height = info->entireImage.height, width = info->entireImage.width;
    if (height < 1 || width < 1 || height > Picture::kMaxDocumentSide || width > Picture::kMaxDocumentSide) return kOrvImageFailed;
    TKvoStringUTF8 name;
    (void)GetIndexString(name, 1, 6);
    Picture::canvas* made = Picture::make_picture(static_cast<short>(height), static_cast<short>(width),
                                Utility::GetUserFolderFile(name), 0x00FFFFFFu, false, false);
    if (made == nullptr) return kOrvImageOutOfMemory;
    s.picture = made;
    s.ownsPicture = true;
    const int slot = std::clamp(info->entireImage.slot, 0, kStripSlots - 1);
    s.slotImages[slot] = made->pixel_db;
    s.slotOffsetH[slot] = -made->h;
    s.slotOffsetV[slot] = -made->v;
    info->stripBuffer.planes = 4;
    switch (info->stripBuffer.mode) {
    case kOrvImageModeRGB:
        s.builtMode = kOrvImageModeRGB;
        return 0;
    case kOrvImageModeBitmap:
    case kOrvImageModeGrayscale:
        s.builtMode = kOrvImageModeGrayscale;
        return kOrvImageModeNotBuilt;
    case kOrvImageModeCMYK:
        s.builtMode = kOrvImageModeCMYK;
        return kOrvImageModeNotBuilt;
    default:
        return kOrvImageModeNotBuilt;
    }
}

int32_t PSPI__ReadOrWriteStrip(ImageInfo* info) {
    StripState& s = *info->stripState;
    sEntireImageInfo& b = info->stripBuffer;
    const int32_t* bounds = b.bounds;
    if (!fits_16(bounds[0]) || !fits_16(bounds[1]) || !fits_16(bounds[2]) || !fits_16(bounds[3]))
        return kOrvImageFailed;
    const Request r{bounds[0], bounds[1], bounds[2] - bounds[0], bounds[3] - bounds[1]};
    if (r.rows <= 0 || r.columns <= 0) return kOrvImageNoError;
    if (static_cast<long long>(r.rows) * r.columns * 4 > INT32_MAX) return kOrvImageFailed;
    if (b.slot < 0 || b.slot >= kStripSlots) return kOrvImageFailed;
    if (info->planesList.count < 0 || info->planesList.count > 16) return kOrvImageFailed;
    const int slot = b.slot;
    sEntireImageInfo& h = s.hostBuffers[slot];
    const sSectionInfo section{0, 0, r.rows, r.columns};
    int32_t result;
    if (info->isReading) {
        if ((result = fill_host_buffer(*info, slot, r)) != 0) return result;
        if (!layout_fits(b, r, LLONG_MAX)) return kOrvImageFailed;
        if ((result = plugin_buffer_for_read(s, b, slot)) != 0) return result;
        if (!layout_fits(b, r, plugin_buffer_size(s, b, slot))) return kOrvImageFailed;
        return CopyPixelsRect(&h, &section, &b, &section, &info->planesList);
    }
    if (b.baseAddr == nullptr) return kOrvImageFailed;
    if (!slot_usable(*info, slot)) return kOrvImageNoImage;
    const long long size = plugin_buffer_size(s, b, slot);
    if (size == 0 || !layout_fits(b, r, size)) return kOrvImageFailed;
    // Planes of the host's ARGB pixel that the list leaves out keep their values.
    if (!covers_host_planes(info->planesList)) {
        if ((result = fill_host_buffer(*info, slot, r)) != 0) return result;
    } else if ((result = ensure_host_buffer(s, slot, r)) != 0) {
        return result;
    }
    if ((result = CopyPixelsRect(&b, &section, &h, &section, &info->planesList)) != 0) return result;
    return put_strip(*info, slot, r);
}

int32_t PSPI__FirstCallAfterStripLoop(ImageInfo* info, int32_t status) {
    StripState& s = *info->stripState;
    release_host_buffers(s);
    if (s.pending != nullptr) {
        // Each run of written rows goes back as one rectangle: its tiles are
        // each had once, not once for every row.
        PendingOutput& p = *s.pending;
        for (int row = 0; status == 0 && row < p.height;) {
            if (p.state[static_cast<size_t>(row)] != PendingOutput::kWritten) {
                ++row;
                continue;
            }
            int end = row + 1;
            while (end < p.height && p.state[static_cast<size_t>(end)] == PendingOutput::kWritten) ++end;
            const Rect run{static_cast<int16_t>(row), 0, static_cast<int16_t>(end), static_cast<int16_t>(p.width)};
            if (s.slotImages[kOrvImageSlotOutput]->pb_put_rect(run, p.row(row)) != RIP::PixelStatus::done)
                status = kOrvImageNoImage;
            row = end;
        }
        s.pending.reset();
    }
    if (status != 0 && (info->buildsNewImage || info->filterInPlace)) dispose_owned_picture(s);
    if (s.hostOwnsPluginBuffer) info->stripBuffer.baseAddr = nullptr;
    return status;
}

int32_t Build_Image_FromStrips__SaveCurrentImageAndStartNewImage(ImageInfo*) { return kOrvImageFailed; }

int32_t PSPI__HandOverImage(ImageInfo* info, Picture::canvas*& out) {
    StripState& s = *info->stripState;
    if (info->buildsNewImage && s.picture != nullptr && s.ownsPicture) {
        if (!Document::make_edit_window(s.picture, nullptr, true)) {
            dispose_owned_picture(s);
            return kOrvImageNoImage;
        }
        s.picture->paper_color = 0x00FFFFFFu;
        s.picture->changes = true;
        s.ownsPicture = false;
    }
    out = s.picture;
    s.picture = nullptr;
    return 0;
}

int32_t PSPI__Destructor(ImageInfo* info) {
    StripState& s = *info->stripState;
    release_host_buffers(s);
    s.pending.reset();
    if (info->buildsNewImage || info->filterInPlace) dispose_owned_picture(s);
    if (s.hostOwnsPluginBuffer) info->stripBuffer.baseAddr = nullptr;
    for (int i = 0; i < kStripSlots; ++i) {
        if (s.pluginBufferHandles[i] != nullptr) DisposeHandle(s.pluginBufferHandles[i]);
        s.pluginBufferHandles[i] = nullptr;
        s.pluginBufferRowBytes[i] = s.pluginBufferRows[i] = 0;
    }
    s.slotImages[0].release();
    s.slotImages[1].release();
    return 0;
}

void Set_colorCodes_To_ARGB(int16_t* codes) {
    const int16_t v[4] = {3, 0, 1, 2};
    std::copy(v, v + 4, codes);
}
void Set_colorCodes_To_BGRA(int16_t* codes) {
    const int16_t v[4] = {2, 1, 0, 3};
    std::copy(v, v + 4, codes);
}
void Set_colorCodes_To_RGBA(int16_t* codes) {
    const int16_t v[4] = {0, 1, 2, 3};
    std::copy(v, v + 4, codes);
}
void Set_colorCodes_To_Unity(int16_t* codes) {
    for (int16_t i = 0; i < 16; ++i) codes[i] = i;
}
void Set_colorCodes_To_piPBvalues(const int16_t* source, int16_t* destination) { std::copy(source, source + 16, destination); }

uint32_t GetHostSig() { return '8' << 24 | 'B' << 16 | 'I' << 8 | 'M'; }
bool is_user_cancel_keys(bool escape, bool command, bool period) { return escape || (command && period); }
bool EmptyRect_piPB(const int32_t* rect) { return rect[1] >= rect[3] || rect[0] >= rect[2]; }
void DisposeHandle_piPB(char*** handle) {
    if (handle == nullptr || *handle == nullptr) return;
    DisposeHandle(*handle);
    *handle = nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Host
