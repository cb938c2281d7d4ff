// Tests of the length-prefixed and NUL-terminated string routines and the
// percentage texts, with the joins pinned at their limits.
#include "resources/pstrings.h"

#include "resources/string_encodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void setText(unsigned char* p, const std::string& s) {
    p[0] = (unsigned char)s.size();
    std::memcpy(p + 1, s.data(), s.size());
}

// A Str255 with guard bytes behind it that no routine may touch.
struct GuardedStr255 {
    unsigned char bytes[256 + 16];
    GuardedStr255() { std::memset(bytes, 0xCC, sizeof bytes); }
    unsigned char* p() { return bytes; }
    bool guardIntact() const {
        for (size_t i = 256; i < sizeof bytes; ++i)
            if (bytes[i] != 0xCC) return false;
        return true;
    }
};

class DecimalSeparator : public ::testing::Test {
protected:
    void use(const char* separator) {
        SetLocaleDecimalSeparatorOverride(separator);
        ResetDecimalPointCaches();
    }
    void TearDown() override { use(nullptr); }
};

TEST(PStringCopy, CopiesWithTheirLimits) {
    unsigned char src[256], dst[256];
    setText(src, std::string(40, 'x') + "");
    p31strcpy(dst, src);
    EXPECT_EQ(text(dst), std::string(31, 'x'));
    p32strcpy(dst, src);
    EXPECT_EQ(dst[0], 32);
    p63strcpy(dst, src);
    EXPECT_EQ(dst[0], 40);
    setText(src, "0123456789");
    p31strcpy(dst, src);
    EXPECT_EQ(text(dst), "0123456789");
    // Overlapping: the string copied onto itself one byte on.
    unsigned char buffer[64];
    setText(buffer, "abcdef");
    p31strcpy(buffer, buffer);
    EXPECT_EQ(text(buffer), "abcdef");

    setText(src, std::string(50, 'y'));
    unsigned char small[33 + 8];
    std::memset(small, 0xCC, sizeof small);
    safe_p32strcpy(small, src);
    EXPECT_EQ(text(small), std::string(32, 'y'));
    EXPECT_EQ(small[33], 0xCC);

    pstrcpy(dst, nullptr);
    EXPECT_EQ(dst[0], 0);
    setText(src, "abc");
    pstrcpy(dst, src);
    EXPECT_EQ(text(dst), "abc");
    safe_pstrcpy(dst, src);
    EXPECT_EQ(text(dst), "abc");
}

TEST(PStringJoin, NeverPassesTheLimit) {
    struct Case {
        size_t have, add, pstrcatLength, safeLength;
    } cases[] = {
        {200, 100, 255, 254}, {200, 55, 255, 254}, {200, 54, 254, 254},
        {0, 255, 255, 254},   {255, 1, 255, 255},  {10, 20, 30, 30},
    };
    for (const Case& c : cases) {
        unsigned char src[256];
        setText(src, std::string(c.add, 'b'));
        GuardedStr255 a, b;
        setText(a.p(), std::string(c.have, 'a'));
        setText(b.p(), std::string(c.have, 'a'));
        pstrcat(a.p(), src);
        safe_pstrcat(b.p(), src);
        EXPECT_EQ(a.p()[0], c.pstrcatLength) << c.have << "+" << c.add;
        EXPECT_EQ(text(a.p()),
                  std::string(c.have, 'a') + std::string(c.pstrcatLength - c.have, 'b'));
        // safe_pstrcat never shortens a string already past its 254 limit.
        EXPECT_EQ(b.p()[0], c.safeLength) << c.have << "+" << c.add;
        EXPECT_TRUE(a.guardIntact());
        EXPECT_TRUE(b.guardIntact());
    }
}

TEST(PStringJoin, BoundedFormKeepsToItsBuffer) {
    unsigned char small[32 + 4];
    std::memset(small, 0xCC, sizeof small);
    setText(small, "0123456789");
    unsigned char src[256];
    setText(src, std::string(100, 'z'));
    pstrcat(small, src, 32);
    EXPECT_EQ(small[0], 31);
    EXPECT_EQ(text(small), "0123456789" + std::string(21, 'z'));
    EXPECT_EQ(small[32], 0xCC);
    pstrcat(small, src, 0);
    EXPECT_EQ(small[0], 31);
}

TEST(PStringCompare, LengthAndBytesMatter) {
    unsigned char a[8], b[8];
    setText(a, "abc");
    setText(b, "abc");
    EXPECT_TRUE(pcomp(a, b));
    setText(b, "Abc");
    EXPECT_FALSE(pcomp(a, b));
    setText(b, "ab");
    EXPECT_FALSE(pcomp(a, b));
}

TEST(CStringEdit, InsertsAtTheFrontAndTrims) {
    char dst[32] = "def";
    strntac(dst, "abc", 2);
    EXPECT_STREQ(dst, "abdef");
    char dst2[32] = "world";
    strtac(dst2, "hello ");
    EXPECT_STREQ(dst2, "hello world");
    char dst3[32] = "x";
    strntac(dst3, "ab", 9);
    EXPECT_STREQ(dst3, "abx");

    char blanks[] = "    ";
    EXPECT_STREQ(remove_blanks(blanks), "");
    char lead[] = "  \tx ";
    strip_leading_blanks(lead);
    EXPECT_STREQ(lead, "\tx ");

    char longer[] = "abcdef";
    char* end = copyCstr(longer, "xy");
    EXPECT_STREQ(longer, "xy");
    EXPECT_EQ(end, longer + 3);
    char shorter[] = "ab";
    end = copyCstr(shorter, "wxyz");
    EXPECT_STREQ(shorter, "wx");
    EXPECT_EQ(end, shorter + 3);
}

TEST_F(DecimalSeparator, TrailingZerosOnlyLeaveAFraction) {
    use(".");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"12.500", "12.5"}, {"12.000", "12"}, {"0.0", "0"},
                 {"100", "100"},     {"1.05", "1.05"}, {"", ""}};
    for (const Case& c : cases) {
        char buffer[16];
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(remove_trailing_zeros(buffer), c.out) << c.in;
    }
}

TEST(PercentText, PaddedAndTrimmed) {
    struct Case {
        short value;
        bool percent;
        const char* padded;
        const char* trimmed;
    } cases[] = {
        {5, true, "  5%", "5%"},          {-5, false, " -5", "-5"},
        {42, false, " 42", "42"},         {100, false, "100", "100"},
        {9999, true, "9999%", "9999%"},   {-99, false, "-99", "-99"},
        {-1000, false, "-1000", "-1000"}, {12345, true, "12345%", "12345%"},
        {-7, false, " -7", "-7"},         {-32768, false, "-32768", "-32768"},
    };
    for (const Case& c : cases) {
        Str255 out;
        percent_to_pstring(c.value, out, c.percent);
        EXPECT_EQ(text(out), c.padded) << c.value;
        percent_to_pstring_trimmed(c.value, out, c.percent);
        EXPECT_EQ(text(out), c.trimmed) << c.value;
    }
}

TEST_F(DecimalSeparator, FloatPercentUsesTheLocaleSeparator) {
    use(".");
    struct Case {
        float value;
        const char* out;
    } cases[] = {{12.5f, "12.5"}, {50.0f, "50"},     {99.96f, "100"},
                 {150.0f, "150"}, {1500.0f, "1500"}, {0.04f, "0"}};
    for (const Case& c : cases) {
        char out[64];
        float_percent_to_cstring_trimmed(c.value, out, false);
        EXPECT_STREQ(out, c.out) << c.value;
    }
    char out[64];
    float_percent_to_cstring_trimmed(12.5f, out, true);
    EXPECT_STREQ(out, "12.5%");
    use(",");
    float_percent_to_cstring_trimmed(12.5f, out, false);
    EXPECT_STREQ(out, "12,5");
    float_percent_to_cstring_trimmed(40.0f, out, false);
    EXPECT_STREQ(out, "40");
}

TEST_F(DecimalSeparator, FixDecimalNarrowAndWide) {
    use(",");
    char narrow[] = "1.5.2";
    fix_decimal(narrow);
    EXPECT_STREQ(narrow, "1,5,2");
    wchar_t wide[] = L"3.25";
    fix_decimal(wide);
    EXPECT_EQ(std::wstring(wide), L"3,25");
    // Cached: a change of locale is not seen again.
    SetLocaleDecimalSeparatorOverride(".");
    wchar_t again[] = L"3.25";
    fix_decimal(again);
    EXPECT_EQ(std::wstring(again), L"3,25");
    EXPECT_EQ(get_decimal_point(), ',');
}

} // namespace
