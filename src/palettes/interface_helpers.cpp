/*
 * Reads palette font sizes from the string table, answers where the menu bar lies and flips the
 * byte order of picture records. A font size passes through a cached value in the one settings
 * record, so an entry that can't be read gives the last good size. The flip measures the whole
 * record before it writes a byte.
 */
#include "palettes/interface_helpers.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Palettes {

namespace {

int FontSizeOfListEntry(short index, int& cached) {
    std::wstring text;
    if (!GetIndexString(text, kFontSizeList, index)) text.clear(); // a missing entry reads as empty
    return FontSizeFromEntry(text, cached);
}

// 0x1234 becomes 0x3412; applying it twice gives the value back.
uint16_t SwappedHalf(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

// 0x11223344 becomes 0x44332211: the outer bytes move by 24 bits, the inner ones by 8 under a
// mask.
uint32_t SwappedWord(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The rectangle's four fields in the order they lie: top, left, bottom, right.
void ReadPiktRect(const char* block, int16_t (&fields)[4]) { std::memcpy(fields, block, sizeof fields); }

} // namespace

int FontSizeFromEntry(const std::wstring& entry, int& cached) {
    if (!entry.empty()) {
        const wchar_t* start = entry.c_str();
        wchar_t* end = nullptr;
        // wcstol sets errno on overflow but never clears it, so an old error would otherwise
        // reject a good number.
        errno = 0;
        const long value = std::wcstol(start, &end, 10);
        // "12 pt" gives 12, while "abc" leaves end at start and the cached size as it was.
        if (end != start && errno == 0 && value >= INT_MIN && value <= INT_MAX) cached = int(value);
    }
    if (cached > 0) return cached;
    cached = kDefaultPaletteFontSize;
    return cached;
}

PaletteSettings& PaletteSettings::record() {
    // Never destroyed: a palette torn down at exit still reads it.
    static PaletteSettings* const settings = new PaletteSettings;
    return *settings;
}

int PaletteSettings::labelFontSize() { return FontSizeOfListEntry(kLabelFontSizeEntry, mLabelFontSize); }

int PaletteSettings::scoreCardTitleFontSize() {
    return FontSizeOfListEntry(kScoreCardTitleFontSizeEntry, mScoreCardTitleFontSize);
}

int getLabelFontSize() { return PaletteSettings::record().labelFontSize(); }

int getScoreCardTitleFontSize() { return PaletteSettings::record().scoreCardTitleFontSize(); }

Rect IMenuBarGeometry::menuBarRect() {
    const Rect display = _AppServices()->getMainMonitorRect(false);
    return Rect{0, display.left, display.top, display.right};
}

void GetMenuBarRect(Rect& rect) { rect = MenuBarGeometry::get().menuBarRect(); }

void ByteSwapPIKT(Handle handle, bool fromForeign) {
    if (handle == nullptr || *handle == nullptr) return;
    constexpr Size kRectBytes = 4 * sizeof(int16_t);
    const Size size = GetHandleSize(handle);
    if (size < kRectBytes) return;
    char* block = *handle;
    int16_t fields[4];
    ReadPiktRect(block, fields);
    // Only this copy is turned to native order, to count the pixels; the block is still unchanged.
    if (fromForeign)
        for (int16_t& f : fields) f = int16_t(SwappedHalf(uint16_t(f)));
    // 64 bits are needed: both sides can reach 65535, and their product times 4 overflows 32 bits.
    const int64_t height = int64_t(fields[2]) - fields[0];
    const int64_t width = int64_t(fields[3]) - fields[1];
    const int64_t count = height > 0 && width > 0 ? height * width : 0;
    // The pixels the rectangle counts must lie in the block: a record that
    // claims more is not touched at all, rather than flipped in part.
    if (int64_t(size) - int64_t(kRectBytes) < count * 4) return;
    // Read afresh because fields may already be flipped, and the stored rectangle must be flipped
    // exactly once in either direction.
    int16_t stored[4];
    ReadPiktRect(block, stored);
    for (int16_t& f : stored) f = int16_t(SwappedHalf(uint16_t(f)));
    std::memcpy(block, stored, sizeof stored);
    char* pixel = block + kRectBytes;
    for (int64_t i = 0; i < count; ++i, pixel += 4) {
        uint32_t word;
        std::memcpy(&word, pixel, 4);
        word = SwappedWord(word);
        std::memcpy(pixel, &word, 4);
    }
}

} // namespace Zantiq::Orvella::Palettes
