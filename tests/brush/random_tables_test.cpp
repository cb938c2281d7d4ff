/*
 * Checks the rings of random tokens behind jitter and dither, and the pair of lookup tables in
 * ColorConverter. A ring is filled from a seed and read through one cursor per OpenMP thread, so
 * the tests look at its contents, its cursors and the way a reader wraps round. The rings
 * beRandomHelper and jitterRandomHelper and the program-wide seed are shared state, and the tests
 * that change the seed put it back afterwards. The colour tables are static and built by
 * Initialize, which has to run before they are read.
 */
#include "brush/engine/be_random_data.h"
#include "brush/engine/color_converter.h"
#include "support/current_brush.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <set>
#include <thread>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

TEST(BERandomData, TokensLieInTheirRangeAndTheWrapCopiesMatch) {
    for (bool full : {false, true}) {
        BERandomData ring(full);
        ASSERT_NE(ring.m_airrand, nullptr);
        for (int i = 0; i < BERandomData::kRingLength; ++i) {
            // A full ring spans 0 to 65535, and the other kind keeps to 5461 to 27306.
            if (full) {
                EXPECT_GE(ring.m_airrand[i], 0);
                EXPECT_LE(ring.m_airrand[i], 65535);
            } else {
                EXPECT_GE(ring.m_airrand[i], 5461);
                EXPECT_LE(ring.m_airrand[i], 27306);
            }
        }
        // The first pass checks the ring as constructed and the second checks it after Reset,
        // which must refresh the copies behind the ring along with the tokens.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < BERandomData::kWrapCopies; ++i)
                EXPECT_EQ(ring.m_airrand[BERandomData::kRingLength + i], ring.m_airrand[i]);
            ring.Reset(12345);
        }
    }
}

TEST(BERandomData, ResetRepeatsTheSequenceFromASeed) {
    BERandomData a(false), b(false);
    a.Reset(777);
    b.Reset(777);
    for (int i = 0; i < BERandomData::kRingLength; ++i)
        ASSERT_EQ(a.m_airrand[i], b.m_airrand[i]);
    b.Reset(778);
    int same = 0;
    for (int i = 0; i < BERandomData::kRingLength; ++i)
        same += a.m_airrand[i] == b.m_airrand[i];
    // Different seeds may still agree at some places by chance, so a few matches are allowed.
    EXPECT_LT(same, 20);
}

TEST(BERandomData, CursorsAreSpacedAndTheScalarReaderWrapsAfterToken190) {
    BERandomData ring(true);
    const int n = ring.cursor_count();
    ASSERT_EQ(n, omp_get_max_threads());
    // Integer division sets the spacing. With 191 tokens and four threads the step is 47, and the
    // cursors start at tokens 0, 47, 94 and 141.
    const int step = BERandomData::kRingLength / n;
    for (int t = 0; t < n; ++t)
        EXPECT_EQ(ring.m_threadCursor[t], ring.m_airrand + t * step);
    // Token 190 is the last one. It is still handed out, and the cursor then goes back to the
    // first token instead of running into the wrap copies.
    ring.thread_cursor() = ring.m_airrand + 190;
    EXPECT_EQ(ring.next_token(), ring.m_airrand[190]);
    EXPECT_EQ(ring.thread_cursor(), ring.m_airrand);
    EXPECT_EQ(ring.next_token(), ring.m_airrand[0]);
}

TEST(BERandomData, ThreadsReadTheSameRingFromTheirOwnPlaces) {
    BERandomData ring(false);
    const int n = ring.cursor_count();
    // The comparison below needs a second cursor, since it reads seen[1].
    if (n < 2)
        GTEST_SKIP() << "one OpenMP thread";
    std::vector<std::vector<int32_t>> seen(n);
#pragma omp parallel num_threads(n)
    {
        // Each thread appends to a list of its own, so no lock is needed.
        auto& mine = seen[omp_get_thread_num()];
        for (int i = 0; i < BERandomData::kRingLength; ++i)
            mine.push_back(ring.next_token());
    }
    // Thread 1 starts one step ahead of thread 0. With 191 tokens and a step of 47, its read
    // number 150 is token 197 % 191 = 6, which thread 0 reads as number 6.
    const int step = BERandomData::kRingLength / n;
    for (int i = 0; i < BERandomData::kRingLength; ++i)
        EXPECT_EQ(seen[1][i], seen[0][(i + step) % BERandomData::kRingLength]);
}

// The rings come from a seed of their own: every run of the program, and
// every ring built later, holds the same tokens whatever the program-wide
// stream has done.
TEST(BERandomData, EveryRingIsDrawnFromTheSameSeed) {
    const int saved = Utility::seed;
    const bool going = Utility::random_going;
    for (int stir : {1, 4242, 99999}) {
        Utility::seed = stir;
        Utility::random_going = true;
        // Moves the program-wide stream on by 1, 9 and 5 draws for the three seeds, so a ring that
        // drew from it would differ from the shipped one.
        for (int i = 0; i < stir % 17; ++i)
            Utility::FixRand();
        for (bool full : {false, true}) {
            BERandomData ring(full);
            const BERandomData& shipped = full ? jitterRandomHelper : beRandomHelper;
            for (int i = 0; i < BERandomData::kRingLength + BERandomData::kWrapCopies; ++i)
                ASSERT_EQ(ring.m_airrand[i], shipped.m_airrand[i]) << stir << " " << full << " " << i;
        }
    }
    Utility::seed = saved;
    Utility::random_going = going;
}

// A pixel's dither token follows from its place and the dab's: the pixels of
// a row take consecutive tokens, rows and dab positions start elsewhere.
TEST(BERandomData, DitherIndexFollowsThePixelAndTheDab) {
    std::set<int> starts;
    for (int64_t v : {-3, 0, 1, 7, 500}) {
        // The negative places matter because % in C++ keeps the sign: -250 % 191 is -59, which
        // would index before the ring. The values 189 to 191 straddle its end.
        for (int64_t h : {-250, -1, 0, 1, 189, 190, 191, 30000}) {
            const int at = BERandomData::DitherIndex(h, v, 0x50000, 0x70000);
            ASSERT_GE(at, 0);
            ASSERT_LT(at, BERandomData::kRingLength);
            EXPECT_EQ(BERandomData::DitherIndex(h + 1, v, 0x50000, 0x70000), (at + 1) % BERandomData::kRingLength);
        }
        starts.insert(BERandomData::DitherIndex(0, v, 0x50000, 0x70000));
    }
    EXPECT_EQ(starts.size(), 5u) << "rows start apart";
    std::set<int> dabs;
    // The offsets are 16.16 fixed point, so 0x100 is 1/256 of a pixel. Six positions are tried and
    // five different starts are required, which leaves room for one collision.
    for (int32_t dx : {0, 0x100, 0x8000, 0x10000, -0x10000, 0x7FFFFF00})
        dabs.insert(BERandomData::DitherIndex(10, 10, dx, 0x30000));
    EXPECT_GE(dabs.size(), 5u) << "dabs that move by 1/256 pixel or more start apart";
}

// What a recording's start and a replayed seed restart: the colour jitter
// reads its tokens from their first places again and the engine stream
// follows the program-wide seed.
TEST(BERandomData, RestartRepeatsTheJitterAndTheEngineStream) {
    const int saved = Utility::seed;
    const bool going = Utility::random_going;
    auto draw = [] {
        std::vector<double> values;
        // 200 draws are more than one ring, so the jitter cursor also passes the wrap.
        for (int i = 0; i < 200; ++i) values.push_back(double(jitterRandomHelper.next_token()));
        for (int i = 0; i < 20; ++i)
            values.push_back(Utility::urand());
        return values;
    };
    Utility::seed = 31337;
    Utility::random_going = true;
    restart_brush_random_streams(engine());
    const std::vector<double> first = draw();
    // The first draw and this call have moved the streams on, so the repeat below succeeds only if
    // the restart really rewinds them.
    Utility::FixRand();
    Utility::seed = 31337;
    restart_brush_random_streams(engine());
    EXPECT_EQ(draw(), first);
    // The jitter tokens do not depend on this seed, so the difference has to come from the 20
    // engine stream values.
    Utility::seed = 31338;
    restart_brush_random_streams(engine());
    EXPECT_NE(draw(), first);
    Utility::seed = saved;
    Utility::random_going = going;
}

TEST(ColorConverter, TablesHoldTheirTellingRows) {
    ColorConverter::Initialize();
    ASSERT_NE(ColorConverter::m_atab, nullptr);
    ASSERT_NE(ColorConverter::m_dtab, nullptr);
    const int16_t* atab = ColorConverter::m_atab;
    const uint8_t* dtab = ColorConverter::m_dtab;
    // Both tables fall as their index rises. atab takes a byte to 0 to 1023 and dtab leads back: 1
    // becomes 821, and dtab[821] is 1 again.
    const int a_rows[][2] = {{0, 1023}, {1, 821}, {2, 719}, {3, 659}, {64, 205}, {128, 102}, {192, 42}, {254, 1}, {255, 0}};
    for (const auto& r : a_rows)
        EXPECT_EQ(atab[r[0]], r[1]) << "atab[" << r[0] << "]";
    const int d_rows[][2] = {{0, 255}, {1, 253}, {2, 252}, {100, 130}, {341, 26}, {342, 25}, {821, 1}, {924, 1}, {925, 0}, {9999, 0}};
    for (const auto& r : d_rows)
        EXPECT_EQ(dtab[r[0]], r[1]) << "dtab[" << r[0] << "]";
    int round_trips = 0;
    // The way there and back may miss by one. Of the 255 values 229 return exactly and 26 do not,
    // among them 165, which comes back as 164.
    for (int v = 1; v < 256; ++v) {
        const int back = dtab[atab[v]];
        EXPECT_LE(std::abs(back - v), 1);
        round_trips += back == v;
    }
    EXPECT_EQ(round_trips, 229);
    EXPECT_EQ(dtab[atab[165]], 164);
}

TEST(ColorConverter, SecondAndConcurrentInitialiseKeepOneSetOfTables) {
    // Start from no tables, as at program start, and let threads race to the
    // first set-up: exactly one set is built (a second would leak, which the
    // leak checker reports) and it is whole.
    ColorConverter::Initialize();
    delete[] ColorConverter::m_atab;
    delete[] ColorConverter::m_dtab;
    // The freed pointers are cleared so that the threads find no tables rather than dangling ones.
    ColorConverter::m_atab = nullptr;
    ColorConverter::m_dtab = nullptr;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([] { ColorConverter::Initialize(); });
    // The tables are read only after every thread has been joined, so no set-up can still be
    // running.
    for (auto& t : threads)
        t.join();
    ASSERT_NE(ColorConverter::m_atab, nullptr);
    ASSERT_NE(ColorConverter::m_dtab, nullptr);
    EXPECT_EQ(ColorConverter::m_atab[64], 205);
    EXPECT_EQ(ColorConverter::m_dtab[341], 26);
    // A later call must keep the same array, since code may still hold a pointer into it.
    const int16_t* atab = ColorConverter::m_atab;
    ColorConverter::Initialize();
    EXPECT_EQ(ColorConverter::m_atab, atab);
}
