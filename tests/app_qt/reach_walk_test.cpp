// The started program reaches what it has built: every line of the script
// vocabulary has its handler attached, and every interface a lower layer
// calls has the higher layer's implementation registered. Script lines not
// reached yet are listed here with the area that owns them, interfaces in
// src/INTERFACES.md as waiting for theirs; the lists shrink as those areas
// land.
#include "autopaint/autopainting.h"
#include "app/app_object.h"
#include "app/current_colours.h"
#include "app/file_commands.h"
#include "app/missing_services.h"
#include "app/platform_services.h"
#include "app/ux_bridge.h"
#include "autopaint/underpainting_steps.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushdef/brush_settings_table.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/dadu.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/grain_source.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/media/liquid_ink.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_services.h"
#include "brushlib/current_variant.h"
#include "brushparams/audio_levels.h"
#include "platform/audio/audio_capture.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/portfolio_items.h"
#include "brushparams/color_variability.h"
#include "brushparams/property_panels.h"
#include "brushparams/saved_strokes.h"
#include "brushparams/substitution_values.h"
#include "canvasedit/pasteboard_platform.h"
#include "color/color_neighbours.h"
#include "color/color_sets.h"
#include "commands/brush_keys.h"
#include "commands/command_table.h"
#include "commands/control_groups.h"
#include "commands/help_links.h"
#include "commands/menu_categories.h"
#include "commands/menu_gantry.h"
#include "commands/menu_operations.h"
#include "commands/menu_state.h"
#include "commands/palette_dispatch.h"
#include "content/content_folders.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "content/types/paper.h"
#include "content/types/paper_grain.h"
#include "effects/semi_modal_dialog.h"
#include "databinding/data_source_registry.h"
#include "databinding/layers_model.h"
#include "databinding/palette_command_services.h"
#include "document/brush_adjustment.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "document/edit_commands.h"
#include "document/enhanced_ghost.h"
#include "document/grid_paper.h"
#include "document/guide_options_dialog.h"
#include "document/key_entry.h"
#include "document/neutral/neutral_cache.h"
#include "document/neutral/neutral_pens.h"
#include "document/new_document_dialog.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "document/zoom.h"
#include "document_qt/idle_work.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "fileio/native_content.h"
#include "fileio/open_dispatch.h"
#include "layerops/brush_text_merge_modes.h"
#include "layerops/duplicate_operations.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_controls.h"
#include "layerops/layer_picking.h"
#include "layerops/layer_resize.h"
#include "layerops/panel_mirroring.h"
#include "layers/duplicate_layers.h"
#include "layers/floater_cursor.h"
#include "layers/layer_create.h"
#include "layers/layer_view.h"
#include "layers/vector_layers.h"
#include "masks/channel_list.h"
#include "palettes/shape_text_bars.h"
#include "picture/clone_mapping_neighbour.h"
#include "picture/clone_reference_neighbour.h"
#include "picture/clone_source_neighbour.h"
#include "picture/display_services.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/guide_tools_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/mip_levels.h"
#include "picture/paint_surface.h"
#include "picture/resampling_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/ui_neighbour.h"
#include "picture/undo_lattice.h"
#include "picture/undo_masks.h"
#include "picture/undo_mosaic.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "platform/services/data_factory_services.h"
#include "prefs/prefs_dialog_host.h"
#include "resample/resize_image.h"
#include "resample/rotate_picture.h"
#include "resources/progress.h"
#include "resources/preset_records.h"
#include "rip/rip_host.h"
#include "rip/tile_manager.h"
#include "script/auto_playback.h"
#include "script/builtin_vocabulary.h"
#include "script/layer_paths.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "script/spooler.h"
#include "script/stroke_driver.h"
#include "script/stroke_selection.h"
#include "masks/channel_command_seams.h"
#include "masks/layer_mask.h"
#include "masks/adjuster_drags.h"
#include "masks/layer_mask_commands.h"
#include "masks/incremental_selection_script.h"
#include "masks/channel_list.h"
#include "script/stroke_tokens.h"
#include "selection/selection_marquee.h"
#include "selection/selection_to_path.h"
#include "tools/adjuster_tool.h"
#include "tools/brush_tool.h"
#include "tools/cloner_tool.h"
#include "tools/context_menus.h"
#include "tools/dropper_tool.h"
#include "tools/pen_ends.h"
#include "tools/shape_tool.h"
#include "tools/substituted_brush_tool.h"
#include "tools/tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "utility/fileutils.h"
#include "utility/tile_memory.h"
#include "wet/lattice_grain.h"
#include "wet/water_color_layer.h"
#include "workspace/workspace_host.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace reach_walk_test {

// Whether the interface still answers with its headless default.
template <class I>
bool OnItsDefault() {
    // The slot is read by swapping: set hands back the implementation it replaces, so passing null
    // both empties the slot and tells who was in it. Between this line and the next the program
    // has no implementation for this interface, so nothing that could call through the slot
    // belongs between them.
    I* registered = Registered<I>::set(nullptr);
    // Puts back what the probe took out, so the started program goes on with the implementation it
    // had. Left out, the probe itself would strip the program of its services one by one, and a
    // second look at the same interface would report the default whatever had been registered.
    // When the slot was empty this stores null again and changes nothing.
    Registered<I>::set(registered);
    // The saved pointer is compared and not followed, so the answer needs nothing from the
    // implementation itself. Null means no higher layer has registered one, and true therefore
    // stands for the headless default.
    return registered == nullptr;
}

// One row of the interface table. Each interface is a type of its own, so the rows can't hold the
// interfaces themselves; the probe made from the template for each type has the same plain
// signature, and that lets one array and one loop cover them all. A new interface needs its row in
// the table: the test walks the rows, so an interface without one is neither probed nor compared
// with the list in src/INTERFACES.md.
struct InterfaceSlot {
    // A label for matching and printing, not tied by the compiler to the type probed beside it.
    // The part after the last "::" is what counts: it has to be spelled as in src/INTERFACES.md
    // and in kRegisteredOnFirstUse. The qualifiers in front may differ from the real namespace, as
    // in the row that says Framework::IProgressPanel and probes Resources::IProgressPanel.
    const char* name;
    // The probe for the row's interface, true while nothing is registered. The table holds its
    // address and not its answer, so the slot is looked at when the test calls it, after the
    // launch has done its registering, and not when the table is set up. Calling it empties the
    // slot for a moment and fills it again.
    bool (*onDefault)();
};

// Every interface a lower layer calls through a registered slot.
const InterfaceSlot kInterfaceSlots[] = {
    {"Zantiq::Orvella::Document::QtUi::IDocWindowQuestions",
     &OnItsDefault<::Zantiq::Orvella::Document::QtUi::IDocWindowQuestions>},
    {"Zantiq::Orvella::RIP::IRipMemoryHost", &OnItsDefault<::Zantiq::Orvella::RIP::IRipMemoryHost>},
    {"canvasedit::IPasteboardPlatform",
     &OnItsDefault<::Zantiq::Orvella::CanvasEdit::IPasteboardPlatform>},
    {"Zantiq::Orvella::RIP::IRipShellHost", &OnItsDefault<::Zantiq::Orvella::RIP::IRipShellHost>},
    {"Zantiq::Orvella::RIP::ITileBoundsMeasure",
     &OnItsDefault<::Zantiq::Orvella::RIP::ITileBoundsMeasure>},
    {"Zantiq::Orvella::Utility::IMemoryPreparer",
     &OnItsDefault<::Zantiq::Orvella::Utility::IMemoryPreparer>},
    {"Zantiq::Orvella::DataBinding::ILegacyLinkSource",
     &OnItsDefault<::Zantiq::Orvella::DataBinding::ILegacyLinkSource>},
    {"Zantiq::Orvella::DataBinding::ICommandServices",
     &OnItsDefault<::Zantiq::Orvella::DataBinding::ICommandServices>},
    {"Zantiq::Orvella::Document::IAreaGhosts",
     &OnItsDefault<::Zantiq::Orvella::Document::IAreaGhosts>},
    {"Zantiq::Orvella::Document::QtUi::IEditAreaHost",
     &OnItsDefault<::Zantiq::Orvella::Document::QtUi::IEditAreaHost>},
    {"Zantiq::Orvella::App::IUserExperienceEntry",
     &OnItsDefault<::Zantiq::Orvella::App::IUserExperienceEntry>},
    {"Zantiq::Orvella::Framework::IProgressPanel",
     &OnItsDefault<::Zantiq::Orvella::Resources::IProgressPanel>},
    {"Zantiq::Orvella::Framework::IProgressHost",
     &OnItsDefault<::Zantiq::Orvella::Resources::IProgressHost>},
    {"Zantiq::Orvella::Script::IStrokePlayer",
     &OnItsDefault<::Zantiq::Orvella::Script::IStrokePlayer>},
    {"Zantiq::Orvella::Commands::ICommandHost",
     &OnItsDefault<::Zantiq::Orvella::Commands::ICommandHost>},
    {"PrefsDialog::IPrefsDialogHost",
     &OnItsDefault<::Zantiq::Orvella::Prefs::PrefsDialog::IPrefsDialogHost>},
    {"IMenuTearOffPick", &OnItsDefault<::IMenuTearOffPick>},
    {"Zantiq::Orvella::Document::IAdjustmentHost",
     &OnItsDefault<::Zantiq::Orvella::Document::IAdjustmentHost>},
    {"Zantiq::Orvella::App::IApplicationTermination",
     &OnItsDefault<::Zantiq::Orvella::App::IApplicationTermination>},
    {"Zantiq::Orvella::App::IAttendance", &OnItsDefault<::Zantiq::Orvella::App::IAttendance>},
    {"Zantiq::Orvella::Platform::IAudioCapture",
     &OnItsDefault<::Zantiq::Orvella::Platform::IAudioCapture>},
    {"Zantiq::Orvella::BrushParams::AudioExpression::IAudioExpressionHost",
     &OnItsDefault<::Zantiq::Orvella::BrushParams::AudioExpression::IAudioExpressionHost>},
    {"Zantiq::Orvella::Tools::IStrokeAudio", &OnItsDefault<::Zantiq::Orvella::Tools::IStrokeAudio>},
    {"Zantiq::Orvella::Script::IAutoPlaybackHost",
     &OnItsDefault<::Zantiq::Orvella::Script::IAutoPlaybackHost>},
    {"IBrushChangeRecorder", &OnItsDefault<::Zantiq::Orvella::BrushDef::IBrushChangeRecorder>},
    {"IBrushControls", &OnItsDefault<::IBrushControls>},
    {"IBrushDynamicsHost", &OnItsDefault<::Zantiq::Orvella::Brush::IBrushDynamicsHost>},
    {"IBrushHost", &OnItsDefault<::Zantiq::Orvella::Brush::IBrushHost>},
    {"Zantiq::Orvella::Commands::IBrushKeyHost",
     &OnItsDefault<::Zantiq::Orvella::Commands::IBrushKeyHost>},
    {"Zantiq::Orvella::BrushLib::IBrushLibraryHost",
     &OnItsDefault<::Zantiq::Orvella::BrushLib::IBrushLibraryHost>},
    {"Zantiq::Orvella::Effects::IBrightnessContrast",
     &OnItsDefault<::Zantiq::Orvella::Effects::IBrightnessContrast>},
    {"IBrushOptionsHost", &OnItsDefault<::IBrushOptionsHost>},
    {"IBrushPanels", &OnItsDefault<::IBrushPanels>},
    {"Zantiq::Orvella::BrushLib::IBrushSearchIndex",
     &OnItsDefault<::Zantiq::Orvella::BrushLib::IBrushSearchIndex>},
    {"IBrushSizeControl", &OnItsDefault<::Zantiq::Orvella::BrushDef::IBrushSizeControl>},
    {"Zantiq::Orvella::BrushParams::IBrushSubstitutionState",
     &OnItsDefault<::Zantiq::Orvella::BrushParams::IBrushSubstitutionState>},
    {"IBrushToolHost", &OnItsDefault<::Zantiq::Orvella::Brush::IBrushToolHost>},
    {"Zantiq::Orvella::App::IBrushUIState", &OnItsDefault<::Zantiq::Orvella::App::IBrushUIState>},
    {"Zantiq::Orvella::Script::IBuiltinSettings",
     &OnItsDefault<::Zantiq::Orvella::Script::IBuiltinSettings>},
    {"ICanvasDisplay", &OnItsDefault<Picture::ICanvasDisplay>},
    {"Zantiq::Orvella::BrushLib::ICategoryIconSource",
     &OnItsDefault<::Zantiq::Orvella::BrushLib::ICategoryIconSource>},
    {"IChannelDialogs", &OnItsDefault<::IChannelDialogs>},
    {"IChannelLayerMasks", &OnItsDefault<::IChannelLayerMasks>},
    {"IChannelListViews", &OnItsDefault<::IChannelListViews>},
    {"IChannels", &OnItsDefault<Picture::IChannels>},
    {"ICloneMapping", &OnItsDefault<Picture::ICloneMapping>},
    {"ICloneReferenceWindows", &OnItsDefault<Picture::ICloneReferenceWindows>},
    {"ICloneSampler", &OnItsDefault<::Zantiq::Orvella::Brush::ICloneSampler>},
    {"ICloneSourceServices", &OnItsDefault<Picture::ICloneSourceServices>},
    {"Zantiq::Orvella::Tools::ICloningServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::ICloningServices>},
    {"Zantiq::Orvella::Color::IColorNeighbours",
     &OnItsDefault<::Zantiq::Orvella::Color::IColorNeighbours>},
    {"Zantiq::Orvella::Content::IColorSetChoice",
     &OnItsDefault<::Zantiq::Orvella::Content::IColorSetChoice>},
    {"Zantiq::Orvella::Color::IColorSetSources",
     &OnItsDefault<::Zantiq::Orvella::Color::IColorSetSources>},
    {"Zantiq::Orvella::App::IColorState", &OnItsDefault<::Zantiq::Orvella::App::IColorState>},
    {"IColorVariabilityPanel", &OnItsDefault<::IColorVariabilityPanel>},
    {"Zantiq::Orvella::Layers::ICommitConfirmation",
     &OnItsDefault<::Zantiq::Orvella::Layers::ICommitConfirmation>},
    {"Zantiq::Orvella::App::IContentDefaults",
     &OnItsDefault<::Zantiq::Orvella::App::IContentDefaults>},
    {"Zantiq::Orvella::Content::IContentHost",
     &OnItsDefault<::Zantiq::Orvella::Content::IContentHost>},
    {"Zantiq::Orvella::Content::IContentPanels",
     &OnItsDefault<::Zantiq::Orvella::Content::IContentPanels>},
    {"Zantiq::Orvella::Content::IContentReporter",
     &OnItsDefault<::Zantiq::Orvella::Content::IContentReporter>},
    {"Zantiq::Orvella::Tools::IContextMenuPresenter",
     &OnItsDefault<::Zantiq::Orvella::Tools::IContextMenuPresenter>},
    {"Zantiq::Orvella::Tools::IContextMenuServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::IContextMenuServices>},
    {"Zantiq::Orvella::Commands::IControlGroupNeighbours",
     &OnItsDefault<::Zantiq::Orvella::Commands::IControlGroupNeighbours>},
    {"Zantiq::Orvella::App::ICurrentColours",
     &OnItsDefault<::Zantiq::Orvella::App::ICurrentColours>},
    {"Zantiq::Orvella::Framework::IDataFactoryServices",
     &OnItsDefault<::Zantiq::Orvella::Framework::IDataFactoryServices>},
    {"Zantiq::Orvella::App::IDesktopLauncher",
     &OnItsDefault<::Zantiq::Orvella::App::IDesktopLauncher>},
    {"Zantiq::Neutral::DisplayCache::IDisplayProofing",
     &OnItsDefault<::Zantiq::Neutral::DisplayCache::IDisplayProofing>},
    {"Zantiq::Orvella::Document::IDisplayTimer",
     &OnItsDefault<::Zantiq::Orvella::Document::IDisplayTimer>},
    {"Zantiq::Orvella::App::IDisplays", &OnItsDefault<::Zantiq::Orvella::App::IDisplays>},
    {"Zantiq::Orvella::Document::IDocWindowFactory",
     &OnItsDefault<::Zantiq::Orvella::Document::IDocWindowFactory>},
    {"Zantiq::Orvella::App::IDocumentCloser",
     &OnItsDefault<::Zantiq::Orvella::App::IDocumentCloser>},
    {"Zantiq::Orvella::Document::IDocumentDialogs",
     &OnItsDefault<::Zantiq::Orvella::Document::IDocumentDialogs>},
    {"Zantiq::Orvella::Document::IDocumentHost",
     &OnItsDefault<::Zantiq::Orvella::Document::IDocumentHost>},
    {"IDocumentParts", &OnItsDefault<Picture::IDocumentParts>},
    {"Zantiq::Orvella::Document::IDocumentTool",
     &OnItsDefault<::Zantiq::Orvella::Document::IDocumentTool>},
    {"Zantiq::Orvella::App::IDocumentWindowOpener",
     &OnItsDefault<::Zantiq::Orvella::App::IDocumentWindowOpener>},
    {"IDocumentWindows", &OnItsDefault<Picture::IDocumentWindows>},
    {"Zantiq::Orvella::Tools::IDropperColors",
     &OnItsDefault<::Zantiq::Orvella::Tools::IDropperColors>},
    {"Zantiq::Orvella::Document::QtUi::IEditAreaIdleHost",
     &OnItsDefault<::Zantiq::Orvella::Document::QtUi::IEditAreaIdleHost>},
    {"Zantiq::Orvella::Document::IEditCommandHost",
     &OnItsDefault<::Zantiq::Orvella::Document::IEditCommandHost>},
    {"Zantiq::Orvella::App::IEventTargets", &OnItsDefault<::Zantiq::Orvella::App::IEventTargets>},
    {"Zantiq::Orvella::App::IFileOpener", &OnItsDefault<::Zantiq::Orvella::App::IFileOpener>},
    {"Zantiq::Orvella::App::IFilePanels", &OnItsDefault<::Zantiq::Orvella::App::IFilePanels>},
    {"Zantiq::Orvella::Layers::IFloaterTools",
     &OnItsDefault<::Zantiq::Orvella::Layers::IFloaterTools>},
    {"Zantiq::Orvella::Document::IGhostServices",
     &OnItsDefault<::Zantiq::Orvella::Document::IGhostServices>},
    {"Zantiq::Orvella::Content::IGrainHost", &OnItsDefault<::Zantiq::Orvella::Content::IGrainHost>},
    {"IGrainSource", &OnItsDefault<::Zantiq::Orvella::Brush::IGrainSource>},
    {"IGuideTools", &OnItsDefault<Picture::IGuideTools>},
    {"IHoseClipHost", &OnItsDefault<::Zantiq::Orvella::Brush::IHoseClipHost>},
    {"Zantiq::Orvella::LayerOps::IImagePortfolio",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::IImagePortfolio>},
    {"Zantiq::Orvella::Content::IPortfolioPlacement",
     &OnItsDefault<::Zantiq::Orvella::Content::IPortfolioPlacement>},
    {"Zantiq::Orvella::Content::ILegacySelectionPortfolioConverter",
     &OnItsDefault<::Zantiq::Orvella::Content::ILegacySelectionPortfolioConverter>},
    {"Zantiq::Orvella::Document::IKeyEntryHost",
     &OnItsDefault<::Zantiq::Orvella::Document::IKeyEntryHost>},
    {"ILatticeBrush", &OnItsDefault<Picture::ILatticeBrush>},
    {"ILatticeGrain", &OnItsDefault<::ILatticeGrain>},
    {"ILatticeWatercolor", &OnItsDefault<Picture::ILatticeWatercolor>},
    {"Zantiq::Orvella::Layers::ILayerCopies",
     &OnItsDefault<::Zantiq::Orvella::Layers::ILayerCopies>},
    {"Zantiq::Orvella::Layers::ITextLayerMoves",
     &OnItsDefault<::Zantiq::Orvella::Layers::ITextLayerMoves>},
    {"ILayerDragView", &OnItsDefault<Picture::ILayerDragView>},
    {"Zantiq::Orvella::Tools::ILayerHandles",
     &OnItsDefault<::Zantiq::Orvella::Tools::ILayerHandles>},
    {"Zantiq::Orvella::LayerOps::ILayerMarginsDialog",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ILayerMarginsDialog>},
    {"Zantiq::Orvella::Masks::ILayerMaskCreation",
     &OnItsDefault<::Zantiq::Orvella::Masks::ILayerMaskCreation>},
    {"Zantiq::Orvella::Masks::ILayerMaskRemoval",
     &OnItsDefault<::Zantiq::Orvella::Masks::ILayerMaskRemoval>},
    {"Zantiq::Orvella::LayerOps::ILayerMaskMaker",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ILayerMaskMaker>},
    {"Zantiq::Orvella::LayerOps::ILayerPaths",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ILayerPaths>},
    {"Zantiq::Orvella::Layers::ILayerView", &OnItsDefault<::Zantiq::Orvella::Layers::ILayerView>},
    {"ILayersModel", &OnItsDefault<Picture::ILayersModel>},
    {"Zantiq::Orvella::DataBinding::ILayerFields",
     &OnItsDefault<::Zantiq::Orvella::DataBinding::ILayerFields>},
    {"Zantiq::Orvella::DataBinding::ILayerItemServices",
     &OnItsDefault<::Zantiq::Orvella::DataBinding::ILayerItemServices>},
    {"Zantiq::Orvella::Content::ILibraryDialogs",
     &OnItsDefault<::Zantiq::Orvella::Content::ILibraryDialogs>},
    {"Zantiq::Orvella::Commands::ILinkOpener",
     &OnItsDefault<::Zantiq::Orvella::Commands::ILinkOpener>},
    {"Zantiq::Orvella::Layers::ILiquidInkLayerMaker",
     &OnItsDefault<::Zantiq::Orvella::Layers::ILiquidInkLayerMaker>},
    {"ILiquidInkLayers", &OnItsDefault<::Zantiq::Orvella::Brush::ILiquidInkLayers>},
    {"IMasks", &OnItsDefault<Picture::IMasks>},
    {"IMediaState", &OnItsDefault<Picture::IMediaState>},
    {"Zantiq::Orvella::Commands::IMenuFacts",
     &OnItsDefault<::Zantiq::Orvella::Commands::IMenuFacts>},
    {"Zantiq::Orvella::Commands::IMenuGantry",
     &OnItsDefault<::Zantiq::Orvella::Commands::IMenuGantry>},
    {"Zantiq::Orvella::Commands::IMenuOperations",
     &OnItsDefault<::Zantiq::Orvella::Commands::IMenuOperations>},
    {"IMixerBrushWells", &OnItsDefault<::Zantiq::Orvella::Brush::IMixerBrushWells>},
    {"IMosaicEffect", &OnItsDefault<Picture::IMosaicEffect>},
    {"Zantiq::Orvella::FileIO::INativeDocumentRecords",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativeDocumentRecords>},
    {"Zantiq::Orvella::FileIO::INativeLiquidInk",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativeLiquidInk>},
    {"Zantiq::Orvella::FileIO::INativeMasks",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativeMasks>},
    {"Zantiq::Orvella::FileIO::INativePaths",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativePaths>},
    {"Zantiq::Orvella::FileIO::INativePlugins",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativePlugins>},
    {"Zantiq::Orvella::FileIO::INativeShapes",
     &OnItsDefault<::Zantiq::Orvella::FileIO::INativeShapes>},
    {"Zantiq::Orvella::FileIO::INativeText", &OnItsDefault<::Zantiq::Orvella::FileIO::INativeText>},
    {"Zantiq::Orvella::FileIO::INativeWet", &OnItsDefault<::Zantiq::Orvella::FileIO::INativeWet>},
    {"Zantiq::Neutral::INeutralDrawHost", &OnItsDefault<::Zantiq::Neutral::INeutralDrawHost>},
    {"Zantiq::Orvella::Document::INewDocumentSources",
     &OnItsDefault<::Zantiq::Orvella::Document::INewDocumentSources>},
    {"IOldBrushRecordReader", &OnItsDefault<::Zantiq::Orvella::BrushDef::IOldBrushRecordReader>},
    {"Zantiq::Orvella::App::IOpenDocuments", &OnItsDefault<::Zantiq::Orvella::App::IOpenDocuments>},
    {"Zantiq::Orvella::FileIO::IOpenDocuments",
     &OnItsDefault<::Zantiq::Orvella::FileIO::IOpenDocuments>},
    {"Zantiq::Orvella::Document::IOverlaySources",
     &OnItsDefault<::Zantiq::Orvella::Document::IOverlaySources>},
    {"IPaintSurface", &OnItsDefault<Picture::IPaintSurface>},
    {"Zantiq::Orvella::Tools::IPaintingLayer",
     &OnItsDefault<::Zantiq::Orvella::Tools::IPaintingLayer>},
    {"Zantiq::Orvella::Commands::IPaletteNeighbours",
     &OnItsDefault<::Zantiq::Orvella::Commands::IPaletteNeighbours>},
    {"Zantiq::Orvella::Content::IPaperRecorder",
     &OnItsDefault<::Zantiq::Orvella::Content::IPaperRecorder>},
    {"Zantiq::Orvella::Selection::IPathSelections",
     &OnItsDefault<::Zantiq::Orvella::Selection::IPathSelections>},
    {"Zantiq::Orvella::Tools::IPenEndServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::IPenEndServices>},
    {"Zantiq::Orvella::Script::IPlaybackHost",
     &OnItsDefault<::Zantiq::Orvella::Script::IPlaybackHost>},
    {"Zantiq::Orvella::App::IPlaybackState", &OnItsDefault<::Zantiq::Orvella::App::IPlaybackState>},
    {"IPluginBrushes", &OnItsDefault<::Zantiq::Orvella::BrushDef::IPluginBrushes>},
    {"IPluginHost", &OnItsDefault<Picture::IPluginHost>},
    {"Zantiq::Orvella::Tools::IRecentBrushesSink",
     &OnItsDefault<::Zantiq::Orvella::Tools::IRecentBrushesSink>},
    {"Zantiq::Orvella::Script::IRecordingHost",
     &OnItsDefault<::Zantiq::Orvella::Script::IRecordingHost>},
    {"Zantiq::Orvella::Tools::IReplacementServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::IReplacementServices>},
    {"IResampling", &OnItsDefault<Picture::IResampling>},
    {"IMipBuilder", &OnItsDefault<Picture::IMipBuilder>},
    {"Zantiq::Orvella::Resample::IResizeRecording",
     &OnItsDefault<::Zantiq::Orvella::Resample::IResizeRecording>},
    {"Zantiq::Orvella::Resample::IRotationCompanions",
     &OnItsDefault<::Zantiq::Orvella::Resample::IRotationCompanions>},
    {"Zantiq::Orvella::Script::IScriptCommandHost",
     &OnItsDefault<::Zantiq::Orvella::Script::IScriptCommandHost>},
    {"Zantiq::Orvella::Script::IScriptLayers",
     &OnItsDefault<::Zantiq::Orvella::Script::IScriptLayers>},
    {"ISelectionPaths", &OnItsDefault<::ISelectionPaths>},
    {"Zantiq::Orvella::Selection::ISelectionTracer",
     &OnItsDefault<::Zantiq::Orvella::Selection::ISelectionTracer>},
    {"Zantiq::Orvella::Selection::ISelectionViews",
     &OnItsDefault<::Zantiq::Orvella::Selection::ISelectionViews>},
    {"Zantiq::Orvella::Effects::ISemiModalHost",
     &OnItsDefault<::Zantiq::Orvella::Effects::ISemiModalHost>},
    {"ISelections", &OnItsDefault<Picture::ISelections>},
    {"Zantiq::Orvella::LayerOps::IShapeMaker",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::IShapeMaker>},
    {"IShapes", &OnItsDefault<Picture::IShapes>},
    {"Zantiq::Orvella::Tools::IShapeToolServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::IShapeToolServices>},
    {"Zantiq::Orvella::App::IShellReporter", &OnItsDefault<::Zantiq::Orvella::App::IShellReporter>},
    {"Zantiq::Orvella::App::IShutdownSteps", &OnItsDefault<::Zantiq::Orvella::App::IShutdownSteps>},
    {"Zantiq::Orvella::Script::ISpoolerHost",
     &OnItsDefault<::Zantiq::Orvella::Script::ISpoolerHost>},
    {"Zantiq::Orvella::App::IStartupSubsystems",
     &OnItsDefault<::Zantiq::Orvella::App::IStartupSubsystems>},
    {"IStrokeMotionHost", &OnItsDefault<::Zantiq::Orvella::Brush::IStrokeMotionHost>},
    {"Zantiq::Orvella::Tools::IStrokeSamples",
     &OnItsDefault<::Zantiq::Orvella::Tools::IStrokeSamples>},
    {"Zantiq::Orvella::Tools::ISubstitutedBrushServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::ISubstitutedBrushServices>},
    {"Zantiq::Orvella::Layers::ITextBar", &OnItsDefault<::Zantiq::Orvella::Layers::ITextBar>},
    {"Zantiq::Orvella::Palettes::ITextBarNeighbours",
     &OnItsDefault<::Zantiq::Orvella::Palettes::ITextBarNeighbours>},
    {"Zantiq::Orvella::LayerOps::ITextCompositing",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ITextCompositing>},
    {"Zantiq::Orvella::LayerOps::ITextLayers",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ITextLayers>},
    {"ITextLayers", &OnItsDefault<Picture::ITextLayers>},
    {"Zantiq::Orvella::LayerOps::ITextShadows",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::ITextShadows>},
    {"Zantiq::Orvella::Tools::IToolChangeServices",
     &OnItsDefault<::Zantiq::Orvella::Tools::IToolChangeServices>},
    {"Zantiq::Orvella::Tools::IToolEnvironment",
     &OnItsDefault<::Zantiq::Orvella::Tools::IToolEnvironment>},
    {"IUIItemStrings", &OnItsDefault<Picture::IUIItemStrings>},
    {"Zantiq::Orvella::AutoPaint::IAutoPaintingEvents",
     &OnItsDefault<::Zantiq::Orvella::AutoPaint::IAutoPaintingEvents>},
    {"Zantiq::Orvella::AutoPaint::ISavedStrokes",
     &OnItsDefault<::Zantiq::Orvella::AutoPaint::ISavedStrokes>},
    {"Zantiq::Orvella::BrushParams::ISavedStrokesHost",
     &OnItsDefault<::Zantiq::Orvella::BrushParams::ISavedStrokesHost>},
    {"Zantiq::Orvella::BrushParams::IBrushPanelPalette",
     &OnItsDefault<::Zantiq::Orvella::BrushParams::IBrushPanelPalette>},
    {"Zantiq::Orvella::BrushParams::IBrushPanelTools",
     &OnItsDefault<::Zantiq::Orvella::BrushParams::IBrushPanelTools>},
    {"Zantiq::Orvella::AutoPaint::ISmartStrokes",
     &OnItsDefault<::Zantiq::Orvella::AutoPaint::ISmartStrokes>},
    {"Zantiq::Orvella::Effects::IUnderpaintingColorMatch",
     &OnItsDefault<::Zantiq::Orvella::Effects::IUnderpaintingColorMatch>},
    {"Zantiq::Orvella::Effects::IUnderpaintingEdge",
     &OnItsDefault<::Zantiq::Orvella::Effects::IUnderpaintingEdge>},
    {"IUndoServices", &OnItsDefault<Picture::IUndoServices>},
    {"Zantiq::Orvella::App::IUpdater", &OnItsDefault<::Zantiq::Orvella::App::IUpdater>},
    {"IUserInterface", &OnItsDefault<Picture::IUserInterface>},
    {"Zantiq::Orvella::App::IUserStateSaver",
     &OnItsDefault<::Zantiq::Orvella::App::IUserStateSaver>},
    {"Zantiq::Orvella::Framework::IPresetRecordStore",
     &OnItsDefault<::Zantiq::Orvella::Resources::IPresetRecordStore>},
    {"Zantiq::Orvella::Framework::INameDialog",
     &OnItsDefault<::Zantiq::Orvella::Resources::INameDialog>},
    {"Zantiq::Orvella::Framework::IPopupControls",
     &OnItsDefault<::Zantiq::Orvella::Resources::IPopupControls>},
    {"Zantiq::Orvella::Utility::IUserContentFolder",
     &OnItsDefault<::Zantiq::Orvella::Utility::IUserContentFolder>},
    {"Zantiq::Orvella::BrushLib::IVariantCloning",
     &OnItsDefault<::Zantiq::Orvella::BrushLib::IVariantCloning>},
    {"Zantiq::Orvella::BrushLib::IVariantPreviewWriter",
     &OnItsDefault<::Zantiq::Orvella::BrushLib::IVariantPreviewWriter>},
    {"Zantiq::Orvella::LayerOps::IVectorHits",
     &OnItsDefault<::Zantiq::Orvella::LayerOps::IVectorHits>},
    {"Zantiq::Orvella::Layers::IVectorLayers",
     &OnItsDefault<::Zantiq::Orvella::Layers::IVectorLayers>},
    {"Zantiq::Orvella::Layers::IWaterColorLayers",
     &OnItsDefault<::Zantiq::Orvella::Layers::IWaterColorLayers>},
    {"IWetStrokeOutput", &OnItsDefault<::IWetStrokeOutput>},
    {"Zantiq::Orvella::App::IWindowSystem", &OnItsDefault<::Zantiq::Orvella::App::IWindowSystem>},
    {"Zantiq::Orvella::Content::IWorkspaceFolders",
     &OnItsDefault<::Zantiq::Orvella::Content::IWorkspaceFolders>},
    {"Zantiq::Orvella::Workspace::IWorkspaceHost",
     &OnItsDefault<::Zantiq::Orvella::Workspace::IWorkspaceHost>},
};

// Script handlers without an implementation in the started program, with
// the area that will build them.
const std::map<std::string, std::string> kHandlersNotBuilt = {
};

// The interfaces src/INTERFACES.md marks as waiting for an area not built
// yet, by their names without namespaces, with the area it names.
std::map<std::string, std::string> WaitingInterfaces() {
    // Keyed by the short interface name, with the area as the value. The map keeps its keys
    // sorted, so the order of the rows in the document doesn't matter to the comparison or to the
    // printed lists. Should a name have two waiting rows, the later one's area replaces the
    // earlier one's.
    std::map<std::string, std::string> waiting;
    // The path starts from the source directory the build compiles in, not from the directory the
    // test is run in, so the list is found wherever the test is started. It also means the source
    // tree has to be there at run time, with src beside the directory that the macro names.
    std::ifstream list(std::string(QT_TESTCASE_SOURCEDIR) + "/../src/INTERFACES.md");
    // An EXPECT and not an ASSERT, because the fatal kind returns without a value and so can't be
    // used in a function that returns a map. After a failed opening the reading loop ends at once
    // and an empty map goes back to the caller, whose own check then stops the test.
    EXPECT_TRUE(list) << "src/INTERFACES.md cannot be read";
    // The bar at the front belongs to the match: the words have to open a table cell, so a row
    // that says "waiting for" in the middle of a sentence isn't taken for a waiting interface. Its
    // length, 14 characters with the bar and the spaces, is also the step from the match to the
    // area's name.
    const std::string marker = "| waiting for ";
    for (std::string line; std::getline(list, line);) {
        // Looked up before the row is judged because the position serves twice: it says whether
        // the row is a waiting one, and further down it says where the area begins. A row without
        // the marker gives npos, which must not reach the arithmetic below.
        const size_t at = line.find(marker);
        // Asking rfind to search back from position 0 lets it match at the start of the line
        // alone, which makes it a test for a prefix. Headings, plain text and the table's ruler
        // line fail that test, and rows of interfaces with any other state fail the second one.
        // What passes both has a name in backquotes in its first cell and a waiting cell after it.
        if (line.rfind("| `", 0) != 0 || at == std::string::npos) continue;
        // The name starts at index 3, behind the bar, the space and the opening backquote, and
        // runs to the next backquote. For a row whose first cell holds IFoo, the letters take
        // indexes 3 to 6 and the closing backquote is at 7, so the length is 7 - 3 = 4. The cell
        // has to give the name without namespaces, since it is compared with the shortened names
        // of the table.
        const size_t end = line.find('`', 3);
        // The area runs from just behind the marker to the space and bar that close its cell. With
        // IFoo in the first cell the marker is found at 9, so an area "fileio" starts at 9 + 14 =
        // 23 and its cell closes at 29, which leaves 29 - 9 - 14 = 6 characters. If no closing bar
        // follows, the search gives npos, the length comes out larger than what is left, and
        // substr stops at the end of the line.
        const size_t areaEnd = line.find(" |", at + marker.size());
        waiting[line.substr(3, end - 3)] = line.substr(at + marker.size(), areaEnd - at - marker.size());
    }
    return waiting;
}

// Registered by the program when first used rather than at start-up: the
// headless playback when a script first plays, the brush substitution when a
// tool first substitutes its brush.
const std::set<std::string> kRegisteredOnFirstUse = {"IBrushSubstitutionState", "IPlaybackHost", "IStrokePlayer"};

// Brings the table's qualified labels to the form used in src/INTERFACES.md and in the first-use
// set. "Zantiq::Orvella::App::IUpdater" becomes "IUpdater", and a label with no "::", such as
// "IMasks", comes back unchanged. Labels that differ in their namespaces alone fall together:
// App::IOpenDocuments and FileIO::IOpenDocuments both become "IOpenDocuments" and share one entry
// in the maps built from these names.
std::string ShortName(const std::string& name) {
    const size_t at = name.rfind("::");
    // The 2 steps over the colons themselves. The npos case has to be told apart first, because
    // npos + 2 wraps round to 1 and would cut the first letter off a name that has no namespace.
    return at == std::string::npos ? name : name.substr(at + 2);
}

// Writes each pair as a line of C++ in the very form the entries of kHandlersNotBuilt take,
// indented by four spaces and with its comma, so a line from the test's output can be copied into
// that list. The lines come in the map's order, sorted by name. An empty map gives an empty text,
// and the heading printed before it then stands alone with its 0.
std::string Listed(const std::map<std::string, std::string>& items) {
    std::string text;
    for (const auto& [name, area] : items) text += "    {\"" + name + "\", \"" + area + "\"},\n";
    return text;
}

// Each test starts from the interfaces as the launch registers them: a launch of its own.
class ReachWalk : public window_test::OwnStartWindowTest {};

// Collects the unattached handlers from two sources, the table of built-in handlers and the rows
// of the brush settings, into one map and compares that with kHandlersNotBuilt. The comparison
// works both ways: a handler that is missing and not listed fails it, and so does a listed one
// that has been attached since. While that list is empty, a single unattached handler is enough to
// fail the test.
TEST_F(ReachWalk, EveryScriptHandlerIsAttachedOrListed) {
    size_t count = 0;
    // The call returns the start of the table and writes its length through the pointer, so the
    // count has to be read after this line. The loop relies on that length and not on an end mark,
    // which matters because an entry with a null name is an ordinary one here and doesn't end the
    // table.
    const builtin_handler_entry* entries = builtin_handlers(&count);
    // Holds what the program lacks now, in the same shape as kHandlersNotBuilt so that the two can
    // be compared directly. Being keyed by name, it counts a handler name once even if several
    // entries of the table carry it.
    std::map<std::string, std::string> missing;
    for (size_t i = 0; i < count; ++i) {
        // The null test on the name comes first in the condition that follows, and its order
        // matters: an entry without a name is passed over before the name is handed to the
        // availability check or turned into a string for the lookup, and making a std::string from
        // a null pointer is undefined. Attached handlers are passed over by the same condition, so
        // what goes on from there is a named handler without an implementation.
        const builtin_handler_entry& e = entries[i];
        // The brush settings' faces have no names: they are walked by row below.
        if (!e.name || script_operation_available(e.name)) continue;
        // A missing handler takes its area from the list, so a listed one matches its entry
        // exactly in the comparison of both keys and values. One that isn't listed gets "?", which
        // marks it in the printed output as having no owner yet; the comparison fails for it
        // anyway, because its name has no counterpart in the list.
        const auto listed = kHandlersNotBuilt.find(e.name);
        missing[e.name] = listed != kHandlersNotBuilt.end() ? listed->second : "?";
    }
    // The second source: brush settings are asked about row by row, since their entries in the
    // handler table can't be told apart by name. A missing one is entered under its script
    // keyword, the name a reader can look for. The list isn't consulted here, so its area is "?"
    // in the output.
    for (const BrushDef::BrushSetting* row : BrushDef::brush_script_controls())
        if (!brush_setting_handler_attached(*row)) missing[row->control.script.keyword] = "?";
    // Printed before the comparison and on passing runs too, so the output shows the present state
    // whether or not the test fails. The number in front is the count of distinct names, as the
    // map holds them.
    std::cout << missing.size() << " script handlers without an implementation:\n" << Listed(missing);
    // Maps are equal when they have the same names with the same areas. Suppose the list held one
    // handler that has since been attached: the missing map would lack it, the two would differ,
    // and the test would fail until the entry is taken out. This is what makes the list shrink
    // along with the work.
    EXPECT_EQ(missing, kHandlersNotBuilt) << "the list above is what the program has now";
}

// Every interface on its headless default in the started program is one the
// list marks as waiting for an area, and every one it marks so is still on
// its default (a registered one's mark is stale).
TEST_F(ReachWalk, EveryInterfaceIsRegisteredOrMarkedWaiting) {
    // Read once, before the slots are probed, and used for both sides of the comparison: it gives
    // the area for an interface found on its default, and it says which rows of the table are
    // marked.
    const std::map<std::string, std::string> waiting = WaitingInterfaces();
    // Stops the test when no waiting row was found, be it that the document couldn't be read or
    // that its table no longer has the form the parser looks for. Without this stop, an empty list
    // would let the comparison pass as soon as no interface was on its default, with nothing read
    // from the document at all. The test therefore needs at least one waiting row to go on.
    ASSERT_FALSE(waiting.empty());
    // The two sides of the final comparison, both keyed by short name: what the probes find
    // without an implementation, and what the document says is waiting. They are filled
    // independently in the same loop, so that a difference in either direction survives to the
    // end.
    std::map<std::string, std::string> onDefault, marked;
    for (const InterfaceSlot& slot : kInterfaceSlots) {
        const std::string name = ShortName(slot.name);
        const auto listed = waiting.find(name);
        // The names registered on first use are left out because their slot may be empty or filled
        // depending on what has run before, and neither state says anything about the program's
        // reach. They are left out on this side alone, so such a name must not be marked waiting
        // in src/INTERFACES.md: it would stand in the marked map with no partner here, and the
        // test would fail.
        if (slot.onDefault() && !kRegisteredOnFirstUse.count(name))
            onDefault[name] = listed != waiting.end() ? listed->second : "?";
        // Entered whatever the probe answered, which is how a stale mark shows up. Since the loop
        // goes over the table's rows, a name marked in the document that has no row in the table
        // doesn't get in here and plays no part in the comparison.
        if (listed != waiting.end()) marked[name] = listed->second;
    }
    // The stale marks: marked names that the probes didn't find on their default. They are worked
    // out for the printed output and don't decide the result, which the comparison of the two full
    // maps does. The opposite mismatch needs no map of its own, because an interface on its
    // default without a mark carries "?" as its area in the first list.
    std::map<std::string, std::string> registered;
    for (const auto& [name, area] : marked)
        if (!onDefault.count(name)) registered[name] = area;
    // Both lists go out before the check, on a passing run as well. On a pass the second one is
    // empty, and the first one is the set of interfaces still waiting, each with its area.
    std::cout << onDefault.size() << " interfaces on their headless default:\n" << Listed(onDefault)
              << registered.size() << " marked waiting but registered:\n" << Listed(registered);
    // Where a name stands in both maps its area comes from the same entry of the document, so a
    // failure comes from a name that one side lacks. An interface on its default but unmarked is
    // in the first map alone, with "?"; one that is marked but registered is in the second alone.
    // The cure for the first is to register it or mark it waiting, and for the second to remove
    // its mark.
    EXPECT_EQ(onDefault, marked) << "on their default (\"?\": not marked waiting) against those marked waiting";
}

} // namespace reach_walk_test
