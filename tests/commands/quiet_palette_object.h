// The tests' name for the data binding's quiet palette object; tests
// override only what they watch.
#pragma once

#include "databinding/quiet_palette_object.h"

namespace orvella_test {

using Zantiq::Orvella::DataBinding::QuietPaletteObject;

} // namespace orvella_test
