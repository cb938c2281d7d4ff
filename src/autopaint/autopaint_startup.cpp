// The area's registrations, in the order the shell makes them.
#include "autopaint/autopaint_startup.h"

#include "autopaint/underpainting_behavior.h"

namespace Zantiq::Orvella::AutoPaint {

void AttachAutoPainting() {
    Effects::AttachUnderpainting();
}

void DetachAutoPainting() {
    Effects::DetachUnderpainting();
}

} // namespace Zantiq::Orvella::AutoPaint
