// The program's memory of the effect dialogs: each memory is made, and its
// type known, in its own dialog's file.
#include "effects/dialog_memory.h"

#include "effects/effects_services.h"

namespace Zantiq::Orvella::Effects {

DialogMemory::DialogMemory() = default;
DialogMemory::~DialogMemory() = default;

DialogMemory& DialogMemoryOfProgram() {
    return effects_services().parts.held<DialogMemory>();
}

} // namespace Zantiq::Orvella::Effects
