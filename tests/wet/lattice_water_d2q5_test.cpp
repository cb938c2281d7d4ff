// The water pass on five velocities: a lone cell relaxes toward the
// equilibrium the lattice's weights give and streams its populations to the
// side neighbours, streaming over tile borders neither makes nor loses water,
// granulation counts the four side differences a quarter each, a drop flows
// the same at a tile corner as inside a tile and on any thread count, the
// flow step picks the lattice from the brush's accurate diffusion, and a run
// that turns to five velocities leaves no diagonal populations behind.
#include <omp.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "support/current_brush.h"
#include "support/word_hashes.h"
#include "wet_fixture.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class LatticeD2Q5Test : public WetTest {
public:
    static std::vector<uint32_t> PlaneOf(RIP::IPictureDatabase* db, int height, int width) {
        return Plane(db, height, width);
    }

protected:
    void SetUp() override {
        WetTest::SetUp();
        QuietBrush();
    }

    // Five velocities, nothing hindering the flow, nothing fixing or lifting
    // pigment, no wind; the tables as a new engine has them.
    static void QuietBrush() {
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.diffuse_accurate = 0;
        b.relaxation = 0.25f;
        b.evaporation = 0.25f;
        b.viscosity = 0.1f;
        b.paper_permeability = 0.0f;
        b.paper_absorption = 0.0f;
        b.granulation = 0.0f;
        b.diffuse_direction_amount = 0.0f;
        b.diffuse_direction = 4.712389f;
        b.pickup_rate = 0.0f;
        b.fixture_rate = 0.0f;
        b.pigment_weight = 1.0f;
        b.paper_roughness = 0.5f;
        LBM_Watercolor* e = LBM_Watercolor::instance();
        e->BuildGrainLUT(0.5f);
        e->BuildFlowLUT();
        e->BuildViscosityLUT(0.18f);
        e->BuildAbsorptionLUT(0.25f);
        e->BuildPigmentWeightLUT(0.95f);
        e->BuildPickupLUT(0.1f);
        e->m_WindAngle = b.diffuse_direction;
        e->ComputeWindVectors(active_brush().bdef);
    }

    // A layer whose wet area is `wet` (holding no water of its own), with the
    // engine's databases made and bound to it.
    water_color_layer* Ready(int height, int width, Rect wet) {
        water_color_layer* l = Layer(height, width);
        if (l == nullptr) return nullptr;
        Wet(l, wet, 0.0f, 0);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        EXPECT_TRUE(e->IsReady(width, height, false));
        e->AssignWCLayer(l);
        return l;
    }

    // The same for a lone cell at (x, y): a run ends when its wet area is one
    // cell wide, so a second wet cell far enough away not to meet it keeps
    // the run going for the pass.
    water_color_layer* ReadyAround(int height, int width, int x, int y) {
        water_color_layer* l = Ready(height, width, Rect{int16_t(y), int16_t(x), int16_t(y + 11), int16_t(x + 11)});
        if (l != nullptr) PutCell(x + 10, y + 10, {0.6f, 0, 0, 0, 0});
        return l;
    }

    static void Put(RIP::IPictureDatabase* db, int x, int y, uint32_t word) {
        ASSERT_TRUE(tile_store::put_row(db, y, x, 1, &word));
    }
    static uint32_t Get(RIP::IPictureDatabase* db, int x, int y) {
        uint32_t word = 0;
        EXPECT_TRUE(tile_store::get_row(db, y, x, 1, &word));
        return word;
    }
    // The five populations of a cell into its two water words.
    static void PutCell(int x, int y, const float (&f)[5]) {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        Put(e->m_Water->plane(0), x, y, store10(f[0]) << 20 | store10(f[2]) << 10 | store10(f[4]));
        Put(e->m_Water->plane(1), x, y, store10(f[1]) << 20 | store10(f[3]) << 10);
    }
    // The 10-bit counts of rest, E, N, W, S of a cell of the current state.
    static void GetCounts(int x, int y, int (&n)[5]) {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        const uint32_t w0 = Get(e->m_Water->plane(0), x, y), w1 = Get(e->m_Water->plane(1), x, y);
        n[0] = int(w0 >> 20 & 1023), n[2] = int(w0 >> 10 & 1023), n[4] = int(w0 & 1023);
        n[1] = int(w1 >> 20 & 1023), n[3] = int(w1 >> 10 & 1023);
    }
    // A population as the lattice reads it back.
    static float Read10(float v) { return float(store10(v)) * kTenBitScale; }
    // The count a value is stored as, without clamping (the test's values stay
    // inside the range).
    static int Count(float v) { return int(v * 1023.0f + 0.5f); }

    static bool OnePass() {
        Rect changed{0, 0, 0, 0};
        return LBM_Watercolor::instance()->FlowWCTiles_D2Q5(active_brush().bdef, &changed);
    }
};

// e(i) of rest, E, N, W, S as a column step and a row step (rows grow
// downwards, +y is up), and the weights.
constexpr int kStepX[5] = {0, 1, 0, -1, 0};
constexpr int kStepY[5] = {0, 0, -1, 0, 1};
constexpr float kWeight[5] = {1.0f / 3, 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6};

struct LoneCell {
    const char* name;
    float f[5];  // rest, E, N, W, S
};

const LoneCell kLoneCells[] = {
    {"water at rest", {0.6f, 0, 0, 0, 0}},
    {"only east", {0, 0.5f, 0, 0, 0}},
    {"only north", {0, 0, 0.4f, 0, 0}},
    {"rest and a west drift", {0.3f, 0.1f, 0.1f, 0.25f, 0.1f}},
    // More than a cell holds: scaled to a density of 1 before evaporation.
    {"overfull", {0.9f, 0.35f, 0.3f, 0.3f, 0.3f}},
};

// A wet cell among dry ones: its own next state is the relaxed equilibrium
// (its side neighbours send nothing), feq(i) = w(i)(rho' + L(3p + 4.5p^2 -
// 1.5u^2)) with w = 1/3, 1/6, after a density above 1 is scaled to 1; each
// moving population arrives unscaled at the neighbour it moves to as
// in(i)(1 - omega) - 1e-6, which takes a ninth of the pigment of its 3 x 3
// block and has no rest population; a neighbour nothing reaches stays dry.
TEST_F(LatticeD2Q5Test, ALoneCellRelaxesAndStreamsToItsSideNeighbours) {
    for (const LoneCell& k : kLoneCells) {
        SCOPED_TRACE(k.name);
        constexpr int X = 100, Y = 100;
        water_color_layer* l = ReadyAround(240, 240, X, Y);
        ASSERT_NE(l, nullptr);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        PutCell(X, Y, k.f);
        const float c1 = 0.5f;
        Put(e->m_Pigment->plane(0), X, Y, store16(c1) << 16);
        ASSERT_FALSE(OnePass());
        const float omega = e->m_Relaxation;
        EXPECT_FLOAT_EQ(omega, 0.2f) << "the relaxation without accurate diffusion";

        float f[5], rho = 0.0f;
        for (int i = 0; i < 5; ++i) rho += f[i] = Read10(k.f[i]);
        const float arriving[5] = {0.0f, f[1], f[2], f[3], f[4]};
        if (rho > 1.0f) {
            for (float& p : f) p /= rho;
            rho = 1.0f;
        }
        const float loss = std::min(std::max(e->m_Evaporation * rho, 0.01f), rho);
        const float rho1 = rho - loss;
        const float L = e->m_ViscosityLUT[int(255.0f * rho1 + 0.5f)];
        const float ux = f[1] - f[3], uy = f[2] - f[4], u2 = ux * ux + uy * uy;
        int got[5];
        GetCounts(X, Y, got);
        for (int i = 0; i < 5; ++i) {
            const float p = float(kStepX[i]) * ux - float(kStepY[i]) * uy;
            const float feq = kWeight[i] * (rho1 + L * (3 * p + 4.5f * p * p - 1.5f * u2));
            const float in = i == 0 ? std::min(f[0], rho1) : 0.0f;
            const float out = (in - 1e-6f) - (in - feq) * omega;
            EXPECT_NEAR(got[i], std::max(0, Count(out)), 1) << "population " << i;
        }
        for (int i = 1; i < 5; ++i) {
            const int nx = X + kStepX[i], ny = Y + kStepY[i];
            int n[5];
            GetCounts(nx, ny, n);
            const uint32_t pigment = Get(e->m_Pigment->plane(0), nx, ny);
            if (arriving[i] > 0.001f) {
                EXPECT_NEAR(n[i], std::min(1023, Count(arriving[i] * (1.0f - omega) - 1e-6f)), 1)
                    << "arrives in direction " << i;
                EXPECT_EQ(n[0], 0) << "a refilling cell has no rest population";
                EXPECT_NEAR(int(pigment >> 16), int(store16(c1) * 0.11111111f + 0.5f), 2) << "a ninth of the pigment";
            } else {
                for (int j = 0; j < 5; ++j) EXPECT_EQ(n[j], 0) << "neighbour " << i << " stays dry";
                EXPECT_EQ(pigment, 0u);
            }
        }
        DisposeDocument();
    }
}

// The Part's figure for a cell holding only E = v, written out: E gets
// (1/6)(rho' + L(3v + 3v^2)), W (1/6)(rho' + L(-3v + 3v^2)), N and S
// (1/6)(rho' - 1.5Lv^2), rest (1/3)(rho' - 1.5Lv^2), each relaxed by omega.
TEST_F(LatticeD2Q5Test, AnEastOnlyCellHasTheEquilibriumOfItsMomentum) {
    constexpr int X = 50, Y = 60;
    ASSERT_NE(ReadyAround(240, 240, X, Y), nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    PutCell(X, Y, {0, 0.7f, 0, 0, 0});
    ASSERT_FALSE(OnePass());
    const float v = Read10(0.7f), omega = e->m_Relaxation;
    const float rho1 = v - std::max(e->m_Evaporation * v, 0.01f);
    const float L = e->m_ViscosityLUT[int(255.0f * rho1 + 0.5f)];
    const float feq[5] = {(1.0f / 3) * (rho1 - 1.5f * L * v * v), (1.0f / 6) * (rho1 + L * (3 * v + 3 * v * v)),
                          (1.0f / 6) * (rho1 - 1.5f * L * v * v), (1.0f / 6) * (rho1 + L * (-3 * v + 3 * v * v)),
                          (1.0f / 6) * (rho1 - 1.5f * L * v * v)};
    int got[5];
    GetCounts(X, Y, got);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], std::max(0, Count(feq[i] * omega - 1e-6f)), 1) << i;
    EXPECT_GT(got[1], got[3]) << "the momentum points east";
}

// Sources three cells apart around the corner of four tiles, each with the
// four moving populations and no rest: every source keeps omega rho' and each
// neighbour it streams to gets (1 - omega) of what arrives, whichever tile it
// lies in, so the water after the pass is the sum of those.
TEST_F(LatticeD2Q5Test, StreamingOverTileBordersNeitherMakesNorLosesWater) {
    const int at[] = {230, 233, 236, 239, 242, 245, 248};
    ASSERT_NE(Ready(480, 480, Rect{230, 230, 249, 249}), nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    std::vector<float> densities;
    int n = 0;
    for (int y : at)
        for (int x : at) {
            const float s = 0.01f * float(n++ % 7);
            const float f[5] = {0.0f, 0.2f + s, 0.18f, 0.17f + s, 0.2f};
            PutCell(x, y, f);
            float rho = 0.0f;
            for (float p : f) rho += Read10(p);
            densities.push_back(rho);
        }
    ASSERT_FALSE(OnePass());
    const double omega = e->m_Relaxation;
    double expected = 0.0;
    for (float rho : densities) {
        const float rho1 = rho - std::max(e->m_Evaporation * rho, 0.01f);
        expected += omega * rho1 + (1.0 - omega) * rho;
    }
    double total = 0.0;
    for (int y = 220; y < 260; ++y)
        for (int x = 220; x < 260; ++x) {
            int c[5];
            GetCounts(x, y, c);
            for (int v : c) total += v * double(kTenBitScale);
        }
    EXPECT_NEAR(total, expected, 0.02) << "water at the tile borders is neither lost nor doubled";
    // The neighbours across the borders received theirs.
    int c[5];
    GetCounts(240, 239, c);
    EXPECT_GT(c[1], 0) << "east from column 239 into the next tile";
    GetCounts(239, 240, c);
    EXPECT_GT(c[4], 0) << "south from row 239 into the tile below";
    GetCounts(241, 239, c);
    EXPECT_GT(c[3], 0) << "west from column 242 stays in its tile";
}

// Granulation adds 0.25 rho (sum of the four side grain differences)
// x granulation to the fixing rate: a cell on a grain peak among flat paper
// deposits that much more of its pigment.
TEST_F(LatticeD2Q5Test, GranulationCountsTheFourSideDifferencesAQuarterEach) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.fixture_rate = 0.5f;
    b.granulation = 1.0f;
    constexpr int X = 120, Y = 130;
    ASSERT_NE(ReadyAround(240, 240, X, Y), nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    for (int y = Y - 2; y <= Y + 2; ++y)
        for (int x = X - 2; x <= X + 2; ++x) Put(e->m_PaperGrain.get(), x, y, x == X && y == Y ? 255u : 0u);
    PutCell(X, Y, {0.6f, 0, 0, 0, 0});
    const float c1 = 0.5f, c3 = 0.75f;
    Put(e->m_Pigment->plane(0), X, Y, store16(c1) << 16 | store16(c3));
    ASSERT_FALSE(OnePass());
    const float rho = Read10(0.6f);
    const float A = rho * e->m_FixtureRate + 0.25f * rho * 4.0f * e->m_Granulation;
    ASSERT_FLOAT_EQ(e->m_Granulation, 0.025f);
    const uint32_t deposit = Get(e->m_PigmentDeposit->plane(0), X, Y);
    const float c1_read = float(store16(c1)) * kHalfScale, c3_read = float(store16(c3)) * kHalfScale;
    EXPECT_NEAR(int(deposit >> 16), int(store16(A * c1_read)), 1);
    EXPECT_NEAR(int(deposit & 0xFFFF), int(store16(A * c3_read)), 1);
}

// FNV over whole words.
uint64_t HashFiveVelocityWords(uint64_t h, const std::vector<uint32_t>& words) {
    return orvella_test::fnv_words(h, words);
}

// Every plane the pass writes, hashed.
uint64_t HashFiveVelocityPass(water_color_layer* l, int height, int width) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    const std::vector<RIP::IPictureDatabase*> planes = {
        e->m_Water->plane(0),          e->m_Water->plane(1),          e->m_Pigment->plane(0),
        e->m_Pigment->plane(1),        e->m_PigmentDeposit->plane(0), e->m_PigmentDeposit->plane(1),
        l->water(),                    l->sus_dye(),                  l->paper_dye(),
        l->image()};
    uint64_t h = 0xCBF29CE484222325ull;
    for (RIP::IPictureDatabase* db : planes) h = HashFiveVelocityWords(h, LatticeD2Q5Test::PlaneOf(db, height, width));
    const Rect w = l->wet_rect;
    return HashFiveVelocityWords(
        h, {uint32_t(w.top), uint32_t(w.left), uint32_t(w.bottom), uint32_t(w.right), uint32_t(l->dry)});
}

// Two drops across tile borders with every term of the pass at work (wind,
// grain, flow barriers, absorption, pickup, fixing, granulation), ticked by
// the flow step: one thread and four leave the same bytes, and the pinned
// ones. Every cell the passes write has bits 0-9 of its second word clear, and
// the third water plane stays empty.
TEST_F(LatticeD2Q5Test, ADropFlowsTheSameOnOneThreadAndOnFour) {
    constexpr int kHeight = 480, kWidth = 720;
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.diffuse_direction_amount = 0.6f;
    b.granulation = 0.5f;
    b.paper_permeability = 1.0f;
    b.paper_absorption = 0.25f;
    b.pickup_rate = 0.2f;
    b.fixture_rate = 0.5f;
    b.pigment_weight = 0.95f;
    const int before = omp_get_max_threads();
    uint64_t hashes[2] = {};
    const int threads[2] = {1, 4};
    for (int n = 0; n < 2; ++n) {
        omp_set_num_threads(threads[n]);
        water_color_layer* l = Layer(kHeight, kWidth);
        ASSERT_NE(l, nullptr);
        Wet(l, Rect{200, 220, 280, 500}, 1.5f, 0u << 20 | 300u << 10 | 700u);
        Wet(l, Rect{150, 230, 300, 260}, 0.8f, 900u << 20 | 100u);
        Rect drawn = l->wet_rect;
        l->draw_R(active_brush().bdef, &drawn, true);
        for (int i = 0; i < 8; ++i) {
            Rect changed{0, 0, 0, 0};
            l->suspension_loop(active_brush().bdef, &changed, true);
        }
        ASSERT_EQ(l->dry, 0) << "still flowing";
        hashes[n] = HashFiveVelocityPass(l, kHeight, kWidth);
        LBM_Watercolor* e = LBM_Watercolor::instance();
        for (LBM_Water* w : {e->m_Water, e->m_WaterNext}) {
            const std::vector<uint32_t> word1 = Plane(w->plane(1), kHeight, kWidth);
            EXPECT_TRUE(std::all_of(word1.begin(), word1.end(), [](uint32_t v) { return (v & 1023u) == 0; }));
            const std::vector<uint32_t> word2 = Plane(w->plane(2), kHeight, kWidth);
            EXPECT_TRUE(std::all_of(word2.begin(), word2.end(), [](uint32_t v) { return v == 0; }));
        }
        DisposeDocument();
        LatticeBrush();
        active_brush().bdef.diffuse_accurate = 0;
    }
    omp_set_num_threads(before);
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hashes[0]));
    EXPECT_EQ(hashes[1], hashes[0]) << "four threads differ from one";
    EXPECT_EQ(hashes[0], 0x083c6cb4368c6407ull) << text;
}

// With the hindering terms off the paper is the same everywhere, so a drop
// over the corner of four tiles leaves, cell for cell, the bytes the same drop
// leaves inside one tile: the neighbour tiles' rows and columns are the ones
// a tile's own would be.
TEST_F(LatticeD2Q5Test, ADropAtATileCornerFlowsAsInsideATile) {
    active_brush().bdef.diffuse_direction_amount = 0.5f;
    active_brush().bdef.fixture_rate = 0.5f;
    constexpr int kSide = 30, kMargin = 12, kPasses = 6;
    auto flow = [&](int at) {
        water_color_layer* l = Layer(480, 480);
        Wet(l, Rect{int16_t(at), int16_t(at), int16_t(at + kSide), int16_t(at + kSide)}, 1.2f,
            300u << 20 | 600u << 10 | 200u);
        for (int i = 0; i < kPasses; ++i) {
            Rect changed{0, 0, 0, 0};
            l->suspension_loop(active_brush().bdef, &changed, true);
        }
        LBM_Watercolor* e = LBM_Watercolor::instance();
        std::vector<uint32_t> window;
        for (RIP::IPictureDatabase* db : {e->m_Water->plane(0), e->m_Water->plane(1), e->m_Pigment->plane(0),
                                     e->m_Pigment->plane(1), e->m_PigmentDeposit->plane(0), l->water()})
            for (int y = at - kMargin; y < at + kSide + kMargin; ++y)
                for (int x = at - kMargin; x < at + kSide + kMargin; ++x) window.push_back(Get(db, x, y));
        DisposeDocument();
        LatticeBrush();
        active_brush().bdef.diffuse_accurate = 0;
        return window;
    };
    const std::vector<uint32_t> inside = flow(60);
    const std::vector<uint32_t> corner = flow(240 - kSide / 2);
    EXPECT_GT(std::count_if(inside.begin(), inside.end(), [](uint32_t w) { return w != 0; }), 1000);
    EXPECT_TRUE(inside == corner) << "the tile borders changed the flow";
}

// The flow step runs the five-velocity pass while the brush's accurate
// diffusion is off and the nine-velocity one while it is on; a run that turns
// from nine to five velocities clears the third water plane of both states,
// so that turning back finds no stale diagonal populations.
TEST_F(LatticeD2Q5Test, TheFlowStepPicksTheLatticeFromTheBrush) {
    constexpr int kSide = 240;
    auto third_plane_empty = [&] {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        bool empty = true;
        for (LBM_Water* w : {e->m_Water, e->m_WaterNext}) {
            const std::vector<uint32_t> words = Plane(w->plane(2), kSide, kSide);
            empty = empty && std::all_of(words.begin(), words.end(), [](uint32_t v) { return v == 0; });
        }
        return empty;
    };
    auto tick = [](water_color_layer* l) {
        Rect changed{0, 0, 0, 0};
        l->suspension_loop(active_brush().bdef, &changed, true);
        EXPECT_EQ(l->dry, 0);
    };
    water_color_layer* l = Layer(kSide, kSide);
    ASSERT_NE(l, nullptr);
    Wet(l, Rect{100, 100, 140, 140}, 1.5f, 300u << 20 | 600u << 10 | 200u);
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.diffuse_accurate = 0;
    tick(l);
    tick(l);
    EXPECT_TRUE(third_plane_empty()) << "five velocities";
    const uint32_t moving = Get(LBM_Watercolor::instance()->m_Water->plane(1), 99, 120);
    EXPECT_NE(moving >> 10 & 1023, 0u) << "water flows west out of the drop";
    b.diffuse_accurate = 1;
    tick(l);
    tick(l);
    EXPECT_FALSE(third_plane_empty()) << "nine velocities";
    b.diffuse_accurate = 0;
    tick(l);
    EXPECT_TRUE(third_plane_empty()) << "back on five velocities";
}

// A pickup or fixture rate above 1 (from a brush file) would lift or settle
// more pigment than a cell holds (the paper's and the water's channels then
// clamp at 0 and the deposit at 1, so pigment is lost); the rates are held to
// 0..1, so pigment only moves between the water, the paper and the deposit.
TEST_F(LatticeD2Q5Test, RatesAboveOneMakeNoPigment) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.pickup_rate = 3.0f;
    b.fixture_rate = 4.0f;
    b.granulation = 5.0f;
    b.pigment_weight = 1.0f;
    constexpr int X = 80, Y = 80;
    ASSERT_NE(ReadyAround(240, 240, X, Y), nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    water_color_layer* l = e->m_Layer;
    PutCell(X, Y, {0.9f, 0, 0, 0, 0});
    Put(l->paper_dye(), X, Y, dyePixel::StoreLimit(800, 0, 0));
    Put(e->m_Pigment->plane(0), X, Y, store16(0.3f) << 16);
    ASSERT_FALSE(OnePass());
    EXPECT_LE(e->m_PickupRate, 1.0f);
    const float before = 800 * kTenBitScale + float(store16(0.3f)) * kHalfScale;
    const float paper = float(Get(l->paper_dye(), X, Y) >> 20) * kTenBitScale;
    const float water = float(Get(e->m_Pigment->plane(0), X, Y) >> 16) * kHalfScale;
    const float deposit = float(Get(e->m_PigmentDeposit->plane(0), X, Y) >> 16) * kHalfScale;
    EXPECT_NEAR(paper + water + deposit, before, 0.003f)
        << "paper " << paper << " water " << water << " deposit " << deposit;
    EXPECT_GT(water, 0.0f);
    EXPECT_GT(paper, 0.0f) << "lifting takes part of the paper's pigment, not more than it holds";
}

} // namespace
