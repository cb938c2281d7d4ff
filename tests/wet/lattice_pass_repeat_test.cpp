// The lattice water pass gives pinned bytes: a few drops flowed for a fixed
// number of passes under several brush settings leave the engine's lattice,
// pigment and deposit planes and the layer's planes with known hashes, on one
// thread and on several. A change to the pass that moves any bit shows here.
#include <omp.h>

#include <cstdio>
#include <string>

#include "wet_fixture.h"

namespace {

// FNV-1a over the words of a plane.
uint64_t HashWords(uint64_t h, const std::vector<uint32_t>& words) {
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    return h;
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
    int passes;
    uint64_t hash;
};

// Drops across tile borders (the pass reads the neighbour tiles), small and
// large water amounts, wind, granulation, and the hindering terms switched off.
const PassCase kCases[] = {
    {"drop across four tiles", 480, 480,
     {{Rect{220, 220, 260, 262}, 2.0f, 0u << 20 | 300u << 10 | 700u}, {Rect{0, 0, 0, 0}, 0.0f, 0}},
     0.0f, 0.0f, 1.0f, 0.25f, 0.2f, 0.95f, 9, 0x17e3ca7bbbc53f06ull},
    {"two drops, wind and granulation", 480, 720,
     {{Rect{100, 200, 180, 500}, 1.5f, 0u << 20 | 300u << 10 | 700u},
      {Rect{150, 230, 300, 260}, 0.8f, 900u << 20 | 100u}},
     0.6f, 0.5f, 1.0f, 0.25f, 0.2f, 0.95f, 7, 0x2bc2b1923868d65eull},
    {"open paper, heavy pickup", 480, 480,
     {{Rect{230, 10, 250, 470}, 0.4f, 500u << 20 | 500u << 10 | 100u},
      {Rect{10, 232, 470, 246}, 3.0f, 1023u << 20 | 20u << 10 | 600u}},
     0.3f, 0.0f, 0.0f, 0.0f, 0.9f, 1.0f, 8, 0xcb9b01c4008de801ull},
};

class LatticePassRepeatTest : public WetTest {
protected:
    // Flows the case's drops for its passes; the hash of every plane the pass
    // writes and of the wet rectangle.
    static uint64_t RunCase(const PassCase& k, water_color_layer* l);
};

uint64_t LatticePassRepeatTest::RunCase(const PassCase& k, water_color_layer* l) {
    BrushDefinition& b = glbOrvella.bdef;
    b.diffuse_direction_amount = k.wind;
    b.granulation = k.granulation;
    b.paper_permeability = k.permeability;
    b.paper_absorption = k.absorption;
    b.pickup_rate = k.pickup;
    b.pigment_weight = k.pigment_weight;
    for (const Drop& d : k.drops)
        if (d.area.right > d.area.left) Wet(l, d.area, d.water, d.dye);
    for (int i = 0; i < k.passes; ++i) {
        Rect changed{0, 0, 0, 0};
        l->suspension_loop(&changed, true);
    }
    LBM_Watercolor* e = LBM_Watercolor::instance();
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 3; ++i) h = HashWords(h, Plane(e->m_Water->plane(i), k.height, k.width));
    for (int i = 0; i < 2; ++i) h = HashWords(h, Plane(e->m_Pigment->plane(i), k.height, k.width));
    for (int i = 0; i < 2; ++i) h = HashWords(h, Plane(e->m_PigmentDeposit->plane(i), k.height, k.width));
    for (IPictureDatabase* db : {l->water(), l->sus_dye(), l->paper_dye()})
        h = HashWords(h, Plane(db, k.height, k.width));
    const Rect w = l->wet_rect;
    h = HashWords(h, {uint32_t(w.top), uint32_t(w.left), uint32_t(w.bottom), uint32_t(w.right), uint32_t(l->dry)});
    return h;
}

TEST_F(LatticePassRepeatTest, PassesGivePinnedBytesOnAnyThreadCount) {
    const int before = omp_get_max_threads();
    for (const PassCase& k : kCases) {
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
    }
    omp_set_num_threads(before);
}

} // namespace
