// The mosaic effect's start-up: its store, what undo and the played mosaic
// lines ask of it, the mosaic block of native documents and the freeing of a
// closed document's mosaic.
#pragma once

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

void attach_mosaic_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
