// The played "motion_blur" and "pop_art" lines run their effects.
#include "effects/effect_line_doors.h"

#include "effects/effects_manager.h"
#include "effects/image_effect_scripts.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The manager checks the record before any work: values the effect does
// not take, or no document, change nothing.
ScriptedEffectRun RunScripted(const char* name, IEffectArguments& args, short token) {
    return EffectsManager::getInstance()->scriptEffect(name, &args, token) ? ScriptedEffectRun::applied
                                                                          : ScriptedEffectRun::refused;
}

class MotionBlurLineDoor : public IMotionBlurScript {
public:
    ScriptedEffectRun play(const MotionBlurValues& line) override {
        MotionBlurArguments args;
        static_cast<MotionBlurValues&>(args) = line;
        return RunScripted(kMotionBlurName, args, kMotionBlurToken);
    }
};

class PopArtLineDoor : public IPopArtScript {
public:
    ScriptedEffectRun play(const PopArtValues& line) override {
        EsotericaPopArtFillArguments args;
        static_cast<PopArtValues&>(args) = line;
        return RunScripted(kPopArtFillName, args, kPopArtFillToken);
    }
};

} // namespace

void install_effect_line_doors() {
    static MotionBlurLineDoor motionBlur;
    static PopArtLineDoor popArt;
    (void)MotionBlurScript::set(&motionBlur);
    (void)PopArtScript::set(&popArt);
}

} // namespace Zantiq::Orvella::Effects
