// Rings of 191 random tokens that parallel kernels read without locking: one
// read cursor per OpenMP thread, each starting at its own place on the ring.
// `beRandomHelper` holds rounding dither for the opacity kernels,
// `jitterRandomHelper` full-range tokens for the colour jitter.
#pragma once

#include <cstdint>

#include "utility/random.h"

class BERandomData : public IRandomInitializer {
public:
    static constexpr int kRingLength = 191;
    // Copies of the first tokens after the ring, so a vector reader can take
    // up to 8 tokens from any cursor without wrapping inside the read.
    static constexpr int kWrapCopies = 7;

    explicit BERandomData(bool full_range);
    ~BERandomData() override;
    BERandomData(const BERandomData&) = delete;
    BERandomData& operator=(const BERandomData&) = delete;

    // Allocates and fills the ring and the cursors on an object holding none.
    void buildAirrand();
    // Seeds the program-wide stream with `seed` and builds the ring again.
    void Reset(int seed) override;

    // The next token for the calling thread (scalar reader): takes the token
    // under its cursor and moves it on, wrapping after token 190.
    int32_t next_token();
    // The calling thread's cursor, for vector readers that move it themselves.
    int32_t*& thread_cursor();
    int cursor_count() const { return m_cursorCount; }

    int32_t* m_airrand = nullptr;
    int32_t** m_threadCursor = nullptr;
    int32_t* m_airrandEnd = nullptr;
    bool m_fullRange = false;

private:
    void release();
    int m_cursorCount = 0;
};

extern BERandomData beRandomHelper;
extern BERandomData jitterRandomHelper;
