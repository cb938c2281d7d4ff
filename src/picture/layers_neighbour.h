// The layers model and the layer operations as the picture model reaches them:
// the layer list, the current layer and the layers panel. The headless default
// does nothing and answers "none"; the neighbour registers its own
// (Registered<I>::set).
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class canvas;
class cruiser;
class cruiser_group;
class layer;
class picture;

// Layers model and layer operations: the layer list, the current layer and
// the layers panel.
class ILayersModel {
public:
    virtual ~ILayersModel() = default;
    // A plain copy of a layer over its bounds, or null.
    virtual cruiser* duplicate_cruiser(cruiser*, Rect*) { return nullptr; }
    // A copy of an image layer whose pixel, impasto and wet-paint planes the
    // caller writes whole: they may be left at their fill. Null when none.
    virtual cruiser* duplicate_layer_blank(cruiser* item, Rect* r) { return duplicate_cruiser(item, r); }
    virtual void set_floating_picture(canvas*, cruiser*, bool, bool) {}
    virtual void redo_flo_list() {}
    virtual int GetCruiserType(cruiser*) { return 0; }
    virtual void removeFromLayerView(cruiser*) {}
    virtual void DisposeWrapperForCruiser(cruiser*) {}
    // Layer operations run on the layers data source: clearing a canvas's
    // list, a layer turned private, a raw layer created.
    virtual void RunClear(canvas*) {}
    virtual void RunPrivateChanged(layer*) {}
    virtual void RunCreateRawLayer(canvas*, cruiser*) {}
    // Undo records of a layer replaced by its copy (deletion, insertion).
    virtual void RecordLayerDeleted(canvas*, cruiser*) {}
    virtual void RecordLayerInserted(canvas*, cruiser*) {}
    virtual void update_menus() {}
    // A row span of the composited document (canvas and visible layers);
    // false when it can't be made. Without the layers model only a document
    // without layers can be composited: its canvas pixels are the image.
    virtual bool pb_get_composited(canvas*, int row, int column, int count, unsigned int* dst);
    // A row span of what lies below a layer: the canvas (hidden or not) and
    // every visible layer under it, lit by the heights under it; the whole
    // document when the layer is not in it; outside the canvas, the canvas
    // plane's fill. Without the layers model only a document without layers
    // has it: its canvas pixels.
    virtual bool pb_get_composited_below_floater(canvas*, cruiser* layer, int row, int column,
                                                 int count, unsigned int* dst);
    // A row span of one picture alone as it looks (its own coordinates; its
    // planes' fill outside them), with its wet paint and the light of its own
    // heights. Without the layers model: its pixels as stored.
    virtual bool pb_get_layer_rendered(canvas*, picture*, int row, int column, int count,
                                       unsigned int* dst);
    // A row span (canvas coordinates) of a shape or text alone as it shows,
    // hidden or not: its colour not premultiplied, its transparency in the
    // mask byte (255 where it draws nothing). Without the layers model: false.
    virtual bool pb_get_vector_rendered(canvas*, cruiser*, int /*row*/, int /*column*/, int /*count*/,
                                        unsigned int* /*dst*/) {
        return false;
    }
    // Empties the composite's cached depth row; called before every series
    // of composited rows (the document may have changed since the last).
    virtual void composite_start() {}
    // Hands a layer's composite settings to the raster store for the calling
    // thread (every thread outside a parallel region): the one set-up that
    // the window, the composited rows and the brush share. The default uses
    // the layer's opacity and composite method, masked by its transparency.
    virtual void float_combine_setup(cruiser*, bool /*keep_alpha*/, bool /*no_view_mask*/);
    // The top-level element of the canvas's layer list that encloses a
    // layer at any depth; null when the layer is itself in that list.
    virtual cruiser* outermost_enclosing_group(canvas*, cruiser*) { return nullptr; }
    virtual void compute_group_rect(cruiser_group*) {}
    virtual void deselect_floater(canvas*, bool) {}
    virtual void flo_reset(bool) {}
    // Moves a layer by whole pixels (with its layer mask's rectangle).
    virtual void translate_floater(cruiser*, short /*dh*/, short /*dv*/, const Rect&) {}
    // The layer list or a layer's attributes changed: the layers panel and
    // the canvas's view are brought up to date (the one path every change of
    // layers reports through); redo_flo_list does it for the main canvas.
    virtual void layers_changed(canvas*) {}
    // Layer attributes as undo gives them back: a layer moved with its
    // members, the current layer's outline and menus refreshed, the current
    // opacity and feather settings with their controls, a feather applied to
    // a layer, the item-mask value of the controls, and the current composite
    // and depth composite methods (false when the method is not accepted).
    virtual void add_delta_group(cruiser*, short /*dh*/, short /*dv*/) {}
    virtual void redo_floating_picture() {}
    virtual void set_floater_opacity(int) {}
    virtual void set_floater_feather(int) {}
    virtual int floater_feather() { return 0; }
    virtual void new_feather_value(picture*, int /*feather*/, bool) {}
    virtual short get_item_mask_value() { return 0; }
    virtual bool SetAlgorithm(short /*method*/) { return false; }
    virtual bool SetDepthAlgorithm(short /*method*/) { return false; }
    // The innermost group (or picture) under `root` that directly holds a
    // layer, or null; and every layer of the active canvas deselected.
    virtual cruiser_group* find_tightest_enclosing_group(cruiser_group* /*root*/, cruiser*) {
        return nullptr;
    }
    virtual void deselect_all_items() {}
};

} // namespace Zantiq::Orvella::Picture
