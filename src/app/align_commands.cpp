// The alignment submenu: the selected layers lined up along a common edge or
// centre, each item then the last effect the replay items repeat.
#include "app/align_commands.h"

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "layerops/align_layers.h"

namespace Zantiq::Orvella::App {

namespace {

using LayerOps::AlignJust;

template <AlignJust Just> void AlignHorizontally(const CMDParams& params) {
    (void)LayerOps::align_horizontal(Just);
    set_last_effect(params.guid.c_str());
}

template <AlignJust Just> void AlignVertically(const CMDParams& params) {
    (void)LayerOps::align_vertical(Just);
    set_last_effect(params.guid.c_str());
}

const CommandRow kAlignRows[] = {
    {"AlignSubMenu|LeftEdges", &AlignHorizontally<LayerOps::kAlignStart>},
    {"AlignSubMenu|HorizontalCenters", &AlignHorizontally<LayerOps::kAlignCentre>},
    {"AlignSubMenu|RightEdges", &AlignHorizontally<LayerOps::kAlignEnd>},
    {"AlignSubMenu|TopEdges", &AlignVertically<LayerOps::kAlignStart>},
    {"AlignSubMenu|VerticalCenters", &AlignVertically<LayerOps::kAlignCentre>},
    {"AlignSubMenu|BottomEdges", &AlignVertically<LayerOps::kAlignEnd>},
};

} // namespace

void attach_align_commands() {
    attach_commands(kAlignRows);
}

} // namespace Zantiq::Orvella::App
