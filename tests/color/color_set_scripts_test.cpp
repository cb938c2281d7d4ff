// The colour sets' script lines: their tokens and text forms, the lines
// refused, what the script list shows, and a played script that edits the
// sets as the panel does and records what it did.
#include "color_set_workspace.h"

#include "color/color_set_scripts.h"
#include "color/posterize_color_set.h"
#include "script/playback.h"

using namespace color_test;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;

// Each test begins with a single set, Start, holding one grey and with nothing selected. The sets
// live in one shared instance, so the base fixture's TearDown puts it back to one empty set for
// the next test.
class ColorSetScripts : public ColorSetStorage {
protected:
    void SetUp() override {
        ColorSetStorage::SetUp();
        // The handlers are attached once the base set-up has registered the colour area, and
        // before a test reads or plays a line.
        attach_color_set_script_handlers();
        attach_posterize_color_set_command();
        OneSet(L"Start", {{L"grey", 0x808080u}});
    }
};

TEST_F(ColorSetScripts, LinesTurnIntoTokensAndBack) {
    const struct {
        const char* line;
        const char* hex;
    } cases[] = {
        {"posterize_using_color_set\n", "007E000000000008"},
        {"new_color_set\n", "0076000000000008"},
        {"add_color\n", "0077000000000008"},
        {"color_set_square_store index 40\n", "008500000000000A0028"},
        {"open_color_set \"Oils\"\n", "007A00000000000E044F696C7300"},
        {"open_color_set \"Höst 秋\"\n", "007A0000000000120948C3B6737420E7A78B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line, &ok);
        ASSERT_TRUE(ok);
        // Only the leading bytes are compared, so what follows the line's own token does not
        // matter. For index 40 the digits end in 0028, which is 40 in hexadecimal, right after the
        // first eight bytes.
        EXPECT_EQ(orvella_test::session_hex(bytes).substr(0, std::string(c.hex).size()), c.hex);
        // Writing the bytes back must give the same text, with quotes, accents and line end.
        EXPECT_EQ(orvella_test::session_to_text(bytes), c.line);
    }
    // Refused are an index of 256 or below 0, a word too many, and a missing index or name.
    for (const char* line : {"color_set_square_store index 256\n", "color_set_square_store index -1\n",
                             "color_set_square_store index 4 more\n", "color_set_square_store\n",
                             "open_color_set\n", "add_color now\n"}) {
        SCOPED_TRACE(line);
        // Starts as true, so a reader that does not report the failure is caught.
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(ColorSetScripts, TheScriptListShowsTheKeyAndTheIndex) {
    const orvella_test::LineForms open = orvella_test::session_line_forms("open_color_set \"Oils\"\n");
    const orvella_test::LineForms store = orvella_test::session_line_forms("color_set_square_store index 7\n");
    ASSERT_TRUE(open.read);
    ASSERT_TRUE(store.read);
    EXPECT_NE(open.listed.find("@8+"), std::string::npos) << open;
    // The index takes two bytes after the first eight, as in the token digits above. A name varies
    // in length, so for open_color_set only the place is checked.
    EXPECT_NE(store.listed.find("@8+2 0..10000"), std::string::npos) << store;
}

TEST_F(ColorSetScripts, APlayedScriptEditsTheSetsAndRecordsWhatItDid) {
    const std::string script = "new_color_set\n"
                               "color red 10 green 20 blue 30\n"
                               "add_color\n"
                               "add_color\n"
                               "color red 1 green 2 blue 3\n"
                               "color_set_square_store index 0\n"
                               "color_set_square_store index 40\n"
                               "open_color_set \"Missing\"\n"
                               "open_color_set \"Start\"\n";
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(script, &ok);
    ASSERT_TRUE(ok);
    // Made after the text is turned into bytes and before playback, so it holds what the played
    // commands record.
    Recording recording;
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "sets", false));
    // The second add finds the colour there already; an index without a
    // colour and a set nobody has change nothing and record nothing.
    EXPECT_EQ(recording.text(), "new_color_set\n"
                                "color red 10 green 20 blue 30\n"
                                "add_color\n"
                                "color red 1 green 2 blue 3\n"
                                "color_set_square_store index 0\n"
                                "open_color_set \"Start\"\n");
    const ColorSets& s = ColorSets::instance();
    // Start and the new set: asking for Missing has not made a third.
    ASSERT_EQ(s.sets.size(), 2u);
    ASSERT_EQ(s.sets[1].entries.size(), 1u);
    // The colour 10, 20, 30 was added as 0x0A141E; storing 1, 2, 3 at index 0 replaced it, which
    // gives 0x010203 and still one entry.
    EXPECT_EQ(s.sets[1].entries[0].colour, 0x010203u);
    EXPECT_EQ(s.current, 0u);
    EXPECT_EQ(KeyOfSet(s.sets[s.current]), L"Start");
    EXPECT_EQ(s.colours.count(), 1u) << "the panel shows the set switched to";
}
