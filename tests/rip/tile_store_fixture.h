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
struct TestStoreHosts : Zantiq::Orvella::RIP::IRipMemoryHost, Zantiq::Orvella::RIP::IRipShellHost, Zantiq::Orvella::RIP::ITileBoundsMeasure {
    std::function<bool()> freeMemory;
    std::function<void(short)> report;
    std::function<void(FSRef&, char*)> path;
    std::function<void(Zantiq::Orvella::RIP::ITile*)> bounds;

    bool FreeMemoryRequest() override { return freeMemory && freeMemory(); }
    void ReportRipError(short code) override {
        if (report) report(code);
    }
    void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer) override {
        if (path) path(file, buffer);
    }
    void MeasureSavedTile(Zantiq::Orvella::RIP::ITile* tile) override {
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
        Zantiq::Orvella::RIP::ITileManager::finalize();
        StoreHosts().freeMemory = nullptr;
        StoreHosts().report = nullptr;
        StoreHosts().path = nullptr;
        StoreHosts().bounds = nullptr;
        Zantiq::Orvella::RIP::RipMemoryHost::set(&StoreHosts());
        Zantiq::Orvella::RIP::RipShellHost::set(&StoreHosts());
        Zantiq::Orvella::RIP::TileBoundsMeasure::set(&StoreHosts());
        Zantiq::Orvella::RIP::HostInfoStorage::gSystemReservedMemory = 0;
        Zantiq::Orvella::RIP::showSwapFileError = false;
    }

    // The manager with its budget computed and the swap file connected, then
    // its budget set to the given number of tiles.
    static Zantiq::Orvella::RIP::TileStoreProbe StartedManager(unsigned maxTiles) {
        Zantiq::Orvella::RIP::TileStoreProbe manager = Zantiq::Orvella::RIP::ITileManager::instance();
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
        for (Zantiq::Orvella::RIP::ITileControl& control : mControls) {
            control.SetConstant(fill);
        }
    }

    ~TestGrid() {
        for (Zantiq::Orvella::RIP::ITileControl& control : mControls) {
            if (Zantiq::Orvella::RIP::ITileManager::existing()) control.cleanse_undo_tile();
            Zantiq::Orvella::RIP::TileTestAccess::tile(control) = nullptr;
        }
    }

    Zantiq::Orvella::RIP::ITileControl& operator[](int i) { return mControls[size_t(i)]; }
    int size() const { return int(mControls.size()); }

    Zantiq::Orvella::RIP::ITile* Load(int i, bool forWrite) {
        Zantiq::Orvella::RIP::ITileControl& control = mControls[size_t(i)];
        Zantiq::Orvella::RIP::TileStoreProbe manager = Zantiq::Orvella::RIP::ITileManager::instance();
        Zantiq::Orvella::RIP::ITile* tile = nullptr;
#pragma omp critical(testTileLoad)
        {
            tile = control.RGetTile(false);
            if (tile) {
                tile->UpdateLRUTime();
            } else if ((tile = manager->get_free_tile(Zantiq::Orvella::RIP::gft_any, 0)) != nullptr) {
                control.AttachTile(tile);
                control.DisposeCache();
                Zantiq::Orvella::RIP::TileTestAccess::const_value(tile) = control.ConstValue();
                Zantiq::Orvella::RIP::TileTestAccess::top(tile) = Zantiq::Orvella::RIP::TileTestAccess::left(tile) = 0;
                Zantiq::Orvella::RIP::TileTestAccess::bottom(tile) = Zantiq::Orvella::RIP::TileTestAccess::right(tile) = Zantiq::Orvella::RIP::kTileSize;
                tile->UpdateLRUTime();
                if (control.Flags() & Zantiq::Orvella::RIP::CTL_CONST) {
                    Zantiq::Orvella::Utility::longfilllong(tile->Data(), Zantiq::Orvella::RIP::kTileWords, int(control.ConstValue()));
                } else if (!manager->read_tile(tile, control.SwapPos())) {
                    tile->init_tile();
                    Zantiq::Orvella::RIP::TileTestAccess::tile(control) = nullptr;
                    tile = nullptr;
                }
            }
            if (tile) {
                if (forWrite) control.DirtyTile(tile);
                Zantiq::Orvella::RIP::TileTestAccess::flags(tile) |= Zantiq::Orvella::RIP::TILE_LOCKED;
            }
        }
        return tile;
    }

    static void Release(Zantiq::Orvella::RIP::ITile* tile) {
#pragma omp critical(testTileLoad)
        Zantiq::Orvella::RIP::TileTestAccess::flags(tile) &= ~Zantiq::Orvella::RIP::TILE_LOCKED;
    }

private:
    std::vector<Zantiq::Orvella::RIP::ITileControl> mControls;
};

// The word that the tests write at position i of cell `cell`.
inline unsigned int PatternWord(int cell, int i, unsigned int round = 0) {
    unsigned int x = unsigned(cell) * 0x9E3779B1u ^ unsigned(i) * 0x85EBCA77u ^ round * 0xC2B2AE3Du;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

inline void FillPattern(Zantiq::Orvella::RIP::ITile* tile, int cell, unsigned int round = 0) {
    for (int i = 0; i < Zantiq::Orvella::RIP::kTileWords; ++i) tile->Data()[i] = PatternWord(cell, i, round);
}

// Number of words of the tile that differ from the pattern.
inline int PatternMismatches(const Zantiq::Orvella::RIP::ITile* tile, int cell, unsigned int round = 0) {
    int bad = 0;
    for (int i = 0; i < Zantiq::Orvella::RIP::kTileWords; ++i) bad += tile->Data()[i] != PatternWord(cell, i, round);
    return bad;
}
