// The engine's dynamics installed in the stroke road's service slots.
#include "brush/engine/animation_fraction.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/stroke_dynamics.h"

#include <gtest/gtest.h>

TEST(StrokeDynamics, StartUpFillsTheSlotsTheStrokeRoadCalls) {
    const stroke_services saved = g_stroke_services;
    g_stroke_services = stroke_services();
    install_stroke_dynamics();
    const stroke_services& s = g_stroke_services;
    ASSERT_NE(s.animation_fraction, nullptr);
    ASSERT_NE(s.animation_start, nullptr);
    ASSERT_NE(s.clone_sample_color, nullptr);
    ASSERT_NE(s.well_preproc, nullptr);
    ASSERT_NE(s.well_postproc, nullptr);
    // An unanimated property reads as full whatever the dab.
    OwnedTrackingState dab;
    dab.pnt.pressure = 0x4000;
    EXPECT_EQ(s.animation_fraction(kAnimatorNone, false, 0.0f, 0, &dab, kControllerSize), 0x10000);
    g_stroke_services = saved;
    // The names registered along the way go too, so that later tests see
    // only the procedures they register.
    for (const char* name : {"jitter_hsvcolor", "jitter_rgbcolor", "jitter_gradient", "jitter_color_set", "gradation_color"})
        register_color_proc(name, nullptr);
    register_location_proc("jitter_location", nullptr);
}
