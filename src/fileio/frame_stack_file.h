// Frame stack files (movies): equally sized frames after a 20-byte header,
// stored at 32, 16 or 8 bits a pixel, and the open file that reads and writes
// one frame at a time between the file and a picture, a band of rows at a
// time: beside the pictures it fills, an open stack holds one band.
#pragma once

#include "picture/picture_forward.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

constexpr int kFrameStackHeaderBytes = 20;
// Frame positions are 32-bit signed: a frame stack file is at most this long.
constexpr int64_t kFrameStackMostBytes = 0x7FFFFFFF;
// The byte-order field: 0xFFFF little-endian (what we write), 0 big-endian;
// a file with any other value is refused.
constexpr uint16_t kFrameStackLittleEndian = 0xFFFF;
constexpr uint16_t kFrameStackBigEndian = 0;
// The stored rows of a frame move through a band of at most this many bytes
// (one row when a row is longer).
constexpr std::size_t kFrameBandBytes = std::size_t(1) << 20;
constexpr int kMostSlots = 5;

// Storage codes: 1 the 32-bit pixel word, 2 a 16-bit 1-5-5-5 word, 3 an
// index into a 6 x 6 x 6 colour cube, 4 a grey level. 0 for any other code.
int frame_bytes_per_pixel(int storage);

struct FrameStackHeader {
    int32_t frame_count = 0;
    int16_t height = 0;
    int16_t width = 0;
    uint16_t byte_order = kFrameStackLittleEndian;
    int16_t storage = 1;
    int32_t data_offset = kFrameStackHeaderBytes;
    int32_t frame_size = 0;
    bool big_endian() const { return byte_order == kFrameStackBigEndian; }
};

// Reads a header from its 20 bytes and checks it against a file of
// `file_length` bytes: a byte order of the two, positive sizes, storage 1 to
// 4, data offset 20, frame size = height x width x bytes per pixel, every
// frame inside the file and the file at most kFrameStackMostBytes long. ""
// when it holds, else why not.
std::string decode_frame_stack_header(const uint8_t* bytes, size_t size, uint64_t file_length,
                                      FrameStackHeader& out);
std::array<uint8_t, kFrameStackHeaderBytes> encode_frame_stack_header(const FrameStackHeader& h);

// Pixel conversions of one row; a count below 1 converts nothing.
void pack_32_to_16(const uint32_t* src, uint16_t* dst, int count);
void unpack_16_to_32(const uint16_t* src, uint32_t* dst, int count);
void pack_32_to_8(const uint32_t* src, uint8_t* dst, int count);
void unpack_8_to_32(const uint8_t* src, uint32_t* dst, int count);
void pack_32_to_8_gray(const uint32_t* src, uint8_t* dst, int count);
void unpack_8_gray_to_32(const uint8_t* src, uint32_t* dst, int count);
// A row of canvas pixels to and from the stored form of `storage`, in the
// file's byte order.
void encode_frame_row(int storage, bool big_endian, const uint32_t* pixels, uint8_t* out, int count);
void decode_frame_row(int storage, bool big_endian, const uint8_t* in, uint32_t* pixels, int count);

// One frame shown at once: its thumbnail and the picture that holds it (an
// earlier frame's sheet, or the canvas for the current one).
struct FrameSlot {
    std::vector<uint32_t> thumbnail;
    Picture::picture* shown = nullptr;
};

} // namespace Zantiq::Orvella::FileIO

// An open frame stack file (the picture model knows it by this name).
struct multiframe_file {
    using FrameStackHeader = Zantiq::Orvella::FileIO::FrameStackHeader;
    using FrameSlot = Zantiq::Orvella::FileIO::FrameSlot;
    multiframe_file() = default;
    ~multiframe_file();
    multiframe_file(const multiframe_file&) = delete;
    multiframe_file& operator=(const multiframe_file&) = delete;

    std::string getFullPath() const { return path; }
    std::string getFileName() const;
    bool big_endian() const { return header.big_endian(); }
    int bytes_per_pixel() const { return Zantiq::Orvella::FileIO::frame_bytes_per_pixel(header.storage); }
    uint64_t length_for(int64_t frames) const {
        return uint64_t(header.data_offset) + uint64_t(frames) * uint64_t(header.frame_size);
    }
    // The bytes of one stored row, and the rows the frame buffer holds.
    std::size_t row_bytes() const { return std::size_t(header.width) * std::size_t(bytes_per_pixel()); }
    int band_rows() const;

    std::FILE* stream = nullptr;
    FrameStackHeader header;
    int16_t thumb_height = 0, thumb_width = 0;
    Zantiq::Orvella::Picture::canvas* canvas_shown = nullptr;
    std::array<Zantiq::Orvella::Picture::layer*, Zantiq::Orvella::FileIO::kMostSlots - 1> sheets{};
    std::array<FrameSlot, Zantiq::Orvella::FileIO::kMostSlots> shown_slots;
    // One band of stored rows (band_rows() of them), the buffer of every
    // frame read and write.
    std::vector<uint8_t> frame_buffer;
    std::string path;
    int32_t current_frame = 0;
    bool clear_new_frames = false;
    int16_t slot_count = 1;
    int16_t current_slot = 0;
};

namespace Zantiq::Orvella::FileIO {

// While false a stored frame is the canvas's own pixels, not the composite
// with its layers (the tracing-paper save).
extern bool movie_auto_drop;

// Creates (or empties) the file with its header and no frame: storage 1 to
// 4, sizes 1 to the largest document side, at most kFrameStackMostBytes for
// `frame_count` frames. False with the reason in `problem` (a refused value,
// the file not made, the header not written).
bool make_multiframe_file(const std::string& path, int height, int width, int storage, int frame_count,
                          std::string& problem);
// Opens an existing file for reading and writing after checking its header
// against its length; null with the reason in `problem`. With `thumbnails`
// the slots get thumbnails and the current slot shows `shown`.
multiframe_file* open_multiframe_file(const std::string& path, bool thumbnails, int slot_count, int current_slot,
                                      std::string& problem);
// Closes the stream; the object stays for the caller to free.
void close_multiframe_file(multiframe_file* file);

// Reads frame `frame` (0 .. frame_count - 1) into the picture's pixels.
bool load_frame_from_file(multiframe_file* file, int frame, Picture::picture* into);
// Writes the canvas (its composite, or its own pixels) as frame `frame`,
// which may be frame_count; the frame count is not changed. A failed write
// is told and gives false.
bool store_frame_to_file(multiframe_file* file, int frame, Picture::canvas* c);
// Writes the canvas back as the current frame when it changed, has layers or
// is the new frame after the last; a new frame raises the count in the
// header. True also when nothing had to be written.
bool save_current_frame(multiframe_file* file);
// Writes the header at offset 0 in the file's byte order; false on failure.
bool write_frame_stack_header(multiframe_file* file);
// One band of a frame's stored rows in the frame buffer: rows first_row to
// first_row + rows - 1, row_bytes() each. Answers false to stop.
using FrameBand = std::function<bool(int first_row, int rows, uint8_t* stored)>;
// Reads the stored record of `frame` band by band, top to bottom, handing
// each band to `use`; false when a band cannot be read or `use` stops.
bool read_frame_bands(multiframe_file* file, int frame, const FrameBand& use);
// Writes the record of `frame` (which may be frame_count) band by band, each
// filled by `make` first; false when `make` stops or a band cannot be
// written (the bands before it are written).
bool write_frame_bands(multiframe_file* file, int frame, const FrameBand& make);

// The size of a frame's thumbnail: it fits 89 x 67.
void frame_thumbnail_size(int height, int width, int16_t& thumb_height, int16_t& thumb_width);

} // namespace Zantiq::Orvella::FileIO
