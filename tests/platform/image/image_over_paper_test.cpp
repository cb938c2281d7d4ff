// Pictures decoded over a paper colour, as a foreign picture opens as a document: every kind of
// transparency a PNG carries (alpha channel at 8 and 16 bits, grey with alpha, a palette with
// transparent entries, a grey or RGB value marked transparent) is laid over the paper, exactly;
// opaque pictures and JPEG come out as the plain decoding gives them.
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/strings/kvo_string.h"

#include "support/golden_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Zantiq::Orvella::Platform::ImageBuffer;
using orvella_test::PngContent;

namespace {

TKvoStringUTF8 Utf8Path(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

using Rgb = std::array<unsigned, 3>;
using Rgb16 = std::array<uint16_t, 3>;
constexpr unsigned kWhitePaper = 0x00FFFFFFu;
constexpr unsigned kTintedPaper = 0x00204060u; // red 32, green 64, blue 96

// The image buffer's word of an opaque colour (red in the low byte).
unsigned OpaqueWord(const Rgb& c) { return 0xFF000000u | c[2] << 16 | c[1] << 8 | c[0]; }

std::vector<uint16_t> Wide(const std::vector<uint16_t>& bytes) {
    std::vector<uint16_t> wide;
    for (uint16_t b : bytes) wide.push_back(uint16_t(b << 8 | b));
    return wide;
}

struct OverPaperCase {
    const char* name;
    PngContent png;
    std::vector<Rgb> overWhite;  // the row as it opens on white paper
    std::vector<Rgb> overTinted; // and on kTintedPaper
};

std::vector<OverPaperCase> OverPaperCases() {
    // Straight colours with coverage: (255, 95, 8) at 16/255, anything at 0, an opaque
    // colour, black at 128/255.
    const std::vector<uint16_t> rgba = {255, 95, 8, 16, 10, 20, 30, 0, 200, 100, 50, 255, 0, 0, 0, 128};
    const std::vector<Rgb> rgbaWhite = {{255, 245, 240}, {255, 255, 255}, {200, 100, 50}, {127, 127, 127}};
    const std::vector<Rgb> rgbaTinted = {{46, 66, 90}, {32, 64, 96}, {200, 100, 50}, {16, 32, 48}};
    return {
        {"rgba8", {4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, {}, {}, {}}, rgbaWhite, rgbaTinted},
        // 16-bit samples are scaled to 8 bits before they are laid over the paper.
        {"rgba16", {4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, Wide(rgba), {}, {}, {}}, rgbaWhite, rgbaTinted},
        {"gray_alpha8",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 64, 7, 0}, {}, {}, {}},
         {{216, 216, 216}, {255, 255, 255}},
         {{49, 73, 97}, {32, 64, 96}}},
        // Entry 0 at 252/255, entry 1 transparent, entry 2 beyond the transparency entries: opaque.
        {"palette_trns",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{239, 239, 255}, {10, 20, 30}, {200, 100, 50}}, {252, 0}, {}},
         {{239, 239, 255}, {255, 255, 255}, {200, 100, 50}},
         {{237, 237, 253}, {32, 64, 96}, {200, 100, 50}}},
        // Grey 3 is marked transparent; every other grey is opaque.
        {"gray8_trns",
         {3, 1, PNG_COLOR_TYPE_GRAY, 8, {3, 200, 0}, {}, {}, Rgb16{3, 0, 0}},
         {{255, 255, 255}, {200, 200, 200}, {0, 0, 0}},
         {{32, 64, 96}, {200, 200, 200}, {0, 0, 0}}},
        {"rgb8_trns",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {3, 3, 3, 3, 3, 4}, {}, {}, Rgb16{3, 3, 3}},
         {{255, 255, 255}, {3, 3, 4}},
         {{32, 64, 96}, {3, 3, 4}}},
        // Without transparency the paper plays no part.
        {"rgb8",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}, {}, {}, {}},
         {{1, 2, 3}, {250, 251, 252}},
         {{1, 2, 3}, {250, 251, 252}}},
    };
}

TEST(ImageOverPaper, EveryKindOfTransparencyIsLaidOverThePaperExactly) {
    orvella_test::ScratchFolder folder;
    for (const OverPaperCase& c : OverPaperCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = orvella_test::EncodePng(c.png);
        ASSERT_FALSE(bytes.empty());
        const std::string path = folder.write(std::string(c.name) + ".png", bytes);
        for (const auto& [paper, expected] : {std::pair{kWhitePaper, c.overWhite}, std::pair{kTintedPaper, c.overTinted}}) {
            SCOPED_TRACE(paper);
            ImageBuffer image;
            ASSERT_EQ(image.fromFileOverPaper(Utf8Path(path), nullptr, paper), ImageBuffer::FileRead::Read);
            ASSERT_EQ(image.width, expected.size());
            ASSERT_EQ(image.height, 1u);
            for (size_t x = 0; x < expected.size(); ++x)
                EXPECT_EQ(image.pixels[x], OpaqueWord(expected[x])) << std::hex << "pixel " << x;
        }
    }
}

// The same picture read for the interface (premultiplied) keeps its transparency: only the
// opening lays it over paper.
TEST(ImageOverPaper, InterfaceReadingStaysPremultiplied) {
    orvella_test::ScratchFolder folder;
    const OverPaperCase rgba = OverPaperCases().front();
    const std::string path = folder.write("rgba.png", orvella_test::EncodePng(rgba.png));
    ImageBuffer image;
    ASSERT_EQ(image.fromFileAccepting(Utf8Path(path), nullptr), ImageBuffer::FileRead::Read);
    ASSERT_EQ(image.width, 4u);
    EXPECT_EQ(image.pixels[0], 0x10010610u); // (16, 6, 1) at 16
    EXPECT_EQ(image.pixels[1], 0x00000000u);
    EXPECT_EQ(image.pixels[2], 0xFF3264C8u);
}

// A JPEG has no transparency: over any paper it decodes as the plain decoding does.
TEST(ImageOverPaper, JpegIsUnchangedByThePaper) {
    ImageBuffer source;
    source.makeSolidPicture(9, 5, 0);
    for (size_t i = 0; i < 9 * 5; ++i) source.pixels[i] = 0xFF000000u | unsigned(i * 0x050301u);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(source.saveToBuffer(L"image/jpeg", &bytes, &length));
    orvella_test::ScratchFolder folder;
    const std::string path = folder.write("p.jpg", std::string(reinterpret_cast<char*>(bytes), length));
    delete[] bytes;
    ImageBuffer plain, over;
    ASSERT_EQ(plain.fromFileAccepting(Utf8Path(path), nullptr), ImageBuffer::FileRead::Read);
    ASSERT_EQ(over.fromFileOverPaper(Utf8Path(path), nullptr, kTintedPaper), ImageBuffer::FileRead::Read);
    ASSERT_EQ(over.width, plain.width);
    ASSERT_EQ(over.height, plain.height);
    for (size_t i = 0; i < plain.width * plain.height; ++i) ASSERT_EQ(over.pixels[i], plain.pixels[i]) << i;
}

// A picture that is transparent everywhere opens as bare paper; a damaged one gives nothing.
TEST(ImageOverPaper, FullyTransparentPictureIsPaperAndDamagedIsNothing) {
    PngContent clear{5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<uint16_t>(5 * 3 * 4, 0), {}, {}, {}};
    for (size_t i = 0; i < clear.samples.size(); i += 4) clear.samples[i] = uint16_t(i); // colour under alpha 0
    const std::string bytes = orvella_test::EncodePng(clear);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    unsigned char* pixels = nullptr;
    size_t w = 0, h = 0;
    ASSERT_TRUE(KvoDecodeImageOverColor(provider, std::malloc, kTintedPaper, &pixels, &w, &h));
    CGDataProviderRelease(provider);
    ASSERT_EQ(w * h, 15u);
    for (size_t i = 0; i < w * h; ++i)
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(pixels)[i], OpaqueWord({32, 64, 96})) << i;
    std::free(pixels);

    const std::string cut = bytes.substr(0, bytes.size() / 2);
    provider = CGDataProviderCreateWithData(nullptr, cut.data(), cut.size(), nullptr);
    pixels = nullptr;
    EXPECT_FALSE(KvoDecodeImageOverColor(provider, std::malloc, kTintedPaper, &pixels, &w, &h));
    EXPECT_EQ(pixels, nullptr);
    CGDataProviderRelease(provider);
}

} // namespace
