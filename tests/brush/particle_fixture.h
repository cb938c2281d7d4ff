// Particle brushes painting into pictures without an undo step: the engine's
// globals reset around each test, the span mode, the brush colour and the
// generator fixed so that every run paints the same pixels.
#pragma once

#include <cstdint>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "picture/undo_fixture.h"
#include "utility/pixel.h"

namespace particle_test {

// Strokes here are drawn without an undo step.
class NoUndoHost : public IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class ParticleDrawTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        glbOrvella = OrvellaGlobalContext{};
        glbDynamics = BrushDynamicsContext{};
        g_engine_stroke().do_color = true;
        g_engine_stroke().do_depth = false;
        main_drawing_buffer = nullptr;
        glbOrvella.BSR.span_mode = 1;
        globals.random->Reset(4242);
        BrushHost::set(&host);
    }
    void TearDown() override {
        BrushHost::set(nullptr);
        main_drawing_buffer = nullptr;
        glbDynamics = BrushDynamicsContext{};
        glbOrvella = OrvellaGlobalContext{};
        UndoTest::TearDown();
    }
    // The current colour, in both its words.
    static void SetColour(uint32_t rgb) {
        *glbOrvella.current_rgb = rgb;
        *glbOrvella.current_hsv = rgb2hsv(rgb);
    }

    CBrushGlobals globals;
    NoUndoHost host;
};

} // namespace particle_test
