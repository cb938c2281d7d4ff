// The pure airbrush: the cone's section with the canvas, one dab per stroke
// sample on a real picture, the selection, masks, depth, pattern repeats and
// the tool's registration.
#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "brush/media/airbrush.h"
#include "brush/media/spatter_brush.h"
#include "spray_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Fixture for the stroke tests. With radius 12 and spread 0.6, an upright dab reaches 12 x
// tan(0.6) = 8.21 pixels from its centre, and many pixel positions in the tests below rest on that
// number. Change a setting here and those columns have to be worked out again.
class AirbrushTest : public SprayTest {
protected:
    void SetUp() override {
        SprayTest::SetUp();
        active_brush().bdef.radius = 12.0f;
        active_brush().bdef.opacity = 1.0f;
        active_brush().bdef.profile = 2;
        Brush::spray_def.spread = 0.6f;
        // The tests change the active brush and spray_def after this point and expect the next
        // stroke to follow, so the tool has to take its settings when it paints, not when it is
        // built.
        tool = std::make_unique<Brush::CPureAirbrush>(4, &globals);
    }
    // Gives the picture every companion plane.
    static void AddPlanes(Picture::picture* p) {
        // A failed ASSERT returns from AddPlanes alone; the calling test carries on with whatever
        // planes exist by then.
        for (Picture::picture_database* db : {&p->water_db, &p->depth_db, &p->wet_db, &p->marker_db})
            ASSERT_TRUE(Picture::picture_database::new_database(*db, p, p->width, p->height, 0, RIP::tile_data_pixels, true,
                                                       0, 0) &&
                        db->valid());
    }
    std::unique_ptr<Brush::CPureAirbrush> tool;
};

// The section's bounds found by walking the cone's rim.
void RimBounds(const Brush::CPoint3D& P, const Brush::CVector3D& v, float spread, float& x0, float& y0, float& x1, float& y1) {
    // Two unit vectors across the axis.
    double e1[3] = {-v.y, v.x, 0};
    // Length of the axis's part along the canvas, which turns e1 into a unit vector.
    double n = std::hypot(e1[0], e1[1]);
    // An axis straight down has no part along the canvas, so e1 would be divided by zero. By
    // symmetry any direction across the axis will do, and x is taken.
    if (n < 1e-9) e1[0] = 1, e1[1] = 0, n = 1;
    e1[0] /= n, e1[1] /= n;
    // The cross product of v and e1: with both of unit length and at right angles, e2 is a unit
    // vector too.
    const double e2[3] = {v.y * e1[2] - v.z * e1[1], v.z * e1[0] - v.x * e1[2], v.x * e1[1] - v.y * e1[0]};
    // Inverted bounds, so the first rim point replaces all four.
    x0 = y0 = 1e30f;
    x1 = y1 = -1e30f;
    // Sampled points lie on the rim, so the bounds found can fall slightly short of the true
    // extremes but not pass them. Steps of about 0.0003 radians keep that gap far below the
    // caller's tolerance.
    for (int i = 0; i < 20000; ++i) {
        const double th = 2 * M_PI * i / 20000.0;
        double d[3];
        for (int k = 0; k < 3; ++k) {
            const double vk = k == 0 ? v.x : k == 1 ? v.y : v.z;
            // A ray at exactly the spread angle from the axis; th turns it round the cone.
            d[k] = vk * std::cos(spread) + std::sin(spread) * (std::cos(th) * e1[k] + std::sin(th) * e2[k]);
        }
        // The ray must head down to the canvas. At zero or above, the division below would give no
        // landing point in front of the nozzle.
        ASSERT_LT(d[2], 0.0);
        // Solves P.z + t x d.z = 0, the canvas being the plane z = 0.
        const double t = -P.z / d[2];
        x0 = std::min(x0, float(P.x + t * d[0]));
        x1 = std::max(x1, float(P.x + t * d[0]));
        y0 = std::min(y0, float(P.y + t * d[1]));
        y1 = std::max(y1, float(P.y + t * d[1]));
    }
}

// Checks the computed bounds against the rim walked by RimBounds, then the dab rectangle against
// the computed bounds.
TEST(AirbrushCone, SectionBoundsMatchTheConesRimOrThereIsNoEllipse) {
    struct Case {
        const char* name;
        float tilt, bearing, spread, height;
        bool ellipse;
    };
    // The section is an ellipse while tilt + spread stays under a right angle, 1.571: 0.9 + 0.3 =
    // 1.2 closes, 1.2 + 0.5 = 1.7 runs to the horizon. Spread 0 is refused as well, since the cone
    // shrinks to a line.
    const Case cases[] = {
        {"upright pen", 0.0f, 0.0f, 0.5f, 10.0f, true},
        {"tilted along x", 0.7f, 0.0f, 0.4f, 20.0f, true},
        {"tilted along a diagonal", 0.9f, 2.3f, 0.3f, 15.0f, true},
        {"tilted and flipped", 0.5f, 4.0f, 0.6f, 8.0f, true},
        {"cone reaching the horizon", 1.2f, 1.0f, 0.5f, 10.0f, false},
        {"pen lying flat", float(M_PI / 2), 0.0f, 0.2f, 10.0f, false},
        {"spread 0", 0.3f, 0.0f, 0.0f, 10.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Brush::CPoint3D P = {50.25f, 40.5f, k.height};
        const Brush::CVector3D v = Brush::spray_axis(k.tilt, k.bearing, false);
        float a0, b0, a1, b1;
        // This call takes the cosine of the spread, while RenderDabRect below takes the angle
        // itself.
        ASSERT_EQ(Brush::CPureAirbrush::ComputeConeIntersectionBounds(P, std::cos(k.spread), v, a0, b0, a1, b1),
                  k.ellipse);
        Utility::CRect r;
        Brush::CPureAirbrush::RenderDabRect(P, v, k.spread, 1.0f, r);
        // A refused cone must leave the rectangle empty, so a dab that has no ellipse covers no
        // pixels.
        EXPECT_EQ(r.IsEmpty(), !k.ellipse);
        if (!k.ellipse) continue;
        float x0, y0, x1, y1;
        RimBounds(P, v, k.spread, x0, y0, x1, y1);
        // The allowed error grows with the height, as distances on the canvas do: 0.02 pixels at
        // height 10, 0.04 at height 20.
        const float tol = 0.002f * k.height;
        // Sorted before comparing, so the test does not depend on which of the pair is the
        // smaller.
        EXPECT_NEAR(std::min(a0, a1), x0, tol);
        EXPECT_NEAR(std::max(a0, a1), x1, tol);
        EXPECT_NEAR(std::min(b0, b1), y0, tol);
        EXPECT_NEAR(std::max(b0, b1), y1, tol);
        // Rounding both edges up, with the right edge exclusive, keeps the columns x with x0 <= x
        // < x1. Bounds of 31.79 and 48.21 give 32 and 49, that is columns 32 to 48.
        EXPECT_EQ(r.left, int(std::ceil(std::min(a0, a1))));
        EXPECT_EQ(r.right, int(std::ceil(std::max(a0, a1))));
    }
    // An upright pen's dab is a disc of radius height x tan(spread).
    float a0, b0, a1, b1;
    ASSERT_TRUE(Brush::CPureAirbrush::ComputeConeIntersectionBounds({30, 30, 10}, std::cos(0.5f), Brush::spray_axis(0, 0, false),
                                                             a0, b0, a1, b1));
    EXPECT_NEAR(std::max(a0, a1) - 30.0f, 10.0f * std::tan(0.5f), 1e-3f);
    EXPECT_NEAR(30.0f - std::min(b0, b1), 10.0f * std::tan(0.5f), 1e-3f);
}

TEST(AirbrushCone, FlipMirrorsTheAxisAcrossTheCanvas) {
    // Flipping negates x and y, the same as half a turn of the bearing, and keeps z, so the
    // flipped pen still points at the canvas. Negative z is towards it.
    const Brush::CVector3D v = Brush::spray_axis(0.8f, 1.1f, false), f = Brush::spray_axis(0.8f, 1.1f, true);
    EXPECT_FLOAT_EQ(f.x, -v.x);
    EXPECT_FLOAT_EQ(f.y, -v.y);
    EXPECT_FLOAT_EQ(f.z, v.z);
    EXPECT_NEAR(v.z, -std::cos(0.8f), 1e-6f);
}

TEST_F(AirbrushTest, CreateServesOnlyTheAirbrushKindAndTheRegistryMakesIt) {
    // Walks every kind through both factories: a factory answers null for a kind it does not
    // serve, and no kind is served by both.
    for (int k = 0; k < Brush::kBrushTypeCount; ++k) {
        SCOPED_TRACE(k);
        std::unique_ptr<Brush::CBrush> made(Brush::CPureAirbrush::Create(Brush::CBrushType(k), &globals));
        EXPECT_EQ(made != nullptr, k == 4);
        std::unique_ptr<Brush::CBrush> spatter(
            Brush::CSpatterBrush::Create(Brush::CBrushType(k), &globals));
        EXPECT_EQ(spatter != nullptr, k == 2 || k == 3 || k == 8 || k == 13 || k == 18);
        if (spatter) {
            EXPECT_EQ(spatter->type, k);
        }
    }
    // Both registrations come before CBrushInit, and the brushes are then looked up in pfBrushes
    // by thread slot first and kind second. Looking in the first and the last slot shows that the
    // table is filled for more than one thread.
    register_airbrush(Brush::ActiveBrushOwner::get().engine());
    register_spatter_brushes(Brush::ActiveBrushOwner::get().engine());
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    EXPECT_NE(dynamic_cast<Brush::CPureAirbrush*>(Brush::pfBrushes[0][4]), nullptr);
    EXPECT_NE(dynamic_cast<Brush::CSpatterBrush*>(Brush::pfBrushes[Brush::kBrushThreadSlots - 1][13]),
              nullptr);
    EXPECT_EQ(Brush::brush_type_for_dab_type(16), 4);
}

// The feature size an airbrush's drops keep when the brush is sized anew (the
// variant preview sizes every airbrush down to 8 pixels): the variant's own,
// whatever the two sizes; a spatter kind that answered 0 previewed its drops
// at a tenth of a pixel.
TEST_F(AirbrushTest, TheFeatureSizeStaysTheVariantsWhenTheBrushIsSizedAnew) {
    struct Case {
        int kind;
        float from, to, feature;
    };
    // Scaling the feature with the size would fail here: 1.5 x 8 / 30 would give 0.4 in the first
    // row.
    const Case cases[] = {{2, 30.0f, 8.0f, 1.5f},  {3, 10.0f, 8.0f, 1.5f}, {8, 14.0f, 8.0f, 2.0f},
                          {13, 14.0f, 8.0f, 0.5f}, {18, 40.0f, 4.0f, 3.0f}, {4, 30.0f, 8.0f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<Brush::CBrush> made(Brush::CPureAirbrush::Create(Brush::CBrushType(c.kind), &globals));
        // The airbrush factory answers null for the spatter kinds, so kind 4 alone keeps the first
        // result.
        if (made == nullptr) made.reset(Brush::CSpatterBrush::Create(Brush::CBrushType(c.kind), &globals));
        ASSERT_NE(made, nullptr);
        active_brush().bdef.feature_size = c.feature;
        // Compared exactly, because the value should come back untouched, not recomputed.
        EXPECT_EQ(made->SetUpFeature(active_brush().bdef, c.from, c.to), c.feature);
    }
}

TEST_F(AirbrushTest, EachLaterSamplePaintsOneDabAtThePreviousPosition) {
    Picture::canvas* c = Document(120, 120);
    const auto before = Pixels(c);
    Stroke(*tool, c, c, {{40, 40}});
    EXPECT_EQ(Pixels(c), before) << "the first sample paints nothing";
    EXPECT_TRUE(tools.updates.empty());

    // A new stroke starts over: (40, 40) is again a first sample, and the dab lands there when
    // (90, 80) arrives.
    Stroke(*tool, c, c, {{40, 40}, {90, 80}});
    const auto after = Pixels(c);
    int changed = 0;
    EXPECT_TRUE(ChangesInsideUpdates(before, after, c->width, changed));
    // The disc covers about pi x 8.21 x 8.21 = 212 pixels; 150 leaves room for faint ones near the
    // rim.
    EXPECT_GT(changed, 150);
    ASSERT_EQ(tools.updates.size(), 1u);
    // The radius acts as the nozzle's height above the canvas, so the edges come to ceil(31.79) =
    // 32 and ceil(48.21) = 49.
    const float reach = 12.0f * std::tan(0.6f);
    const Rect& u = tools.updates[0];
    EXPECT_EQ(u.left, int(std::ceil(40 - reach)));
    EXPECT_EQ(u.right, int(std::ceil(40 + reach)));
    // Under the nozzle the colour is laid down whole; the current sample's
    // place and the rim's outside are untouched.
    EXPECT_EQ(after[40 * 120 + 40] & 0xFFFFFF, globals.color & 0xFFFFFF);
    EXPECT_EQ(after[80 * 120 + 90], before[80 * 120 + 90]);
    // Column 50, past the rim at 48.21. Pixel 0 stands for the untouched paper.
    EXPECT_EQ(after[40 * 120 + 40 + int(reach) + 2], before[0]);
    // Weights fall towards the rim: the red channel rises from C0 to FF.
    const int r_mid = int((after[40 * 120 + 43] >> 16) & 0xFF), r_out = int((after[40 * 120 + 46] >> 16) & 0xFF);
    // The columns compared lie 3 and 6 pixels from the centre. The paper's red is higher than the
    // paint's, so less paint shows as a higher value.
    EXPECT_LT(r_mid, r_out);
    ASSERT_FALSE(ends.empty());
    EXPECT_TRUE(ends.back().IsEmpty()) << "the end of a stroke paints nothing";
}

TEST_F(AirbrushTest, TiltedPenSpraysALopsidedEllipseAwayFromItsBearing) {
    Picture::canvas* c = Document(160, 160);
    const auto before = Pixels(c);
    // The tilt is given on the second sample: the dab takes its place from the earlier sample and
    // its lean from the later one.
    Stroke(*tool, c, c, {{60, 80}, {60, 80, 1.0f, 0.7f, 0.0f}});
    const auto after = Pixels(c);
    // Both start values lie outside the row, so right stays -1 if nothing was painted.
    int left = 1000, right = -1;
    for (int x = 0; x < 160; ++x)
        if (after[80 * 160 + x] != before[80 * 160 + x]) left = std::min(left, x), right = std::max(right, x);
    // Bearing 0 points the spray along -x: the far side stretches out there.
    ASSERT_GE(right, 0);
    EXPECT_GT(60 - left, right - 60);
    int changed = 0;
    EXPECT_TRUE(ChangesInsideUpdates(before, after, 160, changed));
}

TEST_F(AirbrushTest, DabsThatCannotLandPaintNothing) {
    struct Case {
        const char* name;
        float tilt, spread;
        int profile;
    };
    // In the first case 1.3 + 0.5 = 1.8 passes 1.571, so the cone has no ellipse.
    const Case cases[] = {
        {"cone reaching the horizon", 1.3f, 0.5f, 2},
        {"spread 0", 0.0f, 0.0f, 2},
        {"profile without a weight", 0.0f, 0.5f, 9},
    };
    Picture::canvas* c = Document(80, 80);
    // One snapshot serves every case, since none of them may change the canvas.
    const auto before = Pixels(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::spray_def.spread = k.spread;
        active_brush().bdef.profile = int16_t(k.profile);
        Stroke(*tool, c, c, {{40, 40}, {41, 40, 1.0f, k.tilt, 0.5f}});
        EXPECT_EQ(Pixels(c), before);
    }
    // A dab wholly off the picture reports and paints nothing.
    tools.updates.clear();
    // Puts back a profile and spread that do paint, so the position alone explains the empty
    // result. The dab at -50 reaches 12 x tan(0.5) = 6.6 pixels and ends near -43.
    active_brush().bdef.profile = 2;
    Brush::spray_def.spread = 0.5f;
    Stroke(*tool, c, c, {{-50, -50}, {-40, -40}});
    EXPECT_EQ(Pixels(c), before);
    EXPECT_TRUE(tools.updates.empty());
}

TEST_F(AirbrushTest, PressureScalesOpacityAndRadiusWhenTheyFollowIt) {
    Picture::canvas* c = Document(100, 100);
    active_brush().bdef.opacity_animator = 4;
    active_brush().bdef.radius_animator = 4;
    // The radius factor runs from 0.5 at no pressure to 1 at full pressure.
    active_brush().bdef.min_radius_fraction = 0.5f;
    // Half pressure sits on the first sample, the one whose position the dab takes.
    Stroke(*tool, c, c, {{50, 50, 0.5f}, {60, 50}});
    ASSERT_EQ(tools.updates.size(), 1u);
    // Half pressure: radius (0.5 + 0.5 x 0.5) x 12, half the opacity.
    const float reach = 9.0f * std::tan(0.6f);
    // ceil(50 + 6.16) = 57; the unscaled radius would give 59.
    EXPECT_EQ(tools.updates[0].right, int(std::ceil(50 + reach)));
    const uint32_t centre = Pixels(c)[50 * 100 + 50];
    // Half paint over white: red lands midway between C0 and FF, at 223, give or take one for
    // rounding.
    EXPECT_NEAR(int((centre >> 16) & 0xFF), (0xC0 + 0xFF) / 2, 1);
}

TEST_F(AirbrushTest, SelectionKeepsPaintInsideOnTheCanvasAndOnALayer) {
    Picture::canvas* c = Document(80, 80);
    // Selected (mask byte 255) on the left half only.
    Fill(c, {0, 0, 80, 40}, 0xFFFFFFFFu);
    // Mode 2 paints inside the selection and mode 3, used below, outside it.
    active_brush().BSR.span_mode = 2;
    Stroke(*tool, c, c, {{40, 40}, {41, 40}});
    auto px = Pixels(c);
    // The top byte holds the selection, so it is masked off before the colour is compared with
    // white.
    EXPECT_NE(px[40 * 80 + 36] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[40 * 80 + 44], 0x00FFFFFFu);

    // A layer's drops are weighed by the canvas's selection; outside mode 3.
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        // A fresh layer on each pass, so paint from mode 2 cannot show up in the check for mode 3.
        // The selection still comes from c, handed to Stroke as the second canvas.
        Picture::canvas* layer = Document(80, 80);
        active_brush().BSR.transparent_target = 1;
        active_brush().BSR.span_mode = uint8_t(mode);
        Stroke(*tool, layer, c, {{40, 40}, {41, 40}});
        px = Pixels(layer);
        // Columns 36 and 44 both lie within the dab's reach of 8.21 around 40, on either side of
        // the selection's edge, so each mode must paint exactly one of them.
        const bool inside_painted = px[40 * 80 + 36] != 0x00FFFFFFu;
        const bool outside_painted = px[40 * 80 + 44] != 0x00FFFFFFu;
        EXPECT_EQ(inside_painted, mode == 2);
        EXPECT_EQ(outside_painted, mode == 3);
    }
}

TEST_F(AirbrushTest, MasksAndChannelsTakeMaskValuesNotColours) {
    Picture::canvas* c = Document(64, 64);
    Picture::main_drawing_picture = c;
    host.mask = {true, 1, nullptr};
    Stroke(*tool, c, c, {{32, 32}, {33, 32}});
    auto px = Pixels(c);
    EXPECT_EQ(px[32 * 64 + 32], 0x40FFFFFFu) << "the mask byte moves to the colour's low byte";
    EXPECT_EQ(px[5 * 64 + 5], 0x00FFFFFFu);

    Picture::canvas* d = Document(64, 64);
    Picture::main_drawing_picture = d;
    RIP::IPictureDatabase* ch = Channel(64, 64);
    // With a channel given, the stroke writes there and the picture's own pixels must stay as they
    // were.
    host.mask = {true, 2, ch};
    const auto before = Pixels(d);
    Stroke(*tool, d, d, {{20, 30}, {21, 30}});
    EXPECT_EQ(Pixels(d), before);
    EXPECT_EQ(ChannelValue(ch, 20, 30), 0x40);
    EXPECT_EQ(ChannelValue(ch, 21, 30), 0x40);
    // 20 pixels from the dab's centre, well beyond its reach.
    EXPECT_EQ(ChannelValue(ch, 40, 30), 0);
}

TEST_F(AirbrushTest, DepthPassRaisesTheDepthPlaneAndLeavesColours) {
    Picture::canvas* c = Document(64, 64);
    AddPlanes(c);
    active_brush().BSR.depth_step = 2000;
    // Colour and depth are switched separately; with colour off, a change in the pixels would mean
    // the depth pass wrote to the wrong plane.
    Brush::spray_def.draw_color = false;
    Brush::spray_def.draw_depth = true;
    const auto colours = Pixels(c);
    Stroke(*tool, c, c, {{32, 32}, {33, 32}});
    EXPECT_EQ(Pixels(c), colours);
    const auto depth = Pixels(c, c->depth_db);
    // The depth is read from the low 16 bits; the bound is half of the step set above.
    EXPECT_GT(depth[32 * 64 + 32] & 0xFFFF, 1000u);
    EXPECT_EQ(depth[2 * 64 + 2], 0u);
}

TEST_F(AirbrushTest, DabsRepeatAcrossTheEdgesOfAPattern) {
    Picture::canvas* c = Document(64, 64);
    c->is_pattern = true;
    c->pattern_type = 1;
    // The dab spans about -6.2 to 10.2, so its column -1 wraps round to column 63, while column 32
    // is out of reach from both edges.
    Stroke(*tool, c, c, {{2, 32}, {3, 32}});
    const auto px = Pixels(c);
    EXPECT_NE(px[32 * 64 + 63], 0x00FFFFFFu) << "the copy one pattern width left reaches the right edge";
    EXPECT_NE(px[32 * 64 + 2], 0x00FFFFFFu);
    EXPECT_EQ(px[32 * 64 + 32], 0x00FFFFFFu);
}

TEST_F(AirbrushTest, UndoRestoresEveryTileADabCrossed) {
    Picture::canvas* c = Document(480, 480);
    Paint(c, Rect{0, 0, 480, 480}, 3);
    const auto before = Rows(c);
    // The entry must be open before the stroke, for tiles to be saved as the dab reaches them, and
    // closed by done_with_undo before undo runs.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::main_drawing_buffer = c;
    host.undo_on = true;
    // A dab on the corner where four tiles meet.
    Stroke(*tool, c, c, {{240, 240}, {241, 240}});
    // Without this check, a stroke that painted nothing would pass the undo comparison.
    EXPECT_NE(Rows(c), before);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(AirbrushTest, DepthWithoutASavedDepthPlaneIsLeftUnpainted) {
    Picture::canvas* c = Document(64, 64);
    // The order matters: the entry is opened while the picture has no depth plane, and the planes
    // are added afterwards.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    AddPlanes(c); // planes the open entry keeps no saved databases for
    Picture::main_drawing_buffer = c;
    host.undo_on = true;
    active_brush().BSR.depth_step = 2000;
    Brush::spray_def.draw_depth = true;
    Stroke(*tool, c, c, {{32, 32}, {33, 32}});
    // The colour pass is saved and painted; depth that could not be saved
    // for undo is not changed at all.
    EXPECT_NE(Pixels(c)[32 * 64 + 32], 0x00FFFFFFu);
    EXPECT_EQ(Pixels(c, c->depth_db)[32 * 64 + 32], 0u);
    // Closes the entry opened above, so it does not stay open into the next test.
    Picture::done_with_undo();
}

TEST_F(AirbrushTest, CloneSamplingTakesTheDabColourFromTheSource) {
    Picture::canvas* c = Document(64, 64);
    // One flat colour, so the expected value holds wherever in the source the dab samples.
    Picture::canvas* source = Document(64, 64, 0x00336699u);
    Picture::canvas::SetCanvasMainBuffer(c);
    Brush::set_identity_mapping(engine());
    active_brush().bdef.clone_sample = true;
    Picture::clone_source = source;
    Stroke(*tool, c, c, {{32, 32}, {33, 32}});
    // The source is a global pointer; cleared so that later strokes do not sample this test's
    // picture.
    Picture::clone_source = nullptr;
    EXPECT_EQ(Pixels(c)[32 * 64 + 32] & 0xFFFFFF, 0x336699u);
}

TEST_F(AirbrushTest, TiltedStrokeKeepsItsLook) {
    Picture::canvas* c = Document(64, 96);
    active_brush().bdef.profile = 1;
    // Four samples make three dabs, at x 20, 40 and 60; the last sample just sets off the third.
    Stroke(*tool, c, c,
           {{20, 32, 1.0f, 0.5f, 0.3f}, {40, 30, 1.0f, 0.6f, 0.3f}, {60, 34, 1.0f, 0.4f, 1.0f},
            {80, 32, 1.0f, 0.3f, 2.0f}});
    ExpectGolden("airbrush_tilted", Pixels(c), 96, 64);
}

} // namespace
