// The token rings: 191 tokens drawn from a fixed seed with the program-wide
// generator's step, one cursor per OpenMP thread spaced 191 / threads apart,
// and the dither token of a pixel.
#include "brush/engine/be_random_data.h"

#include <omp.h>

#include <algorithm>
#include <new>

BERandomData beRandomHelper(false);
BERandomData jitterRandomHelper(true);

namespace {

// One draw as FixRand makes it, from a stream of the ring's own.
int ring_draw(int& state) {
    state = random_step(state);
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
    seed = new_seed;
    random_going = true;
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

void restart_brush_random_streams() {
    jitterRandomHelper.RewindCursors();
    seed_engine_stream(start_rnd());
}
