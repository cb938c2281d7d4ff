// Camera Motion Blur through the effects framework: the copy of the target that every sample reads, the pass of the imaging
// library, the selection blend and the write back.
#include "effects/focus/camera_motion_blur_effect.h"

#include <algorithm>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The title of the progress report, in string list 1, and the alert of no memory.
constexpr short kCameraProgressTitle = 733;
constexpr short kCameraNoMemoryAlert = 11;

} // namespace

bool CameraMotionBlurEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = CameraMotionBlurArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    WorkedTarget t;
    if (!open_worked_target(*a, *rect, t)) return false;
    if (t.empty()) return true;

    std::vector<uint32_t> copy, blurred;
    if (!copy_whole_target(t, false, kCameraNoMemoryAlert, copy, blurred)) return false;
    const bool transparent = a->itemProtect && !a->isCanvas;
    {
        const EffectRowProgress progress(kCameraProgressTitle);
        const Imaging::WarpSource source{copy.data(), t.width, t.height};
        const bool done = Imaging::camera_blur_rect(source, t.r, a->path, a->bias, transparent, a->itemInverted,
                                                    blurred.data(), [&](int rows) { return run_stopped(*a, rows, t.h); });
        // A stop asked for by the user takes the run back whole.
        if (!done) return false;
    }
    return put_worked_rect(*a, t.db, false, t.r, maskBySelection, transparent, blurred.data(), copy.data());
}

} // namespace Zantiq::Orvella::Effects
