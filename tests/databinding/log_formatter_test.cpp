// Tests of the logarithmic-scale formatters: the mappings, the texts shown in
// the user's number format, and parsing with either decimal convention.
#include "databinding/log_formatter.h"

#include "databinding/typed_data_source.h"
#include "formatter_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Zantiq::Orvella::DataBinding::LogDataFormatter;
using Zantiq::Orvella::DataBinding::MaskedEditDataFormatter;
using Zantiq::Orvella::DataBinding::MonotonicDataFormatter;
using Zantiq::Orvella::DataBinding::PercentScaleDataFormatter;
using Zantiq::Orvella::DataBinding::ZeroLogDataFormatter;
using Zantiq::Orvella::DataBinding::TypedDataSource;
using Zantiq::Orvella::DataBinding::Testing::FormatterTest;

namespace {

// The identity scale, so that the text reading shows through unchanged.
class IdentityFormatter : public MonotonicDataFormatter {
public:
    float mapping(float x) const override { return x; }
    float inverse_mapping(float y) const override { return y; }
};

float LnF(double x) {
    return static_cast<float>(std::log(x));
}

void Range(MaskedEditDataFormatter& f, double min, double max, short precision) {
    f.setMin(min);
    f.setMax(max);
    f.setPrecision(precision);
}

} // namespace

TEST(LogDataFormatterMapping, LogarithmWithZeroForNonPositive) {
    const LogDataFormatter f;
    EXPECT_EQ(f.mapping(100.0f), 4.605170249938965f);
    EXPECT_EQ(double(f.mapping(100.0f)), 4.605170249938965);
    EXPECT_EQ(f.mapping(1.0f), 0.0f);
    EXPECT_EQ(f.mapping(0.0f), 0.0f);
    EXPECT_EQ(f.mapping(-3.0f), 0.0f);
    EXPECT_EQ(f.mapping(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(f.inverse_mapping(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(f.inverse_mapping(4.605170249938965f), 100.0f);
}

TEST(ZeroLogDataFormatterMapping, LinearBelowTheKneeLogarithmicAbove) {
    const ZeroLogDataFormatter f(2.0f);
    EXPECT_EQ(double(f.mapping(1.0f)), 0.3465735912322998);
    EXPECT_EQ(f.mapping(0.0f), 0.0f);
    EXPECT_EQ(double(f.mapping(2.0f)), 0.6931471824645996);
    EXPECT_EQ(f.mapping(4.0f), LnF(4.0));
    EXPECT_EQ(f.inverse_mapping(0.3465735912322998f), 1.0f);
    EXPECT_EQ(f.inverse_mapping(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(f.inverse_mapping(LnF(4.0)), 4.0f);
    EXPECT_EQ(double(f.ky()), 0.6931471824645996);
}

TEST(ZeroLogDataFormatterMapping, KneeAtOneFlattensEverythingBelow) {
    const ZeroLogDataFormatter f(1.0f);
    for (float x : {0.0f, 0.25f, 0.999f})
        EXPECT_EQ(f.mapping(x), 0.0f) << x;
    EXPECT_EQ(f.ky(), 0.0f);
}

TEST(MonotonicDataFormatterFilter, MasksPerClass) {
    IdentityFormatter monotonic;
    LogDataFormatter log;
    ZeroLogDataFormatter zero(2.0f);
    EXPECT_EQ(monotonic.getMask(), L"-1234567890.,");
    EXPECT_EQ(log.getMask(), L"1234567890.,");
    EXPECT_EQ(zero.getMask(), L"1234567890.,");
    EXPECT_TRUE(monotonic.inputFilter(L'-'));
    EXPECT_FALSE(log.inputFilter(L'-'));
    EXPECT_FALSE(zero.inputFilter(L'-'));
    for (wchar_t c : std::wstring(L"0123456789.,")) {
        EXPECT_TRUE(log.inputFilter(c));
        EXPECT_TRUE(zero.inputFilter(c));
    }
    for (wchar_t c : std::wstring(L"%e+ a\t")) {
        EXPECT_FALSE(monotonic.inputFilter(c));
        EXPECT_FALSE(log.inputFilter(c));
    }
}

TEST_F(FormatterTest, LogTextsShowTheInverseMapping) {
    struct Case {
        short precision;
        double stored;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 0.0, L"1"},
        {2, 4.605170249938965, L"100.00"},
        {1, std::log(2.5), L"2.5"},
        {3, -std::log(8.0), L"0.125"},
    };
    LogDataFormatter f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.setPrecision(c.precision);
        TypedDataSource<double> source(c.stored);
        EXPECT_EQ(f.represent(&source, nullptr), c.text);
    }
    f.setPrecision(0);
    EXPECT_EQ(f.represent(nullptr, nullptr), L"1"); // the fallback narrows to 0
    ZeroLogDataFormatter zero(2.0f);
    zero.setPrecision(1);
    EXPECT_EQ(zero.represent(nullptr, nullptr), L"0.0");
}

TEST_F(FormatterTest, MonotonicParseReadsEitherDecimalConvention) {
    struct Case {
        const wchar_t* text;
        float read;
    };
    const Case cases[] = {
        {L"1,5", 1.5f},         {L"1.5", 1.5f},     {L"1,234.5", 1234.5f},
        {L"1.234,5", 1234.5f},  {L"12", 12.0f},     {L"", 0.0f},
        {L"abc", 0.0f},         {L"-2,25", -2.25f}, {L"  3.75x", 3.75f},
        {L"1,234,567", 1.234f}, // "," read as the decimal point: no "." to drop it
        {L"0.5,", 5.0f},        // the "," reading drops the "." and reads 05: larger
    };
    IdentityFormatter f;
    Range(f, -1e7, 1e7, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypedDataSource<double> source(-1.0);
        f.parse(c.text, &source);
        EXPECT_EQ(source.getValue(), double(c.read));
    }
}

TEST_F(FormatterTest, LogParseStoresTheClampedMapping) {
    struct Case {
        const wchar_t* text;
        double min;
        double max;
        double stored;
    };
    const Case cases[] = {
        {L"100", 0, 10, 4.605170249938965},
        {L"100", 0, 1, 1.0}, // clamped on the mapped scale
        {L"1,5", -10, 10, LnF(1.5)},
        {L"1.5", -10, 10, LnF(1.5)},
        {L"1,234.5", -10, 10, LnF(1234.5)},
        {L"1.234,5", -10, 10, LnF(1234.5)},
        {L"2", -10, 10, LnF(2.0)},
        {L"", -10, 10, 0.0},
        {L"letters", -10, 10, 0.0},
        {L"0", -10, 10, 0.0},
        {L"-5", -10, 10, 0.0},     // no logarithm of a negative number
        {L"", 0.5, 10, 0.5},       // mapping(0) clamped up to min
        {L"0.5", 0, 10, 0.0},      // ln 0.5 below min
        {L"1e300", -10, 10, 10.0}, // beyond float: the infinite logarithm clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogDataFormatter f;
        Range(f, c.min, c.max, 2);
        TypedDataSource<double> source(-99.0);
        f.parse(c.text, &source);
        EXPECT_EQ(source.getValue(), c.stored);
    }
}

TEST_F(FormatterTest, LogStepsOnTheMappedScale) {
    LogDataFormatter f;
    Range(f, 0, 5, 0);
    f.setStep(0.5);
    TypedDataSource<double> source(4.75);
    f.increment(&source);
    EXPECT_EQ(source.getValue(), 5.0);
    f.decrement(&source);
    EXPECT_EQ(source.getValue(), 4.5);
}

TEST_F(FormatterTest, ZeroLogParseAndTextRoundTripBelowTheKnee) {
    ZeroLogDataFormatter f(2.0f);
    Range(f, 0, 10, 1);
    TypedDataSource<float> source;
    f.parse(L"1", &source);
    EXPECT_EQ(double(source.getValue()), 0.3465735912322998);
    EXPECT_EQ(f.represent(&source, nullptr), L"1.0");
    f.parse(L"0", &source);
    EXPECT_EQ(source.getValue(), 0.0f);
}

TEST_F(FormatterTest, PercentScaleAppendsItsUnit) {
    PercentScaleDataFormatter f(L"Percent");
    Range(f, 0, 10, 0);
    TypedDataSource<double> source(4.605170249938965);
    EXPECT_EQ(f.represent(&source, nullptr), L"100%");
    EXPECT_EQ(f.getMask(), L"1234567890.,%");
    EXPECT_TRUE(f.inputFilter(L'%'));
    EXPECT_FALSE(f.inputFilter(L'-'));
    f.parse(L"100%", &source);
    EXPECT_EQ(source.getValue(), 4.605170249938965);
}

TEST_F(FormatterTest, LogTextsFollowTheUserSeparator) {
    numberFormat.separator = L",";
    LogDataFormatter f;
    Range(f, 0, 10, 2);
    TypedDataSource<double> source(4.605170249938965);
    const std::wstring shown = f.represent(&source, nullptr);
    EXPECT_EQ(shown, L"100,00");
    f.parse(shown, &source);
    EXPECT_EQ(source.getValue(), 4.605170249938965);
    source = std::log(2.5);
    f.setPrecision(1);
    EXPECT_EQ(f.represent(&source, nullptr), L"2,5");
    f.parse(L"2,5", &source);
    EXPECT_EQ(source.getValue(), double(LnF(2.5)));
}
