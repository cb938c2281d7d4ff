// Scan-line records: run-length operations, the Huffman code and its
// dictionary, and every line written reading back, the one-byte line too.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "fileio/riff_container.h"
#include "fileio/scanline_coding.h"

using namespace Zantiq::Orvella::FileIO;

namespace {

// Gives the finished record as a vector whose size is the length rlescan returned, so callers can
// check the stored length against size().
std::vector<uint8_t> runLengthOf(std::vector<uint8_t> line) {
    // rlescan is passed no capacity, so the buffer must be large enough before the call; it is cut
    // to the returned length afterwards.
    std::vector<uint8_t> out(2 * line.size() + 32);
    out.resize(size_t(rlescan(line.data(), int(line.size()), out.data())));
    return out;
}

} // namespace

TEST(ScanLineCoding, RunLengthOperationsFollowTheRules) {
    struct Case {
        const char* what;
        std::vector<uint8_t> line; // first byte then the rest
        std::vector<uint8_t> ops;  // the operations after the 4-byte header, pad included
    };
    // The first byte of a line goes into the record header, so 257 and 258 bytes leave 256 and 257
    // for the operations.
    std::vector<uint8_t> run256(257, 7), run257(258, 7);
    // An operation is 0 for literals or 1 for a repeat, then the count less one, then the data. In
    // the first case 0, 3 copies the four bytes 1 1 1 2, and 1, 3, 2 repeats 2 four times; that
    // makes nine operation bytes... with the last 0 as the pad to an even length. A repeat holds
    // at most 256 bytes here, so the 257th becomes a second repeat with count byte 0.
    const std::vector<Case> cases = {
        {"literal then run", {9, 1, 1, 1, 2, 2, 2, 2, 2}, {0, 3, 1, 1, 1, 2, 1, 3, 2, 0}},
        {"run only looked for with 4 left", {9, 1, 2, 1, 1, 1, 1, 1}, {0, 6, 1, 2, 1, 1, 1, 1, 1, 0}},
        {"short tail is one literal", {9, 5, 6}, {0, 1, 5, 6}},
        {"256 equal bytes", run256, {1, 255, 7, 0}},
        {"257 equal bytes", run257, {1, 255, 7, 1, 0, 7}},
        {"one-byte line has no operations", {9}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> rec = runLengthOf(c.line);
        // Stops the test before the header bytes are indexed and before begin() + 4 could pass the
        // end.
        ASSERT_GE(rec.size(), 4u) << c.what;
        EXPECT_EQ(rec[0], kMethodRunLength) << c.what;
        EXPECT_EQ(rec[1], c.line[0]) << c.what;
        // The stored length is big-endian and covers the header and the pad: the first case has 4
        // + 10 = 14 bytes.
        EXPECT_EQ(get_be16(&rec[2]), rec.size()) << c.what;
        EXPECT_EQ(rec.size() % 2, 0u) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(rec.begin() + 4, rec.end()), c.ops) << c.what;
    }
}

TEST(ScanLineCoding, HuffmanTreeTiesAndTheLoneByte) {
    ByteCounts counts{};
    counts[0] = 10; // only byte 0 occurs: byte 1 still gets a code
    HuffmanCode code;
    code.build(counts);
    EXPECT_EQ(code.length(0), 1);
    EXPECT_EQ(code.length(1), 1);
    EXPECT_EQ(code.code(1), 0u); // the lighter one is the left child
    EXPECT_EQ(code.code(0), 1u);
    EXPECT_EQ(code.length(2), 0);
    // Two leaves under one node make a single dictionary entry.
    EXPECT_EQ(code.entries(), 1);
}

TEST(ScanLineCoding, DictionaryLoadsLeafEntriesAndRefusesBadCodes) {
    // Entry 0 {4, 8}; entries 1 and 2 stand for the leaves 65 and 66.
    const uint8_t good[] = {0, 4, 0, 8, 0xFF, 0xFF, 0, 65, 0xFF, 0xFF, 0, 66};
    HuffmanCode code;
    std::string error;
    ASSERT_TRUE(code.load(good, 3, error)) << error;
    // References in the stored form are byte offsets at four bytes an entry, so 4 means entry 1
    // and 8 means entry 2. Loading replaces a reference to a leaf entry with the leaf itself,
    // marked by the top bit.
    EXPECT_EQ(code.dictionary()[0][0], 0x8000 | 65);
    EXPECT_EQ(code.dictionary()[0][1], 0x8000 | 66);

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        int count;
    };
    // Two entries take 8 bytes, so offset 12 would be entry 3, past the end. The oversized case
    // supplies all 512 * 4 bytes, so its data is not short for the count given.
    const std::vector<Bad> bad = {
        {"reference past the end", {0, 4, 0, 12, 0x80, 1, 0x80, 2}, 2},
        {"reference not a multiple of 4", {0, 5, 0x80, 1, 0x80, 1, 0x80, 2}, 2},
        {"no entries", {}, 0},
        {"too many entries", std::vector<uint8_t>(512 * 4, 0x80), 512},
    };
    for (const Bad& b : bad) {
        // A fresh code and message for each case, so text left by an earlier refusal cannot
        // satisfy the check on why.
        HuffmanCode c;
        std::string why;
        EXPECT_FALSE(c.load(b.bytes.data(), b.count, why)) << b.what;
        EXPECT_FALSE(why.empty()) << b.what;
    }
}

namespace {

// The decode table checked against the dictionary walked a bit at a time:
// for every entry and look-ahead, the leaf or entry reached and the bits used.
void expectTableWalksTheDictionary(const HuffmanCode& code, const char* what) {
    const auto& d = code.dictionary();
    const auto& table = code.decode_table();
    // Must hold before table[entry] is indexed. A failed ASSERT leaves this helper but not the
    // test that called it.
    ASSERT_EQ(table.size(), d.size()) << what;
    for (size_t entry = 0; entry < d.size(); ++entry)
        for (int look = 0; look < 256; ++look) {
            uint16_t at = uint16_t(entry);
            int used = 0;
            while (used < 8) {
                // Look-ahead bits are taken from the highest down: 0x80 gives a 1 first, then
                // seven 0s.
                at = d[at][size_t((look >> (7 - used)) & 1)];
                ++used;
                // A value with the top bit set is a leaf, not an index, so the walk must end
                // before it is used in d[at]. If eight bits pass without a leaf, at is the entry
                // where decoding goes on, which is why the table needs a row per entry.
                if (at & 0x8000) break;
            }
            const HuffmanCode::Step step = table[entry][size_t(look)];
            ASSERT_EQ(step.next, at) << what << ": entry " << entry << " look " << look;
            ASSERT_EQ(step.bits, used) << what << ": entry " << entry << " look " << look;
        }
}

} // namespace

TEST(ScanLineCoding, DecodeTableStepsAsTheDictionaryWalks) {
    // Counts growing like a Fibonacci series: codes far longer than 8 bits.
    ByteCounts deep{};
    uint64_t a = 1, b = 1;
    // The step moves b into a and their sum into b, giving 1, 1, 2, 3, 5 and so on for bytes 0 to
    // 39.
    for (int i = 0; i < 40; ++i, b += a, a = b - a) deep[size_t(i)] = a;
    // Every byte, unevenly.
    ByteCounts all{};
    // The counts run from 1 to 101 and are never zero, so no byte is left without a code: byte 0
    // gets 1, byte 1 gets 38, byte 3 gets 11.
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint64_t(1 + (i * 37) % 101);
    for (const auto& [what, counts] : {std::pair{"deep code", deep}, std::pair{"every byte", all}}) {
        HuffmanCode code;
        code.build(counts);
        expectTableWalksTheDictionary(code, what);
    }
    // A loaded dictionary whose entry 0 leads back to itself on a 0 bit: a run
    // of zeros stops after eight bits at the entry reached.
    const uint8_t looping[] = {0, 0, 0, 4, 0xFF, 0xFF, 0, 65};
    HuffmanCode code;
    std::string error;
    ASSERT_TRUE(code.load(looping, 2, error)) << error;
    expectTableWalksTheDictionary(code, "looping dictionary");
    EXPECT_EQ(code.decode_table()[0][0].next, 0);
    EXPECT_EQ(code.decode_table()[0][0].bits, 8);
    // The first bit is 1, which takes the reference 4 to entry 1, already replaced by leaf 65 on
    // loading.
    EXPECT_EQ(code.decode_table()[0][0x80].next, 0x8000 | 65);
}

namespace {

// Writes the lines as one chunk of a block and reads them back.
std::vector<std::vector<uint8_t>> roundTrip(int kind, int columns, const std::vector<std::vector<uint8_t>>& lines,
                                            bool raw, bool huffman) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    RiffWriter w(stream, int(lines.size()), columns, kind, 0, raw, 0);
    RiffHeader& h = w.header();
    h.version = 0x22000;
    h.rows = int16_t(lines.size());
    h.columns = int16_t(columns);
    h.flags = uint16_t(kRiffNoLevelTable | (raw ? kRiffRaw : 0));
    h.kind = int16_t(kind);
    h.levels = 256;
    w.write_header();
    // Raw lines use no dictionary, so huffman makes no difference when raw is set.
    if (huffman && !raw) {
        ByteCounts counts{};
        // The code is built from the counts of all the lines, so counting has to finish before the
        // dictionary is written, and that comes before the chunk is begun.
        for (const auto& l : lines) w.count(l.data(), counts);
        h.dictionary_size = int16_t(w.write_dictionary(counts));
    }
    w.chunk(kind, 0);
    for (const auto& l : lines) w.scan(l.data());
    w.close(true);
    const long length = long(stream.str().size());
    std::string error;
    auto r = RiffReader::open(stream, length, 256, 0, error);
    EXPECT_TRUE(r) << error;
    std::vector<std::vector<uint8_t>> back;
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // above and the empty result then fails the caller's comparison too.
    if (!r) return back;
    EXPECT_EQ(r->chunk(0), RiffReader::Chunk::Present);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Filled with 0xEE so that bytes the reader leaves unset show up as a difference from the
        // line, unless it holds 0xEE there itself.
        std::vector<uint8_t> out(size_t(4 * columns) + 8, 0xEE);
        EXPECT_EQ(r->scan(out.data()), RiffReader::kLine) << "line " << i;
        out.resize(lines[i].size());
        back.push_back(out);
    }
    // No buffer is needed, as all the lines have been read and the call should report the end of
    // the chunk.
    EXPECT_EQ(r->scan(nullptr), RiffReader::kChunkDone);
    return back;
}

} // namespace

TEST(ScanLineCoding, EveryLineWrittenReadsBack) {
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int kind : {7, 8}) {
        for (int columns : {1, 2, 3, 4, 5, 17, 33, 64, 300}) {
            const int length = line_bytes(kind, columns);
            std::vector<std::vector<uint8_t>> lines;
            for (int y = 0; y < 6; ++y) {
                std::vector<uint8_t> line(static_cast<size_t>(length));
                // The three patterns come twice in six rows: i / 7 gives runs of seven equal
                // bytes, random() gives few runs, and 200 makes the line one long run.
                for (int i = 0; i < length; ++i) {
                    // Smooth rows, noisy rows and repeated rows.
                    line[size_t(i)] = y % 3 == 0 ? uint8_t(i / 7) : y % 3 == 1 ? uint8_t(random()) : uint8_t(200);
                }
                lines.push_back(line);
            }
            for (bool raw : {false, true})
                for (bool huffman : {false, true})
                    EXPECT_EQ(roundTrip(kind, columns, lines, raw, huffman), lines)
                        << "kind " << kind << " columns " << columns << " raw " << raw << " huffman " << huffman;
        }
    }
}

TEST(ScanLineCoding, DamagedRecordsAreRefusedWithoutReadingPastThem) {
    // One line of 8 equal one-byte pixels, written as one repeat, then spoiled.
    const std::vector<uint8_t> line = {5, 5, 5, 5, 5, 5, 5, 5};
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        RiffWriter w(stream, 1, 8, 8, 0, false, 0);
        w.header() = RiffHeader{};
        w.header().version = 0x22000;
        w.header().rows = 1;
        w.header().columns = 8;
        w.header().flags = kRiffNoLevelTable;
        w.header().kind = 8;
        w.header().levels = 256;
        w.write_header();
        w.chunk(8, 0);
        w.scan(line.data());
        w.close(true);
    }
    const std::string good = stream.str();
    struct Spoil {
        const char* what;
        size_t offset;
        uint8_t value;
        int result;
    };
    // With no level table or dictionary, the record follows the header directly. Its eight bytes
    // are the method, the first pixel 5, the length 0 8, then the repeat 1 6 5 and a pad. So rec +
    // 3 is the low byte of the length, rec + 4 the operation and rec + 5 the count less one; 200
    // there asks for 201 bytes where 7 are left.
    const size_t rec = kRiffHeaderSize;
    const std::vector<Spoil> spoils = {
        {"unknown method", rec, 7, RiffReader::kBadMethod},
        {"length below the least", rec + 3, 2, RiffReader::kBadLength},
        {"length above the line's", rec + 3, 40, RiffReader::kBadLength},
        {"run past the line", rec + 5, 200, RiffReader::kBadMethod},
        {"unknown operation", rec + 4, 9, RiffReader::kBadMethod},
        {"huffman without a dictionary", rec, 0, RiffReader::kNoDictionary},
    };
    for (const Spoil& s : spoils) {
        // Works on a copy, so one byte differs from the good file in each case.
        std::string bytes = good;
        bytes[s.offset] = char(s.value);
        std::stringstream in(bytes, std::ios::in | std::ios::binary);
        std::string error;
        auto r = RiffReader::open(in, long(bytes.size()), 256, 0, error);
        // The damage lies in the record and not in the header, so opening must succeed and the
        // refusal has to come from scan.
        ASSERT_TRUE(r) << s.what << ": " << error;
        ASSERT_EQ(r->chunk(0), RiffReader::Chunk::Present);
        std::vector<uint8_t> out(64);
        EXPECT_EQ(r->scan(out.data()), s.result) << s.what;
    }
    // Cut short inside the record.
    std::string cut = good.substr(0, kRiffHeaderSize + 5);
    std::stringstream in(cut, std::ios::in | std::ios::binary);
    std::string error;
    auto r = RiffReader::open(in, long(cut.size()), 256, 0, error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->chunk(0), RiffReader::Chunk::Present);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(r->scan(out.data()), RiffReader::kReadFailed);
}
