// The "blend" script line: its fields in token order, their ranges (a line
// out of range is refused, as is a stored token), and its playback.
#include "shapes/shape_blend_script.h"

#include <cstdint>

#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/shape_blend.h"

namespace Zantiq::Orvella::Shapes {

namespace {

using Zantiq::Orvella::Script::TokenDescriptor;
using Zantiq::Orvella::Script::TokenField;
namespace Script = Zantiq::Orvella::Script;

// The values of a "blend" token in its order.
struct BlendLine {
    float perspective = 1.0f;
    int16_t count = 10;
    int16_t ramp_kind = 1;
    int16_t color_space = 1;
    int16_t arc_length = 1;
    int16_t align_starts = 1;
};

TokenField<BlendLine> Refusing(TokenField<BlendLine> f) {
    f.refuses_outside = true;
    return f;
}

// A stored perspective is a float: its least value lies a little under 0.01.
const TokenDescriptor<BlendLine> kBlendLine = [] {
    TokenDescriptor<BlendLine> d{
        kBlendToken,
        "blend",
        {
            Refusing({"perspective", &BlendLine::perspective, {0.0099999, 100}, {0.0099999, 100},
                      "%8.5f", Script::FloatValue(352, 0.01f, 100.0f)}),
            Refusing({"count", &BlendLine::count, {1, 100}, {1, 100}, "%d", Script::ShortValue(353, 1, 100)}),
            Refusing({"ramp_kind", &BlendLine::ramp_kind, {1, 4}, {1, 4}, "%d", Script::ShortValue(354, 1, 4)}),
            Refusing({"color_space", &BlendLine::color_space, {1, 3}, {1, 3}, "%d", Script::ShortValue(355, 1, 3)}),
            Refusing({"arc_length", &BlendLine::arc_length, {0, 1}, {0, 1}, "%d", Script::ShortValue(356, 0, 1)}),
            Refusing({"align_starts", &BlendLine::align_starts, {0, 1}, {0, 1}, "%d", Script::ShortValue(357, 0, 1)}),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayBlendLine(const BlendLine& line) {
    blend_settings& set = current_blend_settings();
    set.slope_factor = double(line.perspective);
    set.count = line.count;
    set.ramp_kind = line.ramp_kind;
    set.color_space = line.color_space;
    set.arc_length = line.arc_length != 0;
    set.align_start_points = line.align_starts != 0;
    // Without a document, or with nothing blendable, nothing changes and the
    // playback goes on.
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document != nullptr && tween_legal(document) == 0 && tweenproc(document)) rec_blend();
    return true;
}

bool proc_tween(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kBlendLine, PlayBlendLine, request, channel, header, text, alternate);
}

} // namespace

void rec_blend() {
    const blend_settings& set = current_blend_settings();
    const BlendLine line{float(set.slope_factor), set.count,
                         set.ramp_kind,            set.color_space,
                         int16_t(set.arc_length ? 1 : 0), int16_t(set.align_start_points ? 1 : 0)};
    Script::PutToken(kBlendLine, nullptr, line);
}

void attach_blend_script() { attach_script_handler("proc_tween", proc_tween); }

} // namespace Zantiq::Orvella::Shapes
