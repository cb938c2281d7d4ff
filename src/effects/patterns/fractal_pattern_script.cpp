// The script line "make_fractal_texture" (token 146): the edge, the power,
// feature size and softness, then the angle in radians and the thinness,
// which an older token lacks; its playback makes the pattern it names.
#include "effects/line_fields.h"
#include "effects/patterns/fractal_pattern_dialog.h"

#include "imaging/fractal_pattern.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

bool proc_make_fractal_texture(short request, session_channel* channel, token_header* header,
                               char** text, bool alternate);
void rec_make_fractal_texture(const FractalTextureLine& line);

namespace {

using Script::TokenDescriptor;
using Script::TokenField;
using FractalLine = FractalTextureLine;

bool FractalEdgeMade(int32_t edge) {
    return edge >= 128 && edge <= 2048 && (edge & (edge - 1)) == 0;
}

// A real a line gives and a stored token holds in `range`.
LineField<FractalLine> FractalDouble(const char* name, double FractalLine::*member,
                                     Script::FieldRange range) {
    return LineField<FractalLine>(name, member, range, "%.9g");
}

// The whole line, or (`whole` false) the four values of an older token.
TokenDescriptor<FractalLine> FractalLineOf(bool whole) {
    TokenField<FractalLine> edge =
        LineField<FractalLine>("edge", &FractalLine::edge, {64, 2048}, "%d")
            .listedAs(Script::ShortValue, 125);
    edge.valid = FractalEdgeMade;
    edge.refuses_outside = true;
    TokenDescriptor<FractalLine> d{kFractalTextureToken, "make_fractal_texture", {}};
    d.length_check = Script::LengthCheck::kExact;
    // The power reaches the dialog slider's range, so every recorded line
    // reads back as it was made.
    d.fields = {edge,
                FractalDouble("power", &FractalLine::power, {-3, 1})
                    .listedAs(Script::SliderDouble, 126, 1.0 / 256, 0),
                // The feature size's slider starts above the line's least.
                FractalDouble("feature_size", &FractalLine::featureSize, {0, 1})
                    .listedAs(Script::SliderDouble(127, 0.001, 1, 0.001, 0)),
                FractalDouble("softness", &FractalLine::softness, {0, 1})
                    .listedAs(Script::SliderDouble, 128, 1.0 / 256, 0)};
    if (whole) {
        // The angle reads and prints as radians; the token keeps 16.16, to
        // a whole turn.
        constexpr int kTurn = 411776;
        TokenField<FractalLine> angle{"angle",
                                      &FractalLine::angle,
                                      {0, 6.283185307179586},
                                      {0, kTurn},
                                      "%.8f",
                                      Script::SliderFixed(186, 0, kTurn, 1143, 5)};
        angle.fixed_point = true;
        angle.real_held = true;
        angle.optional = true;
        TokenField<FractalLine> thinness = FractalDouble("thinness", &FractalLine::thinness, {0, 1})
                                               .listedAs(Script::SliderDouble, 187, 0.01, 0);
        thinness.optional = true;
        d.fields.push_back(angle);
        d.fields.push_back(thinness);
    }
    return d;
}

const TokenDescriptor<FractalLine> kFractalWhole = FractalLineOf(true);
const TokenDescriptor<FractalLine> kFractalOlder = FractalLineOf(false);

const TokenDescriptor<FractalLine>& FractalFormOf(const token_header* header) {
    return header == nullptr || header->length == Script::TokenLength(kFractalWhole)
               ? kFractalWhole
               : kFractalOlder;
}

// A played line makes its pattern with the values it holds, as OK in the
// dialog would, and is recorded again.
bool PlayFractalTexture(const FractalLine& line) {
    if (!FractalEdgeMade(line.edge)) return false;
    FractalPatternDialog dialog;
    dialog.takeLine(line);
    return dialog.makeDocument(line.edge);
}

} // namespace

void rec_make_fractal_texture(const FractalTextureLine& line) {
    Script::PutToken(kFractalWhole, nullptr, line);
}

bool proc_make_fractal_texture(short request, session_channel* channel, token_header* header,
                               char** text, bool alternate) {
    if (request == kRequestFields) return Script::DescribeLines(text, kFractalWhole);
    // A line always writes the whole token; a stored token of another length
    // holds the first four values, the angle and thinness 0.
    if (request == kRequestParse)
        return Script::HandleToken(kFractalWhole, PlayFractalTexture, request, channel, header,
                                   text, alternate);
    const TokenDescriptor<FractalLine>& form = FractalFormOf(header);
    if (header != nullptr && &form == &kFractalOlder &&
        header->length < Script::TokenLength(kFractalOlder))
        return request != kRequestWrite && request != kRequestReplay && request != kRequestList;
    if (request == kRequestWrite) {
        FractalLine line;
        if (!Script::ReadToken(form, channel, header, line)) return false;
        script_output(Script::TextLine(kFractalWhole, line).c_str());
        return true;
    }
    if (request == kRequestReplay) {
        FractalLine line;
        return Script::ReadToken(form, channel, header, line) && PlayFractalTexture(line);
    }
    return Script::HandleToken(form, PlayFractalTexture, request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
