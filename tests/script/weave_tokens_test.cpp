// The script lines of weaves: their token bytes and text written back, the
// draft's tie-up lines, the weave body's data lines, the fibre settings read
// and played back, the list elements, and the lines refused for what they hold.
#include "script_text_fixture.h"

#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "resources/common_routines.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/weave_tokens.h"

#include <cstring>

namespace script_test {
namespace {

using namespace Zantiq::Orvella::Content;

// collectWeaveElement appends here when a handler lists a token. SetUp empties it, so the indexes
// in a test count from that test's first listed element.
std::vector<script_list_element> g_weaveElements;
void collectWeaveElement(const script_list_element& e, short, short) { g_weaveElements.push_back(e); }

// Gives each test a new weaving, default settings and a cleared abort flag. These are shared by
// the whole program, so TearDown resets them as well, and one test's draft cannot reach the next.
class WeaveTokens : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        AttachWeaveScripts();
        // Dropping the instance makes the next weaving::instance() call start from the defaults.
        // Several tests rely on this when they expect the threading text "1-8 -> 400" after a
        // refused draft.
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
        aborted = false;
        g_weaveElements.clear();
        script_list().sl_elt_proc = collectWeaveElement;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        for (bool& d : script_list().display_element) d = true;
    }
    void TearDown() override {
        // The collector is unhooked and the weave scripts detached before the base fixture takes
        // down what they were attached to.
        script_list().sl_elt_proc = nullptr;
        DetachWeaveScripts();
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
        aborted = false;
        ScriptText::TearDown();
    }
    // Plays a text through the player; whether it played to its end.
    static bool play(const std::string& text) {
        // A text that does not parse is reported as a failure here. A test that expects play() to
        // return false therefore needs a text that reads well and fails only in the playback.
        bool ok = false;
        const auto bytes = fromText(text, &ok);
        EXPECT_TRUE(ok) << text;
        return playback_session(bytes.data(), bytes.size(), "weave", false);
    }
    static bool reads(const std::string& text) {
        // Only the reading is tried: the bytes are dropped and nothing is played, so the current
        // weaving keeps its state.
        bool ok = false;
        fromText(text, &ok);
        return ok;
    }
};

// Rows 0 to 6 hold a single 1 on the diagonal and row 7 holds eight, so no two rows are alike and
// an exchanged or shifted row shows up in the text written back.
const char* const kDraft = "weaving_draft\n"
                           "warp_pattern \"1-4\"\n"
                           "weft_pattern \"12\"\n"
                           "warp_color_pattern \"R\"\n"
                           "weft_color_pattern \"WB\"\n"
                           "  tieup 0: 1 0 0 0 0 0 0 0\n"
                           "  tieup 1: 0 1 0 0 0 0 0 0\n"
                           "  tieup 2: 0 0 1 0 0 0 0 0\n"
                           "  tieup 3: 0 0 0 1 0 0 0 0\n"
                           "  tieup 4: 0 0 0 0 1 0 0 0\n"
                           "  tieup 5: 0 0 0 0 0 1 0 0\n"
                           "  tieup 6: 0 0 0 0 0 0 1 0\n"
                           "  tieup 7: 1 1 1 1 1 1 1 1\n"
                           "end_weaving_draft\n";

TEST_F(WeaveTokens, WeavingLineBecomesTwoPaddedNames) {
    const std::string line = "weaving \"abcdef\" \"ghijk\"\n";
    bool ok = false;
    const auto bytes = fromText(line, &ok);
    ASSERT_TRUE(ok);
    // Header 108, 0, 22; the library's field of 8 bytes (one pad), the
    // weave's of 6 (none).
    EXPECT_EQ(bytes, hex({0, 108, 0, 0, 0, 0, 0, 22, 6, 'a', 'b', 'c', 'd', 'e', 'f', 0, 5, 'g', 'h', 'i', 'j', 'k'}));
    // The pad byte after the first name must not appear in the text; the length byte in front of
    // each name says where it ends.
    EXPECT_EQ(toText(bytes), line);

    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    // The header has to be read before the handler is called: it supplies the token number that
    // selects the table slot, and the handler receives it along with the channel.
    ASSERT_EQ(session_get_header(r, &h), 0);
    ASSERT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    session_dispose(r);
    ASSERT_EQ(g_weaveElements.size(), 2u);
    // Offsets count from the start of the token, past its 8-byte header, and sizes include the
    // length byte and the pad. "abcdef" takes 1 + 6 + 1 = 8 bytes from 8, so the second name
    // starts at 16 with 1 + 5 = 6.
    EXPECT_EQ(g_weaveElements[0].value_offset, 8);
    EXPECT_EQ(g_weaveElements[0].value_size, 8);
    EXPECT_EQ(g_weaveElements[1].value_offset, 16);
    EXPECT_EQ(g_weaveElements[1].value_size, 6);
}

TEST_F(WeaveTokens, DraftReadsBackAsWritten) {
    bool ok = false;
    const auto bytes = fromText(kDraft, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(toText(bytes), kDraft);
    // 8 + (2 + 4) + (2 + 4) + (2 + 2) + (2 + 4) + 1024: each text with its NUL,
    // padded even.
    ASSERT_GE(bytes.size(), 8u);
    // The length is stored high byte first in bytes 4 to 7. Each byte is widened before its shift,
    // since a byte of 128 or more shifted by 24 would not fit a signed int.
    const uint32_t length = uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
    // Each text costs a length word of 2 bytes plus its padded characters: "1-4" with its NUL is
    // 4, "12" is 3 padded to 4, "R" is 2 and "WB" is 3 padded to 4. The sum is 1054, or 0x41E.
    EXPECT_EQ(length, 8u + 6 + 6 + 4 + 6 + 1024);
    EXPECT_EQ(bytes.size(), length);

    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    ASSERT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    session_dispose(r);
    // The four texts come first, then 64 check boxes: the list shows the 8 by 8 square, although
    // the token stores 1,024 bytes of tie-up.
    ASSERT_EQ(g_weaveElements.size(), 4u + 64u);
    EXPECT_EQ(g_weaveElements[0].element_kind, kElementWordString);
    EXPECT_EQ(g_weaveElements[0].value_offset, 8);
    EXPECT_EQ(g_weaveElements[0].value_size, 6);
    EXPECT_EQ(g_weaveElements[3].value_offset, 8 + 6 + 6 + 4);
    EXPECT_EQ(g_weaveElements[4].element_kind, kElementCharCheckBox);
    EXPECT_EQ(g_weaveElements[4].value_offset, 8 + 6 + 6 + 4 + 6);
    // Eight boxes are listed for each row, so element 4 + 8 is the first box of row 1. Stored rows
    // are 32 bytes wide, hence the step of 32 and not 8.
    EXPECT_EQ(g_weaveElements[4 + 8].value_offset, 8 + 6 + 6 + 4 + 6 + 32) << "row 1 starts 32 bytes on";
}

// The tie-up lines of a draft with the given rows.
std::string DraftWithTieup(const std::vector<std::string>& rows, const std::string& end = "end_weaving_draft\n") {
    // The rows are pasted in unchecked, so callers can pass malformed, repeated or too few rows,
    // and an empty `end` leaves the closing line out.
    std::string text = "weaving_draft\nwarp_pattern \"1-8\"\nweft_pattern \"1-8\"\n"
                       "warp_color_pattern \"K\"\nweft_color_pattern \"W\"\n";
    for (const std::string& row : rows) text += "  tieup " + row + "\n";
    return text + end;
}

TEST_F(WeaveTokens, TieupLinesComeInAnyOrder) {
    const std::vector<std::string> shuffled = {"3: 0 0 0 1 0 0 0 0", "0: 1 0 0 0 0 0 0 0", "1: 0 1 0 0 0 0 0 0",
                                               "2: 0 0 1 0 0 0 0 0", "4: 0 0 0 0 1 0 0 0", "5: 0 0 0 0 0 1 0 0",
                                               "6: 0 0 0 0 0 0 1 0", "7: 0 0 0 0 0 0 0 1"};
    ASSERT_TRUE(reads(DraftWithTieup(shuffled)));
    // Row 6 written twice: row 7 stays all zero.
    std::vector<std::string> twice = shuffled;
    // There are still eight tie-up lines, and that is enough: the reader does not ask for each row
    // once. The later line for row 6 replaces the earlier one, and row 7, which no line sets,
    // reads back as zeros.
    twice[7] = "6: 1 1 1 1 1 1 1 1";
    bool ok = false;
    const std::string back = toText(fromText(DraftWithTieup(twice), &ok));
    ASSERT_TRUE(ok);
    EXPECT_NE(back.find("  tieup 6: 1 1 1 1 1 1 1 1\n"), std::string::npos);
    EXPECT_NE(back.find("  tieup 7: 0 0 0 0 0 0 0 0\n"), std::string::npos);
}

TEST_F(WeaveTokens, DraftLinesThatDoNotParseAreRefused) {
    const std::string row = "0: 0 0 0 0 0 0 0 0";
    // A row may be repeated, so eight copies of row 0 supply the eight tie-up lines a draft needs.
    // The tie-up cases below can then each change one line and leave the rest of the draft well
    // formed.
    const std::vector<std::string> eight(8, row);
    struct Case {
        const char* why;
        std::string text;
    };
    std::vector<std::string> spaceBeforeColon = eight, valueTwo = eight, rowEight = eight, shortRow = eight,
                             trailing = eight;
    spaceBeforeColon[2] = "2 : 0 0 0 0 0 0 0 0";
    valueTwo[1] = "1: 0 2 0 0 0 0 0 0";
    rowEight[0] = "8: 0 0 0 0 0 0 0 0";
    shortRow[5] = "5: 0 0 0 0 0 0 0";
    trailing[4] = "4: 0 0 0 0 0 0 0 0 0";
    // In the case with text after the keyword, substr(14) cuts off "weaving_draft" and its line
    // break, 13 + 1 characters, so that the altered first line takes their place.
    const Case cases[] = {
        {"a space before the colon", DraftWithTieup(spaceBeforeColon)},
        {"a value other than 0 and 1", DraftWithTieup(valueTwo)},
        {"a row beyond 7", DraftWithTieup(rowEight)},
        {"seven values", DraftWithTieup(shortRow)},
        {"nine values", DraftWithTieup(trailing)},
        {"seven tie-up lines", DraftWithTieup(std::vector<std::string>(7, row))},
        {"no end line", DraftWithTieup(eight, "")},
        {"another end line", DraftWithTieup(eight, "end_weaving\n")},
        {"text after the keyword", "weaving_draft extra\n" + DraftWithTieup(eight).substr(14)},
        {"the patterns out of order", "weaving_draft\nweft_pattern \"1\"\n"},
        {"a pattern of 256 bytes", "weaving_draft\nwarp_pattern \"" + std::string(256, '1') + "\"\n"},
        {"two strings on a pattern line", "weaving_draft\nwarp_pattern \"1\" \"2\"\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(reads(c.text)) << c.why;
}

TEST_F(WeaveTokens, DraftPlaysIntoTheCurrentWeaving) {
    weaving* w = weaving::instance();
    // Every cell is set to 9, a value the draft does not hold, so a cell that the playback left
    // alone would show up in the checks of [0][8] and [31][31].
    std::memset(w->tieup, 9, sizeof w->tieup);
    ASSERT_TRUE(play(kDraft));
    w = weaving::instance();
    EXPECT_EQ(w->threading_text, "1-4");
    EXPECT_EQ(w->treadling_text, "12");
    EXPECT_EQ(w->warp_color_text, "R");
    EXPECT_EQ(w->weft_color_text, "WB");
    // The texts are expanded as part of the playback: "1-4" runs through 1, 2, 3, 4 and gives four
    // warp threads, and "12" gives two rows.
    EXPECT_EQ(w->threading_length, 4);
    EXPECT_EQ(w->drawdown_rows, 2);
    EXPECT_EQ(w->tieup[7][7], 1);
    // All 1,024 bytes are replaced: those outside the square are 0.
    EXPECT_EQ(w->tieup[0][8], 0);
    EXPECT_EQ(w->tieup[31][31], 0);
    EXPECT_EQ(w->warp_colors.at(0), 0xFF0000u);
    EXPECT_FALSE(aborted);
}

TEST_F(WeaveTokens, ADraftTextThatDoesNotExpandStopsThePlayback) {
    std::string bad = kDraft;
    // "((" is a valid quoted string, so the line still reads; it fails only when the playback
    // tries to expand it as a pattern.
    bad.replace(bad.find("\"12\""), 4, "\"((\"");
    EXPECT_FALSE(play(bad)) << "aborted";
    // The warp text "1-4" comes first and is good in itself, yet it is not taken over either: a
    // draft is applied whole or not at all.
    EXPECT_EQ(weaving::instance()->threading_text, "1-8 -> 400") << "nothing applied";
    std::string badColour = kDraft;
    badColour.replace(badColour.find("\"R\""), 3, "\"\"");
    EXPECT_FALSE(play(badColour)) << "an empty colour text";
}

TEST_F(WeaveTokens, EditWeaveRecordsADraftThatReplaysTheSame) {
    weaving* w = weaving::instance();
    w->set_texts("12343", "RG", "4-1", "B");
    // This cell lies outside the 8 by 8 square that the tieup lines can express. It survives only
    // because the recorded bytes themselves are replayed below, without a detour through text.
    w->tieup[20][20] = 1;
    w->expand_texts();
    // The recording has to be in place before edit_weaving() runs, as its bytes are what that call
    // records.
    orvella_test::RecordingChannel recording;
    edit_weaving();
    const std::vector<unsigned char> bytes = recording.bytes();
    ASSERT_FALSE(bytes.empty());
    // The weaving is dropped so that the values checked below can come only from the replayed
    // token and not from the instance edited above.
    weaving::finalize_instance();
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "draft", false));
    w = weaving::instance();
    EXPECT_EQ(w->threading_text, "12343");
    EXPECT_EQ(w->weft_color_text, "B");
    EXPECT_EQ(w->tieup[20][20], 1) << "a recorded draft carries the whole tie-up";
}

TEST_F(WeaveTokens, SliderLinesPlayBackAsFixedSettings) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop check a different setting for each line.
        int32_t WeaveGlobals::*setting;
        int32_t value;
        const char* written;
    };
    // Settings are 16.16 fixed point. A scale of 4 is 4 * 65536 = 262144; a thickness is a
    // fraction of one, so 50 percent is 32768, and 33 percent is 21626.88, rounded to 21627. The
    // word "percent" may be left out when reading but is always written for the thickness lines
    // here, and 21627 must come back as 33.
    const Case cases[] = {
        {"h_scale_slider 4\n", &WeaveGlobals::h_scale, 262144, "h_scale_slider 4\n"},
        {"v_scale_slider 20\n", &WeaveGlobals::v_scale, 20 << 16, "v_scale_slider 20\n"},
        {"h_thick_slider 50 percent\n", &WeaveGlobals::h_thickness, 32768, "h_thick_slider 50 percent\n"},
        {"h_thick_slider 33\n", &WeaveGlobals::h_thickness, 21627, "h_thick_slider 33 percent\n"},
        {"v_thick_slider 0 percent\n", &WeaveGlobals::v_thickness, 0, "v_thick_slider 0 percent\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(play(c.line)) << c.line;
        EXPECT_EQ(WeaveGlobals::instance().*c.setting, c.value) << c.line;
        EXPECT_EQ(toText(fromText(c.line)), c.written);
    }
    // The settings apply to the weaving: cells of 4 pixels, threads of 50 %.
    ASSERT_TRUE(play("h_scale_slider 4\nh_thick_slider 50 percent\n"));
    // Half of a 4-pixel cell is thread, which gives 2 pixels, and the remaining 2 are spacing.
    EXPECT_EQ(weaving::instance()->warp_thickness, 2);
    EXPECT_EQ(weaving::instance()->warp_spacing, 2);

    // A scale of 3.4 is written as 3 and so comes back as 3.0.
    orvella_test::RecordingChannel recording;
    // 3.4 * 65536 is cut to 222822. That is 3 * 65536 plus 26214, and the text form drops this
    // remainder.
    rec_long_parameter_change(kParamWeaveHScale, int32_t(3.4 * 65536));
    const std::vector<unsigned char> bytes = recording.bytes();
    EXPECT_EQ(toText(bytes), "h_scale_slider 3\n");
}

TEST_F(WeaveTokens, SettingValuesOutsideTheirRangeAreRefused) {
    // The numbers lie just outside the limits: 0 and 21 for a scale, where 20 is accepted above,
    // and -1 and 101 for a percentage. The other lines have a missing, wrong or surplus word.
    for (const char* line : {"h_scale_slider 0\n", "v_scale_slider 21\n", "h_thick_slider 101 percent\n",
                             "v_thick_slider -1 percent\n", "h_scale_slider\n", "h_scale_slider x\n",
                             "fiber_type maybe\n", "put_color now\n", "weave_body \"a\" \"b\" size 1000001\n",
                             "weave_body \"a\" \"b\" size -1\n", "weaving \"only one\"\n", "weaving \"a\" \"b\" c\n"})
        EXPECT_FALSE(reads(line)) << line;
    // A recorded value the setting cannot take stops the playback.
    orvella_test::RecordingChannel recording;
    // Recording the value directly goes round the check made when a text line is read, so it is
    // the playback's own range check that must refuse the 0.
    rec_long_parameter_change(kParamWeaveHScale, 0);
    const std::vector<unsigned char> bytes = recording.bytes();
    EXPECT_FALSE(playback_session(bytes.data(), bytes.size(), "bad", false)) << "aborted";
    EXPECT_EQ(WeaveGlobals::instance().h_scale, 0);
}

TEST_F(WeaveTokens, FiberTypeAndColourLines) {
    for (const char* line : {"fiber_type checked\n", "fiber_type unchecked\n", "put_color\n", "get_color\n"})
        EXPECT_EQ(toText(fromText(line)), line);
    ASSERT_TRUE(play("fiber_type checked\n"));
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    // Playing both forms in turn shows that the line sets the type in either direction and does
    // not merely leave the earlier one standing.
    ASSERT_TRUE(play("fiber_type unchecked\n"));
    EXPECT_EQ(weaving::instance()->render_type, kWeaveFlat);
    // No colour set can be made without the colour area: the step fails.
    EXPECT_FALSE(play("get_color\n")) << "aborted";
}

TEST_F(WeaveTokens, WeaveBodyDataLines) {
    // Size 0: the header line alone.
    EXPECT_EQ(toText(fromText("weave_body \"lib\" \"w\" size 0\n")), "weave_body \"lib\" \"w\" size 0\n");
    // 100 bytes: one line of 64 and one of 36.
    std::string data;
    // Each turn adds one byte as two digits, "0f" for even i and "A5" for odd, 200 characters in
    // all. The lower-case f is there to show that the text written back has upper-case digits.
    for (int i = 0; i < 100; ++i) data += (i % 2 ? "A5" : "0f");
    // The input is split after 50 bytes, not 64. Reading joins the data lines up to the stated
    // size and writing wraps them anew, so the text written back differs from this one in its line
    // breaks.
    const std::string text = "weave_body \"lib\" \"w\" size 100\n  hex_data  " + data.substr(0, 100) + "\n" +
                             "  hex_data  " + data.substr(100) + "\n";
    bool ok = false;
    const std::string back = toText(fromText(text, &ok));
    ASSERT_TRUE(ok);
    const std::size_t first = back.find("  hex_data  "), second = back.find("  hex_data  ", first + 1);
    ASSERT_NE(second, std::string::npos);
    // The prefix "  hex_data  " is 12 characters long. What follows up to the line break is two
    // digits for each byte: 64 bytes give 128 digits, and 36 give 72.
    EXPECT_EQ(back.find('\n', first) - first - 12, 128u);
    EXPECT_EQ(back.find('\n', second) - second - 12, 72u);
    EXPECT_NE(back.find("0FA50FA5"), std::string::npos) << "upper-case digits";

    // A malformed byte gives error 22.
    alerts.shown.clear();
    EXPECT_FALSE(reads("weave_body \"lib\" \"w\" size 2\n  hex_data  0G\n"));
    // Exactly one alert, asserted before its text is read: the first bad byte ends the reading
    // with a single message.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("not allowed there (line 2)"), std::string::npos) << alerts.shown[0];
    // Fewer data lines than the size asks for.
    EXPECT_FALSE(reads("weave_body \"lib\" \"w\" size 4\n  hex_data  0102\n"));
    // A body whose weave is not found is passed over.
    EXPECT_TRUE(play("weave_body \"lib\" \"w\" size 2\n  hex_data  0102\n"));
    // Passing over the body counts as success, so the playback goes on and the abort flag stays
    // clear.
    EXPECT_FALSE(aborted);
}

TEST_F(WeaveTokens, DamagedTokensAreRefused) {
    bool ok = false;
    auto bytes = fromText(kDraft, &ok);
    ASSERT_TRUE(ok);
    // A text length beyond the token, and a header length the texts do not fill.
    auto longer = bytes;
    // Byte 9 is the low byte of the first text's length word. It goes from 4 to 127, so the second
    // text would be looked for far from where it starts.
    longer[9] = 0x7F;
    auto shorter = bytes;
    // Byte 7 is the low byte of the token length, which drops from 1054 to 1052. The texts and the
    // 1,024 tie-up bytes then no longer add up to it.
    shorter[7] = uint8_t(shorter[7] - 2);
    for (const auto& damaged : {longer, shorter}) {
        // The channel still gets all the bytes, so for the shortened token it is only the header's
        // claim that disagrees with the contents.
        session_channel* r = session_init(1, damaged.data(), damaged.size());
        token_header h;
        ASSERT_EQ(session_get_header(r, &h), 0);
        // The handler is called directly for a replay, so the answer checked is its own and not
        // the player's.
        EXPECT_FALSE(script_vocabulary().to_table[h.token].handler(kRequestReplay, r, &h, nullptr, false));
        session_dispose(r);
    }
    EXPECT_EQ(weaving::instance()->threading_text, "1-8 -> 400") << "nothing applied";
}

// A draft's record with its tie-up shortened: each run of eight or more
// zero bytes as "<0*N>", and the tie-up's check boxes (list kind 1) as their
// offsets alone.
orvella_test::LineRecord DraftCompacted(orvella_test::LineRecord r) {
    std::string hex;
    // The walk goes two digits at a time, so a "00" is matched only on a byte boundary and never
    // across two bytes, as in "1001".
    for (std::size_t at = 0; at < r.forms.hex.size();) {
        std::size_t end = at;
        while (r.forms.hex.compare(end, 2, "00") == 0) end += 2;
        // 16 digits are 8 bytes. In kDraft the 1 of row 6 is at tie-up byte 198 and row 7 starts
        // at 224, so bytes 199 to 223 become "<0*25>"; shorter runs are copied as they are.
        if (end - at >= 16) {
            hex += "<0*" + std::to_string((end - at) / 2) + ">";
            at = end;
        } else {
            hex += r.forms.hex.substr(at, 2);
            at += 2;
        }
    }
    r.forms.hex = hex;
    // The token is listed twice, once as read from the given form and once after being written
    // back, and both listings are shortened alike so they can be compared.
    for (std::string* listed : {&r.forms.listed, &r.written.listed}) {
        std::string kept, boxes;
        for (std::size_t at = 0; at < listed->size();) {
            std::size_t end = listed->find_first_of(";\n", at);
            // When no separator is left, the entry runs to the last character. The end + 1 below
            // then equals the size, and the loop ends.
            if (end == std::string::npos) end = listed->size() - 1;
            const std::string entry = listed->substr(at, end + 1 - at);
            // The "@" is part of the match, so the texts' entries, which begin with "16@", are
            // kept whole. From an entry such as "1@30+..." only "30," is taken, the part between
            // "@" and "+".
            if (entry.rfind("1@", 0) == 0)
                boxes += entry.substr(2, entry.find('+') - 2) + ",";
            else
                kept += entry;
            at = end + 1;
        }
        *listed = kept + (boxes.empty() ? "" : "boxes " + boxes);
    }
    return r;
}

// Every form of the draft and body lines and of damaged tokens of theirs:
// the token's bytes, the script list, the text written back, the alerts,
// and the lines refused.
TEST_F(WeaveTokens, DraftAndBodyFormsAreKeptByteForByte) {
    const std::string rows = "  tieup 0: 1 0 0 0 0 0 0 0\n  tieup 1: 0 1 0 0 0 0 0 0\n  tieup 2: 0 0 1 0 0 0 0 0\n"
                             "  tieup 3: 0 0 0 1 0 0 0 0\n  tieup 4: 0 0 0 0 1 0 0 0\n  tieup 5: 0 0 0 0 0 1 0 0\n"
                             "  tieup 6: 0 0 0 0 0 0 1 0\n";
    const std::string texts = "warp_pattern \"1-4\"\nweft_pattern \"12\"\nwarp_color_pattern \"R\"\nweft_color_pattern \"WB\"\n";
    // A refused line has false, no bytes and no list, but an alert. In the second case "-0" reads
    // as 0, so the last run of zeros is 793 bytes instead of 792. For a body, the word after the
    // header is the size of both padded names: "ab" takes 4 and "c" takes 2, giving 6, and the
    // token is 8 + 2 + 6 = 16 bytes before any data. Data bytes beyond the stated size are
    // dropped: five given for size 4 leave four.
    const orvella_test::LineRecordCase lines[] = {
        {kDraft,
         {{true, "007B00000000041E0004312D34000004313200000002520000045742000001<0*32>01<0*32>01<0*32>01<0*32>01<0*32>01<0*32>01<0*25>0101010101010101<0*792>",
           "16@8+6 0..0 0..0 0..0 ;16@14+6 0..0 0..0 0..0 ;16@20+4 0..0 0..0 0..0 ;16@24+6 0..0 0..0 0..0 ;\nboxes 30,31,32,33,34,35,36,37,62,63,64,65,66,67,68,69,94,95,96,97,98,99,100,101,126,127,128,129,130,131,132,133,158,159,160,161,162,163,164,165,190,191,192,193,194,195,196,197,222,223,224,225,226,227,228,229,254,255,256,257,258,259,260,261,"},
          {"weaving_draft\nwarp_pattern \"1-4\"\nweft_pattern \"12\"\nwarp_color_pattern \"R\"\nweft_color_pattern \"WB\"\n  tieup 0: 1 0 0 0 0 0 0 0\n  tieup 1: 0 1 0 0 0 0 0 0\n  tieup 2: 0 0 1 0 0 0 0 0\n  tieup 3: 0 0 0 1 0 0 0 0\n  tieup 4: 0 0 0 0 1 0 0 0\n  tieup 5: 0 0 0 0 0 1 0 0\n  tieup 6: 0 0 0 0 0 0 1 0\n  tieup 7: 1 1 1 1 1 1 1 1\nend_weaving_draft\n#0",
           "16@8+6 0..0 0..0 0..0 ;16@14+6 0..0 0..0 0..0 ;16@20+4 0..0 0..0 0..0 ;16@24+6 0..0 0..0 0..0 ;\nboxes 30,31,32,33,34,35,36,37,62,63,64,65,66,67,68,69,94,95,96,97,98,99,100,101,126,127,128,129,130,131,132,133,158,159,160,161,162,163,164,165,190,191,192,193,194,195,196,197,222,223,224,225,226,227,228,229,254,255,256,257,258,259,260,261,"},
          ""}},
        {"weaving_draft\n" + texts + rows + "tieup 7:1 1 1 1 1 1 1 -0\nend_weaving_draft\n",
         {{true, "007B00000000041E0004312D34000004313200000002520000045742000001<0*32>01<0*32>01<0*32>01<0*32>01<0*32>01<0*32>01<0*25>01010101010101<0*793>",
           "16@8+6 0..0 0..0 0..0 ;16@14+6 0..0 0..0 0..0 ;16@20+4 0..0 0..0 0..0 ;16@24+6 0..0 0..0 0..0 ;\nboxes 30,31,32,33,34,35,36,37,62,63,64,65,66,67,68,69,94,95,96,97,98,99,100,101,126,127,128,129,130,131,132,133,158,159,160,161,162,163,164,165,190,191,192,193,194,195,196,197,222,223,224,225,226,227,228,229,254,255,256,257,258,259,260,261,"},
          {"weaving_draft\nwarp_pattern \"1-4\"\nweft_pattern \"12\"\nwarp_color_pattern \"R\"\nweft_color_pattern \"WB\"\n  tieup 0: 1 0 0 0 0 0 0 0\n  tieup 1: 0 1 0 0 0 0 0 0\n  tieup 2: 0 0 1 0 0 0 0 0\n  tieup 3: 0 0 0 1 0 0 0 0\n  tieup 4: 0 0 0 0 1 0 0 0\n  tieup 5: 0 0 0 0 0 1 0 0\n  tieup 6: 0 0 0 0 0 0 1 0\n  tieup 7: 1 1 1 1 1 1 1 0\nend_weaving_draft\n#0",
           "16@8+6 0..0 0..0 0..0 ;16@14+6 0..0 0..0 0..0 ;16@20+4 0..0 0..0 0..0 ;16@24+6 0..0 0..0 0..0 ;\nboxes 30,31,32,33,34,35,36,37,62,63,64,65,66,67,68,69,94,95,96,97,98,99,100,101,126,127,128,129,130,131,132,133,158,159,160,161,162,163,164,165,190,191,192,193,194,195,196,197,222,223,224,225,226,227,228,229,254,255,256,257,258,259,260,261,"},
          ""}},
        {"weaving_draft more\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1 1\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 1)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7 : 1 1 1 1 1 1 1 1\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A keyword is missing (line 13)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 8: 1 1 1 1 1 1 1 1\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 13)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1 2\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 13)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A number is missing (line 13)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1 1 1\nend_weaving_draft\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 13)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1 1\nend_weaving_draft now\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 14)."}},
        {"weaving_draft\n" + texts + rows + "  tieup 7: 1 1 1 1 1 1 1 1\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The file ends where a continuation line was expected (line 14)."}},
        {"weaving_draft\nweft_pattern \"1\"\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A continuation line begins with the wrong keyword (line 2)."}},
        {"weave_body \"ab\" \"c\" size 0\n",
         {{true, "00A80000000000100006026162000163",
           "15@10+4 0..0 0..0 0..0 Weave library;15@14+2 0..0 0..0 0..0 Weave;\n"},
          {"weave_body \"ab\" \"c\" size 0\n#0",
           "15@10+4 0..0 0..0 0..0 Weave library;15@14+2 0..0 0..0 0..0 Weave;\n"},
          ""}},
        {"weave_body \"lib\" \"w\" size 4\n  hex_data  01020304\n",
         {{true, "00A80000000000140006036C6962017701020304",
           "15@10+4 0..0 0..0 0..0 Weave library;15@14+2 0..0 0..0 0..0 Weave;\n"},
          {"weave_body \"lib\" \"w\" size 4\n  hex_data  01020304\n#0",
           "15@10+4 0..0 0..0 0..0 Weave library;15@14+2 0..0 0..0 0..0 Weave;\n"},
          ""}},
        {"weave_body \"\" \"\" size 2\n  hex_data  a0 B1\n",
         {{true, "00A8000000000010000400000000A0B1",
           "15@10+2 0..0 0..0 0..0 Weave library;15@12+2 0..0 0..0 0..0 Weave;\n"},
          {"weave_body \"\" \"\" size 2\n  hex_data  A0B1\n#0",
           "15@10+2 0..0 0..0 0..0 Weave library;15@12+2 0..0 0..0 0..0 Weave;\n"},
          ""}},
        // An odd count of bytes would make an odd token length, which damages
        // the recording from there on: it is refused.
        {"weave_body \"a\" \"b\" size 3\n  hex_data  010203\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"weave_body \"a\" \"b\" size 4\n  hex_data  0102030405\n",
         {{true, "00A800000000001200040161016201020304",
           "15@10+2 0..0 0..0 0..0 Weave library;15@12+2 0..0 0..0 0..0 Weave;\n"},
          {"weave_body \"a\" \"b\" size 4\n  hex_data  01020304\n#0",
           "15@10+2 0..0 0..0 0..0 Weave library;15@12+2 0..0 0..0 0..0 Weave;\n"},
          ""}},
        {"weave_body \"a\" \"b\" size 2 more\n  hex_data  0102\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 1)."}},
        {"weave_body \"a\" \"b\" size -2\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"weave_body \"a\" \"b\" size 1000002\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 1)."}},
        {"weave_body \"a\" \"b\" size\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A number is missing (line 1)."}},
        {"weave_body \"a\" size 2\n  hex_data  0102\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A quoted string is not complete (line 1)."}},
        {"weave_body \"a\" \"b\" size 2\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The file ends where a continuation line was expected (line 2)."}},
    };
    // Only the actual record is compacted here; the expected ones above are already written in the
    // short form.
    for (const auto& c : lines)
        EXPECT_EQ(DraftCompacted(orvella_test::session_line_record(c.line, alerts.shown)), c.record) << c.line;
    // In the overlong text, 0x0402 is 1026 bytes, and 8 + 2 + 1026 + 6 + 1024 is the stated 2066.
    // All sizes agree, so the text's length alone is the ground for refusal. In the two cases with
    // a second token, that token is still listed after the first is refused; its first name is at
    // 18 or 20, counted from the start of the bytes: the first token's 8 or 10, then 8 of header
    // and 2 of size.
    const orvella_test::TokenRecordCase tokens[] = {
        // A text's length word past the token.
        {"007B00000000000C" "7FFF0000", {{"#3", "refused\n"}, 0}},
        // Texts that do not fill the token before the tie-up.
        {"007B000000000018" "00020000000200000002000000020000", {{"#3", "refused\n"}, 0}},
        // A negative length word.
        {"007B000000000010" "FFFE000000000000", {{"#3", "refused\n"}, 0}},
        // A text longer than a stored draft text may be.
        {"007B0000000008120402" + std::string(2052, '4') + std::string(12 + 2048, '0'), {{"#3", "refused\n"}, 0}},
        // Body: the names' size says 8 where the names take 6.
        {"00A80000000000180008026162000163" "0000000000000000", {{"#3", "refused\n"}, 0}},
        // Body: the header alone, then a whole body.
        {"00A8000000000008" "00A800000000001400060261620001630102" "0304", {{"#3", "refused\n15@18+4 0..0 0..0 0..0 Weave library;15@22+2 0..0 0..0 0..0 Weave;\n"}, 0}},
        // Body: a negative names' size.
        {"00A8000000000012FFFE0261620001630102", {{"#3", "refused\n"}, 0}},
        // Body: the names' size only.
        {"00A800000000000A0000" "00A80000000000100006026162000163", {{"#3", "refused\n15@20+4 0..0 0..0 0..0 Weave library;15@24+2 0..0 0..0 0..0 Weave;\n"}, 0}},
    };
    // The hex string is the failure message, as it is the only thing that identifies a case.
    for (const auto& c : tokens) EXPECT_EQ(orvella_test::session_token_record(c.hex, alerts.shown), c.record) << c.hex;
}

} // namespace
} // namespace script_test
