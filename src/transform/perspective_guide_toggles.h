// The two perspective-guide toggles of the menus: one steps the guide lines
// through none, primary, both and secondary only, the other switches
// snapping; either sets up a canvas's guides the first time.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Transform {

void TogglePerspectiveGuideVisibility(Picture::canvas& c);
void TogglePerspectiveGuideSnap(Picture::canvas& c);

// The menu items "MenuPerspGuide|PGVisToggle" and "MenuPerspGuide|PGSnapToggle".
void AttachPerspectiveGuideToggles();

} // namespace Zantiq::Orvella::Transform
