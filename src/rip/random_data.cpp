// The airbrush token table: built from the shared generator, drawn from by each OpenMP thread
// through its own cursor.
#include "rip/random_data.h"

#include <omp.h>

#include <cstddef>

namespace Zantiq::Orvella::RIP {

RRandomData* RRandomData::m_instance = nullptr;

RRandomData* RRandomData::instance() {
    if (m_instance == nullptr) m_instance = new RRandomData();
    return m_instance;
}

void RRandomData::finalize() {
    delete m_instance;
    m_instance = nullptr;
}

RRandomData::RRandomData() {
    buildAirrand();
}

RRandomData::~RRandomData() {
    freeAirrand();
}

void RRandomData::buildAirrand() {
    int n = omp_get_max_threads();
    if (n < 1) n = 1;
    tokens = new uint32_t[kTokenCount];
    tokens_end = tokens + kTokenCount;
    cursors = new uint32_t*[std::size_t(n)];
    cursor_count = n;
    // Threads start spread evenly over the table (all at token 0 beyond 191 threads).
    const int step = kTokenCount / n;
    for (int t = 0; t < n; ++t)
        cursors[t] = tokens + t * step;
    // A uniform draw of 21,846 values from the low 15 bits, redrawing above the range.
    for (int i = 0; i < kTokenCount; ++i) {
        uint32_t r;
        do {
            r = uint32_t(Utility::FixRand()) & 0x7FFF;
        } while (r > kLastToken - kFirstToken);
        tokens[i] = r + kFirstToken;
    }
}

void RRandomData::freeAirrand() {
    delete[] tokens;
    delete[] cursors;
    tokens = tokens_end = nullptr;
    cursors = nullptr;
    cursor_count = 0;
}

uint32_t RRandomData::get_airrand_token(int thread) {
    // A thread number beyond the cursors (the thread count raised after the table was built)
    // shares a cursor rather than reading past the array.
    if (thread < 0 || thread >= cursor_count) thread = thread < 0 ? 0 : thread % cursor_count;
    // The cursor is read once and only ever holds a valid position, so even a shared cursor
    // never points outside the table.
    uint32_t* cursor = cursors[thread];
    uint32_t* next = cursor + 1;
    cursors[thread] = next == tokens_end ? tokens : next;
    return *cursor;
}

void RRandomData::Reset(int s) {
    Utility::seed = s;
    freeAirrand();
    buildAirrand();
}

int RRandomData::CursorIndex(int thread) const {
    if (thread < 0 || thread >= cursor_count) return -1;
    return int(cursors[thread] - tokens);
}

} // namespace Zantiq::Orvella::RIP
