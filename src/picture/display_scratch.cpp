// The display code's per-thread scratch: grabbed tile buffers and the four run
// buffers of each thread, sized by the OpenMP thread count.
#include "picture/display_scratch.h"

#include <omp.h>

#include <cstdlib>
#include <new>

#include "picture/tile_store.h"
#include "rip/grabbed_tiles.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace display_scratch {
namespace {

// Keeps display scratch in file-level arrays indexed by OpenMP thread number, so that each thread
// of a team works in its own buffers without locking. ensure() makes the arrays, and reallocate()
// then hangs the run blocks on them, so it fails until ensure() has run. release_all() undoes both
// and zeroes the counts, after which ensure() can build everything again for a new thread count.
// The tile manager reaches release_all() through a registered holder.
buffer_guard* gGuards = nullptr;
int gGuardCount = 0;
int gMaxBuffers = 0;
// Indexed by buffer first and thread second: gPpof[q][t] is buffer q of thread t. Only the
// gPpof[0] entries own memory; the other three point into the same block.
unsigned int** gPpof[4] = {nullptr, nullptr, nullptr, nullptr};
int gPpofPixels = 0;
int gMaxTiles = 0;
RIP::ITile** gWetTiles = nullptr;
RIP::ITile** gMarkerTiles = nullptr;
RIP::ITile** gCombineTiles = nullptr;

template <class T>
T* ZeroedArray(int count) {
    // Zeroed entries mean "nothing here yet", which the freeing loops rely on. At least one
    // element is requested, because calloc of zero bytes may return null and look like a failure.
    return static_cast<T*>(std::calloc(size_t(count > 0 ? count : 1), sizeof(T)));
}

void UngrabArray(RIP::ITile**& tiles) {
    if (tiles == nullptr) return;
    for (int i = 0; i < gMaxTiles; ++i) tile_store::ungrab_tile(tiles[i]);
    std::free(tiles);
    tiles = nullptr;
}

void FreeRunBlocks() {
    // The four buffers of a thread are quarters of one block held by the first.
    if (gPpof[0])
        for (int i = 0; i < gMaxBuffers; ++i) std::free(gPpof[0][i]);
    // All four arrays are cleared, not just the owner, since the other three would otherwise point
    // into freed blocks.
    for (unsigned int**& array : gPpof)
        if (array)
            for (int i = 0; i < gMaxBuffers; ++i) array[i] = nullptr;
    gPpofPixels = 0;
}

// The scratch holds grabbed tiles: it goes whenever the tile manager
// finishes, so that no tile is given back to a pool already gone (and the
// next document makes it again from the new pool).
class ScratchTiles final : public RIP::IGrabbedTileHolder {
public:
    ScratchTiles() : mRegistration(*this) {}
    void give_back_grabbed_tiles() override { release_all(); }

private:
    RIP::GrabbedTileRegistration mRegistration;
};

} // namespace

void ensure() {
    // Never destroyed, so that a finish during the process's exit still
    // gives the scratch back.
    static ScratchTiles* const holder = new ScratchTiles;
    (void)holder;
    const int threads = omp_get_max_threads();
    if (gGuards == nullptr) {
        gGuards = ZeroedArray<buffer_guard>(threads);
        if (gGuards) {
            for (int t = 0; t < threads; ++t)
                for (int s = 0; s < buffer_guard::kSlots; ++s) {
                    RIP::ITile* tile = tile_store::grab_tile();
                    gGuards[t].tiles[s] = tile;
                    gGuards[t].buffers[s] = tile_store::tile_pixels(tile);
                }
            gGuardCount = threads;
        }
    }
    // The count changes only when no array exists. If some survive, a missing one is made at their
    // size, so one bound fits all four even when the thread count has changed since.
    if (gPpof[0] == nullptr && gPpof[1] == nullptr && gPpof[2] == nullptr && gPpof[3] == nullptr)
        gMaxBuffers = threads;
    for (unsigned int**& array : gPpof)
        if (array == nullptr) array = ZeroedArray<unsigned int*>(gMaxBuffers);
    // Four entries a thread, one for each tile position: thread 2 uses slots 8 to 11.
    if (gWetTiles == nullptr && gMarkerTiles == nullptr && gCombineTiles == nullptr)
        gMaxTiles = 4 * threads;
    for (RIP::ITile*** array : {&gWetTiles, &gMarkerTiles, &gCombineTiles})
        if (*array == nullptr) *array = ZeroedArray<RIP::ITile*>(gMaxTiles);
}

void release_all() {
    if (gGuards) {
        for (int t = 0; t < gGuardCount; ++t)
            for (int s = 0; s < buffer_guard::kSlots; ++s) {
                tile_store::ungrab_tile(gGuards[t].tiles[s]);
                gGuards[t].tiles[s] = nullptr;
                gGuards[t].buffers[s] = nullptr;
            }
        std::free(gGuards);
        gGuards = nullptr;
        gGuardCount = 0;
    }
    // Must come before the arrays are freed and gMaxBuffers is zeroed, as it finds the blocks
    // through both.
    FreeRunBlocks();
    for (unsigned int**& array : gPpof) {
        std::free(array);
        array = nullptr;
    }
    UngrabArray(gWetTiles);
    UngrabArray(gMarkerTiles);
    UngrabArray(gCombineTiles);
    gMaxBuffers = 0;
    gMaxTiles = 0;
}

buffer_guard* buffer_guards() { return gGuards; }
int buffer_guard_count() { return gGuardCount; }
int max_buffers() { return gMaxBuffers; }
int max_tiles() { return gMaxTiles; }
RIP::ITile** wet_tiles() { return gWetTiles; }
RIP::ITile** marker_tiles() { return gMarkerTiles; }
RIP::ITile** combine_tiles() { return gCombineTiles; }

unsigned int* run_buffer(int which) {
    const int thread = omp_get_thread_num();
    unsigned int** array = gPpof[which];
    // A team larger than the one the arrays were made for gets null for its extra threads.
    if (array == nullptr || thread >= gMaxBuffers) return nullptr;
    return array[thread];
}

int pixel_count() { return gPpofPixels; }

bool reallocate(int pixels) {
    // The old blocks go first, so contents are not carried over and pointers obtained earlier
    // become invalid, even when the call fails.
    FreeRunBlocks();
    if (pixels <= 0) return false;
    for (unsigned int** array : gPpof)
        if (array == nullptr) return false;
    for (int t = 0; t < gMaxBuffers; ++t) {
        // Sixteen bytes a pixel is four buffers of 4-byte words. For 1000 pixels the block is
        // 16000 bytes and the buffers start at words 0, 1000, 2000 and 3000.
        auto* block = static_cast<unsigned int*>(std::malloc(size_t(pixels) * 16));
        if (block == nullptr) {
            FreeRunBlocks();
            return false;
        }
        for (int q = 0; q < 4; ++q) gPpof[q][t] = block + size_t(q) * size_t(pixels);
    }
    // Set last, so a nonzero length means every thread's block was allocated.
    gPpofPixels = pixels;
    return true;
}

} // namespace display_scratch

unsigned int* get_ppof_buf() { return display_scratch::run_buffer(0); }
unsigned int* get_ppof_buf2() { return display_scratch::run_buffer(1); }
unsigned int* get_ppof_buf3() { return display_scratch::run_buffer(2); }
unsigned int* get_ppof_buf4() { return display_scratch::run_buffer(3); }
int get_ppof_pixel_cnt() { return display_scratch::pixel_count(); }
bool reallocate_ppof_buffer(int pixels) { return display_scratch::reallocate(pixels); }

} // namespace Zantiq::Orvella::Picture
