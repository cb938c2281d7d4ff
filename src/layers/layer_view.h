// The layers panel as the layers model sees it: the kind code each layer
// shows, and the reports of layers that leave or change outside a layer
// operation. The layer operations register the panel side at start-up; until
// then nothing is reported.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Layers {

// The panel's kind code of a layer: its own kind (0 image, 1 group, 2 shape,
// 3 plug-in, 4 watercolour, 5 liquid ink, 6 text), or 7 for a document's own
// picture, 8 for a reference layer, 9 for an item held inside a non-group
// layer below the top level of the main canvas (a floating selection). A null
// layer is 0.
int cruiser_panel_kind(Picture::cruiser* item);

// The text property bar, which follows the current layer.
class ITextBar {
public:
    virtual ~ITextBar() = default;
    virtual void Update() {}
};

class ILayerView {
public:
    virtual ~ILayerView() = default;
    // An item (or the canvas itself) became or stopped being the current,
    // selected layer.
    virtual void selection_changed(Picture::canvas*, Picture::cruiser*) {}
    // A layer entered a list at an index counted from the top of its parent's
    // list; a layer left the document's tree.
    virtual void item_inserted(Picture::canvas*, Picture::cruiser*, int /*index*/) {}
    virtual void item_removed(Picture::canvas*, Picture::cruiser*) {}
    // The list's height in pixels and its thumbnails' size (no list: 0), and
    // the first row the list shows for a canvas.
    virtual int list_height() { return 0; }
    virtual int thumbnail_size() { return 0; }
    virtual int first_visible_row(Picture::canvas*) { return 0; }
    virtual void set_first_visible_row(Picture::canvas*, int) {}

    virtual void removeFromLayerView(Picture::cruiser*) {}
    virtual void DisposeWrapperForCruiser(Picture::cruiser*) {}
    // The current layer or the structure of a canvas's list changed.
    virtual void layers_changed(Picture::canvas*) {}
    virtual void RunClear(Picture::canvas*) {}
    virtual void RunPrivateChanged(Picture::layer*) {}
    virtual void RunCreateRawLayer(Picture::canvas*, Picture::cruiser*) {}
    // The layer controls follow the current layer; an opacity is shown.
    virtual void flo_reset(bool) {}
    virtual void set_floater_opacity(int) {}
    // The feather control (16.16 pixels): shown, read, and a feather given
    // to a layer's path selections again (undo puts the value back first).
    virtual void set_floater_feather(int) {}
    virtual int floater_feather() { return 0; }
    virtual void new_feather_value(Picture::picture*, int, bool) {}
};

} // namespace Zantiq::Orvella::Layers
