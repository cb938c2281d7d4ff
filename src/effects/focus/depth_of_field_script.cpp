// The line "variable_blur_concentration" (token 257): read, written, listed
// and played through the Depth of Field effect.
#include <cmath>
#include <cstdint>

#include "effects/focus/depth_of_field_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// A radius the line gives is held to what 16.16 holds; the effect refuses
// what lies outside 1 to 100.
constexpr Script::FieldRange kDepthRadiusText{-32768.0, 32767.0};

// The token holds the radii in 16.16 pixels, the record as floats.
int32_t DepthFixed(float v) {
    const double f = std::floor(double(v) * 65536.0 + 0.5);
    return f >= 2147483647.0 ? INT32_MAX : f <= -2147483648.0 ? INT32_MIN : int32_t(f);
}
float DepthReal(int32_t v) { return float(double(v) / 65536.0); }

TokenField<DepthOfFieldArguments> DepthRadiusField(const char* name, float DepthOfFieldArguments::*member,
                                                   short label) {
    TokenField<DepthOfFieldArguments> f{name, member, kDepthRadiusText, Script::kAnyValue, "%8.3f",
                                        Script::SliderFixed(label, 0x10000, 0x640000, 0, 2)};
    f.fixed_point = true;
    f.real_held = true;
    f.held = Script::HeldAs<float, int32_t, DepthFixed, DepthReal>();
    return f;
}

const TokenDescriptor<DepthOfFieldArguments> kDepthLine = [] {
    using A = DepthOfFieldArguments;
    TokenDescriptor<A> d{kDepthOfFieldToken,
                         "variable_blur_concentration",
                         {
                             DepthRadiusField("maximum", &A::maximum, 385),
                             DepthRadiusField("minimum", &A::minimum, 386),
                             {"using", &A::usingSource, {1, 8}, Script::kAnyValue, "%d", Script::ShortValue(544, 0, 3)},
                         }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayDepthLine(DepthOfFieldArguments& args) {
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kDepthOfFieldName, &args, kDepthOfFieldToken))
        rec_depth_of_field(args);
    return true;
}

} // namespace

void rec_depth_of_field(const DepthOfFieldArguments& a) {
    Script::PutToken(kDepthLine, nullptr, a);
}

bool proc_depth_of_field(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    return Script::HandleTokenTaking(kDepthLine, PlayDepthLine, request, channel, header, text, alternate);
}

void attach_depth_of_field_script() { attach_script_handler("proc_depth_of_field", proc_depth_of_field); }

} // namespace Zantiq::Orvella::Effects
