// Make Mosaic's tile panels: the selected tiles recoloured at once, tiles
// laid along and inside path selections, and the tiles rendered into a new
// channel.
#include "effects/esoterica/mosaic_panels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_utils.h"
#include "masks/channel_list.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/widen.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "resources/alerts.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "utility/fixed.h"
#include "utility/queues.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

using Imaging::TilePoint;

// Stop alert: the new channel for the tiles could not be made.
constexpr short kMosaicChannelAlert = 591;
// Progress title of rendering the tiles into a channel (list 1).
constexpr short kMosaicChannelProgress = 470;
constexpr int32_t kMosaicFullPressure = 0x10000;

// A tile ring that is set up but empty still answers true, because its head then links to itself.
// Loops over it run zero times, and code that needs at least one tile must also ask emptyqueue.
bool MosaicHasTiles(const Picture::canvas* c) {
    return c != nullptr && c->mosaic_tiles.next != nullptr;
}

// A path selection's vertex as the stroke follows it: half a pixel up and
// to the left, onto the pixel grid the tiles are laid on.
TilePoint MosaicPathVertex(const frisket_point* p, int i) {
    // 0x8000 is half a pixel in 16.16: a vertex at 10.5 (0xA8000) becomes 10.0 (0xA0000).
    return {p[i].x - 0x8000, p[i].y - 0x8000};
}

int32_t MosaicSegment(TilePoint a, TilePoint b) {
    return Utility::FixedVectorLength(b.x - a.x, b.y - a.y);
}

// Both arrays hold the low edges first, then the high ones. Equal edges count as inside, but an
// inner box without width or height does not.
bool MosaicBoundsInside(const int32_t* inner, const int32_t* outer) {
    return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] &&
           inner[3] <= outer[3] && inner[0] < inner[2] && inner[1] < inner[3];
}

} // namespace

void MosaicTilePanels::select_all_tiles(Picture::canvas* c) {
    if (!MosaicHasTiles(c)) return;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        mosaic_tile* t = Picture::mosaic_tile_of(q);
        t->flags = int16_t(t->flags | kMosaicTileSelected);
    }
    c->Invalidate();
}

void MosaicTilePanels::deselect_all_tiles(Picture::canvas* c) {
    if (!MosaicHasTiles(c)) return;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        mosaic_tile* t = Picture::mosaic_tile_of(q);
        t->flags = int16_t(t->flags & ~kMosaicTileSelected);
    }
    c->Invalidate();
}

// Counts only the tiles for which recolour_tile answers true, so the result can be smaller than
// the selection.
int MosaicTilePanels::recolourSelected(Picture::canvas* c, MosaicRecolour how) {
    if (!MosaicHasTiles(c)) return 0;
    // The list is read before the step opens: recolouring keeps every tile
    // in its place.
    const std::vector<mosaic_tile*> chosen = MosaicTileSelection::selected_tiles(c);
    int changed = 0;
    mSelection.recolour_begin(how);
    for (mosaic_tile* t : chosen)
        if (mSelection.recolour_tile(c, t)) ++changed;
    mSelection.recolour_end(c);
    return changed;
}

int MosaicTilePanels::colour_all_tiles(Picture::canvas* c) {
    return recolourSelected(c, MosaicRecolour::main_colour);
}
int MosaicTilePanels::tint_all_tiles(Picture::canvas* c) {
    return recolourSelected(c, MosaicRecolour::tint);
}
int MosaicTilePanels::vary_all_tiles(Picture::canvas* c) {
    return recolourSelected(c, MosaicRecolour::own_colour);
}

void MosaicTilePanels::mosaic_stroke_all_selections(Picture::canvas* c) {
    bool rectangle = false;
    if (c == nullptr || !Selection::is_selection(c, &rectangle)) return;
    if (rectangle) {
        const Rect& r = c->selection_rect;
        const int32_t left = int32_t(r.left) << 16, top = int32_t(r.top) << 16;
        // The stroke runs along the last pixel inside the selection: a right edge of 20 gives 19 *
        // 65536, which is 19.0.
        const int32_t right = (int32_t(r.right) - 1) * 65536,
                      bottom = (int32_t(r.bottom) - 1) * 65536;
        mLaying.first_point(c, {left, top});
        for (TilePoint p : {TilePoint{right, top}, TilePoint{right, bottom},
                            TilePoint{left, bottom}, TilePoint{left, top}})
            mLaying.next_point(c, p, kMosaicFullPressure);
        mLaying.stroke_end(c);
        return;
    }
    if (Selection::are_rendered_friskets(c)) strokeQueue(c, &c->frisket_queue);
}

// Descends into groups without consulting the group's own selected flag; each path within is
// tested for itself. Sub-paths of a chosen path are left to mosaic_stroke_selection, which does
// not test their flags.
void MosaicTilePanels::strokeQueue(Picture::canvas* c, Utility::queue* paths) {
    if (paths == nullptr || paths->next == nullptr || emptyqueue(paths)) return;
    for (Utility::queue* q = paths->next; q != paths; q = q->next) {
        frisket* f = frisket::of(q);
        if (f->group)
            strokeQueue(c, &f->subpaths);
        else if (f->flags & FRI_SELECTED)
            mosaic_stroke_selection(c, f, 0);
    }
}

void MosaicTilePanels::mosaic_stroke_selection(Picture::canvas* c, frisket* path, int32_t offset) {
    if (c == nullptr || path == nullptr) return;
    if (path->has_points()) {
        const short was_unlocked = temp_lock_frisket(path);
        // The outline's points, its first repeated as its last.
        const frisket_point* pts = path->point_array();
        const int n = path->point_count + 1;
        int32_t left = offset;
        bool started = false;
        for (int i = 1; i < n; ++i) {
            const TilePoint at = MosaicPathVertex(pts, i);
            if (!started) {
                // Until the stroke starts, whole segments are used up against the offset. It
                // starts at the vertex ending the first segment longer than what is left, not at a
                // point within it: with an offset of 30 pixels and segments of 20 and 40, the
                // first leaves 10 and the stroke starts at vertex 2.
                const int32_t length = MosaicSegment(MosaicPathVertex(pts, i - 1), at);
                if (length > left) {
                    started = true;
                    mLaying.first_point(c, at);
                } else {
                    left -= length;
                }
            }
            if (started) mLaying.next_point(c, at, kMosaicFullPressure);
        }
        if (started) {
            // The ring closes past its start by a tile and a grout, so that
            // its last tiles overlap its first.
            int64_t budget =
                int64_t(left) + mLaying.settings.base_tile_height + mLaying.settings.grout_width;
            TilePoint previous = MosaicPathVertex(pts, n - 1);
            // Vertex 0 repeats the last one and costs nothing; after it, whole segments are laid
            // until the budget is spent. With 12 pixels to go and sides of 20, one more side is
            // laid. The outline is followed again once at most.
            for (int j = 0; j < n && budget > 0; ++j) {
                const TilePoint at = MosaicPathVertex(pts, j);
                mLaying.next_point(c, at, kMosaicFullPressure);
                budget -= MosaicSegment(previous, at);
                previous = at;
            }
        }
        // The unlock is needed whether or not a stroke began. An outline no longer than the offset
        // starts none, and then stroke_end is not called either.
        temp_unlock_frisket(path, was_unlocked);
        if (started) mLaying.stroke_end(c);
    }
    // Each sub-path starts over with the full offset, not with what this outline left of it.
    if (path->subpaths.next == nullptr) return;
    for (Utility::queue* q = path->subpaths.next; q != &path->subpaths; q = q->next)
        mosaic_stroke_selection(c, frisket::of(q), offset);
}

void MosaicTilePanels::mosaic_fill_all_selections(Picture::canvas* c) {
    bool rectangle = false;
    if (c == nullptr || !Selection::is_selection(c, &rectangle) || rectangle ||
        !Selection::are_rendered_friskets(c))
        return;
    fillQueue(c, &c->frisket_queue);
}

void MosaicTilePanels::fillQueue(Picture::canvas* c, Utility::queue* paths) {
    if (paths == nullptr || paths->next == nullptr || emptyqueue(paths)) return;
    for (Utility::queue* q = paths->next; q != paths; q = q->next) {
        frisket* f = frisket::of(q);
        if (f->group)
            fillQueue(c, &f->subpaths);
        else if (f->flags & FRI_SELECTED)
            mosaic_fill_selection(c, f);
    }
}

void MosaicTilePanels::mosaic_fill_selection(Picture::canvas* c, frisket* path) {
    if (c == nullptr || path == nullptr) return;
    const MosaicSettings& s = mLaying.settings;
    if (s.base_tile_width <= 0) return;
    const int64_t size = std::max(int64_t(path->bounds[2]) - path->bounds[0],
                                  int64_t(path->bounds[3]) - path->bounds[1]);
    const double across = double(size - s.base_tile_width) / double(s.base_tile_width);
    // An upper limit for the rings from the outline to the middle: a longer side of 100 pixels
    // with tiles 10 wide gives 9 across, 9 / 2 = 4, and so 5 rings. Grout is not counted, so the
    // bounds test below may end the loop sooner.
    const int rings = int(std::floor(across + 0.5)) / 2 + 1;
    if (rings <= 0) return;
    // Widening changes the outline it is given, so the rings are made from a copy and the caller's
    // path keeps its shape. Every way out from here on must pass freefrisket.
    frisket* copy = copyfrisket(path);
    if (copy == nullptr) return;
    (void)orient_frisket(copy, kFriClockwise);
    // Negative amounts move the outline inwards. Tiles 10 wide with a grout of 2 give rings 5, 17
    // and 29 pixels inside the path.
    if (Masks::widen_frisket(copy, -(s.base_tile_width / 2)) == Masks::kWidenDone) {
        (void)frisket_bounds(copy);
        for (int k = 1; k <= rings; ++k) {
            // Odd rings start at the outline's start, even ones half a tile
            // along, so that neighbouring rings are staggered.
            mosaic_stroke_selection(c, copy, (k & 1) ? 0 : s.base_tile_height / 2);
            int32_t old_bounds[4];
            std::copy(std::begin(copy->bounds), std::end(copy->bounds), old_bounds);
            if (Masks::widen_frisket(copy, -(s.base_tile_width + s.grout_width)) !=
                Masks::kWidenDone)
                break;
            (void)frisket_bounds(copy);
            // An outline moved past the middle of its shape can collapse or turn inside out.
            // Bounds that grow on a side or lose their extent end the fill before such a ring is
            // laid.
            if (!MosaicBoundsInside(copy->bounds, old_bounds)) break;
        }
    }
    freefrisket(copy);
}

// The answer tells whether the channel was made, not whether tiles were drawn into it: once it is
// in the list, a missing tile, tile database or renderer still answers true.
bool MosaicTilePanels::render_tiles_into_channel(Picture::canvas* c) {
    if (c == nullptr) return false;
    user_mask* made = new_user_mask(c, c, TKvoStringUTF8());
    if (made == nullptr) return false;
    TKvoStringUTF8 name = made->name;
    // Until new_mask succeeds, the mask is this method's to delete.
    if (new_mask(c, c, mask_channel, name, made) == nullptr) {
        delete_user_mask(c, made);
        stop_alert(kMosaicChannelAlert);
        return false;
    }
    mask_list_reset();
    c->changes = true;
    if (!MosaicHasTiles(c) || emptyqueue(&c->mosaic_tiles)) return true;

    // The tile database serves as scratch space: each tile is rendered into it, merged into the
    // channel and cleared again.
    if (mStore.existing_tile_database(c) == nullptr && !alloc_td(c)) return true;
    Picture::picture_database* td = mStore.existing_tile_database(c);
    if (td == nullptr ||
        (!mRenderer.is_setup(c->width, c->height) && !mRenderer.setup(c->width, c->height)))
        return true;
    int n = 0;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next)
        ++n;
    EffectRowProgress progress(kMosaicChannelProgress, 1);
    std::vector<uint32_t> coverage, values;
    const Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
    int j = 0;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next, ++j) {
        const mosaic_tile* t = Picture::mosaic_tile_of(q);
        Rect written{0, 0, 0, 0};
        if (t->outline == nullptr || mRenderer.render(*td->get(), *t->outline, written) != 1)
            continue;
        Rect area{std::max(written.top, whole.top), std::max(written.left, whole.left),
                  std::min(written.bottom, whole.bottom), std::min(written.right, whole.right)};
        if (area.bottom > area.top && area.right > area.left) {
            const int count = area.right - area.left;
            coverage.resize(size_t(count));
            values.resize(size_t(count));
            for (int y = area.top; y < area.bottom; ++y) {
                if (!tile_store::get_row(td->get(), y, area.left, count, coverage.data()) ||
                    !get_mask_span(made, short(y), area.left, short(count), values.data(), 3))
                    break;
                for (int x = 0; x < count; ++x) {
                    // The top byte runs backwards: 0 is fully covered by the tile, 255 untouched.
                    // Partial cover adds its share of what the mask still lacks, so overlapping
                    // edges build up without passing 255: cover 55 over a mask of 100 adds 200 *
                    // 155 / 255 = 121 and gives 221.
                    const uint32_t cover = coverage[size_t(x)] >> 24;
                    uint32_t m = values[size_t(x)] >> 24;
                    if (cover == 0)
                        m = 255;
                    else if (cover != 255)
                        m += (255 - cover) * (255 - m) / 255;
                    values[size_t(x)] = m << 24;
                }
                // A failed row ends this tile only; its space is still cleared and the next tile
                // is tried.
                if (!put_mask_span(made, short(y), area.left, short(count), values.data(), 3))
                    break;
            }
        }
        // The whole rendered rectangle is cleared, not just the clipped part, or this tile's
        // coverage would mix with that of a later tile rendered over the same place.
        clear_td(c, written);
        (void)EffectRowProgress::cancelled(j, n);
    }
    return true;
}

} // namespace Zantiq::Orvella::Effects
