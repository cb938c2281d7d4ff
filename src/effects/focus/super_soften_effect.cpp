// Super Soften through the effects framework: the effect, its token's reader,
// the script command and the menu item.
#include "effects/focus/super_soften_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvasedit/edit_shared.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using CanvasEdit::kSuperSoftenToken;
constexpr short kStoreFailedAlert = 11;

SuperSoftenArguments* AsSoften(IEffectArguments* args) { return SuperSoftenArguments::of(args); }

} // namespace

bool SuperSoftenEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = SuperSoftenArguments::of(args);
    return a != nullptr && a->radius >= 0 && a->radius <= kMostSuperSoftenRadius && !a->isMask;
}

bool SuperSoftenEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    SuperSoftenArguments* a = AsSoften(args);
    if (rect == nullptr || !acceptsArguments(a) || a->targetPicture == nullptr) return false;
    a->target = a->targetPicture;
    Rect area = *rect;
    const CanvasEdit::SoftenResult result = CanvasEdit::soften(area, a->radius, a->wraps != 0, *a);
    if (result == CanvasEdit::SoftenResult::cancelled) aborted = false;
    if (result == CanvasEdit::SoftenResult::store_failed) stop_alert(kStoreFailedAlert);
    if (result != CanvasEdit::SoftenResult::done) return false;
    // The area changed, on the canvas.
    if (a->redrawRect != nullptr)
        *a->redrawRect = Rect{short(area.top + a->originV), short(area.left + a->originH),
                              short(area.bottom + a->originV), short(area.right + a->originH)};
    return true;
}

bool SuperSoftenEffect::record(IEffectArguments* args) {
    SuperSoftenArguments* a = AsSoften(args);
    if (!acceptsArguments(a)) return false;
    CanvasEdit::rec_super_soften(*a);
    return true;
}

namespace {

// Without a document, or on a layer it does not apply to, nothing changes and
// the playback goes on.
bool PlaySuperSoften(const CanvasEdit::SuperSoftenArguments& played) {
    if (!CanvasEdit::super_soften_applies(Picture::canvas::GetCanvasMainBuffer())) return true;
    SuperSoftenArguments args;
    static_cast<CanvasEdit::SuperSoftenArguments&>(args) = played;
    if (EffectsManager::getInstance()->scriptEffect(kSuperSoftenName, &args, kSuperSoftenToken))
        CanvasEdit::rec_super_soften(args);
    return true;
}

} // namespace

bool read_super_soften_token(session_channel* channel, SuperSoftenArguments& args) {
    SuperSoftenArguments read;
    if (!Script::ReadToken(CanvasEdit::super_soften_line(), channel, nullptr,
                           static_cast<CanvasEdit::SuperSoftenArguments&>(read)))
        return false;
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
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

bool proc_super_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(CanvasEdit::super_soften_line(), PlaySuperSoften, request, channel, header, text,
                               alternate);
}

void attach_super_soften_effect() {
    attach_script_handler("proc_super_soften", proc_super_soften);
}

} // namespace Zantiq::Orvella::Effects
