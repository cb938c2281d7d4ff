#include "commands/builtin_commands.h"

#include "picture/undo.h"
#include "script/auto_playback.h"
#include "script/script_commands.h"
#include "script/script_controls.h"

void CMDUndo(const CMDParams&) { undo(false); }
bool CMDUndoUpdate(CMDUpdateParams& p) { return CMDGenericUpdate(p) && undo_state(); }
void CMDRedo(const CMDParams&) { redo(); }
bool CMDRedoUpdate(CMDUpdateParams& p) { return CMDGenericUpdate(p) && redo_state(); }

void CMDPlaybackScript(const CMDParams&) { do_playback_script(); }
void CMDScriptOptions(const CMDParams&) { script_options_dlg(); }
void CMDScriptInfo(const CMDParams&) { get_session_info(); }
void CMDImportScript(const CMDParams&) { import_script(); }
void CMDExportScript(const CMDParams&) { export_script(); }
void CMDImportScriptLibrary(const CMDParams&) { import_script_library(); }
void CMDExportScriptLibrary(const CMDParams&) { export_script_library(); }
void CMDImportLegacyScriptLibrary(const CMDParams&) { import_legacy_script_library(); }
void CMDRenameScript(const CMDParams&) { rename_script(); }
void CMDOpenScriptLibrary(const CMDParams&) { open_default_script_library(); }

void CMDRecordStroke(const CMDParams&) { record_a_stroke(); }
void CMDPlaybackStroke(const CMDParams&) { toggle_playback_stroke(); }
void CMDAutoPlayback(const CMDParams&) { do_auto_playback(); }
