// The kaleidoscope layer's eight-fold fold: for each row of the top half,
// which runs of the picture beneath it reads, and how the row is finished
// (mirrored left to right, made opaque) before it is written to the layer
// and, mirrored top to bottom, a second time. Plain C over pixel rows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The two reads that fill positions 0 to width / 2 - 1 of row `row`'s
// buffer: a run along row `row` from column `row` into buffer + `row`, and
// a run down column `row` from row 0 into buffer + 0. After both, position
// x holds the pixel beneath at row min(x, row), column max(x, row). Counts
// stay within the left half, so a layer taller than twice its width never
// reads past the buffer; a count of 0 means no read.
typedef struct KaleidoRowReads {
    int16_t along_first; // the first column of the run along the row
    int16_t along_count;
    int16_t down_count;  // rows 0 to down_count - 1 of column `row`
} KaleidoRowReads;

KaleidoRowReads kaleido_row_reads(int row, int width);

// The last row the fold computes (height / 2); row height - j repeats row j.
int kaleido_last_row(int height);

// Mirrors the left half of a row onto its right half (an odd width's middle
// position repeats the one before it) and clears every pixel's mask byte.
void kaleido_finish_row(uint32_t* row, int width);

// The whole fold over a picture held in memory (`beneath`: the pixels under
// the layer in layer coordinates, `beneath_width` x `beneath_height`, rows
// `beneath_stride` words apart; pixels outside it read as 0xFFFFFFFF, as the
// host gives pixels outside the document) into `out` (width x height, rows
// `out_stride` words apart). The plug-in makes the same reads through the
// picture suite.
void kaleido_fold_picture(const uint32_t* beneath, int beneath_width, int beneath_height, ptrdiff_t beneath_stride,
                          int width, int height, uint32_t* out, ptrdiff_t out_stride);

#ifdef __cplusplus
}
#endif
