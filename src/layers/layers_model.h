// The layers model: the current and active layer of a document, layer groups
// with their bounds, the selection of layers, and the composited rows. Start-up
// installs it (composite_init) as the picture model's ILayersModel, with the
// undo handlers of the layer operations.
#pragma once

#include <functional>

#include "layers/row_composite.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_forward.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::Layers {

class LayersModel final : public Picture::ILayersModel {
public:
    // ---- the current layer
    // Makes an item (null: the canvas itself) the canvas's current layer; the
    // tool state must accept the change (842), a floating selection inside a
    // layer is dropped first (not during undo or redo).
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool deselect_previous,
                              bool finalize_wet) override;
    // Makes an item of the main canvas current and active without checks.
    void set_active_cruiser(Picture::cruiser* item);
    void reset_active_cruiser();
    Picture::cruiser* active_cruiser() const { return mActive; }

    // ---- groups
    Picture::cruiser* outermost_enclosing_group(Picture::canvas* c, Picture::cruiser* item) override;
    Picture::cruiser_group* find_tightest_enclosing_group(Picture::cruiser_group* root, Picture::cruiser* item) override;
    void compute_group_rect(Picture::cruiser_group* group) override;
    void add_delta_group(Picture::cruiser* item, short dh, short dv) override;
    void translate_floater(Picture::cruiser* item, short dh, short dv, const Rect& mask_rect) override;
    void deselect_all_items() override;
    void deselect_floater(Picture::canvas* c, bool) override;

    // ---- the layers panel (forwarded to the registered Layers::ILayerView)
    int GetCruiserType(Picture::cruiser* item) override;
    void removeFromLayerView(Picture::cruiser* item) override;
    void DisposeWrapperForCruiser(Picture::cruiser* item) override;
    // The one report of a changed layer list or layer attribute: the panel
    // and the whole view of the canvas follow.
    void layers_changed(Picture::canvas* c) override;
    // The same for the main canvas.
    void redo_flo_list() override;
    void RunClear(Picture::canvas* c) override;
    void RunPrivateChanged(Picture::layer* l) override;
    void RunCreateRawLayer(Picture::canvas* c, Picture::cruiser* item) override;
    void flo_reset(bool rebuild) override;
    Picture::cruiser* duplicate_cruiser(Picture::cruiser* item, Rect* r) override;
    Picture::cruiser* duplicate_layer_blank(Picture::cruiser* item, Rect* r) override;
    void set_floater_opacity(int value) override;
    void set_floater_feather(int value) override;
    int floater_feather() override;
    void new_feather_value(Picture::picture* p, int feather, bool undo) override;

    // ---- composited rows
    bool pb_get_composited(Picture::canvas* c, int row, int column, int count, unsigned int* dst) override;
    bool pb_get_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int row, int column,
                                         int count, unsigned int* dst) override;
    bool pb_get_layer_rendered(Picture::canvas* c, Picture::picture* p, int row, int column, int count,
                               unsigned int* dst) override;
    bool pb_get_vector_rendered(Picture::canvas* c, Picture::cruiser* item, int row, int column, int count,
                                unsigned int* dst) override;
    void composite_start() override { mRows.composite_start(); }
    void float_combine_setup(Picture::cruiser* item, bool keep_alpha, bool no_view_mask) override;
    RowCompositor& rows() { return mRows; }

private:
    RowCompositor mRows;
    Picture::cruiser* mActive = nullptr;
};

// Allocates the compositing buffers and installs the model and the undo
// handlers of the layer operations; false when the buffers can't be had.
bool composite_init();
// The installed model (null before composite_init).
LayersModel* installed_model();

// ---- layer objects
// A new closed, unnamed group in no list.
Picture::cruiser_group* make_empty_cruiser_group();
// Deselects every item of the canvas at every depth.
void deselect_all_floating_selections(Picture::canvas* c);
// Selects every listed item of the main canvas, the top-most one current.
void select_all_floating_selections(LayersModel& model);
// The item's bounds grown for redraw: by 5 on each side for a shape.
Rect cruiser_inval_rect(Picture::cruiser* item);

// Moves the selected listed items of the main canvas into the bottom of a
// group's member list, keeping their order, and records each move in the
// newest undo entry of the canvas. When any undo record can't be had nothing
// moves at all. Returns the place above the top-most moved item (null when
// nothing moved) and the union of their redraw rectangles in `rect`.
Utility::queue* group_selected_floating_pictures(Picture::cruiser_group* group, Rect* rect);
// The same with the undo records' allocation given (null: out of memory).
Utility::queue*
group_selected_floating_pictures(Picture::cruiser_group* group, Rect* rect,
                                 const std::function<Picture::undo_moved_layer*()>& allocate);

} // namespace Zantiq::Orvella::Layers
