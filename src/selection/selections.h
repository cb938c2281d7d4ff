// Entry header of the selections area: the process's selection settings and
// the start-up call that installs the area (the picture model's selections
// neighbour, the undo handler of selection entries, the script handlers).
#pragma once

#include "picture/selections_neighbour.h"

namespace Zantiq::Orvella::Selection {

class Selections : public Picture::ISelections {
public:
    // The installed object (made by selection_init, or on first use).
    static Selections& instance();

    // The antialias setting of new rectangle and oval selections.
    bool antialias() const { return mAntialias; }
    void set_antialias(bool on);

    // ISelections
    void delete_frisket_backup(frisket_backup* backup) override;
    // Path-selection queues are the masks area's (its registered IPathSelections).
    void free_frisket_queue(Utility::queue* q) override;
    void copy_frisket_queue(Utility::queue* from, Utility::queue* to) override;
    void do_selection_none(Picture::canvas* c) override;
    bool is_selection_effect(Picture::canvas* c) override;
    void do_selection_remove(Picture::canvas* c) override;
    void dirty_selection(Rect* r) override;
    void drop_all(Picture::canvas* c, bool undo, bool whole) override;
    bool drop_floater_on_layer(Picture::canvas* c, Picture::cruiser* floater, bool keep) override;
    bool is_selection(Picture::canvas* c) override;
    // Redraws the part of the canvas's view a layer covers (with its
    // members), or the given canvas rectangle of it; the canvas itself (or
    // no layer) redraws the whole picture.
    void inval_floating_selection(Picture::canvas* c, Picture::cruiser* item, Rect* r) override;

private:
    bool mAntialias = true;
};

// Installs the area; true (nothing can fail).
bool selection_init();

} // namespace Zantiq::Orvella::Selection
