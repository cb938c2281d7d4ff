#include "palettes/palette_startup.h"

#include "content/types/typed_libraries.h"
#include "palettes/change_flag.h"
#include "palettes/channels_palette.h"
#include "palettes/clone_source_palette.h"
#include "palettes/composition_grids.h"
#include "palettes/paint_bucket_bar.h"
#include "palettes/perspective_bar.h"
#include "palettes/shape_text_bars.h"
#include "palettes/content_panels.h"
#include "palettes/edit_gradient_dialog.h"
#include "palettes/flowmap_palette.h"
#include "palettes/gradients_palette.h"
#include "palettes/info_panel_values.h"
#include "palettes/navigator_data.h"
#include "palettes/look_palette.h"
#include "palettes/nozzle_palette.h"
#include "palettes/palette_visibility.h"
#include "palettes/paper_palette.h"
#include "palettes/pattern_palette.h"
#include "palettes/ref_image_panel.h"
#include "palettes/script_palette.h"
#include "palettes/selector_helpers.h"
#include "palettes/thumb_list_settings.h"
#include "palettes/weaves_palette.h"
#include "platform/services/app_services.h"
#include "selection/paint_bucket.h"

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
    // The colour selectors that follow the colour set, before anything makes one.
    AttachColourSelectors();
    // The paint bucket's bar first of the bars and panels (before the
    // clone-source panel).
    PaintBucketBar::Instance()->Initialize();
    // The thumbnails' navigator sources, before the navigator binds to them.
    InstallThumbnails();
    // The palettes' visibility sources and the Window menu's hide/show-panels item.
    (void)PaletteVisibility::instance();
    AttachPaletteVisibilityCommands();
    // The thumbnail sizes of both lists, and the channel list's size commands.
    CThumbListSettings::GetThumbListSettings().Init();
    AttachThumbnailSizeCommands();
    // The navigator, with its commands and its links to the view and tools.
    InitializeNavigator();
    // The info panel menu's colour and preview modes.
    AttachInfoPanelCommands();
    // The gradients panel menu's Edit Gradient.
    AttachEditGradientCommand();
    // Panels left from an earlier start in this process go first.
    PatternPalette::Finalize();
    WeavesPalette::Discard();
    GradientsPalette::Discard();
    // The pattern panel: the selected pattern, its size and preview.
    ConnectPatternPalette();
    PatternPalette::Instance()->Initialize();
    // The weaves panel: the selected weave, fibre switch, repeat and preview.
    ConnectWeavesPalette();
    WeavesPalette::instance()->Initialize();
    // The gradients panel: name, angle, spirality, type switches and preview.
    ConnectGradientsPalette();
    GradientsPalette::instance()->Initialize();
    // The libraries and panels made ready install the current pattern and
    // gradient, which moves the fill source; that is no choice of the
    // user's: the paint bucket and the Fill command start on the current
    // colour, filling the current layer.
    Selection::external_set_fill_with(Selection::kFillWithColour);
    Selection::external_set_what_to_fill(0);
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
    // Look: mirrors the current look library's items.
    if (FeatureOn("BrushLooks")) LookPalette::Instance()->Initialize();
    // Scripts: mirrors the current script library's items.
    if (FeatureOn("Scripting")) ScriptPalette::Instance()->Initialize();
    // Script icons captured from the document come from its thumbnails.
    InstallScriptPictures();
    // The channels panel, told by the channel code.
    InstallChannelsPalette();
    // The clone-source panel, which follows the current document.
    InitializeCloneSourcePanel();
    // The reference image panel, empty, with its title and commands.
    RefImage_Init();
    // The perspective grid's bar, before the other bars.
    PerspectiveBar::Instance()->Initialize();
    // The golden-ratio and layout grids, their commands and bars.
    AttachCompositionGrids();
    // The shapes and text bars; the text bar follows the current layer.
    ShapesBar::Instance()->Initialize();
    TextBar::Instance()->Initialize();
    AttachTextBarToLayers();
}

void WritePaletteSettings() {
    // The thumbnail sizes of both lists.
    CThumbListSettings::GetThumbListSettings().WriteSettings();
}

void FinalizePalettes() {
    // The paper library panel shell goes first.
    PaperLibraryPalette::Finalize();
    // The visibility from before hide-all is what the sources store.
    PaletteVisibility::instance()->finalize();
    // The navigator publishes no image any more and goes.
    NavigatorData::Finalize();
    // The pattern panel goes; the weaves and gradients panels are made anew
    // at the next start.
    PatternPalette::Instance();
    PatternPalette::Finalize();
    WeavesPalette::instance()->Finalize();
    WeavesPalette::Discard();
    GradientsPalette::instance()->Finalize();
    GradientsPalette::Discard();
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
    // Look.
    LookPalette::Finalize();
    // Scripts.
    ScriptPalette::Finalize();
    RemoveScriptPictures();
    // The clone-source panel.
    FinalizeCloneSourcePanel();
    // The property bars.
    PaintBucketBar::Instance()->Finalize();
    PerspectiveBar::Instance()->Finalize();
    ShapesBar::Instance()->Finalize();
    TextBar::Instance()->Finalize();
    // The reference image panel lets its picture go.
    RefImage_Finalize();
    // The thumbnails' timers and navigator sources.
    FinalizeThumbnails();
}

} // namespace Zantiq::Orvella::Palettes
