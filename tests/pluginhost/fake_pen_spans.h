// Stand-ins for the engine under a brush plug-in, for its tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plugins/host/orvella_plugin_store.h"

namespace fake_engine {

// Engine procedures a test's brush has no use for.
inline int32_t no_op() { return kXqzNoError; }
inline int32_t clone_offsets(XqzPoint, bool) { return kXqzNoError; }

// A procedure as the engine's table holds it.
template <typename F>
XqzUntypedProc untyped(F* f) {
    return reinterpret_cast<XqzUntypedProc>(f);
}

// The engine's walk of a pen's spans on one thread: the pen clipped to
// `clip`, its rows in order, the context from `thread_data` when given.
inline int32_t pen_spans(void* pen, XqzPoint at, XqzRect* clip, void* data, XqzSpanRectProc rect, XqzSpanRowProc row,
                         XqzSpanProc span, XqzSpanDataProc thread_data) {
    const auto* p = static_cast<const XqzPenHeader*>(pen);
    const int top = at.v - p->hot_spot_v, left = at.h - p->hot_spot_h;
    XqzRect clipped{int16_t(std::max<int>(top, clip->top)), int16_t(std::max<int>(left, clip->left)),
                    int16_t(std::min<int>(top + p->height, clip->bottom)),
                    int16_t(std::min<int>(left + p->width, clip->right))};
    XqzRect local{int16_t(clipped.top - top), int16_t(clipped.left - left), int16_t(clipped.bottom - top),
                  int16_t(clipped.right - left)};
    void* td = thread_data ? thread_data(data) : data;
    if (rect) rect(&clipped, &local, XqzPoint{int16_t(top), int16_t(left)}, p->hot_spot_h, p->hot_spot_v, td);
    auto* coverage = const_cast<uint8_t*>(xqzPenCoverage(pen));
    for (int r = local.top; r < local.bottom; ++r) {
        if (row) row(int16_t(r), td);
        if (span && local.right > local.left)
            span(coverage + r * p->width + local.left, int16_t(local.right - local.left), local.left, int16_t(r), td);
    }
    return kXqzNoError;
}

} // namespace fake_engine
