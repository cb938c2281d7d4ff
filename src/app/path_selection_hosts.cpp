// Joins the layer operations' path-selection interface to the path selections.
#include "app/path_selection_hosts.h"
#include "app/shell_parts.h"

#include "layerops/layer_controls.h"
#include "masks/native_paths.h"

namespace Zantiq::Orvella::App {

namespace {

// Holds no state: each call goes straight on to the mask code with the picture it was given, so
// one instance serves all layers.
class LayerPathsHost : public LayerOps::ILayerPaths {
public:
    void feather_path_selections(Picture::picture* p, int32_t feather) override {
        Masks::feather_layer_paths(p, feather);
    }
    bool restorable(Picture::picture* p) override { return Masks::layer_paths_restorable(p); }
    void restore(Picture::picture* p) override { Masks::restore_layer_paths(p); }
};

} // namespace

void install_path_selection_hosts() {
    // The shell parts own the host; the interface is handed a pointer to it.
    LayerOps::LayerPaths::set(&TheShellParts().held<LayerPathsHost>());
}

} // namespace Zantiq::Orvella::App
