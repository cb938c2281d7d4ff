// A block of a picture's paint read once through the picture suite, and
// sampled as the suite's interpolated read samples the picture: a brush that
// takes many interpolated samples around a dab reads the rows once and
// calls no suite per sample. Plain C, as an outside plug-in's would be.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Rows top..top+height-1 and columns left..left+width-1 of a picture of
// picture_height x picture_width, `width` words a row.
typedef struct PaintBlock {
    const uint32_t* pixels;
    int top, left, width, height;
    int picture_height, picture_width;
    int whiten; /* a layer: its fully transparent black reads as white */
} PaintBlock;

// Reads the block's rows of `picture` (its colour plane) into `memory`
// (width x height words) and points the block at them; `whiten` is set when
// the picture is a layer rather than the current canvas.
void paint_block_read(const XqzPictureSuite* pictures, XqzPicture picture, PaintBlock* block, uint32_t* memory);

// Whether the sixteen pixels the sample at (x, y) (16.16) weighs lie in the
// block, so that paint_block_sample gives what the picture suite's
// interpolated read of the picture gives.
int paint_block_holds(const PaintBlock* block, int32_t x, int32_t y);

// The paint at (x, y) (16.16), interpolated from the sixteen pixels around it
// as the picture suite's interpolated read does; pixels beyond the block are
// held to its edge. The block is one paint_block_read() has read.
uint32_t paint_block_sample(const PaintBlock* block, int32_t x, int32_t y);

// paint_block_sample() at (x, y) into `out` where the block holds the
// sample (1), as paint_block_holds() tells; else 0, `out` left alone.
int paint_block_sample_held(const PaintBlock* block, int32_t x, int32_t y, uint32_t* out);

// paint_block_sample() at each of the `count` points (x[i], y[i]) into
// out[i]. With `held` not null, only where the block holds the sample, as
// paint_block_sample_held() tells: held[i] is 1 there; elsewhere 0 and out[i]
// is left alone.
void paint_block_sample_points(const PaintBlock* block, const int32_t* x, const int32_t* y, int32_t count,
                               uint32_t* out, uint8_t* held);

// Whether the samples take the AVX2 form (they do where the processor has it):
// `on` where the processor has it. The program's start-up holds it to the
// level the other kernels run at; tests compare the forms. Returns the form
// now in use (1 AVX2). Not for use while samples are taken on other threads.
int paint_block_set_avx2(int on);
// The form in use (1 AVX2).
int paint_block_avx2(void);

#ifdef __cplusplus
}
#endif
