// Maze declared: the effect "Maze", its line "maze" (token 260) with the
// pattern switch and number, the solution switch, the seed, the thickness and
// the two colours, Effects > Esoterica > Maze opening its dialog modally, and
// the dialog's check boxes and sliders (its colours keep their own controls).
#include <cstdint>

#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/maze_dialog.h"
#include "effects/esoterica/maze_effect.h"
#include "imaging/maze.h"

namespace Zantiq::Orvella::Effects {

namespace {

using MazeParameter = DeclaredParameter<MazeSettings>;

Script::TokenDescriptor<MazeSettings> MazeLine() {
    Script::TokenDescriptor<MazeSettings> d{kMazeToken, "maze", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

constexpr Script::FieldRange kMazeSeedAsWritten{1, 0};
constexpr Script::FieldRange kMazeThickness{1, 32767};
// The dialog's slider offers cells up to 64 pixels; a line may give thicker.
constexpr double kMazeMostShownThickness = 64;
constexpr Script::FieldRange kMazePatternRange{0, Imaging::kMazePatterns - 1};

// A switch: a line gives 0 or 1, a stored token any 16-bit value (any but 0 is on).
MazeParameter MazeSwitch(const char* name, int16_t MazeSettings::*member, short label, const char* source) {
    return MazeParameter(name, member, {0, 1}, "%d", Script::CheckBox(label))
        .stored(Script::kAnyValue)
        .checkBox(source, false);
}

// A thickness below 1 is refused when a line gives it, and a stored token
// must hold one the effect takes.
MazeParameter MazeThickness() {
    MazeParameter p =
        MazeParameter{"thickness", &MazeSettings::thickness, kMazeThickness, "%d"}.listedAsShort(391);
    p.field.refuses_outside = true;
    p.field.wide_number = true;
    return p.taken()
        .slider(kMazeThicknessName, kMazeDialogThickness)
        .showsEnds(1, kMazeMostShownThickness, 1, 0);
}

// The dialog numbers the patterns from 1; the line holds the pattern's index.
double MazePatternIndexOf(float number) { return double(number - 1.0f); }

// A colour's top byte is carried as stored (the dialog's white background
// has it set) and never drawn; the dialog's colours keep their own controls.
MazeParameter MazeColour(const char* name, uint32_t MazeSettings::*member, short label) {
    return MazeParameter(name, member, Script::kAnyValue, "%d", Script::Pixel(label));
}

// A stored token's switches of any value but 0 play, and record again, as 1.
void MazeSwitchesAsTruth(MazeSettings& s) {
    s.patterned = s.patterned != 0 ? 1 : 0;
    s.showSolution = s.showSolution != 0 ? 1 : 0;
}

// The seed is taken as written. Kept slider values are not checked: the
// effect refuses settings out of its ranges.
const EffectDeclaration<MazeArguments> kMaze{{
    .name = kMazeName,
    .handler = "proc_maze",
    .line = MazeLine(),
    .parameters = {MazeSwitch("patterned", &MazeSettings::patterned, 387, kMazePatternedName),
                   MazeParameter("patnum", &MazeSettings::patternNumber, kMazePatternRange, "%d",
                                 Script::ShortValue(388, 0, 2))
                       .taken()
                       .slider(kMazePatternNumberName, 1.0f)
                       .convertedBy(&MazePatternIndexOf),
                   MazeSwitch("show_solution", &MazeSettings::showSolution, 389, kMazeDisplaySolutionName),
                   MazeParameter("seed", &MazeSettings::seed, kMazeSeedAsWritten, "%d",
                                 Script::LongValue(390, 1, 0))
                       .stored(Script::kAnyValue)
                       .slider(kMazeSeedName, 1.0f),
                   MazeThickness(),
                   MazeColour("red1 green1 blue1", &MazeSettings::mazeColour, 427),
                   MazeColour("red2 green2 blue2", &MazeSettings::backgroundColour, 178)},
    .menu = DialogMenuEntry<MazeDialog>("MenuEffects|Esoterica", "MenuEsoterica|Maze", "Maze", "MazeDialog",
                                        kMazeLayout, EffectDialogForm::modal, false)
                .placed("MenuEsoterica|Highpass", {195, &CMDMazeUpdate, Commands::Rule::None, "Maze",
                                                   {{'E', {3}}, {'D', {16, 32, 24, 20}}}, 20}),
    .make = &MakeEffect<MazeEffect>,
    .playedAs = &MazeSwitchesAsTruth,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<MazeArguments>;
template <> const EffectDeclaration<MazeArguments>& declaration<MazeArguments>() { return kMaze; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kMazeRow{&declared<MazeArguments>};

} // namespace Zantiq::Orvella::Effects
