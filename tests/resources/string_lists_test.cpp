// Tests of the indexed string lists: the key form, the four output forms over
// the shipped "Str#" entries, misses, odd entries and texts that do not fit a
// length-prefixed string.
#include "resources/string_lists.h"

#include "indexed_strings_fixture.h"

#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include <memory>
#include <vector>

namespace {

using namespace orvella_test;

// Every output form of one pair, with the answer of each.
struct AllForms {
    bool wideFound, utf8Found, cfFound, pFound, exists;
    std::wstring wide;
    std::wstring utf8;
    std::wstring cf;
    std::vector<unsigned char> p = std::vector<unsigned char>(256, 0xEE);
};

AllForms fetch(short list, short index) {
    AllForms r;
    r.wideFound = GetIndexString(r.wide, list, index);
    TKvoStringUTF8 s(utf8("previous"));
    r.utf8Found = GetIndexString(s, list, index);
    r.utf8 = static_cast<std::wstring>(s);
    CFStringRef cf = nullptr;
    r.cfFound = GetIndexString(cf, list, index);
    EXPECT_NE(cf, nullptr);
    r.cf = CFStringGetWideString(cf);
    CFRelease(cf);
    // A heap buffer of exactly 256 bytes, so that a write past it is caught.
    r.pFound = GetIndexString(r.p.data(), list, index);
    r.exists = IndexStringExists(list, index);
    return r;
}

TEST(IndexStringKey, PlainDecimalJoinedByUnderscore) {
    EXPECT_EQ(IndexStringKey(400, 222), L"400_222");
    EXPECT_EQ(IndexStringKey(1, 7), L"1_7");
    EXPECT_EQ(IndexStringKey(-2, 3), L"-2_3");
    EXPECT_EQ(IndexStringKey(0, -1), L"0_-1");
    EXPECT_EQ(IndexStringKey(-32768, 32767), L"-32768_32767");
}

using IndexString = IndexedStrings;

TEST_F(IndexString, ShippedEntriesInEveryForm) {
    const std::wstring product = _AppServices()->getShortProductName();
    struct Case {
        short list, index;
        std::wstring text;
    } const cases[] = {
        {400, 222, L"Canvas texture"},
        {1, 6, L"Untitled"},
        {17500, 1, L"Basic Paper"},
        {17504, 3, L"Basket Weave"},
        // Product placeholders are replaced when the table is read; the
        // alert markers stay for the alert to fill.
        {1, 1, product + L" could not open the file \u201C^0\u201D."},
        {9876, 1, product + L" could not start (error ^0)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << "_" << c.index);
        const AllForms r = fetch(c.list, c.index);
        EXPECT_TRUE(r.wideFound && r.utf8Found && r.cfFound && r.pFound && r.exists);
        EXPECT_EQ(r.wide, c.text);
        EXPECT_EQ(r.utf8, c.text);
        EXPECT_EQ(r.cf, c.text);
        EXPECT_EQ(mb_to_w(fromPstr(r.p.data())), c.text);
    }
}

TEST_F(IndexString, BrandedEntryIsBitExact) {
    std::wstring text;
    ASSERT_TRUE(GetIndexString(text, 1, 117));
    EXPECT_EQ(text, L"The ^1 folder could not be found. Please reinstall Orvella.");
}

TEST_F(IndexString, MissingEntryGivesMarkerInEveryForm) {
    struct Case {
        short list, index;
        const wchar_t* marker;
    } const cases[] = {
        {17, 3, L"?17_3?"},
        {-5, 3, L"?-5_3?"},
        {1, 0, L"?1_0?"},
        {1, -1, L"?1_-1?"},
        {32767, -32768, L"?32767_-32768?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << "_" << c.index);
        const AllForms r = fetch(c.list, c.index);
        EXPECT_FALSE(r.wideFound || r.utf8Found || r.cfFound || r.pFound || r.exists);
        EXPECT_EQ(r.wide, c.marker);
        EXPECT_EQ(r.utf8, c.marker);
        EXPECT_EQ(r.cf, c.marker);
        EXPECT_EQ(mb_to_w(fromPstr(r.p.data())), c.marker);
    }
}

TEST_F(IndexString, WithoutTableFilesEverythingIsMissing) {
    ScratchFolder empty;
    ScopedEnv resources{"ORVELLA_RESOURCES", empty.path().c_str()};
    std::wstring text = L"previous";
    EXPECT_FALSE(GetIndexString(text, 1, 6));
    EXPECT_EQ(text, L"?1_6?");
    EXPECT_FALSE(IndexStringExists(1, 6));
}

TEST_F(IndexString, OddEntries) {
    loadTestEntries();
    // A negative list number is part of the key like any other.
    std::wstring text;
    EXPECT_TRUE(GetIndexString(text, -5, 2));
    EXPECT_EQ(text, L"Negative list");

    // An empty entry exists: true, empty in every form.
    const AllForms empty = fetch(8, 1);
    EXPECT_TRUE(empty.wideFound && empty.utf8Found && empty.cfFound && empty.pFound &&
                empty.exists);
    EXPECT_EQ(empty.wide, L"");
    EXPECT_EQ(empty.utf8, L"");
    EXPECT_EQ(empty.cf, L"");
    EXPECT_EQ(empty.p[0], 0);

    // An entry whose text is its own marker is found all the same.
    const AllForms marker = fetch(9, 9);
    EXPECT_TRUE(marker.wideFound && marker.exists && marker.pFound);
    EXPECT_EQ(marker.wide, L"?9_9?");
}

TEST_F(IndexString, TextsWithoutLengthPrefixedFormLeaveItEmpty) {
    loadTestEntries();
    // 300 characters do not fit in 255 bytes; Japanese has no Mac Roman
    // form. The answer is still that of the wide lookup.
    for (short index : {2, 3}) {
        SCOPED_TRACE(index);
        const AllForms r = fetch(8, index);
        EXPECT_TRUE(r.pFound);
        EXPECT_EQ(r.p[0], 0);
        EXPECT_EQ(r.wide, r.cf);
        EXPECT_FALSE(r.wide.empty());
    }
    std::wstring longText;
    GetIndexString(longText, 8, 2);
    EXPECT_EQ(longText, std::wstring(300, L'L'));
}

TEST_F(IndexString, NullLengthPrefixedBufferIsIgnored) {
    EXPECT_TRUE(GetIndexString(static_cast<unsigned char*>(nullptr), 1, 6));
    EXPECT_FALSE(GetIndexString(static_cast<unsigned char*>(nullptr), 1, 9999));
}

} // namespace
