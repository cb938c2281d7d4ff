// Dynamic stamps: the speckle table (one disc per size and opacity level),
// when it is built again, its failures, and stamps composed from it: each
// speckle's disc placed on the stamp by its centre, faint and stray speckles
// left out, and the caller's random stream left as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/perlin_noise.h"
#include "picture/picture_fixture.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Lives outside the fixture because the host that fills it is a static object that survives from
// one test to the next. SetUp empties it, so a test sees just its own alerts.
std::vector<int> stamp_test_alerts;

// Alerts are recorded.
class StampAlerts : public Brush::IEngineStrokeHost {
public:
    // Keeps the codes in order of arrival, so comparing the whole vector pins both which alerts
    // came and how many.
    void stop_alert(short n) override { stamp_test_alerts.push_back(n); }
};

// Fixes the largest stamp the brush buffers must hold, which makes their size predictable: radius
// 8 plus a margin of one pixel gives a rectangle from -9 to 9, 18 pixels a side.
class SmallRadiusHost : public Brush::IBrushToolHost {
public:
    float max_brush_radius() override { return 4.0f; } // stamps up to radius 8
};

// A tool reporting a fixed set of speckles (x, y, opacity).
class SpeckleList : public Brush::IDynamicDab {
public:
    bool OffsetDynamicStamp() const override { return false; }
    // The stamp's centre is taken as this point, not as the origin. With cx = 1, a speckle at x =
    // 3 lands 2 pixels right of the middle of the stamp.
    void GetDynamicStampBoundingBoxCenter(float, float& x, float& y) const override {
        x = cx;
        y = cy;
    }
    void GetDynamicStampRadius(float, float& r) const override { r = 10; }
    unsigned GetSpeckleCount() const override { return unsigned(speckles.size()); }
    // There is no range check: i has to stay below GetSpeckleCount().
    void GetSpecklePosAndOpacity(unsigned i, float, float& x, float& y, float& o) const override {
        x = speckles[i][0];
        y = speckles[i][1];
        o = speckles[i][2];
    }
    // A share of the brush radius: 20 x 0.25 makes a full-size speckle 5 pixels in radius.
    float GetSpeckleRelativeRadius() const override { return 0.25f; }
    float GetCurrentRadius(float, float) const override { return 10; }

    // The table can be built while this list is empty. Positions and opacities come into play when
    // a stamp is rendered, so tests swap the list without building again.
    std::vector<std::array<float, 3>> speckles;
    float cx = 0, cy = 0;
};

// Brush, pen set, extras and hosts are global state. The fixture puts them into a known condition
// before a test and clears them afterwards, so that no table or setting leaks into the next one.
class DynamicStampTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        stamp_test_alerts.clear();
        orvella_test::ResetEngineAndBrush();
        // Starts without a table, so the first build in a test cannot find one left standing.
        Brush::pen_set() = Brush::built_pen_set{};
        // Registered by address, hence static: the object has to outlive the registration.
        static StampAlerts alerts;
        Brush::EngineStrokeHost::set(&alerts);
        // This host is a member of the fixture and dies with it, so TearDown has to unregister it.
        Brush::BrushToolHost::set(&host);
        Brush::brush_def_record& b = active_brush().bdef;
        b.dab_type = 48; // thick particle discs
        b.radius = 20.0f;
        b.profile = 0;
        Brush::bdef_extras() = Brush::brush_def_extras{};
        // Speckles of radius 2.5 to 5: lo = floor(20 x 0.25 x 0.5) = 2, hi = 5.
        Brush::bdef_extras().speckle_min_thickness = 0.5f;
    }
    // The table is disposed of before pen_set() is overwritten, because the blank record would
    // drop pen_vector, the pointer to it.
    void TearDown() override {
        Brush::BrushToolHost::set(nullptr);
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        Brush::clear_engine_hosts();
        // Resets the live extras and the engine's built copy together, so the two agree when the
        // next test starts.
        Brush::bdef_extras() = engine().built_bdef_extras = Brush::brush_def_extras{};
        PictureTest::TearDown();
    }
    // The table is stored by opacity level, with n_rad_steps sizes in a row: Pen(63, 63) is entry
    // 63 x 64 + 63 = 4095, the last of 4096. A table must stand when this is called, and the
    // pointer is no longer good once that table is disposed of.
    static Brush::aa_pen* Pen(int opacity_level, int size_level) {
        return Brush::pen_set()
            .pen_vector[opacity_level * Brush::pen_set().n_rad_steps + size_level];
    }
    // A stamp of `radius` for the speckles, as a square of bytes.
    std::vector<unsigned char> Stamp(double radius, double size_fraction = 1.0,
                                     double thickness_fraction = 1.0) {
        // Both halves are rounded outwards and one pixel is added at either end. Radius 10 gives
        // 10 + 10 + 2 = 22 with the centre at index 11; radius 2.5 gives 3 + 3 + 2 = 8.
        const int side = int(std::ceil(radius)) - int(std::floor(-radius)) + 2;
        // The filler is not zero, so a byte the renderer fails to clear shows up when a test
        // compares the stamp with zeros.
        std::vector<unsigned char> out(size_t(side) * size_t(side), 0xAB);
        Brush::render_dynamic_stamp(engine(), active_brush().bdef, speckles, out.data(), radius,
                                    size_fraction, thickness_fraction, 0);
        return out;
    }
    SmallRadiusHost host;
    SpeckleList speckles;
};

TEST_F(DynamicStampTest, TableHoldsOneDiscPerSizeAndOpacityLevel) {
    float lo = 0, hi = 0;
    Brush::dynamic_stamp_size_bounds(engine(), active_brush().bdef, 0.25f, lo, hi);
    EXPECT_EQ(lo, 2.0f);
    EXPECT_EQ(hi, 5.0f);
    // Found without its namespace through the types of its arguments. The null last argument asks
    // for a silent build, with no progress title.
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    EXPECT_EQ(Brush::pen_set().n_rad_steps, 64);
    EXPECT_EQ(Brush::pen_set().n_ang_steps, 64);
    EXPECT_EQ(Brush::pen_set().n_squeeze_steps, 1);
    ASSERT_EQ(Brush::pen_set().nvector, 64 * 64);
    struct Case {
        int opacity_level, size_level;
        // Fixed point with 16 fraction bits, so 65536 is one pixel.
        int32_t radius;
        int peak; // coverage at the disc's centre
    };
    // Disc radii are one pixel larger than the speckle sizes, so sizes 2 to 5 become 3 to 6 in 64
    // steps. Level 10 is 3 + 10 x 3 / 64 = 3.46875 pixels, or 227328. Peaks are four times the
    // opacity level, except that level 0 has 1 instead of 0.
    const Case cases[] = {
        {0, 0, 3 * 65536, 1},
        {1, 0, 3 * 65536, 4},
        {32, 10, int32_t(std::lround((3 + 10 * 3.0 / 64) * 65536)), 128},
        {63, 63, int32_t(std::lround((3 + 63 * 3.0 / 64) * 65536)), 252},
    };
    for (const Case& c : cases) {
        const Brush::aa_pen* pen = Pen(c.opacity_level, c.size_level);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->phases, 1);
        EXPECT_EQ(pen->radius, c.radius);
        // The hot spot is the disc's centre within its own bitmap. Rows are h.width bytes long, so
        // row x width + column finds a byte.
        const Brush::pen_header h = *Brush::dab_header(pen->dab[0]);
        EXPECT_EQ(Brush::dab_bytes(pen->dab[0])[h.hot_spot_v * h.width + h.hot_spot_h], c.peak)
            << c.opacity_level << "/" << c.size_level;
    }
    // The brush buffers fit the largest stamp, radius 8.
    EXPECT_EQ(Brush::pen_set().clone_buf_height, 18);
    EXPECT_EQ(Brush::pen_set().clone_buf_width, 18);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.top, -9);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.right, 9);
    EXPECT_NE(Brush::g_brush_buffers().clone_buffers, nullptr);
    EXPECT_TRUE(stamp_test_alerts.empty());
}

TEST_F(DynamicStampTest, TableIsBuiltAgainOnlyWhenAKeyFieldChanges) {
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // Remembered to tell a kept table from a new one: kBuildDone is also the result when nothing
    // had to be done.
    Brush::aa_pen** table = Brush::pen_set().pen_vector;
    EXPECT_FALSE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    EXPECT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    EXPECT_EQ(Brush::pen_set().pen_vector, table);

    using field = float*;
    Brush::brush_def_record& b = active_brush().bdef;
    Brush::brush_def_extras& e = Brush::bdef_extras();
    // Pointers into the live records, so the loop can change one key field in place and put it
    // back.
    const field fields[] = {&b.radius,
                            &b.feature_size,
                            &e.particle_count,
                            &e.speckle_thickness,
                            &e.speckle_min_thickness,
                            &b.scale_size,
                            &e.speckle_thickness_clumpiness,
                            &e.speckle_opacity_clumpiness};
    for (field f : fields) {
        // Restoring the saved value matters: a field left changed would make the checks on the
        // following fields answer true for the wrong reason.
        const float before = *f;
        *f = before + 0.0009f; // within the tolerance
        EXPECT_FALSE(dynamic_stamp_bdef_modified(engine(), active_brush()));
        *f = before + 0.002f;
        EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
        *f = before;
    }
    // These fields are also changed one at a time and set back, so a true answer can be traced to
    // a single field.
    b.profile = 3;
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    b.profile = 0;
    b.dynamic_stamp_speckle_hard_edge = true;
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    b.dynamic_stamp_speckle_hard_edge = false;
    b.dab_type = 49;
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    b.dab_type = 48;
    // Fields outside the key, such as the noise switches, don't count.
    e.speckle_opacity_noise = true;
    EXPECT_FALSE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    // With the table gone the answer is true although the key fields still match the last build.
    Brush::dispose_brush(engine().pens);
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
}

TEST_F(DynamicStampTest, FailedOrCancelledBuildsLeaveNoTableAndForceARebuild) {
    // A dab type without discs: no pen can be made.
    active_brush().bdef.dab_type = 8;
    EXPECT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr),
              Brush::kBuildNoMemory);
    // Exactly one alert is raised for the failed build, not one per disc tried.
    EXPECT_EQ(stamp_test_alerts, std::vector<int>{11});
    EXPECT_EQ(Brush::pen_set().pen_vector, nullptr);
    // The brush has not changed since the attempt, so this shows that a failed build is not
    // remembered as a finished one.
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));

    // The user cancels through the progress display.
    active_brush().bdef.dab_type = 48;
    stamp_test_alerts.clear();
    // A global flag shared with other tests; its old value goes back at the end.
    const bool allowed = g_abortOperationIsAllowed;
    g_abortOperationIsAllowed = true;
    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    // The clock is a local object, so it has to be unregistered before the test returns.
    EventClock::set(&cancelling);
    // The title is what separates this call from the silent one below, which finishes although the
    // same clock still reports a cancel.
    EXPECT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, L"Speckles"),
              Brush::kBuildCancelled);
    // The progress display is closed again on the cancelled path too.
    EXPECT_EQ(pg_bar_stack, 0);
    EXPECT_EQ(Brush::pen_set().pen_vector, nullptr);
    // Cancelling is the user's choice, not an error, so no alert is raised.
    EXPECT_TRUE(stamp_test_alerts.empty());
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush()));
    // A silent build is not cancelled.
    EXPECT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // The checks above are EXPECTs, which carry on after a failure, so this clean-up is still
    // reached when one of them fails.
    EventClock::set(nullptr);
    aborted = false;
    g_abortOperationIsAllowed = allowed;
}

TEST_F(DynamicStampTest, StampBuffersFollowTheRadius) {
    // Radius 2.5 rounds up to 3 and gains a margin of 1: the rectangle runs from -4 to 4 and the
    // side is 8. Radius 3.0 below needs the same side.
    ASSERT_TRUE(Brush::allocate_dynamic_stamp_brush_buffers(engine(), 2.5));
    EXPECT_EQ(Brush::pen_set().clone_buf_height, 8);
    EXPECT_EQ(Brush::pen_set().clone_buf_width, 8);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.top, -4);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.left, -4);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.bottom, 4);
    EXPECT_EQ(Brush::pen_set().wellbuf_rect.right, 4);
    EXPECT_NE(Brush::g_brush_buffers().clone_buf2, nullptr);
    ASSERT_TRUE(Brush::allocate_dynamic_stamp_brush_buffers(engine(), 3.0));
    EXPECT_EQ(Brush::pen_set().clone_buf_width, 8);
    // Radii the 16-bit dimensions can't hold are refused, not wrapped.
    EXPECT_FALSE(Brush::allocate_dynamic_stamp_brush_buffers(engine(), 40000.0));
    // A negative radius has no buffer size. NaN, tried next, compares false with any bound, so a
    // simple test for too small or too large would let it through.
    EXPECT_FALSE(Brush::allocate_dynamic_stamp_brush_buffers(engine(), -1.0));
    EXPECT_FALSE(Brush::allocate_dynamic_stamp_brush_buffers(engine(), std::nan("")));
}

TEST_F(DynamicStampTest, SpeckleDiscIsCentredOnItsPlaceInTheStamp) {
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // Full opacity and size: the largest disc of the last opacity level.
    speckles.cx = 1.0f;
    // Relative to the centre at x = 1 this speckle lies 2 right and 2 up, which is row 9, column
    // 13 of the stamp.
    speckles.speckles = {{3.0f, -2.0f, 1.0f}};
    const double radius = 10.0;
    const std::vector<unsigned char> out = Stamp(radius);
    // Side and centre as Stamp works them out for radius 10.
    const int side = 22, centre = 11;
    const Brush::aa_pen* pen = Pen(63, 63);
    const Brush::pen_header h = *Brush::dab_header(pen->dab[0]);
    const unsigned char* disc = Brush::dab_bytes(pen->dab[0]);
    // Zero outside the disc, so the comparison also proves that the renderer cleared the rest of
    // the buffer.
    std::vector<unsigned char> expected(size_t(side * side), 0);
    for (int row = 0; row < h.height; ++row)
        for (int col = 0; col < h.width; ++col)
            expected[size_t((centre - 2 + row - h.hot_spot_v) * side + centre + 2 + col - h.hot_spot_h)] =
                disc[row * h.width + col];
    EXPECT_EQ(out, expected);
    // Full opacity peaks at 252 rather than 255, because that is the peak of the last opacity
    // level's disc.
    EXPECT_EQ(out[size_t((centre - 2) * side + centre + 2)], 252);

    // Two overlapping speckles keep the larger coverage of each byte.
    speckles.speckles = {{3.0f, -2.0f, 1.0f}, {4.0f, -2.0f, 0.5f}};
    const std::vector<unsigned char> both = Stamp(radius);
    // No byte may drop below the first speckle's own coverage, so the fainter disc drawn over it
    // must not replace stronger values.
    for (size_t k = 0; k < both.size(); ++k) ASSERT_GE(both[k], expected[k]);
    // Eight columns right of the centre is 6 pixels from the first speckle, beyond its radius of
    // about 5.95, but 5 pixels from the second. A value here can only come from the second
    // speckle.
    EXPECT_EQ(expected[size_t((centre - 2) * side + centre + 8)], 0);
    EXPECT_GT(both[size_t((centre - 2) * side + centre + 8)], 0);
}

TEST_F(DynamicStampTest, OneSpeckleSizeTakesTheOnlySizeLevel) {
    // Without a thickness range every speckle is lo = hi = 5 pixels: the
    // size levels have no width and every speckle takes the first disc.
    Brush::bdef_extras().speckle_min_thickness = 1.0f;
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    speckles.speckles = {{0.0f, 0.0f, 1.0f}};
    const std::vector<unsigned char> out = Stamp(10.0);
    const Brush::aa_pen* pen = Pen(63, 0);
    // Size 5 plus the extra pixel that disc radii carry.
    EXPECT_EQ(pen->radius, 6 * 65536);
    const Brush::pen_header h = *Brush::dab_header(pen->dab[0]);
    const int side = 22, centre = 11;
    for (int row = 0; row < h.height; ++row)
        for (int col = 0; col < h.width; ++col)
            ASSERT_EQ(
                out[size_t((centre + row - h.hot_spot_v) * side + centre + col - h.hot_spot_h)],
                Brush::dab_bytes(pen->dab[0])[row * h.width + col]);
}

TEST_F(DynamicStampTest, FaintStrayAndOutOfTableSpecklesLeaveNoTrace) {
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // Stamp fills its buffer with 0xAB first, so equality with zeros means the stamp was cleared
    // and then left empty.
    const std::vector<unsigned char> clear(22 * 22, 0);
    struct Case {
        const char* what;
        std::array<float, 3> speckle;
        int profile;
    };
    // Discs that cross the border are dropped whole, not clipped: at x = 8 the centre falls in
    // column 19 of 0 to 21, and a disc nearly 6 pixels in radius would run past the edge.
    const Case cases[] = {
        {"opacity under one level", {0.0f, 0.0f, 0.9f / 255}, 0},
        {"far outside", {30.0f, 0.0f, 1.0f}, 0},
        {"reaching past the right edge", {8.0f, 0.0f, 1.0f}, 0},
        {"reaching past the top", {0.0f, -8.5f, 1.0f}, 0},
        {"weighted to nothing at the rim", {10.0f * 0.99f, 0.0f, 1.0f}, 1},
    };
    for (const Case& c : cases) {
        // The profile is a key field, yet no build follows: the new value reaches the renderer
        // through the brush record passed to it.
        active_brush().bdef.profile = int16_t(c.profile);
        speckles.speckles = {c.speckle};
        EXPECT_EQ(Stamp(10.0), clear) << c.what;
    }
    // Radius below 0.001, or no table: the output is not touched.
    speckles.speckles = {{0.0f, 0.0f, 1.0f}};
    // Nine bytes are enough just because neither call below writes. A real stamp of radius 1 has a
    // side of 1 + 1 + 2 = 4 and needs 16.
    std::vector<unsigned char> out(9, 0xAB);
    Brush::render_dynamic_stamp(engine(), active_brush().bdef, speckles, out.data(), 0.0009, 1, 1, 0);
    EXPECT_EQ(out, std::vector<unsigned char>(9, 0xAB));
    Brush::dispose_brush(engine().pens);
    Brush::render_dynamic_stamp(engine(), active_brush().bdef, speckles, out.data(), 1.0, 1, 1, 0);
    EXPECT_EQ(out, std::vector<unsigned char>(9, 0xAB));
}

TEST_F(DynamicStampTest, StampsRepeatWhateverTheCallersRandomStateAndRestoreIt) {
    Brush::bdef_extras().speckle_thickness_clumpiness = 0.4f; // random sizes
    Brush::bdef_extras().speckle_opacity_clumpiness = 0.3f;   // random opacities
    // Built after the clumpiness is set, since both clumpiness values belong to the table's key
    // and change what sizes it must cover.
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // A grid of four columns (-3, -1, 1, 3) and three rows (-2, 0, 2), well inside the stamp.
    for (int i = 0; i < 12; ++i) speckles.speckles.push_back({float(i % 4) * 2 - 3, float(i / 4) * 2 - 2, 0.9f});
    Utility::random_going = true;
    // Stands for a random stream the caller is in the middle of. Both the seed and the running
    // flag must read the same after the stamp.
    Utility::seed = 777;
    const std::vector<unsigned char> first = Stamp(10.0, 0.5, 0.5);
    EXPECT_EQ(Utility::seed, 777);
    EXPECT_TRUE(Utility::random_going);
    Utility::seed = 123456;
    // Equal stamps from different seeds show that the random sizes and opacities do not come from
    // the caller's stream.
    EXPECT_EQ(Stamp(10.0, 0.5, 0.5), first);
    EXPECT_EQ(Utility::seed, 123456);
    // Guards the comparison above, which two empty stamps would also pass.
    EXPECT_NE(first, std::vector<unsigned char>(first.size(), 0));
    // Without clumpiness a stamp does not depend on the stream at all.
    Brush::bdef_extras().speckle_thickness_clumpiness = 0;
    Brush::bdef_extras().speckle_opacity_clumpiness = 0;
    // Clearing the clumpiness changed the key, so the table is built again before the next stamps.
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    const std::vector<unsigned char> plain = Stamp(10.0, 0.5, 0.5);
    Utility::seed = 42;
    EXPECT_EQ(Stamp(10.0, 0.5, 0.5), plain);
}

// A particle tool whose noise clock the stamps read.
class ClockTool : public Brush::CBrush {
public:
    // The overrides are stubs that let the class be created; what the test needs is the inherited
    // noise_time.
    ClockTool(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {}
    int SetUpTool() override { return 0; }
    void SetUpToolStroke(Picture::picture*, Picture::canvas*, mask_entry*) override {}
    void PaintVector(int, Brush::BrushTrackingState*, Brush::BrushTrackingState*, bool,
                     Brush::BlendMode, bool, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs&) override {}
    void EndStroke(Utility::CRect&) override {}
    CPixel GetColor() override { return CPixel(0); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
};

TEST_F(DynamicStampTest, NoiseSizesFollowTheToolsNoiseClock) {
    Brush::bdef_extras().speckle_thickness_clumpiness = 0.4f;
    Brush::bdef_extras().speckle_thickness_clumpiness_scale = 0.1f; // frequency 0.9^16
    Brush::bdef_extras().speckle_thickness_noise = true;
    // The factory has to be registered before CBrushInit and the brush update below, which lead to
    // the tool in brushes[0] whose clock the test sets.
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 22,
                           [](Brush::CBrushType t, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                               return new ClockTool(t, g);
                           });
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 36, 0);
    Brush::pfBrushGlobals->brushes[0]->noise_time = 5.0f;
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    float lo = 0, hi = 0;
    Brush::dynamic_stamp_size_bounds(engine(), active_brush().bdef, 0.25f, lo, hi);
    // Clumpiness of 0.4 widens the size range from 2 to 5 to 1 to 7; the upper end is 5 x 1.4.
    ASSERT_EQ(lo, 1.0f);
    ASSERT_EQ(hi, 7.0f);
    // Two indexes with the same position and clock: a renderer that left the index out of the
    // noise would give both the same size.
    for (float z_speckle : {0.0f, 1.0f}) {
        // The speckle looked at is the last one: its third noise coordinate
        // is its index plus the clock.
        speckles.speckles.assign(size_t(z_speckle) + 1, {30.0f, 30.0f, 1.0f}); // the others lie outside
        speckles.speckles.back() = {3.0f, 2.0f, 1.0f};
        const float scale = std::pow(0.9f, 16.0f);
        // Position is scaled by the frequency, about 0.185, while index plus clock goes in
        // unscaled. The result is then weighted by the clumpiness.
        const float n = Zantiq::Orvella::Brush::PerlinNoise::Noise(3 * scale, 2 * scale, z_speckle + 5.0f) * 0.4f;
        const double size = 5.0 + 5.0 * n;
        // The range of 6 pixels is cut into 64 levels of 0.09375 each. Size 5 would give 4 /
        // 0.09375 = 42.67, so level 42; size 7 would give 64, which the clamp below brings back to
        // 63.
        const int level = int(std::trunc((size - 1.0) / (6.0 / 64)));
        const Brush::aa_pen* pen = Pen(63, std::min(level, 63));
        const Brush::pen_header h = *Brush::dab_header(pen->dab[0]);
        const std::vector<unsigned char> out = Stamp(10.0);
        const int side = 22, centre = 11;
        for (int row = 0; row < h.height; ++row)
            for (int col = 0; col < h.width; ++col)
                ASSERT_EQ(out[size_t((centre + 2 + row - h.hot_spot_v) * side + centre + 3 + col -
                                     h.hot_spot_h)],
                          Brush::dab_bytes(pen->dab[0])[row * h.width + col])
                    << "speckle " << z_speckle << " level " << level;
    }
    // The tool goes first and its factory after it. The factory sits in the shared engine and
    // would otherwise still be there for later tests.
    Brush::CBrushDispose();
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 22, nullptr);
}

TEST_F(DynamicStampTest, WetMethodsTurnTheStampIntoTwoLevels) {
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr), Brush::kBuildDone);
    // One strong and one faint speckle, so that the plain stamp holds a spread of coverages for
    // the threshold to divide.
    speckles.speckles = {{0.0f, 0.0f, 1.0f}, {-4.0f, 3.0f, 0.2f}};
    const std::vector<unsigned char> plain = Stamp(10.0);
    active_brush().bdef.pen_type = 41;
    const std::vector<unsigned char> wet = Stamp(10.0);
    // The cut is at 10: coverage 9 becomes 0, while 10 and the full peak of 252 both become 65.
    for (size_t k = 0; k < wet.size(); ++k) ASSERT_EQ(wet[k], plain[k] < 10 ? 0 : 65) << k;
    // The pen type is still 41 here, so the stroke type alone brings the plain coverage back.
    active_brush().bdef.stroke_type = 3; // image hose strokes keep their coverage
    EXPECT_EQ(Stamp(10.0), plain);
}

} // namespace
