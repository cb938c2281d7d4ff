// Park-Miller minimal standard random numbers: the program-wide stream (rnd, FixRand), the
// drawing engine's stream (eng_rnd, urand) and repeatable per-object generators (CRandom).
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility {

// State of the program-wide stream; callers read it after rnd().
extern int seed;
// Whether the program-wide stream has been seeded.
extern bool random_going;
// State of the engine stream; callers read it after eng_rnd().
extern int eng_seed;
// Whether the engine stream has been seeded.
extern bool eng_random_going;
// 2^-31, set when the engine stream is seeded.
extern float randfactor;

// One step of the generator (multiplier 16807, modulus 2^31 - 1, Schrage's method).
int random_step(int state);

// Seeds the program-wide stream if needed and advances seed one step.
void rnd();
// As rnd, then returns (seed >> 15) & 0xFFFF.
int FixRand();
// Returns seed, seeding it with the fixed start seed first (without a step) when not yet seeded.
int start_rnd();
// Seeds the engine stream if needed and advances eng_seed one step.
void eng_rnd();
// As eng_rnd, then returns eng_seed * randfactor in single precision: a value in (0, 1).
double urand();
// Seeds the engine stream with `s` (below 1 gives the fallback seed 0x1234567).
void seed_engine_stream(int s);

// The state of both program-wide streams at one moment, to be put back so
// that a second run of the same work draws the same numbers.
struct RandomStreams {
    int programSeed = 0;
    bool programGoing = false;
    int engineSeed = 0;
    bool engineGoing = false;
    float engineFactor = 0;

    static RandomStreams now() { return {seed, random_going, eng_seed, eng_random_going, randfactor}; }
    void restore() const {
        seed = programSeed;
        random_going = programGoing;
        eng_seed = engineSeed;
        eng_random_going = engineGoing;
        randfactor = engineFactor;
    }
};

// Reseeding interface shared by every random source of the brush engine.
class IRandomInitializer {
public:
    virtual ~IRandomInitializer() = default;
    virtual void Reset(int s) = 0;
};

// A generator of its own with a table of 191 values in [-1/3, 1/3), so that a stroke seeded
// the same way repeats exactly and parallel work need not share the global streams.
class CRandom : public IRandomInitializer {
public:
    static constexpr int kTableSize = 191;

    // Seeds with the fixed start seed 0x1234567 and fills the table.
    CRandom();
    ~CRandom() override = default;

    // Advances seed one step and returns the new value.
    int Random();
    // seed = s, or 0x1234567 when s <= 0; the table is not touched.
    void SetSeed(int s);
    // seed = s without any check, table refilled, index = 0.
    void Reset(int s) override;

    int seed;
    int16_t index;
    float scale;
    float table[kTableSize];

private:
    void FillTable();
};

} // namespace Zantiq::Orvella::Utility
