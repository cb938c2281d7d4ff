// The palettes' interface helpers: the font sizes read from their string
// entries (8 unless one names a size above 0), the menu bar's rectangle from
// the window system or its headless form, and the "PIKT" record's byte-order
// flip, which two flips undo and which leaves a record too short for its
// rectangle untouched.
#include "palettes/interface_helpers.h"
#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace palettes_test {
namespace {

namespace Pal = Zantiq::Orvella::Palettes;

TEST(PaletteFontSizes, AnEntryNamesTheSizeAndOtherwiseTheCachedOrEightStays) {
    const struct {
        const wchar_t* entry;
        int cachedBefore, size, cachedAfter;
    } cases[] = {
        {L"12", 8, 12, 12},         {L" 14pt", 8, 14, 14},   {L"", 12, 12, 12},
        {L"0", 12, 8, 8},           {L"-3", 12, 8, 8},       {L"large", 12, 12, 12},
        {L"", 0, 8, 8},             {L"99999999999", 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry \"" << testing::PrintToString(std::wstring(c.entry)) << "\"");
        int cached = c.cachedBefore;
        EXPECT_EQ(Pal::FontSizeFromEntry(c.entry, cached), c.size);
        EXPECT_EQ(cached, c.cachedAfter);
    }
    // The string table names neither size: both stay at 8.
    EXPECT_EQ(Pal::getLabelFontSize(), 8);
    EXPECT_EQ(Pal::getScoreCardTitleFontSize(), 8);
    // The doors read the one palette settings record; a record of its own
    // starts at 8 as well.
    EXPECT_EQ(&Pal::PaletteSettings::record(), &Pal::PaletteSettings::record());
    Pal::PaletteSettings own;
    EXPECT_EQ(own.labelFontSize(), 8);
    EXPECT_EQ(own.scoreCardTitleFontSize(), 8);
}

TEST(MenuBarRect, TheWindowSystemAnswersAndHeadlessItLiesAlongTheDisplaysTop) {
    Rect bar{1, 2, 3, 4};
    Pal::GetMenuBarRect(bar);
    // The headless display is 1920 wide from the top left: a bar of no height.
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.bottom, 0);
    EXPECT_EQ(bar.right, 1920);
    struct Window : Pal::IMenuBarGeometry {
        Rect menuBarRect() override { return Rect{10, 20, 34, 820}; }
    } window;
    Pal::IMenuBarGeometry* before = Pal::MenuBarGeometry::set(&window);
    Pal::GetMenuBarRect(bar);
    Pal::MenuBarGeometry::set(before);
    EXPECT_EQ(bar.top, 10);
    EXPECT_EQ(bar.left, 20);
    EXPECT_EQ(bar.bottom, 34);
    EXPECT_EQ(bar.right, 820);
}

// A record of the rectangle (top, left, bottom, right) in this machine's
// order, then `pixels` words 0x01020304, 0x05060708, ...
Handle Pikt(int16_t top, int16_t left, int16_t bottom, int16_t right, int pixels) {
    const int16_t fields[4] = {top, left, bottom, right};
    Handle h = NewHandle(Size(sizeof fields + size_t(pixels) * 4));
    std::memcpy(*h, fields, sizeof fields);
    for (int i = 0; i < pixels; ++i) {
        const uint32_t word = 0x01020304u + uint32_t(i) * 0x04040404u;
        std::memcpy(*h + sizeof fields + size_t(i) * 4, &word, 4);
    }
    return h;
}

std::vector<unsigned char> Bytes(Handle h) {
    return std::vector<unsigned char>(reinterpret_cast<unsigned char*>(*h),
                                      reinterpret_cast<unsigned char*>(*h) + GetHandleSize(h));
}

TEST(ByteSwapPIKT, FlipsTheRectangleAndTheCountedPixelsAndTwoFlipsUndoIt) {
    const struct {
        int16_t top, left, bottom, right;
        int pixels, flipped;
    } cases[] = {
        {0, 0, 3, 3, 9, 9},   // 3 x 3: nine words
        {0, 0, 0, 5, 2, 0},   // no rows: the rectangle only
        {4, 4, 2, 6, 1, 0},   // negative height: no pixels
        {-2, -1, 0, 1, 4, 4}, // a rectangle off the origin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.left << " " << c.bottom << " " << c.right);
        Handle h = Pikt(c.top, c.left, c.bottom, c.right, c.pixels);
        const std::vector<unsigned char> start = Bytes(h);
        Pal::ByteSwapPIKT(h, false);
        const std::vector<unsigned char> flipped = Bytes(h);
        for (size_t i = 0; i < 8; i += 2) {
            EXPECT_EQ(flipped[i], start[i + 1]);
            EXPECT_EQ(flipped[i + 1], start[i]);
        }
        for (int p = 0; p < c.pixels; ++p) {
            const size_t at = 8 + size_t(p) * 4;
            for (size_t b = 0; b < 4; ++b)
                EXPECT_EQ(flipped[at + b], start[at + (p < c.flipped ? 3 - b : b)]) << "pixel " << p;
        }
        Pal::ByteSwapPIKT(h, true);
        EXPECT_EQ(Bytes(h), start) << "flipped back from the foreign order";
        DisposeHandle(h);
    }
}

TEST(ByteSwapPIKT, ARecordShorterThanItsRectangleCountsIsLeftAlone) {
    Handle h = Pikt(0, 0, 100, 100, 3); // claims 10,000 pixels, holds 3
    const std::vector<unsigned char> start = Bytes(h);
    Pal::ByteSwapPIKT(h, false);
    EXPECT_EQ(Bytes(h), start);
    DisposeHandle(h);
    Handle tiny = NewHandle(5);
    std::memset(*tiny, 7, 5);
    Pal::ByteSwapPIKT(tiny, false);
    EXPECT_EQ(Bytes(tiny), std::vector<unsigned char>(5, 7));
    DisposeHandle(tiny);
    Pal::ByteSwapPIKT(nullptr, true);
}

} // namespace
} // namespace palettes_test
