// The saved strokes joined to the program: the list auto-painting offers,
// the current tool's consent, the menu refresh and the brush menu's stroke
// commands.
#include "app/saved_strokes_binding.h"
#include "app/shell_parts.h"

#include "autopaint/autopainting.h"
#include "brushparams/saved_strokes.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_manager.h"
#include "tools/tool_selector.h"
#include "workspace/menu_datasource.h"

namespace Zantiq::Orvella::App {

namespace {

namespace BP = BrushParams;

// Auto-painting's calls go through here to the stroke store. The class keeps no list of its own,
// so each call reads or changes what the store holds at that moment. Names are wide strings on
// this side and are turned into UTF-8 for the store's lookups.
class ProgramSavedStrokes final : public AutoPaint::ISavedStrokes {
public:
    void get_strokes(std::vector<std::wstring>& names) override { BP::get_strokes(names); }
    // The store's own result is passed back unchanged, and count is filled through the reference.
    bool set_stroke(const std::wstring& name, Utility::BrushSavePnt* points, int capacity,
                    int16_t& count) override {
        return BP::load_stroke_preset(TKvoStringUTF8(name), points, capacity, count);
    }
    void delete_stroke_resource(const std::wstring& name) override {
        BP::delete_stroke_resource(TKvoStringUTF8(name));
    }
};

// The opposite direction: what the stroke store asks of the tools, the menus and auto-painting.
class ProgramSavedStrokesHost final : public BP::ISavedStrokesHost {
public:
    // The state manager lives for this one call only and is destroyed once the answer has been
    // taken.
    bool AcceptStateChange(unsigned int change) override {
        Tools::CToolSelector::StateManager scope;
        return scope.AcceptStateChange(change);
    }
    void MenuUpdate() override { menu_update(); }
    void UpdateMenuCategory(short category, int value) override { update_menu_category(category, value); }
    void StrokesListRebuilt() override { AutoPaint::AutoPainting::instance()->redo_stroke_menu(); }
};

void CMDSaveStroke(const CMDParams&) { BP::save_stroke_resource(); }
void CMDToggleUseStrokeData(const CMDParams&) { BP::toggle_use_stroke_data(); }
// The command brings no stroke name, so it goes through auto-painting's DeleteStroke and not
// straight to delete_stroke_resource, which needs one.
void CMDDeleteStroke(const CMDParams&) { AutoPaint::AutoPainting::instance()->DeleteStroke(); }
// Delete Stroke: enabled while any stroke is saved.
bool CMDSavedStrokesUpdate(CMDUpdateParams& params) { return CMDGenericUpdate(params) && BP::strokes_count() > 0; }

} // namespace

void install_saved_strokes() {
    // The registrations below take plain addresses, so both objects are held by the shell parts
    // and must outlive their use.
    ProgramSavedStrokes& strokes = TheShellParts().held<ProgramSavedStrokes>();
    ProgramSavedStrokesHost& host = TheShellParts().held<ProgramSavedStrokesHost>();
    AutoPaint::SavedStrokes::set(&strokes);
    BP::SavedStrokesHost::set(&host);
    (void)attach_command("MenuBrushPalette|Save_Stroke", &CMDSaveStroke, nullptr);
    (void)attach_command("MenuBrushPalette|Use_Stroke_Data", &CMDToggleUseStrokeData, nullptr);
    (void)attach_command("MenuUnknown|DeleteStroke", &CMDDeleteStroke, &CMDSavedStrokesUpdate);
    // Comes after both hosts are set, so that any call back to them while the menu is set up
    // reaches the program.
    BP::init_stroke_menu();
    MenuHandleDatasource::bridge(BP::kStrokesListName, "MenuBrushPalette|Strokes", "MenuBrushPalette|Stroke_Click");
}

} // namespace Zantiq::Orvella::App
