// The script lines full_selection_path and item_selection_path: their text
// forms read into tokens and written back, lines refused with the reader's
// error, the recorders, playback through the script player (recording the
// line again) and the script list's values.
#include "shapes/selection_path_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "polygon_fixture.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "shapes/selection_path.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace selection_path_scripts_cases {

struct DocumentHost : Zantiq::Orvella::Script::IPlaybackHost {
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
};

struct CurrentLayerModel : Picture::ILayersModel {
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool, bool) override { c->set_selected_cruiser(item); }
};

std::string Lines(const char* first, const std::vector<std::string>& data) {
    std::string text = std::string(first) + "\n";
    for (const std::string& line : data) text += "  string_data  " + line + "\n";
    return text;
}

// A document of three shapes; the middle one has three points.
class SelectionPathLines : public ::testing::Test {
protected:
    void SetUp() override {
        reset_session_channels();
        script_sessions().session_storage_type = 0;
        ASSERT_TRUE(initialize_scripts());
        Shapes::attach_selection_path_scripts(true);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&host);
        Registered<Picture::ILayersModel>::set(&model);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        doc = new Picture::canvas(false);
        Picture::canvas::SetCanvasMainBuffer(doc);
        for (int i = 0; i < 3; ++i) {
            shapes[i] = shape_tests::StraightPolygon({{0, 0}, {4, 0}, {4, 4}}, true,
                                                      [](Shapes::control_point&, int) {});
            append_cruiser(&doc->children, shapes[i]);
        }
    }
    void TearDown() override {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        while (!emptyqueue(&doc->children)) {
            Picture::cruiser* item = Picture::cruiser::FromLink(doc->children.next);
            Utility::remqueue(&item->link);
            dispose_cruiser(item);
        }
        doc->Dispose();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Registered<Picture::ILayersModel>::set(nullptr);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        Shapes::attach_selection_path_scripts(false);
        kill_all_sessions();
        terminate_script_tables();
    }
    // The text read into a session and written back; empty when refused.
    static std::string Read(const std::string& text, bool* ok) {
        const std::vector<unsigned char> session = orvella_test::session_from_text(text, ok);
        return *ok ? orvella_test::session_to_text(session) : std::string();
    }
    // Plays script text; what the playback recorded again comes back as text.
    static bool Play(const std::string& text, std::string* recorded) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
        orvella_test::RecordingChannel channel;
        const bool played = playback_session(script.data(), script.size(), "paths", false);
        *recorded = channel.text();
        return played;
    }
    uint32_t PointBits(int s, int i) const {
        return shape_tests::Records(shapes[s])[i].flags & (Shapes::kPointSelected | Shapes::kPointWingsShown);
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    DocumentHost host;
    CurrentLayerModel model;
    Picture::canvas* doc = nullptr;
    Picture::shape* shapes[3] = {};
};

TEST_F(SelectionPathLines, TextFormsReadAndWriteBack) {
    const std::string path130 = std::string(128, '7') + "~~";
    struct Case {
        std::string text, written;
    };
    const Case cases[] = {
        // The empty selection: n = 2, one data line.
        {Lines("full_selection_path size 2", {"~~"}), Lines("full_selection_path size 2", {"~~"})},
        // 130 characters: lines of 64, 64 and 2.
        {Lines("full_selection_path size 130", {path130}),
         Lines("full_selection_path size 130", {path130.substr(0, 64), path130.substr(64, 64), path130.substr(128)})},
        // Blanks between the characters are not part of the text.
        {Lines("full_selection_path size 4", {"( 2 ) ~"}), Lines("full_selection_path size 4", {"(2)~"})},
        {Lines("full_selection_path size 4", {"(2", ")~"}), Lines("full_selection_path size 4", {"(2)~"})},
        {Lines("item_selection_path all_cpts size 4", {"(0)~"}),
         Lines("item_selection_path all_cpts size 4", {"(0)~"})},
        {"full_selection_path size 0\n", "full_selection_path size 0\n"},
        // The line reader takes control characters for blanks.
        {"full_selection_path size 2\n  string_data  ~\x01~\n", Lines("full_selection_path size 2", {"~~"})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        bool ok = false;
        const std::string written = Read(k.text, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(written, k.written);
    }
}

TEST_F(SelectionPathLines, MalformedLinesAreRefused) {
    struct Case {
        std::string text;
        short code; // the reader's error code, or 0 for any
    };
    const Case cases[] = {
        {"full_selection_path\n", 0},
        {"full_selection_path size -1\n  string_data  ~~\n", 0},
        {"full_selection_path size 100000001\n", 0},
        {"full_selection_path size 2 extra\n  string_data  ~~\n", 0},
        {"full_selection_path size 4\n  string_data  ~~\n", 0},                 // the data runs out
        {"full_selection_path size 2\n  hex_data  ~~\n", 0},                    // wrong continuation
        {"full_selection_path size 2\n  string_data  ~\x01\n", 0},              // a control character is a blank
        {"full_selection_path size 2\n  string_data  ~\xC3\xA9\n", 22},         // a byte of 128 or more
        {"full_selection_path size 2\n  string_data  ~~~\n", 0},                // the line goes on
        {"item_selection_path all size 2\n  string_data  ~~\n", 0},
        {"item_selection_path size 2\n  string_data\n", 22},                    // an empty data line
        // A blank is never part of the text: the size counts one too many.
        {"item_selection_path size 8\n  string_data  (0, 2)~~\n", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        bool ok = true;
        alerts.shown.clear();
        Read(k.text, &ok);
        EXPECT_FALSE(ok);
        // The reader names the line's fault in its alert.
        if (k.code != 0) {
            ASSERT_FALSE(alerts.shown.empty());
            const std::string fault =
                orvella_test::RecordingAlertPresenter::textOf(("10_" + std::to_string(k.code)).c_str());
            EXPECT_FALSE(fault.empty());
            EXPECT_NE(alerts.shown.back().find(fault), std::string::npos) << alerts.shown.back();
        }
    }
}

TEST_F(SelectionPathLines, RecordersWriteTheCurrentSelection) {
    {
        orvella_test::RecordingChannel channel;
        Shapes::rec_full_selection_path();
        EXPECT_EQ(channel.text(), Lines("full_selection_path size 2", {"~~"}));
    }
    shapes[2]->selected = true;
    shape_tests::Records(shapes[1])[0].flags |= Shapes::kPointSelected;
    doc->set_selected_cruiser(shapes[2]);
    {
        orvella_test::RecordingChannel channel;
        Shapes::rec_full_selection_path();
        Shapes::rec_item_selection_path(true);
        Shapes::rec_item_selection_path(false);
        EXPECT_EQ(channel.text(), Lines("full_selection_path size 12", {"(1*{100},2)~"}) +
                                      Lines("item_selection_path all_cpts size 6", {"(2#)~~"}) +
                                      Lines("item_selection_path size 6", {"(2#)~~"}));
    }
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    {
        orvella_test::RecordingChannel channel;
        Shapes::rec_full_selection_path();
        Shapes::rec_item_selection_path(false);
        EXPECT_EQ(channel.text(), "");
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
}

TEST_F(SelectionPathLines, PlaybackSelectsAndRecordsTheLineAgain) {
    std::string recorded;
    const std::string full_line = Lines("full_selection_path size 12", {"(0,1*{010})~"});
    ASSERT_TRUE(Play(full_line, &recorded));
    EXPECT_EQ(recorded, full_line);
    EXPECT_TRUE(shapes[0]->selected);
    EXPECT_FALSE(shapes[1]->selected);
    EXPECT_EQ(PointBits(1, 0), 0u);
    EXPECT_EQ(PointBits(1, 1), Shapes::kPointSelected);

    const std::string item_line = Lines("item_selection_path all_cpts size 6", {"(2#)~~"});
    ASSERT_TRUE(Play(item_line, &recorded));
    EXPECT_EQ(recorded, item_line);
    EXPECT_FALSE(shapes[0]->selected);
    EXPECT_TRUE(shapes[2]->selected);
    EXPECT_EQ(doc->selected_cruiser, shapes[2]);
    EXPECT_EQ(PointBits(1, 1), 0u); // every control point was deselected first
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PointBits(2, i), Shapes::kPointSelected);

    // A path the document does not fit: refused with the alert, the line
    // recorded all the same, the selection as it was.
    const std::string bad = Lines("full_selection_path size 4", {"(7)~"});
    alerts.shown.clear();
    Play(bad, &recorded);
    EXPECT_EQ(recorded, bad);
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.front(), orvella_test::RecordingAlertPresenter::textOf("1_552"));
    EXPECT_TRUE(shapes[2]->selected);
    EXPECT_EQ(doc->selected_cruiser, shapes[2]);
}

TEST_F(SelectionPathLines, ListingShowsTheSizeAndBlocksOfShortFullPathsAndOfEveryItemPath) {
    struct Element {
        uint16_t kind;
        int32_t offset, size;
    };
    struct Case {
        std::string text;
        script_handler handler;
        std::vector<int32_t> sizes; // the listed values' sizes: the size, then the blocks
    };
    std::string many = "(";
    for (int i = 0; i <= 16; ++i) many += std::to_string(i) + (i < 16 ? "," : ")~~");
    ASSERT_EQ(many.size(), 44u);
    const Case cases[] = {
        {Lines("full_selection_path size 2", {"~~"}), Shapes::proc_full_selection_path, {4, 2}},
        {Lines("full_selection_path size 18", {"(1*(1*{0013}),2)~~"}), Shapes::proc_full_selection_path, {4, 18}},
        {Lines("full_selection_path size 20", {"(1*(1*{00013}),2)~~~"}), Shapes::proc_full_selection_path, {}},
        {Lines("item_selection_path size 44", {many}), Shapes::proc_item_selection_path, {4, 20, 20, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(k.text, &ok);
        ASSERT_TRUE(ok);
        static std::vector<Element>* listed = nullptr;
        std::vector<Element> elements;
        listed = &elements;
        script_list().sl_elt_proc = [](const script_list_element& e, short, short) {
            listed->push_back({e.element_kind, e.value_offset, e.value_size});
        };
        session_channel* channel = session_init(1, script.data(), script.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_TRUE(k.handler(kRequestList, channel, &header, nullptr, false));
        session_dispose(channel);
        script_list().sl_elt_proc = nullptr;
        std::vector<int32_t> sizes;
        for (const Element& e : elements) sizes.push_back(e.size);
        EXPECT_EQ(sizes, k.sizes);
        if (!elements.empty()) {
            EXPECT_EQ(elements[0].kind, kElementLong);
            // The blocks follow the 32-bit size one after another.
            int32_t at = elements[0].offset + 4;
            for (size_t i = 1; i < elements.size(); ++i) {
                EXPECT_EQ(elements[i].kind, kElementStringBlock);
                EXPECT_EQ(elements[i].offset, at);
                at += elements[i].size;
            }
        }
    }
}

} // namespace selection_path_scripts_cases

namespace selection_path_scripts_cases {

std::vector<unsigned char> PathToken(short type, uint16_t flags, uint32_t length, const std::vector<unsigned char>& body) {
    return orvella_test::session_token(type, flags, length, body);
}

// Each line's token bytes and what the script list shows of them; damaged
// tokens are neither written nor listed.
TEST_F(SelectionPathLines, TokensHoldTheSizeThenTheText) {
    struct Case {
        std::string line;
        orvella_test::LineForms forms;
    };
    const Case cases[] = {
        {Lines("full_selection_path size 2", {"~~"}), {true, "00D900000000000E000000027E7E", "10@8+4 0..0 1..100000000 0..0 Selection path size;19@12+2 0..0 0..0 0..0 Selection path;\n"}},
        {"full_selection_path size 0\n", {true, "00D900000000000C00000000", "10@8+4 0..0 1..100000000 0..0 Selection path size;\n"}},
        {Lines("full_selection_path size 20", {"(1*(1*{00013}),2)~~~"}), // Only texts of at most 19 bytes are listed.
         {true, "00D90000000000200000001428312A28312A7B30303031337D292C32297E7E7E", "\n"}},
        {Lines("item_selection_path size 6", {"(2#)~~"}),
         {true, "00DA00000000001200000006283223297E7E", "10@8+4 0..0 1..100000000 0..0 Selection path size;19@12+6 0..0 0..0 0..0 Selection path;\n"}},
        {Lines("item_selection_path all_cpts size 4", {"(0)~"}),
         {true, "00DA000100000010000000042830297E", "10@8+4 0..0 1..100000000 0..0 Selection path size;19@12+4 0..0 0..0 0..0 Selection path;\n"}},
        {"item_selection_path all_cpts size 0\n", {true, "00DA00010000000C00000000", "10@8+4 0..0 1..100000000 0..0 Selection path size;\n"}},
    };
    for (const Case& k : cases) EXPECT_EQ(orvella_test::session_line_forms(k.line), k.forms) << k.line;
    struct Damaged {
        std::vector<unsigned char> bytes;
        std::string outcome; // written text, the writer's result, the list
    };
    const Damaged damaged[] = {
        // A size other than the token's bytes, a negative one, a token too
        // short for its size.
        {PathToken(217, 0, 16, {0, 0, 0, 1, '~', '~', 0, 0}), "/3/refused\n"},
        {PathToken(218, 0, 14, {0, 0, 0, 3, '~', '~'}), "/3/10@8+4 0..0 1..100000000 0..0 Selection path size;refused\n"},
        {PathToken(217, 0, 14, {0xFF, 0xFF, 0xFF, 0xFE, '~', '~'}), "/3/refused\n"},
        {PathToken(218, 1, 10, {0, 0}), "/3/10@8+4 0..0 1..100000000 0..0 Selection path size;refused\n"},
        {PathToken(217, 0, 8, {}), "/3/refused\n"},
        // A text with a control character is listed and played, not written.
        {PathToken(218, 1, 14, {0, 0, 0, 2, '~', 1}), "/3/10@8+4 0..0 1..100000000 0..0 Selection path size;19@12+2 0..0 0..0 0..0 Selection path;\n"},
        {PathToken(217, 0, 14, {0, 0, 0, 2, 1, '~'}), "/3/10@8+4 0..0 1..100000000 0..0 Selection path size;19@12+2 0..0 0..0 0..0 Selection path;\n"},
    };
    for (const Damaged& d : damaged)
        EXPECT_EQ(orvella_test::session_outcome(d.bytes), d.outcome) << orvella_test::session_hex(d.bytes);
}

} // namespace selection_path_scripts_cases

namespace selection_path_scripts_cases {

// A text of odd length ends its token with a zero byte, so the token's
// length stays even and the lines after it are read, written and played.
TEST_F(SelectionPathLines, OddTextsArePaddedAndTheLinesAfterThemKept) {
    const std::string full = Lines("full_selection_path size 5", {"(10)~"});
    const std::string item = Lines("item_selection_path all_cpts size 3", {"(1)"});
    const std::string after = Lines("full_selection_path size 2", {"~~"});
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(full + item + after, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(orvella_test::session_hex(bytes), "00D900000000001200000005283130297E00"
                                                "00DA00010000001000000003283129" "00"
                                                "00D900000000000E000000027E7E");
    ScriptWriteResult result{};
    EXPECT_EQ(orvella_test::session_to_text(bytes, &result), full + item + after);
    EXPECT_EQ(result, kWriteComplete);
    const auto size = [](int at) { return "10@" + std::to_string(at) + "+4 0..0 1..100000000 0..0 Selection path size;"; };
    EXPECT_EQ(orvella_test::session_list_text(bytes),
              size(8) + "19@12+5 0..0 0..0 0..0 Selection path;\n" + size(26) +
                  "19@30+3 0..0 0..0 0..0 Selection path;\n" + size(42) + "19@46+2 0..0 0..0 0..0 Selection path;\n");
    // The recorder pads too, and playback reads past the pad to the next line.
    std::string recorded;
    const std::string first = Lines("full_selection_path size 5", {"(0)~~"});
    ASSERT_TRUE(Play(first + after, &recorded));
    EXPECT_EQ(recorded, first + after);
    EXPECT_FALSE(shapes[0]->selected) << "the line after the odd one was played";
}

} // namespace selection_path_scripts_cases
