// Memory running out in the middle of a command: the store gives back the
// tiles that hold one word throughout (their cells keep it as a constant),
// every other tile that holds pixels stays where it is, the pool stops
// growing and every tile it could still hand out is held here. A write that
// needs a tile not made yet is then refused, while the pictures can still be
// read. A test lets the command make what it needs, then holds at the moment
// it chooses.
#pragma once

#include <algorithm>
#include <vector>

#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "rip/tile_store_probe.h"
#include "utility/queues.h"

namespace orvella_test {

class HeldTiles {
public:
    HeldTiles() = default;
    HeldTiles(const HeldTiles&) = delete;
    HeldTiles& operator=(const HeldTiles&) = delete;
    ~HeldTiles() { ReleaseAll(); }

    void HoldAll() {
        namespace RIP = Zantiq::Orvella::RIP;
        RIP::TileStoreProbe pool = RIP::ITileManager::instance();
        if (!mCapped) {
            mBudget = pool->GetMaxTiles();
            mCapped = true;
        }
        // Locked, not pinned: a request for a tile then fails at once rather
        // than waiting for a pin to go.
        for (Zantiq::Orvella::Utility::queue* link = pool->TileListHead()->next; link != pool->TileListHead();
             link = link->next) {
            RIP::ITile* tile = RIP::ITile::FromListLink(link);
            if (tile->Flags() & (RIP::TILE_FREE | RIP::TILE_LOCKED | RIP::TILE_GRABBED)) continue;
            // (The test's thread is the only one that uses the tiles now.)
            if (tile->Control() != nullptr && tile->Pins() == 0 && OneWord(tile) && pool->flush_tile(tile, true))
                continue;
            tile->Lock();
            mKept.push_back(tile);
        }
        // The pool makes no more than its scratch allowance past the cap;
        // then the cap comes down to what the budget counts, so that no tile
        // is made ahead in the background either (one made meanwhile is held
        // too).
        pool->SetMaxTiles(unsigned(pool->get_n_tiles()) > 1 ? unsigned(pool->get_n_tiles()) : 1u);
        while (RIP::ITile* t = pool->grab_tile()) mHeld.push_back(t);
        pool->SetMaxTiles(unsigned(std::max(1LL, (long long)pool->BudgetedTiles())));
        while (RIP::ITile* t = pool->grab_tile()) mHeld.push_back(t);
    }
    // Lets the kept tiles go, gives every held one back and the pool its
    // budget.
    void ReleaseAll() {
        namespace RIP = Zantiq::Orvella::RIP;
        for (RIP::ITile* t : mKept) t->Unlock();
        mKept.clear();
        RIP::TileStoreProbe pool = RIP::ITileManager::instance();
        for (RIP::ITile* t : mHeld) pool->ungrab_tile(t);
        mHeld.clear();
        if (mCapped) pool->SetMaxTiles(mBudget);
        mCapped = false;
    }

private:
    static bool OneWord(const Zantiq::Orvella::RIP::ITile* tile) {
        const unsigned int* words = tile->Data();
        for (int i = 1; i < Zantiq::Orvella::RIP::kTileWords; ++i)
            if (words[i] != words[0]) return false;
        return true;
    }

    std::vector<Zantiq::Orvella::RIP::ITile*> mHeld, mKept;
    unsigned mBudget = 0;
    bool mCapped = false;
};

} // namespace orvella_test
