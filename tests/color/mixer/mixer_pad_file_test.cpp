// The mixer pad file: round trips, the header's defaults and limits, the
// binary block's start and length, hostile forms, the PNG export and the
// image import.
#include "color/mixer/mixer_files.h"
#include "color/mixer/text_file.h"
#include "mixer_file_fixture.h"
#include "platform/image/image_buffer.h"
#include "support/tile_store_scratch.h"

#include <cmath>
#include <cstdio>

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerFileTest;
using MixerPadFileTest = MixerFileTest;

// Scale 2 and pan 0.25/0.75 differ from the fixture's 1 and 0.5/0.5, so a test can tell whether a
// header was taken. The comma after B matches the line the saver writes. Pass another background
// line, or an empty one, to vary it.
std::string Header(int w, int h, const std::string& background = "Mixer Background -  R: 1, G: 2, B, 3\n") {
    return "Mixer File Version: 1\nScale: 2.000000,  PanX: 0.250000, PanY: 0.750000\n" + background +
           "Mixer Width: " + std::to_string(w) + ",  Mixer Height: " + std::to_string(h) + "\n";
}
// Pixel bytes start straight after this line's newline, so a test appends its block with nothing
// in between.
std::string Binary() { return "Mixer Image Binary data (AARRGGBB):\n"; }
// w by h pixels, each the big-endian word f(x, y).
template <class F> std::string Block(int w, int h, F f) {
    std::string out;
    out.reserve(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = f(x, y);
            // Top byte first whatever the host's byte order: 0xFF445566 becomes FF 44 55 66.
            out += char(v >> 24), out += char(v >> 16), out += char(v >> 8), out += char(v);
        }
    return out;
}
bool Load(const std::string& path) { return load_mixer_scratch(TKvoStringUTF8(path.c_str())); }

TEST_F(MixerPadFileTest, ASavedPadLoadsBackExactly) {
    // The steps of 7 and 3 leave bare pixels between painted ones. Row 0 is painted, and so is
    // (801, 700), being 3 * 267 and 7 * 100; both are compared after the load.
    for (int y = 0; y < 1600; y += 7)
        for (int x = 0; x < 1600; x += 3) At(x, y) = uint32_t(x * 2654435761u ^ y * 40503u);
    // In the file this word is the bytes 0A 0D 0A 0D. A reader that skipped line ends after the
    // marker line would swallow it and shift every later pixel.
    At(0, 0) = 0x0A0D0A0Du;
    CColorMixCanvas::SetParams(1.234567f, gCRPoint{0.1f, 0.9f}, 0x00102030u, false);
    const std::string path = scratch / "pad.mxs";
    ASSERT_TRUE(save_mixer_scratch_file(TKvoStringUTF8(path.c_str())));
    const std::string header = "Mixer File Version: 1\nScale: 1.234567,  PanX: 0.100000, PanY: 0.900000\n"
                               "Mixer Background -  R: 16, G: 32, B, 48\nMixer Width: 1600,  Mixer Height: 1600\n" +
                               Binary();
    const std::string bytes = orvella_test::ScratchFolder::read(path);
    // 1600 * 1600 pixels of 4 bytes make 10240000, with nothing after the block.
    EXPECT_EQ(bytes.size(), header.size() + 10240000u);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    std::vector<uint32_t> before(Pad().Row(0), Pad().Row(0) + 1600);
    const uint32_t mid = At(801, 700);
    // Clearing first means the pixels compared below can only have come from the file.
    CColorMixCanvas::DoMixerPaletteClear(false);
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(At(0, 0), 0x0A0D0A0Du) << "a block that starts with line ends reads from the right place";
    EXPECT_EQ(std::vector<uint32_t>(Pad().Row(0), Pad().Row(0) + 1600), before);
    EXPECT_EQ(At(801, 700), mid);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 1.234567f);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().x, 0.1f);
    // The header holds just red, green and blue, so the zero top byte set above comes back as FF.
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFF102030u);
    EXPECT_TRUE(Mixer::State().somethingChanged) << "loading pixels always marks the mixer";
    EXPECT_EQ(std::string(Mixer::State().currentMixerPadName.GetUTF8()), path);
}

TEST_F(MixerPadFileTest, HeaderFormsAndTheirDefaults) {
    At(5, 5) = 0xFF112233u;
    // Only header lines: the view and background change, the pixels do not.
    ASSERT_TRUE(Load(scratch.write("header.mxs", Header(1600, 1600))));
    // The header gives a full-size pad, but without the marker line no pixels are read or cleared.
    EXPECT_EQ(At(5, 5), 0xFF112233u);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 2.0f);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().y, 0.75f);
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFF010203u);
    EXPECT_FALSE(Mixer::State().somethingChanged);

    // No background line, a version of 7.
    ASSERT_TRUE(Load(scratch.write("nobg.mxs", "Mixer File Version: 7\nMixer Width: 1,  Mixer Height: 1\n")));
    // With no line to read, the loader falls back to its own default, whose top byte is 0. Neither
    // the fixture's background nor the one from header.mxs stays.
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0x00FFFFF0u);

    // A background line read in part keeps the default's other channels.
    ASSERT_TRUE(Load(scratch.write("part.mxs", "Mixer Background -  R: 16, G: x\n")));
    // Red 16 is 0x10; the read stops at "x", so green FF and blue F0 stay from the default
    // 0x00FFFFF0, and the top byte becomes FF.
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFF10FFF0u);

    // A view that cannot be shown is not taken.
    ASSERT_TRUE(Load(scratch.write("nan.mxs", "Scale: nan,  PanX: inf, PanY: 0.5\n")));
    // These are the defaults, not the 2.0 and 0.25 that header.mxs set.
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 1.0f);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().x, 0.5f);

    EXPECT_FALSE(Load(scratch / "missing.mxs"));
}

TEST_F(MixerPadFileTest, BlocksSmallerLargerOrShorterThanThePad) {
    // This point lies outside the 800 by 600 block, so it shows whether the load clears what the
    // block does not cover.
    At(1500, 1500) = 0xFF445566u;
    const std::string small =
        Header(800, 600) + Binary() + Block(800, 600, [](int x, int y) { return 0xFF000000u | uint32_t(x + y); });
    ASSERT_TRUE(Load(scratch.write("800.mxs", small)));
    // The block's last pixel, 799 + 599 = 1398. It lands here only if rows are read 800 pixels
    // long and placed from the pad's top left corner.
    EXPECT_EQ(At(799, 599), 0xFF000000u | 1398u);
    EXPECT_EQ(At(800, 0), 0u) << "the rest of the pad is clear";
    EXPECT_EQ(At(1500, 1500), 0u);

    At(3, 3) = 0xFF445566u;
    // Just 64 bytes follow the marker. The header is still applied, as the scale of 2 below shows.
    ASSERT_TRUE(Load(scratch.write("2000.mxs", Header(2000, 2000) + Binary() + std::string(64, '\x7F'))));
    EXPECT_EQ(At(3, 3), 0u) << "a block larger than the pad is skipped, the pad cleared";
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 2.0f);

    // Hostile sizes and a truncated block: what is there is copied, never past.
    const std::string shortBlock = Header(1600, 1600) + Binary() + Block(1600, 2, [](int, int) { return 0xFF0000FFu; });
    // Cutting 6 bytes off two full rows removes pixel 1599 of row 1 and half of pixel 1598, so
    // 1597 is the last whole one.
    ASSERT_TRUE(Load(scratch.write("short.mxs", shortBlock.substr(0, shortBlock.size() - 6))));
    EXPECT_EQ(At(1597, 1), 0xFF0000FFu);
    EXPECT_EQ(At(1598, 1), 0u) << "a pixel only partly in the file is not read";
    EXPECT_EQ(At(0, 2), 0u);
    // A width beyond 32 bits, a negative one, and a pair whose byte count overflows a signed
    // 64-bit number. Each load still succeeds with only four bytes of data.
    for (const char* size : {"Mixer Width: 99999999999,  Mixer Height: 5\n", "Mixer Width: -5,  Mixer Height: 5\n",
                             "Mixer Width: 2147483647,  Mixer Height: 2147483647\n"})
        EXPECT_TRUE(Load(scratch.write("huge.mxs", std::string(size) + Binary() + "abcd"))) << size;
}

TEST_F(MixerPadFileTest, AFileWithoutLineEndsOrWithAHugeLineReadsSafely) {
    // The runs of M and S begin like the "Mixer" and "Scale" lines, so a line reader meets a
    // plausible first letter and then no line end for 1 or 4 MiB.
    ASSERT_TRUE(Load(scratch.write("flat.mxs", std::string(1u << 20, 'M'))));
    ASSERT_TRUE(Load(scratch.write("long.mxs", std::string(4u << 20, 'S') + "\nMixer Width: 2,  Mixer Height: 2\n")));
}

TEST_F(MixerPadFileTest, APadThatCannotBeSavedIsReportedAndTheOldFileStays) {
    const std::string path = scratch / "pad.mxs";
    ASSERT_TRUE(save_mixer_scratch_file(TKvoStringUTF8(path.c_str())));
    const size_t size = orvella_test::ScratchFolder::read(path).size();
    std::string reason;
    {
        // 1 MiB is far below the pad's 10240000 bytes, so the save fails part way. The inner scope
        // lifts the limit before the file is read again.
        orvella_test::ScopedFileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(save_mixer_scratch_file(TKvoStringUTF8(path.c_str()), &reason));
    }
    EXPECT_NE(reason.find("pad.mxs"), std::string::npos);
    EXPECT_EQ(orvella_test::ScratchFolder::read(path).size(), size);
}

TEST_F(MixerPadFileTest, ThePngExportCarriesCoverageAsAlpha) {
    // The top byte is the paint's coverage, here about half; it must come out as the PNG's alpha,
    // and the untouched neighbour as alpha 0.
    At(0, 0) = 0x80FF0000u;
    const std::string path = scratch / "pad.png";
    ASSERT_TRUE(save_mixer_scratch_file_to_png(TKvoStringUTF8(path.c_str()), nullptr));
    Zantiq::Orvella::Platform::ImageBuffer back;
    ASSERT_TRUE(back.fromFile(TKvoStringUTF8(path.c_str())));
    EXPECT_EQ(back.width, 1600u);
    EXPECT_EQ(back.getSinglePixel(0, 0) >> 24, 0x80u);
    EXPECT_EQ(back.getSinglePixel(1, 0) >> 24, 0u);
}

// ASSERT_TRUE needs a void function and returns from this helper only; the calling test carries on
// after a failure.
void WritePng(const std::string& path, unsigned long w, unsigned long h, uint32_t argb) {
    Zantiq::Orvella::Platform::ImageBuffer image;
    image.makeSolidPicture(w, h, argb);
    ASSERT_TRUE(image.saveToPNG(TKvoStringUTF8(path.c_str())));
}

TEST_F(MixerPadFileTest, AnImportIsScaledToFitCentredAndFullyCovered) {
    orvella_test::TileStoreScratch tiles;
    tiles.start();
    // Declared after tiles, so it is destroyed first and the store is ended even when an ASSERT
    // leaves the test early.
    orvella_test::AtScopeExit ended([&] { tiles.end(); });
    const std::string small = scratch / "small.png";
    WritePng(small, 100, 50, 0xFF0000FFu);
    ASSERT_TRUE(MixerImportImage(TKvoStringUTF8(small.c_str())));
    // The 100 by 50 picture is not enlarged. Centred, it starts at (1600 - 100) / 2 = 750 and
    // (1600 - 50) / 2 = 775, and its last pixel is (849, 824).
    EXPECT_EQ(At(749, 775), 0u);
    EXPECT_EQ(At(750, 775) >> 24, 0xFFu);
    EXPECT_EQ(At(849, 824) >> 24, 0xFFu);
    EXPECT_EQ(At(850, 824), 0u);
    EXPECT_EQ(At(849, 825), 0u);

    const std::string wide = scratch / "wide.png";
    WritePng(wide, 3200, 1600, 0xFF00FF00u);
    ASSERT_TRUE(MixerImportImage(TKvoStringUTF8(wide.c_str())));
    // 3200 by 1600 is halved to 1600 by 800, which fills the width and takes rows 400 to 1199, as
    // (1600 - 800) / 2 = 400.
    EXPECT_EQ(At(0, 399), 0u);
    EXPECT_EQ(At(0, 400) >> 24, 0xFFu);
    EXPECT_EQ(At(1599, 1199) >> 24, 0xFFu);
    EXPECT_EQ(At(0, 1200), 0u);
    EXPECT_FALSE(MixerImportImage(TKvoStringUTF8(scratch.write("not.png", "not a picture").c_str())));
}

} // namespace
