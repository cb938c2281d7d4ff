// The colour-management menu commands the program attaches at start-up,
// and the monitors' profiles the program hands on to the documents.
#pragma once

#include <vector>

#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_settings.h"

namespace Zantiq::Orvella::ColorMgmt {

// Attaches Canvas > Colour Management Settings, Assign and Convert to
// Profile (and the Colour Management menu's items), gives every new document
// its colour state and asks the open-time profile questions; `run` shows the
// program's framework dialogs. The
// settings record is built at its first use, once the data-source registry
// runs, so that its persistent values are restored and saved.
void colormgmt_init(DialogRunner run);

// The monitors' profiles, the primary monitor's first: the documents are
// shown through them. A monitor whose profile cannot be used is taken to be
// sRGB, and the user is told why once for each profile; when what a monitor
// shows through changes, every open document rebuilds its display
// transform and redraws.
void setMonitorProfiles(const std::vector<MonitorProfile>& monitors);

}  // namespace Zantiq::Orvella::ColorMgmt
