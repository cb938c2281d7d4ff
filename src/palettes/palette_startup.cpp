#include "palettes/palette_startup.h"

#include "palettes/change_flag.h"
#include "palettes/channels_palette.h"
#include "palettes/palette_visibility.h"
#include "palettes/thumb_list_settings.h"

namespace Zantiq::Orvella::Palettes {

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
    // The palettes' visibility sources and the Window menu's hide/show-panels item.
    (void)PaletteVisibility::instance();
    AttachPaletteVisibilityCommands();
    // The thumbnail sizes of both lists, and the channel list's size commands.
    CThumbListSettings::GetThumbListSettings().Init();
    AttachThumbnailSizeCommands();
    // The channels panel, told by the channel code.
    InstallChannelsPalette();
}

void WritePaletteSettings() {
    // The thumbnail sizes of both lists.
    CThumbListSettings::GetThumbListSettings().WriteSettings();
}

void FinalizePalettes() {
    // The visibility from before hide-all is what the sources store.
    PaletteVisibility::instance()->finalize();
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
}

} // namespace Zantiq::Orvella::Palettes
