// The bounding rectangle of the front document's selection, composited and
// resampled to a category icon.
#include "app/category_icon_source.h"
#include "app/shell_parts.h"

#include "brushlib/brush_services.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "resample/resizepic.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

// Rows of the composited document read from the rectangle's left edge, one
// after another, and icon rows stored one after another.
struct IconRows {
    Picture::canvas* document;
    // A copy of the selection's rectangle, with right and bottom exclusive in the width and height
    // taken from it.
    Rect area;
    // Offset from the area's top of the row to read next; the resampler passes no row number, so
    // the calls must come in order.
    int rowsRead = 0;
    bool failed = false;
    // Where the next icon row goes in the caller's vector, which must not be resized while the
    // resampler runs.
    uint32_t* next = nullptr;
    int side = 0;

    static short read(void* context, void* buffer) {
        auto* rows = static_cast<IconRows*>(context);
        const int width = rows->area.right - rows->area.left;
        auto* pixels = static_cast<unsigned int*>(buffer);
        if (!Registered<Picture::ILayersModel>::get().pb_get_composited(
                rows->document, rows->area.top + rows->rowsRead, rows->area.left, width, pixels)) {
            // A row that could not be composited is handed on as zeros, so the resampler does not
            // work on unset pixels; the failure is kept in the flag because this callback still
            // returns 0.
            std::memset(pixels, 0, sizeof(unsigned int) * std::size_t(width));
            rows->failed = true;
        }
        ++rows->rowsRead;
        return 0;
    }
    static short write(void* context, void* buffer) {
        auto* rows = static_cast<IconRows*>(context);
        std::memcpy(rows->next, buffer, sizeof(uint32_t) * std::size_t(rows->side));
        // Moves on by one icon row, so the buffer has room for exactly side calls.
        rows->next += rows->side;
        return 0;
    }
};

class SelectionIconSource : public BrushLib::ICategoryIconSource {
public:
    bool selectedArea(int side, std::vector<uint32_t>& pixels) override {
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (!document || side <= 0 || !Registered<Picture::ISelections>::get().is_selection_effect(document))
            return false;
        IconRows rows{document, document->effect_rect};
        const int width = rows.area.right - rows.area.left;
        const int height = rows.area.bottom - rows.area.top;
        if (width <= 0 || height <= 0) return false;
        // Sized before its data pointer is taken below. From here on a false answer can leave the
        // caller's vector changed.
        pixels.assign(std::size_t(side) * side, 0);
        rows.next = pixels.data();
        rows.side = side;
        // Comes before the resampler, whose read callback asks the layers model for composited
        // rows.
        Registered<Picture::ILayersModel>::get().composite_start();
        const short result = Resample::resizepic(true, height, width, side, side, &IconRows::read, &rows,
                                                 &IconRows::write, &rows, false, RIP::tile_data_pixels, 0.0, 0.0);
        // Both tests are needed, as the resampler can finish normally over rows that were zeroed.
        return result == Resample::kResizeDone && !rows.failed;
    }
};

} // namespace

void RegisterCategoryIconSource() {
    // Stateless: one for the whole run.
    SelectionIconSource& source = TheShellParts().held<SelectionIconSource>();
    // Setting returns the source registered before; if there was one, it is put back and this one
    // goes unused.
    if (BrushLib::ICategoryIconSource* before = Registered<BrushLib::ICategoryIconSource>::set(&source))
        Registered<BrushLib::ICategoryIconSource>::set(before);
}

} // namespace Zantiq::Orvella::App
