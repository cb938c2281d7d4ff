// The stroke driver and stroke playback on a real document: a script text
// file of strokes is read and played through the brush engine, its kernels
// and the tile store; the driver's redraw rate, its refusal of a clone brush
// without a source, and strokes over tile corners painted by several
// threads.
#include "support/stroke_display.h"
#include "support/test_support.h"
#include "script_text_fixture.h"


#include <omp.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "rip/tile_store_probe.h"
#include "script/playback.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/stroke_playback.h"
#include "script/stroke_selection.h"
#include "script/stroke_target.h"
#include "script/temporal_buddy.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/golden_image.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace script_test {
namespace {

// White with a zero top byte. Many checks mask with 0xFFFFFF, so that only the colour decides
// whether a pixel is painted.
constexpr uint32_t kBlank = 0x00FFFFFFu;
constexpr uint32_t kPaint = 0x00C02040u;
constexpr float kRadius = 4.0f;

// Stands in for the screen and its tick counter. Time moves only when a test adds to now, so the
// redraw rate can be checked without waiting.
struct DriverClock {
    uint32_t now = 1000;
    std::vector<Rect> redraws;
};
// The display callbacks installed in SetUp capture nothing, so what they read and fill lives at
// file scope.
DriverClock g_clock;

// Tells script playback which document to play onto. It does not own the document, and it answers
// null until NewDocument has run, which the tests without a document depend on.
class DocumentHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return doc; }
    Picture::canvas* doc = nullptr;
};

// Brings up the tile manager, the resources, the brush engine and the playback slots for each
// test. It makes no document: a test calls NewDocument itself, or leaves it out to see how strokes
// are refused.
class StrokeDriver : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        // Dropping the old manager first gives the test a fresh one, with no tiles, budget or disk
        // error left by an earlier test.
        RIP::ITileManager::finalize();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        g_clock = DriverClock{};
        orvella_test::SetStrokeDisplay({[](Picture::canvas*, const Rect& r) { g_clock.redraws.push_back(r); },
                                  [] { return g_clock.now; }, nullptr});
        InstallFlippers();
        // The file must be open before its number goes into the engine context below. It stays
        // open until TearDown has shut the engine down.
        ASSERT_EQ(OpenResourceFileAtPath(orvella_test::resource_path("BrushEngine.rsrc").c_str(), fsRdPerm, &rsrc), noErr);
        Brush::EngineContext context;
        fill_stroke_host(context);
        context.main_rsrcid = rsrc;
        BEInit(Brush::ActiveBrushOwner::get(), context);
        ASSERT_TRUE(BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get()));
        // Both slots point at members of this fixture, so TearDown empties them before anything
        // else.
        Zantiq::Orvella::Script::StrokePlayback::set(&player);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&host);
    }
    void TearDown() override {
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        Zantiq::Orvella::Script::StrokePlayback::set(nullptr);
        clear_drawing_buffer();
        if (doc) {
            // The order matters: the undo steps go first, then the global pointer to the canvas,
            // then the canvas itself. The tile manager is finalized last, once no picture needs
            // its tiles.
            doc->dispose_undo_redo();
            Picture::canvas::SetCanvasMainBuffer(nullptr);
            dispose_picture(doc);
        }
        // A test may have made the document its own clone source, and that document has just been
        // disposed.
        Picture::clone_source = nullptr;
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        BrushEngine_brush_terminate(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush());
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        orvella_test::SetStrokeDisplay({});
        CloseResFile(rsrc);
        RIP::ITileManager::finalize();
        ScriptText::TearDown();
    }

    // A new white document, made current, and a round brush of the given
    // radius painting kPaint with the opacity method.
    void NewDocument(short side, float radius = kRadius) {
        doc = Picture::make_picture(side, side, TKvoStringUTF8(), kBlank, false, false);
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(doc, nullptr);
        Picture::canvas::SetCanvasMainBuffer(doc);
        // The document is now current in two places, the canvas main buffer and the playback host,
        // and they have to name the same one for live and played strokes to land together.
        host.doc = doc;
        active_brush().bdef.profile = 2;
        active_brush().bdef.radius = radius;
        active_brush().bdef.advance = 0.25f;
        active_brush().bdef.min_advance = 1.0f;
        active_brush().bdef.pen_type = 2;
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), kPaint);
        set_pen_type(Brush::ActiveBrushOwner::get());
        // Built last, so that it sees the profile, radius, advance and pen type set above. Tests
        // that later change fields such as clone_sample or stroke_opacity do so without building
        // again.
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
    }

    uint32_t Pixel(int x, int y) const {
        uint32_t v = 0;
        // The tile store takes the row before the column, the reverse of this method's own
        // arguments.
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    std::vector<uint32_t> Pixels() const {
        // Row by row without padding: pixel (x, y) is at y * width + x, the index the tests use on
        // the result.
        std::vector<uint32_t> px(size_t(doc->width) * doc->height);
        for (int y = 0; y < doc->height; ++y)
            EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, 0, doc->width, px.data() + size_t(y) * doc->width));
        return px;
    }
    int UndoEntries() const { return countqueue(doc->get_undo_stack()); }

    // The script text file played onto the current document.
    bool PlayFile(const std::string& name) {
        std::ifstream in(orvella_test::test_data_path("script/strokes/") + name);
        std::stringstream text;
        text << in.rdbuf();
        bool ok = false;
        // Playback takes session bytes, not text, so the script is converted first. A line that
        // does not convert is reported here and not as a playback failure.
        const auto bytes = fromText(text.str(), &ok);
        EXPECT_TRUE(ok);
        return playback_session(bytes.data(), bytes.size(), name, false);
    }

    // One live stroke through the driver, points in canvas pixels.
    static bool Stroke(const std::vector<std::pair<double, double>>& points) {
        Utility::BrushSavePnt p;
        p.pressure = 0x10000;
        // Positions are 16.16 fixed point: 10.5 pixels becomes 688128. The list must hold at least
        // one point.
        p.x = int32_t(points[0].first * 65536);
        p.y = int32_t(points[0].second * 65536);
        const bool started = draw_first_point(&p);
        for (size_t i = 1; i < points.size(); ++i) {
            p.x = int32_t(points[i].first * 65536);
            p.y = int32_t(points[i].second * 65536);
            draw_next_point(&p);
        }
        // The remaining points and the end are sent even when the first point was refused. The
        // tests of refusal thus also check that these calls paint nothing and leave no undo entry.
        draw_end();
        return started;
    }

    // Disposed in TearDown unless null. A test that disposes it early must set it to null, or it
    // would be disposed twice.
    Picture::canvas* doc = nullptr;
    ResFileRefNum rsrc = -1;
    StrokeTokenPlayer player;
    DocumentHost host;
};

// The first pixels where two paintings differ, for a failure message.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    if (a.size() != b.size()) return "sizes differ";
    std::string out;
    // Counts every differing pixel, though only the first five are written out: the increment sits
    // in the condition and runs for each difference.
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ < 5) {
            char line[96];
            // Only the low 24 bits are printed, so pixels that differ just in the top byte count
            // as different but show two equal values.
            std::snprintf(line, sizeof line, " (%d,%d) %06x/%06x", int(i % size_t(width)), int(i / size_t(width)),
                          unsigned(a[i] & 0xFFFFFF), unsigned(b[i] & 0xFFFFFF));
            out += line;
        }
    return std::to_string(count) + " pixels differ:" + out;
}

// Gives a rectangle a form that gtest can compare and print, in the order of the Rect
// initialisers: top, left, bottom, right.
std::tuple<int, int, int, int> Sides(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is where the point projects onto the segment, and clamping it makes the nearer end count
    // beyond the ends. For (5, 3) and the segment (0, 0) to (4, 0), t = 20 / 16 is cut to 1 and
    // the distance is hypot(1, 3), about 3.16. A segment of no length takes t = 0, the distance to
    // its start.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST_F(StrokeDriver, ScriptOfStrokesPaintsTheDocumentWithOneUndoPerStroke) {
    // The script holds only stroke tokens: the document and the colour are
    // set up here, as the new-document and colour commands would.
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    ASSERT_TRUE(PlayFile("three_strokes.txt"));
    EXPECT_EQ(player.strokes_played(), 3);
    EXPECT_EQ(UndoEntries(), 3);

    // These are the points of the strokes in three_strokes.txt, repeated here for the distance
    // check; a change to the file needs the same change here.
    const std::vector<std::vector<std::pair<double, double>>> strokes = {
        {{10, 12}, {30, 14}, {54, 20}}, {{20, 44}, {22, 60}, {26, 76}}, {{70, 70}, {84, 80}, {100, 100}}};
    std::vector<uint32_t> px = Pixels();
    int painted = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            double nearest = 1e9;
            for (const auto& s : strokes)
                for (size_t i = 1; i < s.size(); ++i)
                    nearest = std::min(nearest, DistanceToSegment(x + 0.5, y + 0.5, s[i - 1].first, s[i - 1].second,
                                                                  s[i].first, s[i].second));
            const uint32_t v = px[size_t(y) * doc->width + x];
            // Blank is demanded beyond 4 + 1.5 = 5.5 pixels from a stroke and paint within 1
            // pixel. In between lies the brush's edge, where either is accepted.
            if (nearest > kRadius + 1.5) {
                EXPECT_EQ(v, kBlank) << "paint away from the strokes at " << x << "," << y;
            } else if (nearest < 1.0) {
                EXPECT_NE(v & 0xFFFFFF, kBlank) << "no paint on the stroke at " << x << "," << y;
            }
            if ((v & 0xFFFFFF) != kBlank) ++painted;
        }
    // Guards against strokes so thin that the checks above would have almost nothing to look at.
    EXPECT_GT(painted, 200);

    // Painting is deterministic: the strokes match their golden image exactly.
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("script/strokes/three_strokes"), px,
                                                 doc->width, doc->height));

    // Each undo takes back one stroke; after three the canvas is blank.
    for (int left = 2; left >= 0; --left) {
        Picture::undo(false);
        EXPECT_EQ(UndoEntries(), left);
    }
    // The whole value is compared, top byte included, so undo must restore more than the visible
    // colour.
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
}

// "undo" and "redo" lines read, write back and play on the document.
TEST_F(StrokeDriver, UndoAndRedoLinesPlayOnTheDocument) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    ASSERT_TRUE(PlayFile("three_strokes.txt"));
    ASSERT_EQ(UndoEntries(), 3);
    bool ok = false;
    const auto steps = fromText("undo\nundo\nredo\n", &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    // Each line becomes a token of eight bytes. The second byte tells them apart: 35 for undo, 154
    // for redo.
    EXPECT_EQ(steps, hex({0, 35, 0, 0, 0, 0, 0, 8, 0, 35, 0, 0, 0, 0, 0, 8, 0, 154, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(toText(steps), "undo\nundo\nredo\n");
    ASSERT_TRUE(playback_session(steps.data(), steps.size(), "steps", false));
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
    // Three strokes, less two undone, plus one redone, leaves two to undo and one to redo.
    EXPECT_EQ(UndoEntries(), 2);
    EXPECT_EQ(countqueue(doc->get_redo_stack()), 1);
    EXPECT_NE(Pixel(22, 60) & 0xFFFFFF, kBlank) << "the second stroke is back";
    EXPECT_EQ(Pixel(84, 80), kBlank) << "the third stays undone";

    // Nothing may follow the keyword.
    alerts.shown.clear();
    fromText("undo 2\n", &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("Unexpected text"), std::string::npos) << alerts.shown[0];
}

TEST_F(StrokeDriver, CloneColourBrushWithoutSourceTellsTheUser) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(64));
    active_brush().bdef.clone_sample = true;
    Picture::clone_source = nullptr;
    alerts.shown.clear();
    // The refusal comes at the first point: draw_first_point returns false after telling the user.
    EXPECT_FALSE(Stroke({{10, 10}, {40, 40}}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("clone source"), std::string::npos) << alerts.shown[0];
    // Nothing painted and no undo entry left behind.
    EXPECT_EQ(UndoEntries(), 0);
    // Besides the empty stack, no step may be left open, since a later stroke could otherwise be
    // added to it.
    EXPECT_EQ(doc->get_latest_active_undo(), nullptr);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);

    // With a source the same brush paints.
    Picture::clone_source = doc;
    alerts.shown.clear();
    EXPECT_TRUE(Stroke({{10, 10}, {40, 40}}));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(StrokeDriver, NoDocumentStartsNoStroke) {
    EXPECT_FALSE(Stroke({{1, 1}, {5, 5}}));
    EXPECT_EQ(Picture::main_drawing_buffer, nullptr);
    EXPECT_TRUE(g_clock.redraws.empty());
}

TEST_F(StrokeDriver, TouchedRectanglesAreRedrawnAtABoundedRate) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(64));
    // Puts the driver in the state it has in mid-stroke. All three extents are marked as empty and
    // the redraw clock starts now, so the ticks in the table count from here.
    script_state().driver.state.draw_in_output_point = true;
    script_state().driver.state.draw_extents_virgin = true;
    script_state().driver.state.stroke_extents_virgin = true;
    script_state().driver.state.global_extents_virgin = true;
    script_state().driver.state.draw_extents_timestamp = g_clock.now;
    struct Case {
        uint32_t advance; // ticks since the previous call
        Rect r;
        bool force;
        size_t redraws;   // redraws made so far
    };
    // The rows are one sequence, not separate cases: the clock and the collected rectangle carry
    // over from row to row, and the redraw count is a running total.
    const Case cases[] = {
        {0, {10, 10, 20, 20}, false, 0}, // same tick: kept
        {1, {30, 30, 40, 40}, false, 0}, // one tick later: still kept
        {1, {0, 0, 5, 5}, false, 1},     // two ticks: the union of all three
        {0, {50, 50, 60, 60}, true, 2},  // forced: at once
        {0, {1, 1, 2, 2}, false, 2},
    };
    for (const Case& c : cases) {
        g_clock.now += c.advance;
        output_point_update(&c.r, 0, c.force);
        EXPECT_EQ(g_clock.redraws.size(), c.redraws);
    }
    EXPECT_EQ(Sides(g_clock.redraws[0]), Sides(Rect{0, 0, 40, 40}));
    // Only the forced rectangle: a redraw empties the collected area, so the next one starts
    // afresh.
    EXPECT_EQ(Sides(g_clock.redraws[1]), Sides(Rect{50, 50, 60, 60}));
    // The stroke's and the global extents are not emptied by a redraw. They join all five
    // rectangles, and {1, 1, 2, 2} already lies inside.
    EXPECT_EQ(Sides(script_state().driver.state.stroke_extents), Sides(Rect{0, 0, 60, 60}));
    EXPECT_EQ(Sides(script_state().driver.state.global_extents), Sides(Rect{0, 0, 60, 60}));
    // The last rectangle was held back by the rate limit, so finishing has to flush it or that
    // area would stay out of date on screen.
    finish_batch_draw();
    ASSERT_EQ(g_clock.redraws.size(), 3u);
    EXPECT_EQ(Sides(g_clock.redraws[2]), Sides(Rect{1, 1, 2, 2}));
}

TEST_F(StrokeDriver, OverlappingStrokesAcrossTilesKeepAllPaintWithParallelWorkers) {
    // Two wide strokes crossing each other on the corner of four tiles: the
    // dabs' tiles are stored by parallel workers; the result must equal the
    // one painted by a single worker.
    auto paint = [&](int threads) {
        // Only the number of engine workers changes between the two runs; document, brush and
        // strokes are the same.
        engine().threads = threads;
        Stroke({{200, 200}, {280, 280}});
        Stroke({{280, 200}, {200, 280}});
        return Pixels();
    };
    const int workers = engine().threads;
    ASSERT_NO_FATAL_FAILURE(NewDocument(480, 30.0f));
    const std::vector<uint32_t> parallel = paint(workers);
    // The second run needs an untouched canvas. The pointer is set to null below, so a failure in
    // NewDocument cannot make TearDown dispose the old document again.
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
    doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewDocument(480, 30.0f));
    const std::vector<uint32_t> serial = paint(1);
    engine().threads = workers;
    // Bit for bit: a pixel's dither does not depend on the thread painting it.
    EXPECT_TRUE(parallel == serial) << Differences(serial, parallel, 480);
    // The strokes cross at (240, 240). Without this check, two blank canvases would count as
    // equal.
    EXPECT_NE(serial[size_t(240) * 480 + 240] & 0xFFFFFF, kBlank);
}

// A stroke whose tiles cannot be had (the pool is full of changed tiles and
// the swap file refuses every write) loses dabs: the stroke says so once,
// its losses are on record, what it did paint is undone as one step and the
// picture is as before the stroke.
TEST_F(StrokeDriver, AStrokeThatLosesDabsSaysSoAndItsUndoRestoresThePicture) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(720));
    // A first stroke paints normally and loses nothing.
    ASSERT_TRUE(Stroke({{20, 20}, {60, 40}}));
    EXPECT_FALSE(script_state().driver.state.last_losses.any());
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
    const std::vector<uint32_t> before = Pixels();
    // This count goes on across strokes, so the test compares it with its value before the stroke
    // instead of with a fixed number.
    const uint32_t lossy_before = script_state().driver.state.strokes_with_losses;

    RIP::TileStoreProbe tiles = RIP::ITileManager::instance();
    const unsigned budget = tiles->GetMaxTiles();
    // With the limit at the tiles already held, room for another tile can come only from putting
    // one out, and the disk error below stops changed tiles from being written to the swap file.
    tiles->SetMaxTiles(unsigned(tiles->BudgetedTiles())); // the budget full
    tiles->SetDiskError(true);
    // Across all nine tiles: those not resident cannot be loaded.
    EXPECT_TRUE(Stroke({{20, 20}, {700, 700}, {20, 700}, {700, 20}}));
    // The disk and the budget are put back before any pixels are read, because Pixels needs every
    // tile of the picture.
    tiles->SetDiskError(false);
    tiles->SetMaxTiles(budget);

    EXPECT_GT(script_state().driver.state.last_losses.lost_dabs, 0u);
    EXPECT_GT(script_state().driver.state.last_losses.failed_reads + script_state().driver.state.last_losses.failed_writes, 0u);
    EXPECT_EQ(script_state().driver.state.strokes_with_losses, lossy_before + 1);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("could not be painted"), std::string::npos) << alerts.shown[0];
    // One entry for the first stroke and one for the stroke with losses: lost dabs neither cancel
    // the step nor split it.
    EXPECT_EQ(UndoEntries(), 2);
    EXPECT_NE(Pixels(), before) << "the dabs whose tiles could be had are painted";
    Picture::undo(false);
    EXPECT_EQ(UndoEntries(), 1);
    const std::vector<uint32_t> after = Pixels();
    // The first stroke must survive, so the comparison is with the picture before the second
    // stroke and not with a blank one.
    EXPECT_TRUE(after == before) << Differences(before, after, 720);
}

// A script paints the same pixels every time it is played, whatever the
// number of threads and whatever was painted before it.
TEST_F(StrokeDriver, PlayingAScriptAgainGivesTheSamePixels) {
    const int threads = omp_get_max_threads();
    const int workers = engine().threads;
    std::vector<uint32_t> first;
    // The first turn gives the reference picture. The last repeats its thread count after other
    // paintings, which shows that nothing carries over from them.
    for (int n : {threads, 1, 3, threads}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        // Follows the OpenMP count but stays within the number of workers the engine had at the
        // start.
        engine().threads = std::min(n, workers);
        if (doc) {
            doc->dispose_undo_redo();
            Picture::canvas::SetCanvasMainBuffer(nullptr);
            dispose_picture(doc);
            doc = nullptr;
        }
        ASSERT_NO_FATAL_FAILURE(NewDocument(128, 9.0f));
        ASSERT_TRUE(PlayFile("three_strokes.txt"));
        const std::vector<uint32_t> px = Pixels();
        if (first.empty())
            first = px;
        else
            EXPECT_TRUE(px == first) << Differences(first, px, 128);
    }
    // The thread counts outlast this test, so both are put back for the tests that follow.
    omp_set_num_threads(threads);
    engine().threads = workers;
}

// Strokes painted live while a recording runs, and the recording replayed on
// the same start, give the same pixels bit for bit.
TEST_F(StrokeDriver, RecordedStrokesReplayToTheLivePixels) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(160, 6.0f));
    // The recording has to be running before the first stroke, or the replay would lack it.
    session_channel* c = recordingMemoryChannel();
    // Fractional positions, steps longer than a token's narrow step, a
    // time running backwards and pressures finer than the recording keeps.
    struct Point3 {
        double x, y, pressure;
        int time;
    };
    const std::vector<std::vector<Point3>> strokes = {
        {{10.3, 12.77, 0.81234, 0}, {31.9, 15.01, 0.7, 3}, {55.55, 20.2, 0.333, 400}, {60.1, 70.7, 1.0, 401}},
        {{150.2, 5.5, 0.5, 1000}, {20.6, 150.4, 0.25, 990}, {21.0, 151.9, 0.99, 1200}},
    };
    for (const auto& stroke : strokes) {
        std::vector<Utility::BrushSavePnt> points;
        for (const Point3& q : stroke) {
            Utility::BrushSavePnt p;
            p.x = int32_t(q.x * 65536);
            p.y = int32_t(q.y * 65536);
            // 0.81234 becomes 53237 of 65536, finer than the recording keeps. Live painting can
            // match the replay only if it uses the same coarser value.
            p.pressure = int32_t(q.pressure * 65536);
            p.time = q.time;
            p.tilt = 0x1234;
            points.push_back(p);
        }
        // The driver takes a pointer it may write through, so it gets a copy and the prepared
        // points stay as they were.
        Utility::BrushSavePnt p = points[0];
        ASSERT_TRUE(draw_first_point(&p));
        for (size_t i = 1; i < points.size(); ++i) {
            p = points[i];
            draw_next_point(&p);
        }
        draw_end();
    }
    const std::vector<uint32_t> live = Pixels();
    // The bytes are copied out first, as the channel is ended and disposed of right after.
    const std::vector<unsigned char> recorded = written(c);
    token_end(c);
    session_dispose(c);

    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
    doc = nullptr;
    // The same size and radius as the live painting; any difference in the start would show up as
    // a difference in the pixels.
    ASSERT_NO_FATAL_FAILURE(NewDocument(160, 6.0f));
    ASSERT_TRUE(playback_session(recorded.data(), recorded.size(), "recorded", false));
    EXPECT_EQ(player.strokes_played(), 2);
    const std::vector<uint32_t> replayed = Pixels();
    EXPECT_TRUE(replayed == live) << Differences(live, replayed, 160);
}

TEST_F(StrokeDriver, PlaybackMapsPointsOntoItsDestination) {
    playback_state state;
    struct Case {
        bool mapped;
        Fixed ref, scale, dest, in, out;
    };
    // A mapped coordinate is dest + (in - ref) * scale: 100 + (15 - 10) * 2 = 110, and 0 + (-8 -
    // 0) * 0.5 = -4. The first row has the same origins and scale as the second, so only the flag
    // keeps its point at 15.
    const Case cases[] = {
        {false, 10 << 16, 2 << 16, 100 << 16, 15 << 16, 15 << 16}, // not mapped: as recorded
        {true, 10 << 16, 2 << 16, 100 << 16, 15 << 16, 110 << 16}, // doubled about the origins
        {true, 0, 1 << 15, 0, -8 << 16, -4 << 16},                  // halved, left of the origin
    };
    for (const Case& c : cases) {
        state.mapped = c.mapped;
        state.ref_origin_h = state.ref_origin_v = c.ref;
        state.scale_h = state.scale_v = c.scale;
        state.dest_origin_h = state.dest_origin_v = c.dest;
        Utility::BrushSavePnt p;
        p.x = p.y = c.in;
        p.pressure = 1234;
        const Utility::BrushSavePnt m = map_playback_point(&state, p);
        EXPECT_EQ(m.x, c.out);
        EXPECT_EQ(m.y, c.out);
        EXPECT_EQ(m.pressure, 1234);
    }
}

TEST_F(StrokeDriver, StrokesOfAScriptWithoutACloneSourceAreSkippedWithAnAlertEach) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    active_brush().bdef.clone_sample = true;
    alerts.shown.clear();
    // A refused stroke does not stop the script: playback goes on to the end and reports success,
    // while the played count stays at zero.
    EXPECT_TRUE(PlayFile("three_strokes.txt"));
    EXPECT_EQ(player.strokes_played(), 0);
    EXPECT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(UndoEntries(), 0);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
}

TEST_F(StrokeDriver, StrokeTokensWithoutADocumentStopPlayback) {
    alerts.shown.clear();
    // Without a document the start itself fails, unlike a missing clone source, which only skips
    // the stroke.
    EXPECT_FALSE(player.StrokeStart(nullptr));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("open document"), std::string::npos) << alerts.shown[0];
}

TEST_F(StrokeDriver, StrokeLeftOpenIsClosedWhenPlaybackStops) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(64));
    ASSERT_TRUE(player.StrokeStart(nullptr));
    Utility::BrushSavePnt p;
    p.pressure = 0x10000;
    p.x = p.y = 10 << 16;
    player.StrokePoint(nullptr, p);
    p.x = 50 << 16;
    player.StrokePoint(nullptr, p);
    // Stands for a script that stops between a stroke's start and its end. Closing the stroke
    // finishes its undo step and counts it as played.
    player.EndOpenStroke();
    EXPECT_EQ(player.strokes_played(), 1);
    EXPECT_EQ(UndoEntries(), 1);
    // Halfway between the two points, so the segment was painted and not just its ends.
    EXPECT_NE(Pixel(30, 10) & 0xFFFFFF, kBlank);
    player.EndOpenStroke(); // nothing left open
    EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(StrokeDriver, StrokeAttributesMergeTheWholeStrokeAsOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    // Without stroke attributes no temporary layer is made.
    script_state().driver.buddy.InitBuddy(Brush::ActiveBrushOwner::get().start_stroke());
    EXPECT_FALSE(script_state().driver.buddy.IsBuddyActive());

    // The same stroke at full and at half stroke opacity.
    struct Case {
        float opacity;
        bool lighter;
    };
    std::vector<uint32_t> full;
    // Full opacity must come first, because its pixels are the reference for the half-opacity
    // turn.
    for (const Case c : {Case{1.0f, false}, Case{0.5f, true}}) {
        script_state().driver.buddy.attributes = stroke_attributes{true, 0, c.opacity};
        script_state().driver.buddy.InitBuddy(Brush::ActiveBrushOwner::get().start_stroke());
        script_state().driver.buddy.InitBuddy(
            Brush::ActiveBrushOwner::get().start_stroke()); // a second one replaces the first
        ASSERT_TRUE(script_state().driver.buddy.IsBuddyActive());
        // The buddy is a temporary layer on the document: the document stays the target while the
        // layer is its selected one. ResetBuddy must clear that selection again.
        EXPECT_EQ(script_state().driver.buddy.Target(), doc);
        EXPECT_EQ(doc->selected_cruiser, script_state().driver.buddy.Buddy());
        script_state().driver.buddy.ResetBuddy(Brush::ActiveBrushOwner::get().start_stroke());
        EXPECT_EQ(doc->selected_cruiser, nullptr);

        // A stroke takes them from the variant it paints with.
        script_state().driver.buddy.attributes = stroke_attributes{};
        // The driver's own attributes were reset just above, so the opacity can reach the stroke
        // only through the brush definition.
        active_brush().bdef.use_stroke_attributes = 1;
        active_brush().bdef.stroke_opacity = c.opacity;
        ASSERT_TRUE(Stroke({{10, 40}, {60, 40}, {110, 40}}));
        // After the stroke the layer is merged and gone, and drawing is directed at the document
        // again. Paint would otherwise go on into a layer that no longer exists.
        EXPECT_FALSE(script_state().driver.buddy.IsBuddyActive());
        EXPECT_EQ(doc->selected_cruiser, nullptr);
        EXPECT_EQ(Picture::main_drawing_picture, doc);
        EXPECT_EQ(UndoEntries(), 1);
        const uint32_t centre = Pixel(60, 40);
        EXPECT_NE(centre & 0xFFFFFF, kBlank);
        EXPECT_EQ(Pixel(60, 60), kBlank);
        if (!c.lighter) {
            full = Pixels();
        } else {
            // Half the stroke opacity: between the paper and the full stroke.
            const uint32_t f = full[size_t(40) * 128 + 60];
            // The paint's low byte is 0x40 and the paper's 0xFF, so less opacity means a higher
            // value: the centre must lie strictly between the full stroke and white.
            EXPECT_GT(centre & 0xFF, f & 0xFF);
            EXPECT_LT(centre & 0xFF, kBlank & 0xFF);
        }
        Picture::undo(false);
        EXPECT_EQ(UndoEntries(), 0);
        for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
    }
    // The driver state and the brush are shared by the tests, so the defaults are put back.
    script_state().driver.buddy.attributes = stroke_attributes{};
    active_brush().bdef.use_stroke_attributes = 0;
    active_brush().bdef.stroke_opacity = 1.0f;
}

// The points the engine is handed, seen through the plug-in stroke procedures.
std::vector<Utility::BrushSavePnt> g_handed;
// Takes the place of the engine's own first-point drawing: it copies the point and paints nothing.
// HandNext does the same for later points, so g_handed lists the points in the order they are
// handed over.
void HandFirst(Picture::picture*, Brush::BrushTrackingState* s) {
    g_handed.push_back(*s->point);
}
void HandNext(Brush::BrushTrackingState* s) {
    g_handed.push_back(*s->point);
}

// Adds a clean recorded stroke to the document fixture. That stroke is global, so its count and
// flags are reset both before and after each test.
class RecordedStroke : public StrokeDriver {
protected:
    void SetUp() override {
        StrokeDriver::SetUp();
        g_handed.clear();
        recorded_stroke().nstroke = 0;
        recorded_stroke().stroke_record = false;
        recorded_stroke().use_stroke_data = false;
        recorded_stroke().multi_stroke_copies = 0;
    }
    void TearDown() override {
        // Null procedures give painting back to the engine. Left in place, they would keep later
        // strokes from painting.
        g_engine_stroke().plugin.first_point = nullptr;
        g_engine_stroke().plugin.next_point = nullptr;
        recorded_stroke().nstroke = 0;
        recorded_stroke().stroke_record = false;
        recorded_stroke().use_stroke_data = false;
        recorded_stroke().multi_stroke_copies = 0;
        StrokeDriver::TearDown();
    }
    static void Record(int count, double spacing) {
        // save_stroke appends, so the count is cleared first. Each point gets its own x, pressure
        // and tilt, by which a test can tell which point it received: point 2 has pressure 3 *
        // 6553 and tilt 200.
        recorded_stroke().nstroke = 0;
        for (int i = 0; i < count; ++i) {
            Utility::BrushSavePnt p;
            p.x = int32_t(i * spacing * 65536);
            p.y = 5 << 16;
            p.pressure = (i + 1) * 6553;
            p.tilt = i * 100;
            save_stroke(&p);
        }
    }
};

// Live and recorded strokes hand the engine the same parameters, read from
// the stroke state field by field.
TEST(StrokeParamsFromState, CarriesEveryFieldOfTheStrokeState) {
    // This test has no fixture to clean up after it, so it saves the shared state and puts it back
    // at the end.
    const stroke_driver_state saved = script_state().driver.state;
    script_state().driver.state.stroke_ox = 11;
    script_state().driver.state.stroke_oy = -12;
    script_state().driver.state.stroke_px = 13;
    script_state().driver.state.stroke_py = -14;
    script_state().driver.state.stroke_color = 0x00A0B0C0u;
    script_state().driver.state.stroke_playback = true;
    script_state().driver.state.replaying_stroke = true;
    script_state().driver.state.stroking_selections = true;
    const Brush::StrokeParams s = stroke_params_from_state();
    // Each value is different and the signs alternate, so two swapped fields or a lost sign would
    // show.
    EXPECT_EQ(std::make_tuple(s.ox, s.oy, s.px, s.py, s.color),
              std::make_tuple(11, -12, 13, -14, 0x00A0B0C0u));
    // The direction is passed by address: the parameters point into the driver state and hold no
    // copy of it.
    EXPECT_EQ(s.direc, &script_state().driver.state.stroke_direc);
    EXPECT_TRUE(s.playback && s.replaying && s.stroking_selections);
    script_state().driver.state.stroke_playback = script_state().driver.state.replaying_stroke = false;
    EXPECT_FALSE(stroke_params_from_state().playback || stroke_params_from_state().replaying);
    script_state().driver.state = saved;
}

TEST_F(RecordedStroke, CentringAndItsCoverRectangle) {
    recorded_stroke().nstroke = 0;
    for (auto [x, y] : {std::pair{10, 20}, {30, 60}, {20, 40}}) {
        Utility::BrushSavePnt p;
        p.x = x << 16;
        p.y = y << 16;
        save_stroke(&p);
    }
    // The points span 10 to 30 across and 20 to 60 down, so the centre is (20, 40) and the points
    // become (-10, -20), (10, 20) and (0, 0). stroke_center holds the centre relative to the first
    // point, (20 - 10, 40 - 20).
    center_stroke();
    EXPECT_EQ(recorded_stroke().stroke_original_start[0], 10 << 16);
    EXPECT_EQ(recorded_stroke().stroke_original_center[0], 20 << 16);
    EXPECT_EQ(recorded_stroke().stroke_original_center[1], 40 << 16);
    EXPECT_EQ(recorded_stroke().stroke_bounds[0], -10 << 16);
    EXPECT_EQ(recorded_stroke().stroke_bounds[3], 20 << 16);
    EXPECT_EQ(recorded_stroke().stroke_center_x, 10 << 16);
    EXPECT_EQ(recorded_stroke().stroke_center_y, 20 << 16);
    // Adds stroke_center back: x of the first point is -10 + 10 = 0, y of the second is 20 + 20 =
    // 40.
    uncenter_stroke(true); // relative to the first point
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, 0);
    EXPECT_EQ(recorded_stroke().stroke_array[1].y, 40 << 16);
    uncenter_stroke(false);
    unoffset_stroke(true); // back at the recorded place
    EXPECT_EQ(recorded_stroke().stroke_array[1].x, 30 << 16);
    EXPECT_EQ(recorded_stroke().stroke_array[2].y, 40 << 16);

    recorded_stroke().stroke_bounds[0] = -2 << 16;
    recorded_stroke().stroke_bounds[1] = -1 << 16;
    recorded_stroke().stroke_bounds[2] = 3 << 16;
    recorded_stroke().stroke_bounds[3] = 4 << 16;
    Rect r;
    stroke_max_rect(&r);
    // The bounds are left, top, right, bottom, while a Rect begins with its top. Each side moves
    // out by one pixel: top -1 - 1 = -2, left -2 - 1 = -3, bottom 4 + 1 = 5, right 3 + 1 = 4.
    EXPECT_EQ(Sides(r), Sides(Rect{-2, -3, 5, 4}));
}

TEST_F(RecordedStroke, LiveStrokeIsRecordedUpToTheLimitAndCentred) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    struct Case {
        int points;
        int recorded;
    };
    // One stroke well below the limit of 1200 points and one five points over it; the extra points
    // are dropped from the record without failing the stroke.
    for (const Case c : {Case{5, 5}, Case{1205, 1200}}) {
        recorded_stroke().stroke_record = true;
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < c.points; ++i) pts.emplace_back(10 + i * 100.0 / c.points, 60);
        ASSERT_TRUE(Stroke(pts));
        EXPECT_EQ(recorded_stroke().nstroke, c.recorded);
        // Recording switches itself off after one stroke, which is why each turn sets the flag
        // again.
        EXPECT_FALSE(recorded_stroke().stroke_record);
        // Centred: the bounds are symmetric about 0 across the stroke.
        EXPECT_LE(std::abs(recorded_stroke().stroke_bounds[0] + recorded_stroke().stroke_bounds[2]), 1);
    }
    // The points past the recorded ones still drew.
    EXPECT_NE(Pixel(109, 60) & 0xFFFFFF, kBlank);
}

TEST_F(RecordedStroke, ReplayHandsEveryStepthPointAndTheLast) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    struct Case {
        int points;
        int16_t step;
        std::vector<int> handed;
    };
    // A stroke of one point is handed as its first and its last point; the
    // engine takes the second, a segment of no length, as nothing.
    const Case cases[] = {{10, 3, {0, 1, 4, 7, 9}}, {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, 1, {0, 1}}, {1, 1, {0}}};
    // With these procedures in place the replay paints nothing and only reports its points.
    g_engine_stroke().plugin.first_point = HandFirst;
    g_engine_stroke().plugin.next_point = HandNext;
    for (const Case& c : cases) {
        // Points 10 pixels apart let the loop below turn a position back into an index: x / 10.
        Record(c.points, 10);
        g_handed.clear();
        ASSERT_TRUE(set_drawing_buffer(Brush::ActiveBrushOwner::get().start_stroke()));
        // After the first point the replay takes point 1 and then every step-th: with 10 points
        // and step 3 that is 0, 1, 4, 7. The next would be 10, past the end, so the last point, 9,
        // is added and the stroke keeps its full length.
        EXPECT_TRUE(replay_stroke(0, 0, 0, 0, kPaint, false, c.step, 0));
        std::vector<int> handed;
        for (const Utility::BrushSavePnt& p : g_handed)
            handed.push_back(p.x / (10 << 16));
        EXPECT_EQ(handed, c.handed) << c.points << " points, step " << c.step;
        // A step left open by this turn would run into the next one, so it is closed here.
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
    }
}

TEST_F(RecordedStroke, RecordedPenValuesReplaceTheLiveOnes) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    Record(5, 10);
    // Five recorded points against ten live ones, so that both the replaced values and what
    // happens after the record runs out are seen.
    recorded_stroke().use_stroke_data = true;
    g_engine_stroke().plugin.first_point = HandFirst;
    g_engine_stroke().plugin.next_point = HandNext;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) pts.emplace_back(10 + i * 8, 30);
    ASSERT_TRUE(Stroke(pts));
    ASSERT_EQ(g_handed.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Once the record runs out the pressure drops to 0, while the tilt below stays at that of
        // the last recorded point: live point 7 gets pressure 0 and tilt 400.
        EXPECT_EQ(g_handed[i].pressure, i < 5 ? (i + 1) * 6553 : 0) << i;
        EXPECT_EQ(g_handed[i].tilt, std::min(i, 4) * 100) << i;
        EXPECT_EQ(g_handed[i].x, int32_t((10 + i * 8) * 65536.0)) << "the position stays live";
    }
}

TEST_F(RecordedStroke, PlayedStrokePaintsAtThePlaceAsOneUndoStep) {
    int32_t click[2] = {64 << 16, 64 << 16};
    Record(9, 4); // 0..32 pixels along a row
    center_stroke();
    alerts.shown.clear();
    // Refused with one alert and a false return; the recorded stroke stays usable for the call
    // below.
    EXPECT_FALSE(play_stroke(click, true, false, 1, 0)); // no document
    ASSERT_EQ(alerts.shown.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    // Centred play puts the middle of the 32 pixel stroke on the click, so it covers 64 - 16 to 64
    // + 16.
    ASSERT_TRUE(play_stroke(click, true, false, 1, 0));
    EXPECT_EQ(UndoEntries(), 1);
    // Centred on the click: paint from 48 to 80 along row 64, none far off.
    EXPECT_NE(Pixel(50, 64) & 0xFFFFFF, kBlank);
    EXPECT_NE(Pixel(78, 64) & 0xFFFFFF, kBlank);
    EXPECT_EQ(Pixel(40, 64), kBlank);
    EXPECT_EQ(Pixel(64, 40), kBlank);
    // The recorded stroke is left centred as it was.
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, -16 << 16);
    Picture::undo(false);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);

    // With its first point at the click instead.
    int32_t at[2] = {20 << 16, 100 << 16};
    // Uncentred, the stroke runs from 20 to 52 along row 100. Pixel 12 is 8 to the left of its
    // start, outside the radius of 4.
    ASSERT_TRUE(play_stroke(at, false, false, 1, 0));
    EXPECT_NE(Pixel(22, 100) & 0xFFFFFF, kBlank);
    EXPECT_NE(Pixel(50, 100) & 0xFFFFFF, kBlank);
    EXPECT_EQ(Pixel(12, 100), kBlank);
    // Even a play that starts from the first point must leave the shared stroke centred, or the
    // next play would be off by 16 pixels.
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, -16 << 16);
}

TEST_F(RecordedStroke, MultiStrokeDrawsItsCopiesAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    active_brush().bdef.stroke_type = 1;
    // Without jitter the copies fall on the drawn path, so the pixel checked below is sure to be
    // hit.
    active_brush().bdef.jitter = 0.0f;
    struct Case {
        int16_t copies;
        bool paints;
    };
    // The turn without copies comes first because it paints nothing. The check during the stroke
    // needs a blank pixel at (50, 50) at the start of each turn.
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        recorded_stroke().multi_stroke_copies = c.copies;
        Utility::BrushSavePnt p;
        p.pressure = 0x10000;
        p.x = 20 << 16;
        p.y = 50 << 16;
        ASSERT_TRUE(draw_first_point(&p));
        for (int x = 30; x <= 90; x += 10) {
            p.x = x << 16;
            draw_next_point(&p);
        }
        // Only the path is kept while the points arrive.
        EXPECT_EQ(Pixel(50, 50), kBlank);
        draw_end();
        // The path is used up at the end of the stroke, so the next stroke does not start with old
        // points.
        EXPECT_EQ(recorded_stroke().nstroke, 0);
        EXPECT_EQ((Pixel(50, 50) & 0xFFFFFF) != kBlank, c.paints) << c.copies;
    }
    // The stroke without copies also leaves an undo entry, though it painted nothing.
    EXPECT_EQ(UndoEntries(), 2);
}

// A selection model of the test's own: the paths it traces, and what the
// strokes asked of it.
class TestSelection : public ISelectionPaths {
public:
    bool HasPathSelection(Picture::canvas*) override { return has; }
    // Counted so that the tests can match each trace with a later SelectionRestored.
    std::vector<selection_path> TraceSelection(Picture::canvas*) override {
        ++traced;
        return paths;
    }
    void SelectionRestored(Picture::canvas*) override { ++restored; }
    bool has = true;
    std::vector<selection_path> paths;
    int traced = 0;
    int restored = 0;
};

// Corners are whole pixels, stored as 16.16. The outline is not closed automatically: a closed one
// repeats its first corner at the end.
selection_path Outline(std::initializer_list<std::pair<int, int>> corners, bool rendered = true) {
    selection_path p;
    p.rendered = rendered;
    for (auto [x, y] : corners) p.points.emplace_back(x << 16, y << 16);
    return p;
}

// Puts a selection of the test's own in the slot. The slot points at a member, so it is emptied
// before the base fixture is taken down.
class StrokeSelection : public RecordedStroke {
protected:
    void SetUp() override {
        RecordedStroke::SetUp();
        SelectionPaths::set(&selection);
    }
    void TearDown() override {
        SelectionPaths::set(nullptr);
        RecordedStroke::TearDown();
    }
    TestSelection selection;
};

TEST_F(StrokeSelection, RenderedPathsAndTheirSubPathsAreStrokedAsOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(128));
    selection_path square = Outline({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}});
    square.children.push_back(Outline({{30, 30}, {50, 30}, {40, 50}, {30, 30}}));
    selection_path group;
    // A group has no points of its own; only its children are stroked.
    group.group = true;
    group.children.push_back(Outline({{80, 80}, {110, 80}, {110, 110}, {80, 80}}));
    selection.paths = {square, Outline({{5, 100}, {40, 100}, {5, 120}, {5, 100}}, false), group};
    g_engine_stroke().plugin.first_point = HandFirst;
    g_engine_stroke().plugin.next_point = HandNext;
    stroke_all_selections();
    // The square (5 points), its sub-path (4), the group's member (4); the
    // unrendered path not at all.
    ASSERT_EQ(g_handed.size(), 13u);
    // An outline has no pen behind it, so the values are made up: the time is the point's index,
    // the pressure is full and the tilt is zero.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_handed[i].time, int32_t(i));
        EXPECT_EQ(g_handed[i].pressure, 0x10000);
        EXPECT_EQ(g_handed[i].tilt, 0);
    }
    // Outline points are handed over half a pixel lower: 20 becomes 19.5. Indices 5 and 9 are
    // where the sub-path and the group's member begin, after 5 and 5 + 4 points.
    EXPECT_EQ(g_handed[0].x, (20 << 16) - 0x8000);
    EXPECT_EQ(g_handed[5].x, (30 << 16) - 0x8000);
    EXPECT_EQ(g_handed[9].x, (80 << 16) - 0x8000);
    // One restore for the whole selection, not one for each path.
    EXPECT_EQ(selection.restored, 1);
    EXPECT_FALSE(script_state().driver.state.stroking_selections);

    // Painted for real: along the outlines, not inside them, one undo entry.
    g_engine_stroke().plugin.first_point = nullptr;
    g_engine_stroke().plugin.next_point = nullptr;
    // Takes back the step of the run above, which handed over points without painting, so that the
    // count below starts from zero.
    Picture::undo(false);
    stroke_all_selections();
    EXPECT_EQ(UndoEntries(), 1);
    EXPECT_NE(Pixel(40, 20) & 0xFFFFFF, kBlank);
    EXPECT_NE(Pixel(95, 80) & 0xFFFFFF, kBlank);
    // Inside the square but about 6 pixels from its left side and farther from the sub-path, so
    // the brush does not reach it.
    EXPECT_EQ(Pixel(26, 45), kBlank);
    // The slanted side of that path crosses row 110 at x = 22.5, close enough to leave paint here
    // if it were stroked.
    EXPECT_EQ(Pixel(20, 110), kBlank); // the unrendered path
    Picture::undo(false);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
}

TEST_F(StrokeSelection, NothingToStrokeLeavesTheDocumentAlone) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(64));
    struct Case {
        bool has;
        std::vector<selection_path> paths;
        int traced;
    };
    const Case cases[] = {
        {false, {Outline({{1, 1}, {30, 30}})}, 0},  // no selection
        {true, {}, 1},                             // nothing traced
        {true, {Outline({{1, 1}, {30, 30}}, false)}, 1}, // no rendered path
    };
    for (const Case& c : cases) {
        // Assigning a new object clears the counters, while the slot stays valid because the
        // member keeps its address.
        selection = TestSelection{};
        selection.has = c.has;
        selection.paths = c.paths;
        alerts.shown.clear();
        stroke_all_selections();
        EXPECT_EQ(selection.traced, c.traced);
        // Each trace is followed by a restore, even when it gives nothing to stroke; without a
        // selection neither takes place.
        EXPECT_EQ(selection.restored, c.traced);
        EXPECT_TRUE(alerts.shown.empty());
    }
    EXPECT_EQ(UndoEntries(), 0);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
}

TEST_F(StrokeSelection, CloneBrushWithoutSourceIsRefusedAndTheSelectionRestored) {
    ASSERT_NO_FATAL_FAILURE(NewDocument(64));
    active_brush().bdef.clone_sample = true;
    selection.paths = {Outline({{5, 5}, {50, 5}, {50, 50}, {5, 5}})};
    alerts.shown.clear();
    stroke_all_selections();
    // The refusal comes after the selection was traced, so it must still be restored, and the user
    // is told once.
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(selection.restored, 1);
    EXPECT_EQ(UndoEntries(), 0);
    for (uint32_t v : Pixels()) ASSERT_EQ(v, kBlank);
}

} // namespace
} // namespace script_test
