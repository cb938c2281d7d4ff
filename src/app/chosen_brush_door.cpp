// The current brush's door and the shell's brush session, which the shell
// hands the areas below it: both act on the registered owner's brush, so a
// test that registers its own owner after start-up is answered with that one.
#include "app/chosen_brush_door.h"

#include "app/shell_parts.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/method_table.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramChosenBrush final : public Brush::IChosenBrush {
public:
    const Brush::ActiveBrush& brush() override { return Brush::ActiveBrushOwner::get().brush(); }
    void change(const std::function<void(Brush::ActiveBrush&)>& change, bool bind) override {
        choose_current_brush(change, bind);
    }
    Brush::stroke_context& start_stroke() override { return Brush::ActiveBrushOwner::get().start_stroke(); }
};

} // namespace

void choose_current_brush(const std::function<void(Brush::ActiveBrush&)>& change, bool bind) {
    Brush::IActiveBrushOwner& owner = Brush::ActiveBrushOwner::get();
    if (change) change(owner.brush());
    if (bind) set_pen_type(owner);
}

Brush::IChosenBrush& brush_session() { return TheShellParts().held<ProgramChosenBrush>(); }

void install_chosen_brush() { Brush::ChosenBrush::set(&brush_session()); }

} // namespace Zantiq::Orvella::App
