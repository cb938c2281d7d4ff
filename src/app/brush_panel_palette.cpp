// The brush control panels' palette as data sources the Brush Controls
// palette binds to: a panel shows while its "<guid> shown" switch is on, and
// the palette while "brush-controls-visible" is, which its close button
// turns off.
#include "app/brush_panel_palette.h"
#include "app/shell_parts.h"

#include "brushparams/property_panels.h"
#include "commands/command_table.h"
#include "databinding/data_source.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

#include <map>
#include <memory>

namespace Zantiq::Orvella::App {

namespace {

namespace DB = DataBinding;

// Holds a boolean data source for each brush control panel and one for the palette around them,
// and lets the brush parameter code read and set them through its palette interface. The install
// function takes both interface objects from the shell's parts, registers pointers to them and
// binds the command, whose handler and check mark both go through BrushDynamicProperties. The
// ready function runs that object's initialization as a separate call.
class DataSourcePanelPalette final : public BrushParams::IBrushPanelPalette {
public:
    DataSourcePanelPalette() {
        // The map is filled only here, so a panel missing from the table has no switch and the
        // methods below treat its guid as unknown.
        for (const BrushParams::BDPanel_Data& panel : BrushParams::bdp_table())
            shown[panel.panelGuid] = std::make_unique<DB::DataSource<bool>>(panel.panelGuid + " shown", false, false);
    }
    bool isPanelVisible(const std::string& guid) override {
        const auto found = shown.find(guid);
        return found != shown.end() && found->second->getValue();
    }
    void showHidePanels(const std::vector<std::string>& guids, bool show, bool, bool, bool) override {
        for (const std::string& guid : guids)
            if (const auto found = shown.find(guid); found != shown.end()) found->second->setValue(show, nullptr);
    }
    void setPanelPaletteVisible(const std::string& guid, bool visible) override {
        // The guid only decides whether the call counts; a known one sets the single switch that
        // all panels share.
        if (shown.count(guid)) palette.setValue(visible, nullptr);
    }
    // The caller gets a pointer to a member, so it must not delete it.
    DB::IDataSource* findPanelPaletteSource(const std::string& guid) override {
        return shown.count(guid) ? &palette : nullptr;
    }

private:
    std::map<std::string, std::unique_ptr<DB::DataSource<bool>>> shown;
    DB::DataSource<bool> palette{"brush-controls-visible", false, false};
};

class ProgramBrushPanelTools final : public BrushParams::IBrushPanelTools {
public:
    bool currentToolSubstitutesBrush() override {
        Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        return tool != nullptr && tool->IsSubstitutedBrushTool();
    }
};

void CMDToggleDynamicBrushProperties(const CMDParams&) { BrushParams::BrushDynamicProperties::getInstance()->toggleBDPVisibility(); }
bool CMDToggleDynamicBrushPropertiesUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    // A shown state gives 1 and a hidden one 2; when the generic update refuses, checkState is
    // left untouched here.
    params.checkState = BrushParams::BrushDynamicProperties::getInstance()->getBDPVisible() ? 1 : 2;
    return true;
}

// What the brush control panels reach, kept by the shell's parts.
struct BrushPanelPaletteParts {
    DataSourcePanelPalette palette;
    ProgramBrushPanelTools tools;
};

} // namespace

void install_brush_panel_palette() {
    BrushPanelPaletteParts& parts = TheShellParts().held<BrushPanelPaletteParts>();
    BrushParams::BrushPanelPalette::set(&parts.palette);
    BrushParams::BrushPanelTools::set(&parts.tools);
    (void)attach_command("Palette|DynamicBrushProperties", &CMDToggleDynamicBrushProperties,
                         &CMDToggleDynamicBrushPropertiesUpdate);
}

void brush_panel_palette_ready() { BrushParams::BrushDynamicProperties::getInstance()->initialize(); }

} // namespace Zantiq::Orvella::App
