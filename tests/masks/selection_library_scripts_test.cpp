// The selection library's script lines in their text and token forms.
#include "masks/selection_library_scripts.h"

#include "script_lines_fixture.h"

namespace {


class SelectionLibraryScriptsTest : public masks_test::ScriptLinesTest {
protected:
    SelectionLibraryScriptsTest() : ScriptLinesTest(Zantiq::Orvella::Masks::attach_selection_library_scripts) {}
};

TEST_F(SelectionLibraryScriptsTest, TheLinesReadAndWriteBackAndTheirNamesArePadded) {
    struct Case {
        std::string line;
        // A name takes a length byte plus its characters, rounded up to even: "Sels" is 1 + 4 = 5,
        // so 6; "Window" is 7, so 8. The u-umlaut counts as one byte, so that name is 1 + 9 = 10.
        size_t token_length; // header 8 bytes, the padded name, the points
    };
    // Coordinates are spelled eight wide with three decimals because the written text must equal
    // the line exactly.
    const std::vector<Case> cases = {
        {"path_library_change \"Sels\"\n", 8 + 6},
        {"path_library_change \"Paths\"\n", 8 + 6},
        {"place_path \"Window\" x    1.500 y   -2.250\n", 8 + 8 + 8},
        {"place_path \"Fenster \xc3\xbc\" x    0.000 y  100.000\n", 8 + 8 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = false;
        const std::vector<unsigned char> session = orvella_test::session_from_text(c.line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(session), c.line);
        // A lower bound only, as this is the whole session's size.
        EXPECT_GE(session.size(), c.token_length);
    }
    // Refused for a missing y, then for a missing name twice.
    for (const char* bad : {"place_path \"Window\" x 1.5\n", "place_path x 1 y 2\n", "path_library_change\n"}) {
        // Starts true so that a reader leaving it unset fails the check.
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

} // namespace
