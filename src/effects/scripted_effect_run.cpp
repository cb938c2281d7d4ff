// Whether the script goes on after a played effect line.
#include "effects/scripted_effect_run.h"

#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"

namespace Zantiq::Orvella::Effects {

bool played_line_goes_on(ScriptedEffectRun run, const char* keyword) {
    if (run != ScriptedEffectRun::unavailable) return true;
    tell_command_unavailable(keyword);
    aborted = true;
    return false;
}

} // namespace Zantiq::Orvella::Effects
