// The line "zoom_blur" (token 258): read, written, listed and played through
// the Zoom Blur effect.
#include <cstdint>

#include "effects/zoom_blur_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The values of a "zoom_blur" token in its order.
struct ZoomBlurLine {
    double amount = 0.5;
    int16_t in = 1;
    int32_t centreX = kZoomBlurNoCentre;
    int32_t centreY = kZoomBlurNoCentre;
};

TokenField<ZoomBlurLine> ZoomCentreField(const char* name, int32_t ZoomBlurLine::*member, short label) {
    TokenField<ZoomBlurLine> f{name, member, Script::kAnyValue, Script::kAnyValue, "%1.4f",
                               Script::FixedValue(label, INT32_MIN, INT32_MAX)};
    f.fixed_point = true;
    return f;
}

// A stored amount outside 0 to 1 is refused; the line holds it to that range.
const TokenDescriptor<ZoomBlurLine> kZoomBlurLine = [] {
    TokenDescriptor<ZoomBlurLine> d{
        kZoomBlurToken,
        "zoom_blur",
        {
            {"amount", &ZoomBlurLine::amount, {0, 1}, {0, 1}, "%8.5f", Script::SliderDouble(381, 0, 1, 0.01, 0)},
            {"in", &ZoomBlurLine::in, {0, 1}, {0, 1}, "%d", Script::CheckBox(382)},
            ZoomCentreField("cen_x", &ZoomBlurLine::centreX, 383),
            ZoomCentreField("cen_y", &ZoomBlurLine::centreY, 384),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayZoomBlurLine(const ZoomBlurLine& line) {
    ZoomBlurArguments args;
    args.amount = line.amount;
    args.in = line.in != 0;
    args.centreX = line.centreX;
    args.centreY = line.centreY;
    // Without a document nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kZoomBlurName, &args, kZoomBlurToken)) rec_zoom_blur(args);
    return true;
}

} // namespace

void rec_zoom_blur(const ZoomBlurArguments& a) {
    const ZoomBlurLine line{a.amount, int16_t(a.in ? 1 : 0), a.centreX, a.centreY};
    Script::PutToken(kZoomBlurLine, nullptr, line);
}

bool proc_zoomblur(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kZoomBlurLine, PlayZoomBlurLine, request, channel, header, text, alternate);
}

void attach_zoom_blur_script() { attach_script_handler("proc_zoomblur", proc_zoomblur); }

} // namespace Zantiq::Orvella::Effects
