// The line "variable_blur_concentration" (token 257): read, written, listed
// and played through the Depth of Field effect.
#include <cmath>
#include <cstdint>

#include "effects/depth_of_field_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The values of a "variable_blur_concentration" token in its order; the
// radii in 16.16 pixels.
struct DepthLine {
    int32_t maximum = 20 << 16;
    int32_t minimum = 1 << 16;
    int16_t usingSource = kDepthFromImage;
};

// A radius the line gives is held to what 16.16 holds; the effect refuses
// what lies outside 1 to 100.
constexpr Script::FieldRange kDepthRadiusText{-32768.0, 32767.0};

TokenField<DepthLine> DepthRadiusField(const char* name, int32_t DepthLine::*member, short label) {
    TokenField<DepthLine> f{name, member, kDepthRadiusText, Script::kAnyValue, "%8.3f",
                            Script::SliderFixed(label, 0x10000, 0x640000, 0, 2)};
    f.fixed_point = true;
    f.real_held = true;
    return f;
}

const TokenDescriptor<DepthLine> kDepthLine = [] {
    TokenDescriptor<DepthLine> d{kDepthOfFieldToken,
                                 "variable_blur_concentration",
                                 {
                                     DepthRadiusField("maximum", &DepthLine::maximum, 385),
                                     DepthRadiusField("minimum", &DepthLine::minimum, 386),
                                     {"using", &DepthLine::usingSource, {1, 8}, Script::kAnyValue, "%d",
                                      Script::ShortValue(544, 0, 3)},
                                 }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayDepthLine(const DepthLine& line) {
    DepthOfFieldArguments args;
    args.maximum = float(double(line.maximum) / 65536.0);
    args.minimum = float(double(line.minimum) / 65536.0);
    args.usingSource = line.usingSource;
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kDepthOfFieldName, &args, kDepthOfFieldToken))
        rec_depth_of_field(args);
    return true;
}

int32_t DepthFixed(float v) {
    const double f = std::floor(double(v) * 65536.0 + 0.5);
    return f >= 2147483647.0 ? INT32_MAX : f <= -2147483648.0 ? INT32_MIN : int32_t(f);
}

} // namespace

void rec_depth_of_field(const DepthOfFieldArguments& a) {
    const DepthLine line{DepthFixed(a.maximum), DepthFixed(a.minimum), a.usingSource};
    Script::PutToken(kDepthLine, nullptr, line);
}

bool proc_depth_of_field(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    return Script::HandleToken(kDepthLine, PlayDepthLine, request, channel, header, text, alternate);
}

void attach_depth_of_field_script() { attach_script_handler("proc_depth_of_field", proc_depth_of_field); }

} // namespace Zantiq::Orvella::Effects
