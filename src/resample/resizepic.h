// The streaming row resampler: changes the size of a raster held anywhere,
// pulling source rows and pushing destination rows through callbacks, one row
// at a time, top to bottom. Enlargements interpolate (bilinear or bicubic),
// reductions in both directions average the area each destination pixel
// covers. Memory is a few rows, never the whole picture.
#pragma once

#include <cstdint>

#include "rip/picture_database.h"

namespace Zantiq::Orvella::Resample {

// Reads the next source row into the buffer, or takes the next destination
// row from it; a write answering 1 stops the run.
using resize_row_proc = short (*)(void* context, void* row);

// Results of resizepic.
constexpr short kResizeDone = 0;
constexpr short kResizeFailed = 1;   // out of memory, or a kind of data it can't resample
constexpr short kResizeStopped = 2;  // the write callback stopped it
constexpr short kResizeAborted = -32768;

// The four-point cubic weights: 256 phases of four 13-bit weights summing to
// 8192, and 4096 phases of float weights. Built once, read-only afterwards.
struct CubicTables {
    int16_t fixed[256][4];
    float real[4096][4];
};
const CubicTables& cubic_tables();

// Heights come before widths. `bicubic` picks the enlargement filter;
// `abortable` asks the user's cancel test after every row. Kinds of data:
// pixels (0, every byte), signed integers (2) and floats (3) clamped to
// [low, high] where bicubic or reduced, masks in the top byte (4), dye triples
// of 10-bit fields (5). Equal sizes copy rows of any kind.
short resizepic(bool bicubic, int source_height, int source_width, int dest_height, int dest_width,
                resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                void* write_context, bool abortable, int kind, double low, double high);

// resizepic of a layer's colour words (top byte transparency): the rows are
// resampled with each colour weighted by its word's coverage (premultiplied
// on the way in, divided again on the way out), so a clear word brings in no
// colour and the layer laid over any background shows what resampling the
// words laid over it gives. Equal sizes copy the rows as they are.
short resizepic_covered(bool bicubic, int source_height, int source_width, int dest_height, int dest_width,
                        resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                        void* write_context, bool abortable);

} // namespace Zantiq::Orvella::Resample
