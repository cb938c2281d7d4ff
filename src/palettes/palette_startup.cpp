#include "palettes/palette_startup.h"

#include "content/types/typed_libraries.h"
#include "palettes/change_flag.h"
#include "palettes/clone_source_palette.h"
#include "palettes/content_panels.h"
#include "palettes/flowmap_palette.h"
#include "palettes/nozzle_palette.h"
#include "palettes/paper_palette.h"
#include "platform/services/app_services.h"

namespace Zantiq::Orvella::Palettes {

namespace {

bool FeatureOn(const char* name) {
    return _AppServices()->FeatureEnabled(name);
}

void ShowInstalledPaper(Content::LibraryItem* item) {
    PaperPalette::Instance()->updateSelectors(item);
}

void ShowInstalledFlowMap(Content::LibraryItem* item) {
    FlowmapPalette::Instance()->updateSelectors(item);
}

} // namespace

// The order matters: panels bound later may read what earlier ones publish.
void InitializePaletteDataSources() {
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
    // Paper: follows the paper library's installed paper.
    PaperPalette::Instance()->Initialize();
    RegisterContentPanel(Content::PaperLibraryTraits::kExported, &ShowInstalledPaper);
    // Flow map: script playback sets its parameters whether or not it shows.
    AttachFlowMapScriptSetters();
    if (FeatureOn("FlowMapLibrary")) {
        FlowmapPalette::Instance()->Initialize();
        RegisterContentPanel(Content::FlowMapLibraryTraits::kExported, &ShowInstalledFlowMap);
    }
    // Nozzle: mirrors the current nozzle library's items.
    if (FeatureOn("NozzleLibrary")) NozzlePalette::Instance()->Initialize();
    // The clone-source panel, which follows the current document.
    InitializeCloneSourcePanel();
}

void WritePaletteSettings() {
}

void FinalizePalettes() {
    // The paper library panel shell goes first.
    PaperLibraryPalette::Finalize();
    // Paper.
    RegisterContentPanel(Content::PaperLibraryTraits::kExported, nullptr);
    PaperPalette::Instance();
    PaperPalette::Finalize();
    // Flow map: a panel that script playback made without the feature goes too.
    RegisterContentPanel(Content::FlowMapLibraryTraits::kExported, nullptr);
    DetachFlowMapScriptSetters();
    if (FeatureOn("FlowMapLibrary")) FlowmapPalette::Instance();
    FlowmapPalette::Finalize();
    // Nozzle.
    NozzlePalette::Finalize();
    // The clone-source panel.
    FinalizeCloneSourcePanel();
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
}

} // namespace Zantiq::Orvella::Palettes
