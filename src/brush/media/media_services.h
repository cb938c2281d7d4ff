// Connects the media tools to the line rasteriser and the liquid-ink layer:
// the bristle family's and the spatter brushes' service slots are filled with
// the real drawers here, once, at engine start-up.
#pragma once

namespace Zantiq::Orvella::Brush {

struct brush_engine;

void install_media_services(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
