// Match Palette declared: the effect "MatchPalette" (undo code 342), its line
// "match_palette" (token 361) with the five weights and the source's
// statistics, played through the statistics without a source, and Effects >
// Tonal Control > Match Palette opening its dialog modally (its controls are
// its own).
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/match_palette_dialog.h"
#include "effects/tonal/match_palette_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using MatchParameter = DeclaredParameter<MatchPaletteValues>;

constexpr Script::FieldRange kMatchLineWeight{0, 1}, kMatchLineVariance{-1, 1};
// A channel's mean and deviation lie within its byte range.
constexpr Script::FieldRange kMatchLineStatistic{0, 255};

// Each value is written so that it reads back exactly.
MatchParameter MatchWeight(const char* name, float MatchPaletteValues::*member,
                           Script::FieldRange range) {
    return MatchParameter(name, member, range, "%.9g");
}
MatchParameter MatchStatistic(const char* name, double MatchPaletteValues::*member) {
    return MatchParameter(name, member, kMatchLineStatistic, "%.17g");
}

// The effect takes a source or known finite statistics, and every weight in
// its range.
bool MatchPaletteTaken(const MatchPaletteArguments& a) {
    return match_palette_arguments_valid(a);
}

// Played, the target is matched to the line's statistics, with no source;
// without a document nothing changes and the playback goes on.
ScriptedEffectRun MatchPaletteDoor(const MatchPaletteValues& line) {
    MatchPaletteArguments args;
    static_cast<MatchPaletteValues&>(args) = line;
    args.referenceKnown = true;
    return EffectsManager::getInstance()->scriptEffect(kMatchPaletteName, &args,
                                                       kMatchPaletteUndoCode)
               ? ScriptedEffectRun::applied
               : ScriptedEffectRun::refused;
}

const EffectDeclaration<MatchPaletteArguments> kMatchPalette{{
    .name = kMatchPaletteName,
    .handler = "proc_match_palette",
    .line = {kMatchPaletteToken, "match_palette", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {MatchWeight("color", &MatchPaletteValues::color, kMatchLineWeight),
                   MatchWeight("color_variance", &MatchPaletteValues::colorVariance,
                               kMatchLineVariance),
                   MatchWeight("brightness", &MatchPaletteValues::brightness, kMatchLineWeight),
                   MatchWeight("brightness_variance", &MatchPaletteValues::brightnessVariance,
                               kMatchLineVariance),
                   MatchWeight("amount", &MatchPaletteValues::amount, kMatchLineWeight),
                   MatchStatistic("y_mean", &MatchPaletteValues::yMean),
                   MatchStatistic("cb_mean", &MatchPaletteValues::cbMean),
                   MatchStatistic("cr_mean", &MatchPaletteValues::crMean),
                   MatchStatistic("y_deviation", &MatchPaletteValues::yDeviation),
                   MatchStatistic("cb_deviation", &MatchPaletteValues::cbDeviation),
                   MatchStatistic("cr_deviation", &MatchPaletteValues::crDeviation)},
    .menu =
        DialogMenuEntry<MatchPaletteDialog>(
            "MenuEffects|Tonal_Control", "MenuTonalControl|Match_Palette", "Match Palette",
            "MatchPaletteDialog", kMatchPaletteLayout, EffectDialogForm::modal, false)
            .placed("MenuTonalControl|Adj_Sel_Colors",
                    {194, &CMDEffectType1Update, Commands::Rule::EffectsType1, "Match Palette"}),
    .undoCode = kMatchPaletteUndoCode,
    .alsoTakes = &MatchPaletteTaken,
    .make = &MakeEffect<MatchPaletteEffect>,
    .door = &MatchPaletteDoor,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<MatchPaletteArguments>;
template <> const EffectDeclaration<MatchPaletteArguments>& declaration<MatchPaletteArguments>() {
    return kMatchPalette;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kMatchPaletteRow{&declared<MatchPaletteArguments>};

} // namespace Zantiq::Orvella::Effects
