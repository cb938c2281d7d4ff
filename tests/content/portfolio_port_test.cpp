// Portfolio files of earlier releases read record by record: the attribute
// chain across blocks, the layer records' tables, name lookups and tiles,
// and damaged files (a looping chain, records too long for their block,
// tables beyond their body, short files) ended with an error.
#include "content/types/portfolio_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace portfolio_port_test {
namespace {

using namespace Zantiq::Orvella::Content;

// Writes the highest byte first, as i = 0 shifts by 24: 0x11223344 is stored as 11 22 33 44. The
// string must already reach to at + 4, because nothing here makes it grow.
void PutBe32(std::string& file, long at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[std::size_t(at + i)] = char((v >> (24 - 8 * i)) & 0xFF);
}
// Takes an int, so that a negative count can be written too: -1 becomes FF FF.
void PutBe16(std::string& file, long at, int v) {
    file[std::size_t(at)] = char((v >> 8) & 0xFF);
    file[std::size_t(at + 1)] = char(v & 0xFF);
}
// The reference to an array of five accepts exactly four letters and the terminator. Going through
// uint8_t keeps a high character from spreading its sign into the other bytes. "FLOT" gives
// 0x464C4F54.
constexpr uint32_t Code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// A file of `blocks` blocks whose header names `second` as the second
// attribute block; records are written with Record.
struct PortFile {
    // The blocks start out as zeros, and the word at offset 12 names the second attribute block.
    // The default of -1 is stored as FFFFFFFF and means that the chain has no further block.
    explicit PortFile(int blocks, int32_t second = -1) : bytes(std::size_t(blocks) * kPortBlockSize, '\0') {
        PutBe32(bytes, 12, uint32_t(second));
    }
    // A record header at (block, offset) of that length and type.
    void Record(int block, long offset, uint32_t length, uint32_t type) {
        const long at = block * kPortBlockSize + offset;
        PutBe32(bytes, at, length);
        PutBe32(bytes, at + 4, type);
    }
    // A layer record with its flags, table counts and name; its length holds
    // the table the flags call for unless given.
    void Layer(int block, long offset, uint32_t flags, int rows, int cols, const std::string& name,
               uint32_t length = 0) {
        // Bit 0 of the flags chooses the table's shape: with 3 rows and 7 columns it holds 6 words
        // as pairs, or 21 words as a grid.
        const long entries = (flags & 1) ? rows * 2 : rows * cols;
        // A length of 0 asks for the fitting one. The damaged cases pass their own, so that length
        // and table disagree.
        if (length == 0) length = uint32_t(kPortRecordHeaderSize + kPortLayerTableOffset + 4 * entries);
        Record(block, offset, length, Code("FLOT"));
        const long body = block * kPortBlockSize + offset + kPortRecordHeaderSize;
        PutBe32(bytes, body, flags);
        PutBe16(bytes, body + 8, rows);
        PutBe16(bytes, body + 10, cols);
        // The name is stored as a length byte followed by its characters, so it can have at most
        // 255.
        bytes[std::size_t(body + 56)] = char(name.size());
        std::memcpy(bytes.data() + body + 57, name.data(), name.size());
        // The guard is the end of the file, not the end of the record, so a table announced as too
        // large never writes past the string. A negative number of entries skips the loop.
        for (long i = 0; i < entries && body + kPortLayerTableOffset + 4 * i + 4 <= long(bytes.size()); ++i)
            PutBe32(bytes, body + kPortLayerTableOffset + 4 * i, 0x01020304u);
    }
    // The next-block word of an attribute block's header.
    void Chain(int block, int32_t next) { PutBe32(bytes, block * kPortBlockSize, uint32_t(next)); }
    std::string bytes;
};

// Lets the unique_ptr close the file on each way out of a test, including a failed ASSERT.
struct PortCloser {
    void operator()(portfolio_port* p) const { close_port_file(p); }
};
using Port = std::unique_ptr<portfolio_port, PortCloser>;

Port Open(const PortFile& file) { return Port(open_port_bytes(file.bytes)); }

// Bodies arrive already turned into the machine's byte order, so a plain copy gives the value.
// memcpy also works at offsets that are not aligned for a word.
uint32_t HostWord(const std::vector<unsigned char>& body, long at) {
    uint32_t v = 0;
    std::memcpy(&v, body.data() + at, 4);
    return v;
}

// The result points to one static buffer that the next call overwrites, so use it before calling
// again. The length byte limits the text to 255 characters.
const unsigned char* Pascal(const char* text) {
    static unsigned char buffer[256];
    buffer[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

// A record that ends exactly at the block's end is read; the traversal goes
// on at offset 24 of the next attribute block; free space is skipped.
TEST(PortfolioPort, TheChainContinuesIntoTheNextBlock) {
    // The header leads from block 0 to block 2. Block 1 is not part of the chain, so nothing from
    // it may turn up.
    PortFile file(3, 2);
    file.Record(0, kPortHeaderSize, uint32_t(kPortBlockSize - 16 - kPortHeaderSize), Code("FREE"));
    // 16 bytes are just the record header, so the body is empty, and the record ends on the
    // block's last byte.
    file.Record(0, kPortBlockSize - 16, 16, Code("FSKT"));
    file.Chain(2, -1);
    file.Record(2, kPortBlockHeaderSize, 24, Code("FSKT"));
    PutBe32(file.bytes, 2 * kPortBlockSize + kPortBlockHeaderSize + 16, 0xAABBCCDDu);
    file.Record(2, kPortBlockHeaderSize + 24, 16, Code("DONE"));
    Port port = Open(file);
    ASSERT_TRUE(port);
    EXPECT_EQ(start_attr_traversal(port.get()), 2);
    std::vector<std::pair<int32_t, int32_t>> places;
    std::vector<uint32_t> types;
    uint32_t type = 0;
    attr_pointer where;
    PortRecordBody last;
    // The loop ends on a null body, not on an empty one: the header-only record counts as a
    // record.
    while (PortRecordBody body = next_general_attr(port.get(), &type, &where)) {
        places.emplace_back(where.block, where.offset);
        types.push_back(type);
        // Skips the empty body of the first FSKT record, so this keeps the one from block 2. It
        // stays readable while the traversal moves on.
        if (type == Code("FSKT") && !body->empty()) last = body;
    }
    // The chain runs out into zero bytes, a record too short to be one.
    EXPECT_EQ(places, (std::vector<std::pair<int32_t, int32_t>>{
                          {0, int32_t(kPortBlockSize - 16)}, {2, 24}, {2, 48}}));
    EXPECT_EQ(types, (std::vector<uint32_t>{Code("FSKT"), Code("FSKT"), Code("DONE")}));
    ASSERT_TRUE(last);
    EXPECT_EQ(HostWord(*last, 0), 0xAABBCCDDu);
}

TEST(PortfolioPort, ALayerTableHoldsPairsOrRowsByColumns) {
    for (const uint32_t flags : {0x11u, 0x10u}) {
        PortFile file(1);
        file.Layer(0, kPortHeaderSize, flags, 3, 7, "Layer");
        Port port = Open(file);
        ASSERT_TRUE(port);
        (void)start_attr_traversal(port.get());
        uint32_t type = 0;
        PortRecordBody body = next_attr(port.get(), &type, nullptr);
        ASSERT_TRUE(body) << port->lastError();
        // Three pairs make 6 words, 3 rows of 7 columns make 21.
        const std::size_t entries = flags & 1 ? 6 : 21;
        EXPECT_EQ(body->size(), std::size_t(kPortLayerTableOffset) + 4 * entries);
        EXPECT_EQ(HostWord(*body, 0), flags);
        // Looks at the table's last word, as turning that stopped early would leave this one in
        // file order.
        EXPECT_EQ(HostWord(*body, kPortLayerTableOffset + 4 * long(entries - 1)), 0x01020304u);
        int16_t rows = 0;
        // Rows and columns are two 16-bit numbers side by side. Turning them as one 32-bit word
        // would put the 7 where the 3 belongs.
        std::memcpy(&rows, body->data() + 8, 2);
        EXPECT_EQ(rows, 3);
    }
}

TEST(PortfolioPort, NamedLayersAreFoundByTheirExactName) {
    PortFile file(1);
    file.Layer(0, kPortHeaderSize, 0x00, 1, 1, "Sky");
    const long second = kPortHeaderSize + kPortRecordHeaderSize + kPortLayerTableOffset + 4;
    // Both records are called Sky and differ in their flags. The lookup must pass over the one
    // with 0x00 and return this one with 0x10, although it comes later.
    file.Layer(0, second, 0x10, 1, 1, "Sky");
    Port port = Open(file);
    ASSERT_TRUE(port);
    attr_pointer where;
    ASSERT_TRUE(lookup_FLOT_resource(port.get(), Pascal("Sky"), &where));
    EXPECT_EQ(where.block, 0);
    EXPECT_EQ(where.offset, second);
    EXPECT_TRUE(get_FLOT_resource(port.get(), Pascal("Sky")));
    EXPECT_FALSE(lookup_FLOT_resource(port.get(), Pascal("sky"), &where));
    // A failed lookup does not leave the previous place standing; it sets the block to -1.
    EXPECT_EQ(where.block, -1);
    uint32_t type = 1;
    // Reading by place ignores the flags: the layer that the lookup passed over can still be read
    // directly.
    const attr_pointer first{0, int32_t(kPortHeaderSize)};
    EXPECT_TRUE(read_attr(port.get(), &first, &type));
    EXPECT_EQ(type, Code("FLOT"));
    // The same block number as a failed lookup leaves behind. Reading there gives no body and
    // resets the type to 0.
    const attr_pointer none{-1, 0};
    EXPECT_FALSE(read_attr(port.get(), &none, &type));
    EXPECT_EQ(type, 0u);
}

TEST(PortfolioPort, TilesAreTurnedWordByWordAndTileZeroHoldsTheHeader) {
    // Block 7 does not exist in this file of two blocks. The file opens all the same, and the
    // number serves as a value to find in tile 0.
    PortFile file(2, 7);
    PutBe32(file.bytes, kPortBlockSize + 4, 0x11223344u);
    Port port = Open(file);
    ASSERT_TRUE(port);
    std::vector<unsigned char> tile(kPortTileSize, 0xEE);
    ASSERT_TRUE(read_data_tile(port.get(), 0, tile.data()));
    EXPECT_EQ(HostWord(tile, 12), 7u);
    ASSERT_TRUE(read_data_tile(port.get(), 1, tile.data()));
    EXPECT_EQ(HostWord(tile, 4), 0x11223344u);
    // A tile beyond the file is not read; the buffer stays as it was.
    std::fill(tile.begin(), tile.end(), 0xEE);
    EXPECT_FALSE(read_data_tile(port.get(), 2, tile.data()));
    EXPECT_EQ(tile[0], 0xEE);
}

// Damaged files end the traversal with a reason and read nothing beyond.
TEST(PortfolioPort, DamagedChainsAndRecordsEndWithAnError) {
    struct Case {
        const char* what;
        PortFile file;
        const char* reason;
    };
    std::vector<Case> cases;
    {
        // The header leads to block 1, then 2, then 1 again. One FREE record fills each block's
        // remaining space, so the traversal has to follow the chain.
        PortFile loop(3, 1);
        loop.Record(0, kPortHeaderSize, uint32_t(kPortBlockSize - kPortHeaderSize), Code("FREE"));
        loop.Chain(1, 2);
        loop.Record(1, kPortBlockHeaderSize, uint32_t(kPortBlockSize - kPortBlockHeaderSize), Code("FREE"));
        loop.Chain(2, 1);
        loop.Record(2, kPortBlockHeaderSize, uint32_t(kPortBlockSize - kPortBlockHeaderSize), Code("FREE"));
        cases.push_back({"a chain that comes back to a block", loop, "loops"});
    }
    {
        PortFile outside(1, 40);
        outside.Record(0, kPortHeaderSize, uint32_t(kPortBlockSize - kPortHeaderSize), Code("FREE"));
        cases.push_back({"a chain into a block past the file", outside, "outside the file"});
    }
    {
        PortFile tooLong(2);
        // The record starts behind the header but is as long as a whole block. The second block
        // would have room for the excess, so it is the block's limit that refuses it, not the
        // file's.
        tooLong.Record(0, kPortHeaderSize, uint32_t(kPortBlockSize), Code("FSKT"));
        cases.push_back({"a record longer than its block", tooLong, "does not fit"});
    }
    {
        PortFile table(1);
        // 100 by 100 entries need 40000 bytes, while the record has room for two words behind its
        // fixed part.
        table.Layer(0, kPortHeaderSize, 0x10, 100, 100, "Big", 16 + 248 + 8);
        cases.push_back({"a table beyond its record", table, "table"});
    }
    {
        PortFile negative(1);
        negative.Layer(0, kPortHeaderSize, 0x00, -1, 5, "Neg", 16 + 248);
        cases.push_back({"negative table counts", negative, "table"});
    }
    {
        PortFile shortLayer(1);
        shortLayer.Record(0, kPortHeaderSize, 16 + 100, Code("FLOT"));
        cases.push_back({"a layer record without its fixed part", shortLayer, "shorter"});
    }
    for (Case& c : cases) {
        Port port = Open(c.file);
        // Opening succeeds for all the damaged files; the damage shows once records are read.
        ASSERT_TRUE(port) << c.what;
        (void)start_attr_traversal(port.get());
        // The limit of 4 ends the loop even if a traversal kept returning records from a looping
        // chain.
        int records = 0;
        while (next_general_attr(port.get(), nullptr, nullptr) && records < 4) ++records;
        EXPECT_EQ(records, 0) << c.what;
        EXPECT_NE(port->lastError().find(c.reason), std::string::npos) << c.what << ": " << port->lastError();
        EXPECT_FALSE(lookup_FLOT_resource(port.get(), Pascal("Big"), nullptr)) << c.what;
    }
}

TEST(PortfolioPort, AFileShorterThanItsHeaderDoesNotOpen) {
    EXPECT_EQ(open_port_bytes(std::string(100, '\0')), nullptr);
    EXPECT_EQ(open_port_file(TKvoStringUTF8("/nonexistent/portfolio")), nullptr);
    // Closing a null port is allowed, so the result of a failed open can be passed on without a
    // check.
    close_port_file(nullptr);
}

} // namespace
} // namespace portfolio_port_test
