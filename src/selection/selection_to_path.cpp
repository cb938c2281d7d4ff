// Tracing the pixel selection into paths, and its token.
#include "selection/selection_to_path.h"

#include "picture/canvas.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace selection {

namespace {

constexpr short kTransformToken = 285;

} // namespace

bool selection_to_path(canvas* c) {
    if (c == nullptr || !c->has_mask_selection || (c->frisket_queue.next && !emptyqueue(&c->frisket_queue)))
        return false;
    if (!SelectionTracer::get().trace_selection(c)) return false;
    rec_token(kTransformToken);
    return true;
}

bool proc_transform_selection(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        if (!assure_eol(text)) return false;
        const token_header h{uint16_t(kTransformToken), 0, 8};
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
        return true;
    }
    case kRequestWrite:
        script_output("transform_selection\n");
        return true;
    case kRequestReplay:
        // Nothing traced is not a failure of the script.
        selection_to_path(canvas::GetCanvasMainBuffer());
        return true;
    default:
        return true;
    }
}

} // namespace selection
