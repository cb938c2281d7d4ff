#include "brush/engine/rect_transfer.h"

#include "picture/database_handle.h"
#include "picture/picture.h"

namespace {

bool inside_owner(const picture_database& db, const Rect& r) {
    const picture* owner = db.owner;
    if (owner == nullptr || db.get() == nullptr) return false;
    return r.top >= 0 && r.left >= 0 && r.bottom <= owner->height && r.right <= owner->width &&
           r.top < r.bottom && r.left < r.right;
}

} // namespace

bool pb_get_rect(picture_database& db, const Rect& r, uint32_t* pixels) {
    if (pixels == nullptr || !inside_owner(db, r)) return false;
    return db.get()->pb_get_rect(r, pixels) == PixelStatus::done;
}

bool pb_put_rect(picture_database& db, const Rect& r, const uint32_t* pixels) {
    if (pixels == nullptr || !inside_owner(db, r)) return false;
    return db.get()->pb_put_rect(r, pixels) == PixelStatus::done;
}
