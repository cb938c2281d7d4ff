// Liquid-ink layers in the started program without a window: Layers > New
// Liquid Ink Layer makes one current and Undo takes it back; the script line
// does the same and refuses anything after its keyword; and a stroke of a
// shipped liquid-ink variant makes its own layer and paints ink into it.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "wet/liquid_ink_layer.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

namespace program_liquid_ink_test {

class ProgramLiquidInk : public app_test::DocumentProgramTest {
protected:
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    std::vector<liquid_ink_layer*> InkLayers() {
        std::vector<liquid_ink_layer*> found;
        for (queue* q = doc->children.next; q != &doc->children; q = q->next)
            if (liquid_ink_layer* l = as_liquid_ink_layer(cruiser::FromLink(q))) found.push_back(l);
        return found;
    }
};

TEST_F(ProgramLiquidInk, MenuItemMakesACurrentLayerThatUndoTakesBack) {
    const int steps = countqueue(&doc->undo_queue);
    ASSERT_EQ(Command("MenuLayers|New_Liquid_Ink_Layer"), "");
    const std::vector<liquid_ink_layer*> made = InkLayers();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(doc->selected_cruiser, made[0]);
    EXPECT_EQ(countqueue(&doc->undo_queue), steps + 1);
    EXPECT_FALSE(made[0]->name.IsEmpty()) << "named as new liquid-ink layers are";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(InkLayers().empty());
}

TEST_F(ProgramLiquidInk, ConvertToDefaultLayerCommitsTheInkAsAnImageLayer) {
    ASSERT_EQ(Command("MenuLayers|New_Liquid_Ink_Layer"), "");
    liquid_ink_layer* l = InkLayers().at(0);
    const uint32_t one = std::bit_cast<uint32_t>(1.0f), red = 0x00CC0000u;
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) {
            ASSERT_TRUE(tile_store::put_row(l->ink_height(), y - l->v, x - l->h, 1, &one));
            ASSERT_TRUE(tile_store::put_row(l->ink_colour(), y - l->v, x - l->h, 1, &red));
        }
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    ASSERT_EQ(Command("MenuLayers|Convert_To_Default_Layer"), "");
    EXPECT_TRUE(InkLayers().empty());
    auto* plain = dynamic_cast<layer*>(doc->selected_cruiser);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, kCruiserImage);
    uint32_t p = 0;
    ASSERT_TRUE(tile_store::get_row(plain->pixel_db.get(), 11 - plain->v, 11 - plain->h, 1, &p));
    EXPECT_EQ(p, red) << "opaque ink";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(InkLayers().size(), 1u) << "undo gives the ink layer back";
}

TEST_F(ProgramLiquidInk, ScriptLineMakesTheLayerAndRefusesTrailingWords) {
    EXPECT_NE(Play("bad.txt", "create_new_liquid_ink_layer now\n"), "");
    EXPECT_TRUE(InkLayers().empty()) << "a line that does not parse plays nothing";
    ASSERT_EQ(Play("create_new_liquid_ink_layer\n"), "");
    ASSERT_EQ(InkLayers().size(), 1u);
    EXPECT_EQ(doc->selected_cruiser, InkLayers()[0]);
}

// The shipped variant's metaballs are small, so its ink lands in scattered
// drops; wherever the height field rises above the threshold the layer's
// image shows the ink.
TEST_F(ProgramLiquidInk, AnInkStrokeMakesItsLayerAndPaintsIntoIt) {
    std::ostringstream lines;
    lines << "variant \"Orvella Brushes\" \"Liquid Ink\" \"Smooth Ink\"\nstroke_start\n";
    for (int i = 0; i < 60; ++i)
        lines << "pnt x " << 40 + 4 * i << ".0 y " << 80 + i << ".0 time " << 100 + i << " prs 0.8\n";
    lines << "stroke_end\n";
    const std::string script =
        scratch.write("ink.txt", "is_orvella_3\nscript_version_number version 1\n" + lines.str());
    ASSERT_EQ(shell->handle({"play", script}), "");
    const std::vector<liquid_ink_layer*> made = InkLayers();
    ASSERT_EQ(made.size(), 1u) << "the stroke made its layer";
    liquid_ink_layer* l = made[0];
    EXPECT_EQ(doc->selected_cruiser, l);
    int raised = 0, shown = 0;
    std::vector<uint32_t> heights(size_t(l->width)), pixels(size_t(l->width));
    for (int y = 0; y < l->height; ++y) {
        ASSERT_TRUE(tile_store::get_row(l->ink_height(), y, 0, l->width, heights.data()));
        ASSERT_TRUE(tile_store::get_row(l->image(), y, 0, l->width, pixels.data()));
        for (int x = 0; x < l->width; ++x)
            if (std::bit_cast<float>(heights[size_t(x)]) > l->threshold) {
                ++raised;
                shown += (pixels[size_t(x)] >> 24) < 255;
            }
    }
    EXPECT_GT(raised, 0) << "the stroke raised the ink";
    EXPECT_EQ(shown, raised) << "every raised point shows";
    // The canvas under the layer is left as it was.
    for (uint32_t p : Read(doc)) ASSERT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
    // A second stroke paints into the same layer.
    ASSERT_EQ(shell->handle({"play", script}), "");
    EXPECT_EQ(InkLayers().size(), 1u);
}

} // namespace program_liquid_ink_test
