// Update functions of the items that run effects on pixels (tonal, surface,
// focus and esoterica effects, the object commands, Fill, the alignment
// submenu and the plug-in layers of the Plugins menu). They share a core: the
// current layer is not locked, several selected items block, the transform
// tool blocks while current, and a group among the selected layers blocks;
// the families differ in whether the active channel entry also blocks.
#pragma once

#include "commands/command_table.h"

bool CMDEffectType1Update(CMDUpdateParams&);
// The Brightness/Contrast family: only a layer mask as the active channel
// entry blocks (CMDEffectType3Update itself is in menu_commands.h).
bool CMDEffectType4Update(CMDUpdateParams&);
bool CMDEffectNonFPUUpdate(CMDUpdateParams&);
bool CMDMazeUpdate(CMDUpdateParams&);
bool CMDPlaceElementsUpdate(CMDUpdateParams&);
bool CMDMakeMosaicTessellationUpdate(CMDUpdateParams&);
// Not for a text layer or a layer in a group, nor while the watercolour
// simulation works on the document.
bool CMDCreateDropShadowUpdate(CMDUpdateParams&);
bool CMDFillUpdate(CMDUpdateParams&);
// The alignment items: more than one item selected.
bool CMDAlignUpdate(CMDUpdateParams&);
// Plug-in layers: need the plug-in layers of the program to exist at all.
bool CMDUpdatePlugin(CMDUpdateParams&);
bool CMDUpdatePluginBaseData(CMDUpdateParams&);
