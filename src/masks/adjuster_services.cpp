// The selection adjuster's operations registered with the tool framework.
#include "masks/adjuster_services.h"

#include "commands/menu_refresh.h"
#include "masks/adjuster_drags.h"
#include "masks/adjuster_pick.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"

namespace masks {

AdjusterReplacements::ReplacementTool AdjusterReplacements::FrisketPressOperation(const DocEvent& event,
                                                                                  bool hot_spots, int* cursor) {
    return ReplacementTool(frisket_pointer_down_selecttool(event, hot_spots, cursor));
}

void AdjusterReplacements::FrisketOperation(ReplacementTool code, int phase, const DocEvent& event, CTool& tool) {
    switch (code) {
    case kAdjustMoveSelection: sel_trans_entry(event, phase, tool); break;
    case kAdjustMovePaths: frisket_trans_entry(event, phase, tool); break;
    case kAdjustSkew: frisket_skew_entry(event, phase, tool); break;
    case kAdjustRotate: frisket_rot_entry(event, phase, tool); break;
    case kAdjustScale: frisket_adjust_entry(event, phase, tool); break;
    case kAdjustDragSelect: frisket_dragsel_entry(event, phase, tool); break;
    default: break;
    }
}

void AdjusterReplacements::FrisketSelToPath(const DocEvent& event, CTool& tool) { frisket_sel_to_path(event, tool); }

void AdjusterReplacements::FrisketPickThenTransform(const DocEvent& event, CTool& tool) {
    frisket_pick_thenTrans(event, tool);
}

void AdjusterReplacements::CopySelectedFriskets(canvas* c) {
    if (c == nullptr) return;
    (void)copy_selected_friskets(&c->frisket_queue);
    menu_update();
}

void install_adjuster() {
    static AdjusterReplacements services;
    Zantiq::Orvella::Tools::ReplacementServices::set(&services);
}

} // namespace masks
