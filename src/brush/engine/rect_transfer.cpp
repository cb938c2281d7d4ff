// Rectangle transfers between a picture plane and a buffer, row by row
// through the paint surface, so that every failed read or write is counted
// for the stroke and every written row joins the changed area.
#include "brush/engine/rect_transfer.h"

#include "picture/database_handle.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Brush {

namespace {

bool rect_inside_owner(const picture_database& db, const Rect& r) {
    const picture* owner = db.owner;
    if (owner == nullptr || db.get() == nullptr) return false;
    return r.top >= 0 && r.left >= 0 && r.bottom <= owner->height && r.right <= owner->width &&
           r.top < r.bottom && r.left < r.right;
}

} // namespace

bool pb_get_rect(picture_database& db, const Rect& r, uint32_t* pixels) {
    if (pixels == nullptr || !rect_inside_owner(db, r)) return false;
    IPaintSurface& surface = PaintSurface::get();
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        if (!surface.read_row(db.get(), y, r.left, width, pixels + size_t(y - r.top) * size_t(width)))
            return false;
    return true;
}

bool pb_put_rect(picture_database& db, const Rect& r, const uint32_t* pixels) {
    if (pixels == nullptr || !rect_inside_owner(db, r)) return false;
    IPaintSurface& surface = PaintSurface::get();
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        if (!surface.write_row(db.get(), y, r.left, width, pixels + size_t(y - r.top) * size_t(width)))
            return false;
    return true;
}

} // namespace Zantiq::Orvella::Brush
