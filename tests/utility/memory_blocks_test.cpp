// Size-prefixed blocks, the room-making allocations and the word fills.
#include "utility/memory_blocks.h"
#include "utility/tile_memory.h"
#include "utility/word_fill.h"

#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using Zantiq::Orvella::Utility::IMemoryPreparer;
using Zantiq::Orvella::Utility::TileMemoryPreparer;

namespace {

// Records every request; answers as told.
class RecordingTileManager : public IMemoryPreparer {
public:
    bool answer = true;
    std::vector<unsigned long long> requests;
    bool memory_prep(unsigned long long bytes) override {
        requests.push_back(bytes);
        return answer;
    }
};

class MemoryBlocks : public ::testing::Test {
protected:
    void SetUp() override { TileMemoryPreparer::set(&manager); }
    void TearDown() override { TileMemoryPreparer::set(nullptr); }
    RecordingTileManager manager;
};

TEST_F(MemoryBlocks, MallocStoresSizeAndAsksForRoomWithPrefix) {
    char* p = SMmalloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SMgetsize(p), 10);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{26}));
    std::memset(p, 0x5A, 10); // the whole payload is writable
    SMmfree(p);
}

TEST_F(MemoryBlocks, CallocZeroFills) {
    char* p = SMcalloc(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SMgetsize(p), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{80}));
    SMmfree(p);
}

TEST_F(MemoryBlocks, ReallocKeepsLeadingBytes) {
    char* p = SMmalloc(10);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789", 10);
    char* q = SMrealloc(p, 4);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(SMgetsize(q), 4);
    EXPECT_EQ(std::memcmp(q, "0123", 4), 0);
    char* r = SMrealloc(q, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SMgetsize(r), 20);
    EXPECT_EQ(std::memcmp(r, "0123", 4), 0);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{26, 20, 36}));
    SMmfree(r);
}

// The blocks hold objects of every kind (glyph bitmaps with their list
// links, gradient stops, pixel rows): each begins on a 16-byte boundary.
TEST_F(MemoryBlocks, EveryBlockIsAlignedForAnyObject) {
    const struct {
        const char* how;
        char* (*make)(int);
    } makers[] = {
        {"SMmalloc", &SMmalloc},
        {"SMcalloc", &SMcalloc},
        {"SMrealloc", [](int n) { return SMrealloc(SMmalloc(3), n); }},
    };
    for (const auto& m : makers)
        for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 1000}) {
            char* p = m.make(n);
            ASSERT_NE(p, nullptr) << m.how << " " << n;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << m.how << " " << n;
            EXPECT_EQ(SMgetsize(p), n) << m.how;
            SMmfree(p);
        }
}

TEST_F(MemoryBlocks, FailedReallocLeavesBlockIntact) {
    char* p = SMmalloc(3);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abc", 3);
    EXPECT_EQ(SMrealloc(p, -1), nullptr);
    EXPECT_EQ(SMgetsize(p), 3);
    EXPECT_EQ(std::memcmp(p, "abc", 3), 0);
    SMmfree(p);
}

TEST_F(MemoryBlocks, BadSizesAndNullBlocksGiveNullNotCrash) {
    for (int n : {-1, -4, -5}) {
        EXPECT_EQ(SMmalloc(n), nullptr) << n;
        EXPECT_EQ(SMcalloc(n), nullptr) << n;
        EXPECT_EQ(FullNewPtr(n), nullptr) << n;
        EXPECT_EQ(FullNewHandle(n), nullptr) << n;
    }
    EXPECT_EQ(SMgetsize(nullptr), 0);
    SMmfree(nullptr);
    char* p = SMrealloc(nullptr, 6); // a null block counts as empty
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SMgetsize(p), 6);
    SMmfree(p);
    char* empty = SMmalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SMgetsize(empty), 0);
    SMmfree(empty);
}

TEST_F(MemoryBlocks, AllocatesEvenWhenNoRoomWasMade) {
    manager.answer = false;
    char* p = SMmalloc(100);
    EXPECT_NE(p, nullptr);
    SMmfree(p);
    Ptr q = FullNewPtr(100);
    EXPECT_NE(q, nullptr);
    DisposePtr(q);
}

TEST_F(MemoryBlocks, FullNewPtrAndHandleAskForTheirSize) {
    Ptr p = FullNewPtr(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 1000);
    Handle h = FullNewHandle(2000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 2000);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{1000, 2000}));
    DisposePtr(p);
    DisposeHandle(h);
}

// Small and large mapped blocks are zeroed and aligned and take writes up to
// their last byte; large ones fault on the first byte past the end.
TEST_F(MemoryBlocks, MappedBlocksAreZeroedAlignedAndGuardedAtTheEnd) {
    for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(3) << 20, (size_t(3) << 20) + 5}) {
        auto* p = static_cast<unsigned char*>(NewMappedBlock(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
        size_t nonzero = 0;
        for (size_t i = 0; i < n; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << n;
        if (n > 0) std::memset(p, 0xAB, n);
        DisposeMappedBlock(p);
    }
    DisposeMappedBlock(nullptr);
    auto* big = static_cast<unsigned char*>(FullNewMappedBlock(size_t(2) << 20));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{size_t(2) << 20}));
    EXPECT_DEATH(big[(size_t(2) << 20) + 16] = 1, "");
    DisposeMappedBlock(big);
    EXPECT_EQ(FullNewMappedBlock(-1), nullptr);
}

TEST(TileMemoryPrep, AnswersTrueWithNothingRegistered) {
    TileMemoryPreparer::set(nullptr);
    EXPECT_TRUE(Zantiq::Orvella::Utility::TileMemoryPrep(1ull << 40));
    char* p = SMmalloc(8);
    EXPECT_NE(p, nullptr);
    SMmfree(p);
}

// Word fills write exactly their count, whatever the alignment of dst: the
// short ones word by word, the long ones (from 64 words, a tile's row among
// them) through the C library.
TEST(WordFill, WritesExactlyCountWordsAtEveryAlignment) {
    constexpr uint32_t kGuard = 0xDEADBEEF;
    constexpr int kValue = int(0x80FF0102);
    std::vector<int> counts;
    for (int count = 0; count <= 21; ++count) counts.push_back(count);
    for (int count : {63, 64, 65, 240, 1001}) counts.push_back(count);
    for (int offset = 0; offset < 4; ++offset) {
        for (int count : counts) {
            std::vector<uint32_t> words(size_t(count) + 11 + 4, kGuard);
            uint32_t* buf = words.data() + (4 - reinterpret_cast<uintptr_t>(words.data()) / 4 % 4) % 4;
            uint32_t* dst = buf + 1 + offset;
            switch (count % 3) {
            case 0: filllong(dst, (unsigned long)count, kValue); break;
            case 1: longfilllong(dst, count, kValue); break;
            default: eng_filllong(dst, (unsigned short)count, kValue); break;
            }
            for (int i = 0; i < count + 11; ++i) {
                const bool inside = i >= 1 + offset && i < 1 + offset + count;
                EXPECT_EQ(buf[i], inside ? uint32_t(kValue) : kGuard)
                    << "offset " << offset << " count " << count << " word " << i;
            }
        }
    }
}

TEST(WordFill, NonPositiveCountsWriteNothing) {
    uint32_t buf[4] = {1, 2, 3, 4};
    longfilllong(buf, 0, 9);
    longfilllong(buf, -1, 9);
    filllong(buf, 0, 9);
    eng_filllong(buf, 0, 9);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[3], 4u);
}

TEST(WordFill, EngFillWritesFiveWordsOfExactBuffer) {
    std::vector<uint32_t> words(5, 0);
    eng_filllong(words.data(), 5, -1);
    for (uint32_t w : words) EXPECT_EQ(w, 0xFFFFFFFFu);
}

TEST(WordFill, UnalignedByteAddressStillFillsWords) {
    alignas(16) unsigned char bytes[24] = {};
    filllong(bytes + 1, 3, 0x04030201);
    const unsigned char expect[] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0};
    EXPECT_EQ(std::memcmp(bytes, expect, sizeof expect), 0);
}

} // namespace
