// A layer turned by the rotation the program registers keeps its mask, turned
// with it: every mask value stays over the pixel it covered, also when the
// mask's rectangle is not centred on the layer.
#include "app/shell.h"
#include "masks/channel_list.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "resample/rotate_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Resample = Zantiq::Orvella::Resample;

namespace program_layer_mask_rotation_test {

class RotatedLayerMask : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        for (Picture::picture* p : made) dispose_picture(p);
        ShellProgramTest::TearDown();
    }
    // A free layer at canvas rectangle r whose transparency is a pattern
    // that tells its corners apart: opaque where x < y or x is past 3/4 of
    // the width, fully transparent elsewhere.
    Picture::layer* Patterned(Rect r) {
        const int h = r.bottom - r.top, w = r.right - r.left;
        Picture::layer* l = Picture::make_picture_scrap(short(h), short(w), 0x00336699u, false);
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return nullptr;
        made.push_back(l);
        l->kind = Picture::kCruiserImage;
        l->h = r.left, l->v = r.top, l->bounds = r;
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) row[size_t(x)] = (x < y || 4 * x >= 3 * w ? 0u : 255u) << 24 | 0x336699u;
            EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, w, row.data()));
        }
        return l;
    }
    std::vector<Picture::picture*> made;
};

TEST_F(RotatedLayerMask, TheMaskTurnsWithItsLayer) {
    struct Case {
        double angle;
        Rect layer;
    };
    const Case cases[] = {
        {std::numbers::pi / 2, Rect{10, 30, 50, 110}},
        {-std::numbers::pi / 2, Rect{20, 12, 44, 70}},
        {std::numbers::pi, Rect{5, 40, 45, 90}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        Picture::layer* l = Patterned(k.layer);
        ASSERT_NE(l, nullptr);
        // The mask holds the layer's opacity; it covers the whole canvas, so
        // its centre is not the layer's.
        ASSERT_TRUE(copy_transparency_to_layer_mask(l, l, Rect{0, 0, doc->height, doc->width}, false));
        ASSERT_NE(l->mask, nullptr);
        l->mask->enabled = true;
        Picture::picture* turned = Resample::rotate_picture(l, k.angle, true);
        ASSERT_NE(turned, nullptr);
        made.push_back(turned);
        ASSERT_NE(turned->mask, nullptr) << "the rotated layer keeps a mask";
        EXPECT_NE(turned->mask, l->mask);
        EXPECT_TRUE(turned->mask->enabled);
        // Over the turned pixels, the mask is their former opacity.
        const Rect area = turned->selection_rect;
        const int w = area.right - area.left;
        std::vector<uint32_t> pixels(static_cast<size_t>(w));
        std::vector<uint8_t> values(static_cast<size_t>(w));
        int compared = 0, wrong = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            ASSERT_TRUE(tile_store::get_row(turned->pixel_db.get(), y, area.left, w, pixels.data()));
            ASSERT_TRUE(layer_mask_row(turned->mask, y + turned->v, area.left + turned->h, w, values.data()));
            for (int x = 0; x < w; ++x) {
                const int t = int(pixels[size_t(x)] >> 24);
                if (t != 0 && t != 255) continue; // blended edges
                ++compared;
                if (values[size_t(x)] != 255 - t) ++wrong;
            }
        }
        EXPECT_GT(compared, (k.layer.bottom - k.layer.top) * (k.layer.right - k.layer.left) / 2);
        EXPECT_EQ(wrong, 0) << wrong << " of " << compared;
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_layer_mask_rotation_test
