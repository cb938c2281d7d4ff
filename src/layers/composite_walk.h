// The layer walk every composite of a document shares, and the clipping of a
// span to a layer. Items are met bottom up, groups entered to any depth,
// stroke companions handed with the layer they accompany, and the walk may
// end at a given layer.
//
// The rules are the window's: a group composites nothing of its own and a
// hidden group hides its members; a private layer is shown only as the stroke
// companion of the layer below it; an image layer that holds members (a
// floating selection) is met before them. Each item met gets its `depth`.
#pragma once

#include <algorithm>

#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Zantiq::Orvella::Layers {

// Walks the items of `head` bottom up; `visit(item, companion)` is called for
// every item shown (companion null when there is none). The walk ends at
// `stop` when it meets it, before it is visited, even inside a hidden group;
// the answer is then true. A group is never the stop item.
template <class F>
bool WalkComposited(Utility::queue* head, int level, F& visit, const Picture::cruiser* stop = nullptr,
                    bool shown = true) {
    for (Utility::queue* link = head->next; link != head; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        Picture::cruiser* companion = nullptr;
        if ((item->flags & Picture::kCruiserCompanion) && link->next != head) {
            link = link->next;
            companion = Picture::cruiser::FromLink(link);
        }
        if (item->kind == Picture::kCruiserGroup) {
            item->depth = int16_t(level + 1);
            const bool inner = shown && !(item->flags & Picture::kCruiserHidden);
            if ((inner || stop != nullptr) &&
                WalkComposited(&static_cast<Picture::cruiser_group*>(item)->children, level + 1, visit,
                               stop, inner))
                return true;
            continue;
        }
        if (stop != nullptr && item == stop) {
            item->depth = int16_t(level + 1);
            return true;
        }
        if (item->flags & Picture::kCruiserPrivate) continue;
        item->depth = int16_t(level + 1);
        if (stop != nullptr && companion == stop) {
            // Below a stroke companion lies its layer without the stroke.
            if (shown) visit(item, nullptr);
            return true;
        }
        if (shown) visit(item, companion);
        if (item->kind == Picture::kCruiserImage) {
            Utility::queue* members = &static_cast<Picture::cruiser_group*>(item)->children;
            if (!emptyqueue(members) && WalkComposited(members, level + 1, visit, stop, shown))
                return true;
        }
    }
    return false;
}

// `count` words of a row of a plane; an unused plane or an empty span reads
// nothing (true for the empty span only).
inline bool ReadRow(Picture::picture_database& db, int row, int column, int count, uint32_t* dst) {
    if (!db.valid() || count <= 0) return count <= 0;
    return Zantiq::Orvella::Picture::tile_store::get_row(db.get(), row, column, count, dst);
}

inline bool Intersects(const Rect& r, int row, int column, int length) {
    return r.top <= row && row < r.bottom && r.left < column + length && column < r.right;
}

// Where a span of a row meets a picture: its bounds and its planes. `offset`
// is the first output pixel covered, (`sourceRow`, `sourceColumn`) the
// picture's own coordinates there; empty when `count` is not positive.
struct span_clip {
    int offset = 0, sourceRow = 0, sourceColumn = 0, count = 0;
};
inline span_clip ClipSpan(const Rect& bounds, const Picture::picture* p, int row, int column, int length) {
    span_clip k;
    if (!Intersects(bounds, row, column, length)) return k;
    k.sourceRow = row - p->v;
    k.sourceColumn = column - p->h;
    k.count = length;
    if (bounds.left > column) {
        k.offset = bounds.left - column;
        k.sourceColumn = bounds.left - p->h;
        k.count -= k.offset;
    }
    if (k.sourceColumn < 0) {
        k.count += k.sourceColumn;
        k.offset -= k.sourceColumn;
        k.sourceColumn = 0;
    }
    if (bounds.right < column + length) k.count -= column + length - bounds.right;
    k.count = std::min(k.count, p->width - k.sourceColumn);
    if (k.sourceRow < 0 || k.sourceRow >= p->height) k.count = 0;
    return k;
}

} // namespace Zantiq::Orvella::Layers
