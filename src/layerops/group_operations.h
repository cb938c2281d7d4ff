// Grouping the selected layers into a new closed group, and dissolving the
// selected groups, each with its undo entries and the panel told of every
// row that moves.
#pragma once

#include "layerops/layer_operation.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::LayerOps {

class Group : public BaseLayerOperation {
public:
    // undoOpened: the caller opened the undo entry (collapsing does); an
    // empty name takes the numbered default.
    Group(Picture::canvas* c, bool undoOpened, const TKvoStringUTF8& name)
        : BaseLayerOperation(c), mUndoOpened(undoOpened), mName(name) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    bool mUndoOpened;
    TKvoStringUTF8 mName;
};

// Always answers result 0: it tells the panel of every member it moves.
class Ungroup : public BaseLayerOperation {
public:
    explicit Ungroup(Picture::canvas* c) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
};

// The Group and Ungroup commands and their token playback: true when layers
// were grouped.
bool group_items(bool undoOpened, const TKvoStringUTF8& name);
void ungroup_items();

} // namespace Zantiq::Orvella::LayerOps
