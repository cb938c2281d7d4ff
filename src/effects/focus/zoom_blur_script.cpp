// The line "zoom_blur" (token 258): read, written, listed and played through
// the Zoom Blur effect.
#include <cstdint>

#include "effects/focus/zoom_blur_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// A line's centre is held to what 16.16 holds: the text of the largest value,
// which means "not set", rounds up past it and reads back as that value.
TokenField<ZoomBlurArguments> ZoomCentreField(const char* name, int32_t ZoomBlurArguments::*member, short label) {
    TokenField<ZoomBlurArguments> f{name, member, {INT32_MIN / 65536.0, INT32_MAX / 65536.0}, Script::kAnyValue,
                                    "%1.4f", Script::FixedValue(label, INT32_MIN, INT32_MAX)};
    f.fixed_point = true;
    f.real_held = true;
    return f;
}

// A stored amount outside 0 to 1 is refused; the line holds it to that range.
const TokenDescriptor<ZoomBlurArguments> kZoomBlurLine = [] {
    TokenDescriptor<ZoomBlurArguments> d{
        kZoomBlurToken,
        "zoom_blur",
        {
            {"amount", &ZoomBlurArguments::amount, {0, 1}, {0, 1}, "%8.5f", Script::SliderDouble(381, 0, 1, 0.01, 0)},
            {"in", &ZoomBlurArguments::in, {0, 1}, {0, 1}, "%d", Script::CheckBox(382)},
            ZoomCentreField("cen_x", &ZoomBlurArguments::centreX, 383),
            ZoomCentreField("cen_y", &ZoomBlurArguments::centreY, 384),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayZoomBlurLine(const ZoomBlurArguments& played) {
    ZoomBlurArguments args = played;
    // Without a document nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kZoomBlurName, &args, kZoomBlurToken)) rec_zoom_blur(args);
    return true;
}

} // namespace

void rec_zoom_blur(const ZoomBlurArguments& a) {
    Script::PutToken(kZoomBlurLine, nullptr, a);
}

bool proc_zoomblur(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kZoomBlurLine, PlayZoomBlurLine, request, channel, header, text, alternate);
}

void attach_zoom_blur_script() { attach_script_handler("proc_zoomblur", proc_zoomblur); }

} // namespace Zantiq::Orvella::Effects
