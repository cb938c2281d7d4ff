#include "palettes/palette_startup.h"

#include "palettes/change_flag.h"
#include "palettes/clone_source_palette.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
    // The clone-source panel, which follows the current document.
    InitializeCloneSourcePanel();
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
    // The clone-source panel.
    FinalizeCloneSourcePanel();
}

} // namespace Zantiq::Orvella::Palettes
