// Shared by the readers and writers: bounded byte reading and writing in
// either byte order, the size check every reader makes before it allocates,
// and the codec entry points the dispatch calls.
#pragma once

#include "formats/file_types.h"
#include "formats/picture_description.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Formats {

// Reads within a byte range; a read past its end fails, returns zeros and
// leaves the reader failed, so a parser checks `ok()` once after a group of
// reads instead of before each one.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool ok() const { return !mFailed; }
    size_t position() const { return mPos; }
    size_t size() const { return mSize; }
    size_t remaining() const { return mSize - mPos; }
    const uint8_t* here() const { return mData + mPos; }

    // Whether n more bytes are there; marks the reader failed when not.
    bool need(uint64_t n) {
        if (mFailed || n > remaining()) {
            mFailed = true;
            return false;
        }
        return true;
    }
    bool skip(uint64_t n) {
        if (!need(n)) return false;
        mPos += size_t(n);
        return true;
    }
    bool seek(uint64_t to) {
        if (mFailed || to > mSize) {
            mFailed = true;
            return false;
        }
        mPos = size_t(to);
        return true;
    }
    uint8_t u8() { return need(1) ? mData[mPos++] : 0; }
    uint16_t be16() {
        if (!need(2)) return 0;
        const uint16_t v = uint16_t(mData[mPos] << 8 | mData[mPos + 1]);
        mPos += 2;
        return v;
    }
    uint16_t le16() {
        if (!need(2)) return 0;
        const uint16_t v = uint16_t(mData[mPos] | mData[mPos + 1] << 8);
        mPos += 2;
        return v;
    }
    uint32_t be32() {
        const uint32_t hi = be16();
        return hi << 16 | be16();
    }
    uint32_t le32() {
        const uint32_t lo = le16();
        return lo | uint32_t(le16()) << 16;
    }
    bool bytes(void* to, size_t n) {
        if (!need(n)) return false;
        std::memcpy(to, mData + mPos, n);
        mPos += n;
        return true;
    }
    // A reader of the next n bytes, which this one then skips.
    ByteReader sub(uint64_t n) {
        if (!need(n)) return ByteReader(mData, 0).failed();
        ByteReader part(mData + mPos, size_t(n));
        mPos += size_t(n);
        return part;
    }

private:
    ByteReader failed() {
        mFailed = true;
        return *this;
    }
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : mOut(out) {}
    void u8(unsigned v) { mOut.push_back(uint8_t(v)); }
    void be16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    void le16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void be32(uint32_t v) {
        be16(v >> 16);
        be16(v & 0xFFFF);
    }
    void le32(uint32_t v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    }
    void bytes(const void* from, size_t n) {
        const auto* p = static_cast<const uint8_t*>(from);
        mOut.insert(mOut.end(), p, p + n);
    }
    void text(const char* s) { bytes(s, std::strlen(s)); }
    void zeros(size_t n) { mOut.insert(mOut.end(), n, 0); }
    size_t size() const { return mOut.size(); }
    // Writes a big-endian 32-bit value at an earlier position (a length
    // known only once what it measures is written).
    void patchBe32(size_t at, uint32_t v) {
        mOut[at] = uint8_t(v >> 24);
        mOut[at + 1] = uint8_t(v >> 16);
        mOut[at + 2] = uint8_t(v >> 8);
        mOut[at + 3] = uint8_t(v);
    }

private:
    std::vector<uint8_t>& mOut;
};

// Checks a picture's declared size against the limits before anything is
// allocated: zero or overflowing sides, more than limits.maxSide, more than
// limits.maxBytes for its RGBA pixels plus `extraBytes` (layers), and the
// memory hook. On refusal `error` says why, naming the format.
bool CheckPictureSize(uint64_t width, uint64_t height, uint64_t extraBytes,
                      const ReadLimits& limits, const char* format, std::string& error);
// The same for a reader that holds only `heldRows` rows of the flattened
// picture at a time (0: all of them) besides `extraBytes`.
bool CheckPictureHolding(uint64_t width, uint64_t height, uint64_t heldRows, uint64_t extraBytes,
                         const ReadLimits& limits, const char* format, std::string& error);
// The limits alone, without asking the memory hook: for a size read before
// the reader knows what it will hold (the hook is asked once, later).
bool FitsReadLimits(uint64_t width, uint64_t height, uint64_t heldRows, uint64_t extraBytes,
                    const ReadLimits& limits, const char* format, std::string& error);
// The rows a reader decoding in order holds at a time: limits.bandRows when
// it hands its rows over (limits.takeRows), else 0 (the whole picture).
uint32_t BandRows(const ReadLimits& limits);

// The conversion of a CMYK picture's inks that carries `icc` (empty: none):
// the caller's, else the one the program registered for pictures read
// without one (KvoCmykConversion, as the picture decoder reads them), else
// none (the reader's plain conversion stands).
ReadLimits::CmykConversion CmykConversionOf(const ReadLimits& limits, const std::vector<uint8_t>& icc);

// The rows of a picture (its width and height set) that a reader decodes
// from the top down: held a band of `bandRows` at a time and handed over to
// limits.takeRows, or with 0 kept whole in the picture. Memory is taken as
// rows arrive: a band grows row by row, and the whole picture is allocated
// (all zeros) once its first row has decoded into a row of its own, so that
// data failing at once costs a row, not the picture its header declares.
class RowsInOrder {
public:
    RowsInOrder(PictureDescription& picture, const ReadLimits& limits, uint32_t bandRows)
        : mPicture(picture), mLimits(limits), mBandRows(bandRows) {}
    // Where row y (the next one, from 0) decodes: width * 4 bytes, which a
    // band that was handed over still holds from its earlier rows.
    uint8_t* row(uint32_t y);
    // Row y has decoded: a band it completes is handed over. False when the
    // rows' taker stopped the reading.
    bool finish(uint32_t y);

private:
    size_t stride() const { return size_t(mPicture.width) * 4; }
    PictureDescription& mPicture;
    const ReadLimits& mLimits;
    uint32_t mBandRows;
    std::vector<uint8_t> mBand;
};
// Hands `rows` decoded rows from `top` (picture.width a row) over to
// limits.takeRows, noting alpha on the way; false when the hook stopped it.
bool HandOverRows(PictureDescription& picture, const ReadLimits& limits, uint32_t top, uint32_t rows,
                  const uint8_t* rgba);
// Hands a picture decoded whole over to limits.takeRows in bands and
// releases its pixels; false when the hook stopped it.
bool HandOverBands(PictureDescription& picture, const ReadLimits& limits);
// Checks and allocates the flattened pixels of `picture`: opaque black, or
// all zeros for a decoder that writes every byte itself.
bool AllocatePicture(PictureDescription& picture, uint64_t width, uint64_t height,
                     uint64_t extraBytes, const ReadLimits& limits, const char* format,
                     std::string& error, bool opaque = true);
ReadResult Refused(const std::string& error);
// "the <format> file is truncated"
std::string Truncated(const char* format);
// Sets hasAlpha from the pixels: true when any alpha byte is below 255.
void NoteAlpha(PictureDescription& picture);
// The picture's pixels as rows of 3 bytes (RGB), alpha dropped.
std::vector<uint8_t> RgbRows(const PictureDescription& picture);
// Whether the picture fits a format's largest side; when not, `result`
// says so, naming the format and its limit.
bool FitsSides(const PictureDescription& picture, uint64_t most, const char* format, WriteResult& result);
// Whether the picture is one we can write: sides above zero that fit the
// pixels it carries (its layers' only, when its rows are asked for in bands;
// a layer whose rows are asked for carries none).
bool WritablePicture(const PictureDescription& picture, std::string& error, bool banded = false);
// Fills the picture's pixels from options.giveRows, band by band; false
// when the hook stopped.
bool TakeBands(PictureDescription& picture, const WriteOptions& options);

// A 16-bit sample as 8 bits, rounded to the nearest (v / 257): the one rule
// of every reader of 16-bit samples.
inline uint8_t Sample16To8(unsigned v) {
    return uint8_t((v * 255u + 32767u) / 65535u);
}

// PackBits run-length coding (PSD, TIFF-style): decodes into exactly `size`
// bytes; false when the source ends first or a run overshoots the line.
bool UnpackBitsRow(ByteReader& source, uint8_t* to, size_t size);
void PackBitsRow(const uint8_t* from, size_t size, std::vector<uint8_t>& out);

// Bytes put aside while a file is written and copied into it later (a PSD's
// channel rows, which follow their byte counts).
class SpillStore {
public:
    virtual ~SpillStore() = default;
    virtual bool append(const void* data, size_t size) = 0;
    virtual uint64_t size() const = 0;
    // Appends bytes [from, from + count) of the store to the sink.
    virtual bool copyTo(uint64_t from, uint64_t count, class ByteSink& sink) = 0;
};

// Where a writer puts a file's bytes: mostly appended in order, with earlier
// bytes rewritten where a length is known only later.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes at `at`; a place past the end fills the gap with zeros. False
    // when the bytes cannot be stored.
    virtual bool writeAt(uint64_t at, const void* data, size_t size) = 0;
    virtual uint64_t size() const = 0;
    // A store for bytes put aside: memory beside a sink in memory, an
    // unnamed file beside the target of a file. Null when none can be had.
    virtual std::unique_ptr<SpillStore> makeSpill() = 0;
    bool append(const void* data, size_t size) { return writeAt(this->size(), data, size); }
    bool append(const std::vector<uint8_t>& bytes) { return append(bytes.data(), bytes.size()); }
};

// A sink filling a vector (replacing nothing: it appends to what is there).
class VectorSink final : public ByteSink {
public:
    explicit VectorSink(std::vector<uint8_t>& out) : mOut(out) {}
    bool writeAt(uint64_t at, const void* data, size_t size) override;
    uint64_t size() const override { return mOut.size(); }
    std::unique_ptr<SpillStore> makeSpill() override;

private:
    std::vector<uint8_t>& mOut;
};

// Runs a writer that streams to a sink into out, emptied first; out is empty
// again when the writer fails, so a failed write leaves no partial file.
template <class Write> WriteResult WriteIntoVector(std::vector<uint8_t>& out, Write write) {
    out.clear();
    VectorSink sink(out);
    const WriteResult result = write(static_cast<ByteSink&>(sink));
    if (!result.ok) out.clear();
    return result;
}

// Whether the type's writer asks for rows in bands itself (PNG, TIFF and PSD
// also write to a sink as they encode; JPEG keeps its coded bytes).
bool WritesInBands(FileType type);

// A leading signature: the first `length` bytes of `head` are `signature`.
inline bool StartsWith(const uint8_t* head, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(head, signature, length) == 0;
}

// Each type's codec, in its format file under names its row in the table of
// file types makes: Read<type> decodes a file's bytes; Write<type> encodes a
// picture, into a vector or, for a type whose row says it writes as it
// encodes (PNG, TIFF, PSD), also to a sink, the rows asked for
// (WriteOptions::giveRows) coming a band at a time; Sniff<type> tells the
// type by a file's first bytes (`head`) and its last 26 (`tail`, or null).
// They are declared for every row; the dispatch and SniffType call only those
// the row says the type has (reads, writes, writesStream, sniffed), so a row
// that names a codec its format file lacks does not link.
#define ORVELLA_FORMAT_CODEC(type, ...)                                                                          \
    ReadResult Read##type(const uint8_t* data, size_t size, const ReadLimits& limits);                          \
    WriteResult Write##type(const PictureDescription& p, std::vector<uint8_t>& out, const WriteOptions& o);      \
    WriteResult Write##type(const PictureDescription& p, ByteSink& out, const WriteOptions& o);                 \
    bool Sniff##type(const uint8_t* head, size_t size, const uint8_t* tail, size_t tailSize);
ORVELLA_FILE_TYPES(ORVELLA_FORMAT_CODEC)
#undef ORVELLA_FORMAT_CODEC

// A type's codec as the dispatch and SniffType call it, null where its row
// says the type has none.
struct FormatCodec {
    FileType type = FileType::None;
    const Utility::FileTypeRow* row = nullptr;
    ReadResult (*read)(const uint8_t* data, size_t size, const ReadLimits& limits) = nullptr;
    // Into a vector, for a type that does not write as it encodes.
    WriteResult (*write)(const PictureDescription& p, std::vector<uint8_t>& out, const WriteOptions& o) = nullptr;
    // To a sink, for a type that does.
    WriteResult (*stream)(const PictureDescription& p, ByteSink& out, const WriteOptions& o) = nullptr;
    bool (*sniff)(const uint8_t* head, size_t size, const uint8_t* tail, size_t tailSize) = nullptr;
};

// The codecs in the table's order; a function the row does not name is not
// referred to (a discarded branch), so it needs no definition.
#define ORVELLA_FORMAT_CODEC_OF(type, constant, number, ...)                                                    \
    [] {                                                                                                       \
        constexpr const Utility::FileTypeRow* row = Utility::FileTypeOfNumber(number);                         \
        FormatCodec codec{FileType::type, row};                                                                \
        if constexpr (row->reads) codec.read = &Read##type;                                                    \
        if constexpr (row->writesStream) codec.stream = &Write##type;                                          \
        else if constexpr (row->writes) codec.write = &Write##type;                                            \
        if constexpr (row->sniffed > 0) codec.sniff = &Sniff##type;                                            \
        return codec;                                                                                          \
    }(),
inline constexpr FormatCodec kFormatCodecs[] = {ORVELLA_FILE_TYPES(ORVELLA_FORMAT_CODEC_OF)};
#undef ORVELLA_FORMAT_CODEC_OF

// The codec of a type; null for None.
const FormatCodec* CodecOf(FileType type);

} // namespace Zantiq::Orvella::Formats
