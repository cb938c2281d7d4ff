// The "path_body" script line: its text form, and bodies that are not path
// selections the reader accepts.
#include "masks/path_body_script.h"

#include "masks/frisket_pack.h"
#include "script/script_list.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "script_lines_fixture.h"
#include "support/alert_recorder.h"

#include <cstdio>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using masks_test::group;
using masks_test::square;
using masks_test::with_holes;

std::vector<script_list_element> g_pathBodyElements;
// The list callback gets no context argument, so the elements it is handed are gathered in a
// global that the test clears first.
void collectPathBodyElement(const script_list_element& e, short, short) { g_pathBodyElements.push_back(e); }

// Writes 64 bytes to a text line, each line opening with its own hex_data word; 130 bytes make
// lines of 64, 64 and 2. The separator goes only between pairs on the same line, never before the
// first.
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

// Gives every test the same packed body: a rendered, named square with a hole, and an open group
// with one member. That puts nested records into the bytes as well as top-level ones.
class PathBodyScriptTest : public masks_test::ScriptLinesTest {
protected:
    PathBodyScriptTest() : ScriptLinesTest(Zantiq::Orvella::Masks::attach_path_body_script) {}
    void SetUp() override {
        ScriptLinesTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the packing would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        Utility::queue q;
        initqueue(&q);
        frisket* named = with_holes(square(0, 0, 20, FRI_RENDERED), {square(4, 4, 3)});
        named->name = TKvoStringUTF8("Window");
        append_frisket(&q, named);
        append_frisket(&q, group({square(30, 30, 2)}, true));
        std::string error;
        ASSERT_TRUE(pack_frisket_queue(&q, 0, true, mBytes, error));
        // The packed bytes stand on their own, so the queue can go before any test runs.
        free_frisket_queue(&q);
        ASSERT_GT(mBytes.size(), 128u) << "more than two lines of text";
    }
    std::vector<uint8_t> mBytes;
};

TEST_F(PathBodyScriptTest, TheTextFormReadsAndWritesBackTheSameLines) {
    bool ok = false;
    const std::vector<unsigned char> session = orvella_test::session_from_text(Line(mBytes), &ok);
    ASSERT_TRUE(ok) << Line(mBytes);
    // The comparison is exact, so the writer must break its lines after 64 bytes and use
    // upper-case digits, just as Hex does.
    EXPECT_EQ(orvella_test::session_to_text(session), Line(mBytes));
    // Blanks between the pairs read as the same token.
    const std::vector<unsigned char> spaced =
        orvella_test::session_from_text(Line(mBytes, " "), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(spaced, session);
}

// Each body differs from an acceptable one in a single respect, and every refusal must raise an
// alert and leave the session without a token.
TEST_F(PathBodyScriptTest, BodiesThatAreNotReadablePathSelectionsAreRefused) {
    std::vector<uint8_t> far = mBytes;
    far[8] = 0xF0; // the first record's offset beyond the end
    std::vector<uint8_t> other = mBytes;
    other[0] = 'X';
    std::vector<uint8_t> odd = mBytes;
    // One byte past the packed body; Line writes the larger size too, so the size and the data
    // still agree and only the length itself is at fault.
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
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        alerts.shown.clear();
        // Starts as true so that the false below has to come from the reader.
        bool ok = true;
        const std::vector<unsigned char> session = orvella_test::session_from_text(k.text, &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(alerts.shown.empty()) << "the reader says why";
        EXPECT_EQ(orvella_test::session_to_text(session), "") << "no token is written";
    }
    // The recorder is a local, so the slot must let go of it before the test returns.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

// The token: header, the names' size, each name padded to an even size, the
// bytes as they are; its list elements are the two names; a replay checks the
// bytes again.
TEST_F(PathBodyScriptTest, TheTokenHoldsThePaddedNamesThenTheBytes) {
    bool ok = false;
    const std::string line = "path_body \"ab\" \"c\" size " + std::to_string(mBytes.size()) + "\n" + Hex(mBytes);
    const std::vector<unsigned char> session = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok);
    // The length counts the whole token: 8 bytes of header, 2 for the names' size, 6 of names,
    // then the body.
    const uint32_t length = uint32_t(16 + mBytes.size());
    // The length is stored high byte first. Each name is a count byte followed by its characters:
    // "ab" takes 3 bytes and gets one zero to reach 4, while "c" takes 2 and needs none, which
    // makes the names' size 6.
    const std::vector<unsigned char> head{0, 236, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
                                          uint8_t(length >> 8), uint8_t(length), 0, 6, 2, 'a', 'b', 0, 1, 'c'};
    ASSERT_EQ(session.size(), head.size() + mBytes.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), session.begin()));
    EXPECT_TRUE(std::equal(mBytes.begin(), mBytes.end(), session.begin() + long(head.size())));
    EXPECT_EQ(orvella_test::session_to_text(session), line);

    // Opens a fresh channel for each request, so every handler starts at the first byte of the
    // token, and picks the handler by the token number read from the header.
    const auto handle = [&](short request, const std::vector<unsigned char>& bytes) {
        session_channel* r = session_init(1, bytes.data(), bytes.size());
        token_header h;
        EXPECT_EQ(session_get_header(r, &h), 0);
        const bool answer = script_vocabulary().to_table[h.token].handler(request, r, &h, nullptr, false);
        session_dispose(r);
        return answer;
    };
    g_pathBodyElements.clear();
    script_list().sl_elt_proc = collectPathBodyElement;
    // Switches on every element for display, so that a filter cannot hide one of the two names.
    for (bool& d : script_list().display_element) d = true;
    EXPECT_TRUE(handle(kRequestList, session));
    script_list().sl_elt_proc = nullptr;
    ASSERT_EQ(g_pathBodyElements.size(), 2u);
    // Offsets count from the start of the token: 8 bytes of header and 2 of names' size put the
    // first name at 10, and its padded 4 bytes put the second at 14.
    EXPECT_EQ(g_pathBodyElements[0].value_offset, 10);
    EXPECT_EQ(g_pathBodyElements[0].value_size, 4);
    EXPECT_EQ(g_pathBodyElements[1].value_offset, 14);
    EXPECT_EQ(g_pathBodyElements[1].value_size, 2);

    // A replay reads the whole token and refuses bytes that are not path
    // selections, without an alert.
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    EXPECT_TRUE(handle(kRequestReplay, session));
    std::vector<unsigned char> damaged = session;
    // head.size() is the index of the first body byte, so the header and names stay intact and
    // only the check of the bytes can refuse the token.
    damaged[head.size()] = 'X';
    EXPECT_FALSE(handle(kRequestReplay, damaged));
    EXPECT_TRUE(alerts.shown.empty());
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
