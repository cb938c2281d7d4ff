// The spray and palette-knife brushes: the kinds they are made for, the
// spray's projected footprint and the knife's blade, and real strokes that
// stay inside their rectangles and repeat for any thread count.
#include <cmath>
#include <memory>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/media/knife_brush.h"
#include "brush/media/spray_brush.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace bristle_testing {

TEST_F(BristleTest, SprayAndKnifeServeOnlyTheirKinds) {
    for (int k = 0; k < kBrushTypeCount; ++k) {
        std::unique_ptr<CSprayBrush> s(CSprayBrush::Create(CBrushType(k), &globals));
        std::unique_ptr<CKnifeBrush> n(CKnifeBrush::Create(CBrushType(k), &globals));
        EXPECT_EQ(s != nullptr, k == 7 || k == 12 || k == 17) << k;
        EXPECT_EQ(n != nullptr, k == 6 || k == 11 || k == 16) << k;
    }
    // The knife needs no point set; the spray does.
    engine().speckles.points = nullptr;
    engine().speckles.count = 0;
    EXPECT_EQ(CSprayBrush::Create(7, &globals), nullptr);
    std::unique_ptr<CKnifeBrush> knife(CKnifeBrush::Create(6, &globals));
    EXPECT_NE(knife, nullptr);
}

TEST_F(BristleTest, SprayFootprintFollowsTheTilt) {
    active_brush().bdef.radius = 8.0f;
    std::unique_ptr<CSprayBrush> b(CSprayBrush::Create(7, &globals));
    b->SetUp(ActiveBrushOwner::get().engine(), active_brush());
    ASSERT_GT(b->bristle_count(), 1);
    OwnedTrackingState s;
    s.pnt.x = 40 << 16;
    s.pnt.y = 30 << 16;
    s.pnt.pressure = 0x10000;
    // Upright: the disc of radius "radius" around the pen.
    b->ComputeBristles(nullptr, &s, false);
    for (int i = 0; i < b->bristle_count(); ++i) {
        const TBristlePoint& p = b->bristles()[i];
        EXPECT_NEAR(p.x, 40 + 8 * p.offsetX, 1e-3f);
        EXPECT_NEAR(p.y, 30 + 8 * p.offsetY, 1e-3f);
    }
    auto mean_x = [&](int tilt, bool flip) {
        s.pnt.tilt = tilt;
        b->ComputeBristles(nullptr, &s, flip);
        double sum = 0;
        for (int i = 0; i < b->bristle_count(); ++i) sum += b->bristles()[i].x;
        return sum / b->bristle_count() - 40;
    };
    // Tilts beyond 45 degrees give the footprint of 45 degrees.
    EXPECT_NEAR(mean_x(0x10000, false), mean_x(0x8010, false), 1e-4);
    const double lean = mean_x(0x6000, false);
    EXPECT_GT(std::fabs(lean), 0.5);
    // The flip leans it the other way.
    EXPECT_NEAR(mean_x(0x6000, true), -lean, 1e-3);
}

TEST_F(BristleTest, KnifeBlade) {
    struct Case {
        float radius, feature;
        int count;
    };
    const Case cases[] = {{0.4f, 1.0f, 1}, {2.0f, 1.0f, 4}, {2.5f, 1.0f, 5}, {3.0f, 0.0f, 60}};
    for (const Case& c : cases) {
        active_brush().bdef.radius = c.radius;
        active_brush().bdef.feature_size = c.feature;
        std::unique_ptr<CKnifeBrush> b(CKnifeBrush::Create(6, &globals));
        b->SetUp(ActiveBrushOwner::get().engine(), active_brush());
        ASSERT_EQ(b->bristle_count(), c.count) << c.radius;
        EXPECT_EQ(b->SetUpFeature(active_brush().bdef, 1, 50), c.feature);
        OwnedTrackingState s;
        s.pnt.x = 20 << 16;
        s.pnt.y = 10 << 16;
        b->ComputeBristles(nullptr, &s, false);
        // The blade runs along x, centred on the pen: bristle i lies
        // floor(n / 2) - i steps of the feature size from it.
        const float f = c.feature == 0 ? 0.1f : c.feature;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NEAR(b->bristles()[i].x, 20 + (c.count / 2 - i) * f, 1e-4f);
            EXPECT_NEAR(b->bristles()[i].y, 10, 1e-4f);
        }
    }
}

TEST_F(BristleTest, SprayAndKnifeStrokes) {
    struct Case {
        const char* name;
        CBrushType kind;
        int tilt;
    };
    const Case cases[] = {{"spray_tilted", 7, 0x5000}, {"knife", 6, 0}};
    const int threads = omp_get_max_threads();
    for (const Case& k : cases) {
        active_brush().bdef.jitter = 0.3f;
        active_brush().bdef.radius = 10.0f;
        // The spray gets about 1,100 bristles, the knife 200.
        active_brush().bdef.feature_size = k.kind == 7 ? 0.25f : 0.1f;
        Image first;
        for (int n : {1, 4}) {
            omp_set_num_threads(n);
            Picture::canvas* c = Document(64, 96);
            Seed(31);
            std::unique_ptr<CBristleBrush> b(k.kind == 7
                                                 ? static_cast<CBristleBrush*>(CSprayBrush::Create(k.kind, &globals))
                                                 : CKnifeBrush::Create(k.kind, &globals));
            ASSERT_NE(b, nullptr);
            b->SetUp(ActiveBrushOwner::get().engine(), active_brush());
            if (k.kind == 7) {
                ASSERT_GE(b->bristle_count(), CBristleBrush::kParallelBristles);
            }
            const Image before = ReadAll(c);
            const Utility::CRect r = Stroke(*b, c, 14, 14, 80, 48, 20, k.tilt, 0x4000);
            ExpectChangesInside(before, c, r);
            if (first.empty()) {
                first = ReadAll(c);
                ExpectGolden(c, k.name);
            } else {
                EXPECT_TRUE(ReadAll(c) == first) << k.name << ", " << n << " threads";
            }
        }
    }
    omp_set_num_threads(threads);
}

} // namespace bristle_testing
