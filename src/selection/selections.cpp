/*
 * Gives the picture model one object for its selection requests and passes them on to the free
 * functions of this namespace or to the registered path selections. The work done here directly is
 * choosing the area an effect applies to, clipping a layer's redraw area and handing on the
 * antialias setting. selection_init has to run before other code looks up the registered
 * ISelections, since it registers the object there, along with the undo and script handlers.
 */
#include "selection/selections.h"

#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "selection/drop_layers.h"
#include "selection/frisket_backup.h"
#include "selection/merge_floater.h"
#include "selection/selection_marquee.h"
#include "selection/selection_scripts.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"
#include "selection/whole_selection.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

Selections& Selections::instance() {
    static Selections installed;
    return installed;
}

void Selections::set_antialias(bool on) {
    mAntialias = on;
    Registered<Picture::IUndoServices>::get().update_short_dispatcher(295, on ? 1 : 0, false);
}

void Selections::delete_frisket_backup(frisket_backup* backup) { delete backup; }

void Selections::free_frisket_queue(Utility::queue* q) {
    PathSelections::get().free_frisket_queue(q);
}

void Selections::copy_frisket_queue(Utility::queue* from, Utility::queue* to) {
    PathSelections::get().copy_frisket_queue(from, to);
}

void Selections::do_selection_none(Picture::canvas* c) { deselect_step(c); }

// The namespace qualifier reaches the free function; a bare is_selection here would name this
// method and recurse without end.
bool Selections::is_selection(Picture::canvas* c) { return Selection::is_selection(c); }

bool Selections::is_selection_effect(Picture::canvas* c) {
    if (c == nullptr || c->kind != Picture::kCruiserImage || !c->document_canvas) return false;
    bool rectangle = false;
    if (!Selection::is_selection(c, &rectangle)) {
        // Without a selection the effect area becomes the whole canvas although the answer is
        // false; the early return above leaves effect_rect untouched.
        c->effect_rect = whole_canvas(c);
        return false;
    }
    c->effect_rect = rectangle ? c->selection_rect : c->selection_bounds;
    return true;
}

void Selections::do_selection_remove(Picture::canvas* c) { Selection::do_selection_remove(c); }

void Selections::dirty_selection(Rect* r) { Selection::dirty_selection(Picture::canvas::GetCanvasMainBuffer(), r); }

void Selections::drop_all(Picture::canvas* c, bool undo, bool) { Selection::drop_all(c, undo); }

bool Selections::drop_floater_on_layer(Picture::canvas* c, Picture::cruiser* floater, bool keep) {
    return Selection::drop_floater_on_layer(c, floater, keep);
}

void Selections::inval_floating_selection(Picture::canvas* c, Picture::cruiser* item, Rect* r) {
    if (c == nullptr) return;
    if (item == nullptr || item == c) {
        c->Invalidate();
        return;
    }
    // A given rectangle is used alone; members are added only when the area comes from the layer
    // itself.
    Rect area = r != nullptr ? *r : Layers::cruiser_inval_rect(item);
    if (r == nullptr && Layers::is_container(item))
        Layers::for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(item), [&](Picture::cruiser* member) {
            const Rect more = Layers::cruiser_inval_rect(member);
            UnionRect(&area, &more, &area);
        });
    const Rect whole{0, 0, c->height, c->width};
    // A layer can hang over the canvas edge: on a canvas 100 wide, columns -20 to 30 become 0 to
    // 30, and an area wholly outside redraws nothing.
    if (SectRect(&area, &whole, &area)) c->Invalidate(area);
}

bool selection_init() {
    Registered<Picture::ISelections>::set(&Selections::instance());
    register_selection_undo_kind();
    attach_selection_script_handlers();
    return true;
}

} // namespace Zantiq::Orvella::Selection
