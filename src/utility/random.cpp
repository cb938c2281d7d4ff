// The global random streams and CRandom. Every generator starts from a fixed
// seed, never the clock, so that painting repeats from run to run; strokes
// and scripts reseed them. The streams are plain process-wide state used by
// one thread at a time.
#include "utility/random.h"

#include <cstring>

namespace Zantiq::Orvella::Utility {

namespace {

constexpr int kFallbackSeed = 0x1234567;
constexpr float kTwoToMinus31 = 0x1p-31f; // 4.656613e-10

} // namespace

int seed = 0;
bool random_going = false;
int eng_seed = 0;
bool eng_random_going = false;
float randfactor = 0.0f;

int random_step(int state) {
    int hi = state / 127773;
    int lo = state - hi * 127773;
    int t = 16807 * lo - 2836 * hi;
    return t > 0 ? t : t + 2147483647;
}

namespace {

void seed_first_stream() {
    seed = kFallbackSeed;
    random_going = true;
}

} // namespace

void rnd() {
    if (!random_going) seed_first_stream();
    seed = random_step(seed);
}

int FixRand() {
    rnd();
    return (seed >> 15) & 0xFFFF;
}

int start_rnd() {
    if (!random_going) seed_first_stream();
    return seed;
}

void eng_rnd() {
    if (!eng_random_going) {
        eng_seed = kFallbackSeed;
        randfactor = kTwoToMinus31;
        eng_random_going = true;
    }
    eng_seed = random_step(eng_seed);
}

void seed_engine_stream(int s) {
    eng_seed = s > 0 ? s : kFallbackSeed;
    randfactor = kTwoToMinus31;
    eng_random_going = true;
}

double urand() {
    eng_rnd();
    return double(float(eng_seed) * randfactor);
}

CRandom::CRandom() : seed(kFallbackSeed), index(0), scale(kTwoToMinus31), table{} {
    FillTable();
}

int CRandom::Random() {
    seed = random_step(seed);
    return seed;
}

void CRandom::SetSeed(int s) {
    seed = s <= 0 ? kFallbackSeed : s;
}

void CRandom::Reset(int s) {
    // A stroke's start resets every copy of a tool to the one stroke seed: the
    // table this thread filled last is copied when it came from the same seed
    // and scale, rather than worked out again step by step.
    struct LastFill {
        bool filled = false;
        int from = 0;
        float scale = 0.0f;
        int seed = 0;
        float table[kTableSize] = {};
    };
    thread_local LastFill last;
    if (last.filled && last.from == s && last.scale == scale) {
        std::memcpy(table, last.table, sizeof table);
        seed = last.seed;
        index = 0;
        return;
    }
    seed = s;
    FillTable();
    last.filled = true;
    last.from = s;
    last.scale = scale;
    last.seed = seed;
    std::memcpy(last.table, table, sizeof table);
}

void CRandom::FillTable() {
    for (float& entry : table) {
        seed = random_step(seed);
        float unit = float(seed) * scale;
        entry = float(double(unit) * 0.6666667 - 0.3333333);
    }
    index = 0;
}

} // namespace Zantiq::Orvella::Utility
