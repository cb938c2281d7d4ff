// Distress declared: the effect "Distress", its line "distress" (token 305)
// with the five values and the texture, Effects > Surface Control > Distress
// opening its dialog modally, and the dialog's five sliders, each kept within
// the range the effect takes (the texture list is the dialog's own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/distress_dialog.h"
#include "effects/surface/distress_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::SliderFloat;
using DA = DistressArguments;

// The token holds the low half of the record's "using".
int16_t DistressUsingLow(int32_t v) { return int16_t(v & 0xFFFF); }
int32_t DistressUsing(int16_t v) { return v; }

using DistressParameter = DeclaredParameter<DA>;

DistressParameter DistressUsingField() {
    // 0 the paper, 1 the clone source, 2 on a channel: a channel the dialog
    // picked replays from the line it recorded.
    DistressParameter p{"using", &DA::usingSource, {0, 32767}, "%d", Script::ShortValue(521, 0, 1)};
    p.field.held = Script::HeldAs<int32_t, int16_t, DistressUsingLow, DistressUsing>();
    return p;
}

Script::TokenDescriptor<DA> DistressLine() {
    return {kDistressToken, "distress", {}, false, nullptr, Script::LengthCheck::kExact};
}

// What the effect takes of each value; a kept slider value outside it (or
// not a number) goes back to its default.
constexpr SliderRange kEdgeSize{0.1f, 100.0f}, kEdgeAmount{0.01f, 1.0f}, kSmoothing{1.0f, 100.0f},
    kVariance{0.01f, 2.0f}, kThreshold{0.01f, 3.0f};

// A channel target is refused.
bool DistressOnAPicture(const DA& a) { return !a.isMask; }

const EffectDeclaration<DA> kDistress{{
    .name = kDistressName,
    .handler = "proc_distress",
    .line = DistressLine(),
    .parameters = {DistressParameter("edge_size", &DA::edgeSize, {0, 100}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 476, double(0.1f), 3)
                       .takenAndKept(DistressDialog::kEdgeSizeName, DA{}.edgeSize, kEdgeSize)
                       .showsKept(10, 1),
                   DistressParameter("edge_amount", &DA::edgeAmount, {0, 100}, "%8.5f",
                                     SliderFloat(477, 0, 1, double(0.01f), 0))
                       .takenAndKept(DistressDialog::kEdgeAmountName, DA{}.edgeAmount, kEdgeAmount)
                       .showsKept(100, 2),
                   DistressParameter("smoothing", &DA::smoothing, {0, 100}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 461, double(0.1f), 3)
                       .takenAndKept(DistressDialog::kSmoothingName, DA{}.smoothing, kSmoothing)
                       .showsKept(10, 1),
                   DistressParameter("variance", &DA::variance, {0, 2}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 462, double(0.003f), 0)
                       .takenAndKept(DistressDialog::kVarianceName, DA{}.variance, kVariance)
                       .showsKept(100, 2),
                   DistressParameter("threshold", &DA::threshold, {0, 3}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 463, double(0.003f), 0)
                       .takenAndKept(DistressDialog::kThresholdName, DA{}.threshold, kThreshold)
                       .showsKept(100, 2),
                   DistressUsingField()},
    .menu = DialogMenuEntry<DistressDialog>(
                "MenuEffects|Surface_Control", "MenuSurfaceControl|Distress", "Distress",
                "DistressDialog", kDistressLayout, EffectDialogForm::modal, false)
                .placed("MenuSurfaceControl|Color_Overlay",
                        {103, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Distress"}),
    .alsoTakes = &DistressOnAPicture,
    .make = &MakeEffect<DistressEffect>,
    .vocabulary = {.subsystem = 40},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A layer keeps its transparency; the effect reads it laid over white.
    .onLayer = LayerPixels::kKeepsCoverage,
}};

} // namespace

template class EffectDeclaration<DistressArguments>;
template <> const EffectDeclaration<DistressArguments>& declaration<DistressArguments>() { return kDistress; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kDistressRow{&declared<DistressArguments>};

bool proc_distress(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<DistressArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
