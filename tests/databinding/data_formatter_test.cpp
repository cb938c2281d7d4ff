// Tests of the numeric edit-field formatters: typed access to the four
// numeric source types, the texts shown, parsing with clamping, stepping,
// input filters and the locales that fix the decimal point.
#include "databinding/data_formatter.h"

#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "formatter_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>
#include "support/test_support.h"

using Zantiq::Orvella::DataBinding::DegreeDataFormatter;
using Zantiq::Orvella::DataBinding::DoubleDataFormatter;
using Zantiq::Orvella::DataBinding::FloatDataFormatter;
using Zantiq::Orvella::DataBinding::IDataFormatter;
using Zantiq::Orvella::DataBinding::IMaskedEditDataFilter;
using Zantiq::Orvella::DataBinding::INumericalMaskDataFormatter;
using Zantiq::Orvella::DataBinding::PercentDataFormatter;
using Zantiq::Orvella::DataBinding::PercentLogDataFormatter;
using Zantiq::Orvella::DataBinding::UnitCharInterface;
using Zantiq::Orvella::DataBinding::UnsignedIntegerDataFormatter;
using Zantiq::Orvella::DataBinding::UserNumberFormat;
using Zantiq::Orvella::DataBinding::UserNumberFormatSlot;
namespace Testing = Zantiq::Orvella::DataBinding::Testing;
using Zantiq::Orvella::DataBinding::IDataListener;
using Zantiq::Orvella::DataBinding::IDataSource;
using Zantiq::Orvella::DataBinding::TypedDataSource;
using Zantiq::Orvella::DataBinding::Testing::FormatterTest;

namespace {

// The smallest positive normal double, which getDataSourceValue returns for a null source or a
// value type it does not read. It is so close to zero that a text with one decimal shows it as
// 0.0.
constexpr double kNoValue = 2.2250738585072014e-308;

// Counts notifications of one source.
class CountingListener : public IDataListener {
public:
    // Counts calls, whichever source they come from, so a test can tell a write that changed the
    // value from one that did not.
    void onSourceChanged(const IDataSource*) override { ++calls; }
    int calls = 0;
};

// Sets a formatter's range and step in one call.
void Configure(INumericalMaskDataFormatter& f, double min, double max, double step,
               short precision) {
    // The range and step are in the formatter's own units: the shown number for the float and
    // double formatters, before the data scale factor is applied, a stored fraction or factor for
    // the percent ones, and radians for degrees.
    f.setMin(min);
    f.setMax(max);
    f.setStep(step);
    f.setPrecision(precision);
}

// Every character of the text passes the filter.
bool AcceptsAll(const IMaskedEditDataFilter& f, const std::wstring& chars) {
    // The filter sees one character at a time, so this says nothing about their order or number: a
    // text with two points would pass as well. An empty text passes too.
    for (wchar_t c : chars)
        if (!f.inputFilter(c)) return false;
    return true;
}

} // namespace

// ---- typed access ----

TEST(MaskedEditDataFormatterAccess, ReadsEachNumericTypeAndFallsBackForOthers) {
    const FloatDataFormatter f;
    TypedDataSource<double> d(0.1);
    TypedDataSource<float> fl(0.1f);
    TypedDataSource<int> fixed(98304);
    TypedDataSource<unsigned int> u(7u);
    TypedDataSource<short> other(5);
    // An int source holds 16.16 fixed point, so 98304 / 65536 reads as 1.5, while an unsigned int
    // is a plain whole number. The float is widened as it stands, which is why double(0.1f) is
    // expected and not 0.1. A short is not among the types read and gives kNoValue.
    EXPECT_EQ(f.getDataSourceValue(&d), 0.1);
    EXPECT_EQ(f.getDataSourceValue(&fl), double(0.1f));
    EXPECT_EQ(f.getDataSourceValue(&fixed), 1.5);
    EXPECT_EQ(f.getDataSourceValue(&u), 7.0);
    EXPECT_EQ(f.getDataSourceValue(&other), kNoValue);
    EXPECT_EQ(f.getDataSourceValue(nullptr), kNoValue);
    EXPECT_EQ(kNoValue, std::numeric_limits<double>::min());
}

TEST(MaskedEditDataFormatterAccess, WritesDoublesToEachNumericType) {
    const FloatDataFormatter f;
    struct Case {
        double written;
        int fixed;
        unsigned int whole;
    };
    // The fixed-point value is rounded to the nearest step: 2.9996 * 65536 is 196581.79 and
    // becomes 196582. The unsigned case drops the sign, so -3.0 gives 3, and goes up just for
    // values very close to the next whole number: 2.9996 gives 3, but 2.9994 gives 2 and 1.5 gives
    // 1.
    const Case cases[] = {
        {1.5, 98304, 1},     {-1.5, -98304, 1},  {2.9996, 196582, 3},
        {2.9994, 196569, 2}, {-3.0, -196608, 3}, {0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TypedDataSource<double> d;
        TypedDataSource<float> fl;
        TypedDataSource<int> fixed;
        TypedDataSource<unsigned int> u;
        f.setDataSourceValue(&d, c.written);
        f.setDataSourceValue(&fl, c.written);
        f.setDataSourceValue(&fixed, c.written);
        f.setDataSourceValue(&u, c.written);
        EXPECT_EQ(d.getValue(), c.written);
        EXPECT_EQ(fl.getValue(), float(c.written));
        EXPECT_EQ(fixed.getValue(), c.fixed);
        EXPECT_EQ(u.getValue(), c.whole);
    }
}

TEST(MaskedEditDataFormatterAccess, WritesFixedPointWithoutAnUnsignedCase) {
    const FloatDataFormatter f;
    TypedDataSource<int> fixed;
    TypedDataSource<float> fl;
    TypedDataSource<double> d;
    TypedDataSource<unsigned int> u(9u);
    // The int argument selects the overload that takes 16.16 fixed point. An int source receives
    // the number unchanged, and float and double sources receive 98304 / 65536 = 1.5. An unsigned
    // source is not written by this overload and keeps its 9; writing 98304.0 would select the
    // double overload instead.
    f.setDataSourceValue(&fixed, 98304);
    f.setDataSourceValue(&fl, 98304);
    f.setDataSourceValue(&d, 98304);
    f.setDataSourceValue(&u, 98304);
    EXPECT_EQ(fixed.getValue(), 98304);
    EXPECT_EQ(fl.getValue(), 1.5f);
    EXPECT_EQ(d.getValue(), 1.5);
    EXPECT_EQ(u.getValue(), 9u);
}

TEST(MaskedEditDataFormatterAccess, NullAndForeignSourcesAreLeftAlone) {
    const DoubleDataFormatter f;
    // Both overloads are tried, the double one with 1.0 and the fixed-point one with 65536, which
    // is also 1.0. A null source must be tolerated by each, and the short keeps its 5.
    f.setDataSourceValue(nullptr, 1.0);
    f.setDataSourceValue(nullptr, 65536);
    TypedDataSource<short> other(5);
    f.setDataSourceValue(&other, 1.0);
    f.setDataSourceValue(&other, 65536);
    EXPECT_EQ(other.getValue(), 5);
}

TEST(MaskedEditDataFormatterAccess, HugeValuesToWholeNumbersStayDefined) {
    const FloatDataFormatter f;
    TypedDataSource<int> fixed(1);
    TypedDataSource<unsigned int> u(1u);
    // In C++ the conversion of a double that does not fit the integer type is undefined, so the
    // results are pinned here: the lowest int for a fixed-point source and 0 for an unsigned one.
    // Both sources start at 1, so a skipped write would show.
    f.setDataSourceValue(&fixed, 1e300);
    f.setDataSourceValue(&u, 1e300);
    f.setDataSourceValue(&u, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(fixed.getValue(), std::numeric_limits<int>::min());
    EXPECT_EQ(u.getValue(), 0u);
}

// ---- float and double formatters ----

TEST(FloatDataFormatterText, ShowsFixedDecimalsWithoutGrouping) {
    struct Case {
        short precision;
        float scale;
        double stored;
        const wchar_t* text;
    };
    // The stored value is divided by the scale and then rounded to the precision: 25 / 10 shows as
    // 2.5, and 5 / 2 is also 2.5 but shows as 2 without decimals. The value 1234567 needs fewer
    // than the 24 significant bits of a float, so it comes through unchanged.
    const Case cases[] = {
        {1, 1, 2.5, L"2.5"},
        {0, 1, 2.4, L"2"},
        {2, 1, 0.5, L"0.50"},
        {1, 10, 25, L"2.5"},
        {1, 1, -1.5, L"-1.5"},
        {1, 1, 1234567, L"1234567.0"},
        {1, 1, 0.25, L"0.2"},   // a tie goes to the even neighbour
        {2, 1, 2.675, L"2.67"}, // 2.675 as a float lies below the tie
        {0, 2, 5, L"2"},        // 2.5 shown without decimals
        {3, 1, 1.0 / 3.0, L"0.333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FloatDataFormatter f;
        f.setPrecision(c.precision);
        f.setDataScaleFactor(c.scale);
        TypedDataSource<double> source(c.stored);
        EXPECT_EQ(f.represent(&source, nullptr), c.text);
    }
}

TEST(FloatDataFormatterText, NullOrForeignSourceShowsTheFallbackNumber) {
    FloatDataFormatter f;
    DoubleDataFormatter d;
    TypedDataSource<short> other(5);
    // getDataSourceValue answers kNoValue here, about 2.2e-308, which rounds to 0.0. No precision
    // has been set, so the expected texts also fix the default of one decimal.
    EXPECT_EQ(f.represent(nullptr, nullptr), L"0.0");
    EXPECT_EQ(f.represent(&other, nullptr), L"0.0");
    EXPECT_EQ(d.represent(nullptr, nullptr), L"0.0");
}

TEST(DoubleDataFormatterText, KeepsTheShownNumberInDouble) {
    DoubleDataFormatter f;
    f.setPrecision(2);
    TypedDataSource<double> exact(2.675);    // just below the tie as a double too
    TypedDataSource<double> tie(0.125);      // an exact tie goes to even
    TypedDataSource<double> big(16777217.0); // not representable as a float
    EXPECT_EQ(f.represent(&exact, nullptr), L"2.67");
    EXPECT_EQ(f.represent(&tie, nullptr), L"0.12");
    EXPECT_EQ(f.represent(&big, nullptr), L"16777217.00");
    // The same source shown by the two formatters tells them apart. A float has 24 significant
    // bits, so 16777217, which is 2^24 + 1, becomes 16777216 when the float formatter narrows it.
    FloatDataFormatter narrow;
    narrow.setPrecision(2);
    EXPECT_EQ(narrow.represent(&big, nullptr), L"16777216.00");
}

TEST(FloatDataFormatterParse, ClampsAndScalesTheNumberRead) {
    struct Case {
        const wchar_t* text;
        float scale;
        double min;
        double max;
        double written;
    };
    // The longest leading number is read, 0 if there is none, then limited to the range and
    // multiplied by the scale: 500 is cut to 100 and stored as 1000 at scale 10. When min lies
    // above max, min wins: with 10 and 5, the text 100 is cut to 5 and then raised to 10. A comma
    // ends the number, so "1,5" reads as 1.
    const Case cases[] = {
        {L"3", 10, 0, 100, 30},       {L"500", 10, 0, 100, 1000},
        {L"150", 1, 0, 100, 100},     {L"abc", 1, 0, 100, 0},
        {L"", 1, 0, 100, 0},          {L"-5", 1, 0, 100, 0},
        {L"12abc", 1, 0, 100, 12},    {L"1,5", 1, 0, 100, 1},
        {L"  7.25", 1, 0, 100, 7.25}, {L"1e1", 1, 0, 100, 10},
        {L"2.5.5", 1, 0, 100, 2.5},   {L"-5", 1, -10, 10, -5},
        {L"3", 1, 10, 5, 10},         {L"7", 1, 10, 5, 10},
        {L"100", 1, 10, 5, 10},       {L"", 1, 10, 5, 10},
        {L"1e999", 1, 0, 100, 100},   {L"-1e999", 1, 0, 100, 0}, // out of range: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " scale " << c.scale);
        FloatDataFormatter f;
        DoubleDataFormatter d;
        f.setDataScaleFactor(c.scale);
        d.setDataScaleFactor(c.scale);
        Configure(f, c.min, c.max, 1, 1);
        Configure(d, c.min, c.max, 1, 1);
        // The starting value -999 is none of the expected results, so a parse that wrote nothing
        // would fail its case.
        TypedDataSource<double> fs(-999), ds(-999);
        f.parse(c.text, &fs);
        d.parse(c.text, &ds);
        EXPECT_EQ(fs.getValue(), c.written);
        EXPECT_EQ(ds.getValue(), c.written);
    }
}

TEST(FloatDataFormatterParse, DefaultRangeMakesEveryValueZero) {
    // Without setMin and setMax both limits act as 0, so 42 is cut to 0. A formatter therefore
    // needs its range before parse can store anything else.
    FloatDataFormatter f;
    TypedDataSource<float> source(3.0f);
    f.parse(L"42", &source);
    EXPECT_EQ(source.getValue(), 0.0f);
}

TEST(FloatDataFormatterParse, WritesThroughAssignmentSoListenersHearOnce) {
    FloatDataFormatter f;
    Configure(f, 0, 100, 1, 1);
    TypedDataSource<float> source(1.0f);
    CountingListener listener;
    source.registerForChangeNotifications(&listener, false);
    f.parse(L"5", &source);
    f.parse(L"5", &source); // the same value: nobody is told
    EXPECT_EQ(source.getValue(), 5.0f);
    // One call for two parses: the change from 1 to 5 is reported, the repeated 5 is not. The
    // count also shows that registering with false made no call of its own.
    EXPECT_EQ(listener.calls, 1);
    // The listener is declared after the source and is destroyed first, so it is taken off the
    // source while both are still alive.
    source.unregisterForChangeNotifications(&listener);
}

TEST(FloatDataFormatterParse, NullSourceIsIgnored) {
    FloatDataFormatter f;
    Configure(f, 0, 100, 1, 1);
    // There is nothing to compare afterwards: the test holds if parse and both steps return
    // without touching the null source.
    f.parse(L"5", nullptr);
    f.increment(nullptr);
    f.decrement(nullptr);
}

TEST(DataFormatterStepping, StepsInShownUnitsAndLimitsOneSideOnly) {
    struct Case {
        double stored;
        float scale;
        double min;
        double max;
        double step;
        bool up;
        double written;
    };
    // A step divides the stored value by the scale, adds or subtracts the step, applies max on the
    // way up or min on the way down, and multiplies back. So 995 at scale 10 is 99.5, then 100.5,
    // cut to 100 and stored as 1000. A value outside the opposite limit moves by one step and is
    // not pulled into the range.
    const Case cases[] = {
        {25, 10, 0, 100, 1, true, 35}, // 2.5 + 1 shown, stored times 10
        {25, 10, 0, 100, 1, false, 15},
        {995, 10, 0, 100, 1, true, 1000}, // limited to max (shown 100)
        {150, 1, 0, 100, 1, true, 100},   // above max: max
        {-10, 1, 0, 100, 1, true, -9},    // far below min: stays below
        {-10, 1, 0, 100, 1, false, 0},    // below min: min
        {200, 1, 0, 100, 5, false, 195},  // above max: not limited going down
        {0.5, 1, 0, 1, 0.25, true, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.up ? " up" : " down"));
        FloatDataFormatter f;
        DoubleDataFormatter d;
        f.setDataScaleFactor(c.scale);
        d.setDataScaleFactor(c.scale);
        Configure(f, c.min, c.max, c.step, 1);
        Configure(d, c.min, c.max, c.step, 1);
        TypedDataSource<double> fs(c.stored), ds(c.stored);
        c.up ? f.increment(&fs) : f.decrement(&fs);
        c.up ? d.increment(&ds) : d.decrement(&ds);
        // Dividing by the scale and multiplying again can change the last bits, so the comparison
        // allows a few units in the last place.
        EXPECT_DOUBLE_EQ(fs.getValue(), c.written);
        EXPECT_DOUBLE_EQ(ds.getValue(), c.written);
    }
}

TEST(DataFormatterStepping, BaseStepsInStoredUnits) {
    // The percent formatter steps as the base does: no scale, the step is a
    // fraction.
    PercentDataFormatter p(L"Percent");
    // A step of 0.1 means ten percentage points. From 0.95 up gives 1.05, cut to the maximum 1.0,
    // and down again 0.9. From -1.0 up gives -0.9, which is left below the minimum, and the next
    // step down gives -1.0, which is raised to 0.
    Configure(p, 0, 1, 0.1, 0);
    TypedDataSource<double> source(0.95);
    p.increment(&source);
    EXPECT_EQ(source.getValue(), 1.0);
    p.decrement(&source);
    EXPECT_DOUBLE_EQ(source.getValue(), 0.9);
    TypedDataSource<double> low(-1.0);
    p.increment(&low);
    EXPECT_DOUBLE_EQ(low.getValue(), -0.9);
    p.decrement(&low);
    EXPECT_EQ(low.getValue(), 0.0);
}

TEST(DataFormatterStepping, FixedPointSourcesStepInRealUnits) {
    FloatDataFormatter f;
    Configure(f, 0, 10, 0.5, 1);
    TypedDataSource<int> fixed(98304); // 1.5
    // The int source is read as 98304 / 65536 = 1.5, stepped to 2.0 and written back as 2.0 *
    // 65536 = 131072. Adding the step to the raw int would hardly move the value.
    f.increment(&fixed);
    EXPECT_EQ(fixed.getValue(), 131072); // 2.0
    EXPECT_EQ(f.represent(&fixed, nullptr), L"2.0");
}

// ---- input filters ----

TEST(DataFormatterFilters, PlainNumberSets) {
    FloatDataFormatter f;
    DoubleDataFormatter d;
    UnsignedIntegerDataFormatter u;
    EXPECT_TRUE(AcceptsAll(f, L"-1234567890.,"));
    EXPECT_TRUE(AcceptsAll(d, L"-1234567890.,"));
    EXPECT_TRUE(AcceptsAll(u, L"1234567890"));
    // The unsigned filter refuses all of these, even the sign and the separators. The other two
    // refuse the letter e as well, although parse accepts an exponent and reads "1e1" as 10.
    for (wchar_t c : std::wstring(L"-.,e+ a%\b\t\n\x7f")) {
        SCOPED_TRACE(int(c));
        EXPECT_FALSE(u.inputFilter(c));
        if (c != L'-' && c != L'.' && c != L',') {
            EXPECT_FALSE(f.inputFilter(c));
            EXPECT_FALSE(d.inputFilter(c));
        }
    }
    // The 0 character gets its own check because a wcschr search in a set of allowed characters
    // would match the terminating zero and let it through.
    EXPECT_FALSE(f.inputFilter(L'\0'));
}

TEST_F(FormatterTest, PercentAndDegreeFiltersFollowPrecisionAndUnit) {
    PercentDataFormatter percent(L"Percent");
    PercentLogDataFormatter log(L"Percent");
    DegreeDataFormatter degree(L"Degree Word"); // unit " deg"
    // The same formatters are used for both precisions, so the filter must follow the current
    // precision and not the one at construction. The point is allowed from one decimal up, except
    // in the log formatter, whose texts are whole percentages. The degree filter adds the
    // characters of its unit text, here a space and the letters d, e and g.
    for (short precision : {short(0), short(2)}) {
        SCOPED_TRACE(precision);
        percent.setPrecision(precision);
        log.setPrecision(precision);
        degree.setPrecision(precision);
        const bool point = precision > 0;
        EXPECT_TRUE(AcceptsAll(percent, L"-1234567890%"));
        EXPECT_EQ(percent.inputFilter(L'.'), point);
        EXPECT_FALSE(percent.inputFilter(L','));
        EXPECT_TRUE(AcceptsAll(log, L"-1234567890%"));
        EXPECT_FALSE(log.inputFilter(L'.'));
        EXPECT_TRUE(AcceptsAll(degree, L"-1234567890 deg"));
        EXPECT_EQ(degree.inputFilter(L'.'), point);
        EXPECT_FALSE(degree.inputFilter(L'%'));
        EXPECT_FALSE(degree.inputFilter(L'D')); // no case folding
    }
}

// ---- unit texts ----

TEST_F(FormatterTest, UnitTextComesFromTheGeneralSection) {
    EXPECT_EQ(UnitCharInterface(L"Pixels").getUnitChars(), L"pixels");
    // A name without a text comes back between question marks, so a missing entry can be seen on
    // screen and does not end up as an empty unit.
    EXPECT_EQ(UnitCharInterface(L"No Such Unit").getUnitChars(), L"?No Such Unit?");
}

// ---- percent and angle formatters ----

TEST_F(FormatterTest, PercentTexts) {
    struct Case {
        short precision;
        double stored;
        const wchar_t* text;
    };
    // The stored fraction is multiplied by 100 and the unit follows the number without a space.
    // 123.45 shows as 12345%: represent neither limits the value nor groups its digits.
    const Case cases[] = {
        {0, 0.25, L"25%"},     {1, 0.123, L"12.3%"},   {0, 1.0, L"100%"},
        {2, -0.5, L"-50.00%"}, {0, 123.45, L"12345%"},
    };
    PercentDataFormatter f(L"Percent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.setPrecision(c.precision);
        TypedDataSource<double> source(c.stored);
        EXPECT_EQ(f.represent(&source, nullptr), c.text);
    }
}

TEST_F(FormatterTest, PercentParseAddsTheSinglePrecisionHalfStep) {
    PercentDataFormatter f(L"Percent");
    Configure(f, 0, 1, 0.01, 0);
    TypedDataSource<double> source;
    f.parse(L"50%", &source);
    // The number added is 0.005 in single precision. It is added to the number read before the
    // division by 100, so 50 gives about 0.50005, and text without a number still gives about
    // 0.00005. The limit comes after the division: 150 becomes about 1.50005 and is cut to 1.
    EXPECT_EQ(source.getValue(), (50.0 + 0.004999999888241291) / 100.0);
    EXPECT_DOUBLE_EQ(source.getValue(), 0.5000499999988824);
    f.parse(L"150", &source);
    EXPECT_EQ(source.getValue(), 1.0);
    f.parse(L"x", &source);
    EXPECT_EQ(source.getValue(), 0.004999999888241291 / 100.0);
}

TEST_F(FormatterTest, PercentLogTextsAreWholePercentages) {
    struct Case {
        double stored;
        const wchar_t* text;
    };
    // The stored factor is measured from 1, so 1.25 means 25 percent more and 0.5 means 50 percent
    // less. The texts fit a half percent being added and the fraction then dropped: 25.5 becomes
    // 26, while -50 becomes -49.5 and shows as -49%.
    const Case cases[] = {
        {1.25, L"25%"}, {1.255, L"26%"}, {0.5, L"-49%"}, {1.0, L"0%"}, {2.0, L"100%"},
    };
    PercentLogDataFormatter f(L"Percent");
    f.setPrecision(3); // not used
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypedDataSource<double> source(c.stored);
        EXPECT_EQ(f.represent(&source, nullptr), c.text);
    }
}

TEST_F(FormatterTest, PercentLogParseMakesAFactor) {
    PercentLogDataFormatter f(L"Percent");
    Configure(f, 0, 10, 0.01, 0);
    TypedDataSource<double> source;
    f.parse(L"25", &source);
    // The half step here is 0.005 in double precision, unlike that of PercentDataFormatter, and
    // the exact comparison depends on it. For -200 the factor comes to about -0.99995, which is
    // raised to the minimum 0.
    EXPECT_EQ(source.getValue(), 25.005 / 100.0 + 1.0);
    EXPECT_DOUBLE_EQ(source.getValue(), 1.2500499999999999);
    f.parse(L"-200%", &source);
    EXPECT_EQ(source.getValue(), 0.0);
}

TEST_F(FormatterTest, DegreeTextsAndParsing) {
    DegreeDataFormatter f(L"Degrees");
    // The range is in radians and 7 lies a little above a full turn of about 6.28. 720 degrees is
    // about 12.57 radians and is cut to 7, and -10 degrees is raised to 0.
    Configure(f, 0, 7, 0.1, 0);
    TypedDataSource<double> source(1.5707963705062866);
    EXPECT_EQ(f.represent(&source, nullptr), L"90\u00B0");
    f.setPrecision(1);
    TypedDataSource<float> quarter(0.7853981633974483f);
    EXPECT_EQ(f.represent(&quarter, nullptr), L"45.0\u00B0");
    f.parse(L"90\u00B0", &source);
    // 1.5707963705062866 is half of pi rounded to single precision, so the conversion from degrees
    // works with that rounding even for a double source. No half step is added, unlike in the
    // percent formatters.
    EXPECT_EQ(source.getValue(), 1.5707963705062866);
    f.parse(L"720", &source);
    EXPECT_EQ(source.getValue(), 7.0);
    f.parse(L"-10", &source);
    EXPECT_EQ(source.getValue(), 0.0);
}

// ---- locales ----


TEST_F(FormatterTest, PlainNumbersIgnoreTheUserSeparator) {
    // With a comma as the user's separator the plain formatters still write and read a point, so
    // "1,5" stops at the comma and gives 1.
    numberFormat.separator = L",";
    FloatDataFormatter f;
    DoubleDataFormatter d;
    Configure(f, 0, 100, 1, 1);
    Configure(d, 0, 100, 1, 1);
    TypedDataSource<double> source(2.5);
    EXPECT_EQ(f.represent(&source, nullptr), L"2.5");
    EXPECT_EQ(d.represent(&source, nullptr), L"2.5");
    f.parse(L"1,5", &source);
    EXPECT_EQ(source.getValue(), 1.0);
    d.parse(L"3.5", &source);
    EXPECT_EQ(source.getValue(), 3.5);
}

TEST(DataFormatterLocale, PlainNumbersCarryNoGroupingEvenUnderAGroupingGlobalLocale) {
    // A locale that writes "1.234.567,5": grouping by three.
    const orvella_test::ScopedGlobalLocale grouping(orvella_test::CommaDecimalLocale());
    FloatDataFormatter f;
    DoubleDataFormatter d;
    Configure(f, 0, 1e7, 1, 1);
    Configure(d, 0, 1e7, 1, 1);
    TypedDataSource<double> source(1234567.5);
    // A stream takes the global locale when it is constructed, so a formatter that did not set a
    // locale of its own would write "1.234.567,5" here.
    EXPECT_EQ(f.represent(&source, nullptr), L"1234567.5");
    EXPECT_EQ(d.represent(&source, nullptr), L"1234567.5");
    // Grouping is not accepted on input either: reading stops at the comma and leaves 1.
    d.parse(L"1,234.5", &source);
    EXPECT_EQ(source.getValue(), 1.0);
    d.parse(L"1234.5", &source);
    EXPECT_EQ(source.getValue(), 1234.5);
}

TEST(DataFormatterLocale, HelperLocalesPunctuation) {
    // Declared before the scoped slot, so the slot is restored before this object is destroyed and
    // does not point to a dead format.
    Testing::FixedNumberFormat user;
    orvella_test::ScopedSlot<UserNumberFormatSlot> restoreUserNumberFormat(&user);
    // The facet reference is valid while a locale that holds the facet lives. The temporary
    // locales further down last until the end of their full expression, long enough to read the
    // value from it.
    const auto punct = [](const std::locale& l) -> const std::numpunct<wchar_t>& {
        return std::use_facet<std::numpunct<wchar_t>>(l);
    };
    struct Case {
        std::wstring separator;
        wchar_t point;
    };
    // The first character of the user's separator; none gives the 0 character.
    const Case cases[] = {
        {L",", L','}, {L".", L'.'}, {L"\u066B", L'\u066B'}, {L"ab", L'a'}, {L"", L'\0'}};
    // The separator changes between calls, so getUserLocale must read it each time; a locale kept
    // from the first call would still answer with a comma.
    for (const Case& c : cases) {
        user.separator = c.separator;
        const std::locale l = CLocaleHelper<wchar_t>::getUserLocale();
        EXPECT_EQ(punct(l).decimal_point(), c.point);
        EXPECT_EQ(punct(l).grouping(), "");
    }
    user.separator = L",";
    std::wostringstream out;
    out.imbue(CLocaleHelper<wchar_t>::getUserLocale());
    out.setf(std::ios_base::fixed, std::ios_base::floatfield);
    out.precision(2);
    out << 1234.5;
    EXPECT_EQ(out.str(), L"1234,50");
    // The remaining checks run without the test's format in the slot: these locales take their
    // point from the argument or use a fixed one.
    UserNumberFormatSlot::set(nullptr);

    EXPECT_EQ(punct(CLocaleHelper<wchar_t>::getNoThousandsSepLocaleW()).decimal_point(), L'.');
    EXPECT_EQ(punct(CLocaleHelper<wchar_t>::getNoThousandsSepLocaleW()).grouping(), "");
    EXPECT_EQ(punct(CLocaleHelper<wchar_t>::getLocale(L',')).decimal_point(), L',');
    EXPECT_EQ(punct(CLocaleHelper<wchar_t>::getLocale(L'.')).grouping(), "");
}

TEST(DataFormatterLocale, SystemSeparatorIsOneCharacter) {
    // Whatever the environment says, the system answers one character (the
    // test environment's locales all use ".").
    const std::wstring separator = UserNumberFormat()->decimalSeparator();
    EXPECT_EQ(separator.size(), 1u);
}

// ---- publication ----

class FormatterPublication : public FormatterTest {
protected:
    void TearDown() override {
        // TearDown runs after the test body, when the local sources are already destroyed. The
        // registry is shared by the whole process, so it is finalized here, before the base
        // fixture is taken down.
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        FormatterTest::TearDown();
    }
};

TEST_F(FormatterPublication, AFormatterIsFoundByNameBesideItsValue) {
    using Zantiq::Orvella::DataBinding::DataSource;
    // The second source holds a plain pointer to this formatter. Declaring the formatter first
    // means it is destroyed last and outlives the source that publishes it.
    DoubleDataFormatter formatter;
    Configure(formatter, 1, 10000, 1, 0);
    DataSource<double> value("Dialog-Resample-Resolution", 300.0, false);
    DataSource<IDataFormatter*> format("Dialog-Resample-Resolution-Format", &formatter, false);
    auto* found = dynamic_cast<TypedDataSource<IDataFormatter*>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
            "Dialog-Resample-Resolution-Format", false));
    // The cast gives null both when the name is unknown and when the source holds another type, so
    // the test has to stop here before the pointer is used.
    ASSERT_NE(found, nullptr);
    IDataFormatter* published = found->getValue();
    // The formatter holds no link to the value; the two are paired by name alone, and the caller
    // passes the value source to each call.
    EXPECT_EQ(published->represent(&value, nullptr), L"300");
    published->parse(L"72", &value);
    EXPECT_EQ(value.getValue(), 72.0);
}
