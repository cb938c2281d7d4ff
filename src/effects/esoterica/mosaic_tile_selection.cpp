// Recolouring, selecting and searching the tiles of a mosaic by the strokes
// of the Change Colour and Select Tiles modes.
#include "effects/esoterica/mosaic_tile_selection.h"

#include <algorithm>
#include <cmath>

#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_mosaic.h"
#include "resources/common_routines.h"
#include "tools/dropper_tool.h"
#include "utility/color_mix.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The 16.16 fraction 1/10.
constexpr unsigned short kTenth = 0x1999;

// A tenth of the way from a to b: the 16.16 fraction 1/10 (0x1999), as the
// colour mix of the drawing core weighs it; mask byte 0.
uint32_t MosaicMixTenth(uint32_t a, uint32_t b) {
    return Utility::mix_colors(a, b, kTenth);
}

// The array holds left, top, right, bottom in 16.16. Edges count as part of the bounds, so two
// that merely share an edge meet: a right edge of 0x50000 touches a left edge of 0x50000.
bool MosaicBoundsMeet(const int32_t* a, const Imaging::TileOutline& b) {
    return !(a[2] < b.left || a[0] > b.right || a[3] < b.top || a[1] > b.bottom);
}

bool MosaicOutlinesMeet(const Imaging::TileOutline& a, const Imaging::TileOutline& b) {
    return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

// Each component is a byte widened to int, so it runs from 0 to 255 and `h` can index a 256-entry
// table directly.
struct MosaicHsv {
    int h, s, v;
};
// The conversion packs hue in bits 24-31, saturation in 16-23 and value in 8-15. The colour's own
// top byte is masked off first, so it cannot affect the result.
MosaicHsv MosaicHsvOf(uint32_t colour) {
    const uint32_t p = Utility::rgb2hsv(colour & 0x00FFFFFFu);
    return {int((p >> 24) & 0xFF), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF)};
}

} // namespace

MosaicRecolour mosaic_recolour_for_keys(MosaicRecolour chosen, bool shift, bool option_or_control) {
    if (chosen == MosaicRecolour::lighten && shift) return MosaicRecolour::darken;
    if (chosen == MosaicRecolour::darken && shift) return MosaicRecolour::lighten;
    if (chosen == MosaicRecolour::main_colour && option_or_control)
        return shift ? MosaicRecolour::lighten : MosaicRecolour::darken;
    // Reached by tint and own_colour whatever keys are held, and by the main colour when only
    // shift is held.
    return chosen;
}

// Collapses both ranges to this one colour; `add` can only widen them afterwards, so a new search
// has to begin here.
void MosaicColourSet::start(uint32_t colour) {
    const MosaicHsv c = MosaicHsvOf(colour);
    std::fill(std::begin(mHues), std::end(mHues), false);
    mHues[c.h] = true;
    mMinSaturation = mMaxSaturation = c.s;
    mMinValue = mMaxValue = c.v;
}

void MosaicColourSet::add(uint32_t colour) {
    const MosaicHsv c = MosaicHsvOf(colour);
    // Colours at either end of the value scale widen only the value range. With saturation
    // 100..100 and value 120..120, adding a colour of value 255 gives 120..255 and leaves
    // saturation and hues alone.
    if (c.v != 0 && c.v != 255) {
        if (c.s != 0) mHues[c.h] = true;
        mMinSaturation = std::min(mMinSaturation, c.s);
        mMaxSaturation = std::max(mMaxSaturation, c.s);
    }
    mMinValue = std::min(mMinValue, c.v);
    mMaxValue = std::max(mMaxValue, c.v);
}

bool MosaicColourSet::contains(uint32_t colour) const {
    const MosaicHsv c = MosaicHsvOf(colour);
    if (c.v < mMinValue || c.v > mMaxValue) return false;
    // Mirrors `add`: at the ends of the scale the value test alone decides.
    if (c.v == 0 || c.v == 255) return true;
    if (c.s < mMinSaturation || c.s > mMaxSaturation) return false;
    // With zero saturation the hue is ignored, just as `add` does not record one for it.
    return c.s == 0 || mHues[c.h];
}

uint32_t MosaicTileSelection::recoloured(uint32_t colour) const {
    switch (mHow) {
    case MosaicRecolour::main_colour: return mLaying.current_colour();
    case MosaicRecolour::darken: return MosaicMixTenth(colour, 0x000000u);
    case MosaicRecolour::lighten: return MosaicMixTenth(colour, 0xFFFFFFu);
    case MosaicRecolour::tint: return MosaicMixTenth(colour, mLaying.current_colour());
    case MosaicRecolour::own_colour: return colour & 0x00FFFFFFu;
    }
    return colour;
}

// No undo step is opened yet, so a stroke that touches no tile leaves neither a step nor a script
// line.
void MosaicTileSelection::recolour_begin(MosaicRecolour how) {
    mHow = how;
    mRecolourOpened = false;
    mRecoloured.clear();
}

bool MosaicTileSelection::recolour_point(Picture::canvas* c, int32_t x, int32_t y) {
    return recolour_tile(c, pick_tile(c, x, y));
}

bool MosaicTileSelection::recolour_tile(Picture::canvas* c, mosaic_tile* t) {
    if (c == nullptr || t == nullptr || t->outline == nullptr) return false;
    // If the step cannot be opened the tile stays unchanged and the flag stays false, so the next
    // point of the stroke tries again.
    if (!mRecolourOpened) {
        if (!init_other_undo(c, Picture::undo_op::mosaic_tiles_coloured, kColorTilesToken, false)) return false;
        mRecolourOpened = true;
    }
    // Must come before the colour changes, since the undo step needs the tile as it was.
    Picture::add_undo_mosaic_colour(t);
    // The top byte is kept and the mix starts from the present colour, so repeated points
    // compound: darkening takes a component of 200 to about 180, then to about 162.
    t->colour = (t->colour & 0xFF000000u) | recoloured(t->colour);
    int32_t bounds[4] = {t->outline->left, t->outline->top, t->outline->right, t->outline->bottom};
    const MosaicTileLocation at = mosaic_tile_centre(bounds);
    // One entry per change, holding the resulting colour, so a tile passed twice appears twice in
    // stroke order.
    mRecoloured.push_back({at.x, at.y, t->colour});
    mLaying.rerender_mosaic_rect(c, bounds, false);
    c->changes = true;
    return true;
}

void MosaicTileSelection::recolour_end(Picture::canvas*) {
    // A stroke that changed nothing has no step to close and no line to record.
    if (!mRecolourOpened) return;
    Picture::done_with_undo();
    mRecolourOpened = false;
    rec_color_tiles(mRecoloured);
    mRecoloured.clear();
}

bool MosaicTileSelection::pick_tile_colour(Picture::canvas* c, int32_t x, int32_t y) {
    const mosaic_tile* t = pick_tile(c, x, y);
    if (t == nullptr) return false;
    Tools::DropperColors::get().SetRGB(t->colour & 0x00FFFFFFu, 0);
    return true;
}

// Turns the 16.16 outline bounds into whole pixels with a margin: a left edge of 10.5 gives 5 and
// a right edge of 20.5 gives 26. The clamps keep the values within the 16-bit fields of Rect. The
// tile must have an outline.
void MosaicTileSelection::invalidateTile(Picture::canvas* c, const mosaic_tile* t) {
    const Imaging::TileOutline& o = *t->outline;
    Rect r{int16_t(std::clamp((o.top >> 16) - 5, -32768, 32767)), int16_t(std::clamp((o.left >> 16) - 5, -32768, 32767)),
           int16_t(std::clamp((o.bottom >> 16) + 6, -32768, 32767)),
           int16_t(std::clamp((o.right >> 16) + 6, -32768, 32767))};
    Picture::inval_picture_rect(c, &r);
}

bool MosaicTileSelection::select_press(Picture::canvas* c, int32_t x, int32_t y) {
    // Both are cleared before the lookup, so a press that misses leaves the following drag with
    // nothing to do.
    mDeselecting = mSelecting = false;
    mosaic_tile* t = pick_tile(c, x, y);
    if (t == nullptr) return false;
    if (t->flags & kMosaicTileSelected) {
        mDeselecting = true;
        t->flags = int16_t(t->flags & ~kMosaicTileSelected);
    } else {
        mSelecting = true;
        t->flags = int16_t(t->flags | kMosaicTileSelected);
    }
    invalidateTile(c, t);
    return true;
}

void MosaicTileSelection::select_drag(Picture::canvas* c, int32_t x, int32_t y) {
    mosaic_tile* t = pick_tile(c, x, y);
    if (t == nullptr) return;
    const bool selected = (t->flags & kMosaicTileSelected) != 0;
    // A tile already in the state the drag is producing is left alone and not redrawn, however
    // many points fall on it.
    if (mDeselecting && selected)
        t->flags = int16_t(t->flags & ~kMosaicTileSelected);
    else if (mSelecting && !selected)
        t->flags = int16_t(t->flags | kMosaicTileSelected);
    else
        return;
    invalidateTile(c, t);
}

bool MosaicTileSelection::colour_press(Picture::canvas* c, int32_t x, int32_t y) {
    mSearching = false;
    const mosaic_tile* t = pick_tile(c, x, y);
    if (t == nullptr) return false;
    mSet.start(t->colour);
    mPress[0] = x;
    mPress[1] = y;
    mSearching = true;
    return true;
}

void MosaicTileSelection::colour_drag(Picture::canvas* c, int32_t x, int32_t y) {
    if (!mSearching) return;
    if (const mosaic_tile* t = pick_tile(c, x, y)) mSet.add(t->colour);
}

void MosaicTileSelection::colour_end(Picture::canvas* c) {
    if (!mSearching) return;
    // Cleared before searching, so later drag or end calls do nothing until another press finds a
    // tile.
    mSearching = false;
    tile_seed_search(c, mPress[0], mPress[1]);
}

// Relies on `mSet` having been filled beforehand. The old selection is dropped first, so when no
// tile lies at the point the canvas ends with none selected.
void MosaicTileSelection::tile_seed_search(Picture::canvas* c, int32_t x, int32_t y) {
    // A null `next` means the list was never initialised, and walking it would dereference null.
    if (c == nullptr || c->mosaic_tiles.next == nullptr) return;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        mosaic_tile* t = Picture::mosaic_tile_of(q);
        // Tiles losing their selection are redrawn here, because the final rectangle covers only
        // the new one.
        if (t->flags & kMosaicTileSelected) invalidateTile(c, t);
        t->flags = int16_t(t->flags & ~(kMosaicTileSelected | kMosaicTileFound));
    }
    mosaic_tile* seed = pick_tile(c, x, y);
    if (seed == nullptr || seed->grout_outline == nullptr) return;
    // The seed is selected without being tested against the set.
    seed->flags = kMosaicTileSelected;
    const Imaging::TileOutline& g = *seed->grout_outline;
    mSelectionBounds[0] = g.left;
    mSelectionBounds[1] = g.top;
    mSelectionBounds[2] = g.right;
    mSelectionBounds[3] = g.bottom;
    // Grows the selection one ring per pass. For touching tiles A, B, C in a row with seed A, the
    // first pass finds B, the second C, and the third marks nothing and ends the loop. Every pass
    // but the last selects at least one tile, so it terminates.
    for (;;) {
        bool marked = false;
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            mosaic_tile* t = Picture::mosaic_tile_of(q);
            // The cheap tests come before the inner walk over the whole list. A tile touching a
            // selected one also meets the bounds around the selection, so this rejects only tiles
            // that could not connect.
            if ((t->flags & kMosaicTileSelected) || t->grout_outline == nullptr || !mSet.contains(t->colour) ||
                !MosaicBoundsMeet(mSelectionBounds, *t->grout_outline))
                continue;
            for (Utility::queue* s = c->mosaic_tiles.next; s != &c->mosaic_tiles; s = s->next) {
                const mosaic_tile* other = Picture::mosaic_tile_of(s);
                if ((other->flags & kMosaicTileSelected) && other->grout_outline &&
                    MosaicOutlinesMeet(*t->grout_outline, *other->grout_outline)) {
                    // Marked as found rather than selected, so tiles later in this pass are
                    // compared only with the selection as it stood when the pass began.
                    t->flags = int16_t(t->flags | kMosaicTileFound);
                    marked = true;
                    break;
                }
            }
        }
        if (!marked) break;
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            mosaic_tile* t = Picture::mosaic_tile_of(q);
            if (!(t->flags & kMosaicTileFound)) continue;
            // Plain assignment selects the tile and clears the found mark together. Its grout
            // outline was checked before marking, so it can be read here.
            t->flags = kMosaicTileSelected;
            const int32_t b[4] = {t->grout_outline->left, t->grout_outline->top, t->grout_outline->right,
                                  t->grout_outline->bottom};
            add_bounds_to_bounds(b, mSelectionBounds);
        }
    }
    const int32_t pixelBounds[4] = {mSelectionBounds[0], mSelectionBounds[1], mSelectionBounds[2],
                                    mSelectionBounds[3]};
    // Rect takes top, left, bottom, right, whereas the bounds are left, top, right, bottom. The
    // shift rounds down, so one is added on the far sides to take in a partly covered pixel.
    Rect r{int16_t(std::clamp(pixelBounds[1] >> 16, -32768, 32767)),
           int16_t(std::clamp(pixelBounds[0] >> 16, -32768, 32767)),
           int16_t(std::clamp((pixelBounds[3] >> 16) + 1, -32768, 32767)),
           int16_t(std::clamp((pixelBounds[2] >> 16) + 1, -32768, 32767))};
    Picture::inval_picture_rect(c, &r);
}

// The pointers refer to the canvas's own tiles and are valid only while those tiles remain
// allocated.
std::vector<mosaic_tile*> MosaicTileSelection::selected_tiles(Picture::canvas* c) {
    std::vector<mosaic_tile*> out;
    if (c == nullptr || c->mosaic_tiles.next == nullptr) return out;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next)
        if (Picture::mosaic_tile_of(q)->flags & kMosaicTileSelected) out.push_back(Picture::mosaic_tile_of(q));
    return out;
}

} // namespace Zantiq::Orvella::Effects
