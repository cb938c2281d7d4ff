// Update functions of the script, stroke and brush items, of the colour and
// info panel items, and of the grid, guide and ruler items, and the script
// and stroke commands that the script library runs. Items whose area is not
// in the program keep the stand-in handler and stay disabled.
#pragma once

#include "commands/command_table.h"

// ---- scripts and strokes
bool CMDRecordScriptUpdate(CMDUpdateParams&);
bool CMDNoWritableLayerUpdate(CMDUpdateParams&);
bool CMDTogglePlaybackStrokeUpdate(CMDUpdateParams&);
bool CMDAutoPlaybackUpdate(CMDUpdateParams&);
bool CMDSaveStrokeUpdate(CMDUpdateParams&);
bool CMDDeleteStrokeUpdate(CMDUpdateParams&);
bool CMDToggleUseStrokeDataUpdate(CMDUpdateParams&);
bool CMDBuildBrushUpdate(CMDUpdateParams&);
bool CMDOpenScriptUpdate(CMDUpdateParams&);
bool CMDNoScriptUpdate(CMDUpdateParams&);
bool CMDSelectedScriptUpdate(CMDUpdateParams&);
bool CMDPasteScriptUpdate(CMDUpdateParams&);

void CMDRecordScript(const CMDParams&);
void CMDNewScript(const CMDParams&);
void CMDCloseScript(const CMDParams&);
bool CMDDeleteScriptUpdate(CMDUpdateParams&);
void CMDDeleteScript(const CMDParams&);
void CMDConvertMemInfo(const CMDParams&);
// The panel view modes and tracker items that have no effect.
void CMDNoEffect(const CMDParams&);

// ---- colour and info panels
bool CMDToggleCloneColorUpdate(CMDUpdateParams&);
bool CMDColSetShowGridUpdate(CMDUpdateParams&);
bool CMDColSetShowNameUpdate(CMDUpdateParams&);
bool CMDInfoRGBActualUpdate(CMDUpdateParams&);
bool CMDInfoRGBPercentageUpdate(CMDUpdateParams&);
bool CMDInfoRGBHexUpdate(CMDUpdateParams&);
bool CMDInfoPreviewCanvasUpdate(CMDUpdateParams&);
bool CMDInfoPreviewLayoutUpdate(CMDUpdateParams&);
bool CMDAddColorUpdate(CMDUpdateParams&);

// ---- grid, guides, rulers, impasto, windows
bool CMDToggleGridUpdate(CMDUpdateParams&);
bool CMDToggleGuidesUpdate(CMDUpdateParams&);
bool CMDToggleRulersUpdate(CMDUpdateParams&);
bool CMDSnapToGuidesUpdate(CMDUpdateParams&);
bool CMDToggleSnapToGridUpdate(CMDUpdateParams&);
bool CMDToggleSnapToRulersUpdate(CMDUpdateParams&);
// Show/Hide Divine Proportion and Show/Hide Layout Grid: the caption names
// what the item does to the current view's document.
bool CMDToggleGoldenSectionUpdate(CMDUpdateParams&);
bool CMDToggleLayoutGridUpdate(CMDUpdateParams&);
bool CMDToggleRenderImpastoUpdate(CMDUpdateParams&);
bool CMDToggleSingleDocumentViewUpdate(CMDUpdateParams&);
