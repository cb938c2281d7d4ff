// The kaleidoscope layer's fold of the picture beneath it.
#include "plugins/builtin/kaleidoscope_fold.h"

#include <string.h>

// The two runs always fill exactly the left half: for width 100, row 10 takes 40 pixels along from
// column 10 and 10 down column 10, while row 70 takes none along and 50 down.
KaleidoRowReads kaleido_row_reads(int row, int width) {
    const int half = width / 2;
    KaleidoRowReads reads;
    reads.along_first = (int16_t)row;
    reads.along_count = (int16_t)(row < half ? half - row : 0);
    reads.down_count = (int16_t)(row < half ? row : half);
    return reads;
}

int kaleido_last_row(int height) { return height / 2; }

void kaleido_finish_row(uint32_t* row, int width) {
    const int half = width / 2;
    for (int x = 0; x < half; ++x) row[width - 1 - x] = row[x];
    // For width 5 the loop copies positions 0 and 1 to 4 and 3, and position 2 takes position 1.
    // Width 1 has no left half, so its pixel keeps what the caller put there.
    if ((width & 1) != 0 && half > 0) row[half] = row[half - 1];
    for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
}

static uint32_t beneath_at(const uint32_t* beneath, int w, int h, ptrdiff_t stride, int v, int c) {
    if (v < 0 || c < 0 || v >= h || c >= w) return 0xFFFFFFFFu;
    return beneath[(ptrdiff_t)v * stride + c];
}

void kaleido_fold_picture(const uint32_t* beneath, int beneath_width, int beneath_height, ptrdiff_t beneath_stride,
                          int width, int height, uint32_t* out, ptrdiff_t out_stride) {
    if (width <= 0 || height <= 0) return;
    const int last = kaleido_last_row(height);
    for (int j = 0; j <= last && j < height; ++j) {
        uint32_t* row = out + (ptrdiff_t)j * out_stride;
        const KaleidoRowReads reads = kaleido_row_reads(j, width);
        memset(row, 0, sizeof(uint32_t) * (size_t)width);
        // The block copy needs the whole run inside the picture. Otherwise each pixel is tested,
        // and those past the edge come back white.
        if (j < beneath_height && reads.along_count > 0 && j + reads.along_count <= beneath_width) {
            memcpy(row + j, beneath + (ptrdiff_t)j * beneath_stride + j, sizeof(uint32_t) * (size_t)reads.along_count);
        } else {
            for (int i = 0; i < reads.along_count; ++i)
                row[j + i] = beneath_at(beneath, beneath_width, beneath_height, beneath_stride, j, j + i);
        }
        for (int i = 0; i < reads.down_count; ++i)
            row[i] = beneath_at(beneath, beneath_width, beneath_height, beneath_stride, i, j);
        kaleido_finish_row(row, width);
        // Row 0 has no partner, since row `height` lies outside the layer, and an even height's
        // middle row is its own. Height 5 writes row 1 again at 4 and row 2 at 3.
        if (j > 0 && height - j != j) memcpy(out + (ptrdiff_t)(height - j) * out_stride, row, sizeof(uint32_t) * (size_t)width);
    }
}
