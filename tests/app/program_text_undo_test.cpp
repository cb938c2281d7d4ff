// Undo of text layers in the started program, on a text set along its curve
// at a centre between pixels with a shadow offset between pixels: the packed
// record undo keeps reads back into the same text and packs to the same
// bytes; every change of the property bar and both conversions come back
// exactly with Edit > Undo and go again with Edit > Redo, the document's
// pixels with them.
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tokens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace program_text_undo_test {

// Stands in for the property bar's control when a command is dispatched. It answers that it has
// both a fixed and a short value, so one object can serve commands that read either.
class BarControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    // Holds the number times 65536: the cases below write 30 << 16 for 30.0 and 1 << 14 for 0.25.
    int fixed = 0;
    short value = 0;
};

// Everything of a text layer that undo must give back: its text, every
// parameter (printed to all the digits a float has), its packed curve and
// its bounds.
struct TextState {
    std::string text, parameters;
    std::vector<char> curve;
    Rect bounds{};
    // Equality is exact, with no tolerance for floats or curve bytes. The memcmp relies on Rect
    // having no padding between its four coordinates.
    bool operator==(const TextState& o) const {
        return text == o.text && parameters == o.parameters && curve == o.curve &&
               std::memcmp(&bounds, &o.bounds, sizeof bounds) == 0;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TextState's namespace.
// The curve shows as a size alone: two states that differ just in curve bytes print alike.
std::ostream& operator<<(std::ostream& s, const TextState& t) {
    return s << "\"" << t.text << "\" " << t.parameters << " curve of " << t.curve.size() << " bytes, bounds ("
             << t.bounds.top << ", " << t.bounds.left << ")-(" << t.bounds.bottom << ", " << t.bounds.right << ")";
}

// Reads the layer as it stands and recomputes nothing, so callers bring the bounds up to date
// first. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
TextState StateOf(const Picture::text_cruiser* t) {
    TextState s;
    Text::TextParameters p;
    EXPECT_TRUE(Text::read_text_parameters(t, p));
    char line[1024];
    // Nine significant digits tell any two different floats apart. A parameter added here needs
    // its format and its argument at the same position.
    std::snprintf(line, sizeof line,
                  "%.9g %.9g [%s] %d %.9g %.9g %.9g %.9g %.9g %.9g %d %d %.9g %06x %.9g %d %.9g %d %.9g %06x %.9g %d "
                  "%.9g %d %.9g %.9g %.9g",
                  double(p.x), double(p.y), p.font, p.justification, double(p.point_size), double(p.ratio),
                  double(p.angle), double(p.slant), double(p.tracking), double(p.leading), p.shadow_method,
                  p.curve_mode, double(p.centering), p.color, double(p.opacity), p.composite_method, double(p.blur),
                  p.blur_method, double(p.motion_dir), p.shadow_color, double(p.shadow_opacity),
                  p.shadow_composite_method, double(p.shadow_blur), p.shadow_blur_method,
                  double(p.shadow_motion_dir), double(p.shadow_x), double(p.shadow_y));
    s.parameters = line;
    s.text = t->text->placedText.GetUTF8();
    // The buffer gets its full size before packing, since PackCurveData is handed a pointer and no
    // length.
    s.curve.resize(size_t(t->text->GetPackedCurveSize()));
    char* cursor = s.curve.data();
    t->text->PackCurveData(cursor);
    s.bounds = t->bounds;
    return s;
}

// Walks the ring of direct children until it meets its head inside the canvas again; an empty ring
// gives an empty list. Text nested deeper is not found.
std::vector<Picture::text_cruiser*> Texts(Picture::canvas* c) {
    std::vector<Picture::text_cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* t = dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q))) out.push_back(t);
    return out;
}

class ProgramTextUndo : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The controls are a singleton that outlives a test, and the bar test below sets this to 1
        // for some cases, so each test starts from 0.
        Text::TextToolControls::instance().settings_for = 0;
        layer = MakeText();
        ASSERT_NE(layer, nullptr);
        Text::CText& t = *layer->text;
        t.SetCenter(Utility::Vector2D{60.3f, 50.7f});
        ASSERT_TRUE(t.SetCurveMode(1));
        ASSERT_TRUE(t.SetTextOffset(0.25f));
        t.SetShadowMethod(1);
        t.SetShadowOpacity(0.5f);
        t.SetShadowOffset(Utility::Vector2D{3.5f, -2.25f});
        t.SetAngle(0.2f);
        // The text and its bounds are brought up to date before the layer joins the document.
        t.TotalUpdate();
        t.UpdateFloaterBounds();
        insqueue(doc->children.prev, &layer->link);
        // Makes the layer the current text, as the next line checks; the tests' bar commands name
        // no layer themselves.
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
        ASSERT_EQ(Text::current_text_layer(), layer);
    }
    // The new text is not yet among the document's children: SetUp links it in, while the record
    // test disposes of its second one itself. The position is in 65536ths, here 40 and 50.
    Picture::text_cruiser* MakeText() {
        const int at[2] = {40 * 65536, 50 * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        if (t == nullptr) return nullptr;
        TKvoStringUTF8 face, typed;
        face.FromUTF8("DejaVu Sans");
        EXPECT_EQ(t->text->TryToChangeFont(face), 1);
        typed.FromUTF8("Quill");
        t->text->ChangeText(typed);
        t->text->UpdateFloaterBounds();
        return t;
    }
    // An empty answer means the command went through, which is why callers compare with "".
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
    Picture::text_cruiser* layer = nullptr;
};

// The record that documents store keeps whole pixels of the centre; its
// shadow offset between pixels comes back as it was.
TEST_F(ProgramTextUndo, TheRecordReadsBackIntoTheSameTextAndPacksToTheSameBytes) {
    // The fixture's centre of 60.3, 50.7 would lose its fractions in this record, and the
    // comparison with the state read back would fail.
    layer->text->SetCenter(Utility::Vector2D{60.0f, 50.0f});
    layer->text->UpdateFloaterBounds();
    const TextState dressed = StateOf(layer);
    Handle packed = layer->text->PackData_v11();
    ASSERT_NE(packed, nullptr);
    const std::vector<char> bytes(*packed, *packed + GetHandleSize(packed));
    Picture::text_cruiser* other = MakeText();
    ASSERT_NE(other, nullptr);
    std::string why;
    ASSERT_TRUE(other->text->UnpackData_v11(packed, false, &why)) << why;
    other->text->UpdateFloaterBounds();
    EXPECT_EQ(StateOf(other), dressed);
    Handle again = other->text->PackData_v11();
    ASSERT_NE(again, nullptr);
    // Comparing the bytes as well covers whatever the record holds that StateOf does not read.
    EXPECT_EQ(std::vector<char>(*again, *again + GetHandleSize(again)), bytes);
    DisposeHandle(again);
    DisposeHandle(packed);
    other->Dispose();
}

// Undo's record of the parameters, exchanged with the layer's twice: first
// the saved state comes back, then the changed one, centre between pixels
// included.
TEST_F(ProgramTextUndo, TheUndoRecordExchangesTheWholeStateBothWays) {
    Picture::ITextLayers& texts = Registered<Picture::ITextLayers>::get();
    const TextState dressed = StateOf(layer);
    // The record is opaque and belongs to the caller, who returns it through free_text_parameters
    // at the end.
    void* record = texts.save_text_parameters(layer);
    ASSERT_NE(record, nullptr);
    Text::CText& t = *layer->text;
    t.SetCenter(Utility::Vector2D{80.6f, 30.2f});
    t.SetPointSize(40.0f);
    t.SetShadowOffset(Utility::Vector2D{-1.75f, 6.5f});
    ASSERT_TRUE(t.SetTextOffset(0.5f));
    t.UpdateFloaterBounds();
    const TextState changed = StateOf(layer);
    // Without a real change, both comparisons after the swaps would pass even if swapping did
    // nothing.
    ASSERT_FALSE(changed == dressed);
    // The swap leaves the layer's former values in the record, so one record serves both
    // directions: it now holds the changed state, and the second swap hands that back.
    texts.swap_text_parameters(layer, record);
    texts.TotalUpdate(layer);
    EXPECT_EQ(StateOf(layer), dressed);
    texts.swap_text_parameters(layer, record);
    texts.TotalUpdate(layer);
    EXPECT_EQ(StateOf(layer), changed);
    texts.free_text_parameters(record);
}

TEST_F(ProgramTextUndo, EveryBarChangeComesBackWithUndoAndGoesAgainWithRedo) {
    struct Case {
        const char* function;
        int fixed;
        short value;
        short settings_for;
    };
    // Each case starts from what the previous one's Redo left, so a value must differ from the
    // layer's value at that point. As fixed numbers, 3 << 15 is 1.5 and 1 << 15 is 0.5.
    const Case cases[] = {
        {"Set Text Point Size", 30 << 16, 0, 0},
        {"Set Text Tracking", 1 << 14, 0, 0},
        {"Set Text Leading", 3 << 15, 0, 0},
        {"Set Text Opacity", 1 << 15, 0, 0},
        {"Set Text Blur", 2 << 16, 0, 0},
        {"Set Text Blur Direction", 1 << 15, 0, 0},
        {"Set Text Opacity", 1 << 14, 0, 1},
        {"Set Text Blur", 3 << 16, 0, 1},
        {"Set Text Align", 0, 0, 0},
        {"Set Text Shadow State", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Text::TextToolControls::instance().settings_for = c.settings_for;
        const TextState before = StateOf(layer);
        const std::vector<uint32_t> shownBefore = app_test::CompositeOf(doc);
        BarControl control;
        control.fixed = c.fixed;
        control.value = c.value;
        function_dispatcher(c.function, &control, 0, 0);
        const TextState after = StateOf(layer);
        // Stops here if nothing changed, since Undo could then take back an earlier case's step
        // instead.
        ASSERT_FALSE(after == before) << c.function << " changes the text";
        const std::vector<uint32_t> shownAfter = app_test::CompositeOf(doc);

        // A single Undo has to restore the whole state, so a command that recorded two steps would
        // fail here.
        ASSERT_EQ(Menu("MenuEdit|Undo"), "") << c.function;
        EXPECT_EQ(StateOf(layer), before) << c.function;
        // Compared inside EXPECT_TRUE so that a failure prints the message and not two lists of
        // pixels.
        EXPECT_TRUE(app_test::CompositeOf(doc) == shownBefore) << c.function << ": the pixels come back";
        ASSERT_EQ(Menu("MenuEdit|Redo"), "") << c.function;
        EXPECT_EQ(StateOf(layer), after) << c.function;
        EXPECT_TRUE(app_test::CompositeOf(doc) == shownAfter) << c.function << ": the pixels go again";
    }
    // The message is evaluated on failure alone, when the list has an entry, so front() is not
    // called on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTextUndo, ConversionsComeBackWithUndoAndGoAgainWithRedo) {
    for (const char* line : {"text_to_layers\n", "text_to_shapes\n"}) {
        const TextState before = StateOf(layer);
        const std::vector<uint32_t> shownBefore = app_test::CompositeOf(doc);
        ASSERT_EQ(Play(line), "") << line;
        ASSERT_TRUE(Texts(doc).empty()) << line;
        const std::vector<uint32_t> shownAfter = app_test::CompositeOf(doc);

        ASSERT_EQ(Menu("MenuEdit|Undo"), "") << line;
        ASSERT_EQ(Texts(doc).size(), 1u) << line;
        // Undo must bring back the very same object, not a copy, because the fixture's pointer is
        // used again afterwards.
        EXPECT_EQ(Texts(doc)[0], layer) << line;
        EXPECT_EQ(StateOf(layer), before) << line;
        EXPECT_TRUE(app_test::CompositeOf(doc) == shownBefore) << line << ": the text's pixels come back";
        ASSERT_EQ(Menu("MenuEdit|Redo"), "") << line;
        EXPECT_TRUE(Texts(doc).empty()) << line;
        EXPECT_TRUE(app_test::CompositeOf(doc) == shownAfter) << line << ": the converted pixels go again";
        // This second Undo puts the text back for the next script line, and the call below makes
        // it the floating layer again, as SetUp did.
        ASSERT_EQ(Menu("MenuEdit|Undo"), "") << line;
        ASSERT_EQ(Texts(doc).size(), 1u) << line;
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_text_undo_test
