// The line "smart_blur" (token 362): the amount, written so that it reads back
// exactly; played through the Smart Blur effect and recorded again.
#include "effects/focus/smart_blur_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

const Script::TokenDescriptor<SmartBlurValues> kSmartBlurLine = [] {
    Script::TokenDescriptor<SmartBlurValues> d{
        kSmartBlurToken,
        "smart_blur",
        {{"amount", &SmartBlurValues::amount, {0, 1}, {0, 1}, "%.9g"}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlaySmartBlurLine(const SmartBlurValues& played) {
    SmartBlurArguments args;
    args.amount = played.amount;
    // Without a document nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kSmartBlurName, &args, kSmartBlurUndoCode)) rec_smart_blur(args);
    return true;
}

bool proc_smart_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kSmartBlurLine, PlaySmartBlurLine, request, channel, header, text, alternate);
}

} // namespace

void rec_smart_blur(const SmartBlurArguments& a) {
    Script::PutToken(kSmartBlurLine, nullptr, static_cast<const SmartBlurValues&>(a));
}

void attach_smart_blur_script() { attach_script_handler("proc_smart_blur", proc_smart_blur); }

} // namespace Zantiq::Orvella::Effects
