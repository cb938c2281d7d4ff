// Image Warp through the effects framework: the whole target is copied into
// memory, then each row of the effect rectangle is warped from the copy,
// blended through the selection when one limits it, and written back.
#include "effects/surface/image_warp_effect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "effects/surface/image_warp_script.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The title of the pass, in string list 1.
constexpr short kImageWarpTitle = 274;

} // namespace

bool ImageWarpArguments::addWarpFunc(ImageWarpFunction kind, short startH, short startV, short endH, short endV,
                                     float size) {
    if (!hasEffectRect || warpFuncs.size() >= kImageWarpMostWarps) return false;
    const Imaging::WarpSquare sq = Imaging::warp_square(effectRect);
    const double s = sq.side;
    const double cx = (startH - sq.ox) / s, cy = (startV - sq.oy) / s;
    const double ex = (endH - sq.ox) / s, ey = (endV - sq.oy) / s;
    const double radius = std::sqrt((cx - ex) * (cx - ex) + (cy - ey) * (cy - ey));
    // The values the line will carry, so that its replay gives these pixels.
    warpFuncs.push_back(Imaging::make_warp_func(
        int8_t(kind), image_warp_carried(cx), image_warp_carried(cy), image_warp_carried((cx - ex) * double(size)),
        image_warp_carried((cy - ey) * double(size)), image_warp_carried(radius)));
    return true;
}

void ImageWarpArguments::importWarpFunc(short kind, double centerX, double centerY, double offsetX, double offsetY,
                                        double radius) {
    warpFuncs.push_back(Imaging::make_warp_func(int8_t(kind & 0xFF), centerX, centerY, offsetX, offsetY, radius));
}

bool ImageWarpEffect::execute(IEffectArguments* args, Rect* rect, bool, bool useSelection, bool) {
    auto* a = ImageWarpArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    a->effectRect = *rect;
    a->hasEffectRect = true;
    WorkedTarget t;
    if (!open_worked_target(*a, *rect, t)) return false;
    if (t.empty()) return true;
    RIP::IPictureDatabase* db = t.db;
    const int width = t.width, height = t.height, w = t.w, rows = t.h;
    const Rect r = t.r;
    // The copy is read whole from the target before it is read: it is not cleared first.
    // Its memory comes from the tile pool's arena, whole huge pages where the
    // system gives them quickly (a fresh copy of small pages costs a fault
    // for every 4 KiB), else from the heap.
    const size_t words = size_t(width) * size_t(height);
    RIP::ITileManager* pool = RIP::ITileManager::existing();
    const RIP::ArenaBlock block = pool != nullptr ? pool->WorkingBlock(words * sizeof(uint32_t)) : RIP::ArenaBlock();
    std::unique_ptr<uint32_t[]> heap;
    uint32_t* copy = reinterpret_cast<uint32_t*>(block.data());
    std::vector<uint32_t> row, saved;
    try {
        if (copy == nullptr) {
            heap = std::make_unique_for_overwrite<uint32_t[]>(words);
            copy = heap.get();
        }
        row.resize(size_t(w));
        if (useSelection) saved.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Every sample reads the picture as it was: warped rows never feed later ones.
    for (int y = 0; y < height; ++y)
        if (!tile_store::get_row(db, y, 0, width, copy + size_t(y) * size_t(width))) return false;
    const Imaging::WarpSource source{copy, width, height};
    const Imaging::WarpSquare square = Imaging::warp_square(*rect);
    std::vector<double> columns;
    try {
        columns.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return false;
    }
    Imaging::warp_columns(square, r.left, w, columns.data());
    const EffectRowProgress progress(kImageWarpTitle);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* line = row.data();
        std::copy_n(copy + size_t(y) * size_t(width) + size_t(r.left), size_t(w), line);
        if (useSelection) saved = row;
        Imaging::image_warp_row(source, a->warpFuncs, square, y, r.left, w, columns.data(), line);
        // The canvas's mask bytes hold the selection: they stay where they are.
        if (a->isCanvas) {
            const uint32_t* own = copy + size_t(y) * size_t(width) + size_t(r.left);
            for (int i = 0; i < w; ++i) line[i] = (line[i] & 0x00FFFFFFu) | (own[i] & 0xFF000000u);
        }
        if (useSelection)
            restore_frisket_mask(a->originH, a->originV, a->isCanvas, short(y), r.left, short(w), line, saved.data(),
                                 a->isCanvas ? Picture::kFrisketColourBlend : Picture::kFrisketFullBlend);
        if (!tile_store::put_row(db, y, r.left, w, line)) return false;
        // A stop ends the pass; the rows done stay warped.
        if (run_stopped(*a, y + 1 - r.top, rows)) break;
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
