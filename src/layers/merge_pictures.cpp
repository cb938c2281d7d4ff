// Plain merges of several layers and trimming a layer to its content.
#include "layers/merge_pictures.h"

#include <algorithm>
#include <memory>
#include <new>

#include "layers/collapse.h"
#include "layers/layer_rects.h"
#include "layers/row_composite.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Layers {

bool commit_all_dialog(Picture::cruiser* item) {
    // No item means there is nothing to ask about, so the commit may go ahead; otherwise the
    // registered confirmation decides.
    return item == nullptr || CommitConfirmation::get().confirm_commit(item);
}

bool rasterize_layers_list(const std::vector<Picture::cruiser*>& items, std::vector<Picture::picture*>& pictures,
                           std::vector<Picture::picture*>& temporaries) {
    if (items.empty()) return false;
    // The lists are appended to, not cleared, so the result is judged by growth: a list that came
    // with two pictures and leaves with two gives false.
    const size_t before = pictures.size();
    auto keep = [&](Picture::layer* made) {
        // A drawn item may lack one of its two parts, which is then skipped. A part that exists
        // goes into both lists as the same pointer, so it must be disposed of through one of them
        // only.
        if (made == nullptr) return;
        pictures.push_back(made);
        temporaries.push_back(made);
    };
    IVectorLayers& vectors = VectorLayers::get();
    for (Picture::cruiser* item : items) {
        if (item == nullptr) continue;
        if (auto* l = dynamic_cast<Picture::layer*>(item)) {
            pictures.push_back(l);
        } else if (auto* t = dynamic_cast<Picture::text_cruiser*>(item)) {
            text_rendering out;
            if (vectors.rasterize_text(t, TKvoStringUTF8("tmp-raster"), out)) {
                keep(out.text);
                keep(out.shadow);
            }
        } else if (auto* s = dynamic_cast<Picture::shape*>(item)) {
            // Both start as null so that a part the call leaves unset is skipped by keep. The fill
            // is listed before the stroke, and a merge in list order then lays the stroke over it.
            Picture::layer *fill = nullptr, *stroke = nullptr;
            if (vectors.rasterize_shape(s, &fill, &stroke)) {
                keep(fill);
                keep(stroke);
            }
        }
    }
    return pictures.size() > before;
}

Picture::layer* merge_alpha_channels(Picture::canvas*, const std::vector<Picture::picture*>& pictures) {
    if (pictures.empty() || pictures.front() == nullptr) return nullptr;
    // The union starts from the first picture, which is why that one can't be null while later
    // nulls are simply skipped.
    Rect all = pictures.front()->bounds;
    for (Picture::picture* p : pictures)
        if (p) all = join_rects(all, p->bounds);
    if (rect_is_empty(all)) return nullptr;
    Picture::layer* scrap = Picture::make_picture_scrap(int16_t(all.bottom - all.top), int16_t(all.right - all.left), 0xFF000000u, true);
    if (scrap == nullptr) return nullptr;
    // The scrap's origin is the union's corner, so canvas positions turn into its rows and columns
    // by subtraction.
    scrap->h = all.left;
    scrap->v = all.top;
    scrap->bounds = all;
    // One block holds three rows as wide as the union: source, destination and scratch. No layer's
    // bounds are wider than the union, so each part fits.
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(all.right - all.left) * 3]);
    if (!rows) {
        dispose_picture(scrap);
        return nullptr;
    }
    for (Picture::picture* p : pictures) {
        auto* l = dynamic_cast<Picture::layer*>(p);
        // A picture that isn't a layer, or has no pixels, still widened the union above but adds
        // nothing to the merge.
        if (l == nullptr || !l->pixel_db.valid()) continue;
        const Rect& b = l->bounds;
        const int w = b.right - b.left;
        if (w <= 0) continue;
        uint32_t *src = rows.get(), *dst = src + w, *scratch = dst + w;
        bool whole = true;
        for (int y = b.top; y < b.bottom && whole; ++y) {
            // Canvas positions become plane positions. Example: for y 12, a layer with v 10 is
            // read at row 2, and a scrap with v 5 is written at row 7.
            const int sr = y - l->v, sc = b.left - l->h, dr = y - scrap->v, dc = b.left - scrap->h;
            whole = tile_store::get_row(l->pixel_db.get(), sr, sc, w, src) &&
                    tile_store::get_row(scrap->pixel_db.get(), dr, dc, w, dst);
            if (!whole) break;
            // The wet paint goes into the source row before the merge, so that it counts towards
            // the result. The destination row was read back first because it holds the layers
            // merged so far.
            apply_picture_wet_paint(l, sr, sc, w, src, scratch);
            collapse_scan(src, dst, w, true, false, l->opacity, false, true);
            whole = tile_store::put_row(scrap->pixel_db.get(), dr, dc, w, dst);
        }
        if (!whole) {
            // A merge missing rows of a layer would be a wrong transparency.
            dispose_picture(scrap);
            return nullptr;
        }
    }
    return scrap;
}

namespace {

// Moves the content block at (pv, ph) of one plane to its first row and
// column; the rows and columns it leaves take the plane's fill value.
bool ShiftPlane(RIP::IPictureDatabase* db, int width, int pv, int ph, int rows, int columns,
                uint32_t* buffer) {
    const uint32_t fill = tile_store::fill_value(db);
    // Rows are moved upwards in ascending order. As pv is never negative, each row is read before
    // it can be overwritten.
    for (int i = 0; i < rows; ++i) {
        if (!tile_store::get_row(db, i + pv, 0, width, buffer)) return false;
        if (ph > 0) {
            std::copy(buffer + ph, buffer + ph + columns, buffer);
            // Example: width 10, ph 3 and 5 columns move columns 3 to 7 to 0 to 4, and 5 to 7 take
            // the fill value. The minimum keeps the fill inside the row.
            std::fill(buffer + columns, buffer + std::min(width, columns + ph), fill);
        }
        if (!tile_store::put_row(db, i, 0, width, buffer)) return false;
    }
    std::fill(buffer, buffer + width, fill);
    // These are the rows the content left: with pv 3 and 5 rows, rows 5 to 7 are cleared. With pv
    // 0 the loop does nothing.
    for (int i = rows; i < rows + pv; ++i)
        if (!tile_store::put_row(db, i, 0, width, buffer)) return false;
    return true;
}

// Rounds up, so a part-filled tile counts: one pixel more than a tile needs two.
int TilesFor(int pixels) { return (pixels + RIP::kTileSize - 1) / RIP::kTileSize; }

} // namespace

bool convert_layer_to_floater(Picture::layer* l) {
    if (l == nullptr || !l->pixel_db.valid()) return false;
    // The trimming relies on the bounds matching the content, so they are computed anew first.
    recompute_mask_bounds(l, false);
    Rect b = l->bounds;
    // Offsets of the content inside the planes. Example: v 100 with bounds from 108 to 158 gives
    // pv 8 and 50 rows.
    const int pv = b.top - l->v, ph = b.left - l->h;
    const int rows = b.bottom - b.top, columns = b.right - b.left;
    // An empty layer, or bounds that reach outside the planes, would send the row copies out of
    // range.
    if (rows <= 0 || columns <= 0 || pv < 0 || ph < 0 || pv + rows > l->height || ph + columns > l->width)
        return false;
    const int width = l->width;
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(std::max<int>(width, l->height))]);
    if (!buffer) return false;
    if (pv > 0 || ph > 0) {
        for (int i = 0; i < Picture::picture::kPlanes; ++i) {
            // Every valid plane shifts by the same amount, so that pixels and their companion
            // planes stay aligned.
            Picture::picture_database* plane = l->plane(i);
            if (plane->valid() && !ShiftPlane(plane->get(), width, pv, ph, rows, columns, buffer.get()))
                return false;
        }
    }
    l->width = int16_t(columns);
    l->height = int16_t(rows);
    // The origin moves by as much as the content did: what was row 8 under v 100 is now row 0
    // under v 108, the same place on the canvas.
    l->h = b.left;
    l->v = b.top;
    l->frame_h = l->frame_v = 0;
    // Whole tiles beyond the content are dropped from every plane.
    for (int i = 0; i < Picture::picture::kPlanes; ++i) {
        Picture::picture_database* plane = l->plane(i);
        if (!plane->valid()) continue;
        RIP::IPictureDatabase* db = plane->get();
        // A plane may already have fewer tiles than the content needs, so the surplus is held at 0
        // and the plane is never enlarged. Four tiles down with content needing one gives 3 to
        // drop.
        const int down = std::max(tile_store::tiles_down(db) - TilesFor(rows), 0);
        const int across = std::max(tile_store::tiles_across(db) - TilesFor(columns), 0);
        if (down > 0 || across > 0) (void)tile_store::resize(db, 0, 0, -down, -across);
    }
    return true;
}

} // namespace Zantiq::Orvella::Layers
