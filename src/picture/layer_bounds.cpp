// Bounds of a layer's content and the tile border of floating layers.
#include "picture/layer_bounds.h"

#include <algorithm>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

constexpr int kLast = RIP::kTileSize - 1;

// Tile indices with all four ends inclusive, unlike a Rect, whose bottom and right are exclusive.
struct TileRange {
    int top, left, bottom, right;
};

void Unite(TileRange& into, const TileRange& other) {
    into.top = std::min(into.top, other.top);
    into.left = std::min(into.left, other.left);
    into.bottom = std::max(into.bottom, other.bottom);
    into.right = std::max(into.right, other.right);
}

bool TileBoundsOf(picture_database& db, uint32_t mask, TileRange& out) {
    return tile_store::tile_bounds(db.get(), out.top, out.left, out.bottom, out.right, mask);
}

// The first line (from side `side`) of the scan holding content, over the
// lines `from` to `to` (in scan order) and the cells across each line.
bool ScanSide(RIP::IPictureDatabase* db, int side, bool alpha, int from, int to, int acrossFirst,
              int acrossLast, int& result) {
    // Sides are numbered 0 top, 1 left, 2 bottom, 3 right; top and bottom scan rows of tiles, left
    // and right scan columns.
    const bool rows = side == 0 || side == 2;
    const bool towardsStart = side == 0 || side == 1;
    // Both ends of the scan are visited in either direction, so from equal to to still tests that
    // one line.
    const int step = from <= to ? 1 : -1;
    for (int line = from; line != to + step; line += step) {
        // The edge starts at the end of the tile farthest from the wanted side and is shared by
        // all cells of the line, so each cell can only matter by moving it outwards. Once it
        // reaches the tile's outer limit, no later cell can improve it and the line is finished.
        int edge = towardsStart ? kLast : 0;
        bool any = false;
        for (int cell = acrossFirst; cell <= acrossLast; ++cell) {
            const int column = rows ? cell : line, row = rows ? line : cell;
            if (tile_store::tile_content_edge(db, column, row, side, alpha, edge)) any = true;
            if (edge == (towardsStart ? 0 : kLast)) break;
        }
        if (any) {
            result = line * RIP::kTileSize + edge;
            return true;
        }
    }
    return false;
}

// The canvas area in a layer's plane coordinates, clipped to its planes.
Rect CanvasAreaInPlanes(const layer* l, const canvas* c) {
    // Subtracting the layer's position takes canvas coordinates to plane coordinates: with h =
    // -100, a canvas 500 wide spans 100 to 600 in the planes. Without a canvas the whole plane
    // area is used.
    Rect area = c ? c->bounds : Rect{0, 0, l->height, l->width};
    if (c) OffsetRect(&area, int16_t(-l->h), int16_t(-l->v));
    area.top = std::max<int16_t>(area.top, 0);
    area.left = std::max<int16_t>(area.left, 0);
    area.bottom = std::min<int16_t>(area.bottom, l->height);
    area.right = std::min<int16_t>(area.right, l->width);
    return area;
}

bool BoundsKindApplies(const layer* l) {
    return l->kind == kCruiserImage || l->kind == kCruiserWaterColor ||
           l->kind == kCruiserLiquidInk;
}

} // namespace

// The pixel plane leads: when it has tiles, those of the depth and wet planes only widen the
// range. Without pixel tiles a single plane decides, depth if it is live, otherwise wet. The
// outputs are inclusive tile indices and are written only on success.
bool find_layer_tile_bounds(picture* p, int& top_row, int& left_column, int& bottom_row,
                            int& right_column) {
    TileRange pixels{}, depth{}, wet{};
    const bool hasPixels = TileBoundsOf(p->pixel_db, 0xFF000000u, pixels);
    const bool depthLive = p->depth_db.valid(), wetLive = p->wet_db.valid();
    TileRange result{};
    bool found = false;
    if (hasPixels) {
        result = pixels;
        found = true;
        if (depthLive && TileBoundsOf(p->depth_db, 0xFFFFFFFFu, depth)) Unite(result, depth);
        if (wetLive && TileBoundsOf(p->wet_db, 0xFFFFFFFFu, wet)) Unite(result, wet);
    } else if (depthLive) {
        found = TileBoundsOf(p->depth_db, 0xFFFFFFFFu, result);
    } else if (wetLive) {
        found = TileBoundsOf(p->wet_db, 0xFFFFFFFFu, result);
    }
    if (!found) return false;
    top_row = result.top;
    left_column = result.left;
    bottom_row = result.bottom;
    right_column = result.right;
    return true;
}

bool find_database_bounds(picture_database db, Rect& r, int kind) {
    if (!db.valid()) return false;
    RIP::IPictureDatabase* d = db.get();
    const int across = tile_store::tiles_across(d), down = tile_store::tiles_down(d);
    // The rectangle is widened to whole tiles and clipped to the database, so the result can reach
    // outside the r passed in. Because right and bottom are exclusive, one is taken off before
    // dividing; otherwise a rectangle ending on a tile boundary would draw in the next tile.
    const int c0 = std::max(RIP::FloorDiv(r.left, RIP::kTileSize), 0);
    const int c1 = std::min(RIP::FloorDiv(r.right - 1, RIP::kTileSize), across - 1);
    const int r0 = std::max(RIP::FloorDiv(r.top, RIP::kTileSize), 0);
    const int r1 = std::min(RIP::FloorDiv(r.bottom - 1, RIP::kTileSize), down - 1);
    if (c0 > c1 || r0 > r1) return false;
    const bool alpha = kind == kBoundsCoverage;
    int top = 0, bottom = 0, left = 0, right = 0;
    // This scan also settles whether there is any content. The other three cover the same tiles,
    // so their return values need no check.
    if (!ScanSide(d, 0, alpha, r0, r1, c0, c1, top)) return false;
    ScanSide(d, 2, alpha, r1, r0, c0, c1, bottom);
    ScanSide(d, 1, alpha, c0, c1, r0, r1, left);
    ScanSide(d, 3, alpha, c1, c0, r0, r1, right);
    // The scans give the last pixel with content, hence the + 1 for exclusive ends. On a false
    // return r keeps the caller's values.
    r = Rect{int16_t(top), int16_t(left), int16_t(bottom + 1), int16_t(right + 1)};
    return true;
}

// Searches in plane coordinates, first by tile and then by pixel, and stores the result in canvas
// coordinates. Layers turned away by the early returns keep both their bounds and their
// bounds_dirty flag.
void recompute_mask_bounds(layer* l, bool mask_cover_done) {
    if (l == nullptr || !BoundsKindApplies(l) || l->document_canvas) return;
    if (l->kind == kCruiserImage && l->is_floating && l->is_reference) return;
    canvas* c = canvas::GetCanvasMainBuffer();
    IMasks& masks = Registered<IMasks>::get();
    if (!mask_cover_done && c) masks.layer_mask_cover_oversize(l, c->bounds, false);

    Rect result{};
    bool found = false;
    TileRange tiles{};
    if (find_layer_tile_bounds(l, tiles.top, tiles.left, tiles.bottom, tiles.right)) {
        // The inclusive tile range becomes an exclusive pixel rectangle, so the last row and
        // column need the + 1.
        const Rect search = {int16_t(tiles.top * RIP::kTileSize), int16_t(tiles.left * RIP::kTileSize),
                             int16_t((tiles.bottom + 1) * RIP::kTileSize),
                             int16_t((tiles.right + 1) * RIP::kTileSize)};
        // Each plane is searched from a fresh copy, because find_database_bounds narrows its
        // argument and search must stay whole for the depth and wet planes.
        Rect pixels = search;
        if (find_database_bounds(l->pixel_db, pixels, kBoundsCoverage)) {
            result = pixels;
            found = true;
            for (picture_database* db : {&l->depth_db, &l->wet_db}) {
                Rect more = search;
                if (db->valid() && find_database_bounds(*db, more, kBoundsFull))
                    UnionRect(&result, &more, &result);
            }
        } else if (l->depth_db.valid() || l->wet_db.valid()) {
            Rect within = search;
            found = true;
            if (l->depth_db.valid()) found = find_database_bounds(l->depth_db, within, kBoundsFull);
            if (found && l->wet_db.valid())
                found = find_database_bounds(l->wet_db, within, kBoundsFull);
            result = within;
        }
    }
    // A layer without content takes the canvas area as its bounds rather than an empty rectangle.
    if (!found) result = CanvasAreaInPlanes(l, c);

    const Rect old = l->bounds;
    OffsetRect(&result, l->h, l->v);
    l->bounds = result;
    // The union of old and new bounds is passed on, so the area the layer has left is covered as
    // well as the one it now takes.
    if (!EqualRect(&old, &result) && c && c->selection_visible) {
        Rect both;
        UnionRect(&old, &result, &both);
        Registered<IDocumentWindows>::get().inval_back(c, nullptr, &both);
    }
    if (c) masks.layer_mask_cover_oversize(l, c->bounds, false);
    l->bounds_dirty = false;
}

namespace {

// Tiles to add (positive) or remove (negative) on a side with margin m and
// f free tiles.
int BorderChange(int margin, int freeTiles) {
    // Division rounds down, so growth never carries the margin past kBorderMaximum and removal
    // never takes it below kBorderMinimum. A margin of 20 adds 269 / kTileSize tiles; a margin of
    // 400 removes 350 / kTileSize, or fewer when fewer tiles are free. Margins from 50 to 289 stay
    // as they are, which keeps small moves from resizing the planes.
    if (margin < kBorderMinimum) return (kBorderMaximum - margin) / RIP::kTileSize;
    if (margin <= kBorderMaximum) return 0;
    return -std::min((margin - kBorderMinimum) / RIP::kTileSize, freeTiles);
}

// Works out a tile change for each side, resizes all live planes alike, then shifts the layer's
// origin and everything measured from it so that the image keeps its place on the canvas.
void NormalizeBorder(layer* l, int canvasHeight, int canvasWidth) {
    if (l == nullptr || !BoundsKindApplies(l) || !l->is_floating) return;
    if (l->kind == kCruiserImage && l->is_reference) return;
    l->frame_h = int16_t(l->bounds.left - l->h);
    l->frame_v = int16_t(l->bounds.top - l->v);

    const int rows = tile_store::tiles_down(l->pixel_db.get());
    const int columns = tile_store::tiles_across(l->pixel_db.get());
    TileRange content{};
    // For an empty layer this inverted range makes rows - 1 or columns - 1 tiles free on every
    // side, leaving the margins as the main limit on removal.
    if (!find_layer_tile_bounds(l, content.top, content.left, content.bottom, content.right))
        content = TileRange{rows - 1, columns - 1, 0, 0};
    // A margin is how far the planes reach past the canvas edge: v = -100 gives 100 above, and
    // with height 900 on a canvas 600 high, 200 below.
    const int top = BorderChange(-l->v, content.top);
    const int left = BorderChange(-l->h, content.left);
    const int bottom = BorderChange(l->v + l->height - canvasHeight, rows - content.bottom - 1);
    const int right = BorderChange(l->h + l->width - canvasWidth, columns - content.right - 1);
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;

    if (!tile_store::resize(l->pixel_db.get(), top, left, bottom, right)) return;
    // The other planes follow; one that can't undoes the whole change.
    picture_database* done[4] = {};
    // Records the planes already resized, so that a failure can apply the negated changes to them
    // and to the pixel plane. The layer's own fields are not touched until every plane has
    // succeeded.
    int doneCount = 0;
    for (picture_database* db : {&l->water_db, &l->wet_db, &l->marker_db, &l->depth_db}) {
        if (!db->valid()) continue;
        if (!tile_store::resize(db->get(), top, left, bottom, right)) {
            for (int i = 0; i < doneCount; ++i)
                tile_store::resize(done[i]->get(), -top, -left, -bottom, -right);
            tile_store::resize(l->pixel_db.get(), -top, -left, -bottom, -right);
            return;
        }
        done[doneCount++] = db;
    }

    l->height = int16_t(l->height + (top + bottom) * RIP::kTileSize);
    l->width = int16_t(l->width + (left + right) * RIP::kTileSize);
    // Only changes at the top or left move the plane origin. One tile added on the left lowers h
    // by kTileSize and raises frame_h by the same, so their sum, the frame's canvas position,
    // stays put.
    if (top != 0 || left != 0) {
        const int dh = left * RIP::kTileSize, dv = top * RIP::kTileSize;
        l->h = int16_t(l->h - dh);
        l->v = int16_t(l->v - dv);
        l->frame_h = int16_t(l->frame_h + dh);
        l->frame_v = int16_t(l->frame_v + dv);
        // The offset is in 16.16 fixed point, horizontal first.
        int offset[2] = {dh * 65536, dv * 65536};
        Registered<IMasks>::get().translate_frisket_queue(&l->frisket_queue, offset);
        if (!EmptyRect(&l->selection_bounds))
            OffsetRect(&l->selection_bounds, int16_t(dh), int16_t(dv));
    }
    // Removed tiles may have left the bounds reaching past the planes, so they are clipped in
    // plane coordinates, using the new origin and size, and then moved back to the canvas.
    Rect b = l->bounds;
    OffsetRect(&b, int16_t(-l->h), int16_t(-l->v));
    b.top = std::max<int16_t>(b.top, 0);
    b.left = std::max<int16_t>(b.left, 0);
    b.bottom = std::min<int16_t>(b.bottom, l->height);
    b.right = std::min<int16_t>(b.right, l->width);
    OffsetRect(&b, l->h, l->v);
    l->bounds = b;
}

} // namespace

// Measures margins against the main canvas and does nothing when there is none;
// normalize_orphan_layer_border takes the size from its caller instead.
void normalize_layer_border(layer* l) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    NormalizeBorder(l, c->height, c->width);
}

void normalize_orphan_layer_border(layer* l, int canvas_height, int canvas_width) {
    NormalizeBorder(l, canvas_height, canvas_width);
}

} // namespace Zantiq::Orvella::Picture
