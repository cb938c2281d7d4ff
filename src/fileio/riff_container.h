// The block of the native document format on a byte stream: a 64-byte
// big-endian header, optional tables, chunks of coded scan lines and a
// resource list. RiffWriter writes one block, RiffReader reads one; every
// position is relative to the block's start, so blocks chain and nest. The
// reader treats the stream as outside input: nothing is read past the
// stream's end or a record's, nothing allocated beyond what the file holds.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "fileio/scanline_coding.h"

namespace Zantiq::Orvella::FileIO {

// Four-character codes: the first character is the most significant byte.
constexpr uint32_t FourCharCode(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// Header flags.
enum : uint16_t {
    kRiffRaw = 0x0001,
    kRiffNoLevelTable = 0x0010,
    kRiffHeaderOnly = 0x4000,
};

constexpr int kRiffHeaderSize = 64;
constexpr int kResourceHeaderSize = 18;

// The block header, in native order while in memory.
struct RiffHeader {
    uint32_t version = 0;
    int16_t rows = 0;
    int16_t columns = 0;
    uint16_t flags = 0;
    int16_t kind = 0;
    int16_t levels = 0;
    int32_t chunk[3] = {0, 0, 0};
    int32_t chunk_table = 0;
    int16_t resolution_whole = 0;
    uint16_t resolution_fraction = 0;
    int16_t dictionary_size = 0;
    int16_t top = 0;
    int16_t left = 0;
    float real = 0.0f;
    int16_t rect[4] = {0, 0, 0, 0};
    int32_t resource_list = 0;
    int32_t data_length = 0;
    int32_t header_long = 0;

    void to_bytes(uint8_t* out) const;
    static RiffHeader from_bytes(const uint8_t* in);
    double resolution() const { return resolution_whole + resolution_fraction / 65536.0; }
};

// Big-endian fields of records.
void put_be16(uint8_t* p, uint16_t v);
void put_be32(uint8_t* p, uint32_t v);
uint16_t get_be16(const uint8_t* p);
uint32_t get_be32(const uint8_t* p);

// Writing one block. The caller fills the header, then calls write_header
// (and writes a level table or a dictionary itself), then chunks of lines,
// resources and close.
class RiffWriter {
public:
    // `base` -1: the stream's current position.
    RiffWriter(std::ostream& stream, int rows, int columns, int kind, int chunk_entries, bool raw,
               long base = -1);

    RiffHeader& header() { return mHeader; }
    std::ostream& stream() { return mStream; }
    long base() const { return mBase; }
    // Writes the header as it stands at the block's start (close rewrites it).
    void write_header();
    // The coding of this block's lines (none: run-length or stored only).
    HuffmanCode& code() { return mCode; }
    // Statistics of one line for the block's code (the coding pass after it
    // starts its chunk again).
    void count(const uint8_t* line, ByteCounts& counts);
    // Builds the code from the counts and writes its dictionary at the
    // current position; returns its entry count.
    int write_dictionary(const ByteCounts& counts);

    // Statistics of a line whose every pixel is `value` (see
    // LineCoder::encode_constant), without the line spelt out.
    void count_constant(uint32_t value, ByteCounts& counts);

    void chunk(int kind, int number);
    void scan(const uint8_t* line);
    // Writes a line whose every pixel is `value`, without the line spelt out.
    void scan_constant(uint32_t value);
    void add_resource(uint32_t type, int16_t id, const std::string& name, const void* data, size_t size);
    void end_resources();
    // Completes the header (and the chunk table when it has 4 or more
    // entries); with `final` the data length is this block's whole length.
    void close(bool final);

private:
    void padToEven();

    std::ostream& mStream;
    RiffHeader mHeader;
    long mBase;
    LineCoder mCoder;
    HuffmanCode mCode;
    std::vector<uint8_t> mStored;
    struct ChunkEntry {
        int16_t kind = 0;
        int32_t offset = 0;
    };
    std::vector<ChunkEntry> mChunks;
    bool mHasResources = false;
    bool mHeaderOnly;
};

// One resource of a block as listed by the reader.
struct RiffResource {
    uint32_t type = 0;
    int16_t id = 0;
    std::string name;
    long data_position = 0; // absolute
    uint32_t size = 0;
};

// Reading one block.
class RiffReader {
public:
    // Opens the block at `base` of a stream `stream_length` bytes long; null
    // with the reason in `error` when it is not a block this reader can use.
    static std::unique_ptr<RiffReader> open(std::istream& stream, long stream_length, int wanted_levels,
                                            long base, std::string& error);

    const RiffHeader& header() const { return mHeader; }
    long base() const { return mBase; }
    long stream_length() const { return mLength; }
    int kind() const { return mKind; }

    enum class Chunk { Present, Absent, Outside };
    // Positions at a chunk's start; Outside when its offset lies outside the file.
    Chunk chunk(int number);
    // The same for a chunk whose lines differ in size from the block's:
    // `rows` lines of `columns` pixels (at most the block's pixels a line
    // more than the block's width). The next chunk has the block's size again.
    Chunk chunk_sized(int number, int rows, int columns);
    // The kind of a chunk from the extended table (chunks 3 and up); -1 if absent.
    int chunk_kind(int number);

    enum : int { kLine = 0, kChunkDone = 1, kBadMethod = 2, kBadLength = 3, kNoDictionary = 4, kReadFailed = -1 };
    // Reads one line of the current chunk into `out` (null: skipped):
    // four-byte kinds as little-endian pixel words, others one byte a pixel.
    int scan(uint8_t* out);
    // A message for a scan result.
    static std::string scan_problem(int result);

    // Bytes at an offset from the block's start; false past the file's end.
    bool read_at(long offset, void* into, size_t size) { return readAt(mBase + offset, into, size); }

    const std::vector<RiffResource>& resources() const { return mResources; }
    const RiffResource* find_resource(uint32_t type, int16_t id) const;
    // The data of a resource as stored (file byte order); false when absent
    // or unreadable.
    bool read_resource(uint32_t type, int16_t id, std::vector<uint8_t>& data);

private:
    RiffReader(std::istream& stream, long length, long base)
        : mStream(stream), mLength(length), mBase(base) {}
    bool readAt(long position, void* into, size_t size);
    bool listResources(std::string& error);
    // Lines of `columns` pixels, `rows` of them to a chunk.
    void setLines(int rows, int columns);

    std::istream& mStream;
    long mLength;
    long mBase;
    RiffHeader mHeader;
    int mKind = 0;
    int mLevels = 256;
    int mRows = 0;
    int mColumns = 0;
    bool mRemap = false;
    uint8_t mRemapTable[256] = {};
    std::unique_ptr<LineCoder> mCoder;
    HuffmanCode mCode;
    std::vector<uint8_t> mRecord;
    std::vector<uint8_t> mLine;
    std::vector<RiffResource> mResources;
};

} // namespace Zantiq::Orvella::FileIO
