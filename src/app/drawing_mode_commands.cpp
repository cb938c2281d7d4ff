// The Select menu's drawing modes (paint anywhere, outside or inside the
// selection), Clear Path, Mask Colour, Merge and Subtract Selected Path, and
// how strokes meet the selection.
#include "app/selection_commands.h"

#include <string>

#include "app/current_colours.h"
#include "commands/command_table.h"
#include "masks/drawing_mode.h"
#include "masks/outline_set_ops.h"
#include "masks/path_combine.h"
#include "picture/canvas.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::App {

namespace {

template <short Mode> void SetDrawingMode(const CMDParams&) { Masks::frisket_draw_select(Mode); }

// Checked while the main canvas is in that mode.
template <short Mode> bool DrawingModeUpdate(CMDUpdateParams& params) {
    params.checkState = Masks::get_pencil_value() == Mode ? 1 : 2;
    return CMDNoDocumentUpdate(params);
}

void ClearPath(const CMDParams&) { Masks::frisket_clear_btn_proc(); }

template <short Mode> void CombinePaths(const CMDParams&) {
    // Running out of memory was told by the operation; the canvas is as it was.
    (void)Masks::combine_selected_paths(Mode);
}

// Offered while the main canvas has a selected path selection and another rendered one.
bool CombinePathsUpdate(CMDUpdateParams& params) {
    return CMDNoDocumentUpdate(params) && Masks::can_combine_paths(Picture::canvas::GetCanvasMainBuffer());
}

// Offered while the document has a selection in its mask or path selections.
bool ClearPathUpdate(CMDUpdateParams& params) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return CMDNoDocumentUpdate(params) && document != nullptr &&
           (document->has_mask_selection || !emptyqueue(&document->frisket_queue));
}

// The colour picker on the mask colour; a cancelled picker changes nothing.
void ChooseMaskColor(const CMDParams&) {
    uint32_t chosen = Masks::frisket_color();
    if (!CurrentColours::get().chooseColor(chosen)) return;
    Masks::set_mask_color(chosen, true);
}

} // namespace

void attach_drawing_mode_commands() {
    attach_command("MenuDrawingMode|Anywhere", &SetDrawingMode<Masks::kDrawAnywhere>,
                   &DrawingModeUpdate<Masks::kDrawAnywhere>);
    attach_command("MenuDrawingMode|Outside", &SetDrawingMode<Masks::kDrawOutside>,
                   &DrawingModeUpdate<Masks::kDrawOutside>);
    attach_command("MenuDrawingMode|Inside", &SetDrawingMode<Masks::kDrawInside>, &DrawingModeUpdate<Masks::kDrawInside>);
    attach_command("MenuSelect|Clear_Path", &ClearPath, &ClearPathUpdate);
    attach_command("MenuSelect|Merge_Paths", &CombinePaths<Masks::kSetMerge>, &CombinePathsUpdate);
    attach_command("MenuSelect|Subtract_Paths", &CombinePaths<Masks::kSetSubtract>, &CombinePathsUpdate);
    attach_command("MenuSelect|Mask_Color", &ChooseMaskColor, &CMDNoDocumentUpdate);
}

int selection_draw_mode_for_strokes() {
    // The brush's modes: 1 the selection is ignored, 2 the paint is weighted
    // by the mask byte (255 where nothing is selected), 3 by its complement.
    switch (Masks::get_pencil_value()) {
    case Masks::kDrawOutside: return 2;
    case Masks::kDrawInside: return 3;
    default: return 1;
    }
}

} // namespace Zantiq::Orvella::App
