// A text layer with a blurred body and a blurred shadow in the real main
// window on Qt's offscreen platform: the view, the layers panel and its
// thumbnail show the document; the layer adjuster, chosen in the toolbox,
// drags the shadow alone in one undo step, and the view follows it.
#include "app/headless_documents.h"
#include "layerops/layer_picking.h"
#include "picture/layers_neighbour.h"
#include "platform/strings/kvo_string.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "window_fixture.h"

#include <QToolButton>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

using namespace Zantiq::Orvella;

// Drives one shadowed text layer through the real window. SetUp finds the edit area that ViewAt
// needs, AddShadowedText builds the layer directly on the document, and the test drags it with the
// tool ChooseTool picks.
class TextShadowWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        area = screen_check::AreaOf(document);
        // At actual pixels a drag in the view moves things by the same number of document pixels,
        // which the expected offsets below depend on.
        ViewAtActualPixelsInFocus();
    }
    // A text near the middle of the document with a red shadow moved by
    // (24, 18), both blurred.
    Picture::text_cruiser* AddShadowedText() {
        // Across then down, in 16.16 fixed point.
        const int at[2] = {(document->width / 2 - 80) * 65536, (document->height / 2) * 65536};
        Picture::text_cruiser* t = Text::new_text(at, document, nullptr);
        // ASSERT_NE returns void, so it can't be used in a function that returns a pointer.
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        Text::CText& text = *t->text;
        TKvoStringUTF8 face;
        face.FromUTF8("DejaVu Sans");
        EXPECT_EQ(text.TryToChangeFont(face), 1);
        text.SetPointSize(36.0f);
        text.ColorChange(CPixel(0x00202020u));
        TKvoStringUTF8 typed;
        typed.FromUTF8("Shadow");
        text.ChangeText(typed);
        text.SetShadowMethod(1);
        text.ShadowColorChange(CPixel(0x00E00000u));
        // Point takes the vertical part first: 18 down and 24 across, read back later as x 24, y
        // 18.
        text.SetShadowPosition(Point{18, 24});
        text.SetBlurAmplitude(1.5f);
        text.SetShadowBlurAmplitude(4.0f);
        // Comes after the text, size, shadow and blurs are set, so the bounds take them all in.
        text.UpdateFloaterBounds();
        t->name = std::string("Shadow");
        // The tail of the circular child list is its top, so the text lies over the existing
        // layers.
        insqueue(document->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(document, t, true, true);
        panel->rebuild();
        document->Invalidate();
        return t;
    }
    // Maps the one-pixel rectangle at the point and returns its top-left corner in the window.
    QPoint ViewAt(Point picture) const {
        Rect in{picture.v, picture.h, int16_t(picture.v + 1), int16_t(picture.h + 1)}, out{};
        area->picture_rect_to_window_rect(&in, &out);
        return QPoint(out.left, out.top);
    }
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        if (button != nullptr)
            button->click();
        else
            Tools::set_tool(number);
        ASSERT_EQ(Tools::g_Tool().number(), number);
    }
    Document::QtUi::EditArea* area = nullptr;
};

TEST_F(TextShadowWindow, TheBlurredTextAndShadowShowAndTheAdjusterDragsTheShadow) {
    Picture::text_cruiser* t = AddShadowedText();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(Mismatch(), "") << "the view, the panel and the thumbnail show the shadowed text";

    ShapeKernel::DTBounds text_box, shadow_box;
    t->text->GetTextDisplayBounds(text_box);
    t->text->GetShadowDisplayBounds(shadow_box);
    // Four pixels below the text's box and midway across the shadow's, so the press meets the
    // shadow and not the text; the next line checks that the shadow reaches that far down.
    const Point on_shadow{int16_t(text_box.bottom + 4.0f), int16_t((shadow_box.left + shadow_box.right) / 2.0f)};
    ASSERT_LT(float(on_shadow.v), shadow_box.bottom);
    // Counted after the layer is in place, so the difference is the drag's alone.
    const int history = App::HistoryLength(document);
    ChooseTool(2);
    const QPoint from = ViewAt(on_shadow);
    DragOn(view, from, from + QPoint(30, 20));
    Utility::Vector2D offset;
    t->text->GetShadowOffset(offset);
    // 24 + 30 across and 18 + 20 down.
    EXPECT_EQ(offset.x, 54.0f) << "the shadow moved by the drag";
    EXPECT_EQ(offset.y, 38.0f);
    EXPECT_EQ(App::HistoryLength(document), history + 1) << "in one undo step";
    ASSERT_EQ(Mismatch(), "") << "the view follows the moved shadow";

    Menu("MenuEdit|Undo");
    t->text->GetShadowOffset(offset);
    EXPECT_EQ(offset.x, 24.0f);
    EXPECT_EQ(offset.y, 18.0f);
    EXPECT_EQ(Mismatch(), "") << "and its undo";
}

} // namespace
