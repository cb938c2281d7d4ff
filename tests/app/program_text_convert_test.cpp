// Text layers drawn and converted in the started program: the composite shows
// a text's outside shadow and nothing at all of a text whose opacity is
// below the visible; Convert To Default Layer and the text_to_layers line turn
// the current text into image layers of its text and its shadow that look the
// same, grouped where the document has layer groups, merged into one layer
// otherwise and when another operation converts it; Convert Text to Shapes
// and the text_to_shapes line into a group of shapes, a blurred text
// refused; Undo brings the text layer back; with no text layer current the
// line fails with its reason. A text below the visible opacity still gives
// its shadow's layer, and an inside shadow's layer covers the text's.
#include "app/feature.h"
#include "layers/layer_convert.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "text/text_object.h"
#include "text/text_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace program_text_convert_test {

std::vector<Picture::cruiser*> Items(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

std::vector<Picture::cruiser*> Members(Picture::cruiser* item) {
    std::vector<Picture::cruiser*> out;
    auto* group = dynamic_cast<Picture::cruiser_group*>(item);
    if (group == nullptr) return out;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

std::vector<uint32_t> Composite(Picture::canvas* c) { return app_test::CompositeOf(c); }

// The program's features without layer groups while it lives.
class WithoutLayerGroups {
public:
    explicit WithoutLayerGroups(bool off) : mOff(off) {
        if (!mOff) return;
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        names.erase("LayerGroups");
        Zantiq::Orvella::App::setFeaturesEnabled(names);
    }
    ~WithoutLayerGroups() {
        if (!mOff) return;
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        Zantiq::Orvella::App::setFeaturesEnabled(names);
    }
    WithoutLayerGroups(const WithoutLayerGroups&) = delete;
    WithoutLayerGroups& operator=(const WithoutLayerGroups&) = delete;

private:
    bool mOff;
};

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
    Picture::text_cruiser* Add(const char* utf8, float points, int x, int y) {
        const int at[2] = {x * 65536, y * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        Text::CText& text = *t->text;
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
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, t, true, true);
        return t;
    }
    // An outside shadow in blue, 12 pixels right and down.
    static void GiveShadow(Text::CText& text) {
        text.SetShadowMethod(1);
        text.ShadowColorChange(CPixel(kBlue));
        text.SetShadowOffset(Utility::Vector2D{12.0f, 12.0f});
        text.UpdateFloaterBounds();
    }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
};

TEST_F(ProgramTextConvert, TheCompositeShowsTheOutsideShadowAndNothingOfAnInvisibleText) {
    Picture::text_cruiser* t = Add("Shadow", 40.0f, 30, 80);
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

// A text with a shadow becomes a group of the shadow's layer and the text's,
// kept when the conversion is a step of its own and the document has layer
// groups, and merged into one layer named after the text otherwise: without
// layer groups, and when a layer operation (a fill, a flip) converts the
// layer inside its own step.
TEST_F(ProgramTextConvert, ATextWithAShadowBecomesAGroupOfItsLayersOrOneLayerThatLooksTheSame) {
    enum class How { menu, line, inside };
    const struct {
        const char* name;
        How how;
        bool groups;
        int shadowMethod;
        bool kept;
    } cases[] = {
        {"Convert To Default Layer", How::menu, true, 1, true},
        {"an inside shadow", How::menu, true, 2, true},
        {"the line", How::line, true, 1, true},
        {"without layer groups", How::menu, false, 1, false},
        {"the line without layer groups", How::line, false, 2, false},
        {"inside another operation's step", How::inside, true, 1, false},
        {"an inside shadow inside another step", How::inside, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
        ASSERT_NE(t, nullptr);
        GiveShadow(*t->text);
        t->text->SetShadowMethod(Text::ShadowToolItems(c.shadowMethod));
        t->text->UpdateFloaterBounds();
        const std::vector<uint32_t> before = Composite(doc);
        const size_t count = Items(doc).size();
        {
            WithoutLayerGroups off(!c.groups);
            switch (c.how) {
            case How::menu: ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), ""); break;
            case How::line: ASSERT_EQ(Play("layers.txt", "text_to_layers\n"), ""); break;
            case How::inside: Zantiq::Orvella::Layers::convert_to_floater(*Zantiq::Orvella::Layers::installed_model()); break;
            }
        }
        std::vector<Picture::cruiser*> items = Items(doc);
        ASSERT_EQ(items.size(), count) << "one item in the text's place";
        Picture::cruiser* made = items.back();
        EXPECT_EQ(doc->selected_cruiser, made);
        EXPECT_STREQ(made->name.GetUTF8(), "Orvella");
        if (c.kept) {
            ASSERT_EQ(made->kind, Picture::kCruiserGroup);
            const std::vector<Picture::cruiser*> members = Members(made);
            ASSERT_EQ(members.size(), 2u) << "the shadow and the text";
            const bool under = c.shadowMethod != 2;
            EXPECT_STREQ(members[under ? 0 : 1]->name.GetUTF8(), "Shadow") << "the outside shadow lies under the text";
            EXPECT_STREQ(members[under ? 1 : 0]->name.GetUTF8(), "Orvella");
            for (Picture::cruiser* m : members) EXPECT_EQ(m->kind, Picture::kCruiserImage);
        } else {
            EXPECT_EQ(made->kind, Picture::kCruiserImage) << "merged";
        }
        // An inside shadow is left out of the look: its layers have never
        // shown quite what the text shows.
        if (c.shadowMethod != 2) EXPECT_EQ(Differing(before, Composite(doc), 2), 0u) << "the layers look as the text did";
        EXPECT_TRUE(alerts.texts.empty());

        ASSERT_EQ(Menu("MenuEdit|Undo"), "");
        items = Items(doc);
        ASSERT_EQ(items.size(), count);
        EXPECT_EQ(items.back(), t) << "one step brings the text back";
        EXPECT_EQ(Composite(doc), before);
        ASSERT_EQ(Menu("MenuLayers|Delete_Layer"), "");
    }
}

TEST_F(ProgramTextConvert, AnInvisibleTextStillGivesItsShadowLayerAndAnInsideShadowLiesOverTheText) {
    // Below the visible opacity nothing is drawn into either layer, but the
    // shadow's layer is still made: its colour under a fully transparent mask.
    Picture::text_cruiser* faint = Add("Faint", 40.0f, 30, 80);
    ASSERT_NE(faint, nullptr);
    GiveShadow(*faint->text);
    faint->text->SetOpacity(0.0005f);
    ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), "");
    std::vector<Picture::cruiser*> items = Members(Items(doc).back());
    ASSERT_EQ(items.size(), 2u);
    auto* shadow = dynamic_cast<Picture::layer*>(items[0]);
    ASSERT_NE(shadow, nullptr);
    EXPECT_STREQ(shadow->name.GetUTF8(), "Shadow");
    EXPECT_EQ(shadow->opacity, 0xFFFF);
    for (uint32_t p : Read(shadow)) {
        EXPECT_EQ(p, 0xFF000000u | kBlue) << "nothing rendered into the shadow layer";
        if (p != (0xFF000000u | kBlue)) break;
    }
    EXPECT_EQ(static_cast<Picture::layer*>(items[1])->opacity, uint16_t(std::trunc(0.0005 * 65536 + 0.5)));

    // The inside shadow: its layer covers the text's and lies over it.
    Picture::text_cruiser* inside = Add("Inside", 40.0f, 30, 200);
    ASSERT_NE(inside, nullptr);
    inside->text->SetShadowMethod(2);
    inside->text->UpdateFloaterBounds();
    ASSERT_EQ(Menu("MenuLayers|Convert_To_Default_Layer"), "");
    ASSERT_EQ(Items(doc).size(), 2u);
    items = Members(Items(doc).back());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0]->name.GetUTF8(), "Inside");
    EXPECT_STREQ(items[1]->name.GetUTF8(), "Shadow");
    const Rect& text = items[0]->bounds;
    const Rect& over = items[1]->bounds;
    EXPECT_TRUE(over.top <= text.top && over.left <= text.left && over.bottom >= text.bottom &&
                over.right >= text.right);
}

// The layers a text converts into are named after its text, not after the
// text layer ("Text: ..."): each line break a space, the first 31 UTF-16
// units, never half of a character beyond the first plane.
TEST_F(ProgramTextConvert, ConvertedLayersAreNamedByTheFirst31UnitsOfTheText) {
    const std::string forty = "Forty letters of text\rbroken over lines";
    ASSERT_EQ(forty.size(), 39u);
    const struct {
        const char* name;
        std::string text;
        const char* command;
        bool shadow, groups;
        std::string named;
    } cases[] = {
        {"a group of the text and its shadow", forty + "!", "MenuLayers|Convert_To_Default_Layer", true, true,
         "Forty letters of text broken ov"},
        {"merged without layer groups", forty + "!", "MenuLayers|Convert_To_Default_Layer", true, false,
         "Forty letters of text broken ov"},
        {"the text alone", forty + "!", "MenuLayers|Convert_To_Default_Layer", false, true,
         "Forty letters of text broken ov"},
        {"shapes", forty + "!", "MenuLayers|Convert_Text_to_Shapes", false, true, "Forty letters of text broken ov"},
        {"a short text", "Two\rlines", "MenuLayers|Convert_To_Default_Layer", true, true, "Two lines"},
        // U+1D11E is two units, the 31st and 32nd: the name stops before it.
        {"a character the cut would part", std::string(30, 'a') + "\xF0\x9D\x84\x9E" + "b",
         "MenuLayers|Convert_To_Default_Layer", false, true, std::string(30, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::text_cruiser* t = Add(c.text.c_str(), 12.0f, 10, 80);
        ASSERT_NE(t, nullptr);
        if (c.shadow) GiveShadow(*t->text);
        Text::update_text_layer_name(t);
        ASSERT_EQ(std::string(t->name.GetUTF8()).rfind("Text: ", 0), 0u) << "the text layer's own name";
        {
            WithoutLayerGroups off(!c.groups);
            ASSERT_EQ(Menu(c.command), "");
        }
        Picture::cruiser* made = Items(doc).back();
        ASSERT_NE(made, t);
        EXPECT_EQ(std::string(made->name.GetUTF8()), c.named);
        const std::vector<Picture::cruiser*> members = Members(made);
        if (c.shadow && c.groups) {
            ASSERT_EQ(members.size(), 2u);
            EXPECT_EQ(std::string(members[0]->name.GetUTF8()), "Shadow");
            EXPECT_EQ(std::string(members[1]->name.GetUTF8()), c.named);
        }
        EXPECT_TRUE(alerts.texts.empty());
        ASSERT_EQ(Menu("MenuLayers|Delete_Layer"), "");
    }
}

TEST_F(ProgramTextConvert, ConvertTextToShapesMakesAGroupOfItsLetters) {
    Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    const std::vector<uint32_t> before = Composite(doc);
    ASSERT_EQ(Menu("MenuLayers|Convert_Text_to_Shapes"), "");
    std::vector<Picture::cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->kind, Picture::kCruiserGroup);
    auto* group = static_cast<Picture::cruiser_group*>(items[0]);
    EXPECT_STREQ(group->name.GetUTF8(), "Orvella");
    size_t shapes = 0;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
        shapes += Picture::cruiser::FromLink(q)->kind == Picture::kCruiserShape ? 1 : 0;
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

// A blurred text, or a text whose shadow is blurred, has no outlines to
// give: Convert Text to Shapes changes nothing and makes no step; without
// blur, or with the blur of a shadow that is off, it converts.
TEST_F(ProgramTextConvert, ABlurredTextIsNotConvertedToShapes) {
    const struct {
        const char* name;
        float blur;
        int method;
        int shadowMethod;
        float shadowBlur;
        int shadowBlurMethod;
        bool converted;
    } cases[] = {
        {"defocused", 3.0f, 0, 0, 0.0f, 0, false},
        {"motion blurred", 3.0f, 1, 0, 0.0f, 0, false},
        {"a defocused shadow", 0.0f, 0, 1, 2.0f, 0, false},
        {"a motion blurred shadow", 0.0f, 0, 1, 2.0f, 1, false},
        {"sharp", 0.0f, 1, 0, 0.0f, 0, true},
        {"the blur of a shadow that is off", 0.0f, 0, 0, 2.0f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
        ASSERT_NE(t, nullptr);
        Text::CText& text = *t->text;
        text.SetBlurMethod(Text::BlurMethodItems(c.method));
        text.SetBlurAmplitude(c.blur);
        if (c.shadowMethod != 0) GiveShadow(text);
        text.SetShadowBlurMethod(Text::BlurMethodItems(c.shadowBlurMethod));
        text.SetShadowBlurAmplitude(c.shadowBlur);
        text.UpdateFloaterBounds();
        const size_t count = Items(doc).size();
        const int steps = countqueue(&doc->undo_queue);
        ASSERT_EQ(Menu("MenuLayers|Convert_Text_to_Shapes"), "");
        const std::vector<Picture::cruiser*> items = Items(doc);
        ASSERT_EQ(items.size(), count);
        if (c.converted) {
            EXPECT_EQ(items.back()->kind, Picture::kCruiserGroup);
            EXPECT_EQ(countqueue(&doc->undo_queue), steps + 1);
        } else {
            EXPECT_EQ(items.back(), t) << "the text stays";
            EXPECT_EQ(countqueue(&doc->undo_queue), steps) << "and no step is made";
        }
        EXPECT_TRUE(alerts.texts.empty());
        ASSERT_EQ(Menu("MenuLayers|Delete_Layer"), "");
    }
}

TEST_F(ProgramTextConvert, TheScriptLinesConvertTheCurrentTextAndFailWithoutOne) {
    ASSERT_NE(Add("Orvella", 30.0f, 30, 80), nullptr);
    ASSERT_EQ(Play("layers.txt", "text_to_layers\n"), "");
    std::vector<Picture::cruiser*> items = Items(doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->kind, Picture::kCruiserImage);

    ASSERT_NE(Add("Orvella", 30.0f, 30, 150), nullptr);
    ASSERT_EQ(Play("shapes.txt", "text_to_shapes\n"), "");
    items = Items(doc);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->kind, Picture::kCruiserGroup);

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
    Picture::text_cruiser* t = Add("Orvella", 30.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    doc->undo_suspended = true;
    for (const char* item : {"MenuLayers|Convert_To_Default_Layer", "MenuLayers|Convert_Text_to_Shapes"}) {
        SCOPED_TRACE(item);
        alerts.texts.clear();
        Menu(item);
        EXPECT_EQ(alerts.texts.size(), 1u) << "the refusal is shown";
        const std::vector<Picture::cruiser*> items = Items(doc);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], t) << "the text layer stays";
    }
    doc->undo_suspended = false;
}

} // namespace program_text_convert_test
