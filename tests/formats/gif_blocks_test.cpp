// GIF pictures as their image blocks and LZW codes make them: blocks that no
// delay separates are one picture, drawn in order over the screen; blocks
// after a delay, a wait for the user or in a looping animation are frames
// of their own, noted and left; every code size the format allows is read,
// with its table cleared when full or kept full until the data ends.
#include "format_test_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace format_tests;

namespace {

using Rgb = std::array<uint8_t, 3>;

// The LZW data of `indices` as an image block holds it: the code size, the
// codes in sub-blocks, their terminator. A clear code starts the codes; a
// table that reaches 4,096 codes is cleared then, or kept as it is to the end.
std::vector<uint8_t> GifData(const std::vector<unsigned>& indices, unsigned codeSize, bool clearWhenFull) {
    const unsigned clear = 1u << codeSize, end = clear + 1;
    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    unsigned count = 0, width = codeSize + 1;
    auto put = [&](unsigned code) {
        bits |= code << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
    };
    std::map<std::pair<unsigned, unsigned>, unsigned> table;
    unsigned next = end + 1;
    put(clear);
    unsigned string = indices.front();
    for (size_t i = 1; i < indices.size(); ++i) {
        if (const auto found = table.find({string, indices[i]}); found != table.end()) {
            string = found->second;
            continue;
        }
        put(string);
        if (next >= (1u << width) && width < 12) ++width;
        if (next < 4096) {
            table[{string, indices[i]}] = next++;
        } else if (clearWhenFull) {
            put(clear);
            table.clear();
            next = end + 1;
            width = codeSize + 1;
        }
        string = indices[i];
    }
    put(string);
    if (next >= (1u << width) && width < 12) ++width;
    put(end);
    if (count > 0) packed.push_back(uint8_t(bits));
    std::vector<uint8_t> data = {uint8_t(codeSize)};
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        data.push_back(uint8_t(n));
        data.insert(data.end(), packed.begin() + long(at), packed.begin() + long(at + n));
    }
    data.push_back(0);
    return data;
}

// A graphic control block's fields.
struct Control {
    unsigned delay = 0;
    bool waitForUser = false;
    unsigned disposal = 0;
    int transparent = -1;
};

struct Block {
    unsigned left, top, width, height;
    std::vector<unsigned> indices;
    std::vector<Rgb> colors; // its own table (a power of two long), or none
    std::optional<Control> control;
    unsigned codeSize = 8;
    bool clearWhenFull = true;
};

void PutTable(Bytes& out, const std::vector<Rgb>& colors) {
    for (const Rgb& c : colors) out.list({c[0], c[1], c[2]});
}

// The table size bits of a header or image block for `count` colours.
unsigned TableBits(size_t count) {
    unsigned bits = 0;
    while ((2u << bits) < count) ++bits;
    return bits;
}

// A GIF89a of a screen of width x height with the blocks in order; with
// `looping`, an animation's looping block first.
std::vector<uint8_t> Gif(unsigned width, unsigned height, const std::vector<Rgb>& global,
                         const std::vector<Block>& blocks, bool looping = false) {
    Bytes gif;
    gif.text("GIF89a").le16(width).le16(height);
    gif.list({global.empty() ? 0u : 0x80u | TableBits(global.size()), 0, 0});
    PutTable(gif, global);
    if (looping) gif.list({0x21, 0xFF, 11}).text("NETSCAPE2.0").list({3, 1, 0, 0, 0});
    for (const Block& b : blocks) {
        if (b.control) {
            const Control& c = *b.control;
            gif.list({0x21, 0xF9, 4, c.disposal << 2 | (c.waitForUser ? 2u : 0u) | (c.transparent >= 0 ? 1u : 0u)});
            gif.le16(c.delay).list({unsigned(std::max(c.transparent, 0)), 0});
        }
        gif.u8(',').le16(b.left).le16(b.top).le16(b.width).le16(b.height);
        gif.u8(b.colors.empty() ? 0u : 0x80u | TableBits(b.colors.size()));
        PutTable(gif, b.colors);
        const std::vector<uint8_t> data = GifData(b.indices, b.codeSize, b.clearWhenFull);
        gif.data.insert(gif.data.end(), data.begin(), data.end());
    }
    gif.u8(';');
    return gif.data;
}

// As the GIF test suite's high-colour picture: a screen of 32 x 32 without a
// table of its own, drawn as four blocks of 16 x 16 with 256 colours each, so
// that the picture has 1,024 colours: (8x, 8y, 0) at (x, y).
std::vector<uint8_t> HighColorGif() {
    std::vector<Block> blocks;
    std::vector<unsigned> indices(256);
    for (unsigned i = 0; i < 256; ++i) indices[i] = i;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const unsigned left = quarter % 2 * 16, top = quarter / 2 * 16;
        std::vector<Rgb> colors;
        for (unsigned i = 0; i < 256; ++i) colors.push_back({uint8_t((left + i % 16) * 8), uint8_t((top + i / 16) * 8), 0});
        blocks.push_back({left, top, 16, 16, indices, colors, std::nullopt});
    }
    return Gif(32, 32, {}, blocks);
}

// Indices 0 ... 15 of no pattern, as many as the picture's pixels: they fill
// a code table well before the data ends.
std::vector<unsigned> NoisyIndices(size_t count) {
    std::vector<unsigned> indices(count);
    uint32_t seed = 1;
    for (unsigned& index : indices) {
        seed = seed * 1103515245u + 12345u;
        index = seed >> 28;
    }
    return indices;
}

std::vector<Rgb> Sixteen() {
    std::vector<Rgb> colors;
    for (unsigned i = 0; i < 16; ++i) colors.push_back({uint8_t(i * 17), uint8_t(255 - i * 17), uint8_t(i * 5)});
    return colors;
}

// A picture of 100 x 100 noisy pixels over the sixteen colours, its codes
// starting at `codeSize` + 1 bits.
std::vector<uint8_t> NoisyGif(unsigned codeSize, bool clearWhenFull) {
    Block block{0, 0, 100, 100, NoisyIndices(100 * 100), {}, std::nullopt, codeSize, clearWhenFull};
    return Gif(100, 100, Sixteen(), {block});
}

// One filled block of two colours (of a four-colour table: black, white,
// red, green) covering a rectangle.
Block Filled(unsigned left, unsigned top, unsigned width, unsigned height, unsigned index,
             std::optional<Control> control = std::nullopt) {
    return {left, top, width, height, std::vector<unsigned>(size_t(width) * height, index), {}, control, 2};
}

const std::vector<Rgb> kFour = {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{255, 0, 0}, Rgb{0, 255, 0}};

// Reads the file whole and in bands of 3 rows; both must give the same.
ReadResult ReadBothWays(const std::vector<uint8_t>& bytes) {
    const ReadResult whole = Read(bytes);
    ReadLimits limits;
    limits.bandRows = 3;
    std::vector<uint8_t> bands;
    limits.takeRows = [&](uint32_t, uint32_t rows, uint32_t width, const uint8_t* rgba) {
        bands.insert(bands.end(), rgba, rgba + size_t(width) * rows * 4);
        return true;
    };
    const ReadResult banded = Read(bytes, limits);
    EXPECT_EQ(banded.ok, whole.ok) << banded.error;
    EXPECT_TRUE(bands == whole.picture.rgba);
    return whole;
}

} // namespace

TEST(GifBlocks, BlocksWithoutADelayBetweenThemAreOnePicture) {
    const ReadResult read = ReadBothWays(HighColorGif());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.notes.empty()) << read.picture.notes.front();
    ASSERT_EQ(read.picture.width, 32u);
    ASSERT_EQ(read.picture.height, 32u);
    EXPECT_FALSE(read.picture.hasAlpha);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            ASSERT_EQ(Pixel(read.picture, x, y), (std::vector<unsigned>{x * 8, y * 8, 0, 255})) << x << ", " << y;
}

// A block of white over the left half of a 4 x 2 screen, then a block of red
// over its right half; what comes between them decides whether the red is
// part of the picture.
TEST(GifBlocks, ADelayAWaitOrALoopingAnimationMakesTheNextBlockAFrame) {
    const std::vector<unsigned> white = {255, 255, 255, 255}, red = {255, 0, 0, 255}, clear = {0, 0, 0, 0};
    struct Case {
        const char* what;
        std::optional<Control> first;
        bool looping;
        bool onePicture;
    };
    const std::vector<Case> cases = {
        {"no control block", std::nullopt, false, true},
        {"a control block of no delay", Control{}, false, true},
        {"a delay of a hundredth", Control{1}, false, false},
        {"a wait for the user", Control{0, true}, false, false},
        {"a looping animation without delays", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult read =
            ReadBothWays(Gif(4, 2, kFour, {Filled(0, 0, 2, 2, 1, c.first), Filled(2, 0, 2, 2, 2)}, c.looping));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(Pixel(read.picture, 1, 1), white);
        EXPECT_EQ(Pixel(read.picture, 2, 1), c.onePicture ? red : clear);
        EXPECT_EQ(read.picture.notes.empty(), c.onePicture);
        EXPECT_EQ(read.picture.hasAlpha, !c.onePicture);
    }
}

// Blocks over a green ground, without delays: a block's transparent index
// leaves what is under it; a block restored to the background (disposal 2)
// clears its rectangle before the next one is drawn, one restored to what was
// before (disposal 3) is never seen; the last block stays as it is drawn.
TEST(GifBlocks, BlocksOfOnePictureAreDrawnWithTheirTransparencyAndDisposal) {
    const std::vector<unsigned> green = {0, 255, 0, 255}, white = {255, 255, 255, 255}, red = {255, 0, 0, 255},
                                clear = {0, 0, 0, 0};
    const Block ground = Filled(0, 0, 4, 1, 3);
    Block dotted = Filled(0, 0, 4, 1, 1, Control{0, false, 0, 0});
    dotted.indices = {1, 0, 1, 0}; // white where not transparent
    struct Case {
        const char* what;
        std::vector<Block> blocks;
        std::vector<std::vector<unsigned>> row;
    };
    const std::vector<Case> cases = {
        {"transparent index", {ground, dotted}, {white, green, white, green}},
        {"restored to the background",
         {ground, Filled(0, 0, 2, 1, 1, Control{0, false, 2}), Filled(3, 0, 1, 1, 2)}, {clear, clear, green, red}},
        {"restored to what was before",
         {ground, Filled(0, 0, 2, 1, 1, Control{0, false, 3}), Filled(3, 0, 1, 1, 2)}, {green, green, green, red}},
        {"last block restored", {ground, Filled(0, 0, 2, 1, 1, Control{0, false, 3})}, {white, white, green, green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult read = ReadBothWays(Gif(4, 1, kFour, c.blocks));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.notes.empty());
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(read.picture, x, 0), c.row[x]) << x;
    }
}

// Codes may start at 3 to 12 bits (code sizes 2 to 11; the test suite's
// "max-codes" picture starts at 12); a table that reaches 4,096 codes may be
// cleared or kept full until a clear code or the end. Every pixel reads as
// its index's colour.
TEST(GifBlocks, EveryCodeSizeReadsWithItsTableClearedOrKeptFull) {
    const std::vector<unsigned> indices = NoisyIndices(100 * 100);
    const std::vector<Rgb> colors = Sixteen();
    for (unsigned codeSize = 4; codeSize <= 11; ++codeSize)
        for (const bool clearWhenFull : {true, false}) {
            SCOPED_TRACE("code size " + std::to_string(codeSize) + (clearWhenFull ? ", cleared" : ", kept full"));
            const ReadResult read = ReadBothWays(NoisyGif(codeSize, clearWhenFull));
            ASSERT_TRUE(read.ok) << read.error;
            for (uint32_t i = 0; i < 100 * 100; ++i) {
                const Rgb& c = colors[indices[i]];
                ASSERT_EQ(Pixel(read.picture, i % 100, i / 100), (std::vector<unsigned>{c[0], c[1], c[2], 255})) << i;
            }
        }
}

// Codes past the table, or of more than 12 bits, are refused with the reason.
TEST(GifBlocks, CodesNoTableCanHaveAreRefused) {
    // The picture's data (its code size first) replaced by `data`.
    auto withData = [](const std::vector<uint8_t>& data) {
        std::vector<uint8_t> gif = Gif(4, 1, kFour, {Filled(0, 0, 4, 1, 1)});
        const size_t at = gif.size() - GifData(std::vector<unsigned>(4, 1), 2, true).size() - 1;
        gif.resize(at);
        gif.insert(gif.end(), data.begin(), data.end());
        gif.push_back(';');
        return gif;
    };
    ASSERT_TRUE(Read(withData(GifData(std::vector<unsigned>(4, 1), 2, true))).ok);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"codes from 13 bits", {12, 2, 0, 0, 0}, "codes start at 13 bits"},
        // Three-bit codes: a clear code (4), then 7, where the table holds codes up to 5.
        {"a first code past the table", {2, 2, 4 | 7 << 3 | (5 << 6 & 0xFF), 5 >> 2, 0},
         "holds a code its table does not have"},
        // Clear, 1, then 7 where the table is to define 6.
        {"a code past the one being defined", {2, 2, 4 | 1 << 3 | (7 << 6 & 0xFF), 7 >> 2, 0},
         "holds a code its table does not have"},
        {"the end code before the last pixel", {2, 2, 4 | 1 << 3 | (5 << 6 & 0xFF), 5 >> 2, 0}, "ends before its last pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult read = Read(withData(c.data));
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
}

// Writes the fuzz target's seeds for these pictures (fuzz/corpus/gif): run by
// hand with ORVELLA_GIF_SEEDS naming the folder.
TEST(GifBlocks, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_GIF_SEEDS");
    ASSERT_NE(folder, nullptr);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("high_color_blocks.gif", HighColorGif());
    write("codes_from_12_bits.gif", NoisyGif(11, true));
    write("table_kept_full.gif", NoisyGif(4, false));
    write("blocks_restored.gif", Gif(4, 1, kFour,
                                     {Filled(0, 0, 4, 1, 3), Filled(0, 0, 2, 1, 1, Control{0, false, 2}),
                                      Filled(1, 0, 2, 1, 1, Control{0, false, 3}), Filled(3, 0, 1, 1, 2)}));
}
