// What the tools ask of the shell: the toolbox shows the current tool, the
// stroke-style control follows the painting tools, the tool scripts are
// attached, and the substituted brushes live in the workspace's and the
// program's content folders.
#include "app/tool_services.h"
#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"
#include "palettes/brush_hints.h"

#include "canvasedit/clipboard_holder.h"
#include <cctype>
#include <algorithm>
#include <array>
#include <filesystem>

#include "app/feature.h"
#include "app/pref_records.h"
#include "app/selection_commands.h"
#include "palettes/brush_context_bar.h"
#include "autopaint/clone_points.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushparams/audio_expression.h"
#include "brushparams/brush_options.h"
#include "brushlib/current_variant.h"
#include "app/current_colours.h"
#include "commands/command_table.h"
#include "commands/control_groups.h"
#include "commands/update_dispatch.h"
#include "platform/ui/keyboard_state.h"
#include "content/content_folders.h"
#include "document/enhanced_ghost.h"
#include "document/edit_area.h"
#include "document/key_entry.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "layers/layer_list.h"
#include "layers/layer_tree.h"
#include "masks/adjuster_pick.h"
#include "masks/adjuster_services.h"
#include "masks/marquee_display.h"
#include "tools/text_curve_gestures.h"
#include "masks/selection_tool_services.h"
#include "layerops/attribute_operations.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "plugins/host/plugin_commit.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "selection/float_move.h"
#include "selection/paint_bucket.h"
#include "selection/selection_state.h"
#include "script/stroke_playback.h"
#include "shapes/shape_attributes.h"
#include "tools/tool_selector.h"
#include "workspace/key_sets.h"
#include "tools/brush_substitution.h"
#include "tools/cloner_tool.h"
#include "tools/context_menus.h"
#include "tools/eraser_tool.h"
#include "tools/pen_ends.h"
#include "tools/rubber_stamp_tool.h"
#include "tools/segmented_strokes.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "tools/substituted_brush_tool.h"
#include "tools/brush_tool.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guide_toggles.h"
#include "tools/tool_numbers.h"
#include "wet/wet_services.h"

namespace Zantiq::Orvella::App {

namespace {

using Content::ContentDomain;
using Content::ContentsManager;

std::string folderOf(ContentDomain domain) {
    ContentsManager* contents = ContentsManager::GetInstance();
    if (contents == nullptr) return {};
    const std::wstring path = contents->GetPath(domain);
    if (path.empty()) return {};
    std::string text = std::filesystem::path(path).string();
    if (text.back() != '/') text += '/';
    return text;
}

class ShellToolServices : public Tools::IToolChangeServices {
public:
    void ShowCurrentTool(short index) override { update_short_dispatcher(Tools::kToolboxCategory, index, false); }
    void PrepareTool(short n) override {
        // The painting tools show the stroke style: 1 freehand, 0 straight lines.
        if (n == 1 || n == 26 || n == 28) StrokeStyleChanged(Tools::get_draw_style_brush_value());
        if (n >= 4 && n <= 7) Masks::init_selection_palette(n);
        // The shapes bar shows the defaults of the tool's kind of shape and
        // the switches of the selected shapes.
        if ((n >= 11 && n <= 14) || (n >= 16 && n <= 20) || n == 34) {
            Shapes::UpdateDefaultShapePB();
            Shapes::UpdateShapePB(nullptr);
        }
    }
    void StrokeStyleChanged(bool segmented) override {
        update_short_dispatcher(Tools::kStrokeStyleCategory, segmented ? 0 : 1, false);
    }
    // The path selections' hot spots show while the path adjuster is current.
    void ToolSwitching(short oldTool, short newTool) override {
        constexpr short kPathAdjuster = 10;
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr) return;
        mMarksChange = Tools::shows_control_points(oldTool) != Tools::shows_control_points(newTool);
        if ((oldTool == kPathAdjuster) == (newTool == kPathAdjuster)) return;
        Masks::set_frisket_hotspot_display(c->GetEditArea(), newTool == kPathAdjuster);
    }
    // The control points (and a text layer's curve) show or go with the new
    // tool, once it is current.
    void ToolChanged(short) override {
        // The hints panel shows the advice of the new tool.
        Palettes::UpdateBrushHints();
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (!mMarksChange || c == nullptr) return;
        mMarksChange = false;
        if (Document::EditArea* area = c->GetEditArea()) area->invalidateOverlay(true);
    }
    // A double-click on the paint bucket opens its options.
    void BucketOptions() override { (void)Selection::paint_bucket_options(); }

private:
    bool mMarksChange = false;
};

// The standard ghost renders the brush that will paint: a tool's own brush
// stands in while the dab is drawn.
class ShellGhostServices : public Document::IGhostServices {
public:
    void substituteToolBrush() override { Tools::BrushSubstitution::instance()->switchToSubstitution(); }
    void restoreMainBrush() override { Tools::BrushSubstitution::instance()->switchToMain(); }
    // The ring shows the sound's level while audio expression is on.
    bool audioExpressionEnabled() override { return BrushParams::AudioExpression::isEnabled(); }
    float audioLevel() override { return std::max(0.0f, BrushParams::AudioExpression::currentAudioLevel()); }
    // The ring's gradient at the level now, taken at its start.
    uint32_t audioRingColor() override {
        const std::array<float, 8> c = BrushParams::AudioExpression::getCursorColorComponents(audioLevel());
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
        return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
    }
};

// A played stroke paints with the current tool's own brush, as the tool's
// press would.
class ShellPlaybackBrushSwitch : public IPlaybackBrushSwitch {
public:
    void switch_to_tool_brush() override { Tools::BrushSubstitution::instance()->switchToSubstitution(); }
    void switch_to_main_brush() override { Tools::BrushSubstitution::instance()->switchToMain(); }
};

// The current tool's marks, its shapes' control points and the brush ghost
// in the edit area's overlay.
class ShellOverlaySources : public Document::IOverlaySources {
public:
    bool hasSelection(Picture::canvas* c) override { return selection_marquee_shown(c); }
    void drawMarquee(Document::IOverlayContext& context, Document::EditArea& area, bool animate) override {
        Masks::put_marquee(area, animate, context);
    }
    void drawFrisketHotspots(Document::IOverlayContext& context, Document::EditArea& area) override {
        Masks::draw_frisket_hotspots(area, context);
    }
    void drawToolOverlay(Document::IOverlayContext& context, Document::EditArea& area) override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->DrawOverlay(context, area);
    }
    bool toolShowsControlPoints() override { return Tools::shows_control_points(short(Tools::g_Tool().number())); }
    // The shapes' control points, and the current text layer's curve.
    void drawShapeHandles(Document::IOverlayContext& context, Document::EditArea& area) override {
        Shapes::shapes_update(context, area);
        Tools::TextCurveGestures::get().DrawCurveOverlay(context, area);
    }
    void drawBrushGhost(Document::IOverlayContext& context, Document::EditArea& area) override {
        Document::draw_brush_ghost(context, area);
    }
};

class ShellBrushFolders : public Tools::ISubstitutedBrushServices {
public:
    std::string UserContentFolder() override { return folderOf(ContentDomain::Workspace); }
    std::string DefaultContentFolder() override { return folderOf(ContentDomain::Resources); }
    // The rubber stamp keeps its clone points while a variant loads.
    void ResetClonePointsOnBrushBuild(bool reset) override {
        BrushLib::State().reset_clone_points_on_brush_build = reset;
    }
    void CloneSourcePointsToCorners() override { AutoPaint::set_clone_src_cp_to_corners(); }
    // A substitution starting or stopping brings the brush bar's sections.
    void UpdateBrushContextUI() override { Zantiq::Orvella::Palettes::UpdateBrushContextUI(); }
};

// What the tools read of the program: its feature switches and the brush
// ghost preference; the cursors they ask for show over the edit area.
class ShellToolEnvironment : public Tools::IToolEnvironment {
public:
    void SetCursor(int number) override { Document::CursorDisplay::get().show(number); }
    // The keys held now, as the window system's keyboard state tells them.
    uint32_t CurrentModifiers() override { return Platform::KeyboardState::get().HeldModifiers(); }
    bool IsSpaceDown() override { return Platform::KeyboardState::get().IsSpaceDown(); }
    bool FeatureEnabled(const char* name) override { return Feature::Enabled(name); }
    bool ShowBrushGhost() override { return prefs[kPrefsShowGhost] != 0; }
};

// Keys that reach a document go to the current tool: modifier changes,
// Enter (which ends a chain of straight segments) and Escape.
class ShellKeyEntry : public Document::IKeyEntryHost {
public:
    bool hasCurrentDocument() override { return Picture::canvas::GetCanvasMainBuffer() != nullptr; }
    void toolKeyDown(const Document::KeyEvent& key) override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->OnKeyDown(key);
    }
    bool toolWantsTyping(const Document::KeyEvent& key) override {
        Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        return tool != nullptr && tool->WantsTextKey(key);
    }
    bool toolTakesTyping(const Document::KeyEvent& key) override {
        Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        return tool != nullptr && tool->OnTextKey(key);
    }
    void toolKeyUp(const Document::KeyEvent& key) override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->OnKeyUp(key);
    }
    void toolEnterKey() override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->OnEnterKey();
    }
    // A tool that asks to be left after Enter (the transform after its
    // commit) hands over once its handler has returned.
    void switchToNextTool() override {
        Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        if (tool && tool->SwitchToNextTool()) (void)Tools::set_tool(tool->GetNextTool());
    }
    void toolEscapeKey() override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->OnEscapeKey();
    }
    bool adjustingOrTracking() override { return Tools::brush_tracking; }
    bool featureEnabled(const std::string& name) override { return Feature::Enabled(name); }
    int currentToolNumber() override { return Tools::g_Tool().number(); }
    // Before a command key the clipboard is brought in line with the system's.
    void updatePrivateScrap() override { CanvasEdit::update_private_scrap(); }
    // A key the window's shortcuts did not take (its item was disabled, or
    // the key is held by no menu item) is looked up in the current key set.
    // The key carries its printable character; letters are stored lower case.
    bool convertVirtualKey(uint8_t keyCode, uint32_t, char& character) override {
        if (keyCode < 0x21 || keyCode > 0x7E) return false;
        character = char(std::tolower(keyCode));
        return true;
    }
    Document::ShortcutBinding lookUpShortcut(uint32_t code) override {
        Document::ShortcutBinding binding;
        binding.name = Workspace::ShortcutService::instance().ItemForShortcut(code);
        binding.found = !binding.name.empty();
        return binding;
    }
    bool commandEnabled(const std::string& name) override { return is_command_enabled(name, {}, &App::brush_session()); }
    void runCommand(const Document::CMDParams& params) override {
        (void)execute_command(params.name, ::CMDParams(0, 0, params.name, {}, params.name, &App::brush_session()));
    }

    // Arrow keys move the selected layers: a press opens a new undo step,
    // the repeats of a held key join it, and every step is recorded.
    bool toolAllowsNudge() override { return Tools::tool_allows_nudge(Tools::g_Tool().number()); }
    bool toolShowsControlPoints() override { return Tools::shows_control_points(short(Tools::g_Tool().number())); }
    // With a tool that shows control points the arrow keys move the selected
    // points, one undo step and one recorded move per key.
    void moveControlPoints(int32_t dx, int32_t dy) override {
        (void)Shapes::nudge_control_points(Document::EditArea::GetCurrent(), Utility::CFixedVector2(dx, dy));
    }
    bool hasSelectedFloatingLayer() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c != nullptr && Layers::count_selected_floaters(c) > 0;
    }
    void openOperationsUndo(int) override { mNewStep = true; }
    void translateSelectedFloatingLayers(int dh, int dv) override {
        const bool repeat = !mNewStep;
        mNewStep = false;
        (void)Selection::nudge_selected_layers(Picture::canvas::GetCanvasMainBuffer(), int16_t(std::clamp(dh, -32767, 32767)),
                                               int16_t(std::clamp(dv, -32767, 32767)), repeat);
    }

private:
    bool mNewStep = true;
};

// What the tools' context menus list and change: the selection, the layers
// under the click (topmost first) and the current brush category's variants.
class ShellContextMenus : public Tools::IContextMenuServices {
public:
    bool HasSelection() override { return Selection::is_selection(Picture::canvas::GetCanvasMainBuffer()); }
    std::vector<std::wstring> LayersUnder(const Document::DocEvent& event) override {
        std::vector<std::wstring> names;
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr) return names;
        const int h = event.picturePoint.h, v = event.picturePoint.v;
        Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) {
            const Rect& b = item->bounds;
            if (h >= b.left && h < b.right && v >= b.top && v < b.bottom)
                names.insert(names.begin(), utf8_to_w(std::string(item->name.GetUTF8())));
        });
        return names;
    }
    bool SelectLayerNamed(const std::wstring& name) override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr) return false;
        const std::string wanted = w_to_utf8(name);
        Picture::cruiser* found = nullptr;
        Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) {
            if (found == nullptr && std::string(item->name.GetUTF8()) == wanted) found = item;
        });
        if (found == nullptr) return false;
        select(c, found);
        return true;
    }
    void SelectCanvas() override {
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) select(c, c);
    }
    std::vector<Variant> CurrentCategoryVariants() override {
        using namespace BrushLib;
        std::vector<VariantListItemData> items;
        get_current_brush_category_library_variants(CurrentBrushSelection::getCategoryKey(), items);
        std::vector<Variant> variants;
        for (const VariantListItemData& item : items) variants.push_back({item.key, item.displayName});
        return variants;
    }
    std::wstring CurrentVariantKey() override { return BrushLib::get_selected_variant_key(); }
    void GotoVariant(const std::wstring& key) override {
        BrushLib::goto_brush_by_key(BrushLib::CurrentBrushSelection::getCategoryKey(), key);
    }

private:
    static void select(Picture::canvas* c, Picture::cruiser* item) {
        LayerOps::LayersDataSource* source = LayerOps::OrvellaLayersDataSource();
        LayerOps::SetSelection choose(c, item, true, false);
        source->PerformOperation(choose);
        LayerOps::NotifySelectionChanged notify(c, item, false);
        source->PerformOperation(notify);
    }
};

// The layer a press would paint: its kind, and a watercolour or liquid-ink
// layer made for a brush of that medium.
class ShellPaintingLayer : public Tools::IPaintingLayer {
public:
    int LayerKind() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c && c->selected_cruiser ? c->selected_cruiser->kind : 0;
    }
    bool PrepareWatercolourLayer() override { return Wet::prepare_watercolour_layer(Brush::ChosenBrush::get().definition()); }
    bool PrepareLiquidInkLayer() override { return Wet::prepare_liquid_ink_layer(); }
    bool CommitLiquidInkLayer() override {
        bool found = false;
        std::wstring question =
            Platform::String::Table::instance()->getString(L"LiquidInkPainting", L"CommitQuestion", found);
        if (question.empty())
            question = L"The liquid ink layer is turned into an image layer before it is painted on. Commit it?";
        if (caution_alert(1, 0, TKvoStringUTF8(question), 1) != 1) return false;
        return LayerOps::general_commit();
    }
    bool CommitPluginLayer() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c != nullptr && c->selected_cruiser != nullptr &&
               Plugins::Host::commit_to_floater_dialog(c->selected_cruiser);
    }
};

// What each pen end keeps of the program: the current colours, the brush
// variant, and the ghost hidden while the settings change.
class ShellPenEnds : public Tools::IPenEndServices {
public:
    bool Colours(uint32_t& foreground, uint32_t& background) override {
        return CurrentColours::get().coloursToSave(foreground, background);
    }
    void SetColours(uint32_t foreground, uint32_t background) override {
        CurrentColours::get().setCurrentColours(foreground, background);
    }
    void CurrentVariant(std::wstring& library, std::wstring& category, std::wstring& variant) override {
        library = BrushLib::GetCurrentBrushLibraryName();
        category = BrushLib::CurrentBrushSelection::getCategoryKey();
        variant = BrushLib::get_selected_variant_key();
    }
    void SelectVariant(const std::wstring&, const std::wstring& category, const std::wstring& variant) override {
        if (category.empty()) return;
        if (category == BrushLib::CurrentBrushSelection::getCategoryKey() &&
            variant == BrushLib::get_selected_variant_key())
            return;
        BrushLib::goto_brush_by_key(category, variant);
    }
    void HideGhost() override {
        if (Document::CBrushGhost* ghost = Document::GetAreaGhost(Document::EditArea::GetCurrent())) ghost->hide();
    }
};

void CMDIncreaseRadius(const CMDParams&) { (void)Tools::increase_brush_size(); }
void CMDDecreaseRadius(const CMDParams&) { (void)Tools::decrease_brush_size(); }
bool CMDIncreaseRadiusUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && Tools::increase_brush_size_enabled();
}
bool CMDDecreaseRadiusUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && Tools::decrease_brush_size_enabled();
}

// What the brush options ask of the document, the tools and the cloning
// panels: align to path needs a document holding a shape and freehand
// strokes; clone colour is in effect while a tool that paints with the brush
// is current, and the cloning controls follow it and the cloning methods.
// Dabs stop following a stroke's own path while the perspective guides snap it.
class ShellBrushOptions : public IBrushOptionsHost {
public:
    bool perspectiveGuidesEnabled() override {
        return Transform::PerspectiveGuideDataSources::getInstance().enabled.getValue();
    }
    bool perspectiveGuidesSnapping() override { return Tools::StrokeGuides::get().SnappingEnabled(); }
    // The brush panel's perspective-guided brush switch.
    void togglePerspectiveSnapping() override {
        if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer()) Transform::TogglePerspectiveGuideSnap(*document);
    }
    bool hasDocument() override { return Picture::canvas::GetCanvasMainBuffer() != nullptr; }
    bool documentHasShape() override {
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        return document != nullptr && Layers::find_layer(document, 2) != nullptr;
    }
    bool straightLineStrokes() override { return Tools::get_draw_style_brush_value(); }
    bool brushingToolCurrent() override {
        Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        return tool != nullptr && tool->IsBrushingTool();
    }
    bool cloningMethod() override { return BrushLib::get_methods_category() == kCloningMethodsCategory; }
    void enableCloneControls(bool enabled) override { ::enable_disable_clone_controls(enabled, false); }

private:
    static constexpr int16_t kCloningMethodsCategory = 4;
};

} // namespace

void InstallToolServices() {
    attach_command("MenuBrushTool|IncreaseSize", &CMDIncreaseRadius, &CMDIncreaseRadiusUpdate);
    attach_command("MenuBrushTool|DecreaseSize", &CMDDecreaseRadius, &CMDDecreaseRadiusUpdate);
    ShellToolServices& tools = TheShellParts().held<ShellToolServices>();
    Tools::ToolChangeServices::set(&tools);
    // The path adjuster's presses and drags reach the path selections.
    Masks::install_adjuster();
    // The selection tools' drags and outlines reach the selection areas.
    Masks::install_selection_tools();
    Document::OverlaySources::set(&TheShellParts().held<ShellOverlaySources>());
    Document::GhostServices::set(&TheShellParts().held<ShellGhostServices>());
    PlaybackBrushSwitch::set(&TheShellParts().held<ShellPlaybackBrushSwitch>());
    Tools::ToolEnvironment::set(&TheShellParts().held<ShellToolEnvironment>());
    Document::KeyEntryHost::set(&TheShellParts().held<ShellKeyEntry>());
    Tools::PenEndServices::set(&TheShellParts().held<ShellPenEnds>());
    Tools::PaintingLayer::set(&TheShellParts().held<ShellPaintingLayer>());
    Tools::ContextMenuServices::set(&TheShellParts().held<ShellContextMenus>());
    Tools::SubstitutedBrushServices::set(&TheShellParts().held<ShellBrushFolders>());
    Registered<IBrushOptionsHost>::set(&TheShellParts().held<ShellBrushOptions>());
    Tools::attach_tool_script_handlers();
    // The tools' data sources are in the registry before the interface binds to them.
    Tools::tool_data_sources();
    Tools::CEraserTool::HardMode();
    Tools::CRubberStampTool::HardMode();
    Tools::double_click_handler();
}

} // namespace Zantiq::Orvella::App
