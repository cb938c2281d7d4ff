// Tests of the airbrush token table: the range of its tokens, where each thread's cursor
// starts, the wrap of a thread's draws and the replay after a reset to the same seed.
#include "rip/random_data.h"

#include "utility/random.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Sets the OpenMP maximum thread count for the life of the object.
class ScopedThreads {
public:
    explicit ScopedThreads(int n) : mSaved(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ScopedThreads() { omp_set_num_threads(mSaved); }

private:
    int mSaved;
};

std::vector<uint32_t> Table(const RIP::RRandomData& data) {
    std::vector<uint32_t> tokens;
    for (int i = 0; i < RIP::RRandomData::kTokenCount; ++i) tokens.push_back(data.Token(i));
    return tokens;
}

TEST(RandomData, CursorsSpreadOverTheTable) {
    struct Case {
        int threads;
        std::vector<int> starts; // expected start of the first cursors
    };
    const Case cases[] = {
        {1, {0}},
        {4, {0, 47, 94, 141}},
        {191, {0, 1, 2, 190}},
        {200, {0, 0, 0, 0}}, // beyond 191 threads every cursor starts at token 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threads);
        ScopedThreads threads(c.threads);
        RIP::RRandomData data;
        ASSERT_EQ(data.CursorCount(), c.threads);
        if (c.threads == 191) {
            EXPECT_EQ(data.CursorIndex(190), 190);
        } else {
            for (size_t t = 0; t < c.starts.size(); ++t)
                EXPECT_EQ(data.CursorIndex(int(t)), c.starts[t]);
        }
        for (uint32_t token : Table(data)) {
            EXPECT_GE(token, 5461u);
            EXPECT_LE(token, 27306u);
        }
    }
}

TEST(RandomData, ThreadDrawsTheTableInOrderAndWraps) {
    ScopedThreads threads(4);
    RIP::RRandomData data;
    const std::vector<uint32_t> table = Table(data);
    for (int i = 0; i < 191 + 5; ++i)
        ASSERT_EQ(data.get_airrand_token(1), table[size_t((47 + i) % 191)]) << i;
    // Other threads' cursors did not move.
    EXPECT_EQ(data.CursorIndex(0), 0);
    EXPECT_EQ(data.CursorIndex(2), 94);
    EXPECT_EQ(data.CursorIndex(1), 47 + 5);
}

TEST(RandomData, ParallelThreadsDrawTheirOwnSequences) {
    ScopedThreads threads(4);
    RIP::RRandomData data;
    const std::vector<uint32_t> table = Table(data);
    std::vector<std::vector<uint32_t>> drawn(4);
#pragma omp parallel num_threads(4)
    {
        int t = omp_get_thread_num();
        for (int i = 0; i < 400; ++i) drawn[size_t(t)].push_back(data.get_airrand_token(t));
    }
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < int(drawn[size_t(t)].size()); ++i)
            ASSERT_EQ(drawn[size_t(t)][size_t(i)], table[size_t((t * 47 + i) % 191)]);
}

TEST(RandomData, ResetToTheSameSeedReplaysTheTable) {
    ScopedThreads threads(2);
    RIP::RRandomData data; // the generator has been used once
    data.get_airrand_token(0);
    data.Reset(12345);
    const std::vector<uint32_t> first = Table(data);
    data.Reset(777);
    EXPECT_NE(Table(data), first);
    data.Reset(12345);
    EXPECT_EQ(Table(data), first);
    EXPECT_EQ(data.CursorIndex(0), 0);
    EXPECT_EQ(data.CursorIndex(1), 95);

    // The table is the generator's low 15 bits, redrawn above 21,845, plus 5,461.
    Utility::seed = 12345;
    std::vector<uint32_t> expected;
    while (expected.size() < 191) {
        uint32_t r = uint32_t(Utility::FixRand()) & 0x7FFF;
        if (r <= 21845) expected.push_back(r + 5461);
    }
    EXPECT_EQ(first, expected);
}

TEST(RandomData, ThreadNumberBeyondTheCursorsStaysInTheTable) {
    ScopedThreads threads(4);
    RIP::RRandomData data;
    const std::vector<uint32_t> table = Table(data);
    // Thread 6 of a table built for 4 threads shares cursor 2; a negative number cursor 0.
    EXPECT_EQ(data.get_airrand_token(6), table[94]);
    EXPECT_EQ(data.CursorIndex(2), 95);
    EXPECT_EQ(data.get_airrand_token(-3), table[0]);
    EXPECT_EQ(data.CursorIndex(6), -1);
}

TEST(RandomData, SingletonIsMadeOnceUntilFinalized) {
    RIP::RRandomData::finalize();
    RIP::RRandomData* first = RIP::RRandomData::instance();
    EXPECT_EQ(RIP::RRandomData::instance(), first);
    EXPECT_EQ(RIP::RRandomData::m_instance, first);
    RIP::RRandomData::finalize();
    EXPECT_EQ(RIP::RRandomData::m_instance, nullptr);
    RIP::IRandomData* again = RIP::RRandomData::instance();
    EXPECT_NE(again, nullptr);
    RIP::RRandomData::finalize();
}

} // namespace
