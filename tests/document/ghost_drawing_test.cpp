/*
 * Checks the brush ghost by building a COverlayBrushGhost on a recording edit area, moving it to a
 * document point and drawing it into a RecordingContext, whose polygons and lines are then
 * measured. Brush settings reach the ghost through bdef(), and monitor size, clock and timers
 * through the faked services, so a test sets these before the move or draw that is to use them.
 * The particle tests add a view at 200 % and compare window positions worked out by hand. The last
 * test leaves drawing aside and checks which ghost class the cursor preference selects.
 */
#include <cmath>

#include "databinding/data_source.h"
#include "document/ghost_choice.h"
#include "document/ghost_drawing.h"
#include "document/standard_ghost.h"
#include "support/data_source_lookup.h"
#include "ghost_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ghost_test {
namespace {

class GhostDrawingTest : public GhostTest {
protected:
    // The base set-up has to run first, since it clears the current brush and installs the faked
    // services. A null canvas ends the set-up before OpenWindow dereferences it.
    void SetUp() override {
        GhostTest::SetUp();
        c = MakeCanvas(400, 300);
        ASSERT_NE(c, nullptr);
        window = OpenWindow(*c, 400, 300);
        area = window->area();
        EditArea::SetCurrent(area);
        // Zoom is 16.16 fixed point, so 65536 is 100 % and one picture pixel covers one window
        // pixel. The expected sizes below rest on this.
        c->zoom = 65536;
    }
    Picture::canvas* c = nullptr;
    doc_test::TestWindow* window = nullptr;
    doc_test::RecordingArea* area = nullptr;
};

// The limit applies to each axis separately: 1.5 x 80 = 120 leaves the width of 92 alone, while
// 1.5 x 60 = 90 cuts the height from 92 to 90.
TEST_F(GhostDrawingTest, SurfaceNeverExceedsOneAndAHalfMonitors) {
    services.monitorW = 80;
    services.monitorH = 60;
    bdef().radius = 12; // half-axes 14.5: the 40-pixel indicator decides, 92 x 92
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{50, 50});
    ASSERT_TRUE(ghost.isGhostVisible());
    EXPECT_EQ(ghost.getWindowWidth(), 92);
    EXPECT_EQ(ghost.getWindowHeight(), 90);
    // A wider monitor raises the width limit from 120 to 150. The width was not limited before, so
    // it must stay at 92 and not grow with the monitor.
    services.monitorW = 100;
    ghost.invalidate();
    ghost.move(DocPoint{51, 50});
    EXPECT_EQ(ghost.getWindowWidth(), 92);
}

// The faked clock stands still unless the test moves it, so the gaps between requests are exact:
// 0.005 s is inside the 1/60 s (about 0.0167 s) interval and 0.02 s is outside it.
TEST_F(GhostDrawingTest, RedrawsAreCoalescedToOnePerSixtiethOfASecond) {
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{100, 80});
    // Drops whatever the move sent to the area, so that entry 0 below belongs to the redraw under
    // test.
    area->overlays.clear();
    ghost.redrawWindow();
    EXPECT_EQ(ghost.redrawsRequested(), 1);
    ASSERT_EQ(area->overlays.size(), 1u);
    const Rect r = ghost.ghostRect();
    EXPECT_EQ(area->overlays[0].left, r.left);
    EXPECT_EQ(area->overlays[0].top, r.top);
    EXPECT_EQ(r.right - r.left, ghost.getWindowWidth());
    EXPECT_EQ((r.left + r.right) / 2, 100);

    // Soon after: one delayed redraw, rescheduled by further requests.
    services.clock += 0.005;
    // Two requests inside the interval must leave the count at 1 and share a single one-shot
    // timer. The redraw is counted only when that timer fires.
    ghost.redrawWindow();
    ghost.redrawWindow();
    EXPECT_EQ(ghost.redrawsRequested(), 1);
    ASSERT_EQ(services.timers.size(), 1u);
    const int id = services.timers.begin()->first;
    EXPECT_NEAR(services.timers[id].seconds, 1.0 / 60.0, 1e-12);
    EXPECT_FALSE(services.timers[id].repeat);
    services.fire(id);
    EXPECT_EQ(ghost.redrawsRequested(), 2);
    EXPECT_EQ(area->overlays.size(), 2u);

    // The delayed redraw ran at 100.005 on the faked clock, so this request comes 0.02 s after it,
    // and is carried out at once without a new timer.
    services.clock += 0.02;
    ghost.redrawWindow();
    EXPECT_EQ(ghost.redrawsRequested(), 3);
    EXPECT_TRUE(services.timers.empty());
}

// The first request is drawn immediately and the second leaves a timer waiting. The inner scope
// then destroys the ghost, which has to stop the timer, because a callback that outlived the ghost
// could reach a destroyed object.
TEST_F(GhostDrawingTest, PendingRedrawIsCancelledWithTheGhost) {
    {
        COverlayBrushGhost ghost(area);
        ghost.redrawWindow();
        ghost.redrawWindow();
        EXPECT_EQ(services.timers.size(), 1u);
    }
    EXPECT_TRUE(services.timers.empty());
}

TEST_F(GhostDrawingTest, RingFollowsTheDabAndOnlyShowsWhenPlaced) {
    bdef().radius = 10;
    bdef().thinness = 0.5f;
    COverlayBrushGhost ghost(area);
    RecordingContext context;
    // Drawing before the first move must give nothing, as the ghost has no position yet.
    ghost.draw(context);
    EXPECT_TRUE(context.polys.empty());

    ghost.move(DocPoint{100, 100});
    ghost.draw(context);
    ASSERT_EQ(context.polys.size(), 1u);
    const auto& ring = context.polys[0];
    EXPECT_TRUE(ring.closed);
    EXPECT_EQ(ring.pen, kRingColor);
    EXPECT_EQ(ring.brush, 0u);
    // The half-width is the radius plus 2.5 pixels: 10 + 2.5 = 12.5. A thinness of 0.5 roughly
    // halves the vertical axis only.
    EXPECT_NEAR(ring.halfWidth(), 12.5, 0.5);
    EXPECT_NEAR(ring.halfHeight(), 6.0, 0.5);
    EXPECT_TRUE(context.lines.empty()); // no tilt and no bearing: no indicator

    // Zoomed to 200 %, the ring doubles.
    c->zoom = 2 * 65536;
    ghost.invalidate();
    ghost.move(DocPoint{101, 100});
    RecordingContext zoomed;
    ghost.draw(zoomed);
    ASSERT_FALSE(zoomed.polys.empty());
    // Only the radius is scaled by the zoom, not the 2.5-pixel margin: 2 x 10 + 2.5 = 22.5, where
    // doubling the whole ring would give 25.
    EXPECT_NEAR(zoomed.polys[0].halfWidth(), 22.5, 0.5);
}

TEST_F(GhostDrawingTest, OrientationIndicatorAndRotationMarker) {
    bdef().radius = 10;
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{100, 100});
    CBrushGhost::GhostMetrics m;
    m.bearing = 0.75f; // bearing 90 on screen: the indicator points down
    m.rotation = 0.0f; // rotation 360: the nib is not turned
    ghost.setBrushMetrics(m);
    RecordingContext stub;
    ghost.draw(stub);
    ASSERT_EQ(stub.lines.size(), 1u);
    EXPECT_EQ(stub.lines[0].x1, 100);
    EXPECT_EQ(stub.lines[0].x2, 100);
    // The stub starts from the pointer at y 100 and ends at 102.5, which is rounded to 103. Equal
    // x values on both ends show that it points straight down.
    EXPECT_EQ(stub.lines[0].y2, 103); // a 2.5-pixel stub without tilt
    EXPECT_EQ(stub.polys.size(), 1u);  // the ring, no marker

    // The indicator takes the larger of 2.2 half-axes and 40 pixels. Here 2.2 x 12.5 = 27.5, so 40
    // wins and the line ends near y 140.
    m.tilt = 65.0f / 90.0f; // full indicator length: 2.2 x 12.5 below 40
    m.rotation = 30.0f / 360.0f;
    ghost.setBrushMetrics(m);
    RecordingContext full;
    ghost.draw(full);
    ASSERT_EQ(full.lines.size(), 1u);
    EXPECT_NEAR(full.lines[0].y2 - 100, 40, 1);
    EXPECT_EQ(full.polys.size(), 2u); // the ring and the rotation marker
}

// Filled adjustment drops the outline for small dabs: radii 3 and 7 give a pen width of 0, radius
// 10 keeps its pen. Each case builds a new ghost, so no state carries over from the radius before.
TEST_F(GhostDrawingTest, AdjustmentFillAndSmallDabs) {
    struct Case {
        float radius;
        bool shaded;
    };
    const Case cases[] = {{3, false}, {7, false}, {10, true}};
    for (const Case& cs : cases) {
        bdef().radius = cs.radius;
        COverlayBrushGhost ghost(area);
        ghost.setAdjustmentMode(true, true);
        ghost.setOpacity(0.5f, 0xff14ec23u);
        ghost.move(DocPoint{60, 60});
        RecordingContext context;
        ghost.draw(context);
        ASSERT_FALSE(context.polys.empty());
        // The opacity replaces the alpha byte of the colour: 0.5 x 255 = 127.5 is cut to 127,
        // which is 0x7f, and the colour bytes stay as given.
        EXPECT_EQ(context.polys[0].brush, 0x7f14ec23u) << cs.radius;
        EXPECT_EQ(context.polys[0].penWidth > 0, cs.shaded) << cs.radius;
    }
    // Unfilled adjustment: the ring only.
    bdef().radius = 3;
    COverlayBrushGhost ghost(area);
    ghost.setAdjustmentMode(true, false);
    ghost.move(DocPoint{60, 60});
    RecordingContext context;
    ghost.draw(context);
    ASSERT_FALSE(context.polys.empty());
    EXPECT_EQ(context.polys[0].brush, 0u);
    EXPECT_GT(context.polys[0].penWidth, 0);
}

// For this dab type the radius of 40 does not show: the only polygon is a filled dot about 3
// pixels in half-width, with no outline and no ring around it.
TEST_F(GhostDrawingTest, ParticleBrushShowsTheCentreDot) {
    bdef().dab_type = 37;
    bdef().radius = 40;
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{70, 50});
    RecordingContext context;
    ghost.draw(context);
    ASSERT_EQ(context.polys.size(), 1u);
    EXPECT_EQ(context.polys[0].brush, kParticleColor);
    EXPECT_EQ(context.polys[0].penWidth, 0);
    EXPECT_NEAR(context.polys[0].halfWidth(), 3.0, 0.5);
}

TEST_F(GhostDrawingTest, AudioRingSurroundsTheRing) {
    services.audio = true;
    bdef().radius = 10;
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{100, 100});
    RecordingContext context;
    ghost.draw(context);
    ASSERT_EQ(context.polys.size(), 2u);
    // The audio ring is drawn after the brush ring and lies 10 pixels outside it, at 22.5. Once
    // painting starts it disappears and the brush ring alone remains.
    EXPECT_NEAR(context.polys[1].halfWidth(), 12.5 + 10.0, 0.5);
    ghost.paintingStarted();
    RecordingContext painting;
    ghost.draw(painting);
    EXPECT_EQ(painting.polys.size(), 1u);
}

} // namespace
} // namespace ghost_test

namespace ghost_test {
namespace {

// A ghost whose rake teeth are set by the test.
class RakeGhost : public COverlayBrushGhost {
public:
    using COverlayBrushGhost::COverlayBrushGhost;
    // Writes straight into the inherited tooth table and takes the count from the list. Nothing is
    // checked here: the list has to fit bristleOffsets, and first and last must be indexes of
    // teeth in the list.
    void setTeeth(std::initializer_list<std::pair<float, float>> teeth, int first, int last) {
        int i = 0;
        for (auto [x, y] : teeth) {
            bristleOffsets[i][0] = x;
            bristleOffsets[i][1] = y;
            ++i;
        }
        bristleCount = i;
        firstBristle = first;
        lastBristle = last;
    }
};

TEST_F(GhostDrawingTest, RakeShowsACapsuleBetweenItsEndTeeth) {
    bdef().stroke_type = 2;
    bdef().radius = 4; // half-axes 6.5
    RakeGhost ghost(area);
    ghost.move(DocPoint{100, 100});
    ghost.setTeeth({{0, -10}, {0, 0}, {0, 12}}, 0, 2);
    RecordingContext context;
    ghost.draw(context);
    ASSERT_EQ(context.polys.size(), 1u);
    EXPECT_NEAR(context.polys[0].halfWidth(), 6.5, 0.6);
    // The end teeth lie 10 above and 12 below the pointer, and a half-axis of 6.5 is added beyond
    // each: 10 + 12 + 13 = 35 high. The width stays that of one dab, 13.
    EXPECT_NEAR(context.polys[0].span(1), 10 + 12 + 2 * 6.5, 1.0);

    // Two teeth or fewer: the ring at the first tooth.
    ghost.setTeeth({{3, 4}, {0, 0}}, 0, 1);
    RecordingContext pair;
    ghost.draw(pair);
    ASSERT_EQ(pair.polys.size(), 1u);
    EXPECT_NEAR(pair.polys[0].halfHeight(), 6.5, 0.6);
    // Coordinates are stored as x, y pairs, so stepping by two visits the x values. The ring
    // around tooth (3, 4) should begin at 100 + 3 - 6.5 = 96.5.
    int minX = 1000;
    for (size_t i = 0; i < pair.polys[0].xy.size(); i += 2) minX = std::min(minX, pair.polys[0].xy[i]);
    EXPECT_NEAR(minX, 100 + 3 - 6.5, 1.0);
}

} // namespace
} // namespace ghost_test

namespace ghost_test {
namespace {

class ParticleTest : public GhostDrawingTest {
protected:
    // Places picture point (50, 50) at window point (200, 150) with 200 % zoom. A particle at x
    // therefore lands at 200 + 2 * (x - 50) while the view is not rotated.
    void SetUp() override {
        GhostDrawingTest::SetUp();
        c->zoom = 2 * 65536;
        c->rotation = 0;
        c->picture_centre[0] = c->picture_centre[1] = 50 * 65536;
        c->window_centre[0] = 200 * 65536;
        c->window_centre[1] = 150 * 65536;
    }
};

// The origin is subtracted after the view is applied: (60, 50) maps to (220, 150), and with origin
// (200, 150) to (20, 0). Rotation is in 16.16 radians, 102944 being pi / 2 x 65536, and it turns
// the offset (20, 0) into (0, -20), giving (200, 130).
TEST_F(ParticleTest, PositionsMapThroughTheView) {
    COverlayBrushGhost ghost(area);
    struct Case {
        int32_t rotation;
        float originX, originY;
        float x, y, wx, wy;
    };
    const Case cases[] = {
        {0, 0, 0, 60, 50, 220, 150},
        {0, 200, 150, 60, 50, 20, 0},
        {0, 0, 0, 50, 40, 200, 130},
        {102944, 0, 0, 60, 50, 200, 130}, // a quarter turn
    };
    for (const Case& k : cases) {
        c->rotation = k.rotation;
        // The origin and the current view are given to the ghost here, so this call must follow
        // the change of rotation and precede the conversion.
        ghost.initConvertParticlePosToGhost(k.originX, k.originY);
        float x = k.x, y = k.y;
        ghost.convertParticlePosToGhost(x, y);
        EXPECT_NEAR(x, k.wx, 1e-3) << k.rotation << " " << k.x << "," << k.y;
        EXPECT_NEAR(y, k.wy, 1e-3) << k.rotation << " " << k.x << "," << k.y;
    }
}

TEST_F(ParticleTest, OrbitAndSpringCentres) {
    bdef().dab_type = 36; // orbit
    bdef().radius = 50;   // a 150-pixel particle window: pulled within 60
    COverlayBrushGhost ghost(area);
    OrbitParticle near[2] = {{60, 50}, {40, 50}};
    ghost.SetOrbitParticles(2, near);
    int w = 0, h = 0;
    ghost.estimateWindowSize(w, h);
    ASSERT_EQ(ghost.getParticleWindowSize(), 150);
    ghost.updateCenterForOrbitParticles();
    // The first particle counts twice: (60 + 60 + 40) / 3 = 53.33, which the view maps to about
    // 206.67.
    EXPECT_NEAR(ghost.getParticleCenterX(), 200 + 2 * (160.0f / 3 - 50), 1e-3);
    EXPECT_NEAR(ghost.getParticleCenterY(), 150, 1e-3);

    OrbitParticle far[2] = {{150, 50}, {40, 50}};
    ghost.SetOrbitParticles(2, far);
    ghost.estimateWindowSize(w, h);
    ghost.updateCenterForOrbitParticles();
    // The weighted centre would be (150 + 150 + 40) / 3 = 113.33, or 326.67 in the window. That is
    // more than 60 pixels from the first particle at 400, so the centre is pulled towards it, to
    // 344.
    EXPECT_NEAR(ghost.getParticleCenterX(), 400 - 60 + 4, 1e-3); // drawn to the first particle

    // No particles: the centre stays.
    ghost.SetOrbitParticles(0, far);
    ghost.updateCenterForOrbitParticles();
    EXPECT_FLOAT_EQ(ghost.getParticleCenterX(), 0.0f);

    bdef().dab_type = 38; // spring
    SpringParticle a{40, 40}, b{60, 60};
    std::vector<SpringParticle*> particles{&a, &b};
    std::vector<Spring*> springs;
    ghost.SetSpringParticles(&particles, &springs);
    ghost.estimateWindowSize(w, h);
    ghost.updateCenterForSpringParticles();
    // The particles average to (50, 50), which maps to (200, 150). The spring centre is expected
    // one pixel further on both axes.
    EXPECT_NEAR(ghost.getParticleCenterX(), 201, 1e-3);
    EXPECT_NEAR(ghost.getParticleCenterY(), 151, 1e-3);
    std::vector<SpringParticle*> none;
    ghost.SetSpringParticles(&none, &springs);
    ghost.updateCenterForSpringParticles();
    EXPECT_FLOAT_EQ(ghost.getParticleCenterX(), 0.0f);
}

TEST_F(ParticleTest, ParticlesFadeOutOfTheirWindow) {
    bdef().dab_type = 37; // flow
    bdef().radius = 10;   // a 100-pixel window: clear from 50 pixels out
    COverlayBrushGhost ghost(area);
    // In the window these lie at x 200, 220 and 260, that is 0, 20 and 60 pixels from the centre.
    // The last is past the 50-pixel reach and must not be drawn.
    FlowParticle flow[3] = {{50, 50}, {60, 50}, {80, 50}};
    ghost.SetFlowParticles(3, flow);
    ghost.move(DocPoint{200, 150});
    CBrushGhost::GhostMetrics m;
    ghost.setBrushMetrics(m); // the flow gathers at the pointer
    EXPECT_FLOAT_EQ(ghost.getParticleCenterX(), 200.0f);
    RecordingContext context;
    ghost.draw(context);
    // The centre dot, then the two particles within reach (0 and 20 pixels out).
    ASSERT_EQ(context.polys.size(), 3u);
    EXPECT_EQ(context.polys[1].brush, 0xffa9a9a9u);
    EXPECT_NEAR(context.polys[2].halfWidth(), 2.0, 0.5);
    EXPECT_NEAR(context.polys[2].xy[0] - 2, 220, 1);

    // Springs join their particles; a spring with an end out of reach is skipped.
    bdef().dab_type = 38;
    // The NaN position stands for a particle that cannot be placed. It must stay out of the
    // average as well: (50 + 55) / 2 = 52.5 maps to 205, and one more pixel gives the 206 expected
    // below.
    SpringParticle a{50, 50}, b{55, 50}, lost{NAN, 50};
    std::vector<SpringParticle*> particles{&a, &b, &lost};
    Spring s1{&a, &b}, s2{&a, &lost};
    std::vector<Spring*> springs{&s1, &s2};
    ghost.SetSpringParticles(&particles, &springs);
    ghost.move(DocPoint{201, 150});
    ghost.setBrushMetrics(m);
    EXPECT_NEAR(ghost.getParticleCenterX(), 206.0f, 1e-3);
    RecordingContext spring;
    ghost.draw(spring);
    // Springs are recognised by colour with the alpha byte masked off, so the count does not
    // depend on how far a line has faded.
    int springLines = 0;
    for (const auto& line : spring.lines)
        if ((line.pen & 0x00ffffffu) == 0x00e6e6e6u) ++springLines;
    EXPECT_EQ(springLines, 1);
}

TEST_F(GhostDrawingTest, TheCursorPreferenceChoosesTheGhost) {
    const char* name = "preferences-interface-cursor-mode";
    // A source already registered under this name would make the following default case
    // meaningless, so the test stops here if there is one.
    ASSERT_EQ(orvella_test::registered_source<std::wstring>(name), nullptr);
    // Without the preference: the enhanced ghost.
    EXPECT_TRUE(enhanced_ghost_preferred());
    EXPECT_NE(dynamic_cast<COverlayBrushGhost*>(make_brush_ghost(area).get()), nullptr);

    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mode(name, L"EnhancedBrushGhost", false);
    EXPECT_TRUE(enhanced_ghost_preferred());
    std::unique_ptr<CBrushGhost> enhanced = make_brush_ghost(area);
    ASSERT_NE(dynamic_cast<COverlayBrushGhost*>(enhanced.get()), nullptr);
    EXPECT_EQ(enhanced->getEditArea(), area);

    // The same source changes value while the first ghost is still alive. The choice is made when
    // a ghost is built, so the next make_brush_ghost call has to return the other class.
    mode.setValue(L"BrushCursor", nullptr);
    EXPECT_FALSE(enhanced_ghost_preferred());
    std::unique_ptr<CBrushGhost> standard = make_brush_ghost(area);
    EXPECT_NE(dynamic_cast<CStandardBrushGhost*>(standard.get()), nullptr);
    EXPECT_EQ(standard->getEditArea(), area);
}

} // namespace
} // namespace ghost_test
