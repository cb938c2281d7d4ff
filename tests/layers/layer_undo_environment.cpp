// Every test of the layers program runs with the undo handlers of the layer
// operations in the process's tables, as start-up leaves them.
#include <gtest/gtest.h>

#include "layers/undo_layers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

class LayerUndoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { register_layer_undo_kinds(Picture::undo_kinds(), Picture::undo_record_kinds()); }
};

::testing::Environment* const kLayerUndoEnvironment =
    ::testing::AddGlobalTestEnvironment(new LayerUndoEnvironment);

} // namespace
