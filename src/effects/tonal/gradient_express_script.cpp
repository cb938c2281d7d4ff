// The line "new_express_in_image" (token 148): read, written, listed and
// played through the Gradient Express effect with its bias.
#include "effects/tonal/gradient_express_effect.h"

#include "content/types/current_gradient.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A typed bias is held to 0 to 1; a stored one outside it is refused.
const Script::TokenDescriptor<GradExpArguments> kGradExpLine = [] {
    Script::TokenDescriptor<GradExpArguments> d{
        kGradExpToken,
        "new_express_in_image",
        {
            {"bias", &GradExpArguments::bias, {0, 1}, {0, 1}, "%8.5f", Script::SliderDouble(134, 0, 1, 0.00390625, 0)},
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

// The bias runs the effect over the current document; without one the
// playback goes on.
bool PlayGradExpLine(const GradExpArguments& played) {
    Content::update_ramp_statics(Content::GetEditItem());
    (void)run_gradient_express(played.bias);
    return true;
}

} // namespace

void rec_grad_express_effect(const GradExpArguments& a) {
    Script::PutToken(kGradExpLine, nullptr, a);
}

bool proc_new_express_gradation(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate) {
    return Script::HandleToken(kGradExpLine, PlayGradExpLine, request, channel, header, text, alternate);
}

void attach_grad_exp_script() { attach_script_handler("proc_new_express_gradation", proc_new_express_gradation); }

} // namespace Zantiq::Orvella::Effects
