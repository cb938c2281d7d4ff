// The token rings: 191 tokens drawn from a fixed seed with the program-wide
// generator's step, one cursor per OpenMP thread spaced 191 / threads apart,
// and the dither token of a pixel.
#include "brush/engine/be_random_data.h"

#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_state.h"

#include <omp.h>

#include <algorithm>
#include <new>

namespace Zantiq::Orvella::Brush {

BERandomData beRandomHelper(false);
BERandomData jitterRandomHelper(true);

namespace {

// Mixes a value into a running hash (the finaliser of a 64-bit mix).
uint64_t stroke_seed_mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// A hash as a seed of the Park-Miller generators: 1 to 2^31 - 2.
int32_t stroke_seed_of(uint64_t h) { return int32_t(1 + h % 2147483646ull); }

// One draw as FixRand makes it, from a stream of the ring's own.
int ring_draw(int& state) {
    state = Utility::random_step(state);
    return (state >> 15) & 0xFFFF;
}

// Full range: one draw. Otherwise uniform over 5461..27306 (1/6 to 5/6 of
// 32768) by rejection.
int32_t draw_ring_token(int& state, bool full_range) {
    if (full_range) return ring_draw(state);
    int v;
    do {
        v = ring_draw(state) & 0x7FFF;
    } while (v > 0x5555);
    return v + 0x1555;
}

} // namespace

BERandomData::BERandomData(bool full_range) : m_fullRange(full_range) { buildAirrand(); }

BERandomData::~BERandomData() { release(); }

void BERandomData::release() {
    delete[] m_airrand;
    delete[] m_threadCursor;
    m_airrand = nullptr;
    m_threadCursor = nullptr;
    m_airrandEnd = nullptr;
    m_cursorCount = 0;
}

void BERandomData::buildAirrand(int ring_seed) {
    const int n = std::max(1, omp_get_max_threads());
    m_airrand = new (std::nothrow) int32_t[kRingLength + kWrapCopies];
    m_threadCursor = new (std::nothrow) int32_t*[n];
    if (!m_airrand || !m_threadCursor) {
        release();
        return;
    }
    m_cursorCount = n;
    m_airrandEnd = m_airrand + kRingLength;
    RewindCursors();
    int state = ring_seed > 0 ? ring_seed : kRingSeed;
    for (int i = 0; i < kRingLength; ++i)
        m_airrand[i] = draw_ring_token(state, m_fullRange);
    std::copy(m_airrand, m_airrand + kWrapCopies, m_airrand + kRingLength);
}

void BERandomData::Reset(int new_seed) {
    Utility::seed = new_seed;
    Utility::random_going = true;
    release();
    buildAirrand(new_seed);
}

void BERandomData::RewindCursors() {
    if (!m_airrand || !m_threadCursor) return;
    const int step = kRingLength / m_cursorCount;
    for (int t = 0; t < m_cursorCount; ++t)
        m_threadCursor[t] = m_airrand + t * step;
}

int32_t*& BERandomData::thread_cursor() {
    // A thread beyond the count the ring was built for (the thread limit was
    // raised since) shares the last cursor instead of reading past the array.
    const int t = omp_get_thread_num();
    return m_threadCursor[t < m_cursorCount ? t : m_cursorCount - 1];
}

int32_t BERandomData::next_token() {
    int32_t*& p = thread_cursor();
    const int32_t token = *p;
    if (++p >= m_airrandEnd)
        p = m_airrand;
    return token;
}

namespace {

// Every tool of every thread slot.
template <class Visit>
void each_tool(Visit visit) {
    if (pfBrushes == nullptr) return;
    for (int slot = 0; slot < kBrushThreadSlots; ++slot)
        if (pfBrushes[slot])
            for (int k = 0; k < kBrushTypeCount; ++k)
                if (pfBrushes[slot][k]) visit(*pfBrushes[slot][k]);
}

} // namespace

void restart_brush_random_streams(brush_engine& engine) {
    jitterRandomHelper.RewindCursors();
    Utility::seed_engine_stream(Utility::start_rnd());
    engine.random_seeds.restart(Utility::start_rnd());
    // The image hose's sequences and the tools' running state (a
    // deformable head's bend, a digital oil's noise and side) start again
    // too: the strokes to come paint as in a new program.
    engine.hose.restart_sequences();
    each_tool([](CBrush& tool) { tool.RestartRunningState(); });
}

void StrokeRandomSeeds::restart(int32_t start) {
    m_start = uint32_t(start);
    m_started = true;
}

void StrokeRandomSeeds::begin_stroke(int document_width, int document_height, int32_t x, int32_t y) {
    if (!m_started) restart(Utility::start_rnd());
    uint64_t h = stroke_seed_mix(0, m_start);
    h = stroke_seed_mix(h, (uint64_t(uint32_t(document_width)) << 32) | uint32_t(document_height));
    h = stroke_seed_mix(h, (uint64_t(uint32_t(x)) << 32) | uint32_t(y));
    m_stroke = stroke_seed_of(h);
    m_dabs = 0;
    m_stored = 0;
    Utility::seed_engine_stream(m_stroke);
    // The brush's own draws from the program-wide stream (random ranks and
    // animators) start from the stroke's seed too.
    Utility::seed = m_stroke;
    Utility::random_going = true;
    if (pfBrushGlobals && pfBrushGlobals->random) pfBrushGlobals->random->Reset(m_stroke);
    // Only the tools with random state of their own: the rest have nothing to reseed.
    if (pfBrushGlobals)
        for (CBrush* tool : pfBrushGlobals->seeded_tools) tool->Reset(m_stroke);
}

int32_t StrokeRandomSeeds::next_dab_seed() {
    return stroke_seed_of(stroke_seed_mix(uint32_t(m_stroke), ++m_dabs));
}

} // namespace Zantiq::Orvella::Brush
