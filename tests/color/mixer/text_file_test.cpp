// The mixer's text-file reader and scanner, and the colours file read and
// written through them.
#include "color/mixer/mixer_files.h"
#include "color/mixer/text_file.h"
#include "mixer_file_fixture.h"

#include <vector>
#include <cstring>

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerFileTest;

// Feeds the bytes to a reader and collects lines until nextLine answers something other than
// kLine. The size is that of the whole buffer, terminator included, so a line can hold at most
// size - 1 characters.
std::vector<std::string> Lines(const std::string& bytes, size_t size = 256) {
    MixerTextFile reader;
    reader.startWithBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    std::vector<std::string> out;
    std::vector<char> line(size);
    while (reader.nextLine(line.data(), size) == MixerTextFile::kLine) out.emplace_back(line.data());
    return out;
}

TEST(MixerTextFile, LineEndsOfEveryKindAndRunsOfThemSeparateLines) {
    // Line ends after a line are taken as one run, so "a\n\n\nb" has no empty lines in it and
    // "\r\n" counts once. A line end at the very start still gives one empty line. The case with a
    // zero byte passes its length, 10, because the literal would otherwise stop at "ze"; Lines
    // collects C strings, so it too sees that line only up to the zero.
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\n\n\nb", {"a", "b"}},
        {"\nx", {"", "x"}},
        {"one\r\ntwo\rthree\n", {"one", "two", "three"}},
        {"no end", {"no end"}},
        {std::string("ze\0ro\nnext", 10), {"ze", "next"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes;
}

TEST(MixerTextFile, LongLinesAreCutToTheBufferAndTheRestSkipped) {
    // One line of 4,194,304 characters meets a buffer of 256: 255 are kept, and the next call must
    // give "after", not a further piece of the same line.
    std::string big(4u << 20, 'x');
    big += "\nafter";
    const auto lines = Lines(big, 256);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "after");
    // A buffer of one byte has room for the terminator only; the line is still used up and comes
    // out empty.
    EXPECT_EQ(Lines("abc\n", 1), (std::vector<std::string>{""}));
}

TEST(MixerTextFile, StartsOnFilesAndCopiesThemWhole) {
    orvella_test::ScratchFolder scratch;
    MixerTextFile reader;
    TKvoStringUTF8 missing((scratch / "none").c_str());
    EXPECT_EQ(reader.start(missing, nullptr, 0, nullptr, true), MixerTextFile::kCannotRead);
    TKvoStringUTF8 empty(scratch.write("empty", "").c_str());
    // An empty file starts as kReady, unlike a missing one; its end shows only at the first
    // nextLine.
    ASSERT_EQ(reader.start(empty, nullptr, 0, nullptr, true), MixerTextFile::kReady);
    char line[16];
    EXPECT_EQ(reader.nextLine(line, sizeof line), MixerTextFile::kEnd);
    TKvoStringUTF8 five(scratch.write("five", "ab\ncd").c_str());
    ASSERT_EQ(reader.start(five, nullptr, 0, nullptr, true), MixerTextFile::kReady);
    char all[6];
    // The filler makes the string comparison below depend on getAll writing the terminator itself.
    std::memset(all, 'z', sizeof all);
    EXPECT_EQ(reader.getAll(all, 5), 1) << "no room for the terminator";
    // The refused call has used up nothing: the same reader then gives all five characters and the
    // terminator.
    EXPECT_EQ(reader.getAll(all, 6), 0);
    EXPECT_STREQ(all, "ab\ncd");
    reader.end();
    EXPECT_FALSE(reader.isOpen());
}

TEST(MixerTextFile, TheScannerMatchesBlanksLooselyAndStopsAtTheFirstMismatch) {
    long long r = -1, g = -1, b = -1;
    EXPECT_EQ(MixerScanLine("R:1,G:2,B:3", "R: %d, G: %d, B: %d", {&r, &g, &b}), 3);
    EXPECT_EQ(r + g + b, 6);
    // The result counts the numbers stored before the mismatch. Here r is already 7 when the x
    // stops the scan, so a caller needs the full count before using all three.
    EXPECT_EQ(MixerScanLine("R: 7, G: x", "R: %d, G: %d, B: %d", {&r, &g, &b}), 1);
    EXPECT_EQ(r, 7);
    // %d keeps to the 32-bit range although the targets are long long: 99999999999999 becomes
    // 2147483647.
    EXPECT_EQ(MixerScanLine("R: 99999999999999, G: -99999999999, B: 1", "R: %d, G: %d, B: %d", {&r, &g, &b}), 3);
    EXPECT_EQ(r, INT32_MAX);
    EXPECT_EQ(g, INT32_MIN);
    float f = 0;
    EXPECT_EQ(MixerScanLine("Scale: 2.500000", "Scale: %f", {&f}), 1);
    EXPECT_FLOAT_EQ(f, 2.5f);
}

using MixerColoursFileTest = MixerFileTest;

TEST_F(MixerColoursFileTest, SavedColoursLoadBackAndMarkTheMixerOnlyAfterTheRestore) {
    MixerSwatchColours& s = MixerSwatchColours::instance();
    // Each swatch gets its own colour, swatch 1 being R 3, G 5, B 7. The largest, 41 * 0x030507 =
    // 0x7BCE1F, stays within 24 bits, so the 0xFF top byte is untouched; the file does not carry
    // that byte, and the loaded colours have it zero.
    for (int i = 0; i < 42; ++i) s.SetColour(uint16_t(i), 0xFF000000u | uint32_t(i * 0x030507));
    const TKvoStringUTF8 path((scratch / "c.msw").c_str());
    ASSERT_TRUE(save_mixer_colors_file(path));
    const std::string text = orvella_test::ScratchFolder::read(scratch / "c.msw");
    EXPECT_EQ(text.substr(0, 13), "Swatches: 42\n");
    EXPECT_NE(text.find("\nR: 3, G: 5, B: 7\n"), std::string::npos);
    // Without the reset the saved colours would still be in place and the load would prove
    // nothing.
    s.Reset();
    load_mixer_colors(path);
    for (int i = 0; i < 42; ++i) EXPECT_EQ(s.GetColour(uint16_t(i)), uint32_t(i * 0x030507)) << i;
    EXPECT_FALSE(Mixer::State().somethingChanged) << "the start-up restore is not a change";
    // With loadedPrefs set, the same load counts as a change, even though it brings the colours
    // already held.
    Mixer::State().loadedPrefs = true;
    load_mixer_colors(path);
    EXPECT_TRUE(Mixer::State().somethingChanged);
}

TEST_F(MixerColoursFileTest, ColourLinesAreTakenInOrderUpToFortyTwo) {
    MixerSwatchColours& s = MixerSwatchColours::instance();
    std::string ten, fifty;
    for (int i = 0; i < 10; ++i) ten += "R: 1, G: 2, B: " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 50; ++i) fifty += "R: 0, G: 0, B: " + std::to_string(i) + "\n";
    load_mixer_colors(TKvoStringUTF8(scratch.write("ten.msw", "Swatches: 10\n" + ten).c_str()));
    EXPECT_EQ(s.GetColour(9), 0x010209u);
    EXPECT_EQ(s.GetColour(10), 0xE45125u) << "beyond the lines the defaults stay";
    // This file has no heading line, and of its 50 colours the first 42 are taken, so swatch 41
    // ends with B 41.
    load_mixer_colors(TKvoStringUTF8(scratch.write("fifty.msw", fifty).c_str()));
    EXPECT_EQ(s.GetColour(41), 41u);
    load_mixer_colors(TKvoStringUTF8(
        scratch.write("odd.msw", "r: 9, G: 9, B: 9\nR: 300, G: 0, B: 0\nR:1,G:2,B:3\nR: 1, G: 2\n").c_str()));
    // 300 is 0x12C, which spills out of the red byte into the top one.
    EXPECT_EQ(s.GetColour(0), 0x012C0000u) << "a lower-case r is skipped; numbers are not range-checked";
    EXPECT_EQ(s.GetColour(1), 0x010203u);
    // The 2 is left over from fifty.msw, since odd.msw fills only swatches 0 and 1.
    EXPECT_EQ(s.GetColour(2), 2u) << "a line of two numbers is not a colour line";
}

TEST_F(MixerColoursFileTest, AFailedSaveIsReportedAndLeavesTheOldFileWhole) {
    const std::string old = scratch.write("keep/c.msw", "old");
    ASSERT_TRUE(save_mixer_colors_file(TKvoStringUTF8(old.c_str())));
    const std::string whole = orvella_test::ScratchFolder::read(old);
    std::string reason;
    {
        // 42 colour lines cannot fit in 64 bytes, so the write has to fail partway. The block
        // lifts the limit again before the files are examined.
        orvella_test::ScopedFileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(save_mixer_colors_file(TKvoStringUTF8(old.c_str()), &reason));
    }
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(orvella_test::ScratchFolder::read(old), whole);
    EXPECT_FALSE(std::filesystem::exists(old + ".saving"));
}

} // namespace
