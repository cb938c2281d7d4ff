// The argument readers of script text lines, including numbers too large for
// their size, which are refused rather than wrapped.
#include "script/text_args.h"

#include "script/script_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Checks the script argument readers by handing them the address of a cursor into a private,
// writable copy of a text. Afterwards a test looks at the result, the stored value and the offset
// the cursor reached, since a reader reports what it consumed only by moving that cursor. The
// later tests drop this holder and compare two routes for 16.16 values: printing and reading back,
// against fixed_as_written working on the number alone.
struct Line {
    // cur points into this object's own buf, so buf must stay declared before cur: members are
    // initialised in declaration order, whatever the initialiser list says.
    explicit Line(const std::string& text) : buf(text), cur(buf.data()) {}
    std::string buf;
    char* cur;
    size_t at() const { return size_t(cur - buf.data()); }
};

TEST(TextArgs, WhiteSpaceAndLineEnd) {
    Line a("  \tfoo");
    skwhit(&a.cur);
    EXPECT_EQ(*a.cur, 'f');
    // A carriage return ends a script line, so it does not count as white space and the cursor
    // must not move.
    Line b("\rfoo");
    skwhit(&b.cur);
    EXPECT_EQ(b.at(), 0u);
    // The skip stops on the carriage return, not after it; a text that ends without one returns
    // false with the cursor on the terminating zero.
    Line c("abc\rdef");
    EXPECT_TRUE(skip_through_eol(&c.cur));
    EXPECT_EQ(*c.cur, '\r');
    Line d("abc");
    EXPECT_FALSE(skip_through_eol(&d.cur));
    EXPECT_EQ(*d.cur, 0);
}

TEST(TextArgs, Identifiers) {
    // Room for 62 characters and the terminating zero, the limit that the 70-character case below
    // runs into.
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
    // An overlong identifier is cut to 62 characters in the output, yet the cursor passes all 70,
    // so the leftover is not taken for the next word.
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
    // With no closing quote before the line end the read fails and the cursor is still on the
    // opening quote.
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
    // A leading 0 means octal: 017 is 15, while 019 reads as 1 and stops before the 9, at offset
    // 2. Hexadecimal may fill all 32 bits, so 0xFFFFFFFF gives -1, but decimal 4294967295 is
    // refused because it exceeds the signed range.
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
        // A marker value, to show that a refused read leaves the caller's variable alone.
        int v = 12345;
        EXPECT_EQ(getint(&l.cur, &v), k.ok) << k.text;
        // The overflow flag separates a number that is too large from text that is no number: "-x"
        // fails with the flag clear.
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
    // Unlike getint, this reader takes no hexadecimal: "0x10" yields 0 and stops at the x, offset
    // 1. 65535 is refused instead of wrapping to -1.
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
    // The first digit of "5G" is valid, so the preset 1 shows that nothing is stored until both
    // digits have been read.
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
    // An exponent letter without digits is consumed but changes nothing: "1.5E" gives 1.5 at
    // offset 4. 1e400 is accepted as infinity, and a failed read stores 0 over the preset 99.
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
    // getfloat differs from getdouble on failure: it keeps the caller's value.
    Line f("abc");
    float fv = 4.f;
    EXPECT_FALSE(getfloat(&f.cur, &fv));
    EXPECT_EQ(fv, 4.f);
}

// The 16.16 value a real gives back through its text: printed with `digits` decimals, read by
// getdouble and fixed_from_double; ok false where the text does not read back.
struct ReadBack {
    std::string text;
    bool ok = false;
    int fixed = 0;
};
ReadBack ThroughText(int32_t value, int digits) {
    char text[64];
    // Dividing a 32-bit integer by 65536 is exact in a double, so the only rounding here is
    // printf's own.
    std::snprintf(text, sizeof text, "%.*f", digits, value / 65536.0);
    ReadBack out{text};
    const char* cursor = text;
    double read = 0;
    // The whole text must be consumed before it is converted. For example 8192 is 0.125, prints as
    // "0.12" and comes back as 7864, not 8192.
    out.ok = getdouble(&cursor, &read) && *cursor == 0 && fixed_from_double(read, &out.fixed);
    return out;
}

::testing::AssertionResult AsItsText(int32_t value, int digits) {
    const ReadBack text = ThroughText(value, digits);
    int fixed = 12345;
    const bool ok = fixed_as_written(value, digits, &fixed);
    // Both routes must agree on refusing; the values are compared only when both accept, as a
    // refused one means nothing.
    if (ok == text.ok && (!ok || fixed == text.fixed)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " at " << digits << " decimals: the text " << text.text
                                         << (text.ok ? " reads " + std::to_string(text.fixed) : " does not read")
                                         << ", written numerically " << (ok ? std::to_string(fixed) : "refused");
}

// A value written with a number of decimals and read back gives what its text gives: printf
// rounds the exact binary value, a tie to the even digit, and the sign stays on a negative
// value that rounds to zero; a value whose text reads past 32 bits is refused as the text is.
TEST(TextArgs, FixedValuesWrittenReadBackAsTheirText) {
    struct Case {
        int32_t value;
        int digits;
        const char* text; // what printf writes
    };
    // The largest value rounds up to "32768.00", which would need 2147483648 in 16.16, one more
    // than 32 signed bits hold. The smallest reads back because -32768 fits exactly.
    const Case cases[] = {
        {0, 2, "0.00"},
        {1, 2, "0.00"},
        {-1, 2, "-0.00"},
        {327, 2, "0.00"},          // 0.00499
        {328, 2, "0.01"},          // 0.00500
        {-328, 2, "-0.01"},
        {8191, 2, "0.12"},         // just below the tie 0.125
        {8192, 2, "0.12"},         // 0.125: to the even 2
        {8193, 2, "0.13"},
        {24576, 2, "0.38"},        // 0.375: to the even 8
        {40960, 2, "0.62"},        // 0.625
        {57344, 2, "0.88"},        // 0.875
        {-8192, 2, "-0.12"},
        {-24576, 2, "-0.38"},
        {0xFFFF, 2, "1.00"},
        {0x10000, 2, "1.00"},
        {0x10100, 2, "1.00"},      // 1.0039
        {100 * 65536 + 8192, 2, "100.12"},
        {32767 * 65536 + 57344, 2, "32767.88"},
        {std::numeric_limits<int32_t>::max(), 2, "32768.00"}, // past 32 bits when read
        {std::numeric_limits<int32_t>::min(), 2, "-32768.00"},
        {std::numeric_limits<int32_t>::min() + 1, 2, "-32768.00"},
        {32768, 0, "0"},           // 0.5: to the even 0
        {98304, 0, "2"},           // 1.5
        {-32768, 0, "-0"},
        {-98304, 0, "-2"},
        {3277, 1, "0.1"},          // 0.05000305
        {3276, 1, "0.0"},          // 0.04998779
        {2048, 4, "0.0312"},       // 0.03125: to the even 2
        {1, 9, "0.000015259"},
        {-1, 9, "-0.000015259"},
        {std::numeric_limits<int32_t>::max(), 9, "32767.999984741"},
    };
    for (const Case& k : cases) {
        // Checks the expected text against printf first, so a wrong table entry is told apart from
        // a wrong numeric result.
        EXPECT_EQ(ThroughText(k.value, k.digits).text, k.text) << k.value << " at " << k.digits;
        EXPECT_TRUE(AsItsText(k.value, k.digits));
    }
    int fixed = 0;
    // Only 0 to 9 decimals are accepted; these are the first counts outside each end.
    EXPECT_FALSE(fixed_as_written(1, 10, &fixed));
    EXPECT_FALSE(fixed_as_written(1, -1, &fixed));
}

// The same over a sweep: every value near zero and one, each tie of two decimals and its
// neighbours across the whole range, and random values at every number of decimals.
TEST(TextArgs, FixedValuesWrittenReadBackAsTheirTextOverASweep) {
    for (int32_t v = -0x12000; v <= 0x12000; ++v) ASSERT_TRUE(AsItsText(v, 2));
    // Two-decimal ties in 16.16 are the odd multiples of 8192 (one eighth), hence the start at the
    // minimum plus 8192 and the step of 16384. The 64-bit counter can step past the 32-bit maximum
    // without overflowing.
    for (int64_t tie = int64_t(std::numeric_limits<int32_t>::min()) + 8192; tie <= std::numeric_limits<int32_t>::max();
         tie += 16384)
        for (int32_t d = -1; d <= 1; ++d)
            if (tie + d <= std::numeric_limits<int32_t>::max()) ASSERT_TRUE(AsItsText(int32_t(tie + d), 2));
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    uint64_t noise = 0x9E3779B97F4A7C15ull;
    for (int digits = 0; digits <= 9; ++digits)
        for (int i = 0; i < 100000; ++i) {
            noise = noise * 6364136223846793005ull + 1442695040888963407ull;
            // The upper half is used because the low bits of a generator that wraps at a power of
            // two repeat after short periods.
            ASSERT_TRUE(AsItsText(int32_t(uint32_t(noise >> 32)), digits));
        }
}

} // namespace
