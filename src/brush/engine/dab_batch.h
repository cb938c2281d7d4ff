// The dabs of one stroke segment painted together. While a batch is open,
// the pen store does its bookkeeping for each dab at once on the calling
// thread (the tile held, saved for undo before its first change, marked
// written) but leaves the painting to the batch: the dab's pen and a copy of
// its brush state are queued on every tile it touches. At the end of the
// segment the tiles are painted on the worker threads, each tile applying its
// dabs in the order they came, so the pixels are those of painting dab by
// dab. Only brushes whose kernels read nothing but the dab, the brush state
// and the tile's own pixels are batched; brushes that sample the canvas go
// dab by dab.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brush/engine/brush_state.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

struct EngineContext;
struct pen_header;
struct stroke_context;

class DabBatch {
public:
    // Opens when the segment of `stroke` lays `several` dabs, the current
    // brush, the stroke's method binding and the target can be batched and no
    // batch is open; otherwise the dabs go dab by dab. (A batch of one dab only adds its copies and
    // a parallel region over its few tiles to what the dab's own rows would share out.)
    explicit DabBatch(const stroke_context& stroke, bool several = true);
    // Paints what is queued and closes.
    ~DabBatch();
    DabBatch(const DabBatch&) = delete;
    DabBatch& operator=(const DabBatch&) = delete;

    bool is_open() const { return mOpen; }
    // Whether the brush, the procedures of the stroke's binding and `target`
    // let dabs be batched.
    static bool brush_is_plain(const stroke_context& stroke, const Picture::picture* target);

    // The pen store starts a dab: its pieces that follow belong to it.
    void begin_dab();
    // Takes the current dab's piece on the walked tile, painted by `proc` at
    // the flush; the tile stays held until then. False: paint it now (what
    // was queued is painted first).
    // The piece is painted with the procedures the store took for the dab.
    bool take(contextinfo* ctx, tileinfo* info, tile_proc proc);
    // Whether dabs or display updates wait for the flush.
    bool pending() const { return !mTiles.empty() || !mUpdates.empty(); }
    // A display update of a dab, given once its pixels are painted.
    void defer_update(const Rect& r, int16_t flag);
    // Paints every queued tile and gives the deferred updates.
    void flush() { flush_except(nullptr); }

private:
    struct queued_dab {
        std::size_t pen;   // offset of the pen's copy in mPens
        const pen_header* source; // the pen as the store had it
        Rect rect;         // the dab in picture coordinates
        Picture::picture* target;
        tile_proc proc;
        brush_state_record state;
        dab_procs procs;
    };
    struct queued_tile {
        tileinfo info;
    };
    // A dab's piece on a tile, in the order the dabs came.
    struct piece {
        uint16_t tile;
        uint32_t dab;
    };
    struct deferred_update {
        Rect rect;
        int16_t flag;
    };
    // Paints and releases the queued tiles, leaving the one being walked
    // (when given) held for its walk.
    void flush_except(const tileinfo* walking);
    void paint_tile(int index);

    // The context of the stroke's engine, which names the open batch
    // (EngineContext::dab_batch) while this one is open.
    EngineContext& mHost;
    bool mOpen = false;
    bool mNeedRecord = false; // a dab was begun and has no record yet
    std::vector<unsigned char> mPens;
    std::vector<queued_dab> mDabs;
    std::vector<queued_tile> mTiles;
    std::vector<piece> mPieces;
    std::vector<deferred_update> mUpdates;
};

} // namespace Zantiq::Orvella::Brush
