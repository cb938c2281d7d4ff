// The script lines of nozzles: their token bytes (the inline file bytes
// byte-reversed in groups of four), their text written back, their list
// elements, the recorded form of the default library's legacy name, and the
// lines refused for what they hold.
#include "script_text_fixture.h"

#include "script/nozzle_tokens.h"
#include "script/script_list.h"

#include <algorithm>

namespace script_test {
namespace {

// Drives nozzle script lines through the reader and the writer: text becomes token bytes, bytes
// become text again, and a handler called with kRequestList turns a token into list elements. The
// fixture attaches the nozzle handlers before each test and points the list's element callback at
// a collector, which leaves what it receives in this vector for the test to inspect. Being global,
// the vector outlives a test, so SetUp empties it. The last test compares whole records (bytes,
// list, text and alerts) for well-formed lines, refused lines and damaged tokens.
std::vector<script_list_element> g_nozzleElements;
// The element is copied, so a test can still look at it after it has disposed of the session that
// was listed.
void collectNozzleElement(const script_list_element& e, short, short) { g_nozzleElements.push_back(e); }

class NozzleTokens : public ScriptText {
protected:
    // The base fixture comes up before the nozzle handlers are attached, and TearDown undoes the
    // two in the opposite order. The list state sits behind script_list(), outside this object, so
    // index, group level and display flags are set afresh and do not depend on which test ran
    // before.
    void SetUp() override {
        ScriptText::SetUp();
        AttachNozzleScripts();
        g_nozzleElements.clear();
        script_list().sl_elt_proc = collectNozzleElement;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        for (bool& d : script_list().display_element) d = true;
    }
    // The collector is unhooked first, so nothing listed later reaches the vector through a
    // callback left behind.
    void TearDown() override {
        script_list().sl_elt_proc = nullptr;
        DetachNozzleScripts();
        ScriptText::TearDown();
    }
    // Builds one data line whose byte at position i of the body is i modulo 256, so a byte that
    // lands in the wrong place shows up as a difference. HexLine(64, 2) gives "  hex_data  4041".
    // The two leading spaces, the two after the keyword and the upper-case digits match what the
    // writer produces, since the results are compared as exact text.
    static std::string HexLine(std::size_t from, std::size_t count) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string line = "  hex_data  ";
        for (std::size_t i = from; i < from + count; ++i) {
            // The mask comes before the shift because i runs far past 255 in the largest body: for
            // i = 300 the byte is 2C, and the high digit must be 2.
            line.push_back(kDigits[(i & 0xFF) >> 4]);
            line.push_back(kDigits[i & 15]);
        }
        return line + "\n";
    }
};

// Each line is read, compared with its bytes and written back. The header takes eight bytes, and
// its last four hold the token's length with the header included. A name is a count byte and its
// characters, padded to an even size: "abc" takes 4 bytes, "wxyz" takes 5 and a zero, so
// nozzle_change is 8 + 4 + 6 = 18 long.
TEST_F(NozzleTokens, LinesBecomeTheirTokensAndReadBackAsWritten) {
    struct Case {
        const char* line;
        std::vector<unsigned char> bytes;
    };
    // A body puts a two-byte names' size before its names. For "ab" and "c" that is 4 + 2 = 6, so
    // the data starts at 10 + 6 = 16, and six data bytes make the length 22.
    const Case cases[] = {
        {"nozzle_change \"abc\" \"wxyz\"\n",
         hex({0, 162, 0, 0, 0, 0, 0, 18, 3, 'a', 'b', 'c', 4, 'w', 'x', 'y', 'z', 0})},
        {"check_out_nozzle\n", hex({0x01, 0x2D, 0, 0, 0, 0, 0, 8})},
        // No bytes: the names' size and the names alone.
        {"nozzle_body \"ab\" \"c\" size 0\n", hex({0, 169, 0, 0, 0, 0, 0, 16, 0, 6, 2, 'a', 'b', 0, 1, 'c'})},
        // A whole group of four goes reversed, a shorter last group as it is.
        {"nozzle_body \"ab\" \"c\" size 6\n  hex_data  010203040506\n",
         hex({0, 169, 0, 0, 0, 0, 0, 22, 0, 6, 2, 'a', 'b', 0, 1, 'c', 4, 3, 2, 1, 5, 6})},
        {"nozzle_scale_slider    1.50000\n", {}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check cannot pass on a flag that was
        // left as it was.
        bool ok = false;
        const auto bytes = fromText(c.line, &ok);
        ASSERT_TRUE(ok) << c.line;
        // An empty vector marks a case whose bytes are not compared here; the scale line's bytes
        // are checked in the next test.
        if (!c.bytes.empty()) EXPECT_EQ(bytes, c.bytes) << c.line;
        EXPECT_EQ(toText(bytes), c.line);
    }
}

// The scale is a 32-bit setting change of 16.16, listed as a slider; a line
// outside 0.01 to 100 is refused, and every written line reads back to its
// token (0.01 writes as 0.00999).
TEST_F(NozzleTokens, TheScaleIsASettingChangeListedAsASlider) {
    struct Case {
        const char* line;
        const char* written;
        const char* hex;
        const char* listed;
    };
    // The value is the number times 65536: 1.5 gives 98304, or 00018000, and 0.01 gives 655.36,
    // kept as 655, or 0000028F. The listed slider range 16384..262144 is 0.25 to 4, narrower than
    // what a line may hold, so the two limits must not be taken for one another.
    const Case cases[] = {
        {"nozzle_scale_slider 1.5\n", "nozzle_scale_slider    1.50000\n", "0005004B0000000C00018000", "5@8+4 0..0 16384..262144 0..0 Nozzle scale;\n"},
        {"nozzle_scale_slider 0.01\n", "nozzle_scale_slider    0.00999\n", "0005004B0000000C0000028F", "5@8+4 0..0 16384..262144 0..0 Nozzle scale;\n"},
        {"nozzle_scale_slider 100\n", "nozzle_scale_slider  100.00000\n", "0005004B0000000C00640000", "5@8+4 0..0 16384..262144 0..0 Nozzle scale;\n"},
    };
    for (const Case& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        EXPECT_EQ(forms.hex, c.hex) << c.line;
        EXPECT_EQ(forms.listed, c.listed) << c.line;
        // The writer prints five decimals and pads on the left, so that blanks and number together
        // fill eleven columns: four blanks before 1.50000, two before 100.00000.
        EXPECT_EQ(toText(fromText(c.line)), c.written);
        // Reads the written form once more. 0.00999 times 65536 is about 654.7, which has to come
        // back as 655; cutting off the fraction would give 654 and a different token.
        const orvella_test::LineForms again = orvella_test::session_line_forms(c.written);
        EXPECT_TRUE(again.read) << c.written;
        EXPECT_EQ(again.hex, c.hex) << c.written;
    }
    // The first two lie just outside the limits: 0.0099 scales to about 648.8, below the 655 of
    // the lowest value, and 100.0001 to more than 6553600. The others lack a number, hold one too
    // many, or hold a word in its place.
    for (const char* line : {"nozzle_scale_slider 0.0099\n", "nozzle_scale_slider 100.0001\n",
                             "nozzle_scale_slider\n", "nozzle_scale_slider 2 3\n", "nozzle_scale_slider x\n"}) {
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// 66 bytes fill one line of 64 and leave two for a second. They are also sixteen groups of four
// and a short group of two, so the writer must undo the reversal group by group across the whole
// body and leave the last two bytes in order.
TEST_F(NozzleTokens, BodyBytesPrintSixtyFourToALine) {
    std::string text = "nozzle_body \"lib\" \"n\" size 66\n" + HexLine(0, 64) + HexLine(64, 2);
    bool ok = false;
    const auto bytes = fromText(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(toText(bytes), text);
}

// One million is the highest size taken; the next test refuses one more. It is exactly 15625 lines
// of 64 bytes, so the last line is a full one.
TEST_F(NozzleTokens, TheLargestBodyReadsAndWritesBack) {
    std::string text = "nozzle_body \"lib\" \"n\" size 1000000\n";
    for (std::size_t at = 0; at < 1000000; at += 64) text += HexLine(at, std::min<std::size_t>(64, 1000000 - at));
    bool ok = false;
    const auto bytes = fromText(text, &ok);
    ASSERT_TRUE(ok);
    // Eight bytes of header and two of names' size, then "lib" in four bytes and "n" in two, then
    // the data.
    EXPECT_EQ(bytes.size(), 10u + 6u + 1000000u);
    EXPECT_EQ(toText(bytes), text);
}

// The match is exact, letter case included: the second line differs from the library's name only
// in case and keeps its own spelling. The change happens on reading or writing a line, so this
// text does not read back as it was typed.
TEST_F(NozzleTokens, TheDefaultLibraryIsRecordedUnderItsLegacyNameExactly) {
    EXPECT_EQ(toText(fromText("nozzle_change \"Orvella Nozzles\" \"n\"\n")), "nozzle_change \"Nozzles\" \"n\"\n");
    EXPECT_EQ(toText(fromText("nozzle_change \"orvella nozzles\" \"n\"\n")),
              "nozzle_change \"orvella nozzles\" \"n\"\n");
}

// A refusal may come from the first line or from the data after it: a missing data line, another
// keyword in place of hex_data, or a character that is no hex digit. Lines without a body are held
// to their form too, with both names required and nothing allowed after check_out_nozzle.
TEST_F(NozzleTokens, LinesThatCannotBeKeptAreRefused) {
    for (const char* line : {"nozzle_body \"a\" \"b\" size 1000001\n",
                             // A token's length is even: an odd count of bytes cannot be kept.
                             "nozzle_body \"a\" \"b\" size 5\n  hex_data  0102030405\n", "nozzle_body \"a\" \"b\" size -1\n",
                             "nozzle_body \"a\" \"b\"\n", "nozzle_body \"a\" \"b\" size 2\n  hex_data  0G\n",
                             "nozzle_body \"a\" \"b\" size 2\n", "nozzle_body \"a\" \"b\" size 2\n  other  0102\n",
                             "nozzle_change \"only one\"\n", "check_out_nozzle now\n", "nozzle_scale_slider 1000\n"}) {
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// The header's length of 16 ends the token right after 'c', while a names' size of 8 would end the
// names at 10 + 8 = 18. The eight zeros lie past the token's end, so the buffer itself does not
// run out at that point.
TEST_F(NozzleTokens, ATokenWhoseLengthsDisagreeIsNotWritten) {
    // The names' size says 8 where the names take 6.
    const auto bytes = hex({0, 169, 0, 0, 0, 0, 0, 16, 0, 8, 2, 'a', 'b', 0, 1, 'c', 0, 0, 0, 0, 0, 0, 0, 0});
    ScriptWriteResult result{};
    toText(bytes, &result);
    EXPECT_EQ(result, kWriteHandlerFailed);
}

// Calls the list handler directly, without the text writer. "abcd" takes five bytes and a padding
// zero, so the first name covers 10 to 15 and the second starts at 16.
TEST_F(NozzleTokens, BodyListLinesFollowTheNamesSize) {
    const auto bytes = fromText("nozzle_body \"abcd\" \"n\" size 2\n  hex_data  0102\n");
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    // The handler is looked up by the token number just read from the header, so the header has to
    // be read first.
    ASSERT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    // The bytes were read past.
    EXPECT_EQ(get_session_offset(r), int(h.length));
    session_dispose(r);
    // Ends the test on a wrong count, before the elements are indexed below.
    ASSERT_EQ(g_nozzleElements.size(), 2u);
    EXPECT_EQ(g_nozzleElements[0].value_offset, 10);
    EXPECT_EQ(g_nozzleElements[0].value_size, 6);
    EXPECT_EQ(g_nozzleElements[1].value_offset, 16);
    EXPECT_EQ(std::string(g_nozzleElements[0].label), "Nozzle library");
    EXPECT_EQ(std::string(g_nozzleElements[1].label), "Nozzle");
}

// Every form of a body line and of damaged body tokens: the token's bytes
// (the data byte-reversed in groups of four), the script list, the text
// written back, the alerts, and the lines refused.
TEST_F(NozzleTokens, BodyFormsAreKeptByteForByte) {
    // Each record holds whether the line was read with its bytes and list, then the text written
    // back with its list, then the alert. Several forms are taken but written in one way:
    // lower-case digits, blanks between bytes, a size of 0x4, and data split over lines. Data
    // beyond the stated size is dropped without an alert: size 4 with eight bytes keeps 01020304.
    // The even sizes -2 and 1000002 show that sign and limit are refused by themselves, not for
    // being odd.
    const orvella_test::LineRecordCase lines[] = {
        {"nozzle_body \"ab\" \"c\" size 0\n",
         {{true, "00A90000000000100006026162000163",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"ab\" \"c\" size 0\n#0",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"lib\" \"noz\" size 8\n  hex_data  0102030405060708\n",
         {{true, "00A900000000001A0008036C6962036E6F7A0403020108070605",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+4 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"lib\" \"noz\" size 8\n  hex_data  0102030405060708\n#0",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+4 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"lib\" \"n\" size 6\n  hex_data  010203040506\n",
         {{true, "00A90000000000160006036C6962016E040302010506",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"lib\" \"n\" size 6\n  hex_data  010203040506\n#0",
           "15@10+4 0..0 0..0 0..0 Nozzle library;15@14+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"\" \"\" size 2\n  hex_data  A0b1\n",
         {{true, "00A9000000000010000400000000A0B1",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"\" \"\" size 2\n  hex_data  A0B1\n#0",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"Orvella Nozzles\" \"n\" size 2\n  hex_data  01 02\n",
         {{true, "00A9000000000016000A074E6F7A7A6C6573016E0102",
           "15@10+8 0..0 0..0 0..0 Nozzle library;15@18+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"Nozzles\" \"n\" size 2\n  hex_data  0102\n#0",
           "15@10+8 0..0 0..0 0..0 Nozzle library;15@18+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"a\" \"b\" size 0x4\n  hex_data  01020304\n",
         {{true, "00A900000000001200040161016204030201",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"a\" \"b\" size 4\n  hex_data  01020304\n#0",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"a\" \"b\" size 4\n  hex_data  0102030405060708\n",
         {{true, "00A900000000001200040161016204030201",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"a\" \"b\" size 4\n  hex_data  01020304\n#0",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"a\" \"b\" size 4\n  hex_data  01\n  hex_data  020304\n",
         {{true, "00A900000000001200040161016204030201",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          {"nozzle_body \"a\" \"b\" size 4\n  hex_data  01020304\n#0",
           "15@10+2 0..0 0..0 0..0 Nozzle library;15@12+2 0..0 0..0 0..0 Nozzle;\n"},
          ""}},
        {"nozzle_body \"a\" \"b\" size 2 more\n  hex_data  0102\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 1)."}},
        {"nozzle_body \"a\" \"b\" size 3\n  hex_data  010203\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"nozzle_body \"a\" \"b\" size -2\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"nozzle_body \"a\" \"b\" size 1000002\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"nozzle_body \"a\" \"b\" size\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A number is missing (line 1)."}},
        {"nozzle_body \"a\" \"b\" length 2\n  hex_data  0102\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: An unexpected keyword (line 1)."}},
        {"nozzle_body \"a\" size 2\n  hex_data  0102\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A quoted string is not complete (line 1)."}},
        {"nozzle_body \"a\" \"b\" size 2\n  hex_data  0G\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A data line holds a character that is not allowed there (line 2)."}},
        {"nozzle_body \"a\" \"b\" size 2\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The file ends where a continuation line was expected (line 2)."}},
    };
    for (const auto& c : lines) EXPECT_EQ(orvella_test::session_line_record(c.line, alerts.shown), c.record) << c.line;
    // Tokens built by hand, since the reader refuses lines that would give such lengths. Text
    // writing ends at the refused token, even where a whole body follows, but the list notes the
    // refusal and goes on at the next token. In the second case that token starts at 8, so its
    // first name is listed at 8 + 10 = 18. In the third, FFFE is -2 as a signed 16-bit number; in
    // the last, 0100 asks for 256 bytes of a 20-byte token.
    const orvella_test::TokenRecordCase tokens[] = {
        // The names' size says 8 where the names take 6.
        {"00A90000000000180008026162000163" "0000000000000000", {{"#3", "refused\n"}, 2}},
        // The header alone, then a whole body.
        {"00A9000000000008" "00A900000000001400060261620001630102" "0304", {{"#3", "refused\n15@18+4 0..0 0..0 0..0 Nozzle library;15@22+2 0..0 0..0 0..0 Nozzle;\n"}, 2}},
        // A negative names' size.
        {"00A9000000000012FFFE0261620001630102", {{"#3", "refused\n"}, 2}},
        // The names' size only: the names would be the next token's.
        {"00A900000000000A0000" "00A90000000000100006026162000163", {{"#3", "refused\n15@20+4 0..0 0..0 0..0 Nozzle library;15@24+2 0..0 0..0 0..0 Nozzle;\n"}, 2}},
        // A names' size larger than the token.
        {"00A9000000000014010002616200016301020304", {{"#3", "refused\n"}, 2}},
    };
    for (const auto& c : tokens) EXPECT_EQ(orvella_test::session_token_record(c.hex, alerts.shown), c.record) << c.hex;
}

} // namespace
} // namespace script_test
