// Motion Blur declared: the effect "MotionBlur", its line "motion_blur"
// (token 9) with the radius, angle and thinness, played through the effect's
// door, Effects > Focus > Motion Blur opening its dialog modally, and the
// dialog's three sliders.
#include <limits>

#include "commands/menu_commands.h"
#include "effects/declared_effect_dialog.h"
#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "effects/focus/motion_blur_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::SliderFloat;

constexpr double kMotionBlurHalfTurn = 3.141592653589793;

Script::TokenDescriptor<MotionBlurValues> MotionBlurLine() {
    return {kMotionBlurToken, "motion_blur", {}, false, nullptr, Script::LengthCheck::kExact};
}

using MotionParameter = DeclaredParameter<MotionBlurValues>;

ScriptedEffectRun MotionBlurDoor(const MotionBlurValues& played) { return MotionBlurScript::get().play(played); }

// The registered door builds the effect's record from the line's values; the
// manager checks the record before any work: values the effect does not take,
// or no document, change nothing.
class MotionBlurLineDoor : public IMotionBlurScript {
public:
    ScriptedEffectRun play(const MotionBlurValues& line) override {
        MotionBlurArguments args;
        static_cast<MotionBlurValues&>(args) = line;
        return EffectsManager::getInstance()->scriptEffect(kMotionBlurName, &args, kMotionBlurToken)
                   ? ScriptedEffectRun::applied
                   : ScriptedEffectRun::refused;
    }
};

const EffectDeclaration<MotionBlurArguments> kMotionBlur{{
    .name = kMotionBlurName,
    .handler = "proc_motion_blur",
    .line = MotionBlurLine(),
    // A stored angle may be any within a whole turn either way; the effect
    // keeps its own limits. A thinness of 0 has no pixels: the effect takes
    // one above it. Kept values are not checked.
    .parameters = {MotionParameter("radius", &MotionBlurValues::radius, {1, 100}, "%10.5f")
                       .listedAsSlider(&SliderFloat, 183, 0.5, 3)
                       .stored({0, 100})
                       .takes({kLeastMotionBlurRadius, kMostMotionBlurRadius})
                       .slider(kMotionBlurRadiusName, 10.0f)
                       .shownWithEnds("Radius", "Radius", 10, 1, "pixels"),
                   MotionParameter("angle", &MotionBlurValues::angle, {0, 3.142592654}, "%10.5f",
                                   SliderFloat(186, 0, 3.141593, double(0.01745329f), 5))
                       .stored({-2 * kMotionBlurHalfTurn, 2 * kMotionBlurHalfTurn})
                       .takes({0, kMostMotionBlurAngle})
                       .slider(kMotionBlurAngleName, 0.0f)
                       .shownInDegrees("Angle", "Angle (0 to 180 degrees):", 0, 180),
                   MotionParameter("thinness", &MotionBlurValues::thinness, {0.0099, 1}, "%10.5f",
                                   SliderFloat(187, 0.01, 1, double(0.01f), 0))
                       .stored({0, 1})
                       .takes(Script::Above(0, kMostMotionBlurThinness))
                       .slider(kMotionBlurThinnessName, 0.1f)
                       .shownWithEnds("Thinness", "Thinness", 100, 2)},
    .menu = DialogMenuEntry<DeclaredEffectDialog<MotionBlurArguments, SwitchedPreviewDialog>>(
        "MenuEffects|Focus", "MenuFocus|Motion_Blur", "Motion Blur",
        "MotionBlurDialog", kMotionBlurLayout, EffectDialogForm::modal, false)
        .placed("MenuFocus|Glass_Distortion", {202, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Motion Blur"}),
    .undoName = "Motion Blur",
    .make = &MakeEffect<MotionBlurEffect>,
    .door = &MotionBlurDoor,
    .layout = {.made = true, .preview = kMotionBlurPreviewName},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<MotionBlurArguments>;
template <> const EffectDeclaration<MotionBlurArguments>& declaration<MotionBlurArguments>() { return kMotionBlur; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kMotionBlurRow{&declared<MotionBlurArguments>};

bool proc_motion_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<MotionBlurArguments>::Handle(request, channel, header, text, alternate);
}

void install_motion_blur_door(EffectsServices& services) {
    (void)MotionBlurScript::set(&services.parts.held<MotionBlurLineDoor>());
}
// Its start-up: the played line runs the effect through its door.
extern const EffectStartUpRow kMotionBlurStartUp{
    "motion-blur", {"declared-effects"}, &install_motion_blur_door};

} // namespace Zantiq::Orvella::Effects
