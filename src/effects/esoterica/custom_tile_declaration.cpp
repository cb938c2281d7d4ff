// Custom Tile declared: the effect "CustomTile", its line "custom_tile"
// (token 276) with the tile kind, the grout colour and switch, the sizes (16-bit
// whole numbers in the token), the angle and scale (16.16) and the threshold,
// and Effects > Esoterica > Custom Tile opening its dialog beside the document
// (its controls are its own; its sliders show the ranges taken).
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/custom_tile_dialog.h"
#include "effects/esoterica/custom_tile_effect.h"
#include "imaging/custom_tile.h"

namespace Zantiq::Orvella::Effects {

namespace {

using A = CustomTileEffectArguments;
using CustomTileParameter = DeclaredParameter<A>;

// A size the token holds as a 16-bit whole number, truncated toward zero.
int16_t CustomTileShortOf(float v) {
    return int16_t(A::Truncated(v));
}
float CustomTileSize(int16_t v) {
    return float(v);
}

// An angle or scale the token holds in 16.16, its half rounded away from zero.
int32_t CustomTileFixedOf(float v) {
    const double f = std::round(double(v) * 65536.0);
    return f >= 2147483647.0 ? INT32_MAX : f <= -2147483648.0 ? INT32_MIN : int32_t(f);
}
float CustomTileReal(int32_t v) {
    return float(double(v) / 65536.0);
}

// A whole number whose line value is held to `least` to `most` and whose
// stored value outside it refuses the token, listed over that range under
// `label`; a size kept as a float.
template <class Member>
Script::TokenField<A> CustomTileShort(const char* name, Member A::*member, short least, short most, short label) {
    Script::TokenField<A> f{name, member, {double(least), double(most)}, {double(least), double(most)}, "%d",
                            Script::ShortValue(label, least, most)};
    if constexpr (std::is_same_v<Member, float>)
        f.held = Script::HeldAs<float, int16_t, CustomTileShortOf, CustomTileSize>();
    return f;
}

// An angle or scale in 16.16 over `least` to `most`, listed over that range
// under `label` with `step` (16.16) and `digits`.
Script::TokenField<A> CustomTileFixed(const char* name, float A::*member, int least, int most, short label,
                                      int step, short digits) {
    Script::TokenField<A> f{name,    member, {double(least), double(most)}, {least * 65536.0, most * 65536.0},
                            "%4.1f", Script::SliderFixed(label, least * 65536, most * 65536, step, digits)};
    f.fixed_point = true;
    f.held = Script::HeldAs<float, int32_t, CustomTileFixedOf, CustomTileReal>();
    return f;
}

// A line played runs, and is recorded again, with its angle and scale in
// whole units, its half rounded up.
float CustomTileWhole(float v) {
    return float(std::floor(double(v) + 0.5));
}
void CustomTilePlayed(A& a) {
    a.angle = CustomTileWhole(a.angle);
    a.scale = CustomTileWhole(a.scale);
}

// A recording writes whole degrees and pixels, as the record reads them.
void CustomTileRecorded(A& a) {
    a.angle = float(A::Truncated(a.angle));
    a.scale = float(a.getScaleAsInt());
}

// Each taken within the line's range, its dialog's slider over `source`
// showing that range with `scale` steps a unit; a source of any negative
// value (one tile) up to the last channel, and a grout colour of 24 bits.
CustomTileParameter TakenAndShown(Script::TokenField<A> f, const char* source, float initial,
                                  int scale = 1, int decimals = 0) {
    return CustomTileParameter(std::move(f))
        .taken()
        .slider(source, initial)
        .showsTaken(scale, decimals);
}

const EffectDeclaration<CustomTileEffectArguments> kCustomTile{
    {
        .name = kCustomTileName,
        .handler = "proc_custom_tile",
        .line = {kCustomTileToken, "custom_tile", {}, false, nullptr, Script::LengthCheck::kExact},
        .parameters =
            {
                // A record's negative source (one tile) is stored as it is.
                CustomTileParameter("using", &A::usingSource, {0, 42}, "%d",
                                    Script::ShortValue(559, 0, 8))
                    .stored({-128, 42})
                    .takes({-32768, Imaging::kCustomTileLastChannel}),
                CustomTileParameter(Script::TokenField<A>{"red1 green1 blue1", &A::groutColour,
                                                          Script::kAnyValue,
                                                          Script::FieldRange{0, 0x00FFFFFF}, "%d",
                                                          Script::Pixel(414)})
                    .takes({0, 0x00FFFFFF}),
                CustomTileParameter(CustomTileShort("use_grout", &A::useGrout, 0, 1, 415)),
                TakenAndShown(CustomTileShort("blur_radius", &A::blurRadius, 1, 20, 416),
                              CustomTileDialog::kBlurRadiusName, A{}.blurRadius),
                TakenAndShown(CustomTileShort("blur_passes", &A::blurPasses, 0, 5, 417),
                              CustomTileDialog::kBlurPassesName, A{}.blurPasses),
                TakenAndShown(CustomTileShort("thickness", &A::groutThickness, 1, 20, 418),
                              CustomTileDialog::kGroutThicknessName, A{}.groutThickness),
                TakenAndShown(CustomTileShort("brick_width", &A::brickWidth, 2, 100, 419),
                              CustomTileDialog::kBrickWidthName, A{}.brickWidth),
                TakenAndShown(CustomTileShort("brick_height", &A::brickHeight, 2, 100, 420),
                              CustomTileDialog::kBrickHeightName, A{}.brickHeight),
                // The angle in tenths of a degree.
                TakenAndShown(
                    CustomTileFixed("angle", &A::angle, 0, 180, 55, 65536, 1),
                    CustomTileDialog::kAngleName, A{}.angle, 10, 1),
                TakenAndShown(
                    CustomTileFixed("scale", &A::scale, 1, 100, 231, 65536 / 10, 2),
                    CustomTileDialog::kScaleName, A{}.scale),
                TakenAndShown(CustomTileShort("threshold", &A::threshold, 1, 255, 297),
                              CustomTileDialog::kThresholdName, A{}.threshold),
            },
        .menu = DialogMenuEntry<CustomTileDialog>(
                    "MenuEffects|Esoterica", "MenuEsoterica|Custom_Tile", "Custom Tile",
                    "CustomTileDialog", kCustomTileLayout, EffectDialogForm::semiModal, true)
                    .placed("MenuEsoterica|Blobs", {82,
                                                    &CMDEffectType4Update,
                                                    Commands::Rule::None,
                                                    "Custom Tile",
                                                    {{'E', {3}}, {'D', {16, 32, 24}}},
                                                    24}),
        .make = &MakeEffect<CustomTileEffect>,
        .recordedAs = &CustomTileRecorded,
        .playedAs = &CustomTilePlayed,
        .vocabulary = {.subsystem = 40},
        // A line's value outside its field's range is held at the nearer
        // end, as the effect's line reader holds it, and the reading says so.
        .valuesHeld = true,
    }};

} // namespace

template class EffectDeclaration<CustomTileEffectArguments>;
template <>
const EffectDeclaration<CustomTileEffectArguments>& declaration<CustomTileEffectArguments>() {
    return kCustomTile;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kCustomTileEffectRow{&declared<CustomTileEffectArguments>};

} // namespace Zantiq::Orvella::Effects
