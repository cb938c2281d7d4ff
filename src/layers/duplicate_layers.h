// Deep copies of layers: an image, watercolour or liquid-ink layer with its
// pixels, its enabled extra planes, its attributes and the floating
// selections it holds; a group with all its members in order. Shapes, text
// and plug-in layers are copied by their own areas through ILayerCopies.
// A copy is in no list; the caller places it.
#pragma once

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Layers {

// The areas that copy their own kinds of layer (shapes, text, plug-in
// layers); without them such a layer cannot be copied. Each area copies its
// own kind and hands the others on to the area registered before it.
class ILayerCopies {
public:
    virtual ~ILayerCopies() = default;
    virtual Picture::cruiser* copy_shape(Picture::shape*) { return nullptr; }
    virtual Picture::cruiser* copy_text(Picture::text_cruiser*) { return nullptr; }
    virtual Picture::cruiser* copy_plugin(Picture::cruiser_plugin*) { return nullptr; }
};
using LayerCopies = Registered<ILayerCopies>;

// An area's copier that hands the kinds it does not copy on to the copier
// registered before it (`behind`); with none behind they cannot be copied.
class ChainedLayerCopies : public ILayerCopies {
public:
    ILayerCopies* behind = nullptr;

    Picture::cruiser* copy_shape(Picture::shape* s) override { return behind != nullptr ? behind->copy_shape(s) : nullptr; }
    Picture::cruiser* copy_text(Picture::text_cruiser* t) override { return behind != nullptr ? behind->copy_text(t) : nullptr; }
    Picture::cruiser* copy_plugin(Picture::cruiser_plugin* p) override { return behind != nullptr ? behind->copy_plugin(p) : nullptr; }
};

// A copy of `item` placed over `r` (its own bounds when null), or null when
// it cannot be made (nothing is left over then; the source is unchanged).
// With a target layer the item must be an image or watercolour layer and r
// null, else the answer is null.
Picture::cruiser* duplicate_cruiser(Picture::layer* target, Picture::cruiser* item, const Rect* r);
// A copy of an image layer as duplicate_cruiser makes it, except that its
// pixel, impasto and wet-paint planes are made but left at their fill, for a
// caller that writes every word of them itself; null for other kinds or when
// it cannot be made.
Picture::cruiser* duplicate_layer_blank(Picture::cruiser* item, const Rect* r);
// A floating image layer holding a copy of the canvas's pixels, planes and
// path selections, with full opacity left to the caller; null when it cannot
// be made.
Picture::layer* create_layer_from_canvas(Picture::canvas* c);

} // namespace Zantiq::Orvella::Layers
