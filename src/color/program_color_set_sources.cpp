// Where colour sets made from the picture take their pixels in the program:
// the composite of the canvas and its visible layers, the selection's bounds
// (the rectangle, or the bounds of a mask or path selection) and the current
// layer's own pixels.
#include "color/program_color_set_sources.h"

#include "color/color_sets.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Color {
namespace {

class ProgramColorSetSources : public IColorSetSources {
public:
    void compositeStart(Picture::canvas&) override { Registered<Picture::ILayersModel>::get().composite_start(); }
    bool compositeRow(Picture::canvas& document, int row, int left, int width, uint32_t* out) override {
        return Registered<Picture::ILayersModel>::get().pb_get_composited(&document, row, left, width, out);
    }
    bool selectionBounds(Picture::canvas& document, Rect& bounds) override {
        bool rectangle = false;
        if (!Selection::is_selection(&document, &rectangle)) return false;
        bounds = rectangle ? document.selection_rect : document.selection_bounds;
        return bounds.right > bounds.left && bounds.bottom > bounds.top;
    }
    bool layerSource(Picture::canvas& document, RIP::IPictureDatabase*& database, Rect& bounds) override {
        auto* layer = dynamic_cast<Picture::picture*>(document.selected_cruiser);
        if (layer == nullptr) return IColorSetSources::layerSource(document, database, bounds);
        database = layer->pixel_db.get();
        bounds = Rect{0, 0, layer->height, layer->width};
        return database != nullptr;
    }
};

} // namespace

void RegisterProgramColorSetSources() {
    static ProgramColorSetSources sources;
    ColorSetSources::set(&sources);
}

} // namespace Zantiq::Orvella::Color
