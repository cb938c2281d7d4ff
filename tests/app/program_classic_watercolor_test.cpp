// The classic watercolour in the started program: a played script makes a
// watercolour layer and paints on it with the shipped Runny Wash; played
// "diffuse_water_color_layer" lines and the idle handler tick it, the paint
// spreads across the ticks, the wet rectangle shrinks as the water dries, and
// the layer ends dry with its dye settled into the paper; undo takes the
// stroke and everything its ticks did away.
#include "app/main_dispatcher.h"
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "wet/water_color_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_classic_watercolor_test {

using Pixels = std::vector<uint32_t>;

class ProgramClassicWatercolor : public app_test::DocumentProgramTest {
protected:
    static std::string Stroke() {
        std::string s = "stroke_start\n";
        for (int i = 0; i < 30; ++i)
            s += "pnt x " + std::to_string(60 + 5 * i) + ".0 y " + std::to_string(100 + i) + ".0 time " +
                 std::to_string(100 + i) + " prs 1.0\n";
        return s + "stroke_end\n";
    }
    water_color_layer* Layer() { return as_water_color_layer(doc->selected_cruiser); }
    static Pixels Plane(water_color_layer* l, RIP::IPictureDatabase* db) {
        Pixels out(size_t(l->width) * size_t(l->height));
        for (int y = 0; y < l->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db, y, 0, l->width, out.data() + size_t(y) * size_t(l->width)));
        return out;
    }
    static size_t NonZero(const Pixels& p) {
        size_t n = 0;
        for (uint32_t w : p) n += w != 0;
        return n;
    }
    static long Area(const Rect& r) {
        return r.right <= r.left || r.bottom <= r.top ? 0 : long(r.right - r.left) * long(r.bottom - r.top);
    }
};

TEST_F(ProgramClassicWatercolor, PlayedTicksSpreadThePaintAndDryIt) {
    ASSERT_EQ(Play("wash.txt", "create_new_water_color_layer\n"
                               "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
                                   Stroke()),
              "");
    water_color_layer* l = Layer();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->dry, 0) << "the stroke left wet paint";
    const Pixels unpainted(size_t(l->width) * size_t(l->height), 0u);
    EXPECT_EQ(l->flow_type, kFlowClassic);
    Pixels image = Plane(l, l->image());
    const size_t wet_at_first = NonZero(Plane(l, l->water()));
    ASSERT_GT(wet_at_first, 200u);
    long widest = Area(l->wet_rect);
    int ticks = 0, changed = 0, shrank = 0;
    while (!l->dry && ticks < 400) {
        const long before = Area(l->wet_rect);
        ASSERT_EQ(Play("tick.txt", "diffuse_water_color_layer\n"), "");
        ++ticks;
        const Pixels now = Plane(l, l->image());
        changed += now != image;
        image = now;
        shrank += Area(l->wet_rect) < before;
        widest = std::max(widest, Area(l->wet_rect));
    }
    EXPECT_EQ(l->dry, 1) << "the paint dried within " << ticks << " ticks";
    EXPECT_GT(changed, 1) << "the ticks changed the image";
    EXPECT_GT(shrank, 0) << "the wet rectangle shrank as the water dried";
    EXPECT_EQ(Area(l->wet_rect), 0);
    EXPECT_EQ(NonZero(Plane(l, l->water())), 0u);
    EXPECT_EQ(NonZero(Plane(l, l->sus_dye())), 0u) << "all the dye settled";
    EXPECT_GT(NonZero(Plane(l, l->paper_dye())), wet_at_first) << "the paint spread before it settled";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Layer(), l);
    for (RIP::IPictureDatabase* db : {l->water(), l->sus_dye(), l->paper_dye()})
        EXPECT_TRUE(Plane(l, db) == unpainted) << "undo leaves nothing of the stroke's paint";
}

// The idle handler ticks the layer after the stroke, as the played line
// does: a null event reaches it through the main dispatcher.
TEST_F(ProgramClassicWatercolor, TheIdleHandlerTicksTheStrokesPaint) {
    ASSERT_EQ(Play("wash.txt", "create_new_water_color_layer\n"
                               "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
                                   Stroke()),
              "");
    water_color_layer* l = Layer();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->dry, 0);
    const Pixels water = Plane(l, l->water());
    EventRecord idle{};
    idle.what = nullEvent;
    Zantiq::Orvella::App::MainDispatcher::instance()->Dispatch(idle, nullptr, false);
    EXPECT_NE(Plane(l, l->water()), water);
}

// Undo of Dry Watercolor Layer (the menu item, which dries the layer into the
// canvas, and the drying alone) gives the layer back its water and its wet
// state with it, and redo dries it again; undo of Wet Entire Watercolor
// Layer leaves the dried layer dry, redo wets it. After the undos the played
// tick and the idle handler move the paint again.
TEST_F(ProgramClassicWatercolor, UndoOfDryingAndWettingRestoresTheWetState) {
    ASSERT_EQ(Play("wash.txt", "create_new_water_color_layer\n"
                               "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
                                   Stroke()),
              "");
    water_color_layer* l = Layer();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->dry, 0);
    const Rect painted = l->wet_rect;
    const Pixels water = Plane(l, l->water());
    auto command = [&](const char* key) { ASSERT_EQ(shell->handle({"command", key}), "") << key; };
    auto expectWetAsPainted = [&](const char* when) {
        ASSERT_EQ(Plane(l, l->water()), water) << when << ": the water is back";
        EXPECT_EQ(l->dry, 0) << when << ": the layer is wet again";
        EXPECT_EQ(l->flow_type, kFlowClassic) << when;
        // Every pixel holding water lies inside the wet rectangle, which lies
        // inside the one the stroke left.
        const Rect& w = l->wet_rect;
        EXPECT_GT(Area(w), 0) << when;
        EXPECT_TRUE(w.top >= painted.top && w.left >= painted.left && w.bottom <= painted.bottom &&
                    w.right <= painted.right)
            << when;
        for (int y = 0; y < l->height; ++y)
            for (int x = 0; x < l->width; ++x)
                if (water[size_t(y) * size_t(l->width) + size_t(x)] != 0)
                    ASSERT_TRUE(y >= w.top && y < w.bottom && x >= w.left && x < w.right) << when << " " << x << "," << y;
    };

    // The menu item dries the layer into the canvas; undo gives it back wet.
    command("MenuLayers|Dry_Watercolor_Layer");
    ASSERT_EQ(Layer(), nullptr);
    command("MenuEdit|Undo");
    ASSERT_EQ(Layer(), l);
    expectWetAsPainted("dry undone");
    // The drying alone (its script line) keeps the layer.
    ASSERT_EQ(Play("dry.txt", "dry_water_color_layer\n"), "");
    ASSERT_EQ(l->dry, 1);
    ASSERT_EQ(NonZero(Plane(l, l->water())), 0u);
    command("MenuEdit|Undo");
    expectWetAsPainted("drying undone");
    command("MenuEdit|Redo");
    EXPECT_EQ(l->dry, 1) << "redo dries the layer again";
    EXPECT_EQ(NonZero(Plane(l, l->water())), 0u);
    const Pixels dried = Plane(l, l->paper_dye());
    ASSERT_EQ(Play("tick.txt", "diffuse_water_color_layer\n"), "");
    EXPECT_EQ(Plane(l, l->paper_dye()), dried) << "a tick leaves the dried layer alone";

    command("MenuLayers|Wet_Entire_WC_Layer");
    ASSERT_EQ(l->dry, 0);
    command("MenuEdit|Undo");
    EXPECT_EQ(l->dry, 1) << "wetting undone leaves the layer dry as it was";
    EXPECT_EQ(Area(l->wet_rect), 0);
    command("MenuEdit|Redo");
    EXPECT_EQ(l->dry, 0);
    EXPECT_GT(Area(l->wet_rect), 0);
    EXPECT_GT(NonZero(Plane(l, l->water())), 0u);

    command("MenuEdit|Undo");
    command("MenuEdit|Undo");
    expectWetAsPainted("wetting and drying undone");
    // A played tick moves the paint again, and so does the idle handler.
    const Pixels image = Plane(l, l->image());
    ASSERT_EQ(Play("tick.txt", "diffuse_water_color_layer\n"), "");
    EXPECT_NE(Plane(l, l->water()), water) << "the tick moved the water";
    EXPECT_NE(Plane(l, l->image()), image) << "and the image shows it";
    const Pixels ticked = Plane(l, l->water());
    EventRecord idle{};
    idle.what = nullEvent;
    Zantiq::Orvella::App::MainDispatcher::instance()->Dispatch(idle, nullptr, false);
    EXPECT_NE(Plane(l, l->water()), ticked) << "the idle handler ticks it too";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A played watercolour stroke on a document without a watercolour layer
// makes one for itself, as the brush tool's press does, and paints into it,
// leaving the canvas as it was; the next stroke paints into the same layer.
TEST_F(ProgramClassicWatercolor, APlayedStrokeMakesItsOwnWatercolourLayer) {
    const Pixels canvasBefore = Read(doc);
    ASSERT_EQ(Layer(), nullptr);
    ASSERT_EQ(Play("wash.txt", "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" + Stroke()), "");
    water_color_layer* l = Layer();
    ASSERT_NE(l, nullptr) << "the stroke made its watercolour layer and chose it";
    EXPECT_GT(NonZero(Plane(l, l->water())), 200u) << "and painted into it";
    EXPECT_TRUE(Read(doc) == canvasBefore) << "the canvas under the layer is left as it was";
    ASSERT_EQ(Play("wash.txt", Stroke()), "");
    EXPECT_EQ(Layer(), l) << "the second stroke paints into the same layer";
    int layers = 0;
    for (Utility::queue* q = doc->children.next; q != &doc->children; q = q->next)
        layers += as_water_color_layer(Picture::cruiser::FromLink(q)) != nullptr;
    EXPECT_EQ(layers, 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_classic_watercolor_test
