// The script lines of library patterns: "pattern_body" as token bytes and as
// text written back (its data 64 bytes a line), the lines refused for what
// they hold, and its list lines, read past the data.
#include "script_text_fixture.h"

#include "script/pattern_tokens.h"
#include "script/script_list.h"

#include <algorithm>

namespace script_test {
namespace {

// Checks pattern script lines by reading them to token bytes, writing them back and listing them,
// with a collector in the shared script list that fills this vector. The fixture attaches the
// pattern library handlers for each test; the capture test attaches a second set for itself. Body
// tokens hold a header, a names' size, two padded names and the data, so most of the checks
// concern whether these lengths agree and whether the channel ends up past the data.
std::vector<script_list_element> g_patternElements;
void collectPatternElement(const script_list_element& e, short, short) { g_patternElements.push_back(e); }

class PatternTokens : public ScriptText {
protected:
    // Empties the vector and resets the list's shared state, so that a test sees only its own
    // elements. The handlers are attached on top of the base fixture, and TearDown takes them off
    // before it.
    void SetUp() override {
        ScriptText::SetUp();
        Zantiq::Orvella::Script::AttachPatternLibraryScripts();
        g_patternElements.clear();
        script_list().sl_elt_proc = collectPatternElement;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        for (bool& d : script_list().display_element) d = true;
    }
    void TearDown() override {
        script_list().sl_elt_proc = nullptr;
        Zantiq::Orvella::Script::DetachPatternLibraryScripts();
        ScriptText::TearDown();
    }
    // Gives the byte at position i the value i modulo 256, in the writer's own layout, so the
    // result can stand both as input and as expected text. HexLine(0, 2) gives "  hex_data  0001".
    static std::string HexLine(std::size_t from, std::size_t count) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string line = "  hex_data  ";
        for (std::size_t i = from; i < from + count; ++i) {
            line.push_back(kDigits[(i & 0xFF) >> 4]);
            line.push_back(kDigits[i & 15]);
        }
        return line + "\n";
    }
};

// "ab" takes four bytes with its padding and "c" two, so the names' size is 6 and the data starts
// at 16; four data bytes make the length 20. The 128-byte case ends exactly on a full line, so the
// writer must not add an empty third one.
TEST_F(PatternTokens, BodyLinesBecomeTheirTokensAndReadBackAsWritten) {
    struct Case {
        std::string text;
        std::vector<unsigned char> bytes; // empty: not compared
    };
    const Case cases[] = {
        // No data: the names' size and the names alone, no data lines.
        {"pattern_body \"ab\" \"c\" size 0\n", hex({0, 167, 0, 0, 0, 0, 0, 16, 0, 6, 2, 'a', 'b', 0, 1, 'c'})},
        // The data bytes go as they are.
        {"pattern_body \"ab\" \"c\" size 4\n  hex_data  01020304\n",
         hex({0, 167, 0, 0, 0, 0, 0, 20, 0, 6, 2, 'a', 'b', 0, 1, 'c', 1, 2, 3, 4})},
        // 66 bytes: a line of 64, then a line of two.
        {"pattern_body \"lib\" \"p\" size 66\n" + HexLine(0, 64) + HexLine(64, 2), {}},
        {"pattern_body \"lib\" \"p\" size 128\n" + HexLine(0, 64) + HexLine(64, 64), {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const auto bytes = fromText(c.text, &ok);
        ASSERT_TRUE(ok) << c.text;
        if (!c.bytes.empty()) EXPECT_EQ(bytes, c.bytes) << c.text;
        EXPECT_EQ(toText(bytes), c.text);
    }
}

// One million bytes are 15625 full lines of 64, the largest size that is taken. The token adds 8
// bytes of header, 2 of names' size and 6 of names ("lib" in four, "p" in two).
TEST_F(PatternTokens, TheLargestBodyReadsAndWritesBack) {
    std::string text = "pattern_body \"lib\" \"p\" size 1000000\n";
    for (std::size_t at = 0; at < 1000000; at += 64) text += HexLine(at, std::min<std::size_t>(64, 1000000 - at));
    bool ok = false;
    const auto bytes = fromText(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes.size(), 10u + 6u + 1000000u);
    EXPECT_EQ(toText(bytes), text);
}

// Some lines fail on the size itself, others on what should follow it: no data line, another
// keyword, or a character that is no hex digit. The second name is required even when the size is
// 0.
TEST_F(PatternTokens, BodyLinesThatCannotBeKeptAreRefused) {
    for (const char* line :
         {"pattern_body \"a\" \"b\" size 1000001\n", "pattern_body \"a\" \"b\" size -1\n", "pattern_body \"a\" \"b\"\n",
          "pattern_body \"a\" \"b\" size 2\n  hex_data  0G\n", "pattern_body \"a\" \"b\" size 2\n",
          "pattern_body \"a\" \"b\" size 2\n  other  0102\n", "pattern_body \"a\" size 0\n",
          // A token's length is even: an odd count of bytes cannot be kept.
          "pattern_body \"a\" \"b\" size 65\n  hex_data  01\n"}) {
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// The length 16 ends the token after 'c', but a names' size of 8 would carry the names on to 18.
// The zeros after the token keep the buffer long enough, so it is the lengths that disagree and
// not the data that runs out.
TEST_F(PatternTokens, ABodyWhoseLengthsDisagreeIsNotWritten) {
    // The names' size says 8 where the names take 6.
    const auto bytes = hex({0, 167, 0, 0, 0, 0, 0, 16, 0, 8, 2, 'a', 'b', 0, 1, 'c', 0, 0, 0, 0, 0, 0, 0, 0});
    ScriptWriteResult result{};
    toText(bytes, &result);
    EXPECT_EQ(result, kWriteHandlerFailed);
}

TEST_F(PatternTokens, BodyListsItsNamesAndReadsPastItsData) {
    const auto bytes = fromText("pattern_body \"abcd\" \"p\" size 4\n  hex_data  01020304\n");
    // 167 is the token number in the body bytes above (00 A7). The handler is checked first, since
    // calling it through an empty entry would end the whole test program.
    const token_table_entry& entry = script_vocabulary().to_table[167];
    ASSERT_NE(entry.handler, nullptr);
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    EXPECT_TRUE(entry.handler(kRequestList, r, &h, nullptr, false));
    // The length is 10 + 6 + 2 + 4 = 22, and the token starts at 0, so offset 22 is where a
    // following token would be read. Stopping after the names would leave the channel at 18,
    // inside the data.
    EXPECT_EQ(get_session_offset(r), int(h.length)) << "the data was read past";
    session_dispose(r);
    // A wrong count ends the test here, before the elements are indexed.
    ASSERT_EQ(g_patternElements.size(), 2u);
    EXPECT_EQ(g_patternElements[0].value_offset, 10);
    EXPECT_EQ(g_patternElements[0].value_size, 6);
    EXPECT_EQ(g_patternElements[1].value_offset, 16);
    EXPECT_EQ(std::string(g_patternElements[0].label), "Pattern library");
    EXPECT_EQ(std::string(g_patternElements[1].label), "Pattern");
}

// A capture line is its keyword alone (the token its header) or the wrap,
// the half-drop shift and the name; the script list shows the three.
TEST_F(PatternTokens, CaptureLinesBecomeTheirTokensAndList) {
    Zantiq::Orvella::Script::AttachPatternScripts();
    // Detaches the capture handlers when the test is left, also when an ASSERT returns early. This
    // runs before TearDown, so the handlers attached last are taken off first.
    orvella_test::AtScopeExit attached([] { Zantiq::Orvella::Script::DetachPatternScripts(); });
    struct Case {
        const char* line;
        const char* written;
        const char* hex;
        const char* listed;
    };
    // The wrap is a 16-bit number at 8, the shift a 32-bit float at 10 and the padded name at 14.
    // 0.25 is 3E800000 as a float, and "Bricks" takes 7 + 1 bytes, so the length is 8 + 2 + 4 + 8
    // = 22, or 16 in hex. An empty name still takes two bytes, giving 16. The keyword alone lists
    // no elements, just an empty line.
    const Case cases[] = {
        {"capture_pattern\n", "capture_pattern\n", "0080000000000008", "\n"},
        {"capture_pattern wrap_around 2 half_drop_offset 0.25 name \"Bricks\"\n",
         "capture_pattern wrap_around 2 half_drop_offset   0.2500 name \"Bricks\"\n",
         "008000000000001600023E80000006427269636B7300",
         "3@8+2 440..3 0..0 0..0 Wrap around;8@10+4 443..0 0..65536 0..1 Shift;15@14+8 0..0 0..0 0..0 Pattern name;\n"},
        {"capture_pattern wrap_around 0 half_drop_offset 1 name \"\"\n",
         "capture_pattern wrap_around 0 half_drop_offset   1.0000 name \"\"\n", "008000000000001000003F8000000000",
         "3@8+2 440..3 0..0 0..0 Wrap around;8@10+4 443..0 0..65536 0..1 Shift;15@14+2 0..0 0..0 0..0 Pattern name;\n"},
    };
    for (const Case& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        EXPECT_EQ(forms.hex, c.hex) << c.line;
        EXPECT_EQ(forms.listed, c.listed) << c.line;
        // The shift is written with four decimals, padded on the left, so a line typed with 0.25
        // or 1 comes back in a longer form.
        EXPECT_EQ(toText(fromText(c.line)), c.written);
    }
    // The wrap goes up to 2 and the shift up to 1, and nothing may follow the name. The last line
    // is neither the keyword alone nor the full form, so it is not cut down to the short one.
    for (const char* bad : {"capture_pattern wrap_around 3 half_drop_offset 0 name \"X\"\n",
                            "capture_pattern wrap_around 1 half_drop_offset 1.5 name \"X\"\n",
                            "capture_pattern wrap_around 1 half_drop_offset 0.5 name \"X\" more\n",
                            "capture_pattern more\n"}) {
        bool ok = true;
        fromText(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // A token too short for its values is not written.
    ScriptWriteResult result{};
    // With a length of 12 only four bytes follow the header: the wrap and the first half of the
    // shift. The full form needs at least 16, and only a bare header of 8 stands for the keyword
    // alone.
    toText(hex({0, 128, 0, 0, 0, 0, 0, 12, 0, 1, 0, 0}), &result);
    EXPECT_EQ(result, kWriteHandlerFailed);
}

// The script editor shows a pattern's lines as a pattern's: its library, its
// name and its scale.
TEST_F(PatternTokens, ChangeAndScaleListAsAPatternsLines) {
    const auto bytes = fromText("pattern_change \"abcd\" \"p\"\npattern_scale_slider 2.0\n");
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    EXPECT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    // The first token starts at 0, so its length is the offset of the second. The channel is set
    // there outright, whatever position the list handler left it at.
    session_address(r, int(h.length));
    ASSERT_EQ(session_get_header(r, &h), 0);
    // The scale is a setting change, so its handler is not looked up by token number: it comes
    // from pn_table, under the parameter number decoded from the header's flags.
    EXPECT_TRUE(script_vocabulary().pn_table[decode_parameter_number(h.flags)].handler(kRequestList, r, &h, nullptr,
                                                                                       false));
    session_dispose(r);
    // The two tokens list into the same vector in the order they were handled: two names from the
    // change line, then the scale.
    ASSERT_EQ(g_patternElements.size(), 3u);
    EXPECT_EQ(std::string(g_patternElements[0].label), "Pattern library");
    EXPECT_EQ(std::string(g_patternElements[1].label), "Pattern");
    EXPECT_EQ(std::string(g_patternElements[2].label), "Pattern scale");
}

} // namespace
} // namespace script_test
