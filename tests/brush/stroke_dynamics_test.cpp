// The engine's dynamics installed in the stroke road's service slots.
#include "brush/engine/animation_fraction.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/stroke_dynamics.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "support/engine_reset.h"

#include <cmath>
#include <memory>

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace {

// Start-up registers the variability procedures by name; later tests expect
// none.
void ForgetVariabilityProcs() {
    for (const char* name : {"jitter_hsvcolor", "jitter_rgbcolor", "jitter_gradient",
                             "jitter_color_set", "gradation_color"})
        register_color_proc(name, nullptr);
    register_location_proc("jitter_location", nullptr);
}

} // namespace

TEST(StrokeDynamics, StartUpRegistersTheDynamicsTheStrokeRoadCalls) {
    IStrokeDynamics* const saved = StrokeDynamics::set(nullptr);
    install_stroke_dynamics(ActiveBrushOwner::get().engine());
    IStrokeDynamics& s = StrokeDynamics::get();
    ASSERT_NE(dynamic_cast<EngineStrokeDynamics*>(&s), nullptr);
    EXPECT_TRUE(s.has_paint_well());
    // An unanimated property reads as full whatever the dab.
    OwnedTrackingState dab;
    dab.pnt.pressure = 0x4000;
    EXPECT_EQ(s.animation_fraction(g_engine_stroke(), active_brush().bdef, kAnimatorNone, false,
                                   0.0f, 0, &dab, kControllerSize),
              0x10000);
    // The speed fraction slews in the stroke's engine, and the stroke's
    // first point starts it again from 1.
    const brush_def_record kept = active_brush().bdef;
    const BrushDynamicsContext dynamics = glbDynamics;
    active_brush().bdef = brush_def_record{};
    glbDynamics = BrushDynamicsContext{};
    s.animation_start(g_engine_stroke());
    active_brush().bdef.velocity_bias = 1.0f;
    dab.velocity = 0x8000;
    for (int32_t expected : {0x10000 - 1024, 0x10000 - 2048}) {
        EXPECT_EQ(s.animation_fraction(g_engine_stroke(), active_brush().bdef, kAnimatorVelocity,
                                       false, 0.0f, 0, &dab, kControllerOpacity),
                  expected);
        EXPECT_EQ(engine().last_velocity, expected);
    }
    s.animation_start(g_engine_stroke());
    EXPECT_EQ(engine().last_velocity, 0x10000);
    active_brush().bdef = kept;
    glbDynamics = dynamics;
    StrokeDynamics::set(saved);
    ForgetVariabilityProcs();
}

TEST(StrokeDynamics, TheMethodTableFindsTheEngineStoresWarpsAndKernelsByName) {
    register_engine_procs(ActiveBrushOwner::get().engine());
    for (const char* store : {"drop_store", "drop_depth_store", "random_store", "comb_store", "clone_comb_store",
                              "dirgrain_store"})
        EXPECT_NE(find_store_proc(ActiveBrushOwner::get().engine(), store), nullptr) << store;
    for (const char* span : {"affine_warpproc", "bilinear_warpproc", "perspective_warpproc", "pen_opacity",
                             "pen_opacity_SSE", "pen_opacity_AVX2", "grain_pen_subtractive"})
        EXPECT_NE(find_span_proc(ActiveBrushOwner::get().engine(), span), nullptr) << span;
}

// One definition record: a variant's "jitter" makes the stroke road choose
// the location procedure and makes that procedure scatter the dab.
TEST(StrokeDynamics, OneVariantSettingReachesTheStrokeRoadAndTheDynamics) {
    IStrokeDynamics* const saved = StrokeDynamics::set(nullptr);
    const BrushDynamicsContext saved_dynamics = glbDynamics;
    install_stroke_dynamics(ActiveBrushOwner::get().engine());
    active_brush().bdef.jitter = 0.5f;
    glbDynamics.cur_radius = 20 << 16;
    set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
    ASSERT_NE(locmodifyproc, nullptr);
    OwnedTrackingState dab;
    int moved = 0;
    for (int i = 0; i < 20; ++i) {
        int32_t position[2] = {100 << 16, 100 << 16};
        locmodifyproc(position, &dab);
        const double dx = (position[0] - (100 << 16)) / 65536.0, dy = (position[1] - (100 << 16)) / 65536.0;
        EXPECT_LE(std::hypot(dx, dy), 10.0 + 1e-3); // jitter x radius
        if (dx != 0 || dy != 0) ++moved;
    }
    EXPECT_GT(moved, 0);
    active_brush().bdef.jitter = 0.0f;
    set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
    EXPECT_EQ(locmodifyproc, nullptr);
    StrokeDynamics::set(saved);
    glbDynamics = saved_dynamics;
    orvella_test::ResetEngineAndBrush();
    ForgetVariabilityProcs();
}

// The standard colour procedure is chosen for the engine and the brush handed
// over, not for the registered owner's: the other engine's brush varies its
// hue while the owner's current brush does not.
TEST(StrokeDynamics, TheStandardColourIsChosenForTheEngineAndBrushHanded) {
    IStrokeDynamics* const saved = StrokeDynamics::set(nullptr);
    install_stroke_dynamics(ActiveBrushOwner::get().engine());
    active_brush().bdef.h_jitter = 0.0f;
    ActiveBrush others_brush;
    others_brush.bdef.color_variability_type = 0;
    others_brush.bdef.h_jitter = 0.5f;
    auto other = std::make_unique<brush_engine>(others_brush);
    set_standard_store_level_procs(*other, others_brush);
    const color_modify_proc standard = *other->context.standard_colormodifyproc;
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(*other->context.colormodifyproc, standard)
        << "the handed brush varies, so its procedure is active";
    set_standard_store_level_procs(ActiveBrushOwner::get().engine(),
                                   ActiveBrushOwner::get().brush());
    EXPECT_NE(*ActiveBrushOwner::get().engine().context.colormodifyproc, standard);
    StrokeDynamics::set(saved);
    orvella_test::ResetEngineAndBrush();
    ForgetVariabilityProcs();
}

// The owner's brush is scattered by its own jitter however its variant was
// chosen: a variant picked in the brush selector (no placement slider moved)
// paints with the jitter it has, as its replayed strokes do.
TEST(StrokeDynamics, TheOwnersBrushIsJitteredByItsOwnSettingWhateverTheSlotHolds) {
    IStrokeDynamics* const saved = StrokeDynamics::set(nullptr);
    install_stroke_dynamics(ActiveBrushOwner::get().engine());
    active_brush().bdef.jitter = 0.0f;
    set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
    const location_proc jitter = [] {
        active_brush().bdef.jitter = 0.5f;
        set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
        return locmodifyproc;
    }();
    ASSERT_NE(jitter, nullptr);
    const struct {
        float jitter;
        location_proc slot; // what the last panel change left there
        location_proc expected;
    } cases[] = {
        {0.4f, nullptr, jitter},
        {0.0f, jitter, nullptr},
        {0.4f, jitter, jitter},
        {0.0f, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        active_brush().bdef.jitter = c.jitter;
        locmodifyproc = c.slot;
        EXPECT_EQ(dab_variability(ActiveBrushOwner::get().start_stroke()).location, c.expected) << c.jitter;
    }
    active_brush().bdef.jitter = 0.0f;
    set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
    StrokeDynamics::set(saved);
    orvella_test::ResetEngineAndBrush();
    ForgetVariabilityProcs();
}
