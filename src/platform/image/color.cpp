// The colour value's conversions between bytes, pixel words, classic colours,
// the stored text form and the drawing layer.
#include "platform/image/color.h"

#include "platform/linux/lnx_appkit_images.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/strings/string_conversions.h"
#include "platform/core/pixel_word.h"

#include <cwctype>

namespace Zantiq::Orvella::Platform {

namespace {

// The four bytes go to the constructor that takes alpha first. Passing the word itself to Color
// would pick the pixel-word constructor, which inverts the top byte. 0x80FF0000 becomes alpha 128,
// red 255, green 0, blue 0.
Color FromDirectAlpha(uint32_t word) {
    return Color((unsigned char)(word >> 24), (unsigned char)(word >> 16), (unsigned char)(word >> 8),
                 (unsigned char)word);
}

// Reads the text as a hexadecimal stream extraction of an unsigned 32-bit
// number: leading white space, an optional "0x"/"0X", then hex digits up to
// the first other character. No digits gives 0; too many gives all ones.
uint32_t ParseHexWord(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace((wint_t)text[i])) ++i;
    // A bare "0x" is skipped too and leaves no digits, so it reads as 0.
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) i += 2;
    uint64_t value = 0;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned d;
        if (c >= L'0' && c <= L'9') d = (unsigned)(c - L'0');
        else if (c >= L'a' && c <= L'f') d = (unsigned)(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') d = (unsigned)(c - L'A' + 10);
        else break;
        digits = true;
        value = value * 16 + d;
        // Clamping on each round keeps the next value * 16 + d far inside 64 bits, however long
        // the text is. Leading zeros don't count towards the limit: "0x00000000ff" is still 255.
        if (value > 0xFFFFFFFFull) value = 0x100000000ull; // saturate; keeps reading the digits
    }
    if (!digits) return 0;
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)value;
}

} // namespace

// Exact inverse of ToPixel: 0x00FF0000 is opaque red, with alpha 255 - 0 = 255.
Color::Color(const unsigned int& pixel)
    : alpha((unsigned char)(255 - (pixel >> 24))), red((unsigned char)(pixel >> 16)),
      green((unsigned char)(pixel >> 8)), blue((unsigned char)pixel) {}

void Color::Init(unsigned char a, unsigned char r, unsigned char g, unsigned char b) {
    alpha = a;
    red = r;
    green = g;
    blue = b;
}

unsigned int Color::ToPixel() const {
    // The bytes are widened to unsigned first, because a plain byte promotes to int and a top byte
    // of 128 or more would reach the sign bit.
    return ((unsigned)(255 - alpha) << 24) | ((unsigned)red << 16) | ((unsigned)green << 8) | blue;
}

unsigned int Color::ToPixelDirectAlpha() const {
    return ((unsigned)alpha << 24) | ((unsigned)red << 16) | ((unsigned)green << 8) | blue;
}

Color::operator CPixel() const { return ToCPixel(); }

// Carries alpha itself, not 255 - alpha, so that FromCPixel restores the same colour.
CPixel Color::ToCPixel() const { return CPixel(ToPixelDirectAlpha()); }

Color::operator RGBColor() const {
    // The largest result, 255 * 256 = 65280, still fits 16 bits, and the shift by 8 in
    // FromRGBColor gives the byte back exactly.
    return RGBColor{(uint16_t)(red * 256), (uint16_t)(green * 256), (uint16_t)(blue * 256)};
}

std::wstring Color::ToString() const {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    const uint32_t word = ToPixelDirectAlpha();
    std::wstring text = L"0x";
    // Starts at the top four bits and keeps leading zeros, so opaque red is "0xffff0000" and
    // FromString reads back the same colour.
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xF];
    return text;
}

void Color::SetCGContextStrokeColor(CGContext* context) const {
    CGContextSetRGBStrokeColor(context, red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

void Color::SetCGContextFillColor(CGContext* context) const {
    CGContextSetRGBFillColor(context, red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

NSColor Color::ToNSColor() const {
    return NSColor::colorWithDeviceRed(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

Color Color::FromValue(const unsigned int& value) { return FromDirectAlpha(value); }

Color Color::FromCPixel(const CPixel& pixel) { return FromDirectAlpha(pixel.value); }

Color Color::FromRGBColor(const RGBColor& color) {
    return Color((unsigned char)(color.red >> 8), (unsigned char)(color.green >> 8),
                 (unsigned char)(color.blue >> 8));
}

Color Color::FromString(const std::wstring& text) {
    // The default colour has all four bytes 0, the same result as text without hex digits. Short
    // text fills from the low end: "ff" is blue 255 with alpha 0.
    if (text.empty()) return Color();
    return FromDirectAlpha(ParseHexWord(text));
}

Color Color::FromString(const std::string& text) { return FromString(mb_to_w(text)); }

} // namespace Zantiq::Orvella::Platform
