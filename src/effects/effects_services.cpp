// The effects framework's one lasting object.
#include "effects/effects_services.h"

#include "platform/core/lasting_standin.h"

namespace Zantiq::Orvella::Effects {
namespace {

constinit LastingStandin<EffectsServices> lasting;

} // namespace

EffectsServices& effects_services() {
    return lasting.get([] { return new EffectsServices; });
}

} // namespace Zantiq::Orvella::Effects
