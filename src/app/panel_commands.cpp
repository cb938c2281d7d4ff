// The layout, panel and list-menu commands of the Window menu and the other
// menus' list picks.
#include "app/panel_commands.h"

#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "commands/command_table.h"
#include "commands/panel_commands.h"
#include "databinding/layers_data_source.h"
#include "layerops/panel_responders.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "workspace/menu_datasource.h"

#include <string>

namespace Zantiq::Orvella::App {
namespace {

void CMDSavePaletteLayout(const CMDParams&) { save_palette_layout(std::wstring()); }
void CMDRemovePaletteLayout(const CMDParams&) { show_palette_delete_layout(); }
void CMDQuickSwitchToggle(const CMDParams&) { quick_switch_toggle_layouts(false, false); }
// Delete Layout: enabled while the user has a layout of their own.
bool removeLayoutUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && !PaletteLayouts().userLayouts().empty();
}

// The list menus: each click item hands its pick to the list it shows.
struct ListMenu {
    const char* item;
    const char* list;
};
constexpr ListMenu kListMenus[] = {
    {"MenuWindow|Layout_Click", kLayoutsList},
    {"MenuWindow|QuickSwitch_Tablet_Click", kTabletSwitchList},
    {"MenuWindow|QuickSwitch_Workst_Click", kWorkstationSwitchList},
    {"MenuFile|ClickAcquire", "Aquire-Plugins-List-Datasource"},
    {"MenuFile|ClickExport", "Export-Plugins-List-Datasource"},
    {"MenuMixerPal|MixerPads_Click", "MixerPads-List-Datasource"},
    {"MenuBrushPalette|Stroke_Click", "Strokes-List-Datasource"},
    {"MenuFile|OpenRecent", "Recent-File-List-Datasource"},
    {"MenuFile|Template_Click", "Template-File-List-Datasource"},
    {"MenuWindow|SetCurrentImage", "Window-Document-List-Datasource"},
    {"MenuAudio|SelectDevice", "Audio-Device-List-Datasource"},
};

// A pick arrives with the menu's number and the entry's number; run by name
// (a custom palette, a shortcut) it has neither and does nothing.
void CMDListMenuClick(const CMDParams& params) {
    if (params.menuId == 0) return;
    for (const ListMenu& menu : kListMenus) {
        if (params.guid != menu.item) continue;
        if (menu.list == std::string(kTabletSwitchList) || menu.list == std::string(kWorkstationSwitchList))
            pick_quick_switch_entry(menu.list == std::string(kTabletSwitchList), int32_t(params.itemIndex));
        else
            MenuHandleDatasource::onCommand(menu.list, int32_t(params.itemIndex));
    }
}

void rebuildLayersPanel() {
    LayerOps::Initialize rebuild(Picture::canvas::GetCanvasMainBuffer());
    if (DataBinding::LayersDataSource* layers = LayerOps::OrvellaLayersDataSource())
        layers->PerformOperation(rebuild);
}

// The navigator's picture is drawn anew at the next thumbnail pass.
void CMDToggleNavigatorPanel(const CMDParams& params) {
    CMDTogglePanel(params);
    CThumbnails::ForceRedrawNavigatorPaletteImage();
    CThumbnailUpdateTimer::instance()->ResetTimer();
}

// The Layers panel shows the layers of the document in front each time.
void CMDToggleLayersPanel(const CMDParams& params) {
    CMDTogglePanel(params);
    rebuildLayersPanel();
}

// The single-window interface's palette items: the framework shows and hides
// those palettes itself.
void CMDTogglePaletteItself(const CMDParams&) {}

// The panels the framework shows and hides by their item's key.
constexpr const char* kPanelItems[] = {
    "MenuWindow|Toolbox", "MenuWindow|CommandBar", "MenuWindow|PropertyBar", "MenuWindow|BrushSelector",
    "MenuWindow|Search", "MenuWindow|RecentBrushes", "MenuWindow|Media Selectors",
    "MenuAudio|AudioExpressionPanel", "Panel|Flowmaps", "Panel|FlowmapLibrary", "Panel|Color", "Panel|Mixer",
    "Panel|ColorSetLibrary", "Panel|BrushTracking", "Panel|Channels", "Panel|CloneSource", "Panel|RefImage",
    "Panel|Patterns", "Panel|Gradients", "Panel|Weaves", "Panel|Papers", "Panel|PaperLibrary",
    "Panel|PatternLibrary", "Panel|GradientLibrary", "Panel|NozzleLibrary", "Panel|LookLibrary",
    "Panel|WeaveLibrary", "Panel|ImagePortfolio", "Panel|SelectionPortfolio", "Panel|Underpainting",
    "Panel|Autopainting", "Panel|Photopainting", "Panel|Restoration", "Panel|DivineProportion",
    "Panel|LayoutGrid", "Panel|Scripts", "Panel|Text", "Panel|Hints", "Panel|DynamicStamp",
    // The brush control panels.
    "Panel|General", "Panel|StrokeAttributes", "Panel|Opacity", "Panel|Grain", "Panel|Size", "Panel|Feature",
    "Panel|Spacing", "Panel|Damping", "Panel|Angle", "Panel|Bristle", "Panel|Well", "Panel|Rake", "Panel|Multi",
    "Panel|Mouse", "Panel|Cloning", "Panel|Impasto", "Panel|ImageHose", "Panel|Airbrush", "Panel|Water",
    "Panel|Liquid Ink", "Panel|DigitalWatercolor", "Panel|ArtistsOils", "Panel|LBMWatercolor",
    "Panel|LBMLiquidOil", "Panel|Random", "Panel|RealBristle", "Panel|HardMedia", "Panel|Color Variability",
    "Panel|Color Expression", "Panel|Expression", "Panel|ComputedCircular", "Panel|DabPreview", "Panel|StrokePreview",
    "Panel|DabProfile", "Panel|BrushCalibration", "Panel|ParticlesGeneral", "Panel|ParticlesThinLines",
    "Panel|ParticlesFlow", "Panel|ParticlesGravity", "Panel|ParticlesSpring",
};

// Binds a row whose area has not bound it yet.
void attachFree(const char* key, CMDHandler handler, CMDUpdate update = nullptr) {
    if (!command_available(key)) (void)attach_command(key, handler, update);
}

} // namespace

void attach_panel_layout_commands() {
    attachFree("MenuWindow|Save_Layout", &CMDSavePaletteLayout);
    attachFree("MenuWindow|Delete_Layout", &CMDRemovePaletteLayout, &removeLayoutUpdate);
    attachFree("MenuWindow|QuickSwitch_Toggle", &CMDQuickSwitchToggle);
    for (const ListMenu& menu : kListMenus) attachFree(menu.item, &CMDListMenuClick);
    for (const char* key : kPanelItems) attachFree(key, &CMDTogglePanel);
    // The two panels that do more are bound over the plain toggle.
    (void)attach_command("Panel|Navigator", &CMDToggleNavigatorPanel, nullptr);
    (void)attach_command("Panel|Layers", &CMDToggleLayersPanel, nullptr);
    for (const char* key : {"MenuWindow|ShowHide_Toolbox", "MenuWindow|ShowHide_Property_Bar",
                            "MenuWindow|ShowHide_Brush_Selector"})
        attachFree(key, &CMDTogglePaletteItself);
}

} // namespace Zantiq::Orvella::App
