// The gradient ramp and the current gradient in the program: the current
// colours the ramp reads, the gradient controls, the ramp as a fill source of
// the paint bucket and the fill command, and the current gradient installed
// at start-up.
#pragma once

#include "picture/picture_forward.h"

#include <memory>

namespace Zantiq::Orvella::Selection {
class FillSource;
}

namespace Zantiq::Orvella::App {

// Registers the ramp's colours and the gradient controls (before the
// libraries open).
void InstallGradientBinding();
// Installs the selected gradient of the current gradient library, so the
// program starts with a current gradient; false when there is none.
bool InstallCurrentGradient();
// The ramp laid over a fill into `target` of `c`.
std::unique_ptr<Selection::FillSource> MakeGradientFill(Picture::canvas* c, Picture::picture* target);

} // namespace Zantiq::Orvella::App
