// The interface layer's RGBA colour value: four bytes that convert to and from
// the drawing core's pixel words, the classic RGBColor, the "0x" + eight hex
// digits text form kept in stored defaults, and the drawing layer's colours.
#pragma once

#include "platform/classic/rgb_color.h"

#include <cstdint>
#include <string>

struct CPixel; // the drawing core's 32-bit pixel word (platform/core/pixel_word.h)
struct CGContext;
struct NSColor;

namespace Zantiq::Orvella::Platform {

// Word forms: the pixel word keeps 255 - alpha in bits 24-31 (0 is opaque);
// the direct-alpha word ("value") keeps alpha itself there. Both hold red in
// bits 16-23, green in 8-15 and blue in 0-7.
class Color {
public:
    unsigned char alpha = 0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    Color() = default;
    Color(unsigned char r, unsigned char g, unsigned char b) : alpha(255), red(r), green(g), blue(b) {}
    Color(unsigned char a, unsigned char r, unsigned char g, unsigned char b)
        : alpha(a), red(r), green(g), blue(b) {}
    // From a pixel word (top byte 255 - alpha).
    Color(const unsigned int& pixel);

    void Init(unsigned char a, unsigned char r, unsigned char g, unsigned char b);

    // The pixel word (top byte 255 - alpha).
    operator unsigned int() const { return ToPixel(); }
    unsigned int ToPixel() const;
    // The direct-alpha word (top byte alpha).
    unsigned int ToPixelDirectAlpha() const;
    unsigned int ToValue() const { return ToPixelDirectAlpha(); }
    // The drawing core's pixel word holding the direct-alpha word. Callers
    // include platform/core/pixel_word.h for the complete CPixel type.
    operator CPixel() const;
    CPixel ToCPixel() const;
    // 16-bit components (byte x 256); alpha is dropped.
    operator RGBColor() const;
    // "0x" + eight lower-case hex digits of the direct-alpha word.
    std::wstring ToString() const;
    operator std::wstring() const { return ToString(); }

    // Drawing-layer colours: each channel divided by 255 in single precision.
    void SetCGContextStrokeColor(CGContext* context) const;
    void SetCGContextFillColor(CGContext* context) const;
    NSColor ToNSColor() const;

    static Color FromPixel(const unsigned int& pixel) { return Color(pixel); }
    static Color FromValue(const unsigned int& value);
    static Color FromCPixel(const CPixel& pixel);
    // Red, green and blue from the high bytes; alpha 255.
    static Color FromRGBColor(const RGBColor& color);
    // Parses the text form; empty or unreadable text gives the default colour.
    static Color FromString(const std::wstring& text);
    // Narrow text in the system encoding, converted and parsed as above.
    static Color FromString(const std::string& text);

    bool operator==(const Color& o) const = default;
};

} // namespace Zantiq::Orvella::Platform
