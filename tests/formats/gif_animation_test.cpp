// GIF animations: every frame in order with its delay, the loop count, one
// colour table for all frames, transparency, and frames that do not fit.
#include "format_test_pictures.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace format_tests;

namespace {

// Builds small one-colour frames, encodes them with WriteGifAnimation and decodes the bytes with
// giflib, so that the writer is checked against an independent decoder. The bytes reach giflib
// through a callback whose user data is a pair of buffer pointer and read position; each call
// moves the position on, and both must outlive the open handle. The same bytes then go through
// Read, which must show the first frame and note the others. A second test gives the writer input
// it has to refuse.
int gifMemoryRead(GifFileType* gif, GifByteType* to, int count) {
    auto* source = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
    // Near the end this is less than asked for, and 0 once the data is used up; the short count is
    // how giflib learns that the data has ended.
    const size_t n = std::min(size_t(count), source->first->size() - source->second);
    std::memcpy(to, source->first->data() + source->second, n);
    source->second += n;
    return int(n);
}

PictureDescription solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    PictureDescription p;
    p.width = w;
    p.height = h;
    for (uint32_t i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
}

TEST(GifAnimation, FramesComeInOrderWithTheirDelayAndLoopCount) {
    std::vector<PictureDescription> frames = {solid(4, 3, 255, 0, 0), solid(4, 3, 0, 255, 0), solid(4, 3, 0, 0, 255)};
    frames[2].hasAlpha = true;
    // Byte 3 is the alpha of pixel 0, so pixel 1 of this frame still shows its colour for the
    // check below.
    frames[2].rgba[3] = 0; // one transparent pixel
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteGifAnimation(frames, {25, 3}, bytes).ok);

    std::pair<const std::vector<uint8_t>*, size_t> source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gifMemoryRead, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    const uint8_t expected[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    bool loopBlock = false;
    for (int f = 0; f < gif->ImageCount; ++f) {
        SCOPED_TRACE(f);
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control;
        // This fails for a frame without a graphic control block, so each frame must carry its
        // own.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 25);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        ASSERT_NE(map, nullptr);
        const int index = image.RasterBits[1];
        EXPECT_EQ(map->Colors[index].Red, expected[f][0]);
        EXPECT_EQ(map->Colors[index].Green, expected[f][1]);
        EXPECT_EQ(map->Colors[index].Blue, expected[f][2]);
        // A frame without transparency gives -1 here, which no raster byte equals; only the last
        // frame may match.
        EXPECT_EQ(image.RasterBits[0] == control.TransparentColor, f == 2);
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                loopBlock = true;
                ASSERT_LT(e + 1, image.ExtensionBlockCount);
                // giflib keeps the data sub-block that follows the application identifier as the
                // next extension block.
                const ExtensionBlock& loops = image.ExtensionBlocks[e + 1];
                ASSERT_EQ(loops.ByteCount, 3);
                // The count is little-endian after a leading id byte: 3 | 0 << 8 is 3.
                EXPECT_EQ(loops.Bytes[1] | loops.Bytes[2] << 8, 3);
            }
        }
    }
    EXPECT_TRUE(loopBlock);
    DGifCloseFile(gif, &error);

    // Opened as a picture, the first frame is what shows.
    const ReadResult read = Read(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.picture.rgba[0], 255);
    EXPECT_FALSE(read.picture.notes.empty()) << "the other frames are noted";
}

TEST(GifAnimation, FramesThatDoNotFitAreRefused) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(WriteGifAnimation({}, {}, bytes).ok);
    const WriteResult sizes = WriteGifAnimation({solid(4, 3, 1, 2, 3), solid(3, 4, 1, 2, 3)}, {}, bytes);
    EXPECT_FALSE(sizes.ok);
    EXPECT_NE(sizes.error.find("must all be 4 x 3"), std::string::npos) << sizes.error;
    // A delay is stored in 16 bits, so 70000 is beyond the largest, 65535.
    EXPECT_FALSE(WriteGifAnimation({solid(2, 2, 0, 0, 0)}, {70000, 0}, bytes).ok);
    PictureDescription broken = solid(2, 2, 0, 0, 0);
    // A 2 x 2 picture needs 16 bytes of RGBA.
    broken.rgba.resize(3);
    EXPECT_FALSE(WriteGifAnimation({solid(2, 2, 0, 0, 0), broken}, {}, bytes).ok);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
