// The chosen brush's headless hand: the registered owner's brush, edited in
// place, its methods bound by set_pen_type.
#include "brush/engine/chosen_brush.h"

#include "brush/engine/active_brush.h"
#include "brush/engine/method_table.h"

namespace Zantiq::Orvella::Brush {

const BrushDefinition& IChosenBrush::definition() { return ActiveBrushOwner::get().brush().bdef; }

void IChosenBrush::choose(const std::function<void(BrushDefinition&)>& change, bool bind) {
    IActiveBrushOwner& owner = ActiveBrushOwner::get();
    if (change) change(owner.brush().bdef);
    if (bind) set_pen_type(owner);
}

stroke_context& IChosenBrush::start_stroke() { return ActiveBrushOwner::get().start_stroke(); }

} // namespace Zantiq::Orvella::Brush
