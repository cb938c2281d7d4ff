// The selection adjuster's operations registered with the tool framework.
#include "masks/adjuster_services.h"

#include <cassert>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "masks/adjuster_drags.h"
#include "masks/adjuster_pick.h"
#include "masks/adjuster_state.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "selection/selection_to_path.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Masks {

AdjusterReplacements::ReplacementTool AdjusterReplacements::FrisketPressOperation(const DocEvent& event,
                                                                                  bool hot_spots, int* cursor) {
    // The operation number is cast unchanged, so the AdjusterOperation values have to stay equal
    // to the ReplacementTool codes that FrisketOperation switches on.
    return ReplacementTool(frisket_pointer_down_selecttool(event, hot_spots, cursor));
}

bool AdjusterReplacements::FrisketHotSpotAt(const DocEvent& event, int* which) {
    EditArea* area = event.GetArea();
    // An event that carries no area is tested against the current one. With neither, the answer is
    // false and `which` is left as it was.
    if (area == nullptr) area = EditArea::GetCurrent();
    return area != nullptr && rt_frisket_hotspots(*area, event.picturePoint, which);
}

void AdjusterReplacements::SelectionToPathForAdjuster(EditArea* area) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    // The overlay is redrawn only after a trace that succeeded. A null area ends here too, because
    // it leaves the canvas null.
    if (c == nullptr || !Selection::selection_to_path(c)) return;
    area->invalidateOverlay(true);
}

// Only the codes that run as drags are dispatched, each getting the phase of the event (0 press, 1
// move, 2 release). The trace and pick codes, 9 to 12, fall to the default and do nothing here;
// tracing and picking have entry points of their own below.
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

void AdjusterReplacements::CopySelectedFriskets(Picture::canvas* c) {
    if (c == nullptr) return;
    (void)copy_selected_friskets(&c->frisket_queue);
    menu_update();
}

AdjusterState& adjuster_state() {
    assert(Zantiq::Orvella::Platform::on_main_thread() && "the adjuster runs on the main thread only");
    // Built on the first call and shared by every caller, so values set at a press are still there
    // for the moves and the release.
    static AdjusterState state;
    return state;
}

void install_adjuster() {
    // Static because the framework is handed its address, which must outlive this call. Calling
    // again registers the same object.
    static AdjusterReplacements services;
    Zantiq::Orvella::Tools::ReplacementServices::set(&services);
}

} // namespace Zantiq::Orvella::Masks
