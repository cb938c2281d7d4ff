// A picture's memory is counted from its header and taken only as its data
// decodes: a file far too short for the picture it declares, or whose data
// fails at once, is refused having held a row, not that picture; image data
// going on past the rows is stopped; chunks no picture needs are never
// inflated; a small picture on a large GIF screen is handed over a band at a
// time.
#include "format_test_pictures.h"
#include "support/allocation_count.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstring>
#include <random>

using namespace format_tests;

namespace {

// What reading a file allocated (operator new, the pixels' vectors) at most.
constexpr size_t kFewBytes = size_t(4) << 20;

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};
    out.resize(size);
    return out;
}

// A PNG of the header's size whose image data is `data` as it stands.
std::vector<uint8_t> PngWithImageData(uint32_t width, uint32_t height, unsigned depth, unsigned colorType,
                                      const std::vector<uint8_t>& data, const std::vector<Bytes>& before = {}) {
    Bytes png = PngStart(width, height, depth, colorType);
    for (const Bytes& chunk : before) png.data.insert(png.data.end(), chunk.data.begin(), chunk.data.end());
    PngChunk(png, "IDAT", data);
    PngChunk(png, "IEND", {});
    return png.data;
}

// A GIF of a two-colour screen whose one picture (the whole screen) has
// `data` for its LZW codes (minimum code size 2), in sub-blocks, then the end.
std::vector<uint8_t> GifWithCodes(unsigned width, unsigned height, const std::vector<uint8_t>& data) {
    Bytes gif;
    gif.text("GIF89a").le16(width).le16(height).list({0x80, 0, 0}).list({0, 0, 0, 255, 255, 255});
    gif.u8(',').le16(0).le16(0).le16(width).le16(height).u8(0).u8(2);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        gif.u8(unsigned(n));
        gif.data.insert(gif.data.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    gif.u8(0).u8(';');
    return gif.data;
}

int GifWrite(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// A GIF whose screen is screenWidth x screenHeight and whose one picture,
// width x height at (left, top), has colour x + y (of a table of 256 grey
// steps) at its pixel (x, y), index 7 transparent.
std::vector<uint8_t> GifOnScreen(unsigned screenWidth, unsigned screenHeight, unsigned left, unsigned top,
                                 unsigned width, unsigned height, bool interlaced) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return {};
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {GifByteType(i), GifByteType(i), GifByteType(255 - i)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, int(screenWidth), int(screenHeight), 8, 0, map) != GIF_ERROR;
    const GifByteType control[4] = {1, 0, 0, 7};
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
    ok = ok && EGifPutImageDesc(gif, int(left), int(top), int(width), int(height), interlaced, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(width);
    const unsigned starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (unsigned pass = 0; pass < (interlaced ? 4u : 1u) && ok; ++pass)
        for (unsigned y = interlaced ? starts[pass] : 0; y < height && ok; y += interlaced ? steps[pass] : 1) {
            for (unsigned x = 0; x < width; ++x) line[x] = GifPixelType((x + y) & 0xFF);
            ok = EGifPutLine(gif, line.data(), int(width)) != GIF_ERROR;
        }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    return ok ? out : std::vector<uint8_t>();
}

// An 8-bit TIFF of strips of 16 rows, each holding `strip` as it stands
// under the coding.
std::vector<uint8_t> TiffWithStrips(uint32_t width, uint32_t height, uint16_t photometric, uint16_t compression,
                                    const std::vector<uint8_t>& strip) {
    orvella_test::ScratchFolder folder;
    const std::string path = folder / "strip.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, photometric == PHOTOMETRIC_RGB ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i) red[size_t(i)] = green[size_t(i)] = blue[size_t(i)] = uint16_t(i * 257);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    bool written = true;
    for (uint32_t i = 0; written && i < (height + 15) / 16; ++i)
        written = TIFFWriteRawStrip(tiff, i, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size())) >= 0;
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    const std::string bytes = orvella_test::ScratchFolder::read(path);
    return written ? std::vector<uint8_t>(bytes.begin(), bytes.end()) : std::vector<uint8_t>();
}

// A baseline JPEG whose header says width x height over the data of a
// picture of 16 x 16: its data ends within the first rows.
std::vector<uint8_t> JpegDeclaring(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg = Encode(Pattern(16, 16, false), FileType::JPEG);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

struct Costed {
    ReadResult result;
    size_t allocated = 0;
};

Costed ReadCounted(const std::vector<uint8_t>& bytes, const ReadLimits& limits = {}) {
    Costed read;
    orvella_test::AllocationCount count;
    read.result = Read(bytes, limits);
    read.allocated = count.bytes();
    return read;
}

// Every file declares a picture of half a gigabyte or more, within the
// default limits; a file far too short for it is refused as truncated, one
// whose data fails at its first row as damaged, in both cases before the
// picture's memory is taken.
TEST(MemoryBeforeData, FilesThatCannotHoldTheirPictureAreRefusedBeforeItIsAllocated) {
    std::vector<uint8_t> junk(250000), strip(250);
    std::mt19937 random(3);
    for (uint8_t& b : junk) b = uint8_t(random());
    for (uint8_t& b : strip) b = uint8_t(random());
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        // 152 million pixels from 170 bytes of codes (at most 2,731 pixels a byte).
        {"GIF of 12393 x 12320 over 170 bytes", GifWithCodes(12393, 12320, std::vector<uint8_t>(170, 0x55)),
         "truncated"},
        {"PNG of 16000 x 16000 over 20 bytes of data", PngWithImageData(16000, 16000, 8, 0, Deflated({0, 0, 0})),
         "truncated"},
        {"TIFF of 16000 x 16000 over LZW strips of 8 bytes",
         TiffWithStrips(16000, 16000, PHOTOMETRIC_RGB, COMPRESSION_LZW, std::vector<uint8_t>(8, 0x80)), "truncated"},
        {"palette TIFF of 16000 x 16000 over Deflate strips of 8 bytes",
         TiffWithStrips(16000, 16000, PHOTOMETRIC_PALETTE, COMPRESSION_ADOBE_DEFLATE, std::vector<uint8_t>(8, 1)),
         "truncated"},
        // Enough bytes for their size, but codes that fail at the first line or row.
        {"GIF of 12000 x 12000 whose first code is defective", GifWithCodes(12000, 12000, std::vector<uint8_t>(60000, 0xFF)),
         "damaged"},
        {"PNG of 16000 x 16000 whose data is no deflate stream", PngWithImageData(16000, 16000, 8, 0, junk), "damaged"},
        {"palette TIFF of 16000 x 16000 whose strips are no deflate streams",
         TiffWithStrips(16000, 16000, PHOTOMETRIC_PALETTE, COMPRESSION_ADOBE_DEFLATE, strip), "damaged"},
        {"JPEG of 16000 x 16000 over the data of 16 x 16", JpegDeclaring(16000, 16000), "damaged"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        ASSERT_FALSE(row.bytes.empty());
        const Costed read = ReadCounted(row.bytes);
        EXPECT_FALSE(read.result.ok);
        EXPECT_NE(read.result.error.find(row.says), std::string::npos) << read.result.error;
        EXPECT_LT(read.allocated, kFewBytes);
    }
}

// Text chunks (zTXt, iTXt) and a colour profile of 8 MB each, deflated to a
// few kilobytes, before a small picture's data: none is inflated or kept
// while the header's size is judged, and the picture reads as it is.
TEST(MemoryBeforeData, ChunksNoPictureNeedsAreNeverInflated) {
    const std::vector<uint8_t> text = Deflated(std::vector<uint8_t>(size_t(8) << 20, 'A'));
    std::vector<Bytes> chunks;
    for (int i = 0; i < 6; ++i) {
        Bytes z, international, profile;
        z.text("Comment").u8(0).u8(0).data.insert(z.data.end(), text.begin(), text.end());
        international.text("Comment").list({0, 1, 0, 0, 0}).data.insert(international.data.end(), text.begin(),
                                                                         text.end());
        Bytes chunk;
        PngChunk(chunk, "zTXt", z.data);
        PngChunk(chunk, "iTXt", international.data);
        if (i == 0) {
            profile.text("icc").u8(0).u8(0).data.insert(profile.data.end(), text.begin(), text.end());
            PngChunk(chunk, "iCCP", profile.data);
        }
        chunks.push_back(chunk);
    }
    const PictureDescription picture = Pattern(5, 3, false);
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < 3; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) rows.push_back(picture.rgba[(y * 5 + x) * 4 + size_t(c)]);
    }
    const std::vector<uint8_t> png = PngWithImageData(5, 3, 8, 2, Deflated(rows), chunks);
    ASSERT_LT(png.size(), size_t(256) << 10);
    const size_t before = orvella_test::HeapBytesInUse();
    size_t held = 0;
    ReadLimits limits;
    limits.makeRoom = [&](uint64_t, uint64_t, uint64_t) {
        held = orvella_test::HeapBytesInUse() - before;
        return true;
    };
    const ReadResult read = Read(png, limits);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.rgba == picture.rgba);
    EXPECT_LT(held, size_t(4) << 20);
}

// A stream that holds the picture's one row and then goes on (here with
// 128 KB of bytes of no pattern) is stopped and refused; a few stray bytes
// after the stream's end, as some writers leave, are not.
TEST(MemoryBeforeData, ImageDataGoingOnPastTheRowsIsStopped) {
    std::vector<uint8_t> raw = {0, 0x7F};
    std::mt19937 random(7);
    for (int i = 0; i < (128 << 10); ++i) raw.push_back(uint8_t(random()));
    const ReadResult long_ = Read(PngWithImageData(1, 1, 8, 0, Deflated(raw)));
    EXPECT_FALSE(long_.ok);
    EXPECT_NE(long_.error.find("goes on past its rows"), std::string::npos) << long_.error;

    std::vector<uint8_t> stray = Deflated({0, 0x7F});
    stray.insert(stray.end(), 100, 0x33);
    const ReadResult read = Read(PngWithImageData(1, 1, 8, 0, stray));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{0x7F, 0x7F, 0x7F, 255}));
}

// Zeros for the rows of a picture of 100 x 100 (RGB, 30,100 bytes) that go
// on to `bytes` in all, deflated a megabyte at a time.
std::vector<uint8_t> DeflatedZeros(size_t bytes) {
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK) return {};
    const std::vector<uint8_t> zeros(size_t(1) << 20, 0);
    std::vector<uint8_t> out, chunk(size_t(64) << 10);
    for (size_t left = bytes; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const size_t n = std::min(left, zeros.size());
            stream.next_in = const_cast<Bytef*>(zeros.data());
            stream.avail_in = uInt(n);
            left -= n;
        }
        do {
            stream.next_out = chunk.data();
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A picture of 100 x 100 whose image data inflates far past its rows (a
// deflate bomb): data a little past them (16 MB from 16 KB) costs its
// inflating and opens as the picture its rows hold, as libpng takes data
// after the rows; data going on (256 MB from 256 KB) is stopped at 64 KB past
// what the rows take and refused. Neither holds more than the picture.
TEST(MemoryBeforeData, AStreamInflatingFarPastItsRowsCostsNoMoreThanItsRows) {
    const struct {
        const char* label;
        size_t inflated;
        bool opens;
    } table[] = {{"16 MB", size_t(16) << 20, true}, {"256 MB", size_t(256) << 20, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const std::vector<uint8_t> data = DeflatedZeros(row.inflated);
        ASSERT_LT(data.size(), row.inflated / 512);
        const Costed read = ReadCounted(PngWithImageData(100, 100, 8, 2, data));
        EXPECT_EQ(read.result.ok, row.opens) << read.result.error;
        if (row.opens) EXPECT_EQ(Pixel(read.result.picture, 99, 99), (std::vector<unsigned>{0, 0, 0, 255}));
        else EXPECT_NE(read.result.error.find("goes on past its rows"), std::string::npos) << read.result.error;
        EXPECT_LT(read.allocated, kFewBytes);
    }
}

// A picture of 6 x 4 at (1000, 1500) on a screen of 3000 x 2000: read in
// bands of 16 rows, the GIF reader holds a band and a line of the picture
// (two bytes an index: codes of up to 12 bits may start past 255), says so to the memory hook, and hands over the same pixels as read whole;
// an interlaced picture's screen is held whole.
TEST(MemoryBeforeData, ASmallPictureOnALargeGifScreenIsHandedOverABandAtATime) {
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in order");
        const std::vector<uint8_t> gif = GifOnScreen(3000, 2000, 1000, 1500, 6, 4, interlaced);
        ASSERT_FALSE(gif.empty());
        const ReadResult whole = Read(gif);
        ASSERT_TRUE(whole.ok) << whole.error;
        ASSERT_EQ(whole.picture.width, 3000u);
        ASSERT_EQ(whole.picture.height, 2000u);
        EXPECT_TRUE(whole.picture.hasAlpha);
        EXPECT_EQ(Pixel(whole.picture, 999, 1500), (std::vector<unsigned>{0, 0, 0, 0}));
        EXPECT_EQ(Pixel(whole.picture, 1000, 1500), (std::vector<unsigned>{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(whole.picture, 1003, 1502), (std::vector<unsigned>{5, 5, 250, 255}));
        // Index 7, at (4, 3) and (5, 2) of the picture, is transparent.
        EXPECT_EQ(Pixel(whole.picture, 1005, 1502), (std::vector<unsigned>{0, 0, 0, 0}));
        EXPECT_EQ(Pixel(whole.picture, 1005, 1503), (std::vector<unsigned>{8, 8, 247, 255}));
        EXPECT_EQ(Pixel(whole.picture, 1000, 1504), (std::vector<unsigned>{0, 0, 0, 0}));

        std::vector<uint8_t> bands;
        bands.reserve(whole.picture.rgba.size());
        uint64_t told = 0;
        ReadLimits limits;
        limits.bandRows = 16;
        limits.makeRoom = [&](uint64_t, uint64_t, uint64_t bytes) { return told = bytes, true; };
        limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t width, const uint8_t* rgba) {
            EXPECT_EQ(top * uint64_t(width) * 4, bands.size());
            bands.insert(bands.end(), rgba, rgba + size_t(width) * rows * 4);
            return true;
        };
        const Costed banded = ReadCounted(gif, limits);
        ASSERT_TRUE(banded.result.ok) << banded.result.error;
        EXPECT_TRUE(banded.result.picture.hasAlpha);
        EXPECT_TRUE(bands == whole.picture.rgba);
        if (interlaced) {
            EXPECT_GE(told, uint64_t(3000) * 2000 * 4);
        } else {
            EXPECT_EQ(told, uint64_t(3000) * 16 * 4 + 6 * 2);
            EXPECT_LT(banded.allocated, size_t(1) << 20);
        }
    }
}

} // namespace
