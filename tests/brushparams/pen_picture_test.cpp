// The pen picture store, and a captured dab that a rebuild keeps.
#include "brushparams/pen_picture.h"

#include "brushparams_fixture.h"

#include "brush/engine/pen_set.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace pen_picture_test {

using namespace Zantiq::Orvella::BrushParams::PenPicture;
using brushparams_test::BrushParamsTest;

class PenPictureTest : public BrushParamsTest {
protected:
    void TearDown() override {
        // The dab a test built goes before the engine stops.
        Brush::dispose_brush(engine().pens);
        ZapPenPicture();
        BrushParamsTest::TearDown();
    }
};

TEST_F(PenPictureTest, SetAndZap) {
    EXPECT_EQ(PenPictureBody(), nullptr);
    SetPenPicture(std::vector<uint8_t>(12, 7), 4, 3);
    ASSERT_NE(PenPictureBody(), nullptr);
    EXPECT_EQ(PenPictureWidth(), 4);
    EXPECT_EQ(PenPictureHeight(), 3);
    EXPECT_EQ(PenPictureBody()[11], 7);
    // A body that does not match its size is no picture.
    SetPenPicture(std::vector<uint8_t>(11, 7), 4, 3);
    EXPECT_EQ(PenPictureBody(), nullptr);
    EXPECT_EQ(PenPictureWidth(), 0);
    SetPenPicture(std::vector<uint8_t>(4, 1), 2, 2);
    ZapPenPicture();
    EXPECT_EQ(PenPictureBody(), nullptr);
    EXPECT_EQ(PenPictureWidth(), 0);
    EXPECT_EQ(PenPictureHeight(), 0);
}

// A dab setting changed on a captured brush rebuilds the dab from its
// picture: the brush stays "Captured" and the engine knows the picture's size.
TEST_F(PenPictureTest, ARebuildKeepsTheCapturedDab) {
    set_build_brush_enabled(true);
    SetPenPicture(std::vector<uint8_t>(16 * 16, 255), 16, 16);
    active_brush().bdef.dab_type = 4;
    EXPECT_EQ(standard_build_test(false, true), 0);
    EXPECT_EQ(active_brush().bdef.dab_type, 4);
    EXPECT_EQ(active_brush().built_bdef.dab_type, 4);
    EXPECT_EQ(*engine_context().pen_picture_width, 16);
    EXPECT_EQ(*engine_context().pen_picture_height, 16);
}

} // namespace pen_picture_test
