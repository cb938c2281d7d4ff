// Operations that show, hide, lock, unlock, open and close layers and change
// the selection of layers, as the layers panel asks for them. None opens an
// undo entry; visibility and opening record floater_list_attributes, a lock
// floater_list_lock, a selection the layer's path.
#pragma once

#include "layerops/layer_operation.h"

namespace Zantiq::Orvella::LayerOps {

class SetVisibility : public BaseLayerOperation {
public:
    SetVisibility(Picture::canvas* c, Picture::cruiser* item, bool visible) : BaseLayerOperation(c), mItem(item), mVisible(visible) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    // One member: the hidden bit cleared (set), its area redrawn, its row told.
    static void setVisible(Picture::cruiser* item);
    static void setInvisible(Picture::cruiser* item);

private:
    Picture::cruiser* mItem;
    bool mVisible;
};

class SetLocked : public BaseLayerOperation {
public:
    SetLocked(Picture::canvas* c, Picture::cruiser* item, bool locked) : BaseLayerOperation(c), mItem(item), mLocked(locked) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    static void setLocked(Picture::cruiser* item);
    static void setUnlocked(Picture::cruiser* item);

private:
    Picture::cruiser* mItem;
    bool mLocked;
};

class SetExpanded : public BaseLayerOperation {
public:
    SetExpanded(Picture::canvas* c, Picture::cruiser* item, bool open) : BaseLayerOperation(c), mItem(item), mOpen(open) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
    bool mOpen;
};

class SetSelection : public BaseLayerOperation {
public:
    SetSelection(Picture::canvas* c, Picture::cruiser* item, bool select, bool extend)
        : BaseLayerOperation(c), mItem(item), mSelect(select), mExtend(extend) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
    bool mSelect;
    bool mExtend;
};

// Only tells the panel that a layer became selected (8), or was added to the
// selection (9); changes nothing.
class NotifySelectionChanged : public BaseLayerOperation {
public:
    NotifySelectionChanged(Picture::canvas* c, Picture::cruiser* item, bool extend)
        : BaseLayerOperation(c), mItem(item), mExtend(extend) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
    bool mExtend;
};

// The first selected layer of the main canvas in list order (top down,
// through open groups), or null; and whether any is selected.
Picture::cruiser* first_selected_layer(Picture::canvas* c);

// Redraws the area of every selected layer of the canvas.
void redraw_selected_layers(Picture::canvas* c);

// Refreshes what shows the layer list after a change: the channel list,
// the layer controls and the menus.
void refresh_layer_panels(bool full);

} // namespace Zantiq::Orvella::LayerOps
