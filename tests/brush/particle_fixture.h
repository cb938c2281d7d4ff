// Particle brushes painting into pictures without an undo step: the engine's
// globals reset around each test, the span mode, the brush colour and the
// generator fixed so that every run paints the same pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/pixel.h"

namespace particle_test {

// One full-pressure sample at (x, y) pixels.
inline void SampleAt(Zantiq::Orvella::Brush::OwnedTrackingState& s, float x, float y, int time) {
    s.pnt.x = int32_t(x * 65536);
    s.pnt.y = int32_t(y * 65536);
    s.pnt.pressure = 0x10000;
    s.pnt.time = time;
}

// A stroke of `count` samples (at least 2) in a line from (x0, y0) to
// (x1, y1): set up on `target`, every sample painted, ended; the end of a
// particle stroke reports no rectangle of its own.
inline void StrokeAlong(Zantiq::Orvella::Brush::CBrush& brush, Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* buffer,
                        float x0, float y0, float x1, float y1, int count) {
    brush.SetUpStroke(g_engine_stroke(), target, buffer, nullptr);
    Zantiq::Orvella::Brush::OwnedTrackingState prev, cur;
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / float(count - 1);
        SampleAt(cur, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, i);
        Zantiq::Orvella::Brush::PaintVectorArgs args;
        brush.PaintVector(0, i ? &prev : nullptr, &cur, i == 0, Zantiq::Orvella::Brush::kBlendCover,
                          false, nullptr, args);
        prev = cur;
    }
    Zantiq::Orvella::Utility::CRect end;
    brush.EndStroke(end);
    EXPECT_TRUE(end.IsEmpty());
}

// Strokes here are drawn without an undo step.
class NoUndoHost : public Zantiq::Orvella::Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class ParticleDrawTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        orvella_test::ResetEngineAndBrush();
        Zantiq::Orvella::Brush::glbDynamics = Zantiq::Orvella::Brush::BrushDynamicsContext{};
        g_engine_stroke().do_color = true;
        g_engine_stroke().do_depth = false;
        Zantiq::Orvella::Picture::main_drawing_buffer = nullptr;
        active_brush().BSR.span_mode = 1;
        globals.random->Reset(4242);
        Zantiq::Orvella::Brush::BrushHost::set(&host);
    }
    void TearDown() override {
        Zantiq::Orvella::Brush::BrushHost::set(nullptr);
        Zantiq::Orvella::Picture::main_drawing_buffer = nullptr;
        Zantiq::Orvella::Brush::glbDynamics = Zantiq::Orvella::Brush::BrushDynamicsContext{};
        orvella_test::ResetEngineAndBrush();
        UndoTest::TearDown();
    }
    // The current colour, in both its words.
    static void SetColour(uint32_t rgb) {
        *engine_context().current_rgb = rgb;
        *engine_context().current_hsv = Zantiq::Orvella::Utility::rgb2hsv(rgb);
    }

    Zantiq::Orvella::Brush::CBrushGlobals globals;
    NoUndoHost host;
};

} // namespace particle_test
