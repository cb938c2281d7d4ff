// The marks of what a flat copy must rasterise and the shapes' temporary
// renderings.
#include <gtest/gtest.h>

#include "layers/floater_cursor.h"
#include "layers/temporary_raster.h"
#include "layers/vector_layers.h"
#include "layers_fixture.h"
#include "picture/undo.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella::Layers;

// Draws a shape's fill as a layer over its bounds; refuses shapes whose fill
// colour is 0.
class FillOnly : public IVectorLayers {
public:
    // Both outputs are cleared before anything can fail, so a refused shape leaves null in each.
    // The scrap is a fixed 4 by 4 whatever the bounds, which matches the shapes of the rendering
    // test, and the stroke stays null throughout.
    bool rasterize_shape(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke) override {
        *fill = *stroke = nullptr;
        if (s->fill_color == 0) return false;
        *fill = Picture::make_picture_scrap(4, 4, 0xFF000000u, false);
        return *fill != nullptr;
    }
};

class TemporaryRasterTest : public LayersTest {
protected:
    // Builds a shape that needs no rasterising by itself: three points, a fill, and both opacities
    // at -1, which the marking test expects to count as opaque. Tests then change the property
    // they are about, such as fill_opacity or the hidden flag.
    Picture::shape* Opaque(Picture::cruiser_group* parent, Rect r, uint32_t colour = 0x00FF0000u) {
        Picture::shape* s = Shape(parent);
        s->bounds = r;
        s->flags |= Picture::kCruiserHasFill;
        s->fill_opacity = -1;
        s->stroke_opacity = -1;
        s->point_count = 3;
        s->fill_color = colour;
        return s;
    }
    static bool Marked(const Picture::cruiser* item) { return (item->flags & Picture::kCruiserTempRaster) != 0; }
};

// Items appended later lie on top. under_layer is covered by plain where 0..10 meets 5..15, and
// under_shape by translucent where 20..25 meets 22..28. translucent and faded are marked for their
// own opacity, although nothing lies over them. hidden covers the same square as under_layer but
// gets no mark.
TEST_F(TemporaryRasterTest, VectorsUnderPixelsOrMarkedVectorsAndSeeThroughOnesAreMarked) {
    Picture::canvas* c = Document(40, 40);
    Picture::shape* under_layer = Opaque(c, Rect{0, 0, 10, 10});
    Picture::shape* alone = Opaque(c, Rect{30, 30, 35, 35});
    Picture::shape* under_shape = Opaque(c, Rect{20, 20, 25, 25});
    Picture::shape* translucent = Opaque(c, Rect{22, 22, 28, 28});
    translucent->fill_opacity = 100;
    Picture::shape* hidden = Opaque(c, Rect{0, 0, 10, 10});
    hidden->flags |= Picture::kCruiserHidden;
    Picture::layer* plain = Layer(c);
    plain->bounds = Rect{5, 5, 15, 15};
    plain->has_path_selection = true; // opaque pixels as they are
    Picture::layer* faded = Layer(c);
    faded->bounds = Rect{38, 38, 40, 40};
    faded->opacity = 0x8000;
    alone->flags |= Picture::kCruiserTempRaster; // an old mark goes
    // The result counts the items left unmarked: seven are in the canvas and four get the mark, so
    // 3 remain.
    EXPECT_EQ(mark_cruisers_needing_rasterization(c, false), 3); // alone, hidden, plain
    EXPECT_TRUE(Marked(under_layer));
    EXPECT_FALSE(Marked(alone));
    EXPECT_TRUE(Marked(translucent));
    EXPECT_TRUE(Marked(under_shape));
    EXPECT_FALSE(Marked(hidden));
    EXPECT_FALSE(Marked(plain));
    EXPECT_TRUE(Marked(faded));
}

TEST_F(TemporaryRasterTest, ShapesAreDrawnIntoRenderingsKeptUntilReleased) {
    FillOnly vectors;
    orvella_test::ScopedSlot<VectorLayers> registered(&vectors);
    orvella_test::RecordingAlertPresenter alerts;
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> presenter(&alerts);
    Picture::canvas* c = Document(40, 40);
    Picture::cruiser_group* g = Group(c);
    Picture::shape* drawn = Opaque(g, Rect{0, 0, 4, 4});
    Picture::shape* one_point = Opaque(c, Rect{0, 0, 4, 4});
    // A single point is too few to draw, so this shape is passed over even when hidden shapes are
    // included.
    one_point->point_count = 1;
    Picture::shape* hidden = Opaque(c, Rect{0, 0, 4, 4});
    hidden->flags |= Picture::kCruiserHidden;
    // Fill colour 0 makes FillOnly return false. Two such shapes are needed to show that the alert
    // comes once for the call and not once for each refusal.
    Picture::shape* refused = Opaque(c, Rect{0, 0, 4, 4}, 0);
    Picture::shape* also_refused = Opaque(c, Rect{0, 0, 4, 4}, 0);
    // Only drawn qualifies. It sits inside a group, so the walk has to go down into groups as well
    // as along the canvas's own list.
    EXPECT_EQ(rasterize_all_shapes_temporary(c, false), 1);
    EXPECT_NE(drawn->fill_layer, nullptr);
    EXPECT_TRUE(Marked(drawn));
    EXPECT_EQ(one_point->fill_layer, nullptr);
    EXPECT_EQ(hidden->fill_layer, nullptr);
    EXPECT_EQ(refused->fill_layer, nullptr);
    EXPECT_FALSE(Marked(also_refused));
    EXPECT_EQ(alerts.shown.size(), 1u); // once a call
    // With true, hidden shapes take part: drawn and hidden make 2. drawn counts again although it
    // still holds the rendering from the first call.
    EXPECT_EQ(rasterize_all_shapes_temporary(c, true), 2);
    EXPECT_NE(hidden->fill_layer, nullptr);
    release_all_shapes_temporary(c);
    EXPECT_EQ(drawn->fill_layer, nullptr);
    EXPECT_NE(hidden->fill_layer, nullptr); // a hidden shape keeps its rendering
    // Release passes over hidden shapes, so the flag has to go before the second release can drop
    // this rendering.
    hidden->flags &= ~uint32_t(Picture::kCruiserHidden);
    release_all_shapes_temporary(c);
    EXPECT_EQ(hidden->fill_layer, nullptr);
    // Only the marked, visible shapes when they are needed.
    drawn->flags |= Picture::kCruiserTempRaster;
    // Marked and hidden at once: being hidden wins, so the count below is 1 and this shape stays
    // without a rendering.
    hidden->flags |= Picture::kCruiserTempRaster | Picture::kCruiserHidden;
    EXPECT_EQ(rasterize_needed_shapes_temporary(c), 1);
    EXPECT_NE(drawn->fill_layer, nullptr);
    EXPECT_EQ(hidden->fill_layer, nullptr);
    release_all_shapes_temporary(c);
    EXPECT_EQ(drawn->fill_layer, nullptr);
}

} // namespace

// ---------------------------------------------------------------- the layer tools' cursor

namespace {

class Tools : public Layers::IFloaterTools {
public:
    int current_tool() override { return tool; }
    int shapes_cursor() override { return 77; }
    // Only h decides, and it is the second value of a Point: Point{0, 2} is inside the box and
    // Point{0, 7} is outside.
    bool point_inside_text_box(Picture::text_cruiser*, Point p) override { return p.h < 5; }
    int direct_selection_subtool() override { return subtool; }
    void set_cursor(int n) override { cursors.push_back(n); }
    void load_shape_palette(Picture::shape* s) override { loaded = s; }
    bool palette_remembered() override { return remembered; }
    int tool = -1, subtool = 0;
    bool remembered = true;
    std::vector<int> cursors;
    Picture::shape* loaded = nullptr;
};

class FloaterCursorTest : public LayersTest {};

TEST_F(FloaterCursorTest, EachLayerToolShowsItsCursor) {
    Tools tools;
    orvella_test::ScopedSlot<Layers::FloaterTools> registered(&tools);
    Picture::canvas* c = Document(10, 10);
    // Tool 12 is where the command key matters, turning 77 into 212, while tool 11 gives 77 either
    // way. Tools 19, 34 and -1 expect -1. Tool 15 gives 2 here, with no text selected yet.
    const struct {
        int tool;
        bool command;
        int cursor;
    } cases[] = {{11, false, 77}, {11, true, 77}, {12, false, 77}, {12, true, 212}, {6, false, 212},
                 {13, false, 2},  {14, false, 2}, {18, false, 2},  {16, false, 144}, {17, false, 145},
                 {20, false, 147}, {19, false, -1}, {34, false, -1}, {-1, false, -1}, {15, false, 2}};
    for (const auto& k : cases)
        EXPECT_EQ(Layers::floater_tool_cursor(k.tool, c, Point{0, 0}, k.command), k.cursor) << k.tool;
    auto* text = new Picture::text_cruiser;
    text->kind = Picture::kCruiserText;
    append_cruiser(&c->children, text);
    // With a text selected, tool 15 depends on the point: 98 inside its box, 2 outside.
    c->set_selected_cruiser(text);
    EXPECT_EQ(Layers::floater_tool_cursor(15, c, Point{0, 2}, false), 98);
    EXPECT_EQ(Layers::floater_tool_cursor(15, c, Point{0, 7}, false), 2);
    c->set_selected_cruiser(nullptr);
}

// The command key loads the selected shape into the property bar once while
// it stays down (the tools 17 to 19 follow every event).
TEST_F(FloaterCursorTest, TheCommandKeyLoadsTheSelectedShapeOnce) {
    Tools tools;
    orvella_test::ScopedSlot<Layers::FloaterTools> registered(&tools);
    Picture::canvas* c = Document(10, 10);
    Picture::shape* s = Shape(c);
    s->selected = true;
    Layers::FloaterCursor cursor;
    tools.tool = 15;
    cursor.update(c, Point{0, 0}, true);
    EXPECT_EQ(tools.loaded, s);
    EXPECT_EQ(tools.cursors, (std::vector<int>{144, 144}));
    EXPECT_TRUE(cursor.command_key_was_down());
    // Cleared so that a second load would show; the key is still down, so the next update must
    // leave this null.
    tools.loaded = nullptr;
    cursor.update(c, Point{0, 0}, true);
    EXPECT_EQ(tools.loaded, nullptr);
    // Tool 18 loads the shape again though the key never came up. With subtool 1 the cursor is -1
    // while the key is down, and 2 once it is released.
    tools.tool = 18;
    tools.subtool = 1;
    cursor.update(c, Point{0, 0}, true);
    EXPECT_EQ(tools.loaded, s);
    EXPECT_EQ(tools.cursors.back(), -1);
    cursor.update(c, Point{0, 0}, false);
    EXPECT_EQ(tools.cursors.back(), 2);
    EXPECT_FALSE(cursor.command_key_was_down());
}

} // namespace

namespace {

// Answers a conversion by appending one bare shape to the target group and reporting success,
// which is enough to see that the group was filled.
class TextShapes : public Layers::IVectorLayers {
public:
    bool generate_text_shapes(Picture::text_cruiser*, Picture::cruiser_group* group, Picture::canvas*) override {
        auto* s = new Picture::shape;
        s->kind = Picture::kCruiserShape;
        append_cruiser(&group->children, s);
        return true;
    }
};

class TextShapesTest : public LayersTest {};

TEST_F(TextShapesTest, TextBecomesShapesWithNothingLeftToUndo) {
    TextShapes vectors;
    orvella_test::ScopedSlot<Layers::VectorLayers> registered(&vectors);
    Picture::canvas* c = Document(10, 10);
    auto* text = new Picture::text_cruiser;
    text->kind = Picture::kCruiserText;
    append_cruiser(&c->children, text);
    Picture::cruiser_group* g = Group(c);
    // The conversion must succeed and fill the group yet leave no undo entry on the canvas.
    // Without a group to fill it returns false.
    EXPECT_TRUE(Layers::convert_text_to_shapes_temporary(text, g));
    EXPECT_FALSE(emptyqueue(&g->children));
    EXPECT_EQ(newest_undo_entry(c), nullptr);
    EXPECT_TRUE(emptyqueue(&c->undo_queue));
    EXPECT_FALSE(Layers::convert_text_to_shapes_temporary(text, nullptr));
}

} // namespace
