// What the layers panel's items read of the document's layer tree and ask of
// the layer services, as two narrow registered interfaces: the layer
// operations register their implementations; until then the defaults answer
// as for a program without documents.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

// A layer of the document's layer tree and a layer group; defined by the
// layers model. The binding library only passes pointers to them around.
namespace Zantiq::Orvella::Picture {
class cruiser;
class cruiser_group;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::DataBinding {

// The fields of one layer that the panel's items read.
struct LayerFields {
    std::string name;                 // UTF-8
    bool wholePicture = false;        // the document's canvas picture
    int16_t depth = 0;                // nesting depth
    bool selected = false;            // the selected flag
    bool secondSelectionMark = false; // the second selection mark
    bool open = false;                // the open flag of a group
    bool hidden = false;
    bool locked = false;
    bool hasMask = false; // the layer mask pointer is set
};

// The layers model as the items see it: reading a live layer's fields. The
// default reads every layer as an unnamed, visible, unlocked top-level layer.
// The layers library calls LayerListItem::LayerGone for every layer it destroys.
class ILayerFields {
public:
    virtual ~ILayerFields() = default;
    virtual LayerFields readLayer(const Picture::cruiser&) const { return {}; }
};

// The layer services of the application; every operation receives the layer,
// which may be null. The default answers kind 0, no thumbnails, no focused
// mask, a disabled mask and no floating picture.
class ILayerItemServices {
public:
    virtual ~ILayerItemServices() = default;
    // The layers-panel kind code of the layer.
    virtual int getCruiserType(Picture::cruiser*) { return 0; }
    // The layer's thumbnail (not owned), or null.
    virtual Platform::ImageBuffer* getCruiserPreview(Picture::cruiser*) { return nullptr; }
    // The thumbnail of the layer's mask (not owned), or null.
    virtual Platform::ImageBuffer* getLayerMaskPreview(Picture::cruiser*) { return nullptr; }
    virtual bool isLayerMaskFocused(Picture::cruiser*) { return false; }
    // Moves the editing target to the current layer's mask or to the image.
    virtual void setFocusedItem(Picture::cruiser*, bool) {}
    virtual bool isLayerMaskDisabled(Picture::cruiser*) { return true; }
    virtual bool isFloatingPicture(Picture::cruiser*) { return false; }
};

using LayerFieldsSlot = Registered<ILayerFields>;
using LayerItemServices = Registered<ILayerItemServices>;

// The registered implementation or the default; never null.
inline ILayerFields& LayersModel() { return LayerFieldsSlot::get(); }
inline ILayerItemServices& LayerServices() { return LayerItemServices::get(); }

} // namespace Zantiq::Orvella::DataBinding
