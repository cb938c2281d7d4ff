// A four-channel (CMYK) JPEG opens as a document with the colours the
// picture decoder of icons and previews gives for the same file, and with
// the colours ImageMagick gives: its samples are inverted inks whether the
// file carries Adobe's marker or not.
#include "format_test_pictures.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"
#include "support/golden_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace format_tests;

namespace {

TEST(CmykJpeg, DocumentAndPictureDecoderGiveImageMagicksColours) {
    // The samples as stored, and the colour ImageMagick 6.9 gives for the
    // file with the marker and without (it rounds down where we round to
    // nearest: one level apart at most).
    const struct {
        std::array<uint8_t, 4> samples;
        std::array<int, 3> imageMagick;
    } cases[] = {
        {{148, 0, 104, 94}, {54, 0, 38}},
        {{200, 30, 120, 90}, {70, 10, 42}},
        {{10, 250, 60, 200}, {7, 196, 47}},
        {{255, 0, 128, 255}, {255, 0, 128}},
        {{0, 0, 0, 0}, {0, 0, 0}},
    };
    for (const bool adobe : {true, false})
        for (const auto& [samples, imageMagick] : cases) {
            SCOPED_TRACE(testing::Message() << int(samples[0]) << " " << int(samples[1]) << " " << int(samples[2])
                                            << " " << int(samples[3]) << (adobe ? " Adobe" : ""));
            const std::string file =
                orvella_test::EncodeFlatJpeg({11, 6, std::vector<uint8_t>(samples.begin(), samples.end()), adobe, false});
            const std::vector<uint8_t> bytes(file.begin(), file.end());
            const ReadResult read = ReadPicture(bytes.data(), bytes.size(), FileType::JPEG);
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_EQ(read.picture.rgba.size(), size_t(11) * 6 * 4);

            CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
            unsigned char* pixels = nullptr;
            size_t w = 0, h = 0;
            const bool decoded =
                KvoDecodeImagePremultiplied(provider, [](size_t n) { return std::malloc(n); }, &pixels, &w, &h);
            CGDataProviderRelease(provider);
            ASSERT_TRUE(decoded);
            ASSERT_EQ(w, read.picture.width);
            ASSERT_EQ(h, read.picture.height);
            const std::vector<uint8_t> picture(pixels, pixels + w * h * 4);
            std::free(pixels);
            EXPECT_TRUE(picture == read.picture.rgba)
                << "document " << Pixel(read.picture, 0, 0)[0] << " " << Pixel(read.picture, 0, 0)[1] << " "
                << Pixel(read.picture, 0, 0)[2] << ", picture decoder " << unsigned(picture[0]) << " "
                << unsigned(picture[1]) << " " << unsigned(picture[2]);
            const std::vector<unsigned> got = Pixel(read.picture, 5, 3);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(int(got[size_t(c)]), imageMagick[size_t(c)], 1) << "channel " << c;
            EXPECT_EQ(got[3], 255u);
        }
}

} // namespace
