// The string class: encodings in and out, comparison under canonical
// equivalence, searches, edits, caches and the system-language test.
#include "platform/strings/kvo_string.h"

#include "platform/classic/apple_events.h"
#include "platform/strings/system_language.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The searches answer an unsigned long, which may be 64 bits wide, so "not found" is the 32-bit
// all-ones value and not -1 converted to that type.
const unsigned long kNotFound = 0xFFFFFFFFul;

// Reads through FromUTF8 because the const char* constructor takes its bytes as Mac Roman. A
// literal that is not valid UTF-8 would silently give an empty text.
TKvoStringUTF8 U(const char* utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8);
    return s;
}

// Copies the bytes into a std::string, so the result does not depend on the string's cache. A text
// with an unpaired surrogate gives "", and a zero unit ends the result early.
std::string KvoUtf8(const TKvoStringUTF8& s) {
    return s.StrGet();
}

// Builds texts that UTF-8 literals cannot carry, such as lone surrogates and zero units. The
// element type matters: += with an unsigned short appends the raw unit, even 0, while += with a
// char reads Mac Roman and drops '\0'.
TKvoStringUTF8 Utf16Units(std::initializer_list<unsigned short> units) {
    TKvoStringUTF8 s;
    for (unsigned short u : units) s += u;
    return s;
}

TEST(KvoString, ConstructorsReadTheSystemEncoding) {
    EXPECT_EQ(KvoUtf8(TKvoStringUTF8('\x8E')), "\xC3\xA9"); // Mac Roman e-acute
    EXPECT_EQ(TKvoStringUTF8('\0').Length(), 0u);
    EXPECT_EQ(KvoUtf8(TKvoStringUTF8("caf\x8E")), "caf\xC3\xA9");
    EXPECT_EQ(TKvoStringUTF8(static_cast<const char*>(nullptr)).Length(), 0u);
    EXPECT_EQ(KvoUtf8(TKvoStringUTF8(std::string("ab\0cd", 5))), "ab");
    // The first byte is the count, 3, so the 'x' after the third character must stay out of the
    // text.
    const unsigned char pstr[] = {3, 'a', 0xA5, 'c', 'x'};
    EXPECT_EQ(KvoUtf8(TKvoStringUTF8(pstr)), "a\xE2\x80\xA2" "c");
    EXPECT_EQ(TKvoStringUTF8(static_cast<const unsigned char*>(nullptr)).Length(), 0u);
    EXPECT_EQ(KvoUtf8(TKvoStringUTF8(std::wstring(L"\u4E2D\U0001F600"))), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // A surrogate is no code point in wide text, so the conversion fails as a whole and the string
    // is empty.
    EXPECT_EQ(TKvoStringUTF8(std::wstring(1, wchar_t(0xD800))).Length(), 0u);
}

TEST(KvoString, SettersReplaceTheText) {
    TKvoStringUTF8 s("old");
    s.FromCPtr("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.Length(), 3u);
    s.FromUTF8("bad \xC3");
    EXPECT_EQ(s.Length(), 0u); // invalid UTF-8 leaves the text empty
    s.FromCPtr(nullptr);
    EXPECT_EQ(s.Length(), 0u);
    // The second argument picks the encoding: false reads 0x8E as Mac Roman, true reads C3 A9 as
    // UTF-8, and both give the same e-acute.
    s.Initialize("caf\x8E", false);
    EXPECT_EQ(KvoUtf8(s), "caf\xC3\xA9");
    s.Initialize("caf\xC3\xA9", true);
    EXPECT_EQ(KvoUtf8(s), "caf\xC3\xA9");

    const unsigned char pstr[] = {2, 'h', 'i'};
    s.FromPPtr(pstr);
    EXPECT_EQ(KvoUtf8(s), "hi");
    s.FromFSSpec(nullptr); // nothing to read: unchanged
    EXPECT_EQ(KvoUtf8(s), "hi");

    s = std::wstring(L"wide");
    EXPECT_EQ(KvoUtf8(s), "wide");
    s = std::string("narrow\xA5");
    EXPECT_EQ(KvoUtf8(s), "narrow\xE2\x80\xA2");
    const TKvoStringUTF8& same = s;
    s = same; // self-assignment changes nothing
    EXPECT_EQ(KvoUtf8(s), "narrow\xE2\x80\xA2");
}

TEST(KvoString, FromCFStringRefCopiesAndIgnoresItsOwnText) {
    TKvoStringUTF8 s = U("text");
    // The argument is the string's own text, so a setter that dropped the old text before reading
    // the new one would lose it.
    s.FromCFStringRef(s.GetCFStringRef());
    EXPECT_EQ(KvoUtf8(s), "text");
    TKvoStringUTF8 other = U("other");
    s.FromCFStringRef(other.GetCFStringRef());
    // If s merely shared the platform string of other, this append would show up in s as "otherX".
    other += 'X';
    EXPECT_EQ(KvoUtf8(s), "other");
}

TEST(KvoString, FormatsNumbersAndCodes) {
    struct Case {
        unsigned int code;
        bool asCharacters;
        const char* text;
    };
    // A code comes out either as its four characters or as a decimal number: 0x54455854 is the
    // bytes T, E, X, T, but 0x21212121 gives 555819297 although '!' is printable. With
    // asCharacters set, 0x41004242 stops at its zero byte and leaves "A".
    for (const Case& c : {Case{0x54455854, false, "TEXT"}, Case{1, false, "1"},
                          Case{0x21212121, false, "555819297"}, Case{0x21212141, false, "!!!A"},
                          Case{0x41004242, true, "A"}, Case{0x20202020, false, "538976288"}}) {
        TKvoStringUTF8 s;
        s.FromFourCharT(c.code, c.asCharacters);
        EXPECT_EQ(KvoUtf8(s), c.text) << std::hex << c.code;
    }
    TKvoStringUTF8 s;
    unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    // Each byte becomes two lower-case hex digits with the leading zero kept, and the count
    // decides the end, so the final 0x00 is written as "00".
    s.FromBinary(bytes, 3);
    EXPECT_EQ(KvoUtf8(s), "0aff00");
    s.FromBinary(bytes, 0);
    EXPECT_EQ(s.Length(), 0u);
    // Written as a subtraction because 2147483648 does not fit an int; the plain literal would
    // have a wider type and might select another overload.
    s.FromInt(-2147483647 - 1);
    EXPECT_EQ(KvoUtf8(s), "-2147483648");
    s.FromInt(LLONG_MIN);
    EXPECT_EQ(KvoUtf8(s), "-9223372036854775808");
}

TEST(KvoString, ToInt32ParsesLikeTheIntegerParse) {
    struct Case {
        const char* text;
        SInt32 value;
    };
    // Blanks are skipped, one sign is taken, and digits are read up to the first other character.
    // In "- 3" no digit follows the sign, hence 0. Values out of range stop at the nearer limit,
    // even 99999999999999999999, which exceeds 64 bits as well.
    for (const Case& c : {Case{"42", 42}, Case{"  \t-17xyz", -17}, Case{"+5", 5}, Case{"abc", 0}, Case{"", 0},
                          Case{"- 3", 0}, Case{"2147483647", INT32_MAX}, Case{"99999999999999999999", INT32_MAX},
                          Case{"-2147483648", INT32_MIN}, Case{"-99999999999", INT32_MIN}})
        EXPECT_EQ(U(c.text).ToInt32(), c.value) << c.text;
}

TEST(KvoString, EqualityIsCanonicalEquivalence) {
    const TKvoStringUTF8 precomposed = U("caf\xC3\xA9");
    const TKvoStringUTF8 decomposed = U("cafe\xCC\x81");
    EXPECT_TRUE(precomposed == decomposed);
    EXPECT_FALSE(precomposed != decomposed);
    // Equality does not rewrite the stored text: the two strings still give different bytes, C3 A9
    // against 65 CC 81.
    EXPECT_NE(std::strcmp(precomposed.StrGet(), decomposed.StrGet()), 0);
    EXPECT_FALSE(U("abc") == U("abC"));
    EXPECT_TRUE(U("") == TKvoStringUTF8());
    // The units after the zero must take part in the comparison, here E9 against 65 followed by
    // 301.
    EXPECT_TRUE(Utf16Units({'a', 0, 0xE9}) == Utf16Units({'a', 0, 'e', 0x301})); // a NUL unit is just a unit
    EXPECT_TRUE(U("K") == Utf16Units({0x212A}));                              // Kelvin sign is canonically K

    EXPECT_TRUE(U("ABC").IsEqualNotCaseSensitive(U("abc")));
    EXPECT_TRUE(U("CAF\xC3\x89").IsEqualNotCaseSensitive(decomposed));
    EXPECT_FALSE(U("abc").IsEqualNotCaseSensitive(U("abd")));
    // Text with an unpaired surrogate still compares unit by unit.
    EXPECT_TRUE(Utf16Units({'a', 0xD800}) == Utf16Units({'a', 0xD800}));
    EXPECT_FALSE(Utf16Units({'a', 0xD800}) == Utf16Units({'a', 0xD801}));
}

// Order and equality follow different rules. By bytes, the decomposed "cafe" plus accent sorts
// before the precomposed form, since 0x65 is below 0xC3, although == calls them equal; a std::map
// would therefore keep them as two keys.
TEST(KvoString, OrderIsTheByteOrderOfUTF8) {
    EXPECT_TRUE(U("B") < U("a"));
    EXPECT_FALSE(U("a") < U("B"));
    EXPECT_TRUE(U("ab") < U("abc"));
    EXPECT_TRUE(U("z") < U("\xC3\xA9")); // bytes are unsigned
    const TKvoStringUTF8 same = U("x");
    // std::map needs a strict order, in which no key is less than itself.
    EXPECT_FALSE(same < same);

    std::map<TKvoStringUTF8, int> byName;
    byName[U("b")] = 2;
    byName[U("a")] = 1;
    byName[U("B")] = 0;
    int expected = 0;
    // The keys were entered out of order; the walk must meet B (0x42), a (0x61) and b (0x62),
    // whose values are 0, 1 and 2.
    for (const auto& entry : byName) EXPECT_EQ(entry.second, expected++);
}

// Every pair of a table of texts: plain units, units above the surrogates,
// pairs of surrogates, a lone surrogate (no UTF-8 form) and a zero unit.
TEST(KvoString, OrderOfAnyTwoTextsIsTheOrderOfTheirUTF8Bytes) {
    // Comparing UTF-16 units directly would go wrong here: U+10000 starts with unit D800, below
    // E000, yet its UTF-8 form F0 90 80 80 sorts after EF BF BF. Texts with the same UTF-8 form
    // count as neither less nor greater, such as the lone surrogate and "", or the two that are
    // cut to "a" by their zero unit.
    const std::vector<TKvoStringUTF8> texts = {
        U(""),
        U("a"),
        U("ab"),
        U("abc"),
        U("B"),
        U("\xC3\xA9"),
        Utf16Units({0xD7FF}),
        Utf16Units({0xE000}),
        Utf16Units({0xFFFF}),
        Utf16Units({0xD800, 0xDC00}),           // U+10000, below U+E000 as units
        Utf16Units({'a', 0xD83D, 0xDE00, 'b'}), // U+1F600 inside
        Utf16Units({'a', 0xDC00}),              // lone surrogate: no UTF-8 form
        Utf16Units({'a', 0, 'z'}),              // a zero unit ends the UTF-8 form
        Utf16Units({'a', 0, 'b'}),
    };
    // All 196 ordered pairs are tried, so both directions and each text against itself are
    // covered.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j) {
            const std::string a = KvoUtf8(texts[i]), b = KvoUtf8(texts[j]);
            EXPECT_EQ(texts[i] < texts[j], std::strcmp(a.c_str(), b.c_str()) < 0) << i << " < " << j;
        }
}

TEST(KvoString, CharacterQueries) {
    const TKvoStringUTF8 s = U("ab");
    EXPECT_EQ(s.GetChar(1), 'b');
    EXPECT_EQ(s.GetChar(s.Length()), 0);
    // The argument is a set of accepted characters, not a substring: 'b' at index 1 is one of
    // "bz". An empty set accepts nothing, and neither does an index at or past the end.
    EXPECT_TRUE(s.IsCharAt(1, U("bz")));
    EXPECT_FALSE(s.IsCharAt(2, U("b")));
    EXPECT_FALSE(s.IsCharAt(0, TKvoStringUTF8()));
    for (unsigned long i : {0ul, 1ul, 100ul}) EXPECT_FALSE(TKvoStringUTF8().IsCharAt(i, U("a")));
    EXPECT_TRUE(TKvoStringUTF8().IsEmpty());
}

TEST(KvoString, SearchesAnswerPositionsOrNotFound) {
    // The slashes are at 0, 2, 4 and 6, and "b/c" covers 3 to 5. The second argument of
    // FindPosFromRight is the last index a match may touch; left out or too large, it means the
    // whole text.
    const TKvoStringUTF8 path = U("/a/b/c/");
    const TKvoStringUTF8 slash = U("/");
    EXPECT_EQ(path.FindPosFromRight(slash, 5), 4u);
    EXPECT_EQ(path.FindPosFromRight(slash), 6u);
    EXPECT_EQ(path.FindPosFromRight(U("b/c"), 4), kNotFound); // must end within the first 5 units
    EXPECT_EQ(path.FindPosFromRight(U("b/c"), 5), 3u);
    EXPECT_EQ(path.FindPosFromRight(slash, 1000), 6u);
    EXPECT_EQ(path.FindPosFromRight(TKvoStringUTF8()), kNotFound);

    EXPECT_EQ(path.Find(slash, 1), 2u);
    EXPECT_EQ(path.SearchStr(U("b/"), 0), 3u);
    EXPECT_EQ(path.Find(U("B"), 0), kNotFound); // case-sensitive
    // An empty pattern is never found, unlike with std::string::find, which would answer the start
    // position.
    EXPECT_EQ(path.Find(TKvoStringUTF8(), 0), kNotFound);
    EXPECT_EQ(path.Find(slash, path.Length()), kNotFound);
    EXPECT_EQ(path.Find(slash, 1000), kNotFound);
    // Exact units: the decomposed form is not found in the precomposed one.
    EXPECT_EQ(U("caf\xC3\xA9").Find(U("e"), 0), kNotFound);
}

TEST(KvoString, FindFirstOfAndFindFirstNot) {
    const TKvoStringUTF8 s = U("ab*c:d");
    // The answer is the earliest position in the text, not the first member of the set: '*' is at
    // 2 and ':' only at 4.
    EXPECT_EQ(s.FindFirstOf(":*"), 2u);
    EXPECT_EQ(s.FindFirstOf("?"), kNotFound);
    EXPECT_EQ(s.FindFirstOf(""), kNotFound);
    EXPECT_EQ(s.FindFirstOf(nullptr), kNotFound);
    EXPECT_EQ(U("x\xE2\x80\xA2").FindFirstOf("\xA5"), 1u); // set bytes are Mac Roman

    EXPECT_EQ(U("   x").FindFirstNot(' '), 3u);
    EXPECT_EQ(U("   ").FindFirstNot(' '), kNotFound);
    EXPECT_EQ(TKvoStringUTF8().FindFirstNot(' '), kNotFound);
    EXPECT_EQ(Utf16Units({'.', '.', 0}).FindFirstNot('.'), 2u);
}

TEST(KvoString, Editing) {
    TKvoStringUTF8 s = U("hello world");
    // The count is cut at the end of the text, so positions 5 to 10 go. A start past the end, as
    // in the next erase, changes nothing but still answers true.
    EXPECT_TRUE(s.EraseStr(5, 100));
    EXPECT_EQ(KvoUtf8(s), "hello");
    EXPECT_TRUE(s.EraseStr(50, 1));
    EXPECT_EQ(KvoUtf8(s), "hello");
    // SetLength can only shorten; a greater length does not pad the text.
    s.SetLength(10);
    EXPECT_EQ(KvoUtf8(s), "hello");
    s.SetLength(4);
    EXPECT_EQ(KvoUtf8(s), "hell");
    s.InsertStr(U("X"), 1);
    // A position past the end is taken as the end.
    s.InsertStr(U("!"), 99);
    EXPECT_EQ(KvoUtf8(s), "hXell!");
    // Source and target are the same object, so the inserted text must be the one from before the
    // edit: 6 units become 12, and the append below makes 24.
    s.InsertStr(s, 0);
    EXPECT_EQ(KvoUtf8(s), "hXell!hXell!");
    s += s;
    EXPECT_EQ(s.Length(), 24u);
    s.Empty();
    EXPECT_EQ(s.Length(), 0u);

    s += 'a';
    s += '\xA5';
    s += (unsigned short)0x263A;
    s += '\0'; // the byte 0 appends nothing
    EXPECT_EQ(KvoUtf8(s), "a\xE2\x80\xA2\xE2\x98\xBA");
    EXPECT_EQ(KvoUtf8(U("ab") + U("cd")), "abcd");

    const TKvoStringUTF8 full = U("abcdef");
    EXPECT_EQ(KvoUtf8(full.SubString(2, 3)), "cde");
    EXPECT_EQ(KvoUtf8(full.SubString(4, 100)), "ef");
    // A start past the end gives an empty string, where std::string::substr would throw.
    EXPECT_EQ(full.SubString(7, 1).Length(), 0u);
}

TEST(KvoString, ReplaceNeverSearchesInsertedText) {
    TKvoStringUTF8 s = U("/a/b/");
    // The replacement contains the pattern, so searching the inserted text again would never end.
    s.Replace(U("/"), U("//"), 0);
    EXPECT_EQ(KvoUtf8(s), "//a//b//");
    s.Replace(TKvoStringUTF8(), U("x"), 0);
    EXPECT_EQ(KvoUtf8(s), "//a//b//");
    // The search starts at index 3, so the pair at 0 stays while the pairs at 3 and 6 go.
    s.Replace(U("//"), TKvoStringUTF8(), 3);
    EXPECT_EQ(KvoUtf8(s), "//ab");
    s.Replace(U("a"), U("b"), 100); // start beyond the end: nothing
    EXPECT_EQ(KvoUtf8(s), "//ab");

    TKvoStringUTF8 self = U("abab");
    // Here the pattern, and below the replacement, is the string being edited. Both must keep
    // their old value throughout: "ab" with 'a' replaced by "ab" gives "abb".
    self.Replace(self, U("x"), 0);
    EXPECT_EQ(KvoUtf8(self), "x");
    self = U("ab");
    self.Replace(U("a"), self, 0);
    EXPECT_EQ(KvoUtf8(self), "abb");

    TKvoStringUTF8 chars = U("a:b:c");
    chars.Replace((unsigned short)':', (unsigned short)'/', 2);
    EXPECT_EQ(KvoUtf8(chars), "a:b/c");
    // The text holds no bullet yet, so this call changes nothing. Replace reads 0xA5 as a Mac
    // Roman code, whereas += below takes its unsigned short as a UTF-16 unit; only after that
    // append does the same call find the bullet.
    chars.Replace((unsigned short)0xA5, (unsigned short)'*', 0); // Mac Roman bullet
    chars += (unsigned short)0x2022;
    chars.Replace((unsigned short)0xA5, (unsigned short)'*', 0);
    EXPECT_EQ(KvoUtf8(chars), "a:b/c*");
}

TEST(KvoString, CaseMapping) {
    // The Deseret letter U+10428 is a surrogate pair, D801 DC28, and its capital is D801 DC00, so
    // case mapping has to see whole code points, not single units.
    TKvoStringUTF8 s = U("Caf\xC3\xA9 \xF0\x90\x90\xA8"); // ends with a Deseret small letter
    s.ToUpper();
    EXPECT_EQ(KvoUtf8(s), "CAF\xC3\x89 \xF0\x90\x90\x80");
    s.ToLower();
    EXPECT_EQ(KvoUtf8(s), "caf\xC3\xA9 \xF0\x90\x90\xA8");
    TKvoStringUTF8 lone = Utf16Units({'a', 0xDC00});
    lone.ToUpper();
    EXPECT_TRUE(lone == Utf16Units({'A', 0xDC00}));
}

TEST(KvoString, LengthPrefixedOutputHoldsAtMost255Bytes) {
    unsigned char buffer[256];
    // The e-acute is one byte in Mac Roman, which makes 255, the most a one-byte count can state.
    // One more character makes the conversion fail.
    TKvoStringUTF8 s(std::string(254, 'a') + "\x8E"); // 255 bytes in Mac Roman
    EXPECT_TRUE(s.ToPPtr(buffer));
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[255], 0x8E);
    s += 'b';
    // The filler shows that a failed conversion still writes a count of 0, leaving a valid empty
    // string in the buffer.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_FALSE(s.ToFSSpec(buffer));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(U("\xE4\xB8\xAD").ToPPtr(buffer)); // no Mac Roman form
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(s.ToPPtr(nullptr));
    EXPECT_TRUE(TKvoStringUTF8().ToPPtr(buffer));
    EXPECT_EQ(buffer[0], 0);
}

TEST(KvoString, NarrowAndWideConversions) {
    EXPECT_EQ(std::string(U("caf\xC3\xA9")), "caf\x8E");
    EXPECT_EQ(std::string(U("a\xE4\xB8\xAD")), "");
    EXPECT_EQ(std::wstring(U("\xF0\x9F\x98\x80")), std::wstring(1, wchar_t(0x1F600)));
    TKvoStringUTF8 s = U("wide");
    const wchar_t* w = s.GetWide();
    EXPECT_STREQ(w, L"wide");
    // GetWide puts '?' for an unpaired surrogate, while StrGet gives no text at all for such a
    // string.
    EXPECT_STREQ(Utf16Units({'a', 0xD800}).GetWide(), L"a?");
}

TEST(KvoString, UnicodeNameRecordHoldsAtMost254Units) {
    HFSUniStr255 name{};
    name.length = 7;
    TKvoStringUTF8 s(std::string(254, 'n'));
    EXPECT_TRUE(s.ToUnicode(&name));
    EXPECT_EQ(name.length, 254);
    EXPECT_EQ(name.unicode[253], 'n');

    TKvoStringUTF8 back;
    EXPECT_TRUE(back.FromUnicode(&name));
    EXPECT_TRUE(back == s);

    s += 'n';
    // The 7 is a marker: on failure the record keeps its old count, unlike the buffer of ToPPtr,
    // whose count is set to 0.
    name.length = 7;
    EXPECT_FALSE(s.ToUnicode(&name));
    EXPECT_EQ(name.length, 7); // untouched
    EXPECT_FALSE(s.ToUnicode(nullptr));

    name.length = 300; // a count beyond the record is refused
    EXPECT_FALSE(back.FromUnicode(&name));
    EXPECT_EQ(back.Length(), 254u);
    EXPECT_FALSE(back.FromUnicode(nullptr));
}

// Works like strncpy: a short text is padded with zeros, but one that fills the buffer gets no
// terminator, so the caller must not treat the result as a C string.
TEST(KvoString, BoundedUTF8Copy) {
    char buffer[4];
    U("abcd").ToUTF8(buffer, 4);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0); // no terminator
    std::memset(buffer, 'x', sizeof buffer);
    U("ab").ToUTF8(buffer, 4);
    EXPECT_EQ(std::memcmp(buffer, "ab\0\0", 4), 0);
}

TEST(KvoString, FileSystemForms) {
    char small[4] = "zzz";
    U("/tmp").ToCPtr(small, sizeof small);
    EXPECT_STREQ(small, ""); // does not fit with its terminator
    char buffer[16];
    U("/tmp/\xC3\xA9").ToFileSystemUTF8(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/tmp/\xC3\xA9");

    // The pointer outlives the temporary because the buffer belongs to no single string. The next
    // call on another string overwrites it, so a caller has to copy the path before asking for
    // another. A purged string leaves the buffer as it was.
    const char* shared = U("/first").GetFileSystemUTF8();
    EXPECT_STREQ(shared, "/first");
    EXPECT_EQ(U("/second").GetFileSystemUTF8(), shared); // one buffer for all strings
    EXPECT_STREQ(shared, "/second");
    TKvoStringUTF8 purged = U("/third");
    purged.Purge();
    purged.GetFileSystemUTF8();
    EXPECT_STREQ(shared, "/second");
}

TEST(KvoString, AppleEventDescriptorHoldsUTF16Units) {
    AEDesc desc;
    EXPECT_FALSE(U("x").ToAEDesc(nullptr));
    TKvoStringUTF8 purged = U("x");
    purged.Purge();
    EXPECT_FALSE(purged.ToAEDesc(&desc));
    ASSERT_TRUE(U("h\xC3\xA9").ToAEDesc(&desc));
    EXPECT_EQ(desc.descriptorType, FourCC("utxt"));
    // The data is the bare units in native byte order, without a byte order mark or terminator:
    // two units, four bytes.
    const char16_t expected[] = {u'h', u'\u00E9'};
    ASSERT_EQ(desc.data.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(desc.data.data(), expected, sizeof expected), 0);
}

TEST(KvoString, UTF8CacheKeepsTheOldTextUntilRefilled) {
    TKvoStringUTF8 s = U("old");
    const char* cached = s.StrGet();
    s += 'X';
    s.ToUpper();
    // This check has to come before the next GetUTF8, which refills the cache; after that the old
    // pointer must not be used.
    EXPECT_STREQ(cached, "old");
    EXPECT_STREQ(s.GetUTF8(), "OLDX");
    EXPECT_STREQ(Utf16Units({'a', 0xDC00}).StrGet(), ""); // no UTF-8 form
}

TEST(KvoString, PurgedStringAcceptsNewText) {
    TKvoStringUTF8 s = U("text");
    s.Purge();
    EXPECT_EQ(s.Length(), 0u);
    // Empty does not give a purged string a text again, so the insert below is still lost; +=
    // does.
    s.Empty();
    s.InsertStr(U("lost"), 0); // nothing without a text
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.Find(U("t"), 0), kNotFound);
    s += U("new");
    EXPECT_EQ(KvoUtf8(s), "new");

    TKvoStringUTF8 copyOfPurged;
    s.Purge();
    copyOfPurged = s;
    EXPECT_EQ(copyOfPurged.Length(), 0u);
    copyOfPurged += 'a';
    EXPECT_EQ(KvoUtf8(copyOfPurged), "a");

    TKvoStringUTF8 moved(std::move(copyOfPurged));
    EXPECT_EQ(KvoUtf8(moved), "a");
}

TEST(SystemLanguage, LocaleNamesGiveLanguageCodes) {
    struct Case {
        const char* locale;
        const char* code;
        bool cjk;
    };
    // Chinese needs a region or a modifier to get a script, and the modifier counts in
    // "zh_HK@hans". Bare "zh" names no script and is not counted as CJK.
    for (const Case& c : {Case{"ja_JP.UTF-8", "ja", true}, Case{"ko_KR", "ko", true},
                          Case{"zh_CN.UTF-8", "zh-Hans", true}, Case{"zh_TW.Big5", "zh-Hant", true},
                          Case{"zh_HK@hans", "zh-Hans", true}, Case{"zh", "zh", false},
                          Case{"en_US.UTF-8", "en", false}, Case{"C", "", false}, Case{"POSIX", "", false},
                          Case{"", "", false}}) {
        const std::string code = KvoLanguageCodeFromLocaleName(c.locale);
        EXPECT_EQ(code, c.code) << c.locale;
        EXPECT_EQ(KvoLanguageCodeIsCJK(code), c.cjk) << c.locale;
    }
    EXPECT_EQ(KvoLanguageCodeFromLocaleName(nullptr), "");
    EXPECT_TRUE(KvoLanguageCodeIsCJK("ZH-HANS"));
    // Only a whole language code counts; "jap" merely starts like "ja".
    EXPECT_FALSE(KvoLanguageCodeIsCJK("jap"));
    // The process-wide answer is the answer for the user's language.
    EXPECT_EQ(TKvoStringUTF8::KvoIsJapanSystem(), KvoLanguageCodeIsCJK(KvoUserLanguageCode()));
}

} // namespace
