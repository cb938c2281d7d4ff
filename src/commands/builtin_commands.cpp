/*
 * Runs undo and redo on the picture and forwards the script and stroke commands to the script
 * code. The handlers ignore their parameters; script playback alone does more than one step, since
 * it may have to end a session first. The undo and redo updates combine the modal check, a
 * category test and the menu text into one enabled answer.
 */
#include "commands/builtin_commands.h"

#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "commands/update_dispatch.h"
#include "picture/undo.h"
#include "script/auto_playback.h"
#include "script/script_commands.h"
#include "script/script_controls.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::categories_pass;

void CMDUndo(const CMDParams&) { Picture::undo(false); }
// The item's text names the operation also while the item is blocked (a
// locked layer, a transformation not yet committed).
bool CMDUndoUpdate(CMDUpdateParams& p) {
    // A modal menu state ends the update here, so the caption stays empty.
    if (!CMDGenericUpdate(p)) return false;
    const bool pass = categories_pass({.need = {3, 98}, .exclude = {180}});
    // Called on its own line because && would skip it when pass is false, and the caption would
    // then go unfilled.
    const bool something = update_undo_menu(p.caption);
    return pass && something;
}
void CMDRedo(const CMDParams&) { Picture::redo(); }
bool CMDRedoUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const bool pass = categories_pass({.need = {3, 100}, .exclude = {180}});
    const bool something = update_redo_menu(p.caption);
    return pass && something;
}

// A script that is playing or recording stops before the selected one plays.
void CMDPlaybackScript(const CMDParams&) {
    if (Zantiq::Orvella::Commands::DispatchCache::instance()->getBoolValue(kCategoryScriptPlaying))
        session_stop_changeproc(nullptr, true);
    do_playback_script();
}
void CMDScriptOptions(const CMDParams&) { script_options_dlg(); }
void CMDScriptInfo(const CMDParams&) { get_session_info(); }
void CMDImportScript(const CMDParams&) { import_script(); }
void CMDExportScript(const CMDParams&) { export_script(); }
void CMDImportLegacyScriptLibrary(const CMDParams&) { import_legacy_script_library(); }
void CMDRenameScript(const CMDParams&) { rename_script(); }
void CMDOpenScriptLibrary(const CMDParams&) { open_default_script_library(); }

void CMDRecordStroke(const CMDParams&) { record_a_stroke(); }
void CMDPlaybackStroke(const CMDParams&) { toggle_playback_stroke(); }
void CMDAutoPlayback(const CMDParams&) { do_auto_playback(); }
