// Text layers drawn and converted in the started program: the composite shows
// a text's outside shadow and nothing at all of a text whose opacity is
// below the visible; Convert To Default Layer and the text_to_layers line turn
// the current text into image layers of its text and its shadow that look the
// same, Convert Text to Shapes and the text_to_shapes line into a group of
// shapes; Undo brings the text layer back; with no text layer current the
// line fails with its reason. A text below the visible opacity still gives
// its shadow's layer, and an inside shadow's layer covers the text's.
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "text/text_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace program_text_convert_test {

std::vector<cruiser*> Items(canvas* c) {
    std::vector<cruiser*> out;
    for (queue* q = c->children.next; q != &c->children; q = q->next) out.push_back(cruiser::FromLink(q));
    return out;
}

std::vector<uint32_t> Composite(canvas* c) { return app_test::CompositeOf(c); }

int ChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// How many pixels differ by more than `slack` in some channel.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int slack) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += ChannelDifference(a[i], b[i]) > slack ? 1 : 0;
    return n;
}

// Pixels whose colour is near `colour` (within 40 a channel).
size_t Near(const std::vector<uint32_t>& pixels, uint32_t colour) {
    size_t n = 0;
    for (uint32_t p : pixels) n += ChannelDifference(p, colour) <= 40 ? 1 : 0;
    return n;
}

constexpr uint32_t kRed = 0x00C01010u, kBlue = 0x001010C0u, kWhite = 0x00FFFFFFu;

class ProgramTextConvert : public app_test::DocumentProgramTest {
protected:
    text_cruiser* Add(const char* utf8, float points, int x, int y) {
        const int at[2] = {x * 65536, y * 65536};
        text_cruiser* t = new_text(at, doc, nullptr);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        CText& text = *t->text;
        TKvoStringUTF8 face;
        face.FromUTF8("DejaVu Sans");
        EXPECT_EQ(text.TryToChangeFont(face), 1);
        text.SetPointSize(points);
        text.ColorChange(CPixel(kRed));
        text.SetPosition(Point{int16_t(y), int16_t(x)});
        TKvoStringUTF8 typed;
        typed.FromUTF8(utf8);
        text.ChangeText(typed);
        text.UpdateFloaterBounds();
        t->name = typed;
        insqueue(doc->children.prev, &t->link);
        Neighbour<ILayersModel>::get().set_floating_picture(doc, t, true, true);
        return t;
    }
    // An outside shadow in blue, 12 pixels right and down.
    static void GiveShadow(CText& text) {
        text.SetShadowMethod(1);
        text.ShadowColorChange(CPixel(kBlue));
        text.SetShadowOffset(Vector2D{12.0f, 12.0f});
        text.UpdateFloaterBounds();
    }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
};

TEST_F(ProgramTextConvert, TheCompositeShowsTheOutsideShadowAndNothingOfAnInvisibleText) {
    text_cruiser* t = Add("Shadow", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    GiveShadow(*t->text);
    const std::vector<uint32_t> shown = Composite(doc);
    EXPECT_GT(Near(shown, kRed), 100u);
    EXPECT_GT(Near(shown, kBlue), 100u) << "the shadow is drawn";

    // A body opacity at the invisible draws neither the body nor the shadow.
    t->text->SetOpacity(0.0005f);
    const std::vector<uint32_t> hidden = Composite(doc);
    EXPECT_EQ(Near(hidden, kBlue), 0u);
    EXPECT_EQ(Near(hidden, kWhite), hidden.size());
}

TEST_F(ProgramTextConvert, ConvertToDefaultLayerMakesImageLayersThatLookTheSame) {
    text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    GiveShadow(*t->text);
    const std::vector<uint32_t> before = Composite(doc);
    ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), "");
    std::vector<cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 2u) << "the shadow and the text";
    EXPECT_EQ(items[0]->kind, kCruiserImage);
    EXPECT_EQ(items[1]->kind, kCruiserImage);
    EXPECT_STREQ(items[0]->name.GetUTF8(), "Shadow") << "the shadow lies under the text";
    EXPECT_STREQ(items[1]->name.GetUTF8(), "Orvella");
    EXPECT_EQ(doc->selected_cruiser, items[1]);
    const std::vector<uint32_t> after = Composite(doc);
    EXPECT_EQ(Differing(before, after, 2), 0u) << "the layers look as the text did";
    EXPECT_TRUE(alerts.texts.empty());

    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], t);
    EXPECT_EQ(Composite(doc), before);
}

TEST_F(ProgramTextConvert, AnInvisibleTextStillGivesItsShadowLayerAndAnInsideShadowLiesOverTheText) {
    // Below the visible opacity nothing is drawn into either layer, but the
    // shadow's layer is still made: its colour under a fully transparent mask.
    text_cruiser* faint = Add("Faint", 40.0f, 30, 80);
    ASSERT_NE(faint, nullptr);
    GiveShadow(*faint->text);
    faint->text->SetOpacity(0.0005f);
    ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), "");
    std::vector<cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 2u);
    auto* shadow = dynamic_cast<layer*>(items[0]);
    ASSERT_NE(shadow, nullptr);
    EXPECT_STREQ(shadow->name.GetUTF8(), "Shadow");
    EXPECT_EQ(shadow->opacity, 0xFFFF);
    for (uint32_t p : Read(shadow)) {
        EXPECT_EQ(p, 0xFF000000u | kBlue) << "nothing rendered into the shadow layer";
        if (p != (0xFF000000u | kBlue)) break;
    }
    EXPECT_EQ(static_cast<layer*>(items[1])->opacity, uint16_t(std::trunc(0.0005 * 65536 + 0.5)));

    // The inside shadow: its layer covers the text's and lies over it.
    text_cruiser* inside = Add("Inside", 40.0f, 30, 200);
    ASSERT_NE(inside, nullptr);
    inside->text->SetShadowMethod(2);
    inside->text->UpdateFloaterBounds();
    ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), "");
    items = Items(doc);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[2]->name.GetUTF8(), "Inside");
    EXPECT_STREQ(items[3]->name.GetUTF8(), "Shadow");
    const Rect& text = items[2]->bounds;
    const Rect& over = items[3]->bounds;
    EXPECT_TRUE(over.top <= text.top && over.left <= text.left && over.bottom >= text.bottom &&
                over.right >= text.right);
}

TEST_F(ProgramTextConvert, ConvertTextToShapesMakesAGroupOfItsLetters) {
    text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    const std::vector<uint32_t> before = Composite(doc);
    ASSERT_EQ(Menu("MenuLayers|Convert_Text_to_Shapes"), "");
    std::vector<cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->kind, kCruiserGroup);
    auto* group = static_cast<cruiser_group*>(items[0]);
    EXPECT_STREQ(group->name.GetUTF8(), "Orvella");
    size_t shapes = 0;
    for (queue* q = group->children.next; q != &group->children; q = q->next)
        shapes += cruiser::FromLink(q)->kind == kCruiserShape ? 1 : 0;
    EXPECT_GE(shapes, 7u) << "one shape at least for each letter";
    const std::vector<uint32_t> after = Composite(doc);
    // The shapes are filled by the document's own renderer: the same letters,
    // their edges within a little of the text's.
    EXPECT_LT(Differing(before, after, 24), before.size() / 2000);
    EXPECT_GT(Near(after, kRed), Near(before, kRed) * 9 / 10);

    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], t);
}

TEST_F(ProgramTextConvert, TheScriptLinesConvertTheCurrentTextAndFailWithoutOne) {
    ASSERT_NE(Add("Orvella", 30.0f, 30, 80), nullptr);
    ASSERT_EQ(Play("layers.txt", "text_to_layers\n"), "");
    std::vector<cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->kind, kCruiserImage);

    ASSERT_NE(Add("Orvella", 30.0f, 30, 150), nullptr);
    ASSERT_EQ(Play("shapes.txt", "text_to_shapes\n"), "");
    items = Items(doc);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->kind, kCruiserGroup);

    // The current layer is the group now: no text to convert. The message
    // names the line, as the other text lines' do.
    EXPECT_NE(Play("again.txt", "text_to_shapes\n"), "");
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("text_to_shapes"), std::string::npos) << alerts.texts.front();
    EXPECT_EQ(Items(doc).size(), 2u);
}

// A conversion that cannot open its undo step leaves the text as it was and
// says so, from the menu as from the script line.
TEST_F(ProgramTextConvert, AConversionWithoutItsUndoStepLeavesTheTextAndSaysSo) {
    text_cruiser* t = Add("Orvella", 30.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    doc->undo_suspended = true;
    for (const char* item : {"MenuLayers|Convert_To_Default_Layer", "MenuLayers|Convert_Text_to_Shapes"}) {
        SCOPED_TRACE(item);
        alerts.texts.clear();
        Menu(item);
        EXPECT_EQ(alerts.texts.size(), 1u) << "the refusal is shown";
        const std::vector<cruiser*> items = Items(doc);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], t) << "the text layer stays";
    }
    doc->undo_suspended = false;
}

} // namespace program_text_convert_test
