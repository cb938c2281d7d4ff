// Tests of image buffer decoding, encoding and rotation: PNG and JPEG round
// trips, premultiplied rows written to PNG as plain colour, folders of
// pictures, blobs, damaged and oversized files made here, the byte-order
// rule, and the rotated sizes, points and pixels.
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <sys/resource.h>

using Zantiq::Orvella::Platform::ImageBuffer;
namespace UI = Zantiq::Orvella::Platform;

namespace {

TKvoStringUTF8 IoText(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

// Bytes of a buffer encoded by the type.
std::string Encode(const ImageBuffer& b, const wchar_t* type) {
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!b.saveToBuffer(type, &bytes, &length)) return std::string();
    std::string out(reinterpret_cast<char*>(bytes), length);
    delete[] bytes;
    return out;
}

// A w x h opaque picture with a pattern that tells rows and columns apart.
ImageBuffer Pattern(unsigned long w, unsigned long h) {
    ImageBuffer b;
    b.makeSolidPicture(w, h, 0);
    for (unsigned long y = 0; y < h; ++y)
        for (unsigned long x = 0; x < w; ++x)
            b.pixels[y * w + x] = 0xFF000000u | (unsigned)((x * 7) & 0xFF) << 16 | (unsigned)((y * 13) & 0xFF) << 8 |
                                  (unsigned)((x + y) & 0xFF);
    return b;
}

std::vector<unsigned int> Words(const ImageBuffer& b) {
    return b.pixels ? std::vector<unsigned int>(b.pixels, b.pixels + b.width * b.height) : std::vector<unsigned int>();
}

uint32_t Crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutBigEndian(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = (char)(v >> (24 - 8 * i));
}

// A PNG whose header declares another size (its checksum made right).
std::string WithDeclaredSize(std::string png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4) and type (4), then width and height.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    PutBigEndian(png, 29, Crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17));
    return png;
}

// A JPEG whose frame header declares another size.
std::string JpegWithDeclaredSize(std::string jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if ((unsigned char)jpeg[i] == 0xFF && ((unsigned char)jpeg[i + 1] == 0xC0 || (unsigned char)jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = (char)(height >> 8);
            jpeg[i + 6] = (char)height;
            jpeg[i + 7] = (char)(width >> 8);
            jpeg[i + 8] = (char)width;
            break;
        }
    }
    return jpeg;
}

// The PNG file the image destination writes for a picture of `words` (taken: freed with
// the image) laid out as `info` says; empty when a step fails.
std::vector<unsigned char> PngOfWords(unsigned char* words, size_t width, size_t height, CGBitmapInfo info) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, words, width * height * 4, [](void*, const void* data, size_t) { std::free(const_cast<void*>(data)); });
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image =
        CGImageCreate(width, height, 8, 32, width * 4, space, info, provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    std::vector<unsigned char> png;
    if (image == nullptr) return png;
    CGImageDestinationRef destination = CGImageDestinationCreateWithData(&png, kUTTypePNG, 1, nullptr);
    const bool written = destination != nullptr && (CGImageDestinationAddImage(destination, image, nullptr),
                                                    CGImageDestinationFinalize(destination));
    if (destination != nullptr) CGImageDestinationRelease(destination);
    CGImageRelease(image);
    if (!written) png.clear();
    return png;
}

} // namespace

class ImageCodecTest : public testing::Test {
protected:
    orvella_test::ScratchFolder folder;
};

TEST_F(ImageCodecTest, PngRoundTripIsExactForOpaquePixels) {
    const ImageBuffer source = Pattern(37, 11);
    const std::string path = folder / "pïcture ü.png"; // UTF-8 file name
    ASSERT_TRUE(source.saveToPNG(IoText(path)));
    ImageBuffer loaded;
    ASSERT_TRUE(loaded.fromFile(IoText(path)));
    EXPECT_EQ(loaded.width, 37u);
    EXPECT_EQ(loaded.height, 11u);
    EXPECT_EQ(Words(loaded), Words(source));
}

TEST_F(ImageCodecTest, DecodingPremultipliesTransparentPixels) {
    ImageBuffer source;
    source.makeSolidPicture(2, 1, 0x80326496u); // red 0x96, green 0x64, blue 0x32 at alpha 0x80
    source.pixels[1] = 0x00FFFFFFu;
    const std::string path = folder / "a.png";
    ASSERT_TRUE(source.saveToPNG(IoText(path)));
    ImageBuffer loaded;
    ASSERT_TRUE(loaded.fromFile(IoText(path)));
    // 150 x 128 / 255 = 75.3, 100 x 128 / 255 = 50.2, 50 x 128 / 255 = 25.1.
    EXPECT_EQ(loaded.pixels[0], 0x8019324Bu);
    EXPECT_EQ(loaded.pixels[1], 0x00000000u);
}

// Premultiplied pictures, alpha last (rows that may go to the encoder as
// they lie) and alpha first (rows always converted), are written to PNG as
// plain colour: an opaque row as it is, a row of partly transparent pixels
// with or without a fully clear one each colour divided by its alpha, a
// clear pixel black. Read back by libpng itself.
TEST_F(ImageCodecTest, PremultipliedRowsAreWrittenToPngAsPlainColour) {
    struct Pixel {
        unsigned char r, g, b, a; // premultiplied
    };
    const std::vector<std::vector<Pixel>> rows = {
        {{10, 20, 30, 255}, {255, 0, 128, 255}, {1, 2, 3, 255}, {0, 0, 0, 255}},
        // Partly transparent, none clear: alphas with a common bit, and small ones.
        {{100, 50, 25, 128}, {129, 0, 64, 129}, {60, 30, 10, 200}, {200, 100, 7, 254}},
        {{1, 0, 1, 1}, {64, 32, 0, 64}, {3, 2, 1, 3}, {10, 0, 5, 10}},
        // The same with a clear pixel among them.
        {{100, 50, 25, 128}, {0, 0, 0, 0}, {64, 32, 0, 64}, {200, 100, 7, 254}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {90, 90, 90, 90}, {0, 0, 0, 0}},
    };
    const size_t width = rows[0].size(), height = rows.size();
    const auto plain = [](unsigned char c, unsigned char a) {
        return a == 0 ? 0 : int(std::min(255L, std::lround(c * 255.0 / a)));
    };
    const struct {
        const char* name;
        CGBitmapInfo info;
        int red, green, blue, alpha; // byte positions
    } layouts[] = {{"alpha last", kCGImageAlphaPremultipliedLast, 0, 1, 2, 3},
                   {"alpha first", kCGImageAlphaPremultipliedFirst, 1, 2, 3, 0}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        auto* words = static_cast<unsigned char*>(std::malloc(width * height * 4));
        ASSERT_NE(words, nullptr);
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
                unsigned char* p = words + (y * width + x) * 4;
                const Pixel& v = rows[y][x];
                p[layout.red] = v.r;
                p[layout.green] = v.g;
                p[layout.blue] = v.b;
                p[layout.alpha] = v.a;
            }
        const std::vector<unsigned char> png = PngOfWords(words, width, height, layout.info);
        ASSERT_FALSE(png.empty());

        png_image read{};
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
        read.format = PNG_FORMAT_RGBA;
        ASSERT_EQ(read.width, width);
        ASSERT_EQ(read.height, height);
        std::vector<unsigned char> got(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, got.data(), 0, nullptr));
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
                const Pixel& v = rows[y][x];
                const unsigned char* q = got.data() + (y * width + x) * 4;
                const std::vector<int> want = {plain(v.r, v.a), plain(v.g, v.a), plain(v.b, v.a), v.a};
                EXPECT_EQ(std::vector<int>(q, q + 4), want) << "row " << y << " pixel " << x;
            }
    }
}

namespace {

void AppendToString(png_structp png, png_bytep bytes, png_size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), count);
}

// The rows (RGBA or RGB bytes) as plain libpng writes them with the Paeth filter on every row.
std::string LibpngPaethFile(const std::vector<unsigned char>& rows, size_t width, size_t height, bool alpha) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendToString, nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = width * (alpha ? 4 : 3);
    for (size_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

// Every file, of every size (one pixel wide or high among them), byte order and alpha
// kind (rows written as they lie, converted rows, both in one picture), holds the
// picture's colours, unpremultiplied, and is byte for byte the file plain libpng writes
// for those rows with the encoder's settings.
TEST_F(ImageCodecTest, PngFilesAreThoseLibpngWritesForTheSameRows) {
    struct Size {
        size_t width, height;
    };
    const Size sizes[] = {{1, 1}, {1, 300}, {300, 1}, {8, 8}, {63, 65}, {64, 64}, {100, 37}, {257, 129}, {300, 200}};
    const struct {
        const char* name;
        CGBitmapInfo info;
        bool alpha;
    } layouts[] = {{"straight", kCGImageAlphaLast, true},
                   {"premultiplied", kCGImageAlphaPremultipliedLast, true},
                   {"premultiplied first", kCGImageAlphaPremultipliedFirst, true},
                   {"no alpha", kCGImageAlphaNoneSkipLast, false}};
    uint32_t seed = 99;
    for (const Size& size : sizes)
        for (const auto& layout : layouts)
            for (int content = 0; content < 2; ++content) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + layout.name +
                             (content ? " noise" : " smooth"));
                const size_t n = size.width * size.height;
                auto* words = static_cast<unsigned char*>(std::malloc(n * 4));
                ASSERT_NE(words, nullptr);
                for (size_t i = 0; i < n; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    const size_t x = i % size.width, y = i / size.width;
                    unsigned char* p = words + i * 4;
                    for (int c = 0; c < 3; ++c)
                        p[c] = (unsigned char)(content ? seed >> (8 * c) : x * (c + 1) + y * (3 - c));
                    // Every third row partly transparent: premultiplied pictures then mix rows
                    // written as they lie with converted ones.
                    p[3] = y % 3 == 1 ? (unsigned char)(seed >> 24) : 255;
                    if (layout.info == kCGImageAlphaPremultipliedLast)
                        for (int c = 0; c < 3; ++c) p[c] = (unsigned char)(p[c] * p[3] / 255);
                }
                // The rows the file must hold: colours in PNG's order, not premultiplied.
                std::vector<unsigned char> expected;
                for (size_t i = 0; i < n; ++i) {
                    const unsigned char* p = words + i * 4;
                    const unsigned a = layout.info == kCGImageAlphaPremultipliedFirst ? p[0] : p[3];
                    const unsigned char* rgb = layout.info == kCGImageAlphaPremultipliedFirst ? p + 1 : p;
                    const bool premultiplied = layout.info != kCGImageAlphaLast && layout.alpha;
                    for (int c = 0; c < 3; ++c)
                        expected.push_back(!premultiplied || a == 255 ? rgb[c]
                                           : a == 0               ? 0
                                                                  : (unsigned char)std::min(255u, (rgb[c] * 255 + a / 2) / a));
                    if (layout.alpha) expected.push_back((unsigned char)a);
                }
                const std::vector<unsigned char> png = PngOfWords(words, size.width, size.height, layout.info);
                ASSERT_FALSE(png.empty());

                // The rows the file holds, read back by libpng, and written again by it.
                png_image read{};
                read.version = PNG_IMAGE_VERSION;
                ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
                read.format = layout.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
                std::vector<unsigned char> rows(PNG_IMAGE_SIZE(read));
                ASSERT_TRUE(png_image_finish_read(&read, nullptr, rows.data(), 0, nullptr));
                EXPECT_TRUE(rows == expected);
                const std::string want = LibpngPaethFile(rows, size.width, size.height, layout.alpha);
                ASSERT_FALSE(want.empty());
                EXPECT_TRUE(std::string(png.begin(), png.end()) == want)
                    << "ours " << png.size() << " bytes, libpng's " << want.size();
            }
}

TEST_F(ImageCodecTest, EncoderTypeFollowsTheMimeType) {
    const ImageBuffer source = Pattern(8, 8);
    const std::string png = Encode(source, L"image/png");
    const std::string gif = Encode(source, L"image/gif");
    const std::string jpeg = Encode(source, L"image/jpeg");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(gif, png);
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ((unsigned char)jpeg[0], 0xFF);
    EXPECT_EQ((unsigned char)jpeg[1], 0xD8);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_TRUE(source.saveToPNG(&bytes, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), png);
    delete[] bytes;
}

TEST_F(ImageCodecTest, EmptyBuffersAndBadPathsDoNotEncode) {
    ImageBuffer empty;
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_FALSE(empty.saveToPNG(&bytes, &length));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_FALSE(empty.saveToPNG(IoText(folder / "e.png")));
    EXPECT_EQ(empty.createCGImage(), nullptr);
    const ImageBuffer source = Pattern(2, 2);
    EXPECT_FALSE(source.saveToPNG(IoText(folder / "missing/x.png")));
    EXPECT_FALSE(source.saveToJPG(IoText(folder.path()))); // a folder cannot be written as a file
}

// A save that cannot be written whole reports failure and leaves the previous
// picture file as it was. The file-size limit makes the write fail even for
// the super-user.
TEST_F(ImageCodecTest, FailedSaveKeepsThePreviousFile) {
    const std::string path = folder / "kept.png";
    const ImageBuffer small = Pattern(3, 3);
    ASSERT_TRUE(small.saveToPNG(IoText(path)));
    const std::string before = Encode(small, L"image/png");

    bool saved;
    {
        orvella_test::ScopedFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        saved = Pattern(300, 300).saveToPNG(IoText(path));
    }

    EXPECT_FALSE(saved);
    ImageBuffer loaded;
    ASSERT_TRUE(loaded.fromFile(IoText(path)));
    EXPECT_EQ(Words(loaded), Words(small));
    EXPECT_EQ(Encode(loaded, L"image/png"), before);
}

TEST_F(ImageCodecTest, JpegBlobsAndFiles) {
    ImageBuffer source;
    source.makeSolidPicture(16, 8, 0xFF2080C0u);
    const std::string jpeg = Encode(source, L"image/jpeg");
    ImageBuffer fromBlob;
    fromBlob.fromJpegEncodedBuffer(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    ASSERT_NE(fromBlob.pixels, nullptr);
    EXPECT_EQ(fromBlob.width, 16u);
    EXPECT_EQ(fromBlob.height, 8u);
    const unsigned int p = fromBlob.getSinglePixel(5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR((int)(p & 0xFF), 0xC0, 3);
    EXPECT_NEAR((int)((p >> 8) & 0xFF), 0x80, 3);
    EXPECT_NEAR((int)((p >> 16) & 0xFF), 0x20, 3);

    // A JPEG file loads through the second attempt; a PNG named .jpg through the first.
    const std::string jpegPath = folder.write("photo.jpg", jpeg);
    ImageBuffer fromFile;
    ASSERT_TRUE(fromFile.fromFile(IoText(jpegPath)));
    EXPECT_EQ(Words(fromFile), Words(fromBlob));
    const std::string misnamed = folder.write("really_png.jpg", Encode(Pattern(5, 3), L"image/png"));
    ASSERT_TRUE(fromFile.fromFile(IoText(misnamed)));
    EXPECT_EQ(Words(fromFile), Words(Pattern(5, 3)));
}

TEST_F(ImageCodecTest, NullAndForeignBlobs) {
    ImageBuffer b;
    b.makeBlankPicture(4, 4);
    b.fromJpegEncodedBuffer(nullptr, 100);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(b.width, 1u);
    EXPECT_EQ(b.height, 1u);
    EXPECT_EQ(b.pixels[0], 0xFFFFFFFFu);
    const std::string png = Encode(Pattern(4, 4), L"image/png");
    b.fromJpegEncodedBuffer(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.width, 0u);
}

// Damaged input of every kind ends as a failure with an empty buffer.
TEST_F(ImageCodecTest, DamagedFilesAreRejected) {
    const ImageBuffer source = Pattern(64, 48);
    const std::string png = Encode(source, L"image/png");
    const std::string jpeg = Encode(source, L"image/jpeg");
    ASSERT_GT(png.size(), 100u);
    ASSERT_GT(jpeg.size(), 100u);

    std::string flippedPng = png;
    flippedPng[png.size() / 2] = (char)~flippedPng[png.size() / 2]; // inside the image data: bad checksum
    // The middle of the entropy-coded scan, after the start-of-scan marker.
    const size_t scanStart = jpeg.find("\xFF\xDA");
    ASSERT_NE(scanStart, std::string::npos);
    const size_t scanMiddle = scanStart + (jpeg.size() - scanStart) / 2;
    std::string jpegWithEarlyEnd = jpeg;
    jpegWithEarlyEnd[scanMiddle] = (char)0xFF; // an end-of-image marker inside the scan
    jpegWithEarlyEnd[scanMiddle + 1] = (char)0xD9;

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"png header only", png.substr(0, 33)},
        {"png cut in the image data", png.substr(0, png.size() / 2)},
        {"png without its last bytes", png.substr(0, png.size() - 20)},
        {"png with a flipped data byte", flippedPng},
        {"png signature only", png.substr(0, 8)},
        {"png too wide", WithDeclaredSize(png, 70000, 48)},
        {"png with too many pixels", WithDeclaredSize(png, 60000, 60000)},
        {"png of zero width", WithDeclaredSize(png, 0, 48)},
        {"jpeg header only", jpeg.substr(0, 200)},
        {"jpeg cut in its tables", jpeg.substr(0, jpeg.size() / 2)},
        {"jpeg cut in the scan", jpeg.substr(0, scanMiddle)},
        {"jpeg without its end marker", jpeg.substr(0, jpeg.size() - 2)},
        {"jpeg ending early", jpegWithEarlyEnd},
        {"jpeg with too many pixels", JpegWithDeclaredSize(jpeg, 65000, 65000)},
        {"jpeg of zero height", JpegWithDeclaredSize(jpeg, 64, 0)},
        {"text", std::string("not a picture at all")},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("damaged.png", c.bytes);
        ImageBuffer b;
        b.makeBlankPicture(3, 3);
        EXPECT_FALSE(b.fromFile(IoText(path)));
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(b.width, 0u);
        b.makeBlankPicture(3, 3);
        b.fromJpegEncodedBuffer(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(b.pixels, nullptr);
    }
    ImageBuffer b;
    EXPECT_FALSE(b.fromFile(IoText(folder / "no such file.png")));
    EXPECT_FALSE(b.fromFile(TKvoStringUTF8()));
}

TEST_F(ImageCodecTest, FolderLoadsTheFirstWidestPicture) {
    ImageBuffer narrow, wide, equal;
    narrow.makeSolidPicture(64, 4, 0xFF000001u);
    wide.makeSolidPicture(128, 4, 0xFF000002u);
    equal.makeSolidPicture(128, 6, 0xFF000003u);
    folder.write("pics/a_narrow.png", Encode(narrow, L"image/png"));
    folder.write("pics/b_wide.png", Encode(wide, L"image/png"));
    folder.write("pics/c_equal.png", Encode(equal, L"image/png"));
    folder.write("pics/d_notes.txt", "text");
    folder.write("pics/e_sub/huge.png", Encode(Pattern(300, 2), L"image/png")); // folders are skipped
    ImageBuffer b;
    ASSERT_TRUE(b.fromFile(IoText(folder / "pics")));
    EXPECT_EQ(b.width, 128u);
    EXPECT_EQ(b.height, 4u);
    EXPECT_EQ(b.pixels[0], 0xFF000002u);

    folder.write("texts/a.txt", "a");
    folder.write("texts/b.txt", "b");
    EXPECT_FALSE(b.fromFile(IoText(folder / "texts")));
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(ImageBufferImages, WrappingAndTakingImages) {
    ImageBuffer b;
    b.makeSolidPicture(3, 2, 0x80402010u);
    CGImage* image = b.createCGImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(KvoImageGetBytes(image), reinterpret_cast<const unsigned char*>(b.pixels)); // not copied
    EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaLast);
    EXPECT_EQ(CGImageGetBytesPerRow(image), 12u);
    CGImageRelease(image);

    EXPECT_FALSE(b.fromCGImage(nullptr));
    EXPECT_EQ(b.width, 3u); // left alone

    // Bytes red 10, green 20, blue 30, alpha 255, declared in either byte order.
    const unsigned char bytes[4] = {10, 20, 30, 255};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, 4, nullptr);
    for (CGBitmapInfo order : {kCGBitmapByteOrderDefault, kCGBitmapByteOrder32Big}) {
        CGImageRef one = CGImageCreate(1, 1, 8, 32, 4, space, kCGImageAlphaPremultipliedLast | order, provider,
                                       nullptr, false, kCGRenderingIntentDefault);
        ASSERT_NE(one, nullptr);
        ASSERT_TRUE(b.fromCGImage(one));
        // The big-endian declaration exchanges bytes 0 and 2 after drawing.
        EXPECT_EQ(b.pixels[0], order ? 0xFF0A141Eu : 0xFF1E140Au);
        CGImageRelease(one);
    }
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

TEST(ImageBufferRotation, RotatedSizes) {
    ImageBuffer b;
    b.makeSolidPicture(100, 50, 0xFF0000FFu);
    UI::Size size;
    b.getRotatedSize(0.0f, size);
    EXPECT_EQ(size.width, 100);
    EXPECT_EQ(size.height, 50);
    b.getRotatedSize((float)(M_PI / 2), size);
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(size.height, 100);
    b.getRotatedSize((float)(M_PI / 4), size);
    EXPECT_EQ(size.width, 106); // 150 / sqrt 2, each corner truncated
    EXPECT_EQ(size.height, 106);
}

TEST(ImageBufferRotation, PointsTurnAboutTheCentre) {
    ImageBuffer b;
    b.makeSolidPicture(100, 50, 0);
    for (UI::Point p : {UI::Point{0, 0}, UI::Point{99, 49}, UI::Point{-7, 300}}) {
        UI::Point q = p;
        b.rotatePointByImageCenter(0.0f, q);
        EXPECT_EQ(q, p);
    }
    // A half turn maps (10, 5) to the opposite side of (50, 25): (90, 45),
    // one less where the tiny sine error truncates toward the centre.
    UI::Point q{10, 5};
    b.rotatePointByImageCenter((float)M_PI, q);
    EXPECT_NEAR(q.x, 90, 1);
    EXPECT_NEAR(q.y, 45, 1);
    // Clockwise on the screen: the top-left corner goes to the top-right.
    UI::Point corner{0, 0};
    b.rotatePointByImageCenterAdjustedForSizeChange((float)(M_PI / 2), corner);
    EXPECT_NEAR(corner.x, 50, 1);
    EXPECT_NEAR(corner.y, 0, 1);
}

TEST(ImageBufferRotation, RotateTurnsThePictureClockwise) {
    ImageBuffer b;
    b.makeSolidPicture(100, 50, 0xFF00FF00u); // opaque green
    for (unsigned long y = 0; y < 10; ++y)
        for (unsigned long x = 0; x < 10; ++x) b.pixels[y * 100 + x] = 0xFF0000FFu; // red top-left corner
    ImageBuffer same = b;
    ASSERT_TRUE(same.rotate(0.0f));
    EXPECT_EQ(same.width, 101u);
    EXPECT_EQ(same.height, 51u);

    ASSERT_TRUE(b.rotate((float)(M_PI / 2)));
    EXPECT_EQ(b.width, 51u);
    EXPECT_EQ(b.height, 101u);
    int opaque = 0;
    for (unsigned long i = 0; i < b.width * b.height; ++i) opaque += (b.pixels[i] >> 24) == 0xFF;
    EXPECT_GE(opaque, 4800); // the turned 100 x 50 picture fills the new buffer
    EXPECT_EQ(b.getSinglePixel(b.width - 6, 6), 0xFF0000FFu); // red now at the top-right
    EXPECT_EQ(b.getSinglePixel(6, 6), 0xFF00FF00u);
    EXPECT_EQ(b.getSinglePixel(6, b.height - 6), 0xFF00FF00u);

    ImageBuffer empty;
    EXPECT_FALSE(empty.rotate(1.0f));
    EXPECT_EQ(empty.pixels, nullptr);
}
