// Coding of one scan line of a native document block: the line is split into
// byte planes, differenced across and against the line above, then stored
// Huffman-coded, run-length coded or as it is, whichever is smallest. The
// Huffman code is built from byte statistics and travels in the file as a
// dictionary; both directions are bounded by the record and the line. A line
// of one value throughout is coded from its value alone, without a pass over
// its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

// Coding methods of a scan-line record (its first byte).
enum : uint8_t { kMethodHuffman = 0, kMethodStored = 1, kMethodRunLength = 2 };

// Pixel kinds whose lines hold four bytes a pixel (stored as planes).
inline bool is_word_kind(int kind) { return kind == 5 || kind == 7 || kind == 9; }
// Byte length of a line of `columns` pixels of a kind.
inline int line_bytes(int kind, int columns) { return is_word_kind(kind) ? 4 * columns : columns; }
// The size of a stored record of a line of `length` bytes: (length + 4)
// rounded down to even; also the largest record a reader accepts.
inline int max_record_size(int length) { return (length + 4) & ~1; }
// The longest line a record's 16-bit length can carry.
constexpr int kMostLineBytes = 65531;
// The smallest record: the 4-byte header of a one-byte line.
constexpr int kLeastRecordSize = 4;

// Counts of byte values seen by a statistics pass.
using ByteCounts = std::array<uint64_t, 256>;

// A Huffman code: per byte its code and length, and the dictionary that
// decodes it (entry 0 the root; a value with 0x8000 set is a leaf byte,
// any other the index of another entry).
class HuffmanCode {
public:
    using Entry = std::array<uint16_t, 2>;
    static constexpr int kMostEntries = 511;

    // Builds the code from byte counts; counts of bytes 0 and 1 that are 0
    // count as 1, so every code has two leaves at least. Codes longer than
    // 31 bits cannot be kept: the counts are halved until none is.
    void build(const ByteCounts& counts);
    // Reads a dictionary of `count` entries in file form (big-endian, inner
    // references as 4 x index, entries {0xFFFF, b} standing for the leaf b).
    // False, with the reason, for a count outside 1..511 or a reference
    // that names no entry.
    bool load(const uint8_t* bytes, int count, std::string& error);
    // The dictionary in file form.
    std::vector<uint8_t> dictionary_bytes() const;

    int entries() const { return int(mDictionary.size()); }
    // The shortest code length of the built code (0 before a build).
    int shortest() const { return mShortest; }
    bool has_dictionary() const { return !mDictionary.empty(); }
    const std::vector<Entry>& dictionary() const { return mDictionary; }
    // A byte's code (right-aligned) and its length in bits; length 0: no code.
    uint32_t code(uint8_t value) const { return mCode[value]; }
    int length(uint8_t value) const { return mLength[value]; }

private:
    bool buildOnce(const ByteCounts& counts);
    void makeDecodeTable();

    std::array<uint32_t, 256> mCode{};
    std::array<uint8_t, 256> mLength{};
    int mShortest = 0;
    std::vector<Entry> mDictionary;

public:
    // Decoding a byte at a time: for each dictionary entry and each 8-bit
    // look-ahead, the entry reached or the leaf found and the bits used.
    struct Step {
        uint16_t next;  // entry index, or leaf byte | 0x8000
        uint8_t bits;   // bits consumed (1..8)
    };
    const std::vector<std::array<Step, 256>>& decode_table() const { return mTable; }

private:
    std::vector<std::array<Step, 256>> mTable;
};

// Per-line coding state of one block: its buffers, the previous line, the
// line number within the current chunk.
class LineCoder {
public:
    // `kind` and `columns` fix the line length; `raw` stores lines uncoded.
    LineCoder(int kind, int columns, bool raw);

    int length() const { return mLength; }
    int max_record() const { return mMaxRecord; }
    int kind() const { return mKind; }
    void set_kind(int kind) { mKind = kind; }
    bool raw() const { return mRaw; }
    // A new chunk: vertical differencing starts again.
    void restart() { mLine = 0; }
    int line() const { return mLine; }
    // A raw line was read: the line number advances.
    void next_line() { ++mLine; }

    // A coded record: bytes owned by the coder, valid until its next line.
    struct Record {
        const uint8_t* data;
        int size;
    };
    // Codes one line (length() bytes; four-byte kinds as little-endian pixel
    // words) with `code` (may have no dictionary: then no Huffman records)
    // and returns the record to write. Advances the line number.
    Record encode(const uint8_t* line, const HuffmanCode& code);
    // The statistics of a line as encode would code it; advances the line.
    void count(const uint8_t* line, ByteCounts& counts);
    // The same for a line whose every pixel is `value` (four-byte kinds: the
    // pixel word; other kinds: its low byte), in time independent of the
    // line's length as long as the lines before it in the chunk were so too.
    Record encode_constant(uint32_t value, const HuffmanCode& code);
    void count_constant(uint32_t value, ByteCounts& counts);
    // The value of a line whose every pixel is the same (as encode_constant
    // takes it); false when two pixels differ.
    bool constant_value(const uint8_t* line, uint32_t& value) const;

    // Result of decoding a record.
    enum class Decoded { Line, BadMethod, BadLength, NoDictionary, Damaged };
    // Decodes one record (its whole bytes, header included) into `out`
    // (length() bytes, the form encode takes). Advances the line number.
    Decoded decode(const uint8_t* record, int size, const HuffmanCode& code, uint8_t* out);
    // A raw line (length() bytes as stored) into the form encode takes.
    void unpack_raw(const uint8_t* stored, uint8_t* out) const;
    // A line into its raw stored form.
    void pack_raw(const uint8_t* line, uint8_t* stored) const;

private:
    // A constant line in difference form: zero but for the first byte of
    // each plane (`values`, one a plane).
    struct Sparse {
        std::array<uint8_t, 4> values{};
        int planes = 1;
    };
    void setLength();
    void transform(const uint8_t* line);
    // The constant line's differences: true with `out` filled when it stays
    // sparse (first line of a chunk, or the line above sparse too); false
    // with the line differenced in full in the current buffer otherwise.
    bool transformConstant(uint32_t value, Sparse& out);
    void materializePrevious();
    void fillSparse(const Sparse& line);
    Record choose(int huffmanSize, int runSize);
    Record encodeCurrent(const HuffmanCode& code);
    void countCurrent(ByteCounts& counts) const;
    int huffman(const HuffmanCode& code, uint8_t* out) const;
    void untransform(uint8_t* out);

    int mKind;
    int mColumns;
    int mLength;
    int mMaxRecord;
    bool mRaw;
    int mLine = 0;
    // The line above (before vertical differencing) is held as `mAbove`, a
    // sparse constant line, instead of in mPrevious.
    bool mAboveSparse = false;
    Sparse mAbove;
    std::vector<uint8_t> mCurrent, mPrevious, mPlanes, mRecord, mRun;
};

// Run-length record of a transformed line (stand-alone form): byte 0 the
// method, byte 1 the first byte, the 16-bit length, the operations, a pad.
// Returns the record's total length.
int rlescan(const uint8_t* line, int length, uint8_t* out);

} // namespace Zantiq::Orvella::FileIO
