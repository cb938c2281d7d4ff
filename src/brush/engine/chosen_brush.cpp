// The chosen brush's headless hand: the registered owner's brush, edited in
// place, its methods bound by set_pen_type.
#include "brush/engine/chosen_brush.h"

#include "brush/engine/active_brush.h"
#include "brush/engine/method_table.h"

namespace Zantiq::Orvella::Brush {

const ActiveBrush& IChosenBrush::brush() { return ActiveBrushOwner::get().brush(); }

const BrushDefinition& IChosenBrush::definition() { return brush().bdef; }

void IChosenBrush::change(const std::function<void(ActiveBrush&)>& change, bool bind) {
    IActiveBrushOwner& owner = ActiveBrushOwner::get();
    if (change) change(owner.brush());
    if (bind) set_pen_type(owner);
}

void IChosenBrush::choose(const std::function<void(BrushDefinition&)>& change, bool bind) {
    this->change([&change](ActiveBrush& b) { change(b.bdef); }, bind);
}

stroke_context& IChosenBrush::start_stroke() { return ActiveBrushOwner::get().start_stroke(); }

} // namespace Zantiq::Orvella::Brush
