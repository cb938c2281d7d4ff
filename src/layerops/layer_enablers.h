// Two switches the palettes and the menu updates read to enable layer
// commands: "enable-layers-UI" (a document is open and no floating selection
// is its current layer) and "enable-delete-layer" (the document has a
// current layer to delete). Both follow every notification of the layers
// data source.
#pragma once

#include "databinding/data_source.h"
#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::LayerOps {

class LayerEnablers : public DataBinding::IDataListener {
public:
    LayerEnablers();
    ~LayerEnablers() override;
    LayerEnablers(const LayerEnablers&) = delete;
    LayerEnablers& operator=(const LayerEnablers&) = delete;

    void onSourceChanged(const DataBinding::IDataSource*) override;
    bool layersUI() const { return mLayersUI.getValue(); }
    bool deleteLayer() const { return mDeleteLayer.getValue(); }

private:
    DataBinding::DataSource<bool> mLayersUI;
    DataBinding::DataSource<bool> mDeleteLayer;
};

} // namespace Zantiq::Orvella::LayerOps
