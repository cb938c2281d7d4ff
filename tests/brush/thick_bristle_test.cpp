// The thick bristle kind: its bristles become the speckles of stamps that
// the engine lays along the stroke at its dab spacing, with the brush as
// their dynamic dab, through the method's store. Real strokes must paint,
// keep to the selection and give the same pixels for one seed whatever the
// thread count.
#include <memory>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace bristle_testing {

namespace {

class SmallStampHost : public IBrushToolHost {
public:
    float max_brush_radius() override { return 8.0f; }
};

} // namespace

// Every rectangle the engine reports as painted.
Utility::CRect g_thick_painted;
void thick_painted(const Rect* r, int16_t, bool) {
    if (r) g_thick_painted.Add(Utility::CRect(r->top, r->left, r->bottom - 1, r->right - 1));
}
Picture::canvas* g_thick_document = nullptr;
void thick_open_undo() { init_undo(g_thick_document, false, 1, nullptr); }
// Strokes open their undo entry on the test document; redraws are recorded.
class ThickStrokeHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { thick_open_undo(); }
    void output_point_update(const Rect* r, int16_t flag, bool now) override { thick_painted(r, flag, now); }
};

class ThickBristleTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        BrushToolHost::set(&host);
        bdef_extras() = engine().built_bdef_extras = brush_def_extras{};
        bdef_extras().speckle_min_thickness = 0.5f;
        active_brush().bdef.dab_type = 48;
        active_brush().bdef.advance = 0.25f;
        active_brush().bdef.min_advance = 1.0f;
        active_brush().BSR.cur_color = 0x00C03010u;
        set_brush_state_opacity(ActiveBrushOwner::get().brush(), 0x10000);
        engine().stroke.binding.store = pen_store;
        engine().stroke.binding.span = pen_opacity;
        engine().stroke.binding.tile = regular_tile;
        static ThickStrokeHost stroke_host;
        EngineStrokeHost::set(&stroke_host);
        saved_globals = pfBrushGlobals;
    }
    void TearDown() override {
        pfBrushGlobals = saved_globals;
        globals.brushes[0] = nullptr;
        if (g_thick_document && g_thick_document->get_latest_active_undo()) Picture::done_with_undo();
        g_thick_document = nullptr;
        Picture::main_drawing_picture = nullptr;
        Picture::main_drawing_buffer = nullptr;
        engine().stroke.binding.store = nullptr;
        engine().stroke.binding.span = nullptr;
        engine().stroke.binding.tile = nullptr;
        clear_engine_hosts();
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        bdef_extras() = engine().built_bdef_extras = brush_def_extras{};
        BrushToolHost::set(nullptr);
        BrushHost::set(nullptr);
        BristleTest::TearDown();
    }
    // A stroke of `count` samples from (x0, y0) to (x1, y1) through the
    // engine, the brush as copy 0's tool; the union of the rectangles the
    // engine reported painted.
    Utility::CRect EngineStroke(CBristleBrush& b, Picture::canvas* c, float x0, float y0, float x1, float y1, int count = 20) {
        Picture::main_drawing_picture = c;
        Picture::main_drawing_buffer = c;
        g_thick_document = c;
        pfBrushGlobals = &globals;
        globals.brushes[0] = &b;
        g_thick_painted.Nullify();
        StrokeParams params;
        StructuredCloneParams clone;
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        for (int i = 0; i < count; ++i) {
            const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
            Utility::BrushSavePnt p;
            p.x = int32_t((x0 + (x1 - x0) * t) * 65536);
            p.y = int32_t((y0 + (y1 - y0) * t) * 65536);
            p.pressure = 0x10000;
            p.time = i;
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0.0, nullptr);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0.0, nullptr);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        if (c->get_latest_active_undo()) Picture::done_with_undo();
        globals.brushes[0] = nullptr;
        pfBrushGlobals = saved_globals;
        return g_thick_painted;
    }
    CBrushGlobals* saved_globals = nullptr;
    std::unique_ptr<CBristleBrush> Thick() {
        std::unique_ptr<CBristleBrush> b(CBristleBrush::Create(34, &globals));
        EXPECT_NE(b, nullptr);
        if (b) {
            EXPECT_EQ(b->SetUp(ActiveBrushOwner::get().engine(), active_brush()), 0);
        }
        EXPECT_NE(pen_set().pen_vector, nullptr);
        return b;
    }
    SmallStampHost host;
};

TEST_F(ThickBristleTest, StrokePaintsInsideItsRectangle) {
    Picture::canvas* c = Document(80, 112);
    active_brush().bdef.jitter = 0.4f;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    const Image before = ReadAll(c);
    const Utility::CRect r = EngineStroke(*b, c, 20, 20, 90, 60);
    ASSERT_FALSE(r.IsEmpty());
    ExpectChangesInside(before, c, r);
    // The stroke's start is stamped too, not only the later steps.
    EXPECT_NE(PixelAt(c, 20, 20), before[size_t(20) * 112 + 20]);
}

TEST_F(ThickBristleTest, SelectionKeepsPaintInside) {
    Picture::canvas* c = Document(64, 96, 0x00FFFFFFu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) SetPixel(c, x, y, 0xFFFFFFFFu);
    struct InsideSelection : IBrushHost {
        int selection_draw_mode() override { return 2; }
    } selection;
    BrushHost::set(&selection); // the fixture's tear-down takes it back
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    EngineStroke(*b, c, 10, 32, 90, 32);
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t v = PixelAt(c, x, y);
            if (x >= 48)
                ASSERT_EQ(v, 0x00FFFFFFu) << x << "," << y;
            else if (v != 0xFFFFFFFFu)
                ++inside;
        }
    EXPECT_GT(inside, 0);
}

TEST_F(ThickBristleTest, SameSeedSamePixelsForAnyThreadCount) {
    active_brush().bdef.jitter = 1.0f;
    bristle_bdef.damping = 0.3f;
    active_brush().bdef.feature_size = 0.3f; // enough bristles to be worked out on several threads
    const int threads = omp_get_max_threads();
    Image first;
    for (int n : {1, 4, 1}) {
        omp_set_num_threads(n);
        Picture::canvas* c = Document(80, 120, 0x00406080u);
        Seed(99);
        std::unique_ptr<CBristleBrush> b = Thick();
        ASSERT_NE(b, nullptr);
        ASSERT_GE(b->bristle_count(), CBristleBrush::kParallelBristles);
        EngineStroke(*b, c, 15, 15, 100, 60, 16);
        const Image img = ReadAll(c);
        if (first.empty())
            first = img;
        else
            EXPECT_TRUE(img == first) << n << " threads";
    }
    omp_set_num_threads(threads);
}

// The stamps lie along the stroke at the engine's spacing: a short stroke
// lays fewer than a long one, and each is composed for its own place
// between the samples (the brush is asked for its bristles there).
TEST_F(ThickBristleTest, StampsFollowTheEnginesSpacing) {
    struct Counting : CBristleBrush {
        using CBristleBrush::CBristleBrush;
        void GetDynamicStampRadius(float t, float& r) const override {
            places.push_back(t);
            CBristleBrush::GetDynamicStampRadius(t, r);
        }
        mutable std::vector<float> places;
    };
    std::vector<size_t> stamps;
    for (float length : {20.0f, 60.0f}) {
        Picture::canvas* c = Document(64, 96);
        Counting b(34, &globals);
        ASSERT_TRUE(b.Init());
        ASSERT_EQ(b.SetUp(ActiveBrushOwner::get().engine(), active_brush()), 0);
        EngineStroke(b, c, 10, 30, 10 + length, 30, 9);
        ASSERT_FALSE(b.places.empty());
        EXPECT_EQ(b.places.front(), 1.0f) << "the first point's stamp";
        bool inside = false;
        for (float t : b.places) {
            EXPECT_GT(t, 0.0f);
            EXPECT_LE(t, 1.0f);
            inside = inside || t < 0.99f;
        }
        EXPECT_TRUE(inside) << "stamps between the samples";
        stamps.push_back(b.places.size());
    }
    EXPECT_GT(stamps[1], stamps[0]);
}

TEST_F(ThickBristleTest, GoldenStroke) {
    Picture::canvas* c = Document(64, 96);
    Seed(7);
    active_brush().bdef.min_radius_fraction = 0.4f;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    EngineStroke(*b, c, 14, 14, 82, 48);
    ExpectGolden(c, "bristle_thick");
}

} // namespace bristle_testing
