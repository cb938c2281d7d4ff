// Pictures as they are shown: a JPEG turned as its EXIF orientation says,
// and 16-bit samples brought to 8 bits by one rounding rule in every format.
#include "format_test_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

using namespace format_tests;

namespace {

// A JPEG of four flat quarters, red, green / blue, white, 32 x 16 pixels.
PictureDescription exifQuarters() {
    PictureDescription picture;
    picture.width = 32;
    picture.height = 16;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool right = x >= 16, low = y >= 8;
            const uint8_t r = right == low ? 255 : 0;
            const uint8_t g = right ? 255 : 0;
            const uint8_t b = low ? 255 : 0;
            picture.rgba.insert(picture.rgba.end(), {r, g, b, 255});
        }
    return picture;
}

// The colour name of a read pixel, each channel judged against half.
std::string quarterColour(const PictureDescription& picture, uint32_t x, uint32_t y) {
    const std::vector<unsigned> p = Pixel(picture, x, y);
    const bool r = p[0] > 127, g = p[1] > 127, b = p[2] > 127;
    if (r && g && b) return "white";
    if (r && !g && !b) return "red";
    if (!r && g && !b) return "green";
    if (!r && !g && b) return "blue";
    return "other";
}

TEST(ShownPictures, JpegIsTurnedAsItsExifOrientationSays) {
    WriteOptions best;
    best.jpegQuality = 1.0f;
    const std::vector<uint8_t> stored = Encode(exifQuarters(), FileType::JPEG, best);
    ASSERT_FALSE(stored.empty());
    const struct {
        unsigned orientation;
        uint32_t width, height;
        const char* quarters[4]; // top left, top right, bottom left, bottom right as shown
    } cases[] = {
        {1, 32, 16, {"red", "green", "blue", "white"}},   {2, 32, 16, {"green", "red", "white", "blue"}},
        {3, 32, 16, {"white", "blue", "green", "red"}},   {4, 32, 16, {"blue", "white", "red", "green"}},
        {5, 16, 32, {"red", "blue", "green", "white"}},   {6, 16, 32, {"blue", "red", "white", "green"}},
        {7, 16, 32, {"white", "green", "blue", "red"}},   {8, 16, 32, {"green", "white", "red", "blue"}},
        {0, 32, 16, {"red", "green", "blue", "white"}},   {9, 32, 16, {"red", "green", "blue", "white"}},
    };
    for (const bool little : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(little ? "II " : "MM ") + std::to_string(c.orientation));
            const ReadResult read = Read(WithExifOrientation(stored, c.orientation, little));
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_EQ(read.picture.width, c.width);
            ASSERT_EQ(read.picture.height, c.height);
            const uint32_t left = c.width / 4, right = c.width * 3 / 4, top = c.height / 4, bottom = c.height * 3 / 4;
            EXPECT_EQ(quarterColour(read.picture, left, top), c.quarters[0]);
            EXPECT_EQ(quarterColour(read.picture, right, top), c.quarters[1]);
            EXPECT_EQ(quarterColour(read.picture, left, bottom), c.quarters[2]);
            EXPECT_EQ(quarterColour(read.picture, right, bottom), c.quarters[3]);
        }
    // A damaged EXIF block leaves the picture as stored.
    std::vector<uint8_t> damaged = WithExifOrientation(stored, 6, false);
    damaged[2 + 4 + 6 + 2] = 0x99; // the TIFF header's 42
    const ReadResult read = Read(damaged);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.picture.width, 32u);
}

// The orientation is read whatever integer type the camera gave it (BYTE,
// SHORT, LONG and their signed forms); a value of another type, or a signed
// value outside 1 to 8, leaves the picture as stored.
TEST(ShownPictures, JpegOrientationOfEveryIntegerTypeTurnsThePicture) {
    WriteOptions best;
    best.jpegQuality = 1.0f;
    const std::vector<uint8_t> stored = Encode(exifQuarters(), FileType::JPEG, best);
    ASSERT_FALSE(stored.empty());
    const struct {
        const char* name;
        unsigned type;
        uint32_t orientation;
        uint32_t width; // as shown
    } cases[] = {
        {"BYTE", 1, 6, 16},         {"SHORT", 3, 6, 16},          {"LONG", 4, 6, 16},
        {"SBYTE", 6, 8, 16},        {"SSHORT", 8, 5, 16},         {"SLONG", 9, 6, 16},
        {"SLONG 3", 9, 3, 32},      {"SLONG -6", 9, uint32_t(-6), 32}, {"LONG 65542", 4, 65542, 32},
        {"ASCII", 2, 6, 32},        {"RATIONAL", 5, 6, 32},
    };
    for (const bool little : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(little ? "II " : "MM ") + c.name);
            const ReadResult read = Read(WithExifOrientation(stored, c.orientation, little, c.type));
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.picture.width, c.width);
            if (c.width == 16 && c.orientation == 6) {
                // Turned a quarter clockwise: blue comes to the top left.
                EXPECT_EQ(quarterColour(read.picture, 4, 8), "blue");
                EXPECT_EQ(quarterColour(read.picture, 12, 24), "green");
            }
        }
}

// ---- 16-bit samples

// 16-bit grey samples and the 8-bit values they read as: v / 257 rounded,
// so 0xFF00 is 254 (its high byte would say 255) and 0x12FF is 19 (not 18).
const struct {
    unsigned sample, expected;
} kSixteenBitCases[] = {
    {0x0000, 0}, {0x0080, 0},   {0x0081, 1},   {0x00FF, 1},   {0x12FF, 19},  {0x7FFF, 127},
    {0x8080, 128}, {0x80FF, 128}, {0xFE80, 254}, {0xFF00, 254}, {0xFF80, 255}, {0xFFFF, 255},
};

std::vector<unsigned> sixteenBitSamples() {
    std::vector<unsigned> samples;
    for (const auto& c : kSixteenBitCases) samples.push_back(c.sample);
    return samples;
}

void pngChunk(Bytes& png, const char* type, const std::vector<uint8_t>& body) {
    png.be32(uint32_t(body.size())).text(type);
    png.data.insert(png.data.end(), body.begin(), body.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!body.empty()) crc = crc32(crc, body.data(), uInt(body.size()));
    png.be32(uint32_t(crc));
}

// A one-row 16-bit greyscale PNG of the samples.
std::vector<uint8_t> sixteenBitPng(const std::vector<unsigned>& samples) {
    Bytes header;
    header.be32(uint32_t(samples.size())).be32(1).list({16, 0, 0, 0, 0});
    Bytes row;
    row.u8(0);
    for (unsigned v : samples) row.be16(v);
    uLongf size = compressBound(uLong(row.data.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, row.data.data(), uLong(row.data.size()));
    packed.resize(size);
    Bytes png;
    png.list({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    pngChunk(png, "IHDR", header.data);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", {});
    return png.data;
}

// A one-row 16-bit greyscale PSD of the samples, raw.
std::vector<uint8_t> sixteenBitPsd(const std::vector<unsigned>& samples) {
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(1).be32(1).be32(uint32_t(samples.size())).be16(16).be16(1);
    b.be32(0).be32(0).be32(0).be16(0);
    for (unsigned v : samples) b.be16(v);
    return b.data;
}

// A one-row 16-bit greyscale TIFF of the samples, little-endian, one raw strip.
std::vector<uint8_t> sixteenBitTiff(const std::vector<unsigned>& samples) {
    const unsigned entries = 8;
    const uint32_t pixelsAt = 8 + 2 + entries * 12 + 4;
    Bytes b;
    b.text("II").le16(42).le32(8).le16(entries);
    auto entry = [&](unsigned tag, unsigned type, uint32_t value) {
        b.le16(tag).le16(type).le32(1);
        type == 3 ? b.le16(value).le16(0) : b.le32(value);
    };
    entry(256, 4, uint32_t(samples.size()));
    entry(257, 4, 1);
    entry(258, 3, 16);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, pixelsAt);
    entry(277, 3, 1);
    entry(279, 4, uint32_t(samples.size() * 2));
    b.le32(0);
    for (unsigned v : samples) b.le16(v);
    return b.data;
}

TEST(ShownPictures, SixteenBitSamplesRoundTheSameInEveryFormat) {
    const std::vector<unsigned> samples = sixteenBitSamples();
    const struct {
        const char* format;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"PNG", sixteenBitPng(samples)},
        {"PSD", sixteenBitPsd(samples)},
        {"TIFF", sixteenBitTiff(samples)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.format);
        const ReadResult read = Read(file.bytes);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.width, samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const unsigned v = kSixteenBitCases[i].expected;
            EXPECT_EQ(Pixel(read.picture, uint32_t(i), 0), (std::vector<unsigned>{v, v, v, 255}))
                << "sample " << std::hex << samples[i];
        }
    }
}

} // namespace
