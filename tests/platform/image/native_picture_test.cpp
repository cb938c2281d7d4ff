// Tests of native pictures: loading encoded and raw pixels, folders of sizes
// and switching between them, cropping, raw bitmaps and comparison, effect
// variants, overlays and encoding.
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/image/native_picture.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using Zantiq::Orvella::Platform::ImageBuffer;
using Zantiq::Orvella::Platform::NativePicture;

namespace {

TKvoStringUTF8 PictureText(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

// Encoded bytes of a solid w x h picture (buffer-order word).
std::string Encoded(unsigned long w, unsigned long h, unsigned int word, const wchar_t* type = L"image/png") {
    // The buffer from saveToBuffer belongs to the caller and is copied into the string before
    // delete[]. The word has red in its low byte, so 0xFF0000FF is opaque red. A failed encoding
    // gives an empty string.
    ImageBuffer b;
    b.makeSolidPicture(w, h, word);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!b.saveToBuffer(type, &bytes, &length)) return std::string();
    std::string out(reinterpret_cast<char*>(bytes), length);
    delete[] bytes;
    return out;
}

// Zero width, height and row length make Load decode the bytes as an encoded picture. A refused
// input comes back as null, so the tests can check the pointer itself.
std::unique_ptr<NativePicture> FromBytes(const std::string& bytes) {
    return std::unique_ptr<NativePicture>(NativePicture::Load(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                              (int)bytes.size(), 0, 0, 0, false, false, false));
}

// A picture of RGBA words (alpha last, bytes in memory order) of w x h.
std::unique_ptr<NativePicture> FromRGBA(int w, int h, const std::vector<unsigned char>& rgba) {
    // The third number is the row length in pixels, equal to w here because the rows have no
    // padding. The flags say that alpha is present, is not inverted and comes last.
    return std::unique_ptr<NativePicture>(
        NativePicture::Load(rgba.data(), (int)rgba.size(), w, h, w, true, false, true));
}

// The bytes of the image's pixel (any four-byte layout).
const unsigned char* ImageBytes(const NativePicture& p, size_t x, size_t y) {
    // The row step comes from the image, not from the width, since rows may be padded. The result
    // points into the image's own pixels, so it is usable only while the picture keeps that image.
    return KvoImageGetBytes(p.getImage()) + y * CGImageGetBytesPerRow(p.getImage()) + x * 4;
}

// Raw bitmap bytes red, green, blue of the pixel.
std::vector<int> RawRGB(NativePicture& p, unsigned long x, unsigned long y) {
    // The word has red in its low byte, and the masks drop the top byte: 0xFF0000FF gives {255, 0,
    // 0}. A coordinate outside the picture reads as word 0 and so looks like black here.
    const unsigned int w = p.getSinglePixel(x, y);
    return {(int)(w & 0xFF), (int)((w >> 8) & 0xFF), (int)((w >> 16) & 0xFF)};
}

} // namespace

TEST(NativePictureLoad, EncodedBytesDecodeJpegThenPng) {
    auto png = FromBytes(Encoded(6, 4, 0xFF0000FFu));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getWidth(), 6);
    EXPECT_EQ(png->getHeight(), 4);
    EXPECT_EQ(RawRGB(*png, 2, 2), (std::vector<int>{255, 0, 0}));
    auto jpeg = FromBytes(Encoded(9, 3, 0xFFFFFFFFu, L"image/jpeg"));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->getWidth(), 9);
    EXPECT_FALSE(FromBytes("neither kind of picture"));
    const std::string whole = Encoded(6, 4, 0xFF0000FFu);
    // A PNG ends in a 12-byte IEND chunk, so losing 30 bytes also cuts 18 bytes from what precedes
    // it. Such a picture is refused, not half decoded.
    EXPECT_FALSE(FromBytes(whole.substr(0, whole.size() - 30)));
    EXPECT_EQ(NativePicture::Load(nullptr, 10, 0, 0, 0, false, false, false), nullptr);
}

TEST(NativePictureLoad, RawHostWordsAreReordered) {
    // On a little-endian host this word lies in memory as C0 D0 E0 F0. The image must hold it the
    // other way round, alpha byte first: F0 E0 D0 C0.
    const uint32_t word = 0xF0E0D0C0u;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&word);
    struct Case {
        bool hasAlpha, inverted;
        CGImageAlphaInfo info;
        // A value of -1 leaves the first byte unchecked, because an image without alpha ignores
        // it.
        int alpha;
    };
    // Inversion affects only the alpha byte: 255 - 0xF0 = 0x0F. The three colour bytes are the
    // same in all cases.
    for (const Case& c : {Case{false, false, kCGImageAlphaNoneSkipFirst, -1}, Case{true, false, kCGImageAlphaFirst, 0xF0},
                          Case{true, true, kCGImageAlphaFirst, 0x0F}}) {
        std::unique_ptr<NativePicture> p(NativePicture::Load(bytes, 4, 1, 1, 1, c.hasAlpha, c.inverted, false));
        ASSERT_TRUE(p);
        EXPECT_EQ(CGImageGetAlphaInfo(p->getImage()), c.info);
        const unsigned char* px = ImageBytes(*p, 0, 0);
        EXPECT_EQ(px[1], 0xE0);
        EXPECT_EQ(px[2], 0xD0);
        EXPECT_EQ(px[3], 0xC0);
        if (c.alpha >= 0) {
            EXPECT_EQ(px[0], c.alpha);
        }
    }
    // Alpha last: the bytes as they are, the inverted flag ignored.
    const unsigned char rgba[4] = {1, 2, 3, 4};
    std::unique_ptr<NativePicture> last(NativePicture::Load(rgba, 4, 1, 1, 1, true, true, true));
    ASSERT_TRUE(last);
    EXPECT_EQ(std::memcmp(ImageBytes(*last, 0, 0), rgba, 4), 0);
    EXPECT_EQ(CGImageGetAlphaInfo(last->getImage()), kCGImageAlphaLast);
}

TEST(NativePictureLoad, RawSizesAreChecked) {
    // This makes 27 bytes: two rows of three words take 24, and the 3 left over must not get the
    // picture refused.
    std::vector<unsigned char> bytes(3 * 2 * 4 + 3, 7); // byte count not a multiple of 4
    std::unique_ptr<NativePicture> padded(
        NativePicture::Load(bytes.data(), (int)bytes.size(), 2, 2, 3, false, false, false));
    ASSERT_TRUE(padded); // rows of three words, two used
    EXPECT_EQ(padded->getWidth(), 2);
    // Two rows of two words need 16 bytes, and only 8 are stated.
    EXPECT_EQ(NativePicture::Load(bytes.data(), 8, 2, 2, 2, false, false, false), nullptr); // too few bytes
    // A width of 3 cannot fit in rows of 2 words, however many bytes there are.
    EXPECT_EQ(NativePicture::Load(bytes.data(), (int)bytes.size(), 3, 1, 2, false, false, false), nullptr);

    // Raw thumbnail pixels keep colour first, and their fourth byte is ignored instead of being
    // read as alpha. With zero sizes, as below, the same call decodes an encoded picture.
    std::unique_ptr<NativePicture> thumb(NativePicture::LoadThumbnail(bytes.data(), 8, 2, 1, 2));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(CGImageGetAlphaInfo(thumb->getImage()), kCGImageAlphaNoneSkipLast);
    const std::string png = Encoded(3, 3, 0xFF00FF00u);
    std::unique_ptr<NativePicture> encodedThumb(NativePicture::LoadThumbnail(
        reinterpret_cast<const unsigned char*>(png.data()), (int)png.size(), 0, 0, 0));
    ASSERT_TRUE(encodedThumb);
    EXPECT_EQ(encodedThumb->getWidth(), 3);
}

// Gives each test a folder of three square pictures whose name order (32, 128, 64) differs from
// their size order, so a result in size order cannot come from the names. The text file beside
// them must be passed over.
class NativePictureFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder.write("sizes/a32.png", Encoded(32, 32, 0xFF000020u));
        folder.write("sizes/b128.png", Encoded(128, 128, 0xFF000080u));
        folder.write("sizes/c64.png", Encoded(64, 64, 0xFF000040u));
        folder.write("sizes/readme.txt", "not a picture");
    }
    std::unique_ptr<NativePicture> Load(int size, bool byWidth = true) {
        return std::unique_ptr<NativePicture>(NativePicture::Load(PictureText(folder / "sizes"), size, byWidth));
    }
    orvella_test::ScratchFolder folder;
};

TEST_F(NativePictureFolderTest, SizesChooseThePicture) {
    // Size 0 asks for the largest picture. The references are listed by rising width, whichever
    // picture is shown.
    auto p = Load(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getWidth(), 128);
    ASSERT_EQ(p->getReferences().size(), 3u);
    EXPECT_EQ(p->getReferences()[0].width, 32);
    EXPECT_EQ(p->getReferences()[1].width, 64);
    EXPECT_EQ(p->getReferences()[2].width, 128);
    // By width, the smallest picture at least as wide as the request wins: 50 gives 64, and 64
    // gives 64 itself. With 200 nothing qualifies and the load fails.
    EXPECT_EQ(Load(50)->getWidth(), 64);
    EXPECT_EQ(Load(64)->getWidth(), 64);
    EXPECT_FALSE(Load(200));
    EXPECT_EQ(Load(64, false)->getHeight(), 128); // by height: strictly greater
}

TEST_F(NativePictureFolderTest, SwitchingResolution) {
    auto p = Load(32);
    ASSERT_TRUE(p);
    // The raw bitmap is made before the switch, so the size check further down shows that the 32 x
    // 32 bitmap of 4096 bytes is not kept for the 128 x 128 picture.
    ASSERT_NE(p->getRawBitmap(), nullptr);
    CGImage* shown = p->getImage();
    // SetResolution returns the width of the picture now shown. The smallest one for 20 is the 32
    // already loaded, so even the image pointer stays the same.
    EXPECT_EQ(p->SetResolution(20, true), 32); // the same picture: not reloaded
    EXPECT_EQ(p->getImage(), shown);
    EXPECT_EQ(p->SetResolution(100, true), 128);
    EXPECT_EQ(p->getHeight(), 128);
    EXPECT_EQ(p->getRawBitmapSize(), 128 * 128 * 4);
    EXPECT_EQ(p->SetResolution(500, true), 128); // none qualifies: unchanged
    // A clone takes the references along and can switch by itself: 40 selects 64.
    std::unique_ptr<NativePicture> clone(p->Clone());
    EXPECT_EQ(clone->getReferences().size(), 3u);
    EXPECT_EQ(clone->SetResolution(40, true), 64);

    // A picture without references has nothing to switch to and reports 0.
    NativePicture plain;
    EXPECT_EQ(plain.SetResolution(10, true), 0);
}

TEST_F(NativePictureFolderTest, FilesAndEmptyFolders) {
    std::unique_ptr<NativePicture> file(NativePicture::Load(PictureText(folder / "sizes/c64.png"), 500, false));
    ASSERT_TRUE(file); // size plays no part for a file
    EXPECT_EQ(file->getWidth(), 64);
    EXPECT_TRUE(file->getReferences().empty());
    folder.write("nothing/readme.txt", "x");
    // A folder holding no picture and a path that does not exist both give null, not an empty
    // picture.
    EXPECT_EQ(NativePicture::Load(PictureText(folder / "nothing"), 0, true), nullptr);
    EXPECT_EQ(NativePicture::Load(PictureText(folder / "absent.png"), 0, true), nullptr);
}

TEST(NativePicturePixels, CropTakesTheCentredPart) {
    std::vector<unsigned char> rgba;
    // Red holds the column and green the row, so a cropped pixel's colour tells where it came
    // from.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) rgba.insert(rgba.end(), {(unsigned char)x, (unsigned char)y, 0, 255});
    auto source = FromRGBA(100, 50, rgba);
    ASSERT_TRUE(source);
    std::unique_ptr<NativePicture> square(NativePicture::Crop(source.get(), 50, 50));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->getWidth(), 50);
    EXPECT_EQ(square->getHeight(), 50);
    // The centred crop starts at column (100 - 50) / 2 = 25 and row 0, so its last pixel comes
    // from column 25 + 49 = 74, row 49.
    EXPECT_EQ(RawRGB(*square, 0, 0)[0], 25);
    EXPECT_EQ(RawRGB(*square, 49, 49), (std::vector<int>{74, 49, 0}));

    // The position is given as top, then left: row 10, column 90. Only 100 - 90 = 10 columns
    // remain of the 20 asked for.
    std::unique_ptr<NativePicture> part(NativePicture::Crop(source.get(), 10, 90, 20, 20)); // cut to the image
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getWidth(), 10);
    EXPECT_EQ(RawRGB(*part, 0, 0), (std::vector<int>{90, 10, 0}));
    // Row 60 and column 200 are both outside the 100 x 50 source, so nothing is left to crop.
    EXPECT_EQ(NativePicture::Crop(source.get(), 60, 200, 5, 5), nullptr);
    EXPECT_EQ(NativePicture::Crop(nullptr, 5, 5), nullptr);
}

TEST(NativePicturePixels, RawBitmapAndComparison) {
    // The second pixel has alpha 128, so over black its red becomes 200 * 128 / 255 = 100 and its
    // green 100 * 128 / 255 = 50.
    auto a = FromRGBA(2, 1, {200, 100, 50, 255, 200, 100, 50, 128});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getRawBitmapSize(), 8);
    const unsigned char* raw = a->getRawBitmap();
    // Drawn into red, green, blue and an ignored byte: transparency over black.
    EXPECT_EQ(raw[0], 200);
    EXPECT_EQ(raw[4], 100);
    EXPECT_EQ(raw[5], 50);
    EXPECT_EQ(a->getSinglePixel(2, 0), 0u);
    EXPECT_EQ(a->getSinglePixel(0, 1), 0u);

    std::unique_ptr<NativePicture> clone(a->Clone());
    EXPECT_FALSE(*a != *clone);
    EXPECT_FALSE(*a != *a);
    // One step of blue under alpha 128 must still count as a difference. Over black the values are
    // 25.1 and 25.6, which stay apart only if rounded to the nearest.
    auto other = FromRGBA(2, 1, {200, 100, 50, 255, 200, 100, 51, 128});
    EXPECT_TRUE(*a != *other);
    auto narrower = FromRGBA(1, 1, {200, 100, 50, 255});
    EXPECT_TRUE(*a != *narrower);
    // Two empty pictures compare as different, so != cannot be used to test for emptiness; Valid
    // does that.
    NativePicture empty1, empty2;
    EXPECT_TRUE(empty1 != empty2);
    EXPECT_EQ(empty1.getRawBitmap(), nullptr);
    EXPECT_EQ(empty1.getSinglePixel(0, 0), 0u);
    EXPECT_FALSE(empty1.Valid());
}

TEST(NativePicturePixels, CopiesAndLifetime) {
    auto a = FromRGBA(1, 1, {1, 2, 3, 255});
    NativePicture copy(a.get());
    EXPECT_TRUE(copy.Valid());
    EXPECT_NE(copy.getImage(), a->getImage()); // an image of its own
    EXPECT_FALSE(copy != *a);
    NativePicture fromNull(static_cast<const NativePicture*>(nullptr));
    EXPECT_FALSE(fromNull.Valid());
    NativePicture assigned;
    assigned = *a;
    EXPECT_FALSE(assigned != *a);
    // The reference names the same object, so the assignment must not release the image it is
    // about to copy.
    const auto& same = assigned;
    assigned = same; // self-assignment
    EXPECT_TRUE(assigned.Valid());

    NativePicture forgetful(a.get());
    // The pointer is saved first because InitNativeBitmap drops it without a release; otherwise
    // the image would leak.
    CGImage* image = forgetful.getImage();
    EXPECT_EQ(forgetful.InitNativeBitmap(), 0); // forgets without releasing
    EXPECT_FALSE(forgetful.Valid());
    EXPECT_EQ(forgetful.getRawBitmapSize(), -1);
    CGImageRelease(image); // released here instead

    // The extra retain gives the static call a reference of its own to release. It also nulls the
    // caller's pointer, while the picture keeps its image until the member call below.
    CGImage* held = CGImageRetain(a->getImage());
    NativePicture::DisposeNativeBitmap(held);
    EXPECT_EQ(held, nullptr);
    a->DisposeNativeBitmap();
    EXPECT_FALSE(a->Valid());
}

TEST(NativePictureVariants, EffectsMakeNewPictures) {
    auto blue = FromRGBA(4, 4, std::vector<unsigned char>(64, 0));
    for (int i = 0; i < 16; ++i) {
        std::vector<unsigned char> px = {0, 0, 255, 255};
        // Writes opaque blue straight into the image's pixels. Stepping by i * 4 reaches all 16 of
        // them only if rows are 16 bytes with no padding.
        std::memcpy(const_cast<unsigned char*>(ImageBytes(*blue, 0, 0)) + i * 4, px.data(), 4);
    }
    // This colour has red in bits 16 to 23, unlike the buffer words above. Blue keeps its 255 and
    // gains red.
    std::unique_ptr<NativePicture> reddened(blue->getColorized(0x00FF0000u));
    ASSERT_TRUE(reddened->Valid());
    EXPECT_EQ(RawRGB(*reddened, 1, 1), (std::vector<int>{255, 0, 255}));
    std::unique_ptr<NativePicture> disabled(blue->getDisabled(0.5f));
    ASSERT_TRUE(disabled->Valid());
    // Half of alpha 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(ImageBytes(*disabled, 2, 2)[3], 128, 1);
    std::unique_ptr<NativePicture> hover(blue->getHoverGlow());
    std::unique_ptr<NativePicture> selected(blue->getSelectedGlow());
    // The glow reaches beyond the picture's edges, so the result is larger than its source.
    EXPECT_GT(hover->getWidth(), 4);
    EXPECT_GT(selected->getWidth(), 4);

    NativePicture empty;
    std::unique_ptr<NativePicture> none(empty.getHoverGlow());
    ASSERT_TRUE(none); // empty, not null
    EXPECT_FALSE(none->Valid());
}

TEST(NativePictureVariants, OverlayIsCentredAndKeepsProportions) {
    auto base = FromRGBA(8, 8, std::vector<unsigned char>(8 * 8 * 4, 255)); // white
    auto red = FromRGBA(2, 1, {255, 0, 0, 255, 255, 0, 0, 255});
    // Making the raw bitmap first means the pixel checks would show the old white if ApplyOverlay
    // left it in place.
    base->getRawBitmap();
    // Half of the width 8 gives 4, and the 2:1 shape makes the height 2. Centring puts it at ((8 -
    // 4) / 2, (8 - 2) / 2), covering columns 2 to 5 and rows 3 to 4; the white pixels checked lie
    // just outside.
    base->ApplyOverlay(red.get(), 0.5f, 1.0f); // drawn 4 x 2 at (2, 3)
    EXPECT_EQ(base->getWidth(), 8);
    EXPECT_EQ(RawRGB(*base, 2, 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(RawRGB(*base, 5, 4), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(RawRGB(*base, 1, 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(RawRGB(*base, 3, 2), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(RawRGB(*base, 3, 5), (std::vector<int>{255, 255, 255}));

    auto half = FromRGBA(2, 2, std::vector<unsigned char>(16, 255));
    auto redSquare = FromRGBA(1, 1, {255, 0, 0, 255});
    half->ApplyOverlay(redSquare.get(), 1.0f, 0.5f);
    // At half opacity red stays 255, while green and blue fall to 255 * 0.5 = 127.5, rounded to
    // 128.
    EXPECT_EQ(RawRGB(*half, 0, 0), (std::vector<int>{255, 128, 128}));
    half->ApplyOverlay(nullptr, 1.0f, 1.0f);
    EXPECT_EQ(half->getWidth(), 2);
}

TEST(NativePictureVariants, Encoding) {
    auto p = FromRGBA(3, 2, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255});
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(p->SaveToBuffer(L"image/png", &bytes, &length));
    auto back = FromBytes(std::string(reinterpret_cast<char*>(bytes), length));
    delete[] bytes;
    ASSERT_TRUE(back);
    // PNG is lossless and every pixel here is opaque, so the decoded picture must match exactly.
    EXPECT_FALSE(*back != *p);
    ASSERT_TRUE(p->SaveToJPG(&bytes, &length));
    // FF D8 is the marker that starts every JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    delete[] bytes;
    NativePicture empty;
    // The pointer still holds the freed buffer's address, so it is cleared to let the last check
    // show that a failed save hands out nothing.
    bytes = nullptr;
    EXPECT_FALSE(empty.SaveToBuffer(L"image/png", &bytes, &length));
    EXPECT_EQ(bytes, nullptr);
}
