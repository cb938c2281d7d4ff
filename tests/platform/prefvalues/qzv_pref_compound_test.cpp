// Tests of the compound preference texts: the labelled rectangle and the
// length units it reads, the brush tracking and composition points, and
// length-prefixed lists of wide strings.
#include "platform/services/app_services.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/ui/ui_units.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using QzvPref::FromString;
using QzvPref::ToString;
using QzvPref::Detail::BadConversion;
using Zantiq::Orvella::DataBinding::BrushTrackingPoint;
using Zantiq::Orvella::DataBinding::GoodPoint;
using Zantiq::Orvella::DataBinding::WString;
using Zantiq::Orvella::Platform::Rect;
using Zantiq::Orvella::Platform::Units;

// A main monitor of 1000 by 800 pixels at 72 dots per inch, at 100, 50, and a
// base unit of 16 pixels.
class MonitorServices final : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{50, 100, 850, 1100}; }
    void adjustRectForScrollBars(Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    // Index 0 is the one that answers with a real density; any other index gives -1, so a
    // conversion that asked for a different one would miss the expected lengths.
    float getDPI(int index) override { return index == 0 ? dpi : -1.0f; }
    float getBaseUnit() override { return 16.0f; }
    float dpi = 72.0f;
};

// The slot is given a plain pointer to a member of the fixture, so it is set before each test and
// cleared in TearDown, before the member is destroyed.
class QzvPrefUnits : public ::testing::Test {
protected:
    void SetUp() override { Zantiq::Orvella::Framework::AppServicesSlot::set(&services); }
    void TearDown() override { Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr); }
    MonitorServices services;
};

using QzvPrefRect = QzvPrefUnits;

// A tuple compares all four members at once and lets a failure print them.
auto Members(const Rect& r) { return std::make_tuple(r.x, r.y, r.width, r.height); }

// Fractions are cut towards zero: 12.9 gives 12, -1.5 gives -1, and 33.3 percent of the height 800
// is 266.4, so 266. INT_MIN marks a missing number or one out of range, while text that is no
// number, such as "abc", reads as 0. Numbers pass through single precision: 16777217 becomes
// 16777216, and 2147483520 is the largest such value that still fits an int.
TEST_F(QzvPrefUnits, LengthsInEveryUnit) {
    const struct {
        const wchar_t* text;
        int pixels;
    } cases[] = {
        {L"12", 12},        {L"12.9", 12},       {L"-1.5", -1},       {L" 40px", 40},     {L"40px trailing", 40},
        {L"px", INT_MIN},   {L"", INT_MIN},      {L"   ", INT_MIN},   {L" in", INT_MIN},  {L"abc", 0},
        {L"1in", 72},       {L"2.54cm", 72},     {L"25.4mm", 72},     {L"0.5in", 36},     {L"2u", 32},
        {L"50%w", 500},     {L"50%h", 400},      {L"10%aw", 100},     {L"33.3%ah", 266},  {L"-10%w", -100},
        {L"1e3", 1000},     {L"1e20", INT_MIN},  {L"-1e20", INT_MIN}, {L"1e99px", INT_MIN},
        {L"2147483520", 2147483520},             {L"16777217", 16777216},
    };
    for (const auto& c : cases) EXPECT_EQ(Units<int>::toPixels(c.text), c.pixels) << c.text;
}

TEST_F(QzvPrefUnits, TheFirstSuffixInTheListWins) {
    // "px" is tried before "in", whatever their places in the text.
    EXPECT_EQ(Units<int>::toPixels(L"3in4px"), 3); // the number text is "3in4"
    // Trying "in" first would give 7 * 72 = 504.
    EXPECT_EQ(Units<int>::toPixels(L"7 px in"), 7);
    // "u" is tried before the percentages.
    EXPECT_EQ(Units<int>::toPixels(L"1u%w"), 16);
}

TEST_F(QzvPrefUnits, CommaLocaleStillReadsAFullStop) {
    const qzvpref_test::ScopedCommaLocale comma;
    // The expected value is 1.5 * 72 = 108. A reader that followed the locale would stop at the
    // full stop and return 72.
    EXPECT_EQ(Units<int>::toPixels(L"1.5in"), 108);
    EXPECT_EQ(Units<int>::toPixels(L"1234.9"), 1234);
}

TEST_F(QzvPrefRect, WritesLabelledMembers) {
    // The text has no space after "height:", unlike the other labels; the comparison is exact, so
    // stored texts depend on this form.
    EXPECT_EQ(ToString(Rect{10, 20, 300, 400}), L"x: 10; y: 20; width: 300; height:400;");
    EXPECT_EQ(ToString(Rect{0, 0, 1920, 1080}), L"x: 0; y: 0; width: 1920; height:1080;");
    EXPECT_EQ(ToString(Rect{-5, INT_MIN, INT_MAX, -1}),
              L"x: -5; y: -2147483648; width: 2147483647; height:-1;");
    const qzvpref_test::ScopedCommaLocale comma;
    // The locale must not bring digit grouping into the number either.
    EXPECT_EQ(ToString(Rect{1234567, 0, 0, 0}), L"x: 1234567; y: 0; width: 0; height:0;");
}

// A missing x or y reads as 0, but a missing width or height reads as INT_MIN. A label with
// nothing after it gives INT_MIN for any member, as "y:;" shows, and "abc" gives 0. When a label
// comes twice, the first one counts.
TEST_F(QzvPrefRect, ReadsLabelsInAnyOrderAndNeverThrows) {
    const struct {
        const wchar_t* text;
        std::tuple<int, int, int, int> members;
    } cases[] = {
        {L"x: 0; y: 0; width: 1920; height:1080;", {0, 0, 1920, 1080}},
        {L"", {0, 0, INT_MIN, INT_MIN}},
        {L"width: 50%w;", {0, 0, 500, INT_MIN}},
        {L"height:200; x: 5;", {5, 0, INT_MIN, 200}},
        {L"x:-3;y:4", {-3, 4, INT_MIN, INT_MIN}},
        {L"garbage", {0, 0, INT_MIN, INT_MIN}},
        {L"x: abc; y:;", {0, INT_MIN, INT_MIN, INT_MIN}},
        {L"x: 1in; width: 2u; height: 1e30;", {72, 0, 32, INT_MIN}},
        {L"x: 1; x: 2;", {1, 0, INT_MIN, INT_MIN}},
    };
    for (const auto& c : cases) EXPECT_EQ(Members(FromString<Rect>(c.text)), c.members) << c.text;
}

TEST_F(QzvPrefRect, WrittenRectanglesReadBackWithinSinglePrecision) {
    // 16777216 is 2^24, the limit up to which single precision holds every whole number, so these
    // values survive the trip through text unchanged.
    for (const Rect& r : {Rect{0, 0, 0, 0}, Rect{-16777216, 16777216, 123, -456}, Rect{7, 8, 9, 10}})
        EXPECT_EQ(Members(FromString<Rect>(ToString(r))), Members(r));
    // Beyond 2^24 the single-precision reading rounds.
    EXPECT_EQ(FromString<Rect>(ToString(Rect{16777217, 0, 0, 0})).x, 16777216);
}

TEST(QzvPrefPoints, BrushTrackingPointTexts) {
    EXPECT_EQ(ToString(BrushTrackingPoint{0.5, 1, 2.25, 7}), L"0.5 1 2.25 7");
    // Reals are written with six significant digits, which turns 1234567 into 1.23457e+06. The
    // last member is an unsigned integer and keeps all its digits, up to 4294967295.
    EXPECT_EQ(ToString(BrushTrackingPoint{1234567, -0.001, 1e-7, 4294967295u}),
              L"1.23457e+06 -0.001 1e-07 4294967295");
    // Reading stops at the first field that fails, and that field and those after it stay 0: "1.5
    // x 3 4" keeps only 1.5, and 1e999, too large for a double, leaves nothing. In the unsigned
    // last field -1 wraps to 4294967295, while 99999999999 does not fit and gives 0. Text after
    // the fourth field is ignored.
    const struct {
        const wchar_t* text;
        BrushTrackingPoint point;
    } cases[] = {
        {L"1.5 2 0.25 7", {1.5, 2, 0.25, 7}},
        {L"1 2", {1, 2, 0, 0}},
        {L"1.5 x 3 4", {1.5, 0, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"  \t1\n2 3 4 trailing", {1, 2, 3, 4}},
        {L"1 2 3 -1", {1, 2, 3, 4294967295u}},
        {L"1e999 2 3 4", {0, 0, 0, 0}},
        {L"1 2 3 99999999999", {1, 2, 3, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(FromString<BrushTrackingPoint>(c.text), c.point) << c.text;
}

TEST(QzvPrefPoints, GoodPointTexts) {
    EXPECT_EQ(ToString(GoodPoint{0.618034, 0.381966}), L"0.618034 0.381966");
    EXPECT_EQ(ToString(GoodPoint{0.5, 120}), L"0.5 120");
    EXPECT_EQ(FromString<GoodPoint>(L""), (GoodPoint{0, 0}));
    // A single number fills the first member and leaves the second at 0.
    EXPECT_EQ(FromString<GoodPoint>(L"0.5"), (GoodPoint{0.5, 0}));
    EXPECT_EQ(FromString<GoodPoint>(L"-3 4e2"), (GoodPoint{-3, 400}));
    // Six significant digits per real.
    EXPECT_EQ(FromString<GoodPoint>(ToString(GoodPoint{1.23456789, 2})), (GoodPoint{1.23457, 2}));
}

TEST(QzvPrefPoints, LocaleIndependent) {
    const qzvpref_test::ScopedCommaLocale comma;
    EXPECT_EQ(ToString(GoodPoint{1234.5, -0.25}), L"1234.5 -0.25");
    EXPECT_EQ(FromString<GoodPoint>(L"1234.5 -0.25"), (GoodPoint{1234.5, -0.25}));
    EXPECT_EQ(ToString(BrushTrackingPoint{1.5, 2, 3, 1234567}), L"1.5 2 3 1234567");
}

using List = std::vector<WString>;

TEST(QzvPrefLists, WriteLengthPrefixedItems) {
    EXPECT_EQ(ToString(List{L"ab", L"", L"x>y"}), L"<2>ab<0><3>x>y");
    // An empty list is empty text, while a list holding one empty string is "<0>", so the two stay
    // distinct when read back.
    EXPECT_EQ(ToString(List{}), L"");
    // The prefix counts wchar_t units. On Linux these are 32 bits wide, so the emoji counts as one
    // and the length is 2.
    EXPECT_EQ(ToString(List{L"\u00e9\U0001F600"}), L"<2>\u00e9\U0001F600");
}

// The length alone decides where an item ends, so brackets inside it are plain text. A length
// beyond the end of the text takes what is left, as in "<5>abc". It is read as unsigned, so -1
// wraps to the largest value and also takes the rest.
TEST(QzvPrefLists, ReadLengthPrefixedItems) {
    const struct {
        const wchar_t* text;
        List list;
    } cases[] = {
        {L"", {}},
        {L"<3>a<b", {L"a<b"}},
        {L"<5>abc", {L"abc"}},
        {L"<0>", {L""}},
        {L"<+2>ab<1>c", {L"ab", L"c"}},
        {L"<2>ab<0><3>x>y", {L"ab", L"", L"x>y"}},
        {L"<-1>rest of it", {L"rest of it"}},
        {L"<18446744073709551615>all", {L"all"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FromString<List>(c.text), c.list) << c.text;
}

// What follows an item must be another "<": in "<1>ab" the item is "a" and the "b" is an error.
// Spaces around the prefix or inside it are refused. 18446744073709551616 is one more than 64 bits
// can hold, so it throws where the value just below it is accepted.
TEST(QzvPrefLists, MalformedListsThrow) {
    for (const wchar_t* text : {L"abc", L"<>x", L"<x>abc", L"<-", L"<2", L" <1>a", L"<1>ab", L"<2>ab<", L"<1 >a",
                                L"<18446744073709551616>a", L"<99999999999999999999999>a", L"<1>a>"})
        EXPECT_THROW(FromString<List>(text), BadConversion) << text;
}

TEST(QzvPrefLists, RoundTripAnyCharacters) {
    // These items look like prefixes themselves, which a reader that searched for brackets would
    // split in the wrong places.
    const List list{L"<1>", L">>", L"", L"12<3>", std::wstring(50000, L'<'), L"\u00e9"};
    EXPECT_EQ(FromString<List>(ToString(list)), list);
    // Many short items test the list's length, where the 50000 characters above test that of one
    // item.
    List many(20000, WString(L"x"));
    EXPECT_EQ(FromString<List>(ToString(many)), many);
}

} // namespace
