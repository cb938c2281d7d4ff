// Small helpers several canvas edit files share: the value kinds their script
// tokens are written with, and the test for a reference layer.
#pragma once

#include "picture/cruiser.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::CanvasEdit {

// How the script session stores a token's values (the header, 16-bit
// numbers, colour words, 32-bit numbers and 16.16 values, floats).
enum TokenValueKind : short {
    kShortKind = 1,
    kColourKind = 2,
    kLongKind = 3,
    kFixedKind = 3,
    kFloatKind = 4,
    kHeaderKind = 6,
};

// An image layer that shows another picture (its reference markers set).
inline bool is_reference_layer(const Picture::cruiser* item) {
    const auto* l = dynamic_cast<const Picture::layer*>(item);
    return item != nullptr && item->kind == Picture::kCruiserImage && l != nullptr && l->is_reference;
}

} // namespace Zantiq::Orvella::CanvasEdit
