// Equalize declared: the effect "Equalize", its line "equalize" (token 50)
// with the black and white points, the gamma and its width (levels in the
// token) and the entire-image switch (written last in its text), whose
// stored token may lack the width (an older recording), and Effects > Tonal
// Control > Equalize opening its dialog modally (its controls are its own).
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/equalize_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using EqualizeParameter = DeclaredParameter<EqualizeArgs>;

// A fraction 0 to 1 as the token's level of 255, its half rounded up, and
// back.
int16_t EqualizeLevel(float v) {
    return int16_t(std::trunc(double(v) * 255.0 + 0.5));
}
float EqualizeFraction(int16_t level) {
    return float(level) / 255.0f;
}

// A whole number a line must give within least to most; a point or the
// gamma, kept as a fraction, is stored as a level.
template <class Member>
Script::TokenField<EqualizeArgs> EqualizeNumber(const char* name, Member EqualizeArgs::*member,
                                                short label, short least, short most) {
    Script::TokenField<EqualizeArgs> f{name,
                                       member,
                                       {double(least), double(most)},
                                       {0.0, double(most)},
                                       "%d",
                                       Script::ShortValue(label, least, most)};
    f.refuses_outside = true;
    if constexpr (std::is_same_v<Member, float>)
        f.held = Script::HeldAs<float, int16_t, EqualizeLevel, EqualizeFraction>();
    return f;
}

// The effect takes each point and the gamma as a fraction 0 to 1 (black
// above white included).
EqualizeParameter EqualizeFractionTaken(const char* name, float EqualizeArgs::*member, short label,
                                        short most) {
    return EqualizeParameter(EqualizeNumber(name, member, label, 0, most))
        .takes(kEqualizeFractions);
}

EqualizeParameter EqualizeEntireImage() {
    Script::TokenField<EqualizeArgs> entire =
        Script::FlagWord("entire_image", &EqualizeArgs::entireImage);
    entire.stored = {0, 1};
    entire.list = Script::CheckBox(109);
    return EqualizeParameter(entire);
}

// A stored width of 0 stands for 256.
bool EqualizeWidthWritten(EqualizeArgs& line) {
    if (line.gammaWidth == 0) line.gammaWidth = 256;
    return true;
}

Script::TokenDescriptor<EqualizeArgs> EqualizeLine() {
    Script::TokenDescriptor<EqualizeArgs> d{kEqualizeToken, "equalize", {}};
    d.length_check = Script::LengthCheck::kExact;
    d.text_order = {1, 2, 3, 4, 0};
    d.before_text = &EqualizeWidthWritten;
    return d;
}

// The gamma is a level of the width's scale; the run is recorded again at a
// width of 256, over the selection. A width of a stored token below the
// line's range is refused and stops the playback; without a document, or
// with a gamma beyond 1, nothing changes and the playback goes on.
bool EqualizePlayed(const EqualizeArgs& read) {
    EqualizeArgs args;
    args = read;
    const int width = args.gammaWidth == 0 ? 256 : args.gammaWidth;
    if (width < 50) return false;
    if (width != 256) args.gamma = float(EqualizeLevel(args.gamma)) / float(width - 1);
    args.gammaWidth = 256;
    args.entireImage = 0;
    if (EffectsManager::getInstance()->scriptEffect(kEqualizeName, &args, kEqualizeToken))
        rec_equalize(args);
    return true;
}

const EffectDeclaration<EqualizeArgs> kEqualize{{
    .name = kEqualizeName,
    .handler = "proc_equalize",
    .line = EqualizeLine(),
    .parameters = {EqualizeEntireImage(),
                   EqualizeFractionTaken("black_point", &EqualizeArgs::black, 110, 255),
                   EqualizeFractionTaken("white_point", &EqualizeArgs::white, 111, 255),
                   EqualizeFractionTaken("gamma", &EqualizeArgs::gamma, 112, 300),
                   EqualizeParameter(
                       EqualizeNumber("gamma_width", &EqualizeArgs::gammaWidth, 113, 50, 300))},
    .menu = DialogMenuEntry<EqualizeDialog>(
                "MenuEffects|Tonal_Control", "MenuTonalControl|Equalize", "Equalize",
                "EqualizeDialog", kEqualizeLayout, EffectDialogForm::modal, false)
                .placed("MenuTonalControl|Correct_Colors",
                        {121, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Equalize"}),
    .make = &MakeEffect<EqualizeEffect>,
    .runsRecorded = &EqualizePlayed,
    // A token without the width (an older recording) takes gamma as a level
    // of 255.
    .olderForms = {{"entire_image", "black_point", "white_point", "gamma"}},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<EqualizeArgs>;
template <> const EffectDeclaration<EqualizeArgs>& declaration<EqualizeArgs>() {
    return kEqualize;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kEqualizeRow{&declared<EqualizeArgs>};

bool proc_equalize(short request, session_channel* channel, token_header* header, char** text,
                   bool alternate) {
    return EffectDeclaration<EqualizeArgs>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
