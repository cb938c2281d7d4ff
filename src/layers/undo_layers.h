// The undo handlers of the layer operations, which the layers model registers
// into the picture model's handler tables at start-up.
#pragma once

#include "picture/undo_kinds.h"

// Kinds 3 to 10, 12, 13 and 16 to 20, and the change records of layer
// structure and reference layers.
void register_layer_undo_kinds(Zantiq::Orvella::Picture::undo_kind_table& kinds, Zantiq::Orvella::Picture::undo_record_table& records);

// The document's current layer and selected layers as they are now, to be
// kept in a layer-adding step (`other_selection`) opened after the change.
Zantiq::Orvella::Picture::undo_layer_selection layer_selection_of(Zantiq::Orvella::Picture::canvas* c);

// Puts `replacement` where `old` lies in its list, both recorded in the open
// undo entry: the new layer's insertion, then the old one's removal (whose
// record may take it out of its list itself).
void replace_layer_for_undo(Zantiq::Orvella::Picture::cruiser* old, Zantiq::Orvella::Picture::cruiser* replacement);
