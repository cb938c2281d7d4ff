// Building the pen set of a variant: counts, sizes, phases and buffer
// dimensions, media and captured variants, refusals that keep the old set,
// the byte count and disposal.
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/pen_set.h"
#include "picture/picture_fixture.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// Holds alert numbers in arrival order. It is at file scope so that the host object and the tests
// share it, and SetUp empties it so a test sees only its own alerts.
std::vector<int> g_alerts;

// Alerts are recorded.
class PenSetAlerts : public Brush::IEngineStrokeHost {
public:
    void stop_alert(short n) override { g_alerts.push_back(n); }
};

// Gives each test a default brush, an empty pen set and a recording alert host. The pen set and
// the hosts are global, so whatever a test builds or registers has to be undone in TearDown or the
// next test would start with it.
class PenSetTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        g_alerts.clear();
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        // Static because its address is handed to EngineStrokeHost and has to stay valid after
        // SetUp returns.
        static PenSetAlerts alerts;
        Brush::EngineStrokeHost::set(&alerts);
    }
    void TearDown() override {
        // The pens are released while pen_set() still points at them. The assignment further down
        // only blanks the record, so doing it first would lose the pointers.
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        Brush::clear_engine_hosts();
        PictureTest::TearDown();
    }
    // The vector is laid out with size varying fastest, then angle, then squeeze. With 7 angles
    // and 25 sizes, Pen(1, 3, 20) reads slot (1 * 7 + 3) * 25 + 20 = 270. There is no bounds
    // check, so a set must be built and the arguments must lie below its step counts.
    static Brush::aa_pen* Pen(int s, int a, int r) {
        return Brush::pen_set()
            .pen_vector[(s * Brush::pen_set().n_ang_steps + a) * Brush::pen_set().n_rad_steps + r];
    }
    // Returns a copy of the header of dab k. A pen holds phases x phases dabs, so k must stay
    // below that product.
    static Brush::pen_header Head(Brush::aa_pen* p, int k = 0) {
        return *Brush::dab_header(p->dab[k]);
    }
};

TEST_F(PenSetTest, DefaultRoundBrushIsOnePenOfFourPhases) {
    active_brush().bdef.profile = 2;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    EXPECT_EQ(Brush::pen_set().nvector, 1);
    EXPECT_EQ(Brush::pen_set().n_rad_steps, 1);
    Brush::aa_pen* p = Pen(0, 0, 0);
    ASSERT_NE(p, nullptr);
    // Pen radii are 16.16 fixed point, so 4 * 65536 is the 4.0 pixels that built_bdef.radius holds
    // as a float further down.
    EXPECT_EQ(p->radius, 4 * 65536);
    EXPECT_EQ(p->phases, 4);
    EXPECT_EQ(Head(p).width, 12);
    EXPECT_EQ(Brush::pen_set().clone_buf_height, 12);
    EXPECT_EQ(Brush::pen_set().clone_buf_width, 12);
    // The rectangle is centred on the origin, so the 12-pixel dab reaches from -6 to 6.
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.top, -6);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.right, 6);
    EXPECT_EQ(active_brush().built_bdef.radius, 4.0f);
    EXPECT_NE(Brush::g_brush_buffers().clone_buf2, nullptr); // buffers made at the new size
    EXPECT_EQ(Brush::dab_bytes(p->dab[0])[6 * 12 + 6], 255); // the centre of phase (0, 0)
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PenSetTest, SizeAngleAndSqueezeStepsMakeEveryPen) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.profile = 3;
    b.radius = 20.0f;
    b.min_radius_fraction = 0.1f;
    b.radius_log = 1.1f;
    b.delta_angle = 3.14159f;
    b.min_angle = 0.5f;
    b.min_x_squeeze = 0.5f;
    b.squeeze_log = 1.5f;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    // The smallest size is 20 * 0.1 = 2 pixels. Growing tenfold at a ratio of 1.1 takes ln 10 / ln
    // 1.1, about 24.2 steps, and 25 sizes are expected.
    EXPECT_EQ(Brush::pen_set().n_rad_steps, 25);
    EXPECT_EQ(Brush::pen_set().n_ang_steps, 7);
    EXPECT_EQ(Brush::pen_set().n_squeeze_steps, 3);
    EXPECT_EQ(Brush::pen_set().nvector, 25 * 7 * 3);
    // All 525 slots must be filled, because Pen() returns whatever a slot holds without checking
    // it.
    for (int k = 0; k < Brush::pen_set().nvector; ++k)
        ASSERT_NE(Brush::pen_set().pen_vector[k], nullptr) << k;
    // Smallest and largest sizes at the unsqueezed step.
    EXPECT_EQ(Pen(0, 0, 0)->radius, 131072);
    EXPECT_EQ(Pen(0, 0, 0)->phases, 2); // a squeezing brush: 2 to 10 pixels take 2
    EXPECT_EQ(Head(Pen(0, 0, 0)).width, 8);
    // Index 24 is the last of 25 sizes. Plain multiplication would give 2 * 1.1^24, about 19.7,
    // which misses the 0.2 tolerance, so the top size has to land on the variant's radius itself.
    EXPECT_NEAR(Pen(0, 0, 24)->radius / 65536.0, 20.0, 0.2);
    EXPECT_EQ(Pen(0, 0, 24)->phases, 1);
    // The most squeezed step halves the pen's radius.
    EXPECT_NEAR(Pen(2, 0, 24)->radius / 65536.0, 10.0, 0.2);
    // Angle steps keep the inverse matrix of their angle.
    EXPECT_EQ(Pen(0, 0, 5)->inverse[0], 65536);
    // The entry at angle step 0 is 65536, or 1.0 in 16.16, which means no rotation. A rotated step
    // must differ from it.
    EXPECT_NE(Pen(0, 3, 5)->inverse[0], 65536);
    // The shared clone buffer has to hold the widest dab, which is the largest size at the
    // unsqueezed step.
    EXPECT_EQ(Brush::pen_set().clone_buf_width, Head(Pen(0, 0, 24)).width);
}

TEST_F(PenSetTest, ByteCountMatchesWhatThePensTake) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.radius = 12.0f;
    b.min_radius_fraction = 0.2f;
    b.radius_log = 1.2f;
    // Filled in by compute_brush_size, which works from the definition alone and runs before
    // anything is built. n_rad then bounds the loop over the real pens.
    int16_t n_rad, n_ang, n_sq, w, h;
    Rect well = {0, 0, 0, 0};
    const uint64_t bytes =
        Brush::compute_brush_size(active_brush().bdef, n_rad, n_ang, n_sq, w, h, well);
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    uint64_t allocated = 0;
    active_brush().bdef.dab_type = 0;
    // Only sizes are walked, at squeeze 0 and angle 0. The totals can agree only if this variant
    // has a single angle step and a single squeeze step.
    for (int r = 0; r < n_rad; ++r) {
        Brush::aa_pen* p = Pen(0, 0, r);
        int32_t pen_bytes = 536;
        // Each dab adds one byte per pixel of its height x width plus 8 more, on top of the pen's
        // own 536. A pen with 4 phases has 16 dabs, one with 1 phase has a single dab.
        for (int k = 0; k < p->phases * p->phases; ++k) pen_bytes += Head(p, k).height * Head(p, k).width + 8;
        allocated += uint64_t(pen_bytes);
    }
    EXPECT_EQ(bytes, allocated);
}

TEST_F(PenSetTest, MediaAndHoseVariantsOnlyRecordTheDefinition) {
    // Each pair changes one field from 0, so dab type 10 and stroke type 3 are each shown to be
    // enough on their own to skip the pens.
    for (auto [dab, stroke] : {std::pair{10, 0}, std::pair{0, 3}}) {
        active_brush().bdef.dab_type = dab;
        active_brush().bdef.stroke_type = int16_t(stroke);
        active_brush().bdef.radius = 9.0f;
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
        // The build still reports kBuildDone, so callers cannot take that result as proof that
        // pen_vector is set.
        EXPECT_EQ(Brush::pen_set().pen_vector, nullptr);
        EXPECT_EQ(active_brush().built_bdef.radius, 9.0f);
    }
}

TEST_F(PenSetTest, CapturedVariantWithoutItsBitmapFallsBackToCircular) {
    // A member function of a local class cannot use the enclosing function's automatic variables,
    // so the counter is static and has to be reset by hand.
    static int reused;
    reused = 0;
    struct Reuse : Brush::IEngineVariantHost {
        void try_reuse_dab_from_current_variant() override { ++reused; }
    } reuse;
    Brush::EngineVariantHost::set(&reuse);
    active_brush().bdef.dab_type = 4;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    // The host is asked once for a bitmap and supplies none. The build then raises alert 292,
    // rewrites the variant's dab_type to 0 and goes on to make a circular set, so it changes the
    // definition it was given.
    EXPECT_EQ(reused, 1);
    EXPECT_EQ(g_alerts, std::vector<int>{292});
    EXPECT_EQ(active_brush().bdef.dab_type, 0);
    EXPECT_NE(Brush::pen_set().pen_vector, nullptr);
}

TEST_F(PenSetTest, RefusedBuildsKeepTheOldSet) {
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    // Comparing this pointer later shows that a refusal left the set in place, rather than freeing
    // it and building an equal one.
    Brush::aa_pen** old = Brush::pen_set().pen_vector;
    Brush::brush_def_record& b = active_brush().bdef;
    // Too many pens.
    b.min_radius_fraction = 0.01f;
    // Sizes run from 200 * 0.01 = 2 pixels to 200. At a ratio of 1.01 that takes ln 100 / ln 1.01,
    // about 463 size steps, before they are multiplied by the angle steps.
    b.radius = 200.0f;
    b.radius_log = 1.01f;
    b.delta_angle = 6.28f;
    b.min_angle = 0.0f;
    EXPECT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildNoMemory);
    EXPECT_EQ(Brush::pen_set().pen_vector, old);
    // A variant whose sizes cannot be stepped.
    b = Brush::brush_def_record{};
    b.min_radius_fraction = 0.5f;
    // A ratio of 1.0 never gets from half the radius to the full radius, and ln 1 = 0 leaves no
    // finite step count.
    b.radius_log = 1.0f;
    EXPECT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildNoMemory);
    EXPECT_EQ(Brush::pen_set().pen_vector, old);
    // Both refusals raise alert 11, once each, and both return kBuildNoMemory, so neither value
    // tells the two causes apart.
    EXPECT_EQ(g_alerts, (std::vector<int>{11, 11}));
    Brush::dispose_brush(engine().pens);
    EXPECT_EQ(Brush::pen_set().pen_vector, nullptr);
    // Disposing an empty set must do nothing. TearDown relies on this too, since it disposes once
    // more after this test.
    Brush::dispose_brush(engine().pens);
}

} // namespace

namespace {

// A multi-step variant whose build reports progress.
void steppedVariant(Brush::brush_def_record& b) {
    // These are the values of SizeAngleAndSqueezeStepsMakeEveryPen, giving 25 sizes, 7 angles and
    // 3 squeezes, so the Pen(1, 3, 20) read below exists.
    b.profile = 3;
    b.radius = 20.0f;
    b.min_radius_fraction = 0.1f;
    b.radius_log = 1.1f;
    b.delta_angle = 3.14159f;
    b.min_angle = 0.5f;
    b.min_x_squeeze = 0.5f;
    b.squeeze_log = 1.5f;
}

} // namespace

TEST_F(PenSetTest, ShownBuildsReportProgressAndHearACancel) {
    steppedVariant(active_brush().bdef);
    // Shown and not cancelled: the same set a silent build makes.
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    // The first 64 coverage bytes are copied out, because a pointer into this set cannot be relied
    // on once the next build has run.
    std::vector<uint8_t> silent(Brush::dab_bytes(Pen(1, 3, 20)->dab[0]),
                                Brush::dab_bytes(Pen(1, 3, 20)->dab[0]) + 64);
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, L"Building"),
              Brush::kBuildDone);
    EXPECT_EQ(std::vector<uint8_t>(Brush::dab_bytes(Pen(1, 3, 20)->dab[0]),
                                   Brush::dab_bytes(Pen(1, 3, 20)->dab[0]) + 64),
              silent);
    // Back at zero, so each progress level the build opened was closed again. The same is checked
    // after the cancelled build, which leaves early.
    EXPECT_EQ(pg_bar_stack, 0);

    // The user cancels: no set, and the next stroke rebuilds.
    const bool allowed = g_abortOperationIsAllowed;
    // This flag is global, so its old value is kept and put back after the cancelled build.
    g_abortOperationIsAllowed = true;
    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    EXPECT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, L"Building"),
              Brush::kBuildCancelled);
    // The clock is detached and aborted is cleared before the checks, so the cancellation does not
    // reach later code or tests.
    EventClock::set(nullptr);
    aborted = false;
    g_abortOperationIsAllowed = allowed;
    EXPECT_EQ(Brush::pen_set().pen_vector, nullptr);
    EXPECT_EQ(pg_bar_stack, 0);
    // The successful builds recorded radius 20, so a difference here shows that cancelling also
    // invalidated the record and did not just drop the pens.
    EXPECT_NE(active_brush().built_bdef.radius, active_brush().bdef.radius);
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PenSetTest, CapturedDabsSampleTheirBitmapAcrossTheDabSquare) {
    // An 8 x 8 captured dab: its left half full, its right half empty.
    std::vector<unsigned char> bitmap(64, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) bitmap[size_t(y * 8 + x)] = 255;
    // A Handle is a pointer to a master pointer, so the address of this local serves as one. Both
    // the local and the vector must outlive the build.
    unsigned char* master = bitmap.data();
    Handle captured = reinterpret_cast<Handle>(&master);
    *engine_context().pen_picture_width = 8;
    *engine_context().pen_picture_height = 8;
    Brush::brush_def_record& b = active_brush().bdef;
    b.dab_type = 4;
    b.radius = 10.0f;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), &captured, nullptr),
              Brush::kBuildDone);
    EXPECT_TRUE(g_alerts.empty());
    // With a bitmap supplied the type stays 4, where the fallback case rewrites it to 0.
    EXPECT_EQ(b.dab_type, 4);
    Brush::aa_pen* p = Pen(0, 0, 0);
    const Brush::pen_header h = Head(p);
    const unsigned char* cov = Brush::dab_bytes(p->dab[0]);
    const int mid = h.height / 2;
    // Left of the centre the bitmap's full half, right of it the empty half,
    // and nothing beyond one radius.
    EXPECT_EQ(cov[mid * h.width + mid - 5], 255);
    EXPECT_EQ(cov[mid * h.width + mid + 5], 0);
    // Column 0 of the middle row lies in the dab's margin, farther than 10 pixels from the centre.
    EXPECT_EQ(cov[mid * h.width + 0], 0);
    int covered = 0;
    for (int i = 0; i < h.width * h.height; ++i) covered += cov[i] != 0;
    // A loose lower bound: half of a circle of radius 10 covers about 157 pixels, so 60 catches a
    // nearly empty dab without fixing the exact edge.
    EXPECT_GT(covered, 60);
}
