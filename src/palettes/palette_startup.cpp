#include "palettes/palette_startup.h"

#include "palettes/change_flag.h"
#include "palettes/navigator_data.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
    // The navigator, with its commands and its links to the view and tools.
    InitializeNavigator();
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
    // The navigator publishes no image any more.
    NavigatorData::Instance()->Finalize();
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
}

} // namespace Zantiq::Orvella::Palettes
