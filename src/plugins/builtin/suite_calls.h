// Calls into the brush suite's engine slots, made from C: the engine's
// procedures take its own records, which plug-ins see through the plain C
// views of the plug-in header. And the picture suite's rectangle reads and
// writes, with the row-by-row form where a suite has no tile calls.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t builtin_set_vector_proc(const XqzBrushSuite* suite, XqzVectorProc proc, int32_t kind);
int32_t builtin_set_store_proc(const XqzBrushSuite* suite, XqzStoreProc proc);
int32_t builtin_get_store_proc(const XqzBrushSuite* suite, XqzStoreProc* out);

// Rows top..bottom - 1, columns left..right - 1 of the picture's colour
// plane (all on the picture) into `pixels`, right - left words a row: one
// tile read, which visits each of the store's tiles once, or row by row
// where the suite has no tile read.
void builtin_read_picture_rect(const XqzPictureSuite* pictures, XqzPicture picture, int top, int left, int bottom,
                               int right, uint32_t* pixels);
// The same rectangle written back from `pixels`.
void builtin_write_picture_rect(const XqzPictureSuite* pictures, XqzPicture picture, int top, int left, int bottom,
                                int right, uint32_t* pixels);

#ifdef __cplusplus
}
#endif
