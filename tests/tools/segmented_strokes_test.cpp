// Straight-line strokes and stroke playback with the brush tool on a real
// document: the first click sets the origin and paints nothing, each press
// after it paints a straight segment from the end of the last one (shift
// snaps it to horizontal, vertical or diagonal), Enter ends the chain, and
// in the playback mode a click is recorded as "stroke_playback" instead of
// painting.
#include "tools_fixture.h"

#include "document/ghost_fixture.h"

#include "script/auto_playback.h"
#include "tools/segmented_strokes.h"

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

TEST(Constrain45, SnapsToTheNearestOctant) {
    struct Case {
        Point p, expected; // (v, h)
    } const cases[] = {
        {{0, 10}, {0, 10}},     // already horizontal
        {{10, 10}, {10, 10}},   // already diagonal
        {{2, 10}, {0, 10}},     // nearly horizontal
        {{-10, 1}, {-10, 0}},   // nearly vertical, up
        {{10, -1}, {10, 0}},    // nearly vertical, down
        {{-9, 11}, {-10, 10}},  // up and right: diagonal
        {{9, 11}, {10, 10}},    // down and right: diagonal
        {{9, -11}, {10, -10}},  // down and left: diagonal
        {{-2, -10}, {0, -10}},  // nearly horizontal, left
    };
    for (const Case& c : cases) {
        Point p = c.p;
        constrain45(Point{0, 0}, &p);
        EXPECT_EQ(p.v, c.expected.v) << c.p.v << "," << c.p.h;
        EXPECT_EQ(p.h, c.expected.h) << c.p.v << "," << c.p.h;
    }
}

class SegmentedStrokes : public ScriptedToolTest {
protected:
    void SetUp() override {
        ScriptedToolTest::SetUp();
        NewDocument(100, 1.5f);
        EditArea::SetCurrent(window->GetEditArea());
        segmented_strokes() = SegmentedStrokeState{};
        external_set_draw_style_brush(true);
    }
    void TearDown() override {
        external_set_draw_style_brush(false);
        segmented_strokes() = SegmentedStrokeState{};
        recorded_stroke().stroke_playback = false;
        ScriptedToolTest::TearDown();
    }
    void Press(int h, int v, uint32_t modifiers = 0, std::vector<std::pair<int, int>> moves = {}) {
        EDI__mouse_down_event(Event(h, v, modifiers));
        for (auto [mh, mv] : moves) EDI__null_event(Event(mh, mv, modifiers));
        const auto end = moves.empty() ? std::pair<int, int>{h, v} : moves.back();
        EDI__mouse_up_event(Event(end.first, end.second, modifiers));
    }
    bool Painted(int h, int v) const {
        const Point p = PicturePixel(h, v);
        return Pixel(p.h, p.v) != kBlank;
    }
};

TEST_F(SegmentedStrokes, ClicksPaintAChainOfStraightSegments) {
    const int undoBefore = UndoEntries();
    Press(20, 20);
    EXPECT_EQ(PaintedPixels(), 0) << "the first click only sets the origin";
    EXPECT_TRUE(segmented_strokes().gotOrigin);
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);

    Press(70, 20, 0, {{50, 25}, {70, 20}});
    for (int h : {25, 45, 65}) EXPECT_TRUE(Painted(h, 20)) << h;
    EXPECT_FALSE(Painted(50, 25)) << "the rubber band paints nothing";
    EXPECT_EQ(UndoEntries(), undoBefore + 1);

    Press(70, 80);
    EXPECT_TRUE(Painted(70, 50)) << "the next segment starts where the last ended";
    EXPECT_FALSE(Painted(45, 50));

    // Shift snaps the segment to the nearest octant from its start.
    Press(95, 84, kShiftKey, {{95, 84}});
    EXPECT_TRUE(Painted(90, 80));
    EXPECT_FALSE(Painted(90, 84));

    // A segment of no length paints nothing.
    const int entries = UndoEntries();
    Press(95, 80);
    EXPECT_EQ(UndoEntries(), entries);

    // Enter closes the chain back to its origin and ends it: the next
    // click is a new origin.
    EXPECT_FALSE(Painted(57, 50));
    EXPECT_TRUE(g_Tool().GetCurrentTool()->OnEnterKey());
    EXPECT_TRUE(Painted(57, 50));
    EXPECT_FALSE(segmented_strokes().gotOrigin);
    const int painted = PaintedPixels();
    Press(10, 90);
    EXPECT_EQ(PaintedPixels(), painted);
    EXPECT_TRUE(g_Tool().GetCurrentTool()->OnEnterKey()) << "a chain of one point ends";
    EXPECT_EQ(PaintedPixels(), painted);
    EXPECT_FALSE(g_Tool().GetCurrentTool()->OnEnterKey()) << "no chain to end";
}

TEST_F(SegmentedStrokes, TheOverlayShowsTheOriginAndTheRubberBand) {
    CTool& tool = *g_Tool().GetCurrentTool();
    ghost_test::RecordingContext none;
    tool.DrawOverlay(none, *window->GetEditArea());
    EXPECT_TRUE(none.polys.empty() && none.lines.empty());
    Press(20, 30);
    ghost_test::RecordingContext origin;
    tool.DrawOverlay(origin, *window->GetEditArea());
    ASSERT_EQ(origin.polys.size(), 1u) << "the origin's oval";
    EXPECT_EQ(origin.polys[0].brush, 0xFFFFFFFFu);
    EXPECT_EQ(origin.lines.size(), 2u) << "and its cross";
    // While a segment is dragged: the rubber band from the origin.
    EDI__mouse_down_event(Event(60, 30));
    EDI__null_event(Event(70, 40));
    ghost_test::RecordingContext band;
    tool.DrawOverlay(band, *window->GetEditArea());
    ASSERT_EQ(band.lines.size(), 1u);
    EXPECT_NEAR(band.lines[0].x2, 70, 1);
    EXPECT_NEAR(band.lines[0].y2, 40, 1);
    EDI__mouse_up_event(Event(70, 40));
}

TEST_F(SegmentedStrokes, TurningTheStyleOnForgetsTheOriginAndOffPaintsFreehand) {
    Press(20, 20);
    ASSERT_TRUE(segmented_strokes().gotOrigin);
    external_set_draw_style_brush(true);
    EXPECT_FALSE(segmented_strokes().gotOrigin);
    EXPECT_FALSE(segmented_strokes().originShown);
    external_set_draw_style_brush(false);
    EXPECT_FALSE(g_Tool().GetCurrentTool()->OnEnterKey());
    samples.queue.push_back(Sample(20, 50));
    EDI__mouse_down_event(Event(20, 50));
    samples.queue.push_back(Sample(40, 50));
    EDI__null_event(Event(40, 50));
    EDI__mouse_up_event(Event(40, 50));
    EXPECT_TRUE(Painted(30, 50));
}

TEST_F(SegmentedStrokes, PlaybackClicksAreRecordedInsteadOfPainted) {
    external_set_draw_style_brush(false);
    recorded_stroke().stroke_playback = true;
    std::string text;
    {
        orvella_test::RecordingChannel channel;
        Press(30, 40);
        Press(50, 60, kShiftKey | kOptionKey);
        text = channel.text();
    }
    EXPECT_EQ(PaintedPixels(), 0) << "no recorded stroke: nothing to replay";
    const Point a = PicturePixel(30, 40), b = PicturePixel(50, 60);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "stroke_playback x %10.5f y %10.5f centered\nstroke_playback x %10.5f y %10.5f\n", double(a.h),
                  double(a.v), double(b.h), double(b.v));
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(BrushSubstitution::instance()->active());

    bool ok = false;
    orvella_test::session_from_text("stroke_playback x 1.5 y 2\n", &ok);
    EXPECT_TRUE(ok);
    for (const char* bad : {"stroke_playback x 1.5\n", "stroke_playback x 1 y 2 centred\n", "stroke_playback y 2 x 1\n"}) {
        orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

} // namespace
} // namespace tools_test
