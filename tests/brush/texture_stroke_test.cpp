// The texture-mapped stroke ribbon on real pictures: segments, bends and
// their fans, radius clamps, the cross-profile, the mask bytes while a mask is
// drawn, and the same pixels whether rows run on worker threads or not.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"
#include "brush/media/texture_stroke.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class MappedStrokeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_def = active_brush().bdef;
        active_brush().bdef.brush_source = 0;
        active_brush().bdef.profile = 3;
    }
    void TearDown() override {
        active_brush().bdef = saved_def;
        UndoTest::TearDown();
    }

    // A stroke through `points` at one radius, black and opaque, drawn as
    // one undo step; the union of what it reported changed.
    Utility::CRect Stroke(Picture::canvas* c, const std::vector<Utility::CPoint2D>& points, float radius, bool multicore = true,
                 int* fans = nullptr) {
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
        s->warp()->SetMulticore(multicore);
        Picture::canvas::SetCanvasMainBuffer(c); // tiles are saved into the current document's entry
        EXPECT_TRUE(init_undo(c, false, 1, nullptr));
        Utility::CRect all;
        all.Nullify();
        auto join = [&](const Utility::CRect& r) {
            if (r.IsEmpty()) return;
            if (all.IsEmpty())
                all = r;
            else
                all.Add(r);
        };
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Utility::CRect r;
            s->RenderLine(points[i], points[i + 1], radius, radius, 1.0f, 1.0f, CPixel{0}, CPixel{0}, r,
                          false);
            join(r);
        }
        Utility::CRect r;
        s->RenderLineEnd(r, false);
        join(r);
        Picture::done_with_undo();
        if (fans) *fans = s->fans_drawn();
        return all;
    }

    static unsigned Pixel(Picture::picture* p, int x, int y) {
        unsigned v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }

    brush_def_record saved_def;
};

TEST_F(MappedStrokeTest, StraightSegmentIsDrawnAtItsEndWithTheCrossProfile) {
    Picture::canvas* c = Document(120, 200);
    const auto before = Rows(c);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Utility::CRect r;
    s->RenderLine({40, 60}, {40, 60}, 10, 10, 1, 1, CPixel{0}, CPixel{0}, r, false);
    EXPECT_TRUE(s->state().first); // a zero-length segment changes nothing
    s->RenderLine({40, 60}, {160, 60}, 10, 10, 1, 1, CPixel{0}, CPixel{0}, r, false);
    EXPECT_TRUE(r.IsEmpty()); // the first segment waits for the next
    EXPECT_EQ(Rows(c), before);
    s->RenderLineEnd(r, false);
    Picture::done_with_undo();
    EXPECT_TRUE(s->state().first);
    EXPECT_EQ(s->fans_drawn(), 0);
    ASSERT_FALSE(r.IsEmpty());
    // Darkest on the centre line, fading to the edges, nothing beyond them.
    const int centre = int(Pixel(c, 100, 60) & 0xFF), near = int(Pixel(c, 100, 56) & 0xFF),
              edge = int(Pixel(c, 100, 51) & 0xFF);
    EXPECT_LT(centre, 40);
    EXPECT_LT(centre, near);
    EXPECT_LT(near, edge);
    EXPECT_EQ(Pixel(c, 100, 48), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(c, 100, 72), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(c, 30, 60), 0x00FFFFFFu);
    // Everything painted lies inside the reported rectangle.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (Pixel(c, x, y) != 0x00FFFFFFu) {
                ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom) << x << "," << y;
            }
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

class DrawnMaskHost : public Brush::IBrushHost {
public:
    Brush::drawing_mask main_drawing_mask() override { return {true, 1, nullptr}; }
};

// While a mask is drawn, the stroke lays its coverage into the mask bytes of
// the picture's words and leaves their colour alone.
TEST_F(MappedStrokeTest, DrawingAMaskWritesTheMaskBytesOnly) {
    DrawnMaskHost host;
    Brush::BrushHost::set(&host);
    Picture::canvas* c = Document(120, 200);
    Picture::picture* const drawn = Picture::main_drawing_picture;
    Picture::main_drawing_picture = c;
    const CPixel opaque{0xFF000000u};
    std::unique_ptr<CMappedStroke> s(
        CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, opaque));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Utility::CRect r;
    s->RenderLine({40, 60}, {160, 60}, 10, 10, 1, 1, opaque, opaque, r, false);
    s->RenderLineEnd(r, false);
    Picture::done_with_undo();
    Brush::BrushHost::set(nullptr);
    Picture::main_drawing_picture = drawn;
    ASSERT_FALSE(r.IsEmpty());
    // Full on the centre line, falling off evenly to nothing at the edges.
    const std::pair<int, unsigned> across[] = {{50, 0x00}, {51, 0x1A}, {55, 0x80}, {60, 0xFF},
                                               {65, 0x80}, {69, 0x1A}, {70, 0x00}};
    for (const auto& [y, mask] : across)
        EXPECT_EQ(Pixel(c, 100, y) >> 24, mask) << y;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(Pixel(c, x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
}

TEST_F(MappedStrokeTest, OuterBendsGetFansUnlessRadiusChangesFastOnAShallowBend) {
    struct Case {
        const char* name;
        std::vector<Utility::CPoint2D> points;
        float r0, r1;
        int fans;
    };
    const Case cases[] = {
        {"straight: no fans", {{20, 50}, {60, 50}, {100, 50}}, 8, 8, 0},
        // One bend: its fan is drawn in two halves, one with each segment.
        {"right-angle bend", {{20, 50}, {80, 50}, {80, 110}}, 8, 8, 2},
        {"shallow bend, fast radius change", {{20, 50}, {80, 50}, {120, 60}}, 4, 16, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(160, 160);
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        Utility::CRect r;
        for (size_t i = 0; i + 1 < k.points.size(); ++i)
            s->RenderLine(k.points[i], k.points[i + 1], k.r0, i + 2 == k.points.size() ? k.r1 : k.r0,
                          1, 1, CPixel{0}, CPixel{0}, r, false);
        s->RenderLineEnd(r, false);
        Picture::done_with_undo();
        EXPECT_EQ(s->fans_drawn(), k.fans);
    }
}

TEST_F(MappedStrokeTest, SharpBendKeepsTheMitreWithinBothSegments) {
    Picture::canvas* c = Document(200, 200);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Utility::CRect r;
    const Utility::CPoint2D from = {100, 100};
    s->RenderLine({94, 100}, from, 20, 20, 1, 1, CPixel{0}, CPixel{0}, r, false);
    s->RenderLine(from, {95, 103}, 20, 20, 1, 1, CPixel{0}, CPixel{0}, r, false);
    Picture::done_with_undo();
    const TMappedStrokeState& st = s->state();
    for (const TMappedCorners& corners : st.corners) {
        if (corners.count != 1) continue; // the outer side's round bend
        const float dx = corners.point[0].x - from.x, dy = corners.point[0].y - from.y;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), std::sqrt(25.0f + 9.0f) + 1e-3f);
    }
}

TEST_F(MappedStrokeTest, RadiiAreClampedAndProfileSixWidens) {
    struct Case {
        int profile;
        float radius, expected;
    };
    for (Case k : {Case{3, 0.1f, 0.5f}, Case{3, 2.0f, 2.0f}, Case{6, 0.1f, 0.6f}, Case{6, 2.0f, 2.5f}}) {
        SCOPED_TRACE(k.profile);
        active_brush().bdef.profile = int16_t(k.profile);
        Picture::canvas* c = Document(40, 40);
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
        Utility::CRect r;
        s->RenderLine({5, 5}, {30, 5}, k.radius, k.radius, 1, 1, CPixel{0}, CPixel{0}, r, false);
        EXPECT_FLOAT_EQ(s->state().start_radius, k.expected);
        EXPECT_FLOAT_EQ(s->state().end_radius, k.expected);
    }
}

TEST_F(MappedStrokeTest, WorkerThreadsPaintTheSamePixels) {
    const std::vector<Utility::CPoint2D> path = {{30, 40}, {120, 60}, {200, 30}, {260, 150}, {140, 220}, {60, 180}};
    Picture::canvas* a = Document(300, 300);
    Picture::canvas* b = Document(300, 300);
    int fansA = 0, fansB = 0;
    const Utility::CRect ra = Stroke(a, path, 14, false, &fansA);
    const Utility::CRect rb = Stroke(b, path, 14, true, &fansB);
    EXPECT_GT(fansA, 0);
    EXPECT_EQ(fansA, fansB);
    EXPECT_EQ(Rows(a), Rows(b));
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.bottom, rb.bottom);
    EXPECT_NE(Rows(a), Rows(Document(300, 300)));
}

TEST_F(MappedStrokeTest, SavedStateReplaysTheSameGeometry) {
    Picture::canvas* c = Document(100, 100);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Utility::CRect r;
    s->RenderLine({10, 10}, {50, 20}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, r, false);
    TMappedStrokeState saved;
    s->SaveState(saved);
    Utility::CRect first, second;
    s->RenderLine({50, 20}, {60, 70}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, first, false);
    const TMappedStrokeState after = s->state();
    s->RestoreState(saved);
    s->RenderLine({50, 20}, {60, 70}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, second, false);
    Picture::done_with_undo();
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.top, second.top);
    EXPECT_EQ(first.right, second.right);
    EXPECT_EQ(first.bottom, second.bottom);
    EXPECT_FLOAT_EQ(after.turn, s->state().turn);
    EXPECT_FLOAT_EQ(after.end_texture, s->state().end_texture);
}


// ---- the pattern used as a mask (brush source 5)

// A span kernel that lays the state's colour wherever coverage arrives and
// keeps the coverage it was given, by pixel.
struct KernelLog {
    int width = 0;
    std::vector<int> coverage;
    std::atomic<bool> wide{false}, bad_mode{false};
};
KernelLog* g_log = nullptr;

void log_kernel(VectorBrushMessage* m, brush_state_record* state) {
    if (m->count != 1) g_log->wide = true;
    if ((m->flags & kSpanDrawModeMask) != state->draw_mode || m->sel == nullptr) g_log->bad_mode = true;
    g_log->coverage[size_t(m->v * g_log->width + m->h)] = m->mask[0];
    auto* px = static_cast<uint32_t*>(m->dst);
    *px = (*px & 0xFF000000u) | state->cur_color;
}

class NoUndoHost : public IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class PatternMaskTest : public MappedStrokeTest {
protected:
    void SetUp() override {
        MappedStrokeTest::SetUp();
        saved_state = active_brush().BSR;
        saved_kernel = engine().stroke.binding.span;
        active_brush().bdef.brush_source = 5;
        // The pattern: dark in its upper half, white in its lower half, so
        // that only side A of the ribbon (v below 0.5) is covered.
        source = Document(40, 40);
        std::vector<unsigned int> dark(40, 0x00000000u);
        for (int y = 0; y < 20; ++y)
            EXPECT_TRUE(tile_store::put_row(source->pixel_db.get(), y, 0, 40, dark.data()));
        *engine_context().clone_source = source;
        engine().stroke.binding.span = log_kernel;
        log.width = 200;
        log.coverage.assign(200 * 120, -1);
        g_log = &log;
        BrushHost::set(&host);
    }
    void TearDown() override {
        BrushHost::set(nullptr);
        *engine_context().clone_source = nullptr;
        engine().stroke.binding.span = saved_kernel;
        active_brush().BSR = saved_state;
        g_engine_stroke().do_color = true;
        g_engine_stroke().do_depth = false;
        g_log = nullptr;
        MappedStrokeTest::TearDown();
    }
    // A straight ribbon from (40, 60) to (160, 60) of radius 10, red to blue.
    void Ribbon(Picture::canvas* c, bool depth) {
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
        s->warp()->SetMulticore(true);
        Utility::CRect r;
        s->RenderLine({40, 60}, {160, 60}, 10, 10, 1, 1, CPixel{0xFF0000}, CPixel{0x0000FF}, r, depth);
        s->RenderLineEnd(r, depth);
    }
    int Coverage(int x, int y) const { return log.coverage[size_t(y * 200 + x)]; }

    brush_state_record saved_state;
    vector_proc saved_kernel = nullptr;
    Picture::canvas* source = nullptr;
    KernelLog log;
    NoUndoHost host;
};

TEST_F(PatternMaskTest, ColourPassLaysTheBlendedColourThroughTheKernelUnderThePattern) {
    Picture::canvas* c = Document(120, 200);
    Ribbon(c, false);
    EXPECT_FALSE(log.wide);
    EXPECT_FALSE(log.bad_mode);
    // Side A lies above the centre line: covered by the cross-profile (q
    // falls from 1 at the centre to 0 at the edge) times the pattern's
    // darkness; side B lies under the pattern's white half.
    EXPECT_NEAR(Coverage(100, 55), 255 * 0.5, 14);
    EXPECT_NEAR(Coverage(100, 58), 255 * 0.8, 14);
    for (int y = 62; y < 72; ++y) EXPECT_LE(Coverage(100, y), 0) << y;
    // The colour runs from the start colour to the end colour along the stroke.
    const unsigned early = Pixel(c, 50, 56), late = Pixel(c, 150, 56);
    EXPECT_GT(early >> 16 & 0xFF, late >> 16 & 0xFF);
    EXPECT_LT(early & 0xFF, late & 0xFF);
    EXPECT_EQ(Pixel(c, 100, 66), 0x00FFFFFFu);
}

TEST_F(PatternMaskTest, NoKernelOrNoColourFlagPaintsNothing) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        Picture::canvas* c = Document(120, 200);
        const auto before = Rows(c);
        engine().stroke.binding.span = k == 0 ? nullptr : log_kernel;
        g_engine_stroke().do_color = k == 0;
        Ribbon(c, false);
        EXPECT_EQ(Rows(c), before);
    }
}

// The ribbon's pixels paint with the kernel, flags and brush state taken
// when its render began: the main thread changing them meanwhile (here the
// kernel itself, on its first pixel) changes no pixel of the render.
void switching_kernel(VectorBrushMessage* m, brush_state_record* state) {
    log_kernel(m, state);
    engine().stroke.binding.span = nullptr;
    g_engine_stroke().do_color = false;
    active_brush().BSR.draw_mode = 0;
}

TEST_F(PatternMaskTest, ARenderPaintsWithWhatWasCurrentWhenItBegan) {
    Picture::canvas* plain = Document(120, 200);
    Ribbon(plain, false);
    const std::vector<int> want = log.coverage;
    const auto want_rows = Rows(plain);
    for (bool multicore : {false, true}) {
        SCOPED_TRACE(multicore);
        log.coverage.assign(200 * 120, -1);
        engine().stroke.binding.span = switching_kernel;
        g_engine_stroke().do_color = true;
        Picture::canvas* c = Document(120, 200);
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(g_engine_stroke(), c, c, nullptr, CPixel{0}));
        s->warp()->SetMulticore(multicore);
        Utility::CRect r;
        s->RenderLine({40, 60}, {160, 60}, 10, 10, 1, 1, CPixel{0xFF0000}, CPixel{0x0000FF}, r, false);
        s->RenderLineEnd(r, false);
        EXPECT_EQ(log.coverage, want);
        EXPECT_EQ(Rows(c), want_rows);
    }
}

TEST_F(PatternMaskTest, DepthPassRaisesOrLowersTheDepthByTheCoverage) {
    struct Case {
        const char* name;
        uint8_t mode, erase;
        unsigned start;
        int change_at_55; // in the depth at (100, 55), where the coverage is about 127
    };
    // A = 0x100 (depth 1.0): a change of 256 x 257 x c / 32768, about 2c.
    const Case cases[] = {
        {"anywhere", 1, 0, 0, 255},
        {"anywhere, erasing", 1, 8, 1000, -255},
        {"erasing stops at 0", 1, 8, 100, -100},
        {"inside the selection (all selected)", 2, 0, 0, 255},
        {"outside the selection (all selected)", 3, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(120, 200, 0xFFFFFFFFu);
        ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, k.start, RIP::tile_data_pixels,
                                                   true, 0, 0));
        active_brush().BSR.draw_mode = k.mode;
        active_brush().BSR.draw_to_mask = uint8_t(1 | k.erase);
        active_brush().BSR.depth_88 = 0x100;
        g_engine_stroke().do_depth = true;
        const auto colour = Rows(c);
        Ribbon(c, true);
        unsigned d55 = 0, d66 = 0;
        ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), 55, 100, 1, &d55));
        ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), 66, 100, 1, &d66));
        EXPECT_NEAR(int(d55 & 0xFFFF) - int(k.start), k.change_at_55, 30);
        EXPECT_EQ(d66, k.start); // under the white half of the pattern
        EXPECT_EQ(Rows(c), colour);
    }
}


// A depth pass saves depth tiles into the undo entry's depth plane and
// nowhere else: undoing it gives back both planes as they were.
TEST_F(PatternMaskTest, UndoingADepthPassRestoresBothPlanes) {
    BrushHost::set(nullptr); // strokes save for undo
    Picture::canvas* c = Document(120, 200);
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 500, RIP::tile_data_pixels, true,
                                               0, 0));
    active_brush().BSR.depth_88 = 0x100;
    g_engine_stroke().do_depth = true;
    const auto colour = Rows(c);
    auto depth = [&] {
        std::vector<unsigned> all(size_t(200 * 120));
        for (int y = 0; y < 120; ++y)
            EXPECT_TRUE(tile_store::get_row(c->depth_db.get(), y, 0, 200, all.data() + size_t(y) * 200));
        return all;
    };
    const auto before = depth();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Ribbon(c, true);
    Picture::done_with_undo();
    EXPECT_NE(depth(), before);
    Picture::undo(false);
    EXPECT_EQ(Rows(c), colour);
    EXPECT_EQ(depth(), before);
}

} // namespace
