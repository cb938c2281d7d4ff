// Text layers in the started program: a document with several text layers
// (non-ASCII and long texts among them) saves and opens again with the same
// texts, fonts, sizes, colours, bounds and composite pixels, bit for bit; a
// text layer is duplicated by the Layers menu and by its script line, moved
// by the layer move line (and back by Undo), and all of it survives a save;
// a text's parameters changed in an undo step come back with Undo and go
// again with Redo; the layer adjuster picks a text layer at its text and drags it; a shape
// layer duplicates with its points and attributes; a document whose text
// record is damaged opens without that layer, saying why.
#include "app/file_commands.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "layerops/layer_picking.h"
#include "layers/duplicate_layers.h"
#include "plugins/host/plugin_startup.h"
#include "shapes/shape_duplicate.h"
#include "shapes/shape_render.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/strings/kvo_string.h"
#include "program_fixture.h"
#include "shapes/shape_walk.h"
#include "text/text_layers_install.h"
#include "text/text_object.h"
#include "text/text_placement.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace program_text_layers_test {

// Gives the text layers in list order, skipping other kinds of layer. The tests index into this
// result, so the order in which layers are added matters.
std::vector<Picture::text_cruiser*> Texts(Picture::canvas* c) {
    std::vector<Picture::text_cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* t = dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q))) out.push_back(t);
    return out;
}

std::vector<uint32_t> Composite(Picture::canvas* c) { return app_test::CompositeOf(c); }

// What a reader of the document sees of a text layer.
struct TextSeen {
    std::string text, font;
    float points, angle;
    uint32_t colour;
    Rect bounds;
    // The floats are compared exactly, on purpose: a size or angle that came back from a file or
    // from Undo slightly changed counts as a difference.
    bool operator==(const TextSeen& o) const {
        return text == o.text && font == o.font && points == o.points && angle == o.angle && colour == o.colour &&
               std::memcmp(&bounds, &o.bounds, sizeof bounds) == 0;
    }
};

// GoogleTest prints a TextSeen through this when a comparison fails. The text is cut at 40 bytes
// so that the long text does not flood the message.
std::ostream& operator<<(std::ostream& s, const TextSeen& t) {
    return s << "\"" << t.text.substr(0, 40) << "\" in " << t.font << " " << t.points << " pt, bounds (" << t.bounds.top
             << ", " << t.bounds.left << ")-(" << t.bounds.bottom << ", " << t.bounds.right << ")";
}

// Copies the values out of the layer, so a result taken before an edit can be compared with one
// taken after it.
TextSeen Seen(Picture::text_cruiser* t) {
    TKvoStringUTF8 font;
    t->text->GetFontName(font);
    return {t->text->placedText.GetUTF8(), font.GetUTF8(), t->text->pointSize, t->text->angle, t->text->color.value,
            t->bounds};
}

std::vector<TextSeen> SeenAll(Picture::canvas* c) {
    std::vector<TextSeen> out;
    for (Picture::text_cruiser* t : Texts(c)) out.push_back(Seen(t));
    return out;
}

// Tells whether any pixel of the rectangle is not white. The mask drops the top byte, so
// 0xFFFFFFFF and 0x00FFFFFF both count as blank paper. An empty rectangle gives false.
bool Inked(const std::vector<uint32_t>& pixels, int width, const Rect& r) {
    for (int y = std::max<int>(r.top, 0); y < r.bottom; ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x)
            if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu) != 0xFFFFFFu) return true;
    return false;
}

// "Straße " is 7 characters but 8 bytes in UTF-8, so the whole is 150 * 8 + 4 = 1204 bytes. The
// tests need it to be longer than kMaxTextBytes and assert that it is; shortening it would take
// away what they check about long texts.
std::string LongText() {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "Straße ";
    return s + "Ende";
}

class ProgramTextLayers : public app_test::DocumentProgramTest {
protected:
    // A text layer added to the document as the program's list holds one.
    Picture::text_cruiser* Add(const std::string& utf8, const char* font, float points, int x, int y, uint32_t colour,
                      float angle = 0.0f) {
        // Whole pixels times 65536, x first; the Point given to SetPosition further down has y
        // first.
        const int at[2] = {x * 65536, y * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        Text::CText& text = *t->text;
        TKvoStringUTF8 face;
        face.FromUTF8(font);
        // The tests rely on the DejaVu faces being found; without one, this line names the missing
        // font before any pixel or bounds check fails.
        EXPECT_EQ(text.TryToChangeFont(face), 1) << font;
        text.SetPointSize(points);
        text.SetAngle(angle);
        text.ColorChange(CPixel(colour));
        text.SetPosition(Point{int16_t(y), int16_t(x)});
        TKvoStringUTF8 typed;
        typed.FromUTF8(utf8.c_str());
        text.ChangeText(typed);
        // The bounds depend on the font, size, angle, position and text set above, so they are
        // worked out after all of these and before the layer joins the list.
        text.UpdateFloaterBounds();
        insqueue(doc->children.prev, &t->link);
        // Makes the new layer the current one, which the duplicate commands and the checks of
        // selected_cruiser depend on.
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, t, true, true);
        return t;
    }
    // The tests count on this order: layer 0 is the short text that gets dragged or damaged, layer
    // 1 the turned non-ASCII text that gets duplicated, layer 2 the text too long for its record
    // that goes through Undo. New layers belong at the end.
    void AddSeveral() {
        Add("Orvella", "DejaVu Serif", 30.0f, 20, 60, 0x00B01010u);
        Add("Grüße, 日本語 — ½ café", "DejaVu Sans", 18.0f, 30, 120, 0x001020C0u, 0.15f);
        Add(LongText(), "DejaVu Sans Mono", 12.0f, 5, 170, 0x00106010u);
    }
    // A failed save is noted but the path is still returned, so the test goes on and may fail
    // again where the file is opened.
    std::string Save(const std::string& name) {
        const std::string path = scratch.path() + "/" + name;
        const std::string answer = shell->handleRemote({"save", path});
        EXPECT_EQ(answer, "") << name;
        return path;
    }
    // Returns whichever canvas is the main buffer afterwards. After a failed open that may still
    // be the old one, so callers compare the result with the old document. The fixture's doc is
    // not changed here; a test that wants to work on the opened document has to assign it.
    Picture::canvas* Open(const std::string& path) {
        EXPECT_EQ(shell->handle({"open", path}), "");
        return Picture::canvas::GetCanvasMainBuffer();
    }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
};

TEST_F(ProgramTextLayers, SeveralTextLayersSaveAndOpenAgainExactly) {
    AddSeveral();
    const std::vector<TextSeen> made = SeenAll(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_GT(made[2].text.size(), size_t(Text::CText::kMaxTextBytes))
        << "longer than the record holds";
    const std::vector<uint32_t> pixels = Composite(doc);
    // Shows that the layers have a real extent and leave ink, since two blank pictures would also
    // compare equal below.
    for (const TextSeen& t : made) {
        EXPECT_LT(t.bounds.left, t.bounds.right) << t;
        EXPECT_TRUE(Inked(pixels, doc->width, t.bounds)) << "the text shows: " << t;
    }

    const std::string first = Save("texts.rif");
    Picture::canvas* opened = Open(first);
    ASSERT_NE(opened, doc);
    const std::vector<TextSeen> read = SeenAll(opened);
    ASSERT_EQ(read.size(), made.size());
    // The long text takes part here too, so a text beyond kMaxTextBytes has to come back whole and
    // not cut to that length.
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(read[i], made[i]) << "layer " << i;
    EXPECT_EQ(Composite(opened), pixels) << "the composite, bit for bit";
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    // Saving once more after the reopening has to give the same bytes, which also catches a value
    // that is read slightly changed but looks the same in TextSeen.
    EXPECT_EQ(orvella_test::ScratchFolder::read(Save("again.rif")), orvella_test::ScratchFolder::read(first));
}

TEST_F(ProgramTextLayers, DuplicateFromTheMenuAndTheScriptLineAndMoveSurviveASave) {
    AddSeveral();
    Picture::canvas* opened = Open(Save("texts.rif"));
    ASSERT_NE(opened, nullptr);
    // From here on the test works on the layers read from the file. The helpers and the checks use
    // doc, so it has to point at the opened document.
    doc = opened;
    ASSERT_EQ(Texts(doc).size(), 3u);
    const TextSeen second = Seen(Texts(doc)[1]);

    // The second text layer current and alone selected.
    ASSERT_EQ(Play("pick.txt", "item_selection_path size 6\n  string_data  (1#)~~\n"), "");
    // Both ways of duplicating act on the current layer, so the test first makes sure that the
    // script line picked the one it means.
    ASSERT_EQ(doc->selected_cruiser, Texts(doc)[1]);
    ASSERT_EQ(Menu("MenuLayers|Duplicate_Layer"), "");
    ASSERT_EQ(Texts(doc).size(), 4u);
    auto* copy = dynamic_cast<Picture::text_cruiser*>(doc->selected_cruiser);
    ASSERT_NE(copy, nullptr) << "the copy is a text layer and current";
    // The source is still expected at index 1, so this also fails if the copy was put in its place
    // in the list.
    ASSERT_NE(copy, Texts(doc)[1]);
    EXPECT_EQ(Seen(copy), second) << "the copy has the source's text, font, size and bounds";

    // The menu's copy is current by now, yet the result is compared with the original layer: a
    // small shift or loss in copying would add up over the two steps.
    ASSERT_EQ(Play("again.txt", "floating_duplicate_selection\n"), "");
    ASSERT_EQ(Texts(doc).size(), 5u);
    auto* copy2 = dynamic_cast<Picture::text_cruiser*>(doc->selected_cruiser);
    ASSERT_NE(copy2, nullptr);
    EXPECT_EQ(Seen(copy2), second);

    // The move line moves the current text and its bounds by whole pixels.
    Utility::Vector2D centre;
    copy2->text->GetCenter(centre);
    ASSERT_EQ(Play("move.txt", "float_move_delta x 15 y 7\n"), "");
    // Taken after the move and used twice: against the old bounds here, and as the state that Redo
    // has to restore.
    TextSeen moved = Seen(copy2);
    EXPECT_EQ(moved.bounds.left, second.bounds.left + 15);
    EXPECT_EQ(moved.bounds.top, second.bounds.top + 7);
    EXPECT_EQ(moved.bounds.right, second.bounds.right + 15);
    EXPECT_EQ(moved.bounds.bottom, second.bounds.bottom + 7);
    Utility::Vector2D now;
    copy2->text->GetCenter(now);
    // The bounds are whole numbers and are compared exactly; the centre is a float, so the sum is
    // compared with a rounding allowance.
    EXPECT_FLOAT_EQ(now.x, centre.x + 15.0f);
    EXPECT_FLOAT_EQ(now.y, centre.y + 7.0f);
    // Taken while the layer stands at its moved place. Undo and Redo follow, but Redo ends in this
    // same state, so these pixels still serve for the reopened document.
    const std::vector<uint32_t> pixels = Composite(doc);
    EXPECT_TRUE(Inked(pixels, doc->width, moved.bounds));

    // Undo puts it back; Redo moves it again.
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    // One step is undone, the move alone. The duplicate made before it stays in the document, so
    // copy2 can still be read.
    EXPECT_EQ(Seen(copy2), second);
    ASSERT_EQ(Menu("MenuEdit|Redo"), "");
    EXPECT_EQ(Seen(copy2), moved);

    const std::vector<TextSeen> before = SeenAll(doc);
    Picture::canvas* reopened = Open(Save("moved.rif"));
    ASSERT_NE(reopened, doc);
    EXPECT_EQ(SeenAll(reopened).size(), before.size());
    // The size check above does not stop the test, so this guard keeps the loop from indexing past
    // the end of a shorter list.
    if (SeenAll(reopened).size() == before.size())
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(SeenAll(reopened)[i], before[i]) << "layer " << i;
    EXPECT_EQ(Composite(reopened), pixels);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTextLayers, TheLayerAdjusterPicksATextLayerAtItsTextAndDragsIt) {
    AddSeveral();
    Picture::text_cruiser* orvella = Texts(doc)[0];
    const TextSeen before = Seen(orvella);
    using Zantiq::Orvella::LayerOps::LayerDrag;
    using Zantiq::Orvella::LayerOps::floater_hit_test;
    ShapeKernel::DTBounds box;
    orvella->text->GetTextDisplayBounds(box);
    // The middle of the text's box in whole pixels, with the vertical value first as Point wants
    // it.
    const Point inside{int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2)};
    EXPECT_EQ(floater_hit_test(doc, inside, nullptr, nullptr), orvella) << "picked at its text";
    const Point outside{int16_t(box.bottom + 3), int16_t(box.right + 3)};
    // Three pixels beyond the lower right corner another layer, or none, may be hit, so the check
    // rules out this text without asking for null.
    EXPECT_NE(floater_hit_test(doc, outside, nullptr, nullptr), orvella);

    LayerDrag drag;
    // The drag runs as press, move, release. The press has to land on the text, which the hit test
    // above has just shown for this same point.
    ASSERT_TRUE(drag.press(doc, inside, false));
    // The move is measured from the press point: 20 down and 30 across, so top grows by 20 and
    // left by 30 below.
    drag.move(Point{int16_t(inside.v + 20), int16_t(inside.h + 30)});
    ASSERT_TRUE(drag.release());
    const TextSeen after = Seen(orvella);
    EXPECT_EQ(after.bounds.left, before.bounds.left + 30);
    EXPECT_EQ(after.bounds.top, before.bounds.top + 20);
    EXPECT_EQ(after.text, before.text);
    // The picture is composited afresh here, so ink inside the new bounds means the text was drawn
    // there and not just its rectangle moved.
    EXPECT_TRUE(Inked(Composite(doc), doc->width, after.bounds));
}

TEST_F(ProgramTextLayers, AShapeLayerDuplicatesWithItsPointsAndAttributes) {
    // The script makes a 60 by 50 shape (110 - 50 and 80 - 30) and leaves it current, ready for
    // the menu command.
    ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 30 left 50 bottom 80 right 110 flags 0\n"), "");
    auto* source = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    ASSERT_NE(source, nullptr);
    const std::vector<uint32_t> pixels = Composite(doc);
    ASSERT_EQ(Menu("MenuLayers|Duplicate_Layer"), "");
    auto* copy = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    ASSERT_NE(copy, nullptr) << "the copy is a shape and current";
    // Copy and source have to be two objects, or every comparison below would hold trivially.
    ASSERT_NE(copy, source);
    int n = 0, m = 0;
    const Shapes::control_point* a = Shapes::shape_points(source, n);
    const Shapes::control_point* b = Shapes::shape_points(copy, m);
    // The counts are compared before the memory, because the memcmp takes its length from n and
    // reads that much from both arrays.
    ASSERT_EQ(n, m);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compares n + 1 entries, one more than the count shape_points gives, so the entry after the
    // counted ones has to be copied as well.
    EXPECT_EQ(std::memcmp(a, b, size_t(n + 1) * sizeof *a), 0) << "the same points";
    EXPECT_EQ(copy->fill_color, source->fill_color);
    EXPECT_EQ(copy->stroke_color, source->stroke_color);
    EXPECT_EQ(copy->stroke_width, source->stroke_width);
    EXPECT_EQ(copy->flags, source->flags);
    EXPECT_EQ(std::memcmp(&copy->bounds, &source->bounds, sizeof copy->bounds), 0);
    EXPECT_EQ(Composite(doc), pixels) << "an opaque copy over its source changes no pixel";
}

// The layer copiers of the shapes, text and plug-in areas stay one chain
// when they are installed again, as a second start in one process installs
// them, and in another order (text after the others): shape and text layers
// still duplicate from the Layers menu, and the chain is the one the start
// made.
TEST_F(ProgramTextLayers, LayersOfEveryAreaStillDuplicateWhenTheirCopiersInstallAgain) {
    // The address of the chain's first link before anything is installed again. An install that
    // put itself in front a second time would change it.
    Zantiq::Orvella::Layers::ILayerCopies* const front = &Zantiq::Orvella::Layers::LayerCopies::get();
    // Text is installed both before and after the other two, so each area is tried behind a
    // different neighbour than in a single pass.
    Zantiq::Orvella::Text::install_text_layers();
    Shapes::install_shape_duplicate();
    Zantiq::Orvella::Plugins::Host::register_plugin_host();
    Zantiq::Orvella::Text::install_text_layers();
    EXPECT_EQ(&Zantiq::Orvella::Layers::LayerCopies::get(), front);

    ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 30 left 50 bottom 80 right 110 flags 0\n"), "");
    auto* source = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(Menu("MenuLayers|Duplicate_Layer"), "");
    auto* copy = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    EXPECT_NE(copy, nullptr) << "the shape layer is copied";
    EXPECT_NE(copy, source);

    Picture::text_cruiser* text = Add("Orvella", "DejaVu Serif", 30.0f, 20, 60, 0x00B01010u);
    ASSERT_NE(text, nullptr);
    // The menu copies the current layer. Were the shape still current, the command would copy that
    // and the count of texts below would stay at 1.
    ASSERT_EQ(doc->selected_cruiser, text) << "the new text layer is current";
    ASSERT_EQ(Menu("MenuLayers|Duplicate_Layer"), "");
    // Texts skips the two shape layers, so the count is the new text and its copy.
    EXPECT_EQ(Texts(doc).size(), 2u) << "the text layer is copied";
    auto* textCopy = dynamic_cast<Picture::text_cruiser*>(doc->selected_cruiser);
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(Seen(textCopy), Seen(text));
}

// The hit tests of the shapes and text areas stay one chain when they are
// installed again, the shapes' after the text's this time: the chain still
// starts where it did and ends, and a click still picks a shape and a text.
TEST_F(ProgramTextLayers, ShapesAndTextAreStillHitWhenTheirHitTestsInstallAgain) {
    namespace Ops = Zantiq::Orvella::LayerOps;
    Ops::IVectorHits* const front = &Ops::VectorHits::get();
    // The shapes' install runs on both sides of the text's, so it is repeated both directly and
    // after another area has installed.
    Shapes::install_shape_render();
    Zantiq::Orvella::Text::install_text_layers();
    Shapes::install_shape_render();
    EXPECT_EQ(&Ops::VectorHits::get(), front);
    std::vector<const Ops::IVectorHits*> seen;
    for (const Ops::IVectorHits* at = front; at != nullptr;) {
        // A link that was already visited means the chain runs in a circle. Asserting here ends
        // the test, where the walk would otherwise never finish.
        ASSERT_EQ(std::count(seen.begin(), seen.end(), at), 0)
            << "the chain comes back to a link after " << seen.size();
        seen.push_back(at);
        // Just a ChainedVectorHits has a next link. Any other kind ends the walk, as does a null
        // behind.
        const auto* link = dynamic_cast<const Ops::ChainedVectorHits*>(at);
        at = link != nullptr ? link->behind : nullptr;
    }

    ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 30 left 50 bottom 80 right 110 flags 0\n"), "");
    auto* rectangle = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    ASSERT_NE(rectangle, nullptr);
    // Placed at y 140, well below the shape's bottom edge at 80, so that the two clicks below are
    // meant for different layers.
    Picture::text_cruiser* text = Add("Orvella", "DejaVu Serif", 30.0f, 20, 140, 0x00B01010u);
    ASSERT_NE(text, nullptr);
    ShapeKernel::DTBounds box;
    text->text->GetTextDisplayBounds(box);
    const Point onText{int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2)};
    EXPECT_EQ(Ops::floater_hit_test(doc, onText, nullptr, nullptr), text);
    // The middle of the shape: (30 + 80) / 2 = 55 down and (50 + 110) / 2 = 80 across.
    EXPECT_EQ(Ops::floater_hit_test(doc, Point{55, 80}, nullptr, nullptr), rectangle);
}

TEST_F(ProgramTextLayers, TheSavedPictureIsTheCompositeOnAnyThreadCount) {
    AddSeveral();
    const std::vector<uint32_t> pixels = Composite(doc);
    // The thread count belongs to the process and would carry over into later tests, so it is
    // remembered here and put back after the two saves.
    const int threads = omp_get_max_threads();
    std::vector<app_test::SavedRgb> saved(2);
    for (int i = 0; i < 2; ++i) {
        // The first save runs on one thread and the second on up to four; the composite they are
        // compared with was made before either.
        omp_set_num_threads(i == 0 ? 1 : 4);
        const std::string path = scratch.path() + "/texts" + std::to_string(i) + ".png";
        EXPECT_EQ(shell->handleRemote({"save", path}), "");
        ASSERT_TRUE(saved[size_t(i)].read(path));
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(saved[0].rgb, saved[1].rgb) << "the same pixels on one thread and on four";
    // The sizes are asserted before the loop, because the loop indexes the saved picture by the
    // document's width and height.
    ASSERT_EQ(saved[0].width, doc->width);
    ASSERT_EQ(saved[0].height, doc->height);
    // Differences are counted and checked once, so a wrong picture gives one failure with a number
    // and not one message per pixel.
    size_t differing = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            // A composite pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
            // while the saved picture has them as three bytes in that order: 0x00B01010 has to
            // match B0, 10, 10.
            const uint32_t p = pixels[size_t(y) * size_t(doc->width) + size_t(x)];
            const uint8_t* q = saved[0].at(x, y);
            differing += q[0] != uint8_t(p >> 16) || q[1] != uint8_t(p >> 8) || q[2] != uint8_t(p);
        }
    EXPECT_EQ(differing, 0u) << "the picture is the composite, text included";
    // An all-white picture would pass the comparisons above if the composite were white too, so
    // some byte has to differ from 0xFF.
    bool inked = false;
    for (uint8_t v : saved[0].rgb) inked |= v != 0xFF;
    EXPECT_TRUE(inked) << "the texts are in the picture";
}

TEST_F(ProgramTextLayers, UndoPutsBackATextsParametersAndRedoChangesThemAgain) {
    AddSeveral();
    // The long text is chosen because an undo record limited to kMaxTextBytes would bring it back
    // cut short.
    Picture::text_cruiser* t = Texts(doc)[2];
    const TextSeen before = Seen(t);
    ASSERT_GT(before.text.size(), size_t(Text::CText::kMaxTextBytes));
    ASSERT_TRUE(init_operations_undo(7, doc));
    // The parameters go into the open undo step before the setters run, since Undo has to restore
    // the values from before the change. Recorded after them, the new values would be what Undo
    // puts back.
    add_undo_text_parameters(t);
    t->text->SetPointSize(30.0f);
    t->text->SetAngle(0.4f);
    t->text->ColorChange(CPixel(0x00C08000u));
    // Done before the step is closed, so that the bounds fit the new size and angle when the
    // changed state is taken below.
    t->text->UpdateFloaterBounds();
    Picture::done_with_undo();
    const TextSeen changed = Seen(t);
    // Guards against setters that did nothing, in which case the checks of Undo and Redo would
    // pass without testing them.
    ASSERT_NE(changed.points, before.points);

    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Seen(t), before) << "size, angle, colour and bounds back; the long text whole";
    ASSERT_EQ(Menu("MenuEdit|Redo"), "");
    EXPECT_EQ(Seen(t), changed);
}

// A document whose first text record is damaged (a length beyond what the
// record holds, a point size, tracking or blur that is no number or beyond
// its range) opens with every other layer; the damaged layer is left out and the
// user is told which and why, and the file is not written.
TEST_F(ProgramTextLayers, ADamagedTextRecordLeavesOutItsLayerWithTheReasonAndOpensTheRest) {
    AddSeveral();
    const std::vector<TextSeen> made = SeenAll(doc);
    const std::string path = Save("texts.rif");
    const std::string saved = orvella_test::ScratchFolder::read(path);
    // The first "TEXT" in the file is taken as the record type of the first text layer, so the
    // damage falls on "Orvella" and the layers after it stay whole.
    const size_t type = saved.find("TEXT");
    ASSERT_NE(type, std::string::npos);
    // The type stands 4 bytes into the record's header. Bytes 10 and 11 of that header, high byte
    // first, give the distance from its start to the data: 00 20 there would put the data 32 bytes
    // on. The offsets in the damages count from that point.
    const size_t start = type - 4;
    const size_t record = start + (size_t(uint8_t(saved[start + 10])) << 8 | uint8_t(saved[start + 11]));
    struct Damage {
        size_t at;
        uint32_t word; // big-endian at the record's offset
        const char* said;
    };
    // The words are big-endian floats apart from the first. 0x7FC00000 is a NaN, 0x7149F2CA is
    // 1e30, and 0x44610000 is 1.7578125 * 512 = 900. The first sets a 16-bit length to 0x7FFF,
    // which is 32767.
    const Damage damages[] = {
        {4, 0x7FFF0000u, "gives a text of 32767 bytes"},
        {8, 0x7FC00000u, "point size is not a number"},
        {24, 0x7149F2CAu, "tracking is 1e+30"},
        // Blurs past the text bar's 100 pixels, which would take seconds to draw.
        {36, 0x44610000u, "blur is 900, beyond 0 to 100"},
        {52, 0x44610000u, "shadow blur is 900, beyond 0 to 100"},
    };
    for (const Damage& d : damages) {
        // Every round starts again from the undamaged bytes, so one damage is tried at a time and
        // the reason reported has to be its own.
        std::string bytes = saved;
        for (int i = 0; i < 4; ++i) bytes[record + d.at + size_t(i)] = char(d.word >> (24 - 8 * i));
        // The length at offset 4 is two bytes wide but four were overwritten, so bytes 6 and 7 get
        // their saved values back and the length is the sole damage.
        if (d.at == 4) bytes[record + 6] = saved[record + 6], bytes[record + 7] = saved[record + 7];
        const std::string damaged = scratch.write("damaged.rif", bytes);
        // Lines from the round before would otherwise satisfy the searches below.
        reporter.lines.clear();
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        EXPECT_EQ(shell->handle({"open", damaged}), "") << d.said;
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, before) << d.said;
        // Exactly the first layer is missing; the other two have to be there unchanged and in
        // their order.
        EXPECT_EQ(SeenAll(opened), std::vector<TextSeen>(made.begin() + 1, made.end())) << d.said;
        std::string said;
        for (const std::string& line : reporter.lines) said += line + "\n";
        EXPECT_NE(said.find(damaged + ": the text layer \"Orvella\" was left out: its record (TEXT) cannot be read: "
                            "The text layer record"),
                  std::string::npos)
            << said;
        // The general message is the same for all the damages, so the particular reason is looked
        // for separately.
        EXPECT_NE(said.find(d.said), std::string::npos) << said;
        EXPECT_EQ(orvella_test::ScratchFolder::read(damaged), bytes) << "reading never writes";
    }

    // Opened from the File menu, the person is told which layer was left out
    // and why, not only the log.
    struct Panels : Zantiq::Orvella::App::IFilePanels {
        // Answers the program's question for a file with a path set beforehand, so no dialog is
        // needed, and keeps the messages meant for the person.
        std::string chooseFileToOpen(const std::string&) override { return path; }
        void tell(const std::string& message) override { told.push_back(message); }
        std::string path;
        std::vector<std::string> told;
    } panels;
    std::string bytes = saved;
    // The tracking damage once more, 1e30 at offset 24, written high byte first as above.
    for (int i = 0; i < 4; ++i) bytes[record + 24 + size_t(i)] = char(0x7149F2CAu >> (24 - 8 * i));
    panels.path = scratch.write("told.rif", bytes);
    Zantiq::Orvella::App::FilePanels::set(&panels);
    EXPECT_EQ(Menu("MenuFile|Open"), "");
    // panels lives on this test's stack, so the program must let go of it before the test ends. It
    // is unset ahead of the assertion, which may leave the function early.
    Zantiq::Orvella::App::FilePanels::set(nullptr);
    // One message in all: the person hears of the left-out layer once, with its name and the
    // reason together.
    ASSERT_EQ(panels.told.size(), 1u);
    EXPECT_NE(panels.told[0].find("the text layer \"Orvella\" was left out"), std::string::npos) << panels.told[0];
    EXPECT_NE(panels.told[0].find("tracking is 1e+30"), std::string::npos) << panels.told[0];
}

} // namespace program_text_layers_test
