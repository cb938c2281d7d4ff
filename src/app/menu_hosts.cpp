// The brush-key host and the menu facts of the program.
#include "app/menu_hosts.h"
#include "app/shell_parts.h"

#include "app/application_defaults.h"
#include "app/layer_attribute_dialogs.h"
#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/resample_commands.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "canvasedit/clipboard_holder.h"
#include "canvasedit/flip_kernels.h"
#include "brushparams/brush_parameters.h"
#include "commands/brush_keys.h"
#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/menu_categories.h"
#include "content/types/weave_item.h"
#include "commands/menu_operations.h"
#include "commands/palette_dispatch.h"
#include "document/edit_area.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/surface/surface_lighting_dialog.h"
#include "document/grid.h"
#include "masks/channel_attributes.h"
#include "masks/channel_commands.h"
#include "masks/channel_duplicate_dialog.h"
#include "masks/channel_list.h"
#include "masks/colour_select_dialog.h"
#include "masks/shape_selections.h"
#include "layerops/attribute_operations.h"
#include "layerops/duplicate_operations.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_resize.h"
#include "layers/collapse.h"
#include "app/ux_bridge.h"
#include "layers/layer_create.h"
#include "layers/layer_order.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/selection_stats.h"
#include "palettes/info_panel_values.h"
#include "picture/canvas.h"
#include "app/welcome_screen.h"
#include "picture/layers_neighbour.h"
#include "plugins/host/plugin_commit.h"
#include "plugins/host/plugin_layers.h"
#include "prefs/prefs_dialog.h"
#include "prefs/prefs_dialog_host.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "selection/frisket_backup.h"
#include "text/text_convert.h"
#include "selection/selection_state.h"
#include "shapes/selection_path_scripts.h"
#include "shapes/shape_average.h"
#include "shapes/shape_compound.h"
#include "shapes/shape_layers.h"
#include "text/text_tool.h"
#include "shapes/shape_blend.h"
#include "fileio/frame_stack_access.h"
#include "tools/brush_substitution.h"
#include "wet/impasto_commands.h"
#include "wet/wet_services.h"

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {
namespace {

// The number RecordRadius() passes along with the radius when it records a change.
constexpr short kRadiusParameter = 105;

// Gives the brush keys their values and carries out their changes. The sources differ: Radius()
// sees a substituted brush when there is one, while RecordRadius(), Opacity() and Grain() read the
// active brush owner directly.
class ProgramBrushKeys : public Commands::IBrushKeyHost {
public:
    bool Available() override { return true; }
    float Radius() override { return brush().radius; }
    float MaxRadius() override { return ApplicationDefaults::ValueForMaxBrushRadius(); }
    // Read from the preferences at each call, so a changed increment counts from the next key
    // press.
    float SizeIncrement() override {
        return PrefsDialog::getField<float>(prefs, PrefsDialog::PrefsField::brush_size_increment);
    }
    void SetMaxRadius(int32_t radius) override { set_max_radius(radius); }
    void RecordRadius() override {
        const float radius = Brush::ActiveBrushOwner::get().brush().bdef.radius;
        // The radius is recorded in 16.16: 12.5 becomes 819200. The sum is done in double because
        // from a radius of 128 on the product reaches 8388608, where a float can no longer hold
        // the added half.
        rec_long_parameter_change(kRadiusParameter, int(double(radius) * 65536.0 + 0.5));
    }
    // A dab that cannot be built is reported by the build itself (alerts 11, 292).
    void BuildTest() override { (void)standard_build_test(false, false); }
    void SetBuildEnabled(bool on) override { set_build_brush_enabled(on); }
    float Opacity() override { return Brush::ActiveBrushOwner::get().brush().bdef.opacity; }
    // The new opacity is set before the responder runs, so that it does not respond to the old
    // one. SetGrain() keeps the same order.
    void SetOpacity(int32_t value) override {
        set_brush_opacity(value);
        opacity_respond_proc();
    }
    float Grain() override { return Brush::ActiveBrushOwner::get().brush().bdef.grain; }
    void SetGrain(int32_t value) override {
        set_brush_grain(value);
        grain_respond_proc();
    }
    // Gives back the last value passed to SetLayerOpacity(), or 65536 before the first; the layers
    // model is not asked.
    int32_t LayerOpacity() override { return mLayerOpacity; }
    void SetLayerOpacity(int32_t value) override {
        mLayerOpacity = value;
        Registered<Picture::ILayersModel>::get().set_floater_opacity(value);
    }

private:
    // A substituted brush goes first, and the active owner's brush stands in when there is none.
    // The reference points into an object owned elsewhere, so use it at once instead of keeping
    // it.
    static const BrushDef::BrushDefinition& brush() {
        const BrushDef::BrushDefinition* current = Tools::BrushSubstitution::instance()->getCurrentBrush();
        return current ? *current : Brush::ActiveBrushOwner::get().brush().bdef;
    }
    int32_t mLayerOpacity = 0x10000;
};

// Answers the menus' questions by asking the part that owns each fact at the time of the call. The
// class keeps no state of its own, so there is nothing here to refresh when a document or
// selection changes.
class ProgramMenuFacts : public Commands::IMenuFacts {
public:
    // The chosen brush the shell owns, as the brush categories read it.
    Commands::MenuBrushFacts BrushFacts() override {
        const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
        // The values are matched by position, so their order has to follow that of MenuBrushFacts.
        return {b.stroke_type, b.wet != 0, b.clone_sample != 0, b.dab_type};
    }
    // A dab-shaping setting changed since the dab was built.
    bool DabNeedsRebuild() override { return pdef_modified(); }
    bool WeaveFlag() override { return Content::WeaveGlobals::instance().weave_installed; }
    bool DoingFrameStack() override { return FileIO::doing_frame_stack(); }
    // False also when there is no frame stack channel; the pointer is tested before its flag is
    // read.
    bool ClearNewFrames() override { return FileIO::frame_chan() != nullptr && FileIO::frame_chan()->clear_new_frames; }
    // The local flag receives the answer so that callers may pass null for kind. When kind is
    // given it is written even if there is no selection.
    bool IsSelection(Picture::canvas* c, bool* kind) override {
        bool rectangle = false;
        const bool has = Selection::is_selection(c, &rectangle);
        if (kind) *kind = rectangle;
        return has;
    }
    // The answer 0 covers both no document and a document without a current mask.
    int ActiveChannelKind(Picture::canvas* c) override {
        return c != nullptr && c->current_mask != nullptr ? c->current_mask->type : 0;
    }
    // The backup is asked only once the document and the backup are both known to exist; without
    // either there is nothing to reselect.
    bool CanReselect(Picture::canvas* c) override {
        return c != nullptr && c->selection_backup != nullptr && c->selection_backup->can_reselect();
    }
    // The canvas passed in is not used: floating_selection_stats() takes no document. When it
    // returns false the facts go back as they were constructed.
    Commands::LayerSelectionFacts SelectionStats(Picture::canvas*) override {
        Layers::selection_stats s;
        Commands::LayerSelectionFacts f;
        if (!Layers::floating_selection_stats(s)) return f;
        // Copied field by field because the two structures use different names: what the layers
        // call pfloaters are plugins here.
        f.groups = s.groups, f.shapes = s.shapes, f.pictures = s.pictures, f.compounds = s.compounds;
        f.texts = s.texts, f.selected = s.selected;
        f.shapesOnly = s.shapes_only, f.picturesOnly = s.pictures_only, f.pluginsOnly = s.pfloaters_only;
        f.allWritable = s.all_writable, f.hasShapes = s.has_shapes, f.hasPictures = s.has_pictures;
        f.hasPlugins = s.has_pfloaters, f.hasOpenGroup = s.has_open_group;
        return f;
    }
    bool AllLayersUnlocked(Picture::canvas*) override { return Layers::GetAllLayersUnlocked(); }
    // The cast gives null for a null layer as well as for one that is not a group, so both answer
    // false without asking collapsable_group().
    bool CollapsableGroup(Picture::cruiser* c) override {
        auto* group = dynamic_cast<Picture::cruiser_group*>(c);
        return group && Layers::collapsable_group(group);
    }
    int CountSelectedLayers(Picture::canvas* c) override { return Layers::count_selected_floaters(c); }
    Picture::cruiser* TightestEnclosingGroup(Picture::canvas* c, Picture::cruiser* layer) override {
        Picture::cruiser_group* group =
            Registered<Picture::ILayersModel>::get().find_tightest_enclosing_group(c, layer);
        // The search can end at the document itself, which is a group but not a layer a menu could
        // act on; that case is reported as no enclosing group.
        return group == c ? nullptr : dynamic_cast<Picture::cruiser*>(group);
    }
    int LayersPanelKind(Picture::cruiser* c) override {
        return Registered<Picture::ILayersModel>::get().GetCruiserType(c);
    }
    // The Layers menu's two switches, for their items' captions and marks.
    bool LayerMarqueeShown() override { return LayerOps::Switches().display_item_marquee(); }
    bool DropStoresMask() override { return LayerOps::Switches().drop_store_mask(); }
    // The Shapes menu: the marquee switch's caption and Convert To Selection.
    bool ShapeMarqueeShown() override { return Shapes::display_shape_marquee(); }
    bool ConvertShapesLegal() override { return Masks::convert_shapes_to_selections_legal(); }
    // This test and the other shape tests below take no document from the caller, so they look at
    // the main one.
    bool AverageLegal() override { return Shapes::average_legal(Picture::canvas::GetCanvasMainBuffer()); }
    bool JoinLegal() override { return Shapes::join_legal(Picture::canvas::GetCanvasMainBuffer()); }
    bool MakeCompoundLegal() override { return Shapes::make_compound_legal(Picture::canvas::GetCanvasMainBuffer()); }
    bool ReleaseCompoundLegal() override { return Shapes::release_compound_legal(Picture::canvas::GetCanvasMainBuffer()); }
    // Unlike its neighbours, tween_legal() answers with a code in which 0 means that blending is
    // allowed, hence the comparison.
    bool BlendLegal() override { return Shapes::tween_legal(Picture::canvas::GetCanvasMainBuffer()) == 0; }
    bool GroupOfAllShapes(Picture::cruiser* c) override { return CanvasEdit::is_group_of_all_shapes(c); }
    bool GridShown() override { return is_grid_enabled(); }
    bool GridPerspective() override { return get_perspective_grid_on(); }
    bool GridSnapping() override { return grid_snapping; }
    // The clipboard: the private clip, or text on the system clipboard.
    bool ClipboardHasItem() override { return CanvasEdit::clipboard_has_clip(); }
    long ClipboardTextSize() override { return CanvasEdit::read_text_scrap_size(); }
    int ClipboardLayerKind() override { return CanvasEdit::clipboard_clip_kind(); }
    // The current layer is a selected text layer (the text tool types into it).
    bool EditingText() override {
        return Text::current_edited_text(Picture::canvas::GetCanvasMainBuffer()) != nullptr;
    }
    int InfoNumberMode() override { return Palettes::InfoPal_GetRGBMode(); }
    int InfoPreviewMode() override { return Palettes::InfoPal_GetPreviewMode(); }
};

// The main document's current layer is a text layer.
bool CurrentIsText() {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && c->selected_cruiser != nullptr && c->selected_cruiser->kind == Picture::kCruiserText;
}

// The layer operations of the layers model (new layers, the stacking order
// and selecting every layer) and Resize Image with its dialog. Operations of
// areas not in the program stay absent.
class ProgramMenuOperations : public Commands::IMenuOperations {
public:
    // Without an installed layers model nothing is offered, not even operations such as Resize.
    // Keep this list in step with the switch in Run(): an operation listed only here would be
    // offered and do nothing, and one handled only there would be turned away by the check at its
    // start.
    bool Has(Commands::MenuOp op) override {
        using Commands::MenuOp;
        if (!Layers::installed_model()) return false;
        switch (op) {
        case MenuOp::Resize:
        case MenuOp::NewLayer:
        case MenuOp::MoveToFront:
        case MenuOp::MoveToBack:
        case MenuOp::MoveForwards:
        case MenuOp::MoveBackwards:
        case MenuOp::SelectAllLayers:
        case MenuOp::DuplicateLayer:
        case MenuOp::CollapseLayers:
        case MenuOp::ConvertToDefaultLayer:
        case MenuOp::ConvertTextToShapes:
        case MenuOp::Drop:
        case MenuOp::DropAll:
        case MenuOp::SetDropStoresMask:
        case MenuOp::ToggleLayerMarquee:
        case MenuOp::NewWatercolourLayer:
        case MenuOp::ClearImpasto:
        case MenuOp::SurfaceLighting:
        case MenuOp::NewLiquidInkLayer:
        case MenuOp::NewChannel:
        case MenuOp::DuplicateChannel:
        case MenuOp::DeleteChannel:
        case MenuOp::ChannelFromColourRange:
        case MenuOp::SetLocked:
        case MenuOp::Fade:
        case MenuOp::RevertToOriginal:
        case MenuOp::PluginOptions:
        case MenuOp::LayerAttributes:
        case MenuOp::LiquidInkOptions:
        case MenuOp::WatercolourOptions:
        case MenuOp::ChannelAttributes: return true;
        default: return false;
        }
    }
    void Run(Commands::MenuOp op, const Commands::MenuOpArgs& args) override {
        using Commands::MenuOp;
        Layers::LayersModel* model = Layers::installed_model();
        // Has() is asked again here, so a call for an operation that is not offered does nothing,
        // whatever the caller checked before.
        if (!model || !Has(op)) return;
        switch (op) {
        case MenuOp::Resize: RunCanvasResize(); break;
        case MenuOp::Fade: Effects::show_fade_dialog(); break;
        case MenuOp::RevertToOriginal: Plugins::Host::pf_revert_to_original(); break;
        case MenuOp::PluginOptions: Plugins::Host::pf_options(args.layer); break;
        case MenuOp::LayerAttributes: (void)do_floater_options(args.layer); break;
        case MenuOp::LiquidInkOptions: (void)do_liquid_ink_layer_options(args.layer); break;
        case MenuOp::WatercolourOptions: (void)do_water_color_layer_options(args.layer); break;
        case MenuOp::NewLayer: Layers::do_new_floater(*model, true); break;
        case MenuOp::NewWatercolourLayer:
            // A null result means that the layer could not be made, and the alert is shown here.
            // The liquid ink case below does the same.
            if (Wet::do_new_water_color_layer(Brush::ChosenBrush::get().definition(), true) == nullptr)
                (void)stop_alert(kNewLayerFailedAlert);
            break;
        // Works on the document the caller names and falls back to the main one; SurfaceLighting
        // below takes the main document whatever args holds.
        case MenuOp::ClearImpasto:
            (void)Wet::clear_impasto(args.document ? args.document : Picture::canvas::GetCanvasMainBuffer(), true);
            break;
        case MenuOp::SurfaceLighting: (void)Effects::canvas_surface_lighting(Picture::canvas::GetCanvasMainBuffer()); break;
        case MenuOp::NewLiquidInkLayer:
            if (Wet::do_new_liquid_ink_layer(true) == nullptr) (void)stop_alert(kNewLayerFailedAlert);
            break;
        case MenuOp::MoveToFront: move(args, Layers::StackMove::front); break;
        case MenuOp::MoveToBack: move(args, Layers::StackMove::back); break;
        case MenuOp::MoveForwards: move(args, Layers::StackMove::forward); break;
        case MenuOp::MoveBackwards: move(args, Layers::StackMove::backward); break;
        case MenuOp::SelectAllLayers:
            // The layers are selected before the selection is recorded; the other way round the
            // record would come ahead of the change.
            Layers::select_all_floating_selections(*model);
            Shapes::rec_item_selection_path(true);
            break;
        case MenuOp::DuplicateLayer: LayerOps::duplicate_selected_floater(); break;
        case MenuOp::ConvertToDefaultLayer:
            // A text layer becomes the image layers of its text and shadow.
            // A conversion that fails shows its own alert.
            if (CurrentIsText()) {
                (void)Text::convert_current_text_to_layers();
                break;
            }
            // Reached for a current layer of any other kind, and also when there is no current
            // layer.
            LayerOps::general_commit();
            break;
        case MenuOp::ConvertTextToShapes: (void)Text::convert_current_text_to_shapes(); break;
        case MenuOp::CollapseLayers:
            LayerOps::collapse_btn_proc(0, 0, true, 0xFFFF, true, TKvoStringUTF8(), true);
            break;
        case MenuOp::NewChannel: do_new_mask(); break;
        case MenuOp::DuplicateChannel: Masks::show_duplicate_channel(); break;
        case MenuOp::DeleteChannel: do_delete_mask(); break;
        case MenuOp::ChannelAttributes: do_mask_options(); break;
        case MenuOp::ChannelFromColourRange: Masks::show_colour_select(false, false); break;
        case MenuOp::Drop: LayerOps::drop_btn_proc(); break;
        case MenuOp::DropAll: LayerOps::drop_all_btn_proc(); break;
        // Takes the wanted state from the caller, whereas ToggleLayerMarquee below reads the
        // present state and inverts it.
        case MenuOp::SetDropStoresMask: LayerOps::Switches().set_drop_store_mask(args.flag); break;
        case MenuOp::SetLocked: toggleLock(args); break;
        // The braces give the reference a scope of its own; without them the jump to the default
        // label would cross its initialisation, which C++ does not allow.
        case MenuOp::ToggleLayerMarquee: {
            LayerOps::LayerSwitches& switches = LayerOps::Switches();
            switches.set_display_item_marquee(!switches.display_item_marquee());
            break;
        }
        default: break;
        }
    }

private:
    // Inverts the lock of the document's selected layer through the layers
    // data source, as the panel's lock box does.
    static void toggleLock(const Commands::MenuOpArgs& args) {
        Picture::canvas* doc = args.document ? args.document : Picture::canvas::GetCanvasMainBuffer();
        // A missing document gives a null item too, so the one test below covers both cases.
        Picture::cruiser* item = doc ? doc->selected_cruiser : nullptr;
        if (item == nullptr) return;
        // The last argument is the state wanted, not the present one: a layer whose lock bit is
        // clear gives true and is to be locked, a locked one gives false.
        LayerOps::SetLocked lock(doc, item, (item->flags & Picture::kCruiserLocked) == 0);
        LayerOps::OrvellaLayersDataSource()->PerformOperation(lock);
    }
    // Does nothing when the caller names no document: unlike toggleLock() and ClearImpasto, the
    // moves do not fall back to the main one.
    static void move(const Commands::MenuOpArgs& args, Layers::StackMove how) {
        if (args.document) Layers::move_in_stack(args.document, how);
    }
};

// The Preferences items open the dialog at their page; the help book opens
// the bundle's help pages.
template <PreferencesPage Page> void CMDPreferencesPage(const CMDParams&) { showPreferencesDialog(Page); }

// Help pages that cannot be opened are reported by callHelpBook.
void CMDHelpBook(const CMDParams&) { (void)callHelpBook(); }

// Rebuilds the interface from its definition files; without a framework
// there is nothing to rebuild.
void CMDReloadFramework(const CMDParams&) {
    // The bridge is tested first because the item factory is then used without a check of its own.
    if (UXBridge::sInstance != nullptr) Gantry<Framework::IItemFactory>()->reloadDefinitions();
}

// Ties menu items, named as menu and item with a bar between, to plain functions.
void attachShellMenuCommands() {
    attach_command("MenuHelp|HelpBook", &CMDHelpBook, nullptr);
    attach_welcome_commands();
    attach_command("MenuOther|ReloadFramework", &CMDReloadFramework, nullptr);
    // Each page has its own instance of the template, so the page is part of the function and need
    // not be passed at the call. Item and page names can differ: Cloning opens the QuickClone
    // page.
    attach_command("MenuPreferences|General", &CMDPreferencesPage<PreferencesPage::General>, nullptr);
    attach_command("MenuPreferences|Interface", &CMDPreferencesPage<PreferencesPage::Interface>, nullptr);
    attach_command("MenuPreferences|Performance", &CMDPreferencesPage<PreferencesPage::Performance>, nullptr);
    attach_command("MenuPreferences|Shapes", &CMDPreferencesPage<PreferencesPage::Shapes>, nullptr);
    attach_command("MenuPreferences|Cloning", &CMDPreferencesPage<PreferencesPage::QuickClone>, nullptr);
    attach_command("MenuPreferences|Tablet", &CMDPreferencesPage<PreferencesPage::Tablet>, nullptr);
    attach_command("MenuPreferences|CompanionApps", &CMDPreferencesPage<PreferencesPage::CompanionApp>, nullptr);
    AttachResampleCommand();
}

// The layer commands the palettes and the command table reach by item number:
// their rows in the palette dispatch table, then their actions.
void attachLayerPaletteActions() {
    using Commands::ItemNames::command_number;
    // Both numbers are worked out from the item names at compile time, and the rows and the
    // actions below share them, so a row and its action cannot drift apart.
    constexpr short kExpandFloater = command_number("Expand Floater");
    constexpr short kTrimFloater = command_number("Trim Floater");
    constexpr Commands::PaletteActionRow kRows[] = {
        {kExpandFloater, Commands::PaletteValue::Call},
        {kTrimFloater, Commands::PaletteValue::Call},
    };
    Commands::AddPaletteActionRows(kRows);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    // The details of the palette call are dropped, since trimming and expanding take no arguments.
    actions.attach(kTrimFloater, [](const Commands::PaletteCall&) { LayerOps::trim_btn_proc(); });
    actions.attach(kExpandFloater, [](const Commands::PaletteCall&) { LayerOps::expand_btn_proc(); });
}

} // namespace

// The three hosts are held by TheShellParts() and the registries are handed only their addresses,
// so the shell parts have to last as long as menus and brush keys are in use. The hosts are set
// before the commands are attached.
void RegisterMenuHosts() {
    ProgramBrushKeys& brushKeys = TheShellParts().held<ProgramBrushKeys>();
    ProgramMenuFacts& menuFacts = TheShellParts().held<ProgramMenuFacts>();
    ProgramMenuOperations& operations = TheShellParts().held<ProgramMenuOperations>();
    Commands::BrushKeyHost::set(&brushKeys);
    Commands::MenuFacts::set(&menuFacts);
    Commands::MenuOperations::set(&operations);
    attachShellMenuCommands();
    attachLayerPaletteActions();
}

} // namespace Zantiq::Orvella::App
