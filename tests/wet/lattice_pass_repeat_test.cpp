// The lattice water pass gives pinned bytes: a few drops flowed for a fixed
// number of passes under several brush settings leave the engine's lattice,
// pigment and deposit planes, the layer's planes and the tiles' wet flags with
// known hashes, on one thread and on several. A change to the pass that moves
// any bit shows here.
#include <omp.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "support/current_brush.h"
#include "support/word_hashes.h"
#include "wet_fixture.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// FNV over whole words.
uint64_t HashWords(uint64_t h, const std::vector<uint32_t>& words) {
    return orvella_test::fnv_words(h, words);
}

struct Drop {
    Rect area;
    float water;
    uint32_t dye;
};

struct PassCase {
    const char* name;
    int height, width;
    Drop drops[2];
    float wind;          // diffuse_direction_amount
    float granulation;
    float permeability;  // paper_permeability
    float absorption;    // paper_absorption
    float pickup;        // pickup_rate
    float pigment_weight;
    bool delayed;  // delayed_diffuse: only wet tiles and their neighbours flow
    int passes;
    uint64_t hash;
};

// Drops across tile borders (the pass reads the neighbour tiles), small and
// large water amounts, wind, granulation, the hindering terms switched off,
// and water crossing into tiles that held none.
const PassCase kCases[] = {
    {"drop across four tiles", 480, 480,
     {{Rect{220, 220, 260, 262}, 2.0f, 0u << 20 | 300u << 10 | 700u}, {Rect{0, 0, 0, 0}, 0.0f, 0}},
     0.0f, 0.0f, 1.0f, 0.25f, 0.2f, 0.95f, false, 9, 0xc8cf2d4bfaae85edull},
    {"two drops, wind and granulation", 480, 720,
     {{Rect{100, 200, 180, 500}, 1.5f, 0u << 20 | 300u << 10 | 700u},
      {Rect{150, 230, 300, 260}, 0.8f, 900u << 20 | 100u}},
     0.6f, 0.5f, 1.0f, 0.25f, 0.2f, 0.95f, false, 7, 0x7901b4b950b742abull},
    {"open paper, heavy pickup", 480, 480,
     {{Rect{230, 10, 250, 470}, 0.4f, 500u << 20 | 500u << 10 | 100u},
      {Rect{10, 232, 470, 246}, 3.0f, 1023u << 20 | 20u << 10 | 600u}},
     0.3f, 0.0f, 0.0f, 0.0f, 0.9f, 1.0f, false, 8, 0x62a53b75aba41304ull},
    // A small drop drying out in one corner while a large one stays wet in
    // the other: whether the tiles next to the dried one still flow rests on
    // the wet flags it leaves in the same pass.
    {"one drop dries, the other flows", 720, 720,
     {{Rect{100, 100, 120, 120}, 0.05f, 200u << 20 | 800u << 10 | 300u},
      {Rect{560, 560, 640, 640}, 3.0f, 700u << 20 | 100u << 10 | 300u}},
     0.2f, 0.3f, 1.0f, 0.25f, 0.2f, 0.95f, true, 12, 0x1440c1137ce6199dull},
    // Drops at both ends of a strip of 22 tiles: a pass holds and runs its
    // tiles in batches, each merged while the next one runs, and whether a dry
    // tile flows rests on the flags of the batch before it.
    {"a strip of tiles flowed in batches", 240, 5280,
     {{Rect{100, 100, 110, 400}, 1.0f, 300u << 20 | 600u << 10 | 200u},
      {Rect{60, 4900, 180, 5180}, 2.5f, 800u << 20 | 100u << 10 | 500u}},
     0.4f, 0.3f, 1.0f, 0.25f, 0.2f, 0.95f, true, 2, 0x4143cb7a13055757ull},
};

// Failures name the case.
void PrintTo(const PassCase& k, std::ostream* os) { *os << k.name; }

class LatticePassRepeatTest : public WetTest, public ::testing::WithParamInterface<PassCase> {
protected:
    // Draws the case's drops and flows them for its passes; the hash of every
    // plane the pass and the drawing write, of the tiles' wet flags and of the
    // wet rectangle.
    static uint64_t RunCase(const PassCase& k, water_color_layer* l);
};

uint64_t LatticePassRepeatTest::RunCase(const PassCase& k, water_color_layer* l) {
    // The engine outlives the tests: its tables and wind start as a new
    // engine's, and the brush settings the case does not vary are pinned.
    LBM_Watercolor* e = LBM_Watercolor::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    pin_lattice_settings(e, b, 0.25f);
    b.diffuse_direction_amount = k.wind;
    b.granulation = k.granulation;
    b.paper_permeability = k.permeability;
    b.paper_absorption = k.absorption;
    b.pickup_rate = k.pickup;
    b.pigment_weight = k.pigment_weight;
    b.delayed_diffuse = k.delayed;
    for (const Drop& d : k.drops)
        if (d.area.right > d.area.left) Wet(l, d.area, d.water, d.dye);
    // The drops are drawn, as the brush draws its dabs.
    Rect drawn = l->wet_rect;
    l->draw_R(active_brush().bdef, &drawn, true);
    for (int i = 0; i < k.passes; ++i) {
        Rect changed{0, 0, 0, 0};
        l->suspension_loop(active_brush().bdef, &changed, true);
    }
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 3; ++i) h = HashWords(h, Plane(e->m_Water->plane(i), k.height, k.width));
    for (int i = 0; i < 2; ++i) h = HashWords(h, Plane(e->m_Pigment->plane(i), k.height, k.width));
    for (int i = 0; i < 2; ++i) h = HashWords(h, Plane(e->m_PigmentDeposit->plane(i), k.height, k.width));
    for (RIP::IPictureDatabase* db : {l->water(), l->sus_dye(), l->paper_dye(), l->image()})
        h = HashWords(h, Plane(db, k.height, k.width));
    // Which tiles the passes went over and found wet.
    const int tiles = ((k.height + RIP::kTileSize - 1) / RIP::kTileSize) * ((k.width + RIP::kTileSize - 1) / RIP::kTileSize);
    for (const std::vector<uint8_t>* flags :
         {&e->m_WetData.m_WetTileFlags, &e->m_WetData.m_TouchedTileFlags, &e->m_WetData.m_FlowedTileFlags})
        h = HashWords(h, std::vector<uint32_t>(flags->begin(), flags->begin() + tiles));
    const Rect w = l->wet_rect;
    h = HashWords(h, {uint32_t(w.top), uint32_t(w.left), uint32_t(w.bottom), uint32_t(w.right), uint32_t(l->dry)});
    return h;
}

TEST_P(LatticePassRepeatTest, PassesGivePinnedBytesOnAnyThreadCount) {
    const PassCase& k = GetParam();
    const int before = omp_get_max_threads();
    for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        water_color_layer* l = Layer(k.height, k.width);
        ASSERT_NE(l, nullptr);
        const uint64_t h = RunCase(k, l);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(h));
        EXPECT_EQ(h, k.hash) << k.name << " on " << threads << " threads: " << text;
        DisposeDocument();
        LatticeBrush();
    }
    omp_set_num_threads(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatticePassRepeatTest, ::testing::ValuesIn(kCases));

// Water left alone where it lies: no pickup, no wind, the paper plain.
const PassCase kNoPickup = {"no pickup, plain paper", 480, 480,
                            {{Rect{200, 200, 250, 290}, 1.2f, 600u << 20 | 200u << 10 | 400u},
                             {Rect{20, 20, 60, 50}, 0.3f, 100u << 20 | 900u << 10 | 50u}},
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, true, 6, 0};

// The cases on the five-velocity lattice, and the case without pickup on
// both: the bytes of either lattice's cell updates, one cell at a time at the
// ends of the wet spans and four at a time between, are pinned.
struct LatticeCase {
    const PassCase* k;
    bool nine;  // diffuse_accurate: nine velocities, else five
    uint64_t hash;
};

const LatticeCase kLatticeCases[] = {
    {&kCases[0], false, 0x68cad3583dedbba6ull},
    {&kCases[1], false, 0xf5bc6aea5835901cull},
    {&kCases[2], false, 0xeccd47f5f188a616ull},
    {&kCases[3], false, 0x15a800bc4cec3dd2ull},
    {&kCases[4], false, 0x804044a7246fc633ull},
    {&kNoPickup, false, 0x399bb74d34cc5a18ull},
    {&kNoPickup, true, 0xf72076e005dc31c3ull},
};

TEST_F(LatticePassRepeatTest, BothLatticesGivePinnedBytesOnAnyThreadCount) {
    const int before = omp_get_max_threads();
    for (const LatticeCase& c : kLatticeCases) {
        const char* lattice = c.nine ? "nine velocities" : "five velocities";
        for (int threads : {1, 3}) {
            omp_set_num_threads(threads);
            active_brush().bdef.diffuse_accurate = c.nine ? 1 : 0;
            water_color_layer* l = Layer(c.k->height, c.k->width);
            ASSERT_NE(l, nullptr);
            const uint64_t h = RunCase(*c.k, l);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(h));
            EXPECT_EQ(h, c.hash) << c.k->name << ", " << lattice << ", on " << threads << " threads: " << text;
            DisposeDocument();
            LatticeBrush();
        }
    }
    omp_set_num_threads(before);
}

// A pass over a hundred tiles (two rows of fifty) runs them in several batches (a
// small first one, a full one, then the rest; with only the wet tiles and
// their neighbours flowing, a batch also ends at a tile whose need rests on
// one still running), each batch's rows shared among the threads while the
// batch before is merged. Six threads leave the bytes one thread leaves, and
// both the pinned ones.
struct ManyTilesCase {
    const char* name;
    bool delayed;
    int every;  // a drop in every this many tiles (1: one band across them all)
    int passes;
    uint64_t hash;
};

const ManyTilesCase kManyTiles[] = {
    {"a band across every tile", false, 1, 3, 0x2ed5d7fc579b12ecull},
    {"drops in every third tile, only wet tiles and their neighbours flow", true, 3, 3, 0xbd649a6581490f91ull},
};

class LatticeManyTilesTest : public LatticePassRepeatTest {};

TEST_F(LatticeManyTilesTest, SixThreadsGiveTheBytesOfOneOverManyBatches) {
    constexpr int kHeight = 2 * RIP::kTileSize, kTilesAcross = 50, kWidth = kTilesAcross * RIP::kTileSize;
    const int before = omp_get_max_threads();
    for (const ManyTilesCase& m : kManyTiles) {
        const PassCase k = {m.name, kHeight, kWidth, {{Rect{0, 0, 0, 0}, 0.0f, 0}, {Rect{0, 0, 0, 0}, 0.0f, 0}},
                            0.4f, 0.3f, 1.0f, 0.25f, 0.2f, 0.95f, m.delayed, m.passes, 0};
        uint64_t hashes[2] = {};
        const int threads[2] = {1, 6};
        for (int n = 0; n < 2; ++n) {
            omp_set_num_threads(threads[n]);
            water_color_layer* l = Layer(kHeight, kWidth);
            ASSERT_NE(l, nullptr);
            if (m.every == 1) {
                // Across the border of the two rows of tiles.
                Wet(l, Rect{232, 0, 248, int16_t(kWidth)}, 1.5f, 300u << 20 | 600u << 10 | 200u);
            } else {
                for (int column = 0; column < kTilesAcross; column += m.every) {
                    const int left = column * RIP::kTileSize + 90 + column % 7 * 5;
                    Wet(l, Rect{int16_t(220 + column % 5 * 4), int16_t(left), 260, int16_t(left + 60)},
                        0.5f + float(column % 4), 800u << 20 | 100u << 10 | 500u);
                }
            }
            hashes[n] = RunCase(k, l);
            DisposeDocument();
            LatticeBrush();
        }
        omp_set_num_threads(before);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hashes[0]));
        EXPECT_EQ(hashes[1], hashes[0]) << m.name << ": six threads differ from one";
        EXPECT_EQ(hashes[0], m.hash) << m.name << ": " << text;
    }
    omp_set_num_threads(before);
}

} // namespace
