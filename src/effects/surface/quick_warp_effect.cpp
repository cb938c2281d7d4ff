// Quick Warp through the effects framework: the target is copied into memory,
// warped rectangle by rectangle through the imaging library's field and
// written back, under two progress reports the user may stop.
#include "effects/surface/quick_warp_effect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "imaging/quick_warp_field.h"
#include "layerops/layer_picking.h"
#include "picture/picture.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The titles of the two passes, in string list 1.
constexpr short kQuickWarpTitle = 546, kQuickWarpCopyTitle = 547;

} // namespace

bool QuickWarpEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    auto* a = QuickWarpArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    return perform_scaling(*a, *rect);
}

bool perform_scaling(QuickWarpArguments& a, const Rect& rect) {
    RIP::IPictureDatabase* db = a.targetDatabase();
    const int width = a.width, height = a.height;
    if (db == nullptr || width <= 0 || height <= 0) return false;
    // The rectangle is held to the target, so every pixel it names is read.
    Rect r = rect;
    r.left = int16_t(std::max<int>(r.left, 0));
    r.top = int16_t(std::max<int>(r.top, 0));
    r.right = int16_t(std::min<int>(r.right, width));
    r.bottom = int16_t(std::min<int>(r.bottom, height));
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return true;
    // Both buffers are written whole before they are read: they are not cleared first.
    std::unique_ptr<uint32_t[]> copy, warped;
    try {
        copy = std::make_unique_for_overwrite<uint32_t[]>(size_t(width) * size_t(height));
        warped = std::make_unique_for_overwrite<uint32_t[]>(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y)
        if (!tile_store::get_row(db, y, 0, width, copy.get() + size_t(y) * size_t(width))) return false;
    // Every sample reads the picture as it was before the warp.
    const Imaging::WarpSource source{copy.get(), width, height};
    const Imaging::QuickWarpField field = Imaging::quick_warp_field(a.power, a.angle_factor, a.type);
    const bool colourOnly = a.isCanvas || LayerOps::Picking().preserve_transparency();
    {
        const EffectRowProgress progress(kQuickWarpTitle);
        const bool done = Imaging::quick_warp_rect(source, r, field, colourOnly, warped.get(), [&](int rows) {
            return run_stopped(a, rows, h);
        });
        // A stop asked for by the user takes the run back whole.
        if (!done) return false;
    }
    const EffectRowProgress progress(kQuickWarpCopyTitle);
    for (int y = 0; y < h; ++y) {
        if (!tile_store::put_row(db, r.top + y, r.left, w, warped.get() + size_t(y) * size_t(w))) return false;
        if (EffectRowProgress::cancelled(y + 1, h)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
