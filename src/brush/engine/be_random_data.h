// Rings of 191 random tokens that parallel kernels read without locking.
// `beRandomHelper` holds the rounding dither of the opacity kernels: a
// pixel's token is fixed by its place in the document and the dab's
// position, so a picture comes out the same whichever thread paints which
// tile. `jitterRandomHelper` holds full-range tokens for the colour jitter,
// read through one cursor per OpenMP thread. Both rings are drawn from a
// fixed seed, so every run of the program has the same tokens.
#pragma once

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

class BERandomData : public Zantiq::Orvella::Utility::IRandomInitializer {
public:
    static constexpr int kRingLength = 191;
    // Copies of the first tokens after the ring, so a vector reader can take
    // up to 8 tokens from any place without wrapping inside the read.
    static constexpr int kWrapCopies = 7;
    // The seed the rings are drawn from.
    static constexpr int kRingSeed = 0x1234567;
    // Tokens from the start of one document row's dither to the next row's.
    static constexpr int kRowStep = 59;

    explicit BERandomData(bool full_range);
    ~BERandomData() override;
    BERandomData(const BERandomData&) = delete;
    BERandomData& operator=(const BERandomData&) = delete;

    // Allocates the ring and the cursors on an object holding none and draws
    // the ring from `ring_seed`.
    void buildAirrand(int ring_seed = kRingSeed);
    // Seeds the program-wide stream with `seed` and draws the ring again
    // from it.
    void Reset(int seed) override;
    // Puts every thread's cursor back where a new ring starts it.
    void RewindCursors();

    // The next token for the calling thread (scalar reader): takes the token
    // under its cursor and moves it on, wrapping after token 190.
    int32_t next_token();
    // The calling thread's cursor, for vector readers that move it themselves.
    int32_t*& thread_cursor();
    int cursor_count() const { return m_cursorCount; }

    // The ring index of the dither token of document pixel (h, v) under a
    // dab at (dab_x, dab_y) (16.16); the pixels to its right take the tokens
    // after it.
    // (Inline: the opacity kernels take it once per span.)
    static int DitherIndex(int64_t h, int64_t v, int32_t dab_x, int32_t dab_y) {
        // Rows start 59 tokens apart; the dab's position (to 1/256 pixel)
        // moves the whole pattern, so that dabs laid over each other round
        // apart.
        uint32_t dab = uint32_t(dab_x >> 8) * 0x9E3779B1u + uint32_t(dab_y >> 8) * 0x85EBCA77u;
        dab ^= dab >> 15;
        const int64_t at = h + kRowStep * v + int64_t(dab % uint32_t(kRingLength));
        // Rows and columns of a document: a 32-bit remainder, off the span's
        // critical path's longest division.
        if (uint64_t(at) <= UINT32_MAX) return int(uint32_t(at) % uint32_t(kRingLength));
        const int64_t r = at % kRingLength;
        return int(r < 0 ? r + kRingLength : r);
    }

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

// What a recording records and a replay restores before strokes are painted
// (the start of a recording, a replayed random seed): the colour jitter's
// cursors go back to their start and the drawing engine's own stream is
// seeded from the program-wide stream's state, so that the strokes that
// follow draw the same random values live and replayed; the strokes of
// `engine` start their seeds again from that state.
void restart_brush_random_streams(brush_engine& engine);

// The seeds of one stroke's random draws. A stroke's seed is made from the
// random streams' start (the program-wide stream's state when a recording
// started or a script's start_random line was played, or at the first
// stroke), the picture's size and the stroke's first point, never from the
// clock or from what else drew from the program-wide stream since (dialog
// previews, brush changes, earlier strokes), so the same strokes on the same
// document paint the same pixels live and replayed, in every run and on any
// number of threads.
class StrokeRandomSeeds {
public:
    // The streams' start from which the following strokes' seeds are made.
    void restart(int32_t start);
    // Starts a stroke: makes its seed and reseeds the drawing engine's
    // stream, the program-wide stream, the brush tools' shared generator and
    // each tool's own.
    void begin_stroke(int document_width, int document_height, int32_t x, int32_t y);
    // The current stroke's seed, 1 to 2^31 - 2.
    int32_t stroke_seed() const { return m_stroke; }
    // A seed of its own for each dab of the stroke, 1 to 2^31 - 2.
    int32_t next_dab_seed();
    // The number of the dab the stroke stores next, 1 for its first.
    uint32_t next_dab_number() { return ++m_stored; }

private:
    int32_t m_stroke = 0x1234567;
    uint32_t m_start = 0;
    bool m_started = false;
    uint32_t m_dabs = 0;
    uint32_t m_stored = 0;
};

} // namespace Zantiq::Orvella::Brush
