// Deep copies of layers: an image, watercolour or liquid-ink layer with its
// pixels, its enabled extra planes, its attributes and the floating
// selections it holds; a group with all its members in order. Shapes, text
// and plug-in layers are copied by their own areas through ILayerCopies.
// A copy is in no list; the caller places it.
#pragma once

#include "picture/picture.h"
#include "platform/core/registered.h"

class canvas;

namespace Zantiq::Orvella::Layers {

// The areas that copy their own kinds of layer (shapes, text, plug-in
// layers); without them such a layer cannot be copied. The text area copies
// shapes and text layers; plug-in hosting copies plug-in layers and hands
// the other kinds on to it.
class ILayerCopies {
public:
    virtual ~ILayerCopies() = default;
    virtual cruiser* copy_shape(shape*) { return nullptr; }
    virtual cruiser* copy_text(text_cruiser*) { return nullptr; }
    virtual cruiser* copy_plugin(cruiser_plugin*) { return nullptr; }
};
using LayerCopies = Registered<ILayerCopies>;

// A copy of `item` placed over `r` (its own bounds when null), or null when
// it cannot be made (nothing is left over then; the source is unchanged).
// With a target layer the item must be an image or watercolour layer and r
// null, else the answer is null.
cruiser* duplicate_cruiser(layer* target, cruiser* item, const Rect* r);
// A floating image layer holding a copy of the canvas's pixels, planes and
// path selections, with full opacity left to the caller; null when it cannot
// be made.
layer* create_layer_from_canvas(canvas* c);

} // namespace Zantiq::Orvella::Layers
