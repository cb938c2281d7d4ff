// Handlers and update functions of the commands whose areas exist: undo and
// redo, the script library commands and the recorded-stroke commands.
#pragma once

#include "commands/command_table.h"

void CMDUndo(const CMDParams&);
bool CMDUndoUpdate(CMDUpdateParams&);
void CMDRedo(const CMDParams&);
bool CMDRedoUpdate(CMDUpdateParams&);

void CMDPlaybackScript(const CMDParams&);
void CMDScriptOptions(const CMDParams&);
void CMDScriptInfo(const CMDParams&);
void CMDImportScript(const CMDParams&);
void CMDExportScript(const CMDParams&);
void CMDImportLegacyScriptLibrary(const CMDParams&);
void CMDRenameScript(const CMDParams&);
void CMDOpenScriptLibrary(const CMDParams&);

void CMDRecordStroke(const CMDParams&);
void CMDPlaybackStroke(const CMDParams&);
void CMDAutoPlayback(const CMDParams&);
