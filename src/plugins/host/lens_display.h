// Lens layers on the display: a redraw of part of a canvas first tells the
// lens layers over it what changed and renders their pending parts, so that
// the redraw shows them rendered from the pixels beneath.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Plugins::Host {

// Puts the lens step in front of the document windows' and the brush
// engine's redraws (once; again when something else was registered since).
void watch_display();

// A layer changed over `area` (canvas coordinates): the lens layers above it
// render what they must, then the grown area is redrawn at once.
void redraw_behind(Picture::canvas* document, Picture::cruiser* layer, const Rect& area);

} // namespace Zantiq::Orvella::Plugins::Host
