// A text layer's shadow, blur and composite method in the started program:
// the blurred text and its blurred shadow are in the composited rows, the
// thumbnails and the saved picture, the same on one thread and on four; the
// layer adjuster drags a text's shadow alone, in one undo step; the text
// merge-mode list shows and sets the current text layer's method, with undo.
#include "app/chosen_brush_door.h"
#include "brush/engine/chosen_brush.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "layerops/brush_text_merge_modes.h"
#include "layerops/layer_picking.h"
#include "layerops/merge_modes.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/undo_names.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "text/text_object.h"
#include "text/text_placement.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace program_text_compositing_test {

namespace Ops = Zantiq::Orvella::LayerOps;

// Colours hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The counters below take
// pixels apart in the same way.
constexpr uint32_t kInk = 0x00000000u;
constexpr uint32_t kShadowRed = 0x00E00000u;

class ProgramTextCompositing : public app_test::DocumentProgramTest {
protected:
    // Returns null after noting the failure: an ASSERT can't be used in a function that returns a
    // value, so callers must check the result themselves.
    Picture::text_cruiser* Add(const std::string& utf8, float points, int x, int y) {
        const int at[2] = {x * 65536, y * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        Text::CText& text = *t->text;
        TKvoStringUTF8 face;
        face.FromUTF8("DejaVu Sans");
        EXPECT_EQ(text.TryToChangeFont(face), 1);
        text.SetPointSize(points);
        text.ColorChange(CPixel(kInk));
        // A Point takes the vertical value first, so y comes before x here, while the array given
        // to new_text has x first.
        text.SetPosition(Point{int16_t(y), int16_t(x)});
        TKvoStringUTF8 typed;
        typed.FromUTF8(utf8.c_str());
        text.ChangeText(typed);
        // Comes after the font, size, position and words, all of which bear on the layer's bounds.
        text.UpdateFloaterBounds();
        insqueue(doc->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, t, true, true);
        return t;
    }
    // An outer shadow in red, moved by (dx, dy), with the blurs given in pixels.
    static void Shadow(Picture::text_cruiser* t, int dx, int dy, float body_blur, float shadow_blur) {
        Text::CText& text = *t->text;
        text.SetShadowMethod(1);
        text.ShadowColorChange(CPixel(kShadowRed));
        text.SetShadowPosition(Point{int16_t(dy), int16_t(dx)});
        text.SetBlurAmplitude(body_blur);
        text.SetShadowBlurAmplitude(shadow_blur);
        // The shadow's offset and the blurs widen what the layer covers, so the bounds are renewed
        // once all of them are set.
        text.UpdateFloaterBounds();
    }
    // Fills one buffer a row at a time, with no gap between rows, so pixel x, y is at y * width +
    // x. A row that can't be composited fails the check, and the loop goes on.
    std::vector<uint32_t> Composite() {
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
                doc, y, 0, doc->width, out.data() + size_t(y) * doc->width));
        return out;
    }
    // Pixels redder than they are green or blue by a clear step: the shadow's.
    static size_t Reddish(const std::vector<uint32_t>& pixels) {
        // The full shadow colour, 224, 0, 0, counts, and so does half of it over white, about 239,
        // 127, 127. A tenth of it over white, about 252, 229, 229, is too close to white to count.
        size_t n = 0;
        for (uint32_t p : pixels) {
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            n += r > g + 40 && r > b + 40;
        }
        return n;
    }
    // Pixels neither white nor the ink: partial coverage.
    static size_t Grey(const std::vector<uint32_t>& pixels) {
        // The three channels must be equal, so pixels tinted by the red shadow are left out and
        // the count tells of the text's own edges.
        size_t n = 0;
        for (uint32_t p : pixels) {
            const uint32_t c = p & 0xFFFFFFu;
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            n += c != 0xFFFFFFu && c != kInk && r == g && g == b;
        }
        return n;
    }
};

TEST_F(ProgramTextCompositing, ABlurredTextAndItsShadowAreInTheDocumentAndTheSavedPicture) {
    Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    // Taken before the shadow and blur are set, so that both counts have a starting value from the
    // same text in the same place.
    const std::vector<uint32_t> plain = Composite();
    EXPECT_EQ(Reddish(plain), 0u);

    Shadow(t, 14, 10, 2.0f, 4.0f);
    const std::vector<uint32_t> shadowed = Composite();
    EXPECT_GT(Reddish(shadowed), 100u) << "the shadow is drawn in its colour";
    // Plain text already has grey pixels along its smoothed edges, so the blur must add to that
    // number; a bare count above zero would prove nothing.
    EXPECT_GT(Grey(shadowed), Grey(plain) + 100) << "the body's blur spreads its edges";
    // The shadow lies behind the body and beyond it: the layer's bounds hold it.
    const Rect b = t->bounds;
    ShapeKernel::DTBounds shadow_box;
    t->text->GetShadowDisplayBounds(shadow_box);
    EXPECT_LE(float(b.right), shadow_box.right + 2.0f);
    // The layer's right edge is a whole number at or just past the shadow's box: with a shadow
    // ending at 200.3, only 201 and 202 pass both checks.
    EXPECT_GE(float(b.right), shadow_box.right);

    // The thread count outlives this case, so it is kept here and put back after the two saves.
    const int threads = omp_get_max_threads();
    std::vector<app_test::SavedRgb> saved(2);
    for (int i = 0; i < 2; ++i) {
        omp_set_num_threads(i == 0 ? 1 : 4);
        // Each round has a file of its own, shadow0.png and shadow1.png, so the second save can't
        // stand in for the first.
        const std::string path = scratch.path() + "/shadow" + std::to_string(i) + ".png";
        EXPECT_EQ(shell->handleRemote({"save", path}), "");
        ASSERT_TRUE(saved[size_t(i)].read(path));
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(saved[0].rgb, saved[1].rgb) << "the same pixels on one thread and on four";
    // The loop below uses one x and y for both pictures, so their widths have to agree first.
    ASSERT_EQ(saved[0].width, doc->width);
    size_t differing = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            const uint32_t p = shadowed[size_t(y) * size_t(doc->width) + size_t(x)];
            const uint8_t* q = saved[0].at(x, y);
            // The narrowing to eight bits drops the higher channels, leaving red, green and blue
            // in the file's byte order. PNG keeps pixels exactly, so no tolerance is needed.
            differing += q[0] != uint8_t(p >> 16) || q[1] != uint8_t(p >> 8) || q[2] != uint8_t(p);
        }
    EXPECT_EQ(differing, 0u) << "the saved picture is the composite, shadow and blur included";
}

TEST_F(ProgramTextCompositing, TheLayerAdjusterDragsATextsShadowAloneInOneUndoStep) {
    Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    // An offset of 30 both ways leaves part of the shadow clear of the text, and without blur its
    // box is not widened by soft edges.
    Shadow(t, 30, 30, 0.0f, 0.0f);
    ShapeKernel::DTBounds text_box, shadow_box;
    t->text->GetTextDisplayBounds(text_box);
    t->text->GetShadowDisplayBounds(shadow_box);
    // A point of the shadow below the text.
    const Point on_shadow{int16_t(text_box.bottom + 5.0f), int16_t((shadow_box.left + shadow_box.right) / 2.0f)};
    // The point is five pixels below the text's box; this makes sure that it is still inside the
    // shadow's box before anything is hit there.
    ASSERT_LT(float(on_shadow.v), shadow_box.bottom);
    bool shadow = false;
    Picture::cruiser_group* closed = nullptr;
    EXPECT_EQ(Ops::floater_hit_test(doc, on_shadow, &shadow, &closed), t);
    EXPECT_TRUE(shadow) << "the shadow is hit";

    const Rect before = t->bounds;
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(doc, on_shadow, false));
    EXPECT_TRUE(drag.dragging_shadow());
    // The vertical value comes first: 12 down and 20 to the right. Added to the shadow's 30, 30
    // this gives the 50 and 42 expected below.
    drag.move(Point{int16_t(on_shadow.v + 12), int16_t(on_shadow.h + 20)});
    drag.release();
    Utility::Vector2D offset;
    t->text->GetShadowOffset(offset);
    EXPECT_EQ(offset.x, 50.0f);
    EXPECT_EQ(offset.y, 42.0f);
    EXPECT_EQ(t->bounds.left, before.left) << "the text itself stays";
    // The shadow reaches furthest to the right and the text furthest to the left, so moving the
    // shadow by 20 moves just the right edge.
    EXPECT_EQ(t->bounds.right, before.right + 20) << "the layer's bounds follow its shadow";

    // A single Undo has to take back the press, the move and the release together.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    t->text->GetShadowOffset(offset);
    EXPECT_EQ(offset.x, 30.0f) << "Undo puts the shadow back";
    EXPECT_EQ(offset.y, 30.0f);
}

TEST_F(ProgramTextCompositing, TheTextMergeModeListSetsTheCurrentTextsMethodWithUndo) {
    Picture::text_cruiser* t = Add("Orvella", 40.0f, 30, 80);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(doc->selected_cruiser, t);
    using Umbral::MergeModes::LayerCombine;
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<LayerCombine>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("text-merge-modes", false));
    ASSERT_NE(list, nullptr);
    // The list's items as the palette fills them.
    if (list->count() == 0)
        for (int key = 0; key < 26; ++key) list->addBack(LayerCombine(key), Ops::merge_mode_text(key));
    ASSERT_GT(list->count(), 5u);
    // If the method isn't listed this stays at row 0, and the check for method 5 after the pick
    // fails.
    unsigned long pick = 0;
    for (unsigned long i = 0; i < list->count(); ++i)
        if (int(list->getKeyAtIndex(i)) == 5) pick = i;
    ASSERT_TRUE(list->setSelectedIndex(pick));
    EXPECT_EQ(t->text->compositeMethod, 5);
    // The method is kept both on the text and on its placement, and the two have to agree after a
    // pick.
    EXPECT_EQ(t->text->placement->body.compositeMethod, 5);
    EXPECT_EQ(Ops::TextCompositing::get().current_method(), 5) << "the list shows the text's method";
    std::wstring undo;
    undo_menu_text(doc, false, undo);
    EXPECT_NE(undo.find(L"Text Parameter Change"), std::wstring::npos) << "the Edit menu names the step";

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(t->text->compositeMethod, 0) << "Undo puts the method back";
    // A method beyond the list is refused and changes nothing.
    Ops::TextCompositing::get().set_text_composite_method(400, 0);
    // Undo left the method at 0, so a 0 here means that 400 was neither taken nor cut down to the
    // last method.
    EXPECT_EQ(t->text->compositeMethod, 0);
}

// The shell makes the brush merge-mode list over its brush session: the
// program's list shows the chosen brush's mode and a pick changes it.
TEST_F(ProgramTextCompositing, TheBrushMergeModeListShowsAndChangesTheShellsBrush) {
    using Umbral::MergeModes::LayerCombine;
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<LayerCombine>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("brush-merge-modes", false));
    ASSERT_NE(list, nullptr);
    if (list->count() == 0)
        for (int key = 0; key < 26; ++key) list->addBack(LayerCombine(key), Ops::merge_mode_text(key));
    Zantiq::Orvella::Brush::IChosenBrush& session = Zantiq::Orvella::App::brush_session();
    // The session belongs to the program, not to this case, so the mode is kept and given back at
    // the end.
    const int16_t before = session.definition().merge_mode;
    // The count stands for no row found, which the check before the pick turns into a failure.
    unsigned long pick = list->count();
    for (unsigned long i = 0; i < list->count(); ++i)
        if (int(list->getKeyAtIndex(i)) == 8) pick = i;
    ASSERT_LT(pick, list->count());
    ASSERT_TRUE(list->setSelectedIndex(pick));
    // Only the low byte is compared, as the field is wider than the method's number.
    EXPECT_EQ(session.definition().merge_mode & 0xFF, 8);
    session.choose([before](Zantiq::Orvella::BrushDef::BrushDefinition& b) { b.merge_mode = before; }, false);
}

} // namespace program_text_compositing_test
