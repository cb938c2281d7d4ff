// A stroke drives the engine end to end: a host context of the test's own is
// handed over with BEInit, the stroke's first, next and last points go in,
// and the dabs come out along each segment at the brush's spacing, once per
// symmetry copy, through the installed store procedure into a real picture.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <omp.h>
#include <tuple>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_batch.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/detect_avx.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_geometry.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/speckles.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/stroke_dynamics.h"
#include "brush/kernels/span_procs.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/knife_brush.h"
#include "brush/media/rendered_brush.h"
#include "grain_fixture.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/test_support.h"
#include "utility/color_mix.h"
#include "utility/hls.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

struct stroke_dab {
    Point at;
    int32_t x, y; // 16.16 position
    pen_header* dab;
    int16_t width, height; // of the dab, kept as the dab may be freed after it is stored
    const brush_state_record* state; // the state the dab was stored with
    int32_t opacity;                 // its opacity then
    uint32_t colour;                 // and its colour
};

// What the test's host sees of the engine.
struct stroke_host_record {
    std::vector<stroke_dab> dabs;
    std::vector<Rect> updates;
    std::vector<bool> replaying; // the replaying flag as each dab was stored
    int undo_opened = 0;
    Picture::canvas* document = nullptr;
};
stroke_host_record* g_stroke_host = nullptr;

// The store the test installs: records the dab, then stores it for real.
void stroke_recording_store(stroke_context& stroke, pen_header* pen, Point at, int* position,
                            Picture::picture* target, brush_state_record* state) {
    pen_header* dab = pen;
    g_stroke_host->dabs.push_back({at, position[0], position[1], dab, dab->width, dab->height, state,
                                   state ? state->opacity : 0, state ? state->cur_color : 0u});
    g_stroke_host->replaying.push_back(*engine_context().replaying_stroke);
    pen_store(stroke, pen, at, position, target, state);
}

void stroke_output_update(const Rect* r, int16_t, bool) { g_stroke_host->updates.push_back(*r); }

void stroke_open_undo() {
    ++g_stroke_host->undo_opened;
    init_undo(g_stroke_host->document, false, 1, nullptr);
}

// The engine's stroke host of these tests: undo entries and redraws are counted.
class StrokeTestEngineHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { stroke_open_undo(); }
    void output_point_update(const Rect* r, int16_t flag, bool now) override { stroke_output_update(r, flag, now); }
};

// Reference kernel: the coverage becomes the mask byte where it is larger.
void stroke_coverage_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

Utility::BrushSavePnt stroke_point(double x, double y) {
    Utility::BrushSavePnt p;
    p.x = int32_t(x * 65536);
    p.y = int32_t(y * 65536);
    p.pressure = 0x10000;
    return p;
}

class StrokeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        reset_store_report(engine());
        g_stroke_host = &host;
        doc = Document(720, 720, 0x00FFFFFFu);
        host.document = doc;
        Picture::main_drawing_buffer = doc; // the stores save undo into its entry
        drawing_picture = doc;
        drawing_buffer = doc;

        // The host context of this test: its own variables.
        EngineContext context;
        ActiveBrush start;
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        context.cur_radius = &cur_radius;
        context.current_rgb = &current_rgb;
        context.colormodifyproc = &colour_proc;
        start.bdef.profile = 2;
        start.bdef.radius = 10.0f;
        start.bdef.advance = 0.25f;
        start.bdef.min_advance = 1.0f;
        start.BSR.cur_color = 0x00123456;
        static StrokeTestEngineHost engine_host;
        EngineStrokeHost::set(&engine_host);
        BEInit(ActiveBrushOwner::get(), context, start);
        engine().stroke.binding.store = stroke_recording_store;
        engine().stroke.binding.span = stroke_coverage_kernel;
        engine().stroke.binding.tile = regular_tile;
    }
    void TearDown() override {
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
        engine().stroke.binding.store = nullptr;
        engine().stroke.binding.span = nullptr;
        engine().stroke.binding.tile = nullptr;
        g_engine_stroke().plugin.first_point = nullptr;
        g_engine_stroke().plugin.next_point = nullptr;
        g_engine_stroke().plugin.end = nullptr;
        clear_stroke_services();
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        Picture::main_drawing_buffer = nullptr;
        orvella_test::ResetEngineAndBrush();
        pen_set() = built_pen_set{};
        clear_engine_hosts();
        g_stroke_host = nullptr;
        UndoTest::TearDown();
    }
    void Build() { ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone); }

    // A stroke through the points, with `axes` mirror axes at `angles`
    // through the document's centre.
    void Stroke(const std::vector<Utility::BrushSavePnt>& points, int axes = 0,
                const std::vector<double>& angles = {}) {
        const double centre[2] = {360.0, 360.0};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        for (size_t i = 0; i < points.size(); ++i) {
            Utility::BrushSavePnt p = points[i];
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, axes, angles.data(), 0.0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, axes, angles.data(), 0.0, centre);
        }
        BrushEngine_brush_draw_end(stroke, axes);
    }
    std::vector<double> Xs() const {
        std::vector<double> xs;
        for (const stroke_dab& d : host.dabs) xs.push_back(d.x / 65536.0);
        return xs;
    }

    stroke_host_record host;
    Picture::canvas* doc = nullptr;
    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    int32_t cur_radius = 0;
    uint32_t current_rgb = 0x00123456;
    color_modify_proc colour_proc = nullptr;
    StrokeParams params;
    StructuredCloneParams clone;
};

TEST_F(StrokeTest, DabsFollowTheSpacingAcrossSegmentsAndPaintThePicture) {
    Build();
    // The first point gets a dab; then one every 2.5 px (a quarter of the
    // radius), the distance carried over from one segment into the next.
    Stroke({stroke_point(100, 100), stroke_point(110, 100), stroke_point(111, 100),
            stroke_point(120, 100)});
    EXPECT_EQ(cur_radius, 10 << 16);
    const std::vector<double> expected = {100, 102.5, 105, 107.5, 110, 112.5, 115, 117.5, 120};
    EXPECT_EQ(Xs(), expected);
    // The pixel point rounds to the pen's nearest sub-pixel phase.
    const int phases = pen_set().pen_vector[0]->phases;
    ASSERT_EQ(phases, 2);
    for (const stroke_dab& d : host.dabs) {
        EXPECT_EQ(d.y, 100 << 16);
        EXPECT_EQ(d.at.v, 100);
        const int X = int(std::floor(d.x / 65536.0 * phases + 0.5));
        EXPECT_EQ(d.at.h, X >> 1) << d.x;
        EXPECT_EQ(d.dab, dab_header(pen_set().pen_vector[0]->dab[X % phases])) << d.x;
    }
    EXPECT_EQ(host.undo_opened, 1);
    EXPECT_EQ(engine().report.stored, expected.size());
    ASSERT_EQ(host.updates.size(), expected.size());

    // Every pixel of the picture is the strongest coverage any dab gave it.
    std::vector<int> cover(720 * 720, 0);
    for (const stroke_dab& d : host.dabs) {
        const unsigned char* bytes = reinterpret_cast<unsigned char*>(d.dab) + sizeof(pen_header);
        for (int r = 0; r < d.dab->height; ++r)
            for (int c = 0; c < d.dab->width; ++c) {
                const int y = d.at.v - d.dab->hot_spot_v + r, x = d.at.h - d.dab->hot_spot_h + c;
                int& v = cover[size_t(y * 720 + x)];
                v = std::max<int>(v, bytes[r * d.dab->width + c]);
            }
    }
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 140; ++x) {
            const int c = cover[size_t(y * 720 + x)];
            ASSERT_EQ(PixelAt(doc, x, y), c > 0 ? (uint32_t(c) << 24) | 0x123456u : 0x00FFFFFFu)
                << x << "," << y;
        }
    Picture::done_with_undo();
}

// A media tool's dynamic dab: its stamp's radius and centre move along the
// segment (t from 0 to 1); one speckle sits at the centre. It notes every
// place it is asked about.
class MovingStampDab : public IDynamicDab {
public:
    bool OffsetDynamicStamp() const override { return offset; }
    void GetDynamicStampBoundingBoxCenter(float t, float& x, float& y) const override {
        x = 200 + 40 * t;
        y = 150;
    }
    void GetDynamicStampRadius(float t, float& r) const override {
        asked.push_back(t);
        r = 4 + 4 * t;
    }
    unsigned GetSpeckleCount() const override { return 1; }
    void GetSpecklePosAndOpacity(unsigned, float t, float& x, float& y, float& o) const override {
        GetDynamicStampBoundingBoxCenter(t, x, y);
        o = 1;
    }
    float GetSpeckleRelativeRadius() const override { return 0.1f; }
    float GetCurrentRadius(float, float) const override { return 8.0f; }
    bool offset = false;
    mutable std::vector<float> asked;
};

class SmallestBrushHost : public IBrushToolHost {
public:
    float max_brush_radius() override { return radius; }
    float radius = 250.0f;
};

// A dynamic dab is stamped for its place along the segment: the engine asks
// it about that place (the fraction), grows its radius by the speckles' room,
// keeps it within twice the largest brush radius, centres the stamp on the
// point or on the dab's own centre, and spaces the stamps by its current
// radius.
TEST_F(StrokeTest, DynamicDabsAreStampedForTheirPlaceAlongTheSegment) {
    SmallestBrushHost tools;
    orvella_test::ScopedSlot<BrushToolHost> hosted(&tools); // also when an assertion leaves early
    active_brush().bdef.dab_type = 52;
    MovingStampDab dab;
    ASSERT_EQ(build_dynamic_stamp_speckles(engine(), active_brush(), dab, nullptr), 0);
    stroke_open_undo(); // as a stroke's first point does
    struct Case {
        const char* what;
        bool offset;
        float largest;
        int32_t fraction;
        float t;       // the place the dab is asked about
        Point at;      // where the stamp lands
        int16_t side;  // of its square: the radius r(t) + 10 x 0.1, or twice the largest
    };
    const Case cases[] = {
        {"on the point", false, 250, 0x4000, 0.25f, {100, 100}, 14},
        {"on the dab's centre", true, 250, 0x4000, 0.25f, {150, 210}, 14},
        {"at the segment's end", false, 250, 0x10000, 1.0f, {100, 100}, 20},
        {"within twice the largest radius", false, 2, 0x10000, 1.0f, {100, 100}, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dab.offset = k.offset;
        dab.asked.clear();
        tools.radius = k.largest;
        host.dabs.clear();
        Utility::BrushSavePnt p = stroke_point(100, 100);
        BrushTrackingState state{&p, 0, 0, 0};
        output_point(g_engine_stroke(), &dab, 0, &state, params, clone, k.fraction);
        ASSERT_EQ(dab.asked, std::vector<float>{k.t});
        ASSERT_EQ(host.dabs.size(), 1u);
        EXPECT_EQ(host.dabs[0].at.h, k.at.h);
        EXPECT_EQ(host.dabs[0].at.v, k.at.v);
        EXPECT_EQ(host.dabs[0].width, k.side);
        EXPECT_EQ(host.dabs[0].height, k.side);
        EXPECT_NE(PixelAt(doc, k.at.h, k.at.v), 0x00FFFFFFu) << "the speckle at the stamp's centre";
        EXPECT_EQ(p.x, 100 << 16) << "the point is left as it was";
    }

    // Along a segment of 20 pixels the stamps lie every 2 pixels (a quarter
    // of the dab's current radius of 8), each asked about its own place.
    tools.radius = 250;
    dab.offset = false;
    dab.asked.clear();
    host.dabs.clear();
    g_engine_stroke().copies[0].last_point = stroke_point(100, 100);
    g_engine_stroke().copies[0].phase_init = false;
    int remaining = 20 << 16;
    output_next_point(g_engine_stroke(), &dab, 0, params, clone, remaining, 0x10000, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(host.dabs.size(), 10u);
    ASSERT_EQ(dab.asked.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(host.dabs[i].x, int32_t(102 + 2 * i) << 16) << i;
        EXPECT_NEAR(dab.asked[i], 0.1 * double(i + 1), 1e-4) << i;
    }
    EXPECT_EQ(remaining, 0);
}

TEST_F(StrokeTest, ASegmentShorterThanThePhaseLaysNoDabAndShortensIt) {
    Build();
    Utility::BrushSavePnt a = stroke_point(100, 100), b = stroke_point(101, 100);
    const double centre[2] = {0, 0};
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
    EXPECT_EQ(host.dabs.size(), 1u);
    EXPECT_EQ(g_engine_stroke().copies[0].phase, 0x18000); // 2.5 - 1 px
    EXPECT_EQ(g_engine_stroke().copies[0].last_point.x, b.x);
    BrushEngine_brush_draw_end(stroke, 0);
}

// Mirror copies: each copy is the previous one reflected across the next
// axis; the caller's point comes back unchanged.
// A grain of one value everywhere that notes the offsets it was read at.
class NotingGrain : public IGrainRows {
public:
    explicit NotingGrain(unsigned char value) : value_(value) {}
    const unsigned char* row(int, int, int count, int32_t ox, int32_t oy) const override {
        thread_local std::vector<unsigned char> run;
        run.assign(size_t(std::max(count, 0)), value_);
        std::lock_guard<std::mutex> hold(mutex);
        offsets.emplace_back(ox, oy);
        return run.data();
    }
    static inline std::mutex mutex;
    static inline std::vector<std::pair<int32_t, int32_t>> offsets;

private:
    unsigned char value_;
};

class SwitchableGrainSource : public IGrainSource {
public:
    std::shared_ptr<const IGrainRows> grain;
    std::shared_ptr<const IGrainRows> capture() override { return grain; }
};

std::mutex g_grain_values_mutex;
std::vector<int> g_grain_values;
// Notes the grain of each span's first pixel.
void grain_noting_kernel(VectorBrushMessage* m, brush_state_record*) {
    if (m->count < 1 || m->grain == nullptr) return;
    std::lock_guard<std::mutex> hold(g_grain_values_mutex);
    g_grain_values.push_back(m->grain[0]);
}

TEST_F(StrokeTest, AStrokePaintsWithTheGrainItTookAtItsStartAtEachDabsOffset) {
    Build();
    SwitchableGrainSource source;
    GrainSource::set(&source);
    source.grain = std::make_shared<const NotingGrain>(10);
    engine().stroke.binding.span = grain_noting_kernel;
    engine().stroke.binding.tile = grain_tile;
    int32_t grain_x = 5, grain_y = -7;
    int32_t* const saved_x = engine_context().grain_x_offset;
    int32_t* const saved_y = engine_context().grain_y_offset;
    engine_context().grain_x_offset = &grain_x;
    engine_context().grain_y_offset = &grain_y;
    NotingGrain::offsets.clear();
    g_grain_values.clear();
    const double centre[2] = {360.0, 360.0};
    Utility::BrushSavePnt p = stroke_point(100, 100);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0.0, centre);
    // The paper changes in the middle of the stroke: the stroke keeps its
    // grain, and the grain it replaced stays alive while the stroke holds it.
    source.grain = std::make_shared<const NotingGrain>(20);
    for (int x : {140, 180, 220}) {
        p = stroke_point(x, 100);
        BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0.0, centre);
    }
    BrushEngine_brush_draw_end(stroke, 0);
    ASSERT_FALSE(g_grain_values.empty());
    EXPECT_EQ(std::count(g_grain_values.begin(), g_grain_values.end(), 10), std::ptrdiff_t(g_grain_values.size()));
    // Each dab reads at the engine's grain offsets (the canvas has its
    // origin at 0, 0).
    ASSERT_FALSE(NotingGrain::offsets.empty());
    for (const auto& [ox, oy] : NotingGrain::offsets) {
        EXPECT_EQ(ox, 5);
        EXPECT_EQ(oy, -7);
    }
    // The next stroke takes the new grain.
    g_grain_values.clear();
    Stroke({stroke_point(100, 300), stroke_point(220, 300)});
    ASSERT_FALSE(g_grain_values.empty());
    EXPECT_EQ(std::count(g_grain_values.begin(), g_grain_values.end(), 20), std::ptrdiff_t(g_grain_values.size()));
    // Without a source a stroke has no grain, and grain tiles paint nothing.
    GrainSource::set(nullptr);
    g_grain_values.clear();
    Stroke({stroke_point(100, 500), stroke_point(220, 500)});
    EXPECT_TRUE(g_grain_values.empty());
    EXPECT_FALSE(bool(current_grain(ActiveBrushOwner::get().engine())));
    engine_context().grain_x_offset = saved_x;
    engine_context().grain_y_offset = saved_y;
}

// A grain of one value that says when it is let go.
class WatchedGrain : public IGrainRows {
public:
    WatchedGrain(unsigned char value, bool* gone) : value_(value), gone_(gone) {}
    ~WatchedGrain() override { *gone_ = true; }
    const unsigned char* row(int, int, int count, int32_t, int32_t) const override {
        thread_local std::vector<unsigned char> run;
        run.assign(size_t(std::max(count, 0)), value_);
        return run.data();
    }

private:
    unsigned char value_;
    bool* gone_;
};

// A dab stored for a later batch keeps the grain it took: the paper rebuilt
// before the batch is painted lets the engine's grain go, not the dab's.
TEST_F(StrokeTest, ADabsGrainOutlivesThePaperRebuiltBeforeItsBatchIsPainted) {
    Build();
    SwitchableGrainSource source;
    GrainSource::set(&source);
    bool firstGone = false, secondGone = false;
    source.grain = std::make_shared<const WatchedGrain>(10, &firstGone);
    capture_engine_grain(ActiveBrushOwner::get().engine());
    grain_sampler stored = current_grain(ActiveBrushOwner::get().engine());
    source.grain = std::make_shared<const WatchedGrain>(20, &secondGone);
    capture_engine_grain(ActiveBrushOwner::get().engine()); // the paper rebuilt
    EXPECT_FALSE(firstGone);
    ASSERT_TRUE(bool(stored));
    EXPECT_EQ(stored(0, 0, 1)[0], 10);
    EXPECT_EQ(current_grain(ActiveBrushOwner::get().engine())(0, 0, 1)[0], 20);
    stored = grain_sampler{};
    EXPECT_TRUE(firstGone) << "the last holder let it go";
    GrainSource::set(nullptr);
    capture_engine_grain(ActiveBrushOwner::get().engine());
    source.grain.reset();
    EXPECT_TRUE(secondGone);
}

TEST_F(StrokeTest, SymmetryCopiesAccumulateReflections) {
    Build();
    struct Case {
        int axes;
        std::vector<double> angles;
        std::vector<std::pair<double, double>> dabs; // first-point dabs, copy by copy
    };
    const double q = std::numbers::pi / 4;
    const Case cases[] = {
        {0, {}, {{100, 200}}},
        {1, {0}, {{100, 200}, {620, 200}}},
        {3, {0, 2 * q, q},
         {{100, 200}, {620, 200}, {620, 520}, {200, 100}, {520, 100}, {520, 620}}},
    };
    for (const Case& c : cases) {
        host.dabs.clear();
        Utility::BrushSavePnt p = stroke_point(100, 200);
        p.bearing = 0x1234;
        const Utility::BrushSavePnt before = p;
        const double centre[2] = {360, 360};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        BrushEngine_brush_first_point(stroke, &p, params, clone, false, c.axes, c.angles.data(), 0.0, centre);
        EXPECT_EQ(p.x, before.x);
        EXPECT_EQ(p.y, before.y);
        EXPECT_EQ(p.bearing, before.bearing);
        ASSERT_EQ(host.dabs.size(), c.dabs.size()) << c.axes;
        for (size_t i = 0; i < c.dabs.size(); ++i) {
            EXPECT_NEAR(host.dabs[i].x / 65536.0, c.dabs[i].first, 1e-4) << c.axes << " copy " << i;
            EXPECT_NEAR(host.dabs[i].y / 65536.0, c.dabs[i].second, 1e-4) << c.axes << " copy " << i;
        }
        BrushEngine_brush_draw_end(stroke, c.axes);
        Picture::done_with_undo();
    }
}

TEST_F(StrokeTest, MirrorCopyPaintsTheMirroredSegment) {
    Build();
    Stroke({stroke_point(100, 100), stroke_point(110, 100)}, 1, {0.0});
    std::vector<double> copy0, copy1;
    for (const stroke_dab& d : host.dabs) (d.x < (360 << 16) ? copy0 : copy1).push_back(d.x / 65536.0);
    EXPECT_EQ(copy0, (std::vector<double>{100, 102.5, 105, 107.5, 110}));
    EXPECT_EQ(copy1, (std::vector<double>{620, 617.5, 615, 612.5, 610}));
    for (int x : {100, 110, 610, 620}) EXPECT_EQ(PixelAt(doc, x, 100) >> 24, 255u) << x;
    EXPECT_EQ(PixelAt(doc, 360, 100), 0x00FFFFFFu);
    Picture::done_with_undo();
}

TEST_F(StrokeTest, SpacingFollowsAdvanceWithTheMinimumAsFloor) {
    struct Case {
        float radius, advance, min_advance;
        int32_t spacing; // 16.16
    };
    const Case cases[] = {
        {10, 0.25f, 1.0f, 0x28000}, // 2.5 px
        {2, 0.25f, 1.0f, 0x10000},  // the floor
        {10, 0.5f, 0.0f, 0x50000},
    };
    for (const Case& c : cases) {
        active_brush().bdef.radius = c.radius;
        active_brush().bdef.advance = c.advance;
        active_brush().bdef.min_advance = c.min_advance;
        cur_radius = int32_t(c.radius * 65536);
        EXPECT_EQ(dab_spacing(g_engine_stroke(), 0x10000, 0), c.spacing) << c.radius;
        EXPECT_EQ(dab_spacing(g_engine_stroke(), 0, -0x10000), c.spacing) << c.radius;
    }
}

TEST_F(StrokeTest, ZeroSpacingStillEndsTheSegment) {
    active_brush().bdef.advance = 0.0f;
    active_brush().bdef.min_advance = 0.0f;
    Build();
    Stroke({stroke_point(100, 100), stroke_point(105, 100)});
    // One dab per pixel rather than an endless walk.
    EXPECT_EQ(Xs(), (std::vector<double>{100, 101, 102, 103, 104, 105}));
    Picture::done_with_undo();
}

TEST_F(StrokeTest, RestingPenPaintsOnlyWithContinuousDeposition) {
    for (bool continuous : {false, true}) {
        Build();
        host.dabs.clear();
        active_brush().bdef.continuous_time_deposition = continuous;
        Stroke({stroke_point(100, 100), stroke_point(100, 100), stroke_point(100, 100)});
        EXPECT_EQ(host.dabs.size(), continuous ? 3u : 1u);
        for (const stroke_dab& d : host.dabs) EXPECT_EQ(d.x, 100 << 16);
        Picture::done_with_undo();
        dispose_brush(engine().pens);
    }
}

TEST_F(StrokeTest, StrokeUndoIsOpenedOncePerStrokeOnlyForPaintingStrokes) {
    Build();
    struct Case {
        int16_t stroke_type;
        bool stroking_selections;
        int opened;
    };
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 0}, Case{0, true, 0}}) {
        host.undo_opened = 0;
        active_brush().bdef.stroke_type = c.stroke_type;
        params.stroking_selections = c.stroking_selections;
        doc->undo_suspended = c.opened == 0;
        Stroke({stroke_point(100, 100), stroke_point(120, 100)}, 2, {0.0, 1.0});
        doc->undo_suspended = false;
        EXPECT_EQ(host.undo_opened, c.opened) << c.stroke_type << c.stroking_selections;
        if (c.opened) Picture::done_with_undo();
    }
}

// Records the tracked state of each dab through the grain animation.
std::vector<BrushTrackingState> g_stroke_tracked;
std::vector<Utility::BrushSavePnt> g_stroke_tracked_points;
int32_t stroke_tracking_fraction(int, bool, float, int, BrushTrackingState* s, int controller) {
    if (controller == 8) {
        g_stroke_tracked.push_back(*s);
        g_stroke_tracked_points.push_back(*s->point);
    }
    return 0x10000;
}

// Every animation fraction is taken from stroke_tracking_fraction.
class TrackingFractions : public IStrokeDynamics {
public:
    int32_t animation_fraction(const stroke_context&, const brush_def_record&, int animator,
                               bool invert, float direction, int treatment,
                               BrushTrackingState* state, int controller) override {
        return stroke_tracking_fraction(animator, invert, direction, treatment, state, controller);
    }
};

TEST_F(StrokeTest, PenInputsAreInterpolatedBetweenInputPoints) {
    Build();
    g_stroke_tracked.clear();
    g_stroke_tracked_points.clear();
    static TrackingFractions tracking;
    StrokeDynamics::set(&tracking);
    Utility::BrushSavePnt a = stroke_point(100, 100), b = stroke_point(110, 100);
    a.pressure = 0;
    b.pressure = 0x10000;
    a.bearing = int32_t(0.95 * 65536); // to 0.05 turn: the short way through 1.0
    b.bearing = int32_t(0.05 * 65536);
    Stroke({a, b});
    ASSERT_EQ(g_stroke_tracked_points.size(), 5u);
    for (size_t i = 1; i < 5; ++i) {
        const Utility::BrushSavePnt& p = g_stroke_tracked_points[i];
        EXPECT_NEAR(p.pressure / 65536.0, 0.25 * double(i), 1e-3) << i;
        // Whole turns aside, the bearing moves forward by 0.025 turn a dab.
        const double off = p.bearing / 65536.0 - (0.95 + 0.025 * double(i));
        EXPECT_NEAR(off - std::round(off), 0.0, 1e-3) << i;
        EXPECT_EQ(g_stroke_tracked[i].dir_x, 0x10000);
        EXPECT_EQ(g_stroke_tracked[i].dir_y, 0);
        // Velocity grows by one step per dab, whatever the spacing.
        EXPECT_EQ(g_stroke_tracked[i].velocity, int32_t(i) * 0x10000);
    }
    Picture::done_with_undo();
}

TEST_F(StrokeTest, TaperingResaturationFallsToZeroOverTheTaperDistance) {
    Build();
    active_brush().bdef.tapering_resat = true;
    active_brush().bdef.resat_taper_dist = 100;
    active_brush().bdef.resat = 0.8f;
    const double centre[2] = {0, 0};
    Utility::BrushSavePnt p = stroke_point(100, 100);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
    EXPECT_FLOAT_EQ(g_engine_stroke().copies[0].resat, 0.8f);
    for (auto [x, resat] : {std::pair{150.0, 0.4f}, {200.0, 0.0f}, {250.0, 0.0f}}) {
        p = stroke_point(x, 100);
        BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        EXPECT_NEAR(g_engine_stroke().copies[0].resat, resat, 1e-5) << x;
    }
    BrushEngine_brush_draw_end(stroke, 0);
    Picture::done_with_undo();
}

// A colour procedure that reddens every dab.
bool stroke_redden(BrushCMPMessage message, BrushTrackingState*, uint32_t* colour) {
    if (message == 3 && colour) *colour = 0x00FF0000;
    return message == 2 || message == 3;
}

// One that works in HSV: a fixed hue, saturation and lightness.
constexpr uint32_t kStrokeHsv = 0x40C08000;
bool stroke_hsv_shift(BrushCMPMessage message, BrushTrackingState*, uint32_t* colour) {
    if (message == 3 && colour) *colour = kStrokeHsv;
    return true;
}

TEST_F(StrokeTest, ColourVariabilityReachesTheDabAndIsUndoneAfterIt) {
    struct Case {
        color_modify_proc proc;
        uint32_t painted;
    };
    const Case cases[] = {
        {stroke_redden, 0x00FF0000},
        {stroke_hsv_shift, Utility::hsv2rgb(CPixel(kStrokeHsv)).value},
    };
    int x = 100;
    for (const Case& c : cases) {
        Build();
        colour_proc = c.proc;
        uint32_t hsv_before = 0x01020304;
        engine_context().current_hsv = &hsv_before;
        Stroke({stroke_point(x, 100)});
        EXPECT_EQ(PixelAt(doc, x, 100), 0xFF000000u | (c.painted & 0xFFFFFF));
        x += 100;
        EXPECT_EQ(active_brush().BSR.cur_color, 0x00123456u);
        EXPECT_EQ(current_rgb, 0x00123456u);
        EXPECT_EQ(hsv_before, 0x01020304u);
        Picture::done_with_undo();
        dispose_brush(engine().pens);
    }
    engine_context().current_hsv = &g_host_standins.current_hsv;
}

TEST_F(StrokeTest, CloneSampledDabsNeedACloneSource) {
    Build();
    active_brush().bdef.clone_sample = true;
    Stroke({stroke_point(100, 100), stroke_point(110, 100)});
    EXPECT_TRUE(host.dabs.empty());
    EXPECT_EQ(PixelAt(doc, 100, 100), 0x00FFFFFFu);
    Picture::done_with_undo();
}

TEST_F(StrokeTest, ReplayedDabsMoveByTheirOffsetInRadii) {
    Build();
    params.replaying = true;
    params.px = 0x8000; // half a radius right
    params.py = -0x10000;
    params.color = 0x00ABCDEF;
    active_brush().bdef.clone_sample = true; // replayed dabs take the recorded colour
    Stroke({stroke_point(100, 100)});
    ASSERT_EQ(host.dabs.size(), 1u);
    EXPECT_EQ(host.dabs[0].x, 105 << 16);
    EXPECT_EQ(host.dabs[0].y, 90 << 16);
    EXPECT_EQ(PixelAt(doc, 105, 90), 0xFFABCDEFu);
    Picture::done_with_undo();
}

TEST_F(StrokeTest, DirectionDrivenAngleWaitsForTheStrokesDirection) {
    active_brush().bdef.delta_angle = float(std::numbers::pi);
    active_brush().bdef.min_angle = float(std::numbers::pi / 7);
    active_brush().bdef.angle_animator = 3;
    Build();
    ASSERT_EQ(pen_set().n_ang_steps, 8);
    Stroke({stroke_point(100, 100), stroke_point(110, 100)});
    // No dab at the first point; then the spacing along the path.
    ASSERT_FALSE(host.dabs.empty());
    EXPECT_GT(host.dabs.front().x, 100 << 16);
    EXPECT_EQ(host.dabs.back().y, 100 << 16);
    // The dab's matrix is the chosen pen's.
    const aa_pen* last = pen_set().pen_vector[7 * pen_set().n_rad_steps];
    EXPECT_TRUE(std::equal(engine().backwards, engine().backwards + 4, last->inverse));
    Picture::done_with_undo();
}

int g_stroke_plugin_calls[3];
void stroke_plugin_first(Picture::picture*, BrushTrackingState*) { ++g_stroke_plugin_calls[0]; }
void stroke_plugin_next(BrushTrackingState*) { ++g_stroke_plugin_calls[1]; }
void stroke_plugin_end() { ++g_stroke_plugin_calls[2]; }

TEST_F(StrokeTest, PluginStrokeProceduresReplaceTheDabs) {
    Build();
    std::fill(std::begin(g_stroke_plugin_calls), std::end(g_stroke_plugin_calls), 0);
    g_engine_stroke().plugin.first_point = stroke_plugin_first;
    g_engine_stroke().plugin.next_point = stroke_plugin_next;
    g_engine_stroke().plugin.end = stroke_plugin_end;
    const double centre[2] = {0, 0};
    Utility::BrushSavePnt p = stroke_point(100, 100);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
    p = stroke_point(110, 100);
    BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
    // The phase drops by the whole segment.
    EXPECT_EQ(g_engine_stroke().copies[0].phase, -(10 << 16));
    BrushEngine_brush_draw_end(stroke, 0);
    EXPECT_TRUE(host.dabs.empty());
    EXPECT_EQ(g_stroke_plugin_calls[0], 1);
    EXPECT_EQ(g_stroke_plugin_calls[1], 1);
    EXPECT_EQ(g_stroke_plugin_calls[2], 1);
    Picture::done_with_undo();
}

std::vector<BrushTrackingState> g_far_segments;
void stroke_far_first(Picture::picture*, BrushTrackingState*) {}
void stroke_far_next(BrushTrackingState* state) {
    g_far_segments.push_back(*state);
}
void stroke_far_end() {}

// Points 32,768 pixels or more apart, and points at -32,768 pixels, as
// scripts and recorded sessions can hold: they are held within the bound,
// the segment keeps its direction and its length, and nothing overflows
// (the sanitizer ends the test on any overflow).
TEST_F(StrokeTest, FarApartPointsAreBoundedAndKeepTheirSegment) {
    Build();
    g_engine_stroke().plugin.first_point = stroke_far_first;
    g_engine_stroke().plugin.next_point = stroke_far_next;
    g_engine_stroke().plugin.end = stroke_far_end;
    constexpr int32_t kMost = kMostStrokeCoordinate;
    struct Case {
        const char* what;
        int32_t x0, y0, x1, y1;
        int32_t length; // expected, 16.16
        int sx, sy;     // direction signs
    } cases[] = {
        {"from -32,768 pixels", INT32_MIN, 0, 0, 0, kMost, 1, 0},
        {"to the far right", 0, 5 << 16, INT32_MAX, 5 << 16, kMost, 1, 0},
        {"between opposite bounds", INT32_MAX, 0, INT32_MIN, 0, 2 * kMost, -1, 0},
        {"upwards across both bounds", 0, INT32_MAX, 0, INT32_MIN, 2 * kMost, 0, -1},
        {"diagonal, longer than 32 bits", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1,
         1},
    };
    for (const Case& c : cases) {
        g_far_segments.clear();
        Utility::BrushSavePnt a = stroke_point(0, 0), b = stroke_point(0, 0);
        a.x = c.x0, a.y = c.y0, b.x = c.x1, b.y = c.y1;
        const double centre[2] = {0, 0};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        BrushEngine_brush_first_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
        BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
        // Twice more, the phase falling by the whole length each time.
        BrushEngine_brush_next_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
        BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
        BrushEngine_brush_draw_end(stroke, 0);
        ASSERT_EQ(g_far_segments.size(), 3u) << c.what;
        const BrushTrackingState& s = g_far_segments[0];
        EXPECT_EQ(s.velocity, c.length) << c.what;
        EXPECT_EQ(s.dir_x > 0 ? 1 : s.dir_x < 0 ? -1 : 0, c.sx) << c.what;
        EXPECT_EQ(s.dir_y > 0 ? 1 : s.dir_y < 0 ? -1 : 0, c.sy) << c.what;
        EXPECT_LE(std::abs(s.dir_x), 0x10000) << c.what;
        EXPECT_LE(std::abs(s.dir_y), 0x10000) << c.what;
        EXPECT_LE(std::abs(g_engine_stroke().copies[0].last_point.x), kMost) << c.what;
        EXPECT_LE(std::abs(g_engine_stroke().copies[0].last_point.y), kMost) << c.what;
        EXPECT_LT(g_engine_stroke().copies[0].phase, 0) << c.what;
    }
    g_engine_stroke().plugin.first_point = nullptr;
    g_engine_stroke().plugin.next_point = nullptr;
    g_engine_stroke().plugin.end = nullptr;

    // With dabs: from beyond the left bound to beyond the right one, the
    // dabs that reach the picture lie on the line, left to right, at the
    // spacing, across the whole picture.
    host.dabs.clear();
    Utility::BrushSavePnt from = stroke_point(0, 100), to = stroke_point(0, 100);
    from.x = INT32_MIN;
    to.x = INT32_MAX;
    Stroke({from, to});
    ASSERT_GT(host.dabs.size(), 280u);
    for (size_t i = 0; i < host.dabs.size(); ++i) {
        ASSERT_EQ(host.dabs[i].y, 100 << 16);
        if (i > 0) {
            ASSERT_NEAR(host.dabs[i].x - host.dabs[i - 1].x, 0x28000, 2);
        }
    }
    EXPECT_LT(host.dabs.front().x, 0);
    EXPECT_GT(host.dabs.back().x, 720 << 16);
    EXPECT_NE(PixelAt(doc, 360, 100), 0x00FFFFFFu);
    Picture::done_with_undo();
}

TEST(PointSmootherTest, RawForTheFirstSamplesThenTheMovingMean) {
    PointSmoother s;
    for (int i = 0; i < PointSmoother::kSamples; ++i) EXPECT_EQ(s.GetSmoothPointParam(i), i);
    // 1..25 after dropping 0 and adding 25.
    EXPECT_DOUBLE_EQ(s.GetSmoothPointParam(25), 13.0);
    s.Clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.GetSmoothPointParam(7.5), 7.5);
}

TEST(MirrorPointTest, ReflectsAcrossTheAxisThroughTheCentre) {
    struct Case {
        double angle, x, y, dx, dy, ex, ey;
    };
    const double q = std::numbers::pi / 4;
    const Case cases[] = {
        {0, 100, 200, 0, 0, 620, 200},     // the vertical axis mirrors x
        {2 * q, 100, 200, 0, 0, 100, 520}, // the horizontal one mirrors y
        {q, 100, 200, 0, 0, 520, 620},     // the diagonal down to the left, as the overlay draws -q
        {-q, 100, 200, 0, 0, 200, 100},    // the one down to the right swaps
        {0, 100, 200, 10, 0, 600, 200},    // reflected with the offset, returned without
    };
    const double centre[2] = {360, 360};
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        mirror_point(x, y, c.dx, c.dy, c.angle, centre);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.angle;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.angle;
    }
}

} // namespace

namespace {

std::atomic<int> g_stroke_form_calls[3];
template <int Form>
void stroke_form_kernel(VectorBrushMessage* m, brush_state_record* s) {
    ++g_stroke_form_calls[Form];
    stroke_coverage_kernel(m, s);
}

TEST_F(StrokeTest, SingleDabPaintsOutsideAStrokeAndReportsItsRectangle) {
    active_brush().bdef.min_radius_fraction = 0.5f;
    active_brush().bdef.radius_log = 1.1f;
    active_brush().bdef.min_grain = 0.5f; // a single dab's grain is not mapped into the range
    Build();
    ASSERT_GT(pen_set().n_rad_steps, 2);
    const int last = pen_set().n_rad_steps - 1;
    StructuredCloneParams clone_params;
    struct Case {
        int size;
        int step;
    };
    int x = 60;
    for (const Case& c : {Case{0, 0}, Case{0x10000, last}}) {
        host.dabs.clear();
        host.replaying.clear();
        int32_t position[2] = {x << 16, 100 << 16};
        Rect touched;
        doc->undo_suspended = true;
        dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, c.size, 0, 0x4000, 0x8000, 0, 0, 0, false, clone_params);
        doc->undo_suspended = false;
        EXPECT_EQ(cur_radius, pen_set().pen_vector[c.step]->radius) << c.size;
        ASSERT_EQ(host.dabs.size(), 1u);
        EXPECT_TRUE(host.replaying[0]);
        EXPECT_FALSE(*engine_context().replaying_stroke);
        Rect expected;
        get_pen_rect(host.dabs[0].dab, host.dabs[0].at, &expected);
        EXPECT_EQ(std::tie(touched.top, touched.left, touched.bottom, touched.right),
                  std::tie(expected.top, expected.left, expected.bottom, expected.right));
        EXPECT_EQ(PixelAt(doc, x, 100) >> 24, 255u);
        EXPECT_EQ(PixelAt(doc, touched.right + 1, 100), 0x00FFFFFFu);
        EXPECT_EQ(active_brush().BSR.grain, 0x4000);
        EXPECT_EQ(active_brush().BSR.opacity, 0x8000);
        x += 100;
    }
    EXPECT_TRUE(host.updates.empty()); // the caller redraws what it was told
    // Off the picture: nothing stored; the rectangle is the dab's.
    host.dabs.clear();
    int32_t outside[2] = {-50 << 16, -50 << 16};
    Rect touched;
    dab_of_paint(ActiveBrushOwner::get().start_stroke(), outside, &touched, 0, 0, 0x10000, 0x10000, 0, 0, 0, false, clone_params);
    EXPECT_TRUE(host.dabs.empty());
    EXPECT_LT(touched.right, 0);
    EXPECT_LT(touched.bottom, 0);
}

// A single dab is a stroke of its own: handed a stroke of another brush, it
// is stored with that brush's state and settings, and the owner's brush is
// left as it was.
TEST_F(StrokeTest, SingleDabPaintsWithTheBrushOfTheStrokeItIsHanded) {
    Build();
    ActiveBrush handed = active_brush();
    handed.bdef.opacity = 0.5f;
    auto own = std::make_unique<stroke_context>(ActiveBrushOwner::get().start_stroke(), handed);
    own->binding = ActiveBrushOwner::get().engine().stroke.binding;
    StructuredCloneParams clone_params;
    struct Case {
        const char* what;
        stroke_context* stroke;
        const ActiveBrush* stored;
        int32_t opacity;
    };
    const Case cases[] = {
        {"handed", own.get(), &handed, 0x8000},
        {"the owner's", &ActiveBrushOwner::get().start_stroke(), &active_brush(), 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.dabs.clear();
        int32_t position[2] = {60 << 16, 100 << 16};
        Rect touched;
        doc->undo_suspended = true;
        dab_of_paint(*c.stroke, position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false,
                     clone_params);
        doc->undo_suspended = false;
        ASSERT_EQ(host.dabs.size(), 1u);
        EXPECT_EQ(host.dabs[0].state, &c.stored->BSR);
        EXPECT_EQ(host.dabs[0].opacity, c.opacity);
        EXPECT_EQ(c.stored->BSR.dab_x, position[0]);
        // The handed dab, first, leaves the owner's state as it was.
        if (c.stored == &handed) EXPECT_NE(active_brush().BSR.dab_x, position[0]);
    }
}

// A single dab on a layer paints the layer's pixels at the layer's own
// coordinates and nothing of the canvas; the kernels learn from the
// preferences whether the layer keeps its transparency and picks up colour.
TEST_F(StrokeTest, SingleDabPaintsIntoALayerAndLeavesTheCanvas) {
    Build();
    Picture::layer* sheet = Picture::make_picture_scrap(200, 300, 0x00000000u, false);
    ASSERT_NE(sheet, nullptr);
    drawing_picture = sheet;
    uint8_t preserve = 0, pick_up = 0;
    engine_context().preserve_transparency = &preserve;
    engine_context().pick_up_underlying = &pick_up;
    const std::vector<uint64_t> canvasBefore = Rows(doc);
    struct Case {
        int x, y;
        uint8_t preserve, pick_up;
    };
    // The last dab straddles the layer's right edge.
    const Case cases[] = {{40, 30, 0, 0}, {120, 100, 1, 0}, {200, 150, 0, 1}, {299, 60, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        preserve = c.preserve;
        pick_up = c.pick_up;
        host.dabs.clear();
        int32_t position[2] = {c.x << 16, c.y << 16};
        Rect touched;
        doc->undo_suspended = true;
        dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
        doc->undo_suspended = false;
        EXPECT_EQ(active_brush().BSR.transparent_target, c.preserve ? 0 : 1);
        EXPECT_EQ(active_brush().BSR.pick_up_underlying, c.pick_up);
        ASSERT_EQ(host.dabs.size(), 1u);
        Rect expected;
        get_pen_rect(host.dabs[0].dab, host.dabs[0].at, &expected);
        EXPECT_EQ(std::tie(touched.top, touched.left, touched.bottom, touched.right),
                  std::tie(expected.top, expected.left, expected.bottom, expected.right));
        EXPECT_EQ(PixelAt(sheet, c.x, c.y), 0xFF123456u);
        EXPECT_EQ(PixelAt(sheet, c.x, touched.bottom + 1), 0u);
    }
    EXPECT_GT(host.dabs.back().at.h + host.dabs.back().dab->width - host.dabs.back().dab->hot_spot_h, 300);
    EXPECT_EQ(Rows(doc), canvasBefore) << "the canvas is not painted";
    // On the canvas itself the target keeps no transparency.
    drawing_picture = doc;
    preserve = 0;
    int32_t position[2] = {40 << 16, 30 << 16};
    Rect touched;
    doc->undo_suspended = true;
    dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
    doc->undo_suspended = false;
    EXPECT_EQ(active_brush().BSR.transparent_target, 0);
    EXPECT_EQ(PixelAt(doc, 40, 30), 0xFF123456u);
    dispose_picture(sheet);
}

// The method table installs the opacity method's span procedure in the
// form the processor allows; the scalar form and the detected one paint the
// same picture.
TEST_F(StrokeTest, InstalledMethodPaintsAlikeInTheScalarAndTheDetectedForm) {
    register_span_proc(ActiveBrushOwner::get().engine(), "pen_opacity", stroke_form_kernel<0>);
    register_span_proc(ActiveBrushOwner::get().engine(), "pen_opacity_SSE", stroke_form_kernel<1>);
    register_span_proc(ActiveBrushOwner::get().engine(), "pen_opacity_AVX2", stroke_form_kernel<2>);
    Build();
    active_brush().bdef.pen_type = 2;
    const auto* support = Zantiq::Orvella::Brush::AVXProcessorSupport::getInstance();
    struct Run {
        bool sse, avx, avx2;
        int form;
    };
    const Run runs[] = {
        {false, false, false, 0},
        {true, support->isAVXEnabled(), support->isAVX2Enabled(), support->isAVX2Enabled() ? 2 : 1},
    };
    std::vector<std::vector<uint64_t>> pictures;
    for (const Run& r : runs) {
        Picture::canvas* c = Document(240, 240, 0x00FFFFFFu);
        drawing_picture = drawing_buffer = c;
        Picture::main_drawing_buffer = c;
        host.document = c;
        SelectBrushEngineProcessorOptions(ActiveBrushOwner::get().engine(), false, r.sse, r.avx, r.avx2);
        set_pen_type(ActiveBrushOwner::get());
        EXPECT_EQ(engine().stroke.binding.store, store_proc(pen_store));
        for (auto& n : g_stroke_form_calls) n = 0;
        Stroke({stroke_point(20, 20), stroke_point(200, 60), stroke_point(120, 220)}, 1, {0.5});
        Picture::done_with_undo();
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(g_stroke_form_calls[f] > 0, f == r.form) << "form " << f;
        pictures.push_back(Rows(c));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_NE(PixelAt(drawing_buffer, 200, 60), 0x00FFFFFFu);
    SelectBrushEngineProcessorOptions(ActiveBrushOwner::get().engine(), false, false, false, false);
    for (const char* name : {"pen_opacity", "pen_opacity_SSE", "pen_opacity_AVX2"})
        register_span_proc(ActiveBrushOwner::get().engine(), name, nullptr);
    Picture::main_drawing_buffer = doc;
    host.document = doc;
}

} // namespace

namespace {

bool stroke_varies(BrushCMPMessage message, BrushTrackingState*, uint32_t*) { return message == 2; }
bool stroke_still(BrushCMPMessage, BrushTrackingState*, uint32_t*) { return false; }
bool stroke_grades(BrushCMPMessage, BrushTrackingState*, uint32_t*) { return true; }
void stroke_jitter(int32_t*, BrushTrackingState*) {}
int g_stroke_variability_told = 0;
void stroke_variability_told() { ++g_stroke_variability_told; }

TEST_F(StrokeTest, StoreLevelProceduresFollowTheBrushsVariability) {
    register_color_proc("jitter_hsvcolor", stroke_varies);
    register_color_proc("jitter_rgbcolor", stroke_still);
    register_color_proc("gradation_color", stroke_grades);
    register_location_proc("jitter_location", stroke_jitter);
    struct VariabilityTold : IEngineColourHost {
        void color_variability_changed() override { stroke_variability_told(); }
    } told;
    EngineColourHost::set(&told);
    color_modify_proc standard = nullptr;
    engine_context().standard_colormodifyproc = &standard;
    struct Case {
        int16_t type;
        float jitter, graduation_jitter;
        int16_t graduation_animator;
        color_modify_proc colour, standard;
        bool location;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 1, stroke_varies, stroke_varies, false},
        {0, 0.3f, 0.0f, 1, stroke_varies, stroke_varies, true},
        {1, 0.0f, 0.0f, 1, nullptr, stroke_still, false},   // no variability, no grading
        {1, 0.0f, 0.5f, 1, stroke_grades, stroke_still, false},
        {1, 0.0f, 0.0f, 4, stroke_grades, stroke_still, false},
        {2, 0.0f, 0.0f, 1, nullptr, nullptr, false},        // nothing registered
    };
    g_stroke_variability_told = 0;
    for (const Case& c : cases) {
        brush_def_record& b = active_brush().bdef;
        b.color_variability_type = c.type;
        b.jitter = c.jitter;
        b.graduation_jitter = c.graduation_jitter;
        b.graduation_animator = c.graduation_animator;
        set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
        EXPECT_EQ(colour_proc, c.colour) << c.type;
        EXPECT_EQ(standard, c.standard) << c.type;
        EXPECT_EQ(locmodifyproc != nullptr, c.location) << c.type;
    }
    EXPECT_EQ(g_stroke_variability_told, int(std::size(cases)));
    EXPECT_EQ(engine().slots.updateproc, engine_draw_picture);
    for (const char* name : {"jitter_hsvcolor", "jitter_rgbcolor", "gradation_color"})
        register_color_proc(name, nullptr);
    register_location_proc("jitter_location", nullptr);
    engine().slots.updateproc = nullptr;
}

} // namespace

namespace {

// Dabs left of or above the picture's origin pick their sub-pixel phase by
// floor division, never a phase before the pen's first.
TEST_F(StrokeTest, DabLeftOfTheOriginPicksAValidPhase) {
    active_brush().bdef.radius = 2.0f;
    Build();
    aa_pen* pen = pen_set().pen_vector[0];
    ASSERT_GT(pen->phases, 1);
    const int s = pen->phases;
    for (double x : {-0.6, -1.3, -0.1}) {
        int32_t position[2] = {int32_t(x * 65536), int32_t(x * 65536)};
        Point at;
        pen_header* dab = nullptr;
        aa_brush_coerce(position, pen, &at, &dab);
        const int64_t X = int64_t(std::floor(x * s + 0.5));
        const int phase_index = int(((X % s) + s) % s);
        EXPECT_EQ(dab, dab_header(pen->dab[size_t(phase_index * (s + 1))])) << x;
        EXPECT_EQ(at.h, int16_t(X >> (s == 2 ? 1 : s == 4 ? 2 : 3))) << x;
    }
    doc->undo_suspended = true;
    Stroke({stroke_point(-0.6, -0.6), stroke_point(3, 3)});
    doc->undo_suspended = false;
    EXPECT_GT(PixelAt(doc, 0, 0) >> 24, 0u);
}

TEST_F(StrokeTest, MoreAxesThanCopiesAreLimitedToTwelve) {
    Build();
    const std::vector<double> angles(20, 0.25);
    doc->undo_suspended = true;
    Stroke({stroke_point(100, 100), stroke_point(104, 100)}, 20, angles);
    doc->undo_suspended = false;
    // 24 copies, each with its first-point dab and one 2.5 px along.
    EXPECT_EQ(host.dabs.size(), 24u * 2u);
}

} // namespace

namespace {

TEST_F(StrokeTest, RedrawRectanglesAreClippedToThePictureAndStrokeDirectionIsReported) {
    Build();
    int32_t direction = 0;
    params.direc = &direction;
    doc->undo_suspended = true;
    const double centre[2] = {0, 0};
    Utility::BrushSavePnt p = stroke_point(2, 717);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
    EXPECT_EQ(direction, 0x640000); // no direction yet
    p = stroke_point(2, 707);
    BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_draw_end(stroke, 0);
    doc->undo_suspended = false;
    EXPECT_NEAR(direction / 65536.0, -std::numbers::pi / 2, 1e-3); // straight up
    EXPECT_NEAR(g_engine_stroke().direction, 1.5 * std::numbers::pi, 1e-3);
    ASSERT_FALSE(host.updates.empty());
    for (const Rect& r : host.updates) {
        EXPECT_EQ(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, 720);
        EXPECT_LT(r.top, r.bottom);
    }
    EXPECT_EQ(host.updates.front().bottom, 720);
}

} // namespace

namespace {

// ---- what the dab output hands on, read from its results

// The animation fractions a test hands out: size (controller 2), angle (3)
// and depth (12); 1.0 for the others. And the mapped tilt that picks the
// squeeze.
int32_t g_stroke_size_fraction = 0x10000, g_stroke_angle_fraction = 0x10000, g_stroke_depth_fraction = 0x10000;
double g_stroke_mapped_tilt = 0.0;

int32_t stroke_test_fraction(int, bool, float, int, BrushTrackingState*, int controller) {
    switch (controller) {
    case 2: return g_stroke_size_fraction;
    case 3: return g_stroke_angle_fraction;
    case 12: return g_stroke_depth_fraction;
    default: return 0x10000;
    }
}

// Every animation fraction is taken from stroke_test_fraction.
class SeamFractions : public IStrokeDynamics {
public:
    int32_t animation_fraction(const stroke_context&, const brush_def_record&, int animator,
                               bool invert, float direction, int treatment,
                               BrushTrackingState* state, int controller) override {
        return stroke_test_fraction(animator, invert, direction, treatment, state, controller);
    }
};

double stroke_test_mapped_tilt(double) { return g_stroke_mapped_tilt; }

// The tablet of these tests maps every tilt to g_stroke_mapped_tilt.
class StrokeTestToolHost : public IEngineToolHost {
public:
    double mapped_tilt(double tilt) override { return stroke_test_mapped_tilt(tilt); }
};

// The state's depth at each depth store; the store then paints for real.
struct stroke_depth_record {
    std::vector<int32_t> depths;
    std::vector<uint16_t> depths_88;
};
stroke_depth_record g_stroke_depths;

void stroke_depth_recording_store(stroke_context& stroke, pen_header* pen, Point at, int* position,
                                  Picture::picture* target, brush_state_record* state) {
    g_stroke_depths.depths.push_back(state->depth);
    g_stroke_depths.depths_88.push_back(state->depth_88);
    pen_depth_store(stroke, pen, at, position, target, state);
}

// Depth: the dab's depth (8.8) in proportion to its coverage.
void stroke_depth_kernel(VectorBrushMessage* m, brush_state_record* state) {
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) m->depth[i] = uint32_t(state->depth_88) * m->mask[i] / 255;
}

// Test seams of the dab output set for one test and taken away after it.
struct DabOutputSeams {
    DabOutputSeams(Picture::canvas* doc) : document(doc) {
        g_stroke_size_fraction = g_stroke_angle_fraction = g_stroke_depth_fraction = 0x10000;
        g_stroke_mapped_tilt = 0.0;
        g_stroke_depths = stroke_depth_record{};
        static SeamFractions fractions;
        StrokeDynamics::set(&fractions);
        static StrokeTestToolHost tool_host;
        EngineToolHost::set(&tool_host);
        document->undo_suspended = true;
    }
    ~DabOutputSeams() {
        engine().stroke.binding.depth_span = nullptr;
        engine().stroke.binding.depth_store = nullptr;
        document->undo_suspended = false;
    }
    Picture::canvas* document;
};

// A brush of 8 size steps (half to full radius), 8 angle steps over half a
// turn and 4 squeeze steps (half to full width). The pen of a dab is the one
// built for the size step its size fraction rounds to (half a step up), the
// angle step its angle fraction rounds to, and the squeeze step its mapped
// tilt reaches (whole steps only); fractions beyond 0..1 take the end steps.
// Each pen is recognised by what it was built for: its orientation matrix
// (angle and squeeze) and its radius among the pens of that matrix (size).
TEST_F(StrokeTest, PenFollowsTheSizeAngleAndSqueezeSteps) {
    DabOutputSeams seams(doc);
    brush_def_record& b = active_brush().bdef;
    b.min_radius_fraction = 0.5f;
    b.radius_log = 1.1f;
    b.delta_angle = float(std::numbers::pi);
    b.min_angle = float(std::numbers::pi / 7);
    b.min_x_squeeze = 0.5f;
    b.squeeze_log = 1.25f;
    Build();
    ASSERT_EQ(pen_set().n_rad_steps, 8);
    ASSERT_EQ(pen_set().n_ang_steps, 8);
    ASSERT_EQ(pen_set().n_squeeze_steps, 4);
    pen_steps steps;
    ASSERT_TRUE(compute_pen_steps(b, steps));

    // Half a size or angle step is 1/14 of the range: 4681.14 in 16.16.
    struct Case {
        int32_t size, angle;
        double tilt;
        int size_step, angle_step, squeeze_step;
    };
    const Case cases[] = {
        {0, 0, 0.0, 0, 0, 0},
        {0x10000, 0x10000, 1.0, 7, 7, 3},
        {4681, 4681, 0.0, 0, 0, 0},
        {4682, 4682, 0.0, 1, 1, 0},
        {0x8000, 0x8000, 0.66, 4, 4, 1}, // 3.5 steps round up; 1.98 squeeze steps are 1
        {0x4000, 0xC000, 0.67, 2, 5, 2}, // 1.75 and 5.25 steps; 2.01 squeeze steps
        {0x18000, -0x1000, 1.5, 7, 0, 3},
        {-0x1000, 0x18000, -0.5, 0, 7, 0},
        {0x10000, 0, 0.34, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << ", " << c.angle << ", " << c.tilt);
        g_stroke_size_fraction = c.size;
        g_stroke_angle_fraction = c.angle;
        g_stroke_mapped_tilt = c.tilt;
        Utility::BrushSavePnt p = stroke_point(100, 100);
        BrushTrackingState state{&p, 0, 0x10000, 0};
        const aa_pen* pen =
            evaluate_pen(g_engine_stroke(), g_engine_stroke().copies[0], &state);
        ASSERT_NE(pen, nullptr);

        // The radii of the pens built for a squeeze and angle step, smallest first.
        auto radii = [&](int squeeze_step, int angle_step, int32_t inverse[4]) {
            int32_t x, y, angle, forward[4];
            do_squeeze_step(steps, squeeze_step, x, y);
            do_angular_step(steps, b.base_angle, angle_step, x, y, angle, forward, inverse);
            std::vector<int32_t> found;
            for (int i = 0; i < pen_set().nvector; ++i) {
                const aa_pen* other = pen_set().pen_vector[i];
                if (std::equal(inverse, inverse + 4, other->inverse)) found.push_back(other->radius);
            }
            std::sort(found.begin(), found.end());
            return found;
        };
        int32_t inverse[4];
        const std::vector<int32_t> sizes = radii(c.squeeze_step, c.angle_step, inverse);
        EXPECT_TRUE(std::equal(inverse, inverse + 4, pen->inverse)) << "the angle or squeeze step";
        ASSERT_EQ(sizes.size(), 8u);
        EXPECT_EQ(pen->radius, sizes[size_t(c.size_step)]) << "the size step";
        // The dab's matrix is the chosen pen's.
        EXPECT_TRUE(std::equal(engine().backwards, engine().backwards + 4, pen->inverse));

        // A single dab takes its size and angle fractions as given, on the
        // unsqueezed pens, with the same rounding.
        const std::vector<int32_t> unsqueezed = radii(0, c.angle_step, inverse);
        int32_t position[2] = {100 << 16, 100 << 16};
        Rect touched;
        dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, c.size, c.angle, 0x10000, 0x10000, 0, 0, 0, false, clone);
        EXPECT_EQ(cur_radius, unsqueezed[size_t(c.size_step)]) << "the single dab's size step";
    }
}

// The depth a dab hands to the depth store is the brush's depth times its
// animation (16.16), and as 8.8 its bits 8 to 23; a fully covered pixel of
// the depth plane takes that height. Strokes and single dabs alike.
TEST_F(StrokeTest, DepthHandedToTheDepthStoreAndTheHeightItLeaves) {
    DabOutputSeams seams(doc);
    Build();
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, doc->width, doc->height, 0, RIP::tile_data_pixels,
                                               true, 0, 0));
    active_brush().bdef.z_drawing_mask = 2; // depth only
    engine().stroke.binding.depth_span = stroke_depth_kernel;
    engine().stroke.binding.depth_store = stroke_depth_recording_store;
    struct Case {
        float depth;
        int32_t animation;
        int32_t value; // 16.16
        uint16_t value_88;
    };
    const Case cases[] = {
        {0.5f, 0x10000, 0x8000, 0x80},   {1.0f, 0x10000, 0x10000, 0x100},
        {2.75f, 0x10000, 0x2C000, 0x2C0}, {1.0f, 0x4000, 0x4000, 0x40},
        {0.01f, 0x10000, 655, 0x02},     {0.75f, 0x8000, 0x6000, 0x60},
    };
    int x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " at " << c.animation);
        active_brush().bdef.depth = c.depth;
        g_stroke_depth_fraction = c.animation;
        host.dabs.clear();
        host.updates.clear();
        g_stroke_depths = stroke_depth_record{};
        // A stroke's dab: the depth follows its animation.
        Utility::BrushSavePnt p = stroke_point(x, 50);
        BrushTrackingState state{&p, 0, 0, 0};
        output_point(g_engine_stroke(), nullptr, 0, &state, params, clone, 0x10000);
        // A single dab: the brush's depth as it is.
        int32_t position[2] = {x << 16, 150 << 16};
        Rect touched;
        dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
        ASSERT_EQ(g_stroke_depths.depths.size(), 2u);
        EXPECT_EQ(g_stroke_depths.depths[0], c.value);
        EXPECT_EQ(g_stroke_depths.depths_88[0], c.value_88);
        const int32_t plain = int32_t(std::trunc(c.depth * 65536.0 + 0.5));
        EXPECT_EQ(g_stroke_depths.depths[1], plain);
        EXPECT_EQ(g_stroke_depths.depths_88[1], uint16_t(plain >> 8));
        EXPECT_TRUE(host.dabs.empty()) << "depth only";
        unsigned int height = 0;
        ASSERT_TRUE(tile_store::get_row(doc->depth_db.get(), 50, x, 1, &height));
        EXPECT_EQ(height, c.value_88);
        ASSERT_TRUE(tile_store::get_row(doc->depth_db.get(), 150, x, 1, &height));
        EXPECT_EQ(height, uint16_t(plain >> 8));
        x += 40;
    }
}

// Along a straight segment whose length is a whole number of dab spacings the
// last dab lands on its end: n spacings lay n dabs and leave nothing; one
// unit shorter lays n - 1 and leaves all but one unit of a spacing, one unit
// longer lays n and leaves that unit.
TEST_F(StrokeTest, SegmentOfWholeSpacingsLaysExactlyThatManyDabs) {
    DabOutputSeams seams(doc);
    Build();
    cur_radius = pen_set().pen_vector[0]->radius; // as the stroke's first dab leaves it
    struct Direction {
        int32_t x, y;
    };
    const Direction directions[] = {{0x10000, 0}, {0, -0x10000}, {39322, 52429}, {-46341, 46341}};
    for (const Direction& d : directions) {
        const int32_t s = dab_spacing(g_engine_stroke(), d.x, d.y);
        ASSERT_GT(s, 0x20000);
        for (int n : {1, 4, 7}) {
            for (int extra : {-1, 0, 1}) {
                SCOPED_TRACE(::testing::Message() << d.x << "," << d.y << ": " << n << " spacings " << extra);
                host.dabs.clear();
        host.updates.clear();
        g_stroke_depths = stroke_depth_record{};
        g_engine_stroke().copies[0].last_point = stroke_point(150, 100);
        g_engine_stroke().copies[0].phase_init = false;
        int remaining = n * s + extra;
        output_next_point(g_engine_stroke(), nullptr, 0, params, clone, remaining, d.x, d.y, 0, 0, 0, 0, 0, 0);
        const size_t laid = size_t(extra < 0 ? n - 1 : n);
        EXPECT_EQ(host.dabs.size(), laid);
        EXPECT_EQ(remaining, extra < 0 ? s - 1 : extra);
        EXPECT_EQ(g_engine_stroke().copies[0].phase, s);
            }
        }
    }
}

// The dab spacing works on the stroke it is handed: a segment laid on a
// stroke of its own starts from that stroke's copy record (last point, phase)
// and moves it on, and the engine's stroke is left as it was; its dabs are
// stored with the handed stroke's method binding, not the engine's.
TEST_F(StrokeTest, SegmentsAreLaidOnTheStrokeTheyAreHanded) {
    DabOutputSeams seams(doc);
    Build();
    cur_radius = pen_set().pen_vector[0]->radius;
    const int32_t s = dab_spacing(g_engine_stroke(), 0x10000, 0);
    ASSERT_GT(s, 0x20000);
    stroke_copy_state& engine_copy = g_engine_stroke().copies[0];
    engine_copy.last_point = stroke_point(20, 20);
    engine_copy.phase_init = true;
    engine_copy.phase = 7;
    const stroke_copy_state engine_before = engine_copy;
    auto own = std::make_unique<stroke_context>(g_engine_stroke(), active_brush());
    // The handed stroke stores its dabs with its own method binding.
    own->binding = g_engine_stroke().binding;
    own->copies[0].last_point = stroke_point(150, 100);
    own->copies[0].phase_init = false;
    host.dabs.clear();
    int remaining = 3 * s;
    output_next_point(*own, nullptr, 0, params, clone, remaining, 0x10000, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(host.dabs.size(), 3u);
    EXPECT_EQ(remaining, 0);
    EXPECT_TRUE(own->copies[0].phase_init);
    EXPECT_EQ(own->copies[0].phase, s);
    EXPECT_EQ(engine_copy.phase, engine_before.phase);
    EXPECT_EQ(engine_copy.last_point.x, engine_before.last_point.x);
    EXPECT_EQ(engine_copy.last_point.y, engine_before.last_point.y);
    // From the handed stroke's last point, one spacing apart.
    ASSERT_EQ(host.dabs.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(host.dabs[size_t(k)].x, (150 << 16) + (k + 1) * s) << k;
    // A handed stroke bound to no store procedure stores no dab, whatever
    // the engine's stroke is bound to.
    own->binding.store = nullptr;
    host.dabs.clear();
    remaining = 3 * s;
    output_next_point(*own, nullptr, 0, params, clone, remaining, 0x10000, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(remaining, 0);
    EXPECT_TRUE(host.dabs.empty());
    EXPECT_EQ(engine().stroke.binding.store, store_proc(stroke_recording_store));
}

// The tools load colours from their brush with no tracked point: the
// bristles' and the knife's loads (and the bristles' re-load), the rendered
// brush's base colour. Each, set up with `handed`, gives the colours it took.
enum class Medium { kPen, kBristles, kBristleReload, kKnife, kRendered };

std::vector<uint32_t> tool_loads(Medium medium, ActiveBrush& handed, uint32_t colour) {
    // A small point set for the bristles to be laid out from.
    speckle_set& points = engine().speckles;
    const speckle_set saved = points;
    std::vector<speckle_point> grid(16);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = {(double(i % 4) + 0.5) / 4, (double(i / 4) + 0.5) / 4};
    points.points = grid.data();
    points.count = int16_t(grid.size());
    points.avg_min_dist = 0.25;
    handed.bdef.feature_size = 1.0f;
    CBrushGlobals globals;
    globals.color = colour;
    globals.speckles = &points;
    std::vector<uint32_t> taken;
    if (medium == Medium::kRendered) {
        CRenderedBrush tool(kRenderedBrushType, &globals);
        for (int k = 0; k < 4; ++k) {
            tool.SetUp(ActiveBrushOwner::get().engine(), handed);
            taken.push_back(tool.base_color().value);
        }
    } else {
        std::unique_ptr<CBristleBrush> tool(medium == Medium::kKnife ? CKnifeBrush::Create(6, &globals)
                                                                      : CBristleBrush::Create(0, &globals));
        EXPECT_NE(tool, nullptr);
        if (tool) {
            tool->SetUp(ActiveBrushOwner::get().engine(), handed);
            if (medium == Medium::kBristleReload) tool->SetColor(CPixel(colour));
            for (int i = 0; i < tool->bristle_count(); ++i) taken.push_back(tool->bristles()[i].colour);
        }
    }
    points = saved;
    EXPECT_GT(taken.size(), 1u);
    return taken;
}

// A stroke spaces, shades and stores its dabs by the brush it was handed, not
// by the program's current brush: a handed brush of twice the advance lays
// half the dabs over the same length, one of half the opacity stores its dabs
// at half opacity; each dab is stored with the handed brush's state, which
// keeps the last dab's place, and the current brush is left as it was. The
// colours vary by the handed brush's settings, in the dabs and in what the
// tools load from it.
TEST_F(StrokeTest, DabsFollowTheBrushTheStrokeWasHanded) {
    DabOutputSeams seams(doc);
    Build();
    cur_radius = pen_set().pen_vector[0]->radius;
    const int32_t s = dab_spacing(g_engine_stroke(), 0x10000, 0);
    ASSERT_GT(s, 0x20000);
    // The engine's own colour procedures, chosen from a brush's settings; a
    // full red for the hue to turn.
    register_color_proc("jitter_hsvcolor", jitter_hsvcolor);
    register_color_proc("gradation_color", gradation_color);
    const uint32_t hsv_before = *engine_context().current_hsv;
    *engine_context().current_hsv = Utility::RGBToHSV(CPixel(0x00FF0000u)).value;
    const uint32_t rgb_before = current_rgb;
    current_rgb = 0x00FF0000u;
    const brush_def_record plain = active_brush().bdef;
    const uint32_t plain_colour = active_brush().BSR.cur_color;
    struct Case {
        const char* what;
        void (*own)(brush_def_record& b); // the owner's brush (null: as it is)
        void (*hand)(brush_def_record& b);
        Medium medium;
        int spacings;    // the handed brush's spacing, in the current brush's
        int32_t opacity; // the state's opacity each dab is stored with
        bool varied;     // each colour varies from the brush's
    };
    const auto full_hue = [](brush_def_record& b) { b.h_jitter = 1.0f; };
    const auto no_hue = [](brush_def_record& b) { b.h_jitter = 0.0f; };
    const Case cases[] = {
        {"twice the advance", nullptr, [](brush_def_record& b) { b.advance *= 2; }, Medium::kPen, 2, 0x10000, false},
        {"half the opacity", nullptr, [](brush_def_record& b) { b.opacity = 0.5f; }, Medium::kPen, 1, 0x8000, false},
        {"hue varies, the owner's not", nullptr, full_hue, Medium::kPen, 1, 0x10000, true},
        {"the owner's hue varies, not the handed", full_hue, no_hue, Medium::kPen, 1, 0x10000, false},
        {"bristles: hue varies, the owner's not", nullptr, full_hue, Medium::kBristles, 0, 0, true},
        {"bristles: the owner's hue varies", full_hue, no_hue, Medium::kBristles, 0, 0, false},
        {"bristle re-load: hue varies, the owner's not", nullptr, full_hue, Medium::kBristleReload, 0, 0, true},
        {"bristle re-load: the owner's hue varies", full_hue, no_hue, Medium::kBristleReload, 0, 0, false},
        {"knife: hue varies, the owner's not", nullptr, full_hue, Medium::kKnife, 0, 0, true},
        {"knife: the owner's hue varies", full_hue, no_hue, Medium::kKnife, 0, 0, false},
        {"rendered: hue varies, the owner's not", nullptr, full_hue, Medium::kRendered, 0, 0, true},
        {"rendered: the owner's hue varies", full_hue, no_hue, Medium::kRendered, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        active_brush().bdef = plain;
        if (c.own) c.own(active_brush().bdef);
        set_standard_store_level_procs(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush());
        const ActiveBrush current = active_brush();
        ASSERT_EQ(current.bdef.opacity, 1.0f);
        ActiveBrush handed = current;
        c.hand(handed.bdef);
        if (c.medium != Medium::kPen) {
            const std::vector<uint32_t> taken = tool_loads(c.medium, handed, current_rgb);
            const bool any_varied = std::any_of(taken.begin(), taken.end(),
                                                [&](uint32_t k) { return (k & 0x00FFFFFFu) != current_rgb; });
            EXPECT_EQ(any_varied, c.varied);
            EXPECT_EQ(active_brush().bdef.h_jitter, current.bdef.h_jitter);
            continue;
        }
        auto own = std::make_unique<stroke_context>(g_engine_stroke(), handed);
        own->binding = g_engine_stroke().binding;
        // The spacing, within the rounding of the 16.16 steps.
        const int32_t handed_s = dab_spacing(*own, 0x10000, 0);
        EXPECT_NEAR(handed_s, c.spacings * s, 16);
        own->copies[0].last_point = stroke_point(150, 100);
        host.dabs.clear();
        int remaining = 2 * handed_s;
        output_next_point(*own, nullptr, 0, params, clone, remaining, 0x10000, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_EQ(host.dabs.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const stroke_dab& d = host.dabs[size_t(k)];
            EXPECT_EQ(d.x, (150 << 16) + (k + 1) * handed_s) << k;
            EXPECT_EQ(d.state, &handed.BSR) << k;
            EXPECT_EQ(d.opacity, c.opacity) << k;
            EXPECT_EQ(d.colour != plain_colour, c.varied) << k;
        }
        if (c.varied) EXPECT_NE(host.dabs[0].colour, host.dabs[1].colour);
        EXPECT_EQ(handed.BSR.dab_x, host.dabs.back().x);
        EXPECT_EQ(handed.BSR.cur_color, plain_colour);
        EXPECT_EQ(active_brush().bdef.advance, current.bdef.advance);
        EXPECT_EQ(active_brush().BSR.opacity, current.BSR.opacity);
        EXPECT_EQ(active_brush().BSR.dab_x, current.BSR.dab_x);
    }
    *engine_context().current_hsv = hsv_before;
    current_rgb = rgb_before;
    register_color_proc("jitter_hsvcolor", nullptr);
    register_color_proc("gradation_color", nullptr);
    colour_proc = nullptr;
    engine().slots.updateproc = nullptr;
}

// The entry points paint the stroke they are handed with that stroke's brush
// from its first point to its end, its mirror copy included: it lays the
// dabs the owner's stroke lays once the owner has that brush, stored with its
// own state, and leaves the owner's brush and the engine's stroke as they
// were.
TEST_F(StrokeTest, TheEntryPointsPaintTheHandedStrokeWithItsBrushThroughout) {
    DabOutputSeams seams(doc);
    Build();
    cur_radius = pen_set().pen_vector[0]->radius;
    stroke_context& owners = ActiveBrushOwner::get().start_stroke();
    ActiveBrush handed = active_brush();
    handed.bdef.advance *= 2;
    handed.bdef.opacity = 0.5f;
    const brush_def_record owners_variant = active_brush().bdef;
    const int32_t owners_dab_x = active_brush().BSR.dab_x;
    const double centre[2] = {360.0, 360.0};
    const double angles[1] = {0.0};
    struct laid {
        int32_t x, y, opacity;
        const brush_state_record* state;
        bool operator==(const laid&) const = default;
    };
    const auto paint = [&](stroke_context& stroke) {
        host.dabs.clear();
        Utility::BrushSavePnt a = stroke_point(100, 100), b = stroke_point(300, 140);
        BrushEngine_brush_first_point(stroke, &a, params, clone, false, 1, angles, 0.0, centre);
        BrushEngine_brush_next_point(stroke, &b, params, clone, false, 1, angles, 0.0, centre);
        BrushEngine_brush_draw_end(stroke, 1);
        std::vector<laid> dabs;
        for (const stroke_dab& d : host.dabs) dabs.push_back({d.x, d.y, d.opacity, d.state});
        return dabs;
    };
    auto own = std::make_unique<stroke_context>(owners, handed);
    own->binding = owners.binding;
    const std::vector<laid> by_handed = paint(*own);
    ASSERT_FALSE(by_handed.empty());
    bool mirrored = false;
    for (const laid& d : by_handed) {
        EXPECT_EQ(d.state, &handed.BSR);
        EXPECT_EQ(d.opacity, 0x8000);
        mirrored = mirrored || d.x > (360 << 16);
    }
    EXPECT_TRUE(mirrored) << "the mirror copy paints with the handed brush too";
    EXPECT_FALSE(active_brush().bdef != owners_variant);
    EXPECT_EQ(active_brush().BSR.dab_x, owners_dab_x);
    EXPECT_EQ(owners.painting, &active_brush());
    EXPECT_FALSE(owners.handed);

    active_brush().bdef = handed.bdef;
    std::vector<laid> by_owner = paint(ActiveBrushOwner::get().start_stroke());
    ASSERT_EQ(by_owner.size(), by_handed.size());
    for (laid& d : by_owner) {
        EXPECT_EQ(d.state, &active_brush().BSR);
        d.state = &handed.BSR;
    }
    EXPECT_TRUE(by_owner == by_handed);
}

// A dab is stored only where it overlaps the picture. One that touches an edge
// from outside (its last row or column just beyond the picture) is neither
// stored nor redrawn, and a single dab's rectangle stays its own; moved one
// pixel in, it paints one row or column, redrawn as that much.
TEST_F(StrokeTest, DabTouchingAnEdgeFromOutsideIsNotStored) {
    DabOutputSeams seams(doc);
    Build();
    const aa_pen* pen = pen_set().pen_vector[0];
    const pen_header& head = *dab_header(pen->dab[0]);
    // A whole-pixel position picks the first phase, whose dab this is.
    const int above = head.hot_spot_v - head.height;         // bottom row at -1
    const int leftOf = head.hot_spot_h - head.width;         // right column at -1
    const int below = doc->height + head.hot_spot_v;         // top row at the height
    const int rightOf = doc->width + head.hot_spot_h;        // left column at the width
    struct Case {
        const char* edge;
        int x, y;
        int in_x, in_y; // one pixel towards the picture
        Rect painted;   // of the dab moved in
    };
    const Case cases[] = {
        {"top", 150, above, 0, 1, {0, 0, 1, 0}},
        {"left", leftOf, 100, 1, 0, {0, 0, 0, 1}},
        {"bottom", 150, below, 0, -1, {int16_t(doc->height - 1), 0, int16_t(doc->height), 0}},
        {"right", rightOf, 100, -1, 0, {0, int16_t(doc->width - 1), 0, int16_t(doc->width)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        host.dabs.clear();
        host.updates.clear();
        g_stroke_depths = stroke_depth_record{};
        Utility::BrushSavePnt p = stroke_point(c.x, c.y);
        BrushTrackingState state{&p, 0, 0, 0};
        output_point(g_engine_stroke(), nullptr, 0, &state, params, clone, 0x10000);
        EXPECT_TRUE(host.dabs.empty());
        EXPECT_TRUE(host.updates.empty());
        int32_t position[2] = {c.x << 16, c.y << 16};
        Rect touched;
        dab_of_paint(ActiveBrushOwner::get().start_stroke(), position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
        EXPECT_TRUE(host.dabs.empty());
        Rect own;
        get_pen_rect(const_cast<pen_header*>(&head), Point{int16_t(c.y), int16_t(c.x)}, &own);
        EXPECT_EQ(std::tie(touched.top, touched.left, touched.bottom, touched.right),
                  std::tie(own.top, own.left, own.bottom, own.right));

        p = stroke_point(c.x + c.in_x, c.y + c.in_y);
        output_point(g_engine_stroke(), nullptr, 0, &state, params, clone, 0x10000);
        ASSERT_EQ(host.dabs.size(), 1u);
        ASSERT_EQ(host.updates.size(), 1u);
        const Rect& r = host.updates[0];
        if (c.in_y != 0) {
            EXPECT_EQ(r.top, c.painted.top);
            EXPECT_EQ(r.bottom, c.painted.bottom);
        } else {
            EXPECT_EQ(r.left, c.painted.left);
            EXPECT_EQ(r.right, c.painted.right);
        }
    }
}

} // namespace

namespace {

// Each dab a colour of its own, so that the order of overlapping dabs and
// each dab's own brush state show in the pixels.
uint32_t g_batch_colour_step = 0;
bool batch_colour_walk(BrushCMPMessage message, BrushTrackingState*, uint32_t* colour) {
    if (message != kCMPModify) return message == kCMPIsActive;
    *colour = (++g_batch_colour_step * 2654435761u) & 0xFFFFFF;
    return true;
}

// A paper grain that depends on the position only, from any thread.
const unsigned char* batch_grain_row(int h, int v, int count) {
    thread_local std::vector<unsigned char> row;
    row.resize(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) row[size_t(i)] = uint8_t((h + i) * 37 + v * 11);
    return row.data();
}

TEST_F(StrokeTest, BatchedSegmentsPaintAndUndoAsDabByDabOnAnyNumberOfThreads) {
    struct Case {
        int pen_type; // 2 opacity, 5 grain opacity
        float radius;
    };
    const Case cases[] = {{2, 5.0f}, {2, 10.0f}, {2, 30.0f}, {2, 150.0f}, {5, 10.0f}, {5, 150.0f}};
    const int threads_before = omp_get_max_threads();
    register_engine_procs(ActiveBrushOwner::get().engine()); // the real kernels
    grain_testing::use_grain(batch_grain_row);
    colour_proc = batch_colour_walk;
    // A zig-zag with varying pressure over several tiles and back over them.
    std::vector<Utility::BrushSavePnt> zigzag;
    for (int i = 0; i < 9; ++i) {
        Utility::BrushSavePnt p = stroke_point(40 + 80 * i, i % 2 ? 660 : 60);
        p.pressure = 0x4000 + 0x1800 * i;
        zigzag.push_back(p);
    }
    zigzag.push_back(stroke_point(60, 360));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pen " << c.pen_type << " radius " << c.radius);
        active_brush().bdef.radius = c.radius;
        active_brush().bdef.opacity = 0.6f;
        Build();
        active_brush().bdef.pen_type = int16_t(c.pen_type);
        std::vector<uint64_t> blank, painted;
        // Dab by dab; batched from the large dabs on (the program's way);
        // every dab batched.
        for (int32_t from : {0, 32768, 1}) {
            const bool batch = from != 0;
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message() << "batched from " << from << " pixels, " << threads
                                                << " threads");
                Picture::canvas* d = Document(720, 720, 0x00FFFFFFu);
                drawing_picture = drawing_buffer = d;
                Picture::main_drawing_buffer = d;
                host.document = d;
                set_pen_type(ActiveBrushOwner::get());
                ASSERT_EQ(engine().stroke.binding.store, store_proc(pen_store));
                ASSERT_NE(engine().stroke.binding.span, nullptr);
                engine_context().batch_dabs = batch;
                engine_context().batch_dab_pixels = from;
                omp_set_num_threads(threads);
                // One thread has nothing to share out: its dabs go one by one.
                EXPECT_EQ(DabBatch::brush_is_plain(g_engine_stroke(), d), batch && threads > 1);
                g_batch_colour_step = 0;
                const std::vector<uint64_t> before = Rows(d);
                Stroke(zigzag);
                EXPECT_EQ(engine_context().dab_batch, nullptr);
                Picture::done_with_undo();
                const std::vector<uint64_t> after = Rows(d);
                Picture::undo(false);
                const std::vector<uint64_t> undone = Rows(d);
                EXPECT_EQ(undone, before);
                Picture::redo();
                EXPECT_EQ(Rows(d), after);
                if (painted.empty()) {
                    blank = before;
                    painted = after;
                    EXPECT_NE(painted, blank);
                } else {
                    EXPECT_EQ(after, painted);
                }
            }
        }
    }
    // The alpha blend draws its noise from a running position, so its pixels
    // follow the order of the spans: it goes dab by dab.
    active_brush().bdef.pen_type = 46;
    set_pen_type(ActiveBrushOwner::get());
    EXPECT_NE(engine().stroke.binding.span, nullptr);
    EXPECT_FALSE(DabBatch::brush_is_plain(g_engine_stroke(), doc));
    omp_set_num_threads(threads_before);
    engine_context().batch_dabs = true;
    engine_context().batch_dab_pixels = 32768;
    grain_testing::use_grain(nullptr);
    colour_proc = nullptr;
    for (const span_proc_forms& f : span_proc_list())
        for (const char* form : {"", "_SSE", "_AVX2"})
            register_span_proc(ActiveBrushOwner::get().engine(), std::string(f.name) + form,
                               nullptr);
    Picture::main_drawing_buffer = doc;
    host.document = doc;
    drawing_picture = drawing_buffer = doc;
}

} // namespace

namespace {

// The real opacity kernels paint a zig-zag of small dabs alike in their scalar form and in the
// form the processor allows, whose last pixels of a row go as one more group overlapping the
// group before; undo gives the blank picture back.
TEST_F(StrokeTest, RealOpacityKernelsPaintSmallDabsAlikeInEveryForm) {
    register_engine_procs(ActiveBrushOwner::get().engine());
    colour_proc = batch_colour_walk;
    const auto* support = Zantiq::Orvella::Brush::AVXProcessorSupport::getInstance();
    std::vector<Utility::BrushSavePnt> zigzag;
    for (int i = 0; i < 12; ++i) {
        Utility::BrushSavePnt p = stroke_point(20 + 17 * i, i % 2 ? 215 : 25);
        p.pressure = 0x5000 + 0x1000 * i;
        zigzag.push_back(p);
    }
    for (const float radius : {2.5f, 5.0f, 10.0f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        active_brush().bdef.radius = radius;
        active_brush().bdef.opacity = 0.55f;
        Build();
        active_brush().bdef.pen_type = 2;
        std::vector<std::vector<uint64_t>> pictures;
        for (const bool vector : {false, true}) {
            Picture::canvas* c = Document(240, 240, 0x00FFFFFFu);
            drawing_picture = drawing_buffer = c;
            Picture::main_drawing_buffer = c;
            host.document = c;
            SelectBrushEngineProcessorOptions(ActiveBrushOwner::get().engine(), false, vector,
                                              vector && support->isAVXEnabled(),
                                              vector && support->isAVX2Enabled());
            set_pen_type(ActiveBrushOwner::get());
            ASSERT_NE(engine().stroke.binding.span, nullptr);
            g_batch_colour_step = 0;
            const std::vector<uint64_t> blank = Rows(c);
            Stroke(zigzag);
            Picture::done_with_undo();
            pictures.push_back(Rows(c));
            EXPECT_NE(pictures.back(), blank);
            Picture::undo(false);
            EXPECT_EQ(Rows(c), blank);
            Picture::redo();
            EXPECT_EQ(Rows(c), pictures.back());
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
    SelectBrushEngineProcessorOptions(ActiveBrushOwner::get().engine(), false, false, false, false);
    colour_proc = nullptr;
    for (const span_proc_forms& f : span_proc_list())
        for (const char* form : {"", "_SSE", "_AVX2"})
            register_span_proc(ActiveBrushOwner::get().engine(), std::string(f.name) + form, nullptr);
    Picture::main_drawing_buffer = doc;
    host.document = doc;
    drawing_picture = drawing_buffer = doc;
}

} // namespace

namespace {

// Spans painted while a dab batch was open (it paints them at its flush) and outside one.
std::atomic<int> g_spans_in_batch{0}, g_spans_alone{0};
void batch_watching_kernel(VectorBrushMessage* m, brush_state_record* s) {
    ++(ActiveBrushOwner::get().engine().context.dab_batch != nullptr ? g_spans_in_batch : g_spans_alone);
    stroke_coverage_kernel(m, s);
}

// A segment that lays one dab paints it as it comes, however the brush could be batched; a
// segment of several dabs batches them.
TEST_F(StrokeTest, OnlySegmentsOfSeveralDabsAreBatched) {
    const int threads_before = omp_get_max_threads();
    omp_set_num_threads(4);
    register_span_proc(ActiveBrushOwner::get().engine(), "pen_opacity", batch_watching_kernel);
    active_brush().bdef.radius = 150.0f; // dabs 37.5 pixels apart
    Build();
    active_brush().bdef.pen_type = 2;
    engine_context().batch_dabs = true;
    engine_context().batch_dab_pixels = 1;
    const struct {
        int gap; // pixels between the stroke's points
        bool batched;
    } cases[] = {{40, false}, {120, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.gap << " pixels apart");
        Picture::canvas* d = Document(720, 720, 0x00FFFFFFu);
        drawing_picture = drawing_buffer = d;
        Picture::main_drawing_buffer = d;
        host.document = d;
        set_pen_type(ActiveBrushOwner::get());
        ASSERT_TRUE(DabBatch::brush_is_plain(g_engine_stroke(), d));
        g_spans_in_batch = g_spans_alone = 0;
        std::vector<Utility::BrushSavePnt> points;
        for (int i = 0; i < 4; ++i) points.push_back(stroke_point(200 + c.gap * i, 360));
        Stroke(points);
        Picture::done_with_undo();
        EXPECT_GT(g_spans_alone.load(), 0); // the first point's dab
        EXPECT_EQ(g_spans_in_batch.load() > 0, c.batched);
    }
    register_span_proc(ActiveBrushOwner::get().engine(), "pen_opacity", nullptr);
    omp_set_num_threads(threads_before);
    engine_context().batch_dab_pixels = 32768;
    Picture::main_drawing_buffer = doc;
    host.document = doc;
    drawing_picture = drawing_buffer = doc;
}

} // namespace
