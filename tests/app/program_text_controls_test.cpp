// The text tool's controls in the started program: the property bar's
// point size and opacity change the current text layer as one undo step each,
// undone and redone, and record the text's parameter line, whose text replays
// onto the layer; a font the text refuses changes nothing, leaves no undo step
// and records nothing; the parameter line prints a font name holding quotes so
// that it reads back; played with no current text layer, the line stops the
// script with a message.
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "layers/layer_view.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace program_text_controls_test {

// A property bar slider or list as the palette dispatcher reads it.
class BarControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    int fixed = 0;
    short value = 0;
};

class ProgramTextControls : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        text_layers::TextToolControls::instance().settings_for = 0;
        const int at[2] = {40 * 65536, 50 * 65536};
        layer = new_text(at, doc, nullptr);
        ASSERT_NE(layer, nullptr);
        TKvoStringUTF8 face, typed;
        face.FromUTF8("DejaVu Sans");
        ASSERT_EQ(layer->text->TryToChangeFont(face), 1);
        typed.FromUTF8("Quill");
        layer->text->ChangeText(typed);
        layer->text->UpdateFloaterBounds();
        insqueue(doc->children.prev, &layer->link);
        Neighbour<ILayersModel>::get().set_floating_picture(doc, layer, true, true);
        ASSERT_EQ(text_layers::current_text_layer(), layer);
    }
    static void Report(const char* function, int fixed, short value = 0) {
        BarControl control;
        control.fixed = fixed;
        control.value = value;
        function_dispatcher(function, &control, 0, 0);
    }
    text_cruiser* layer = nullptr;
};

TEST_F(ProgramTextControls, BarChangesUndoRedoAndRecordTheirLine) {
    const float size = layer->text->pointSize;
    ASSERT_NE(size, 36.0f);
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        Report("Set Text Point Size", 36 << 16);
        recorded = recording.text();
    }
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    EXPECT_NE(recorded.find("text_parameter_change origin x"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("point_size 36.00"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("font \"DejaVu Sans\""), std::string::npos) << recorded;

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_FLOAT_EQ(layer->text->pointSize, size);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The recorded line's text sets the layer again.
    ASSERT_EQ(Play("recorded.txt", recorded.substr(recorded.find("text_parameter_change"))), "");
    EXPECT_FLOAT_EQ(layer->text->pointSize, 36.0f);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTextControls, OpacityGoesToTheShadowWhenTheControlsActOnIt) {
    Report("Set Text Settings For", 0, 0); // the list's row 0 is the shadow
    ASSERT_EQ(text_layers::TextToolControls::instance().settings_for, 1);
    Report("Set Text Opacity", 1 << 15);
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
    EXPECT_FLOAT_EQ(layer->text->opacity, 1.0f);
    Report("Set Text Settings For", 0, 1);
    ASSERT_EQ(text_layers::TextToolControls::instance().settings_for, 0);
    Report("Set Text Opacity", 1 << 14);
    EXPECT_FLOAT_EQ(layer->text->opacity, 0.25f);
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_FLOAT_EQ(layer->text->opacity, 1.0f) << "each change is its own undo step";
    EXPECT_FLOAT_EQ(layer->text->shadowOpacity, 0.5f);
}

TEST_F(ProgramTextControls, ARefusedFontChangesNothingAndLeavesNoUndoNorLine) {
    const bool could_undo = undo_state();
    TKvoStringUTF8 before;
    layer->text->GetFontName(before);
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        EXPECT_EQ(text_layers::TextToolControls::instance().apply_font(layer, nullptr), -1);
        recorded = recording.text();
    }
    EXPECT_EQ(alerts.texts.size(), 1u) << "the refusal is shown";
    EXPECT_EQ(undo_state(), could_undo) << "no undo step for a change that did not happen";
    EXPECT_EQ(recorded.find("text_parameter_change"), std::string::npos) << recorded;
    TKvoStringUTF8 after;
    layer->text->GetFontName(after);
    EXPECT_EQ(std::string(after.GetUTF8()), std::string(before.GetUTF8()));
}

TEST_F(ProgramTextControls, TheParameterLineWithNoCurrentTextLayerStopsTheScript) {
    std::string line;
    {
        orvella_test::RecordingChannel recording;
        text_layers::rec_text_parameter_change(layer);
        line = recording.text();
    }
    ASSERT_NE(line.find("text_parameter_change"), std::string::npos);
    line = line.substr(line.find("text_parameter_change"));
    Neighbour<ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    ASSERT_EQ(text_layers::current_text_layer(), nullptr);
    EXPECT_NE(Play("nolayer.txt", line + line), "")
        << "the playback fails";
    ASSERT_EQ(alerts.texts.size(), 1u) << "once: the script stops at the first line";
    EXPECT_NE(alerts.texts.front().find("text_parameter_change"), std::string::npos) << alerts.texts.front();
}

// Font names as the parameter line prints and reads them.
TEST(TextParameterFontNames, NamesWithQuotesAndBackslashesReadBack) {
    const char* const names[] = {"DejaVu Sans", "The \"Best\" Face", "\"", "back\\slash", "ends\\", "\\\"mixed\\\""};
    for (const char* name : names) {
        std::string text = text_layers::quoted_font_name(name, std::strlen(name)) + " justification";
        std::string read;
        char* cursor = text.data();
        ASSERT_TRUE(text_layers::read_quoted_font_name(&cursor, read)) << text;
        EXPECT_EQ(read, name) << text;
        EXPECT_EQ(std::string(cursor), "justification") << text;
    }
    // A name written before quotes were escaped reads as it did: a backslash
    // before another character stands for itself.
    std::string old = "\"C:\\Fonts\" x";
    char* cursor = old.data();
    std::string read;
    ASSERT_TRUE(text_layers::read_quoted_font_name(&cursor, read));
    EXPECT_EQ(read, "C:\\Fonts");
    for (const char* bad : {"\"open", "no quote", "\"ends in escape\\\"", ""}) {
        std::string text = bad;
        char* at = text.data();
        EXPECT_FALSE(text_layers::read_quoted_font_name(&at, read)) << bad;
    }
}

TEST_F(ProgramTextControls, AQuotedFontNameSurvivesTheTextForm) {
    text_layers::TextParameters p;
    ASSERT_TRUE(text_layers::read_text_parameters(layer, p));
    std::memset(p.font, 0, sizeof p.font);
    const char* odd = "Odd \"Quoted\" \\ Face";
    std::memcpy(p.font, odd, std::strlen(odd));
    std::string first;
    {
        orvella_test::RecordingChannel recording;
        // The recorder's form of the record, through its own stream writer.
        ASSERT_TRUE(text_layers::apply_text_parameters(layer, p));
        text_layers::rec_text_parameter_change(layer);
        first = recording.text();
    }
    // The layer took the interface font (no such face), so the line names it;
    // the odd name goes through the text form by its own line.
    std::string line = first.substr(first.find("text_parameter_change"));
    const size_t open = line.find("font \"") + 5;
    const size_t close = line.find("\" justification");
    ASSERT_NE(close, std::string::npos) << line;
    line.replace(open, close + 1 - open, text_layers::quoted_font_name(odd, std::strlen(odd)));
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok) << line;
    const std::string again = orvella_test::session_to_text(bytes);
    EXPECT_NE(again.find(text_layers::quoted_font_name(odd, std::strlen(odd))), std::string::npos) << again;
    EXPECT_EQ(again.substr(again.find("text_parameter_change")), line);
}

} // namespace program_text_controls_test
