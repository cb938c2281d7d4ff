#include "brush/engine/dab_batch.h"

#include <algorithm>
#include <cstring>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "utility/parallel_rows.h"

namespace Zantiq::Orvella::Brush {

namespace parallel_rows = Zantiq::Orvella::Utility::parallel_rows;

namespace {

// Held tiles cannot be evicted, and the dabs' copies take memory: a batch
// that reaches either bound is painted and starts again.
constexpr std::size_t kBatchMaxTiles = 16;
constexpr std::size_t kBatchMaxDabs = 1024;
constexpr std::size_t kBatchPenAlign = alignof(std::max_align_t);

bool SameCell(const tileinfo& a, const tileinfo& b) {
    return a.database[0] == b.database[0] && a.col == b.col && a.row == b.row;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

DabBatch::DabBatch(const stroke_context& stroke, bool several) : mHost(stroke.host) {
    const picture* target = mHost.main_drawing_picture ? *mHost.main_drawing_picture : nullptr;
    if (!several || mHost.dab_batch != nullptr || !brush_is_plain(stroke, target)) return;
    mOpen = true;
    mHost.dab_batch = this;
}

DabBatch::~DabBatch() {
    if (!mOpen) return;
    flush();
    mHost.dab_batch = nullptr;
}

bool DabBatch::brush_is_plain(const stroke_context& stroke, const picture* target) {
    // On one thread there is nothing to share out: dab by dab is the same
    // work without the copies.
    if (!stroke.host.batch_dabs || target == nullptr || omp_get_max_threads() < 2) return false;
    // The plain pen store with a kernel that paints from the dab and the
    // brush state over the tile's own pixels.
    const method_binding& binding = stroke.binding;
    if (binding.store != store_proc(pen_store) || binding.span == nullptr ||
        binding.warp != nullptr)
        return false;
    if (binding.tile != nullptr && binding.tile != regular_tile && binding.tile != grain_tile)
        return false;
    // The alpha blend draws its noise from a running position per thread: its
    // pixels follow the order the spans are painted in.
    static const span_proc_forms* const running_noise = find_span_proc_forms("pen_alpha_blend");
    if (running_noise != nullptr &&
        (binding.span == running_noise->scalar || binding.span == running_noise->sse ||
         binding.span == running_noise->avx2))
        return false;
    const brush_def_record& b = stroke.brush();
    // Digital wet pens also paint a wet or marker plane.
    if (b.pen_type >= 41 && b.pen_type <= 45) return false;
    // Colour taken from the clone source or picked up from the canvas, and
    // wells that sample what is under the dab, read pixels between dabs.
    if (b.clone_sample || b.bleed > 0.0001f) return false;
    IStrokeDynamics& s = StrokeDynamics::get();
    if (s.use_pixel_well(b) || s.use_pixel_well_depth(stroke.host, b)) return false;
    const brush_state_record& state = stroke.state();
    if (state.sel_row_fetched || state.pick_up_underlying) return false;
    // Depth goes through a store of its own between the colour dabs.
    if (binding.depth_span != nullptr && target->depth_db.valid() && (b.z_drawing_mask & 2))
        return false;
    return true;
}

void DabBatch::begin_dab() {
    if (mDabs.size() >= kBatchMaxDabs) flush();
    mNeedRecord = true;
}

bool DabBatch::take(contextinfo* ctx, tileinfo* info, tile_proc proc) {
    // Only large dabs start a batch; smaller ones are queued behind them.
    // Small dabs alone are painted as they come: on a busy machine a parallel
    // region can wait far longer for its workers than they take to paint.
    if (mTiles.empty() && ctx->pen != nullptr &&
        int64_t(ctx->pen->width) * ctx->pen->height < mHost.batch_dab_pixels)
        return false;
    const bool plain_tile =
        info->type == 0 && info->words[0] != nullptr && info->database[1] == nullptr &&
        info->database[2] == nullptr && info->database[3] == nullptr && ctx->pen != nullptr &&
        ctx->pen_rect != nullptr && ctx->state != nullptr && ctx->procs != nullptr &&
        !ctx->state->sel_row_fetched && !ctx->state->pick_up_underlying &&
        (proc == regular_tile || proc == grain_tile);
    // A piece belongs to the dab the pen store began; any other walk is
    // painted as it comes.
    const bool same_dab = mNeedRecord || (!mDabs.empty() && mDabs.back().source == ctx->pen &&
                                          SameRect(mDabs.back().rect, *ctx->pen_rect));
    if (!plain_tile || !same_dab) {
        // What is queued goes first: the tiles keep their dabs' order.
        flush_except(info);
        return false;
    }
    auto tile = std::find_if(mTiles.begin(), mTiles.end(),
                             [&](const queued_tile& t) { return SameCell(t.info, *info); });
    if (tile != mTiles.end() && tile->info.words[0] != info->words[0]) {
        // The cell's words moved while held: what is queued goes first.
        flush_except(info);
        return false;
    }
    bool record = mNeedRecord;
    if (tile == mTiles.end() && mTiles.size() >= kBatchMaxTiles) {
        // The walked tile is not queued, so every queued one can go; the
        // dab's record goes with them and is made again.
        flush();
        record = true;
        tile = mTiles.end();
    }
    if (record) {
        const pen_header* pen = ctx->pen;
        const std::size_t bytes = sizeof(pen_header) + std::size_t(pen->width) * std::size_t(pen->height);
        const std::size_t at = (mPens.size() + kBatchPenAlign - 1) / kBatchPenAlign * kBatchPenAlign;
        mPens.resize(at + bytes);
        std::memcpy(mPens.data() + at, pen, bytes);
        mDabs.push_back(
            {at, ctx->pen, *ctx->pen_rect, ctx->picture, proc, *ctx->state, *ctx->procs});
        mNeedRecord = false;
    }
    if (tile == mTiles.end()) {
        mTiles.push_back({*info});
        tile = mTiles.end() - 1;
    }
    const piece p = {uint16_t(tile - mTiles.begin()), uint32_t(mDabs.size() - 1)};
    // A dab visits a tile once; the check (over the dab's own pieces, the
    // last ones) keeps a repeated walk harmless.
    bool queued = false;
    for (auto q = mPieces.rbegin(); q != mPieces.rend() && q->dab == p.dab && !queued; ++q)
        queued = q->tile == p.tile;
    if (!queued) mPieces.push_back(p);
    info->keep_held = true;
    return true;
}

void DabBatch::defer_update(const Rect& r, int16_t flag) { mUpdates.push_back({r, flag}); }

void DabBatch::paint_tile(int index) {
    queued_tile& t = mTiles[size_t(index)];
    // The pieces are in the order the dabs came.
    for (const piece& p : mPieces) {
        if (p.tile != index) continue;
        queued_dab& d = mDabs[p.dab];
        auto* pen = reinterpret_cast<pen_header*>(mPens.data() + d.pen);
        const Point at = {int16_t(d.rect.top - t.info.top), int16_t(d.rect.left - t.info.left)};
        d.proc(pen, at, &t.info, d.target, &d.state, d.procs);
    }
}

void DabBatch::flush_except(const tileinfo* walking) {
    const int count = int(mTiles.size());
    // One tile: the calling thread, where a large piece may still share its
    // rows among the workers.
    const bool threads = count > 1 && omp_get_max_threads() > 1;
    // The workers read the queued tiles and each queued dab's own copies of
    // its pen, state and procedures.
    parallel_rows::for_each_balanced(0, count, threads, [&](int i) { paint_tile(i); });
    IPaintSurface& surface = PaintSurface::get();
    for (const queued_tile& t : mTiles)
        if (walking == nullptr || !SameCell(t.info, *walking))
            surface.release_cell(t.info.database[0], t.info.col, t.info.row);
    mTiles.clear();
    mPieces.clear();
    mDabs.clear();
    mPens.clear();
    for (std::size_t i = 0; i < mUpdates.size(); ++i)
        EngineStrokeHost::get().output_point_update(&mUpdates[i].rect, mUpdates[i].flag, false);
    mUpdates.clear();
}

} // namespace Zantiq::Orvella::Brush
