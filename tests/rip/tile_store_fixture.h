// Shared set-up of the tile store tests: a fresh tile manager per test with
// its cache folder in a scratch folder, and a small grid of cells
// loaded the way the picture database loads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rip/tile.h"
#include "support/test_support.h"
#include "rip/rip_host.h"
#include "rip/tile_host_info.h"
#include "rip/tile_manager.h"
#include "rip/tile_server.h"
#include "utility/tile_memory.h"
#include "utility/word_fill.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"

using orvella_test::ScopedEnv;

// The program's answers to the store as a test sets them; an empty one gives
// the default answer (nothing freed, shown, written or measured).
struct TestStoreHosts : IRipMemoryHost, IRipShellHost, ITileBoundsMeasure {
    std::function<bool()> freeMemory;
    std::function<void(short)> report;
    std::function<void(FSRef&, char*)> path;
    std::function<void(ITile*)> bounds;

    bool FreeMemoryRequest() override { return freeMemory && freeMemory(); }
    void ReportRipError(short code) override {
        if (report) report(code);
    }
    void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) override {
        if (path) path(file, buffer);
    }
    void MeasureSavedTile(ITile* tile) override {
        if (bounds) bounds(tile);
    }
};

// The preparer registered with the utility library, or null when its default answers.
inline Zantiq::Orvella::Utility::IMemoryPreparer* RegisteredTileManager() {
    using Zantiq::Orvella::Utility::TileMemoryPreparer;
    Zantiq::Orvella::Utility::IMemoryPreparer* registered = TileMemoryPreparer::set(nullptr);
    TileMemoryPreparer::set(registered);
    return registered;
}

inline TestStoreHosts& StoreHosts() {
    static TestStoreHosts hosts;
    return hosts;
}

class TileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStore();
        mScratch.emplace("rip_tiles_");
        mRoot = mScratch->path();
        mCache = mScratch->folder("cache");
        mCacheEnv.emplace("XDG_CACHE_HOME", mCache.c_str());
    }

    void TearDown() override {
        ResetStore();
        mCacheEnv.reset();
        mScratch.reset();
    }

    static void ResetStore() {
        ITileManager::finalize();
        StoreHosts().freeMemory = nullptr;
        StoreHosts().report = nullptr;
        StoreHosts().path = nullptr;
        StoreHosts().bounds = nullptr;
        RipMemoryHost::set(&StoreHosts());
        RipShellHost::set(&StoreHosts());
        TileBoundsMeasure::set(&StoreHosts());
        Zantiq::Orvella::RIP::HostInfoStorage::gSystemReservedMemory = 0;
        showSwapFileError = false;
    }

    // The manager with its budget computed and the swap file connected, then
    // its budget set to the given number of tiles.
    static TileStoreProbe StartedManager(unsigned maxTiles) {
        TileStoreProbe manager = ITileManager::instance();
        manager->SetPhysicalMemoryUsage(75);
        manager->SetMaxTiles(maxTiles);
        return manager;
    }

    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mCache))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::optional<orvella_test::ScratchFolder> mScratch;
    std::string mRoot;
    std::string mCache;
    std::optional<ScopedEnv> mCacheEnv;
};

// A grid of cells, each starting constant at a fill value, whose tiles are
// loaded as the picture database loads them: one load at a time, an attached
// tile stamped, a missing one taken from the manager and filled from the
// cell's constant or read from its swap slot. A loaded tile stays locked
// until Release.
class TestGrid {
public:
    TestGrid(int cells, unsigned int fill) : mControls(size_t(cells)) {
        for (ITileControl& control : mControls) {
            control.SetConstant(fill);
        }
    }

    ~TestGrid() {
        for (ITileControl& control : mControls) {
            if (ITileManager::existing()) control.cleanse_undo_tile();
            TileTestAccess::tile(control) = nullptr;
        }
    }

    ITileControl& operator[](int i) { return mControls[size_t(i)]; }
    int size() const { return int(mControls.size()); }

    ITile* Load(int i, bool forWrite) {
        ITileControl& control = mControls[size_t(i)];
        TileStoreProbe manager = ITileManager::instance();
        ITile* tile = nullptr;
#pragma omp critical(testTileLoad)
        {
            tile = control.RGetTile(false);
            if (tile) {
                tile->UpdateLRUTime();
            } else if ((tile = manager->get_free_tile(gft_any, 0)) != nullptr) {
                control.AttachTile(tile);
                control.DisposeCache();
                TileTestAccess::const_value(tile) = control.ConstValue();
                TileTestAccess::top(tile) = TileTestAccess::left(tile) = 0;
                TileTestAccess::bottom(tile) = TileTestAccess::right(tile) = kTileSize;
                tile->UpdateLRUTime();
                if (control.Flags() & CTL_CONST) {
                    Zantiq::Orvella::Utility::longfilllong(tile->Data(), kTileWords,
                                                           int(control.ConstValue()));
                } else if (!manager->read_tile(tile, control.SwapPos())) {
                    tile->init_tile();
                    TileTestAccess::tile(control) = nullptr;
                    tile = nullptr;
                }
            }
            if (tile) {
                if (forWrite) control.DirtyTile(tile);
                TileTestAccess::flags(tile) |= TILE_LOCKED;
            }
        }
        return tile;
    }

    static void Release(ITile* tile) {
#pragma omp critical(testTileLoad)
        TileTestAccess::flags(tile) &= ~TILE_LOCKED;
    }

private:
    std::vector<ITileControl> mControls;
};

// The word that the tests write at position i of cell `cell`.
inline unsigned int PatternWord(int cell, int i, unsigned int round = 0) {
    unsigned int x = unsigned(cell) * 0x9E3779B1u ^ unsigned(i) * 0x85EBCA77u ^ round * 0xC2B2AE3Du;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

inline void FillPattern(ITile* tile, int cell, unsigned int round = 0) {
    for (int i = 0; i < kTileWords; ++i) tile->Data()[i] = PatternWord(cell, i, round);
}

// Number of words of the tile that differ from the pattern.
inline int PatternMismatches(const ITile* tile, int cell, unsigned int round = 0) {
    int bad = 0;
    for (int i = 0; i < kTileWords; ++i) bad += tile->Data()[i] != PatternWord(cell, i, round);
    return bad;
}
