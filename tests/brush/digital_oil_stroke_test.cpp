// Real strokes of the digital oil tool on a real picture: where paint lands,
// what the tool reports, the selection, undo, the dab kinds, and the same
// pixels serially and over worker threads.
#include <cmath>
#include <gtest/gtest.h>
#include <omp.h>

#include <memory>
#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/media/digital_oil.h"
#include "picture/undo_entry.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr uint32_t kPaper = 0x00FFFFFFu;
constexpr uint32_t kPaint = 0x00204080u;

class OilUpdates : public Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// The brush colour, give or take the last bit of a brush running dry.
bool near_paint(uint32_t v) {
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int((v >> sh) & 0xFF) - int((kPaint >> sh) & 0xFF)) > 3) return false;
    return true;
}

struct Sample {
    float x, y;
};

class DigitalOilStrokeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_bdef = active_brush().bdef;
        saved_oil = Brush::oil_bdef;
        saved_mode = active_brush().BSR.draw_mode;
        Brush::BrushToolHost::set(&host);
        doc = Document(120, 200, kPaper);
        Picture::main_drawing_buffer = doc;
        active_brush().bdef.radius = 8;
        active_brush().bdef.opacity = 1;
        active_brush().bdef.grain = 1;
        active_brush().BSR.draw_mode = 1;
        Brush::oil_bdef = Brush::oil_def_extras{};
        // A dry canvas gives no paint back, so the brush keeps its colour.
        Brush::oil_bdef.wetness = 0;
        // Without bristle streaks the middle of the brush lays solid paint.
        Brush::oil_bdef.bristling = 0;
        globals.color = kPaint;
    }
    void TearDown() override {
        tool.reset();
        Brush::BrushToolHost::set(nullptr);
        active_brush().bdef = saved_bdef;
        active_brush().BSR.draw_mode = saved_mode;
        Brush::oil_bdef = saved_oil;
        Picture::main_drawing_buffer = nullptr;
        UndoTest::TearDown();
    }
    Brush::CDigitalOilTool& Tool(int seed = 4242) {
        tool.reset(static_cast<Brush::CDigitalOilTool*>(Brush::CDigitalOilTool::Create(Brush::kDigitalOilBrushType, &globals)));
        tool->Reset(seed);
        tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        return *tool;
    }
    // Runs a stroke through the engine's calls; the union of everything the
    // tool reported comes back.
    Utility::CRect Stroke(Brush::CDigitalOilTool& t, const std::vector<Sample>& samples) {
        t.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
        std::vector<Utility::BrushSavePnt> points(samples.size());
        std::vector<Brush::BrushTrackingState> states(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            points[i].x = int32_t(samples[i].x * 65536);
            points[i].y = int32_t(samples[i].y * 65536);
            points[i].pressure = 0x10000;
            states[i].point = &points[i];
        }
        Utility::CRect reported;
        reported.Nullify();
        host.updates.clear();
        Brush::PaintVectorArgs args;
        for (size_t i = 0; i < samples.size(); ++i)
            t.PaintVector(0, i ? &states[i - 1] : nullptr, &states[i], i == 0,
                          Brush::BlendMode(i == 0 ? 1 : 0), false, nullptr, args);
        for (const Rect& r : host.updates) reported.Add(Utility::CRect(r.top, r.left, r.bottom, r.right));
        Utility::CRect end;
        t.EndStroke(end);
        if (!end.IsEmpty()) reported.Add(end);
        return reported;
    }
    static std::vector<Sample> Line(float x0, float y0, float x1, float y1, int n) {
        std::vector<Sample> s;
        for (int i = 0; i <= n; ++i) s.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
        return s;
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> px(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, 0, doc->width, px.data() + size_t(y) * size_t(doc->width)));
        return px;
    }

    Brush::brush_def_record saved_bdef;
    Brush::oil_def_extras saved_oil;
    uint8_t saved_mode = 1;
    OilUpdates host;
    Brush::CBrushGlobals globals;
    std::unique_ptr<Brush::CDigitalOilTool> tool;
    Picture::canvas* doc = nullptr;
};

TEST_F(DigitalOilStrokeTest, AStrokeLaysThePaintAlongItsPathInsideWhatItReports) {
    Brush::CDigitalOilTool& t = Tool();
    const Utility::CRect reported = Stroke(t, Line(30, 60, 170, 60, 70));
    const auto px = Pixels();
    int painted = 0, strong = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            const uint32_t v = px[size_t(y) * 200 + size_t(x)];
            if (v == kPaper) continue;
            ++painted;
            EXPECT_TRUE(x >= reported.left && x <= reported.right && y >= reported.top && y <= reported.bottom)
                << x << "," << y;
            // Paint stays within the brush's half width of the path (plus the
            // last dab's reach past the end).
            EXPECT_LE(std::abs(y - 60), 10) << x << "," << y;
            if (near_paint(v)) ++strong;
        }
    EXPECT_GT(painted, 140 * 10);
    EXPECT_GT(strong, painted / 4);
    // Along the middle of the path the brush colour covers the paper.
    for (int x = 50; x < 150; x += 10) EXPECT_TRUE(near_paint(px[60 * 200 + size_t(x)])) << x;
    EXPECT_EQ(px[20 * 200 + 100], kPaper);
    EXPECT_GT(t.m_dabCount, 10);
}

TEST_F(DigitalOilStrokeTest, AWetCanvasMixesPaperIntoTheBrush) {
    Brush::oil_bdef.wetness = 1;
    Stroke(Tool(), Line(30, 60, 170, 60, 70));
    const auto px = Pixels();
    // Later in the stroke the brush carries paper white mixed in: lighter
    // than its own colour in every channel.
    const uint32_t late = px[60 * 200 + 150];
    EXPECT_NE(late, kPaper);
    EXPECT_NE(late & 0xFFFFFF, kPaint);
    for (int sh = 0; sh < 24; sh += 8) EXPECT_GE((late >> sh) & 0xFF, (kPaint >> sh) & 0xFF) << sh;
}

TEST_F(DigitalOilStrokeTest, WorkerThreadsPaintTheSamePixelsAsOneThread) {
    Brush::oil_bdef.use_multicore = true;
    Brush::oil_bdef.wetness = 0.5f; // the pick-up from the canvas takes part too
    Brush::oil_bdef.bristling = 1;  // and the streak and dab-edge noise
    const auto path = Line(20, 30, 180, 90, 90);
    std::vector<std::vector<uint32_t>> results;
    for (int threads : {1, 4}) {
        const auto before = Rows(doc);
        omp_set_num_threads(threads);
        Brush::CDigitalOilTool& t = Tool(777);
        t.m_forceThreads = 1;
        t.m_parallelMinPixels = 0;
        Stroke(t, path);
        EXPECT_NE(before, Rows(doc)) << "the stroke painted nothing";
        results.push_back(Pixels());
        // Back to paper for the next run.
        std::vector<unsigned int> row(200, kPaper);
        for (int y = 0; y < doc->height; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, row.data()));
    }
    omp_set_num_threads(omp_get_num_procs());
    Brush::CDigitalOilTool& serial = Tool(777);
    serial.m_forceThreads = 0;
    Stroke(serial, path);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], Pixels());
}

TEST_F(DigitalOilStrokeTest, UndoRestoresThePicture) {
    Paint(doc, Rect{0, 0, 120, 200}, 9);
    const auto before = Rows(doc);
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    // The stroke crosses from one tile into the next.
    Stroke(Tool(), Line(10, 50, 190, 70, 60));
    EXPECT_NE(Rows(doc), before);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(doc), before);
}

TEST_F(DigitalOilStrokeTest, TheSelectionModeDecidesWherePaintLands) {
    // The canvas's mask byte marks the right half selected.
    std::vector<unsigned int> row(200, kPaper);
    for (int x = 100; x < 200; ++x) row[size_t(x)] = 0xFF000000u | kPaper;
    for (int y = 0; y < 120; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, row.data()));
    struct Case {
        uint8_t mode;
        bool left, right;
    } const cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        for (int y = 0; y < 120; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, row.data()));
        active_brush().BSR.draw_mode = c.mode;
        Stroke(Tool(), Line(20, 60, 180, 60, 80));
        const auto px = Pixels();
        EXPECT_EQ(near_paint(px[60 * 200 + 50]), c.left);
        EXPECT_EQ(near_paint(px[60 * 200 + 150]), c.right);
        for (int x = 0; x < 200; ++x) {
            const uint32_t v = px[60 * 200 + size_t(x)];
            const bool selected = x >= 100;
            if ((c.mode == 2 && !selected) || (c.mode == 3 && selected)) {
                ASSERT_EQ(v & 0xFFFFFF, kPaper) << x;
            }
            ASSERT_EQ(v >> 24, selected ? 0xFFu : 0u) << "the mask byte is kept";
        }
    }
}

TEST_F(DigitalOilStrokeTest, AStrokeThatBarelyMovesLeavesOneRoundedDab) {
    Brush::CDigitalOilTool& t = Tool();
    const Utility::CRect reported = Stroke(t, {{100, 60}, {101, 60}, {102, 61}});
    EXPECT_EQ(t.m_dabCount, 0);
    EXPECT_EQ(t.m_dabPhase, 0);
    const auto px = Pixels();
    int painted = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (px[size_t(y) * 200 + size_t(x)] != kPaper) {
                ++painted;
                EXPECT_LE(std::abs(x - 102) + std::abs(y - 61), 16) << x << "," << y;
                EXPECT_TRUE(x >= reported.left && x <= reported.right && y >= reported.top && y <= reported.bottom);
            }
    EXPECT_GT(painted, 20);
    // Its centre takes the brush colour; the block's corners stay faint or clear.
    EXPECT_TRUE(near_paint(px[61 * 200 + 102]));
}

TEST_F(DigitalOilStrokeTest, TurningBackSwapsTheWellSidesAndEmptiesTheQuadHistory) {
    Brush::CDigitalOilTool& t = Tool();
    std::vector<Sample> zigzag = Line(40, 60, 120, 60, 40);
    const auto back = Line(120, 60, 60, 60, 30);
    zigzag.insert(zigzag.end(), back.begin() + 1, back.end());
    t.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
    const uint8_t flip = t.m_flipSides;
    // Run every sample but leave the end of the stroke out to see the state.
    std::vector<Utility::BrushSavePnt> points(zigzag.size());
    std::vector<Brush::BrushTrackingState> states(zigzag.size());
    Brush::PaintVectorArgs args;
    int turned_at = -1;
    for (size_t i = 0; i < zigzag.size(); ++i) {
        points[i].x = int32_t(zigzag[i].x * 65536);
        points[i].y = int32_t(zigzag[i].y * 65536);
        points[i].pressure = 0x10000;
        states[i].point = &points[i];
        t.PaintVector(0, i ? &states[i - 1] : nullptr, &states[i], i == 0, Brush::BlendMode(0),
                      false, nullptr, args);
        if (turned_at < 0 && t.m_flipSides != flip) turned_at = int(i);
    }
    ASSERT_GE(turned_at, 40) << "the turn comes after the sample that turns";
    EXPECT_LT(turned_at, 48);
    EXPECT_LT(t.m_motion.x, 0);
    Utility::CRect end;
    t.EndStroke(end);
    EXPECT_EQ(t.m_quads.count(), 0);
}

TEST_F(DigitalOilStrokeTest, ASecondSampleOnTheFirstPaintsTheFirstDabComingFromTheLowerRight) {
    Brush::CDigitalOilTool& t = Tool();
    t.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
    Brush::OwnedTrackingState a, b;
    a.pnt.x = b.pnt.x = 80 << 16;
    a.pnt.y = b.pnt.y = 50 << 16;
    Brush::PaintVectorArgs args;
    t.PaintVector(0, nullptr, &a, true, Brush::BlendMode(1), false, nullptr, args);
    EXPECT_EQ(t.m_firstDabPending, 1);
    t.PaintVector(0, &a, &b, false, Brush::BlendMode(0), false, nullptr, args);
    EXPECT_EQ(t.m_firstDabPending, 0);
    EXPECT_EQ(t.m_dabCount, 1);
    EXPECT_NEAR(t.m_motion.x, -std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(t.m_motion.y, -std::sqrt(0.5f), 1e-4);
    ASSERT_FALSE(host.updates.empty());
    // The first dab's report: one pixel beyond its quad on every side.
    const Rect& r = host.updates.back();
    EXPECT_LE(r.left, 80 - 6);
    EXPECT_GE(r.right, 80 + 6);
    EXPECT_TRUE(near_paint(PixelAt(doc, 80, 50)));
    Utility::CRect end;
    t.EndStroke(end);
}

// A tool ready to paint single quads with full wells and no dab shaping.
class DigitalOilQuadTest : public DigitalOilStrokeTest {
protected:
    Brush::CDigitalOilTool& QuadTool() {
        Brush::CDigitalOilTool& t = Tool();
        t.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
        t.ComputeBristles(nullptr, nullptr, false);
        t.LoadBrush(nullptr);
        t.m_dabPhase = 2;
        t.m_skipRendered = 0;
        return t;
    }
    static Brush::CColorMixTabletPoint P(float x, float y) { return {x, y, 0, 0, 0}; }
};

TEST_F(DigitalOilQuadTest, HardBackAndFrontEdgesAreNotRamped) {
    Brush::CDigitalOilTool& t = QuadTool();
    // Back edge at x = 20, front edge at x = 40, the sides level.
    t.DrawQuad(P(20, 10), P(20, 30), P(40, 10), P(40, 30));
    for (int y = 12; y < 30; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelAt(doc, 19, y), kPaper);
        EXPECT_EQ(PixelAt(doc, 40, y), kPaper);
        // Away from the brush's own fall-off at its two sides, full paint.
        if (y > 14 && y < 26) {
            for (int x = 20; x < 40; ++x) EXPECT_TRUE(near_paint(PixelAt(doc, x, y))) << x;
        }
    }
    EXPECT_EQ(PixelAt(doc, 30, 9), kPaper);
    EXPECT_EQ(PixelAt(doc, 30, 31), kPaper);
    EXPECT_EQ(t.m_edgeLength, 20.0f);
    EXPECT_EQ(t.m_samplesPerPixel, 5.0f);
}

TEST_F(DigitalOilQuadTest, QuadsThatCoverNoRowPaintNothingAndSaveNoTiles) {
    const Brush::CColorMixTabletPoint cases[][4] = {
        {P(-30, 10), P(-30, 30), P(-5, 10), P(-5, 30)},     // left of the picture
        {P(210, 10), P(210, 30), P(230, 10), P(230, 30)},   // right of it
        {P(20, -40), P(20, -20), P(40, -40), P(40, -20)},   // above
        {P(20, 130), P(20, 150), P(40, 130), P(40, 150)},   // below
        {P(20, 50), P(30, 50), P(40, 50), P(60, 50)},       // all on one row
    };
    const auto before = Rows(doc);
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    for (const auto& q : cases) {
        Brush::CDigitalOilTool& t = QuadTool();
        t.DrawQuad(q[0], q[1], q[2], q[3]);
    }
    EXPECT_EQ(Rows(doc), before);
    Picture::undo_stack_entry* entry = doc->get_latest_active_undo();
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(tile_store::cell_saved(entry->undo_db.get(), 0, 0));
    Picture::done_with_undo();
}

TEST_F(DigitalOilQuadTest, PixelsARecentQuadPaintedAreNotPaintedTwice) {
    Brush::CDigitalOilTool& t = QuadTool();
    t.DrawQuad(P(20, 10), P(20, 30), P(40, 10), P(40, 30));
    t.m_quads.Push(t.m_quad);
    // Mark what the first quad left, then paint the same quad again.
    std::vector<unsigned int> row(200, 0x00010203u);
    for (int y = 0; y < 120; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, row.data()));
    t.m_skipRendered = 1;
    t.DrawQuad(P(20, 10), P(20, 30), P(40, 10), P(40, 30));
    int repainted = 0;
    for (int y = 12; y < 30; ++y)
        for (int x = 20; x < 40; ++x) {
            const bool recorded = t.m_quads.at(0)->IsRendered(x, y);
            if (recorded) {
                EXPECT_EQ(PixelAt(doc, x, y), 0x00010203u) << x << "," << y;
            }
            repainted += PixelAt(doc, x, y) != 0x00010203u;
        }
    // Only the first row, which is never recorded, and the unrecorded
    // fringes of the spans take paint again.
    EXPECT_GT(repainted, 0);
    EXPECT_LT(repainted, 20 * 18 / 2);
}

TEST_F(DigitalOilStrokeTest, AStreakyWetStrokeKeepsItsLook) {
    Brush::oil_bdef.bristling = 1;
    Brush::oil_bdef.wetness = 0.5f;
    Brush::oil_bdef.oil_profile = 5;
    // A curve that turns back on itself over a red band.
    std::vector<unsigned int> band(200, 0x00C03020u);
    for (int y = 40; y < 60; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, band.data()));
    std::vector<Sample> path;
    for (int i = 0; i <= 80; ++i) {
        const float t = float(i) / 80;
        path.push_back({20 + 150 * t, 60 + 35 * std::sin(t * 5.0f)});
    }
    const auto back = Line(170, 60 + 35 * std::sin(5.0f), 120, 100, 25);
    path.insert(path.end(), back.begin() + 1, back.end());
    Stroke(Tool(31337), path);
    bristle_testing::ExpectGolden(doc, "digital_oil_stroke");
}

} // namespace

namespace {

// The colour mixer's side of the brush wells, as a test sees it.
class TestMixer : public Brush::IMixerBrushWells {
public:
    bool get_brush_wells(uint32_t* colours, uint32_t* previous, bool& flip) override {
        ++asked;
        if (!loaded) return false;
        for (int j = 0; j < Brush::kMixerBrushWells; ++j)
            colours[j] = previous[j] = 0xFF000000u | uint32_t(j);
        flip = true;
        return true;
    }
    void copy_to_brush_wells(const uint32_t* colours, int count, bool flip) override {
        handed.assign(colours, colours + count);
        handed_flip = flip;
        ++hand_overs;
    }
    bool loaded = true;
    int asked = 0, hand_overs = 0;
    std::vector<uint32_t> handed;
    bool handed_flip = false;
};

// A clone source whose colour tells where it was read.
class PositionClone : public Brush::IBrushDynamicsHost {
public:
    bool has_clone_source() override { return true; }
    uint32_t clone_averaged_pixel(short h, short v, int32_t) override {
        return uint32_t(h) << 8 | uint32_t(v);
    }
};

} // namespace

TEST_F(DigitalOilStrokeTest, TheMixerLoadsTheBrushSpreadOverTheWellAndTakesDirtyPaintBack) {
    TestMixer mixer;
    orvella_test::ScopedSlot<Brush::MixerBrushWells> registered(&mixer);
    Brush::CDigitalOilTool& t = Tool();
    t.m_loadLevel = 30000;
    for (int N : {80, 1650}) {
        SCOPED_TRACE(N);
        t.m_profileSize = N;
        t.m_flipSides = 0;
        t.LoadBrush(nullptr);
        EXPECT_EQ(t.m_flipSides, 1);
        if (N == 80) {
            for (int i = 0; i < 80; ++i) EXPECT_EQ(t.m_wellColor[i] & 0xFF, uint32_t(i));
        } else {
            // 17 samples per mixer colour; the spread stops at the well's end.
            EXPECT_EQ(t.m_wellColor[16] & 0xFF, 0u);
            EXPECT_EQ(t.m_wellColor[17] & 0xFF, 1u);
            EXPECT_EQ(t.m_wellColor[1649] & 0xFF, 97u);
            EXPECT_EQ(t.m_prevWellColor[1649], t.m_wellColor[1649]);
        }
        EXPECT_EQ(t.m_wellAmount[N - 1], 30000u);
    }

    // A dirty stroke hands its paint back: all of a small well, 100 samples
    // of a large one, pairs 16.5 samples apart.
    t.m_dirtyMode = 1;
    for (int i = 0; i < Brush::kOilMaxSamples; ++i) t.m_wellColor[i] = uint32_t(i);
    t.m_profileSize = 80;
    t.SaveDirtyPaint();
    EXPECT_EQ(mixer.handed.size(), 80u);
    EXPECT_TRUE(mixer.handed_flip);
    t.m_profileSize = 1650;
    t.SaveDirtyPaint();
    ASSERT_EQ(mixer.handed.size(), 100u);
    EXPECT_EQ(mixer.handed[0], 0u);
    EXPECT_EQ(mixer.handed[1], 17u); // round(16.5)
    EXPECT_EQ(mixer.handed[99], 1634u); // round(99 x 16.5)
    EXPECT_EQ(mixer.hand_overs, 2);

    // A preview stroke neither keeps its paint nor gives it to the mixer.
    Brush::ActiveBrushOwner::get().engine().stroke.preview = true;
    t.m_dirtySaved = 0;
    t.SaveDirtyPaint();
    Brush::ActiveBrushOwner::get().engine().stroke.preview = false;
    EXPECT_EQ(mixer.hand_overs, 2);
    EXPECT_EQ(t.m_dirtySaved, 0);
    t.SaveDirtyPaint();

    // Kept dirty paint loads without asking the mixer.
    const int asked = mixer.asked;
    t.LoadBrush(nullptr);
    EXPECT_EQ(mixer.asked, asked);
    EXPECT_EQ(t.m_wellColor[5], 5u);

    // Without mixer wells the brush loads the current colour.
    t.m_dirtyMode = 0;
    t.m_dirtySaved = 0;
    mixer.loaded = false;
    t.LoadBrush(nullptr);
    EXPECT_EQ(t.m_wellColor[0], 0xFF000000u | kPaint);
}

TEST_F(DigitalOilStrokeTest, ACloningBrushLoadsTheSourceAlongItsWidth) {
    PositionClone clone;
    orvella_test::ScopedSlot<Brush::BrushDynamicsHost> registered(&clone);
    Brush::CDigitalOilTool& t = Tool();
    t.SetUpStroke(g_engine_stroke(), doc, doc, nullptr);
    t.m_profileSize = 100;
    const Brush::CColorMixTabletPoint p{50, 100, 1, 0, 0}; // bearing 0: the line runs down the rows
    active_brush().bdef.clone_sample = 0;
    EXPECT_FALSE(t.CloneSampleAroundPoint(p, 10));
    active_brush().bdef.clone_sample = 1;
    EXPECT_FALSE(t.CloneSampleAroundPoint(p, 0));
    for (int i = 0; i < 100; ++i) t.m_wellColor[i] = 1;
    ASSERT_TRUE(t.CloneSampleAroundPoint(p, 10));
    // Twenty-one points from row 90 to row 110, each filling five samples.
    // (t = 0 fills up to index 0, that is nothing.)
    EXPECT_EQ(t.m_wellColor[0], 0xFF000000u | 50u << 8 | 91u);
    EXPECT_EQ(t.m_wellColor[5], 0xFF000000u | 50u << 8 | 92u);
    EXPECT_EQ(t.m_wellColor[99], 0xFF000000u | 50u << 8 | 110u);

    // Points outside the picture leave their samples alone.
    for (int i = 0; i < 100; ++i) t.m_wellColor[i] = 1;
    ASSERT_TRUE(t.CloneSampleAroundPoint({50, 115, 1, 0, 0}, 10));
    EXPECT_EQ(t.m_wellColor[99], 1u);
    EXPECT_EQ(t.m_wellColor[50], 0xFF000000u | 50u << 8 | 116u);

    // A dab-down of a cloning brush loads from the source, white elsewhere.
    t.m_loadLevel = 30000;
    t.LoadBrush(&p);
    EXPECT_EQ(t.m_wellColor[50], 0xFF000000u | 50u << 8 | 101u);
}

namespace {

// Beneath the layer lies opaque blue.
class BlueBeneath : public Brush::IBrushDynamicsHost {
public:
    uint32_t load_pixel_composited_below_floater(Picture::picture*, Picture::picture*, short, short) override {
        return 0x000000FFu;
    }
};

} // namespace

// On a clear layer whose hidden colour is green, picking up what lies
// beneath fills the wells with the blue the eye sees there; the layer alone
// gives nothing (its pixels are clear).
TEST_F(DigitalOilStrokeTest, PickingUpBeneathALayerTakesTheCompositeBelow) {
    BlueBeneath below;
    orvella_test::ScopedSlot<Brush::BrushDynamicsHost> registered(&below);
    Picture::layer* clear = Picture::make_picture_scrap(doc->height, doc->width, 0xFF00FF00u, false);
    ASSERT_NE(clear, nullptr);
    for (bool underlying : {true, false}) {
        SCOPED_TRACE(underlying ? "beneath" : "layer only");
        Brush::CDigitalOilTool& t = Tool();
        t.SetUpStroke(g_engine_stroke(), clear, doc, nullptr);
        t.m_profileSize = 100;
        t.m_wetLevel = 2048;
        active_brush().BSR.transparent_target = 1;
        active_brush().BSR.pick_up_underlying = underlying;
        for (int i = 0; i < 100; ++i) t.m_wellColor[i] = 0;
        t.SampleCanvasPaint({50, 90, 1, 0, 0}, {50, 110, 1, 0, 0});
        active_brush().BSR.transparent_target = 0;
        active_brush().BSR.pick_up_underlying = false;
        if (underlying)
            EXPECT_EQ(t.m_wellColor[50] & 0x00FFFFFFu, 0x0000FFu);
        else
            EXPECT_EQ(t.m_wellColor[50], 0u);
    }
    dispose_picture_scrap(clear);
}

TEST_F(DigitalOilStrokeTest, AStrokeLoopingBackOverItselfPaintsInsideWhatItReports) {
    // Tight loops, turning one way and (mirrored) the other, cross each new
    // edge over the last one, so the quads are split on either side.
    for (const bool mirrored : {false, true})
        for (const float loop : {3.0f, 8.0f, 12.0f}) {
            SCOPED_TRACE(testing::Message() << (mirrored ? "mirrored, " : "") << "loop " << loop);
            doc = Document(120, 200, kPaper);
            Picture::main_drawing_buffer = doc;
            Brush::CDigitalOilTool& t = Tool();
            std::vector<Sample> path;
            for (int i = 0; i <= 80; ++i) {
                const float turn = i * 0.25f;
                const float y = 60 + loop * std::sin(turn) + (i % 7 == 3 ? 6.0f : 0.0f);
                path.push_back({40 + i * 1.2f + loop * std::cos(turn), mirrored ? 120 - y : y});
            }
            const Utility::CRect reported = Stroke(t, path);
            const auto px = Pixels();
            int outside = 0;
            for (int y = 0; y < doc->height; ++y)
                for (int x = 0; x < doc->width; ++x)
                    if (px[size_t(y) * 200 + size_t(x)] != kPaper &&
                        !(x >= reported.left && x <= reported.right && y >= reported.top &&
                          y <= reported.bottom))
                        ++outside;
            EXPECT_EQ(outside, 0);
            for (size_t i = 10; i + 10 < path.size(); i += 10) {
                const Sample& at = path[i];
                EXPECT_NE(px[size_t(at.y) * 200 + size_t(at.x)], kPaper) << at.x << "," << at.y;
            }
        }
}
