/*
 * Tests the brush ghost, the outline that follows the cursor, from the size of a dab up to the
 * particle reports that reach it. A ghost holds a surface that a move builds and an invalidation
 * drops, and half-axes and angles derived from the current brush record and the pen. The test
 * subclasses replace the surface and drawing calls with counters, so the model can be checked
 * without painting. Brush settings are changed through the shared bdef() record, and callbacks
 * find their ghost through the registered area lookup and the current edit area. The rake geometry
 * and the audio ring's timer are tested on their own.
 */
#include <cmath>
#include <vector>

#include "brush/particles/particle_ghost.h"
#include "document/brush_ghost.h"
#include "document/enhanced_ghost.h"
#include "ghost_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace ghost_test {
namespace {

// ---- the base ghost and the dab size

struct ExtentCase {
    // The dab type selects the sizing rule, and a type without a dab is expected to give 0.
    int dabType;
    int size; // 16.16
    int displayScale;
    short expected;
};

// The common rule drops the fraction of the radius before doubling, so 0xffff counts as 0. Type 3
// keeps it: 0x8000 is half a pixel, and (0.5 + 1) x 2 = 3. The display scale divides the finished
// extent, so 25 at scale 2 gives 12. Types below or beyond the known range must give 0 as well.
TEST(DabExtent, FollowsTheDabTypeAndDisplayScale) {
    const ExtentCase cases[] = {
        {0, 0xffff, 1, 5},         // under one pixel: 2 x 0 + 5
        {0, 10 << 16, 1, 25},      // 2 x 10 + 5
        {0, (10 << 16) + 7, 1, 25},
        {0, 0xffff, 2, 2},         // 5 halves with truncation
        {0, 10 << 16, 2, 12},
        {8, 3 << 16, 1, 11},       // media dabs use the same rule
        {52, 3 << 16, 1, 11},
        {53, 3 << 16, 1, 11},
        {2, 100 << 16, 1, 1},      // single pixel
        {3, 0, 1, 2},              // static bristle: (r + 1) x 2
        {3, 0x8000, 1, 3},
        {3, 10 << 16, 1, 22},
        {5, 10 << 16, 1, 0},       // numbers without a dab
        {7, 10 << 16, 1, 0},
        {12, 10 << 16, 1, 0},
        {51, 10 << 16, 1, 0},
        {54, 10 << 16, 1, 0},      // beyond the known types
        {-1, 10 << 16, 1, 0},
        {1000, 10 << 16, 1, 0},
    };
    for (const ExtentCase& c : cases) {
        EXPECT_EQ(dab_extent(c.dabType, c.size, c.displayScale), c.expected)
            << "type " << c.dabType << " size " << c.size << " scale " << c.displayScale;
    }
}

// A ghost that records what the base asks of it.
class RecordingGhost : public CBrushGhost {
public:
    using CBrushGhost::CBrushGhost;
    // The stored point is noted before it is overwritten, which shows the state the base class
    // left behind when it asked for the move.
    void move(DocPoint p) override {
        moves.push_back(p);
        storedAtMove.push_back({lastX, lastY});
        lastX = p.h;
        lastY = p.v;
    }
    void draw(IOverlayContext&) override {}
    // Counts the call and still runs the base version, so the ghost's own state changes as usual.
    void invalidate() override {
        ++invalidations;
        CBrushGhost::invalidate();
    }
    std::vector<DocPoint> moves;
    std::vector<DocPoint> storedAtMove;
    int invalidations = 0;
};

TEST_F(GhostTest, DabSizeReadsTheCurrentBrushsDabType) {
    RecordingGhost ghost(nullptr);
    // Starting from -1 shows that both outputs are written.
    short w = -1, h = -1;
    bdef().dab_type = 0;
    ghost.getDabSize(10 << 16, w, h);
    EXPECT_EQ(w, 25);
    EXPECT_EQ(h, 25);
    // The same ghost is asked again after the brush changes, so the dab type has to be read on
    // each call and not kept from the first.
    bdef().dab_type = 2;
    ghost.getDabSize(10 << 16, w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(GhostTest, UpdateRebuildsTheGhostWhereItStands) {
    RecordingGhost ghost(nullptr);
    EXPECT_FALSE(ghost.isGhostVisible());
    // Never moved: it goes to (0, 0).
    ghost.update();
    ASSERT_EQ(ghost.moves.size(), 1u);
    EXPECT_EQ(ghost.moves[0].h, 0);
    EXPECT_EQ(ghost.moves[0].v, 0);
    EXPECT_EQ(ghost.invalidations, 1);
    // The stored point is forgotten before the move, so it always differs.
    EXPECT_EQ(ghost.storedAtMove[0].h, -1);
    EXPECT_EQ(ghost.storedAtMove[0].v, -1);

    ghost.move(DocPoint{40, 70});
    ghost.update();
    // Three moves by now: one from the first update, the direct one, and one from the second
    // update, which returns to the point of the direct move.
    ASSERT_EQ(ghost.moves.size(), 3u);
    EXPECT_EQ(ghost.moves[2].h, 40);
    EXPECT_EQ(ghost.moves[2].v, 70);
    EXPECT_FALSE(ghost.isWindowValid());
}

// ---- the enhanced ghost's model

class TestGhost : public CEnhancedBrushGhost {
public:
    using CEnhancedBrushGhost::CEnhancedBrushGhost;
    // Stands in for making the real surface. Setting createResult to false plays the case where it
    // cannot be made.
    bool createWindow(DocPoint) override {
        ++creations;
        return createResult;
    }
    void dispose() override {
        ++disposals;
        CEnhancedBrushGhost::dispose();
    }
    // Redraws are counted and nothing is painted, so a test can tell whether a change was large
    // enough to ask for one.
    void redrawWindow() override { ++redraws; }
    // The reach is 2.2 times the longer half-axis but at least 40 pixels. Half-axes of 30 give 66,
    // while 10 would give 22 and is raised to 40. The window size tests rely on these numbers.
    float getMaxIndicatorLength() override { return std::max(2.2f * std::max(radiusY, radiusX), 40.0f); }
    float getMarkerDiameter() override { return 6.0f; }
    bool createResult = true;
    int creations = 0, disposals = 0, redraws = 0;
};

TEST_F(GhostTest, MoveBuildsTheSurfaceOnlyInTheCurrentEditArea) {
    Picture::canvas* c1 = MakeCanvas(200, 200);
    Picture::canvas* c2 = MakeCanvas(200, 200);
    ASSERT_TRUE(c1 && c2);
    EditArea* a1 = OpenWindow(*c1, 200, 200)->GetEditArea();
    EditArea* a2 = OpenWindow(*c2, 200, 200)->GetEditArea();
    EditArea::SetCurrent(a1);

    // This ghost belongs to the second area while the first is current, so its move must build
    // nothing and leave it hidden.
    TestGhost other(a2);
    other.move(DocPoint{10, 10});
    EXPECT_EQ(other.creations, 0);
    EXPECT_FALSE(other.isGhostVisible());

    TestGhost ghost(a1);
    ghost.move(DocPoint{10, 10});
    EXPECT_EQ(ghost.creations, 1);
    EXPECT_TRUE(ghost.isGhostVisible());
    EXPECT_EQ(ghost.getLastX(), 10);
    // The same point again: nothing new, and not reported visible.
    ghost.move(DocPoint{10, 10});
    EXPECT_FALSE(ghost.isGhostVisible());
    ghost.move(DocPoint{11, 10});
    EXPECT_TRUE(ghost.isGhostVisible());
    // Moving within a valid surface reuses it, so the count is still 1 after three moves.
    EXPECT_EQ(ghost.creations, 1);

    // A brush change drops the surface; the next move rebuilds it.
    ghost.invalidate();
    EXPECT_EQ(ghost.disposals, 1);
    // With the surface already gone, a second invalidation has nothing to dispose of.
    ghost.invalidate();
    EXPECT_EQ(ghost.disposals, 1);
    ghost.move(DocPoint{12, 10});
    EXPECT_EQ(ghost.creations, 2);

    // A surface that cannot be made leaves the ghost hidden where it was.
    ghost.invalidate();
    ghost.createResult = false;
    ghost.move(DocPoint{50, 50});
    EXPECT_FALSE(ghost.isGhostVisible());
    // A failed build must not store the new point, so the ghost still reports 12 and not 50.
    EXPECT_EQ(ghost.getLastX(), 12);
}

// Turns degrees into the fractions the ghost expects: tilt as a part of 90 degrees, bearing and
// rotation as parts of a full turn. A tilt of 45 becomes 0.5 and a bearing of 90 becomes 0.25.
CBrushGhost::GhostMetrics metrics(float tiltDegrees, float bearingDegrees, float rotationDegrees) {
    CBrushGhost::GhostMetrics m;
    m.tilt = tiltDegrees / 90.0f;
    m.bearing = bearingDegrees / 360.0f;
    m.rotation = rotationDegrees / 360.0f;
    return m;
}

TEST_F(GhostTest, PenMetricsRedrawOnlyBeyondTheirThresholds) {
    struct Case {
        const char* name;
        float tilt, bearing, rotation;
        bool redraw;
    };
    // The pairs bracket each threshold: tilt triggers a redraw somewhere between 1.9 and 2.5
    // degrees, bearing and rotation between 3.5 and 4.5.
    const Case cases[] = {
        {"tilt 1.9", 1.9f, 0, 0, false},
        {"tilt 2.5", 2.5f, 0, 0, true},
        {"bearing 3.5", 0, 3.5f, 0, false},
        {"bearing 4.5", 0, 4.5f, 0, true},
        {"rotation 3.5", 0, 0, 3.5f, false},
        {"rotation 4.5", 0, 0, 4.5f, true},
    };
    for (const Case& c : cases) {
        TestGhost ghost(nullptr);
        ghost.setBrushMetrics(metrics(0, 0, 0));
        // The first metrics set the reference and may redraw by themselves, so the comparison
        // starts after them.
        const int before = ghost.redraws;
        ghost.setBrushMetrics(metrics(c.tilt, c.bearing, c.rotation));
        EXPECT_EQ(ghost.redraws - before, c.redraw ? 1 : 0) << c.name;
    }
    // Bearing and rotation are kept as 360 minus the pen's angle.
    TestGhost ghost(nullptr);
    // Tilt is stored as given, 45, while bearing 90 becomes 360 - 90 = 270 and rotation 30 becomes
    // 330.
    ghost.setBrushMetrics(metrics(45, 90, 30));
    EXPECT_FLOAT_EQ(ghost.getTiltDegrees(), 45.0f);
    EXPECT_FLOAT_EQ(ghost.getBearingDegrees(), 270.0f);
    EXPECT_FLOAT_EQ(ghost.getRotationDegrees(), 330.0f);
}

// The metrics never change here, so they stay below the thresholds and a redraw can come only from
// the kind of brush: a rake stroke, or a particle dab whose list has been supplied.
TEST_F(GhostTest, RakeAndShownParticlesRedrawOnEveryMetricsUpdate) {
    TestGhost ghost(nullptr);
    ghost.setBrushMetrics(metrics(0, 0, 0));
    ghost.redraws = 0;
    bdef().stroke_type = 2;
    ghost.setBrushMetrics(metrics(0, 0, 0));
    EXPECT_EQ(ghost.redraws, 1);

    bdef().stroke_type = 0;
    bdef().dab_type = 37; // flow particles
    ghost.setBrushMetrics(metrics(0, 0, 0));
    EXPECT_EQ(ghost.redraws, 1); // no particle list yet
    FlowParticle particles[3];
    ghost.SetFlowParticles(3, particles);
    ghost.setBrushMetrics(metrics(0, 0, 0));
    EXPECT_EQ(ghost.redraws, 2);
}

// A brush setup with the half-axes and rotation expected from it. baseAngle is in radians, while
// baseRotation is in degrees and runs the other way.
struct RadiusCase {
    const char* name;
    int dabType;
    int32_t behavior;
    float radius, thinness, baseAngle;
    bool adjustment;
    float radiusX, radiusY, baseRotation;
};

TEST_F(GhostTest, HalfAxesFollowTheDabFamily) {
    const float quarter = static_cast<float>(M_PI / 2);
    // An extent is computed in whole pixels and then halved. For the circular case 25 x 0.5 = 12.5
    // is cut to 12, so radiusY is 6.0 and not 6.25. For the flat case 23 x 0.3 = 6.9 is cut to 6,
    // giving 3.0. The rotation is 360 degrees minus the base angle, so an angle of 0 gives 360 and
    // not 0.
    const RadiusCase cases[] = {
        // 2 x 10 + 5 = 25; thinness shapes the vertical extent.
        {"circular", 0, 0, 10, 0.5f, quarter, false, 12.5f, 6.0f, 270.0f},
        // 10 px x 0.9 gives 23; the horizontal extent x 0.3; never rotates.
        {"flat", 9, 0, 10, 0.5f, quarter, false, 3.0f, 11.5f, 0.0f},
        {"palette knife", 10, 0, 10, 1.0f, quarter, false, 12.5f, 0.5f, 0.0f},
        {"deformable", 8, kDeformableBrushFlag, 10, 0.5f, quarter, false, 12.5f, 12.5f, 0.0f},
        {"camel hair", 8, 0, 10, 0.5f, 0.0f, false, 12.5f, 6.0f, 360.0f},
        // Particles outside an adjustment always use a 20-pixel radius.
        {"particles", 37, 0, 3, 1.0f, 0.0f, false, 22.5f, 22.5f, 360.0f},
        {"particles adjusted", 37, 0, 3, 1.0f, 0.0f, true, 5.5f, 5.5f, 360.0f},
        // Tiny extents are raised to one pixel.
        {"thin", 0, 0, 0.2f, 0.01f, 0.0f, false, 2.5f, 0.5f, 360.0f},
    };
    for (const RadiusCase& c : cases) {
        bdef().dab_type = c.dabType;
        bdef().behavior_flags = c.behavior;
        TestGhost ghost(nullptr);
        // This has to come before updateRadius, because the mode decides whether a particle dab
        // uses the given radius. A radius of 3 gives 2 x 3 + 5 = 11 and a half-axis of 5.5 in an
        // adjustment; outside one, the fixed 20 gives 45 and 22.5.
        ghost.setAdjustmentMode(c.adjustment, true);
        CEnhancedBrushGhost::UpdateRadiusParams p;
        p.radius = c.radius;
        p.thinness = c.thinness;
        p.baseAngle = c.baseAngle;
        ghost.updateRadius(p);
        EXPECT_FLOAT_EQ(ghost.getRadiusX(), c.radiusX) << c.name;
        EXPECT_FLOAT_EQ(ghost.getRadiusY(), c.radiusY) << c.name;
        EXPECT_NEAR(ghost.getBaseRotation(), c.baseRotation, 1e-3) << c.name;
    }
}

double tiltFull(double) { return 1.0; }

// The tilt picks a point between the maximum and the minimum squeeze. Without a mapper the
// vertical extent is 25 x 0.5, cut to 12, so the half-axis is 6. At full tilt the vertical factor
// is 1.0, which restores 12.5, and the horizontal factor is 0.25.
TEST_F(GhostTest, SqueezeShapesTheDabByTheMappedTilt) {
    bdef().dab_type = 0;
    bdef().max_y_squeeze = 0.5f;
    bdef().min_y_squeeze = 1.0f;
    bdef().min_x_squeeze = 0.25f;
    ASSERT_TRUE(ghost_squeeze_active(bdef()));
    // The parameters are taken from the brush after its squeeze values are set. The radius is then
    // replaced, so the extent starts from 25 whatever the brush's own radius is.
    CEnhancedBrushGhost::UpdateRadiusParams p = CEnhancedBrushGhost::UpdateRadiusParams::of(bdef());
    p.radius = 10;
    TestGhost ghost(nullptr);
    ghost.updateRadius(p); // no tilt mapper: the maximum squeeze
    EXPECT_FLOAT_EQ(ghost.getRadiusY(), 6.0f);
    EXPECT_FLOAT_EQ(ghost.getRadiusX(), 12.5f);
    // Reports full tilt whatever the pen says, which moves the result to the minimum squeeze.
    struct FullTilt : Brush::IEngineToolHost {
        double mapped_tilt(double tilt) override { return tiltFull(tilt); }
    } full_tilt;
    Brush::EngineToolHost::set(&full_tilt);
    ghost.updateRadius(p); // full tilt: the minimum squeeze
    EXPECT_FLOAT_EQ(ghost.getRadiusY(), 12.5f);
    EXPECT_FLOAT_EQ(ghost.getRadiusX(), 3.0f); // 25 x 0.25, truncated

    // Not for the image hose, nor a dab type that cannot be squeezed.
    bdef().stroke_type = 3;
    EXPECT_FALSE(ghost_squeeze_active(bdef()));
    // The stroke type is put back first, so that the next check fails on the dab type alone.
    bdef().stroke_type = 0;
    bdef().dab_type = 8;
    EXPECT_FALSE(ghost_squeeze_active(bdef()));
}

// For dab type 9 the nib angle comes from the pen: animator 7 selects the bearing, 8 the rotation,
// and the other value tried here gives 0. For dab type 0 the base rotation and the pen's rotation
// are added and wrapped: 270 + 330 = 600, which leaves 240.
TEST_F(GhostTest, NibRotation) {
    TestGhost ghost(nullptr);
    ghost.setBrushMetrics(metrics(0, 90, 30)); // bearing 270, rotation 330
    bdef().dab_type = 9;
    bdef().angle_animator = 7;
    EXPECT_FLOAT_EQ(ghost.getNibRotation(), 270.0f);
    bdef().angle_animator = 8;
    EXPECT_FLOAT_EQ(ghost.getNibRotation(), 330.0f);
    bdef().angle_animator = 3;
    EXPECT_FLOAT_EQ(ghost.getNibRotation(), 0.0f);

    bdef().dab_type = 0;
    CEnhancedBrushGhost::UpdateRadiusParams p;
    p.radius = 10;
    p.baseAngle = static_cast<float>(M_PI / 2); // base rotation 270
    // The base rotation is worked out inside updateRadius, so the nib angle can be checked only
    // after this call.
    ghost.updateRadius(p);
    EXPECT_NEAR(ghost.getNibRotation(), 240.0f, 1e-3); // (270 + 330) mod 360

    struct Case {
        int dabType, strokeType;
        float degrees;
        bool rotates;
    };
    // Angles of 0 and 360 leave the nib as it is, so no turn is needed, while 359.5 still counts
    // as one. Dab types 10 and 36 and stroke type 2 do not rotate at any rate at 90 degrees, an
    // angle that turns types 0 and 9.
    const Case cases[] = {
        {0, 0, 90, true}, {0, 0, 0, false}, {0, 0, 360, false}, {0, 0, 359.5f, true},
        {10, 0, 90, false}, {0, 2, 90, false}, {36, 0, 90, false}, {9, 0, 90, true},
    };
    for (const Case& c : cases) {
        bdef().dab_type = c.dabType;
        bdef().stroke_type = c.strokeType;
        EXPECT_EQ(ghost.shouldRotateNib(c.degrees), c.rotates)
            << "type " << c.dabType << " stroke " << c.strokeType << " at " << c.degrees;
    }
}

TEST_F(GhostTest, ParticleListsAreShownByTheirFamilyAndCapped) {
    std::vector<FlowParticle> flow(150);
    std::vector<OrbitParticle> orbit(7);
    std::vector<SpringParticle*> springParticles;
    std::vector<Spring*> springs;
    TestGhost ghost(nullptr);
    // A move makes the surface valid first; otherwise the later check that a new list invalidates
    // it would prove nothing.
    ghost.move(DocPoint{5, 5});
    ASSERT_TRUE(ghost.isWindowValid());
    ghost.SetFlowParticles(150, flow.data());
    // A list longer than 100 is cut to 100, so 150 reported particles count as 100. The shorter
    // orbit list keeps its 7.
    EXPECT_EQ(ghost.getFlowCount(), 100u);
    EXPECT_FALSE(ghost.isWindowValid()); // the next move rebuilds
    ghost.SetOrbitParticles(7, orbit.data());
    EXPECT_EQ(ghost.getOrbitCount(), 7u);

    struct Case {
        int dabType;
        bool flow, orbit, spring;
    };
    // Flow and orbit lists are both present, so the dab type alone decides which of them is shown.
    // No springs have been supplied yet, so the spring column is false throughout.
    const Case cases[] = {
        {37, true, false, false}, {49, true, false, false}, {36, false, true, false},
        {48, false, true, false}, {38, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        bdef().dab_type = c.dabType;
        EXPECT_EQ(ghost.shouldDisplayFlowParticles(), c.flow) << c.dabType;
        EXPECT_EQ(ghost.shouldDisplayOrbitParticles(), c.orbit) << c.dabType;
        EXPECT_EQ(ghost.shouldDisplaySpringParticles(), c.spring) << c.dabType;
        EXPECT_EQ(ghost.shouldDisplayParticles(), c.flow || c.orbit || c.spring) << c.dabType;
    }
    // Passing the lists is enough for the spring display: both vectors are empty, yet type 46 now
    // shows springs.
    ghost.SetSpringParticles(&springParticles, &springs);
    bdef().dab_type = 46;
    EXPECT_TRUE(ghost.shouldDisplaySpringParticles());
}

TEST_F(GhostTest, ParticleCallbacksReachTheCurrentAreasGhost) {
    // The lookup below is a local struct and cannot use this function's automatic variables, so
    // the ghost is reached through a static pointer.
    static TestGhost* target = nullptr;
    struct : IAreaGhosts {
        CBrushGhost* GhostOf(EditArea*) override { return target; }
    } ghosts;
    AreaGhosts::set(&ghosts);
    FlowParticle particles[4];
    TestGhost ghost(nullptr);
    target = &ghost;
    // No current edit area: nothing happens.
    SetFlowParticlesGhost(4, particles);
    // The lookup would have returned the ghost here. The count stays 0 because the callback needs
    // a current edit area before it asks.
    EXPECT_EQ(ghost.getFlowCount(), 0u);

    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea::SetCurrent(OpenWindow(*c, 100, 100)->GetEditArea());
    SetFlowParticlesGhost(4, particles);
    EXPECT_EQ(ghost.getFlowCount(), 4u);
    SetOrbitParticlesGhost(2, reinterpret_cast<const OrbitParticle*>(particles));
    EXPECT_EQ(ghost.getOrbitCount(), 2u);
    target = nullptr;
    // The area is still current but the lookup now returns null, and the callback has to cope with
    // that.
    SetOrbitParticlesGhost(3, nullptr); // the area has no ghost
    AreaGhosts::set(nullptr);
}

TEST_F(GhostTest, ParticleWindowAndOpacity) {
    struct Case {
        int dabType;
        float radius;
        int expected;
    };
    // Flow and orbit windows are three times the radius and spring windows four times, limited to
    // the range 100 to 500. Radius 50 gives 150 for type 37 and 200 for type 38; radius 10 would
    // give 30 and is raised to 100; radius 400 would give 1200 and is cut to 500.
    const Case cases[] = {
        {37, 50, 150}, {37, 10, 100}, {37, 400, 500}, {36, 60, 180}, {38, 50, 200}, {38, 200, 500},
    };
    FlowParticle flow[1];
    OrbitParticle orbit[1];
    std::vector<SpringParticle*> springParticles;
    std::vector<Spring*> springs;
    for (const Case& c : cases) {
        bdef().dab_type = c.dabType;
        bdef().radius = c.radius;
        TestGhost ghost(nullptr);
        // All three lists are supplied because a particle window is sized for a kind that is
        // shown, and being shown depends on its list as well as on the dab type.
        ghost.SetFlowParticles(1, flow);
        ghost.SetOrbitParticles(1, orbit);
        ghost.SetSpringParticles(&springParticles, &springs);
        int w = 0, h = 0;
        // The particle window size is set as a by-product of this estimate, so the call has to
        // come before the size or the opacity is read.
        ghost.estimateWindowSize(w, h);
        EXPECT_EQ(ghost.getParticleWindowSize(), c.expected) << c.dabType << " " << c.radius;
    }

    // A 100-pixel window: opaque out to 40 pixels, clear from 50.
    bdef().dab_type = 37;
    bdef().radius = 10;
    TestGhost ghost(nullptr);
    ghost.SetFlowParticles(1, flow);
    int w = 0, h = 0;
    ghost.estimateWindowSize(w, h);
    ASSERT_EQ(ghost.getParticleWindowSize(), 100);
    EXPECT_FLOAT_EQ(ghost.getParticleOpacity(0, 0), 1.0f);
    // 1952 is 44 squared plus 4 squared: the sign and the fraction are dropped and 4 pixels are
    // added to each coordinate. The fade runs over squared distances from 40 squared = 1600 to 50
    // squared = 2500, a span of 900, so the opacity here is 548 / 900, about 0.61.
    EXPECT_NEAR(ghost.getParticleOpacity(40, 0), (2500.0f - 1952.0f) / 900.0f, 1e-5);
    EXPECT_NEAR(ghost.getParticleOpacity(-40.9f, 0.7f), (2500.0f - 1952.0f) / 900.0f, 1e-5);
    // With the 4 pixels added, 46 becomes 50 and 0 becomes 4. The squared distance is 2516, beyond
    // 2500, so the result is 0.
    EXPECT_FLOAT_EQ(ghost.getParticleOpacity(0, 46), 0.0f);
}

TEST_F(GhostTest, WindowSizeCoversTheIndicatorAndTheSqueeze) {
    TestGhost ghost(nullptr);
    int w = 0, h = 0;
    ghost.estimateWindowSize(w, h); // half-axes 30: the indicator reaches 66
    // The window allows the 6-pixel marker and the indicator's reach on both sides: 12 + 132 =
    // 144.
    EXPECT_EQ(w, 2 * 6 + 2 * 66);
    EXPECT_EQ(h, w);
    ghost.updateRadiusDirect(10, 5); // the 40-pixel indicator decides
    ghost.estimateWindowSize(w, h);
    // Half-axes of 10 and 5 would reach just 22, so the 40-pixel minimum applies: 12 + 80 = 92.
    EXPECT_EQ(w, 92);
}

TEST_F(GhostTest, AudioRingRunsItsTimerWhileEnabled) {
    // The setting is read while the ghost is constructed, so it has to be on before that for the
    // timer to start.
    services.audio = true;
    TestGhost ghost(nullptr);
    ASSERT_TRUE(ghost.audioTimerRunning());
    ASSERT_EQ(services.timers.size(), 1u);
    const int id = services.timers.begin()->first;
    EXPECT_DOUBLE_EQ(services.timers[id].seconds, 0.1);
    EXPECT_TRUE(services.timers[id].repeat);
    // Firing by hand replaces waiting for the 0.1-second interval. Each tick asks for one redraw.
    services.fire(id);
    services.fire(id);
    EXPECT_EQ(ghost.redraws, 2);
    EXPECT_TRUE(ghost.shouldDrawAudioExpressionRing());
    EXPECT_FLOAT_EQ(ghost.audioRingRadiusIncrement(), 10.0f);
    // The ring is hidden while a stroke is being painted.
    ghost.paintingStarted();
    EXPECT_FALSE(ghost.shouldDrawAudioExpressionRing());
    ghost.paintingEnded();

    // A second enable keeps the one timer.
    ghost.onAudioExpressionEnabled();
    EXPECT_EQ(services.timers.size(), 1u);

    services.audio = false;
    ghost.onAudioExpressionDisabled();
    EXPECT_FALSE(ghost.audioTimerRunning());
    EXPECT_TRUE(services.timers.empty());
    // Two redraws came from the ticks and the third from disabling, which has to remove the ring
    // from view. Enabling a second time added none.
    EXPECT_EQ(ghost.redraws, 3);
}

TEST_F(GhostTest, ThinAudioRingIsHiddenAndAddsNoSize) {
    services.audio = true;
    // A thickness of 0.05 is too thin to show, so the ring is off although audio is enabled.
    services.defaults["audio-expression-ring-thickness"] = 0.05f;
    bdef().stroke_type = 0;
    TestGhost ghost(nullptr);
    EXPECT_FALSE(ghost.shouldDrawAudioExpressionRing());
    ghost.updateRadiusDirect(100, 100); // size beyond the indicator's reach
    int w = 0, h = 0;
    ghost.estimateWindowSize(w, h);
    // The longer half-axis of 100 gives a reach of 2.2 x 100 = 220, so the width is 452 with
    // nothing added for the ring.
    EXPECT_EQ(w, 2 * 6 + 2 * 220);
    // Without the stored thickness the ghost falls back to its default, which is thick enough to
    // show.
    services.defaults.erase("audio-expression-ring-thickness");
    EXPECT_TRUE(ghost.shouldDrawAudioExpressionRing());
}

// A tooth is placed by its angle relative to the ring's turn, wrapped to half a turn either way,
// then turned with the stroke. With radius 10, a quarter turn lies 10 x pi / 2, about 15.7 pixels,
// from the middle. Three quarters wraps to minus a quarter and lands on the other side.
TEST_F(GhostTest, RakeTeethSpreadAcrossTheStroke) {
    brush_def_record b;
    b.radius = 10.0f;
    b.bristle_scale = 1.0f;
    b.contact_angle = static_cast<float>(M_PI / 2);
    const float quarter = 102944.0f; // pi / 2 in 16.16
    const float reach = 1029440.0f / 65536.0f; // a quarter turn over the 10-pixel spread
    struct Case {
        float angle;         // tooth angle on the ring
        int32_t ringTurn;    // the ring's own turn
        int32_t strokeDirection;
        float x, y;
    };
    const Case cases[] = {
        {quarter, 0, 0, 0.0f, reach},             // across a stroke going along y
        {0.0f, 0, 0, 0.0f, 0.0f},                 // the middle tooth
        {3 * quarter, 0, 0, 0.0f, -reach},        // wraps round to -pi / 2
        {quarter + 1000, 1000, 0, 0.0f, reach},   // measured from the ring's turn
        {quarter, 0, 102944, -reach, 0.0f},       // the stroke turned a quarter
    };
    for (const Case& c : cases) {
        // The start value of -99 makes an offset that was not written stand out, even where 0 is
        // expected.
        float out[1][2] = {{-99, -99}};
        rake_offsets(&c.angle, 1, c.ringTurn, c.strokeDirection, b, out);
        EXPECT_NEAR(out[0][0], c.x, 0.01) << c.angle << " " << c.strokeDirection;
        EXPECT_NEAR(out[0][1], c.y, 0.01) << c.angle << " " << c.strokeDirection;
    }
    // A contact angle of 0 stays finite.
    b.contact_angle = 0.0f;
    float out[1][2];
    rake_offsets(&quarter, 1, 0, 0, b, out);
    EXPECT_TRUE(std::isfinite(out[0][1]));
}

// The results are tooth numbers, not positions. In the first row tooth 1 at -1 is leftmost and
// tooth 2 at 5 is rightmost. In the third, tooth 0 at -9 is passed over, so the leftmost is tooth
// 1 although its x is 1.
TEST(RakeEnds, LeftmostAndRightmostTeethFromTheMiddleOut) {
    struct Case {
        std::vector<float> xs;
        int first, last;
    };
    const Case cases[] = {
        {{3, -1, 5, 0, 2}, 1, 2},
        {{0, -1, 1}, 1, 2},
        {{-9, 1, 2, 3}, 1, 3},   // tooth 0 is never an end
        {{0, 4, -4, 1, -2, 3}, 2, 1},
    };
    for (const Case& c : cases) {
        // The unused rows stay at 0. The count passed to rake_ends must keep them out, or they
        // would win as leftmost in the third case.
        float offsets[30][2] = {};
        for (size_t i = 0; i < c.xs.size(); ++i) offsets[i][0] = c.xs[i];
        int first = -1, last = -1;
        rake_ends(offsets, static_cast<int>(c.xs.size()), first, last);
        EXPECT_EQ(first, c.first) << c.xs.size();
        EXPECT_EQ(last, c.last) << c.xs.size();
    }
}

TEST_F(GhostTest, GhostStopsItsTimerWhenDestroyed) {
    services.audio = true;
    {
        TestGhost ghost(nullptr);
        EXPECT_EQ(services.timers.size(), 1u);
    }
    // The inner scope has destroyed the ghost. A timer left behind would still fire and call into
    // an object that no longer exists.
    EXPECT_TRUE(services.timers.empty());
}


// The particle brushes report positions through the interface the document
// registers; the current area's ghost gets records of its own that hold them.
TEST_F(GhostTest, ParticleBrushReportsReachTheGhostAsRecords) {
    // Keeps copies of what arrives, so the checks do not depend on how long the reported records
    // live.
    struct Recorder : CBrushGhost {
        using CBrushGhost::CBrushGhost;
        void move(DocPoint) override {}
        void draw(IOverlayContext&) override {}
        void SetFlowParticles(unsigned count, const FlowParticle* p) override {
            // A null list is read as empty: the count is replaced by 0, which leaves an empty
            // range.
            flow.assign(p, p + (p ? count : 0));
        }
        void SetOrbitParticles(unsigned count, const OrbitParticle* p) override {
            orbit.assign(p, p + (p ? count : 0));
        }
        void SetSpringParticles(const std::vector<SpringParticle*>* p, const std::vector<Spring*>* s) override {
            points.clear();
            links.clear();
            if (p)
                for (SpringParticle* q : *p) points.push_back(*q);
            // The end points are read through the spring's pointers right away and stored as four
            // numbers, so a link can be compared after the records are gone.
            if (s)
                for (Spring* l : *s) links.push_back({l->a->x, l->a->y, l->b->x, l->b->y});
            // A null particle list means the springs were cleared, which is different from a list
            // that is present but empty.
            springsShown = p != nullptr;
        }
        std::vector<FlowParticle> flow;
        std::vector<OrbitParticle> orbit;
        std::vector<SpringParticle> points;
        std::vector<std::vector<float>> links;
        bool springsShown = false;
    };
    static Recorder* target = nullptr;
    struct : IAreaGhosts {
        CBrushGhost* GhostOf(EditArea*) override { return target; }
    } ghosts;
    AreaGhosts::set(&ghosts);
    Recorder ghost(nullptr);
    target = &ghost;
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea::SetCurrent(OpenWindow(*c, 100, 100)->GetEditArea());
    // Registers the document's receiver behind ParticleGhost::get(), so it has to run before the
    // first report.
    install_particle_ghost();

    std::vector<float> xy = {1, 2, 3, 4, 5, 6};
    // The coordinates are passed as a flat run of x, y pairs, so three particles take six floats
    // and the last one is (5, 6).
    Brush::ParticleGhost::get().ShowParticles(Brush::ParticleGhostKind::Flow, 3, xy.data());
    xy.assign(6, -1.0f); // the brush may change its particles afterwards
    ASSERT_EQ(ghost.flow.size(), 3u);
    EXPECT_EQ(ghost.flow[2].x, 5.0f);
    EXPECT_EQ(ghost.flow[2].y, 6.0f);
    const float two[] = {7, 8, 9, 10};
    Brush::ParticleGhost::get().ShowParticles(Brush::ParticleGhostKind::Orbit, 2, two);
    ASSERT_EQ(ghost.orbit.size(), 2u);
    EXPECT_EQ(ghost.orbit[1].x, 9.0f);
    // Springs join reported points; pairs out of range are skipped.
    const float net[] = {0, 0, 10, 0, 10, 10};
    // The numbers are read in twos as point indices: 0-1, 1-2 and 2-7. With three points index 7
    // does not exist, so two links remain, and the second runs from (10, 0) to (10, 10).
    const uint32_t pairs[] = {0, 1, 1, 2, 2, 7};
    Brush::ParticleGhost::get().ShowSprings(3, net, 3, pairs);
    ASSERT_EQ(ghost.points.size(), 3u);
    ASSERT_EQ(ghost.links.size(), 2u);
    EXPECT_EQ(ghost.links[1], (std::vector<float>{10, 0, 10, 10}));
    // The stroke's end clears each kind.
    Brush::ParticleGhost::get().Clear(Brush::ParticleGhostKind::Flow);
    Brush::ParticleGhost::get().Clear(Brush::ParticleGhostKind::Spring);
    EXPECT_TRUE(ghost.flow.empty());
    EXPECT_FALSE(ghost.springsShown);
    // Clearing is done by kind: flow and springs are gone, while the orbit particles, which were
    // not cleared, remain.
    EXPECT_EQ(ghost.orbit.size(), 2u);
    // The receiver, the static pointer and the area lookup are all reset, since the last two refer
    // to objects on this test's stack.
    Brush::ParticleGhost::set(nullptr);
    target = nullptr;
    AreaGhosts::set(nullptr);
}

} // namespace
} // namespace ghost_test
