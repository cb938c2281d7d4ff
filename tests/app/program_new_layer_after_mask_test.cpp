// A layer made while another layer's mask is the channel being edited is the
// current layer and takes the paint that follows, a fill or a brush stroke;
// the mask of the layer before keeps its values and stops being edited.
#include "color/color_area.h"
#include "masks/channel_list.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Picture = Zantiq::Orvella::Picture;

namespace program_new_layer_after_mask_test {

// Plays script lines into one document and compares pixels and mask values read straight from the
// layers' stores, not from the composite. Each case builds a half-opaque red layer with a mask,
// records that mask and one pixel, adds a second layer, then paints blue. The recording has to
// come before the second layer is made, so that a change caused by making the layer shows up as
// well as one caused by the paint. The document stays open between cases, so layers pile up and
// each case works on the two it has just made.
class ProgramNewLayerAfterMask : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The colour lines belong to the colour area, which the started
        // window registers.
        Zantiq::Orvella::Color::RegisterColorArea();
    }
    // Takes document coordinates and subtracts the layer's own offset, h across and v down, to
    // reach its pixel store. A layer that isn't a picture fails the expectation before p is used,
    // and the result is then 0.
    static uint32_t PixelOf(Picture::cruiser* l, int x, int y) {
        auto* p = dynamic_cast<Picture::picture*>(l);
        uint32_t word = 0;
        EXPECT_TRUE(p != nullptr && tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &word));
        return word;
    }
    // The layer's pixels that hold any paint.
    static int Painted(Picture::cruiser* l) {
        auto* p = dynamic_cast<Picture::picture*>(l);
        int n = 0;
        // The top byte runs backwards from opacity: 0xFF is a bare pixel, and anything lower
        // counts as paint.
        for (uint32_t word : app_test::PicturePixels(p)) n += (word >> 24) != 0xFF;
        return n;
    }
    // Values lie row after row, so (x, y) is at y * width + x. The layer must have a mask.
    static std::vector<uint8_t> MaskOf(Picture::cruiser* l, int width, int height) {
        std::vector<uint8_t> values(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(layer_mask_row(l->mask, y, 0, width, values.data() + size_t(y) * size_t(width)));
        return values;
    }
};

TEST_F(ProgramNewLayerAfterMask, TheNewLayerTakesTheFillOrTheStrokeAndTheOldMaskStays) {
    const std::string stroke = "stroke_start\n"
                               "pnt x 180.000000 y 175.000000 time 100 prs 1.000000\n"
                               "pnt x 225.000000 y 175.000000 time 101 prs 1.000000\n"
                               "pnt x 270.000000 y 175.000000 time 102 prs 1.000000\n"
                               "stroke_end\n";
    // Two ways of making the mask, each with a fill and a stroke. Both paints cover the probe
    // pixel (225, 175): it lies inside the 200 to 250 by 150 to 200 selection and is the stroke's
    // middle point.
    const struct {
        const char* mask; // the line that makes layer A's mask
        std::string paint;
    } cases[] = {
        {"new_layer_mask_from_trans\n",
         "rectangle_selection top 150 left 200 bottom 200 right 250\ncolor red 0 green 0 blue 255\nfill with 0\n"},
        {"new_layer_mask\n",
         "rectangle_selection top 150 left 200 bottom 200 right 250\ncolor red 0 green 0 blue 255\nfill with 0\n"},
        {"new_layer_mask_from_trans\n", "color red 0 green 0 blue 255\n" + stroke},
        {"new_layer_mask\n", "color red 0 green 0 blue 255\n" + stroke},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask + c.paint);
        ASSERT_EQ(Play("create_floater x 0 y 0 width 400 height 300\n"
                       "color red 255 green 0 blue 0\n"
                       "opac_fill_3 with 0 opacity 0.5\n" +
                       std::string(c.mask)),
                  "");
        Picture::cruiser* a = doc->selected_cruiser;
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->mask, nullptr);
        ASSERT_NE(doc->current_mask, nullptr);
        ASSERT_EQ(doc->current_mask->type, mask_layer_mask) << "A's mask is the channel being edited";
        const std::vector<uint8_t> mask = MaskOf(a, doc->width, doc->height);
        const uint32_t red = PixelOf(a, 225, 175);

        ASSERT_EQ(Play("create_floater x 0 y 0 width 400 height 300\n"), "");
        Picture::cruiser* b = doc->selected_cruiser;
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b, a) << "the new layer is the current layer";
        // No current mask at all also passes; only A's own mask is ruled out.
        EXPECT_TRUE(doc->current_mask == nullptr || doc->current_mask->mask != a->mask)
            << "A's mask is no longer edited";
        ASSERT_EQ(Play(c.paint), "");

        EXPECT_GT(Painted(b), 0) << "the paint went into the new layer";
        EXPECT_EQ(PixelOf(b, 225, 175) & 0x00FFFFFFu, 0x0000FFu) << "blue where it was painted";
        const std::vector<uint8_t> after = MaskOf(a, doc->width, doc->height);
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != mask[i];
        EXPECT_EQ(changed, 0u) << "A's mask took nothing";
        // Compares the whole word, top byte included, so a change in A's coverage fails too.
        EXPECT_EQ(PixelOf(a, 225, 175), red);
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        // The fill cases leave a rectangle selected, which would otherwise carry over into the
        // next case's red fill.
        ASSERT_EQ(Play("sel_none\n"), "");
    }
}

} // namespace program_new_layer_after_mask_test
