// Tests of the file-dialog locations map text: length-prefixed entries in key
// order, lengths in code points, and every malformed text refused.
#include "platform/prefvalues/qzv_pref.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using QzvPref::FromString;
using QzvPref::ObjectHolder;
using QzvPref::ToString;
using QzvPref::Detail::BadConversion;
using QzvPref::Detail::ConversionPolicy;

using Map = std::map<TKvoStringUTF8, TKvoStringUTF8>;

TKvoStringUTF8 U(const std::wstring& w) { return TKvoStringUTF8(w); }

// The map's entries as wide pairs, for readable comparisons.
std::map<std::wstring, std::wstring> Wide(const Map& map) {
    std::map<std::wstring, std::wstring> out;
    for (const auto& [k, v] : map) out[static_cast<std::wstring>(k)] = static_cast<std::wstring>(v);
    return out;
}

TEST(QzvPrefLocations, WritesEntriesInKeyOrder) {
    // The keys go in as path, initial_loc, guid, clean and must come out sorted, so the text does
    // not depend on the order of insertion.
    Map map;
    map[U(L"path")] = U(L"/tmp");
    map[U(L"initial_loc")] = U(L"1");
    map[U(L"guid")] = U(L"abc-123");
    map[U(L"clean")] = U(L"true");
    EXPECT_EQ(ToString(map), L"<5>clean<4>true<4>guid<7>abc-123<11>initial_loc<1>1<4>path<4>/tmp");
    // An empty map gives an empty text: no count or end mark surrounds the entries.
    EXPECT_EQ(ToString(Map{}), L"");
}

TEST(QzvPrefLocations, ReadsWhatItWrites) {
    // Keys and values may themselves hold "<", ">" and digits, because the reader takes as many
    // characters as the length says. An entry with empty key and value differs from the empty map:
    // it writes "<0><0>".
    const Map maps[] = {
        {},
        {{U(L""), U(L"")}},
        {{U(L"clean"), U(L"true")}, {U(L"path"), U(L"/tmp")}},
        {{U(L"<3>a"), U(L">b<")}, {U(L"12"), U(L"<0>")}},
        {{U(L"caf\u00e9"), U(L"\U0001F600 smile")}, {U(L"k"), U(std::wstring(10000, L'<'))}},
    };
    for (const Map& map : maps) EXPECT_EQ(Wide(FromString<Map>(ToString(map))), Wide(map)) << ToString(map);
}

TEST(QzvPrefLocations, LengthsCountCodePoints) {
    Map map;
    map[U(L"\u00e9t\u00e9")] = U(L"\U0001F600");
    // The key counts 3 although it takes five bytes in UTF-8, and the emoji counts 1 although it
    // takes four.
    EXPECT_EQ(ToString(map), L"<3>\u00e9t\u00e9<1>\U0001F600");
    EXPECT_EQ(ToString(Map{{U(L""), U(L"x")}}), L"<0><1>x");
}

TEST(QzvPrefLocations, ReadsLenientLengths) {
    // A length beyond the end takes what is left, so "<9>xy" reads "xy"; "<-1>" wraps to a huge
    // length and takes the rest the same way. A repeated key keeps its last value.
    const struct {
        const wchar_t* text;
        std::map<std::wstring, std::wstring> entries;
    } cases[] = {
        {L"", {}},
        {L"<+3>abc<1>x", {{L"abc", L"x"}}},
        {L"<3>abc<9>xy", {{L"abc", L"xy"}}},
        {L"<03>abc<0>", {{L"abc", L""}}},
        {L"<1>k<1>a<1>k<1>b", {{L"k", L"b"}}},
        {L"<4>path<1>p<5>clean<1>c", {{L"clean", L"c"}, {L"path", L"p"}}},
        {L"<1>k<-1>everything after", {{L"k", L"everything after"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Wide(FromString<Map>(c.text)), c.entries) << c.text;
    // Keys listed out of order are written back in order.
    EXPECT_EQ(ToString(FromString<Map>(L"<4>path<1>p<5>clean<1>c")), L"<5>clean<1>c<4>path<1>p");
}

TEST(QzvPrefLocations, RefusesMalformedTexts) {
    // In "<9>abc<1>x" the key swallows "abc<1>x", so no value length follows. In "<1>a<1>bc" the
    // value is "b", and the left-over "c" cannot start another entry.
    for (const wchar_t* text :
         {L"<3>abc", L"<3abc", L"3>abc", L"<>abc", L"<3+>abc", L"< 3>abc", L"<9>abc<1>x", L"<1>a<1>bc",
          L"<1>a<1>b<", L"<x>a<1>b", L"<1>a<>b", L"<99999999999999999999>a<1>b", L"<1>a<1.0>b", L"x"})
        EXPECT_THROW(FromString<Map>(text), BadConversion) << text;
}

TEST(QzvPrefLocations, EatSizeTakesOneLengthPartOffTheFront) {
    const ConversionPolicy<Map> policy;
    // EatSize changes its argument: it removes "<12>" and leaves the later "<3>" for the next
    // call.
    std::wstring text = L"<12>rest<3>";
    EXPECT_EQ(policy.EatSize(text), 12ul);
    EXPECT_EQ(text, L"rest<3>");
    text = L"<-1>";
    // The value is 2^64 - 1, so the test expects a 64-bit unsigned long.
    EXPECT_EQ(policy.EatSize(text), 18446744073709551615ul);
    EXPECT_EQ(text, L"");
    for (const wchar_t* bad : {L"", L"rest", L"<12", L"<>", L"<1-2>"}) {
        std::wstring t = bad;
        EXPECT_THROW(policy.EatSize(t), BadConversion) << bad;
    }
}

TEST(QzvPrefLocations, LongTextsOfManyEntries) {
    Map map;
    for (int i = 0; i < 20000; ++i) map[U(std::to_wstring(i))] = U(L"v" + std::to_wstring(i));
    const std::wstring text = ToString(map);
    EXPECT_EQ(Wide(FromString<Map>(text)), Wide(map));
    // Clone returns a raw pointer that the caller owns.
    const std::unique_ptr<QzvPref::Detail::IConversionPolicy> clone(ConversionPolicy<Map>().Clone());
    EXPECT_EQ(clone->ToString(clone->FromString(text)), text);
}

} // namespace
