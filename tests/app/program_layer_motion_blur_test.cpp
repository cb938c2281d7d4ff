// Motion Blur and Soften on a layer in the started program: the layer's paint
// and its coverage are smeared together, so the paint keeps its colour, the
// blur spreads coverage beyond the paint, and the dialog's preview shows what
// OK applies; on a layer made from a text as on a new layer, each one undo
// step that Undo takes back.
#include "answering_dialogs.h"
#include "color/color_area.h"
#include "effects/focus/motion_blur_effect.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "text/text_object.h"
#include "text/text_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Picture = Zantiq::Orvella::Picture;
namespace Text = Zantiq::Orvella::Text;
namespace Fx = Zantiq::Orvella::Effects;

namespace program_layer_motion_blur_test {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kPaint = 0x00EDF505u; // (237, 245, 5)

class ProgramLayerMotionBlur : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The colour lines belong to the colour area, which the started
        // window registers.
        Zantiq::Orvella::Color::RegisterColorArea();
    }

public:
    // A layer over the whole canvas with a band of paint.
    void PaintedLayer() {
        ASSERT_EQ(Play("create_floater x 0 y 0 width " + std::to_string(doc->width) + " height " +
                       std::to_string(doc->height) +
                       "\nrectangle_selection top 100 left 100 bottom 140 right 200\n"
                       "color red 237 green 245 blue 5\nfill with 0\nsel_none\n"),
                  "");
    }
    // A text in the paint's colour, converted to an image layer.
    void LayerFromText() {
        const int at[2] = {40 * 65536, 120 * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        ASSERT_NE(t, nullptr);
        Text::CText& text = *t->text;
        TKvoStringUTF8 face;
        face.FromUTF8("DejaVu Sans");
        ASSERT_EQ(text.TryToChangeFont(face), 1);
        text.SetPointSize(40.0f);
        text.ColorChange(CPixel(kPaint));
        text.SetPosition(Point{120, 40});
        TKvoStringUTF8 typed;
        typed.FromUTF8("Orvella");
        text.ChangeText(typed);
        text.UpdateFloaterBounds();
        t->name = typed;
        insqueue(doc->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, t, true, true);
        ASSERT_EQ(Play("text_to_layers\n"), "");
        ASSERT_NE(dynamic_cast<Picture::layer*>(doc->selected_cruiser), nullptr);
    }

protected:
    Picture::picture* Current() { return dynamic_cast<Picture::picture*>(doc->selected_cruiser); }
    int Steps() { return countqueue(&doc->undo_queue); }
    static int Coverage(uint32_t word) { return 255 - int(word >> 24); }
};

TEST_F(ProgramLayerMotionBlur, TheBlurSmearsPaintAndCoverageTogetherOnEveryLayer) {
    const struct {
        const char* name;
        std::function<void(ProgramLayerMotionBlur&)> make;
        const char* line;
    } cases[] = {
        {"a new layer, motion blur", [](ProgramLayerMotionBlur& t) { t.PaintedLayer(); },
         "motion_blur radius 30 angle 0 thinness 1\n"},
        {"a layer from a text, motion blur", [](ProgramLayerMotionBlur& t) { t.LayerFromText(); },
         "motion_blur radius 30 angle 0 thinness 1\n"},
        {"a new layer, a thin motion blur", [](ProgramLayerMotionBlur& t) { t.PaintedLayer(); },
         "motion_blur radius 20 angle 0.5 thinness 0.1\n"},
        {"a new layer, soften", [](ProgramLayerMotionBlur& t) { t.PaintedLayer(); },
         "soften aperture_type 2 amount 8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*this);
        if (HasFatalFailure()) return;
        Picture::picture* layer = Current();
        ASSERT_NE(layer, nullptr);
        const Pixels before = app_test::PicturePixels(layer);
        int painted = 0;
        for (uint32_t w : before) painted += Coverage(w);
        ASSERT_GT(painted, 0);
        const int steps = Steps();

        ASSERT_EQ(Play("blur.txt", c.line), "");
        const Pixels after = app_test::PicturePixels(layer);
        EXPECT_EQ(Steps(), steps + 1);
        ASSERT_EQ(after.size(), before.size());
        int spread = 0, changed = 0, offColour = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            changed += after[i] != before[i];
            if (Coverage(after[i]) == 0) continue;
            // Where the blur put coverage the colour is the paint's: no
            // darkening towards the empty pixels' colour. The layer shows
            // it within two levels over any background (a nearly empty
            // pixel's colour is known only as well as its coverage shows).
            for (int shift = 0; shift < 24; shift += 8) {
                const int off = std::abs(int((after[i] >> shift) & 0xFF) - int((kPaint >> shift) & 0xFF));
                offColour += off * Coverage(after[i]) > 2 * 255 + 127 ? 1 : 0;
            }
            spread += Coverage(before[i]) == 0;
        }
        EXPECT_GT(changed, 0) << "the blur changed the layer";
        EXPECT_EQ(offColour, 0) << "the paint keeps its colour";
        EXPECT_GT(spread, 0) << "coverage smeared beyond the paint";

        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(app_test::PicturePixels(layer), before) << "Undo takes the blur back";
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        ASSERT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
    }
}

TEST_F(ProgramLayerMotionBlur, TheDialogPreviewsWhatOkAppliesOnALayer) {
    PaintedLayer();
    Picture::picture* layer = Current();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(Play("blur.txt", "motion_blur radius 30 angle 0 thinness 1\n"), "");
    const Pixels played = app_test::PicturePixels(layer);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    app_test::AnsweringDialogHost dialogs;
    dialogs.install();
    Pixels shown;
    dialogs.work = [&] {
        auto *r = app_test::RegisteredSource<float>(Fx::kMotionBlurRadiusName),
             *a = app_test::RegisteredSource<float>(Fx::kMotionBlurAngleName),
             *t = app_test::RegisteredSource<float>(Fx::kMotionBlurThinnessName);
        EXPECT_TRUE(r && a && t);
        if (!r || !a || !t) return 0;
        r->setValue(30.0f, nullptr);
        a->setValue(0.0f, nullptr);
        t->setValue(1.0f, nullptr);
        shown = app_test::PicturePixels(layer);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Motion_Blur"}), "");
    ASSERT_EQ(shown.size(), size_t(layer->width) * size_t(layer->height));
    // By canvas position: the layer's pixels may start beyond the canvas.
    const auto at = [&](int x, int y) {
        return shown[size_t(y - layer->v) * size_t(layer->width) + size_t(x - layer->h)];
    };
    EXPECT_EQ(at(150, 120) & 0x00FFFFFFu, kPaint) << "the preview keeps the paint's colour";
    EXPECT_GT(Coverage(at(215, 120)), 0) << "the preview smears beyond the paint";
    EXPECT_EQ(shown, played) << "the preview is the blur the line gives";
    EXPECT_EQ(app_test::PicturePixels(layer), played) << "OK applies what the preview showed";
    // The dialog's values back as they were for the next opening.
    dialogs.work = [&] {
        app_test::RegisteredSource<float>(Fx::kMotionBlurRadiusName)->setValue(10.0f, nullptr);
        app_test::RegisteredSource<float>(Fx::kMotionBlurThinnessName)->setValue(0.1f, nullptr);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Motion_Blur"}), "");
    dialogs.uninstall();
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_layer_motion_blur_test
