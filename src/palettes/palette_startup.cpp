#include "palettes/palette_startup.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
}

} // namespace Zantiq::Orvella::Palettes
