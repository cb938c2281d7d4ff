// Adjust Selected Colours declared: the effect "AdjustSelectedColors", its
// line "adjust_selected_colors" (token 111) with the hue, saturation and
// value changes, the three closeness feathers and edges (all 16.16), the
// colour and the weight source (written first in its text), and Effects >
// Tonal Control > Adjust Selected Colours opening its dialog beside the
// document (its controls are its own).
#include <cstdint>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/tonal/adjust_color_fields.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

using ASC = AdjustSelectedColorsArguments;
using SelectedParameter = DeclaredParameter<ASC>;

constexpr short kFirstClosenessLabel = 214, kSelectedColourLabel = 220, kSelectedUsingLabel = 552;

Script::TokenDescriptor<ASC> AdjustSelectedLine() {
    Script::TokenDescriptor<ASC> d{kAdjustSelectedColorsToken, "adjust_selected_colors", {}};
    d.length_check = Script::LengthCheck::kExact;
    d.text_order = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return d;
}

// A 16.16 amount the line gives and the effect takes, in its own units; five
// decimals give every 16.16 value back exactly when the line is read.
SelectedParameter SelectedAmount(const char* name, double ASC::*member, double least, double most,
                                 Script::FieldListing list) {
    return SelectedParameter(AdjustFixedField<ASC>(name, member, least, most, "%.5f", list))
        .taken();
}

Script::FieldListing SelectedClosenessList(int i) {
    return Script::SliderFixed(short(kFirstClosenessLabel + i), 0, 65536, 256, 0);
}

// The colour a record keeps, as its token holds it: its red, green and blue.
uint32_t SelectedColourBits(uint32_t colour) {
    return colour & 0x00FFFFFFu;
}

// The effect takes a colour of 24 bits; a token holds its low 24 bits.
SelectedParameter SelectedColour() {
    Script::TokenField<ASC> colour{"red green blue",
                                   &ASC::colour,
                                   Script::kAnyValue,
                                   Script::FieldRange{0, 0xFFFFFF},
                                   "%d",
                                   Script::Pixel(kSelectedColourLabel)};
    colour.held = Script::HeldAs<uint32_t, uint32_t, SelectedColourBits, SelectedColourBits>();
    return SelectedParameter(colour).takes({0, 0x00FFFFFF});
}

// A recording writes the amounts the run takes.
void SelectedRecorded(ASC& a) {
    a = adjust_selected_recorded_amounts(a);
}

// A played line's amounts are its 16.16 values, run and recorded again as
// they stand.
void SelectedPlayed(ASC& a) {
    a.played = true;
}

// The effect runs on a picture, not on a channel or mask; a recording does
// not ask.
bool SelectedTargetTaken(const ASC& a) {
    return !a.isMask;
}

const EffectDeclaration<AdjustSelectedColorsArguments> kAdjustSelectedColors{{
    .name = kAdjustSelectedColorsName,
    .handler = "proc_adjust_selected_color",
    .line = AdjustSelectedLine(),
    .parameters =
        {SelectedAmount("h", &ASC::hue, -kMostHueShift, kMostHueShift, AdjustHueList()),
         SelectedAmount("s", &ASC::saturation, -kMostColourChange, kMostColourChange,
                        AdjustChangeList(kAdjustSaturationLabel)),
         SelectedAmount("v", &ASC::value, -kMostColourChange, kMostColourChange,
                        AdjustChangeList(kAdjustValueLabel)),
         SelectedAmount("hf", &ASC::hueFeather, 0, kMostFeather, SelectedClosenessList(0)),
         SelectedAmount("he", &ASC::hueEdge, 0, kMostEdge, SelectedClosenessList(1)),
         SelectedAmount("sf", &ASC::saturationFeather, 0, kMostFeather, SelectedClosenessList(2)),
         SelectedAmount("se", &ASC::saturationEdge, 0, kMostEdge, SelectedClosenessList(3)),
         SelectedAmount("vf", &ASC::valueFeather, 0, kMostFeather, SelectedClosenessList(4)),
         SelectedAmount("ve", &ASC::valueEdge, 0, kMostEdge, SelectedClosenessList(5)),
         SelectedColour(),
         SelectedParameter(AdjustUsingField<ASC>(&ASC::usingSource, kSelectedUsingLabel)).taken()},
    .menu = DialogMenuEntry<AdjustSelectedColorsDialog>(
                "MenuEffects|Tonal_Control", "MenuTonalControl|Adj_Sel_Colors",
                "Adjust Selected Colours", "AdjustSelectedColorsDialog",
                kAdjustSelectedColorsLayout, EffectDialogForm::semiModal, true)
                .placed("MenuTonalControl|Adjust_Colors",
                        {13, &CMDEffectType1Update, Commands::Rule::EffectsType1,
                         "Adjust Selected Colors"}),
    .alsoTakes = &SelectedTargetTaken,
    .make = &MakeEffect<AdjustSelectedColorsEffect>,
    .recordedAs = &SelectedRecorded,
    .playedAs = &SelectedPlayed,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<AdjustSelectedColorsArguments>;
template <>
const EffectDeclaration<AdjustSelectedColorsArguments>&
declaration<AdjustSelectedColorsArguments>() {
    return kAdjustSelectedColors;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kAdjustSelectedColorsRow{&declared<AdjustSelectedColorsArguments>};

bool proc_adjust_selected_color(short request, session_channel* channel, token_header* header,
                                char** text, bool alternate) {
    return EffectDeclaration<AdjustSelectedColorsArguments>::Handle(request, channel, header, text,
                                                                    alternate);
}

} // namespace Zantiq::Orvella::Effects
