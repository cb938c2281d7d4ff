// The mixer's module-wide flags and its current pad file name, kept in one
// object made on first use.
#include "color/mixer/mixer_state.h"

#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Color::Mixer {

ModuleState& State() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ModuleState state;
    return state;
}

} // namespace Zantiq::Orvella::Color::Mixer
