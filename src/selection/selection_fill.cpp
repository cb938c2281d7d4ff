/*
 * Changes canvas and layer pixels one row at a time: a row is read from the tile store into a
 * buffer, recoloured or blended there, and written back. The top byte of a pixel steers the work:
 * on the canvas it is the selection, 0 selected and 255 not, on a layer the transparency, 0
 * opaque. Rectangles are first clipped to the picture, and one that misses it ends the call with
 * false. The two edits of the current layer share one row loop and differ only in the function
 * they hand to it.
 */
#include "selection/selection_fill.h"

#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "utility/color_mix.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

namespace {

// The picture's own rectangle starts at 0, 0, so `r` must already be in the picture's coordinates.
// False means no overlap; callers stop there, which keeps their row width above zero.
bool ClipToPicture(const Picture::picture* p, const Rect& r, Rect& out) {
    const Rect own{0, 0, p->height, p->width};
    return SectRect(&r, &own, &out);
}

// One layer-mode pixel on a layer: m the canvas selection byte there.
unsigned int LayerPixel(unsigned int pixel, unsigned int colour, unsigned int m) {
    const unsigned int t = pixel >> 24, ct = colour >> 24;
    if (m == 255) return pixel;
    // The blend below keeps the pixel's RGB, so a fully transparent pixel takes the colour whole
    // even when partly selected; otherwise its hidden old RGB would start to show.
    if (m == 0 || t == 255) return colour;
    // Moves from the colour's top byte toward the pixel's own as m grows, rounding by the 128.
    // With t 200, ct 0 and m 128: (200 * 128 + 128) >> 8 = 100.
    const int moved = int(ct) + (((int(t) - int(ct)) * int(m) + 128) >> 8);
    return (pixel & 0x00FFFFFFu) | unsigned(moved & 0xFF) << 24;
}

// A canvas pixel in layer mode: its own top byte is the selection.
unsigned int CanvasPixel(unsigned int pixel, unsigned int colour) {
    const unsigned int t = pixel >> 24;
    if (t == 0) return colour;
    if (t == 255) return pixel;
    // The factor 257 spreads 0..255 over 0..65535, so the weight falls as the pixel is less
    // selected: t 128 gives 65535 - 32896 = 32639, about half.
    return Utility::mix_colors_mask(pixel, colour, uint16_t(0xFFFF - t * 257));
}

// Applies `change` to every row of the current layer inside `r` (canvas
// coordinates, null: the layer's bounds).
template <class Change>
bool ChangeCurrentLayer(Picture::canvas* c, const Rect* r, Change change) {
    if (c == nullptr) return false;
    // No current layer, or one that is not a picture and so has no pixel rows, gives false.
    auto* target = dynamic_cast<Picture::picture*>(c->selected_cruiser);
    if (target == nullptr) return false;
    Rect area = r ? *r : target->bounds;
    // From canvas to layer coordinates: with h 30, canvas column 50 is layer column 20.
    OffsetRect(&area, short(-target->h), short(-target->v));
    if (!ClipToPicture(target, area, area)) return false;
    const int width = area.right - area.left;
    std::vector<unsigned int> row(static_cast<size_t>(width));
    for (int y = area.top; y < area.bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
        for (unsigned int& p : row) p = change(p);
        if (!tile_store::put_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
    }
    c->changes = true;
    return true;
}

} // namespace

bool fill_picture_rect_mask(Picture::canvas* c, Picture::picture* target, const Rect& r, uint32_t colour, bool layer_mode) {
    if (c == nullptr || target == nullptr) return false;
    Rect area;
    if (!ClipToPicture(target, r, area)) return false;
    const int width = area.right - area.left;
    std::vector<unsigned int> row(static_cast<size_t>(width)), old(static_cast<size_t>(width)),
        selected(static_cast<size_t>(width));
    Registered<Picture::IDocumentWindows>::get().set_cursor(4);
    const bool on_canvas = target == c;
    for (int y = area.top; y < area.bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
        if (!layer_mode) {
            // The old pixels must be kept before the row is overwritten: restore_frisket_mask
            // needs both to bring them back where the selection blocks the colour.
            old = row;
            std::fill(row.begin(), row.end(), colour);
            restore_frisket_mask(target, short(y), area.left, short(width), row.data(), old.data(),
                                 Picture::kFrisketColourBlend);
        } else if (on_canvas) {
            for (unsigned int& p : row) p = CanvasPixel(p, colour);
        } else {
            // The canvas mask at the layer's place; beyond the canvas nothing is selected.
            if (!tile_store::get_row_extended(c->pixel_db.get(), y + target->v, area.left + target->h, width,
                                              selected.data()))
                return false;
            // Both buffers describe the same spot at index x: for a layer at h 30, v 10, row 5 and
            // column 0 pair with canvas row 15, column 30.
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = LayerPixel(row[size_t(x)], colour, selected[size_t(x)] >> 24);
        }
        if (!tile_store::put_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
    }
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    c->changes = true;
    return true;
}

bool fill_floating_selection(Picture::canvas* c, const Rect* r, uint32_t colour) {
    // The colour's own top byte is ignored: pixel 0x80FF0000 with colour 0xFF00FF00 becomes
    // 0x8000FF00.
    return ChangeCurrentLayer(c, r, [colour](unsigned int p) { return (p & 0xFF000000u) | (colour & 0x00FFFFFFu); });
}

bool clear_floating_selection_mask(Picture::canvas* c, const Rect* r) {
    return ChangeCurrentLayer(c, r, [](unsigned int p) { return p & 0x00FFFFFFu; });
}

bool under_mask(Picture::canvas* c, Picture::picture* target, const Rect& r) {
    if (c == nullptr || target == nullptr) return false;
    Rect area;
    if (!ClipToPicture(target, r, area)) return false;
    const int width = area.right - area.left;
    std::vector<unsigned int> row(static_cast<size_t>(width)), old(static_cast<size_t>(width));
    for (int y = area.top; y < area.bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
        // Without the copy of the undo entry nothing can be put back.
        if (!Picture::pb_get_xundo(c, short(y), area.left, short(width), old.data())) return false;
        // Here `row` holds the filtered pixels and `old` those from before, so the undo entry must
        // have been made before the filter ran.
        restore_frisket_mask(target, short(y), area.left, short(width), row.data(), old.data(), Picture::kFrisketFullBlend);
        if (!tile_store::put_row(target->pixel_db.get(), y, area.left, width, row.data())) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Selection
