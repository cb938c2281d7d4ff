// Tests of the colour value's word, classic, text and drawing conversions,
// and of the shared colour constants and message names.
#include "platform/image/color.h"
#include "platform/linux/lnx_appkit_images.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/core/shared_constants.h"
#include "platform/core/pixel_word.h"

#include <gtest/gtest.h>

using Zantiq::Orvella::Platform::Color;

namespace {

// Checks that a colour of four byte fields, ordered alpha, red, green, blue, survives conversion
// to and from each of its other forms. Two kinds of 32-bit word must be kept apart: the pixel word
// stores 255 minus alpha in its top byte, while the direct value, the CPixel and the text store
// alpha itself. ExpectColor compares field by field, so a failure shows which channel is wrong.
void ExpectColor(const Color& c, int a, int r, int g, int b) {
    EXPECT_EQ(c.alpha, a);
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
}

} // namespace

TEST(ColorValue, ConstructorsAndWordForms) {
    ExpectColor(Color(), 0, 0, 0, 0);
    const Color red(255, 0, 0);
    ExpectColor(red, 255, 255, 0, 0);
    // Opaque red has alpha 255, so the pixel word's top byte is 255 - 255 = 0. The direct form
    // below keeps 0xFF there.
    EXPECT_EQ(red.ToPixel(), 0x00FF0000u);
    EXPECT_EQ((unsigned int)red, 0x00FF0000u);
    EXPECT_EQ(red.ToPixelDirectAlpha(), 0xFFFF0000u);
    EXPECT_EQ(red.ToValue(), 0xFFFF0000u);
    EXPECT_EQ(red.ToString(), L"0xffff0000");

    ExpectColor(Color(0x10, 0x20, 0x30, 0x40), 0x10, 0x20, 0x30, 0x40);
    Color c;
    c.Init(1, 2, 3, 4);
    ExpectColor(c, 1, 2, 3, 4);
}

TEST(ColorValue, PixelWordRoundTrip) {
    const unsigned int opaque = 0x00C08040u;
    const Color c(opaque);
    ExpectColor(c, 255, 0xC0, 0x80, 0x40);
    EXPECT_EQ(c.ToPixel(), opaque);
    EXPECT_EQ(Color::FromPixel(0xFF123456u).alpha, 0);
    // The inverted top byte again: 0x7F is 127, and 255 - 127 gives alpha 128.
    EXPECT_EQ(Color::FromPixel(0x7F000000u).alpha, 128);
}

TEST(ColorValue, DirectAlphaAndCPixelAreExactInverses) {
    // 0x00123456 matters here: its colour must survive although its alpha is zero, so the
    // conversions may not multiply colour by alpha.
    for (unsigned int value : {0u, 0xFFFFFFFFu, 0x80FF0000u, 0x00123456u, 0xDEADBEEFu}) {
        EXPECT_EQ(Color::FromValue(value).ToValue(), value);
        const CPixel pixel(value);
        EXPECT_EQ(Color::FromCPixel(pixel).ToCPixel().value, value);
    }
    // The CPixel's top byte carries alpha itself, not the mask form.
    EXPECT_EQ(Color(1, 2, 3).ToCPixel().value, 0xFF010203u);
    EXPECT_EQ(static_cast<CPixel>(Color(0, 1, 2, 3)).value, 0x00010203u);
    ExpectColor(Color::FromCPixel(CPixel(0x00010203u)), 0, 1, 2, 3);
}

TEST(ColorValue, ClassicColorConversions) {
    const RGBColor classic = Color(0x12, 0x34, 0x56, 0x78);
    // Each 8-bit channel moves to the high byte of a 16-bit one with a zero low byte: 0x34 becomes
    // 0x3400. Alpha has no place in the classic form, so the way back yields 255 instead of 0x12.
    EXPECT_EQ(classic.red, 0x3400);
    EXPECT_EQ(classic.green, 0x5600);
    EXPECT_EQ(classic.blue, 0x7800);
    ExpectColor(Color::FromRGBColor(classic), 255, 0x34, 0x56, 0x78);
    ExpectColor(Color::FromRGBColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}), 255, 255, 255, 255);
    // The low byte is dropped, not rounded: 0x01FF gives 1 and 0x00FF gives 0.
    ExpectColor(Color::FromRGBColor(RGBColor{0x01FF, 0x00FF, 0x8000}), 255, 1, 0, 0x80);
}

TEST(ColorValue, TextRoundTripsEveryField) {
    for (const Color& c : {Color(), Color(0, 0, 0, 1), Color(0x0A, 0xB0, 0x0C, 0xD0), Color(255, 255, 255, 255)}) {
        const std::wstring text = c.ToString();
        // "0x" plus eight digits, with leading zeros kept, so a colour of 0, 0, 0, 1 reads
        // 0x00000001.
        EXPECT_EQ(text.size(), 10u);
        EXPECT_EQ(Color::FromString(text), c);
        EXPECT_EQ(std::wstring(c), text);
    }
    EXPECT_EQ(Color().ToString(), L"0x00000000");
}

TEST(ColorValue, ReadingText) {
    struct Case {
        const wchar_t* text;
        int a, r, g, b;
    };
    // The prefix is optional, leading white space is skipped and reading stops at the first
    // character that is not a hex digit. Short numbers fill the low end, so "12" sets blue alone.
    const Case cases[] = {
        {L"ff0000", 0, 255, 0, 0},             // six digits: alpha from the empty top byte
        {L"  0xff00ff00", 255, 0, 255, 0},
        {L"  0Xff00ff00", 255, 0, 255, 0},
        {L"0XFF00FF00", 255, 0, 255, 0},       // either case of digit
        {L"0x80402010 trailing", 0x80, 0x40, 0x20, 0x10},
        {L"", 0, 0, 0, 0},
        {L"zz", 0, 0, 0, 0},
        {L"0x", 0, 0, 0, 0},
        {L"0x1ffffffff", 255, 255, 255, 255},  // too large: all ones
        {L"\t\n12", 0, 0, 0, 0x12},
    };
    for (const Case& c : cases) {
        // Narrows the text one character at a time for the failure message, which works because
        // the cases are plain ASCII.
        SCOPED_TRACE(testing::Message() << "text: " << std::string(c.text, c.text + wcslen(c.text)));
        ExpectColor(Color::FromString(std::wstring(c.text)), c.a, c.r, c.g, c.b);
    }
    ExpectColor(Color::FromString(std::string("0xff102030")), 255, 0x10, 0x20, 0x30);
    ExpectColor(Color::FromString(std::string()), 0, 0, 0, 0);
}

TEST(ColorValue, DrawingColours) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 1, 1, 8, 0, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    ASSERT_NE(context, nullptr);
    // Chosen for simple fractions: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    const Color c(51, 255, 0, 102);
    c.SetCGContextFillColor(context);
    c.SetCGContextStrokeColor(context);
    CGFloat fill[4], stroke[4];
    KvoContextGetFillColor(context, fill);
    KvoContextGetStrokeColor(context, stroke);
    // Drawing components run red, green, blue, alpha, whereas the constructor takes alpha first,
    // so 0.2 comes last.
    const float expected[4] = {1.0f, 0.0f, 0.4f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ((float)fill[i], expected[i]);
        EXPECT_FLOAT_EQ((float)stroke[i], expected[i]);
    }
    CGContextRelease(context);

    const NSColor ns = c.ToNSColor();
    EXPECT_FLOAT_EQ((float)ns.red, 1.0f);
    EXPECT_FLOAT_EQ((float)ns.blue, 0.4f);
    EXPECT_FLOAT_EQ((float)ns.alpha, 0.2f);
}

TEST(SharedConstants, ColoursAndMessageNames) {
    // Exact comparison is fine for these floats, since 0, 0.5 and 1 have exact binary forms.
    EXPECT_EQ(kRGB_Gray[0], 0.5f);
    EXPECT_EQ(kRGB_Blue[2], 1.0f);
    EXPECT_EQ(kRGB_Blue[0], 0.0f);
    EXPECT_EQ(kRGB_White[1], 1.0f);
    namespace M = Zantiq::Orvella::Framework::Messages;
    // The names are compared with their spelled-out text, so changing a constant's value fails
    // here.
    EXPECT_EQ(M::kApplication_FinishedLoading, "application-loaded");
    EXPECT_EQ(M::kShowModalDialog, "show-modal");
    EXPECT_EQ(M::kCloseModalDialog, "close-modal");
    EXPECT_EQ(M::kMainFrame_ChangeScrollbars, "show-hide-scrollbars");
    EXPECT_EQ(M::kPalette_Visibility_Change, "palette-visibility-change");
}
