// Start-up and shut-down of auto-painting, underpainting and cloning: what
// the area registers with the areas below it, in one place the shell calls.
#pragma once

namespace Zantiq::Orvella::AutoPaint {

// Registers the area's services, commands and script tokens.
void AttachAutoPainting();
// Lets go of what AttachAutoPainting registered (at quit).
void DetachAutoPainting();
// The end of start-up: the styles chosen at the last quit come back.
void AutoPaintingFinishedLoading();
// The quit: what the next start restores is saved.
void SaveAutoPaintingStyle();

} // namespace Zantiq::Orvella::AutoPaint
