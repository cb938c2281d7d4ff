// The alignment submenu: the selected layers lined up along a common edge or
// centre, each item then the last effect the replay items repeat.
#include "app/align_commands.h"

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "layerops/align_layers.h"

namespace Zantiq::Orvella::App {

namespace {

using LayerOperations::AlignJust;

template <AlignJust Just> void AlignHorizontally(const CMDParams& params) {
    (void)LayerOperations::align_horizontal(Just);
    set_last_effect(params.guid.c_str());
}

template <AlignJust Just> void AlignVertically(const CMDParams& params) {
    (void)LayerOperations::align_vertical(Just);
    set_last_effect(params.guid.c_str());
}

struct AlignRow {
    const char* key;
    CMDHandler handler;
};

const AlignRow kAlignRows[] = {
    {"AlignSubMenu|LeftEdges", &AlignHorizontally<LayerOperations::kAlignStart>},
    {"AlignSubMenu|HorizontalCenters", &AlignHorizontally<LayerOperations::kAlignCentre>},
    {"AlignSubMenu|RightEdges", &AlignHorizontally<LayerOperations::kAlignEnd>},
    {"AlignSubMenu|TopEdges", &AlignVertically<LayerOperations::kAlignStart>},
    {"AlignSubMenu|VerticalCenters", &AlignVertically<LayerOperations::kAlignCentre>},
    {"AlignSubMenu|BottomEdges", &AlignVertically<LayerOperations::kAlignEnd>},
};

} // namespace

void attach_align_commands() {
    for (const AlignRow& row : kAlignRows) (void)attach_command(row.key, row.handler, nullptr);
}

} // namespace Zantiq::Orvella::App
