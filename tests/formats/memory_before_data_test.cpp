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

// One channel of a PSD layer: its id and its data (compression word first);
// `stated` (when not 0) is the length its record declares instead.
struct PsdChannel {
    int id;
    std::vector<uint8_t> data;
    uint32_t stated = 0;
};

// An RGB PSD of `width` x `height` (its picture raw, black) with one layer
// record over the rectangle given, holding the channels given.
std::vector<uint8_t> PsdWithALayer(uint32_t width, uint32_t height, int32_t top, int32_t left, int32_t bottom,
                                   int32_t right, const std::vector<PsdChannel>& channels) {
    Bytes layer;
    layer.be16(1).be32(uint32_t(top)).be32(uint32_t(left)).be32(uint32_t(bottom)).be32(uint32_t(right));
    layer.be16(unsigned(channels.size()));
    for (const PsdChannel& c : channels)
        layer.be16(unsigned(c.id) & 0xFFFF).be32(c.stated ? c.stated : uint32_t(c.data.size()));
    layer.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0).be32(12).be32(0).be32(0).u8(1).u8('L').fill(2);
    for (const PsdChannel& c : channels) layer.data.insert(layer.data.end(), c.data.begin(), c.data.end());
    if (layer.data.size() % 2) layer.u8(0);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(3).be32(height).be32(width).be16(8).be16(3).be32(0).be32(0);
    b.be32(uint32_t(4 + layer.data.size() + 4)).be32(uint32_t(layer.data.size()));
    b.data.insert(b.data.end(), layer.data.begin(), layer.data.end());
    b.be32(0).be16(0).fill(size_t(width) * height * 3);
    return b.data;
}

// A channel's data: its compression word, then `payload`.
std::vector<uint8_t> PsdCoded(unsigned compression, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> data{uint8_t(compression >> 8), uint8_t(compression)};
    data.insert(data.end(), payload.begin(), payload.end());
    return data;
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
// picture's memory is taken (a PSD's layer so, and its small merged picture
// opens instead).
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
        // A small PSD picture whose one layer of 16000 x 16000 has far fewer
        // bytes than its compression could store it in.
        {"PSD layer of 16000 x 16000 over 2 bytes of channel data",
         PsdWithALayer(64, 64, 0, 0, 16000, 16000, {{0, PsdCoded(1, {})}}), "truncated"},
        {"PSD layer of 16000 x 16000 over 1,000 raw bytes",
         PsdWithALayer(64, 64, 0, 0, 16000, 16000, {{-1, PsdCoded(0, std::vector<uint8_t>(1000, 9))}}), "truncated"},
        {"PSD layer of 16000 x 16000 over 200 bytes of row counts and rows",
         PsdWithALayer(64, 64, 0, 0, 16000, 16000, {{1, PsdCoded(1, std::vector<uint8_t>(200, 0))}}), "truncated"},
        {"PSD layer of 16000 x 16000 over 100 ZIP-coded bytes",
         PsdWithALayer(64, 64, 0, 0, 16000, 16000, {{2, PsdCoded(2, Deflated(std::vector<uint8_t>(100000, 0)))}}),
         "truncated"},
        {"PSD layer whose channel states a gigabyte",
         PsdWithALayer(64, 64, 0, 0, 16000, 16000, {{0, PsdCoded(1, {}), 1u << 30}}), "truncated"},
        // The last channel is short: the first, whole, is not decoded either.
        {"PSD layer of 3000 x 3000 whose second channel is short",
         PsdWithALayer(64, 64, 0, 0, 3000, 3000,
                       {{0, PsdCoded(0, std::vector<uint8_t>(size_t(3000) * 3000, 3))}, {1, PsdCoded(1, {})}}),
         "truncated"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        ASSERT_FALSE(row.bytes.empty());
        const Costed read = ReadCounted(row.bytes);
        EXPECT_LT(read.allocated, kFewBytes);
        // A PSD keeps its merged picture apart from its layers: that opens
        // alone, and the note says why the layer does not.
        if (std::string(row.label).rfind("PSD", 0) == 0) {
            ASSERT_TRUE(read.result.ok) << read.result.error;
            EXPECT_TRUE(read.result.picture.mergedPictureOnly);
            EXPECT_TRUE(read.result.picture.layers.empty());
            ASSERT_EQ(read.result.picture.notes.size(), 1u);
            EXPECT_NE(read.result.picture.notes[0].find(row.says), std::string::npos) << read.result.picture.notes[0];
            continue;
        }
        EXPECT_FALSE(read.result.ok);
        EXPECT_NE(read.result.error.find(row.says), std::string::npos) << read.result.error;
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

namespace {

// PackBits rows with their counts first: literal packets, or repeat packets
// when every row is one value.
std::vector<uint8_t> PsdPackBits(const std::vector<std::vector<uint8_t>>& rows, bool repeats) {
    std::vector<uint8_t> counts, coded;
    for (const std::vector<uint8_t>& row : rows) {
        const size_t before = coded.size();
        for (size_t at = 0; at < row.size(); at += 128) {
            const size_t n = std::min<size_t>(128, row.size() - at);
            if (repeats) {
                coded.insert(coded.end(), {uint8_t(257 - n), row[at]});
            } else {
                coded.push_back(uint8_t(n - 1));
                coded.insert(coded.end(), row.begin() + long(at), row.begin() + long(at + n));
            }
        }
        const size_t length = coded.size() - before;
        counts.insert(counts.end(), {uint8_t(length >> 8), uint8_t(length)});
    }
    counts.insert(counts.end(), coded.begin(), coded.end());
    return PsdCoded(1, counts);
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& row : rows) all.insert(all.end(), row.begin(), row.end());
    return all;
}

} // namespace

// A layer wider or taller than a document can be keeps what lies on its
// picture, decoded straight from its rows (PackBits, ZIP and raw alike), and
// the note says what was left out; one of 16400 x 16400 over a picture of
// 8 x 4 is read holding little more than the picture.
TEST(MemoryBeforeData, APsdLayerLargerThanADocumentKeepsWhatLiesOnItsPicture) {
    const struct {
        const char* label;
        int32_t top, left;
        uint32_t width, height;
        int keptLeft, keptTop;
        uint32_t keptWidth, keptHeight;
    } cases[] = {
        {"wide, reaching left and above", -2, -100, 16400, 6, 0, 0, 8, 4},
        {"tall, within the columns", -16390, 2, 3, 16395, 2, 0, 3, 4},
        {"wide, right of the picture", 1, 5, 16383, 2, 5, 1, 3, 2},
        {"wide, below the picture", 10, 0, 16383, 2, 0, 4, 0, 0},
    };
    const auto value = [](int channel, uint32_t x, uint32_t y) { return uint8_t(x * 7 + y * 13 + uint32_t(channel) * 50); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::vector<uint8_t>> red(c.height), green(c.height), blue(c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                red[y].push_back(value(0, x, y));
                green[y].push_back(value(1, x, y));
                blue[y].push_back(value(2, x, y));
            }
        const std::vector<uint8_t> psd = PsdWithALayer(
            8, 4, c.top, c.left, c.top + int32_t(c.height), c.left + int32_t(c.width),
            {{0, PsdPackBits(red, false)}, {1, PsdCoded(2, Deflated(Joined(green)))}, {2, PsdCoded(0, Joined(blue))}});
        const ReadResult read = Read(psd);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const LayerDescription& layer = read.picture.layers[0];
        EXPECT_EQ(layer.left, c.keptLeft);
        EXPECT_EQ(layer.top, c.keptTop);
        ASSERT_EQ(layer.width, c.keptWidth);
        ASSERT_EQ(layer.height, c.keptHeight);
        ASSERT_EQ(layer.rgba.size(), size_t(c.keptWidth) * c.keptHeight * 4);
        for (uint32_t y = 0; y < c.keptHeight; ++y)
            for (uint32_t x = 0; x < c.keptWidth; ++x) {
                const uint32_t fx = uint32_t(c.keptLeft - c.left) + x, fy = uint32_t(c.keptTop - c.top) + y;
                const uint8_t* pixel = layer.rgba.data() + (size_t(y) * c.keptWidth + x) * 4;
                ASSERT_EQ(pixel[0], value(0, fx, fy)) << x << "," << y;
                ASSERT_EQ(pixel[1], value(1, fx, fy)) << x << "," << y;
                ASSERT_EQ(pixel[2], value(2, fx, fy)) << x << "," << y;
                ASSERT_EQ(pixel[3], 255) << x << "," << y;
            }
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_NE(read.picture.notes[0].find("beyond the picture"), std::string::npos) << read.picture.notes[0];
    }
    // Its memory: the picture and a row, not the layer's gigabyte.
    const std::vector<std::vector<uint8_t>> rows(16400, std::vector<uint8_t>(16400, 77));
    const std::vector<uint8_t> psd = PsdWithALayer(8, 4, 0, 0, 16400, 16400, {{0, PsdPackBits(rows, true)}});
    const Costed read = ReadCounted(psd);
    ASSERT_TRUE(read.result.ok) << read.result.error;
    ASSERT_EQ(read.result.picture.layers.size(), 1u);
    EXPECT_EQ(read.result.picture.layers[0].width, 8u);
    EXPECT_EQ(read.result.picture.layers[0].rgba[0], 77);
    EXPECT_LT(read.allocated, kFewBytes);
}

// A layer within a document's sides keeps its pixels off the picture.
TEST(MemoryBeforeData, APsdLayerWithinADocumentsSidesIsKeptWhole) {
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(16382, 5));
    const ReadResult read = Read(PsdWithALayer(8, 4, -1, -10, 2, 16372, {{0, PsdPackBits(rows, false)}}));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.picture.layers.size(), 1u);
    EXPECT_EQ(read.picture.layers[0].left, -10);
    EXPECT_EQ(read.picture.layers[0].top, -1);
    EXPECT_EQ(read.picture.layers[0].width, 16382u);
    EXPECT_EQ(read.picture.layers[0].height, 3u);
    EXPECT_TRUE(read.picture.notes.empty());
}

// A PSD picture's channels are stored one after the other; the picture is
// still decoded a row of each at a time and handed over a band at a time,
// never held whole or as planes.
TEST(MemoryBeforeData, APsdPictureIsHandedOverABandAtATime) {
    const uint32_t width = 2000, height = 1500;
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "PackBits" : "raw");
        std::vector<std::vector<uint8_t>> rows;
        for (int c = 0; c < 3; ++c)
            for (uint32_t y = 0; y < height; ++y) rows.push_back(std::vector<uint8_t>(width, uint8_t(y * 3 + c * 80)));
        Bytes b;
        b.text("8BPS").be16(1).fill(6).be16(3).be32(height).be32(width).be16(8).be16(3).be32(0).be32(0).be32(0);
        const std::vector<uint8_t> data = packed ? PsdPackBits(rows, true) : PsdCoded(0, Joined(rows));
        b.data.insert(b.data.end(), data.begin(), data.end());
        ReadLimits limits;
        limits.bandRows = 100;
        uint32_t next = 0;
        bool right = true;
        limits.takeRows = [&](uint32_t top, uint32_t count, uint32_t w, const uint8_t* rgba) {
            right = right && top == next && w == width;
            for (uint32_t y = 0; y < count; ++y)
                for (int c = 0; c < 3; ++c)
                    right = right && rgba[size_t(y) * w * 4 + 1999 * 4 + c] == uint8_t((top + y) * 3 + c * 80);
            next = top + count;
            return true;
        };
        const Costed read = ReadCounted(b.data, limits);
        ASSERT_TRUE(read.result.ok) << read.result.error;
        EXPECT_TRUE(right);
        EXPECT_EQ(next, height);
        EXPECT_TRUE(read.result.picture.rgba.empty());
        EXPECT_LT(read.allocated, kFewBytes);
    }
}

namespace {

// A raw layer record of `w` x `h` at (left, top) whose channels hold
// `value(channel, x, y)`.
PsdRecord PatternRecord(const std::string& name, int32_t left, int32_t top, uint32_t w, uint32_t h,
                        const std::vector<int>& ids, unsigned depth) {
    PsdRecord r;
    r.name = name;
    r.left = left;
    r.top = top;
    r.right = left + int32_t(w);
    r.bottom = top + int32_t(h);
    for (int id : ids) {
        std::vector<uint8_t> samples;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t v = uint8_t(x * 5 + y * 11 + uint32_t(id + 1) * 60);
                samples.push_back(v);
                if (depth == 16) samples.push_back(v);
            }
        r.channels.push_back({id, samples});
    }
    return r;
}

} // namespace

// A layer's pixels handed over a band at a time are those it holds when kept
// whole, in every colour mode, cropped or not; its description keeps no
// pixels, and the file's flattened picture is left unread when asked.
TEST(MemoryBeforeData, PsdLayersAreHandedOverABandAtATimeAsTheyDecode) {
    const struct {
        const char* label;
        std::vector<uint8_t> file;
    } cases[] = {
        {"RGB, two layers", LayeredPsd(40, 30, 3, 3,
                                       {PatternRecord("a", 0, 0, 40, 30, {-1, 0, 1, 2}, 8),
                                        PatternRecord("b", -3, 5, 17, 250, {0, 2, -1}, 8)})},
        {"grey, 16 bits", LayeredPsd(40, 30, 1, 1, {PatternRecord("g", 2, 2, 20, 9, {0, -1}, 16)}, 16)},
        {"CMYK", LayeredPsd(40, 30, 4, 4, {PatternRecord("c", 0, 0, 13, 7, {0, 1, 2, 3, -1}, 8)})},
        {"cropped", PsdWithALayer(8, 4, -2, -100, 4, 16300,
                                  {{0, PsdPackBits(std::vector<std::vector<uint8_t>>(6, std::vector<uint8_t>(16400, 9)),
                                                   false)},
                                   {1, PsdCoded(2, Deflated(std::vector<uint8_t>(6 * 16400, 4)))}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ReadResult whole = Read(c.file);
        ASSERT_TRUE(whole.ok) << whole.error;
        ReadLimits limits;
        limits.bandRows = 4;
        limits.layersOnly = true;
        bool flattened = false;
        limits.takeRows = [&](uint32_t, uint32_t, uint32_t, const uint8_t*) { return flattened = true; };
        std::vector<std::vector<uint8_t>> handed(whole.picture.layers.size());
        bool inOrder = true;
        limits.takeLayerRows = [&](size_t index, const LayerDescription& layer, uint32_t top, uint32_t rows,
                                   const uint8_t* rgba) {
            if (index >= handed.size()) return false;
            inOrder = inOrder && top == handed[index].size() / (size_t(layer.width) * 4) && rows <= 4 &&
                      layer.width == whole.picture.layers[index].width && layer.left == whole.picture.layers[index].left;
            handed[index].insert(handed[index].end(), rgba, rgba + size_t(rows) * layer.width * 4);
            return true;
        };
        const ReadResult banded = Read(c.file, limits);
        ASSERT_TRUE(banded.ok) << banded.error;
        EXPECT_FALSE(flattened);
        EXPECT_TRUE(banded.picture.rgba.empty());
        EXPECT_TRUE(inOrder);
        ASSERT_EQ(banded.picture.layers.size(), whole.picture.layers.size());
        for (size_t i = 0; i < whole.picture.layers.size(); ++i) {
            EXPECT_TRUE(banded.picture.layers[i].rgba.empty()) << i;
            EXPECT_EQ(banded.picture.layers[i].height, whole.picture.layers[i].height) << i;
            EXPECT_TRUE(handed[i] == whole.picture.layers[i].rgba) << i;
        }
    }
    // A taker that stops refuses the file.
    ReadLimits stopping;
    stopping.takeLayerRows = [](size_t, const LayerDescription&, uint32_t, uint32_t, const uint8_t*) { return false; };
    EXPECT_FALSE(Read(cases[0].file, stopping).ok);
    // Held: a band of the layer, not the layer.
    const std::vector<std::vector<uint8_t>> rows(3000, std::vector<uint8_t>(3000, 200));
    const std::vector<uint8_t> big = PsdWithALayer(3000, 3000, 0, 0, 3000, 3000,
                                                   {{0, PsdPackBits(rows, true)}, {-1, PsdPackBits(rows, true)}});
    ReadLimits limits;
    limits.layersOnly = true;
    limits.bandRows = 64;
    uint64_t taken = 0;
    limits.takeLayerRows = [&](size_t, const LayerDescription& layer, uint32_t, uint32_t count, const uint8_t*) {
        taken += uint64_t(count) * layer.width;
        return true;
    };
    const Costed read = ReadCounted(big, limits);
    ASSERT_TRUE(read.result.ok) << read.result.error;
    EXPECT_EQ(taken, 3000u * 3000u);
    EXPECT_LT(read.allocated, kFewBytes);
}
