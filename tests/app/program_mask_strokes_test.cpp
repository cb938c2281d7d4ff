// A stroke into a layer mask lands where it is painted, whatever the brush:
// the layer's pixels start beyond the canvas (a new layer keeps a border
// around its bounds), its mask over the canvas, and the hole a black stroke
// makes in the mask of a red layer lies along the stroke in the composite.
// (Particle brushes are left out: their paint flows away from the stroke.)
#include "color/color_area.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_mask_strokes_test {

class ProgramMaskStrokes : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The colour lines belong to the colour area, which the started
        // window registers.
        Zantiq::Orvella::Color::RegisterColorArea();
    }
};

// The rectangle of the pixels that are not the layer's red.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Box NotRed(const std::vector<uint32_t>& pixels, int width) {
    Box b;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t rgb = pixels[i] & 0x00FFFFFFu;
        if ((rgb >> 16) >= 0xF0 && ((rgb >> 8) & 0xFF) < 0x10 && (rgb & 0xFF) < 0x10) continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
    return b;
}

TEST_F(ProgramMaskStrokes, AStrokeInALayerMaskLandsWhereItIsPainted) {
    const char* const variants[][2] = {
        {"Basic Round", "Round"},          {"Soft Airbrushes", "Fine Airbrush"}, {"Soft Airbrushes", "Pixel Airbrush"},
        {"Pencils", "Soft Pencil"},        {"Bristle Oils", "Flat Bristle"},     {"Blenders", "Flat Blender"},
        {"Cloners", "Soft Cloner"},        {"Sketch_Pad", "Calligraphy"},        {"Image Hose", "Grass"},
    };
    std::ostringstream stroke;
    stroke << "stroke_start\n";
    for (int i = 0; i <= 10; ++i) stroke << "pnt x " << 100 + 20 * i << ".0 y 120.0 time " << 100 + i << " prs 1.0\n";
    stroke << "stroke_end\n";
    for (const auto& v : variants) {
        SCOPED_TRACE(std::string(v[0]) + " / " + v[1]);
        ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(Play("create_floater x 0 y 0 width " + std::to_string(doc->width) + " height " +
                       std::to_string(doc->height) +
                       "\ncolor red 255 green 0 blue 0\nfill with 0\nnew_layer_mask\n"
                       "color red 0 green 0 blue 0\nvariant \"Orvella Brushes\" \"" +
                       v[0] + "\" \"" + v[1] + "\"\n"),
                  "");
        Picture::cruiser* layer = doc->selected_cruiser;
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->mask, nullptr);
        ASSERT_TRUE(layer->h != layer->mask->GetFullRect().left) << "the layer's pixels start elsewhere than its mask";
        ASSERT_EQ(Play(stroke.str()), "");
        const Box hole = NotRed(app_test::CompositeOf(doc), doc->width);
        ASSERT_GE(hole.right, hole.left) << "the stroke made a hole in the mask";
        // Along the stroke from (100, 120) to (300, 120), as wide as the dabs.
        EXPECT_NEAR((hole.left + hole.right) / 2.0, 200.0, 6.0);
        EXPECT_NEAR((hole.top + hole.bottom) / 2.0, 120.0, 6.0);
        EXPECT_LE(hole.left, 100);
        EXPECT_GE(hole.right, 300);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_mask_strokes_test
