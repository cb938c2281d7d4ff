// The area's registrations, in the order the shell makes them.
#include "autopaint/autopaint_startup.h"

namespace Zantiq::Orvella::AutoPaint {

void AttachAutoPainting() {}

void DetachAutoPainting() {}

} // namespace Zantiq::Orvella::AutoPaint
