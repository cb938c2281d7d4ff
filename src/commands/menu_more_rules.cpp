#include "commands/menu_more_rules.h"

#include "commands/menu_categories.h"
#include "commands/menu_update_rules.h"
#include "commands/view_commands.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/memory_info.h"
#include "resources/alerts.h"
#include "content/types/script_item.h"
#include "script/session_channel.h"
#include "script/recording.h"
#include "script/recorded_stroke.h"
#include "script/script_commands.h"
#include "script/script_controls.h"
#include "script/script_steps.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Commands = Zantiq::Orvella::Commands;
using Commands::categories_pass;
using Commands::generic_with;

namespace {

// The generic rule, then the check state from a category: 1 when it is not
// 0, else 2. The check state stays unset when the generic rule fails.
bool checkFromCategory(CMDUpdateParams& p, short category, Commands::CategoryTests tests = {}) {
    if (!CMDGenericUpdate(p)) return false;
    p.checkState = get_update_cat_value(category) != 0 ? 1 : 2;
    return categories_pass(tests);
}

// A "Show ..."/"Hide ..." caption after the generic rule.
bool showHideCaption(CMDUpdateParams& p, Commands::CategoryTests tests, bool shown, const wchar_t* what) {
    if (!CMDGenericUpdate(p)) return false;
    p.caption = std::wstring(shown ? L"Hide " : L"Show ") + what;
    return categories_pass(tests);
}

Picture::canvas* currentDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

// The document of the current edit area (the view the user works in).
Picture::canvas* currentViewDocument() {
    Zantiq::Orvella::Document::EditArea* area = Zantiq::Orvella::Document::EditArea::GetCurrent();
    return area != nullptr ? area->GetCanvas() : nullptr;
}

} // namespace

// ---- scripts and strokes

bool CMDRecordScriptUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    p.caption = script_recording().full_recording ? L"Stop Recording Script..." : L"Record Script";
    return true;
}

bool CMDNoWritableLayerUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {3}}); }

// The check state shows whether stroke playback is on, also while the item
// is disabled for want of a document.
bool CMDTogglePlaybackStrokeUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    p.checkState = get_update_cat_value(83) != 0 ? 1 : 2;
    return categories_pass({.need = {2, 82}});
}

bool CMDAutoPlaybackUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {3, 82}}); }
bool CMDSaveStrokeUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {82}}); }
bool CMDDeleteStrokeUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && recorded_stroke().nstroke > 0;
}
bool CMDToggleUseStrokeDataUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 103); }
bool CMDBuildBrushUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {69}}); }
bool CMDOpenScriptUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {54}}); }
bool CMDNoScriptUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {54}}); }
bool CMDSelectedScriptUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {55}}); }
bool CMDPasteScriptUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {56}}); }

// A recording goes into the current script library: the user's own is
// opened (made on first use) when none is. When none can be, the opening
// has said why and nothing records.
void CMDRecordScript(const CMDParams&) {
    if (!script_recording().full_recording && Zantiq::Orvella::Content::ScriptItemLibrary::Current() == nullptr &&
        !open_default_script_library())
        return;
    toggle_full_recording(true);
}
void CMDNewScript(const CMDParams&) { new_script_btn_proc(); }
void CMDCloseScript(const CMDParams&) { close_script_btn_proc(); }
void CMDNoEffect(const CMDParams&) {}
void CMDConvertMemInfo(const CMDParams&) { (void)Picture::memory_info(); }

namespace {

namespace store = Zantiq::Orvella::Content::ScriptStore;

// The current script when it may be deleted: it exists, is not being
// recorded and is not the last one its library shows (which the library
// keeps); -1 otherwise.
short deletableScript() {
    const short n = slib_dialog();
    Zantiq::Orvella::Content::Script* script = n < 0 ? nullptr : store::GetItemByScriptNo(n);
    Zantiq::Orvella::Content::Library* library = script ? script->GetLibrary() : nullptr;
    if (!library || (script->IsVisible() && library->CountVisible() < 2)) return -1;
    const session_channel* rec_chan = script_recording().rec_chan;
    const bool recording = script_recording().full_recording && rec_chan && rec_chan->script_number == n;
    return recording ? -1 : n;
}

} // namespace

bool CMDDeleteScriptUpdate(CMDUpdateParams& p) { return CMDGenericUpdate(p) && deletableScript() >= 0; }

// Asks before deleting. With nobody to ask (no message box) the script stays.
void CMDDeleteScript(const CMDParams&) {
    const short n = deletableScript();
    if (n < 0) return;
    Zantiq::Orvella::Resources::IAlertPresenter* ask = Zantiq::Orvella::Resources::AlertPresenter();
    if (ask == nullptr) return;
    if (ask->showMessage(L"Delete the selected script? This cannot be undone.", 2) != 1) return;
    store::DeleteScript(n);
    Commands::CommandHost().MenuUpdate();
}

// ---- colour and info panels

bool CMDToggleCloneColorUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 102); }
bool CMDColSetShowGridUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 168); }
bool CMDColSetShowNameUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 169); }
bool CMDInfoRGBActualUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 117); }
bool CMDInfoRGBPercentageUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 118); }
bool CMDInfoRGBHexUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 119); }
bool CMDInfoPreviewCanvasUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 120); }
bool CMDInfoPreviewLayoutUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 121); }
bool CMDAddColorUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {67}}); }

// ---- grid, guides, rulers, impasto, windows

bool CMDToggleGridUpdate(CMDUpdateParams& p) {
    Commands::IMenuFacts& facts = Commands::MenuFacts::get();
    const bool shown = facts.GridShown() && !facts.GridPerspective();
    return showHideCaption(p, {.need = {2}}, shown, L"Virtual Grid");
}

bool CMDToggleGuidesUpdate(CMDUpdateParams& p) {
    const Picture::canvas* doc = currentDocument();
    return showHideCaption(p, {.need = {88}}, doc && doc->guides && doc->guides->flag1, L"Guides");
}

bool CMDToggleRulersUpdate(CMDUpdateParams& p) {
    const Picture::canvas* doc = currentDocument();
    return showHideCaption(p, {.need = {2}}, doc && doc->ruler && doc->ruler->shown, L"Rulers");
}

// The composition guides of the current view's document.
bool CMDToggleGoldenSectionUpdate(CMDUpdateParams& p) {
    const Picture::canvas* doc = currentViewDocument();
    return showHideCaption(p, {.need = {2}}, doc && doc->golden_grid_enabled, L"Divine Proportion");
}

bool CMDToggleLayoutGridUpdate(CMDUpdateParams& p) {
    const Picture::canvas* doc = currentViewDocument();
    return showHideCaption(p, {.need = {2}}, doc && doc->layout_grid_enabled, L"Layout Grid");
}

bool CMDSnapToGuidesUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 89, {.need = {88}}); }
bool CMDToggleSnapToGridUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 93, {.need = {91}}); }
bool CMDToggleSnapToRulersUpdate(CMDUpdateParams& p) { return checkFromCategory(p, 86, {.need = {85}}); }

// No caption without a document.
bool CMDToggleRenderImpastoUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const Picture::canvas* doc = currentDocument();
    if (doc == nullptr) return false;
    p.caption = doc->impasto_enabled ? L"Hide Impasto" : L"Show Impasto";
    return true;
}

bool CMDToggleSingleDocumentViewUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    p.checkState = get_update_cat_value(94) != 0 || current_window_in_system_full_screen() ? 1 : 2;
    return categories_pass({.need = {2}});
}
