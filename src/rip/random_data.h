// The airbrush random data of the raster store: one shared table of random tokens that pixel
// loops on many OpenMP threads draw from without locks, each thread through a cursor of its own.
#pragma once

#include "utility/random.h"

#include <cstdint>

namespace Zantiq::Orvella::RIP {

// Source of airbrush tokens for pixel loops; thread is the caller's OpenMP thread number.
class IRandomData {
public:
    virtual uint32_t get_airrand_token(int thread) = 0;
    virtual ~IRandomData() = default;
};

// The token table built from the shared generator FixRand, so that it follows its seed: a reset
// to a seed rebuilds the table and replays the same tokens.
class RRandomData : public IRandomData, public Utility::IRandomInitializer {
public:
    // Number of tokens in the table.
    static constexpr int kTokenCount = 191;
    // Every token lies in kFirstToken..kLastToken (a uniform draw of 21,846 values).
    static constexpr uint32_t kFirstToken = 5461;
    static constexpr uint32_t kLastToken = 27306;

    // The singleton, created (and its table built) on first call. Must not run for the first
    // time while a parallel loop draws tokens.
    static RRandomData* instance();
    // Destroys the singleton; the next instance() builds a new one.
    static void finalize();

    RRandomData();
    ~RRandomData() override;
    RRandomData(const RRandomData&) = delete;
    RRandomData& operator=(const RRandomData&) = delete;

    // The token under the thread's cursor; the cursor then moves on by one, wrapping from the
    // last token to the first. Takes no lock: each thread moves only its own cursor.
    uint32_t get_airrand_token(int thread) override;
    // Sets the shared generator's seed, then frees and rebuilds the table and the cursors.
    void Reset(int s) override;

    // Number of cursors (the OpenMP maximum thread count when the table was built).
    int CursorCount() const { return cursor_count; }
    // Index of the token under a thread's cursor; -1 for a thread without a cursor.
    int CursorIndex(int thread) const;
    // Token i of the table (0 <= i < kTokenCount).
    uint32_t Token(int i) const { return tokens[i]; }

    static RRandomData* m_instance;

private:
    // Builds a new table and new cursors without freeing the previous ones.
    void buildAirrand();
    void freeAirrand();

    uint32_t* tokens = nullptr;
    uint32_t** cursors = nullptr;
    uint32_t* tokens_end = nullptr;
    int cursor_count = 0;
};

} // namespace Zantiq::Orvella::RIP
