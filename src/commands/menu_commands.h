// The edit, canvas, wet-layer, layer, layer-mask and channel commands. Each
// item runs one or a few operations of the areas that own them (see
// menu_operations.h); its update function is the item's own rule, and the
// item is disabled while an operation it needs is absent.
#pragma once

#include "commands/command_table.h"

#include <vector>

namespace Zantiq::Orvella::Commands {
enum class MenuOp : uint8_t;

// One item bound to operations: its rule and the operations it needs.
struct OperationItem {
    const char* key;
    CMDUpdate rule;
    std::vector<MenuOp> needs;
    int number = 0;
    double angle = 0.0;
};
const std::vector<OperationItem>& operation_items();
const OperationItem* find_operation_item(const std::string& key);

} // namespace Zantiq::Orvella::Commands

// The update function of every item bound to operations: its rule, and
// every operation it needs present.
bool CMDMenuOperationUpdate(CMDUpdateParams& params);
// Runs the single operation of the item (with the document, its current
// layer and the item's number or angle).
void CMDRunMenuOperation(const CMDParams& params);

// The items with steps of their own.
void CMDPasteInPlace(const CMDParams&);
void CMDResize(const CMDParams&);
void CMDRotateCanvas180(const CMDParams&);
void CMDDryWaterColorLayer(const CMDParams&);
void CMDLiftCanvasToWaterColorLayer(const CMDParams&);
void CMDDiffuseDigitalWaterColor(const CMDParams&);
void CMDDeselectAllFloaters(const CMDParams&);
void CMDDropFloaterWithMask(const CMDParams&);
void CMDToggleFloaterLock(const CMDParams&);
void CMDTightestEnclosingGroup(const CMDParams&);
void CMDPluginFloaterOptions(const CMDParams&);
bool CMDEffectType3Update(CMDUpdateParams&);
bool CMDLoadSelectionUpdate(CMDUpdateParams&);
