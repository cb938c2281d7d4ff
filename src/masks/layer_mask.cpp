// Layer masks: making a mask for a layer, copying and disposing of it, the
// per-thread apply tiles that compositing reads, and reading a mask row for
// the row composite.
#include "masks/layer_mask.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/quickdraw.h"
#include "utility/rects.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace Zantiq::Orvella::Masks {

namespace {


// Stand-in buffer for a thread the mask keeps none for (the thread count grew
// after the mask was made).
uint8_t* SpareApplyTile() {
    thread_local std::unique_ptr<uint8_t[]> spare;
    // The buffer lives as long as its thread and is handed out again on each call, so a tile taken
    // from here holds its values only until the same thread asks for another. When the allocation
    // fails the pointer stays null, the caller gets null, and the next call tries again.
    if (!spare) spare.reset(new (std::nothrow) uint8_t[kApplyTileBytes]);
    return spare.get();
}

} // namespace

// The mask is built completely on its own and reaches the layer only at the end, so each early
// return leaves the layer as it was.
bool create_layer_mask(Picture::cruiser* layer, const Rect& full, uint8_t fill) {
    if (layer == nullptr || layer->mask != nullptr || RectIsEmpty(full)) return false;
    const int width = full.right - full.left, height = full.bottom - full.top;
    auto* m = new (std::nothrow) layer_mask;
    if (m == nullptr) return false;
    // The database is measured in 32-bit words of four mask values, so the width is rounded up: 10
    // columns need (10 + 3) / 4 = 3 words. The fill is repeated in all four bytes, 0x80 becoming
    // 0x80808080.
    Picture::picture_database::new_database(m->database, dynamic_cast<Picture::picture*>(layer), short((width + 3) / 4),
                                   short(height), uint32_t(fill) * 0x01010101u, RIP::tile_data_pixels, false,
                                   0.0, 0.0);
    // Either step can fail alone, so the clean-up drops the apply table and then the database only
    // if it was really made.
    if (!m->database.valid() || !m->initialize_apxApplyCache()) {
        m->dispose_apxApplyCache();
        if (m->database.valid()) m->database.dispose();
        delete m;
        return false;
    }
    m->database.owner = dynamic_cast<Picture::picture*>(layer);
    m->represents = true;
    m->visible = false;
    m->opacity = 0x8000;
    m->color = 0xFFFF0000u;
    m->position_flag = 1;
    m->enabled = true;
    m->outside_value = fill;
    m->layer_rect = layer->bounds;
    m->extent = full;
    // The extent is kept relative to the layer's top left corner, not to the canvas: with the
    // layer at left 100 and `full` starting at 0, extent.left becomes -100.
    OffsetRect(&m->extent, int16_t(-layer->bounds.left), int16_t(-layer->bounds.top));
    layer->mask = m;
    layer->cache_dirty = true;
    return true;
}

// The canvas is not used here; the two rectangles merge into one, which becomes the area the
// database covers.
bool ILayerMaskCreation::create(Picture::canvas*, Picture::cruiser* layer, const Rect& a, const Rect& b, uint8_t fill) {
    return create_layer_mask(layer, Utility::united_rect(a, b), fill);
}

} // namespace Zantiq::Orvella::Masks

// ---------------------------------------------------------------- the class

Rect layer_mask::GetUpdateRect() const {
    // Gives the layer's rectangle in the mask's own coordinates, where the extent's corner is 0,
    // 0. With extent.left -100 and a layer 50 wide, the result runs from column 100 to 150.
    const int height = layer_rect.bottom - layer_rect.top, width = layer_rect.right - layer_rect.left;
    return Rect{int16_t(-extent.top), int16_t(-extent.left), int16_t(height - extent.top),
                int16_t(width - extent.left)};
}

bool layer_mask::initialize_apxApplyCache() {
    // Dropping the old table first lets this run again on a mask that already has one without
    // leaking its buffers.
    dispose_apxApplyCache();
    // A thread's buffer is made when that thread first applies the mask: a
    // mask costs its values, not a tile for every thread the program may run.
    const int count = std::max(1, omp_get_max_threads());
    apxApplyCache = new (std::nothrow) uint8_t*[size_t(count)];
    if (apxApplyCache == nullptr) return false;
    // A null entry means that the thread has no buffer yet; get_apxApplyCache tests for it, and
    // disposal can delete it harmlessly.
    std::fill_n(apxApplyCache, count, nullptr);
    apxApplyCacheCount = count;
    return true;
}

void layer_mask::dispose_apxApplyCache() {
    if (apxApplyCache != nullptr) {
        for (int i = 0; i < apxApplyCacheCount; ++i) delete[] apxApplyCache[i];
        delete[] apxApplyCache;
    }
    // Clearing both fields makes a second disposal do nothing and sends later tile requests to the
    // spare buffer.
    apxApplyCache = nullptr;
    apxApplyCacheCount = 0;
}

uint8_t* layer_mask::get_apxApplyCache() {
    // Outside a parallel region this is 0, so serial code uses the first entry.
    const int thread = omp_get_thread_num();
    if (apxApplyCache != nullptr && thread >= 0 && thread < apxApplyCacheCount) {
        // Each thread makes and reads its own entry alone.
        if (apxApplyCache[thread] == nullptr) apxApplyCache[thread] = new (std::nothrow) uint8_t[Masks::kApplyTileBytes];
        // If the allocation failed, control falls through to the thread's spare buffer instead of
        // giving up.
        if (apxApplyCache[thread] != nullptr) return apxApplyCache[thread];
    }
    return Masks::SpareApplyTile();
}

// Fills the calling thread's buffer with the mask values of the tile whose corner is at canvas
// position (top, left). The next call on that thread overwrites the result, and null comes back
// only when no buffer could be had.
uint8_t* layer_mask::GetApplyTile(short top, short left, Picture::cruiser* source) {
    uint8_t* buffer = get_apxApplyCache();
    if (buffer == nullptr) return nullptr;
    // Filling the whole tile first means that only the part overlapping the mask has to be read
    // below.
    std::memset(buffer, outside_value, Masks::kApplyTileBytes);
    const Rect full = GetFullRect();
    const int height = full.bottom - full.top, width = full.right - full.left;
    const int ro = top - full.top, co = left - full.left;
    const int rs = std::max(ro, 0), re = std::min(ro + Masks::kApplyTileRows, height);
    const int cs = std::max(co, 0), ce = std::min(co + Masks::kApplyTileColumns, width);
    // The run is limited by the mask's right edge and by the room left in the tile. For a tile at
    // left 40 over a mask starting at 100, co is -60 and cs is 0, so values go in from tile column
    // 60 and at most 960 - 60 = 900 fit.
    const int n = std::min(ce - cs, Masks::kApplyTileColumns - (cs - co));
    if (n <= 0) return buffer;
    // A source layer with a mask supplies the values only; the rectangle and the outside value are
    // still this mask's.
    const layer_mask* from = source != nullptr && source->mask != nullptr ? source->mask : this;
    RIP::IPictureDatabase* db = from->database.get();
    if (db == nullptr || !from->database.valid()) return buffer;
    for (int r = rs; r < re; ++r) {
        uint8_t* at = buffer + size_t(r - ro) * Masks::kApplyTileColumns + size_t(cs - co);
        if (db->pb_get_mask_packed(short(r), short(cs), short(n), at, false) != RIP::PixelStatus::done)
            std::memset(at, outside_value, size_t(n));
    }
    return buffer;
}

bool layer_mask::IsLayerMaskSelected(Picture::cruiser* layer, Picture::canvas* c) {
    // The test for a missing layer mask also keeps two null pointers from comparing as equal
    // below.
    if (layer == nullptr || layer->mask == nullptr || c == nullptr || c->current_mask == nullptr) return false;
    return c->current_mask->mask == layer->mask;
}

void layer_mask::layer_mask_trans_rect(Rect& r, short dv, short dh, bool add) {
    // Passing `add` as false undoes an earlier shift by the same distances.
    const int sign = add ? 1 : -1;
    r.top = int16_t(r.top + sign * dv);
    r.bottom = int16_t(r.bottom + sign * dv);
    r.left = int16_t(r.left + sign * dh);
    r.right = int16_t(r.right + sign * dh);
}

// ---------------------------------------------------------------- free functions

bool new_layer_mask(Picture::cruiser* layer, Rect r, unsigned char fill) {
    if (layer == nullptr) return false;
    return initialize_layer_mask(Picture::canvas::GetCanvasMainBuffer(), layer, layer->bounds, r, fill);
}

bool initialize_layer_mask(Picture::canvas* c, Picture::cruiser* layer, Rect a, Rect b, unsigned char fill) {
    if (layer == nullptr || layer->mask != nullptr) return false;
    // The creator is replaceable, so its answer alone is not enough: the layer must really hold a
    // mask, because copy_layer_mask uses it straight away.
    return Masks::LayerMaskCreation::get().create(c, layer, a, b, fill) && layer->mask != nullptr;
}

bool copy_layer_mask(Picture::canvas* c, Picture::cruiser* from, Picture::cruiser* to, Rect r) {
    if (from == nullptr || to == nullptr || from->mask == nullptr) return false;
    // This must come before the disposal below, which would otherwise free the very mask about to
    // be copied.
    if (from->mask == to->mask) return true;
    layer_mask* source = from->mask;
    // The creation below refuses a layer that still has a mask, so the old one goes first; a
    // failure after this point does not bring it back.
    if (to->mask != nullptr) dispose_layer_mask(to);
    if (to->lm_cache != nullptr) to->cache_dirty = true;
    const Rect full = source->GetFullRect();
    if (!initialize_layer_mask(c, to, full, r, source->outside_value)) return false;
    layer_mask* copy = to->mask;
    // The copy's database may be larger than the source's; only the source's
    // area is read once its extent is given to the copy.
    const int width = full.right - full.left, height = full.bottom - full.top;
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    RIP::IPictureDatabase* src = source->database.get();
    RIP::IPictureDatabase* dst = copy->database.get();
    bool ok = src != nullptr && dst != nullptr;
    // Rows and columns start at 0 in both stores, even where `r` made the copy's area begin
    // further up or left. Taking over the source's extent below is what makes those positions mean
    // the same canvas places.
    for (int y = 0; ok && y < height; ++y)
        ok = src->pb_get_mask_packed(short(y), 0, short(width), row.data(), false) == RIP::PixelStatus::done &&
             dst->pb_put_mask_packed(short(y), 0, short(width), row.data()) == RIP::PixelStatus::done;
    copy->position_flag = source->position_flag;
    copy->enabled = source->enabled;
    copy->outside_value = source->outside_value;
    copy->layer_rect = source->layer_rect;
    copy->extent = source->extent;
    // This waits until every row is written, since the small rectangle is found from the stored
    // values.
    if (ok) keep_small_mask_as_patches(copy);
    return ok;
}

void keep_small_mask_as_patches(layer_mask* m) {
    if (m == nullptr || !m->database.valid()) return;
    RIP::IPictureDatabase* db = m->database.get();
    // Only a mask of a few cells: each cell holding a tile is read whole.
    constexpr int kMostCells = 4;
    // A store of 2 by 2 tiles still qualifies, while one of 5 by 1 is left alone.
    if (int(db->TilesAcross()) * db->TilesDown() > kMostCells) return;
    db->KeepSmallCellsAsPatches();
}

// The caller must already have cleared the pointers to this mask, as the object itself is deleted
// here.
void dispose_layer_mask(layer_mask* m) {
    if (m == nullptr) return;
    if (m->database.valid()) m->database.dispose();
    m->dispose_apxApplyCache();
    delete m;
}

void dispose_layer_mask(Picture::cruiser* layer) {
    if (layer == nullptr) return;
    // A reference layer only lets go of the mask its source keeps.
    auto* l = dynamic_cast<Picture::layer*>(layer);
    const bool borrowed = l != nullptr && l->borrows_source_mask();
    layer_mask* m = layer->mask;
    layer->mask = nullptr;
    layer->cache_dirty = true;
    // The layer's mask cache only borrowed the mask.
    if (layer->lm_cache != nullptr && layer->lm_cache->mask == m) layer->lm_cache->mask = nullptr;
    // The mask is freed last, when neither the layer nor its cache points to it any more; a layer
    // without a mask passes null, which does nothing.
    if (!borrowed) dispose_layer_mask(m);
}

// ---------------------------------------------------------------- painting

namespace {

Picture::cruiser* DrawingLayer(Picture::cruiser* layer) { return layer != nullptr ? layer : Picture::main_drawing_picture; }

// The layer is used without a null test, so callers resolve it with DrawingLayer and check it
// first.
bool PaintsMask(Picture::cruiser* layer, const mask_entry* drawing_mask) {
    return drawing_mask != nullptr && drawing_mask->type == mask_layer_mask && layer->mask != nullptr;
}

} // namespace

short GetOrgX(Picture::cruiser* layer, const mask_entry* drawing_mask) {
    layer = DrawingLayer(layer);
    if (layer == nullptr) return 0;
    return PaintsMask(layer, drawing_mask) ? layer->mask->GetFullRect().left : layer->h;
}

short GetOrgY(Picture::cruiser* layer, const mask_entry* drawing_mask) {
    layer = DrawingLayer(layer);
    if (layer == nullptr) return 0;
    return PaintsMask(layer, drawing_mask) ? layer->mask->GetFullRect().top : layer->v;
}

// ---------------------------------------------------------------- rows

bool layer_mask_row(const layer_mask* m, int row, int left, int count, uint8_t* out) {
    // An empty request succeeds even without a mask or buffer; a positive count with either
    // missing fails and writes nothing.
    if (m == nullptr || out == nullptr || count <= 0) return count <= 0;
    std::memset(out, m->outside_value, size_t(count));
    const Rect full = m->GetFullRect();
    // A row above or below the mask is a success, because the outside values already in place are
    // the right answer.
    if (row < full.top || row >= full.bottom) return true;
    // Only the overlap is read: columns 90 to 130 of a mask spanning 100 to 120 give cs 100 and ce
    // 120, so 20 values go in from out + 10 and the rest keep the outside value.
    const int cs = std::max(left, int(full.left)), ce = std::min(left + count, int(full.right));
    if (ce <= cs) return true;
    RIP::IPictureDatabase* db = m->database.get();
    if (db == nullptr || !m->database.valid()) return false;
    uint8_t* at = out + (cs - left);
    // The store takes runs of up to 32767 values.
    for (int x = cs; x < ce;) {
        // A run of 20000 columns is read as 16384 and then 3616.
        const int n = std::min(ce - x, 16384);
        if (db->pb_get_mask_packed(short(row - full.top), short(x - full.left), short(n), at, false) !=
            RIP::PixelStatus::done) {
            // The failed run may have been partly written, so it is reset; the runs after it still
            // hold the outside value from the first fill, while those before it keep what was
            // read.
            std::memset(at, m->outside_value, size_t(n));
            return false;
        }
        at += n;
        x += n;
    }
    return true;
}
