// The weaves in the program: the weave fill source of the paint bucket and
// the Fill command, the controls and fill source an installed weave brings
// in step, and the current weave made at start-up.
#pragma once

#include <memory>

namespace Zantiq::Orvella::Selection {
class FillSource;
}

namespace Zantiq::Orvella::App {

// The current weaving as a fill source, anchored at the filled rectangle.
std::unique_ptr<Selection::FillSource> MakeWeaveFill();
// Registers the weave controls.
void install_weave_binding();
// Builds the current weaving from the selected weave of the weave libraries
// just opened, and tells the weaves panel.
void InstallCurrentWeave();

} // namespace Zantiq::Orvella::App
