// Layer masks: the 8-bit mask a layer carries, which scales the opacity of
// the layer's pixels wherever the layer is drawn, sampled or exported. Making,
// copying and disposing of masks, the per-thread apply tiles that compositing
// reads, and the drawing origin that lets brushes paint into a mask.
#pragma once

#include <cstdint>

#include "masks/channel_list.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Masks {

// One apply tile: 240 rows of 960 mask values, one buffer a thread.
inline constexpr int kApplyTileRows = 240;
inline constexpr int kApplyTileColumns = 960;
inline constexpr size_t kApplyTileBytes = size_t(kApplyTileRows) * size_t(kApplyTileColumns);

// A layer pixel (transparency in the top byte, 255 fully transparent) seen
// through mask value m: the coverage is scaled by m / 256, so 255 over an
// opaque pixel leaves transparency 1. Fully transparent pixels stay.
inline uint32_t apply_mask_value(uint32_t pixel, uint8_t m) {
    const uint32_t t = pixel >> 24;
    if (t == 255) return pixel;
    const uint32_t coverage = (uint32_t(m) * (255 - t)) >> 8;
    return (pixel & 0x00FFFFFFu) | (255 - coverage) << 24;
}

// Makes a layer's mask: the database covers `full` (canvas coordinates), every
// value `fill`; layer_rect is the layer's bounds. False, nothing changed, when
// the layer already has a mask, the rectangle is empty or memory is short.
// This is what the layers panel's create operation runs.
bool create_layer_mask(Picture::cruiser* layer, const Rect& full, uint8_t fill);

// Runs a layer-mask create operation through the layers panel, so that the
// panel hears of the new mask. Registered by the program; the headless
// default makes the mask directly.
class ILayerMaskCreation {
public:
    virtual ~ILayerMaskCreation() = default;
    // The mask of `layer` over the union of `a` and `b`, filled with `fill`.
    virtual bool create(Picture::canvas*, Picture::cruiser* layer, const Rect& a, const Rect& b, uint8_t fill);
};
using LayerMaskCreation = Registered<ILayerMaskCreation>;

} // namespace Zantiq::Orvella::Masks

// ---- making, copying and disposal
// A new mask for `layer` over its bounds and `r`, filled with `fill`; false
// for a missing layer or one that already has a mask.
bool new_layer_mask(Zantiq::Orvella::Picture::cruiser* layer, Rect r, unsigned char fill);
// The same on the given canvas with both rectangles (the file readers give
// the mask rectangle they read and one of their own).
bool initialize_layer_mask(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* layer, Rect a, Rect b, unsigned char fill);
// Gives `to` a copy of `from`'s mask, replacing any it had; true when both
// already share one mask. False when an argument is missing or the copy
// cannot be made.
bool copy_layer_mask(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* from, Zantiq::Orvella::Picture::cruiser* to, Rect r);
// A mask whose values, once written, lie within a small rectangle (at most a
// quarter of a tile's words) keeps that rectangle alone instead of its
// tiles (RIP::IPictureDatabase::KeepSmallCellsAsPatches): a small mask costs
// its values. A mask of more than a few cells is left as it is.
void keep_small_mask_as_patches(layer_mask* m);
// Frees a mask no layer holds (its tiles, apply buffers and the object).
void dispose_layer_mask(layer_mask* m);
// Frees a layer's mask and leaves the layer without one.
void dispose_layer_mask(Zantiq::Orvella::Picture::cruiser* layer);

// ---- painting into a mask
// The origin strokes are placed from: the mask's full rectangle's corner when
// the entry being painted is the layer's layer mask, otherwise the layer's own
// origin. A null layer means the main drawing picture (0 when there is none).
short GetOrgX(Zantiq::Orvella::Picture::cruiser* layer, const mask_entry* drawing_mask);
short GetOrgY(Zantiq::Orvella::Picture::cruiser* layer, const mask_entry* drawing_mask);

// ---- reading through a mask
// The mask values of a layer for `count` canvas columns from (row, left);
// outside the mask's rectangle the outside value. False when the store could
// not serve a run (the values are then the outside value there).
bool layer_mask_row(const layer_mask* m, int row, int left, int count, uint8_t* out);

// ---- pixels and masks
// Multiplies the coverage of the layer's pixels by its mask, row by row over
// the layer's bounds (the mask stays). A vector layer's mask-cache picture is
// changed in its place. False without a layer, a mask or row memory, or when
// a row cannot be read or written (rows before it stay changed).
bool apply_layer_mask(Zantiq::Orvella::Picture::cruiser* layer);
// Gives `to` a mask made of `from`'s opacity (255 - transparency) over
// `from`'s bounds, covering `cover` too (fill 0); the same layer's mask is
// reused. With `clear`, the pixels that gave any opacity become opaque, so
// the look stays while the opacity moves into the mask. False on missing
// arguments or memory, or a row the store cannot serve.
bool copy_transparency_to_layer_mask(Zantiq::Orvella::Picture::picture* from, Zantiq::Orvella::Picture::picture* to, Rect cover, bool clear);
