// Layered PSD files: layers keep their names, places, opacity, visibility and
// composite methods; blend modes with no match open as normal with a note.
#include "format_test_pictures.h"
#include "utility/composite.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace format_tests;

namespace {

LayerDescription makeLayer(const std::string& name, int left, int top, uint32_t w, uint32_t h, uint8_t opacity,
                           bool visible, short method) {
    LayerDescription layer;
    layer.name = name;
    layer.left = left;
    layer.top = top;
    layer.width = w;
    layer.height = h;
    layer.opacity = opacity;
    layer.visible = visible;
    layer.compositeMethod = method;
    layer.rgba = Pattern(w, h, true).rgba;
    return layer;
}

PictureDescription layered() {
    PictureDescription picture = Pattern(30, 20, true);
    picture.layers.push_back(makeLayer("Paper", 0, 0, 30, 20, 255, true, kCompositeNormal));
    // Reaches outside the picture on the left and top.
    picture.layers.push_back(makeLayer("Über ✓ 𝄞 shadow", -5, -3, 12, 9, 128, false, kCompositeMultiply));
    picture.layers.push_back(makeLayer("", 10, 4, 7, 1, 0, true, kCompositeLuminosity));
    picture.layers.push_back(makeLayer(std::string(300, 'n'), 2, 2, 3, 3, 200, true, kCompositeScreen));
    // A layer with no width but some height has no pixels at all.
    picture.layers.push_back(makeLayer("empty", 4, 4, 0, 3, 255, true, kCompositeNormal));
    return picture;
}

TEST(PsdLayers, LayersComeBackWithTheirProperties) {
    const PictureDescription picture = layered();
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "PackBits");
        WriteOptions options;
        options.psdUncompressed = raw;
        const ReadResult read = Read(Encode(picture, FileType::PSD, options));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.notes.empty());
        EXPECT_EQ(read.picture.rgba, picture.rgba);
        ASSERT_EQ(read.picture.layers.size(), picture.layers.size());
        for (size_t i = 0; i < picture.layers.size(); ++i) {
            const LayerDescription& want = picture.layers[i];
            const LayerDescription& got = read.picture.layers[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.opacity, want.opacity);
            EXPECT_EQ(got.visible, want.visible);
            EXPECT_EQ(got.compositeMethod, want.compositeMethod);
            EXPECT_EQ(got.rgba, want.rgba);
        }
    }
}

TEST(PsdLayers, EveryMethodWithAPsdModeSurvivesAndOthersBecomeNormal) {
    for (short method = 0; method < kCompositeMethodCount; ++method) {
        PictureDescription picture = Pattern(4, 4, false);
        picture.layers.push_back(makeLayer("one", 0, 0, 4, 4, 255, true, method));
        const ReadResult read = Read(Encode(picture, FileType::PSD));
        ASSERT_TRUE(read.ok) << read.error;
        const short got = read.picture.layers.at(0).compositeMethod;
        const bool mapped = method != kCompositeReplaceChroma && method != kCompositeReverseOut &&
                            method != kCompositeZBuffer && method != kCompositePseudocolor;
        EXPECT_EQ(got, mapped ? method : short(kCompositeNormal)) << method;
    }
}

// Replaces the first four bytes `from` after the layer record's "8BIM" with `to`.
void replaceBlendKey(std::vector<uint8_t>& bytes, const char* from, const char* to) {
    const std::string key = std::string("8BIM") + from;
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to, to + 4, at + 4);
}

TEST(PsdLayers, AnUnmatchedBlendModeOpensAsNormalWithANote) {
    PictureDescription picture = Pattern(4, 4, false);
    picture.layers.push_back(makeLayer("glow", 0, 0, 4, 4, 255, true, kCompositeNormal));
    std::vector<uint8_t> bytes = Encode(picture, FileType::PSD);
    replaceBlendKey(bytes, "norm", "lddg");
    const ReadResult read = Read(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.picture.layers.at(0).compositeMethod, kCompositeNormal);
    ASSERT_EQ(read.picture.notes.size(), 1u);
    EXPECT_NE(read.picture.notes[0].find("'lddg'"), std::string::npos) << read.picture.notes[0];
    EXPECT_NE(read.picture.notes[0].find("glow"), std::string::npos);
}

TEST(PsdLayers, AFlatPictureHasNoLayers) {
    const ReadResult read = Read(Encode(Pattern(9, 9, false), FileType::PSD));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.layers.empty());
    EXPECT_FALSE(read.picture.hasAlpha);
}

// A picture-only PSD of the given mode and depth, raw channels.
std::vector<uint8_t> flatPsd(unsigned mode, unsigned depth, unsigned channels, const std::vector<uint8_t>& modeData,
                             const std::vector<std::vector<unsigned>>& planes, uint32_t w, uint32_t h) {
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(channels).be32(h).be32(w).be16(depth).be16(mode);
    b.be32(uint32_t(modeData.size())).text(std::string(modeData.begin(), modeData.end()));
    b.be32(0).be32(0).be16(0);
    for (const auto& plane : planes)
        for (unsigned v : plane) depth == 16 ? b.be16(v) : b.u8(v);
    return b.data;
}

TEST(PsdLayers, GreyCmykIndexedAndSixteenBitPicturesRead) {
    // Greyscale, 8-bit.
    ReadResult read = Read(flatPsd(1, 8, 1, {}, {{0, 128, 255}}, 3, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{128, 128, 128, 255}));
    // RGB, 16-bit: the high byte of each sample.
    read = Read(flatPsd(3, 16, 3, {}, {{0xFF00, 0x1234}, {0x8000, 0}, {0x0100, 0xFFFF}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{255, 128, 1, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0x12, 0, 255, 255}));
    // CMYK: 255 is no ink; full black ink gives black whatever the colour.
    read = Read(flatPsd(4, 8, 4, {}, {{255, 0}, {255, 255}, {255, 255}, {255, 255}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 255, 255, 255}));
    // Indexed: 256 reds, then greens, then blues.
    std::vector<uint8_t> palette(768, 0);
    palette[7] = 200;
    palette[256 + 7] = 100;
    palette[512 + 7] = 50;
    read = Read(flatPsd(2, 8, 1, palette, {{7, 0}}, 2, 1));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{200, 100, 50, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 0, 0, 255}));
}

TEST(PsdLayers, UnsupportedAndDamagedPsdFilesAreRefusedWithTheReason) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"large-document version", [] {
             auto b = flatPsd(3, 8, 3, {}, {{1}, {2}, {3}}, 1, 1);
             b[5] = 2;
             return b;
         }(), "version 2"},
        {"32 bits a channel", flatPsd(3, 32, 3, {}, {}, 1, 1), "32 bits"},
        {"Lab colour", flatPsd(9, 8, 3, {}, {{1}, {2}, {3}}, 1, 1), "colour mode (9)"},
        {"indexed palette too short", flatPsd(2, 8, 1, std::vector<uint8_t>(700), {{0}}, 1, 1), "palette is damaged"},
        {"fewer channels than RGB needs", flatPsd(3, 8, 2, {}, {{1}, {2}}, 1, 1), "fewer channels"},
        {"huge size", flatPsd(3, 8, 3, {}, {}, 300000, 300000), "larger than"},
        {"pixels missing", flatPsd(3, 8, 3, {}, {{1}, {2}}, 1, 1), "truncated"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(row.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(row.says), std::string::npos) << read.error;
        EXPECT_TRUE(read.picture.rgba.empty());
    }
}

} // namespace
