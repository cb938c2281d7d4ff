// Pictures another application put on the clipboard: each type decodes to its
// pixels; the real size from the header is judged before any pixel is
// decoded (a side of 65,536 + n is not read as n); sizes over a side, the
// pixel count or the memory budget, truncated bytes and the wrong type are
// refused with a message and leave the picture empty.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvasedit/clipboard_import.h"
#include "formats/foreign_files.h"

namespace CanvasEdit = Zantiq::Orvella::CanvasEdit;

namespace canvasedit_test {
namespace {

using CanvasEdit::ClipboardPictureLimits;
using CanvasEdit::decode_clipboard_picture;
using CanvasEdit::PasteboardFlavour;
namespace Formats = Zantiq::Orvella::Formats;

// A picture of width x height whose pixels differ (or all alike, for JPEG's
// losses), opaque (JPEG keeps no alpha) or with alpha.
Formats::PictureDescription pattern(uint32_t width, uint32_t height, bool alpha, bool alike = false) {
    Formats::PictureDescription picture;
    picture.width = width;
    picture.height = height;
    picture.hasAlpha = alpha;
    picture.rgba.resize(size_t(width) * height * 4);
    // The size_t cast comes before the multiplication, as in the resize above, so the count is not
    // worked out in 32 bits.
    for (size_t n = 0; n < size_t(width) * height; ++n) {
        // Index 3 gives each pixel the bytes 111, 167, 24, so the picture is one flat colour.
        // Otherwise the pixel's own index drives the bytes; since 37 is odd, red repeats only
        // after 256 pixels.
        const size_t i = alike ? 3 : n;
        picture.rgba[n * 4 + 0] = uint8_t(i * 37);
        picture.rgba[n * 4 + 1] = uint8_t(200 - i * 11);
        picture.rgba[n * 4 + 2] = uint8_t(i * 5 + 9);
        // The value wraps below zero: pixel 12 gets 15 and pixel 13 gets 251. It is odd for every
        // index, so no pixel is fully transparent and a comparison of its colour always means
        // something.
        picture.rgba[n * 4 + 3] = alpha ? uint8_t(255 - i * 20) : 255;
    }
    return picture;
}

// A failed write marks the test as failed but still returns whatever bytes there are, because an
// ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> encode(const Formats::PictureDescription& picture, Formats::FileType type) {
    std::vector<uint8_t> bytes;
    Formats::WriteOptions options;
    // Top quality keeps JPEG's losses small enough for the tolerance of 3 used when the pixels are
    // compared.
    options.jpegQuality = 1.0f;
    const Formats::WriteResult written = Formats::WritePicture(picture, type, bytes, options);
    EXPECT_TRUE(written.ok) << written.error;
    return bytes;
}

// Appends the most significant byte first, the order PNG uses: 65,539 becomes 00 01 00 03. The
// shift must be signed, since the loop ends when it reaches -8.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A PNG signature and header chunk (with its true checksum) declaring
// width x height, 8-bit RGBA, followed by nothing: the pixels never come.
std::vector<uint8_t> png_header(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts its data alone: two sides of 4 bytes and the 5 single bytes below.
    put32be(out, 13);
    const size_t typeAt = out.size();
    for (char c : std::string("IHDR")) out.push_back(uint8_t(c));
    put32be(out, width);
    put32be(out, height);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
    for (uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes, but not the length before
    // them. It must be computed last, once both sides are in place.
    put32be(out, uint32_t(crc32(0, out.data() + typeAt, 17)));
    return out;
}

// A BMP header (info header of 40 bytes, 24 bits a pixel) declaring
// width x height, with one row of pixels at most.
std::vector<uint8_t> bmp_header(int32_t width, int32_t height) {
    // 14 bytes of file header and 40 of info header. Fields not set below stay 0, which for the
    // compression field means plain pixels.
    std::vector<uint8_t> out(54, 0);
    // BMP numbers are little-endian, so 65,539 is stored as 03 00 01 00; a reader that took only
    // the first two bytes would see 3. These write by index, so the buffer must already have its
    // header size.
    auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v); out[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)); put16(at + 2, uint16_t(v >> 16)); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    // Only the 64 added bytes take the value 0x40; the header written above is kept. The total
    // matches the file size declared at offset 2.
    out.resize(54 + 64, 0x40);
    return out;
}

// A JPEG whose frame header is rewritten to declare width x height (16-bit
// fields there).
std::vector<uint8_t> jpeg_declaring(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = encode(pattern(8, 8, false), Formats::FileType::JPEG);
    // The bound keeps bytes[i + 8] in range, and the addition avoids the wrap that size() - 8
    // would give on a short buffer.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        // Frame markers for baseline (C0) and progressive (C2) JPEG. Two marker bytes, two of
        // length and one of precision come before the sides.
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            // Height comes before width, both big-endian: 8 x 65,535 is written as FF FF 00 08.
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            return bytes;
        }
    }
    // Fails the calling test, which would otherwise go on with a picture that still declares 8 x
    // 8.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// Works on its own copy, so the caller's bytes stay whole for other cases. The minimum stops
// resize from padding a short input with zeros.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

TEST(ClipboardImport, EachTypeDecodesToItsPixels) {
    // alpha is false where the round trip is expected to come back opaque; exact is false for
    // JPEG, which is given a flat picture and a tolerance.
    struct Case {
        PasteboardFlavour flavour;
        Formats::FileType type;
        bool alpha;
        bool exact;
    };
    const Case cases[] = {
        {PasteboardFlavour::png, Formats::FileType::PNG, true, true},
        {PasteboardFlavour::tiff, Formats::FileType::TIFF, true, true},
        {PasteboardFlavour::bmp, Formats::FileType::BMP, false, true},
        {PasteboardFlavour::jpeg, Formats::FileType::JPEG, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Formats::NameOf(c.type));
        // Unequal sides and differing pixels make swapped sides, flipped rows or exchanged
        // channels show up in the exact cases.
        const Formats::PictureDescription original = pattern(5, 3, c.alpha, !c.exact);
        Formats::PictureDescription picture;
        std::string error;
        ASSERT_TRUE(decode_clipboard_picture(encode(original, c.type), c.flavour, picture, error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(picture.width, 5u);
        EXPECT_EQ(picture.height, 3u);
        // Must stop the test on a mismatch, as the loop below indexes both buffers by the
        // original's size.
        ASSERT_EQ(picture.rgba.size(), original.rgba.size());
        EXPECT_TRUE(picture.layers.empty());
        for (size_t i = 0; i < original.rgba.size(); ++i) {
            if (c.exact)
                ASSERT_EQ(picture.rgba[i], original.rgba[i]) << "byte " << i;
            else
                ASSERT_NEAR(picture.rgba[i], original.rgba[i], 3) << "byte " << i;
        }
    }
}

// Sizes at and over each limit. The header-only cases are refused for their
// size, not for the pixels that never come.
TEST(ClipboardImport, SizesAreJudgedOnTheHeadersOwnNumbers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        PasteboardFlavour flavour;
        ClipboardPictureLimits limits;
        bool accepted;
        const char* message; // in the refusal
    };
    // Left at its defaults, which the cases pin down: a side of 16,382 passes and 16,383 does not,
    // and 64,000,000 pixels is the most allowed.
    ClipboardPictureLimits program;
    ClipboardPictureLimits sixPixels;
    // Only the pixel count changes: 3 x 2 = 6 is still accepted, 4 x 2 = 8 is not.
    sixPixels.maxPixels = 6;
    ClipboardPictureLimits tinyBudget;
    // A 20 x 20 picture needs 1,600 bytes for its RGBA pixels alone, so it is over this budget
    // while well within the other limits.
    tinyBudget.memoryBudget = 1000;
    // The pixel count case needs sides that pass on their own: 16,000 x 4,001 is 64,016,000
    // pixels, 16,000 too many.
    const Case cases[] = {
        {"a document's widest picture", encode(pattern(16382, 1, true), Formats::FileType::PNG),
         PasteboardFlavour::png, program, true, ""},
        {"one pixel wider", png_header(16383, 1), PasteboardFlavour::png, program, false, "16,383 x 1 pixels"},
        // Taken as signed 16 bits these would be 3 x 2 and -3 x 2.
        {"65,539 wide, not 3", png_header(65539, 2), PasteboardFlavour::png, program, false, "65,539 x 2"},
        {"65,533 wide, not negative", png_header(65533, 2), PasteboardFlavour::png, program, false, "65,533 x 2"},
        {"a BMP 65,539 wide", bmp_header(65539, 2), PasteboardFlavour::bmp, program, false, "65,539 x 2"},
        {"a BMP 2,000,000,000 high", bmp_header(2, 2000000000), PasteboardFlavour::bmp, program, false,
         "2 x 2,000,000,000"},
        {"a JPEG 65,535 high", jpeg_declaring(8, 65535), PasteboardFlavour::jpeg, program, false, "8 x 65,535"},
        {"over 64,000,000 pixels within the sides", png_header(16000, 4001), PasteboardFlavour::png, program,
         false, "more than 64,000,000 pixels"},
        {"at the pixel count", encode(pattern(3, 2, true), Formats::FileType::PNG), PasteboardFlavour::png,
         sixPixels, true, ""},
        {"over the pixel count", encode(pattern(4, 2, true), Formats::FileType::PNG), PasteboardFlavour::png,
         sixPixels, false, "more than 6 pixels"},
        {"over the memory budget", encode(pattern(20, 20, true), Formats::FileType::TIFF),
         PasteboardFlavour::tiff, tinyBudget, false, "too large for the memory"},
        {"an empty picture", bmp_header(0, 2), PasteboardFlavour::bmp, program, false, "empty"},
        {"a TIFF's header cut", cut(encode(pattern(4, 4, true), Formats::FileType::TIFF), 9),
         PasteboardFlavour::tiff, program, false, "header is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Formats::PictureDescription picture;
        std::string error;
        const bool ok = decode_clipboard_picture(c.bytes, c.flavour, c.limits, picture, error);
        EXPECT_EQ(ok, c.accepted) << error;
        if (c.accepted) continue;
        // The message is what proves the reason: a header with no pixels behind it would be
        // refused anyway, so a false result alone would not show that the size was judged first.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(picture.width, 0u);
        EXPECT_TRUE(picture.rgba.empty());
    }
}

TEST(ClipboardImport, TruncatedAndWrongBytesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        PasteboardFlavour flavour;
        const char* message;
    };
    // 40 x 30 is far within the default limits, so none of the refusals below can be owed to size.
    const std::vector<uint8_t> png = encode(pattern(40, 30, true), Formats::FileType::PNG);
    const std::vector<uint8_t> tiff = encode(pattern(40, 30, true), Formats::FileType::TIFF);
    const std::vector<uint8_t> jpeg = encode(pattern(40, 30, false), Formats::FileType::JPEG);
    const std::vector<uint8_t> bmp = encode(pattern(40, 30, false), Formats::FileType::BMP);
    // The mislabelled PNG and TIFF are whole and valid, so only the mismatch with the stated
    // flavour can refuse them. Eight bytes keep just the PNG signature, with no header to give a
    // size.
    const Case cases[] = {
        {"PNG cut in half", cut(png, png.size() / 2), PasteboardFlavour::png, "cannot be read"},
        {"TIFF cut in half", cut(tiff, tiff.size() / 2), PasteboardFlavour::tiff, "cannot be read"},
        {"JPEG cut in half", cut(jpeg, jpeg.size() / 2), PasteboardFlavour::jpeg, "cannot be read"},
        {"BMP cut in half", cut(bmp, bmp.size() / 2), PasteboardFlavour::bmp, "cannot be read"},
        {"PNG signature only", cut(png, 8), PasteboardFlavour::png, "PNG"},
        {"PNG bytes said to be JPEG", png, PasteboardFlavour::jpeg, "is not a JPEG picture"},
        {"TIFF bytes said to be PNG", tiff, PasteboardFlavour::png, "is not a PNG picture"},
        {"text bytes said to be BMP", {'h', 'e', 'l', 'l', 'o'}, PasteboardFlavour::bmp, "is not a BMP picture"},
        {"nothing", {}, PasteboardFlavour::png, "empty"},
        {"text is no picture", {'h', 'i'}, PasteboardFlavour::text, "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a filled picture shows that a refusal clears old content, which the size
        // test, starting from an empty one, cannot show.
        Formats::PictureDescription picture = pattern(2, 2, true); // cleared on refusal
        std::string error;
        EXPECT_FALSE(decode_clipboard_picture(c.bytes, c.flavour, picture, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(picture.width, 0u);
        EXPECT_TRUE(picture.rgba.empty());
    }
}

TEST(ClipboardImport, TheNeedCountsPixelsClipAndBytes) {
    // Eight bytes a pixel, twice what RGBA takes, plus the third argument as it is: 512,001,000
    // for a picture exactly at the default pixel limit. The cast makes the whole product 64-bit.
    EXPECT_EQ(CanvasEdit::clipboard_picture_bytes(16000, 4000, 1000), uint64_t(16000) * 4000 * 8 + 1000);
}

} // namespace
} // namespace canvasedit_test
