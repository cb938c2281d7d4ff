// Tracing the pixel selection into paths, and its token.
#include "selection/selection_to_path.h"

#include "picture/canvas.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "selection/selection_scripts.h"

namespace Zantiq::Orvella::Selection {

namespace {

constexpr short kTransformToken = kTransformSelectionScriptLine.token;
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kTransformLine =
    Zantiq::Orvella::Script::BareLine(kTransformToken, "transform_selection");

} // namespace

// Tests has_mask_selection rather than is_selection, so a selection that was deselected but kept
// its mask can still be traced. A null queue link counts as having no paths.
bool selection_to_path(Picture::canvas* c) {
    if (c == nullptr || !c->has_mask_selection || (c->frisket_queue.next && !emptyqueue(&c->frisket_queue)))
        return false;
    if (!SelectionTracer::get().trace_selection(c)) return false;
    // Recorded only after a path was made, so failed attempts leave no step in the script.
    rec_token(kTransformToken);
    return true;
}

bool proc_transform_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Nothing traced is not a failure of the script.
    return Zantiq::Orvella::Script::HandleBareToken(kTransformLine, [] {
        // The answer is dropped on purpose. A null canvas is caught inside selection_to_path,
        // which also records the step again during playback.
        selection_to_path(Picture::canvas::GetCanvasMainBuffer());
        return true;
    }, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Selection
