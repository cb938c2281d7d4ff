// Row compositing of a document: one span of a row of the canvas with every
// visible layer over it, in stacking order, as export, the clipboard, the
// previews and the brush read it. Each layer goes through the raster store's
// composite methods with the one set-up the window uses, so the rows show the
// pixels the window shows at 1:1.
#pragma once

#include <cstdint>
#include <memory>

class canvas;
class cruiser;
class picture;

namespace layers {

// The longest span a composite takes.
constexpr int kMaxSpan = 16384;

// Hands a layer's composite settings to the raster store (calling thread, or
// every thread outside a parallel region).
void float_combine_setup(cruiser* item, bool keep_alpha, bool no_view_mask);

// Lays a picture's undried wet paint, then its marker paint, over a row of
// its pixels (picture coordinates), as the window does; `scratch` takes a row.
void apply_picture_wet_paint(picture* p, int row, int column, int count, uint32_t* pixels,
                             uint32_t* scratch);

// Applies the layer mask of `item` (when one is in use) to `count` pixels of
// `p` from (`row`, `column`) in the layer's own coordinates: each pixel's
// transparency grows where the mask hides the layer.
void apply_layer_mask(cruiser* item, picture* p, int row, int column, int count, uint32_t* pixels,
                      picture* companion = nullptr);

// Sets the mask byte of every pixel of a span, keeping its colour.
int set_buffer_alpha(uint32_t* span, uint8_t value, int length);

// The module's row buffers and the cached depth row of the surface lighting.
class RowCompositor {
public:
    // Allocates the buffers; false when they can't be had.
    bool init();
    bool ready() const { return mItem != nullptr; }
    // Forgets the cached depth row.
    void composite_start() { mLastRow = mLastColumn = mLastLength = -1; }

    // `length` pixels of the composite of `row` from `column`, all inside the
    // canvas. False when the span is out of range or a row can't be read.
    bool pb_get_composited(canvas* c, int row, int column, int length, uint32_t* out,
                           bool vectors_need_raster, bool keep_alpha, bool canvas_unmasked);
    // The same for spans partly or wholly outside the canvas; the outside
    // takes the window's background colour.
    bool pb_get_composited_extended(canvas* c, int row, int column, int length, uint32_t* out);
    // A picture's own row with its wet paint (the canvas rule for the
    // document canvas, the layer rule otherwise).
    bool get_wet_combined(picture* p, int row, int column, int length, uint32_t* out);

    // The depth composite of a row (canvas heights, then each visible layer's
    // by its depth method) into `out`.
    bool depth_row(canvas* c, int row, int column, int length, uint32_t* out);

private:
    struct span_state;
    // The layers over the canvas row in `out`, the surface light and the
    // final pass over the mask bytes.
    bool composite(canvas* c, int row, int column, int length, uint32_t* out, span_state& s);
    bool composite_item(cruiser* item, cruiser* companion, int row, int column,
                        int length, uint32_t* out, span_state& s);
    bool composite_pixels(cruiser* item, picture* p, picture* companion, int row, int column,
                          int offset, int count, uint32_t* out, span_state& s);
    void composite_vector(cruiser* item, int row, int column, int length, uint32_t* out,
                          span_state& s);
    // The light keeps each pixel's mask byte, masked canvas or not.
    bool light_row(canvas* c, int row, int column, int length, uint32_t* out);

    std::unique_ptr<uint32_t[]> mPixels; // the four pixel buffers in one block
    std::unique_ptr<uint8_t[]> mMaskRow;
    uint32_t* mItem = nullptr;   // the current layer's span
    uint32_t* mItem2 = nullptr;  // a second layer span (companions, depth colours)
    uint32_t* mDepth = nullptr;  // this row's depth composite (one pixel on the left too)
    uint32_t* mLastDepth = nullptr;
    int mLastRow = -1, mLastColumn = -1, mLastLength = -1;
};

} // namespace layers
