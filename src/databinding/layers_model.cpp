// The registration points of the layers model and the layer services, with
// the headless defaults that answer until something is installed.
#include "databinding/layers_model.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

class DefaultLayersModel final : public ILayersModel {
public:
    LayerFields readLayer(const cruiser&) const override { return {}; }
};

class DefaultLayerServices final : public ILayerServices {
public:
    int getCruiserType(cruiser*) override { return 0; }
    Utility::ImageBuffer* getCruiserPreview(cruiser*) override { return nullptr; }
    Utility::ImageBuffer* getLayerMaskPreview(cruiser*) override { return nullptr; }
    bool isLayerMaskFocused(cruiser*) override { return false; }
    void setFocusedItem(cruiser*, bool) override {}
    bool isLayerMaskDisabled(cruiser*) override { return true; }
    bool isFloatingPicture(cruiser*) override { return false; }
};

ILayersModel* gModel = nullptr;
ILayerServices* gServices = nullptr;

} // namespace

void RegisterLayersModel(ILayersModel* model) {
    gModel = model;
}

void RegisterLayerServices(ILayerServices* services) {
    gServices = services;
}

ILayersModel& LayersModel() {
    static DefaultLayersModel fallback;
    return gModel ? *gModel : fallback;
}

ILayerServices& LayerServices() {
    static DefaultLayerServices fallback;
    return gServices ? *gServices : fallback;
}

} // namespace Zantiq::Orvella::DataBinding
