// Free string conversions: UTF-8, the Mac Roman system encoding, wide strings,
// platform strings and the file-system form of a path.
#include "platform/strings/string_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

TEST(StringConversions, EmptyInputGivesEmptyOutputEverywhere) {
    EXPECT_EQ(w_to_utf8(L""), "");
    EXPECT_EQ(utf8_to_w(""), L"");
    EXPECT_EQ(w_to_mb(L""), "");
    EXPECT_EQ(mb_to_w(""), L"");
    CFStringRef s = CFStringCreateWithWideString(L"");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 0);
    EXPECT_EQ(CFStringGetWideString(s), L"");
    CFRelease(s);
}

TEST(StringConversions, CharacterOutsideTheBasicPlaneRoundTrips) {
    const std::wstring face(1, wchar_t(0x1F600));
    EXPECT_EQ(w_to_utf8(face), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8_to_w("\xF0\x9F\x98\x80"), face);

    // One code point, two UTF-16 units in the platform string.
    CFStringRef s = CFStringCreateWithWideString(L"a" + face);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 3);
    EXPECT_EQ(CFStringGetWideString(s), L"a" + face);
    CFRelease(s);
}

// Code points at both ends of each UTF-8 length, in long runs: the direct
// conversions measure or bound their result before writing it.
TEST(StringConversions, EveryEncodedLengthAtItsBoundsConvertsBothWays) {
    const struct {
        uint32_t code;
        const char* utf8;
    } bounds[] = {{0x01, "\x01"},
                  {0x7F, "\x7F"},
                  {0x80, "\xC2\x80"},
                  {0x7FF, "\xDF\xBF"},
                  {0x800, "\xE0\xA0\x80"},
                  {0xFFFF, "\xEF\xBF\xBF"},
                  {0x10000, "\xF0\x90\x80\x80"},
                  {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    std::wstring wide;
    std::string utf8;
    for (int run = 0; run < 100; ++run)
        for (const auto& b : bounds) {
            wide.push_back(wchar_t(b.code));
            utf8 += b.utf8;
        }
    EXPECT_EQ(w_to_utf8(wide), utf8);
    EXPECT_EQ(utf8_to_w(utf8), wide);
    CFStringRef s = CFStringCreateWithWideString(wide);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetWideString(s), wide);
    CFRelease(s);
}

TEST(StringConversions, InvalidUTF8GivesEmptyWideString) {
    for (const char* bad : {"\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "ok\xE2\x82", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_EQ(utf8_to_w(bad), L"") << bad;
    EXPECT_EQ(utf8_to_w("caf\xC3\xA9"), L"caf\u00E9");
}

TEST(StringConversions, InvalidWideCodePointsFailWholly) {
    for (wchar_t bad : {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000), wchar_t(-1)}) {
        const std::wstring text = L"ab" + std::wstring(1, bad);
        EXPECT_EQ(w_to_utf8(text), "");
        EXPECT_EQ(w_to_mb(text), "");
        EXPECT_EQ(CFStringCreateWithWideString(text), nullptr);
    }
}

TEST(StringConversions, SystemEncodingIsMacRoman) {
    EXPECT_EQ(w_to_mb(L"caf\u00E9 \u2022"), "caf\x8E \xA5");
    EXPECT_EQ(mb_to_w("caf\x8E \xA5"), L"caf\u00E9 \u2022");
    // A decomposed accent is composed into its Mac Roman form.
    EXPECT_EQ(w_to_mb(L"cafe\u0301"), "caf\x8E");
    // One character without a form: nothing, not a partial string.
    EXPECT_EQ(w_to_mb(L"abc\u4E2Ddef"), "");
    EXPECT_EQ(mb_to_w(std::string("ab\0cd", 5)), L"ab");
}

TEST(StringConversions, EmbeddedZeroEndsTheNarrowResult) {
    EXPECT_EQ(w_to_utf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(w_to_mb(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(utf8_to_w(std::string("ab\0cd", 5)), L"ab");
}

TEST(StringConversions, PlatformStringToWide) {
    EXPECT_EQ(CFStringGetWideString(nullptr), L"");
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00};
    CFMutableStringRef s = KvoPlatformStringCreate(units, 4);
    EXPECT_EQ(CFStringGetWideString(s), L"a?b?");
    CFRelease(s);
}

TEST(StringConversions, FileSystemRepresentationNeedsRoomForTheTerminator) {
    CFStringRef s = CFStringCreateWithWideString(L"/tmp/caf\u00E9");
    ASSERT_NE(s, nullptr);
    const int64_t needed = GetMaximumFileSystemRepresentationLength(s);
    EXPECT_EQ(needed, 11); // ten UTF-8 bytes and the terminator
    char buffer[32];
    EXPECT_FALSE(GetFileSystemRepresentation(s, buffer, needed - 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(GetFileSystemRepresentation(s, buffer, needed));
    EXPECT_STREQ(buffer, "/tmp/caf\xC3\xA9");
    EXPECT_FALSE(GetFileSystemRepresentation(s, nullptr, 32));
    EXPECT_FALSE(GetFileSystemRepresentation(nullptr, buffer, 32));
    CFRelease(s);
}

TEST(StringConversions, TextWithoutAPathFormHasNoFileSystemRepresentation) {
    const char16_t lone[] = {u'a', 0xDC00};
    const char16_t nul[] = {u'a', 0, u'b'};
    for (CFMutableStringRef s : {KvoPlatformStringCreate(lone, 2), KvoPlatformStringCreate(nul, 3)}) {
        char buffer[16] = "x";
        EXPECT_FALSE(GetFileSystemRepresentation(s, buffer, sizeof buffer));
        EXPECT_EQ(GetMaximumFileSystemRepresentationLength(s), 0);
        CFRelease(s);
    }
}

} // namespace
