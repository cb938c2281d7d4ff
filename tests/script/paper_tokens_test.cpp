// The script lines of papers and flow maps: their token bytes, their text
// written back, their list elements, the recorded form of legacy library
// names, and the lines refused for what they hold.
#include "script_text_fixture.h"

#include "script/paper_tokens.h"
#include "script/script_list.h"

namespace script_test {
namespace {

// Checks the script lines of papers and flow maps by reading them into token bytes, writing those
// back as text and listing them through their handlers. The fixture attaches the paper handlers
// and hooks a collector into the shared script list; the collector fills this vector, which SetUp
// empties because it outlives each test. Much of the work is on limits: which values a setting's
// line may hold, and that a refused line leaves one alert.
std::vector<script_list_element> g_paperElements;
void collectPaperElement(const script_list_element& e, short, short) { g_paperElements.push_back(e); }

class PaperTokens : public ScriptText {
protected:
    // Handlers are attached after the base fixture is up and detached before it goes down. The
    // list's index, level and display flags are shared state, so they are set again for each test.
    void SetUp() override {
        ScriptText::SetUp();
        AttachPaperScripts();
        g_paperElements.clear();
        script_list().sl_elt_proc = collectPaperElement;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        for (bool& d : script_list().display_element) d = true;
    }
    void TearDown() override {
        script_list().sl_elt_proc = nullptr;
        DetachPaperScripts();
        ScriptText::TearDown();
    }
};

// The two keys follow the header directly, with no size field before them. Each is a count byte
// and its characters, padded to an even size: "abcd" takes 5 + 1 bytes, "fghij" an even 6 with no
// padding, and 8 + 6 + 6 gives the length 20. An empty key still takes two bytes, a zero count and
// its padding.
TEST_F(PaperTokens, ChangeLinesBecomeTwoPaddedKeys) {
    struct Case {
        const char* line;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"texture \"abcd\" \"fghij\"",
         hex({0, 8, 0, 0, 0, 0, 0, 20, 4, 'a', 'b', 'c', 'd', 0, 5, 'f', 'g', 'h', 'i', 'j'})},
        {"flowmap \"abcd\" \"fghij\"",
         hex({0x01, 0x5E, 0, 0, 0, 0, 0, 20, 4, 'a', 'b', 'c', 'd', 0, 5, 'f', 'g', 'h', 'i', 'j'})},
        {"texture \"\" \"x\"", hex({0, 8, 0, 0, 0, 0, 0, 12, 0, 0, 1, 'x'})},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // The cases leave out the line end, so it is added both here and to the expected text.
        const auto bytes = fromText(std::string(c.line) + "\n", &ok);
        ASSERT_TRUE(ok) << c.line;
        EXPECT_EQ(bytes, c.bytes) << c.line;
        EXPECT_EQ(toText(bytes), std::string(c.line) + "\n");
    }
}

TEST_F(PaperTokens, SettingLinesReadBackAsWritten) {
    for (const char* line : {"scale_slider    1.50000\n", "paper_brightness_slider    0.75000\n",
                             "grain_inverted checked\n", "directional_grain unchecked\n"}) {
        bool ok = false;
        const auto bytes = fromText(line, &ok);
        ASSERT_TRUE(ok) << line;
        EXPECT_EQ(toText(bytes), line);
    }
}

// Values beyond a setting's range are refused, not moved to the nearest end: 9.0 and 0.1 lie on
// either side of the scale's 0.25 to 4. A texture or flowmap line needs exactly two names.
TEST_F(PaperTokens, LinesWithValuesTheSettingCannotTakeAreRefused) {
    for (const char* line : {"scale_slider 9.0\n", "scale_slider 0.1\n", "paper_brightness_slider 1.5\n",
                             "paper_contrast_slider -1\n", "texture \"only one\"\n", "texture \"a\" \"b\" extra\n",
                             "flowmap \"a\"\n"}) {
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// A setting's line is taken only with a value its playback applies: its end
// values, and no whole turn, whose stored form lies just past a turn.
TEST_F(PaperTokens, ASettingsEndValuesAreTakenAndTheStepPastThemRefused) {
    for (const auto& [line, taken] : std::vector<std::pair<const char*, bool>>{{"scale_slider 4.0\n", true},
                                                                               {"scale_slider 0.25\n", true},
                                                                               {"paper_contrast_slider 0\n", true},
                                                                               {"rotation_slider 359 degrees\n", true},
                                                                               {"rotation_slider -359 degrees\n", true},
                                                                               {"rotation_slider 360 degrees\n", false},
                                                                               {"rotation_slider -360 degrees\n", false}}) {
        SCOPED_TRACE(line);
        // Set to the wrong answer for each line, so the comparison below passes only if the
        // reading sets the flag.
        bool ok = !taken;
        fromText(line, &ok);
        EXPECT_EQ(ok, taken);
    }
}

// A paper setting's line the reader refuses stops the reading with its
// message, the script's last line too.
TEST_F(PaperTokens, ARefusedSettingLineIsReportedEvenAsTheLastLine) {
    // Each line is a whole script, so it is also the last line. The causes differ: a word that is
    // neither checked nor unchecked, no value at all, a word for a number, an angle without
    // "degrees", and text after the value.
    for (const char* line : {"grain_inverted maybe\n", "directional_grain\n", "scale_slider many\n",
                             "rotation_slider 90\n", "scale_slider 1.5 more\n"}) {
        SCOPED_TRACE(line);
        // The alerts add up over the loop, so they are emptied for each line; otherwise the count
        // of one would hold for the first line only.
        alerts.shown.clear();
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(alerts.shown.size(), 1u);
    }
}

// The first key starts right after the eight-byte header and the second at 8 + 6 = 14. The listed
// size is that of the padded key, so "abcd" counts 6 and not 5.
TEST_F(PaperTokens, ListLinesCoverEachPaddedKey) {
    const auto bytes = fromText("texture \"abcd\" \"fghij\"\n");
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    ASSERT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    // The channel is given back before the count is checked, because a failed ASSERT leaves the
    // test at once.
    session_dispose(r);
    ASSERT_EQ(g_paperElements.size(), 2u);
    EXPECT_EQ(g_paperElements[0].element_kind, kElementPascalString);
    EXPECT_EQ(g_paperElements[0].value_offset, 8);
    EXPECT_EQ(g_paperElements[0].value_size, 6);
    EXPECT_EQ(g_paperElements[1].value_offset, 14);
    EXPECT_EQ(g_paperElements[1].value_size, 6);
}

// The three values are 16-bit numbers, high byte first, in the order of the line: 300 is 01 2C and
// 30000 is 75 30, and 8 + 3 * 2 gives the length 14.
TEST_F(PaperTokens, GrainPositionLinesCarryOperationRowAndColumn) {
    bool ok = false;
    const auto bytes = fromText("grain_position oper 2 row 300 column 30000\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes, hex({0, 86, 0, 0, 0, 0, 0, 14, 0, 2, 0x01, 0x2C, 0x75, 0x30}));
    EXPECT_EQ(toText(bytes), "grain_position oper 2 row 300 column 30000\n");
    // One step past each limit: operation 3 where 2 is the highest taken, row 30001 where 30000
    // is, and column -1. The keywords must be whole, so "col" is refused, and no value may be left
    // out or added.
    for (const char* line : {"grain_position oper 3 row 0 column 0\n", "grain_position oper 0 row 30001 column 0\n",
                             "grain_position oper 0 row 0 column -1\n", "grain_position oper 0 row 0 col 5\n",
                             "grain_position oper 0 row 0\n", "grain_position oper 0 row 0 column 0 more\n"}) {
        bool refused = true;
        fromText(line, &refused);
        EXPECT_FALSE(refused) << line;
    }
}

// The whole name is looked up, not just its first word, so "Orvella Papers" keeps its name. A
// match in any letter case is written in the one recorded spelling. Only the library's name is
// changed; the paper's name "p" stays.
TEST_F(PaperTokens, DefaultLibraryKeysAreRecordedUnderTheirLegacyNamesIgnoringCase) {
    struct Case {
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {"texture \"Orvella Charcoal Papers\" \"p\"\n", "texture \"Charcoal Papers\" \"p\"\n"},
        {"texture \"orvella charcoal PAPERS\" \"p\"\n", "texture \"Charcoal Papers\" \"p\"\n"},
        {"texture \"Orvella Grains and Screens\" \"p\"\n", "texture \"Grains and Screens\" \"p\"\n"},
        // A name that is already a recorded form, or no pair's, stays.
        {"texture \"Charcoal Papers\" \"p\"\n", "texture \"Charcoal Papers\" \"p\"\n"},
        {"texture \"Orvella Papers\" \"p\"\n", "texture \"Orvella Papers\" \"p\"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(toText(fromText(c.line)), c.written) << c.line;
}

// The values are two bytes each, so they are listed at offsets 8, 10 and 12. The operation's
// listed maximum of 2 agrees with the highest one its line may hold.
TEST_F(PaperTokens, GrainPositionListsItsThreeValues) {
    const auto bytes = fromText("grain_position oper 1 row 2 column 3\n");
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    ASSERT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    session_dispose(r);
    ASSERT_EQ(g_paperElements.size(), 3u);
    EXPECT_EQ(std::string(g_paperElements[0].label), "Grain operation");
    EXPECT_EQ(g_paperElements[0].short_max, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_paperElements[i].value_offset, 8 + 2 * i);
    EXPECT_EQ(std::string(g_paperElements[2].label), "Grain column");
}

} // namespace
} // namespace script_test
