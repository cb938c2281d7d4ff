// What the layers panel's items read of the document's layer tree and ask of
// the layer services, as two narrow interfaces: the layers library and the
// application register their implementations; until then headless defaults
// answer as for a program without documents.
#pragma once

#include <cstdint>
#include <string>

// A layer of the document's layer tree and a layer group; defined by the
// layers model. The binding library only passes pointers to them around.
class cruiser;
class cruiser_group;

namespace Zantiq::Orvella::Utility {
class ImageBuffer;
}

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

// The layers model as the items see it: reading a live layer's fields.
class ILayersModel {
public:
    virtual ~ILayersModel() = default;
    virtual LayerFields readLayer(const cruiser& layer) const = 0;
};

// The layer services of the application; every operation receives the layer,
// which may be null.
class ILayerServices {
public:
    virtual ~ILayerServices() = default;
    // The layers-panel kind code of the layer.
    virtual int getCruiserType(cruiser* layer) = 0;
    // The layer's thumbnail (not owned), or null.
    virtual Utility::ImageBuffer* getCruiserPreview(cruiser* layer) = 0;
    // The thumbnail of the layer's mask (not owned), or null.
    virtual Utility::ImageBuffer* getLayerMaskPreview(cruiser* layer) = 0;
    virtual bool isLayerMaskFocused(cruiser* layer) = 0;
    // Moves the editing target to the current layer's mask or to the image.
    virtual void setFocusedItem(cruiser* layer, bool mask) = 0;
    virtual bool isLayerMaskDisabled(cruiser* layer) = 0;
    virtual bool isFloatingPicture(cruiser* layer) = 0;
};

// Installs an implementation (not owned); null restores the default. The
// layers library calls LayerListItem::LayerGone for every layer it destroys.
void RegisterLayersModel(ILayersModel* model);
void RegisterLayerServices(ILayerServices* services);

// The installed implementation or the default; never null. The default model
// reads every layer as an unnamed, visible, unlocked top-level layer; the default
// services answer kind 0, no thumbnails, no focused mask, a disabled mask and
// no floating picture.
ILayersModel& LayersModel();
ILayerServices& LayerServices();

} // namespace Zantiq::Orvella::DataBinding
