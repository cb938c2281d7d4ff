// The text tool's controls in the started program: the property bar's
// point size and opacity change the current text layer as one undo step each,
// undone and redone, and record the text's parameter line, whose text replays
// onto the layer; a font the text refuses changes nothing, leaves no undo step
// and records nothing; the parameter line prints a font name holding quotes so
// that it reads back; played with no current text layer, the line stops the
// script with a message.
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "layers/layer_view.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Text = Zantiq::Orvella::Text;

namespace program_text_controls_test {

// A property bar slider or list as the palette dispatcher reads it.
class BarControl : public orvella_test::QuietPaletteObject<> {
public:
    // Answers for both kinds of value, so one class serves the sliders, which are read as fixed,
    // and the lists, which are read as a short row.
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    int fixed = 0;
    short value = 0;
};

// Every case starts with a current text layer in a known font. The font matters because recorded
// lines name it, and the layer has to be current because the bar's functions and the script lines
// act on the current one.
class ProgramTextControls : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The controls outlive a case, and one below switches them to the shadow, so they are put
        // on the text here.
        Text::TextToolControls::instance().settings_for = 0;
        const int at[2] = {40 * 65536, 50 * 65536};
        layer = Text::new_text(at, doc, nullptr);
        ASSERT_NE(layer, nullptr);
        TKvoStringUTF8 face, typed;
        face.FromUTF8("DejaVu Sans");
        ASSERT_EQ(layer->text->TryToChangeFont(face), 1);
        typed.FromUTF8("Quill");
        layer->text->ChangeText(typed);
        layer->text->UpdateFloaterBounds();
        // The layer is put among the document's children before it is selected, as the bar and the
        // script reach it through the selection.
        insqueue(doc->children.prev, &layer->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
        ASSERT_EQ(Text::current_text_layer(), layer);
    }
    // Hands one value to the handler that the dispatcher finds under the function's name. The
    // control is a local, so it is there only until the call returns.
    static void Report(const char* function, int fixed, short value = 0) {
        BarControl control;
        control.fixed = fixed;
        control.value = value;
        function_dispatcher(function, &control, 0, 0);
    }
    Picture::text_cruiser* layer = nullptr;
};

TEST_F(ProgramTextControls, BarChangesUndoRedoAndRecordTheirLine) {
    const float size = layer->text->pointSize;
    // With a size of 36 already set, neither the change nor its undo could be seen.
    ASSERT_NE(size, 36.0f);
    std::string recorded;
    {
        // The inner block ends the recording before the Undo, Redo and playback below, so their
        // lines can't get into the text that is replayed.
        orvella_test::RecordingChannel recording;
        // The size is 16.16, so 36 << 16 is 36 points.
        Report("Set Text Point Size", 36 << 16);
        recorded = recording.text();
    }
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    EXPECT_NE(recorded.find("text_parameter_change origin x"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("point_size 36.00"), std::string::npos) << recorded;
    // Only the size was changed, but the line carries the other parameters too, the font among
    // them.
    EXPECT_NE(recorded.find("font \"DejaVu Sans\""), std::string::npos) << recorded;

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_FLOAT_EQ(layer->text->pointSize, size);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    // Undone once more so that the layer is back at its first size and the replay has something to
    // change.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The recorded line's text sets the layer again.
    ASSERT_EQ(Play("recorded.txt", recorded.substr(recorded.find("text_parameter_change"))), "");
    // The replayed text was cut to begin at the parameter line, without whatever the recorder put
    // before it.
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTextControls, OpacityGoesToTheShadowWhenTheControlsActOnIt) {
    Report("Set Text Settings For", 0, 0); // the list's row 0 is the shadow
    ASSERT_EQ(Text::TextToolControls::instance().settings_for, 1);
    // 1 << 15 is half of 65536, so the shadow gets 0.5 while the text's own opacity stays at 1.
    Report("Set Text Opacity", 1 << 15);
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
    EXPECT_FLOAT_EQ(layer->text->opacity, 1.0f);
    // Row 1 is the text and sets settings_for to 0: the row and the setting run in opposite
    // directions.
    Report("Set Text Settings For", 0, 1);
    ASSERT_EQ(Text::TextToolControls::instance().settings_for, 0);
    Report("Set Text Opacity", 1 << 14);
    EXPECT_FLOAT_EQ(layer->text->opacity, 0.25f);
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
    // Takes back the text's 0.25, the newest change. The shadow's 0.5 was set earlier and stays,
    // and switching the controls left no step in between.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_FLOAT_EQ(layer->text->opacity, 1.0f) << "each change is its own undo step";
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
}

TEST_F(ProgramTextControls, ARefusedFontChangesNothingAndLeavesNoUndoNorLine) {
    // Kept from before the call, so that a step pushed for the refused font would show as a
    // difference.
    const bool could_undo = Picture::undo_state();
    TKvoStringUTF8 before;
    layer->text->GetFontName(before);
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        // Calls the controls directly with no font at all, since a row of the menu can't stand for
        // a null font. The answer -1 reports the refusal.
        EXPECT_EQ(Text::TextToolControls::instance().apply_font(layer, nullptr), -1);
        recorded = recording.text();
    }
    EXPECT_EQ(alerts.texts.size(), 1u) << "the refusal is shown";
    EXPECT_EQ(Picture::undo_state(), could_undo) << "no undo step for a change that did not happen";
    EXPECT_EQ(recorded.find("text_parameter_change"), std::string::npos) << recorded;
    TKvoStringUTF8 after;
    layer->text->GetFontName(after);
    // The names are copied into strings so that their characters are compared, not their
    // addresses.
    EXPECT_EQ(std::string(after.GetUTF8()), std::string(before.GetUTF8()));
}

TEST_F(ProgramTextControls, TheParameterLineWithNoCurrentTextLayerStopsTheScript) {
    std::string line;
    {
        orvella_test::RecordingChannel recording;
        // Writes the line straight from the layer's present values. Nothing is changed, so the
        // line is one that would play if the layer were current.
        Text::rec_text_parameter_change(layer);
        line = recording.text();
    }
    ASSERT_NE(line.find("text_parameter_change"), std::string::npos);
    line = line.substr(line.find("text_parameter_change"));
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    ASSERT_EQ(Text::current_text_layer(), nullptr);
    // The line is given twice: a script that carried on after the first failure would show a
    // second alert, and the count below would be 2.
    EXPECT_NE(Play("nolayer.txt", line + line), "")
        << "the playback fails";
    ASSERT_EQ(alerts.texts.size(), 1u) << "once: the script stops at the first line";
    EXPECT_NE(alerts.texts.front().find("text_parameter_change"), std::string::npos) << alerts.texts.front();
}

// Font names as the parameter line prints and reads them.
TEST(TextParameterFontNames, NamesWithQuotesAndBackslashesReadBack) {
    // Covers a quote inside the name, a name that is just a quote, a backslash in the middle and
    // at the end, and a backslash right before a quote. The last two are where an escape could be
    // taken for the closing quote.
    const char* const names[] = {"DejaVu Sans", "The \"Best\" Face", "\"", "back\\slash", "ends\\", "\\\"mixed\\\""};
    for (const char* name : names) {
        // The word after the name shows where reading stopped, as in a real line, where the
        // justification follows the font.
        std::string text = Text::quoted_script_text(name, std::strlen(name)) + " justification";
        std::string read;
        char* cursor = text.data();
        ASSERT_TRUE(Text::read_quoted_script_text(&cursor, read)) << text;
        EXPECT_EQ(read, name) << text;
        // The reader moves the cursor past the closing quote and also past the space, so the next
        // keyword starts right at it.
        EXPECT_EQ(std::string(cursor), "justification") << text;
    }
    // A name written before quotes were escaped reads as it did: a backslash
    // before another character stands for itself.
    std::string old = "\"C:\\Fonts\" x";
    // Here the backslash stands before F, which is neither a quote nor a backslash, so it is kept
    // as a character of the name.
    char* cursor = old.data();
    std::string read;
    ASSERT_TRUE(Text::read_quoted_script_text(&cursor, read));
    EXPECT_EQ(read, "C:\\Fonts");
    // Refused are a name without its closing quote, text that does not begin with a quote, a last
    // quote that is escaped and so belongs to the name, and empty text.
    for (const char* bad : {"\"open", "no quote", "\"ends in escape\\\"", ""}) {
        std::string text = bad;
        char* at = text.data();
        EXPECT_FALSE(Text::read_quoted_script_text(&at, read)) << bad;
    }
}

TEST_F(ProgramTextControls, AQuotedFontNameSurvivesTheTextForm) {
    Text::TextParameters p;
    ASSERT_TRUE(Text::read_text_parameters(layer, p));
    // Clearing the whole field first removes the old name and leaves zeros after the new one; the
    // copy below brings no terminator of its own.
    std::memset(p.font, 0, sizeof p.font);
    const char* odd = "Odd \"Quoted\" \\ Face";
    std::memcpy(p.font, odd, std::strlen(odd));
    std::string first;
    {
        orvella_test::RecordingChannel recording;
        // The recorder's form of the record, through its own stream writer.
        ASSERT_TRUE(Text::apply_text_parameters(layer, p));
        Text::rec_text_parameter_change(layer);
        first = recording.text();
    }
    // The layer took the interface font (no such face), so the line names it;
    // the odd name goes through the text form by its own line.
    std::string line = first.substr(first.find("text_parameter_change"));
    // Adding 5 steps over the word font and its space to the opening quote itself.
    const size_t open = line.find("font \"") + 5;
    const size_t close = line.find("\" justification");
    ASSERT_NE(close, std::string::npos) << line;
    // Both quotes are cut out with the old name, since the quoted text brings its own pair.
    // Leaving one behind would spoil the line.
    line.replace(open, close + 1 - open, Text::quoted_script_text(odd, std::strlen(odd)));
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok) << line;
    const std::string again = orvella_test::session_to_text(bytes);
    EXPECT_NE(again.find(Text::quoted_script_text(odd, std::strlen(odd))), std::string::npos) << again;
    // Line to bytes and back must give the same characters, so the escapes are undone on reading
    // and made again on writing.
    EXPECT_EQ(again.substr(again.find("text_parameter_change")), line);
}

// A property bar slider that keeps what it is shown.
class ShownValue : public orvella_test::QuietPaletteObject<> {
public:
    explicit ShownValue(short category) : category_(category) {
        // Registered for the whole life of the object; the destructor gives the same category and
        // pointer to take it out again.
        update_table_manager(true, category_, this);
    }
    ~ShownValue() override { update_table_manager(false, category_, this); }
    // A copy would not be in the table but would still try to leave it when destroyed.
    ShownValue(const ShownValue&) = delete;
    ShownValue& operator=(const ShownValue&) = delete;
    void SetFixed(int value, bool) override { shown = value; }
    int shown = -1;

private:
    short category_;
};

TEST_F(ProgramTextControls, TheBarShowsTheCurrentLayersValues) {
    ShownValue opacity(322), size(323);
    layer->text->SetOpacity(0.5f);
    // Selecting nothing and then the layer again makes the bar read the layer afresh, so the
    // values shown come from the selection and not from the setter.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
    // The opacity of 0.5 is shown as 32768 in 16.16.
    EXPECT_EQ(opacity.shown, 1 << 15) << "the text's opacity";
    EXPECT_EQ(size.shown, Text::TextToolControls::instance().point_size) << "the tool's size";
}

// Values typed into the bar reach the text within the ranges its record
// reads, so that the layer saves and opens again; and the bar shows a
// text's values as 16.16 however far they lie.
TEST_F(ProgramTextControls, BarValuesStayWithinTheTextsRangesAndShowAsFixed) {
    Text::CText& t = *layer->text;
    // The largest fixed value is just under 32768 points and is held to 32767.
    Report("Set Text Point Size", INT32_MAX);
    EXPECT_EQ(t.pointSize, 32767.0f);
    // Each of the next three values is far above its limit: tracking of 2000 is held to 910,
    // opacity of 3 to 1 and blur of 30000 to 100.
    Report("Set Text Tracking", 2000 << 16);
    EXPECT_EQ(t.tracking, 910.0f);
    Report("Set Text Opacity", 3 << 16);
    EXPECT_EQ(t.opacity, 1.0f);
    Report("Set Text Blur", 30000 << 16);
    EXPECT_EQ(t.blurAmount, 100.0f);
    // The record comes back as a handle that belongs to the caller, so it is disposed of below
    // once it has been read.
    Handle record = t.PackData_v11();
    ASSERT_NE(record, nullptr);
    const int at[2] = {0, 0};
    // This layer only serves to read the record. It never joins the document's children, so it has
    // to be disposed of here.
    Picture::text_cruiser* again = Text::new_text(at, doc, nullptr);
    ASSERT_NE(again, nullptr);
    std::string error;
    // Reading succeeds because the values were held to their ranges on the way in.
    EXPECT_TRUE(again->text->UnpackData_v11(record, false, &error)) << error;
    EXPECT_EQ(again->text->pointSize, 32767.0f);
    DisposeHandle(record);
    again->Dispose();

    Text::TextToolControls& bar = Text::TextToolControls::instance();
    // The fields are written directly, past the limits that the bar applies, to reach values that
    // only the showing side has to deal with.
    t.pointSize = 1e30f;
    bar.update_text_point_size(layer);
    // Converting a float that is out of range to an integer is undefined in C++, so the value must
    // be held first: 1e30 ends at the largest integer.
    EXPECT_EQ(bar.point_size, INT32_MAX);
    t.opacity = std::numeric_limits<float>::quiet_NaN();
    t.blurAmount = -1e30f;
    bar.refresh_from_layer();
    // NaN compares false with any limit and would slip through a plain range check; it is shown as
    // 0.
    EXPECT_EQ(bar.opacity, 0);
    EXPECT_EQ(bar.blur, INT32_MIN);
}

// The typing a test watches: every call it receives, in order.
class WatchedTyping final : public Text::ITextTyping {
public:
    // Puts itself in place of the program's typing and keeps the one it replaced, which the
    // destructor puts back. The list of calls is declared before previous_, so it already exists
    // when the typing is set.
    WatchedTyping() : previous_(Text::TextTyping::set(this)) {}
    ~WatchedTyping() override { Text::TextTyping::set(previous_); }
    WatchedTyping(const WatchedTyping&) = delete;
    WatchedTyping& operator=(const WatchedTyping&) = delete;
    // Noting the numbers as they arrive shows the values after the line's reader has limited them.
    bool SetSelection(Picture::text_cruiser*, int16_t start, int16_t end) override {
        return Note("select " + std::to_string(start) + " " + std::to_string(end));
    }
    bool InsertCharacter(Picture::text_cruiser*, uint16_t c) override { return Note("char " + std::to_string(c)); }
    bool DeleteCharacter(Picture::text_cruiser*) override { return Note("delete"); }
    bool Cut(Picture::text_cruiser*) override { return Note("cut"); }
    bool Clear(Picture::text_cruiser*) override { return Note("clear"); }
    bool PasteInner(Picture::text_cruiser*, const TKvoStringUTF8& t) override {
        return Note(std::string("paste ") + t.GetUTF8());
    }
    std::vector<std::string> calls;

private:
    bool Note(const std::string& call) {
        calls.push_back(call);
        return true;
    }
    Text::ITextTyping* previous_;
};

// The first token's length in a compiled session (its header's last four bytes).
uint32_t FirstTokenLength(const std::vector<unsigned char>& bytes) {
    // Fewer bytes than one header give 0, a length that no case expects.
    if (bytes.size() < 8) return 0;
    // The highest byte comes first: 00 00 00 10 is 16. The casts keep the shift by 24 out of the
    // sign bit of an int.
    return uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
}

TEST_F(ProgramTextControls, TypingLinesReadPrintAndReplayThroughTheTyping) {
    struct Case {
        const char* line;
        const char* printed;
        // Counts the eight header bytes too. A paste has 14 bytes before its text, and the text
        // with its ending zero is rounded up to an even number: abc takes 4 and ab takes 3, made
        // 4, so both give 18; the eight characters with the quotes take 9, made 10, which gives
        // 24.
        uint32_t length;
        std::vector<std::string> calls;
    };
    // The second case shows the limits: 2000 becomes 1024, -3 becomes 0 and 70000 becomes 65535. A
    // start beyond the end is passed on as it is, not swapped.
    const Case cases[] = {
        {"text_char start 2 end 3 ch 65\n", "text_char start 2 end 3 ch 65\n", 16, {"select 2 3", "char 65"}},
        {"text_char start 2000 end -3 ch 70000\n", "text_char start 1024 end 0 ch 65535\n", 16,
         {"select 1024 0", "char 65535"}},
        {"text_delete start 0 end 4\n", "text_delete start 0 end 4\n", 12, {"select 0 4", "delete"}},
        {"text_cut start 1 end 2\n", "text_cut start 1 end 2\n", 12, {"select 1 2", "cut"}},
        {"text_clear start 5 end 5\n", "text_clear start 5 end 5\n", 12, {"select 5 5", "clear"}},
        {"text_paste start 0 end 0 text \"abc\"\n", "text_paste start 0 end 0 text \"abc\"\n", 18,
         {"select 0 0", "paste abc"}},
        {"text_paste start 0 end 0 text \"ab\"\n", "text_paste start 0 end 0 text \"ab\"\n", 18,
         {"select 0 0", "paste ab"}},
        {"text_paste start 1 end 3 text \"say \\\"hi\\\"\"\n", "text_paste start 1 end 3 text \"say \\\"hi\\\"\"\n",
         24, {"select 1 3", "paste say \"hi\""}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line, &ok);
        ASSERT_TRUE(ok) << c.line;
        EXPECT_EQ(FirstTokenLength(bytes), c.length) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), c.printed) << c.line;
        // A new watcher for each line begins with no calls and gives the typing back before the
        // next round.
        WatchedTyping typing;
        EXPECT_EQ(Play(c.line), "") << c.line;
        // A line selects its range first and then makes its edit, so each list has two calls in
        // that order.
        EXPECT_EQ(typing.calls, c.calls) << c.line;
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // Without a current text layer the lines stop the script with a message.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    WatchedTyping typing;
    EXPECT_NE(Play("text_delete start 0 end 1\n"), "");
    // The line stops before the typing is reached: not even the selection is made.
    EXPECT_TRUE(typing.calls.empty());
    ASSERT_EQ(alerts.texts.size(), 1u);
}

TEST_F(ProgramTextControls, TypingRecordersWriteTheirLines) {
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        // The character is recorded as its number, so a return is printed as 13 and can't break
        // the line.
        Text::rec_text_char(0, 0, 13);
        Text::rec_text_delete(1, 2);
        Text::rec_text_cut(0, 3);
        Text::rec_text_clear(2, 2);
        TKvoStringUTF8 pasted;
        pasted.FromUTF8("pasted");
        Text::rec_text_paste(0, 1, pasted);
        recorded = recording.text();
    }
    // One channel takes all five calls, so this also checks that they are written in the order
    // they were made.
    EXPECT_EQ(recorded.substr(recorded.find("text_char")),
              "text_char start 0 end 0 ch 13\ntext_delete start 1 end 2\ntext_cut start 0 end 3\n"
              "text_clear start 2 end 2\ntext_paste start 0 end 1 text \"pasted\"\n");

    // A long paste keeps its first 2047 bytes; its line is longer than a
    // script text line may be, and writing it says so.
    std::vector<unsigned char> bytes;
    {
        orvella_test::RecordingChannel recording;
        TKvoStringUTF8 pasted;
        pasted.FromUTF8(std::string(3000, 'x').c_str());
        Text::rec_text_paste(0, 1, pasted);
        // The bytes are kept here instead of the text, because turning this line into text is what
        // fails below.
        bytes = recording.bytes();
    }
    // 2047 characters and their ending zero make 2048, after the 14 bytes that come before a
    // paste's text.
    EXPECT_EQ(FirstTokenLength(bytes), 14u + 2048u);
    // Begins as complete, so the result checked below must have been set by the writer.
    ScriptWriteResult result = kWriteComplete;
    orvella_test::session_to_text(bytes, &result);
    EXPECT_EQ(result, kWriteLineTooLong);
}

} // namespace program_text_controls_test

namespace program_text_controls_test {

// The parameter line's token bytes, script list and written text; lines
// refused part way; a token of another length refused.
TEST_F(ProgramTextControls, TheParameterTokenHoldsEveryValueInItsOrder) {
    // The spacing counts, because the written text is compared with this character by character.
    // Numbers have two decimals and take at least five places, so 1 is written with a space before
    // it while 10.25 and -20.00 need none.
    const std::string lines[] = {
        "x 10.25 y -20.00 font \"DejaVu Sans\" justification 1 point_size 24.00\n"
        "  ratio  1.00 angle 15.00 slant  0.10 tracking  2.00 leading  3.00 shadow_method 2\n"
        "  curve_mode 1 centering  0.50 color red 1 green 2 blue 3 opacity  0.75 composite_method 4\n"
        "  blur  1.50 blur_method 2 motion_dir 45.00 shadow_color red 250 green 128 blue 0 shadow_opacity  0.50\n"
        "  shadow_composite_method 3 shadow_blur  2.50 shadow_blur_method 1 shadow_motion_dir 90.00\n"
        "  shadow_offset x  2.00 y  3.00\n"
        "end_text_parameter_change\n",
    };
    const std::string head = "text_parameter_change origin ";
    const std::string whole = head + lines[0];
    // Six characters more than the 64 that the token keeps.
    const std::string longName = "font \"" + std::string(70, 'n') + "\"";
    std::string cut = whole;
    cut.replace(cut.find("font \"DejaVu Sans\""), std::strlen("font \"DejaVu Sans\""), longName);
    std::string quoted = whole;
    quoted.replace(quoted.find("font \"DejaVu Sans\""), std::strlen("font \"DejaVu Sans\""), "font \"a\\\"b\\\\c\"");
    std::string held = whole;
    // The search includes the number, so it can't stop at shadow_opacity, which is 0.50. The 7 has
    // no decimals, which the reader must also accept.
    held.replace(held.find("opacity  0.75"), std::strlen("opacity  0.75"), "opacity 7");
    // The font is 64 bytes at 16 (hexadecimal 32 to 160), the opacity at 124.
    const std::string hex =
        "013A0000000000AC41240000C1A0000044656A6156752053616E73000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000141C000003F800000417000003DCCCCCD4000000040400000"
        "00000002000000013F000000000102033F40000000043FC00000000000024234000000FA80003F0000000003402000000000000142B4"
        "00004000000040400000";
    // Builds the expected bytes for another name: the 32 digits before the font, the name padded
    // with zeros to 128 digits, then the rest. The name may have at most 64 bytes; with exactly 64
    // there is no padding and so no ending zero.
    auto font = [&hex](const std::string& name) {
        std::string bytes = orvella_test::session_hex(std::vector<unsigned char>(name.begin(), name.end()));
        return hex.substr(0, 32) + bytes + std::string(128 - bytes.size(), '0') + hex.substr(160);
    };
    std::string opaque = hex;
    // Two digits stand for one byte, so byte 124 begins at digit 248. 3F800000 is 1.0 as a float.
    opaque.replace(2 * 124, 8, "3F800000");
    // The numbers after each @ are a byte offset and a size: 16+64 is the font and 124+4 the
    // opacity. The last entry, 168+4, ends at 172, the token's whole length.
    const std::string listed =
        "12@8+4 0..0 0..0 1..0 ;12@12+4 0..0 0..0 1..0 ;15@16+64 0..0 0..0 0..0 Selection path;10@80+4 0..0 1..0 0..0 "
        ";12@84+4 0..0 0..0 1..0 ;12@88+4 0..0 0..0 1..0 Left;12@92+4 0..0 0..0 1..0 Angle;12@96+4 0..0 0..0 1..0 "
        ";12@100+4 0..0 0..0 1..0 ;12@104+4 0..0 0..0 1..0 ;10@108+4 0..0 1..0 0..0 ;10@112+4 0..0 1..0 0..0 "
        ";12@116+4 0..0 0..0 1..0 ;14@120+4 65..0 0..0 0..0 Color;12@124+4 0..0 0..0 1..0 ;4@128+2 1..0 0..0 0..0 "
        "Grain operation;12@130+4 0..0 0..0 1..0 Blur Radius;10@134+4 0..0 1..0 0..0 ;12@138+4 0..0 0..0 1..0 "
        ";14@142+4 65..0 0..0 0..0 Color;12@146+4 0..0 0..0 1..0 ;4@150+2 1..0 0..0 0..0 Grain operation;12@152+4 "
        "0..0 0..0 1..0 Blur Radius;10@156+4 0..0 1..0 0..0 ;12@160+4 0..0 0..0 1..0 ;12@164+4 0..0 0..0 1..0 "
        ";12@168+4 0..0 0..0 1..0 ;\n";
    // Changes the first place where the given text occurs in the good line. The text has to be
    // there, as a failed search would make the replacement throw.
    auto replaced = [&whole](const char* what, const std::string& by) {
        std::string out = whole;
        out.replace(out.find(what), std::strlen(what), by);
        return out;
    };
    struct Case {
        std::string line, hex; // no bytes: refused
        std::string written;   // empty: as read
    };
    const Case cases[] = {
        {whole, hex, ""},
        // A name is cut to the 64 bytes the token keeps; quotes and
        // backslashes are written escaped; the opacity is held to 0..1.
        {cut, font(std::string(64, 'n')), replaced("DejaVu Sans", std::string(64, 'n'))},
        {quoted, font("a\"b\\c"), ""},
        {held, opaque, replaced("opacity  0.75", "opacity  1.00")},
        // No closing line, an open quote, a continuation line of another
        // keyword, trailing text, another closing keyword.
        {whole.substr(0, whole.find("end_text")), "", ""},
        {head + "x 1 y 2 font \"open justification 1 point_size 2\n" + whole.substr(whole.find('\n') + 1), "", ""},
        {replaced("  ratio", "  ration"), "", ""},
        {replaced("composite_method 4", "composite_method 4 more"), "", ""},
        {replaced("end_text_parameter_change", "end_texts_parameter_change"), "", ""},
    };
    for (const Case& k : cases) {
        // Adds the line to any failure in this round, since the checks themselves do not say which
        // case was running.
        SCOPED_TRACE(k.line);
        const bool read = !k.hex.empty();
        // One comparison covers whether the line is read, its bytes and its listing. The outer
        // parentheses keep the preprocessor from splitting the braces at their commas. The listing
        // tells where the values lie and not what they are, so it is the same for each line that
        // is read.
        EXPECT_EQ(orvella_test::session_line_forms(k.line),
                  (orvella_test::LineForms{read, read ? k.hex : "", read ? listed : ""}));
        // A refused line leaves nothing to write, so its text is empty.
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(k.line)),
                  read ? (k.written.empty() ? k.line : k.written) : "");
    }
    // A token two bytes short or long is not this line's: it is not written
    // nor listed.
    std::vector<unsigned char> token = orvella_test::session_from_text(whole);
    // Cuts off whatever follows the parameter token, which is 172 bytes long with its header.
    token.resize(172);
    for (uint8_t length : {170, 174}) {
        std::vector<unsigned char> damaged = token;
        // Byte 7 is the lowest byte of the length. 170 and 174 both fit in it, so the three bytes
        // above stay zero.
        damaged[7] = length;
        // The bytes are cut or filled with zeros to match the stated length, so the length is the
        // one thing that sets this token apart from a good one.
        damaged.resize(length, 0);
        // A token that is nothing but its header, with a length of 8, closes the session.
        damaged.insert(damaged.end(), {0, 0, 0, 0, 0, 0, 0, 8});
        ScriptWriteResult result{};
        EXPECT_EQ(orvella_test::session_to_text(damaged, &result), "");
        // The failure is reported as the handler's own, not as a line that grew too long.
        EXPECT_EQ(result, kWriteHandlerFailed);
        EXPECT_EQ(orvella_test::session_list_text(damaged), "refused\n");
    }
}

} // namespace program_text_controls_test
