// Row compositing of a document: one span of a row of the canvas with every
// visible layer over it, in stacking order, as export, the clipboard, the
// previews and the brush read it. Each layer goes through the raster store's
// composite methods with the one set-up the window uses, so the rows show the
// pixels the window shows at 1:1.
#pragma once

#include <cstdint>
#include <memory>

#include "picture/impasto_shading.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Layers {

// The longest span a composite takes.
constexpr int kMaxSpan = 16384;

// Hands a layer's composite settings to the raster store (calling thread, or
// every thread outside a parallel region).
void float_combine_setup(Picture::cruiser* item, bool keep_alpha, bool no_view_mask);

// Lays a picture's undried wet paint, then its marker paint, over a row of
// its pixels (picture coordinates), as the window does; `scratch` takes a row.
void apply_picture_wet_paint(Picture::picture* p, int row, int column, int count, uint32_t* pixels,
                             uint32_t* scratch);

// Applies the layer mask of `item` (when one is in use) to `count` pixels of
// `p` from (`row`, `column`) in the layer's own coordinates: each pixel's
// transparency grows where the mask hides the layer.
void apply_layer_mask(Picture::cruiser* item, Picture::picture* p, int row, int column, int count, uint32_t* pixels,
                      Picture::picture* companion = nullptr);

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
    bool pb_get_composited(Picture::canvas* c, int row, int column, int length, uint32_t* out,
                           bool vectors_need_raster, bool keep_alpha, bool canvas_unmasked);
    // The same for spans partly or wholly outside the canvas; the outside
    // takes the window's background colour.
    bool pb_get_composited_extended(Picture::canvas* c, int row, int column, int length, uint32_t* out);
    // A picture's own row with its wet paint (the canvas rule for the
    // document canvas, the layer rule otherwise).
    bool get_wet_combined(Picture::picture* p, int row, int column, int length, uint32_t* out);

    // The depth composite of a row (canvas heights, then each visible layer's
    // by its depth method) into `out`; the top bytes are left at 255.
    bool depth_row(Picture::canvas* c, int row, int column, int length, uint32_t* out);

    // ---- depth composites and previews (depth_composite.cpp)
    // `length` depth words of a row: the canvas's heights (unless it is
    // hidden), then each visible layer's met before `stop` (null: all). The
    // low 24 bits of a word are the height; the top byte is the lighting
    // weight, how much of the surface light shows there: 255 on the bare
    // surface, lowered to a layer's transparency where a layer without
    // heights covers it, raised to a layer's opacity where a layer with
    // heights (and a depth method other than 0) paints it.
    bool pb_get_depth_composited(Picture::canvas* c, Picture::cruiser* stop, int row, int column, int length,
                                 uint32_t* out);
    // The preview of an effect: fills `rows` x `width` pixels of `bitmap`
    // with the composite of `rect` (its top-left at the first pixel), in
    // which `previewed` shows the words of `preview` (the same geometry as
    // the bitmap) instead of its own pixels. With `whole_layer` the preview
    // covers the layer's whole planes, else its bounds keeping the layer's
    // own transparency. The bitmap outside the canvas takes the window's
    // background colour. False for a bad geometry.
    bool pb_get_composited_bitmap_preview(Picture::canvas* c, uint32_t* bitmap, int rows, int width,
                                          const Rect& rect, const uint32_t* preview,
                                          bool whole_layer, Picture::picture* previewed);

    // ---- composites below a layer, down a column, of a rectangle, of one
    // layer (below_composite.cpp). Layer masks, the first-layer copy and the
    // final passes over the mask bytes are not part of the below and column
    // forms; the canvas is read whether it is hidden or not.
    // The canvas and every layer met before `layer` (every layer when it is
    // not in the document) along a row span inside the canvas, lit by the
    // heights below the layer.
    bool pb_get_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int row, int column,
                                         int length, uint32_t* out);
    // The same down a column: `length` pixels from `first_row`.
    bool pb_get_column_composited_below_floater(Picture::canvas* c, Picture::cruiser* layer, int first_row,
                                                int column, int length, uint32_t* out);
    // The whole composite down a column; with `vectors_need_raster` a shape
    // not marked for rasterisation is left out.
    bool pb_get_column_composited(Picture::canvas* c, int first_row, int column, int length, uint32_t* out,
                                  bool vectors_need_raster);
    // The composite of `rect` (inside the canvas) into `rows` rows of
    // `row_width` pixels (the stride too), the rectangle's top-left at the
    // first pixel: layer masks apply, a shown layer mask does not.
    bool pb_get_composited_bitmap(Picture::canvas* c, uint32_t* bitmap, int rows, int row_width,
                                  const Rect& rect);
    // One picture (a layer or the canvas) alone as it looks: its own row in
    // its own coordinates (outside its planes the planes' fill), its wet
    // paint, and the light of its own heights when the document's surface
    // light is on.
    bool pb_get_layer_rendered(Picture::canvas* c, Picture::picture* p, int row, int column, int length,
                               uint32_t* out);
    // A shape or text alone as it shows (hidden or not), through its layer
    // mask when one is in use: colour not premultiplied, transparency in the
    // mask byte. Drawn over opaque black and over opaque white, the two rows
    // give how much it covers and its colour.
    bool pb_get_vector_rendered(Picture::canvas* c, Picture::cruiser* item, int row, int column, int length,
                                uint32_t* out);

private:
    struct span_state {
        bool vectors_need_raster = false;
        bool keep_alpha = false;
        bool copy_first = false;     // the first pixel layer is copied in unchanged
        bool hidden_canvas = false;  // the output keeps no canvas pixels
        bool liquid_ink = false;
        bool extended = false;
        bool failed = false;
        bool masks = true;           // layer masks and the layer-mask cache apply
        bool final_pass = true;      // the mask bytes' final pass
        bool no_view_mask = false;   // a shown layer mask is not drawn
        bool text_always = false;    // vectors_need_raster leaves text in
        bool lit = true;             // the surface light is laid over the row
        bool canvas_always = false;  // the canvas's heights count when it is hidden
        Picture::cruiser* stop = nullptr;     // the walk ends at this layer
    };
    // What a depth composite takes in: the layer it stops at, whether it
    // makes the lighting weights, and whether the canvas's heights count
    // when the canvas is hidden.
    struct depth_request {
        Picture::cruiser* stop = nullptr;
        bool weights = false;
        bool canvas_always = false;
    };
    bool depth_span(Picture::canvas* c, const depth_request& q, int row, int column, int length,
                    uint32_t* out);
    // The layers of a below or column form over the canvas row in `out`.
    bool below_span(Picture::canvas* c, Picture::cruiser* stop, int row, int column, int length, uint32_t* out,
                    bool vectors_need_raster, bool column_form);
    // Lights a column of composited pixels by the heights below `stop`.
    bool light_column(Picture::canvas* c, Picture::cruiser* stop, int first_row, int column, int length,
                      uint32_t* out);
    // The layers over the canvas row in `out`, the surface light and the
    // final pass over the mask bytes.
    bool composite(Picture::canvas* c, int row, int column, int length, uint32_t* out, span_state& s);
    bool composite_item(Picture::cruiser* item, Picture::cruiser* companion, int row, int column,
                        int length, uint32_t* out, span_state& s);
    bool composite_pixels(Picture::cruiser* item, Picture::picture* p, Picture::picture* companion, int row, int column,
                          int offset, int count, uint32_t* out, span_state& s);
    void composite_vector(Picture::cruiser* item, int row, int column, int length, uint32_t* out,
                          span_state& s);
    // The light keeps each pixel's mask byte, masked canvas or not.
    bool light_row(Picture::canvas* c, int row, int column, int length, uint32_t* out,
                   const depth_request& q);
    // The lighting record of the canvas, or null when its surface light is off.
    const Picture::CEmap* lighting(Picture::canvas* c) const;

    std::unique_ptr<uint32_t[]> mPixels; // the four pixel buffers in one block
    std::unique_ptr<uint8_t[]> mMaskRow;
    uint32_t* mItem = nullptr;   // the current layer's span
    uint32_t* mItem2 = nullptr;  // a second layer span (companions, depth colours)
    uint32_t* mDepth = nullptr;  // this row's depth composite (one pixel on the left too)
    uint32_t* mLastDepth = nullptr;
    int mLastRow = -1, mLastColumn = -1, mLastLength = -1;
    const Picture::cruiser* mLastStop = nullptr;  // the layer the cached heights stop at
    bool mLastCanvasAlways = false;      // and whether they hold a hidden canvas's
};

} // namespace Zantiq::Orvella::Layers
