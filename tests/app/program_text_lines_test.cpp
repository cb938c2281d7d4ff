// The script lines that add and remove whole layers as text is made, in the
// started program: a click of the text tool is recorded as its text_create
// line, which played makes the same layer again as one undo step; the older
// typed-shapes lines add a block of packed shapes on top and take the top
// layer away, each undone from the Edit menu, and a damaged block adds
// nothing; every line reads, prints and holds its values to their ranges.
#include "document/doc_event.h"
#include "document/key_entry.h"
#include "picture/canvas.h"
#include "platform/classic/events.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "shapes/packed_shapes.h"
#include "shapes/shape_create.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tokens.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace program_text_lines_test {

namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;
namespace Text = Zantiq::Orvella::Text;

std::vector<Picture::cruiser*> Layers(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

std::vector<Picture::text_cruiser*> TextLayers(Picture::canvas* c) {
    std::vector<Picture::text_cruiser*> out;
    for (Picture::cruiser* item : Layers(c))
        if (auto* t = dynamic_cast<Picture::text_cruiser*>(item)) out.push_back(t);
    return out;
}

// The lines of a recording from its first line called `keyword` on.
std::string From(const std::string& recorded, const char* keyword) {
    const size_t at = recorded.find(keyword);
    return at == std::string::npos ? std::string() : recorded.substr(at);
}

// A block of bytes as the "type_text_character" line writes it.
std::string TypedShapesLine(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "type_text_character size " + std::to_string(bytes.size()) + "\n";
    for (size_t at = 0; at < bytes.size(); at += 64) {
        text += "  hex_data  ";
        for (size_t i = at; i < bytes.size() && i < at + 64; ++i) {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
        text += '\n';
    }
    return text;
}

// The first token's length in a compiled session (its header's last four bytes).
uint32_t FirstTokenLength(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 8) return 0;
    return uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
}

class ProgramTextLines : public app_test::DocumentProgramTest {
protected:
    void Click(int x, int y) {
        Doc::DocEvent e;
        e.picturePoint = {x, y};
        e.windowPoint = {x, y};
        Tools::g_Tool().OnMouseDown(e);
        Tools::g_Tool().OnMouseUp(e);
    }
    static void Key(uint8_t character) {
        EventRecord r{};
        r.what = 3;
        r.message = character;
        Doc::handleKeyDownEvent(r);
    }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
    // A click of the current tool, recorded: the recording's text.
    std::string RecordedClick(int x, int y) {
        orvella_test::RecordingChannel recording;
        Click(x, y);
        return recording.text();
    }
};

TEST_F(ProgramTextLines, AClickIsRecordedAndItsLineMakesTheSameLayerAgain) {
    ASSERT_TRUE(Tools::set_tool(Tools::kTextToolNumber));
    const std::string recorded = RecordedClick(40, 80);
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    const Picture::text_cruiser* clicked = TextLayers(doc)[0];
    Utility::Vector2D centre;
    clicked->text->GetCenter(centre);
    const Rect bounds = clicked->bounds;
    const float size = clicked->text->pointSize;
    const std::string line = From(recorded, "text_create");
    EXPECT_EQ(line.rfind("text_create x 40.0 y 80.0\ntext_parameter_change origin x 40.00 y 80.00 ", 0), 0u)
        << "the click's line, then the settings the text took:\n" << recorded;

    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    ASSERT_TRUE(TextLayers(doc).empty()) << "undo takes the click's layer away";
    ASSERT_EQ(Play(line), "");
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    Picture::text_cruiser* played = TextLayers(doc)[0];
    EXPECT_EQ(doc->selected_cruiser, played);
    EXPECT_TRUE(played->selected);
    Utility::Vector2D playedCentre;
    played->text->GetCenter(playedCentre);
    EXPECT_EQ(playedCentre.x, centre.x);
    EXPECT_EQ(playedCentre.y, centre.y);
    EXPECT_EQ(played->text->pointSize, size);
    EXPECT_EQ(played->bounds.left, bounds.left);
    EXPECT_EQ(played->bounds.top, bounds.top);
    Key('A');
    EXPECT_EQ(std::string(played->text->placedText.GetUTF8()), "A") << "keys type into the played layer";
    ASSERT_EQ(Play("text_char start 1 end 1 ch 66\n"), "");
    EXPECT_EQ(std::string(played->name.GetUTF8()), "Text: AB") << "a played typing line names the layer as typing does";

    for (int i = 0; i < 3; ++i) ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_TRUE(TextLayers(doc).empty()) << "the played layer is one undo step";
    ASSERT_EQ(Menu("MenuEdit|Redo"), "");
    EXPECT_EQ(TextLayers(doc).size(), 1u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The tool's point size, set before the click, goes with the recorded text:
// played where the tool is at another size, the text has the size it was
// made with.
TEST_F(ProgramTextLines, AClickRecordsTheSizeTheToolGaveTheText) {
    ASSERT_TRUE(Tools::set_tool(Tools::kTextToolNumber));
    Text::TextToolControls& controls = Text::TextToolControls::instance();
    const int usual = 24 << 16; // the size the tool starts with
    controls.slider_drag(Text::TextToolControls::Slider::kPointSize, 15 << 16);
    const std::string recorded = RecordedClick(40, 80);
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    EXPECT_EQ(TextLayers(doc)[0]->text->pointSize, 15.0f);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    ASSERT_TRUE(TextLayers(doc).empty());
    controls.slider_drag(Text::TextToolControls::Slider::kPointSize, usual);
    ASSERT_EQ(Play(From(recorded, "text_create")), "");
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    EXPECT_EQ(TextLayers(doc)[0]->text->pointSize, 15.0f) << recorded;
}

TEST_F(ProgramTextLines, LinesReadPrintAndHoldTheirValuesToTheirRanges) {
    struct Case {
        const char* line;
        const char* printed; // null: the line is refused
        uint32_t length;
    };
    const Case cases[] = {
        {"text_create x 40 y 80\n", "text_create x 40.0 y 80.0\n", 16},
        {"text_create x 20000 y -5\n", "text_create x 16382.0 y  0.0\n", 16},
        {"text_create x 2.5 y 300.75\n", "text_create x  2.5 y 300.75\n", 16},
        {"text_create x 1\n", nullptr, 0},
        {"text_create x 1 y 2 z\n", nullptr, 0},
        {"delete_text_character n_shapes 3\n", "delete_text_character n_shapes 1\n", 10},
        {"delete_text_character n_shapes -2\n", "delete_text_character n_shapes 0\n", 10},
        {"type_text_character size 3\n  hex_data  0a0B ff\n", "type_text_character size 3\n  hex_data  0A0BFF\n", 16},
        {"type_text_character size 0\n", "type_text_character size 0\n", 12},
        {"type_text_character size 2\n  hex_data  0G12\n", nullptr, 0},
        {"type_text_character size 4\n  hex_data  0102\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line, &ok);
        if (c.printed == nullptr) {
            EXPECT_FALSE(ok) << c.line;
            continue;
        }
        ASSERT_TRUE(ok) << c.line;
        EXPECT_EQ(FirstTokenLength(bytes), c.length) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), c.printed) << c.line;
    }
}

// A text's blur keeps to the text bar's 100 pixels (a larger one takes
// seconds to draw): a parameter line giving the body or the shadow a blur
// beyond it, or below 0, and a stored token holding one, are refused with
// the field named and change nothing; one at the end plays.
TEST_F(ProgramTextLines, ABlurBeyondTheTextBarsRangeIsRefusedWithItsFieldNamed) {
    ASSERT_TRUE(Tools::set_tool(Tools::kTextToolNumber));
    const std::string recorded = RecordedClick(40, 80);
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    const Text::CText& text = *TextLayers(doc)[0]->text;
    const std::string line = From(recorded, "text_parameter_change");
    const std::string blurAt = "  blur  0.00 blur_method", shadowAt = " shadow_blur  0.00 shadow_blur_method";
    ASSERT_NE(line.find(blurAt), std::string::npos) << line;
    ASSERT_NE(line.find(shadowAt), std::string::npos) << line;
    const struct {
        const char* field;
        const char* value;
        float played; // < 0: refused
    } cases[] = {
        {"blur", "900.00", -1.0f},     {"blur", "100.01", -1.0f},        {"blur", "-1.00", -1.0f},
        {"shadow_blur", "900.00", -1.0f}, {"blur", "100.00", 100.0f}, {"shadow_blur", "100.00", 100.0f},
    };
    for (const auto& c : cases) {
        const bool shadow = std::string(c.field) == "shadow_blur";
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        std::string changed = line;
        const std::string& at = shadow ? shadowAt : blurAt;
        changed.replace(changed.find(at), at.size(),
                        shadow ? " shadow_blur " + std::string(c.value) + " shadow_blur_method"
                               : "  blur " + std::string(c.value) + " blur_method");
        const float before = shadow ? text.shadowBlurAmount : text.blurAmount;
        alerts.texts.clear();
        const std::string answer = Play(changed);
        const float after = shadow ? text.shadowBlurAmount : text.blurAmount;
        if (c.played < 0.0f) {
            EXPECT_NE(answer, "");
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_NE(alerts.texts[0].find("outside the range"), std::string::npos) << alerts.texts[0];
            EXPECT_NE(alerts.texts[0].find(c.field), std::string::npos) << alerts.texts[0];
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(answer, "");
            EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
            EXPECT_EQ(after, c.played);
        }
    }

    // A stored token holding a blur of 900 (a line of 64 made 900 in its
    // bytes) is refused as it is played, the field named, and changes nothing.
    std::string sixtyFour = line;
    sixtyFour.replace(sixtyFour.find(blurAt), blurAt.size(), "  blur 64.00 blur_method");
    bool read = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(sixtyFour, &read);
    ASSERT_TRUE(read);
    const unsigned char sixtyFourBits[4] = {0x42, 0x80, 0x00, 0x00}, nineHundredBits[4] = {0x44, 0x61, 0x00, 0x00};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(sixtyFourBits), std::end(sixtyFourBits));
    ASSERT_NE(at, bytes.end());
    std::copy(std::begin(nineHundredBits), std::end(nineHundredBits), at);
    const float before = text.blurAmount;
    alerts.texts.clear();
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_FALSE(Text::proc_text_parameter_change(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("text_parameter_change blur"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(text.blurAmount, before);
}

TEST_F(ProgramTextLines, TypedShapesLinesAddAndTakeAwayTheTopLayerAsUndoSteps) {
    Rect r{10, 20, 60, 90};
    Picture::shape* made = Shapes::create_shape(doc, &r, Shapes::kShapeRectangle);
    ASSERT_NE(made, nullptr);
    const std::vector<uint8_t> packed = Shapes::pack_shapes_bytes(made, 1);
    ASSERT_FALSE(packed.empty());
    ASSERT_EQ(Layers(doc).size(), 1u);

    ASSERT_EQ(Play("delete_text_character n_shapes 1\n"), "");
    EXPECT_TRUE(Layers(doc).empty()) << "the top layer is taken away";
    EXPECT_EQ(doc->selected_cruiser, nullptr);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    ASSERT_EQ(Layers(doc).size(), 1u) << "undo puts it back";

    ASSERT_EQ(Play(TypedShapesLine(packed)), "");
    ASSERT_EQ(Layers(doc).size(), 2u);
    auto* typed = dynamic_cast<Picture::shape*>(Layers(doc).back());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(doc->selected_cruiser, typed) << "the added shape is current";
    EXPECT_EQ(Shapes::pack_shapes_bytes(typed, 1), packed) << "the block's shape, whole";
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Layers(doc).size(), 1u) << "the added shapes are one undo step";

    // A block cut short adds nothing, says so and stops the script.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    EXPECT_NE(Play(TypedShapesLine(cut) + "delete_text_character n_shapes 1\n"), "");
    EXPECT_EQ(Layers(doc).size(), 1u) << "neither the damaged block nor the next line changed the layers";
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("typed shapes"), std::string::npos) << alerts.texts.front();
}

} // namespace program_text_lines_test

namespace program_text_lines_test {

// The typed shapes token: its count, the bytes and a zero after an odd
// count; the script list shows nothing of it; damaged tokens are not written.
TEST_F(ProgramTextLines, TheTypedShapesTokenHoldsItsCountThenItsBytes) {
    std::string seventy = "type_text_character size 70\n  hex_data  ";
    for (int i = 0; i < 64; ++i) seventy += "A5";
    seventy += "\n  hex_data  010203040506\n";
    struct Case {
        std::string line;
        const char* hex; // null: refused
        std::string written; // empty: as read
    };
    std::string seventyHex = "00B2000000000052" "00000046";
    for (int i = 0; i < 64; ++i) seventyHex += "A5";
    seventyHex += "010203040506";
    const Case cases[] = {
        {"type_text_character size 3\n  hex_data  0a0B ff\n", "00B2000000000010000000030A0BFF00",
         "type_text_character size 3\n  hex_data  0A0BFF\n"},
        {"type_text_character size 2\n  hex_data  01\n  hex_data  02 03\n", "00B200000000000E000000020102",
         "type_text_character size 2\n  hex_data  0102\n"},
        {"type_text_character size -4\n", "00B200000000000C00000000", "type_text_character size 0\n"},
        {seventy, seventyHex.c_str(), ""},
        // A pair that is not hexadecimal, too few bytes, trailing text, a
        // line of another keyword.
        {"type_text_character size 2\n  hex_data  0G12\n", nullptr, ""},
        {"type_text_character size 2\n  hex_data  01\n", nullptr, ""},
        {"type_text_character size 2 more\n  hex_data  0102\n", nullptr, ""},
        {"type_text_character size 2\n  hex_bytes  0102\n", nullptr, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(orvella_test::session_line_forms(k.line),
                  (orvella_test::LineForms{k.hex != nullptr, k.hex ? k.hex : "", k.hex ? "\n" : ""}));
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(k.line)),
                  k.hex ? (k.written.empty() ? k.line : k.written) : "");
    }
    auto token = [](uint32_t length, int32_t count, std::vector<unsigned char> bytes) {
        std::vector<unsigned char> out{0, 0xB2, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
                                       uint8_t(length >> 8), uint8_t(length), uint8_t(uint32_t(count) >> 24),
                                       uint8_t(uint32_t(count) >> 16), uint8_t(uint32_t(count) >> 8),
                                       uint8_t(count)};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    struct Damaged {
        std::vector<unsigned char> bytes;
        const char* written; // null: refused
    };
    // Whatever the pad holds; a count that is not the token's length's, a
    // negative or a huge one is refused.
    const Damaged damaged[] = {
        {token(16, 3, {1, 2, 3, 9}), "type_text_character size 3\n  hex_data  010203\n"},
        {token(14, 3, {1, 2}), nullptr},
        {token(16, 4, {1, 2, 3, 4}), "type_text_character size 4\n  hex_data  01020304\n"},
        {token(16, -1, {1, 2, 3, 4}), nullptr},
        {token(16, 0x7FFFFFF0, {1, 2, 3, 4}), nullptr},
        {token(12, 0, {}), "type_text_character size 0\n"},
        {token(10, 0, {}), nullptr},
    };
    for (const Damaged& k : damaged) {
        SCOPED_TRACE(orvella_test::session_hex(k.bytes));
        ScriptWriteResult result{};
        EXPECT_EQ(orvella_test::session_to_text(k.bytes, &result), k.written ? k.written : "");
        EXPECT_EQ(result, k.written ? kWriteComplete : kWriteHandlerFailed);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), "\n");
    }
}

} // namespace program_text_lines_test
