// Rectangle copies between described buffers (plane by plane and by
// conversion, clipping, layouts refused without touching the destination),
// which acquired layouts are taken, resolutions, row converters and
// down-scalers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "plugins/host/pixel_copy.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;
using Bytes = std::vector<uint8_t>;

// The result points into memory without copying, so the vector must outlive it and must not be
// resized while it is in use. Depth is set to 8 here, so tests with smaller source depths
// overwrite it afterwards. The default planeBytes of 1 suits interleaved pixels; planar callers
// pass the distance from one plane to the next.
sEntireImageInfo buffer(Bytes& memory, int mode, int width, int height, int bits, int planes, int colBytes,
                        int rowBytes, std::initializer_list<int16_t> codes, int planeBytes = 1) {
    sEntireImageInfo info{};
    info.baseAddr = memory.data();
    info.mode = mode;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = bits;
    info.planes = planes;
    info.depth = 8;
    info.colBytes = colBytes;
    info.rowBytes = rowBytes;
    info.planeBytes = planeBytes;
    // Entry k names the plane stored at position k of a pixel. Positions beyond the list keep code
    // 0 from the zeroed struct.
    int k = 0;
    for (int16_t code : codes) info.colorCodes[k++] = code;
    info.dummyPlaneValue = -1;
    return info;
}

// The count grows with the list and is not checked against the size of the plane array, so lists
// must be short enough to fit.
sPlanesList planes_of(std::initializer_list<int16_t> list) {
    sPlanesList planes{};
    for (int16_t p : list) planes.plane[planes.count++] = p;
    return planes;
}

TEST(CopyPixelsRect, PlaneByPlaneFromTheHostBuffer) {
    // One ARGB row of two pixels: (a 9, r 1, g 2, b 3), (a 9, r 4, g 5, b 6).
    Bytes argb = {9, 1, 2, 3, 9, 4, 5, 6};
    // The codes {3, 0, 1, 2} put plane 3 (alpha) in byte 0 and planes 0 to 2 in bytes 1 to 3, so
    // asking for plane 0 must read byte 1, not byte 0.
    sEntireImageInfo host = buffer(argb, kOrvImageModeRGB, 2, 1, 32, 4, 4, 8, {3, 0, 1, 2});
    // Sections are given as top, left, bottom, right, with bottom and right exclusive: this one is
    // one row of two columns.
    const sSectionInfo all{0, 0, 1, 2};
    // A plane goes to the position whose destination code matches it. When no code matches, its
    // index in the list decides: with codes of 9 and planes {3, 2, 1, 0}, plane 3 goes to byte 0
    // and plane 0 to byte 3, so the first pixel becomes 9, 3, 2, 1.
    struct Case {
        const char* what;
        int colBytes;
        std::initializer_list<int16_t> codes;
        std::initializer_list<int16_t> planes;
        // Value written for a listed plane that the source lacks. Plane 255 matches no host code,
        // so 200 fills the fourth byte of both pixels.
        int16_t dummy;
        Bytes expected;
    } const cases[] = {
        {"rgb without alpha", 3, {0, 1, 2}, {0, 1, 2}, -1, {1, 2, 3, 4, 5, 6}},
        {"filled fourth byte", 4, {0, 1, 2, 255}, {0, 1, 2, 255}, 200, {1, 2, 3, 200, 4, 5, 6, 200}},
        {"by list index", 4, {9, 9, 9, 9}, {3, 2, 1, 0}, -1, {9, 3, 2, 1, 9, 6, 5, 4}},
        // The plane at index 5 has no position in 4: the copy ends there.
        {"ends past the positions", 4, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 7}, 50, {1, 2, 3, 9, 4, 5, 6, 9}},
    };
    for (const Case& c : cases) {
        // The 0xEE fill makes a destination byte that was left unwritten show up in the
        // comparison.
        Bytes out(static_cast<size_t>(2 * c.colBytes), 0xEE);
        sEntireImageInfo dst =
            buffer(out, kOrvImageModeRGB, 2, 1, c.colBytes * 8, c.colBytes, c.colBytes, 2 * c.colBytes, c.codes);
        dst.dummyPlaneValue = c.dummy;
        sPlanesList planes = planes_of(c.planes);
        EXPECT_EQ(CopyPixelsRect(&host, &all, &dst, &all, &planes), 0) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Three planes between four-byte and three-byte pixels, on rows of every
// width around the runs the copy takes a few pixels at a time: each plane
// lands on its pixel, the fourth bytes and the bytes past the row keep theirs.
TEST(CopyPixelsRect, ThreePlanesBetweenFourAndThreeBytesOnRowsOfAnyWidth) {
    struct Layout {
        const char* what;
        std::initializer_list<int16_t> codes;
        int first; // byte of plane 0 in a four-byte pixel
    } const layouts[] = {{"alpha first", {3, 0, 1, 2}, 1}, {"alpha last", {0, 1, 2, 3}, 0}};
    const sPlanesList rgb = planes_of({0, 1, 2});
    for (const Layout& l : layouts)
        for (int width = 1; width <= 14; ++width) {
            const sSectionInfo row{0, 0, 1, int16_t(width)};
            // Eight bytes past the row's end act as a guard: rowBytes leaves them out, so a copy
            // that writes whole groups of pixels too far changes them.
            Bytes four(size_t(4 * width + 8), 0xEE), three(size_t(3 * width + 8), 0xDD);
            // Multiplying by 7 gives distinct values over the 64 bytes of the widest case, so a
            // swapped channel or a shifted pixel cannot match by chance. With alpha first and
            // width 1, the pixel is 1, 8, 15, 22 and the packed result must be 8, 15, 22.
            for (size_t i = 0; i < four.size(); ++i) four[i] = uint8_t(i * 7 + 1);
            sEntireImageInfo wide = buffer(four, kOrvImageModeRGB, width, 1, 32, 4, 4, 4 * width, l.codes);
            sEntireImageInfo packed = buffer(three, kOrvImageModeRGB, width, 1, 24, 3, 3, 3 * width, {0, 1, 2});
            ASSERT_EQ(CopyPixelsRect(&wide, &row, &packed, &row, &rgb), 0);
            Bytes expected(three.size(), 0xDD);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) expected[size_t(3 * x + k)] = four[size_t(4 * x + l.first + k)];
            EXPECT_EQ(three, expected) << l.what << " to three, width " << width;

            // New contents for the way back; otherwise copying the same values back would leave
            // the wide row equal to what it already held.
            for (size_t i = 0; i < three.size(); ++i) three[i] = uint8_t(255 - i * 5);
            // Starting from the current wide row keeps its alpha and guard bytes in the
            // expectation; the loop then replaces just the three colour bytes of the pixels.
            expected = four;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) expected[size_t(4 * x + l.first + k)] = three[size_t(3 * x + k)];
            ASSERT_EQ(CopyPixelsRect(&packed, &row, &wide, &row, &rgb), 0);
            EXPECT_EQ(four, expected) << l.what << " to four, width " << width;
        }
}

TEST(CopyPixelsRect, ClipsAndTakesTheSmallerSection) {
    Bytes src(12 * 4);
    // Byte i holds i, so plane 1 of pixel x reads 4x + 1: 1, 5, 9, 13 and so on.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
    sEntireImageInfo from = buffer(src, kOrvImageModeRGB, 12, 1, 32, 4, 4, 48, {0, 1, 2, 3});
    Bytes out(8, 0);
    // The one-byte pixel carries code 1, so plane 1 has a matching position even though it is the
    // first entry in the list.
    sEntireImageInfo to = buffer(out, kOrvImageModeGrayscale, 8, 1, 8, 1, 1, 8, {1});
    sPlanesList green = planes_of({1});
    const sSectionInfo ten{0, 0, 1, 10};
    const sSectionInfo from_minus_three{0, -3, 1, 3}; // clipped to 0 ... 3
    // Cutting the three columns left of the buffer does not advance the source: column 0 receives
    // source pixel 0 (value 1), not pixel 3 (value 13).
    EXPECT_EQ(CopyPixelsRect(&from, &ten, &to, &from_minus_three, &green), 0);
    EXPECT_EQ(out, (Bytes{1, 5, 9, 0, 0, 0, 0, 0}));

    // Six columns from 2 to 8 against ten source columns: six pixels are copied and nothing is
    // scaled. Columns 0 and 1 keep their zeros.
    const sSectionInfo six{0, 2, 1, 8};
    out.assign(8, 0);
    EXPECT_EQ(CopyPixelsRect(&from, &ten, &to, &six, &green), 0);
    EXPECT_EQ(out, (Bytes{0, 0, 1, 5, 9, 13, 17, 21}));

    // Bottom lies above top. Such a section is an error, unlike the empty one below, which counts
    // as success.
    const sSectionInfo upside_down{1, 0, 0, 4};
    EXPECT_EQ(CopyPixelsRect(&from, &upside_down, &to, &six, &green), kOrvImageFailed);
    const sSectionInfo empty{0, 4, 1, 4};
    // With a null destination, the empty section must still succeed because there is nothing to
    // copy, while the same buffer with a real section must fail.
    to.baseAddr = nullptr;
    EXPECT_EQ(CopyPixelsRect(&from, &empty, &to, &six, &green), 0);
    EXPECT_EQ(CopyPixelsRect(&from, &ten, &to, &six, &green), kOrvImageFailed);
}

TEST(CopyPixelsRect, ConvertsPackedGrayAndIndexedSources) {
    uint8_t red[256], green[256], blue[256];
    // Different offsets for the three tables make a mixed-up channel visible: index 1 must give
    // 11, 21, 31.
    for (int i = 0; i < 256; ++i) red[i] = uint8_t(i + 10), green[i] = uint8_t(i + 20), blue[i] = uint8_t(i + 30);
    uint8_t zeros[256] = {};
    // Packed pixels are read from the high bits down. Gray is stretched to the full range: 0x3C
    // holds 3 and 12, which times 17 give 51 and 204; 0x1B holds 0 to 3, which times 85 give 0,
    // 85, 170, 255. Bitmap mode is inverted, so a set bit becomes 0 and a clear bit 255. One-bit
    // indexed pixels are not inverted: 0x40 selects entries 0 and then 1.
    struct Case {
        const char* what;
        int mode, bits, width;
        Bytes source;
        const uint8_t* table;
        int dstColBytes; // 4 or 3 interleaved RGB, 1 planar RGB (codes 2, 1, 0)
        // For four-byte pixels the expected alpha byte is 0, not the 0xEE fill: the conversion
        // writes it although plane 3 is not in the list.
        Bytes expected;
    } const cases[] = {
        {"4-bit gray", kOrvImageModeGrayscale, 4, 2, {0x3C}, nullptr, 3, {51, 51, 51, 204, 204, 204}},
        {"2-bit gray", kOrvImageModeGrayscale, 2, 4, {0x1B}, nullptr, 4,
         {0, 0, 0, 0, 0, 85, 85, 85, 0, 170, 170, 170, 0, 255, 255, 255}},
        {"1-bit, equal entries", kOrvImageModeBitmap, 1, 2, {0x80}, zeros, 3, {0, 0, 0, 255, 255, 255}},
        {"8-bit indexed", kOrvImageModeIndexed, 8, 2, {1, 2}, red, 4, {0, 11, 21, 31, 0, 12, 22, 32}},
        {"4-bit indexed, planar", kOrvImageModeIndexed, 4, 2, {0x12}, red, 1, {31, 32, 21, 22, 11, 12}},
        {"1-bit indexed, planar: no complement", kOrvImageModeIndexed, 1, 2, {0x40}, red, 1,
         {30, 31, 20, 21, 10, 11}},
    };
    for (const Case& c : cases) {
        // The cases are const and the descriptor needs writable memory, so the source is copied
        // first.
        Bytes src = c.source;
        sEntireImageInfo from = buffer(src, c.mode, c.width, 1, c.bits, 1, 1, int(src.size()), {0});
        from.depth = c.bits;
        // The red table stands for the three distinct tables, the zero table is shared by all
        // three channels, and null leaves the source without tables.
        if (c.table == red) from.redTable = red, from.greenTable = green, from.blueTable = blue;
        else if (c.table != nullptr) from.redTable = from.greenTable = from.blueTable = c.table;
        Bytes out(c.expected.size(), 0xEE);
        const bool planar = c.dstColBytes == 1;
        // The planar form stores three planes one after another, each c.width bytes long. Its
        // codes {2, 1, 0} put blue first, so the 4-bit indices 1 and 2 give 31, 32, then 21, 22,
        // then 11, 12.
        sEntireImageInfo to = planar ? buffer(out, kOrvImageModeRGB, c.width, 1, 8, 3, 1, c.width, {2, 1, 0}, c.width)
                                     : buffer(out, kOrvImageModeRGB, c.width, 1, c.dstColBytes * 8, c.dstColBytes,
                                              c.dstColBytes, c.width * c.dstColBytes, {3, 0, 1, 2});
        const sSectionInfo all{0, 0, 1, c.width};
        sPlanesList planes = planes_of({0, 1, 2});
        EXPECT_EQ(CopyPixelsRect(&from, &all, &to, &all, &planes), 0) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(CopyPixelsRect, SixteenBitSourcesCarryAlphaIntoPlanes) {
    uint8_t table[256];
    // A reversing table separates looked-up values from raw ones: indices 7 and 8 become 248 and
    // 247.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    Bytes src = {7, 100, 8, 200}; // index/gray, alpha
    Bytes out(4, 0);
    for (int mode : {kOrvImageModeGrayscale, kOrvImageModeIndexed}) {
        sEntireImageInfo from = buffer(src, mode, 2, 1, 16, 2, 2, 4, {0, 1});
        // Tables are set in gray mode too, yet gray must come out as 7 and 8: the mode decides the
        // lookup, not the presence of tables.
        from.redTable = from.greenTable = from.blueTable = table;
        sEntireImageInfo to = buffer(out, kOrvImageModeGrayscale, 2, 1, 8, 2, 1, 2, {1, 0}, 2); // alpha plane first
        const sSectionInfo all{0, 0, 1, 2};
        sPlanesList planes = planes_of({0, 1});
        ASSERT_EQ(CopyPixelsRect(&from, &all, &to, &all, &planes), 0) << mode;
        const Bytes expected = mode == kOrvImageModeGrayscale ? Bytes{100, 200, 7, 8} : Bytes{100, 200, 248, 247};
        EXPECT_EQ(out, expected) << mode;
    }
}

// These pairs have no plane-by-plane match and no conversion. Two-byte gray and indexed sources,
// copied into separate planes of a gray destination in the test above, are refused for RGB
// destinations.
TEST(CopyPixelsRect, LayoutsWithoutAConversionAreRefusedUntouched) {
    uint8_t table[256] = {};
    struct Case {
        const char* what;
        int srcMode, srcBits, dstMode, dstColBytes;
        std::initializer_list<int16_t> dstCodes;
    } const cases[] = {
        {"16-bit gray into interleaved", kOrvImageModeGrayscale, 16, kOrvImageModeRGB, 4, {3, 0, 1, 2}},
        {"16-bit indexed into interleaved", kOrvImageModeIndexed, 16, kOrvImageModeRGB, 3, {0, 1, 2}},
        {"16-bit gray into planar RGB", kOrvImageModeGrayscale, 16, kOrvImageModeRGB, 1, {0, 1, 2}},
        {"4-bit indexed into gray", kOrvImageModeIndexed, 4, kOrvImageModeGrayscale, 1, {0}},
        {"1-bit indexed into gray", kOrvImageModeIndexed, 1, kOrvImageModeGrayscale, 1, {0}},
        {"planar RGB without blue", kOrvImageModeGrayscale, 8, kOrvImageModeRGB, 1, {0, 1, 3}},
        {"CMYK into RGB", kOrvImageModeCMYK, 32, kOrvImageModeRGB, 4, {3, 0, 1, 2}},
        {"indexed destination", kOrvImageModeRGB, 32, kOrvImageModeIndexed, 4, {3, 0, 1, 2}},
        {"5-byte destination", kOrvImageModeGrayscale, 8, kOrvImageModeRGB, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Bytes src(16, 0x11);
        sEntireImageInfo from = buffer(src, c.srcMode, 2, 1, c.srcBits, c.srcBits >= 8 ? c.srcBits / 8 : 1,
                                       c.srcBits >= 8 ? c.srcBits / 8 : 1, 16, {0, 1, 2, 3});
        // Sources under 8 bits state their true depth, and 16-bit ones are two planes of 8, so a
        // wrong depth is not what causes the refusal.
        from.depth = c.srcBits >= 8 ? 8 : c.srcBits;
        // Giving every source its tables rules out a missing table as the reason an indexed case
        // is refused.
        from.redTable = from.greenTable = from.blueTable = table;
        Bytes out(16, 0xEE);
        sEntireImageInfo to = buffer(out, c.dstMode, 2, 1, 8 * c.dstColBytes, c.dstColBytes, c.dstColBytes, 8,
                                     c.dstCodes, c.dstColBytes == 1 ? 2 : 1);
        const sSectionInfo all{0, 0, 1, 2};
        sPlanesList planes = planes_of({0, 1, 2});
        EXPECT_EQ(CopyPixelsRect(&from, &all, &to, &all, &planes), kOrvImageFailed) << c.what;
        // Comparing the whole buffer shows that the refusal comes before the first write, not
        // after a partly converted row.
        EXPECT_EQ(out, Bytes(16, 0xEE)) << c.what;
    }
}

// This check is about sources alone and is narrower than the copy itself: two-plane gray and
// indexed layouts are turned down here, although CopyPixelsRect can split them into planes. Depth
// must agree with the pixel size, so 4-bit gray with depth 8 is refused, and indexed sources need
// their tables.
TEST(CopyPixelsRect, AcquiredLayoutsTaken) {
    uint8_t table[256] = {};
    struct Case {
        int mode, planes, bits, depth;
        bool tables, taken;
    } const cases[] = {
        {kOrvImageModeBitmap, 1, 1, 1, false, true},     {kOrvImageModeBitmap, 1, 8, 8, false, false},
        {kOrvImageModeGrayscale, 1, 4, 4, false, true},  {kOrvImageModeGrayscale, 1, 4, 8, false, false},
        {kOrvImageModeGrayscale, 1, 8, 8, false, true},  {kOrvImageModeGrayscale, 2, 16, 8, false, false},
        {kOrvImageModeIndexed, 1, 8, 8, true, true},     {kOrvImageModeIndexed, 1, 8, 8, false, false},
        {kOrvImageModeIndexed, 2, 16, 8, true, false},   {kOrvImageModeRGB, 3, 24, 8, false, true},
        {kOrvImageModeRGB, 3, 24, 16, false, false},     {kOrvImageModeCMYK, 4, 32, 8, false, false},
        {kOrvImageModeCMYK, 3, 24, 8, false, false},     {7, 4, 32, 8, false, false},
    };
    Bytes memory(4);
    for (const Case& c : cases) {
        // Pixels smaller than a byte would get a colBytes of 0 from the division, hence the
        // minimum of 1.
        sEntireImageInfo src = buffer(memory, c.mode, 1, 1, c.bits, c.planes, std::max(1, c.bits / 8), 4, {0, 1, 2, 3});
        src.depth = c.depth;
        if (c.tables) src.redTable = src.greenTable = src.blueTable = table;
        // The function returns 0 for a layout it takes, so the result is compared with 0 before it
        // is matched with the flag.
        EXPECT_EQ(CopyPixelsFromRectToRect_CanHandleThisSrcImage(&src) == 0, c.taken)
            << c.mode << " " << c.planes << "x" << c.bits;
    }
}

TEST(CopyPixelsRect, Resolutions) {
    sEntireImageInfo info{};
    // Resolutions are 16.16 fixed point: 72 in the high half plus 32768 / 65536 in the low half
    // makes 72.5.
    info.hRes = (72 << 16) | 32768;
    // A resolution of zero is reported as 72, not as 0.
    info.vRes = 0;
    EXPECT_FLOAT_EQ(GethDPI_From_sEntireImageInfo(&info), 72.5f);
    EXPECT_FLOAT_EQ(GetvDPI_From_sEntireImageInfo(&info), 72.0f);
    info.vRes = 300 << 16;
    EXPECT_FLOAT_EQ(GetvDPI_From_sEntireImageInfo(&info), 300.0f);
}

TEST(RowConverters, KnownPixelsInPlaceAndApart) {
    // Two-entry colour tables holding the same colours with four and three bytes per entry; they
    // are used by the index converters at the end.
    const uint8_t bgrx[8] = {10, 20, 30, 0, 40, 50, 60, 0};
    const uint8_t bgr[6] = {10, 20, 30, 40, 50, 60};
    using Converter = void (*)(int, const uint8_t*, uint8_t*);
    struct Case {
        const char* what;
        Converter convert;
        // Counts pixels, not bytes: 8 pixels come from one byte at 8 per byte, and 3 pixels at 2
        // per byte leave the last low nibble unread.
        int n;
        // Five-bit channels widen to the full range, 31 to 255 and 1 to 8. In the big-endian case
        // 0xFC00 the top bit is set and fills the first byte with 255; in the PC case 0x0421 it is
        // clear and gives 0.
        Bytes source, expected;
    } const cases[] = {
        {"8 per byte", SpreadRow_8PixelsPerByte_To_1PixelPerByte, 8, {0xA1}, {1, 0, 1, 0, 0, 0, 0, 1}},
        {"2 per byte", SpreadRow_2PixelsPerByte_To_1PixelPerByte, 3, {0x3C, 0xF0}, {3, 12, 15}},
        {"gray", ConvertRow_8BitGray_To_32Bit, 2, {7, 9}, {0, 7, 7, 7, 0, 9, 9, 9}},
        {"16 pc to bgr", ConvertRow_16BitPC_To_24BitBGR, 1, {0x1F, 0x7C}, {255, 0, 255}}, // red 31, blue 31
        {"16 big-endian", ConvertRow_16Bit_To_32Bit, 1, {0xFC, 0x00}, {255, 255, 0, 0}},
        {"16 pc", ConvertRow_16BitPC_To_32Bit, 1, {0x21, 0x04}, {0, 8, 8, 8}}, // 1 of 31 each
        {"bgr", ConvertRow_24BitBGR_To_32Bit, 1, {1, 2, 3}, {0, 3, 2, 1}},
        {"rgb", ConvertRow_24BitRGB_To_32Bit0RGB, 1, {1, 2, 3}, {0, 1, 2, 3}},
        {"bgra to bgr", ConvertRow_32BitBGRA_To_24BitBGR, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {"argb to rgb", ConvertRow_32BitARGB_To_24BitRGB, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 6, 7, 8}},
        {"argb to rgba", ConvertRow_32BitARGB_To_32BitRGBA, 1, {0xAA, 0x11, 0x22, 0x33}, {0x11, 0x22, 0x33, 0xAA}},
        {"reverse", ConvertRow_32Bit_ReverseByteOrder, 1, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"bgra", ConvertRow_32BitBGRA_To_32Bit, 1, {1, 2, 3, 4}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        Bytes apart(c.expected.size(), 0xEE);
        c.convert(c.n, c.source.data(), apart.data());
        EXPECT_EQ(apart, c.expected) << c.what;
        Bytes same = c.source;
        // The shared buffer must hold the longer of the two forms. Widening in place must not
        // overwrite unread input: for gray {7, 9}, writing the first four-byte pixel before
        // reading the second source byte would lose the 9.
        same.resize(std::max(c.source.size(), c.expected.size()));
        c.convert(c.n, same.data(), same.data());
        // Narrowing leaves old source bytes behind the result, so they are cut off before
        // comparing.
        same.resize(c.expected.size());
        EXPECT_EQ(same, c.expected) << c.what << " in place";
    }
    Bytes out(8);
    // Reversed indices show that the table is really consulted: entry 1 (40, 50, 60 in blue,
    // green, red order) comes out first as 0, 60, 50, 40.
    const uint8_t indices[2] = {1, 0};
    ConvertRow_8BitIndicesIntoBGRXColorTable_To_32Bit(2, bgrx, indices, out.data());
    EXPECT_EQ(out, (Bytes{0, 60, 50, 40, 0, 30, 20, 10}));
    ConvertRow_8BitIndicesIntoBGRColorTable_To_32Bit(2, bgr, indices, out.data());
    EXPECT_EQ(out, (Bytes{0, 60, 50, 40, 0, 30, 20, 10}));
}

TEST(RowDownScalers, BoxesAndSteps) {
    // An even ramp makes the mean of three neighbours equal the middle one, so an expected value
    // shows where its box lay.
    const Bytes row = {0, 3, 6, 9, 12, 15, 18, 21, 24};
    struct Case {
        // Both the box width and the start positions drop their fractions: step 3.5 averages 3
        // pixels from 0, 3 and 7, the last moved back to 6 so that it stays inside the row. Means
        // are cut down as well: 0 and 3 give 1. A step that is zero, negative or not a number acts
        // as 1.
        float step;
        int dst;
        Bytes expected;
    } const cases[] = {
        {3.5f, 3, {3, 12, 21}}, // boxes at 0, 3 and 9 - 3
        {2.0f, 2, {1, 7}},
        {0.5f, 3, {0, 0, 3}},   // below 1: boxes of one pixel
        {0.0f, 2, {0, 3}},
        {std::numeric_limits<float>::quiet_NaN(), 2, {0, 3}},
        {-4.0f, 2, {0, 3}},
        {20.0f, 1, {12}},       // a box wider than the row is the row
    };
    for (const Case& c : cases) {
        Bytes out(c.expected.size(), 0xEE);
        ScaleDown_Gray_Row(int(row.size()), c.dst, row.data(), out.data(), c.step);
        EXPECT_EQ(out, c.expected) << c.step;
    }
    const Bytes argb = {0, 10, 20, 30, 4, 30, 40, 50};
    Bytes one(4);
    // Channels are averaged separately and alpha like the others: 0 and 4 give 2, 10 and 30 give
    // 20, with no weighting of colour by alpha.
    ScaleDown_ARGB_Row(2, 1, argb.data(), one.data(), 2.0f);
    EXPECT_EQ(one, (Bytes{2, 20, 30, 40}));
    const Bytes rgb = {10, 20, 30, 30, 40, 50};
    Bytes three(3, 0xEE);
    // A destination width of zero must write nothing, so the fill bytes stay.
    ScaleDown_RGB_Row(2, 0, rgb.data(), three.data(), 2.0f);
    EXPECT_EQ(three, Bytes(3, 0xEE));
    ScaleDown_RGB_Row(2, 1, rgb.data(), three.data(), 2.0f);
    EXPECT_EQ(three, (Bytes{20, 30, 40}));
}

} // namespace
