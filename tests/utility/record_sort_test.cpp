// The record sort: ascending order, the records kept, every size of record
// and count, and no reads outside the array.
#include "utility/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Records are keyed by their first 4 bytes (or first byte for short ones);
// the rest of the record is payload that must travel with the key.
short g_recordSize = 0;

uint32_t keyOf(const void* p) {
    if (g_recordSize < 4) return *static_cast<const unsigned char*>(p);
    uint32_t k;
    std::memcpy(&k, p, 4);
    return k;
}

bool greaterByKey(void* a, void* b) { return keyOf(a) > keyOf(b); }

std::vector<char> makeRecords(size_t n, short size, uint32_t keyRange, std::mt19937& rng) {
    std::vector<char> data(n * size_t(size));
    for (size_t i = 0; i < n; ++i) {
        char* rec = data.data() + i * size_t(size);
        const uint32_t key = rng() % keyRange;
        if (size < 4) {
            rec[0] = char(key & 0xFF);
        } else {
            std::memcpy(rec, &key, 4);
        }
        for (short b = (size < 4 ? 1 : 4); b < size; ++b) rec[b] = char(key * 7 + uint32_t(b)); // payload
    }
    return data;
}

// The multiset of records as strings, for a permutation check.
std::vector<std::string> recordSet(const std::vector<char>& data, short size) {
    std::vector<std::string> out;
    for (size_t i = 0; i < data.size(); i += size_t(size)) out.emplace_back(data.data() + i, size_t(size));
    std::sort(out.begin(), out.end());
    return out;
}

void expectSorted(const std::vector<char>& data, short size) {
    for (size_t i = size_t(size); i < data.size(); i += size_t(size))
        ASSERT_LE(keyOf(data.data() + i - size_t(size)), keyOf(data.data() + i)) << "record " << i / size_t(size);
}

struct SortCase {
    size_t n;
    short size;
    uint32_t keyRange; // small ranges give many equal keys
};

class RecordSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(RecordSort, BothFormsSortAscendingAndKeepRecords) {
    const SortCase c = GetParam();
    g_recordSize = c.size;
    std::mt19937 rng(uint32_t(c.n * 31 + size_t(c.size)));
    for (int form = 0; form < 2; ++form) {
        // Exact-size heap arrays so that a read past either end is caught.
        std::vector<char> data = makeRecords(c.n, c.size, c.keyRange, rng);
        const auto before = recordSet(data, c.size);
        if (form == 0)
            Utility::quicksort(data.data(), c.n, c.size, greaterByKey);
        else
            Utility::lquicksort(data.data(), c.n, c.size, greaterByKey);
        expectSorted(data, c.size);
        EXPECT_EQ(recordSet(data, c.size), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordSort,
                         ::testing::Values(SortCase{0, 4, 100}, SortCase{1, 4, 100}, SortCase{2, 4, 100},
                                           SortCase{10, 4, 1000}, SortCase{11, 4, 1000}, SortCase{12, 8, 1000},
                                           SortCase{23, 3, 5}, SortCase{100, 1, 256}, SortCase{1000, 12, 2},
                                           SortCase{5000, 256, 100000}, SortCase{40000, 4, 1u << 30},
                                           SortCase{40000, 4, 3}));

// Already ordered, reversed and organ-pipe inputs take the partition paths
// that sentinels must bound.
TEST(RecordSortShapes, OrderedReversedAndOrganPipe) {
    g_recordSize = 4;
    const size_t n = 3001;
    std::vector<std::vector<uint32_t>> inputs(3, std::vector<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        inputs[0][i] = uint32_t(i);
        inputs[1][i] = uint32_t(n - i);
        inputs[2][i] = uint32_t(i < n / 2 ? i : n - i);
    }
    for (auto& v : inputs) {
        auto expect = v;
        std::sort(expect.begin(), expect.end());
        Utility::lquicksort(reinterpret_cast<char*>(v.data()), n, 4, greaterByKey);
        EXPECT_EQ(v, expect);
    }
}

TEST(RecordSortShapes, RecordSizeOutsideBufferSortsNothing) {
    std::vector<char> data = {5, 4, 3, 2, 1, 0};
    const auto before = data;
    for (short size : {short(0), short(-1), short(257)}) {
        Utility::quicksort(data.data(), 2, size, greaterByKey);
        Utility::lquicksort(data.data(), 2, size, greaterByKey);
        EXPECT_EQ(data, before) << size;
    }
    Utility::quicksort(nullptr, 5, 1, greaterByKey);
    Utility::lquicksort(data.data(), 6, 1, nullptr);
    EXPECT_EQ(data, before);
}

} // namespace
