// Scan-line coding at its bounds: the exact Huffman code of tied counts, the
// largest dictionary, which record is written when codings tie, and every kind
// of damaged record decoded from a buffer holding exactly its bytes, so that a
// read or write one byte past it is caught.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fileio/riff_container.h"
#include "fileio/scanline_coding.h"

namespace FileIO = Zantiq::Orvella::FileIO;

namespace scanline_bounds_test {

using FileIO::ByteCounts;
using FileIO::HuffmanCode;
using FileIO::LineCoder;

// A code built from counts, checked for that.
HuffmanCode codeOf(const std::vector<std::pair<int, uint64_t>>& counts) {
    ByteCounts c{};
    for (const auto& [value, count] : counts) c[size_t(value)] = count;
    HuffmanCode code;
    code.build(c);
    return code;
}

// The transformed first line `t` (first byte, then the differences) as the
// line that gives it: the differences summed up.
std::vector<uint8_t> lineOf(const std::vector<uint8_t>& t) {
    std::vector<uint8_t> line(t.size());
    uint8_t sum = 0;
    for (size_t i = 0; i < t.size(); ++i) line[i] = sum = uint8_t(i == 0 ? t[0] : sum + t[i]);
    return line;
}

TEST(ScanLineBounds, TiedCountsGiveTheLowerIndexTheLeftBranch) {
    struct Code {
        int value;
        uint32_t bits;
        int length;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint64_t>> counts;
        std::vector<Code> codes;            // every byte not listed has no code
        std::vector<uint8_t> dictionary;    // in file form
    };
    const std::vector<Case> cases = {
        {"four equal leaves",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
         {{0, 0b00, 2}, {1, 0b01, 2}, {2, 0b10, 2}, {3, 0b11, 2}},
         {0, 4, 0, 8, 0x80, 0, 0x80, 1, 0x80, 2, 0x80, 3}},
        {"three equal leaves",
         {{0, 1}, {1, 1}, {2, 1}},
         {{2, 0b0, 1}, {0, 0b10, 2}, {1, 0b11, 2}},
         {0x80, 2, 0, 4, 0x80, 0, 0x80, 1}},
        {"a leaf as heavy as a joined node",
         {{0, 1}, {1, 1}, {2, 2}},
         {{2, 0b0, 1}, {0, 0b10, 2}, {1, 0b11, 2}},
         {0x80, 2, 0, 4, 0x80, 0, 0x80, 1}},
        {"two joined nodes as heavy as each other",
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
         {{2, 0b00, 2}, {3, 0b01, 2}, {4, 0b10, 2}, {0, 0b110, 3}, {1, 0b111, 3}},
         {0, 4, 0, 8, 0x80, 2, 0x80, 3, 0x80, 4, 0, 12, 0x80, 0, 0x80, 1}},
        {"bytes 0 and 1 counted once when absent",
         {{5, 3}, {6, 3}},
         {{6, 0b0, 1}, {0, 0b100, 3}, {1, 0b101, 3}, {5, 0b11, 2}},
         {0x80, 6, 0, 4, 0, 8, 0x80, 5, 0x80, 0, 0x80, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HuffmanCode code = codeOf(c.counts);
        std::vector<int> expectedLength(256, 0);
        for (const Code& k : c.codes) {
            expectedLength[size_t(k.value)] = k.length;
            EXPECT_EQ(code.code(uint8_t(k.value)), k.bits) << "byte " << k.value;
        }
        for (int v = 0; v < 256; ++v) EXPECT_EQ(code.length(uint8_t(v)), expectedLength[size_t(v)]) << "byte " << v;
        EXPECT_EQ(code.dictionary_bytes(), c.dictionary);
    }
    // Equal counts over every byte: a balanced tree, each byte its own 8-bit code.
    ByteCounts flat;
    flat.fill(7);
    HuffmanCode code;
    code.build(flat);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(code.length(uint8_t(v)), 8);
        EXPECT_EQ(code.code(uint8_t(v)), uint32_t(v));
    }
    EXPECT_EQ(code.entries(), 255);
}

// A dictionary in file form of `count` entries: a chain in which entry i
// decodes a 0 bit as the byte i & 0xFF and a 1 bit as entry i + 1; the last
// entry decodes 0 as the byte 1 and 1 as the byte 2.
std::vector<uint8_t> chainDictionary(int count) {
    std::vector<uint8_t> bytes(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        FileIO::put_be16(&bytes[size_t(4 * i)], uint16_t(0x8000 | (last ? 1 : i & 0xFF)));
        FileIO::put_be16(&bytes[size_t(4 * i + 2)], uint16_t(last ? 0x8002 : 4 * (i + 1)));
    }
    return bytes;
}

TEST(ScanLineBounds, DictionaryOfTheLargestSizeLoadsAndOnePastIsRefused) {
    HuffmanCode code;
    std::string error;
    const std::vector<uint8_t> largest = chainDictionary(HuffmanCode::kMostEntries);
    ASSERT_TRUE(code.load(largest.data(), HuffmanCode::kMostEntries, error)) << error;
    EXPECT_EQ(code.entries(), 511);
    ASSERT_EQ(code.decode_table().size(), 511u);
    // The last entry is reached from the one before it and decodes as a leaf.
    EXPECT_EQ(code.decode_table()[509][0x80].next, 0x8001);
    EXPECT_EQ(code.decode_table()[509][0x80].bits, 2);
    EXPECT_EQ(code.decode_table()[510][0x00].next, 0x8001);

    // References one entry past a dictionary of two, each on a buffer of
    // exactly its entries: through an entry whose first value is a reference
    // (checked as leaf entries are resolved) and through one whose first
    // value is a leaf (checked as offsets become indices).
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Bad> bad = {
        {"first value one past", {0, 8, 0x80, 1, 0x80, 2, 0x80, 3}},
        {"second value one past", {0, 4, 0, 8, 0x80, 2, 0x80, 3}},
        {"second value one past after a leaf", {0x80, 1, 0, 8, 0x80, 2, 0x80, 3}},
        {"second value not a multiple of 4 after a leaf", {0x80, 1, 0, 5, 0x80, 2, 0x80, 3}},
        {"far past after a leaf", {0x80, 1, 0x7F, 0xFC, 0x80, 2, 0x80, 3}},
    };
    for (const Bad& b : bad) {
        std::vector<uint8_t> exact(b.bytes);
        HuffmanCode c;
        std::string why;
        EXPECT_FALSE(c.load(exact.data(), 2, why)) << b.what;
        EXPECT_NE(why.find("names no entry"), std::string::npos) << b.what << ": " << why;
        EXPECT_FALSE(c.has_dictionary()) << b.what;
    }
    // The last entry itself is a fine reference.
    const std::vector<uint8_t> lastEntry = {0x80, 1, 0, 4, 0x80, 2, 0x80, 3};
    EXPECT_TRUE(code.load(lastEntry.data(), 2, error)) << error;
}

// A block of one chunk of one line of `columns` one-byte pixels whose
// dictionary has `entries` entries (the chain above) and whose line is the
// given record.
std::string blockWithDictionary(int entries, int columns, const std::vector<uint8_t>& record) {
    FileIO::RiffHeader h;
    h.version = 0x22000;
    h.rows = 1;
    h.columns = int16_t(columns);
    h.flags = FileIO::kRiffNoLevelTable;
    h.kind = 8;
    h.levels = 256;
    h.dictionary_size = int16_t(entries);
    h.chunk[0] = FileIO::kRiffHeaderSize + 4 * entries;
    h.data_length = h.chunk[0] + int32_t(record.size());
    std::string bytes(size_t(FileIO::kRiffHeaderSize), '\0');
    h.to_bytes(reinterpret_cast<uint8_t*>(bytes.data()));
    const std::vector<uint8_t> dictionary = chainDictionary(std::max(entries, 1));
    bytes.append(dictionary.begin(), dictionary.begin() + 4 * std::max(entries, 0));
    bytes.append(record.begin(), record.end());
    return bytes;
}

TEST(ScanLineBounds, BlockWithTheLargestDictionaryDecodesThroughItsLastEntry) {
    // 100 one-byte pixels: the first difference is coded 510 ones and a zero
    // (the byte 1 of the last entry), the other 98 a zero each (the byte 0).
    const int columns = 100;
    std::vector<uint8_t> payload(78, 0); // 609 bits, rounded up to even bytes
    for (int bit = 0; bit < 510; ++bit) payload[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
    std::vector<uint8_t> record = {FileIO::kMethodHuffman, 9, 0, uint8_t(4 + payload.size())};
    record.insert(record.end(), payload.begin(), payload.end());
    const std::string bytes = blockWithDictionary(511, columns, record);
    std::istringstream in(bytes);
    std::string error;
    auto r = FileIO::RiffReader::open(in, long(bytes.size()), 256, 0, error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->chunk(0), FileIO::RiffReader::Chunk::Present);
    std::vector<uint8_t> line(static_cast<size_t>(columns));
    ASSERT_EQ(r->scan(line.data()), FileIO::RiffReader::kLine);
    EXPECT_EQ(line[0], 9);
    for (int i = 1; i < columns; ++i) ASSERT_EQ(line[size_t(i)], 10) << i;

    // One entry more is refused as the block opens.
    const std::string tooMany = blockWithDictionary(512, columns, record);
    std::istringstream in2(tooMany);
    EXPECT_FALSE(FileIO::RiffReader::open(in2, long(tooMany.size()), 256, 0, error));
    EXPECT_NE(error.find("512 entries"), std::string::npos) << error;
}

// The records written for first lines whose codings tie, pinned byte for
// byte as the file holds them, and read back.
TEST(ScanLineBounds, TiedCodingsWriteHuffmanThenRunLengthThenStored) {
    const HuffmanCode noCode;
    const HuffmanCode oneBit = codeOf({{0, 1}, {1, 1}});   // 0 -> 0, 1 -> 1
    const HuffmanCode twoBits = codeOf({{0, 1}, {1, 1}, {2, 1}}); // 0 -> 10
    ByteCounts flat;
    flat.fill(1);
    HuffmanCode eightBits; // every byte its own 8-bit code
    eightBits.build(flat);
    std::vector<uint8_t> zeros(33, 0);
    zeros[0] = 9;
    struct Case {
        const char* what;
        const HuffmanCode* code;
        std::vector<uint8_t> transformed;
        std::vector<uint8_t> record;
    };
    const std::vector<Case> cases = {
        {"Huffman and run-length both 8 bytes", &oneBit, zeros, {0, 9, 0, 8, 0, 0, 0, 0}},
        {"run-length shorter than Huffman", &twoBits, zeros, {2, 9, 0, 8, 1, 31, 0, 0}},
        {"all three the largest record", &eightBits, {9, 7, 7, 7, 7}, {0, 9, 0, 8, 7, 7, 7, 7}},
        {"run-length and stored the largest, no Huffman", &noCode, {9, 7, 7, 7, 7}, {2, 9, 0, 8, 1, 3, 7, 0}},
        {"only stored fits", &noCode, {9, 1, 2, 3, 4}, {1, 9, 0, 8, 1, 2, 3, 4}},
        {"stored with its pad", &noCode, {9, 1, 2, 3, 4, 5}, {1, 9, 0, 10, 1, 2, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int columns = int(c.transformed.size());
        const std::vector<uint8_t> line = lineOf(c.transformed);
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        FileIO::RiffWriter w(stream, 1, columns, 8, 0, false, 0);
        FileIO::RiffHeader& h = w.header();
        h.version = 0x22000;
        h.rows = 1;
        h.columns = int16_t(columns);
        h.flags = FileIO::kRiffNoLevelTable;
        h.kind = 8;
        h.levels = 256;
        w.write_header();
        if (c.code->has_dictionary()) {
            const std::vector<uint8_t> d = c.code->dictionary_bytes();
            stream.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
            h.dictionary_size = int16_t(c.code->entries());
            w.code() = *c.code;
        }
        w.chunk(8, 0);
        w.scan(line.data());
        w.close(true);
        const std::string bytes = stream.str();
        ASSERT_EQ(bytes.size(), size_t(h.chunk[0]) + c.record.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + h.chunk[0], bytes.end()), c.record);

        std::istringstream in(bytes);
        std::string error;
        auto r = FileIO::RiffReader::open(in, long(bytes.size()), 256, 0, error);
        ASSERT_TRUE(r) << error;
        ASSERT_EQ(r->chunk(0), FileIO::RiffReader::Chunk::Present);
        std::vector<uint8_t> back(line.size());
        ASSERT_EQ(r->scan(back.data()), FileIO::RiffReader::kLine);
        EXPECT_EQ(back, line);
    }
}

// Records decoded from a buffer of exactly their bytes into a line buffer of
// exactly the line's bytes.
TEST(ScanLineBounds, DamagedRecordsOnExactBuffersAreRefusedWithoutStrayingPastThem) {
    using Decoded = LineCoder::Decoded;
    const HuffmanCode none;
    // 2 -> 0, 0 -> 10, 1 -> 11.
    const HuffmanCode code = codeOf({{0, 1}, {1, 1}, {2, 1}});
    // A dictionary whose root leads back to itself: no bit reaches a leaf.
    HuffmanCode looping;
    std::string error;
    const uint8_t loop[] = {0, 0, 0, 0};
    ASSERT_TRUE(looping.load(loop, 1, error)) << error;

    struct Case {
        const char* what;
        int kind, columns;
        const HuffmanCode* code;
        std::vector<uint8_t> record;
        Decoded result;
        std::vector<uint8_t> line; // when decoded
    };
    const std::vector<uint8_t> one_to_eight = {5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> literal17(17, 3);
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        // Lengths (8 one-byte pixels: 12 bytes at most).
        {"shorter than a header", 8, 8, &none, {1, 5, 0}, Decoded::BadLength, {}},
        {"longer than the stored record", 8, 8, &none, {1, 5, 0, 14, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},
         Decoded::BadLength, {}},
        {"unknown method", 8, 8, &none, {3, 5, 0, 4}, Decoded::BadMethod, {}},
        // Stored.
        {"stored", 8, 8, &none, {1, 5, 0, 12, 1, 1, 1, 1, 1, 1, 1, 0}, Decoded::Line, one_to_eight},
        {"stored without its pad", 8, 8, &none, {1, 5, 0, 11, 1, 1, 1, 1, 1, 1, 1}, Decoded::Line, one_to_eight},
        {"stored cut short", 8, 8, &none, {1, 5, 0, 10, 1, 1, 1, 1, 1, 1}, Decoded::Damaged, {}},
        {"stored header alone", 8, 8, &none, {1, 5, 0, 4}, Decoded::Damaged, {}},
        // Run-length.
        {"run-length with its pad", 8, 8, &none, {2, 5, 0, 8, 1, 6, 1, 0}, Decoded::Line, one_to_eight},
        {"run-length literal and repeat", 8, 8, &none, {2, 5, 0, 12, 0, 2, 1, 1, 1, 1, 3, 1}, Decoded::Line,
         one_to_eight},
        {"literal cut short", 8, 8, &none, {2, 5, 0, 12, 0, 6, 1, 1, 1, 1, 1, 1}, Decoded::Damaged, {}},
        {"record ends after a literal's count", 8, 8, &none, {2, 5, 0, 6, 0, 0}, Decoded::Damaged, {}},
        {"record ends inside a repeat", 8, 8, &none, {2, 5, 0, 6, 1, 6}, Decoded::Damaged, {}},
        {"repeat past the line", 8, 8, &none, {2, 5, 0, 8, 1, 255, 1, 0}, Decoded::Damaged, {}},
        {"repeat one past the line", 8, 8, &none, {2, 5, 0, 8, 1, 7, 1, 0}, Decoded::Damaged, {}},
        // Four-byte pixels: the line fills the buffer but for its slack, and
        // a literal after a full line would write beyond it.
        {"literal longer than the line", 7, 6, &none, join({2, 5, 0, 28, 1, 22, 0, 0, 16}, join(literal17, {0, 0})),
         Decoded::Damaged, {}},
        {"run-length short of the line", 8, 8, &none, {2, 5, 0, 8, 1, 3, 1, 0}, Decoded::Damaged, {}},
        {"run-length without operations", 8, 8, &none, {2, 5, 0, 4}, Decoded::Damaged, {}},
        {"unknown operation", 8, 8, &none, {2, 5, 0, 8, 7, 0, 0, 0}, Decoded::BadMethod, {}},
        // Huffman.
        {"Huffman", 8, 8, &code, {0, 5, 0, 6, 0xB6, 0xC0}, Decoded::Line, {5, 5, 6, 8, 9, 11, 12, 14}},
        {"Huffman without its pad", 8, 8, &code, {0, 5, 0, 5, 0}, Decoded::Line, {5, 7, 9, 11, 13, 15, 17, 19}},
        {"Huffman ending on the record's last bit", 8, 17, &code, {0, 5, 0, 6, 0, 0}, Decoded::Line,
         {5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37}},
        {"Huffman cut short on a byte boundary", 8, 12, &code, {0, 5, 0, 6, 0xFF, 0xFF}, Decoded::Damaged, {}},
        {"Huffman cut short after its only byte", 8, 8, &code, {0, 5, 0, 5, 0xFF}, Decoded::Damaged, {}},
        {"Huffman code running past the record", 8, 17, &code, {0, 5, 0, 6, 0x00, 0x01}, Decoded::Damaged, {}},
        {"Huffman header alone", 8, 8, &code, {0, 5, 0, 4}, Decoded::Damaged, {}},
        {"Huffman never reaching a leaf", 8, 8, &looping, {0, 5, 0, 6, 0, 0}, Decoded::Damaged, {}},
        {"Huffman without a dictionary", 8, 8, &none, {0, 5, 0, 6, 0, 0}, Decoded::NoDictionary, {}},
        {"one-byte line needs no dictionary", 8, 1, &none, {0, 5, 0, 4}, Decoded::Line, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record on the heap in exactly its bytes; the line likewise.
        std::vector<uint8_t> record(c.record);
        LineCoder coder(c.kind, c.columns, false);
        std::vector<uint8_t> out(size_t(coder.length()));
        EXPECT_EQ(coder.decode(record.data(), int(record.size()), *c.code, out.data()), c.result);
        if (c.result == Decoded::Line) EXPECT_EQ(out, c.line);
    }
}

// A file that ends anywhere inside a chunk's lines, raw or coded, ends the
// reading with a failed read at the line it cuts, every line before it read.
TEST(ScanLineBounds, FileEndingInsideALineFailsThatLine) {
    const std::vector<std::vector<uint8_t>> lines = {{1, 2, 3, 4, 5}, {9, 9, 9, 9, 9}, {5, 4, 3, 2, 1}};
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "coded");
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        FileIO::RiffWriter w(stream, 3, 5, 8, 0, raw, 0);
        FileIO::RiffHeader& h = w.header();
        h.version = 0x22000;
        h.rows = 3;
        h.columns = 5;
        h.flags = uint16_t(FileIO::kRiffNoLevelTable | (raw ? FileIO::kRiffRaw : 0));
        h.kind = 8;
        h.levels = 256;
        w.write_header();
        w.chunk(8, 0);
        std::vector<size_t> ends; // where each line's bytes end
        for (const auto& l : lines) {
            w.scan(l.data());
            ends.push_back(size_t(stream.tellp()));
        }
        w.close(false);
        const std::string whole = stream.str();
        for (size_t cut = size_t(h.chunk[0]) + 1; cut < ends.back(); ++cut) {
            SCOPED_TRACE(cut);
            const std::string bytes = whole.substr(0, cut);
            std::istringstream in(bytes);
            std::string error;
            auto r = FileIO::RiffReader::open(in, long(bytes.size()), 256, 0, error);
            ASSERT_TRUE(r) << error;
            ASSERT_EQ(r->chunk(0), FileIO::RiffReader::Chunk::Present);
            for (size_t i = 0; i < lines.size(); ++i) {
                std::vector<uint8_t> out(5);
                if (ends[i] <= cut) {
                    ASSERT_EQ(r->scan(out.data()), FileIO::RiffReader::kLine) << "line " << i;
                    EXPECT_EQ(out, lines[i]) << "line " << i;
                } else {
                    EXPECT_EQ(r->scan(out.data()), FileIO::RiffReader::kReadFailed) << "line " << i;
                    break;
                }
            }
        }
    }
}

} // namespace scanline_bounds_test
