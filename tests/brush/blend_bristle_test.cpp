// The blending bristle brush: the kinds it is made for, long segments cut
// into steps, the clump noise, the paint exchange of an empty bristle, the
// nearest-bristle colour, and real strokes that stay inside their
// rectangles and repeat for any thread count.
#include <cmath>
#include <memory>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/media/blend_bristle_brush.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace bristle_testing {

// Counts the steps painted directly.
class CountingBlend : public Brush::CBristleBlendBrush {
public:
    using Brush::CBristleBlendBrush::CBristleBlendBrush;
    void PaintNextPoint(Brush::BrushTrackingState* prev, Brush::BrushTrackingState* cur,
                        Brush::BlendMode mode, Utility::CRect& changed, int index) override {
        ++calls;
        Brush::CBristleBlendBrush::PaintNextPoint(prev, cur, mode, changed, index);
    }
    int calls = 0;
};

TEST_F(BristleTest, BlendServesOnlyItsKinds) {
    for (int k = 0; k < Brush::kBrushTypeCount; ++k) {
        std::unique_ptr<Brush::CBristleBlendBrush> b(
            Brush::CBristleBlendBrush::Create(Brush::CBrushType(k), &globals));
        EXPECT_EQ(b != nullptr, k == 19 || k == 20) << k;
    }
    engine().speckles.points = nullptr;
    engine().speckles.count = 0;
    EXPECT_EQ(Brush::CBristleBlendBrush::Create(19, &globals), nullptr);
}

TEST_F(BristleTest, BlendCutsLongSegmentsIntoSteps) {
    active_brush().bdef.radius = 8.0f;
    Picture::canvas* c = Document(40, 120);
    struct Case {
        float length;
        int calls; // the call itself and the steps it painted
    };
    // Half the radius (4) is painted directly; 24 pixels make
    // (int)(24 / 4 + 0.5) + 1 = 7 steps.
    const Case cases[] = {{4.0f, 1}, {24.0f, 8}, {10.0f, 5}};
    for (const Case& k : cases) {
        CountingBlend b(19, &globals);
        ASSERT_TRUE(b.Init());
        b.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        b.SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
        Brush::OwnedTrackingState p0, p1;
        p0.pnt.x = 20 << 16;
        p0.pnt.y = 20 << 16;
        p1.pnt = p0.pnt;
        p1.pnt.x += int32_t(k.length * 65536);
        b.ComputeBristles(nullptr, &p0, false);
        b.PaintFirstPoint(nullptr, &p0, 0);
        b.ComputeBristles(&p0, &p1, false);
        Utility::CRect changed;
        changed.Nullify();
        b.PaintNextPoint(&p0, &p1, Brush::kBlendCover, changed, 0);
        EXPECT_EQ(b.calls, k.calls) << k.length;
        Utility::CRect end;
        b.EndStroke(end);
    }
}

TEST_F(BristleTest, ClumpNoiseIsSmoothAndBounded) {
    std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(19, &globals));
    double lo = 1, hi = 0, largest_step = 0;
    double last = b->ClumpNoise(-1, 0.3);
    for (int i = 1; i <= 2000; ++i) {
        const double v = b->ClumpNoise(-1 + i * 0.001, 0.3);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        largest_step = std::max(largest_step, std::fabs(v - last));
        last = v;
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_GT(hi - lo, 0.2);            // it varies over half a unit
    EXPECT_LT(largest_step, 0.02);      // and it does so smoothly
    // Each stroke meets another part of the field.
    const double before = b->ClumpNoise(0.1, 0.1);
    b->m_noiseOffset += 1000000u;
    EXPECT_NE(b->ClumpNoise(0.1, 0.1), before);
}

TEST_F(BristleTest, EmptyBristlePicksUpCanvasPaint) {
    Picture::canvas* c = Document(40, 60, 0x00336699u);
    Brush::bristle_bdef.oil_load = 0.0f;
    std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(19, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    const Image before = ReadAll(c);
    Stroke(*b, c, 20, 20, 22, 20, 2);
    // No load paints nothing ...
    EXPECT_TRUE(ReadAll(c) == before);
    // ... and the bristles took the canvas colour (the stroke's end set the
    // brush up again, so stroke once more without ending it).
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    Brush::OwnedTrackingState p0, p1;
    p0.pnt.x = 20 << 16;
    p0.pnt.y = 20 << 16;
    p1.pnt = p0.pnt;
    p1.pnt.x += 1 << 16;
    b->ComputeBristles(nullptr, &p0, false);
    b->PaintFirstPoint(nullptr, &p0, 0);
    b->ComputeBristles(&p0, &p1, false);
    Utility::CRect changed;
    changed.Nullify();
    b->PaintNextPoint(&p0, &p1, Brush::kBlendCover, changed, 0);
    for (int i = 0; i < b->bristle_count(); ++i) {
        if (b->bristles()[i].opacity <= 0) continue;
        EXPECT_EQ(b->bristles()[i].carriedColour, 0xFF336699u) << i;
    }
    // The nearest bristle's colour, and the first bristle's for a point far
    // from all of them.
    EXPECT_EQ(b->GetBrushColor(50, 50).value, b->bristles()[0].carriedColour);
    Utility::CRect end;
    b->EndStroke(end);
}

namespace {

// Beneath every layer lies opaque blue.
class BlueUnderLayers : public Brush::IBrushDynamicsHost {
public:
    uint32_t load_pixel_composited_below_floater(Picture::picture*, Picture::picture*, short, short) override {
        return 0x000000FFu;
    }
};

} // namespace

// On a clear layer, the paint under a point is the layer's pixel laid over
// what lies beneath it when the stroke picks up the colour below, and the
// layer's own pixel otherwise; outside the layer there is none.
TEST_F(BristleTest, BlendPicksUpBeneathALayerWhenAsked) {
    BlueUnderLayers below;
    Brush::BrushDynamicsHost::set(&below);
    Picture::canvas* whole = Document(16, 16, 0x00FFFFFFu);
    Picture::canvas* c = Document(16, 16, 0xFF00FF00u); // the layer: clear, hidden green
    Picture::canvas* const saved = Picture::main_drawing_buffer;
    Picture::main_drawing_buffer = whole;
    std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(19, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    Utility::BrushSavePnt at{};
    at.x = 4 << 16;
    at.y = 5 << 16;
    struct Case {
        bool underlying;
        uint32_t expected;
    };
    for (const Case& k : {Case{true, 0xFF0000FFu}, Case{false, 0xFF00FF00u}}) {
        active_brush().BSR.pick_up_underlying = k.underlying;
        EXPECT_EQ(b->SampleCanvasPaint(at), k.expected) << k.underlying;
    }
    at.x = 40 << 16;
    EXPECT_EQ(b->SampleCanvasPaint(at), 0u);
    active_brush().BSR.pick_up_underlying = 0;
    Utility::CRect end;
    b->EndStroke(end);
    Brush::BrushDynamicsHost::set(nullptr);
    Picture::main_drawing_buffer = saved;
}

TEST_F(BristleTest, BlendStrokes) {
    Brush::bristle_bdef.oil_clumpiness = 0.5f;
    Brush::bristle_bdef.oil_bristling = 0.5f;
    active_brush().bdef.jitter = 0.2f;
    active_brush().bdef.feature_size = 0.3f; // about 1,250 bristles
    const int threads = omp_get_max_threads();
    Image first;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        Picture::canvas* c = Document(64, 96, 0x00F0F0F0u);
        // A band of blue paint that the stroke drags along.
        for (int y = 0; y < 64; ++y)
            for (int x = 40; x < 48; ++x) SetPixel(c, x, y, 0x002040C0u);
        Seed(5);
        std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(20, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        ASSERT_GE(b->bristle_count(), Brush::CBristleBrush::kParallelBristles);
        const Image before = ReadAll(c);
        const Utility::CRect r = Stroke(*b, c, 10, 30, 86, 34, 16);
        ExpectChangesInside(before, c, r);
        if (first.empty()) {
            first = ReadAll(c);
            ExpectGolden(c, "blend_flat");
        } else {
            EXPECT_TRUE(ReadAll(c) == first) << n << " threads";
        }
    }
    omp_set_num_threads(threads);
}

} // namespace bristle_testing
