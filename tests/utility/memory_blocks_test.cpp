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

namespace Utility = Zantiq::Orvella::Utility;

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
    char* p = Utility::SMmalloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Utility::SMgetsize(p), 10);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{26}));
    std::memset(p, 0x5A, 10); // the whole payload is writable
    Utility::SMmfree(p);
}

TEST_F(MemoryBlocks, CallocZeroFills) {
    char* p = Utility::SMcalloc(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Utility::SMgetsize(p), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{80}));
    Utility::SMmfree(p);
}

TEST_F(MemoryBlocks, ReallocKeepsLeadingBytes) {
    char* p = Utility::SMmalloc(10);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789", 10);
    char* q = Utility::SMrealloc(p, 4);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Utility::SMgetsize(q), 4);
    EXPECT_EQ(std::memcmp(q, "0123", 4), 0);
    char* r = Utility::SMrealloc(q, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Utility::SMgetsize(r), 20);
    EXPECT_EQ(std::memcmp(r, "0123", 4), 0);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{26, 20, 36}));
    Utility::SMmfree(r);
}

// The blocks hold objects of every kind (glyph bitmaps with their list
// links, gradient stops, pixel rows): each begins on a 16-byte boundary.
TEST_F(MemoryBlocks, EveryBlockIsAlignedForAnyObject) {
    const struct {
        const char* how;
        char* (*make)(int);
    } makers[] = {
        {"SMmalloc", &Utility::SMmalloc},
        {"SMcalloc", &Utility::SMcalloc},
        {"SMrealloc", [](int n) { return Utility::SMrealloc(Utility::SMmalloc(3), n); }},
    };
    for (const auto& m : makers)
        for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 1000}) {
            char* p = m.make(n);
            ASSERT_NE(p, nullptr) << m.how << " " << n;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << m.how << " " << n;
            EXPECT_EQ(Utility::SMgetsize(p), n) << m.how;
            Utility::SMmfree(p);
        }
}

TEST_F(MemoryBlocks, FailedReallocLeavesBlockIntact) {
    char* p = Utility::SMmalloc(3);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abc", 3);
    EXPECT_EQ(Utility::SMrealloc(p, -1), nullptr);
    EXPECT_EQ(Utility::SMgetsize(p), 3);
    EXPECT_EQ(std::memcmp(p, "abc", 3), 0);
    Utility::SMmfree(p);
}

TEST_F(MemoryBlocks, BadSizesAndNullBlocksGiveNullNotCrash) {
    for (int n : {-1, -4, -5}) {
        EXPECT_EQ(Utility::SMmalloc(n), nullptr) << n;
        EXPECT_EQ(Utility::SMcalloc(n), nullptr) << n;
        EXPECT_EQ(Utility::FullNewPtr(n), nullptr) << n;
        EXPECT_EQ(Utility::FullNewHandle(n), nullptr) << n;
    }
    EXPECT_EQ(Utility::SMgetsize(nullptr), 0);
    Utility::SMmfree(nullptr);
    char* p = Utility::SMrealloc(nullptr, 6); // a null block counts as empty
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Utility::SMgetsize(p), 6);
    Utility::SMmfree(p);
    char* empty = Utility::SMmalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Utility::SMgetsize(empty), 0);
    Utility::SMmfree(empty);
}

TEST_F(MemoryBlocks, AllocatesEvenWhenNoRoomWasMade) {
    manager.answer = false;
    char* p = Utility::SMmalloc(100);
    EXPECT_NE(p, nullptr);
    Utility::SMmfree(p);
    Ptr q = Utility::FullNewPtr(100);
    EXPECT_NE(q, nullptr);
    DisposePtr(q);
}

TEST_F(MemoryBlocks, FullNewPtrAndHandleAskForTheirSize) {
    Ptr p = Utility::FullNewPtr(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 1000);
    Handle h = Utility::FullNewHandle(2000);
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
        auto* p = static_cast<unsigned char*>(Utility::NewMappedBlock(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
        size_t nonzero = 0;
        for (size_t i = 0; i < n; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << n;
        if (n > 0) std::memset(p, 0xAB, n);
        Utility::DisposeMappedBlock(p);
    }
    Utility::DisposeMappedBlock(nullptr);
    auto* big = static_cast<unsigned char*>(Utility::FullNewMappedBlock(size_t(2) << 20));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(manager.requests, (std::vector<unsigned long long>{size_t(2) << 20}));
    EXPECT_DEATH(big[(size_t(2) << 20) + 16] = 1, "");
    Utility::DisposeMappedBlock(big);
    EXPECT_EQ(Utility::FullNewMappedBlock(-1), nullptr);
}

TEST(TileMemoryPrep, AnswersTrueWithNothingRegistered) {
    TileMemoryPreparer::set(nullptr);
    EXPECT_TRUE(Zantiq::Orvella::Utility::TileMemoryPrep(1ull << 40));
    char* p = Utility::SMmalloc(8);
    EXPECT_NE(p, nullptr);
    Utility::SMmfree(p);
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
            case 0:
                Utility::filllong(dst, (unsigned long)count, kValue);
                break;
            case 1:
                Utility::longfilllong(dst, count, kValue);
                break;
            default:
                Utility::eng_filllong(dst, (unsigned short)count, kValue);
                break;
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
    Utility::longfilllong(buf, 0, 9);
    Utility::longfilllong(buf, -1, 9);
    Utility::filllong(buf, 0, 9);
    Utility::eng_filllong(buf, 0, 9);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[3], 4u);
}

TEST(WordFill, EngFillWritesFiveWordsOfExactBuffer) {
    std::vector<uint32_t> words(5, 0);
    Utility::eng_filllong(words.data(), 5, -1);
    for (uint32_t w : words) EXPECT_EQ(w, 0xFFFFFFFFu);
}

TEST(WordFill, UnalignedByteAddressStillFillsWords) {
    alignas(16) unsigned char bytes[24] = {};
    Utility::filllong(bytes + 1, 3, 0x04030201);
    const unsigned char expect[] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0};
    EXPECT_EQ(std::memcmp(bytes, expect, sizeof expect), 0);
}

} // namespace
