// The ICC colour profile a picture carries travels with it: PNG, JPEG, TIFF
// and PSD write it and read it back byte for byte, a profile longer than one
// JPEG marker included, and the widely embedded 1998 sRGB profile that libpng
// calls known incorrect; a picture without one reads without one. CMYK
// pictures hand their inks to the colour conversion with their profile.
#include "colormgmt/test_profiles.h"
#include "format_test_pictures.h"
#include "support/golden_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

using namespace format_tests;

namespace {

TEST(ColourProfiles, ProfileCarryingFormatsGiveItBackByteForByte) {
    const std::vector<uint8_t> small = cm_test::wideRgbProfile();
    // A description long enough that the profile spans two JPEG markers.
    const std::vector<uint8_t> large = cm_test::wideRgbProfile(std::string(70000, 'w').c_str());
    ASSERT_GT(large.size(), 65519u);
    for (const FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::PSD})
        for (const std::vector<uint8_t>* profile : {&small, &large}) {
            SCOPED_TRACE(std::to_string(int(type)) + " with " + std::to_string(profile->size()) + " bytes");
            PictureDescription picture = Pattern(9, 4, false);
            picture.iccProfile = *profile;
            const ReadResult read = Read(Encode(picture, type));
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_TRUE(read.picture.iccProfile == *profile);
            const ReadResult plain = Read(Encode(Pattern(9, 4, false), type));
            ASSERT_TRUE(plain.ok) << plain.error;
            EXPECT_TRUE(plain.picture.iccProfile.empty());
        }
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message libpng stops with when told to write `profile` into an RGB
// PNG with its own checks on; empty when it writes it.
std::string PlainLibpngRefusal(const std::vector<uint8_t>& profile) {
    struct Stop {
        static void error(png_structp png, png_const_charp message) {
            *static_cast<std::string*>(png_get_error_ptr(png)) = message;
            png_longjmp(png, 1);
        }
        static void quiet(png_structp, png_const_charp) {}
        static void discard(png_structp, png_bytep, png_size_t) {}
        static void flush(png_structp) {}
    };
    std::string refusal;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &refusal, Stop::error, Stop::quiet);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return refusal;
    }
    png_set_write_fn(png, nullptr, Stop::discard, Stop::flush);
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile.data(), png_uint_32(profile.size()));
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    return refusal;
}

// The 3,144-byte "sRGB IEC61966-2.1" profile of 1998 (here its stand-ins,
// which libpng recognises as it does the original) in a picture opened from
// any format that carries a profile saves as a PNG that reads back with the
// profile, byte for byte, and the same pixels.
TEST(ColourProfiles, TheOldSrgbProfileLibpngCallsIncorrectSavesAsPng) {
    for (const char* name : {"hp_srgb_perceptual.icc", "hp_srgb_media_relative.icc"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> profile = FileBytes(orvella_test::test_data_path(std::string("profiles/") + name));
        ASSERT_EQ(profile.size(), 3144u);
        EXPECT_EQ(PlainLibpngRefusal(profile), "known incorrect sRGB profile") << "libpng's check sees the original";
        for (const FileType from : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::PSD}) {
            SCOPED_TRACE(int(from));
            PictureDescription picture = Pattern(9, 4, false);
            picture.iccProfile = profile;
            const std::vector<uint8_t> file = Encode(picture, from);
            ASSERT_FALSE(file.empty());
            const ReadResult opened = Read(file);
            ASSERT_TRUE(opened.ok) << opened.error;
            ASSERT_TRUE(opened.picture.iccProfile == profile);
            std::vector<uint8_t> png;
            const WriteResult saved = WritePicture(opened.picture, FileType::PNG, png, {});
            ASSERT_TRUE(saved.ok) << saved.error;
            const ReadResult back = Read(png);
            ASSERT_TRUE(back.ok) << back.error;
            EXPECT_TRUE(back.picture.iccProfile == profile);
            EXPECT_EQ(back.picture.rgba, opened.picture.rgba);
        }
    }
}

// A PNG chunk of the colour profile `profile`, deflated as one stored block.
std::vector<uint8_t> ProfileChunkData(const std::vector<uint8_t>& profile) {
    Bytes data;
    data.text(std::string("ICC profile\0\0", 13));
    data.list({0x78, 0x01, 0x01}).le16(unsigned(profile.size())).le16(unsigned(~profile.size() & 0xFFFF));
    data.data.insert(data.data.end(), profile.begin(), profile.end());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : profile) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    data.be32(b << 16 | a);
    return data.data;
}

// A profile of a device class libpng does not know is read with the PNG
// (libpng only warns), though libpng would refuse to write it: the picture
// still saves as a PNG, which reads back with the profile byte for byte.
TEST(ColourProfiles, APngProfileOfAnUnknownClassSavesAgain) {
    std::vector<uint8_t> profile = cm_test::wideRgbProfile();
    cm_test::putWord(profile, 12, 0x78787878); // the class, "xxxx"
    EXPECT_NE(PlainLibpngRefusal(profile), "") << "libpng's check refuses to write it";
    Bytes chunk;
    PngChunk(chunk, "iCCP", ProfileChunkData(profile));
    std::vector<uint8_t> file = Encode(Pattern(5, 3, false), FileType::PNG);
    file.insert(file.begin() + 33, chunk.data.begin(), chunk.data.end()); // after the header chunk
    const ReadResult opened = Read(file);
    ASSERT_TRUE(opened.ok) << opened.error;
    ASSERT_TRUE(opened.picture.iccProfile == profile);
    std::vector<uint8_t> png;
    const WriteResult saved = WritePicture(opened.picture, FileType::PNG, png, {});
    ASSERT_TRUE(saved.ok) << saved.error;
    const ReadResult back = Read(png);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_TRUE(back.picture.iccProfile == profile);
    EXPECT_EQ(back.picture.rgba, opened.picture.rgba);
}

// A PNG whose colour profile libpng cannot use opens without it and says why.
TEST(ColourProfiles, APngProfileThatCannotBeUsedIsLeftOutWithAWord) {
    std::vector<uint8_t> longer = cm_test::wideRgbProfile();
    cm_test::putWord(longer, 0, uint32_t(longer.size() + 8));
    std::vector<uint8_t> tagPastEnd = cm_test::wideRgbProfile();
    cm_test::putWord(tagPastEnd, 128 + 4 + 8, 60000);
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    for (const std::vector<uint8_t>* profile : {&std::as_const(longer), &std::as_const(tagPastEnd), &cmyk}) {
        SCOPED_TRACE(profile->size());
        ASSERT_LT(profile->size(), 65535u);
        const std::vector<uint8_t> plain = Encode(Pattern(5, 3, false), FileType::PNG);
        ASSERT_FALSE(plain.empty());
        Bytes chunk;
        PngChunk(chunk, "iCCP", ProfileChunkData(*profile));
        std::vector<uint8_t> file = plain;
        file.insert(file.begin() + 33, chunk.data.begin(), chunk.data.end());  // after the header chunk
        const ReadResult read = Read(file);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.iccProfile.empty());
        EXPECT_EQ(read.picture.rgba, Read(plain).picture.rgba);
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_EQ(read.picture.notes[0].rfind("its colour profile cannot be used and was left out (iCCP: ", 0), 0u)
            << read.picture.notes[0];
    }
    // The same profile, sound, is kept without a word.
    Bytes chunk;
    PngChunk(chunk, "iCCP", ProfileChunkData(cm_test::wideRgbProfile()));
    std::vector<uint8_t> file = Encode(Pattern(5, 3, false), FileType::PNG);
    file.insert(file.begin() + 33, chunk.data.begin(), chunk.data.end());
    const ReadResult read = Read(file);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.iccProfile == cm_test::wideRgbProfile());
    EXPECT_TRUE(read.picture.notes.empty());
}

// A JPEG whose colour profile cannot be used (damaged as above, or its
// pieces not all there) opens without it and says why, as a PNG does; the
// sound profile is kept without a word.
TEST(ColourProfiles, AJpegProfileThatCannotBeUsedIsLeftOutWithAWord) {
    std::vector<uint8_t> longer = cm_test::wideRgbProfile();
    cm_test::putWord(longer, 0, uint32_t(longer.size() + 8));
    std::vector<uint8_t> tagPastEnd = cm_test::wideRgbProfile();
    cm_test::putWord(tagPastEnd, 128 + 4 + 8, 60000);
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    const std::vector<uint8_t> plain = Encode(Pattern(5, 3, false), FileType::JPEG);
    std::vector<std::vector<uint8_t>> files;
    for (const std::vector<uint8_t>* profile : {&std::as_const(longer), &std::as_const(tagPastEnd), &cmyk}) {
        PictureDescription picture = Pattern(5, 3, false);
        picture.iccProfile = *profile;
        files.push_back(Encode(picture, FileType::JPEG));
    }
    // A profile of two markers without its second.
    PictureDescription twoPieces = Pattern(5, 3, false);
    twoPieces.iccProfile = cm_test::wideRgbProfile(std::string(70000, 'w').c_str());
    std::vector<uint8_t> cut = Encode(twoPieces, FileType::JPEG);
    const std::string tag = "ICC_PROFILE";
    auto first = std::search(cut.begin(), cut.end(), tag.begin(), tag.end());
    ASSERT_NE(first, cut.end());
    auto second = std::search(first + 1, cut.end(), tag.begin(), tag.end());
    ASSERT_NE(second, cut.end());
    const auto marker = second - 4; // FF E2, then the marker's length
    const size_t length = size_t(marker[2]) << 8 | marker[3];
    cut.erase(marker, marker + 2 + long(length));
    files.push_back(cut);
    for (const std::vector<uint8_t>& file : files) {
        SCOPED_TRACE(file.size());
        const ReadResult read = Read(file);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.iccProfile.empty());
        EXPECT_EQ(read.picture.rgba, Read(plain).picture.rgba);
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_EQ(read.picture.notes[0].rfind("its colour profile cannot be used and was left out (ICC profile: ", 0),
                  0u)
            << read.picture.notes[0];
    }
    PictureDescription sound = Pattern(5, 3, false);
    sound.iccProfile = cm_test::wideRgbProfile();
    const ReadResult read = Read(Encode(sound, FileType::JPEG));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.iccProfile == sound.iccProfile);
    EXPECT_TRUE(read.picture.notes.empty());
}

// A CMYK TIFF asks its colour conversion once, with its profile, before any
// pixel, and its inks go through it; no conversion leaves libtiff's own, a
// refusal keeps the file closed with its reason.
TEST(ColourProfiles, CmykTiffPicturesAskTheirConversionOnceWithTheirProfile) {
    const std::vector<uint8_t> icc = cm_test::cmykProfile();
    // Full cyan, then no ink.
    const std::vector<uint8_t> inks = {255, 0, 0, 0, 0, 0, 0, 0};
    RecordedCmyk recorded;
    ReadLimits limits;
    limits.cmykConversion = recorded.hook();
    ReadResult read = Read(cmykTiff(icc, inks, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(recorded.asked.size(), 1u);
    EXPECT_TRUE(recorded.asked[0] == icc);
    EXPECT_EQ(recorded.inks, inks);
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{10, 20, 30, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{11, 20, 30, 255}));

    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{}; };
    read = Read(cmykTiff({}, inks, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{0, 255, 255, 255})) << "libtiff's cyan";
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{true, "not wanted", {}}; };
    read = Read(cmykTiff({}, inks, 2, 1), limits);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "not wanted");
    // An RGB TIFF is never asked.
    RecordedCmyk rgb;
    limits.cmykConversion = rgb.hook();
    ASSERT_TRUE(Read(Encode(Pattern(3, 2, false), FileType::TIFF), limits).ok);
    EXPECT_TRUE(rgb.asked.empty());
}

// A CMYK JPEG does as a CMYK TIFF: it asks its conversion once with the
// profile it carries (none: empty), hands over its inks as coverage (its
// samples are inverted inks, with Adobe's marker or without), and its pixels
// are what the conversion makes; no conversion leaves the plain one, as the
// picture decoder reads it, a refusal keeps the file closed with its reason.
TEST(ColourProfiles, CmykJpegPicturesAskTheirConversionOnceWithTheirProfile) {
    const std::vector<uint8_t> icc = cm_test::cmykProfile();
    const std::vector<uint8_t> samples = {200, 30, 120, 90};
    std::vector<uint8_t> inks;
    for (int i = 0; i < 3 * 2; ++i) inks.insert(inks.end(), {55, 225, 135, 165});
    auto jpeg = [&](bool adobe, const std::vector<uint8_t>& profile) {
        const std::string bytes = orvella_test::EncodeFlatJpeg({3, 2, samples, adobe, false}, profile);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe" : "no marker");
        RecordedCmyk recorded;
        ReadLimits limits;
        limits.cmykConversion = recorded.hook();
        ReadResult read = Read(jpeg(adobe, icc), limits);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(recorded.asked.size(), 1u);
        EXPECT_TRUE(recorded.asked[0] == icc);
        EXPECT_TRUE(read.picture.iccProfile == icc);
        EXPECT_EQ(recorded.inks, inks);
        EXPECT_EQ(Pixel(read.picture, 0, 1), (std::vector<unsigned>{10, 20, 30, 255}));
        EXPECT_EQ(Pixel(read.picture, 2, 1), (std::vector<unsigned>{12, 20, 30, 255}));
        recorded = RecordedCmyk{};
        read = Read(jpeg(adobe, {}), limits);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(recorded.asked.size(), 1u);
        EXPECT_TRUE(recorded.asked[0].empty()) << "no profile of its own";
        EXPECT_TRUE(read.picture.iccProfile.empty());
        EXPECT_EQ(recorded.inks, inks);
        EXPECT_EQ(Pixel(read.picture, 2, 1), (std::vector<unsigned>{12, 20, 30, 255}));
    }
    ReadLimits limits;
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{}; };
    for (const std::vector<uint8_t>& profile : {icc, std::vector<uint8_t>{}}) {
        ReadResult read = Read(jpeg(true, profile), limits);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(Pixel(read.picture, 1, 1), (std::vector<unsigned>{71, 11, 42, 255})) << "the plain conversion";
    }
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{true, "not wanted", {}}; };
    for (const std::vector<uint8_t>& profile : {icc, std::vector<uint8_t>{}}) {
        const ReadResult refused = Read(jpeg(false, profile), limits);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, "not wanted");
    }
    // An RGB JPEG is never asked.
    RecordedCmyk rgb;
    limits.cmykConversion = rgb.hook();
    ASSERT_TRUE(Read(Encode(Pattern(3, 2, false), FileType::JPEG), limits).ok);
    EXPECT_TRUE(rgb.asked.empty());
}

} // namespace
