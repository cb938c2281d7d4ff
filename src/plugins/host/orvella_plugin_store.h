// Store procedures of plug-in brushes: the dab as the engine hands it to a
// store procedure, the span walk's procedures, and typed access to the brush
// suite's slots a store procedure calls (the pen rectangle, the engine's
// per-thread buffers, the stroke direction, the grain and clone offsets and
// the span walk). The dab's pixels are read and written through the picture
// suite (GetPictureRow, PutPictureRow, TouchCanvas, TouchRect); the stroke's
// seed and the dab's number are in the brush state (XqzBrushState). Plain C;
// included at the end of orvella_plugin.h.
//
// The slot accessors are macros, like xqzSetVectorProc: the engine's
// procedures take its own records, which plug-ins see through these views.
#ifndef ORVELLA_PLUGIN_STORE_H
#define ORVELLA_PLUGIN_STORE_H

#include <stdbool.h>
#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The dab a store procedure paints: `height` rows of `width` coverage bytes
// (0 outside the dab, 255 full) follow the header; the hot spot is the pixel
// placed on the dab's position.
typedef struct XqzPenHeader {
    int16_t height, width;
    int16_t hot_spot_v, hot_spot_h;
} XqzPenHeader;
#define xqzPenCoverage(pen) ((const uint8_t*)((const XqzPenHeader*)(pen) + 1))

// The span walk's procedures (any may be null). `rect` sets up a context:
// the dab clipped to the walk's clip in picture and in dab coordinates, and
// the picture position of the dab's top-left pixel (`corner`: v, h). `row`
// comes before the spans of each dab row; `span` gets the coverage of the
// row's clipped columns, their count, the first clipped dab column and the
// row. `data` answers the context of the calling thread.
typedef void (*XqzSpanRectProc)(XqzRect* clipped, XqzRect* local, XqzPoint corner, int16_t h_origin,
                                int16_t v_origin, void* context);
typedef void (*XqzSpanRowProc)(int16_t row, void* context);
typedef void (*XqzSpanProc)(uint8_t* coverage, int16_t count, int16_t first_col, int16_t row, void* context);
typedef void* (*XqzSpanDataProc)(void* data);

// The store procedure's type spelled out, as XqzStoreProc (orvella_plugin_dab.h)
// may come after this header.
struct XqzBrushState;
typedef int32_t (*XqzGetStoreProcSlot)(void (**out)(void* stroke, void* pen, XqzPoint at, int* position,
                                                     void* target, struct XqzBrushState* state));
typedef int32_t (*XqzGetPenRectSlot)(void* pen, XqzPoint at, XqzRect* out);
typedef int32_t (*XqzGetBrushBuffersSlot)(uint32_t** work, int16_t* height, int16_t* width, uint32_t** rows,
                                          int16_t* offset, int16_t thread);
typedef int32_t (*XqzNoArgumentSlot)(void);
typedef int32_t (*XqzUpdateCloneOffsetsSlot)(XqzPoint at, bool per_dab);
typedef int32_t (*XqzForAllPenSpansSlot)(void* pen, XqzPoint at, XqzRect* clip, void* data, XqzSpanRectProc rect,
                                         XqzSpanRowProc row, XqzSpanProc span, XqzSpanDataProc thread_data);

// The installed store procedure, null for none (slot 3).
#define xqzGetStoreProc(suite, out) (((XqzGetStoreProcSlot)(suite)->engine_procs1[2])((out)))
// The dab's rectangle in the picture with its hot spot at `at` (slot 11):
// top = at.v - hot_spot_v, left = at.h - hot_spot_h, and the dab's size.
#define xqzGetPenRect(suite, pen, at, out) (((XqzGetPenRectSlot)(suite)->engine_procs11[0])((pen), (at), (out)))
// The engine's scratch buffers of worker `thread` (slot 14): `work` holds
// `height` x `width` pixels; `rows` holds at least 2 x `offset` pixels (a
// row, then from `offset` on the row under it), `offset` being `width`. Both
// are null for a thread index the engine has no buffers for; a procedure
// checks its rectangle against the sizes before it uses them.
#define xqzGetBrushBuffers(suite, work, height, width, rows, offset, thread)                                   \
    (((XqzGetBrushBuffersSlot)(suite)->engine_procs11[3])((work), (height), (width), (rows), (offset), (thread)))
// The stroke's direction, 16.16 radians; kXqzFirstDabDirection at its first
// dab (slot 17).
#define xqzGetStrokeDirection(suite) (((XqzNoArgumentSlot)(suite)->engine_procs17[0])())
#define kXqzFirstDabDirection 0x640000
// The paper grain's and the clone's offsets brought up to date for the dab
// at `at` (slots 18 and 19); a store procedure passes per_dab false.
#define xqzUpdateGrainOffsets(suite) (((XqzNoArgumentSlot)(suite)->engine_procs17[1])())
#define xqzUpdateCloneOffsets(suite, at, per_dab) \
    (((XqzUpdateCloneOffsetsSlot)(suite)->engine_procs17[2])((at), (per_dab)))
// Walks the rows of the dab at `at` inside `clip` (slot 20). With a null
// `thread_data` the rows run in order on the calling thread with `data` as
// the context; otherwise the engine may share the rows out among its
// workers, each taking its context from `thread_data` and calling `rect`
// once before its rows. Procedures run on workers must not call a suite.
#define xqzForAllPenSpans(suite, pen, at, clip, data, rect, row, span, thread_data)                    \
    (((XqzForAllPenSpansSlot)(suite)->engine_procs17[3])((pen), (at), (clip), (data), (rect), (row), \
                                                         (span), (thread_data)))

#ifdef __cplusplus
}
#endif

#endif
