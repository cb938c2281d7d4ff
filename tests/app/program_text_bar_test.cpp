// The rest of the text property bar in the started program: the font menu
// lists the fonts and a choice sets the current text's font as one undo step
// and one recorded line; the curve style and the position on the curve change
// the text with undo, the position's control enabled only off the baseline;
// the composite method list acts on the text or on its shadow as the controls
// do; the angle indicator shows whole degrees; a new text layer puts the
// controls back on the text and keeps the tool's font, size and justification.
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "document/doc_event.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "layerops/merge_modes.h"
#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "rip/combine_methods.h"
#include "shapekernel/font_cache.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Text = Zantiq::Orvella::Text;

namespace program_text_bar_test {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;

// The start of a recorded parameter line.
const char* const kLine = "text_parameter_change origin";

// A property bar control as the palette dispatcher reads it.
class BarInput : public orvella_test::QuietPaletteObject<> {
public:
    // Both queries answer yes, so a handler may ask for either kind of value; the one a case
    // leaves alone reads as zero.
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    // Sixteen fraction bits: 1 << 14 stands for 0.25 and 1 << 16 for 1.
    int fixed = 0;
    short value = 0;
};

// A control of the bar that keeps what its category shows it.
class Shown : public orvella_test::QuietPaletteObject<> {
public:
    // The object stays in its category's table for as long as it lives. The destructor removes the
    // same category and pointer, so the table keeps no pointer to a local that has gone.
    explicit Shown(short category) : category_(category) { update_table_manager(true, category_, this); }
    ~Shown() override { update_table_manager(false, category_, this); }
    // A copy would never have been entered in the table, yet its destructor would still ask for
    // its removal, so copying is barred.
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
    void SetFixed(int v, bool) override { fixed = v; }
    void SetShort(short v, bool) override { value = v; }
    void SetString(const TKvoStringUTF8& v, bool) override { text = v.GetUTF8(); }
    void Enable(bool on, bool) override { enabled = on ? 1 : 0; }
    // The starting -1 means that nothing has been shown yet. The cases expect zero or more, so an
    // update that never arrives can't pass for a right one.
    int fixed = -1;
    short value = -1;
    int enabled = -1;
    std::string text;

private:
    short category_;
};

// Each case starts with one text layer that is in the document and current, because the bar's
// functions act on the current text layer. The cases then drive the bar through the dispatcher or
// its lists and look at the layer, the controls and the recording.
class ProgramTextBar : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The controls are one shared instance, so a case that left them on the shadow (1) would
        // otherwise pass that on to the next; 0 is the text.
        controls().settings_for = 0;
        // The place is given x first in 16.16 units, so this is the point 40, 60.
        const int at[2] = {40 * 65536, 60 * 65536};
        layer = Text::new_text(at, doc, nullptr);
        ASSERT_NE(layer, nullptr);
        TKvoStringUTF8 face, typed;
        face.FromUTF8("DejaVu Sans");
        ASSERT_EQ(layer->text->TryToChangeFont(face), 1);
        typed.FromUTF8("Along");
        layer->text->ChangeText(typed);
        // The bounds are worked out after the font and the words are both set, since both decide
        // how much room the text takes.
        layer->text->UpdateFloaterBounds();
        insqueue(doc->children.prev, &layer->link);
        // The layer joins the document's children first and is selected second; the check below
        // makes sure that the selection also made it the current text layer.
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
        ASSERT_EQ(Text::current_text_layer(), layer);
    }
    static Text::TextToolControls& controls() { return Text::TextToolControls::instance(); }
    // Takes the route of a real control: the dispatcher finds the handler by the function's name
    // and the handler reads its value from the input. The input lives just for this call.
    static void Report(const char* function, int fixed, short value = 0) {
        BarInput input;
        input.fixed = fixed;
        input.value = value;
        function_dispatcher(function, &input, 0, 0);
    }
    // The recorded lines of what runs, from the first text_parameter_change.
    template <class Run> static std::string Recorded(Run run) {
        // The channel records while it is in scope, and its text is taken before it goes, so what
        // runs before or after the call stays out of the result.
        orvella_test::RecordingChannel recording;
        run();
        return recording.text();
    }
    static size_t Lines(const std::string& recorded, const std::string& token) {
        size_t n = 0;
        // The search goes on one character past the last match. A parameter line holds kLine once,
        // at its head, so the count is the number of such lines.
        for (size_t at = recorded.find(token); at != std::string::npos; at = recorded.find(token, at + 1)) ++n;
        return n;
    }
    // The shell answers a command that worked with an empty string, so true means that the undo
    // ran.
    bool Undo() { return shell->handle({"command", "MenuEdit|Undo"}).empty(); }
    Picture::text_cruiser* layer = nullptr;
};

TEST_F(ProgramTextBar, TheFontMenuListsTheFontsAndAChoiceSetsTheTextsFontAsOneStep) {
    // The cast gives null both when no source has this name and when the source has another key
    // type, so one check covers both.
    auto* menu = dynamic_cast<DB::ListDataSource<int>*>(DB::DataSourceRegistry::instance()->find("text-font-source", false));
    ASSERT_NE(menu, nullptr) << "the font menu's list is registered";
    const std::vector<ShapeKernel::CFont*>& fonts = controls().fonts();
    ASSERT_GT(fonts.size(), 1u);
    ASSERT_EQ(menu->count(), fonts.size()) << "one row per listed font";
    // A selection cleared from outside, as the registry's start-up clears it,
    // leaves the menu on the current font and chooses none.
    ShapeKernel::CFont* const shown = controls().current_text_font();
    menu->setValue(DB::NoSelection, nullptr);
    // font_index counts from 1 and the menu's rows from 0: font_index 3 is row 2.
    EXPECT_EQ(menu->getSelectedIndex(), (unsigned long)(controls().font_index - 1));
    EXPECT_EQ(controls().current_text_font(), shown);
    // The list's size stands for no row found; the check after the loop stops the case if it is
    // still there.
    unsigned long other = fonts.size();
    for (unsigned long row = 0; row < fonts.size(); ++row) {
        EXPECT_EQ(menu->getValueAtIndex(row), std::wstring(fonts[row]->PlatformFont()->Name())) << row;
        // The row must differ from the text's font, or the choice would change nothing. It must
        // also have a name, since the search of the recorded line below would find an empty one
        // anywhere.
        if (fonts[row] != layer->text->font && fonts[row]->PlatformFont()->Name().Length() > 0) other = row;
    }
    ASSERT_LT(other, fonts.size());
    ShapeKernel::CFont* const before = layer->text->font;
    const bool could_undo = Picture::undo_state();

    // The choice is made on the list itself, not through Report, so this also covers the way from
    // the menu's selection to the text.
    const std::string recorded = Recorded([&] { menu->setSelectedIndex(other); });
    EXPECT_EQ(layer->text->font, fonts[other]) << "the chosen font is the text's";
    EXPECT_EQ(controls().font_index, int16_t(other + 1));
    EXPECT_EQ(Lines(recorded, kLine), 1u) << recorded;
    EXPECT_NE(recorded.find(std::string(fonts[other]->PlatformFont()->Name().GetUTF8())), std::string::npos) << recorded;
    ASSERT_TRUE(Undo());
    EXPECT_EQ(layer->text->font, before) << "one undo step takes the font back";
    EXPECT_EQ(Picture::undo_state(), could_undo) << "and it was the only one";

    // A row beyond the list applies nothing and records nothing.
    const std::string beyond = Recorded([&] { Report("Set Text Font", 0, short(fonts.size() + 5)); });
    // The row asked for lies past the end, so the text keeps the font that Undo gave back, and
    // neither a line nor an undo step appears.
    EXPECT_EQ(layer->text->font, before);
    EXPECT_EQ(Lines(beyond, kLine), 0u) << beyond;
    EXPECT_EQ(Picture::undo_state(), could_undo);
    EXPECT_EQ(menu->getSelectedIndex(), DB::NoSelection) << "the menu shows no font for it";
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTextBar, TheCurveStyleAndThePositionOnTheCurveChangeTheTextWithUndo) {
    // Both are registered before the first change, so the values checked below come from updates
    // that the changes send.
    Shown centering(317), style(318);
    ASSERT_EQ(layer->text->curveMode, 0);
    // Kept from before the style change: the first Undo below must return to this offset, which
    // also shows that choosing a style does not move the text along its curve.
    const float offset = layer->text->GetTextOffset();

    // The short value is the curve mode itself, with no shift by one as there is for the font's
    // row.
    std::string recorded = Recorded([&] { Report("Set Text Curve Style", 0, 2); });
    EXPECT_EQ(layer->text->curveMode, 2) << "the text follows its curve";
    EXPECT_EQ(style.value, 2);
    EXPECT_EQ(centering.enabled, 1) << "the position on the curve can be set";
    EXPECT_EQ(Lines(recorded, kLine), 1u) << recorded;

    // 1 << 14 is 16384, and 16384 / 65536 gives the 0.25 expected of the text. The control is
    // shown the same fixed number back.
    recorded = Recorded([&] { Report("Set Text Curve Centering", 1 << 14); });
    EXPECT_NEAR(layer->text->GetTextOffset(), 0.25f, 1e-4f);
    EXPECT_EQ(centering.fixed, 1 << 14);
    EXPECT_EQ(Lines(recorded, kLine), 1u) << recorded;

    // The steps come off last first: this one takes back the position and leaves mode 2, the next
    // takes back the mode.
    ASSERT_TRUE(Undo());
    EXPECT_NEAR(layer->text->GetTextOffset(), offset, 1e-4f) << "each change is its own step";
    EXPECT_EQ(layer->text->curveMode, 2);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(layer->text->curveMode, 0);
    // The recorded line sets the text on its curve where the control did.
    ASSERT_EQ(Play("centering.txt", recorded.substr(recorded.find(kLine))), "");
    // Both changes were undone, yet one line brings both back: a line holds all of the text's
    // parameters, and this one was recorded when mode 2 was already set.
    EXPECT_EQ(layer->text->curveMode, 2);
    EXPECT_NEAR(layer->text->GetTextOffset(), 0.25f, 1e-4f) << recorded;

    Report("Set Text Curve Style", 0, 0);
    EXPECT_EQ(centering.enabled, 0) << "no position on a straight baseline";
    // A style the text has not is refused and changes nothing.
    Report("Set Text Curve Style", 0, 9);
    // The refusal holds on both sides, the layer's mode and the control's own value, so the bar
    // can't show a style that the text does not have.
    EXPECT_EQ(layer->text->curveMode, 0);
    EXPECT_EQ(controls().curve_style, 0);
}

TEST_F(ProgramTextBar, TheCompositeListActsOnWhatTheControlsActOn) {
    using Umbral::MergeModes::LayerCombine;
    auto* list = dynamic_cast<DB::ListDataSource<LayerCombine>*>(DB::DataSourceRegistry::instance()->find("text-merge-modes", false));
    ASSERT_NE(list, nullptr);
    // The list's items as the bar fills them.
    if (list->count() == 0)
        for (int key = 0; key < 26; ++key)
            list->addBack(LayerCombine(key), Zantiq::Orvella::LayerOps::merge_mode_text(key));
    ASSERT_GT(list->count(), 5u);
    // Finds a method's row by its key, since a row number need not equal the key. A key that is
    // not listed gives NoSelection.
    const auto pick = [&](int key) {
        for (unsigned long i = 0; i < list->count(); ++i)
            if (int(list->getKeyAtIndex(i)) == key) return i;
        return DB::NoSelection;
    };
    struct Case {
        short target; // 0 the text, 1 its shadow
        int method;
    };
    // The shadow goes first and the text last. The end of the case relies on that order: the
    // controls are left on the text, and the newest undo step is the text's.
    for (const Case c : {Case{1, 9}, Case{0, 5}}) {
        // The list's rows run opposite to settings_for: row 0 is the shadow (1) and row 1 the text
        // (0), hence 1 - target.
        Report("Set Text Settings For", 0, short(1 - c.target));
        ASSERT_EQ(controls().settings_for, c.target);
        // Both methods are read before the pick, so the one that is not the target can be compared
        // with its old value.
        const int16_t text = layer->text->compositeMethod, shadow = layer->text->shadowCompositeMethod;
        // A failed ASSERT inside the lambda leaves just the lambda, not the whole case; the checks
        // that follow still run.
        const std::string recorded = Recorded([&] { ASSERT_TRUE(list->setSelectedIndex(pick(c.method))); });
        EXPECT_EQ(c.target == 1 ? layer->text->shadowCompositeMethod : layer->text->compositeMethod, c.method) << c.target;
        EXPECT_EQ(c.target == 1 ? layer->text->compositeMethod : layer->text->shadowCompositeMethod,
                  c.target == 1 ? text : shadow)
            << "the other keeps its method";
        EXPECT_EQ(Lines(recorded, kLine), 1u) << recorded;
    }
    // Switching the controls shows the other's method in the list, choosing nothing.
    const bool could_undo = Picture::undo_state();
    Report("Set Text Settings For", 0, 0);
    // Row 0 put the controls on the shadow, so the list has to move from the text's 5 to the
    // shadow's 9 without applying 9 to the text.
    EXPECT_EQ(int(list->getKeyAtIndex(list->getSelectedIndex())), 9);
    EXPECT_EQ(layer->text->compositeMethod, 5);
    EXPECT_EQ(Picture::undo_state(), could_undo);
    // Switching the controls added no step, so this Undo meets the text's pick. The shadow's pick
    // is older and stays.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(layer->text->compositeMethod, 0) << "Undo puts the text's method back";
    EXPECT_EQ(layer->text->shadowCompositeMethod, 9);
}

// The result is rounded and then held to 0..359, not wrapped. 0.0087 radians is 0.498 degrees and
// gives 0, while 0.0088 is 0.504 and gives 1. 6.2831 is 359.995, which would round to 360 and is
// held to 359. Negative angles and NaN give 0.
TEST(TextAngleIndicator, ShowsWholeDegreesFromZeroTo359) {
    const struct {
        float radians;
        int degrees;
    } cases[] = {{0.0f, 0}, {-0.1f, 0}, {1.5708f, 90}, {0.0087f, 0}, {0.0088f, 1}, {6.27f, 359}, {6.2831f, 359},
                 {100.0f, 359}, {NAN, 0}, {-INFINITY, 0}, {INFINITY, 359}};
    for (const auto& c : cases) EXPECT_EQ(Text::text_angle_degrees(c.radians), c.degrees) << c.radians;
}

TEST_F(ProgramTextBar, TheBarShowsTheCurrentTextsAngle) {
    Shown angle(313);
    layer->text->SetAngle(-1.5708f);
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    // The angle changes while no layer is current, so the selection on the next line has to bring
    // it to the indicator; 1.5708 radians is 90 degrees.
    layer->text->SetAngle(1.5708f);
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
    // Only the first two characters are compared, which leaves open what follows the number.
    EXPECT_EQ(angle.text.substr(0, 2), "90") << angle.text;
}

// A click of the text tool makes the layer.
class ProgramTextBarNewLayer : public ProgramTextBar {
protected:
    // Gives the layer that the click made, or null when the tool can't be set or the selection
    // afterwards is empty, still the fixture's layer, or not a text.
    Picture::text_cruiser* Click(int x, int y) {
        if (!Tools::set_tool(Tools::kTextToolNumber)) return nullptr;
        Doc::DocEvent e;
        e.picturePoint = {x, y};
        e.windowPoint = {x, y};
        Tools::g_Tool().OnMouseDown(e);
        Tools::g_Tool().OnMouseUp(e);
        // The new layer is found through the selection, so this relies on the tool selecting what
        // it makes.
        Picture::cruiser* made = doc->selected_cruiser;
        // The null check comes before the kind is read, and the kind is checked before the cast.
        return made != layer && made != nullptr && made->kind == Picture::kCruiserText ? static_cast<Picture::text_cruiser*>(made) : nullptr;
    }
};

TEST_F(ProgramTextBarNewLayer, ANewTextLayerPutsTheControlsBackOnTheText) {
    // The shadow's opacity is made unlike the new text's: a control still on the shadow would show
    // 1 << 14, not the 1 << 16 expected below.
    layer->text->SetShadowOpacity(0.25f);
    Report("Set Text Settings For", 0, 0); // the shadow
    ASSERT_EQ(controls().settings_for, 1);
    // Registered after the switch to the shadow, so both still hold -1 when the click comes.
    Shown opacity(322), target(324);
    Picture::text_cruiser* made = Click(300, 200);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(controls().settings_for, 0);
    // Row 1 of the list is the text, although settings_for is 0 for it.
    EXPECT_EQ(target.value, 1) << "the list shows the text";
    EXPECT_EQ(opacity.fixed, 1 << 16) << "the shared controls show the new text's own opacity";
}

TEST_F(ProgramTextBarNewLayer, ANewTextLayerKeepsTheToolsFontSizeAndJustification) {
    const std::vector<ShapeKernel::CFont*>& fonts = controls().fonts();
    ASSERT_GT(fonts.size(), 2u);
    // The short is a row counted from 0, so font_index becomes 3 and the font is fonts[2].
    Report("Set Text Font", 0, 2); // the third listed font
    Report("Set Text Align", 0, 1); // centred
    ASSERT_EQ(controls().font_index, 3);
    ASSERT_EQ(controls().justification, 1);
    // Read before the click, so the new layer is compared with what the tool had. It is 16.16: a
    // size of 24 would be held as 1572864, hence the division by 65536 below.
    const int size = controls().point_size;
    Picture::text_cruiser* made = Click(300, 200);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(controls().font_index, 3);
    EXPECT_EQ(controls().point_size, size);
    EXPECT_EQ(controls().justification, 1);
    EXPECT_EQ(made->text->font, fonts[2]) << "the new text takes the tool's font";
    EXPECT_FLOAT_EQ(made->text->pointSize, float(size) / 65536.0f);
    EXPECT_EQ(made->text->justification, 1) << "and its justification, which the bar shows";

}

} // namespace program_text_bar_test
