// Tests of the conversions between length-prefixed system-encoding strings,
// UTF-8 and wide strings, the Mac Roman expansion and the padded number text.
#include "resources/string_encodings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace StringEncoding = Zantiq::Orvella::Resources::StringEncoding;

namespace {

std::string encodedText(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST(StringEncodings, PStringToUTF8AndWide) {
    EXPECT_EQ(p2string(nullptr), "");
    EXPECT_EQ(p2wstring(nullptr), L"");
    const unsigned char cafe[] = {4, 'c', 'a', 'f', 0x8E}; // é in Mac Roman
    EXPECT_EQ(p2string(cafe), "caf\xC3\xA9");
    EXPECT_EQ(p2wstring(cafe), L"caf\u00E9");
}

TEST(StringEncodings, WideToPStringFailsWithoutChangingTheBuffer) {
    unsigned char out[256];
    ASSERT_TRUE(w2pstrcpy(out, L"caf\u00E9"));
    EXPECT_EQ(encodedText(out), "caf\x8E");
    const std::wstring tooLong(256, L'a');
    EXPECT_FALSE(w2pstrcpy(out, tooLong.c_str()));
    EXPECT_EQ(encodedText(out), "caf\x8E");
    EXPECT_FALSE(w2pstrcpy(out, L"\u4E2D")); // no Mac Roman form
    EXPECT_EQ(encodedText(out), "caf\x8E");
    ASSERT_TRUE(w2pstrcpy(out, std::wstring(255, L'b').c_str()));
    EXPECT_EQ(out[0], 255);
}

TEST(StringEncodings, InPlaceReEncoding) {
    unsigned char buffer[16] = {2, 0x8E, 'x'};
    ASSERT_TRUE(StringEncoding::toUTF8(buffer, 16));
    EXPECT_EQ(encodedText(buffer), "\xC3\xA9x");
    ASSERT_TRUE(StringEncoding::toMacRoman(buffer, 16));
    EXPECT_EQ(encodedText(buffer), "\x8Ex");

    // Does not fit the capacity: unchanged.
    unsigned char tight[3] = {2, 0x8E, 'x'};
    EXPECT_FALSE(StringEncoding::toUTF8(tight, 3));
    EXPECT_EQ(tight[0], 2);
    EXPECT_EQ(tight[1], 0x8E);

    unsigned char invalid[8] = {2, 0xFF, 0xFE};
    EXPECT_FALSE(StringEncoding::toMacRoman(invalid, 8));
    EXPECT_EQ(invalid[1], 0xFF);

    std::string s = "\x8E\xA5";
    ASSERT_TRUE(StringEncoding::toUTF8(&s));
    EXPECT_EQ(s, "\xC3\xA9\xE2\x80\xA2");
    ASSERT_TRUE(StringEncoding::toMacRoman(&s));
    EXPECT_EQ(s, "\x8E\xA5");
    std::string big(1023, '\x8E');
    EXPECT_FALSE(StringEncoding::toUTF8(&big)); // 2046 bytes do not fit the buffer
    EXPECT_EQ(big.size(), 1023u);
}

TEST(StringEncodings, MacRomanExpansion) {
    std::string s = "\xD2Hi\xD3\xC9\r\xA8\xA9\xAA";
    CMacRomanHelper::getMacRomanExpanded(s);
    EXPECT_EQ(s, "\"Hi\"...\n(R)(C)(TM)");
    EXPECT_EQ(CMacRomanHelper::sMacRomanMap.size(), 7u);
}

TEST(StringEncodings, PaddedNumbers) {
    EXPECT_EQ(i_to_w_with_padding(7, 3), L"  7");
    EXPECT_EQ(i_to_w_with_padding(1234, 3), L"1234");
    EXPECT_EQ(i_to_w_with_padding(-5, 4), L"  -5");
    EXPECT_EQ(i_to_w_with_padding(0, 0), L"0");
}

TEST(StringEncodings, DecimalPointIsAskedOnce) {
    SetLocaleDecimalSeparatorOverride(",");
    ResetDecimalPointCaches();
    EXPECT_EQ(get_decimal_point(), ',');
    SetLocaleDecimalSeparatorOverride(".");
    EXPECT_EQ(get_decimal_point(), ',');
    SetLocaleDecimalSeparatorOverride("");
    ResetDecimalPointCaches();
    EXPECT_EQ(get_decimal_point(), '.');
    SetLocaleDecimalSeparatorOverride(nullptr);
    ResetDecimalPointCaches();
    const char c = get_decimal_point();
    EXPECT_TRUE(c == '.' || c == ',');
}

} // namespace
