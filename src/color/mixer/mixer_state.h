// What the whole mixer shares: whether its swatches, pad or view changed
// since they were last saved or loaded, whether the saved ones were restored
// at start-up, and the pad file read last.
#pragma once

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Color::Mixer {

struct ModuleState {
    // Something changed that the next persist point must save.
    bool somethingChanged = false;
    // The persisted swatches and pad were restored this run.
    bool loadedPrefs = false;
    // The pad file given to load_mixer_scratch(path) last.
    TKvoStringUTF8 currentMixerPadName;
};

ModuleState& State();

} // namespace Zantiq::Orvella::Color::Mixer
