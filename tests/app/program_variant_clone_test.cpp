// Choosing a brush variant in the started program applies the variant's own
// clone type and forgets the clone points placed for the brush before it;
// the variant line records no clone type of its own.
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace program_variant_clone_test {

class ProgramVariantClone : public app_test::DocumentProgramTest {};

TEST_F(ProgramVariantClone, AVariantBringsItsCloneTypeAndForgetsThePlacedPoints) {
    // An affine clone with one source point placed in the document.
    ASSERT_EQ(Play("affine.txt", "clone_type 6\nclone_src_add X 5 Y 6\n"), "");
    const Brush::clone_control_state& cs = *engine().clone_control;
    ASSERT_EQ(Picture::clone_source, doc);
    ASSERT_EQ(cs.clone_type, 6);
    ASSERT_EQ(cs.clone_cnt, 1);

    // The cloners are one-point clones.
    ASSERT_EQ(Play("cloner.txt", "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\n"), "");
    EXPECT_EQ(active_brush().bdef.clone_type, 1);
    EXPECT_EQ(cs.clone_type, 1);
    EXPECT_EQ(cs.clone_max, 1);
    EXPECT_EQ(cs.clone_cnt, 0) << "the points placed before are forgotten";
    EXPECT_EQ(cs.clone_awaiting, 1) << "the next stroke places the destination";
    EXPECT_TRUE(*engine_context().clone_awaiting);

    // A brush without cloning points goes back to none.
    ASSERT_EQ(Play("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    EXPECT_EQ(cs.clone_type, active_brush().bdef.clone_type);
    EXPECT_EQ(cs.clone_max, 0);
    EXPECT_EQ(cs.clone_cnt, 0);
    EXPECT_EQ(cs.clone_awaiting, 0);
}

} // namespace program_variant_clone_test
