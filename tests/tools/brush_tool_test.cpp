// The brush tool end to end on a real document: a press, a drag of pen
// samples and a release as document events become a damped, filtered stroke
// in the stroke driver that paints the document with one undo entry, and
// the dropper then picks the colour just painted. The tracking's damping,
// in-between points and 45-degree constraint are pinned by tables, and
// presses that cannot paint are refused with their alerts.
#include "tools_fixture.h"

#include <algorithm>

#include "document/enhanced_ghost.h"
#include "document/ghost_fixture.h"
#include "tools/multi_stroke_buddy.h"

#include "support/current_brush.h"
#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

// Press at the first sample, one move event per further sample, release at
// the last; each event hands the brush tool exactly its own sample.
void Drag(const std::vector<Utility::BrushSavePnt>& pen,
          const std::function<DocEvent(int, int)>& event) {
    auto at = [&](const Utility::BrushSavePnt& s) { return event(s.x >> 16, s.y >> 16); };
    QueuedSamples& q = static_cast<QueuedSamples&>(StrokeSamples::get());
    q.queue.push_back(pen.front());
    EDI__mouse_down_event(at(pen.front()));
    for (size_t i = 1; i < pen.size(); ++i) {
        q.queue.push_back(pen[i]);
        EDI__null_event(at(pen[i]));
    }
    EDI__mouse_up_event(at(pen.back()));
}

class BrushTool : public ToolTest {
protected:
    void DragOn(const std::vector<Utility::BrushSavePnt>& pen, uint32_t modifiers = 0) {
        Drag(pen, [&](int h, int v) { return Event(h, v, modifiers); });
    }
};

TEST_F(BrushTool, StrokeFromEventsPaintsWithOneUndoEntryAndTheDropperPicksIt) {
    NewDocument(100);
    active_brush().bdef.boost = 1.0f; // merge straight, steady runs
    const int undoBefore = UndoEntries();
    std::vector<Utility::BrushSavePnt> pen;
    for (int i = 0; i <= 12; ++i) pen.push_back(Sample(20 + 5 * i, 50, 0xC000, i));
    DragOn(pen);

    EXPECT_FALSE(brush_tracking);
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
    EXPECT_EQ(samples.presses, 1);
    EXPECT_EQ(samples.releases, 1);
    EXPECT_EQ(UndoEntries(), undoBefore + 1);

    // The driver saw the press as the first point, then a merged, damped
    // run: fewer points than the in-betweens made, never ahead of the pen.
    ASSERT_GE(g_driver.size(), 2u);
    EXPECT_EQ(g_driver.front().kind, 'F');
    int32_t px = pen.front().x, py = pen.front().y;
    ToPicture(px, py);
    EXPECT_EQ(g_driver.front().p.x, px);
    EXPECT_EQ(g_driver.front().p.y, py);
    EXPECT_LT(g_driver.size(), 4 * (pen.size() - 3));
    int32_t lastX = g_driver.front().p.x;
    for (size_t i = 1; i < g_driver.size(); ++i) {
        EXPECT_EQ(g_driver[i].kind, 'N');
        EXPECT_GE(g_driver[i].p.x, lastX) << i;
        lastX = g_driver[i].p.x;
        EXPECT_EQ(g_driver[i].p.pressure, 0xC000);
    }
    int32_t endX = pen.back().x, endY = pen.back().y;
    ToPicture(endX, endY);
    EXPECT_LT(g_driver[g_driver.size() - 2].p.x, endX) << "damping holds the stroke behind the pen";
    EXPECT_EQ(g_driver.back().p.x, endX) << "until the pen lifts";
    EXPECT_EQ(g_driver.back().p.y, endY);

    // Paint along the stroke, none far from it.
    const Point mid = PicturePixel(40, 50);
    EXPECT_NE(Pixel(mid.h, mid.v), kBlank);
    const Point off = PicturePixel(40, 80);
    EXPECT_EQ(Pixel(off.h, off.v), kBlank);
    const Point before = PicturePixel(10, 50);
    EXPECT_EQ(Pixel(before.h, before.v), kBlank);

    // Option with the brush tool picks the colour under the pointer.
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00000000u);
    EDI__mouse_down_event(Event(40, 50, kOptionKey));
    EDI__mouse_up_event(Event(40, 50, kOptionKey));
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), Pixel(mid.h, mid.v) & 0xFFFFFFu);
    EXPECT_EQ(UndoEntries(), undoBefore + 1) << "a colour pick paints nothing";
    EXPECT_TRUE(g_driver.size() > 0 && !CDropperTool::droppering);
}

// Whatever the damping, in-betweens and merging held back, the stroke ends
// where the pen was lifted: a fast straight drag, steps with a pause before
// the release, a circle closed at its start. A pause draws the stroke up to
// the resting pen before the release.
TEST_F(BrushTool, StrokeReachesThePointWhereThePenLifts) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> pen;
        double catchUp; // pixels the last stretch is at least long; -1: reached while the pen rests
        float boost;
    };
    std::vector<std::pair<double, double>> circle, steps;
    for (int i = 0; i <= 24; ++i)
        circle.push_back({128 + 60 * std::cos(i * 2 * M_PI / 24), 128 + 60 * std::sin(i * 2 * M_PI / 24)});
    for (int i = 0; i <= 9; ++i) steps.push_back({20 + 20 * i, 100});
    for (int i = 0; i < 3; ++i) steps.push_back(steps.back()); // the pen rests, then lifts
    const Case cases[] = {
        {"straight drag", {{20, 60}, {120, 60}, {220, 60}}, 50, 1.0f},
        {"steps and a pause", steps, -1, 1.0f},
        {"steps without merging", steps, -1, 0.0f},
        {"closed circle", circle, 5, 1.0f},
    };
    NewDocument(256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stroke_tracking_settings() = StrokeTrackingSettings{};
        active_brush().bdef.boost = c.boost;
        g_driver.clear();
        std::vector<Utility::BrushSavePnt> pen;
        for (size_t i = 0; i < c.pen.size(); ++i)
            pen.push_back(Sample(c.pen[i].first, c.pen[i].second, 0x10000, int32_t(i)));
        DragOn(pen);
        ASSERT_FALSE(g_driver.empty());
        int32_t x = pen.back().x, y = pen.back().y;
        ToPicture(x, y);
        EXPECT_EQ(g_driver.back().p.x, x);
        EXPECT_EQ(g_driver.back().p.y, y);
        if (c.catchUp < 0) {
            // The first resting sample drew the stroke to the pen: the
            // release has nothing left to add.
            const size_t reached = size_t(std::find_if(g_driver.begin(), g_driver.end(),
                                                       [&](const auto& d) { return d.p.x == x && d.p.y == y; }) -
                                          g_driver.begin());
            ASSERT_LT(reached, g_driver.size());
            EXPECT_GT(reached, 0u);
            for (size_t i = reached; i < g_driver.size(); ++i) EXPECT_EQ(g_driver[i].p.x, x) << i;
        }
        // Paint all along the last stretch the stroke drew, up to the lift point.
        ASSERT_GE(g_driver.size(), 2u);
        if (c.catchUp < 0) {
            EXPECT_NE(Pixel(x >> 16, y >> 16), kBlank);
            undo(false);
            ASSERT_EQ(PaintedPixels(), 0);
            continue;
        }
        const Utility::BrushSavePnt& a = g_driver[g_driver.size() - 2].p;
        const Utility::BrushSavePnt& b = g_driver.back().p;
        for (int k = 0; k <= 8; ++k) {
            const double t = k / 8.0;
            const int h = int(std::floor((a.x + t * (b.x - a.x)) / 65536.0));
            const int v = int(std::floor((a.y + t * (b.y - a.y)) / 65536.0));
            EXPECT_NE(Pixel(h, v), kBlank) << "unpainted at " << h << "," << v;
        }
        EXPECT_GT(std::hypot(double(b.x - a.x), double(b.y - a.y)) / 65536.0, c.catchUp)
            << "damping held the stroke back that far";
        undo(false);
        ASSERT_EQ(PaintedPixels(), 0);
    }
}

TEST_F(BrushTool, DropperToolPicksWhileDragging) {
    NewDocument(60);
    std::vector<Utility::BrushSavePnt> pen;
    for (int i = 0; i <= 8; ++i) pen.push_back(Sample(10 + 5 * i, 30, 0x10000, i));
    DragOn(pen);
    ASSERT_TRUE(set_tool(kDropperToolNumber));
    EDI__mouse_down_event(Event(5, 5));
    EXPECT_TRUE(CDropperTool::droppering);
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), kBlank);
    const Point painted = PicturePixel(30, 30);
    EDI__null_event(Event(30, 30));
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), Pixel(painted.h, painted.v) & 0xFFFFFFu);
    EXPECT_NE(DropperColors::get().ActiveColorValue(), kBlank);
    EDI__mouse_up_event(Event(30, 30));
    EXPECT_FALSE(CDropperTool::droppering);
}

struct DampingCase {
    int32_t damping;
    int32_t x[3]; // the damped window x of the samples at 64, 128 and 192 pixels (16.16)
};

TEST_F(BrushTool, DampingPullsEverySampleTowardThePreviousOne) {
    NewDocument(256);
    active_brush().bdef.boost = 0.0f; // every point reaches the driver
    stroke_tracking_settings().inbetweens = false;
    const DampingCase cases[] = {
        {0x0000, {64 << 16, 128 << 16, 192 << 16}},
        {0x4000, {48 << 16, 108 << 16, 171 << 16}},
        {0x8000, {32 << 16, 80 << 16, 136 << 16}},
        {0xF800, {131072, 389120, 770176}},
        {0x10000, {131072, 389120, 770176}}, // a full damping acts as 0xF800
        {0x7FFFFFFF, {131072, 389120, 770176}},
    };
    for (const DampingCase& c : cases) {
        SCOPED_TRACE(c.damping);
        stroke_tracking_settings().damping = c.damping;
        g_driver.clear();
        DragOn({Sample(0, 10), Sample(64, 10), Sample(128, 10), Sample(192, 10)});
        // Press, three damped samples, the newest sample again at the release,
        // then (when damping held it back) the point where the pen lifted.
        ASSERT_EQ(g_driver.size(), c.damping == 0 ? 5u : 6u);
        for (int i = 0; i < 3; ++i) {
            int32_t x = c.x[i], y = 10 << 16;
            ToPicture(x, y);
            EXPECT_EQ(g_driver[1 + i].p.x, x) << i;
            EXPECT_EQ(g_driver[1 + i].p.y, y) << i;
        }
        EXPECT_EQ(g_driver[4].p.x, g_driver[3].p.x);
        int32_t liftX = 192 << 16, liftY = 10 << 16;
        ToPicture(liftX, liftY);
        EXPECT_EQ(g_driver.back().p.x, liftX);
        EXPECT_EQ(g_driver.back().p.y, liftY);
    }
}

TEST_F(BrushTool, InbetweensStartWithTheFourthSample) {
    NewDocument(128);
    active_brush().bdef.boost = 0.0f;
    stroke_tracking_settings().damping = 0;
    std::vector<Utility::BrushSavePnt> pen = {Sample(10, 10, 0x4000, 0), Sample(20, 10, 0x6000, 4),
                                              Sample(30, 10, 0x8000, 8), Sample(40, 10, 0xA000, 12),
                                              Sample(50, 10, 0xC000, 16)};
    QueuedSamples& q = samples;
    q.queue.push_back(pen[0]);
    EDI__mouse_down_event(Event(10, 10));
    for (int i = 1; i <= 2; ++i) {
        q.queue.push_back(pen[i]);
        EDI__null_event(Event(10 + 10 * i, 10));
    }
    EXPECT_EQ(g_driver.size(), 1u) << "three samples queue nothing but the press";
    q.queue.push_back(pen[3]);
    EDI__null_event(Event(40, 10));
    q.queue.push_back(pen[4]);
    EDI__null_event(Event(50, 10));
    EDI__mouse_up_event(Event(50, 10));

    // Samples 0..3 give the segment from sample 1 to sample 2 at t = 0, 1/4,
    // 1/2, 3/4; samples 1..4 the segment from 2 to 3; then the release
    // queues the newest sample.
    struct Expected {
        double x;
        int32_t pressure, time;
    } const expected[] = {
        {20, 0x6000, 4},  {22.5, 0x6800, 5}, {25, 0x7000, 6}, {27.5, 0x7800, 7},
        {30, 0x8000, 8},  {32.5, 0x8800, 9}, {35, 0x9000, 10}, {37.5, 0x9800, 11},
        {50, 0xC000, 16},
    };
    ASSERT_EQ(g_driver.size(), 1u + std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        int32_t x = int32_t(expected[i].x * 65536), y = 10 << 16;
        ToPicture(x, y);
        EXPECT_NEAR(g_driver[1 + i].p.x, x, 2);
        EXPECT_EQ(g_driver[1 + i].p.y, y);
        EXPECT_NEAR(g_driver[1 + i].p.pressure, expected[i].pressure, 1);
        EXPECT_EQ(g_driver[1 + i].p.time, expected[i].time);
    }
}

TEST_F(BrushTool, ShiftConstrainsTheStrokeToAnOctant) {
    NewDocument(128);
    active_brush().bdef.boost = 0.0f;
    stroke_tracking_settings().damping = 0;
    stroke_tracking_settings().inbetweens = false;
    // Within the jitter circle nothing is drawn; then every point lies on
    // the 45-degree line through the press chosen by the first far point.
    DragOn({Sample(20, 100), Sample(26, 96), Sample(32, 87), Sample(41, 80), Sample(62, 60)}, kShiftKey);
    ASSERT_GE(g_driver.size(), 3u);
    const Utility::BrushSavePnt origin = g_driver[0].p;
    EXPECT_EQ(g_driver.size(), 4u) << "the sample within 14 pixels is skipped, the release adds nothing";
    for (size_t i = 1; i < g_driver.size(); ++i) {
        const double dx = (g_driver[i].p.x - origin.x) / 65536.0, dy = (g_driver[i].p.y - origin.y) / 65536.0;
        EXPECT_NEAR(dx, -dy, 0.01) << i;
        EXPECT_GT(dx, 0) << i;
    }
}

TEST_F(BrushTool, AStillPointerAddsPointsOnlyWithContinuousDeposition) {
    NewDocument(64);
    active_brush().bdef.boost = 0.0f;
    stroke_tracking_settings().inbetweens = false;
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        active_brush().bdef.continuous_time_deposition = continuous;
        g_driver.clear();
        // Press, one move, then the pen held still for three samples.
        DragOn({Sample(10, 10), Sample(20, 10), Sample(20, 10, 0x10000, 1), Sample(20, 10, 0x10000, 2),
                Sample(20, 10, 0x10000, 3)});
        // Press, the move, the release's newest sample and the lift point
        // the damping held back; held-still samples add one point each only
        // while paint is deposited over time.
        EXPECT_EQ(g_driver.size(), continuous ? 7u : 4u);
        int32_t liftX = 20 << 16, liftY = 10 << 16;
        ToPicture(liftX, liftY);
        EXPECT_EQ(g_driver.back().p.x, liftX);
    }
    active_brush().bdef.continuous_time_deposition = false;
}

TEST_F(BrushTool, AbortEndsTheStrokeWithoutItsHeldPoint) {
    NewDocument(64);
    active_brush().bdef.boost = 1.0f;
    stroke_tracking_settings().inbetweens = false;
    stroke_tracking_settings().damping = 0;
    const int undo = UndoEntries();
    samples.queue.push_back(Sample(10, 30));
    EDI__mouse_down_event(Event(10, 30));
    samples.queue.push_back(Sample(20, 30));
    EDI__null_event(Event(20, 30));
    ASSERT_TRUE(brush_tracking);
    ASSERT_TRUE(DrawPointProcessor::Instance().pending());
    g_Tool().GetCurrentTool()->AbortAction();
    EXPECT_FALSE(brush_tracking);
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
    EXPECT_EQ(samples.releases, 1);
    ASSERT_EQ(g_driver.size(), 1u) << "the held point is dropped";
    EXPECT_EQ(UndoEntries(), undo + 1) << "what was painted stays one undo step";
    EDI__mouse_up_event(Event(20, 30));
    EXPECT_EQ(g_driver.size(), 1u) << "the release after an abort paints nothing";

    // The next stroke starts cleanly.
    g_driver.clear();
    DragOn({Sample(10, 40), Sample(20, 40), Sample(30, 40)});
    ASSERT_FALSE(g_driver.empty());
    EXPECT_EQ(g_driver.front().kind, 'F');
    EXPECT_EQ(UndoEntries(), undo + 2);
}

struct RefusalCase {
    const char* what;
    bool locked;
    int kind;
    int maskKind;
    bool maskVisible;
    short alert;
};

TEST_F(BrushTool, PressesThatCannotPaintAreRefusedWithTheirAlert) {
    NewDocument(60);
    const RefusalCase cases[] = {
        {"locked layer", true, 0, -1, true, kAlertLockedLayer},
        {"hidden mask", false, 0, 2, false, kAlertHiddenMask},
        {"group as the current layer", false, 1, -1, true, kAlertBrushList},
        {"hidden layer mask does not block", false, 0, 1, false, 0},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        layer.locked = c.locked;
        layer.kind = c.kind;
        layer.maskKind = c.maskKind;
        layer.maskVisible = c.maskVisible;
        const int undo = UndoEntries();
        const int painted = PaintedPixels();
        const size_t shown = alerts.shown.size();
        const int presses = samples.presses;
        g_driver.clear();
        DragOn({Sample(10, 30), Sample(20, 30), Sample(30, 30), Sample(40, 30), Sample(50, 30)});
        auto* brush = static_cast<CBrushTool*>(g_Tool().GetCurrentTool());
        EXPECT_EQ(brush->lastRefusal(), c.alert);
        EXPECT_FALSE(brush_tracking);
        EXPECT_FALSE(brush->busy);
        if (c.alert != 0) {
            EXPECT_EQ(alerts.shown.size(), shown + 1);
            EXPECT_TRUE(g_driver.empty());
            EXPECT_EQ(UndoEntries(), undo);
            EXPECT_EQ(PaintedPixels(), painted);
            EXPECT_EQ(samples.presses, presses) << "the pen is never told of a refused press";
            samples.queue.clear();
        } else {
            EXPECT_EQ(UndoEntries(), undo + 1);
        }
    }
}

// A wet brush's press readies the layer it paints on first, wet oil too
// (its temporary layer over the current picture); a press whose layer can't
// be had is refused with alert 590.
TEST_F(BrushTool, AWetBrushReadiesItsLayerBeforeItPaints) {
    NewDocument(60);
    const BrushDefinition saved = active_brush().bdef;
    for (int method : {25, 30}) {
        SCOPED_TRACE(method);
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.pen_type = method;
        layer.prepared = 0;
        layer.preparable = true;
        DragOn({Sample(10, 30), Sample(20, 30)});
        auto* brush = static_cast<CBrushTool*>(g_Tool().GetCurrentTool());
        EXPECT_EQ(layer.prepared, 1);
        EXPECT_EQ(brush->lastRefusal(), 0);
        layer.preparable = false;
        const size_t shown = alerts.shown.size();
        DragOn({Sample(10, 30), Sample(20, 30)});
        EXPECT_EQ(brush->lastRefusal(), kAlertNoNewLayer);
        EXPECT_EQ(alerts.shown.size(), shown + 1);
        samples.queue.clear();
    }
    active_brush().bdef = saved;
}

TEST_F(BrushTool, EventsForAClosedDocumentAreRefused) {
    NewDocument(40);
    auto* brush = static_cast<CBrushTool*>(g_Tool().GetCurrentTool());
    // The document's window has gone: an event without a window.
    g_Tool().OnMouseDown(DocEvent());
    EXPECT_EQ(brush->lastRefusal(), kAlertLockedLayer);
    g_Tool().OnMouseMove(DocEvent());
    g_Tool().OnMouseUp(DocEvent());
    EXPECT_FALSE(brush_tracking);
    // The window is still there but its document is no longer current.
    canvas::SetCanvasMainBuffer(nullptr);
    const size_t shown = alerts.shown.size();
    samples.queue.push_back(Sample(10, 10));
    EDI__mouse_down_event(Event(10, 10));
    EDI__mouse_up_event(Event(10, 10));
    EXPECT_EQ(brush->lastRefusal(), kAlertLockedLayer);
    EXPECT_EQ(alerts.shown.size(), shown + 1);
    EXPECT_TRUE(g_driver.empty());
    samples.queue.clear();
    canvas::SetCanvasMainBuffer(doc);
    // The dropper has nothing to sample without a window and picks nothing.
    DropperColors::get().SetRGB(0x123456u, 0);
    CDropperTool::dropper_down(DocEvent(), false, true);
    CDropperTool::dropper_move(DocEvent(), false);
    CDropperTool::dropper_up(DocEvent(), false);
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), 0x123456u);
}

TEST_F(BrushTool, ModifierModes) {
    NewDocument(20);
    auto* brush = static_cast<CBrushTool*>(g_Tool().GetCurrentTool());
    using M = CBrushTool::Mode;
    const struct {
        uint32_t modifiers;
        bool cloning;
        M mode;
    } cases[] = {
        {0, false, M::Painting},
        {kShiftKey, false, M::Painting},
        {kControlKey, false, M::Painting},
        {kCommandKey | kOptionKey, false, M::BrushAdjustment},
        {kControlKey | kOptionKey, false, M::Painting}, // only with the shortcut feature
        {kCommandKey, false, M::LayerAdjuster},
        {kCommandKey | kShiftKey, false, M::LayerAdjuster},
        {kCommandKey | kShiftKey | kOptionKey, false, M::LayerAdjuster},
        {kOptionKey, false, M::Dropper},
        {kOptionKey, true, M::CloneSource},
        {kShiftKey | kOptionKey, true, M::CloneDestination},
        {kShiftKey | kOptionKey, false, M::Painting},
        {kOptionKey | 0x0400, false, M::Dropper}, // caps lock never matters
    };
    for (const auto& c : cases) {
        active_brush().bdef.clone_sample = c.cloning;
        EXPECT_EQ(brush->ModeFor(c.modifiers), c.mode) << std::hex << c.modifiers << " cloning " << c.cloning;
    }
    active_brush().bdef.clone_sample = false;
}

// A ghost that records where it was moved and whether it shows.
class PointerGhost : public CBrushGhost {
public:
    PointerGhost() : CBrushGhost(nullptr) {}
    void move(DocPoint p) override {
        visible = true;
        lastX = p.h;
        lastY = p.v;
        ++moves;
    }
    void hide() override { visible = false; }
    void draw(IOverlayContext&) override {}
    int moves = 0;
};

class GhostPreference : public IToolEnvironment {
public:
    bool ShowBrushGhost() override { return show; }
    bool show = true;
};

TEST_F(BrushTool, TheGhostFollowsThePointerOnlyWhereAPressWouldPaint) {
    NewDocument(100);
    EditArea::SetCurrent(window->GetEditArea());
    static PointerGhost* ghost = nullptr;
    PointerGhost own;
    ghost = &own;
    struct : IAreaGhosts {
        CBrushGhost* GhostOf(EditArea*) override { return ghost; }
    } ghosts;
    AreaGhosts::set(&ghosts);
    GhostPreference preference;
    ToolEnvironment::set(&preference);
    orvella_test::AtScopeExit restore([] {
        AreaGhosts::set(nullptr);
        ToolEnvironment::set(nullptr);
    });

    EDI__track_cursor(Event(30, 40));
    EXPECT_TRUE(own.isGhostVisible());
    EXPECT_EQ(own.getLastX(), 30);
    EXPECT_EQ(own.getLastY(), 40);
    // Option turns a press into the dropper: no ghost.
    EDI__track_cursor(Event(31, 40, kOptionKey));
    EXPECT_FALSE(own.isGhostVisible());
    // A locked layer takes no paint: no ghost either.
    layer.locked = true;
    EDI__track_cursor(Event(32, 40));
    EXPECT_FALSE(own.isGhostVisible());
    layer.locked = false;
    EDI__track_cursor(Event(33, 40));
    EXPECT_TRUE(own.isGhostVisible());
    // Leaving the canvas erases it; a press hides it while painting.
    g_Tool().EraseGhost(window->GetEditArea());
    EXPECT_FALSE(own.isGhostVisible());
    EDI__track_cursor(Event(34, 40));
    EDI__mouse_down_event(Event(34, 40));
    EXPECT_FALSE(own.isGhostVisible());
    EDI__mouse_up_event(Event(40, 40));
    // Without the preference the ghost is never shown.
    preference.show = false;
    const int moves = own.moves;
    EDI__track_cursor(Event(50, 50));
    EXPECT_EQ(own.moves, moves);
    EXPECT_FALSE(own.isGhostVisible());
}

TEST(MultiStrokeBuddy, KeepsPointsApartAndGrowsTheDirtyArea) {
    CMultiStrokeBuddy buddy;
    Rect dirty{0, 0, 0, 0};
    buddy.AddPoint(Point{50, 50}, nullptr, true, dirty);
    EXPECT_EQ(dirty.top, 47);
    EXPECT_EQ(dirty.left, 47);
    EXPECT_EQ(dirty.bottom, 53);
    EXPECT_EQ(dirty.right, 53);
    // Six pixels on, its square meets the last one's 7 by 7: dropped; seven on, kept.
    buddy.AddPoint(Point{50, 56}, nullptr, false, dirty);
    EXPECT_EQ(buddy.points().size(), 1u);
    EXPECT_EQ(dirty.right, 59) << "a dropped point's square still joins the area";
    buddy.AddPoint(Point{50, 57}, nullptr, false, dirty);
    EXPECT_EQ(buddy.points().size(), 2u);
    // A restart begins the path with the new point alone.
    buddy.AddPoint(Point{10, 10}, nullptr, true, dirty);
    ASSERT_EQ(buddy.points().size(), 1u);
    EXPECT_EQ(buddy.points()[0].h, 10);
    EXPECT_EQ(dirty.top, 7);
    buddy.ClearPoints();
    EXPECT_TRUE(buddy.points().empty());
}

TEST_F(BrushTool, AMultiStrokeShowsItsPathWhileDrawnAndClearsItAtTheRelease) {
    NewDocument(100);
    active_brush().bdef.stroke_type = 1;
    auto* recording = static_cast<doc_test::RecordingArea*>(window->GetEditArea());
    QueuedSamples& q = samples;
    std::vector<Utility::BrushSavePnt> pen;
    for (int i = 0; i <= 8; ++i) pen.push_back(Sample(20 + 8 * i, 40, 0xC000, i));
    q.queue.push_back(pen.front());
    EDI__mouse_down_event(Event(20, 40));
    for (size_t i = 1; i < pen.size(); ++i) {
        q.queue.push_back(pen[i]);
        EDI__null_event(Event(pen[i].x >> 16, 40));
    }
    const CMultiStrokeBuddy& buddy = CMultiStrokeBuddy::instance();
    EXPECT_GE(buddy.points().size(), 5u) << "the path's points, kept apart";
    EXPECT_EQ(buddy.points().front().h, 20);
    EXPECT_EQ(buddy.points().front().v, 40);
    ghost_test::RecordingContext drawn;
    g_Tool().GetCurrentTool()->DrawOverlay(drawn, *window->GetEditArea());
    size_t dots = 0;
    for (const auto& poly : drawn.polys) dots += poly.brush == 0xFF000000u && poly.pen == 0xFFFFFFFFu;
    EXPECT_EQ(dots, buddy.points().size()) << "a dot for each point while the path is recorded";
    const int farthest = buddy.points().back().h;
    recording->overlays.clear();
    EDI__mouse_up_event(Event(pen.back().x >> 16, 40));
    EXPECT_TRUE(buddy.points().empty());
    ASSERT_FALSE(recording->overlays.empty());
    const Rect& last = recording->overlays.back();
    EXPECT_LE(last.left, 17);
    EXPECT_GE(last.right, farthest + 3) << "the whole path's dots are redrawn away";
    active_brush().bdef.stroke_type = 0;
}

} // namespace
} // namespace tools_test
