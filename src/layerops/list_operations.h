// Operations that change which layers stand in a canvas's list and where:
// linking in a new layer, deleting the selected layers with undo, and moving
// one layer to a panel row inside or outside a group with undo.
#pragma once

#include "layerops/layer_operation.h"

namespace Zantiq::Orvella::LayerOps {

// Links a layer its caller built; on top of the stack, or (aboveCurrent)
// directly above the canvas's current layer. No undo entry, no token: the
// caller opens and records them.
class CreateLayer : public BaseLayerOperation {
public:
    CreateLayer(Picture::canvas* c, Picture::cruiser* item, bool aboveCurrent)
        : BaseLayerOperation(c), mItem(item), mAboveCurrent(aboveCurrent) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
    bool mAboveCurrent;
};

// Deletes every selected layer (a closed selected group whole, inside an open
// group only the selected members) in one undo entry, makes the layer below
// the current one current, and records delete_btn.
class DeleteLayer : public BaseLayerOperation {
public:
    // wholeLayer false would delete a selected layer mask instead; masks
    // belong to the channels area, so layers are always deleted here.
    DeleteLayer(Picture::canvas* c, bool /*wholeLayer*/) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
};

// Moves the one layer of a panel move request to the requested row of the
// destination (a group, or the top level), with undo; several rows at once
// do nothing.
class MoveLayers : public BaseLayerOperation {
public:
    MoveLayers(Picture::canvas* c, const DataBinding::MoveLayerEventArgs* request) : BaseLayerOperation(c), mRequest(request) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    const DataBinding::MoveLayerEventArgs* mRequest;
};

// Takes one layer out of its canvas into the open undo entry (whose change
// record keeps it for Undo), as Delete Layer does for each selected layer:
// the layer below it becomes current when it was, its group's bounds and
// the layers panel follow.
void remove_layer_into_undo(Picture::canvas* c, Picture::cruiser* item);

// The layer that becomes current when `item` leaves: the one directly below
// it in its container, else the one directly above, else the container
// (none for the top level of `c`).
Picture::cruiser* find_next_floater(Picture::canvas* c, Picture::cruiser* item);

} // namespace Zantiq::Orvella::LayerOps
