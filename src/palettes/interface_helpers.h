// Small interface helpers beside the palettes: the palette settings record
// with the font sizes of palette labels and score-card titles (from the
// string table, 8 points unless it names a size), the menu bar's rectangle, and the byte-order flip of a
// "PIKT" picture record (a rectangle, then its pixels, 32 bits each).
#pragma once

#include <string>

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Palettes {

// The string list and its entries that name the two font sizes.
inline constexpr short kFontSizeList = 16031;
inline constexpr short kLabelFontSizeEntry = 12;
inline constexpr short kScoreCardTitleFontSizeEntry = 13;
inline constexpr int kDefaultPaletteFontSize = 8;

// The size an entry's text names, read as a leading decimal number into
// `cached`: an empty text, or one that starts with no number (or a number no
// int holds), leaves `cached`; a size of 0 or below becomes 8 (in `cached`
// too).
int FontSizeFromEntry(const std::wstring& entry, int& cached);

// The palette settings record: the font sizes of palette labels and of
// score-card titles as the string table last named them (8 until it names
// another). One record for the process, made on first use.
class PaletteSettings {
public:
    static PaletteSettings& record();
    int labelFontSize();
    int scoreCardTitleFontSize();

private:
    int mLabelFontSize = kDefaultPaletteFontSize;
    int mScoreCardTitleFontSize = kDefaultPaletteFontSize;
};

// The record's font sizes.
int getLabelFontSize();
int getScoreCardTitleFontSize();

// Where the program's menu bar lies, in screen pixels. The window system
// answers with the main window's bar; headless (or before a window has a
// bar), a bar of no height along the top of the main display.
class IMenuBarGeometry {
public:
    virtual ~IMenuBarGeometry() = default;
    virtual Rect menuBarRect();
};
using MenuBarGeometry = Registered<IMenuBarGeometry>;

void GetMenuBarRect(Rect& rect);

// Reverses the byte order of a "PIKT" record in place: the rectangle's four
// 16-bit fields, then each 32-bit pixel. `fromForeign` says the record is in
// the foreign (big-endian) order now, so its rectangle is read after the
// flip, else before. A null handle, or one too short for its rectangle and
// the pixels the rectangle counts, is left as it is; a rectangle of negative
// width or height has no pixels.
void ByteSwapPIKT(Handle handle, bool fromForeign);

} // namespace Zantiq::Orvella::Palettes
