// Sketch declared: the effect "Sketch", its line "sketch" (token 326) with
// the sensitivity, smoothing, grain and the high and low thresholds,
// Effects > Surface Control > Sketch opening its dialog modally, and the
// dialog's five sliders.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/declared_effect_dialog.h"
#include "effects/surface/sketch_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::SliderFloat;
using SK = SketchSettings;
using SketchParameter = DeclaredParameter<SK>;

Script::TokenDescriptor<SK> SketchLine() {
    return {kSketchToken, "sketch", {}, false, nullptr, Script::LengthCheck::kExact};
}

constexpr SketchSettings kSketchStart = kSketchDefaults;

// A channel target is refused.
bool SketchOnAPicture(const SketchArguments& a) { return !a.isMask; }

const EffectDeclaration<SketchArguments> kSketch{{
    .name = kSketchName,
    .handler = "proc_sketch",
    .line = SketchLine(),
    // The effect takes the values a line gives (not a number is outside); a
    // kept value it refuses is not clamped: the effect then changes nothing.
    .parameters = {SketchParameter("sensitivity", &SK::sensitivity, {1, 4}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 476, double(0.004f), 3)
                       .taken()
                       .slider(kSketchSensitivityName, kSketchStart.sensitivity)
                       .shownWithEnds("Sensitivity", "Sensitivity", 100, 2),
                   SketchParameter("smoothing", &SK::smoothing, {1, 6}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 477, double(0.004f), 3)
                       .taken()
                       .slider(kSketchSmoothingName, kSketchStart.smoothing)
                       .shownWithEnds("Smoothing", "Smoothing", 100, 2),
                   SketchParameter("grain", &SK::grain, {0, 2}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 461, double(0.004f), 3)
                       .taken()
                       .slider(kSketchGrainName, kSketchStart.grain)
                       .shownWithEnds("Grain", "Grain", 100, 2),
                   SketchParameter("threshold_high", &SK::thresholdHigh, {0, 1}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 462, double(0.004f), 0)
                       .taken()
                       .slider(kSketchThresholdHighName, kSketchStart.thresholdHigh)
                       .shownWithEnds("ThresholdHigh", "Threshold High", 100, 2),
                   SketchParameter("threshold_low", &SK::thresholdLow, {0, 1}, "%8.5f")
                       .listedAsSlider(&SliderFloat, 463, double(0.004f), 0)
                       .taken()
                       .slider(kSketchThresholdLowName, kSketchStart.thresholdLow)
                       .shownWithEnds("ThresholdLow", "Threshold Low", 100, 2)},
    .menu = DialogMenuEntry<DeclaredEffectDialog<SketchArguments, SwitchedPreviewDialog>>(
        "MenuEffects|Surface_Control", "MenuSurfaceControl|Sketch", "Sketch",
        "SketchDialog", kSketchLayout, EffectDialogForm::modal, false)
        .placed("MenuSurfaceControl|Serigraphy", {632, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Sketch"}),
    .undoName = "Sketch",
    .alsoTakes = &SketchOnAPicture,
    .make = &MakeEffect<SketchEffect>,
    .vocabulary = {.subsystem = 40},
    .layout = {.made = true, .preview = kSketchPreviewName},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A layer keeps its transparency; the effect reads it laid over white.
    .onLayer = LayerPixels::kKeepsCoverage,
}};

} // namespace

template class EffectDeclaration<SketchArguments>;
template <> const EffectDeclaration<SketchArguments>& declaration<SketchArguments>() { return kSketch; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSketchRow{&declared<SketchArguments>};

bool proc_sketch(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<SketchArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
