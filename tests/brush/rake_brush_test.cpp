// The rake: its ring of teeth, which teeth touch the paper, the ring's turn,
// and real strokes through the engine's stroke road that lay one dab trail
// per touching tooth into a picture.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "brush/media/rake_brush.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/hls.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace rake_testing {

// Strokes append here, and SetUp empties the list before the engine is set up, so a test finds
// only rectangles from its own run.
std::vector<Rect> g_updates;
Picture::canvas* g_document = nullptr;

// The rectangle is copied because the pointer belongs to the caller. The flag and the now argument
// play no part in these tests.
void rake_update(const Rect* r, int16_t, bool) { g_updates.push_back(*r); }
// The entry opens on whatever g_document points at when the stroke begins, so a test that swaps
// pictures has to move g_document too.
void rake_open_undo() { init_undo(g_document, false, 1, nullptr); }
// Strokes open their undo entry on the test document; redraws are recorded.
class RakeStrokeHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { rake_open_undo(); }
    void output_point_update(const Rect* r, int16_t flag, bool now) override { rake_update(r, flag, now); }
};

// The coverage becomes the mask byte where it is larger, in the dab colour.
void rake_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    // Pixels hold the mask in the top byte and the colour in the low three. With colour
    // 0x00204080, a mask of 0x80 over a top byte of 0x40 writes 0x80204080, while a mask of 0x40
    // or less leaves the pixel alone. Overlapping dabs therefore keep the strongest coverage and
    // never add up.
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

// Coordinates become 16.16 fixed point, so 50 is stored as 3276800, and the cast drops any finer
// fraction. The default pressure, 65536, is the number that stands for 1.0 on that scale.
Utility::BrushSavePnt point(double x, double y, int pressure = 0x10000) {
    Utility::BrushSavePnt p;
    p.x = int32_t(x * 65536);
    p.y = int32_t(y * 65536);
    p.pressure = pressure;
    return p;
}

// Each test gets a new picture, a newly initialised engine and the rake installed with default
// settings. The engine, the hosts and rake_bdef are shared by the whole program, so TearDown has
// to undo what SetUp did to them or the next test would inherit it.
class RakeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        g_updates.clear();
        // The fill colour 0x00FFFFFF doubles as the marker for an unpainted pixel in Runs and in
        // the rectangle test.
        doc = Document(160, 200, 0x00FFFFFFu);
        g_document = doc;
        Picture::main_drawing_buffer = doc;
        drawing_picture = doc;
        drawing_buffer = doc;
        EngineContext context;
        ActiveBrush start;
        // The context takes the addresses of these two members, not their values, so assigning the
        // members later points the engine at another picture.
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        start.bdef.profile = 2;
        start.bdef.radius = 3.0f;
        start.bdef.advance = 0.25f;
        start.bdef.min_advance = 1.0f;
        start.bdef.stroke_type = 2;
        start.bdef.grain = 1.0f;
        start.bdef.opacity = 1.0f;
        start.BSR.cur_color = 0x00204080;
        // The host is static because the engine is handed its address, and the object must last
        // beyond a single fixture.
        static RakeStrokeHost stroke_host;
        EngineStrokeHost::set(&stroke_host);
        BEInit(ActiveBrushOwner::get(), context, start);
        engine().stroke.binding.store = pen_store;
        // Spans go through the local kernel, which makes painted pixels follow its simple
        // larger-mask rule.
        engine().stroke.binding.span = rake_kernel;
        engine().stroke.binding.tile = regular_tile;
        rake_bdef = rake_def_extras{};
        // A failed ASSERT here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which must cope with a half-built brush.
        ASSERT_TRUE(init_rake_bristles());
        install_rake_brush(ActiveBrushOwner::get().engine());
        ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT never reaches its own done_with_undo, so an entry
        // that is still open is finished here.
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
        engine().stroke.binding.store = nullptr;
        engine().stroke.binding.span = nullptr;
        engine().stroke.binding.tile = nullptr;
        clear_stroke_services();
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        Picture::main_drawing_buffer = nullptr;
        orvella_test::ResetEngineAndBrush();
        clear_engine_hosts();
        rake_bdef = rake_def_extras{};
        g_document = nullptr;
        UndoTest::TearDown();
    }
    // Drives one whole stroke: the first point, each later point in order, then the end. The undo
    // entry is left for the caller, which finishes it with done_with_undo once it has made its
    // checks.
    void Stroke(const std::vector<Utility::BrushSavePnt>& points) {
        const double centre[2] = {100, 80};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        for (size_t i = 0; i < points.size(); ++i) {
            // The engine takes a pointer to a mutable point, so it gets a copy and the caller's
            // list can be used again for a second stroke.
            Utility::BrushSavePnt p = points[i];
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        }
        BrushEngine_brush_draw_end(stroke, 0);
    }
    // Rows of column x that the stroke painted, as runs (first, last).
    std::vector<std::pair<int, int>> Runs(int x) {
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < doc->height; ++y) {
            if (PixelAt(doc, x, y) == 0x00FFFFFFu) continue;
            // A painted row directly below the last run extends it, and a gap starts a new one.
            // Painted rows 60, 61, 62 and 70 give (60, 62) and (70, 70).
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        return runs;
    }

    Picture::canvas* doc = nullptr;
    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    StrokeParams params;
    StructuredCloneParams clone;
};

TEST_F(RakeTest, RingOfTeeth) {
    struct Case {
        int teeth, count;
        std::vector<float> angles;
    };
    // Tooth angles are radians times 65536: a quarter turn is 102944 and a full turn 411776. Four
    // teeth therefore stand 102944 apart. An empty angle list leaves just the count and the range
    // to check.
    const Case cases[] = {
        {1, 1, {0}},
        {4, 4, {0, 102944, 205888, 308832}},
        {45, 30, {}}, // the ring holds at most 30
    };
    for (const Case& c : cases) {
        rake_bdef.teeth = int16_t(c.teeth);
        Utility::BrushSavePnt p = point(50, 50);
        rake_brush_first_point(g_engine_stroke(), 0, &p, params);
        ASSERT_EQ(GetBristleCount(), c.count) << c.teeth;
        for (size_t k = 0; k < c.angles.size(); ++k) EXPECT_EQ(GetBristles()[k].angle, c.angles[k]);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_GE(GetBristles()[k].angle, 0.0f);
            EXPECT_LT(GetBristles()[k].angle, 411776.0f);
        }
        // Finishes the undo entry before the next case starts its own ring.
        Picture::done_with_undo();
    }
}

TEST_F(RakeTest, TeethWithinTheContactAngleTouch) {
    // Four teeth and a contact angle of a quarter turn: the teeth at 0 and
    // at the two edges (+-pi/2) touch; the one facing away is lifted.
    rake_bdef.teeth = 4;
    // The contact angle is in plain radians, unlike the tooth angles, hence the division: 102944 /
    // 65536 is about 1.5708.
    rake_bdef.contact_angle = 102944 / 65536.0f;
    rake_bdef.bristle_scale = 4.0f; // teeth about 19 pixels apart
    Stroke({point(40, 80), point(60, 80)});
    // Tooth k stands k quarter turns round the ring, so t[2] at 205888 is the one facing away, and
    // t[1] and t[3] lie exactly on the edges. This pins the contact limit as inclusive.
    rake_bristle* t = GetBristles();
    EXPECT_EQ(t[0].cur.down, 1);
    EXPECT_EQ(t[1].cur.down, 1);
    EXPECT_EQ(t[2].cur.down, 0);
    EXPECT_EQ(t[3].cur.down, 1);
    // The touching teeth lay three separate trails across the stroke.
    EXPECT_EQ(Runs(50).size(), 3u);
    Picture::done_with_undo();
}

TEST_F(RakeTest, StrokeStaysInsideTheReportedRectangles) {
    rake_bdef.teeth = 6;
    Stroke({point(30, 40), point(80, 60), point(120, 50), point(160, 90)});
    // With no rectangles reported, every painted pixel would fail below, so the test stops here
    // with a clearer message.
    ASSERT_FALSE(g_updates.empty());
    int painted = 0;
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            if (PixelAt(doc, x, y) == 0x00FFFFFFu) continue;
            ++painted;
            // One rectangle holding the pixel is enough. Right and bottom are exclusive: left 10
            // and right 12 cover columns 10 and 11.
            const bool inside = std::any_of(g_updates.begin(), g_updates.end(), [&](const Rect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            ASSERT_TRUE(inside) << x << "," << y;
        }
    // Without this, a stroke that painted nothing would pass the loop above.
    EXPECT_GT(painted, 0);
    Picture::done_with_undo();
}

TEST_F(RakeTest, TurnStaysWithinHalfATurnAndZeroPressureIsSafe) {
    rake_bdef.teeth = 5;
    rake_bdef.turn = 1.0f;
    // Three times round a circle.
    std::vector<Utility::BrushSavePnt> circle;
    // 120 steps over three rounds make 40 steps a round, or 9 degrees each. Every tenth point, the
    // first and last included, has zero pressure.
    for (int i = 0; i <= 120; ++i) {
        const double a = i * 3 * 2 * 3.14159265358979 / 120;
        circle.push_back(point(100 + 40 * std::cos(a), 80 + 40 * std::sin(a), i % 10 == 0 ? 0 : 0x10000));
    }
    Utility::BrushSavePnt first = circle[0];
    const double centre[2] = {100, 80};
    // The stroke is driven by hand rather than through Stroke because the direction is checked
    // after each point.
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &first, params, clone, false, 0, nullptr, 0, centre);
    for (size_t i = 1; i < circle.size(); ++i) {
        Utility::BrushSavePnt p = circle[i];
        BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        // 205888 is half a turn, and both ends are allowed. A heading summed over three rounds
        // without folding would reach 1235328.
        EXPECT_GE(GetCurrentDirection(), -205888);
        EXPECT_LE(GetCurrentDirection(), 205888);
    }
    BrushEngine_brush_draw_end(stroke, 0);
    Picture::done_with_undo();
}

TEST_F(RakeTest, TurnZeroKeepsTheRingFixed) {
    rake_bdef.teeth = 3;
    // The path bends a quarter turn at (80, 40), so a ring that followed the stroke would not end
    // at direction 0.
    Stroke({point(40, 40), point(80, 40), point(80, 100)});
    EXPECT_EQ(GetCurrentDirection(), 0);
    Picture::done_with_undo();
}

TEST_F(RakeTest, GoldenStrokeRepeats) {
    rake_bdef.teeth = 7;
    rake_bdef.bristle_scale = 2.5f;
    rake_bdef.turn = 0.5f;
    rake_bdef.cosine_contact = true;
    const std::vector<Utility::BrushSavePnt> points = {point(20, 40), point(60, 50), point(100, 80),
                                                       point(140, 90), point(180, 120)};
    Stroke(points);
    Picture::done_with_undo();
    const bristle_testing::Image first = bristle_testing::ReadAll(doc);
    bristle_testing::ExpectGolden(doc, "rake");
    // The same stroke again on a fresh picture paints the same pixels.
    Picture::canvas* again = Document(160, 200, 0x00FFFFFFu);
    // All four references have to move together: the global buffer, the two members the engine
    // context points to, and the document on which undo opens.
    Picture::main_drawing_buffer = again;
    drawing_picture = again;
    drawing_buffer = again;
    g_document = again;
    // Nothing is reseeded or rebuilt in between, so equal pixels also show that the first stroke
    // leaves nothing behind that changes the second.
    Stroke(points);
    Picture::done_with_undo();
    EXPECT_TRUE(bristle_testing::ReadAll(again) == first);
    // TearDown looks for an open undo entry through doc, so doc must name the picture painted
    // last.
    doc = again;
}

// Colour jitter gives each tooth its own colour, repeatably for one seed;
// without it every tooth carries the start colour.
// A rake stroke handed a brush other than the current one loads its teeth
// by that brush: they vary in colour when its jitter is on and the current
// brush's is off, and keep one colour the other way round.
TEST_F(RakeTest, TeethTakeTheColourJitterOfTheBrushTheStrokeWasHanded) {
    rake_bdef.teeth = 8;
    rake_bdef.bristle_scale = 4.0f;
    active_brush().bdef.resat = 1.0f;
    *engine_context().current_hsv = Utility::RGBToHSV(CPixel(0x00204080u)).value;
    // Both brushes start again from this copy in each round, so jitter set in the first round
    // cannot carry over into the second.
    const ActiveBrush plain = active_brush();
    for (const bool handed_varies : {true, false}) {
        SCOPED_TRACE(handed_varies ? "the handed brush jitters" : "the current brush jitters");
        active_brush() = plain;
        ActiveBrush handed = plain;
        // Exactly one of the two brushes gets jitter, so the colours reveal which one the teeth
        // were loaded from.
        brush_def_record& jittering = handed_varies ? handed.bdef : active_brush().bdef;
        jittering.h_jitter = 0.3f;
        jittering.v_jitter = 0.6f;
        auto own = std::make_unique<stroke_context>(g_engine_stroke(), handed);
        // The separate stroke context takes over the store, span and tile functions that SetUp
        // bound to the engine's own stroke.
        own->binding = g_engine_stroke().binding;
        Utility::BrushSavePnt p = point(40, 80);
        brush_first_point(*own, 0, &p, params, clone, false);
        std::vector<uint32_t> colours;
        for (int i = 0; i < GetBristleCount(); ++i) colours.push_back(GetBristles()[i].ownColour);
        // With a single tooth nothing could differ from colours[0], and the check below would mean
        // nothing.
        ASSERT_GT(colours.size(), 1u);
        const bool varied = std::any_of(colours.begin(), colours.end(), [&](uint32_t c) { return c != colours[0]; });
        EXPECT_EQ(varied, handed_varies);
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
    }
}

TEST_F(RakeTest, ColourJitterGivesEachToothItsOwnColour) {
    rake_bdef.teeth = 8;
    rake_bdef.bristle_scale = 4.0f;
    active_brush().bdef.resat = 1.0f;
    *engine_context().current_hsv = Utility::RGBToHSV(CPixel(0x00204080u)).value;
    struct Case {
        const char* name;
        float h, v;
    };
    const Case cases[] = {{"no jitter", 0.0f, 0.0f}, {"hue and value", 0.3f, 0.6f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        active_brush().bdef.h_jitter = k.h;
        active_brush().bdef.v_jitter = k.v;
        std::vector<uint32_t> runs[2];
        for (std::vector<uint32_t>& colours : runs) {
            // Both runs start from the same seed, so their colour lists must match tooth for
            // tooth.
            Utility::seed = 4321;
            Utility::random_going = true;
            Utility::BrushSavePnt p = point(40, 80);
            rake_brush_first_point(g_engine_stroke(), 0, &p, params);
            for (int i = 0; i < GetBristleCount(); ++i) colours.push_back(GetBristles()[i].ownColour);
        }
        EXPECT_EQ(runs[0], runs[1]);
        // Counts the teeth that differ from tooth 0, not the number of different colours: A, B, B,
        // C gives 3.
        const size_t distinct =
            size_t(std::count_if(runs[0].begin(), runs[0].end(),
                                 [&](uint32_t c) { return c != runs[0][0]; }));
        if (k.h == 0 && k.v == 0) {
            EXPECT_EQ(distinct, 0u);
            EXPECT_EQ(runs[0][0], 0x00204080u);
        } else {
            EXPECT_GT(distinct, 0u);
        }
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
    }
}

} // namespace rake_testing
