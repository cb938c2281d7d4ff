// Turning the canvas's pixel selection into a path selection (token 285,
// transform_selection). Paths belong to the path-selection area, which
// registers ISelectionTracer; until it exists no path is traced, and the
// step records nothing.
#pragma once

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

class ISelectionTracer {
public:
    virtual ~ISelectionTracer() = default;
    // Traces the canvas's mask selection into path selections; true when a
    // path selection was made.
    virtual bool trace_selection(Picture::canvas*) { return false; }
};
using SelectionTracer = Registered<ISelectionTracer>;

// Traces the selection when the canvas holds a pixel selection and no path
// selections; true (and the token recorded) when a path came of it.
bool selection_to_path(Picture::canvas* c);

bool proc_transform_selection(short request, session_channel* channel, token_header* header, char** text,
                              bool alternate);

} // namespace Zantiq::Orvella::Selection
