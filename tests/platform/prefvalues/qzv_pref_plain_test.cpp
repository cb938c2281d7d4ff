// Tests of the plain preference texts: integers in and out of range and
// malformed, booleans, reals written with "." under any locale and read with
// the accepted characters only, and the string types.
#include "platform/prefvalues/qzv_pref.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using QzvPref::FromString;
using QzvPref::ToString;
using QzvPref::Detail::BadConversion;
using QzvPref::Detail::ConversionPolicy;
using Zantiq::Orvella::DataBinding::WString;

// Turns a refusal into nullopt so that results can be compared in tables. Only BadConversion is
// caught; another exception escapes and fails the test.
template <typename T>
std::optional<T> Read(const std::wstring& text) {
    try {
        return FromString<T>(text);
    } catch (const BadConversion&) {
        return std::nullopt;
    }
}

// One integer text and what each type reads from it (nullopt: refused).
struct IntegerCase {
    const wchar_t* text;
    std::optional<short> asShort;
    std::optional<int> asInt;
    std::optional<unsigned int> asUInt;
    // A minus sign is accepted here and the value wraps modulo 2^64, unlike in asUInt, where "-1"
    // is refused.
    std::optional<unsigned long> asULong;
};

// Wrapped results are given relative to this maximum: "-5" reads as 2^64 - 5, which is kMaxULong -
// 4.
constexpr unsigned long kMaxULong = std::numeric_limits<unsigned long>::max();

// The rows step over the limits of each type: 32767 fits a short and 32768 does not, while -32768
// still does. "-0" is accepted by the unsigned types too. For unsigned long the digits must fit
// before the sign is applied, so "-18446744073709551616" is refused rather than wrapped to 0.
const IntegerCase kIntegerCases[] = {
    {L"0", 0, 0, 0u, 0ul},
    {L"7", 7, 7, 7u, 7ul},
    {L"+7", 7, 7, 7u, 7ul},
    {L"007", 7, 7, 7u, 7ul},
    {L"-0", 0, 0, 0u, 0ul},
    {L"32767", 32767, 32767, 32767u, 32767ul},
    {L"32768", {}, 32768, 32768u, 32768ul},
    {L"-32768", -32768, -32768, {}, kMaxULong - 32767},
    {L"-32769", {}, -32769, {}, kMaxULong - 32768},
    {L"2147483647", {}, 2147483647, 2147483647u, 2147483647ul},
    {L"2147483648", {}, {}, 2147483648u, 2147483648ul},
    {L"-2147483648", {}, -2147483647 - 1, {}, kMaxULong - 2147483647ul},
    {L"4294967295", {}, {}, 4294967295u, 4294967295ul},
    {L"4294967296", {}, {}, {}, 4294967296ul},
    {L"-1", -1, -1, {}, kMaxULong},
    {L"-5", -5, -5, {}, kMaxULong - 4},
    {L"18446744073709551615", {}, {}, {}, kMaxULong},
    {L"18446744073709551616", {}, {}, {}, {}},
    {L"99999999999999999999", {}, {}, {}, {}},
    {L"-9223372036854775808", {}, {}, {}, 9223372036854775808ul},
    {L"-18446744073709551616", {}, {}, {}, {}},
};

TEST(QzvPrefIntegers, ReadWithinEachTypesRange) {
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(Read<short>(c.text), c.asShort) << "short " << c.text;
        EXPECT_EQ(Read<int>(c.text), c.asInt) << "int " << c.text;
        EXPECT_EQ(Read<unsigned int>(c.text), c.asUInt) << "unsigned int " << c.text;
        EXPECT_EQ(Read<unsigned long>(c.text), c.asULong) << "unsigned long " << c.text;
    }
}

TEST(QzvPrefIntegers, MalformedTextIsRefusedByEveryType) {
    const std::wstring huge(100000, L'9');
    // The explicit length 3 keeps the zero character inside the text. Its literal is split because
    // "\02" in one piece would be read as a single octal escape.
    const std::vector<std::wstring> texts = {
        L"",   L"+",   L"-", L"5-",  L"--5",    L"+-5", L"-+5", L" 5", L"5 ", L"1.0", L"0x10",
        L"a",  L"1e3", L"\u0661",   std::wstring(L"1\0" L"2", 3), huge, L"-" + huge};
    // Failures print the size, which keeps the 100000-digit texts out of the log.
    for (const std::wstring& text : texts) {
        EXPECT_FALSE(Read<short>(text)) << text.size();
        EXPECT_FALSE(Read<int>(text)) << text.size();
        EXPECT_FALSE(Read<unsigned int>(text)) << text.size();
        EXPECT_FALSE(Read<unsigned long>(text)) << text.size();
    }
}

TEST(QzvPrefIntegers, WriteDecimalDigits) {
    // The cast picks the short conversion; a plain -1 would test int.
    EXPECT_EQ(ToString(short(-1)), L"-1");
    EXPECT_EQ(ToString(short(-32768)), L"-32768");
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type and pick another conversion.
    EXPECT_EQ(ToString(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(ToString(2147483647), L"2147483647");
    EXPECT_EQ(ToString(0u), L"0");
    EXPECT_EQ(ToString(4294967295u), L"4294967295");
    EXPECT_EQ(ToString(4294967296ul), L"4294967296");
    EXPECT_EQ(ToString(kMaxULong), L"18446744073709551615");
}

TEST(QzvPrefIntegers, WritingIsIndependentOfTheLocale) {
    // The object needs a name: a temporary would put the old locale back before the first check.
    const qzvpref_test::ScopedCommaLocale comma;
    EXPECT_EQ(ToString(1234567), L"1234567");
    EXPECT_EQ(ToString(4000000000u), L"4000000000");
    EXPECT_EQ(FromString<int>(L"1234567"), 1234567);
}

TEST(QzvPrefIntegers, NumericStepConvertsWithoutValidating) {
    using Int = ConversionPolicy<int>;
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_EQ((Int::CFromString<std::wstring, true>::FromString(L"42").Get<int>()), 42);
    // This step skips the leading blank and stops at "x", whereas FromString<int> refuses a text
    // such as " 5" or "5 ". Code that calls the step directly must check the characters itself.
    EXPECT_EQ((Int::CFromString<std::wstring, true>::FromString(L" 42xyz").Get<int>()), 42);
    // The range is still checked here: 3000000000 is above 2147483647.
    EXPECT_THROW((Int::CFromString<std::wstring, true>::FromString(L"3000000000")), BadConversion);
    using ULong = ConversionPolicy<unsigned long>;
    EXPECT_EQ((ULong::CFromString<std::wstring, false>::FromString(L"-1").Get<unsigned long>()), kMaxULong);
    EXPECT_EQ((ConversionPolicy<short>::CFromString<std::string, true>::FromString("-300").Get<short>()), -300);
}

TEST(QzvPrefBooleans, ReadOnlyTheFourTexts) {
    EXPECT_EQ(Read<bool>(L"1"), true);
    EXPECT_EQ(Read<bool>(L"true"), true);
    EXPECT_EQ(Read<bool>(L"0"), false);
    EXPECT_EQ(Read<bool>(L"false"), false);
    // The check asks whether the optional holds a value, not what the value is. A text read as
    // false would still hold one and fail here.
    for (const wchar_t* text : {L"TRUE", L" 1", L"1 ", L"", L"yes", L"2", L"-0", L"truex"})
        EXPECT_FALSE(Read<bool>(text)) << text;
    // Booleans are written as digits; "true" and "false" are accepted only when reading.
    EXPECT_EQ(ToString(true), L"1");
    EXPECT_EQ(ToString(false), L"0");
}

struct RealText {
    double value;
    const wchar_t* text;
};

// Six significant digits, with an exponent once it is below -4 or reaches 6: 123456 stays plain,
// 1234567 becomes 1.23457e+06 and 0.00001 becomes 1e-05. The exponent is taken after rounding, so
// 999999.5 becomes 1e+06. Negative zero keeps its sign.
const RealText kRealTexts[] = {
    {0.5, L"0.5"},           {100, L"100"},         {1000000, L"1e+06"},       {1234567, L"1.23457e+06"},
    {0.0001, L"0.0001"},     {0.00001, L"1e-05"},   {1.0 / 3, L"0.333333"},    {M_PI, L"3.14159"},
    {-0.0, L"-0"},           {0.1, L"0.1"},         {-2.5, L"-2.5"},           {123456, L"123456"},
    {999999.5, L"1e+06"},    {1e-300, L"1e-300"},   {1e300, L"1e+300"},
};

TEST(QzvPrefReals, WriteSixSignificantDigitsWithAFullStop) {
    const qzvpref_test::ScopedCommaLocale comma;
    for (const RealText& r : kRealTexts) {
        EXPECT_EQ(ToString(r.value), r.text) << r.text;
        // The float check skips values a float cannot hold: 1e300 is too large and 1e-300 would
        // become 0. Zero itself is let through by the separate test.
        if (std::fabs(r.value) < 1e38 && (r.value == 0 || std::fabs(r.value) > 1e-38)) {
            EXPECT_EQ(ToString(static_cast<float>(r.value)), r.text) << r.text;
        }
    }
}

TEST(QzvPrefReals, NonFiniteValuesWriteAsTheStreamSpellsThem) {
    EXPECT_EQ(ToString(std::numeric_limits<float>::infinity()), L"inf");
    EXPECT_EQ(ToString(-std::numeric_limits<double>::infinity()), L"-inf");
    // Only part of the text is compared, since a NaN may be written with a sign.
    EXPECT_NE(ToString(std::numeric_limits<double>::quiet_NaN()).find(L"nan"), std::wstring::npos);
    // Writing and reading are not symmetric here: "inf" can be written but is refused when read.
    EXPECT_FALSE(Read<float>(L"inf"));
    EXPECT_FALSE(Read<double>(L"nan"));
}

TEST(QzvPrefReals, ReadWithAFullStopInEveryLocale) {
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<qzvpref_test::ScopedCommaLocale> comma;
        // The second pass runs under the comma locale; the optional restores the old one at the
        // end of the pass.
        if (pass == 1) comma.emplace();
        EXPECT_EQ(Read<float>(L"1.5"), 1.5f);
        EXPECT_EQ(Read<double>(L"1.5"), 1.5);
        EXPECT_EQ(Read<double>(L"-2.5e-3"), -2.5e-3);
        EXPECT_EQ(Read<double>(L"1E2"), 100.0);
        EXPECT_EQ(Read<double>(L"+7"), 7.0);
        EXPECT_EQ(Read<double>(L"1234.5"), 1234.5); // no grouping
        EXPECT_EQ(Read<float>(L"1.23457e+06"), 1.23457e6f);
        // "1,5" is refused in both passes, so the comma never becomes a decimal mark.
        for (const wchar_t* text : {L"", L"1,5", L"inf", L" 1", L"1 ", L"0x10", L"abc", L"1.5f"}) {
            EXPECT_FALSE(Read<float>(text)) << text;
            EXPECT_FALSE(Read<double>(text)) << text;
        }
    }
}

TEST(QzvPrefReals, AcceptedButMalformedTextsDoNotThrow) {
    const std::wstring longDigits(200000, L'1');
    const std::vector<std::wstring> texts = {L".",  L"+-1",   L"1.0d0",   L"1e5e5", L"e",
                                             L"--", L"1e39",  L"1e-999",  L"1e99999999999999999999",
                                             longDigits,       L"0." + longDigits};
    for (const std::wstring& text : texts) {
        // Calls FromString directly, because Read would turn a BadConversion into nullopt and hide
        // it. The values are left open, except for "." below.
        EXPECT_NO_THROW(FromString<float>(text)) << text.size();
        EXPECT_NO_THROW(FromString<double>(text)) << text.size();
    }
    EXPECT_EQ(FromString<double>(L"."), 0.0);
}

TEST(QzvPrefReals, WrittenTextsReadBackAsTheNearestValue) {
    for (const RealText& r : kRealTexts) {
        // The expected value comes from the rounded text, not from r.value: 1.0 / 3 is written as
        // 0.333333 and must read back as exactly that.
        const double expected = std::wcstod(r.text, nullptr);
        EXPECT_EQ(FromString<double>(ToString(r.value)), expected) << r.text;
    }
    EXPECT_EQ(FromString<float>(ToString(0.1f)), 0.1f);
    // Six digits lose the last one: 1234567 is written as 1.23457e+06 and returns as 1234570.
    EXPECT_EQ(FromString<float>(ToString(1234567.0f)), 1234570.0f);
}

TEST(QzvPrefStrings, WideStringsAreTheTextItself) {
    // The count 10 covers three letters, the zero character and six letters, so the zero is part
    // of the text and must survive both ways.
    for (const std::wstring& text : {std::wstring(L" a "), std::wstring(), std::wstring(L"<x>&\"\u00e9\U0001F600"),
                                    std::wstring(L"nul\0inside", 10), std::wstring(100000, L'z')}) {
        EXPECT_EQ(ToString(text), text);
        EXPECT_EQ(FromString<std::wstring>(text), text);
        EXPECT_EQ(ToString(WString(text)), text);
        EXPECT_EQ(static_cast<const std::wstring&>(FromString<WString>(text)), text);
    }
}

TEST(QzvPrefStrings, ByteStringsAreUTF8) {
    EXPECT_EQ(ToString(std::string("caf\xC3\xA9")), L"caf\u00e9");
    EXPECT_EQ(FromString<std::string>(L"caf\u00e9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(FromString<std::string>(L""), "");
    // The byte C3 needs a continuation byte and "(" is none. The whole text is dropped, including
    // the valid part before it.
    EXPECT_EQ(ToString(std::string("bad \xC3(")), L"");            // not UTF-8
    // Unlike a wide string, a byte string of five bytes is cut at its zero, and "cd" is lost.
    EXPECT_EQ(ToString(std::string("ab\0cd", 5)), L"ab");          // a zero byte ends it
}

TEST(QzvPrefStrings, StringClassConvertsThroughWideText) {
    for (const std::wstring& text : {std::wstring(L"plain"), std::wstring(), std::wstring(L"\u00e9t\u00e9 \U0001F600")}) {
        const TKvoStringUTF8 value = FromString<TKvoStringUTF8>(text);
        EXPECT_EQ(static_cast<std::wstring>(value), text);
        EXPECT_EQ(ToString(value), text);
    }
}

} // namespace
