// Media dab types through the stroke entry points: each symmetry copy's
// tool gets the first point, the segments once the pen has moved far enough,
// and the end of the stroke; a copy without a tool paints nothing; the media
// interface selects, colours, sets up and seeds the tools.
#include <cmath>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// One PaintVector call, kept as plain values so that the checks don't depend on tracking states
// the engine may reuse. prev_x is 0.0 when there was no previous state, so it means something only
// when has_previous is true.
struct tool_call {
    Brush::CBrush* tool;
    int copy;
    bool first, option;
    bool has_previous;
    double prev_x, cur_x, cur_y; // pixels
    int32_t velocity;
    const void* stroke_params;
};

// A tool that records what the stroke road asks of it; its EndStroke
// reports a fixed rectangle.
class RecordingTool : public Brush::CBrush {
public:
    RecordingTool(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {}
    // Reads the colour at the moment of set-up, which lets a test see that the colour was handed
    // over first. A result other than 0 counts as a failed set-up.
    int SetUpTool() override {
        ++setups;
        seen_color = globals->color;
        return result;
    }
    void SetUpToolStroke(Picture::picture* p, Picture::canvas* c, mask_entry* m) override {
        target = p;
        target_canvas = c;
        mask = m;
        ++stroke_setups;
    }
    // Puts each argument in its own decimal place so that swapped arguments show: 2 and 3 give 23,
    // not 32.
    float SetUpFeature(const Brush::brush_def_record&, float a, float b) override {
        return a * 10 + b;
    }
    // Positions arrive in 16.16 fixed point and are divided by 65536 to give pixels; velocity is
    // kept as it came. Appending to the shared list also records the order in which the copies
    // paint.
    void PaintVector(int copy, Brush::BrushTrackingState* prev, Brush::BrushTrackingState* cur,
                     bool first, Brush::BlendMode, bool option, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs& args) override {
        calls.push_back({this, copy, first, option, prev != nullptr, prev ? prev->point->x / 65536.0 : 0.0,
                         cur->point->x / 65536.0, cur->point->y / 65536.0, cur->velocity, args.stroke_params});
    }
    // The four numbers all differ, so a test can tell which edge ended up where.
    void EndStroke(Utility::CRect& changed) override {
        ++ends;
        changed = Utility::CRect(5, 6, 15, 16);
    }
    CPixel GetColor() override { return CPixel(globals->color); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}

    int result = 0, setups = 0, stroke_setups = 0, ends = 0;
    uint32_t seen_color = 0;
    // Shared by all the tools, so calls from different copies stay in one sequence. It outlives a
    // test, which is why SetUp and the table-driven test clear it.
    static inline std::vector<tool_call> calls;
};

Brush::CBrush* make_recording(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    return new RecordingTool(t, g);
}

// Both lists grow in the same call, so entry i of flags belongs to entry i of updates.
class MediaStrokeToolHost : public Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool flag) override {
        updates.push_back(r);
        flags.push_back(flag);
    }
    std::vector<Rect> updates;
    std::vector<bool> flags;
};

// Converts pixels to 16.16 fixed point, rounding to the nearest step: 13.5 becomes 884736, or
// 0xD8000.
Utility::BrushSavePnt media_point(double x, double y) {
    Utility::BrushSavePnt p;
    p.x = int32_t(std::lround(x * 65536));
    p.y = int32_t(std::lround(y * 65536));
    p.pressure = 0x10000;
    return p;
}

class MediaStrokeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        RecordingTool::calls.clear();
        doc = Document(64, 64, 0x00FFFFFFu);
        drawing_picture = doc;
        drawing_buffer = doc;
        Brush::EngineContext context;
        Brush::ActiveBrush start;
        // The context gets the addresses of these members, not their values. A test can therefore
        // switch the picture painted by assigning drawing_picture, without starting the engine
        // again.
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        start.bdef.dab_type = 8;
        start.bdef.radius = 10.0f; // tools paint every 2.5 pixels
        start.bdef.boost = 1.0f;
        BEInit(Brush::ActiveBrushOwner::get(), context, start);
        Brush::BrushToolHost::set(&tools);
    }
    // The tool host is a member of the fixture, so its slot is emptied before the fixture goes
    // away. The factories are then set to null for every type, so that a later registry doesn't
    // build recording tools by accident.
    void TearDown() override {
        Brush::BrushToolHost::set(nullptr);
        Brush::CBrushDispose();
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(k),
                                   nullptr);
        Brush::clear_stroke_services();
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        UndoTest::TearDown();
    }
    // The order matters: CBrushInit builds tools from the factories registered by then, and the
    // update selects among the tools built. Dab type 8 selects kind 0, the one registered here.
    // Without a tool the registry is still built, but its slots stay empty.
    void Registry(bool with_tool) {
        if (with_tool)
            register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_recording);
        ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
        Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
            Brush::ActiveBrushOwner::get().brush(), 8, 0x00102030u);
    }
    // The cast holds because make_recording is the only factory these tests register. Call it only
    // once a registry is built, since it reads through pfBrushGlobals.
    RecordingTool* Tool(int copy) {
        return static_cast<RecordingTool*>(Brush::pfBrushGlobals->brushes[copy]);
    }
    // Plays a whole stroke: the first point, the following ones, then the end. The tests that use
    // axes pass one angle for each. Symmetry turns about (32, 32), the middle of the 64 by 64
    // document.
    void Stroke(const std::vector<Utility::BrushSavePnt>& points, int axes = 0,
                const std::vector<double>& angles = {}, bool option = false) {
        const double centre[2] = {32.0, 32.0};
        Brush::stroke_context& stroke = Brush::ActiveBrushOwner::get().start_stroke();
        for (size_t i = 0; i < points.size(); ++i) {
            // The entry points take a pointer that isn't const, so each gets a copy and the
            // caller's list stays as it was.
            Utility::BrushSavePnt p = points[i];
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, option, axes, angles.data(), 0.0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, option, axes, angles.data(), 0.0, centre);
        }
        BrushEngine_brush_draw_end(stroke, axes);
    }

    Picture::canvas* doc = nullptr;
    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    MediaStrokeToolHost tools;
    Brush::StrokeParams params;
    Brush::StructuredCloneParams clone;
};

TEST_F(MediaStrokeTest, ToolPaintsTheFirstPointThenSegmentsOnceThePenMovedAQuarterRadius) {
    Registry(true);
    // The tool needs 2.5 pixels. 11 and 12 lie 1 and 2 pixels from the first point, so they paint
    // nothing, and the six points make three calls.
    Stroke({media_point(10, 20), media_point(11, 20), media_point(12, 20), media_point(13.5, 20),
            media_point(14, 20), media_point(17, 20)},
           0, {}, true);
    RecordingTool* tool = Tool(0);
    EXPECT_EQ(tool->stroke_setups, 1);
    EXPECT_EQ(tool->target, doc);
    EXPECT_EQ(tool->target_canvas, doc);
    const auto& calls = RecordingTool::calls;
    ASSERT_EQ(calls.size(), 3u);
    // The first point: no previous state.
    EXPECT_TRUE(calls[0].first);
    EXPECT_FALSE(calls[0].has_previous);
    EXPECT_DOUBLE_EQ(calls[0].cur_x, 10.0);
    EXPECT_DOUBLE_EQ(calls[0].cur_y, 20.0);
    EXPECT_TRUE(calls[0].option);
    // Compares addresses: the tool sees the caller's own parameters and not a copy.
    EXPECT_EQ(calls[0].stroke_params, &params);
    // 13.5 is 3.5 pixels from where the tool last painted; the segment
    // starts at the last input point, 12.
    EXPECT_FALSE(calls[1].first);
    ASSERT_TRUE(calls[1].has_previous);
    EXPECT_DOUBLE_EQ(calls[1].prev_x, 12.0);
    EXPECT_DOUBLE_EQ(calls[1].cur_x, 13.5);
    // 1.5 pixels in 16.16, from 12 to 13.5, and not the 3.5 pixels since the tool last painted.
    EXPECT_EQ(calls[1].velocity, 0x18000); // the segment's length
    // 14 is only 0.5 from 13.5; 17 is 3.5 away and starts from 14.
    EXPECT_DOUBLE_EQ(calls[2].prev_x, 14.0);
    EXPECT_DOUBLE_EQ(calls[2].cur_x, 17.0);
    // The end: the tool's rectangle is redrawn once, as the stroke's end.
    EXPECT_EQ(tool->ends, 1);
    ASSERT_EQ(tools.updates.size(), 1u);
    EXPECT_EQ(tools.updates[0].left, 6);
    EXPECT_EQ(tools.updates[0].bottom, 15);
    EXPECT_TRUE(tools.flags[0]);
}

TEST_F(MediaStrokeTest, ContinuousDepositionAndBoostChangeWhichPointsPaint) {
    struct Case {
        const char* name;
        bool continuous;
        float boost;
        // The distance needed is a quarter of the radius times boost: 2.5 pixels at 1, none at 0
        // and 10 at 4, while the farthest point is 3.5 pixels from the start. At 0 the move must
        // still be longer than nothing, so the repeated point is left out.
        size_t calls; // first point included
    };
    // Points at x = 10, 11, 12, 13.5 and 13.5 again.
    const Case cases[] = {
        {"a quarter radius", false, 1.0f, 2}, // only 13.5 is far enough
        {"no boost", false, 0.0f, 4},         // every move counts; the resting pen does not
        {"continuous", true, 1.0f, 5},        // every point, the resting one too
        {"boosted", false, 4.0f, 1},          // 10 pixels needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTool::calls.clear();
        // Drops the previous case's tools, so that each case starts with new ones that have
        // painted nothing.
        Brush::CBrushDispose();
        Registry(true);
        // SetUp has already started the engine, so the settings go into the active brush and not
        // into the record it was started from.
        active_brush().bdef.continuous_time_deposition = c.continuous;
        active_brush().bdef.boost = c.boost;
        Stroke({media_point(10, 20), media_point(11, 20), media_point(12, 20), media_point(13.5, 20),
                media_point(13.5, 20)});
        EXPECT_EQ(RecordingTool::calls.size(), c.calls);
    }
}

TEST_F(MediaStrokeTest, EachSymmetryCopyPaintsWithItsOwnTool) {
    Registry(true);
    // One vertical axis through x = 32.
    Stroke({media_point(10, 20), media_point(20, 20)}, 1, {0.0});
    const auto& calls = RecordingTool::calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].tool, Tool(0));
    EXPECT_EQ(calls[1].tool, Tool(1));
    EXPECT_NE(Tool(0), Tool(1));
    EXPECT_EQ(calls[1].copy, 1);
    EXPECT_DOUBLE_EQ(calls[1].cur_x, 54.0);
    EXPECT_DOUBLE_EQ(calls[3].prev_x, 54.0);
    EXPECT_DOUBLE_EQ(calls[3].cur_x, 44.0);
    EXPECT_EQ(Tool(0)->ends, 1);
    EXPECT_EQ(Tool(1)->ends, 1);
    // Copy 2 has a tool as well, but one axis makes two copies only, so its stroke is never ended
    // and only two rectangles are reported.
    EXPECT_EQ(Tool(2)->ends, 0);
    EXPECT_EQ(tools.updates.size(), 2u);
}

TEST_F(MediaStrokeTest, PlaybackMovesTheToolsPointsButNotTheDistanceTest) {
    Registry(true);
    params.playback = true;
    // The offsets are in 16.16 too: 5 pixels across and 1 down.
    params.ox = 5 << 16;
    params.oy = 1 << 16;
    Stroke({media_point(10, 20), media_point(12, 20), media_point(14, 20)});
    const auto& calls = RecordingTool::calls;
    // 12 is 2 pixels from 10 and doesn't paint; 14 is 4 pixels away and does. Measuring from the
    // shifted point (15, 21) to the unshifted (12, 20) would give over 3 pixels and one call too
    // many.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_DOUBLE_EQ(calls[0].cur_x, 15.0);
    EXPECT_DOUBLE_EQ(calls[0].cur_y, 21.0);
    // The segment starts at the last input point, 12, moved by 5, although that point painted
    // nothing itself.
    EXPECT_DOUBLE_EQ(calls[1].prev_x, 17.0);
    EXPECT_DOUBLE_EQ(calls[1].cur_x, 19.0);
}

TEST_F(MediaStrokeTest, CopiesWithoutAToolPaintNothing) {
    // A registry without tools, and no registry at all.
    for (bool built : {true, false}) {
        SCOPED_TRACE(built);
        // On the second pass this removes the registry built by the first, leaving none at all.
        Brush::CBrushDispose();
        if (built) Registry(false);
        Stroke({media_point(10, 20), media_point(20, 20), media_point(30, 25)}, 1, {0.5});
        EXPECT_TRUE(RecordingTool::calls.empty());
        EXPECT_TRUE(tools.updates.empty());
    }
}

TEST_F(MediaStrokeTest, FirstPointSetsWhatTheToolsPaintAndTheStrokeDepth) {
    Registry(true);
    // Gives doc a depth plane; the 16 by 16 picture made for each case has none.
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, doc->width, doc->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    struct Case {
        int16_t z_mask;
        bool with_depth;
        bool depth, color;
    };
    // Bit 2 of the mask asks for depth, which is painted only if the picture has a depth plane.
    // Colour is painted when bit 1 is set, and also when no depth is: mask 2 without a plane and
    // mask 0 both fall back to colour.
    const Case cases[] = {
        {2, true, true, false}, {3, true, true, true}, {2, false, false, true}, {0, true, false, true},
    };
    active_brush().bdef.depth = 0.5f;
    for (const Case& c : cases) {
        // Packs both inputs into one number: mask 2 with a depth plane shows as 21, without one as
        // 20.
        SCOPED_TRACE(c.z_mask * 10 + c.with_depth);
        active_brush().bdef.z_drawing_mask = c.z_mask;
        Picture::canvas* other = Document(16, 16);
        drawing_picture = c.with_depth ? static_cast<Picture::picture*>(doc) : other;
        Stroke({media_point(4, 4)});
        EXPECT_EQ(g_engine_stroke().do_depth, c.depth);
        EXPECT_EQ(g_engine_stroke().do_color, c.color);
        // The brush's depth of 0.5 is kept in two scales: 0x8000 is half of 0x10000, and 0x80 is
        // half of 0x100.
        EXPECT_EQ(active_brush().BSR.depth, 0x8000);
        EXPECT_EQ(active_brush().BSR.depth_88, 0x80);
    }
    // The depth follows its animation.
    struct DepthAnimation : Brush::IStrokeDynamics {
        int32_t animation_fraction(const Brush::stroke_context&, const Brush::brush_def_record&,
                                   int, bool invert, float, int, Brush::BrushTrackingState*,
                                   int controller) override {
            // A quarter for controller 12 when not inverted, and one for everything else, so
            // another controller or an inverted request would leave the depth unchanged.
            return controller == 12 && !invert ? 0x4000 : 0x10000;
        }
    } depth_animation;
    Brush::StrokeDynamics::set(&depth_animation);
    Stroke({media_point(4, 4)});
    // 0x8000 times a quarter is 0x2000.
    EXPECT_EQ(active_brush().BSR.depth, 0x2000);
}

// ---- the media interface -----------------------------------------------------

TEST_F(MediaStrokeTest, SelectionHandsTheColourAndSetsEachCopysToolUp) {
    // Two kinds, so that a change of selection can be seen: dab type 18 picks kind 5 and dab type
    // 8 picks kind 0.
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_recording);
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 5, make_recording);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    Brush::CBrushInterface& ui = Brush::ActiveBrushOwner::get().engine().brushes;
    ui.rendered_brush_update(Brush::ActiveBrushOwner::get().brush(), 18, 0x00ABCDEFu);
    for (int c = 0; c < Brush::kBrushThreadSlots; ++c) {
        // pfBrushes is indexed by copy and then by kind. Each slot holds the tool built for that
        // copy, never one shared with another.
        ASSERT_EQ(Brush::pfBrushGlobals->brushes[c], Brush::pfBrushes[c][5]);
        EXPECT_EQ(Tool(c)->setups, 1);
        EXPECT_EQ(Tool(c)->seen_color, 0x00ABCDEFu);
    }
    // A dab type no kind serves keeps what is selected...
    ui.rendered_brush_update(Brush::ActiveBrushOwner::get().brush(), 12, 1);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[7], Brush::pfBrushes[7][5]);
    // ...and fills empty slots with the first kind.
    Brush::pfBrushGlobals->brushes[7] = nullptr;
    // Only the emptied slot falls back to kind 0; copy 6 still holds kind 5.
    ui.rendered_brush_update(Brush::ActiveBrushOwner::get().brush(), 12, 1);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[7], Brush::pfBrushes[7][0]);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[6], Brush::pfBrushes[6][5]);
    // A failing set-up stops the selection at that copy.
    static_cast<RecordingTool*>(Brush::pfBrushes[3][0])->result = 4;
    ui.rendered_brush_update(Brush::ActiveBrushOwner::get().brush(), 8, 2);
    // The slot is filled before the set-up is tried, so copy 3 is left holding the tool that
    // failed, while copy 4 keeps its earlier one.
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[3], Brush::pfBrushes[3][0]);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[4], Brush::pfBrushes[4][5]);
    // One set-up came from dab type 18 and one from each of the two updates with type 12. The last
    // update stopped at copy 3 and added none.
    EXPECT_EQ(static_cast<RecordingTool*>(Brush::pfBrushes[4][5])->setups, 3);
}

TEST_F(MediaStrokeTest, FirstToolFeatureAndSeedGoThroughTheInterface) {
    Brush::CBrushInterface& ui = Brush::ActiveBrushOwner::get().engine().brushes;
    // Nothing built: defined answers.
    EXPECT_EQ(ui.GetAdjustedFeatureBySize(Brush::ActiveBrushOwner::get().brush().bdef, 2, 3), 0.0f);
    EXPECT_EQ(ui.get_new_brush_seed(), 0);
    // With no tools built, setting a seed and setting up the first tool must both return without
    // doing harm.
    ui.set_new_brush_seed(5);
    ui.SetUpFirstBrush(Brush::ActiveBrushOwner::get().brush());
    Registry(true);
    // Registry has already set the tools up once, so the checks compare against this count instead
    // of a fixed number.
    const int setups = Tool(0)->setups;
    ui.SetUpFirstBrush(Brush::ActiveBrushOwner::get().brush());
    EXPECT_EQ(Tool(0)->setups, setups + 1);
    // Only copy 0 is set up again; the others keep their count.
    EXPECT_EQ(Tool(1)->setups, setups);
    EXPECT_EQ(ui.GetAdjustedFeatureBySize(Brush::ActiveBrushOwner::get().brush().bdef, 2, 3),
              23.0f);
    ui.set_new_brush_seed(987654);
    EXPECT_EQ(ui.get_new_brush_seed(), 987654);
    ui.set_new_brush_seed(-3); // not a seed: the generator's default
    EXPECT_EQ(ui.get_new_brush_seed(), 0x1234567);
}

} // namespace
