// The pen store's tile walk: which databases of the target picture a dab
// writes, the tiles a dab rectangle touches visited in a fixed order and kept
// resident while a tile procedure works on them, the two-phase form (preload,
// lock and save for undo, then walk the preloaded tiles serially or on
// OpenMP threads, then unlock), and the per-thread scratch records of the
// store procedures.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/engine/active_brush.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::RIP {
class IPictureDatabase;
} // namespace Zantiq::Orvella::RIP

namespace Zantiq::Orvella::Brush {

struct brush_state_record;
struct dab_procs;
struct pen_header;

// Database sets a walk can take (contextinfo::type).
enum : int16_t {
    kStorePixels = 0,     // colour plane (digital watercolour: plus wet or marker)
    kStoreWet = 1,        // colour plus watercolour or depth plus wet planes
    kStoreMask = 2,       // the current mask or channel
    kStoreWetLayer = 3,   // the wet plane alone
    kStoreDepth = 4,      // colour plus depth plane
    kStoreEraser = 6,     // every plane the picture has
};

// What a store procedure knows about one dab; filled on its stack.
struct contextinfo {
    Picture::picture* picture = nullptr;
    int16_t type = 0;
    Rect* pen_rect = nullptr;   // picture coordinates, bottom and right exclusive
    brush_state_record* state = nullptr;
    pen_header* pen = nullptr;
    uint8_t flag = 0;
    // The procedures the store took for the dab (store procedures' walks).
    const dab_procs* procs = nullptr;
    // The variant the walk paints for (null: the walk paints nothing).
    const brush_def_record* brush = nullptr;
    // Tiles the walk painted (the store procedures count them).
    int tiles_painted = 0;
    // What the walk's tile procedure keeps between tiles (its caller's).
    void* walk_data = nullptr;
};

// One tile position as a tile procedure sees it. database 0 is the main
// database, 1 to 3 companions; `words` are the cells the paint surface holds
// for them (row-major, `width` words a row for 32-bit planes). Unused slots
// and cells that cannot be had are null.
struct tileinfo {
    Zantiq::Orvella::RIP::IPictureDatabase* database[4] = {};
    uint32_t* words[4] = {};
    int16_t type = 0;
    int16_t left = 0, top = 0;      // picture coordinates of the tile's corner
    int16_t width = 0, height = 0;  // 240 x 240, or 960 x 240 for 8-bit masks
    int16_t col = 0, row = 0;
    // A channel's or layer mask's column and row less the painted picture's:
    // the mask may lie elsewhere on the canvas than the picture's pixels.
    int16_t mask_dh = 0, mask_dv = 0;
    // Set by a tile procedure that keeps the cells held after the walk
    // leaves the tile (a dab batch releases them when it paints).
    bool keep_held = false;
};

using tile_walk_proc = void (*)(contextinfo*, tileinfo*);

// ---- per-thread records (engine start-up to shut-down)
// The engine's thread count, its tile records and, for the canvas row
// beneath a layer, one row of kFrisketRowPixels pixels per thread.
void allocate_store_contexts(brush_engine& engine);
void dispose_store_contexts(brush_engine& engine);
constexpr int kFrisketRowPixels = 960;

// ---- walks
// Every tile the rectangle touches, loaded when needed and locked while
// `proc` runs on it.
void for_all_tiles_touching_rect(contextinfo* ctx, tile_walk_proc proc);
// Loads and locks every tile the rectangle touches and saves each one for
// undo into `entry` (null: the canvas's newest entry). The tiles stay locked
// until unlock_tiles_touching_rect. Answers the number of tiles whose save
// was needed and could not be made (those tiles are still locked and
// painted when visited).
int preload_tiles_touching_rect(contextinfo* ctx, Picture::undo_stack_entry* entry);
void unlock_tiles_touching_rect(contextinfo* ctx);
// Walks over preloaded tiles: resident tiles only, nothing loaded or locked.
void for_all_preloaded_tiles_touching_rect(contextinfo* ctx, tile_walk_proc proc);
// The same shared among the engine's threads, each with its own tile record
// (on the calling thread alone before the records are made).
void for_all_preloaded_tiles_touching_rect_parallel(brush_engine& engine, contextinfo* ctx,
                                                    tile_walk_proc proc);

// The buffer form of the preloaded walk: the rectangle's colour pixels (and,
// when the grain source is set, its grain) are gathered into row-major
// buffers of the rectangle's size, the kernel `proc` runs on them
// once, and the pixels are copied back into the tiles. A kernel meant for a
// compute device fits this shape; none is installed by default. False when
// there is no kernel, nothing to walk, or a row could not be read or written
// (rows already written stay written).
using buffer_kernel_proc = void (*)(uint32_t* pixels, const uint8_t* grain, int width, int height,
                                    contextinfo* ctx);
bool for_all_preloaded_tiles_touching_rect_opencl(contextinfo* ctx, buffer_kernel_proc proc);

} // namespace Zantiq::Orvella::Brush
