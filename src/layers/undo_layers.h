// The undo handlers of the layer operations, which the layers model registers
// into the picture model's handler tables at start-up.
#pragma once

#include "picture/undo_kinds.h"

// Kinds 3 to 10, 12, 13 and 16 to 20, and the change records of layer
// structure and reference layers.
void register_layer_undo_kinds(undo_kind_table& kinds, undo_record_table& records);
