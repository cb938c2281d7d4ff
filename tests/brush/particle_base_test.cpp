// The particle brushes' common base, through a minimal brush derived from it:
// the count rule, the dynamic-stamp radii, wind, the flow-map gradient, the
// colour pipeline on a small picture, segment rectangles and drawing, what a
// stroke allocates and frees, the ghost reports, and the same pixels at any
// thread count.
#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/media/aa_line.h"
#include "brush/particles/particle_ghost.h"
#include "brush/particles/particle_sampling.h"
#include "brush/particles/particles_brush.h"
#include "particle_fixture.h"
#include "support/current_brush.h"
#include "utility/pixel.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace particle_base_tests {

using Image = std::vector<uint32_t>;

// Packs the picture row by row with no padding, so pixel (x, y) sits at y * width + x; the
// comparisons below index by that rule. A row that can't be read is reported, and the loop goes on
// to the next.
Image ReadAll(Picture::picture* p) {
    Image img(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, img.data() + size_t(y) * size_t(p->width)));
    return img;
}

// A small-integer hash for the test brush's deterministic motion.
float Hash(unsigned i, unsigned step) {
    // The value depends on nothing but the two arguments, so a particle moves the same way
    // whichever thread runs it and in whatever order. The arithmetic is unsigned and wraps on
    // overflow. Adding 1 to the step keeps the second term from vanishing at step 0.
    uint32_t h = i * 2654435761u ^ (step + 1) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits are scaled to the range -0.5 to 0.5, both ends included: 0 gives -0.5 and
    // 0xFFFF gives 0.5.
    return float(h & 0xFFFF) / 65535.0f - 0.5f;
}

// The least brush a particle kind is: particles spread round the sample, each
// step moved in parallel by a hash and the wind, then sampled, drawn and bled
// in order, the way the real brushes use the base.
class TestParticlesBrush : public Brush::ParticlesBrush {
public:
    using ParticlesBrush::ParticlesBrush;

    // The base runs first, because the array is sized from the particleCount in force after it.
    // Setting up again replaces each particle with a fresh one, so no position survives from an
    // earlier set-up.
    int SetUpTool() override {
        const int r = ParticlesBrush::SetUpTool();
        particles.assign(particleCount, Brush::Particle{});
        return r;
    }
    // The first sample of a stroke places the particles and gives them their colours; each later
    // sample is one step that moves, colours, draws and reports them. The order within a step
    // matters, since each stage reads what the one before it left in particles, strokeColor and
    // particleColors.
    void PaintVector(int, Brush::BrushTrackingState* previous, Brush::BrushTrackingState* current,
                     bool first, Brush::BlendMode, bool, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs&) override {
        // particleColors is null outside a stroke, before SetUpStroke and after EndStroke, so a
        // call at such a time does nothing.
        if (current == nullptr || current->point == nullptr || particleColors == nullptr) return;
        // Sample coordinates are fixed point with 16 fraction bits, so 65536 is one pixel: 655360
        // becomes 10.0.
        const float cx = float(current->point->x) / 65536.0f, cy = float(current->point->y) / 65536.0f;
        if (first) {
            InitColors(current, strokeColor);
            for (unsigned i = 0; i < particleCount; ++i) {
                Brush::Particle& p = particles[i];
                // The hash spans one unit, so 8 times it scatters the particles up to 4 pixels to
                // either side of the sample. Position and previous start equal, which makes the
                // first segment begin where the particle was placed. Hash steps 0 and 1 are used
                // up here; movement starts at 2.
                p.position = p.previous = Brush::ParticlePos(cx + 8.0f * Hash(i, 0), cy + 8.0f * Hash(i, 1));
                InitParticleColors(current, p.position.x, p.position.y, particleColors[i]);
            }
            // One sample makes no segment yet, so nothing is drawn, added to painted or reported
            // to the ghost.
            return;
        }
        // The counter runs on for the life of the brush and isn't set back by a new stroke or a
        // new set-up, so a second stroke with the same brush moves differently. Comparing two runs
        // needs two new brushes.
        ++step;
        const unsigned s = step;
        // The body writes to particle i alone and otherwise reads values that stay fixed during
        // the loop. That independence is what lets the particles move on several threads without a
        // lock; a write to shared state here would break it.
        ForEachParticle(particleCount, [&](unsigned i) {
            Brush::Particle& p = particles[i];
            // The old position has to be saved before the move, as the segment drawn below runs
            // from previous to position.
            p.previous = p.position;
            // Each step closes 30% of the distance to the sample, then adds a jitter of up to 3
            // pixels either way and the wind. A particle 10 pixels to the left moves 3 right
            // before jitter and wind. The two axes use hash steps 2s and 2s + 1, so no pair is
            // used twice.
            p.position.x += (cx - p.position.x) * 0.3f + 6.0f * Hash(i, 2 * s) + windX;
            p.position.y += (cy - p.position.y) * 0.3f + 6.0f * Hash(i, 2 * s + 1) + windY;
        });
        // The stroke's own colours are worked out before the particle loop, because each
        // particle's segment is drawn with strokeColor's paint and well beside its own.
        PreprocessColors(previous, current, strokeLine, strokeColor, 1.0f);
        // Tiles are loaded after the move, when the step's segments are known, and before the
        // first one is drawn. UnlockTiles below is the other half of the pair.
        PreloadTiles();
        DrawEachParticle(particleCount, [&](unsigned i) {
            Brush::Particle& p = particles[i];
            Brush::ParticleColor& c = particleColors[i];
            // This has to come before the drawing call, which uses the base, paint, well and depth
            // it leaves in c. The line passed in is the calling thread's own.
            PreprocessParticleColors(previous, current, GetLine(), p.previous.x, p.previous.y, p.position.x,
                                     p.position.y, c, 1.0f);
            // The segment's start takes the paint words and its end the well words. Preprocessing
            // moves the old well into paint, so a segment starts in the colour the one before it
            // ended with and the path shows no seam.
            const Utility::CRect r = RenderParticlePath(GetLine(), true, current, p.path, 1, 1, CPixel(c.base),
                                               CPixel(c.depth), CPixel(c.depth), 0.8f, 1.0f, 1.0f, p.previous,
                                               CPixel(strokeColor.paint), CPixel(c.paint), 1.0f, p.position,
                                               CPixel(strokeColor.well), CPixel(c.well));
            // This is the calling thread's own rectangle, so it can be widened without a lock.
            Utility::CRect* mine = GetUpdateRect();
            if (!r.IsEmpty()) {
                // An empty rectangle is replaced, not merged, so the result doesn't depend on what
                // Add makes of an empty one.
                if (mine->IsEmpty()) *mine = r;
                else mine->Add(r);
            }
            // The wells are bled after the segment is drawn, so the colours drawn are those from
            // before the bleed and the result counts from the next step on.
            PostprocessParticleColors(current, p.position.x, p.position.y, c);
        });
        UnlockTiles();
        // The stroke's wells change once the loop is over; changing them earlier would give later
        // particles of the same step other colours than the first ones.
        PostprocessColors(current, strokeColor);
        // The threads' rectangles are complete once the drawing loop has ended, so they are
        // collected here and not inside it.
        Utility::CRect changed = TakeUpdateRects();
        if (!changed.IsEmpty()) painted.Add(changed);
        ReportParticles(Brush::ParticleGhostKind::Flow, particles.data(), particleCount);
    }
    // Joins the boxes of the segments from previous to position, so it covers both where the
    // particles were and where they are now. It should be read after the move of a step. With no
    // particles, or with nothing but unusable positions, the result is empty.
    Utility::CRect GetParticlesRect() override {
        Utility::CRect all;
        all.Nullify();
        for (const Brush::Particle& p : particles) {
            Utility::CRect r;
            GetParticleRect(p.previous.x, p.previous.y, p.position.x, p.position.y, r);
            // A NaN position gives an empty box; skipping it keeps one bad particle from spoiling
            // the union.
            if (r.IsEmpty()) continue;
            if (all.IsEmpty()) all = r;
            else all.Add(r);
        }
        return all;
    }
    // The ghost is cleared here once for each call, which is why a test that ends its stroke once
    // can expect exactly one clear.
    void EndStroke(Utility::CRect& changed) override {
        ParticlesBrush::EndStroke(changed);
        ClearParticleGhost(Brush::ParticleGhostKind::Flow);
    }
    // The stamp's centre, radius and speckle positions are constants here, so no test should read
    // anything into the stamp's shape. The speckle count alone follows the brush.
    void GetDynamicStampBoundingBoxCenter(float, float& x, float& y) const override { x = y = 0; }
    void GetDynamicStampRadius(float, float& r) const override { r = 1; }
    unsigned GetSpeckleCount() const override { return particleCount; }
    void GetSpecklePosAndOpacity(unsigned, float, float& x, float& y, float& o) const override { x = y = o = 0; }

    // Runs parallel to particleColors: index i means the same particle in both.
    std::vector<Brush::Particle> particles;
    unsigned step = 0;
    // The union of what the steps changed. Stroke empties it beforehand and EndStroke leaves it as
    // it is, so a test can compare it with the picture afterwards.
    Utility::CRect painted;
};

// Flow map and pick-up answers the tests choose.
class TestSampling : public Brush::IParticleSampling {
public:
    // Gives the same answer for any picture and position, so a test that sees this value in a
    // result knows the one-pixel read was used.
    uint32_t cubic_pixel_alpha(Picture::picture*, int32_t, int32_t) override { return cubic; }
    // An empty map stands for no flow map at all, so a test switches the map on just by filling
    // it.
    bool has_flow_map() override { return !map.empty(); }
    uint8_t flow_map_value(int column, int row) override {
        // The remainder of a negative number is negative in C++, so side is added and the
        // remainder taken again: column -1 gives -1, then 63, with a side of 64. Both axes wrap
        // this way.
        const int c = ((column % side) + side) % side, r = ((row % side) + side) % side;
        return map[size_t(r) * size_t(side) + size_t(c)];
    }
    uint32_t cubic = 0;
    // A map must hold side * side bytes, 4096 as set here, or the lookup would read past its end.
    int side = 64;
    std::vector<uint8_t> map;
};

// Records what the brushes report to the ghost.
class TestGhost : public Brush::IParticleGhost {
public:
    // The coordinates come as x, y pairs, so count particles make 2 * count floats. They are
    // copied, so the test can look at them after the call, and each report replaces the last.
    void ShowParticles(Brush::ParticleGhostKind, unsigned count, const float* xy) override {
        positions.assign(xy, xy + 2 * count);
        ++shows;
    }
    // The kind is ignored: a clear for any kind empties the one list.
    void Clear(Brush::ParticleGhostKind) override {
        positions.clear();
        ++clears;
    }
    std::vector<float> positions;
    int shows = 0, clears = 0;
};

// Gives each test a flow-particle variant with known values and puts the two fakes in place of the
// real sampling and ghost. Tests change the variant's fields first and then call Make, since
// set-up reads the fields as they are at that moment.
class ParticleBaseTest : public particle_test::ParticleDrawTest {
protected:
    void SetUp() override {
        ParticleDrawTest::SetUp();
        // This is a reference, so the assignments below go straight into the active variant that
        // Make passes to SetUp.
        Brush::brush_def_record& b = active_brush().bdef;
        b.dab_type = 37; // flow particles
        b.radius = 10.0f;
        b.opacity = 1.0f;
        b.resat = 1.0f;
        // The flow count is 1 + 512 times this value: 512 * 0.0625 is 32, and 1 more makes 33.
        b.particle_count = 0.0625f; // 33 particles
        SetColour(0x00C03010u);
        Brush::ParticleSampling::set(&sampling);
        Brush::ParticleGhost::set(&ghost);
    }
    // The globals point at members of this fixture, so they are set to null before the fixture,
    // and the fakes in it, are destroyed.
    void TearDown() override {
        Brush::ParticleSampling::set(nullptr);
        Brush::ParticleGhost::set(nullptr);
        ParticleDrawTest::TearDown();
    }
    // The default type, 23, is the first of the flow kind's four. A set-up that fails is reported
    // as a test failure, but the brush is still returned.
    std::unique_ptr<TestParticlesBrush> Make(Brush::CBrushType type = 23) {
        auto b = std::make_unique<TestParticlesBrush>(type, &globals);
        EXPECT_EQ(b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        return b;
    }
    // Builds a full-pressure sample: positions are scaled by 65536, so x = 60 is stored as
    // 3932160, and pressure 0x10000 is 1.0 on the same scale.
    static Brush::OwnedTrackingState At(float x, float y, int time = 0) {
        Brush::OwnedTrackingState s;
        s.pnt.x = int32_t(x * 65536);
        s.pnt.y = int32_t(y * 65536);
        s.pnt.pressure = 0x10000;
        s.pnt.time = time;
        return s;
    }
    // A stroke of `count` samples from (x0, y0) to (x1, y1).
    void Stroke(TestParticlesBrush& brush, Picture::picture* target, float x0, float y0, float x1, float y1, int count) {
        // The cast gives null if the target isn't a canvas, and StrokeAlong is then handed that
        // null as well.
        Picture::main_drawing_buffer = dynamic_cast<Picture::canvas*>(target);
        brush.painted.Nullify();
        particle_test::StrokeAlong(brush, target, Picture::main_drawing_buffer, x0, y0, x1, y1, count);
    }

    TestSampling sampling;
    TestGhost ghost;
};

// ---- counts and radii

TEST_F(ParticleBaseTest, CountRuleByDabTypeAndGeometry) {
    const float nan = std::nanf("");
    // The rows for 36, 40 and 48 fit 1 + 255q and those for 37, 45 and 49 fit 1 + 512q, cut to a
    // whole number: q = 0.5 gives 128.5, so 128, and 257. The 38, 42, 46, 50 family ends at 64 and
    // starts at 1, 3 or 4 for geometry 0, 1 or 2; geometries 3 and -1 give a single particle, as
    // do the dab types 8 and 52.
    struct Case {
        int dab;
        float q;
        int geometry;
        unsigned count;
    } cases[] = {
        {36, 0.0f, 0, 1},     {36, 1.0f, 0, 256},  {40, 0.5f, 0, 128}, {48, 1.0f, 0, 256},
        {37, 0.0f, 0, 1},     {37, 1.0f, 0, 513},  {45, 0.5f, 0, 257}, {49, 0.25f, 0, 129},
        {38, 0.0f, 0, 1},     {38, 1.0f, 0, 64},   {42, 0.0f, 1, 3},   {46, 1.0f, 1, 64},
        {50, 0.0f, 2, 4},     {38, 1.0f, 2, 64},   {38, 1.0f, 3, 1},   {38, 1.0f, -1, 1},
        {8, 1.0f, 0, 1},      {52, 1.0f, 0, 1},
        // Values from outside are clamped: never 0 particles, never more than the kind's most.
        {37, -5.0f, 0, 1},    {37, 1e30f, 0, 513}, {36, nan, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dab << " " << c.q << " " << c.geometry);
        // The same count is checked in three places: the free function, the getter, and the field
        // that sizes the per-particle arrays.
        EXPECT_EQ(Brush::particle_count_for(c.dab, c.q, c.geometry), c.count);
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.particle_count = c.q;
        active_brush().bdef.particle_spring_geometry = int16_t(c.geometry);
        auto b = Make();
        EXPECT_EQ(b->GetParticleCount(), c.count);
        EXPECT_EQ(b->particleCount, c.count);
    }
}

TEST_F(ParticleBaseTest, SpeckleRadiiFollowTheCountRule) {
    // The expected radii are 0.5 divided by the square root of the count: 256 particles give 0.5 /
    // 16 = 0.03125, 1 gives 0.5 and 4 give 0.25. In the last row q = 3/255 makes 1 + 3 = 4
    // particles.
    struct Case {
        int dab;
        float q;
        float relative;
    } cases[] = {{36, 1.0f, 0.03125f}, {37, 0.0f, 0.5f}, {38, 0.0f, 0.25f} /* geometry 2: 4 */, {36, 3.0f / 255.0f, 0.25f}};
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.particle_count = c.q;
        auto b = Make();
        EXPECT_FLOAT_EQ(b->GetSpeckleRelativeRadius(), c.relative);
        // The three checks fit one blend, ((1 - f) * 0.5 * relative + f) * radius. With a relative
        // radius of 0.25, a fraction of 0.5 and a radius of 10 it gives (0.0625 + 0.5) * 10 =
        // 5.625; a fraction of 1 gives the full radius whatever the count.
        EXPECT_FLOAT_EQ(b->GetCurrentRadius(0.5f, 10.0f), (0.5f * 0.5f * c.relative + 0.5f) * 10.0f);
        EXPECT_FLOAT_EQ(b->GetCurrentRadius(1.0f, 7.0f), 7.0f);
        EXPECT_FLOAT_EQ(b->GetCurrentRadius(0.0f, 4.0f), 0.5f * c.relative * 4.0f);
        EXPECT_TRUE(b->OffsetDynamicStamp());
    }
}

TEST_F(ParticleBaseTest, WellAlphaTest) {
    // The rows vary one input at a time where they can: dab type 0 passes with pen 1 and fails
    // with pen 3, and 20 passes both with pen 150 and stroke 0 and with pen 0 and stroke 10. 36 to
    // 38 pass with both at 0, while 40 doesn't.
    struct Case {
        int dab, pen, stroke;
        bool qualifies;
    } cases[] = {
        {0, 1, 0, true},   {5, 46, 0, true},   {48, 2, 0, true},  {52, 33, 0, true},
        {6, 1, 0, false},  {0, 3, 0, false},   {49, 3, 0, false}, {20, 150, 0, true},
        {20, 0, 10, true}, {36, 0, 0, true},   {37, 0, 0, true},  {38, 0, 0, true},
        {40, 0, 0, false}, {41, 17, 0, false}, {11, 0, 0, true},  {12, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brush::particle_method_qualifies_for_alpha(c.dab, c.pen, c.stroke), c.qualifies)
            << c.dab << " " << c.pen << " " << c.stroke;
}

TEST_F(ParticleBaseTest, KindsAndFactoriesByBrushType) {
    // Goes through the whole range of types, so the edges are checked from both sides. The groups
    // overlap without nesting: 34 is thick but no particle brush, and 9 to 12 are liquid ink but
    // no particle brushes.
    for (int t = 0; t < Brush::kBrushTypeCount; ++t) {
        EXPECT_EQ(Brush::is_particle_brush_type(t), t >= 22 && t <= 33) << t;
        EXPECT_EQ(Brush::is_liquid_ink_brush_type(t), (t >= 9 && t <= 12) || (t >= 25 && t <= 27)) << t;
        EXPECT_EQ(Brush::is_thick_brush_type(t), t >= 31 && t <= 34) << t;
    }
    // Each kind's four types serve the dab types of its column.
    const Brush::CBrushFactory saved[3] = {
        brush_factory(Brush::ActiveBrushOwner::get().engine(), 22),
        brush_factory(Brush::ActiveBrushOwner::get().engine(), 23),
        brush_factory(Brush::ActiveBrushOwner::get().engine(), 24)};
    // The lambda captures nothing, so it converts to a plain function pointer; that is what lets
    // the checks below compare factories with ==.
    const Brush::CBrushFactory test = [](Brush::CBrushType k,
                                         Brush::CBrushGlobals* g) -> Brush::CBrush* {
        return new TestParticlesBrush(k, g);
    };
    // One registration for a kind has to reach four brush types, three apart: 23, 26, 29 and 32
    // for flow.
    register_particle_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ParticleKind::Flow,
                            test);
    for (int dab : {37, 41, 45, 49}) {
        const int type = Brush::brush_type_for_dab_type(dab);
        EXPECT_EQ(brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(type)),
                  test)
            << dab;
    }
    // The neighbouring types belong to the other two kinds, so registering flow mustn't touch
    // them.
    EXPECT_NE(brush_factory(Brush::ActiveBrushOwner::get().engine(), 22), test);
    EXPECT_NE(brush_factory(Brush::ActiveBrushOwner::get().engine(), 24), test);
    // Takes the test factory out of the four flow types. The loop after it puts the saved
    // factories back and has to come second, because type 23 is in both.
    for (int variant = 0; variant < 4; ++variant)
        register_brush_factory(Brush::ActiveBrushOwner::get().engine(),
                               Brush::CBrushType(23 + 3 * variant), nullptr);
    for (int k = 0; k < 3; ++k)
        register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(22 + k),
                               saved[k]);
}

// A variant's particle dab type selects the brush of its kind and variant,
// which is set up for it.
TEST_F(ParticleBaseTest, ParticleDabTypesSelectTheirBrushes) {
    // Twelve slots for types 22 to 33, three kinds times four variants, since this test replaces
    // the factories of all three kinds.
    Brush::CBrushFactory saved[12];
    for (int k = 0; k < 12; ++k)
        saved[k] =
            brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(22 + k));
    const Brush::CBrushFactory test = [](Brush::CBrushType k,
                                         Brush::CBrushGlobals* g) -> Brush::CBrush* {
        return new TestParticlesBrush(k, g);
    };
    // The factories are registered before CBrushInit, so that the brushes in use from then on come
    // from them.
    for (Brush::ParticleKind kind : {Brush::ParticleKind::Orbit, Brush::ParticleKind::Flow, Brush::ParticleKind::Spring})
        register_particle_brush(Brush::ActiveBrushOwner::get().engine(), kind, test);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    struct Case {
        int dab, type;
    } cases[] = {{36, 22}, {37, 23}, {38, 24}, {40, 25}, {41, 26}, {42, 27}, {44, 28}, {45, 29}, {46, 30}};
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.particle_count = 1.0f;
        // Selecting by dab type is the step under test: the brush found in the globals afterwards
        // must have the type in the table and be set up for the variant.
        Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
            Brush::ActiveBrushOwner::get().brush(), c.dab, 0x00112233u);
        // The cast succeeds for a brush made by the test factory and gives null for another class,
        // so it also shows which factory was used.
        auto* b = dynamic_cast<TestParticlesBrush*>(Brush::pfBrushGlobals->brushes[0]);
        ASSERT_NE(b, nullptr) << c.dab;
        EXPECT_EQ(int(b->type), c.type);
        // A count of 1.0 gives each family's most, so 36 expects 256, 37 expects 513 and 38
        // expects 64; a brush left with an earlier case's set-up would show the wrong number.
        EXPECT_EQ(b->particleCount, Brush::particle_count_for(c.dab, 1.0f, 2)) << "set up for the variant";
        EXPECT_EQ(b->GetColor().value, 0x00112233u);
    }
    // The brushes are disposed of while the test factories are still registered; the saved
    // factories go back afterwards.
    Brush::CBrushDispose();
    for (int k = 0; k < 12; ++k)
        register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(22 + k),
                               saved[k]);
}

// A thick brush builds the dynamic stamp's speckle table at set-up, for its
// own relative speckle radius; a line brush leaves it alone.
TEST_F(ParticleBaseTest, ThickBrushesBuildTheirStampSpecklesAtSetUp) {
    active_brush().bdef.dab_type = 49;
    active_brush().bdef.particle_count = 0.5f;
    // The line brush has to be made first: had its set-up built the table, the check after it
    // would find nothing left to build. Type 23 lies outside the thick range of 31 to 34, and 32
    // lies inside it.
    auto line = Make(23);
    EXPECT_TRUE(dynamic_stamp_bdef_modified(engine(), active_brush())) << "nothing built yet for this variant";
    auto thick = Make(32);
    EXPECT_TRUE(thick->IsThickBrush());
    EXPECT_FALSE(dynamic_stamp_bdef_modified(engine(), active_brush())) << "built for the current variant";
    Brush::dispose_brush(engine().pens); // the table belongs to the engine's pen set
}

// ---- wind, noise and the flow map

TEST_F(ParticleBaseTest, WindFromStrengthAndDirection) {
    // The vector is (strength * cos, -strength * sin), with y negated because rows count
    // downwards. A strength of 0.5 at 45 degrees gives 0.5 * 0.7071 = 0.3536 to the right and the
    // same amount up.
    struct Case {
        float strength, direction, x, y;
    } cases[] = {
        {2.0f, 0.0f, 2.0f, 0.0f},
        {2.0f, float(M_PI / 2), 0.0f, -2.0f},
        {1.0f, float(M_PI), -1.0f, 0.0f},
        {0.5f, float(M_PI / 4), 0.35355339f, -0.35355339f},
        {std::nanf(""), 1.0f, 0.0f, 0.0f}, // a hostile value paints without wind
    };
    for (const Case& c : cases) {
        active_brush().bdef.particle_wind_strength = c.strength;
        active_brush().bdef.particle_wind_direction = c.direction;
        auto b = Make();
        EXPECT_NEAR(b->windX, c.x, 1e-6) << c.strength << " " << c.direction;
        EXPECT_NEAR(b->windY, c.y, 1e-6) << c.strength << " " << c.direction;
        // Without a live direction expression the static vector stays.
        Brush::OwnedTrackingState s = At(10, 10);
        // No animator is set in these cases, so the call must leave the vector from set-up alone.
        b->UpdateDynamicWind(&s);
        EXPECT_NEAR(b->windX, c.x, 1e-6);
    }
    // A live direction expression turns the vector round: the negation of the
    // static one at the animated angle (pressure 1 adds a full turn).
    active_brush().bdef.particle_wind_strength = 2.0f;
    active_brush().bdef.particle_wind_direction = float(M_PI / 2);
    active_brush().bdef.particle_wind_direction_animator = Brush::kAnimatorPressure;
    // A new brush is needed, as the ones above were set up before the animator was switched on.
    auto b = Make();
    Brush::OwnedTrackingState s = At(10, 10);
    b->UpdateDynamicWind(&s);
    // The static vector at a quarter turn is (0, -2). Full pressure adds a whole turn, which
    // leaves the direction as it was, and the live form's opposite sign makes it (0, 2). The
    // tolerance is wider than above because the larger angle loses some float precision.
    EXPECT_NEAR(b->windX, 0.0f, 1e-4);
    EXPECT_NEAR(b->windY, 2.0f, 1e-4);
}

TEST_F(ParticleBaseTest, SetUpResetsTheNoiseAndEachStrokeAdvancesIt) {
    // Glow on must give line mode 2; the end of the test switches it off and expects 1.
    active_brush().bdef.particle_use_glow = 1;
    active_brush().bdef.particle_global_noise_scale = 0.0f;
    active_brush().bdef.particle_local_noise_scale = 0.5f;
    auto b = Make();
    EXPECT_EQ(b->lineMode, 2);
    EXPECT_EQ(b->globalNoiseSeed, 0);
    EXPECT_EQ(b->localNoiseOffset, 65536);
    EXPECT_FLOAT_EQ(b->globalNoiseScale, Brush::CBrush::GetNoiseScale(0.0f));
    EXPECT_FLOAT_EQ(b->localNoiseScale, Brush::CBrush::GetNoiseScale(0.5f));
    Picture::canvas* c = Document(40, 40);
    // Two complete strokes are run, set-up and end each time, and together they move the offset on
    // by 512.
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    Utility::CRect end;
    b->EndStroke(end);
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    b->EndStroke(end);
    EXPECT_EQ(b->localNoiseOffset, 65536 + 512);
    active_brush().bdef.particle_use_glow = 0;
    // The same brush is set up again, which shows that the offset returns to 65536 and doesn't
    // carry on from the strokes before.
    EXPECT_EQ(b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
    EXPECT_EQ(b->lineMode, 1);
    EXPECT_EQ(b->localNoiseOffset, 65536);
}

TEST_F(ParticleBaseTest, FlowMapGradientPointsDownItsSlope) {
    auto b = Make();
    // Starting at 9 shows that the outputs are written even without a flow map; left untouched,
    // they would fail the checks for 0.
    float gx = 9, gy = 9, level = 9;
    b->GetFlowmapData(20, 20, 10, gx, gy, level);
    EXPECT_EQ(gx, 0.0f);
    EXPECT_EQ(gy, 0.0f);
    EXPECT_EQ(level, 0.0f) << "no flow map: no gradient";
    // The value rises by 2 a column and 1 a row.
    const auto G = [](int col, int row) { return float(uint8_t(2 * (((col % 64) + 64) % 64) + (((row % 64) + 64) % 64))); };
    // Filling the map also makes has_flow_map true. The largest value is 2 * 63 + 63 = 189, so the
    // cast to a byte loses nothing.
    sampling.map.assign(64 * 64, 0);
    for (int r = 0; r < 64; ++r)
        for (int col = 0; col < 64; ++col) sampling.map[size_t(r) * 64 + size_t(col)] = uint8_t(G(col, r));
    // The second row shows that positions are rounded to the nearest pixel: 30.4 reads at column
    // 30 and 20.6 at row 21.
    struct Case {
        float x, y;
        int d;
        int xi, yi; // the point read about
    } cases[] = {{30.0f, 20.0f, 10, 30, 20}, {30.4f, 20.6f, 10, 30, 21}, {25.0f, 12.0f, 5, 25, 12}};
    for (const Case& c : cases) {
        b->GetFlowmapData(c.x, c.y, c.d, gx, gy, level);
        // The gradient is the value d columns before the point minus the value d columns after it,
        // divided by 255. At (30, 20) with d = 10 that is 60 - 100 = -40, or about -0.157; it is
        // negative because the map rises to the right.
        EXPECT_FLOAT_EQ(gx, (G(c.xi - c.d, c.yi) - G(c.xi + c.d, c.yi)) * 0.003921569f) << c.x;
        // The same figure from the slope alone: 2 a column across 2d columns is 4d. It holds
        // because no read in these cases crosses the map's edge.
        EXPECT_FLOAT_EQ(gx, -4.0f * c.d * 0.003921569f);
        EXPECT_FLOAT_EQ(gy, -2.0f * c.d * 0.003921569f) << c.x;
        // At (30, 20) with d = 10 the level is read at row 30: 60 + 30 = 90, or about 0.353.
        EXPECT_FLOAT_EQ(level, G(c.xi, c.yi + c.d) * 0.003921569f) << "read d rows below the point";
    }
    // The full rise of 255 over 20 columns is a gradient of -1.
    for (int r = 0; r < 64; ++r)
        for (int col = 0; col < 64; ++col)
            sampling.map[size_t(r) * 64 + size_t(col)] = uint8_t(std::clamp((col - 20) * 12.75, 0.0, 255.0));
    // The reads fall on columns 20 and 40, where the ramp is 0 and 20 * 12.75 = 255. The rows are
    // all alike, so the other gradient is exactly 0.
    b->GetFlowmapData(30, 30, 10, gx, gy, level);
    EXPECT_NEAR(gx, -1.0f, 1e-6);
    EXPECT_EQ(gy, 0.0f);
    // Positions far outside the map wrap; NaN reads nothing.
    b->GetFlowmapData(30 + 64 * 100, 30 - 64 * 100, 10, gx, gy, level);
    // Column 6430 and row -6370 both wrap to 30 on a side of 64, so the answer must equal the one
    // before.
    EXPECT_NEAR(gx, -1.0f, 1e-6);
    b->GetFlowmapData(std::nanf(""), 3, 10, gx, gy, level);
    EXPECT_EQ(gx, 0.0f);
}

// ---- the colour pipeline

// Columns 40-79 of a 40-row document green, the rest as made.
void PaintRightHalfGreen(Picture::canvas* c) {
    // The assertion inside returns from this helper alone, not from the test. Callers therefore
    // wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on with a half-painted picture.
    for (int y = 0; y < 40; ++y) {
        std::vector<uint32_t> row(40, 0x0020C040u);
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 40, 40, row.data()));
    }
}

TEST_F(ParticleBaseTest, ColourPipelineCarriesPaintThroughTheWells) {
    // Left half blue-grey, right half green.
    Picture::canvas* c = Document(40, 80, 0x00406080u);
    ASSERT_NO_FATAL_FAILURE(PaintRightHalfGreen(c));
    active_brush().bdef.bleed = 0.0f;
    active_brush().bdef.color_variability_type = 1; // the RGB word, unvaried
    auto b = Make();
    // The stroke has to be set up before any colour call, since GetLine gives null until then.
    b->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    Brush::OwnedTrackingState first = At(10, 10);
    Brush::ParticleColor k;
    b->InitParticleColors(&first, 12, 12, k);
    // Full resaturation: every word starts as the current colour.
    for (uint32_t w : {k.paint, k.well, k.base, k.sampled, k.bled}) EXPECT_EQ(w & 0xFFFFFF, 0xC03010u);
    Brush::OwnedTrackingState next = At(60, 20);
    // A segment over the green half picks green up; the paint is the old well,
    // the base the current colour, and without bleed the well stays the base.
    b->PreprocessParticleColors(&first, &next, b->GetLine(), 50, 20, 70, 22, k, 1.0f);
    // Columns 50 to 70 lie wholly in the green half, so the average under the segment is the plain
    // green. The masks drop the top byte, which this test doesn't check.
    EXPECT_EQ(k.sampled & 0xFFFFFF, 0x20C040u);
    EXPECT_EQ(k.paint & 0xFFFFFF, 0xC03010u);
    EXPECT_EQ(k.base & 0xFFFFFF, 0xC03010u);
    EXPECT_EQ(k.well & 0xFFFFFF, 0xC03010u);
    // Bleeding with a bleed of 0 must hand the well on unchanged, although green was picked up a
    // moment ago.
    b->PostprocessParticleColors(&next, 70, 22, k);
    EXPECT_EQ(k.bled & 0xFFFFFF, 0xC03010u);
    // With bleed the well takes the picked-up colour in.
    active_brush().bdef.bleed = 1.0f;
    // The variant is changed in mid-stroke without a new set-up, so the colour calls have to read
    // these values as they are at the time.
    active_brush().bdef.resat = 0.0f;
    // This segment lies left of column 40, so blue-grey is picked up and nothing of the earlier
    // green may remain in the sampled word.
    b->PreprocessParticleColors(&first, &next, b->GetLine(), 5, 5, 20, 8, k, 1.0f);
    EXPECT_EQ(k.sampled & 0xFFFFFF, 0x406080u);
    b->PostprocessParticleColors(&next, 20, 8, k);
    EXPECT_NE(k.bled & 0xFFFFFF, 0xC03010u) << "bled toward the blue-grey";
    // The brush centre's form takes its segment from the two samples.
    Brush::ParticleColor centre;
    b->InitColors(&first, centre);
    // The segment runs from (10, 10) to (60, 20) and crosses both halves, so the check asks just
    // for some colour and not for an exact one.
    b->PreprocessColors(&first, &next, b->strokeLine, centre, 1.0f);
    EXPECT_NE(centre.sampled, 0u);
    // Colour variability type 0 varies the HSV word.
    active_brush().bdef.color_variability_type = 0;
    // Both sides get the same HSV word and the same sample, and must therefore give the same
    // colour.
    EXPECT_EQ(b->GetParticleColor(&next), GetRandomHSVColor(*engine_context().current_hsv, &next));
    Utility::CRect end;
    b->EndStroke(end);
}

// A step's loop skips sampling the colour under a segment when the variant
// doesn't bleed: the words the step leaves (and the paint drawn with them)
// match the sampling form's, at every bleed on either side of the threshold.
TEST_F(ParticleBaseTest, SkippedPickUpLeavesTheSameWellsAsSampling) {
    Picture::canvas* c = Document(40, 80, 0x00406080u);
    ASSERT_NO_FATAL_FAILURE(PaintRightHalfGreen(c));
    active_brush().bdef.color_variability_type = 1;
    active_brush().bdef.resat = 0.25f;
    // The threshold is exclusive: 0.0001 still counts as no bleed, and 0.0002 picks up.
    struct Case {
        float bleed;
        bool picks;
    } cases[] = {{0.0f, false}, {0.00005f, false}, {0.0001f, false}, {0.0002f, true}, {0.5f, true}, {1.0f, true}};
    for (const Case& k : cases) {
        active_brush().bdef.bleed = k.bleed;
        auto b = Make();
        b->SetUpStroke(g_engine_stroke(), c, c, nullptr);
        EXPECT_EQ(b->PicksUpColour(), k.picks) << k.bleed;
        Brush::OwnedTrackingState first = At(10, 10), next = At(60, 20);
        Brush::ParticleColor sampled, skipped;
        b->InitParticleColors(&first, 12, 12, sampled);
        // Both forms start from identical words, so any later difference comes from the skipped
        // sampling alone.
        skipped = sampled;
        // Three steps over both halves, each pre-processed and bled.
        const float segs[3][4] = {{50, 20, 70, 22}, {5, 5, 20, 8}, {30, 10, 48, 30}};
        // The first segment lies in the green half, the second in the blue-grey and the third
        // across the border. The words carry over from step to step, so a small difference in one
        // would also show in the next.
        for (const auto& s : segs) {
            // The last argument decides whether to sample: true forces it here, while the second
            // call passes what the brush itself would choose.
            b->PreprocessParticleColors(&first, &next, b->GetLine(), s[0], s[1], s[2], s[3], sampled, 1.0f, true);
            b->PreprocessParticleColors(&first, &next, b->GetLine(), s[0], s[1], s[2], s[3], skipped, 1.0f,
                                        b->PicksUpColour());
            b->PostprocessParticleColors(&next, s[2], s[3], sampled);
            b->PostprocessParticleColors(&next, s[2], s[3], skipped);
            EXPECT_EQ(skipped.paint, sampled.paint) << k.bleed;
            EXPECT_EQ(skipped.base, sampled.base) << k.bleed;
            EXPECT_EQ(skipped.well, sampled.well) << k.bleed;
            EXPECT_EQ(skipped.bled, sampled.bled) << k.bleed;
            // The sampled word is compared just for bleeds that pick up; below the threshold the
            // skipping form doesn't read the picture, so that word may differ without affecting
            // the rest.
            if (k.picks) EXPECT_EQ(skipped.sampled, sampled.sampled) << k.bleed;
        }
        Utility::CRect end;
        b->EndStroke(end);
    }
}

TEST_F(ParticleBaseTest, PickUpOffThePictureFallsBackToOnePixelRead) {
    Picture::canvas* c = Document(30, 30, 0x00406080u);
    auto b = Make();
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    Brush::OwnedTrackingState s = At(10, 10);
    // The segment at (500, 500) misses the 30 by 30 picture, so the answer comes from the fake's
    // one-pixel read. In the flattened row the top byte is 128: green's distance of 255 from white
    // is scaled by 127/255 to 127, and 255 - 127 = 128, which is 0x80. Red is already at 255 and
    // stays.
    struct Case {
        uint32_t read;
        bool over_white;
        uint32_t sampled;
    } cases[] = {
        {0x00112233u, false, 0x00112233u},
        {0x80FF0000u, false, 0x80FF0000u},
        // Flattened over white: (255 - a) × 257 of each channel's distance from white.
        {0x80FF0000u, true, 0x00FF8080u},
        {0xFF000000u, true, 0x00FFFFFFu},
        {0x00123456u, true, 0x00123456u},
    };
    for (const Case& k : cases) {
        sampling.cubic = k.read;
        // This flag decides whether the read is flattened over white; without it the word must
        // come through with its top byte intact.
        active_brush().BSR.transparent_target = k.over_white;
        Brush::ParticleColor color;
        b->PreprocessParticleColors(&s, &s, b->GetLine(), 500, 500, 520, 510, color, 1.0f);
        EXPECT_EQ(color.sampled, k.sampled) << std::hex << k.read << " " << k.over_white;
    }
    Utility::CRect end;
    b->EndStroke(end);
}

// With a depth plane and depth painted, the wells carry depth: the first
// depth is the plane's under the point, pick-up starts from the flat level
// for every segment, and the segment's depth pass raises the plane.
TEST_F(ParticleBaseTest, DepthIsPickedUpAndPainted) {
    Picture::canvas* c = Document(40, 60, 0x00FFFFFFu);
    Picture::main_drawing_buffer = c;
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0, RIP::tile_data_pixels, true, 0, 0));
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) {
            // Makes a step in the plane: flat at 32768 up to column 29 and raised to 40000 from
            // column 30, so a value read back tells which side it came from.
            const uint32_t d = x >= 30 ? 40000u : 32768u;
            ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, x, 1, &d));
        }
    active_brush().bdef.depth = 0.5f;
    // The switches are set before the stroke is set up. Depth on and colour off makes this a
    // depth-only stroke, so a changed colour pixel would be a failure.
    g_engine_stroke().do_depth = true;
    g_engine_stroke().do_color = false;
    auto b = Make();
    b->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    ASSERT_TRUE(b->PaintsDepth());
    EXPECT_FALSE(b->PaintsColor());
    Brush::OwnedTrackingState s = At(40, 10);
    Brush::ParticleColor k;
    b->InitParticleColors(&s, 45, 20, k);
    // The point (45, 20) is in the raised half, so the particle's own depth starts there, while
    // its picked-up depth starts at the flat level.
    EXPECT_EQ(k.depth, 40000u);
    EXPECT_EQ(k.sampledDepth, 32768u);
    // Columns 35 to 55 are all raised, so the average should be 40000; the tolerance of 2 allows
    // for rounding in the averaging.
    b->PreprocessParticleColors(&s, &s, b->GetLine(), 35, 20, 55, 22, k, 1.0f);
    EXPECT_NEAR(double(k.sampledDepth), 40000.0, 2.0) << "the raised half's depth";
    EXPECT_EQ(active_brush().BSR.depth, 32768) << "half the full depth at a fraction of 1";
    b->PreprocessParticleColors(&s, &s, b->GetLine(), 500, 20, 520, 22, k, 1.0f);
    EXPECT_EQ(k.sampledDepth, 32768u) << "nothing under the segment: the flat level";
    b->PostprocessParticleColors(&s, 520, 22, k);
    EXPECT_EQ(k.depth, 32768u);
    // The depth pass paints depth only.
    const Image colours = ReadAll(c);
    b->GetLine()->PreloadTiles(Utility::CRect(0, 0, 40, 60), true);
    Brush::TVectorizationState path;
    // The segment stays within columns 5 to 25, the flat part. Any value there other than 32768
    // must then have come from this call.
    const Utility::CRect r = b->RenderParticlePath(b->GetLine(), false, &s, path, 1, 1, CPixel(0u), CPixel(50000u),
                                          CPixel(50000u), 1, 1, 1, Brush::ParticlePos(5, 10), CPixel(0u), CPixel(0u), 1,
                                          Brush::ParticlePos(25, 12), CPixel(0u), CPixel(0u));
    b->UnlockTiles();
    EXPECT_FALSE(r.IsEmpty());
    int raised = 0;
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < 30; ++x) {
            uint32_t d = 0;
            ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), y, x, 1, &d));
            raised += d != 32768u;
        }
    EXPECT_GT(raised, 10);
    EXPECT_EQ(ReadAll(c), colours);
    Utility::CRect end;
    b->EndStroke(end);
}

// ---- segments

TEST_F(ParticleBaseTest, SegmentRectanglesWidenShortExtents) {
    Picture::canvas* c = Document(200, 200);
    auto b = Make();
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    // An extent of 0 grows to 6 and one of 1 or 2 to 4, each about its middle, while 3 and more
    // stay: y from 20 to 21 has its middle at 20.5 and becomes 18.5 to 22.5. The third row runs
    // right to left and shows that the ends are sorted.
    struct Case {
        float x0, y0, x1, y1;   // the segment
        float l, t, r, bottom;  // the box handed to the line
    } cases[] = {
        {50, 50, 50, 50, 47, 47, 53, 53},   // zero length: 6 wide and high
        {50, 50, 52, 60, 49, 50, 53, 60},   // x extent 2 becomes 4
        {60, 40, 40, 43, 40, 40, 60, 43},   // extents of 3 stay
        {10.5f, 20, 90, 21, 10.5f, 18.5f, 90, 22.5f},
    };
    Brush::CAntiAliasedLine* line = b->GetLine();
    for (const Case& k : cases) {
        Utility::CRect got, want;
        b->GetParticleRect(k.x0, k.y0, k.x1, k.y1, got);
        // The expected rectangle goes through the line's own LineToRect, so whatever margin the
        // line adds is the same on both sides and just the widened box is compared.
        line->LineToRect(k.l, k.t, k.r, k.bottom, want);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
        EXPECT_FALSE(got.IsEmpty());
    }
    Utility::CRect none;
    // A NaN end must give an empty rectangle, which is what GetParticlesRect relies on to leave
    // such a particle out.
    b->GetParticleRect(std::nanf(""), 0, 10, 10, none);
    EXPECT_TRUE(none.IsEmpty());
    Utility::CRect end;
    b->EndStroke(end);
}

TEST_F(ParticleBaseTest, RenderParticlePathReportsWhatItChanged) {
    Picture::canvas* c = Document(60, 60);
    Picture::main_drawing_buffer = c;
    auto b = Make();
    b->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    Brush::OwnedTrackingState s = At(30, 30);
    Brush::TVectorizationState path;
    const Image before = ReadAll(c);
    const CPixel red(0x00FF0000u);
    // The caller preloads the tiles the segment will touch.
    b->GetLine()->PreloadTiles(Utility::CRect(0, 0, 60, 60), false);
    const Utility::CRect r = b->RenderParticlePath(b->GetLine(), false, &s, path, 1, 1, red, CPixel(0u), CPixel(0u), 1, 1, 1,
                                          Brush::ParticlePos(10, 12), red, red, 1, Brush::ParticlePos(40, 30), red, red);
    ASSERT_FALSE(r.IsEmpty());
    const Image after = ReadAll(c);
    int changed = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            if (before[size_t(y) * 60 + size_t(x)] == after[size_t(y) * 60 + size_t(x)]) continue;
            ++changed;
            // All four sides of the rectangle count as inside, right and bottom included.
            if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
        }
    // Without this lower bound a segment that drew nothing would pass the check for changes
    // outside the rectangle.
    EXPECT_GT(changed, 20);
    EXPECT_EQ(outside, 0);
    b->UnlockTiles();
    // Neither colour nor depth: nothing drawn, the four sides 0.
    g_engine_stroke().do_color = false;
    const Utility::CRect none = b->RenderParticlePath(b->GetLine(), false, &s, path, 1, 1, red, CPixel(0u), CPixel(0u), 1, 1,
                                             1, Brush::ParticlePos(10, 40), red, red, 1, Brush::ParticlePos(50, 40), red, red);
    // The bitwise or of the four sides is 0 just when each one is 0.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
    EXPECT_EQ(ReadAll(c), after);
    // Colour has to be on again before the next case, or its empty result could come from this
    // switch and not from the infinite end point.
    g_engine_stroke().do_color = true;
    // A non-finite end point draws nothing.
    const Utility::CRect bad = b->RenderParticlePath(b->GetLine(), false, &s, path, 1, 1, red, CPixel(0u), CPixel(0u), 1, 1, 1,
                                            Brush::ParticlePos(10, 40), red, red, 1, Brush::ParticlePos(INFINITY, 40), red, red);
    EXPECT_EQ(bad.left | bad.top | bad.right | bad.bottom, 0);
    Utility::CRect end;
    b->EndStroke(end);

    // A liquid-ink type without a liquid-ink layer draws nothing either.
    active_brush().bdef.dab_type = 41;
    // Type 26 is in the liquid-ink range of 25 to 27, and dab type 41 is the one that belongs to
    // it.
    auto ink = Make(26);
    ink->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    EXPECT_EQ(ink->ink_layer, nullptr);
    const Utility::CRect zero = ink->RenderParticlePath(ink->GetLine(), false, &s, path, 1, 1, red, CPixel(0u), CPixel(0u), 1,
                                               1, 1, Brush::ParticlePos(5, 5), red, red, 1, Brush::ParticlePos(50, 50), red, red);
    EXPECT_EQ(zero.left | zero.top | zero.right | zero.bottom, 0);
    EXPECT_EQ(ReadAll(c), after);
    ink->EndStroke(end);
}

TEST_F(ParticleBaseTest, LiquidInkPathStateOfANewParticle) {
    active_brush().bdef.dab_type = 41;
    // A minimum fraction below 1 makes a wrongly applied size expression visible, as it would
    // shorten the distance checked below.
    active_brush().bdef.min_radius_fraction = 0.5f;
    active_brush().bdef.radius = 8.0f;
    active_brush().bdef.advance = 0.25f;
    // With both random amounts at 0, opacity and size must come out as exactly 1.
    active_brush().bdef.bristle_random_size = 0.0f;
    active_brush().bdef.bristle_random_volume = 0.0f;
    Brush::OwnedTrackingState s = At(10, 20);
    // Half of the fixed-point scale, so the path must report a tilt of 0.5.
    s.pnt.tilt = 0x8000;
    Brush::TVectorizationState path;
    float opacity = 0, size = 0;
    // A type outside the liquid-ink ranges must leave the outputs alone, so the opacity keeps the
    // 0 it was given above.
    auto plain = Make(23);
    plain->InitParticlePath(&s, path, opacity, size, Brush::ParticlePos(3, 4));
    EXPECT_EQ(opacity, 0.0f) << "only liquid-ink brushes";
    auto ink = Make(26);
    ink->InitParticlePath(&s, path, opacity, size, Brush::ParticlePos(3, 4));
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    EXPECT_FLOAT_EQ(size, 1.0f);
    EXPECT_FLOAT_EQ(path.x, 3.0f);
    EXPECT_FLOAT_EQ(path.y, 4.0f);
    EXPECT_FLOAT_EQ(path.pressure, 1.0f);
    EXPECT_FLOAT_EQ(path.tilt, 0.5f);
    EXPECT_FLOAT_EQ(path.distance, 8.0f * 0.25f) << "size expression off: the full radius";
    // Random size never below a tenth.
    active_brush().bdef.bristle_random_size = 1.0f;
    // The size is random now, so the bounds are tried over 50 draws.
    for (int i = 0; i < 50; ++i) {
        ink->InitParticlePath(&s, path, opacity, size, Brush::ParticlePos(3, 4));
        EXPECT_GE(size, 0.1f);
        EXPECT_LE(size, 1.0f);
    }
}

// ---- a stroke's objects

TEST_F(ParticleBaseTest, StrokeObjectsAreMadeAtSetUpStrokeAndFreedAtEnd) {
    Picture::canvas* c = Document(40, 40);
    auto b = Make();
    // The number is taken from OpenMP when the brush is made, before any stroke.
    EXPECT_EQ(b->threadCount, omp_get_max_threads());
    // The per-thread objects exist during a stroke alone, so asking for them earlier gives null.
    EXPECT_EQ(b->GetLine(), nullptr);
    EXPECT_EQ(b->GetUpdateRect(), nullptr);
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    ASSERT_NE(b->strokeLine, nullptr);
    ASSERT_NE(b->threadLines, nullptr);
    ASSERT_NE(b->threadRects, nullptr);
    ASSERT_NE(b->particleColors, nullptr);
    EXPECT_EQ(b->target, static_cast<Picture::picture*>(c));
    EXPECT_EQ(b->strokeLine->bounds.right, 40);
    EXPECT_EQ(b->strokeLine->bounds.bottom, 40);
    for (int i = 0; i < b->threadCount; ++i) {
        ASSERT_NE(b->threadLines[i], nullptr);
        EXPECT_TRUE(b->threadRects[i]->IsEmpty());
        // Each line is compared with all those before it, so no two threads can share one.
        for (int j = 0; j < i; ++j) EXPECT_NE(b->threadLines[i], b->threadLines[j]);
    }
    // A second set-up without an end frees the first (the leak checker sees it).
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    // Starts out non-empty on purpose, to show that EndStroke empties the rectangle it is given.
    Utility::CRect changed(1, 2, 3, 4);
    b->EndStroke(changed);
    EXPECT_TRUE(changed.IsEmpty());
    EXPECT_EQ(b->strokeLine, nullptr);
    EXPECT_EQ(b->threadLines, nullptr);
    EXPECT_EQ(b->threadRects, nullptr);
    EXPECT_EQ(b->particleColors, nullptr);
    // Ending twice is harmless; a brush destroyed mid-stroke frees its objects.
    b->EndStroke(changed);
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    b.reset();
}

// A brush made while fewer threads ran still gives every thread of a later
// stroke a line and a rectangle of its own.
TEST_F(ParticleBaseTest, MoreThreadsThanAtConstructionEachGetTheirOwnLine) {
    const int threads = omp_get_max_threads();
    // The brush is made while the limit is 2 and its stroke set up while it is 6, so the arrays
    // have to grow at set-up. Indexing them by thread number would otherwise run past their end.
    omp_set_num_threads(2);
    auto b = Make();
    omp_set_num_threads(6);
    Picture::canvas* c = Document(20, 20);
    b->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    EXPECT_GE(b->threadCount, 6);
    std::vector<Brush::CAntiAliasedLine*> lines(6, nullptr);
    std::vector<Utility::CRect*> rects(6, nullptr);
#pragma omp parallel num_threads(6)
    {
        const int t = omp_get_thread_num();
        // Each thread writes to its own slot, so the vectors need no lock; the comparisons wait
        // until the parallel part is over.
        lines[size_t(t)] = b->GetLine();
        rects[size_t(t)] = b->GetUpdateRect();
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[size_t(i)], b->threadLines[i]) << i;
        EXPECT_EQ(rects[size_t(i)], b->threadRects[i]) << i;
    }
    Utility::CRect end;
    b->EndStroke(end);
    // The thread limit outlives this test, so the earlier value is put back.
    omp_set_num_threads(threads);
}

TEST_F(ParticleBaseTest, ColourIsTheSharedRecordsAndSetColorChangesNothing) {
    auto b = Make();
    // The colour is changed after set-up and must show at once: the brush reads the shared record
    // and keeps no copy of its own.
    globals.color = 0x00123456u;
    EXPECT_EQ(b->GetColor().value, 0x00123456u);
    b->SetColor(CPixel(0x00FFFFFFu));
    EXPECT_EQ(b->GetColor().value, 0x00123456u);
}

// ---- whole strokes

TEST_F(ParticleBaseTest, StrokeReportsItsParticlesToTheGhostAndClearsAtTheEnd) {
    Picture::canvas* c = Document(80, 80);
    auto b = Make();
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    Brush::OwnedTrackingState a = At(20, 20), d = At(30, 25, 1);
    Brush::PaintVectorArgs args;
    b->PaintVector(0, nullptr, &a, true, Brush::kBlendCover, false, nullptr, args);
    // The first call just places the particles; this second one is the step that moves, draws and
    // reports them.
    b->PaintVector(0, &a, &d, false, Brush::kBlendCover, false, nullptr, args);
    // Two floats for each particle: 33 particles give 66.
    ASSERT_EQ(ghost.positions.size(), size_t(2 * b->particleCount));
    for (unsigned i = 0; i < b->particleCount; ++i) {
        EXPECT_EQ(ghost.positions[2 * i], b->particles[i].position.x);
        EXPECT_EQ(ghost.positions[2 * i + 1], b->particles[i].position.y);
    }
    Utility::CRect end;
    b->EndStroke(end);
    EXPECT_TRUE(ghost.positions.empty());
    EXPECT_EQ(ghost.clears, 1);
}

TEST_F(ParticleBaseTest, StrokePaintsInsideItsReportedRectangle) {
    Picture::canvas* c = Document(100, 120, 0x00F0F0F0u);
    active_brush().bdef.particle_count = 0.25f; // 129 particles
    auto b = Make();
    const Image before = ReadAll(c);
    Stroke(*b, c, 20, 30, 100, 70, 10);
    ASSERT_FALSE(b->painted.IsEmpty());
    const Image after = ReadAll(c);
    int changed = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            if (before[size_t(y) * 120 + size_t(x)] == after[size_t(y) * 120 + size_t(x)]) continue;
            ++changed;
            const Utility::CRect& r = b->painted;
            // The same inclusive test as for a single segment, here against the union of all the
            // steps, so a step that under-reports its area shows up as pixels outside.
            if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(ParticleBaseTest, SamePixelsOnOneAndEightThreads) {
    active_brush().bdef.particle_count = 1.0f; // 513 particles: moved on several threads
    // With bleed on, the wells take in colour from under the segments, so a difference in how or
    // when particles are drawn would spread into later colours and show in the comparison.
    active_brush().bdef.bleed = 0.5f;
    active_brush().bdef.resat = 0.3f;
    active_brush().bdef.particle_wind_strength = 0.7f;
    const int threads = omp_get_max_threads();
    Image first;
    // The single-threaded run comes first and is the reference for the runs on 8 and 3 threads.
    for (int n : {1, 8, 3}) {
        omp_set_num_threads(n);
        Picture::canvas* c = Document(90, 110, 0x00406080u);
        // The random source is set back before each run, so the three runs draw the same numbers.
        globals.random->Reset(99);
        // A new brush for each run starts its step counter at 0; reusing one would change the
        // hashed motion and the pixels with it.
        auto b = Make();
        Stroke(*b, c, 15, 15, 95, 70, 12);
        const Image img = ReadAll(c);
        if (first.empty())
            first = img;
        else
            EXPECT_TRUE(img == first) << n << " threads";
    }
    omp_set_num_threads(threads);
    // Identical blank pictures would also match, so the reference must differ from the background
    // in more than 1000 pixels.
    int painted = 0;
    for (uint32_t v : first) painted += (v & 0xFFFFFF) != 0x406080u;
    EXPECT_GT(painted, 1000) << "the particles' paths overlap and cover the stroke";
}

} // namespace particle_base_tests
