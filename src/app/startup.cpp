#include "app/startup.h"
#include "app/shell_parts.h"
#include "app/chosen_brush_door.h"
#include "layerops/brush_text_merge_modes.h"
#include "palettes/brush_hints.h"
#include "start_up_rows.inc"

#include "autopaint/autopaint_startup.h"
#include "palettes/brush_context_bar.h"
#include "palettes/change_flag.h"
#include "palettes/palette_startup.h"
#include "app/headless_documents.h"
#include "app/shell_folders.h"
#include "app/image_plugin_menus.h"
#include "plugins/host/image_plugin_run_script.h"
#include "app/edge_layer_commands.h"
#include "app/lens_layer_commands.h"
#include "app/plugin_layer_commands.h"
#include "brushpanels/brush_control_commands.h"
#include "brushpanels/expression_panel.h"
#include "brushpanels/water_controls.h"
#include "brushpanels/well_controls.h"
#include "fileio/dialog_locations.h"
#include "fileio/native_documents.h"
#include "shapekernel/kernel_startup.h"
#include "shapes/native_shapes.h"
#include "shapes/pen_digitise.h"
#include "shapes/pen_paths.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_create.h"
#include "shapes/shape_render.h"
#include "text/text_layers_install.h"

#include "app/app_object.h"
#include "canvasedit/canvasedit.h"
#include "colormgmt/cm_commands.h"
#include "colormgmt/cm_proofing.h"
#include "colormgmt/cmyk_import.h"
#include "effects/semi_modal_dialog.h"
#include "canvasedit/clipboard_holder.h"
#include "canvasedit/canvas_size_dialog.h"
#include "canvasedit/super_soften.h"
#include "transform/transform_tool.h"
#include "effects/effects.h"
#include "app/framework_dialogs.h"
#include "app/document_dialogs.h"
#include "app/grid_host.h"
#include "app/preset_store_binding.h"
#include "app/current_colours.h"
#include "app/application_defaults.h"
#include "app/category_icon_source.h"
#include "app/clone_services.h"
#include "app/ref_image_services.h"
#include "app/color_themes.h"
#include "app/engine_binding.h"
#include "document/edit_commands.h"
#include "app/channel_hosts.h"
#include "app/clone_reference_windows.h"
#include "app/edit_command_host.h"
#include "app/channel_edit_hosts.h"
#include "app/drop_shadow_host.h"
#include "app/transform_dialog_host.h"
#include "app/feature.h"
#include "plugins/host/plugin_brushes.h"
#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/paint_block.h"
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/transp_kernels.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/plugin_startup.h"
#include "app/layer_commands.h"
#include "app/script_menu_commands.h"
#include "app/brush_menu_commands.h"
#include "app/brush_exchange_commands.h"
#include "app/clone_source_documents.h"
#include "app/selection_channel_commands.h"
#include "app/audio_expression_host.h"
#include "app/brush_tracking_commands.h"
#include "app/colour_select_commands.h"
#include "app/shape_attribute_commands.h"
#include "app/shape_blend_commands.h"
#include "app/shape_dialog_commands.h"
#include "app/auto_playback_host.h"
#include "app/plugin_slider_ends.h"
#include "app/saved_strokes_binding.h"
#include "app/brush_panel_palette.h"
#include "app/sketchbook_app.h"
#include "app/paint_bucket_host.h"
#include "app/weave_binding.h"
#include "app/selection_commands.h"
#include "app/toolbox_commands.h"
#include "app/editing_key_commands.h"
#include "app/printing.h"
#include "app/send_email.h"
#include "app/clone_source_commands.h"
#include "app/frame_stack_commands.h"
#include "app/align_commands.h"
#include "app/shape_commands.h"
#include "app/layer_drag_host.h"
#include "app/custom_palettes_app.h"
#include "app/add_command_dialog.h"
#include "app/palette_organizer.h"
#include "commands/menu_table.h"
#include "app/missing_services.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/autopainting.h"
#include "app/monitors.h"
#include "app/content_type_commands.h"
#include "app/portfolio_commands.h"
#include "app/gradient_pictures.h"
#include "app/layer_attribute_dialogs.h"
#include "app/paper_binding.h"
#include "app/weave_editor_binding.h"
#include "app/platform_environment.h"
#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/welcome_screen.h"
#include "app/welcome_actions.h"
#include "brushparams/brush_tracking.h"
#include "app/menu_hosts.h"
#include "app/prefs_host.h"
#include "app/shell_callbacks.h"
#include "app/headless_documents.h"
#include "app/shell_folders.h"
#include "app/system_events.h"
#include "app/ui_strings_link.h"
#include "app/ux_bridge.h"
#include "palettes/palette_visibility.h"
#include "app/workspace_binding.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "commands/update_dispatch.h"
#include "brush/engine/detect_avx.h"
#include "brush/engine/method_table.h"
#include "brushpanels/dab_techs_ui.h"
#include "brushpanels/media_controls.h"
#include "brushpanels/particles_ui.h"
#include "brushpanels/settings_presets.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_search_controller.h"
#include "brushlib/current_variant.h"
#include "document/brush_ghost.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"
#include "brushlib/brush_selector.h"
#include "brushlib/library_opening.h"
#include "brushlib/recent_brushes.h"
#include "tools/tool_selector.h"
#include "brushlib/variant_tokens.h"
#include "brushpanels/dab_capture.h"
#include "brushpanels/dab_preview.h"
#include "brushpanels/stroke_preview.h"
#include "brushpanels/variant_preview.h"
#include "content/content_folders.h"
#include "brushparams/brush_parameters.h"
#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "layers/layers_model.h"
#include "layerops/layer_picking.h"
#include "layerops/layerops.h"
#include "layerops/set_transform_dialog.h"
#include "app/path_selection_hosts.h"
#include "masks/frisket_curves.h"
#include "shapes/shape_average.h"
#include "shapes/shape_compound.h"
#include "shapes/shape_default_colours.h"
#include "shapes/shape_wing_change.h"
#include "shapes/shape_duplicate.h"
#include "shapes/shape_scissors.h"
#include "shapes/quick_curve.h"
#include "shapes/snap_to_shape.h"
#include "masks/path_rendering_service.h"
#include "masks/selection_stroke_paths.h"
#include "masks/path_selections.h"
#include "masks/shape_to_layer.h"
#include "masks/wand_settings.h"
#include "selection/selections.h"
#include "picture/canvas.h"
#include "picture/memory_info.h"
#include "picture/undo.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "prefs/prefs_dialog_host.h"
#include "resample/resample_service.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/flippers.h"
#include "resources/localized_resources.h"
#include "resources/progress.h"
#include "resources/resource_files.h"
#include "resources/resource_manager.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"
#include "rip/picture_transfer.h"
#include "script/gradient_tokens.h"
#include "script/paper_tokens.h"
#include "script/nozzle_tokens.h"
#include "script/look_sessions.h"
#include "script/script_steps_tree.h"
#include "script/weave_tokens.h"
#include "script/playback.h"
#include "script/spooler.h"
#include "wet/digital_wet_commands.h"
#include "wet/wet_services.h"
#include "workspace/workspace_manager.h"
#include "workspace/workspace_startup.h"
#include "app/gradient_binding.h"
#include "app/templates.h"
#include "app/recent_documents_host.h"
#include "app/window_menus.h"
#include "app/palette_layouts.h"
#include "app/panel_commands.h"
#include "app/docking_offsets.h"
#include "app/function_keys.h"
#include "selection/paint_bucket.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guide_presets.h"
#include "transform/perspective_guide_settings.h"
#include "transform/perspective_guide_snapping.h"
#include "transform/perspective_guide_toggles.h"
#include "transform/composition_grid_tools.h"
#include "transform/perspective_guides_tool.h"
#include "transform/transform_script.h"
#include "transform/symmetry_script.h"
#include "transform/symmetry_settings.h"
#include "transform/mirror_kaleidoscope_tools.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Resample = Zantiq::Orvella::Resample;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace Text = Zantiq::Orvella::Text;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;
namespace Search = Zantiq::Orvella::BrushLib::Search;
namespace Masks = Zantiq::Orvella::Masks;
namespace Selection = Zantiq::Orvella::Selection;

namespace Wet = Zantiq::Orvella::Wet;

namespace Shapes = Zantiq::Orvella::Shapes;

bool g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266 = false;
int16_t application_rsrcid = -1;
int16_t main_rsrcid = -1;
int16_t window_scroll_bar_width = 0;
int16_t window_scroll_bar_height = 0;
int16_t window_top_structure_height = 0;
int16_t window_left_structure_width = 0;
int16_t window_right_structure_width = 0;
int16_t window_bottom_structure_height = 0;
int16_t window_structure_horz_edge = 0;
bool emmx = false;
bool brush_engine_started = false;

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

namespace {

// The build's fixed processor-extension setting.
constexpr bool has_emmx = true;

IStartupSubsystems& subsystems() {
    return Registered<IStartupSubsystems>::get();
}

// Start-up failure `index`: its alert, and where no box shows alerts (a
// job without a window, alerts off) the alert log alone would hold the
// reason, so the shell reports it as well.
bool failWithAlert(short index) {
    stop_alert(kStartupFailedAlert, index, TKvoStringUTF8(), 0);
    if (NoAlerts() || Resources::AlertPresenter() == nullptr) {
        bool found = false;
        const std::wstring key = std::to_wstring(kStartupFailedAlert) + L"_" + std::to_wstring(index);
        const std::wstring text = Platform::String::Table::instance()->getString(L"Str#", key, found);
        Registered<IShellReporter>::get().report(found ? w_to_utf8(text)
                                                       : "the program could not start (step " +
                                                             std::to_string(index) + ")");
    }
    return false;
}

// The localised resource file: its name is string 67 of list 3 (the brush
// engine's resources when the list has none). A missing file is no error.
void openLocalisedResources() {
    TKvoStringUTF8 name;
    if (!GetIndexString(name, 3, 67) || name.GetUTF8() == nullptr || *name.GetUTF8() == 0) name = TKvoStringUTF8("BrushEngine.rsrc");
    TKvoStringUTF8 path;
    if (!getLocalizedResource(name, path, false)) {
        const std::string folder = Framework::ICombinedServices::resourcesFolder();
        if (folder.empty()) return;
        path.FromUTF8(
            (folder + "/" + std::string(name.GetUTF8())).c_str()); // the folder's name is UTF-8
    }
    const short file = open_resource_file_fork(path, false);
    if (file > 0) main_rsrcid = file;
}

void setWindowGeometry() {
    window_scroll_bar_width = 15;
    window_scroll_bar_height = 15;
    window_top_structure_height = Feature::Enabled("NoMenuBar") ? 0 : 22;
    window_left_structure_width = 0;
    window_right_structure_width = 0;
    window_bottom_structure_height = 0;
    window_structure_horz_edge = 0;
}

// The updater's one-time question about automatic checks; without an
// updater there is nothing to ask about.
void askUpdaterSetting() {
    if (!Registered<IUpdater>::get().available() || UserDefaultExists(PrefsDialog::kAutomaticUpdateChecksKey)) return;
    bool automatic = true;
    if (!Feature::Enabled("FlurrinPlugin_ui")) {
        std::wstring question = L"Do you want %1$@ to check for updates automatically?";
        const std::wstring product = getEnvVariableW("SimpleProductName");
        if (const auto at = question.find(L"%1$@"); at != std::wstring::npos) question.replace(at, 4, product);
        automatic = Gantry<Framework::IMessageBox>()->ask(question, 5) == 1;
    }
    SetUserDefault(PrefsDialog::kAutomaticUpdateChecksKey, automatic);
}

// What the workspace's start-up steps ask of the shell: its reporting, the
// preference records, the weave and gradient installation and the colours.
class ShellWorkspaceStartup : public Workspace::IWorkspaceStartupHost {
public:
    void stepFailed(const std::string& text) override {
        _ParamText(TKvoStringUTF8(text.c_str()), TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
        stop_alert(kStartupFailedAlert, kWorkspaceStepFailedAlert, TKvoStringUTF8(), 0);
        if (NoAlerts() || Resources::AlertPresenter() == nullptr)
            Registered<IShellReporter>::get().report("the program could not start: " + text);
    }
    void report(const std::string& text) override {
        Registered<IShellReporter>::get().report(text);
    }
    void beginFillSourceHold() override { mFillWith = Selection::get_fill_with_value(); }
    void endFillSourceHold() override { Selection::external_set_fill_with(mFillWith); }
    void beforeGradientsOpen() override { InstallGradientBinding(); }
    void gradientsOpened() override { (void)InstallCurrentGradient(); }
    void weavesOpened() override { InstallCurrentWeave(); }
    void loadPreferences() override { load_prefs(); }
    void loadShapePreferences() override { load_shape_prefs(); }
    void applySavedColours() override {
        CurrentColours::get().applySavedColours(RecordU32(prefs, kPrefsMainColour),
                                                RecordU32(prefs, kPrefsBackgroundColour));
    }
    void toggleMixerBrushLoading() override {
        Registered<IColorState>::get().toggleMixerBrushLoading();
    }
    void rebuildTemplates() override { rebuild_template_vector(); }
    void initUnderpaintingStyles() override { Effects::UnderpaintingUI::instance()->InitUnderpaintingStyles(); }

private:
    // The alert of a workspace step that ended start-up, with its reason.
    static constexpr short kWorkspaceStepFailedAlert = 13;
    int16_t mFillWith = 0;
};

// A host registered before (a test's) stays.
void RegisterWorkspaceStartupHost() {
    ShellWorkspaceStartup& host = App::TheShellParts().held<ShellWorkspaceStartup>();
    if (Workspace::IWorkspaceStartupHost* before = Workspace::WorkspaceStartupHost::set(&host))
        Workspace::WorkspaceStartupHost::set(before);
}

} // namespace

namespace {
// Quitting waits while an underpainting or an auto-painting run plays, or a movie.
class AutoPaintPlaybackState : public IPlaybackState {
public:
    bool autopaintingOrUnderpaintingPlaying() override {
        return Effects::UnderpaintingRunning() || AutoPaint::AutoPainting::isAutopaintingOrUnderpaintingPlaying();
    }
    bool moviePlaying() override { return Zantiq::Orvella::App::MoviePlaying(); }
};
} // namespace

namespace {
// Batches of palette changes show as one through the framework's animation hold.
class FrameworkPaletteAnimation : public Zantiq::Orvella::Palettes::IPaletteAnimation {
public:
    void begin() override { hold(true); }
    void end() override { hold(false); }

private:
    static void hold(bool on) {
        if (Zantiq::Orvella::App::UXBridge::sInstance != nullptr)
            Zantiq::Orvella::App::Gantry<Zantiq::Orvella::Framework::IAnimation>()->hold(on);
    }
};
} // namespace

void Zantiq::Orvella::App::IStartupSubsystems::initializePaletteDataSources() {
    Palettes::PaletteAnimation::set(&App::TheShellParts().held<FrameworkPaletteAnimation>());
    Palettes::InitializePaletteDataSources();
    // The perspective guides' sources, with colour selectors that follow the colour set.
    Zantiq::Orvella::Transform::PerspectiveGuideDataSources::getInstance().initialize();
    // The symmetry tools' sources, their plane colour on the palettes' selector.
    (void)Zantiq::Orvella::Transform::SymmetryToolSources::instance();
    Zantiq::Orvella::Transform::PerspectiveGuidesPresets::getInstance().initialize();
}
void Zantiq::Orvella::App::IStartupSubsystems::connectRemote() {
    Registered<IRemoteConnection>::get().connect();
}
void Zantiq::Orvella::App::IStartupSubsystems::afterFirstActivation() { adjust_docking_windows(true); }
bool Zantiq::Orvella::App::IStartupSubsystems::initWorkspaceFiles() { return CWorkspaceManager::InitWorkspaceFiles(); }
bool Zantiq::Orvella::App::IStartupSubsystems::initWorkspacePrefs() { return CWorkspaceManager::InitWorkspacePrefs(); }
bool Zantiq::Orvella::App::IStartupSubsystems::initWorkspacePalettes() {
    return CWorkspaceManager::InitWorkspacePalettes();
}
bool Zantiq::Orvella::App::IStartupSubsystems::initWorkspaceUI() { return CWorkspaceManager::InitWorkspaceUI(); }
bool Zantiq::Orvella::App::IStartupSubsystems::initWorkspacePresets() {
    return CWorkspaceManager::InitWorkspacePresets();
}

bool Zantiq::Orvella::App::IStartupSubsystems::initObjectProcs() {
    return ShapeKernel::init_object_procs();
}

bool Zantiq::Orvella::App::IStartupSubsystems::initComposite() {
    // Documents copy through the native format from here on; file dialogs
    // start in the user's own Documents and Pictures folders.
    FileIO::RegisterDefaultFolderFinder([](bool pictures) {
        return XdgFolder(pictures ? XdgKind::Pictures : XdgKind::Documents);
    });
    if (!Layers::composite_init() || !FileIO::install_native_documents()) return false;
    // Documents keep their thumbnails in the palettes' cache.
    Palettes::InstallThumbnails();
    // Shapes in native documents open as document shapes.
    Shapes::install_native_shapes();
    // Undo moves and re-bounds shapes through the shape walks.
    Shapes::install_shape_paths();
    // Control point picks, the pen's services and their script lines.
    Shapes::install_point_editing();
    // Shapes reach the display, the composited rows, rasterising and picking.
    Shapes::install_shape_render();
    // The pen, the point tools, the shape pointer's gestures and their script lines.
    Shapes::install_pen_paths();
    // Text layers open, save, copy, move and draw; their text objects are
    // deleted with their layers.
    Text::install_text_layers();
    Shapes::install_shape_duplicate();
    Shapes::install_shape_compound();
    Shapes::install_shape_average();
    Shapes::install_shape_scissors();
    Shapes::install_quick_curve();
    Shapes::install_snap_to_shape();
    Shapes::install_shape_default_colours();
    Shapes::install_shape_wing_change();
    return true;
}

bool Zantiq::Orvella::App::IStartupSubsystems::initFrisket() {
    Zantiq::Orvella::App::install_channel_hosts();
    Zantiq::Orvella::App::install_edit_command_host();
    Zantiq::Orvella::App::install_selection_channel_commands();
    Zantiq::Orvella::App::install_colour_select_commands();
    Zantiq::Orvella::App::install_brush_tracking_commands();
    Zantiq::Orvella::App::install_audio_expression();
    Zantiq::Orvella::App::install_shape_attribute_commands();
    Zantiq::Orvella::App::install_shape_blend_commands();
    Zantiq::Orvella::App::install_shape_dialog_commands();
    return true;
}

int Zantiq::Orvella::App::IStartupSubsystems::initializeContents(int16_t, bool reset) {
    return InitializeContentLibraries(reset);
}

namespace {
// The brush and text merge-mode lists, made once over the shell's brush
// session and kept with the shell's parts.
struct ShellMergeModeLists {
    std::unique_ptr<Zantiq::Orvella::LayerOps::BrushAndTextMergeModes> made;
};
} // namespace

void Zantiq::Orvella::App::IStartupSubsystems::initWand() {
    Selection::selection_init();
    Masks::paths_init();
    Zantiq::Orvella::App::install_path_selection_hosts();
    // Wraps the masks neighbour registered before it (the channels').
    Masks::install_path_rendering();
    Masks::install_frisket_curves();
    // Shapes converted into image layers keep their layer masks and path selections.
    Masks::install_shape_to_layer();
    Masks::install_selection_stroke_paths();
    Zantiq::Orvella::LayerOps::layerops_init();
    // The brush merge-mode list shows and changes the shell's brush session.
    ShellMergeModeLists& lists = Zantiq::Orvella::App::TheShellParts().held<ShellMergeModeLists>();
    if (!lists.made)
        lists.made = std::make_unique<Zantiq::Orvella::LayerOps::BrushAndTextMergeModes>(
            Zantiq::Orvella::App::brush_session());
    Zantiq::Orvella::CanvasEdit::canvasedit_init();
    // The transform tool and the Orientation menu's transform items.
    Zantiq::Orvella::Transform::RegisterTransformTool();
    Zantiq::Orvella::Transform::RegisterPerspectiveGuidesTool();
    // The golden-ratio and layout grid tools.
    Zantiq::Orvella::Transform::RegisterCompositionGridTools();
    // The effects by name, with their menu items and script commands.
    Zantiq::Orvella::Effects::effects_init();
    // The plug-in layers' dialogs answer their sliders' ends in front of the effects'.
    Zantiq::Orvella::App::join_plugin_slider_ends();
    // Documents made from the clip are named and shown as other new ones.
    Zantiq::Orvella::App::RegisterClipDocuments();
    // Canvas > Canvas Size and the layers panel's expand ask this dialog.
    Zantiq::Orvella::CanvasEdit::install_canvas_size_dialog(
        [](const std::wstring& layout) { return Zantiq::Orvella::App::RunFrameworkDialog(layout); },
        [] { return Zantiq::Orvella::App::Feature::Enabled("SimpleCanvasSize"); });
    // Canvas > Colour Management Settings and its settings record; its dialog
    // shown modally by the framework, as the modal effect dialogs are.
    // -1 when no dialog can be shown at all.
    const ColorMgmt::DialogRunner colourDialogs = [](const std::wstring& layout) {
        Zantiq::Orvella::Framework::IDialog* dialog =
            Zantiq::Orvella::Effects::SemiModalHost::get().loadDialog(layout);
        if (dialog == nullptr) return -1;
        const int answer = dialog->run();
        dialog->release();
        return answer;
    };
    ColorMgmt::colormgmt_init(colourDialogs);
    // Canvas > Colour Proofing and Colour Proofing Settings, and the proofed
    // display of the documents that proof.
    ColorMgmt::proofing_init(colourDialogs,
                             [] { return Registered<IOpenDocuments>::get().documents(); });
    // Opening a CMYK picture asks Convert from CMYK when the settings say so.
    ColorMgmt::cmyk_import_init(colourDialogs);
    // A reference layer's Set Transform dialog.
    Zantiq::Orvella::LayerOps::install_set_transform_runner(
        [](const std::wstring& layout) { return Zantiq::Orvella::App::RunFrameworkDialog(layout); });
    // Feather, New From and Auto Select: their dialogs and layer commits.
    Zantiq::Orvella::App::install_channel_edit_host();
    // Create Drop Shadow: its command, dialog and layer commits.
    Zantiq::Orvella::App::install_drop_shadow_host();
    Zantiq::Orvella::App::install_transform_dialog_host();
    // New shapes: the default shape, the shape maker, the shape tools' creation, "make_shape".
    Shapes::install_shape_create();
    // The brushes read these two options from the settings record too.
    Zantiq::Orvella::LayerOps::Picking().Bind(nullptr, &prefs[kPrefsPreserveTransparency],
                                                     &prefs[kPrefsPickUpUnderlying]);
    Zantiq::Orvella::App::attach_layer_commands();
    Zantiq::Orvella::App::attach_selection_commands();
    Zantiq::Orvella::App::attach_shape_commands();
    Zantiq::Orvella::App::attach_toolbox_commands();
    Zantiq::Orvella::App::attach_editing_key_commands();
    Zantiq::Orvella::App::attach_email_command();
    Zantiq::Orvella::App::attach_print_commands();
    Zantiq::Orvella::App::attach_clone_source_commands();
    Zantiq::Orvella::App::AttachFrameStackCommands();
    Zantiq::Orvella::App::attach_align_commands();
    Zantiq::Orvella::App::attach_script_menu_commands();
    Zantiq::Orvella::App::attach_brush_menu_commands();
    Zantiq::Orvella::App::attach_brush_exchange_commands();
    Zantiq::Orvella::App::install_clone_source_documents();
    // Delete, the playback pause, the mask view and the grid paper lines.
    Zantiq::Orvella::Document::attach_document_script_handlers();
    Zantiq::Orvella::App::install_layer_drag_host();
    // The magic wand's tables, cubes, property-bar functions and script lines.
    Masks::install_magic_wand();
    // The paint bucket: its tool, property-bar functions, dialog and script lines.
    Zantiq::Orvella::App::install_paint_bucket_host();
    // Auto Playback and the "auto_playback" line paint the recorded stroke.
    Zantiq::Orvella::App::install_auto_playback_host();
    // The weave controls and the weaves panel's preview.
    Zantiq::Orvella::App::install_weave_binding();
}

namespace {

// What the brush libraries tell and ask the shell: reports go to the shell's
// reporter, a variant's own colours to the current colours' owner.
class ShellBrushLibraryHost : public BrushLib::IBrushLibraryHost {
public:
    void report(const std::string& message) override { Registered<IShellReporter>::get().report(message); }
    bool currentColors(uint32_t& fg, uint32_t& bg) override { return CurrentColours::get().coloursToSave(fg, bg); }
    void setColors(uint32_t fg, uint32_t bg) override { CurrentColours::get().setCurrentColours(fg, bg); }
    bool pluginBrushIsLoaded(const std::string& identifier) override {
        return Plugins::Host::plugin_brush_is_loaded(identifier);
    }
    void showWelcomeScreenTab(int tab) override { do_welcome_screen_tab(tab, true); }
    // Another brush: the ghost goes and is made again, at its size, at the
    // next move of the pointer.
    void brushChanged(int category) override {
        if (category != BrushLib::kUpdateCurrentBrush && category != BrushLib::kUpdateCurrentVariant) return;
        // The brush bar, the brush panels and the hints follow a new variant;
        // the hints even while a stroke preview is drawn, which the rest waits out.
        if (category == BrushLib::kUpdateCurrentVariant) {
            Zantiq::Orvella::Palettes::UpdateBrushContextUI();
            if (BrushLib::IsDoingStrokePreview()) Palettes::UpdateBrushHints();
        }
        if (Document::CBrushGhost* ghost = Document::GetAreaGhost(Document::EditArea::GetCurrent())) {
            ghost->hide();
            ghost->invalidate();
        }
    }
};

// The brush controls as far as the shell has them: a change that can make
// the brush methods apply or not (dab type, stroke type, brush source)
// refreshes the method popups and the controls the method enables; a brush
// brought into the controls redraws the selector's preview of it; a new size
// or shape redraws the brush ghost. Values and enabled states go to the
// controls of their update category, so an open panel follows a setting
// changed by a command or a replayed script line.
class ShellBrushControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool flag) override {
        update_fixed_dispatcher(category, value, flag);
    }
    void update_short(int16_t category, int16_t value, bool flag) override {
        update_short_dispatcher(category, value, flag);
    }
    void update_bool(int16_t category, bool value, bool flag) override {
        update_bool_dispatcher(category, value, flag);
    }
    void enable_category(int16_t category, bool enabled) override {
        enable_disable_objects_in_updt_cat(enabled, category, true);
    }
    void method_update() override { BrushLib::inval_method_popup(); }
    // The ghost shown in the current document is made again where it stands,
    // at the brush's new size; a hidden one takes it when it next shows.
    void invalidate_brush_ghost() override {
        Document::CBrushGhost* ghost = Document::GetAreaGhost(Document::EditArea::GetCurrent());
        if (ghost == nullptr) return;
        const bool shown = ghost->isGhostVisible();
        ghost->hide();
        ghost->invalidate();
        if (shown) ghost->update();
    }
    void update_variant_preview() override { BrushLib::UpdateCurrentBrushVariantPreview(false); }
    void invalidate_brush_preview() override { BrushPanels::DabPreview().InvalidateBrushPreview(true); }
};

// A press that ended in a document makes the current variant the most recent brush.
class ShellRecentBrushes : public Tools::IRecentBrushesSink {
public:
    void addCurrentBrush() override {
        if (BrushLib::State().recent) BrushLib::State().recent->addCurrentBrush();
    }
};

} // namespace

bool Zantiq::Orvella::App::IStartupSubsystems::initializeBrushWorkspace() {
    // Plug-ins first: the brushes they register are listed with the others.
    // What loaded, and every module refused, is reported.
    Plugins::Host::register_plugin_host();
    App::register_builtin_plugins();
    if (Feature::Enabled("PluginsCode"))
        for (const std::string& line : Plugins::Host::install_plugins())
            Registered<IShellReporter>::get().report(line);
    // Image plug-ins of other makers: registered from their property files.
    if (Feature::Enabled("PluginsLoad"))
        for (const std::string& line : Plugins::Host::install_image_plugins_of_settings())
            Registered<IShellReporter>::get().report(line);
    App::attach_plugin_layer_commands();
    App::attach_lens_layer_commands();
    App::attach_edge_layer_commands();
    App::attach_image_plugin_menus();
    Plugins::Host::attach_plugin_filter_script();
    // Stateless: one for the whole run.
    ShellBrushLibraryHost& host = App::TheShellParts().held<ShellBrushLibraryHost>();
    // A host registered before (a test's) stays.
    if (BrushLib::IBrushLibraryHost* before = Registered<BrushLib::IBrushLibraryHost>::set(&host))
        Registered<BrushLib::IBrushLibraryHost>::set(before);
    ShellBrushControls& controls = App::TheShellParts().held<ShellBrushControls>();
    // The size slider stands where the controls answering until now put it.
    controls.size_position() = Registered<IBrushControls>::get().size_position();
    if (IBrushControls* before = Registered<IBrushControls>::set(&controls)) Registered<IBrushControls>::set(before);
    // The search index files follow the brushes from the library's opening on.
    Search::InstallBrushSearch();
    // Without a brush library the program does not start; the step said why.
    if (!CWorkspaceManager::InitBrushWorkspace()) return false;
    // The selector and the recent brushes exist with or without a library.
    BrushLib::OpenBrushSelector(BrushLib::State());
    RegisterCategoryIconSource();
    ShellRecentBrushes& recentSink = App::TheShellParts().held<ShellRecentBrushes>();
    if (Tools::IRecentBrushesSink* earlier = Registered<Tools::IRecentBrushesSink>::set(&recentSink))
        Registered<Tools::IRecentBrushesSink>::set(earlier);
    return true;
}
void Zantiq::Orvella::App::IStartupSubsystems::setTextureMapProcs(bool sse2) {
    Resample::install(sse2);
}

bool load_menus() {
    init_menu_table();
    Gantry<Framework::IItemFactory>()->menuBar("MainOrvellaMenuBar");
    BindListMenus();
    init_window_menus();
    init_recent_documents_menu();
    init_layouts_menu();
    attach_panel_layout_commands();
    init_palette_organizer();
    init_add_command();
    init_custom_palettes();
    return true;
}

void InitializeDataSources() {
    subsystems().initializePaletteDataSources();
}

bool InitializeBrushes() {
    return subsystems().initializeBrushWorkspace();
}

void DisplayWelcomeBook() {
    if (prefs[kPrefsShowWelcome] == 0 || WelcomeAtLaunchSuppressed()) return;
    if (gShowWelcome || Feature::Enabled("FlurrinPlugin_ui"))
        Registered<IEventTargets>::get().showWelcomeScreen();
}

void detach_brush_panels() {
    Zantiq::Orvella::BrushPanels::detach_variant_preview();
    well_controls_detach();
    Zantiq::Orvella::BrushPanels::DetachBrushExpressionPanel();
    Zantiq::Orvella::BrushPanels::DetachDabTechsPanel();
    Zantiq::Orvella::BrushPanels::DetachParticlesPanel();
    media_controls_detach();
    water_controls_detach();
}

namespace {

using Utility::StartUpPhase;
using Utility::StartUpRow;

bool register_application_defaults() {
    // The preference files take their defaults from the application defaults.
    RegisterApplicationDefaultsLookup();
    RegisterWorkspaceStartupHost();
    return true;
}

bool open_resources() {
    openLocalisedResources();
    return true;
}

// The brush engine's tables name the resource file, so it is opened first.
bool read_brush_engine_tables() {
    InitBrushEngine(main_rsrcid > 0 ? main_rsrcid : 0);
    return true;
}

bool register_workspace_services() {
    RegisterWorkspaceServices();
    // Named settings blocks (the grid settings) go to the workspace's presets file.
    install_preset_record_store();
    return true;
}

bool open_content() {
    IStartupSubsystems& s = subsystems();
    if (s.initializeContents(main_rsrcid, s.shouldResetUserWorkspace()) != 0)
        return failWithAlert(12);
    s.internetDetection();
    return true;
}

// The splash and the core modules: object procedures and compositing.
bool start_core_modules() {
    IStartupSubsystems& s = subsystems();
    s.showSplash();
    s.prepareColorPicker();
    if (!s.initObjectProcs()) return failWithAlert(1);
    if (!s.initComposite()) return failWithAlert(3);
    return true;
}

bool open_content_libraries() {
    IStartupSubsystems& s = subsystems();
    DataBinding::DataSourceRegistry::instance()->initialize();
    OpenContentLibraries();
    s.initPerformanceDataSources();
    return s.initWorkspaceFiles();
}

bool start_document_formats() {
    IStartupSubsystems& s = subsystems();
    // The tile store reports its errors and converts its paths through the shell.
    InstallShellCallbacks();
    // The welcome pages' links, queued actions and frames.
    install_welcome_actions();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    if (!s.initNativeFormat()) return failWithAlert(5);
    if (!s.initFrisket()) return failWithAlert(7);
    return true;
}

bool start_brush_engine() {
    if (!BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get()))
        return failWithAlert(8);
    brush_engine_started = true;
    return true;
}

bool attach_script_editing() {
    // A script item's double click opens the editing dialog over its steps.
    Zantiq::Orvella::Script::AttachScriptEditing(
        App::TheShellParts().held<Zantiq::Orvella::Script::ScriptEditor>());
    return true;
}

// The shell's own services over the brush and auto-painting areas: saved
// strokes, the brush panel palette, cloning, reference images, weaves,
// gradients, layer dialogs, the palettes' commands and the portfolios.
bool attach_shell_services() {
    // The saved strokes that auto-painting and the Strokes menu offer.
    Zantiq::Orvella::App::install_saved_strokes();
    // The brush control panels that apply to the current brush, and their switch.
    Zantiq::Orvella::App::install_brush_panel_palette();
    Registered<IPlaybackState>::set(&App::TheShellParts().held<AutoPaintPlaybackState>());
    Zantiq::Orvella::App::InstallCloneServices();
    Zantiq::Orvella::App::InstallRefImageServices();
    // The clone reference document opens in a document window of its own.
    Zantiq::Orvella::App::install_clone_reference_windows();
    // The weave editor's controls, on the opened weaves.
    Zantiq::Orvella::App::InstallWeaveEditor();
    RegisterGrainRecordingHost();
    // The gradient recorder and the gradient commands on the document.
    AttachGradientPictures();
    // Layer Attributes, the wet layers' dialogs and File Info.
    AttachLayerAttributeDialogs();
    // The look, portfolio, flow map and colour-set commands of the palettes.
    AttachContentTypeCommands();
    // Layers stored in and placed from the image portfolio, path selections
    // loaded from the selection portfolio, old selection portfolios and the
    // portfolio script lines.
    Zantiq::Orvella::App::AttachPortfolios();
    return true;
}

// The sample stroke is the recorded one the program ships, when it reads.
bool load_sample_stroke() {
    if (const std::string folder = Framework::ICombinedServices::resourcesFolder(); !folder.empty()) {
        std::string why;
        if (!Zantiq::Orvella::BrushPanels::load_shipped_sample_stroke(folder + "/StrokePreview.rsrc", &why))
            Registered<IShellReporter>::get().report(why);
    }
    subsystems().initWand();
    return true;
}

// The kernels' processor forms: SSE always, AVX and AVX2 where the processor
// and the operating system allow them and the process runs at that level
// (ORVELLA_SIMD_LEVEL may hold it to the plain forms), as every other kernel
// chooses; then the tile store's own start.
bool choose_processor_forms() {
    emmx = has_emmx;
    const Brush::AVXProcessorSupport* avx = Brush::AVXProcessorSupport::getInstance();
    namespace simd = Zantiq::Orvella::Utility::simd;
    const bool wide = simd::active_level() >= simd::Level::avx2;
    SelectBrushEngineProcessorOptions(Brush::ActiveBrushOwner::get().engine(), false, emmx,
                                      wide && avx->isAVXEnabled(), wide && avx->isAVX2Enabled());
    SelectOrvellaProcessorOptions(emmx);
    // The built-in brushes' interpolated samples of the paint, the liquid
    // brushes' and Scratch Remover's sample points and Add Grain's spans at
    // the same level (each answers the form it took, which the start-up test
    // reads back).
    paint_block_set_avx2(wide);
    liquid_points_set_form(static_cast<int>(simd::active_level()));
    scratch_points_set_form(static_cast<int>(simd::active_level()));
    grain_noise_set_avx2(wide);
    return RIP::IRIP::init();
}

// The workspace's preferences, the menus' hosts and strings, the function
// keys, the document dialogs, and the menus.
bool load_workspace_menus() {
    IStartupSubsystems& s = subsystems();
    if (!s.initWorkspacePrefs()) return false;
    RegisterAppPrefsDialogHost();
    RegisterUIItemStrings();
    RegisterMenuHosts();
    // The function keys' texts of the workspace's settings.
    init_fkeys();
    load_fkey_settings();
    // The New dialog, Guide Options and the picture model's dialogs.
    install_document_dialogs();
    // The grid shows in the current document (the navigator's Display Grids).
    install_grid_host();
    s.setGraphicalTooltips(prefs[kPrefsGraphicalTooltips] == 1);
    if (!load_menus()) return false;
    return s.initWorkspacePalettes();
}

// The book opens as the at-launch preference says; without one the start
// fails (no alert). Its page's window is made again once the window has its
// final layout (Shell::launch).
bool open_sketchbook_at_launch() {
    if (!Feature::Enabled("Sketchbook")) return true;
    if (!StartSketchbookAtLaunch()) return false;
    g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266 = true;
    return true;
}

bool start_workspace_interface() {
    IStartupSubsystems& s = subsystems();
    if (!s.initWorkspaceUI()) return false;
    InitializeDataSources();
    if (!InitializeBrushes()) return false;
    // New scripts carry the program's major version, and scripts of this
    // version replay without the adjustments kept for older ones.
    SetScriptVersionNumber(std::max(1, std::atoi(getEnvVariable("MajorVersionStr").c_str())));
    if (Feature::Enabled("Scripting")) s.startAlwaysRecording();
    LoadCurrentColorScheme();
    Gantry<Framework::IAnimation>()->hold(true);
    Gantry<Framework::IItemFactory>()->prepare();
    DataBinding::GeneralInitializer::Activate();
    Gantry<Framework::IAnimation>()->hold(false);
    s.afterFirstActivation();
    s.prepareWelcome();
    s.disposeSplash();
    return true;
}

bool start_shapes() {
    IStartupSubsystems& s = subsystems();
    if (!s.initShapes()) return failWithAlert(10);
    if (!s.initShapeRendering()) return failWithAlert(11);
    return true;
}

// The spooler reads the tablet and maps its pressure through the table
// built here.
bool open_input_devices() {
    CSpooler* spooler = CSpooler::getInstance();
    test_wacom();
    spooler->init();
    subsystems().initInputDevices();
    return true;
}

bool read_workspace_presets() {
    if (!Feature::Enabled("Sketchbook")) g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266 = true;
    return subsystems().initWorkspacePresets();
}

// The palettes exist: the brush control panels take their switch over, the
// layout lists show the stock and the user's layouts, the welcome screen
// and the imports made while the program started follow.
bool finish_start_up() {
    IStartupSubsystems& s = subsystems();
    Zantiq::Orvella::App::brush_panel_palette_ready();
    if (Feature::Enabled("HideLegacyPalettes")) s.hidePalettes();
    rebuild_palette_layout_menu();
    Gantry<Framework::IItemFactory>()->notify("application-loaded");
    Gantry<Framework::ISystemAccess>()->call(&DisplayWelcomeBook);
    s.delayedImports();
    // A workspace archive opened while the program started is imported now.
    CWorkspaceManager::GetInstance()->DelayImportWorkspace();
    askUpdaterSetting();
    UpdaterInitialize(nullptr, nullptr);
    s.checkCrashReport();
    s.connectRemote();
    return true;
}

} // namespace

namespace Zantiq::Orvella::App {

extern const Utility::StartUpRow kApplicationDefaultsStartUp{.name = "application-defaults",
                                                             .run = &register_application_defaults};
extern const Utility::StartUpRow kResourcesStartUp{
    .name = "resources", .after = {"application-defaults"}, .run = &open_resources};
extern const Utility::StartUpRow kBrushEngineTablesStartUp{
    .name = "brush-engine-tables", .after = {"resources"}, .run = &read_brush_engine_tables};
extern const Utility::StartUpRow kWorkspaceServicesStartUp{.name = "workspace-services",
                                                           .after = {"application-defaults"},
                                                           .run = &register_workspace_services};
extern const Utility::StartUpRow kContentStartUp{
    .name = "content",
    .after = {"brush-engine-tables", "workspace-services"},
    .run = &open_content};

extern const Utility::StartUpRow kCoreModulesStartUp{
    .name = "core-modules", .phase = StartUpPhase::modules, .run = &start_core_modules};
extern const Utility::StartUpRow kContentLibrariesStartUp{.name = "content-libraries",
                                                          .phase = StartUpPhase::modules,
                                                          .after = {"wet"},
                                                          .run = &open_content_libraries};
extern const Utility::StartUpRow kDocumentFormatsStartUp{
    .name = "document-formats",
    .phase = StartUpPhase::modules,
    .after = {"content-libraries", "undo-memory"},
    .run = &start_document_formats};
extern const Utility::StartUpRow kBrushEngineStartUp{.name = "brush-engine",
                                                     .phase = StartUpPhase::modules,
                                                     .after = {"document-formats"},
                                                     .run = &start_brush_engine};
extern const Utility::StartUpRow kScriptEditingStartUp{.name = "script-editing",
                                                       .phase = StartUpPhase::modules,
                                                       .after = {"script-lines"},
                                                       .run = &attach_script_editing};
extern const Utility::StartUpRow kShellServicesStartUp{
    .name = "shell-services",
    .phase = StartUpPhase::modules,
    .after = {"auto-painting", "brush-panels", "script-editing", "script-lines", "transform"},
    .run = &attach_shell_services};
extern const Utility::StartUpRow kSampleStrokeStartUp{.name = "sample-stroke",
                                                      .phase = StartUpPhase::modules,
                                                      .after = {"brush-previews", "shell-services"},
                                                      .run = &load_sample_stroke};
extern const Utility::StartUpRow kProcessorFormsStartUp{.name = "processor-forms",
                                                        .phase = StartUpPhase::modules,
                                                        .after = {"sample-stroke"},
                                                        .run = &choose_processor_forms};

extern const Utility::StartUpRow kWorkspaceMenusStartUp{
    .name = "workspace-menus", .phase = StartUpPhase::interface, .run = &load_workspace_menus};
extern const Utility::StartUpRow kSketchbookAtLaunchStartUp{.name = "sketchbook-at-launch",
                                                            .phase = StartUpPhase::interface,
                                                            .after = {"workspace-menus"},
                                                            .run = &open_sketchbook_at_launch};
extern const Utility::StartUpRow kWorkspaceInterfaceStartUp{.name = "workspace-interface",
                                                            .phase = StartUpPhase::interface,
                                                            .after = {"sketchbook-at-launch"},
                                                            .run = &start_workspace_interface};
extern const Utility::StartUpRow kShapesStartUp{.name = "shapes",
                                                .phase = StartUpPhase::interface,
                                                .after = {"workspace-interface"},
                                                .run = &start_shapes};

extern const Utility::StartUpRow kInputDevicesStartUp{
    .name = "input-devices", .phase = StartUpPhase::input, .run = &open_input_devices};
extern const Utility::StartUpRow kWorkspacePresetsStartUp{.name = "workspace-presets",
                                                          .phase = StartUpPhase::input,
                                                          .after = {"clipboard"},
                                                          .run = &read_workspace_presets};
extern const Utility::StartUpRow kFinishStartUp{.name = "finish",
                                                .phase = StartUpPhase::input,
                                                .after = {"auto-painting-loaded"},
                                                .run = &finish_start_up};

namespace {

const Utility::StartUpRow* const kStartUpRows[] = {ORVELLA_START_UP_ROWS};

} // namespace

std::span<const Utility::StartUpRow* const> start_up_rows() {
    return kStartUpRows;
}

} // namespace Zantiq::Orvella::App

namespace {

// Runs one phase's rows in their order; an order that cannot be made (a
// row's need no row answers, a circle) ends the start, said as such.
bool run_start_up_phase(StartUpPhase phase) {
    const Utility::StartUpOrder order = Utility::order_start_up_rows(App::start_up_rows(), phase);
    if (!order.error.empty()) {
        Registered<IShellReporter>::get().report("the program could not start: " + order.error);
        return false;
    }
    for (const StartUpRow* row : order.rows)
        if (!row->run()) return false;
    return true;
}

} // namespace

bool main_init2() {
    return run_start_up_phase(StartUpPhase::content) && run_start_up_phase(StartUpPhase::modules) &&
           run_start_up_phase(StartUpPhase::interface) && run_start_up_phase(StartUpPhase::input);
}

void SelectOrvellaProcessorOptions(bool sse) {
    Picture::SelectDisplayOptions(sse);
    // Zoomed-out views keep their reduced tiles from the first pass on.
    Picture::ApplyCacheLevels();
    subsystems().setTextureMapProcs(sse);
}

void test_wacom() { subsystems().openTablet(250, 10000); }

namespace Zantiq::Orvella::App {

bool loadOrvella() {
    // The script library's state is the program's from the start on.
    InstallScriptLibraryOwner();
    if (!App::UXBridge::LoadGantry()) return false;
    InstallFlippers();
    wk_suppress_progress = true;
    App::Monitors::instance()->recalculate();
    setWindowGeometry();
    application_rsrcid = CurResFile();
    if (!RIP::RIP_setup_transfer_tables()) {
        error("Error creating global allocation tables.");
        return false;
    }
    App::InstallAppleEventHandlers();
    if (!main_init2()) return false;
    wk_suppress_progress = false;
    return true;
}

} // namespace Zantiq::Orvella::App
