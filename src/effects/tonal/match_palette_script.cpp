// The line "match_palette" (token 361): the five weights, then the source's
// luminance and chroma means and deviations as the recorded run measured
// them. Played, the target is matched to those statistics, with no source
// picture, and the line is recorded again.
#include "effects/tonal/match_palette_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The line's values: the weights as the dialog holds them, the statistics as
// doubles, each written so that it reads back exactly.
struct MatchPaletteLine {
    float color = 0.0f, colorVariance = 0.0f, brightness = 0.0f, brightnessVariance = 0.0f, amount = 1.0f;
    double yMean = 0, cbMean = 0, crMean = 0, yDeviation = 0, cbDeviation = 0, crDeviation = 0;
};

constexpr Script::FieldRange kMatchLineWeight{0, 1}, kMatchLineVariance{-1, 1};
// A channel's mean and deviation lie within its byte range.
constexpr Script::FieldRange kMatchLineStatistic{0, 255};

TokenField<MatchPaletteLine> MatchWeight(const char* name, float MatchPaletteLine::*member, Script::FieldRange range) {
    return {name, member, range, range, "%.9g"};
}
TokenField<MatchPaletteLine> MatchStatistic(const char* name, double MatchPaletteLine::*member) {
    return {name, member, kMatchLineStatistic, kMatchLineStatistic, "%.17g"};
}

const TokenDescriptor<MatchPaletteLine> kMatchPaletteLine = [] {
    using L = MatchPaletteLine;
    TokenDescriptor<L> d{kMatchPaletteToken,
                         "match_palette",
                         {MatchWeight("color", &L::color, kMatchLineWeight),
                          MatchWeight("color_variance", &L::colorVariance, kMatchLineVariance),
                          MatchWeight("brightness", &L::brightness, kMatchLineWeight),
                          MatchWeight("brightness_variance", &L::brightnessVariance, kMatchLineVariance),
                          MatchWeight("amount", &L::amount, kMatchLineWeight),
                          MatchStatistic("y_mean", &L::yMean), MatchStatistic("cb_mean", &L::cbMean),
                          MatchStatistic("cr_mean", &L::crMean), MatchStatistic("y_deviation", &L::yDeviation),
                          MatchStatistic("cb_deviation", &L::cbDeviation),
                          MatchStatistic("cr_deviation", &L::crDeviation)}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

MatchPaletteLine MatchLineOf(const MatchPaletteArguments& a) {
    const Imaging::YCbCrStatistics& s = a.reference;
    return {a.color,     a.colorVariance, a.brightness,     a.brightnessVariance, a.amount,          s.mean[0],
            s.mean[1],   s.mean[2],       s.deviation[0],   s.deviation[1],       s.deviation[2]};
}

bool PlayMatchPaletteLine(const MatchPaletteLine& line) {
    MatchPaletteArguments args;
    args.color = line.color;
    args.colorVariance = line.colorVariance;
    args.brightness = line.brightness;
    args.brightnessVariance = line.brightnessVariance;
    args.amount = line.amount;
    args.reference.mean[0] = line.yMean;
    args.reference.mean[1] = line.cbMean;
    args.reference.mean[2] = line.crMean;
    args.reference.deviation[0] = line.yDeviation;
    args.reference.deviation[1] = line.cbDeviation;
    args.reference.deviation[2] = line.crDeviation;
    args.referenceKnown = true;
    // Without a document nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kMatchPaletteName, &args, kMatchPaletteUndoCode))
        rec_match_palette(args);
    return true;
}

bool proc_match_palette(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kMatchPaletteLine, PlayMatchPaletteLine, request, channel, header, text, alternate);
}

} // namespace

void rec_match_palette(const MatchPaletteArguments& a) { Script::PutToken(kMatchPaletteLine, nullptr, MatchLineOf(a)); }

void attach_match_palette_script() { attach_script_handler("proc_match_palette", proc_match_palette); }

} // namespace Zantiq::Orvella::Effects
