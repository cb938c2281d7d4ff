// The argument readers of script text lines, including numbers too large for
// their size, which are refused rather than wrapped.
#include "script/text_args.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace {

struct Line {
    explicit Line(const std::string& text) : buf(text), cur(buf.data()) {}
    std::string buf;
    char* cur;
    size_t at() const { return size_t(cur - buf.data()); }
};

TEST(TextArgs, WhiteSpaceAndLineEnd) {
    Line a("  \tfoo");
    skwhit(&a.cur);
    EXPECT_EQ(*a.cur, 'f');
    Line b("\rfoo");
    skwhit(&b.cur);
    EXPECT_EQ(b.at(), 0u);
    Line c("abc\rdef");
    EXPECT_TRUE(skip_through_eol(&c.cur));
    EXPECT_EQ(*c.cur, '\r');
    Line d("abc");
    EXPECT_FALSE(skip_through_eol(&d.cur));
    EXPECT_EQ(*d.cur, 0);
}

TEST(TextArgs, Identifiers) {
    char out[63];
    Line a("brush_size2 = 3");
    ASSERT_TRUE(getid(&a.cur, out, false));
    EXPECT_STREQ(out, "brush_size2");
    EXPECT_EQ(*a.cur, ' ');
    Line b("2abc");
    EXPECT_FALSE(getid(&b.cur, out, false));
    Line c("Abc_d");
    ASSERT_TRUE(getid(&c.cur, out, true));
    EXPECT_STREQ(out, "ABC_D");
    Line d(std::string(70, 'x') + " y");
    ASSERT_TRUE(getid(&d.cur, out, false));
    EXPECT_EQ(std::string(out), std::string(62, 'x'));
    EXPECT_EQ(d.at(), 70u);
}

TEST(TextArgs, QuotedStrings) {
    std::string s;
    Line a("\"My Script\" rest");
    ASSERT_TRUE(getqstring(&a.cur, s));
    EXPECT_EQ(s, "My Script");
    EXPECT_EQ(*a.cur, ' ');
    Line b("\"unterminated\r");
    EXPECT_FALSE(getqstring(&b.cur, s));
    EXPECT_EQ(b.at(), 0u);
}

TEST(TextArgs, Integers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        size_t end;
        bool overflow;
    };
    const Case cases[] = {
        {"123", true, 123, 3, false},          {"-42", true, -42, 3, false},
        {"0x1F", true, 31, 4, false},          {"0X1f", true, 31, 4, false},
        {"017", true, 15, 3, false},           {"019", true, 1, 2, false},
        {"0", true, 0, 1, false},              {"-x", false, 0, 0, false},
        {"2147483647", true, 2147483647, 10, false},
        {"-2147483648", true, int(0x80000000u), 11, false},
        {"4294967295", false, 0, 0, true},   {"0xFFFFFFFF", true, -1, 10, false},
        {"4294967297", false, 0, 0, true},     {"-2147483649", false, 0, 0, true},
        {"0x100000000", false, 0, 0, true},    {"99999999999999999999999", false, 0, 0, true},
    };
    for (const auto& k : cases) {
        Line l(k.text);
        int v = 12345;
        EXPECT_EQ(getint(&l.cur, &v), k.ok) << k.text;
        EXPECT_EQ(number_overflowed(), k.overflow) << k.text;
        EXPECT_EQ(l.at(), k.end) << k.text;
        if (k.ok) EXPECT_EQ(v, k.value) << k.text;
        else EXPECT_EQ(v, 12345) << k.text;
    }
}

TEST(TextArgs, ShortIntegers) {
    struct Case {
        const char* text;
        bool ok;
        short value;
        size_t end;
    };
    const Case cases[] = {
        {"70000", false, 0, 0}, {"0x10", true, 0, 1},      {"-32768", true, -32768, 6},
        {"65535", false, 0, 0}, {"32767", true, 32767, 5}, {"-32769", false, 0, 0},  {"-", false, 0, 0},
    };
    for (const auto& k : cases) {
        Line l(k.text);
        short v = 77;
        EXPECT_EQ(getshort(&l.cur, &v), k.ok) << k.text;
        EXPECT_EQ(l.at(), k.end) << k.text;
        EXPECT_EQ(v, k.ok ? k.value : 77) << k.text;
    }
}

TEST(TextArgs, HexBytes) {
    unsigned char b = 0;
    Line a("A5");
    ASSERT_TRUE(gethexbyte(&a.cur, &b));
    EXPECT_EQ(b, 0xA5);
    Line c("a5");
    ASSERT_TRUE(gethexbyte(&c.cur, &b));
    EXPECT_EQ(b, 0xA5);
    Line d("5G");
    b = 1;
    EXPECT_FALSE(gethexbyte(&d.cur, &b));
    EXPECT_EQ(b, 1);
    EXPECT_EQ(d.at(), 0u);
    Line e("5");
    EXPECT_FALSE(gethexbyte(&e.cur, &b));
}

TEST(TextArgs, Reals) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        size_t end;
    };
    const Case cases[] = {
        {"3.25", true, 3.25, 4}, {"-1.5e2", true, -150, 6}, {"2E-3", true, 0.002, 4},
        {".5", true, 0.5, 2},    {"7.", true, 7, 2},        {"1.5E", true, 1.5, 4},
        {"abc", false, 0, 0},    {"1e400", true, HUGE_VAL, 5},
    };
    for (const auto& k : cases) {
        Line l(k.text);
        double v = 99;
        EXPECT_EQ(getdouble(&l.cur, &v), k.ok) << k.text;
        EXPECT_DOUBLE_EQ(v, k.value) << k.text;
        EXPECT_EQ(l.at(), k.end) << k.text;
    }
    Line f("abc");
    float fv = 4.f;
    EXPECT_FALSE(getfloat(&f.cur, &fv));
    EXPECT_EQ(fv, 4.f);
}

} // namespace
