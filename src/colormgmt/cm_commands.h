// The colour-management menu commands the program attaches at start-up.
#pragma once

#include "colormgmt/cm_settings.h"

namespace Zantiq::Orvella::ColorManagement {

// Attaches Canvas > Colour Management Settings, Assign and Convert to
// Profile (and the Colour Management menu's items), gives every new document
// its colour state and asks the open-time profile questions; `run` shows the
// program's framework dialogs. The
// settings record is built at its first use, once the data-source registry
// runs, so that its persistent values are restored and saved.
void colormgmt_init(DialogRunner run);

}  // namespace Zantiq::Orvella::ColorManagement
