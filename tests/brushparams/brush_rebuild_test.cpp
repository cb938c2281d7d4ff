// Building the engine's brushes again: the selected media tools are set up
// again for engine dab types only.
#include "brushparams/brush_rebuild.h"

#include <gtest/gtest.h>

#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace brush_rebuild_test {

class SetUpCountingTool : public Brush::CBrush {
public:
    SetUpCountingTool(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {}
    int SetUpTool() override {
        ++set_ups;
        return 0;
    }
    void SetUpToolStroke(Picture::picture*, Picture::canvas*, mask_entry*) override {}
    void PaintVector(int, Brush::BrushTrackingState*, Brush::BrushTrackingState*, bool,
                     Brush::BlendMode, bool, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs&) override {}
    void EndStroke(Utility::CRect&) override {}
    CPixel GetColor() override { return CPixel(globals->color); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
    // Static because the factory lambda creates the tools and the fixture keeps no pointer to
    // them; the total covers all instances together.
    static inline int set_ups = 0;
};

class BrushRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0,
                               [](Brush::CBrushType t, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                                   return new SetUpCountingTool(t, g);
                               });
        ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
        Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
            Brush::ActiveBrushOwner::get().brush(), 8, 0);
        // Cleared last, so that set-ups caused by the initialisation above do not count towards a
        // test.
        SetUpCountingTool::set_ups = 0;
    }
    // The factory belongs to an engine reached through the shared owner, so it is taken out again
    // here, after the brushes are disposed of and before the engine is reset.
    void TearDown() override {
        Brush::CBrushDispose();
        register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, nullptr);
        orvella_test::ResetEngineAndBrush();
    }
};

TEST_F(BrushRebuildTest, OnlyEngineDabTypesSetTheToolsUpAgain) {
    struct Case {
        int dab_type;
        bool rebuilt;
    };
    // 7 and 8 sit on either side of the limit: 7 must leave the tools alone, 8 must set them up.
    for (const Case c : {Case{0, false}, Case{7, false}, Case{8, true}, Case{30, true}}) {
        // Without this, the count left by type 8 would let type 30 pass even if nothing was set up
        // for it.
        SetUpCountingTool::set_ups = 0;
        active_brush().bdef.dab_type = c.dab_type;
        set_up_new_brushes();
        if (c.rebuilt)
            EXPECT_GT(SetUpCountingTool::set_ups, 0) << c.dab_type;
        else
            EXPECT_EQ(SetUpCountingTool::set_ups, 0) << c.dab_type;
    }
}

} // namespace brush_rebuild_test
