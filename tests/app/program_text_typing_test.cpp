// The text tool in the started program: a click makes a text layer (one
// undo step) and keys typed go into it without reaching the shortcuts; Backspace,
// Return and the arrows edit it; Undo takes typing back; a click inside the
// current text places the caret rather than making a layer; a text layer
// that cannot be made is reported as not made.
#include "canvasedit/pasteboard_platform.h"
#include "document/doc_event.h"
#include "document/key_entry.h"
#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/classic/events.h"
#include "platform/core/registered.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tool.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace CanvasEdit = Zantiq::Orvella::CanvasEdit;

namespace program_text_typing_test {

namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;

// Walks the ring of child links from the one after the head until it is back at the head, so a
// canvas without layers gives an empty vector. The cast yields null for other kinds of layer,
// which are skipped, and the list's order is kept: index 1 is the text layer further along the
// ring.
std::vector<Picture::text_cruiser*> TextLayers(Picture::canvas* c) {
    std::vector<Picture::text_cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* t = dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q))) out.push_back(t);
    return out;
}

class ProgramTextTyping : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // A fatal failure here makes the test framework skip the test's body, so every test can
        // count on the text tool being current.
        ASSERT_TRUE(Tools::set_tool(Tools::kTextToolNumber));
    }
    // Press and release carry the same event, so the pointer does not move between them, and the
    // picture and window points are equal.
    void Click(int x, int y, uint32_t modifiers = 0) {
        Doc::DocEvent e;
        e.picturePoint = {x, y};
        e.windowPoint = {x, y};
        e.modifiers = modifiers;
        Tools::g_Tool().OnMouseDown(e);
        Tools::g_Tool().OnMouseUp(e);
    }
    static void Key(uint8_t character, uint32_t modifiers = 0) {
        EventRecord r{};
        // 3 is the classic key-down event code.
        r.what = 3;
        r.message = character;
        r.modifiers = uint16_t(modifiers);
        Doc::handleKeyDownEvent(r);
    }
    // Sends one key per byte, so the text must have one byte for each character; a UTF-8 é would
    // arrive as two keys.
    static void Type(const std::string& latin1) {
        for (char c : latin1) Key(uint8_t(c));
    }
    // The text comes back as UTF-8, so an é typed as the single byte 0xE9 is compared as the two
    // bytes C3 A9.
    std::string Typed(Picture::text_cruiser* t) { return t->text->placedText.GetUTF8(); }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
};

TEST_F(ProgramTextTyping, AClickMakesATextLayerThatKeysTypeInto) {
    // One record is asked about three times, before the click, after it and with the command key
    // added, so only the document's state or the modifier can change the answer.
    EventRecord e{};
    e.what = 3;
    e.message = 'e';
    EXPECT_FALSE(Doc::key_is_typing(e)) << "without a text layer a letter is the tools' key";
    Click(40, 80);
    EXPECT_TRUE(Doc::key_is_typing(e)) << "typing into a text the window's shortcuts do not take the letter";
    e.modifiers = uint16_t(Tools::kCommandKey);
    EXPECT_FALSE(Doc::key_is_typing(e)) << "a command key is still a command";
    std::vector<Picture::text_cruiser*> texts = TextLayers(doc);
    ASSERT_EQ(texts.size(), 1u);
    Picture::text_cruiser* t = texts[0];
    EXPECT_EQ(doc->selected_cruiser, t);
    EXPECT_TRUE(t->selected);

    Type("bHi");
    Key(0xE9); // é, a code above 127
    Key(9);    // a tab types nothing
    EXPECT_EQ(Typed(t), "bHi\xC3\xA9");
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber) << "letters typed are not tool shortcuts";
    EXPECT_EQ(std::string(t->name.GetUTF8()), "Text: bHi\xC3\xA9") << "the layer is named after its text";

    // One Backspace removes the whole é, though it takes two bytes in UTF-8.
    Key(8);
    EXPECT_EQ(Typed(t), "bHi");
    // The caret stands at 3 after "bHi"; two left arrows (28) bring it to 1, so Return goes
    // between b and H and leaves the caret at 2.
    Key(28);
    Key(28);
    Key(13);
    EXPECT_EQ(Typed(t), "b\rHi") << "Return breaks the line at the caret";
    uint32_t start = 0, end = 0;
    // Shift with the right arrow (29) stretches the selection from 2 to 3, which covers the H; the
    // "o" typed next replaces it.
    Key(29, Tools::kShiftKey);
    t->text->GetSelection(start, end);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 3u) << "shift-right selects the next character";
    Type("o");
    EXPECT_EQ(Typed(t), "b\roi");
    EXPECT_FALSE(t->bounds.right <= t->bounds.left) << "the layer's bounds hold its text";

    // Typing over a selection is one undo step: a single Undo both removes the o and brings the H
    // back.
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Typed(t), "b\rHi") << "Undo takes the last typed character back";
    ASSERT_EQ(Menu("MenuEdit|Redo"), "");
    EXPECT_EQ(Typed(t), "b\roi");
}

// What the text tool types is recorded as the typing lines, and the lines
// played again type the same text into the current text layer.
TEST_F(ProgramTextTyping, TypingIsRecordedAndItsLinesTypeTheTextAgain) {
    Click(40, 80);
    std::vector<Picture::text_cruiser*> texts = TextLayers(doc);
    ASSERT_EQ(texts.size(), 1u);
    Picture::text_cruiser* t = texts[0];
    std::string recorded;
    {
        // Recording starts after the click, so the layer's own creation is not among the lines,
        // and the inner block ends it before the lines are played.
        orvella_test::RecordingChannel recording;
        Type("Hix");
        Key(8);
        Key(13);
        Type("o");
        recorded = recording.text();
    }
    ASSERT_EQ(Typed(t), "Hi\ro");
    const size_t first = recorded.find("text_");
    ASSERT_NE(first, std::string::npos) << recorded;
    const std::string lines = recorded.substr(first);
    // Positions count characters before each edit. Backspace with the caret at 3 is written as an
    // empty range, start 3 end 3, and removes the x; Return (13) then goes in at 2 and the o (111)
    // at 3.
    EXPECT_EQ(lines,
              "text_char start 0 end 0 ch 72\ntext_char start 1 end 1 ch 105\ntext_char start 2 end 2 ch 120\n"
              "text_delete start 3 end 3\ntext_char start 2 end 2 ch 13\ntext_char start 3 end 3 ch 111\n");

    // Empties the text but keeps its layer current, since the recorded lines start at position 0
    // and need a text layer to type into.
    t->text->SelectAll();
    t->text->Clear();
    ASSERT_EQ(Typed(t), "");
    ASSERT_EQ(Play("typing.txt", lines), "");
    EXPECT_EQ(Typed(t), "Hi\ro") << "the played lines type what was typed";
}

TEST_F(ProgramTextTyping, AClickInTheCurrentTextPlacesTheCaretAndOneOutsideMakesALayer) {
    Click(40, 80);
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    Picture::text_cruiser* first = TextLayers(doc)[0];
    Type("abcdef");
    const ShapeKernel::DTBounds before = first->text->placement->textBounds;
    // A fifth of the way across and half way down: for a text from 40 to 100 across, x is 52. That
    // falls among the first letters, so the caret must land before the end, position 6.
    const int inside_x = int(before.left + (before.right - before.left) * 0.2f);
    const int inside_y = int((before.top + before.bottom) / 2.0f);
    Click(inside_x, inside_y);
    EXPECT_EQ(TextLayers(doc).size(), 1u) << "no new layer";
    uint32_t start = 0, end = 0;
    first->text->GetSelection(start, end);
    EXPECT_LT(start, 6u) << "the caret moved into the text";
    Type("X");
    EXPECT_NE(Typed(first).find('X'), std::string::npos);
    // An X at the end would mean the click had left the caret where typing put it.
    EXPECT_NE(Typed(first).back(), 'X');

    Click(200, 200);
    ASSERT_EQ(TextLayers(doc).size(), 2u);
    EXPECT_EQ(doc->selected_cruiser, TextLayers(doc)[1]) << "the new layer is on top and current";
}

// The system clipboard's text, as the window system keeps it.
struct TextBoard : CanvasEdit::IPasteboardPlatform {
    // Hands out the text in either case, but answers false when the board is empty.
    bool read_text(std::string& out) override {
        out = text;
        return !text.empty();
    }
    void write_text(const std::string& t) override { text = t; }
    std::string text;
};

TEST_F(ProgramTextTyping, TheEditMenusClipboardCommandsWorkOnTheTypedText) {
    TextBoard board;
    CanvasEdit::IPasteboardPlatform* before = CanvasEdit::PasteboardPlatform::set(&board);
    // Puts the earlier clipboard back even when a failed assertion leaves the test early. Declared
    // after the board, it is destroyed first, so the program never holds a pointer to a board that
    // is gone.
    struct Restore {
        CanvasEdit::IPasteboardPlatform* board;
        ~Restore() { CanvasEdit::PasteboardPlatform::set(board); }
    } restore{before};
    Click(40, 80);
    ASSERT_EQ(TextLayers(doc).size(), 1u);
    Picture::text_cruiser* t = TextLayers(doc)[0];
    Type("one two");
    t->text->SetSelection(0, 4);
    ASSERT_EQ(Menu("MenuEdit|Copy"), "");
    EXPECT_EQ(board.text, "one ") << "the selected text is on the system clipboard";
    // Setting the caret at the end drops the selection, so Paste adds to the text instead of
    // replacing "one ".
    t->text->SetCaretPos(7);
    ASSERT_EQ(Menu("MenuEdit|Paste"), "");
    EXPECT_EQ(Typed(t), "one twoone ");
    // Characters 3 up to 7 of "one twoone " are " two", which leaves "oneone ".
    t->text->SetSelection(3, 7);
    ASSERT_EQ(Menu("MenuEdit|Cut"), "");
    EXPECT_EQ(Typed(t), "oneone ");
    EXPECT_EQ(TextLayers(doc).size(), 1u) << "the text layer itself was not cut";
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Typed(t), "one twoone ") << "Undo puts the cut text back";
}

// A host that has no font for new texts.
class NoFonts final : public Text::ITextHost {
public:
    // A null font is what makes the creation of a text layer fail in the test below.
    ShapeKernel::CFont* default_font() override { return nullptr; }
};

TEST_F(ProgramTextTyping, ALayerThatCannotBeMadeIsReportedAsNotMade) {
    NoFonts none;
    Text::ITextHost* before = Text::TextHost::set(&none);
    Doc::DocEvent click;
    click.picturePoint = {30, 30};
    Text::NewTextLayerCreator creator(doc, &click);
    // Runs the creator directly instead of through a click, so that the operation's result can be
    // read.
    const auto result = Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->PerformOperation(creator);
    // The host is shared by the whole program and this one lives on the stack, so the earlier host
    // goes back before anything is checked.
    Text::TextHost::set(before);
    EXPECT_NE(result.GetResult(), Zantiq::Orvella::Layers::kOperationDone);
    EXPECT_EQ(creator.made(), nullptr);
    EXPECT_TRUE(TextLayers(doc).empty());
}

} // namespace program_text_typing_test
