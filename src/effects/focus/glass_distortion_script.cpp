// The line "glass_distortion": read, written, listed and played through the
// effects manager. A token of 36 bytes holds every value, one of 34 lacks
// "behind", and an older one of any other length holds the first four only.
#include "effects/focus/glass_distortion_script.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "effects/focus/glass_distortion_effect.h"
#include "effects/line_fields.h"
#include "imaging/glass_distortion_rows.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// A line's record: the effect's, with the values a line may leave out at the
// line's defaults (fast sampling), and the normaliser and the behind switch
// (0 or 1), which a played line leaves as the effect's played settings.
struct GlassLine : GlassDistortionArgs {
    GlassLine() { quality = kGlassFast; }
    float normaliser = 0;
    int16_t behind = 0;
};

constexpr double kTwoPi = 6.283185307179586;
// A normaliser the line gives is held to what a float holds.
constexpr Script::FieldRange kNormaliserRange{-FLT_MAX, FLT_MAX};

TokenField<GlassLine> GlassFixedField(const char* name, int32_t GlassLine::*member, double most,
                                      const char* format, Script::FieldListing list) {
    TokenField<GlassLine> f{name, member, {0, most}, Script::kAnyValue, format, list};
    f.fixed_point = true;
    f.real_held = true;
    return f;
}

// Every field in the token's order. The line holds each value to its range;
// the effect refuses what it cannot run, and a stored normaliser must be a
// number a float holds.
std::vector<TokenField<GlassLine>> GlassFields(size_t count) {
    using F = LineField<GlassLine>;
    std::vector<TokenField<GlassLine>> fields = {
        {"scale",
         &GlassLine::amount,
         {0.0999, 10000},
         Script::kAnyValue,
         "%10.5f",
         Script::SliderFloat(19, -1.0, 4.0, 1.0 / 64, 2)},
        {"using",
         &GlassLine::usingSource,
         {1, 6},
         Script::kAnyValue,
         "%d",
         Script::ShortValue(556, 1, 4)},
        {"normalize", &GlassLine::normaliser, kNormaliserRange, kNormaliserRange, "%10.5f"},
        F("nsamples", &GlassLine::variance, {1, 20}, "%d").stored(Script::kAnyValue)
            .listedAs(Script::SliderShort, 4, 0),
        {"inv", &GlassLine::inverted, {0, 1}, Script::kAnyValue, "%d", Script::CheckBox(319)},
        GlassFixedField("direc", &GlassLine::direction, kTwoPi, "%7.4f",
                        Script::SliderFixed(320, 0, Imaging::kGlassFullTurn, 655, 2)),
        F("quality", &GlassLine::quality, {1, 2}, "%d").stored(Script::kAnyValue)
            .listedAs(Script::ShortValue, 558),
        GlassFixedField("soften", &GlassLine::softness, 50, "%8.2f",
                        Script::SliderFixed(318, 0, 50 * 65536, 6554, 1)),
        F("map", &GlassLine::map, {1, 3}, "%d").stored(Script::kAnyValue)
            .listedAs(Script::ShortValue, 557),
        {"behind", &GlassLine::behind, {0, 1}, Script::kAnyValue, "%d", Script::CheckBox(402)},
    };
    // A line may end after "nsamples": the later values keep their defaults.
    for (size_t i = 4; i < fields.size(); ++i)
        fields[i].optional = true;
    fields.resize(count);
    return fields;
}

// A normaliser that is not a number stops the line when it is read.
bool GlassLineAccepted(const GlassLine& line) {
    return std::isfinite(line.normaliser) || script_parse_fail(kErrOutOfRange);
}

TokenDescriptor<GlassLine> GlassForm(size_t count, Script::LengthCheck check) {
    TokenDescriptor<GlassLine> d{kGlassDistortionToken, "glass_distortion", GlassFields(count)};
    d.length_check = check;
    d.accept = &GlassLineAccepted;
    return d;
}

const TokenDescriptor<GlassLine> kGlassLine = GlassForm(10, Script::LengthCheck::kExact);
const TokenDescriptor<GlassLine> kGlassLineWithoutBehind =
    GlassForm(9, Script::LengthCheck::kExact);
const TokenDescriptor<GlassLine> kGlassLineOlder = GlassForm(4, Script::LengthCheck::kAtLeast);

// The form a stored token of the header's length has.
const TokenDescriptor<GlassLine>& GlassFormOf(const token_header* header) {
    if (header == nullptr || header->length == Script::TokenLength(kGlassLine)) return kGlassLine;
    if (header->length == Script::TokenLength(kGlassLineWithoutBehind))
        return kGlassLineWithoutBehind;
    return kGlassLineOlder;
}

// A direction brought within one turn.
int32_t GlassDirectionWithinTurn(int32_t direction) {
    const int32_t r = direction % Imaging::kGlassFullTurn;
    return r < 0 ? r + Imaging::kGlassFullTurn : r;
}

bool PlayGlass(GlassLine& args, bool older) {
    if (older) {
        // An older token runs along the last stroke's direction, fast, unsoftened.
        args.direction = GlassDirectionWithinTurn(script_state().driver.state.stroke_direc);
        args.quality = kGlassFast;
        args.map = args.variance == 20 ? 2 : 1;
    }
    const GlassPlayedSettings played{args.normaliser, args.behind != 0};
    GlassDistortionEffect* effect = glass_distortion_effect();
    if (effect == nullptr) return true;
    // The played normaliser and sampling stay for the later runs.
    effect->played = played;
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kGlassDistortionName, &args,
                                                    kGlassDistortionToken))
        rec_glass_distortion(args, played);
    return true;
}

bool PlayGlassLine(GlassLine& line) {
    return PlayGlass(line, false);
}
bool PlayOlderGlassLine(GlassLine& line) {
    return PlayGlass(line, true);
}

} // namespace

void rec_glass_distortion(const GlassDistortionArgs& a, const GlassPlayedSettings& played) {
    GlassLine line;
    static_cast<GlassDistortionArgs&>(line) = a;
    line.normaliser = played.normaliser;
    line.behind = played.fromBehind ? 1 : 0;
    Script::PutToken(kGlassLine, nullptr, line);
}

bool proc_glass_distortion(short request, session_channel* channel, token_header* header,
                           char** text, bool alternate) {
    if (request == kRequestFields) return Script::DescribeLines(text, kGlassLine);
    if (request == kRequestParse)
        return Script::HandleTokenTaking(kGlassLine, PlayGlassLine, request, channel, header, text,
                                         alternate);
    const TokenDescriptor<GlassLine>& form = GlassFormOf(header);
    if (request == kRequestWrite) {
        // Every token prints the whole line, the values it lacks at their defaults.
        GlassLine line;
        if (!Script::LengthAccepted(form, request, header) ||
            !Script::ReadToken(form, channel, header, line))
            return false;
        script_output(Script::TextLine(kGlassLine, line).c_str());
        return true;
    }
    return Script::HandleTokenTaking(form, &form == &kGlassLineOlder ? PlayOlderGlassLine : PlayGlassLine,
                                     request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
