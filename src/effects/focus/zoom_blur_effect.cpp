// Zoom Blur through the effects framework: the copy of the
// target that every sample reads, the pass of the imaging library, the
// selection blend and the write back.
#include "effects/focus/zoom_blur_effect.h"

#include <algorithm>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "imaging/zoom_blur.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The title of the progress report, in string list 1, and the alert of no memory.
constexpr short kZoomBlurProgressTitle = 731;
constexpr short kZoomBlurNoMemoryAlert = 11;

} // namespace

bool ZoomBlurEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = ZoomBlurArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    WorkedTarget t;
    if (!open_worked_target(*a, *rect, t)) return false;
    if (t.empty()) return true;
    const int width = t.width, height = t.height;
    const Rect r = t.r;

    const bool values = a->isMask;
    std::vector<uint32_t> copy, blurred;
    if (!copy_whole_target(t, values, kZoomBlurNoMemoryAlert, copy, blurred)) return false;

    Imaging::ZoomBlurSettings s;
    s.amount = a->amount;
    s.in = a->in != 0;
    // Without a centre the middle of the target is taken.
    const bool noCentre = a->centreX == kZoomBlurNoCentre && a->centreY == kZoomBlurNoCentre;
    const int64_t docX = noCentre ? (int64_t(a->originH) + width / 2) * 65536 : int64_t(a->centreX);
    const int64_t docY = noCentre ? (int64_t(a->originV) + height / 2) * 65536 : int64_t(a->centreY);
    s.centreX = docX - int64_t(a->originH) * 65536;
    s.centreY = docY - int64_t(a->originV) * 65536;
    const bool transparent = a->itemProtect && !a->isCanvas && !a->isMask;
    s.mode = values ? Imaging::ZoomBlurMode::channel
                    : transparent ? Imaging::ZoomBlurMode::alpha : Imaging::ZoomBlurMode::colour;
    s.opacityMask = a->itemInverted;
    {
        const EffectRowProgress progress(kZoomBlurProgressTitle);
        const Imaging::WarpSource source{copy.data(), width, height};
        const bool done =
            Imaging::zoom_blur_rect(source, r, s, blurred.data(), [&](int rows) { return run_stopped(*a, rows, t.h); });
        // A stop asked for by the user takes the run back whole.
        if (!done) return false;
    }
    if (!put_worked_rect(*a, t.db, values, r, maskBySelection, transparent, blurred.data(), copy.data())) return false;
    if (a->redrawRect != nullptr) {
        a->redrawRect->left = int16_t(r.left + a->originH);
        a->redrawRect->right = int16_t(r.right + a->originH);
        a->redrawRect->top = int16_t(r.top + a->originV);
        a->redrawRect->bottom = int16_t(r.bottom + a->originV);
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
