// Tests of the tile pool's pixel memory: slots carved from 2 MiB-aligned
// regions, reuse of the lowest free slot, memory given back without touching
// the slots still in use, regions unmapped once empty, and huge pages asked
// for only while they come quickly; working blocks kept for the next pass.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "rip/tile.h"
#include "rip/tile_arena.h"
#include "picture_database_support.h"
#include "tile_store_fixture.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

size_t PageBytes() { return size_t(sysconf(_SC_PAGESIZE)); }

// Pages of [buffer, buffer + bytes) that are present; -1 when the range is
// not mapped at all.
long ResidentPages(const char* buffer, size_t bytes) {
    const size_t pages = (bytes + PageBytes() - 1) / PageBytes();
    std::vector<unsigned char> present(pages);
    if (::mincore(const_cast<char*>(buffer), bytes, present.data()) != 0) return errno == ENOMEM ? -1 : -2;
    long count = 0;
    for (unsigned char p : present) count += p & 1;
    return count;
}

// While it lives the system gives this process no huge pages. The kernel's
// collapse thread may otherwise, at any moment, refill a partly used 2 MiB
// chunk as one huge page, making a freed slot's pages present again (zero
// filled) between the Give and the count: the count is then the arena's
// doing alone.
class NoHugePages {
public:
    NoHugePages() : before(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0)) {
        EXPECT_EQ(::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    }
    ~NoHugePages() { ::prctl(PR_SET_THP_DISABLE, before > 0 ? 1 : 0, 0, 0, 0); }
    NoHugePages(const NoHugePages&) = delete;
    NoHugePages& operator=(const NoHugePages&) = delete;

private:
    int before;
};

// What the mapping holding `address` was advised about huge pages, from its
// flags in /proc/self/smaps: "hg" (asked for), "nh" (refused) or "" (neither).
std::string HugePageAdvice(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream words(line.substr(8));
            for (std::string word; words >> word;)
                if (word == "hg" || word == "nh") return word;
            return "";
        }
    }
    ADD_FAILURE() << "no mapping holds " << address;
    return "?";
}

// Every word of a slot holds a value of its own.
void Mark(char* slot, uint32_t value) {
    auto* words = reinterpret_cast<uint32_t*>(slot);
    for (int i = 0; i < RIP::kTileWords; ++i) words[i] = value + uint32_t(i);
}
bool Marked(const char* slot, uint32_t value) {
    const auto* words = reinterpret_cast<const uint32_t*>(slot);
    for (int i = 0; i < RIP::kTileWords; ++i)
        if (words[i] != value + uint32_t(i)) return false;
    return true;
}

TEST(TileArena, SlotsArePageAlignedTilesPackedInAlignedRegions) {
    RIP::TileArena arena;
    EXPECT_GE(arena.SlotBytes(), size_t(RIP::kTileBytes));
    EXPECT_EQ(arena.SlotBytes() % PageBytes(), 0u);
    EXPECT_LT(arena.SlotBytes() - size_t(RIP::kTileBytes), PageBytes());
    ASSERT_EQ(arena.SlotsPerRegion(), RIP::TileArena::kRegionBytes / arena.SlotBytes());
    // A region's slots one after another from its 2 MiB-aligned start, present
    // and writable whole; one more slot opens a second region.
    std::vector<char*> slots;
    for (size_t i = 0; i <= arena.SlotsPerRegion(); ++i) slots.push_back(arena.Take());
    ASSERT_EQ(arena.RegionCount(), 2u);
    EXPECT_EQ(arena.SlotsInUse(), slots.size());
    const uintptr_t base = reinterpret_cast<uintptr_t>(slots[0]);
    EXPECT_EQ(base % RIP::TileArena::kChunkBytes, 0u);
    for (size_t i = 0; i < arena.SlotsPerRegion(); ++i) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(slots[i]), base + i * arena.SlotBytes()) << i;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.back()) % RIP::TileArena::kChunkBytes, 0u);
    for (size_t i = 0; i < slots.size(); ++i) Mark(slots[i], uint32_t(i) << 20);
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_TRUE(Marked(slots[i], uint32_t(i) << 20)) << i;
    // The lowest free slot is taken first, in the lowest region with room.
    arena.Give(slots[5]);
    arena.Give(slots[3]);
    EXPECT_EQ(arena.Take(), slots[3]);
    EXPECT_EQ(arena.Take(), slots[5]);
    // A buffer that is not a slot in use is ignored.
    arena.Give(nullptr);
    arena.Give(slots[1] + 64);
    char outside[64];
    arena.Give(outside);
    EXPECT_EQ(arena.SlotsInUse(), slots.size());
    // A region goes once its last slot is given back.
    arena.Give(slots.back());
    EXPECT_EQ(arena.RegionCount(), 1u);
    EXPECT_EQ(ResidentPages(slots.back(), RIP::kTileBytes), -1);
    for (size_t i = 0; i + 1 < slots.size(); ++i) arena.Give(slots[i]);
    EXPECT_EQ(arena.RegionCount(), 0u);
    EXPECT_EQ(arena.SlotsInUse(), 0u);
    EXPECT_EQ(ResidentPages(slots[0], RIP::kTileBytes), -1);
}

// A slot given back releases its pages (a chunk no slot uses goes whole) and
// never those of a slot still in use, whichever chunks they share.
TEST(TileArena, GivingBackReleasesOnlyTheFreedSlotsMemory) {
    const NoHugePages counted;
    RIP::TileArena arena;
    // Enough slots to cover the first three chunks and part of the fourth.
    const size_t count = 3 * RIP::TileArena::kChunkBytes / arena.SlotBytes() + 2;
    struct Case {
        const char* name;
        std::vector<size_t> given;  // in this order
    };
    const size_t straddling = RIP::TileArena::kChunkBytes / arena.SlotBytes(); // spans chunks 0 and 1
    const Case cases[] = {
        {"first slot, its chunk still in use", {0}},
        {"a slot across two chunks, both still in use", {straddling}},
        {"a slot's neighbours first, then the slot across two chunks", {straddling + 1, straddling - 1, straddling}},
        {"every slot of the second chunk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> given = c.given;
        if (given.empty())
            for (size_t i = 0; i < count; ++i) {
                const size_t start = i * arena.SlotBytes(), end = start + arena.SlotBytes();
                if (end > RIP::TileArena::kChunkBytes && start < 2 * RIP::TileArena::kChunkBytes) given.push_back(i);
            }
        std::vector<char*> slots;
        for (size_t i = 0; i < count; ++i) {
            slots.push_back(arena.Take());
            Mark(slots.back(), uint32_t(i) << 20);
        }
        std::vector<bool> out(count, false);
        for (size_t i : given) {
            arena.Give(slots[i]);
            out[i] = true;
            for (size_t j = 0; j < count; ++j)
                if (!out[j]) ASSERT_TRUE(Marked(slots[j], uint32_t(j) << 20)) << "slot " << j << " after " << i;
            // The freed slot's pages are gone (slots share no page).
            EXPECT_EQ(ResidentPages(slots[i], arena.SlotBytes()), 0) << i;
        }
        for (size_t i = 0; i < count; ++i)
            if (!out[i]) arena.Give(slots[i]);
        ASSERT_EQ(arena.RegionCount(), 0u);
    }
}

// A working block comes aligned to a chunk with its pages present; given
// back, it is kept and handed again to a request it holds, while a larger
// request, or one after the pool asked for memory, maps a fresh block and
// the kept one goes back to the system.
TEST(TileArena, WorkingBlocksArePresentAndTheLastGivenIsReused) {
    RIP::TileArena arena;
    const size_t bytes = 3 * RIP::TileArena::kChunkBytes + 12345;
    const struct {
        const char* name;
        size_t second;      // the request after the first block is given back
        bool release;       // the kept block released between
        bool reused;
    } cases[] = {
        {"the same size", bytes, false, true},
        {"a smaller one", RIP::TileArena::kChunkBytes, false, true},
        {"a larger one", bytes + 2 * RIP::TileArena::kChunkBytes, false, false},
        {"after the release", bytes, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char* first = arena.TakeBlock(bytes);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % RIP::TileArena::kChunkBytes, 0u);
        const size_t pages = (bytes + PageBytes() - 1) / PageBytes();
        EXPECT_EQ(ResidentPages(first, bytes), long(pages));
        first[0] = 7;
        arena.GiveBlock(first);
        EXPECT_EQ(ResidentPages(first, bytes), long(pages)) << "kept";
        if (c.release) {
            arena.ReleaseKeptBlock();
            EXPECT_EQ(ResidentPages(first, bytes), -1) << "released";
        }
        char* second = arena.TakeBlock(c.second);
        ASSERT_NE(second, nullptr);
        // A fresh block reads zero (it may lie where the old one was).
        EXPECT_EQ(second[0] == 7, c.reused);
        if (c.reused) EXPECT_EQ(second, first);
        EXPECT_EQ(ResidentPages(second, c.second), long((c.second + PageBytes() - 1) / PageBytes()));
        second[c.second - 1] = 1;
        arena.GiveBlock(second);
        arena.ReleaseKeptBlock();
        EXPECT_EQ(ResidentPages(second, c.second), -1);
    }
    EXPECT_EQ(arena.TakeBlock(0), nullptr);
}

TEST(HugePageGate, TheSystemsSettingOffersHugePagesUnlessItIsNever) {
    const struct {
        const char* setting;
        bool offered;
    } cases[] = {
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", true},
        {"always madvise [never]\n", false},
        {"", false},         // no setting: no huge pages in the system
        {"[never", false},   // cut short
        {"always madvise never", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RIP::HugePagesOffered(c.setting), c.offered) << '"' << c.setting << '"';
}

// The fills since the last pause, up to a window of them, stop the asking for
// a pause once they took together more than a window's worth of the bound: one
// stall among quick fills does not, stalls that go on do. A stop before a
// whole window of fills has kept under the bound doubles the next pause, up to
// the longest; fills under way during a pause change nothing; a window kept
// under the bound brings the first pause back.
TEST(HugePageGate, SlowFillsStopTheAskingForAPauseThatGrowsWhileFillsStaySlow) {
    using Clock = RIP::HugePageGate::Clock;
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    constexpr int kWindow = int(RIP::HugePageGate::kWindow);
    const Clock::duration budget = RIP::HugePageGate::kSlowFill * kWindow;
    const Clock::time_point t0 = Clock::time_point() + std::chrono::hours(100);
    const struct Step {
        const char* what;
        Clock::duration at;    // since t0
        Clock::duration took;  // of each fill ending then; negative: none
        int count;             // fills
        Clock::duration probe; // after `at`, when Asks is read
        bool asks;
    } steps[] = {
        {"before any fill", seconds(0), microseconds(-1), 0, seconds(0), true},
        {"quick fills", seconds(0), microseconds(60), 3, seconds(0), true},
        {"one stall among quick fills", seconds(0), milliseconds(5), 1, seconds(0), true},
        {"more quick fills", seconds(0), microseconds(60), kWindow - 4, seconds(0), true},
        {"a window of fills at the bound", seconds(0), RIP::HugePageGate::kSlowFill, kWindow, seconds(0), true},
        {"one more microsecond over the window", seconds(1), RIP::HugePageGate::kSlowFill + microseconds(1), 1,
         seconds(0), false},
        {"still paused", seconds(1), microseconds(-1), 0, milliseconds(4999), false},
        {"slow fills under way in the pause", seconds(2), budget, 3, milliseconds(3999), false},
        {"the first pause ends", seconds(6), microseconds(-1), 0, seconds(0), true},
        {"a stall as long as the window: twice the pause", seconds(6), budget + microseconds(1), 1,
         milliseconds(9999), false},
        {"the second pause ends", seconds(16), microseconds(-1), 0, seconds(0), true},
        {"stalls that go on: four times", seconds(16), milliseconds(4), 5, milliseconds(19999), false},
        {"the third pause ends", seconds(36), microseconds(-1), 0, seconds(0), true},
        {"a window of quick fills", seconds(36), microseconds(30), kWindow, seconds(0), true},
        {"a stop after it: the first pause", seconds(37), budget * 2, 1, seconds(5), true},
    };
    RIP::HugePageGate gate(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.count; ++i) gate.NoteFill(step.took, t0 + step.at);
        EXPECT_EQ(gate.Asks(t0 + step.at + step.probe), step.asks);
    }
    // Slow fills, each after the pause before it, grow the pause to the
    // longest and no further.
    RIP::HugePageGate growing(true);
    Clock::time_point now = t0;
    Clock::duration pause = RIP::HugePageGate::kFirstPause;
    for (int i = 0; i < 10; ++i) {
        growing.NoteFill(budget * 2, now);
        EXPECT_FALSE(growing.Asks(now + pause - microseconds(1))) << i;
        EXPECT_TRUE(growing.Asks(now + pause)) << i;
        now += pause;
        pause = std::min<Clock::duration>(2 * pause, RIP::HugePageGate::kLongestPause);
    }
    EXPECT_EQ(pause, RIP::HugePageGate::kLongestPause);
    // A system that offers none is never asked.
    RIP::HugePageGate none(false);
    none.NoteFill(microseconds(10), t0);
    EXPECT_FALSE(none.Asks(t0));
}

// The arena's regions are advised as the gate says: at the making of a region
// and at each slot that starts a chunk no slot uses, whose fill is timed. One
// slow fill (every fill is slow against a bound of zero) turns the region's
// asking off at its next chunk, and the next region made in the pause asks
// for none; quick fills keep them asking. Pixels are kept in every case.
TEST(TileArena, RegionsAskForHugePagesWhileTheyComeQuickly) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "the system has no huge pages to ask for";
    const struct {
        const char* name;
        bool offered;
        std::chrono::steady_clock::duration slow;
        const char *first, *next_chunk, *next_region;  // advice after each
    } cases[] = {
        {"the system offers none", false, std::chrono::hours(1), "", "", ""},
        {"quick fills", true, std::chrono::hours(1), "hg", "hg", "hg"},
        {"one slow fill", true, std::chrono::steady_clock::duration::zero(), "hg", "nh", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RIP::TileArena arena{RIP::HugePageGate(c.offered, c.slow)};
        const size_t straddling = RIP::TileArena::kChunkBytes / arena.SlotBytes(); // the first slot in chunk 1
        std::vector<char*> slots;
        slots.push_back(arena.Take());
        ASSERT_NE(slots[0], nullptr);
        EXPECT_EQ(HugePageAdvice(slots[0]), c.first);
        while (slots.size() <= straddling) slots.push_back(arena.Take());
        EXPECT_EQ(HugePageAdvice(slots[0]), c.next_chunk);
        while (arena.RegionCount() < 2) slots.push_back(arena.Take());
        EXPECT_EQ(HugePageAdvice(slots.back()), c.next_region);
        for (size_t i = 0; i < slots.size(); ++i) Mark(slots[i], uint32_t(i) << 20);
        for (size_t i = 0; i < slots.size(); ++i) EXPECT_TRUE(Marked(slots[i], uint32_t(i) << 20)) << i;
        for (char* slot : slots) arena.Give(slot);
        EXPECT_EQ(arena.RegionCount(), 0u);
    }
}

// The pool's tiles come from its arena and go back to it when the pool
// shrinks for memory another part of the program needs.
class TileArenaPoolTest : public TileStoreTest {};

TEST_F(TileArenaPoolTest, ShrinkingThePoolGivesTheMemoryBack) {
    RIP::TileStoreProbe manager = StartedManager(40);
    std::vector<RIP::ITile*> grabbed;
    for (int i = 0; i < 30; ++i) grabbed.push_back(manager->grab_tile());
    for (RIP::ITile* tile : grabbed) ASSERT_NE(tile, nullptr);
    EXPECT_EQ(manager->TileMemory().SlotsInUse(), 30u);
    for (RIP::ITile* tile : grabbed) manager->ungrab_tile(tile);
    // All but one tile go.
    manager->memory_prep(manager->GetTotalMemForApp());
    EXPECT_EQ(manager->get_n_tiles(), 1u);
    EXPECT_EQ(manager->TileMemory().SlotsInUse(), 1u);
    EXPECT_EQ(manager->TileMemory().RegionCount(), 1u);
}

// A steady run of pictures made, written whole and thrown away (as commits
// make new layers and undo or replace them) takes its tiles from the pool:
// after the first, no slot is handed out again and no memory is faulted in
// anew, while a picture larger than any before takes only the tiles it lacks.
TEST_F(TileArenaPoolTest, SteadyRunOfPicturesReusesThePoolsTiles) {
    RIP::TileStoreProbe manager = StartedManager(64);
    struct Round {
        short width, height;
        uint64_t newSlots;  // handed out by the arena in this round
    };
    const Round rounds[] = {
        {720, 480, 6},   // the first picture: every tile new
        {720, 480, 0},   // the same again: all from the pool
        {480, 480, 0},   // smaller: all from the pool
        {960, 480, 2},   // larger: two more
        {960, 480, 0},
    };
    RIP::TileArena& arena = manager->TileMemory();
    for (const Round& round : rounds) {
        SCOPED_TRACE(testing::Message() << round.width << " x " << round.height);
        const uint64_t before = arena.SlotsHandedOut();
        DatabasePtr db = MakeDatabase(round.width, round.height, 0);
        ASSERT_TRUE(db->IsValid());
        std::vector<unsigned int> row(size_t(round.width));
        for (int y = 0; y < round.height; ++y) {
            for (int x = 0; x < round.width; ++x) row[size_t(x)] = PixelWord(x, y);
            ASSERT_EQ(db->pb_put(short(y), 0, round.width, row.data()), RIP::PixelStatus::done);
        }
        EXPECT_EQ(AttachedTiles(*db), (round.width / RIP::kTileSize) * (round.height / RIP::kTileSize));
        EXPECT_EQ(arena.SlotsHandedOut() - before, round.newSlots);
        EXPECT_EQ(db->GetPixel(round.height - 1, round.width - 1), PixelWord(round.width - 1, round.height - 1));
    }
    // The pool keeps what the largest picture needed, no more.
    EXPECT_EQ(arena.SlotsInUse(), 8u);
}

} // namespace
