// Set-up shared by the bristle family's tests: a small seeded point set in
// place of the one read at start-up, a document to paint on, a stroke driver
// and golden images kept as PNG files under tests/data/media (written again
// when ORVELLA_UPDATE_GOLDEN=1 is set).
#pragma once

#include "support/test_support.h"
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/speckles.h"
#include "brush/media/bristle_brush.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/golden_image.h"
#include "utility/random.h"

namespace bristle_testing {

using Image = std::vector<uint32_t>;

// Gives bristle tests a repeatable engine state and the means to paint and inspect a stroke. SetUp
// saves the engine's speckle set, points the engine at a small generated one and fixes the brush
// record and random seeds; TearDown undoes this in turn. A test then makes a document, readies a
// tool and hands it to Stroke, which plays the samples and gathers the changed rectangles.
// Pictures are read back whole as row-major pixel vectors, so two states can be compared directly
// or checked against a rectangle.
inline Image ReadAll(Zantiq::Orvella::Picture::picture* p) {
    Image img(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, img.data() + size_t(y) * size_t(p->width)));
    return img;
}

// Compares the picture with tests/data/media/<name>.png, or writes that file
// when ORVELLA_UPDATE_GOLDEN=1 is set.
inline void ExpectGolden(Zantiq::Orvella::Picture::picture* p, const std::string& name) {
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/" + name), ReadAll(p), p->width,
                                                 p->height));
}

// ---- the fixture -------------------------------------------------------------

class BristleTest : public UndoTest {
protected:
    // The base set-up and the engine reset come first, since a reset after the assignments below
    // could undo them. The speckle fields are saved before they are overwritten.
    void SetUp() override {
        UndoTest::SetUp();
        orvella_test::ResetEngineAndBrush();
        Zantiq::Orvella::Brush::glbDynamics = Zantiq::Orvella::Brush::BrushDynamicsContext{};
        Zantiq::Orvella::Brush::bristle_bdef = Zantiq::Orvella::Brush::bristle_def_extras{};
        // 64 points, one in each cell of an 8 x 8 grid of the unit square.
        saved_points = engine().speckles.points;
        saved_count = engine().speckles.count;
        saved_mean = engine().speckles.avg_min_dist;
        // Sized once, before data() is handed to the engine. Growing the vector later could move
        // its storage and leave the engine with a stale pointer.
        points.resize(64);
        int s = 12345;
        for (int i = 0; i < 64; ++i) {
            // The grid has its own generator state, started at 12345, so the points are the same
            // in each run whatever the engine's seeds hold.
            s = Zantiq::Orvella::Utility::random_step(s);
            const double jx = (s % 1000) / 1000.0;
            s = Zantiq::Orvella::Utility::random_step(s);
            const double jy = (s % 1000) / 1000.0;
            // For non-negative s the jitter keeps each point in the middle half of its cell. Point
            // 10 lies in column 2, row 1, so x falls between 2.25 / 8 and 2.75 / 8, and y between
            // 1.25 / 8 and 1.75 / 8.
            points[size_t(i)] = {((i % 8) + 0.25 + 0.5 * jx) / 8, ((i / 8) + 0.25 + 0.5 * jy) / 8};
        }
        engine().speckles.points = points.data();
        engine().speckles.count = 64;
        // Half a cell, 0.5 / 8, which is the lower bound on the gap that the placement above
        // leaves between points of neighbouring cells.
        engine().speckles.avg_min_dist = 0.0625;
        // Points at the engine's own record, so the tools see the replaced points through globals.
        globals.speckles = &engine().speckles;
        Zantiq::Orvella::Brush::brush_def_record& b = active_brush().bdef;
        b.radius = 12.0f;
        b.feature_size = 1.0f;
        b.opacity = 1.0f;
        b.resat = 1.0f;
        active_brush().BSR.span_mode = 1;
        *engine_context().current_rgb = 0x00C03010u;
        globals.random->Reset(4242);
        Zantiq::Orvella::Utility::seed = 777;
        Zantiq::Orvella::Utility::random_going = true;
        Zantiq::Orvella::Utility::eng_seed = 555;
        Zantiq::Orvella::Utility::eng_random_going = true;
        use_reference_bristle_line(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine());
    }
    void TearDown() override {
        Zantiq::Orvella::Brush::BristleLines::set(nullptr);
        Zantiq::Orvella::Brush::BristleInk::set(nullptr);
        // The engine must let go of the vector's storage here, because the vector is destroyed
        // with the fixture.
        engine().speckles.points = saved_points;
        engine().speckles.count = saved_count;
        engine().speckles.avg_min_dist = saved_mean;
        Zantiq::Orvella::Brush::bristle_bdef = Zantiq::Orvella::Brush::bristle_def_extras{};
        Zantiq::Orvella::Brush::glbDynamics = Zantiq::Orvella::Brush::BrushDynamicsContext{};
        orvella_test::ResetEngineAndBrush();
        UndoTest::TearDown();
    }
    // Seeds every stream a stroke reads.
    void Seed(int s) {
        // The three streams get different values: Seed(5) gives 5, 6 and 7.
        globals.random->Reset(s);
        Zantiq::Orvella::Utility::eng_seed = s + 1;
        Zantiq::Orvella::Utility::seed = s + 2;
    }
    // Paints a stroke of `count` samples from (x0, y0) to (x1, y1); returns
    // the union of the rectangles the tool reported.
    Zantiq::Orvella::Utility::CRect Stroke(Zantiq::Orvella::Brush::CBrush& brush, Zantiq::Orvella::Picture::picture* target, float x0, float y0,
                 float x1, float y1, int count = 20, int tilt = 0, int bearing = 0) {
        // The caller must already have called the tool's SetUp; only the per-stroke preparation
        // happens here.
        brush.SetUpStroke(g_engine_stroke(), target, nullptr, nullptr);
        Zantiq::Orvella::Utility::CRect all;
        all.Nullify();
        Zantiq::Orvella::Brush::OwnedTrackingState prev, cur;
        for (int i = 0; i < count; ++i) {
            // Runs from 0 to 1 with both ends included. A single sample sits at the start point,
            // which also avoids dividing by zero.
            const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
            // Positions are 16.16 fixed point. From 12 to 84 in 10 samples, sample 1 lies at about
            // x = 20, stored as about 1310720.
            cur.pnt.x = int32_t((x0 + (x1 - x0) * t) * 65536);
            cur.pnt.y = int32_t((y0 + (y1 - y0) * t) * 65536);
            cur.pnt.pressure = 0x10000;
            cur.pnt.tilt = tilt;
            cur.pnt.bearing = bearing;
            cur.pnt.time = i;
            Zantiq::Orvella::Brush::PaintVectorArgs args;
            Zantiq::Orvella::Utility::CRect changed;
            changed.Nullify();
            // The bristles are computed for each sample before it is painted. The first sample has
            // no predecessor, hence the null pointer.
            brush.ComputeBristles(i ? &prev : nullptr, &cur, false);
            // Only PaintNextPoint receives `changed`, so the returned union grows from the second
            // sample of a CBristleBrush onwards. With a single sample, or with another kind of
            // tool, it stays empty.
            if (auto* b = dynamic_cast<Zantiq::Orvella::Brush::CBristleBrush*>(&brush)) {
                if (i == 0)
                    b->PaintFirstPoint(nullptr, &cur, 0);
                else
                    b->PaintNextPoint(&prev, &cur, Zantiq::Orvella::Brush::kBlendCover, changed, 0);
            } else {
                brush.PaintVector(0, i ? &prev : nullptr, &cur, i == 0,
                                  Zantiq::Orvella::Brush::kBlendCover, false, nullptr, args);
            }
            if (!changed.IsEmpty()) all.Add(changed);
            prev = cur;
        }
        Zantiq::Orvella::Utility::CRect end;
        brush.EndStroke(end);
        // Ending the stroke must report no further area, otherwise the returned union would be
        // incomplete.
        EXPECT_TRUE(end.IsEmpty());
        return all;
    }
    // Every pixel that differs from `before` lies inside `r`.
    static void ExpectChangesInside(const Image& before, Zantiq::Orvella::Picture::picture* p, const Zantiq::Orvella::Utility::CRect& r) {
        const Image after = ReadAll(p);
        int changed = 0, outside = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                const size_t i = size_t(y) * size_t(p->width) + size_t(x);
                if (before[i] == after[i]) continue;
                ++changed;
                if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
            }
        // Guards against a stroke that paints nothing, which would pass the outside check
        // trivially.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0);
    }

    Zantiq::Orvella::Brush::CBrushGlobals globals;
    // Backing store for the engine's speckle pointer while a test runs.
    std::vector<Zantiq::Orvella::Brush::speckle_point> points;
    Zantiq::Orvella::Brush::speckle_point* saved_points = nullptr;
    int16_t saved_count = 0;
    double saved_mean = 0;
};

} // namespace bristle_testing
