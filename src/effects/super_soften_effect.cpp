// Super Soften through the effects framework: the effect, its token's reader,
// the script command and the menu item.
#include "effects/super_soften_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvasedit/edit_shared.h"
#include "commands/command_table.h"
#include "effects/effect_argument_reader.h"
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
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using CanvasEdit::kSuperSoftenToken;
constexpr short kStoreFailedAlert = 11;
constexpr short kRadiusLabel = 104, kWrapsLabel = 105;
// As 16.16 fixed point this is 655,360,000, which still fits the signed 32-bit radius of the
// token.
constexpr double kMostScriptPixels = 10000.0;
// 127.0 in 16.16 fixed point, the top of the list's radius slider.
constexpr int32_t kMostListRadius = 0x7f0000;

SuperSoftenArguments* AsSoften(IEffectArguments* args) { return SuperSoftenArguments::of(args); }

void PutShort(session_channel* channel, int16_t v) {
    token_put_inner(channel, reinterpret_cast<const char*>(&v), 2, CanvasEdit::kShortKind);
}

} // namespace

bool SuperSoftenEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = SuperSoftenArguments::of(args);
    // A record of another type comes out of the cast as null and is refused. The radius is 16.16
    // fixed point, and a mask target is refused whatever its radius.
    return a != nullptr && a->radius >= 0 && a->radius <= kMostSuperSoftenRadius && !a->isMask;
}

bool SuperSoftenEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    SuperSoftenArguments* a = AsSoften(args);
    if (rect == nullptr || !acceptsArguments(a) || a->targetPicture == nullptr) return false;
    // The target must be set before soften, which receives the record itself as its target.
    a->target = a->targetPicture;
    // Works on a copy, so the caller's rectangle stays as it was.
    Rect area = *rect;
    const CanvasEdit::SoftenResult result = CanvasEdit::soften(area, a->radius, a->wraps, *a);
    // A cancelled run still returns false below, but with the aborted flag cleared.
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

bool read_super_soften_token(session_channel* channel, SuperSoftenArguments& args) {
    int16_t wraps = 0;
    int32_t radius = 0;
    EffectArgumentReader reader(channel);
    // The order, wraps and then radius, must match what the parse request writes. `args` is
    // touched only after both values were read and found in range, so a bad token leaves it
    // unchanged.
    reader.int16(wraps, 0, 255).int32(radius, 0, kMostSuperSoftenRadius);
    if (!reader.ok()) return false;
    args.wraps = wraps != 0;
    args.radius = radius;
    return true;
}

bool run_super_soften_effect(int32_t radius, bool wraps) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Checked before the manager is involved, so a refusal leaves no effect behind to delete.
    if (!CanvasEdit::super_soften_applies(canvas::GetCanvasMainBuffer())) return false;
    SuperSoftenArguments args;
    args.radius = radius;
    args.wraps = wraps;
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kSuperSoftenName, &args, false, kSuperSoftenToken)) {
        applied = manager->executeEffect(&args);
        // Only an applied run is recorded, and a failed recording does not change the result
        // returned.
        if (applied) (void)manager->recordEffect(&args);
    }
    // Reached whether or not creation succeeded, and before the record on this stack frame goes
    // out of scope.
    manager->deleteEffect();
    return applied;
}

bool proc_super_soften(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        double pixels = 0.0;
        short flag = 0;
        // The words are taken in this order, and the whole line must parse before anything is put
        // in the channel, so a faulty line leaves no partial token.
        if (!kw_double(text, "radius", &pixels, 0.0, kMostScriptPixels)) return false;
        if (!kw_short(text, "wraps", &flag, 0, 255)) return false;
        if (!assure_eol(text)) return false;
        // The length 14 is the 8-byte header, the 2-byte flag and the 4-byte radius; it must
        // change with the fields written below.
        const token_header h{uint16_t(kSuperSoftenToken), 0, 14};
        // Rounds to the nearest 16.16 value: 0.1 gives 6553.6, plus 0.5 is 6554.1, cut to 6554.
        // The range check has already excluded negatives, for which adding 0.5 would not round to
        // nearest.
        const int32_t fixed = int32_t(std::trunc(pixels * 65536.0 + 0.5));
        // Without a channel the line is only checked, and a good one still returns true.
        if (channel) {
            token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, CanvasEdit::kHeaderKind);
            PutShort(channel, flag);
            token_put_inner(channel, reinterpret_cast<const char*>(&fixed), 4, CanvasEdit::kFixedKind);
        }
        return true;
    }
    case kRequestWrite: {
        int16_t wraps = 0;
        int32_t radius = 0;
        EffectArgumentReader reader(channel);
        if (!reader.int16(wraps, 0, 255).int32(radius, 0, kMostSuperSoftenRadius).ok()) return false;
        char line[96];
        // The wraps number is printed as stored, so a 5 in the token stays 5 in the text.
        std::snprintf(line, sizeof line, "super_soften radius %8.3f wraps %d\n", double(radius) / 65536.0,
                      int(wraps));
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        SuperSoftenArguments args;
        if (!read_super_soften_token(channel, args)) return false;
        // Without a document, or on a layer it does not apply to, nothing
        // changes and the playback goes on.
        if (!CanvasEdit::super_soften_applies(canvas::GetCanvasMainBuffer())) return true;
        // Recorded again only when the effect ran; a failed run still returns true, so playback
        // continues.
        if (EffectsManager::getInstance()->scriptEffect(kSuperSoftenName, &args, kSuperSoftenToken))
            CanvasEdit::rec_super_soften(args);
        return true;
    }
    case kRequestList: {
        int16_t wraps = 0;
        int32_t radius = 0;
        // Each offset is taken before its value is read, since the read moves the channel on and
        // the control must refer to where its own value lies.
        add_sl_check_box(kWrapsLabel, get_session_offset(channel));
        if (session_get_bytes(channel, reinterpret_cast<char*>(&wraps), 2, CanvasEdit::kShortKind) != 0) return false;
        add_sl_slider_fixed(kRadiusLabel, get_session_offset(channel), 0, kMostListRadius, 0x1999, 2);
        return session_get_bytes(channel, reinterpret_cast<char*>(&radius), 4, CanvasEdit::kFixedKind) == 0;
    }
    // Other requests need nothing from this command and count as handled.
    default: return true;
    }
}

void attach_super_soften_effect() {
    attach_script_handler("proc_super_soften", proc_super_soften);
}

} // namespace Zantiq::Orvella::Effects
