// The brush suite's engine slots as the built-in plug-ins call them.
#include "plugins/builtin/suite_calls.h"

int32_t builtin_set_vector_proc(const XqzBrushSuite* suite, XqzVectorProc proc, int32_t kind) {
    return xqzSetVectorProc(suite, proc, kind);
}

int32_t builtin_set_store_proc(const XqzBrushSuite* suite, XqzStoreProc proc) {
    return xqzSetStoreProc(suite, proc);
}

int32_t builtin_get_store_proc(const XqzBrushSuite* suite, XqzStoreProc* out) { return xqzGetStoreProc(suite, out); }
