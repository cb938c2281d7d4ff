// Free string conversions: UTF-8, the Mac Roman system encoding, wide strings,
// platform strings and the file-system form of a path.
#include "platform/strings/string_conversions.h"
#include "platform/strings/text_encoding.h"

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
    // An empty text gives a real string of length 0; null is kept for failed conversions. The
    // Create call hands over ownership, so each test releases its string.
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
    // One unit for 'a' and two for the surrogate pair, while the wide string has only two
    // characters.
    EXPECT_EQ(CFStringGetLength(s), 3);
    EXPECT_EQ(CFStringGetWideString(s), L"a" + face);
    CFRelease(s);
}

// Code points at both ends of each UTF-8 length, in long runs: the direct
// conversions measure or bound their result before writing it.
TEST(StringConversions, EveryEncodedLengthAtItsBoundsConvertsBothWays) {
    // Code 0 is left out because a zero ends the converted text. The surrogates between 0x800 and
    // 0xFFFF are no code points and have a test of their own below.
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
    // Each round adds 8 wide characters, 20 UTF-8 bytes and 10 UTF-16 units, so the full text has
    // 800, 2000 and 1000. A result sized by the number of input characters would be too small.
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
    // In order: a lead byte without its continuation, an overlong '/', an encoded surrogate, a
    // sequence cut short after valid text, a value above U+10FFFF, and a byte that UTF-8 never
    // uses.
    for (const char* bad : {"\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "ok\xE2\x82", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_EQ(utf8_to_w(bad), L"") << bad;
    EXPECT_EQ(utf8_to_w("caf\xC3\xA9"), L"caf\u00E9");
}

TEST(StringConversions, InvalidWideCodePointsFailWholly) {
    // Both ends of the surrogate range, the first value past U+10FFFF, and -1, which is negative
    // where wchar_t is signed and would slip past a check of the upper limit alone.
    for (wchar_t bad : {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000), wchar_t(-1)}) {
        // The bad character comes last, so a conversion that kept what it had done so far would
        // show up as "ab".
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
    // The explicit length 5 carries the zero byte into the std::string; the conversion, not the
    // literal, ends the text there.
    EXPECT_EQ(mb_to_w(std::string("ab\0cd", 5)), L"ab");
}

TEST(StringConversions, EmbeddedZeroEndsTheNarrowResult) {
    EXPECT_EQ(w_to_utf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(w_to_mb(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(utf8_to_w(std::string("ab\0cd", 5)), L"ab");
}

TEST(StringConversions, PlatformStringToWide) {
    EXPECT_EQ(CFStringGetWideString(nullptr), L"");
    // The high surrogate is followed by an ordinary letter and the low one stands alone at the
    // end. Each becomes one '?' and the letters around them stay, where the strict conversions
    // would give nothing.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00};
    CFMutableStringRef s = KvoPlatformStringCreate(units, 4);
    EXPECT_EQ(CFStringGetWideString(s), L"a?b?");
    CFRelease(s);
}

TEST(StringConversions, FileSystemRepresentationNeedsRoomForTheTerminator) {
    CFStringRef s = CFStringCreateWithWideString(L"/tmp/caf\u00E9");
    ASSERT_NE(s, nullptr);
    // Eight ASCII bytes, two for the e-acute and one for the terminator make 11. A buffer of 10
    // would hold the path but not its end, so the call fails and leaves an empty string rather
    // than a shortened path.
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
    // Cut at its zero unit, this text would become the path "a" and name a different file, so it
    // is refused as a whole.
    const char16_t nul[] = {u'a', 0, u'b'};
    for (CFMutableStringRef s : {KvoPlatformStringCreate(lone, 2), KvoPlatformStringCreate(nul, 3)}) {
        char buffer[16] = "x";
        EXPECT_FALSE(GetFileSystemRepresentation(s, buffer, sizeof buffer));
        // The length is 0, not 1 for a lone terminator, so a caller can tell "no path form" from
        // an empty path.
        EXPECT_EQ(GetMaximumFileSystemRepresentationLength(s), 0);
        CFRelease(s);
    }
}

} // namespace

// The four transcoders between UTF-8, UTF-16 and UTF-32: every length of
// sequence, and the malformed inputs that must fail without touching out.
TEST(TextEncoding, TranscodersConvertEveryLengthAndRefuseMalformedInput) {
    const std::wstring text = L"a\u00E9\u20AC" + std::wstring(1, wchar_t(0x1F600));
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string utf16 = u"a\u00E9\u20AC\U0001F600";

    std::u16string units;
    ASSERT_TRUE(KvoUTF8ToUTF16(utf8.data(), utf8.size(), units));
    EXPECT_EQ(units, utf16);
    std::wstring wide;
    ASSERT_TRUE(KvoUTF8ToUTF32(utf8.data(), utf8.size(), wide));
    EXPECT_EQ(wide, text);
    std::string bytes;
    ASSERT_TRUE(KvoUTF32ToUTF8(text.data(), text.size(), bytes));
    EXPECT_EQ(bytes, utf8);
    // The output starts out non-empty to show that a successful conversion replaces it and does
    // not append.
    units = u"replaced";
    ASSERT_TRUE(KvoUTF32ToUTF16(text.data(), text.size(), units));
    EXPECT_EQ(units, utf16);

    // No input is an empty result.
    EXPECT_TRUE(KvoUTF8ToUTF32(nullptr, 0, wide));
    // wide still held the text converted above, so this shows that empty input clears the output
    // and does not leave it alone.
    EXPECT_TRUE(wide.empty());
    EXPECT_TRUE(KvoUTF32ToUTF8(nullptr, 0, bytes));
    EXPECT_TRUE(bytes.empty());

    // A lead byte alone, a continuation byte alone, a sequence cut short after a valid 'a', a
    // five-byte form and an encoded surrogate. The valid 'a' would reach the output if it were
    // written before the whole input had been checked.
    const std::string badBytes[] = {"\xC3", "\x80", "a\xE2\x82", "\xF8\x88\x80\x80\x80", "\xED\xA0\x80"};
    for (const std::string& bad : badBytes) {
        SCOPED_TRACE(bad.size());
        std::u16string keptUnits = u"kept";
        std::wstring keptWide = L"kept";
        EXPECT_FALSE(KvoUTF8ToUTF16(bad.data(), bad.size(), keptUnits));
        EXPECT_FALSE(KvoUTF8ToUTF32(bad.data(), bad.size(), keptWide));
        EXPECT_EQ(keptUnits, u"kept");
        EXPECT_EQ(keptWide, L"kept");
    }
    // The bad value stands once in front of a valid character and twice behind one, so neither an
    // early nor a late failure may leave a partial result.
    const wchar_t badChars[][2] = {{L'a', wchar_t(0xD800)}, {wchar_t(0xDFFF), L'a'}, {L'a', wchar_t(0x110000)}};
    for (const auto& bad : badChars) {
        std::string keptBytes = "kept";
        std::u16string keptUnits = u"kept";
        EXPECT_FALSE(KvoUTF32ToUTF8(bad, 2, keptBytes));
        EXPECT_FALSE(KvoUTF32ToUTF16(bad, 2, keptUnits));
        EXPECT_EQ(keptBytes, "kept");
        EXPECT_EQ(keptUnits, u"kept");
    }
}
