// Super Soften through the effects framework: the effect, its token's reader
// and its run from the program.
#include "effects/focus/super_soften_effect.h"

#include <cmath>
#include <limits>

#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kStoreFailedAlert = 11;

} // namespace

int32_t super_soften_radius_of(float pixels) {
    // Worked in double, then cut toward zero: 0.1 pixels gives 6554.1, so 6554. The added half
    // rounds to nearest only from 0 up; -1 gives -65535.
    const double fixed = std::trunc(double(pixels) * 65536.0 + 0.5);
    // Only a NaN differs from itself. It would fail both range tests below and reach the cast,
    // which is undefined for it.
    if (!(fixed == fixed)) return 0;
    // Both limits, which also catch the infinities, come before the cast because converting an
    // out-of-range double is undefined.
    if (fixed <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (fixed >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(fixed);
}

bool SuperSoftenEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    SuperSoftenArguments* a = SuperSoftenArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->targetPicture == nullptr) return false;
    // Must be set before soften, which receives this same record.
    a->target = a->targetPicture;
    // The redraw rectangle is built from this copy after the run; the caller's rectangle is never
    // assigned.
    Rect area = *rect;
    const CanvasEdit::SoftenResult result = CanvasEdit::soften(area, a->radius, a->wraps != 0, *a);
    if (result == CanvasEdit::SoftenResult::cancelled) aborted = false;
    if (result == CanvasEdit::SoftenResult::store_failed) stop_alert(kStoreFailedAlert);
    // Any other outcome leaves redrawRect unwritten.
    if (result != CanvasEdit::SoftenResult::done) return false;
    // The area changed, on the canvas.
    if (a->redrawRect != nullptr)
        *a->redrawRect = Rect{short(area.top + a->originV), short(area.left + a->originH),
                              short(area.bottom + a->originV), short(area.right + a->originH)};
    return true;
}

bool SuperSoftenEffect::record(IEffectArguments* args) {
    return acceptsArguments(args) && DeclaredEffectKind::record(args);
}

bool read_super_soften_token(session_channel* channel, SuperSoftenArguments& args) {
    SuperSoftenArguments read;
    if (!Script::ReadToken(super_soften_line(), channel, nullptr, static_cast<CanvasEdit::SuperSoftenArguments&>(read)))
        return false;
    // Replaces the whole record, so header fields the caller had set are lost too.
    args = read;
    return true;
}

bool run_super_soften_effect(int32_t radius, bool wraps) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!CanvasEdit::super_soften_applies(Picture::canvas::GetCanvasMainBuffer())) return false;
    SuperSoftenArguments args;
    args.radius = radius;
    args.wraps = wraps;
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kSuperSoftenName, &args, false, kSuperSoftenToken)) {
        applied = manager->executeEffect(&args);
        // Recorded only once applied; a failed recording does not change the returned result.
        if (applied) (void)manager->recordEffect(&args);
    }
    // Reached even when createEffect or executeEffect fails.
    manager->deleteEffect();
    return applied;
}

bool proc_super_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<SuperSoftenArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
