// Calls into the brush suite's engine slots, made from C: the engine's
// procedures take its own records, which plug-ins see through the plain C
// views of the plug-in header.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t builtin_set_vector_proc(const XqzBrushSuite* suite, XqzVectorProc proc, int32_t kind);
int32_t builtin_set_store_proc(const XqzBrushSuite* suite, XqzStoreProc proc);
int32_t builtin_get_store_proc(const XqzBrushSuite* suite, XqzStoreProc* out);

#ifdef __cplusplus
}
#endif
