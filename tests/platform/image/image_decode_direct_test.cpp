// Files decoded straight into an image buffer's pixels against the same files decoded into an
// image and drawn into a buffer (takeImage), which they must match bit for bit: PNG of every
// colour type, bit depth, transparency kind and interlacing, and JPEG; and failures that keep
// nothing.
#include "support/golden_image.h"
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/strings/kvo_string.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using Zantiq::Orvella::Platform::ImageBuffer;

namespace {

TKvoStringUTF8 U(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

struct PngKind {
    const char* name;
    int color_type;
    int bit_depth;
    bool trns; // a transparent entry (palette) or colour (grey, RGB)
    bool interlaced;
};

// A PNG of the kind, 256 x 67 pixels of seeded random samples (so every alpha meets many
// channel values); a quarter of them 3, the value marked transparent.
std::string MakePng(const PngKind& kind) {
    orvella_test::PngContent content;
    content.width = 256;
    content.height = 67;
    content.colorType = kind.color_type;
    content.bitDepth = kind.bit_depth;
    content.interlaced = kind.interlaced;
    int channels = 1;
    if (kind.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    if (kind.color_type == PNG_COLOR_TYPE_RGB) channels = 3;
    if (kind.color_type == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            content.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
            if (kind.trns) content.paletteAlpha.push_back(uint8_t(i * 3));
        }
    } else if (kind.trns) {
        content.transparent = std::array<uint16_t, 3>{3, 3, 3};
    }
    std::mt19937 rng(kind.color_type * 100 + kind.bit_depth);
    const uint32_t top = (1u << kind.bit_depth) - 1;
    content.samples.resize(size_t(content.width) * content.height * channels);
    for (auto& sample : content.samples) sample = uint16_t(rng() % 4 == 0 ? 3 : rng() & top);
    return orvella_test::EncodePng(content);
}

// The file decoded into an image and drawn into a buffer by takeImage.
bool DrawnBuffer(const std::string& path, ImageBuffer& out) {
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
    if (!provider) return false;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    if (!image) image = CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image) return false;
    const bool ok = out.fromCGImage(image);
    CGImageRelease(image);
    return ok;
}

void ExpectSamePixels(const ImageBuffer& got, const ImageBuffer& want) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_NE(got.pixels, nullptr);
    for (size_t i = 0; i < got.width * got.height; ++i)
        ASSERT_EQ(got.pixels[i], want.pixels[i]) << "pixel " << i;
}

TEST(ImageDecodeDirect, PngOfEveryKindMatchesTheDrawnImage) {
    const PngKind kinds[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgba8_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"gray4_trns", PNG_COLOR_TYPE_GRAY, 4, true, false},
        {"gray_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette_trns", PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    };
    orvella_test::ScratchFolder folder;
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string bytes = MakePng(kind);
        ASSERT_FALSE(bytes.empty());
        const std::string path = folder.write(std::string(kind.name) + ".png", bytes);
        ImageBuffer drawn, direct;
        ASSERT_TRUE(DrawnBuffer(path, drawn));
        ASSERT_TRUE(direct.fromFile(U(path)));
        ExpectSamePixels(direct, drawn);
    }
}

// Decoding passes over runs of opaque pixels several at a time: rows of every width up to past
// two such steps, with opaque, transparent and partly covered pixels at every place and in
// runs, match the drawn image, and over a paper colour each pixel is the paper blended exactly.
TEST(ImageDecodeDirect, OpaqueRunsAndCoveredPixelsAtEveryPlaceMatch) {
    constexpr unsigned kPaper = 0x00204060u;
    orvella_test::ScratchFolder folder;
    std::mt19937 rng(11);
    for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 31u, 33u, 67u}) {
        SCOPED_TRACE(width);
        // Row patterns of alpha by column: all opaque, all clear, one covered pixel moving
        // along, alternating, the first or the last covered, and runs of five opaque pixels
        // between three covered.
        const auto alphaAt = [&](uint32_t row, uint32_t x) -> unsigned {
            switch (row % 8) {
            case 0: return 255;
            case 1: return 0;
            case 2: return x == (row / 8) % width ? 77 : 255;
            case 3: return x % 2 ? 128 : 255;
            case 4: return x == 0 ? 1 : 255;
            case 5: return x == width - 1 ? 254 : 255;
            case 6: return x % 8 < 5 ? 255 : unsigned(rng() % 255);
            default: return x == (row / 8 + 3) % width ? 0 : 255;
            }
        };
        orvella_test::PngContent content;
        content.width = width;
        content.height = 8 * 9;
        content.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        for (uint32_t y = 0; y < content.height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) content.samples.push_back(uint16_t(rng() & 0xFF));
                content.samples.push_back(uint16_t(alphaAt(y, x)));
            }
        const std::string path = folder.write("runs" + std::to_string(width) + ".png", orvella_test::EncodePng(content));
        ImageBuffer drawn, direct, over;
        ASSERT_TRUE(DrawnBuffer(path, drawn));
        ASSERT_TRUE(direct.fromFile(U(path)));
        ExpectSamePixels(direct, drawn);
        ASSERT_EQ(over.fromFileOverPaper(U(path), nullptr, kPaper), ImageBuffer::FileRead::Read);
        const unsigned paper[3] = {(kPaper >> 16) & 0xFF, (kPaper >> 8) & 0xFF, kPaper & 0xFF};
        for (size_t i = 0; i < size_t(width) * content.height; ++i) {
            const unsigned a = content.samples[i * 4 + 3];
            unsigned want = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                want |= ((content.samples[i * 4 + c] * a + paper[c] * (255 - a) + 127) / 255) << (8 * c);
            ASSERT_EQ(over.pixels[i], want) << "pixel " << i;
        }
    }
}

TEST(ImageDecodeDirect, JpegMatchesTheDrawnImage) {
    ImageBuffer source;
    source.makeSolidPicture(97, 41, 0);
    std::mt19937 rng(5);
    for (size_t i = 0; i < 97 * 41; ++i) source.pixels[i] = rng() | 0xFF000000u;
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(source.saveToBuffer(L"image/jpeg", &bytes, &length));
    orvella_test::ScratchFolder folder;
    const std::string path =
        folder.write("picture.jpg", std::string(reinterpret_cast<char*>(bytes), length));
    delete[] bytes;
    ImageBuffer drawn, direct;
    ASSERT_TRUE(DrawnBuffer(path, drawn));
    ASSERT_TRUE(direct.fromFile(U(path)));
    ExpectSamePixels(direct, drawn);
}

// A four-channel JPEG decodes to the colours its inks give: its samples are
// inverted inks (red = C·K / 255 of the stored values), as Adobe writes them
// and as libjpeg's own CMYK writer does, whether or not the file carries
// Adobe's marker; YCCK files, which libjpeg turns into CMYK, always carry it.
TEST(ImageDecodeDirect, CmykJpegSamplesAreInvertedInksWithOrWithoutTheAdobeMarker) {
    const struct {
        std::array<uint8_t, 4> samples;
        bool adobe;
        std::array<unsigned, 3> rgb;
    } cases[] = {
        {{200, 30, 120, 90}, true, {71, 11, 42}},
        {{200, 30, 120, 90}, false, {71, 11, 42}},
        {{255, 0, 128, 255}, true, {255, 0, 128}},
        {{255, 0, 128, 255}, false, {255, 0, 128}},
        {{0, 0, 0, 0}, false, {0, 0, 0}},
        {{255, 255, 255, 255}, false, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.samples[0]) << " " << int(c.samples[3]) << (c.adobe ? " Adobe" : ""));
        const std::string jpeg = orvella_test::EncodeFlatJpeg(
            {9, 5, std::vector<uint8_t>(c.samples.begin(), c.samples.end()), c.adobe, false});
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, jpeg.data(), jpeg.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        ASSERT_TRUE(KvoDecodeImagePremultiplied(provider, [](size_t bytes) { return std::malloc(bytes); }, &pixels,
                                                &w, &h));
        CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        ASSERT_NE(image, nullptr);
        const unsigned char* imaged = KvoImageGetBytes(image);
        for (size_t i = 0; i < w * h; ++i) {
            ASSERT_EQ((std::array<unsigned, 4>{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]}),
                      (std::array<unsigned, 4>{c.rgb[0], c.rgb[1], c.rgb[2], 255}))
                << "pixel " << i;
            ASSERT_EQ(std::memcmp(imaged + 4 * i, pixels + 4 * i, 3), 0) << "pixel " << i;
        }
        CGImageRelease(image);
        std::free(pixels);
    }
}

TEST(ImageDecodeDirect, DamagedOrForeignBytesKeepNothing) {
    orvella_test::ScratchFolder folder;
    std::string png = MakePng({"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a picture at all"},
        {"truncated_png", png.substr(0, png.size() / 2)},
        {"signature_only", png.substr(0, 8)},
        {"jpeg_start_only", std::string("\xFF\xD8\xFF\xE0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuffer b;
        b.makeSolidPicture(3, 3, 0x12345678u);
        EXPECT_FALSE(b.fromFile(U(folder.write(c.name, c.bytes))));
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(b.width, 0u);
        EXPECT_EQ(b.height, 0u);
    }
}


// The size a file declares is read from its header and judged before any
// pixel is decoded; a refused file keeps no pixels but tells its size. A
// FIFO named as a picture is no file to read, and nothing waits for it.
TEST(ImageDecodeDirect, DeclaredSizeIsJudgedBeforeDecoding) {
    orvella_test::ScratchFolder folder;
    std::string png = MakePng({"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false});
    ImageBuffer source;
    source.makeSolidPicture(97, 41, 0xFF102030u);
    unsigned char* jpegBytes = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(source.saveToBuffer(L"image/jpeg", &jpegBytes, &length));
    const std::string jpeg(reinterpret_cast<char*>(jpegBytes), length);
    delete[] jpegBytes;
    // A PNG header claiming 70,000 x 70,000 pixels (beyond what the decoder
    // takes) and a few bytes of image data: its size is still read.
    const std::string huge = orvella_test::HeaderOnlyPng(70000, 70000);
    ASSERT_FALSE(huge.empty());
    const struct {
        const char* name;
        std::string bytes;
        unsigned long width, height;
    } cases[] = {
        {"p.png", png, 256, 67}, {"j.jpg", jpeg, 97, 41}, {"huge.png", huge, 70000, 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.name, c.bytes);
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
        ASSERT_NE(provider, nullptr);
        size_t w = 0, h = 0;
        EXPECT_TRUE(KvoImageDeclaredSize(provider, &w, &h));
        CGDataProviderRelease(provider);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        ImageBuffer b;
        unsigned long askedW = 0, askedH = 0;
        EXPECT_EQ(b.fromFileAccepting(U(path),
                                      [&](unsigned long aw, unsigned long ah) {
                                          askedW = aw, askedH = ah;
                                          return false;
                                      }),
                  ImageBuffer::FileRead::Refused);
        EXPECT_EQ(askedW, c.width);
        EXPECT_EQ(askedH, c.height);
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(b.width, c.width);
        const bool small = c.width < 1000;
        EXPECT_EQ(b.fromFileAccepting(U(path), [](unsigned long, unsigned long) { return true; }),
                  small ? ImageBuffer::FileRead::Read : ImageBuffer::FileRead::Unreadable);
        EXPECT_EQ(b.pixels != nullptr, small);
    }
    // A file far too short for the rows its header declares is refused
    // before the decoder asks for memory for them.
    static size_t asked;
    asked = 0;
    const std::string bomb = orvella_test::HeaderOnlyPng(16384, 16384);
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, bomb.data(), bomb.size(), nullptr);
    unsigned char* pixels = nullptr;
    size_t w = 0, h = 0;
    EXPECT_FALSE(KvoDecodeImagePremultiplied(
        provider, [](size_t bytes) { return (asked = bytes, std::malloc(bytes)); }, &pixels, &w,
        &h));
    CGDataProviderRelease(provider);
    EXPECT_EQ(asked, 0u);

    ImageBuffer b;
    EXPECT_EQ(b.fromFileAccepting(U(folder.write("text", "no picture")), nullptr),
              ImageBuffer::FileRead::Unreadable);
    const std::string fifo = folder / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CGDataProviderCreateWithFilename(fifo.c_str()), nullptr);
    EXPECT_FALSE(b.fromFile(U(fifo)));
}

// A 1-bit grey PNG of width x height whose image data is `rows` rows of
// zeros, deflated at `level`: with rows below the height the data ends early
// (at level 0 the file is as large as the rows it holds).
std::string GreyBitsPng(uint32_t width, uint32_t height, uint32_t rows, int level) {
    std::string out;
    std::vector<png_byte> row((size_t(width) + 7) / 8, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t count) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(bytes), count);
        },
        [](png_structp) {});
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < rows; ++y) png_write_row(png, row.data());
    if (rows == height) {
        png_write_end(png, info);
    } else {
        png_write_flush(png);
        out.append("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the decoder asked its allocator for, in one test at a time.
size_t gDecodeAsked = 0;
void* CountingAllocate(size_t bytes) {
    gDecodeAsked += bytes;
    return std::malloc(bytes);
}

// A small file declaring 16384 x 16384 pixels costs what its data decodes
// to: image data ending after a few rows is refused without the 1 GB block
// ever being asked for, and a true deflate bomb (every row present, 32 KB of
// data) is refused by the caller's budget before decoding. A flat picture
// that really holds its rows still decodes whole, and the same as through an
// image.
TEST(ImageDecodeDirect, ADeflateBombCostsNoMoreThanItsDataOrTheBudget) {
    const struct {
        const char* name;
        uint32_t width, height, rows;
        int level;
        size_t mostBytes;
        bool decodes;
    } cases[] = {
        {"data ending early", 16384, 16384, 16, 0, kKvoMostDecodedBytes, false},
        {"bomb beyond the budget", 16384, 16384, 16384, 9, size_t(256) << 20, false},
        {"flat picture holding its rows", 4096, 1100, 1100, 9, kKvoMostDecodedBytes, true},
    };
    orvella_test::ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = GreyBitsPng(c.width, c.height, c.rows, c.level);
        ASSERT_FALSE(file.empty());
        ASSERT_LT(file.size(), size_t(40) << 10);
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, file.data(), file.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        gDecodeAsked = 0;
        const bool decoded = KvoDecodeImagePremultiplied(provider, CountingAllocate, &pixels, &w, &h, c.mostBytes);
        CGDataProviderRelease(provider);
        EXPECT_EQ(decoded, c.decodes);
        if (!decoded) {
            EXPECT_EQ(gDecodeAsked, 0u);
            continue;
        }
        EXPECT_EQ(gDecodeAsked, size_t(c.width) * c.height * 4);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        ImageBuffer drawn;
        ASSERT_TRUE(DrawnBuffer(folder.write("flat.png", file), drawn));
        EXPECT_EQ(std::memcmp(pixels, drawn.pixels, w * h * 4), 0);
        std::free(pixels);
    }
    // Through an image buffer the budget refuses the bomb as too large,
    // telling its size and keeping no pixels.
    ImageBuffer b;
    const std::string bomb = folder.write("bomb.png", GreyBitsPng(16384, 16384, 16384, 9));
    EXPECT_EQ(b.fromFileAccepting(U(bomb), nullptr, size_t(256) << 20), ImageBuffer::FileRead::Refused);
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.width, 16384u);
}

// A picture one pixel beyond the largest document side, either way, is
// refused from its header by every decoding (PNG and JPEG, into an image
// or straight into pixels) before anything is allocated for its pixels; the
// largest side itself decodes.
TEST(ImageDecodeDirect, APictureBeyondTheLargestDocumentSideIsRefusedBeforeAllocating) {
    const struct {
        const char* name;
        uint32_t width, height;
        bool decodes;
    } sizes[] = {
        {"16383 wide", 16383, 2, false},
        {"16383 high", 2, 16383, false},
        {"16382 wide", 16382, 2, true},
        {"16382 high", 2, 16382, true},
    };
    for (const auto& c : sizes) {
        for (const bool jpeg : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (jpeg ? " JPEG" : " PNG"));
            const std::string file =
                jpeg ? orvella_test::EncodeFlatJpeg({c.width, c.height, {40, 80, 120}, true, false})
                     : GreyBitsPng(c.width, c.height, c.height, 9);
            ASSERT_FALSE(file.empty());
            CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, file.data(), file.size(), nullptr);
            unsigned char* pixels = nullptr;
            size_t w = 0, h = 0;
            gDecodeAsked = 0;
            EXPECT_EQ(KvoDecodeImagePremultiplied(provider, CountingAllocate, &pixels, &w, &h), c.decodes);
            EXPECT_EQ(gDecodeAsked, c.decodes ? size_t(c.width) * c.height * 4 : 0u);
            std::free(pixels);
            pixels = nullptr;
            EXPECT_EQ(KvoDecodeImageOverColor(provider, CountingAllocate, 0xFFFFFF, &pixels, &w, &h), c.decodes);
            std::free(pixels);
            CGImageRef image = jpeg ? CGImageCreateWithJPEGDataProvider(provider, nullptr, false,
                                                                        kCGRenderingIntentDefault)
                                    : CGImageCreateWithPNGDataProvider(provider, nullptr, false,
                                                                       kCGRenderingIntentDefault);
            CGDataProviderRelease(provider);
            EXPECT_EQ(image != nullptr, c.decodes);
            if (image) CGImageRelease(image);
        }
    }
}

// A small picture's PNG with text chunks (zTXt, iTXt) of 7.5 MB each,
// deflated to a few kilobytes, before its image data.
std::string PngWithTextBombs(uint32_t width, uint32_t height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t count) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(bytes), count);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::string text(7500000, 'A');
    std::vector<png_text> texts(12);
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = i % 2 ? PNG_ITXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_zTXt;
        texts[i].key = const_cast<char*>("Comment");
        texts[i].text = text.data();
        texts[i].text_length = text.size();
    }
    png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_info(png, info);
    std::vector<png_byte> row(width, 0x40);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

size_t gHeldAtAllocation = 0;
size_t gHeapBefore = 0;
void* NotingAllocate(size_t bytes) {
    gHeldAtAllocation = orvella_test::HeapBytesInUse() - gHeapBefore;
    return std::malloc(bytes);
}

// Text chunks are skipped unread: none is inflated or kept while the header
// is read and the pixels are allocated, and the picture decodes as it is.
TEST(ImageDecodeDirect, ChunksNoPictureNeedsAreNeverInflated) {
    const std::string file = PngWithTextBombs(6, 4);
    ASSERT_FALSE(file.empty());
    ASSERT_LT(file.size(), size_t(512) << 10);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, file.data(), file.size(), nullptr);
    size_t w = 0, h = 0;
    EXPECT_TRUE(KvoImageDeclaredSize(provider, &w, &h));
    unsigned char* pixels = nullptr;
    gHeapBefore = orvella_test::HeapBytesInUse();
    gHeldAtAllocation = SIZE_MAX;
    const bool decoded = KvoDecodeImagePremultiplied(provider, NotingAllocate, &pixels, &w, &h);
    CGDataProviderRelease(provider);
    ASSERT_TRUE(decoded);
    EXPECT_LT(gHeldAtAllocation, size_t(4) << 20);
    ASSERT_EQ(w * h, 24u);
    for (size_t i = 0; i < w * h; ++i) EXPECT_EQ(std::memcmp(pixels + 4 * i, "\x40\x40\x40\xFF", 4), 0);
    std::free(pixels);
}

// A 1 x 1 grey PNG whose stream holds its one row and then `more` bytes.
std::string OneRowPng(const std::string& more, bool inStream) {
    const std::string header = std::string("\0\0\0\1\0\0\0\1", 8) + std::string("\x08\0\0\0\0", 5);
    const std::string row("\0\x7F", 2);
    const std::string data = inStream ? orvella_test::StoredZlib(row + more) : orvella_test::StoredZlib(row) + more;
    return std::string("\x89PNG\r\n\x1A\n", 8) + orvella_test::PngChunk("IHDR", header) +
           orvella_test::PngChunk("IDAT", data) + orvella_test::PngChunk("IEND", "");
}

// Image data going on past the picture's rows (here 128 KB more in the
// stream) is stopped, not inflated to its end, and the file refused; a few
// stray bytes after the stream's end, as some writers leave, are not.
TEST(ImageDecodeDirect, ImageDataGoingOnPastTheRowsIsStopped) {
    std::mt19937 random(11);
    std::string more(128 << 10, '\0');
    for (char& c : more) c = char(random());
    const struct {
        const char* name;
        std::string file;
        bool decodes;
    } cases[] = {
        {"128 KB more in the stream", OneRowPng(more, true), false},
        {"100 stray bytes after the stream", OneRowPng(std::string(100, '\x33'), false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, c.file.data(), c.file.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        const bool decoded = KvoDecodeImagePremultiplied(provider, CountingAllocate, &pixels, &w, &h);
        CGDataProviderRelease(provider);
        EXPECT_EQ(decoded, c.decodes);
        if (decoded) EXPECT_EQ(std::memcmp(pixels, "\x7F\x7F\x7F\xFF", 4), 0);
        std::free(pixels);
    }
}

// A PNG file around image data: a 1 x 1 grey header (the check reads no
// header), then `chunks` as they are, then IEND.
std::string PngAround(const std::vector<std::string>& chunks) {
    std::string out = std::string("\x89PNG\r\n\x1A\n", 8) +
                      orvella_test::PngChunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13));
    for (const std::string& chunk : chunks) out += chunk;
    return out + orvella_test::PngChunk("IEND", "");
}

// A stream split into IDAT chunks of `piece` bytes.
std::vector<std::string> IdatPieces(const std::string& stream, size_t piece) {
    std::vector<std::string> chunks;
    for (size_t at = 0; at < stream.size(); at += piece)
        chunks.push_back(orvella_test::PngChunk("IDAT", stream.substr(at, piece)));
    return chunks;
}

// The file with its image data cut to its first `keep` bytes, in one IDAT.
std::string ImageDataCut(const std::string& file, size_t keep) {
    std::string out = file.substr(0, 8), stream;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(uint8_t(file[at])) << 24 | size_t(uint8_t(file[at + 1])) << 16 |
                              size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        const std::string type = file.substr(at + 4, 4);
        if (type == "IDAT") stream += file.substr(at + 8, length);
        if (type == "IHDR") out += file.substr(at, length + 12);
        at += length + 12;
    }
    return out + orvella_test::PngChunk("IDAT", stream.substr(0, keep)) + orvella_test::PngChunk("IEND", "");
}

// The check made before a picture far larger than its file is allocated:
// whether the image data inflates to the bytes asked for, across IDAT
// chunks of any size, and never when the stream, the chunk or the file ends
// first or the stream is damaged.
TEST(ImageDecodeDirect, ImageDataHoldsWhatItsStreamInflatesTo) {
    std::mt19937 random(5);
    std::string data(1000, '\0');
    for (char& c : data) c = char(random());
    const std::string stream = orvella_test::StoredZlib(data);
    // A stored block of type 3 (there is none) right after the header.
    const std::string damaged = stream.substr(0, 2) + std::string(40, '\xFF');
    std::string longChunk = orvella_test::PngChunk("IDAT", stream);
    longChunk[2] = '\x40'; // declares 16 KB more than the file holds
    const std::string flat = GreyBitsPng(4096, 1100, 1100, 9);
    const uint64_t flatRows = uint64_t(4096 / 8 + 1) * 1100;
    const struct {
        const char* name;
        std::string file;
        uint64_t holds, short_of;
    } cases[] = {
        {"one IDAT", PngAround(IdatPieces(stream, stream.size())), 1000, 1001},
        {"IDATs of one byte, the header split", PngAround(IdatPieces(stream, 1)), 1000, 1001},
        {"IDATs around another chunk",
         PngAround({orvella_test::PngChunk("IDAT", stream.substr(0, 300)), orvella_test::PngChunk("tEXt", "a\0b"),
                    orvella_test::PngChunk("IDAT", stream.substr(300))}),
         1000, 1001},
        {"the stream cut short", PngAround(IdatPieces(stream.substr(0, 500), 500)), 400, 1000},
        {"a damaged stream", PngAround({orvella_test::PngChunk("IDAT", damaged)}), 0, 1},
        {"a chunk running past the file", PngAround({longChunk}).substr(0, 33 + longChunk.size() - 4), 1000, 1001},
        {"no image data", PngAround({}), 0, 1},
        {"deflated rows", flat, flatRows, flatRows + 1},
        {"deflated rows ending early", ImageDataCut(flat, (flat.size() - 57) / 2), flatRows / 8, flatRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KvoPngFeed feed(reinterpret_cast<const unsigned char*>(c.file.data()), c.file.size());
        EXPECT_TRUE(feed.imageDataHolds(c.holds));
        EXPECT_FALSE(feed.imageDataHolds(c.short_of));
    }
}

// Pictures declaring more than 64 times their file's size (and over 16 MB)
// are checked before their pixels are allocated: whole ones of every layout
// decode as their samples say, interlaced ones too, whose passes hold more
// filter bytes than their rows; with their image data cut to half (a file
// still long enough for its rows) they are refused without the pixels ever
// being asked for.
TEST(ImageDecodeDirect, PicturesFarLargerThanTheirFilesDecodeWhole) {
    const struct {
        const char* name;
        int colorType, bitDepth;
        bool interlaced;
    } kinds[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},   {"grey 8 interlaced", PNG_COLOR_TYPE_GRAY, 8, true},
        {"grey 1 interlaced", PNG_COLOR_TYPE_GRAY, 1, true}, {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    };
    constexpr uint32_t kSide = 2100;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        orvella_test::PngContent content;
        content.width = content.height = kSide;
        content.colorType = kind.colorType;
        content.bitDepth = kind.bitDepth;
        content.interlaced = kind.interlaced;
        const int channels = kind.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
            for (int i = 0; i < 16; ++i) content.palette.push_back({uint8_t(i * 16), uint8_t(255 - i), uint8_t(i)});
        // Flat but for a sample in every 97, so that the data stays within
        // what deflate can pack into the file.
        const uint16_t top = uint16_t((1u << kind.bitDepth) - 1);
        content.samples.resize(size_t(kSide) * kSide * channels);
        for (size_t i = 0; i < content.samples.size(); ++i)
            content.samples[i] = channels == 4 && i % 4 == 3 ? top : uint16_t(i % 97 == 0 ? top : 0);
        const std::string file = orvella_test::EncodePng(content);
        ASSERT_FALSE(file.empty());
        ASSERT_GT(uint64_t(kSide) * kSide * 4 / 64, file.size());
        const auto decode = [](const std::string& bytes, unsigned char** pixels, size_t* w, size_t* h) {
            CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
            gDecodeAsked = 0;
            const bool decoded = KvoDecodeImagePremultiplied(provider, CountingAllocate, pixels, w, h);
            CGDataProviderRelease(provider);
            return decoded;
        };
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        const std::string cut = ImageDataCut(file, (file.size() - 57) / 2);
        const size_t storedRow = (size_t(kSide) * channels * kind.bitDepth + 7) / 8 + 1;
        ASSERT_TRUE(KvoPngFeed(reinterpret_cast<const unsigned char*>(cut.data()), cut.size()).canHold(storedRow, kSide));
        EXPECT_FALSE(decode(cut, &pixels, &w, &h));
        EXPECT_EQ(gDecodeAsked, 0u);
        ASSERT_TRUE(decode(file, &pixels, &w, &h));
        EXPECT_EQ(gDecodeAsked, size_t(kSide) * kSide * 4);
        ASSERT_EQ(w, kSide);
        ASSERT_EQ(h, kSide);
        for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
            const uint16_t sample = content.samples[i * channels];
            uint8_t want[4] = {uint8_t(sample * 255 / top), uint8_t(sample * 255 / top), uint8_t(sample * 255 / top),
                               255};
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) std::memcpy(want, content.palette[sample].data(), 3);
            for (int k = 0; k < 4 && channels == 4; ++k) want[k] = uint8_t(content.samples[i * 4 + k]);
            ASSERT_EQ(std::memcmp(pixels + 4 * i, want, 4), 0) << "pixel " << i;
        }
        std::free(pixels);
    }
}

// Where every byte of a PNG file's image data (its IDAT chunks' data) lies.
std::vector<size_t> ImageDataOffsets(const std::string& file) {
    std::vector<size_t> offsets;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(uint8_t(file[at])) << 24 | size_t(uint8_t(file[at + 1])) << 16 |
                              size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        if (file.compare(at + 4, 4, "IDAT") == 0)
            for (size_t i = 0; i < length; ++i) offsets.push_back(at + 8 + i);
        at += length + 12;
    }
    return offsets;
}

// Image data damaged anywhere (a byte flipped: its chunk's CRC-32 no longer holds) or cut
// short is refused, nothing kept, whether the picture decodes at once or, far larger than its
// file, has its image data inflated first; the same files whole decode.
TEST(ImageDecodeDirect, DamagedImageDataIsRefusedOnEveryPath) {
    constexpr uint32_t kSide = 2100;
    orvella_test::PngContent flat;
    flat.width = flat.height = kSide;
    flat.colorType = PNG_COLOR_TYPE_GRAY;
    flat.bitDepth = 8;
    flat.samples.resize(size_t(kSide) * kSide);
    for (size_t i = 0; i < flat.samples.size(); ++i) flat.samples[i] = uint16_t(i % 97 == 0 ? 255 : 0);
    const struct {
        const char* name;
        std::string file;
    } paths[] = {
        {"decoded at once", MakePng({"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false})},
        {"inflated first", orvella_test::EncodePng(flat)},
    };
    const auto decodes = [](const std::string& bytes) {
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        const bool decoded = KvoDecodeImagePremultiplied(provider, CountingAllocate, &pixels, &w, &h);
        EXPECT_EQ(decoded, pixels != nullptr);
        std::free(pixels);
        CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        EXPECT_EQ(decoded, image != nullptr);
        CGImageRelease(image);
        return decoded;
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        ASSERT_FALSE(path.file.empty());
        const std::vector<size_t> data = ImageDataOffsets(path.file);
        ASSERT_GT(data.size(), 100u);
        EXPECT_TRUE(decodes(path.file));
        // The first and last bytes (the stream's header and its Adler-32) and bytes spread between.
        for (size_t k = 0; k <= 40; ++k) {
            const size_t at = data[(data.size() - 1) * k / 40];
            SCOPED_TRACE(testing::Message() << "byte " << at);
            std::string damaged = path.file;
            damaged[at] = char(damaged[at] ^ 0x10);
            EXPECT_FALSE(decodes(damaged));
            EXPECT_FALSE(decodes(path.file.substr(0, at)));
        }
    }
}

// A progressive JPEG keeps its coefficients until the last scan: they count
// against the caller's budget with the pixels, before anything is decoded.
TEST(ImageDecodeDirect, AProgressiveJpegsCoefficientsCountAgainstTheBudget) {
    const std::string jpeg = orvella_test::EncodeFlatJpeg({64, 48, {200, 100, 50}, true, true});
    const size_t pixelBytes = 64 * 48 * 4;
    for (const size_t mostBytes : {pixelBytes, 2 * pixelBytes}) {
        SCOPED_TRACE(mostBytes);
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, jpeg.data(), jpeg.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        gDecodeAsked = 0;
        const bool decoded = KvoDecodeImagePremultiplied(provider, CountingAllocate, &pixels, &w, &h, mostBytes);
        CGDataProviderRelease(provider);
        EXPECT_EQ(decoded, mostBytes > pixelBytes);
        EXPECT_EQ(gDecodeAsked, decoded ? pixelBytes : 0u);
        std::free(pixels);
    }
}

} // namespace
