// The frame stack file: its header, the four pixel storages and the reads
// and writes of single frames between the file and a picture, a band of
// rows at a time.
#include "fileio/frame_stack_file.h"
#include "fileio/frame_stack_access.h"

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "utility/queues.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

// A stream still open is closed here. close_multiframe_file sets the pointer to null after
// closing, so a file let go that way is not closed twice.
multiframe_file::~multiframe_file() {
    if (stream != nullptr) std::fclose(stream);
}

std::string multiframe_file::getFileName() const {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As many whole rows as fit in kFrameBandBytes, but at least one, however wide the row, and at
// most the frame's height. The early return keeps an empty header from dividing by zero. eachBand
// relies on the same answer that sized frame_buffer in open_multiframe_file.
int multiframe_file::band_rows() const {
    const std::size_t row = row_bytes();
    if (row == 0 || header.height < 1) return 1;
    return int(std::clamp<std::size_t>(Zantiq::Orvella::FileIO::kFrameBandBytes / row, 1, std::size_t(header.height)));
}


namespace Zantiq::Orvella::FileIO {

// Read by store_frame_to_file: when true, a canvas with layers is stored as its composite; when
// false, only the canvas's own pixels go into the frame.
bool movie_auto_drop = true;

namespace {

uint16_t frameSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
uint32_t frameSwap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
// Put together byte by byte, so p needs no alignment and the host's own byte order does not
// matter.
uint16_t frameGet16(const uint8_t* p, bool big) {
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
// Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more would
// be shifted into the sign bit.
uint32_t frameGet32(const uint8_t* p, bool big) {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
// The copy through memcpy allows an odd address in the row buffer. For a big-endian file the value
// is swapped first: 0x1234 becomes 0x3412, which this host lays down as the bytes 12 34.
void framePut16(uint8_t* p, uint16_t v, bool big) {
    if (big) v = frameSwap16(v);
    std::memcpy(p, &v, 2); // the host is little-endian
}
void framePut32(uint8_t* p, uint32_t v, bool big) {
    if (big) v = frameSwap32(v);
    std::memcpy(p, &v, 4);
}

// The colour-cube tables of storage 3: 36, 6 and 1 times (5 - level).
struct CubeTables {
    // One entry for each channel value; the three looked-up numbers are added to give a cube index
    // from 0 (white) to 215 (black).
    uint8_t red[256], green[256], blue[256];
    CubeTables() {
        for (int x = 0; x < 256; ++x) {
            // Rounds 0..255 to the nearest of six levels: 25 gives 252 / 255 = 0, 26 gives 257 /
            // 255 = 1, and 255 gives 5. The tables count down from 5, so the brightest level adds
            // nothing to the index.
            const int level = (5 * x + 127) / 255;
            red[x] = uint8_t(36 * (5 - level));
            green[x] = uint8_t(6 * (5 - level));
            blue[x] = uint8_t(5 - level);
        }
    }
};
const CubeTables& cubeTables() {
    static const CubeTables tables;
    return tables;
}

int64_t fileLength(std::FILE* f) {
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) return -1;
    return int64_t(st.st_size);
}

// The range is checked before the offset is narrowed to long. The seek also serves the stream
// itself: one opened for both reading and writing needs a positioning call when it changes from
// one to the other.
bool seekTo(std::FILE* f, int64_t offset) {
    return offset >= 0 && offset <= kFrameStackMostBytes && std::fseek(f, long(offset), SEEK_SET) == 0;
}

} // namespace

// Zero means an unknown storage, and both the header decoder and make_multiframe_file use it as
// their test for a valid code.
int frame_bytes_per_pixel(int storage) {
    switch (storage) {
    case 1: return 4;
    case 2: return 2;
    case 3:
    case 4: return 1;
    default: return 0;
    }
}

// Returns an empty string on success and otherwise the reason, worded to follow a file name. `out`
// is assigned only after every check has passed, so a refused header leaves the caller's copy as
// it was.
std::string decode_frame_stack_header(const uint8_t* b, size_t size, uint64_t file_length, FrameStackHeader& out) {
    if (b == nullptr || size < size_t(kFrameStackHeaderBytes)) return "the file is shorter than a frame stack header";
    FrameStackHeader h;
    // The mark has to be read before the byte order is known. That works because 0xFFFF and 0 read
    // the same either way round; all the other numbers wait until `big` is set.
    h.byte_order = uint16_t(b[8] | b[9] << 8);
    if (h.byte_order != kFrameStackLittleEndian && h.byte_order != kFrameStackBigEndian) {
        char mark[8];
        std::snprintf(mark, sizeof mark, "0x%04X", unsigned(h.byte_order));
        return std::string("it does not say in which byte order its numbers are stored (its byte-order mark is ") +
               mark + ", neither 0xFFFF nor 0)";
    }
    const bool big = h.big_endian();
    h.frame_count = int32_t(frameGet32(b, big));
    h.height = int16_t(frameGet16(b + 4, big));
    h.width = int16_t(frameGet16(b + 6, big));
    h.storage = int16_t(frameGet16(b + 10, big));
    h.data_offset = int32_t(frameGet32(b + 12, big));
    h.frame_size = int32_t(frameGet32(b + 16, big));
    const int bpp = frame_bytes_per_pixel(h.storage);
    if (bpp == 0) return "its pixel storage code " + std::to_string(h.storage) + " is not one of 1 to 4";
    if (h.height < 1 || h.width < 1 || h.height > Picture::kMaxDocumentSide || h.width > Picture::kMaxDocumentSide)
        return "its frames are " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels";
    if (h.data_offset != kFrameStackHeaderBytes)
        return "its frames start at byte " + std::to_string(h.data_offset) + ", not after the header";
    // The product is taken in 64 bits, since large sides times four bytes can exceed an int32_t.
    // Once this holds, frame_size is at least 1, so the division in the message further down
    // cannot be by zero.
    if (int64_t(h.frame_size) != int64_t(h.height) * h.width * bpp) return "its frame size does not match its frames";
    if (h.frame_count < 0) return "it counts " + std::to_string(h.frame_count) + " frames";
    if (file_length > uint64_t(kFrameStackMostBytes)) return "it is longer than 2 GiB";
    // Only a file that is too short is refused; bytes after the last counted frame are allowed.
    // With 10 x 10 frames in storage 2 a frame takes 200 bytes, so a count of 3 needs 600 after
    // the header, and a file with 450 there is reported as holding 2.
    const uint64_t need = uint64_t(h.data_offset) + uint64_t(h.frame_count) * uint64_t(h.frame_size);
    if (need > file_length)
        return "it counts " + std::to_string(h.frame_count) + " frames, and the file holds only " +
               std::to_string((file_length - uint64_t(h.data_offset)) / uint64_t(h.frame_size));
    out = h;
    return {};
}

// The inverse of decode_frame_stack_header. The mark in bytes 8 and 9 is written low byte first
// whatever the order, just as the decoder reads it; the other fields follow h.big_endian().
std::array<uint8_t, kFrameStackHeaderBytes> encode_frame_stack_header(const FrameStackHeader& h) {
    std::array<uint8_t, kFrameStackHeaderBytes> b{};
    const bool big = h.big_endian();
    framePut32(b.data(), uint32_t(h.frame_count), big);
    framePut16(b.data() + 4, uint16_t(h.height), big);
    framePut16(b.data() + 6, uint16_t(h.width), big);
    b[8] = uint8_t(h.byte_order);
    b[9] = uint8_t(h.byte_order >> 8);
    framePut16(b.data() + 10, uint16_t(h.storage), big);
    framePut32(b.data() + 12, uint32_t(h.data_offset), big);
    framePut32(b.data() + 16, uint32_t(h.frame_size), big);
    return b;
}

// Keeps the top bit of the highest byte and the upper five bits of each colour. 0xFF8040C0 has the
// colours 16, 8 and 24 after the cut and becomes 0xC118.
void pack_32_to_16(const uint32_t* src, uint16_t* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        dst[i] = uint16_t((p >> 31) << 15 | ((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31));
    }
}

void unpack_16_to_32(const uint16_t* src, uint32_t* dst, int count) {
    // Stretches 0..31 over 0..255 by repeating the upper bits below: 31 gives 1023 >> 2 = 255, and
    // 16 gives 528 >> 2 = 132. Shifting the result right by three returns the same five bits, so
    // saving a loaded frame again loses no more colour.
    const auto wide = [](uint32_t v) { return (v * 33) >> 2; };
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i];
        dst[i] = ((v & 0x8000u) ? 0xFF000000u : 0u) | wide((v >> 10) & 31) << 16 | wide((v >> 5) & 31) << 8 |
                 wide(v & 31);
    }
}

// The highest byte of the pixel is dropped. Pure red takes 0 for red, 30 for green and 5 for blue,
// hence index 35, which unpack_8_to_32 turns back into pure red.
void pack_32_to_8(const uint32_t* src, uint8_t* dst, int count) {
    const CubeTables& t = cubeTables();
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        const uint8_t index = uint8_t(t.red[(p >> 16) & 0xFF] + t.green[(p >> 8) & 0xFF] + t.blue[p & 0xFF]);
        // Black comes out of the tables as 215 but is stored as 255, the value the reader tests
        // for first.
        dst[i] = index == 215 ? 255 : index;
    }
}

void unpack_8_to_32(const uint8_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const int v = src[i];
        if (v == 255) {
            dst[i] = 0xFF000000u;
            continue;
        }
        // Takes the index apart in base six, with each step worth 51. The values 216 to 254 are
        // not produced by pack_32_to_8, but a file may hold them; their red would be negative (216
        // gives -51), and the mask keeps it to one byte so that it cannot spill into the rest of
        // the pixel.
        const uint32_t r = uint32_t(255 - 51 * (v / 36)) & 0xFF, g = uint32_t(255 - 51 * ((v / 6) % 6)) & 0xFF,
                       b = uint32_t(255 - 51 * (v % 6)) & 0xFF;
        dst[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

void pack_32_to_8_gray(const uint32_t* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        // The plain mean of the three colours, with the added 1 rounding to the nearest: a sum of
        // 2 gives 1, a sum of 1 gives 0, and white gives 766 / 3 = 255.
        dst[i] = uint8_t((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) + 1) / 3);
    }
}

// The multiplication copies the grey into the three colour bytes and leaves the highest byte 0,
// unlike storage 3, which sets it to 0xFF.
void unpack_8_gray_to_32(const uint8_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = uint32_t(src[i]) * 0x010101u;
}

// `out` needs room for count times frame_bytes_per_pixel bytes. The byte order matters to storages
// 1 and 2 alone, as the others have one byte a pixel. An unknown storage leaves `out` untouched.
void encode_frame_row(int storage, bool big, const uint32_t* pixels, uint8_t* out, int count) {
    switch (storage) {
    case 1:
        for (int i = 0; i < count; ++i) framePut32(out + 4 * i, pixels[i], big);
        break;
    case 2: {
        // A negative count would turn into an enormous size_t, so it is raised to zero; the loops
        // then do nothing either.
        std::vector<uint16_t> words(size_t(std::max(count, 0)));
        pack_32_to_16(pixels, words.data(), count);
        for (int i = 0; i < count; ++i) framePut16(out + 2 * i, words[size_t(i)], big);
        break;
    }
    case 3: pack_32_to_8(pixels, out, count); break;
    case 4: pack_32_to_8_gray(pixels, out, count); break;
    default: break;
    }
}

// The mirror of encode_frame_row. For storage 2 the words are brought into host order first,
// because unpack_16_to_32 works on numbers and not on file bytes.
void decode_frame_row(int storage, bool big, const uint8_t* in, uint32_t* pixels, int count) {
    switch (storage) {
    case 1:
        for (int i = 0; i < count; ++i) pixels[i] = frameGet32(in + 4 * i, big);
        break;
    case 2: {
        std::vector<uint16_t> words(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) words[size_t(i)] = frameGet16(in + 2 * i, big);
        unpack_16_to_32(words.data(), pixels, count);
        break;
    }
    case 3: unpack_8_to_32(in, pixels, count); break;
    case 4: unpack_8_gray_to_32(in, pixels, count); break;
    default: break;
    }
}

void frame_thumbnail_size(int height, int width, int16_t& th, int16_t& tw) {
    if (height < 1 || width < 1) {
        th = tw = 1;
        return;
    }
    // Fits the frame into 89 x 67, comparing the proportions by cross-multiplying to avoid
    // fractions. A 640 x 480 frame gives 42880 against 42720, so the width is the tight side and
    // the thumbnail is 89 x 66. A very long, thin frame still gets one pixel on its short side.
    if (int64_t(width) * 67 > int64_t(height) * 89) {
        tw = 89;
        th = int16_t(std::max<int64_t>(1, int64_t(height) * 89 / width));
    } else {
        th = 67;
        tw = int16_t(std::max<int64_t>(1, int64_t(width) * 67 / height));
    }
}

// Writes the header alone and no pixels. open_multiframe_file refuses a file that counts more
// frames than it holds, so with a count above zero the frames must be written before the file is
// opened that way.
bool make_multiframe_file(const std::string& path, int height, int width, int storage, int frame_count,
                          std::string& problem) {
    const int bpp = frame_bytes_per_pixel(storage);
    if (bpp == 0) {
        problem = "the pixel storage " + std::to_string(storage) + " is not one of 1 to 4";
        return false;
    }
    if (height < 1 || width < 1 || height > Picture::kMaxDocumentSide || width > Picture::kMaxDocumentSide) {
        problem = "frames are 1 to " + std::to_string(Picture::kMaxDocumentSide) + " pixels a side, not " +
                  std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    FrameStackHeader h;
    h.frame_count = frame_count;
    h.height = int16_t(height);
    h.width = int16_t(width);
    h.storage = int16_t(storage);
    h.frame_size = int32_t(int64_t(height) * width * bpp);
    // With a count of 0 the first sum is the header alone, so the second one asks separately
    // whether a single frame would fit.
    if (frame_count < 0 || int64_t(h.data_offset) + int64_t(frame_count) * h.frame_size > kFrameStackMostBytes ||
        int64_t(h.data_offset) + h.frame_size > kFrameStackMostBytes) {
        problem = "a frame stack file is at most 2 GiB";
        return false;
    }
    // This mode empties a file already at the path, which is why the arguments are checked before
    // it: a refused request leaves an existing file as it was.
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    if (f == nullptr) {
        problem = "the file " + path + " could not be created: " + std::strerror(errno);
        return false;
    }
    const auto bytes = encode_frame_stack_header(h);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as much as that of
    // the write. The stream is closed even when the write failed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        problem = "the header of " + path + " could not be written";
        // A half-made file is taken away again (never a device).
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
        return false;
    }
    return true;
}

// Returns a new object that the caller owns, or null with the reason in `problem`, which is empty
// on success. Every failure after the open closes the stream again.
multiframe_file* open_multiframe_file(const std::string& path, bool thumbnails, int slot_count, int current_slot,
                                      std::string& problem) {
    if (slot_count < 1 || slot_count > kMostSlots || current_slot < 0 || current_slot >= slot_count) {
        problem = "a frame stack shows 1 to 5 frames at once";
        return nullptr;
    }
    // Opened for reading and writing, so a file the person may not write to is refused here and
    // not at the first save.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (f == nullptr) {
        problem = path + " could not be opened: " + std::strerror(errno);
        return nullptr;
    }
    uint8_t bytes[kFrameStackHeaderBytes];
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    const int64_t length = fileLength(f);
    FrameStackHeader h;
    problem = length < 0 ? std::string("its length cannot be read") : decode_frame_stack_header(bytes, got, uint64_t(length), h);
    if (!problem.empty()) {
        problem = path + " is not a frame stack this program reads: " + problem;
        std::fclose(f);
        return nullptr;
    }
    auto* file = new multiframe_file;
    file->stream = f;
    file->header = h;
    file->path = path;
    // The header has to be in place first, since band_rows works from it. This one buffer serves
    // every later read and write of a frame.
    file->frame_buffer.assign(size_t(file->band_rows()) * file->row_bytes(), 0);
    file->slot_count = int16_t(slot_count);
    file->current_slot = int16_t(current_slot);
    if (thumbnails) {
        frame_thumbnail_size(h.height, h.width, file->thumb_height, file->thumb_width);
        // Only the slots in use get a thumbnail, white to begin with; the others stay empty.
        for (int s = 0; s < slot_count; ++s)
            file->shown_slots[size_t(s)].thumbnail.assign(size_t(file->thumb_height) * size_t(file->thumb_width),
                                                    0xFFFFFFFFu);
    }
    return file;
}

// Releases what the object holds but does not delete it; that is left to the owner. A second call
// does no harm, and with the stream null the band reads and writes return false.
void close_multiframe_file(multiframe_file* file) {
    if (file == nullptr) return;
    for (FrameSlot& s : file->shown_slots) s.thumbnail.clear();
    file->frame_buffer.clear();
    if (file->stream != nullptr) std::fclose(file->stream);
    file->stream = nullptr;
}

namespace {
// The bands of a frame, top to bottom, each `step` with the frame buffer
// (which reads or writes it); false at the first that fails.
template <class Step>
bool eachBand(multiframe_file* file, int frame, Step step) {
    // There is no upper limit on the frame here, as a new frame is written just past the last one.
    // Callers that need a stored frame check the count themselves.
    if (file == nullptr || file->stream == nullptr || frame < 0) return false;
    const int height = file->header.height, band = file->band_rows();
    const size_t row = file->row_bytes();
    // Keeps `step` from running past a buffer that was emptied or sized for another header.
    if (file->frame_buffer.size() < size_t(band) * row) return false;
    if (!seekTo(file->stream, int64_t(file->length_for(frame)))) return false;
    // The one seek before the loop is enough because each step moves the stream by exactly its
    // `bytes`. A height of 10 with bands of 4 gives rows 0 to 3, 4 to 7, and then 8 and 9.
    for (int first = 0; first < height; first += band)
        if (!step(first, std::min(band, height - first), size_t(std::min(band, height - first)) * row)) return false;
    return true;
}
} // namespace

// The pointer handed to `use` is the shared frame buffer, and the next band overwrites it, so rows
// to be kept must be copied out. A short read stops the walk before `use` sees the band.
bool read_frame_bands(multiframe_file* file, int frame, const FrameBand& use) {
    return eachBand(file, frame, [&](int first, int rows, size_t bytes) {
        return std::fread(file->frame_buffer.data(), 1, bytes, file->stream) == bytes &&
               use(first, rows, file->frame_buffer.data());
    });
}

bool write_frame_bands(multiframe_file* file, int frame, const FrameBand& make) {
    // Tests where this frame would end, which is where the next would start, so that a frame that
    // cannot fit is refused before any of it is written.
    if (file == nullptr || int64_t(file->length_for(int64_t(frame) + 1)) > kFrameStackMostBytes) return false;
    return eachBand(file, frame,
                    [&](int first, int rows, size_t bytes) {
                        return make(first, rows, file->frame_buffer.data()) &&
                               std::fwrite(file->frame_buffer.data(), 1, bytes, file->stream) == bytes;
                    }) &&
           std::fflush(file->stream) == 0;
}

bool write_frame_stack_header(multiframe_file* file) {
    if (file == nullptr || file->stream == nullptr || !seekTo(file->stream, 0)) return false;
    const auto bytes = encode_frame_stack_header(file->header);
    return std::fwrite(bytes.data(), 1, bytes.size(), file->stream) == bytes.size() &&
           std::fflush(file->stream) == 0;
}

// Copies the part that the frame and the picture have in common, from the top left corner. A
// larger picture keeps its own pixels beyond the frame.
bool load_frame_from_file(multiframe_file* file, int frame, Picture::picture* into) {
    if (file == nullptr || into == nullptr || frame < 0 || frame >= file->header.frame_count) return false;
    const FrameStackHeader& h = file->header;
    const int width = std::min<int>(h.width, into->width), rows = std::min<int>(h.height, into->height);
    std::vector<uint32_t> row(size_t(h.width));
    const size_t stride = file->row_bytes();
    bool ok = true;
    const bool read = read_frame_bands(file, frame, [&](int first, int count, uint8_t* stored) {
        for (int y = first; y < std::min(first + count, rows); ++y) {
            decode_frame_row(h.storage, h.big_endian(), stored + size_t(y - first) * stride, row.data(), h.width);
            // put_row stands before `ok` so that the remaining rows are still loaded after one has
            // failed; the failure is kept for the result.
            ok = tile_store::put_row(into->pixel_db.get(), y, 0, width, row.data()) && ok;
        }
        return true;
    });
    if (!read) return false;
    // The canvas now matches the file, so its changed mark is cleared and save_current_frame need
    // not write the frame back. After a failed row the mark stays as it was.
    if (auto* c = dynamic_cast<Picture::canvas*>(into); c != nullptr && ok) c->changes.setSilently(false);
    return ok;
}

// `frame` may equal frame_count, which writes a new frame after the last; raising the count is
// left to save_current_frame. To the right of a narrower canvas the row keeps its white start,
// since only the first `width` pixels are fetched.
bool store_frame_to_file(multiframe_file* file, int frame, Picture::canvas* c) {
    if (file == nullptr || c == nullptr || frame < 0 || frame > file->header.frame_count) return false;
    const FrameStackHeader& h = file->header;
    const int width = std::min<int>(h.width, c->width), rows = std::min<int>(h.height, c->height);
    // Beyond a smaller canvas the frame is white.
    std::vector<uint32_t> row(size_t(h.width), 0xFFFFFFFFu);
    const size_t stride = file->row_bytes();
    // Without layers the composite is the canvas's own pixels.
    const bool composite = movie_auto_drop && !emptyqueue(&c->children);
    // Tells the two failures apart: both make the band write return false, but only one from the
    // file itself is told as a disk that may be full.
    bool got = true;
    const bool written = write_frame_bands(file, frame, [&](int first, int count, uint8_t* stored) {
        for (int y = first; y < first + count; ++y) {
            if (y < rows)
                got = composite ? Registered<Picture::ILayersModel>::get().pb_get_composited(c, y, 0, width,
                                                                                    row.data())
                                : tile_store::get_row(c->pixel_db.get(), y, 0, width, row.data());
            else
                std::fill(row.begin(), row.end(), 0xFFFFFFFFu);
            if (!got) return false;
            encode_frame_row(h.storage, h.big_endian(), row.data(), stored + size_t(y - first) * stride, h.width);
        }
        return true;
    });
    // A row the canvas could not give keeps its changed mark; it is written
    // again, whole, at the next save.
    if (!got) return false;
    if (!written) {
        FrameStackHost::get().tell("The frame could not be written to " + file->path + ": the disk may be full.");
        return false;
    }
    // Cleared only after the whole frame was written and flushed, so a failed save is tried again.
    c->changes.setSilently(false);
    return true;
}

// Called before leaving a frame. The current frame may be one past the last: with 5 stored frames,
// 0 to 4, a current frame of 5 is written as new and the count becomes 6. Without a canvas there
// is nothing to save, which counts as success.
bool save_current_frame(multiframe_file* file) {
    if (file == nullptr || file->current_frame < 0 || file->current_frame > file->header.frame_count) return false;
    Picture::canvas* c = file->canvas_shown;
    if (c == nullptr) return true;
    const bool appended = file->current_frame == file->header.frame_count;
    // A frame holds the canvas's pixels alone: digital watercolour still wet
    // is dried into them first, so that the frame keeps the paint it shows
    // and the next frame does not show it.
    if (c->digital_wet != nullptr) {
        bool ask = false;
        Registered<Picture::IMediaState>::get().dry_digital_wet_dialog(c, ask, false);
    }
    // A new frame is written even when unchanged, because the file has no pixels for it yet. A
    // canvas with layers is written whether or not its own changed mark is set.
    if (bool(c->changes) || appended || !emptyqueue(&c->children))
        if (!store_frame_to_file(file, file->current_frame, c)) return false;
    if (appended) {
        // The count goes up only after the pixels are stored; the other way round, a failed write
        // could leave a header counting a frame the file lacks, which the decoder refuses. If the
        // header fails, the old count returns, and the frame is taken as new again at the next
        // save.
        ++file->header.frame_count;
        if (!write_frame_stack_header(file)) {
            --file->header.frame_count;
            FrameStackHost::get().tell("The frame count of " + file->path + " could not be written: the disk may be full.");
            return false;
        }
    }
    return true;
}

} // namespace Zantiq::Orvella::FileIO
