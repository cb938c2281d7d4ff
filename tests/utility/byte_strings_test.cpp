// Byte-string routines: decimal conversion both ways, copying, comparing,
// case changes and scanning, each within its NUL or count; and text escaped
// for markup files.
#include "utility/byte_strings.h"
#include "utility/markup_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Bytes that are not digits are skipped, and a minus counts only as the first byte: "x-7" gives 7,
// while "--5" gives -5. The total is cut to 16 bits, so 65536 becomes 0 and 65537 becomes 1.
TEST(ByteStrings, TextToInt) {
    const struct {
        const char* text;
        short value;
    } cases[] = {
        {"-12a3", -123}, {"", 0},         {"42", 42},       {"a1b2c3", 123},
        {"--5", -5},     {"x-7", 7},      {"32767", 32767}, {"65536", 0},
        {"65537", 1},    {"-32768", -32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utility::texttoint(c.text), c.value) << c.text;
}

// The list includes -32768 because its magnitude, 32768, does not fit in a short.
TEST(ByteStrings, IntToTextWritesDigitsAndReturnsNul) {
    const struct {
        short value;
        const char* text;
    } cases[] = {{0, "0"}, {-305, "-305"}, {10000, "10000"}, {32767, "32767"}, {-32767, "-32767"},
                 {7, "7"}, {-32768, "-32768"}};
    for (const auto& c : cases) {
        const size_t len = std::strlen(c.text);
        // No spare byte follows the terminator, so a write past it leaves the allocation, where a
        // memory checker can see it.
        auto buf = std::make_unique<char[]>(len + 1); // exact size
        char* end = Utility::inttotext(buf.get(), c.value);
        EXPECT_STREQ(buf.get(), c.text);
        EXPECT_EQ(end, buf.get() + len);
        EXPECT_EQ(Utility::texttoint(buf.get()), c.value);
    }
}

TEST(ByteStrings, CpystrReturnsNulOfDestination) {
    char dst[8];
    // The filler shows how far the copy writes: "abc" and its NUL take bytes 0 to 3, so byte 4
    // must still be 'x'.
    std::memset(dst, 'x', sizeof dst);
    char* end = Utility::cpystr(dst, "abc");
    EXPECT_STREQ(dst, "abc");
    EXPECT_EQ(end, dst + 3);
    EXPECT_EQ(dst[4], 'x');
    end = Utility::cpystr(dst, "");
    EXPECT_EQ(end, dst);
    EXPECT_EQ(dst[0], '\0');
}

TEST(ByteStrings, CmpbufComparesFirstBytesOnly) {
    EXPECT_TRUE(Utility::cmpbuf("abcX", "abcY", 3));
    EXPECT_FALSE(Utility::cmpbuf("abcX", "abcY", 4));
    // A count of 0 or less gives equal without reading either pointer, so null is allowed here and
    // "a" matches "b" at -3.
    EXPECT_TRUE(Utility::cmpbuf(nullptr, nullptr, 0));
    EXPECT_TRUE(Utility::cmpbuf("a", "b", -3));
    EXPECT_TRUE(Utility::cmpbuf("a\0b", "a\0b", 3)); // NUL bytes are compared like others
    EXPECT_FALSE(Utility::cmpbuf("a\0b", "a\0c", 3));
}

TEST(ByteStrings, UpperAndLowerChangeLettersInCount) {
    char s[] = "abZ-9yzAZ";
    // Count 4 covers "abZ-", so the y and z behind it stay lower case.
    Utility::upper(s, 4);
    EXPECT_STREQ(s, "ABZ-9yzAZ");
    Utility::lower(s, 9);
    EXPECT_STREQ(s, "abz-9yzaz");
    Utility::upper(s, 0);
    Utility::upper(s, -2);
    EXPECT_STREQ(s, "abz-9yzaz");
    char edge[] = "`{@[";
    Utility::upper(edge, 4);
    Utility::lower(edge, 4);
    EXPECT_STREQ(edge, "`{@["); // neighbours of the letter ranges stay
}

TEST(ByteStrings, ScnstrFindsCharOrLength) {
    // A missing character gives the length, so callers compare the result with the length to tell
    // found from absent.
    EXPECT_EQ(Utility::scnstr("abc", 'z'), 3);
    EXPECT_EQ(Utility::scnstr("abc", 'a'), 0);
    EXPECT_EQ(Utility::scnstr("abcb", 'b'), 1);
    EXPECT_EQ(Utility::scnstr("", 'q'), 0);
    EXPECT_EQ(Utility::scnstr("abc", '\0'), 3);
}

// The four markup characters always become entities; the extra ones only
// where a form asks for them; every other byte (a NUL, UTF-8) stays.
TEST(MarkupText, SpecialsAndTheFormsOwnExtrasBecomeEntities) {
    using Zantiq::Orvella::Utility::EscapeMarkup;
    EXPECT_EQ(EscapeMarkup("a & b <c> \"d\" 'e'\t\n"), "a &amp; b &lt;c&gt; &quot;d&quot; 'e'\t\n");
    EXPECT_EQ(EscapeMarkup("'x'\t", {{'\'', "&#39;"}}), "&#39;x&#39;\t");
    // Entities follow the order of the text, return before newline, although the list of extras
    // names newline first.
    EXPECT_EQ(EscapeMarkup("\t\r\n&", {{'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"}}), "&#9;&#13;&#10;&amp;");
    // The length is passed because a plain literal would end at its leading NUL and give an empty
    // string.
    EXPECT_EQ(EscapeMarkup(std::string("\0\xC3\xA9", 3)), std::string("\0\xC3\xA9", 3));
    EXPECT_EQ(EscapeMarkup(""), "");
}

} // namespace
