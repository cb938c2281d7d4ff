// Pattern pyramids in the started program: start-up registers the builder, a
// pattern picture gets its levels, the brush's pattern lookup at a reduced
// scale reads them, and the levels follow a change of the pattern's pixels.
#include "brush/engine/cbrush.h"
#include "picture/mip_levels.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_mip_test {

class ProgramMip : public app_test::ShellProgramTest {};

TEST_F(ProgramMip, PatternLookupAtAReducedScaleReadsThePatternsLevels) {
    ASSERT_TRUE(shell->launch({}));
    ASSERT_TRUE(MipBuilder::isRegistered());
    // A one-pixel black and white checkerboard: aliased when read plainly,
    // a flat grey at every reduced level.
    layer* pattern = make_picture_scrap(64, 64, 0, false);
    ASSERT_NE(pattern, nullptr);
    pattern->is_pattern = true;
    pattern->pattern_type = 1;
    std::vector<unsigned int> row(64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) row[size_t(x)] = (x + y) % 2 ? 0x00FFFFFFu : 0u;
        ASSERT_TRUE(tile_store::put_row(pattern->pixel_db.get(), y, 0, 64, row.data()));
    }
    ASSERT_TRUE(build_pattern_mip(pattern));
    ASSERT_NE(pattern->mip, nullptr);
    EXPECT_EQ(pattern->mip->LevelCount(), 7);
    picture* before = clone_source;
    clone_source = pattern;
    const float centre = 0.5f; // whole positions name pixels: pixel 32
    EXPECT_EQ(Brush::PatternLookup(centre, centre), 0u) << "full size: one square of the board";
    EXPECT_EQ(Brush::PatternLookup(centre, centre, 0.0f), 0u) << "level 0 is the pattern itself";
    EXPECT_EQ(Brush::PatternLookup(centre, centre, 2.0f), 0x007F7F7Fu) << "a quarter: grey";
    // The pattern turns white; its levels follow once told.
    for (int y = 0; y < 64; ++y) {
        std::fill(row.begin(), row.end(), 0x00FFFFFFu);
        ASSERT_TRUE(tile_store::put_row(pattern->pixel_db.get(), y, 0, 64, row.data()));
    }
    EXPECT_EQ(Brush::PatternLookup(centre, centre, 3.0f), 0x007F7F7Fu);
    const Rect changed{0, 0, 64, 64};
    ASSERT_TRUE(update_picture_mip(pattern, &changed));
    EXPECT_EQ(Brush::PatternLookup(centre, centre, 3.0f), 0x00FFFFFFu);
    clone_source = before;
    dispose_picture_scrap(pattern);
}

} // namespace program_mip_test
