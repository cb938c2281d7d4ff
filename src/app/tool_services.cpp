// What the tools ask of the shell: the toolbox shows the current tool, the
// stroke-style control follows the painting tools, the tool scripts are
// attached, and the substituted brushes live in the workspace's and the
// program's content folders.
#include "app/tool_services.h"

#include <filesystem>

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "document/enhanced_ghost.h"
#include "document/overlay.h"
#include "tools/tool_selector.h"
#include "tools/brush_substitution.h"
#include "tools/context_menus.h"
#include "tools/eraser_tool.h"
#include "tools/rubber_stamp_tool.h"
#include "tools/segmented_strokes.h"
#include "tools/substituted_brush_tool.h"
#include "tools/tool_numbers.h"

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
    }
    void StrokeStyleChanged(bool segmented) override {
        update_short_dispatcher(Tools::kStrokeStyleCategory, segmented ? 0 : 1, false);
    }
};

// The standard ghost renders the brush that will paint: a tool's own brush
// stands in while the dab is drawn.
class ShellGhostServices : public Document::IGhostServices {
public:
    void substituteToolBrush() override { Tools::BrushSubstitution::instance()->switchToSubstitution(); }
    void restoreMainBrush() override { Tools::BrushSubstitution::instance()->switchToMain(); }
};

// The current tool's marks, its shapes' control points and the brush ghost
// in the edit area's overlay.
class ShellOverlaySources : public Document::IOverlaySources {
public:
    void drawToolOverlay(Document::IOverlayContext& context, Document::EditArea& area) override {
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->DrawOverlay(context, area);
    }
    bool toolShowsControlPoints() override { return Tools::shows_control_points(short(Tools::g_Tool().number())); }
    void drawBrushGhost(Document::IOverlayContext& context, Document::EditArea& area) override {
        Document::draw_brush_ghost(context, area);
    }
};

class ShellBrushFolders : public Tools::ISubstitutedBrushServices {
public:
    std::string UserContentFolder() override { return folderOf(ContentDomain::Workspace); }
    std::string DefaultContentFolder() override { return folderOf(ContentDomain::Resources); }
};

void CMDIncreaseRadius(const CMDParams&) { (void)Tools::increase_brush_size(); }
void CMDDecreaseRadius(const CMDParams&) { (void)Tools::decrease_brush_size(); }
bool CMDIncreaseRadiusUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && Tools::increase_brush_size_enabled();
}
bool CMDDecreaseRadiusUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && Tools::decrease_brush_size_enabled();
}

} // namespace

void InstallToolServices() {
    attach_command("MenuBrushTool|IncreaseSize", &CMDIncreaseRadius, &CMDIncreaseRadiusUpdate);
    attach_command("MenuBrushTool|DecreaseSize", &CMDDecreaseRadius, &CMDDecreaseRadiusUpdate);
    static ShellToolServices tools;
    Tools::ToolChangeServices::set(&tools);
    static ShellOverlaySources overlays;
    Document::OverlaySources::set(&overlays);
    static ShellGhostServices ghosts;
    Document::GhostServices::set(&ghosts);
    static ShellBrushFolders folders;
    Tools::SubstitutedBrushServices::set(&folders);
    Tools::attach_tool_script_handlers();
    // The tools' data sources are in the registry before the interface binds to them.
    Tools::tool_data_sources();
    Tools::CEraserTool::HardMode();
    Tools::CRubberStampTool::HardMode();
    Tools::double_click_handler();
}

} // namespace Zantiq::Orvella::App
