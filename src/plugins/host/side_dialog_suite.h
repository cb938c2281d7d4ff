// The side dialog suite ("XQZ Side Dialog Suite"): the modal dialog in which
// the user chooses a square lens layer's side length. Its controls are the
// framework's layout "EffectsManager/PluginsDialogs/FX Kaleidoscope Plugins
// Dialog", bound by name to "kaleidoscope-plugins-size" (the side, a float)
// and "kaleidoscope-plugins-label" (the side as text).
#pragma once

#include <string>

#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

inline constexpr const char* kSideDialogLayout = "EffectsManager/PluginsDialogs/FX Kaleidoscope Plugins Dialog";

const void* xqzSideDialogInit();
const void* xqzSideDialogInitCFM();

// The suite table's row.
inline constexpr SuiteRow kSideDialogSuiteRow{kXqzSideDialogSuite, kXqzSideDialogSuiteVersion, 1,
                                              xqzSideDialogInit, xqzSideDialogInitCFM};

// The label of a side: its whole pixels in each place the "ByPixels"
// template names.
std::wstring side_label(float side);

// The dialog's check of an edited side: the side kept (the edit when it lies
// between the request's smallest and largest, else `last`).
float accepted_side(const XqzSideDialog& request, float edited, float last);

} // namespace Zantiq::Orvella::Plugins::Host
