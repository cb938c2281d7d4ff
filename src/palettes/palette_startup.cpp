#include "palettes/palette_startup.h"

#include "palettes/change_flag.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
}

} // namespace Zantiq::Orvella::Palettes
