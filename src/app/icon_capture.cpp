// Capturing an icon from the selected area of the active document's
// composite, row by row through the resampler: only the icon's own pixels
// are held, the source rows come straight from the compositor.
#include "app/icon_capture.h"

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "resample/resizepic.h"
#include "resources/alerts.h"
#include "selection/selection_state.h"

#include <cstddef>
#include <new>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

// The largest icon made: a square of 4096 pixels a side.
constexpr unsigned long kLargestIcon = 4096;

// The reader's state between calls: `row` counts from `top`, the area's first canvas row, and
// `failed` stays set once a row could not be read, so that one bad row spoils the whole capture.
struct composited_load_vars {
    Picture::canvas* document;
    int row, width, left, top;
    bool failed;
};

struct icon_store_vars {
    unsigned int* write;
    int row, width, rows;
};

// Hands the resampler the next source row on each call. A failed read is only noted and 0 is
// returned all the same; CaptureIcon looks at `failed` once the resampling is over.
short get_sel_scan(void* context, void* row) {
    auto* load = static_cast<composited_load_vars*>(context);
    auto* pixels = static_cast<unsigned int*>(row);
    if (!Registered<Picture::ILayersModel>::get().pb_get_composited(load->document, load->top + load->row,
                                                           load->left, load->width, pixels))
        load->failed = true;
    ++load->row;
    return 0;
}

short put_icon_scan(void* context, void* row) {
    auto* store = static_cast<icon_store_vars*>(context);
    // A row beyond the icon's height would land past the end of the pixel buffer, so it is turned
    // away with 1.
    if (store->row >= store->rows) return 1;
    const auto* pixels = static_cast<const unsigned int*>(row);
    for (int x = 0; x < store->width; ++x) store->write[x] = pixels[x];
    store->write += store->width;
    ++store->row;
    return 0;
}

} // namespace

unsigned int IconPixel(unsigned int composite, bool keepAlpha) {
    if (keepAlpha) return composite ^ 0xFF000000u;
    const unsigned a = 255 - (composite >> 24);
    unsigned int out = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const unsigned c = (composite >> shift) & 0xFF;
        const unsigned sum = c * a + 255 * (255 - a);
        // Multiplying by 65793 and shifting by 24 divides by 255, rounding down; the 2048 makes up
        // for the slightly small factor, and the largest sum, 65025, still fits 32 bits. Black
        // with top byte 0x80 has a = 127, so sum = 255 * 128 = 32640 and the channel becomes 128.
        out |= ((sum * 65793u + 2048u) >> 24) << shift;
    }
    return out;
}

bool CaptureIcon(Platform::ImageBuffer* out, const unsigned long& size, bool keepAlpha) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (out == nullptr || size == 0 || size > kLargestIcon || document == nullptr) return false;
    bool rectangle = false;
    if (!Selection::is_selection(document, &rectangle)) return false;
    const Rect whole = Selection::whole_canvas(document);
    Rect area{};
    // A selection that is no rectangle is captured by its whole bounding box. Parts hanging over
    // the canvas edge are cut off, and one wholly outside gives no icon.
    if (!SectRect(rectangle ? &document->selection_rect : &document->selection_bounds, &whole, &area)) return false;
    const int rows = area.bottom - area.top, columns = area.right - area.left;
    if (rows <= 0 || columns <= 0) return false;
    std::vector<unsigned int> pixels;
    try {
        pixels.resize(std::size_t(size) * std::size_t(size));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    composited_load_vars load{document, 0, columns, area.left, area.top, false};
    icon_store_vars store{pixels.data(), 0, int(size), int(size)};
    Registered<Picture::ILayersModel>::get().composite_start();
    const short result = Resample::resizepic(true, rows, columns, int(size), int(size), get_sel_scan, &load,
                                             put_icon_scan, &store, false, 0, 0.0, 0.0);
    // Fewer rows than the icon is high would leave the rest of the buffer at zero, so that counts
    // as failure too. Up to here `out` has not been touched.
    if (result != Resample::kResizeDone || load.failed || store.row != int(size)) return false;
    for (unsigned int& p : pixels) p = IconPixel(p, keepAlpha);
    out->fromRawPixels(size, size, pixels.data(), 0u);
    return out->pixels != nullptr;
}

} // namespace Zantiq::Orvella::App
