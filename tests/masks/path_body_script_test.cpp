// The "path_body" script line: its text form, and bodies that are not path
// selections the reader accepts.
#include "masks/path_body_script.h"

#include "masks/frisket_pack.h"
#include "script_lines_fixture.h"
#include "support/alert_recorder.h"

#include <cstdio>

namespace {

using masks_test::group;
using masks_test::square;
using masks_test::with_holes;

std::string Hex(const std::vector<uint8_t>& bytes, const char* between = "") {
    std::string out;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0)
            out += (i ? "\n" : "") + std::string("  hex_data  ");
        else
            out += between;
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        out += pair;
    }
    return out + "\n";
}

std::string Line(const std::vector<uint8_t>& bytes, const char* between = "") {
    return "path_body \"Paths\" \"Window\" size " + std::to_string(bytes.size()) + "\n" +
           Hex(bytes, between);
}

class PathBodyScriptTest : public masks_test::ScriptLinesTest {
protected:
    PathBodyScriptTest() : ScriptLinesTest(masks::attach_path_body_script) {}
    void SetUp() override {
        ScriptLinesTest::SetUp();
        if (HasFatalFailure()) return;
        queue q;
        initqueue(&q);
        frisket* named = with_holes(square(0, 0, 20, FRI_RENDERED), {square(4, 4, 3)});
        named->name = TKvoStringUTF8("Window");
        append_frisket(&q, named);
        append_frisket(&q, group({square(30, 30, 2)}, true));
        std::string error;
        ASSERT_TRUE(pack_frisket_queue(&q, 0, true, mBytes, error));
        free_frisket_queue(&q);
        ASSERT_GT(mBytes.size(), 128u) << "more than two lines of text";
    }
    std::vector<uint8_t> mBytes;
};

TEST_F(PathBodyScriptTest, TheTextFormReadsAndWritesBackTheSameLines) {
    bool ok = false;
    const std::vector<unsigned char> session = orvella_test::session_from_text(Line(mBytes), &ok);
    ASSERT_TRUE(ok) << Line(mBytes);
    EXPECT_EQ(orvella_test::session_to_text(session), Line(mBytes));
    // Blanks between the pairs read as the same token.
    const std::vector<unsigned char> spaced =
        orvella_test::session_from_text(Line(mBytes, " "), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(spaced, session);
}

TEST_F(PathBodyScriptTest, BodiesThatAreNotReadablePathSelectionsAreRefused) {
    std::vector<uint8_t> far = mBytes;
    far[8] = 0xF0; // the first record's offset beyond the end
    std::vector<uint8_t> other = mBytes;
    other[0] = 'X';
    std::vector<uint8_t> odd = mBytes;
    odd.push_back(0);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"offset beyond the end", Line(far)},
        {"not path selections", Line(other)},
        {"not whole words", Line(odd)},
        {"a digit that is not hexadecimal",
         "path_body \"a\" \"b\" size 8\n  hex_data  544B53G600000000\n"},
        {"a size beyond the largest", "path_body \"a\" \"b\" size 1000001\n"},
    };
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Framework::AlertPresenterSlot::set(&alerts);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        alerts.shown.clear();
        bool ok = true;
        const std::vector<unsigned char> session = orvella_test::session_from_text(k.text, &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(alerts.shown.empty()) << "the reader says why";
        EXPECT_EQ(orvella_test::session_to_text(session), "") << "no token is written";
    }
    Zantiq::Orvella::Framework::AlertPresenterSlot::set(nullptr);
}

} // namespace
