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

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using Zantiq::Orvella::Utility::ImageBuffer;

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

} // namespace
