// Script tokens of the layer list: selecting layers by path (floating_select),
// renaming (floating_name_and_options), opening and closing groups, grouping
// and ungrouping, moving a layer above another (floater_move), showing or
// opening a layer from the panel (floater_list_attributes) and locking or
// unlocking it (floater_list_lock); the paths that name a layer in them; and
// the script's view of the layer tree.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

// The path that names a layer of the canvas: "/" and the layer's position in
// the top-level list, then "/" and a position for each level further in.
// Positions count a list from its last (top) element down, 1, 2, ..., except
// that its first (bottom) element is 0. Empty for a layer not in the canvas.
std::string layer_path_of(Picture::canvas* c, Picture::cruiser* item);
// The layer a path names, or null (an empty, malformed or dangling path).
Picture::cruiser* layer_at_path(Picture::canvas* c, const std::string& path);

// Writes a token: its header (length 8 + the payload's) and the payload
// with the byte-order kind of its values (1 16-bit, 2 32-bit), into the
// channel, or into the recording when the channel is null.
void put_token(session_channel* channel, short token, uint16_t flags, const void* payload = nullptr,
               short length = 0, short kind = 0);

// Recorders used by the operations.
void rec_floater_list_attributes(Picture::canvas* c, Picture::cruiser* item);
void rec_floater_list_lock(Picture::canvas* c, Picture::cruiser* item);
void rec_floating_select(Picture::canvas* c);
void rec_float_name(Picture::cruiser* item, short dv, short dh);

// How a layer selection the user makes is recorded. The vector shapes
// register their item selection path at start-up; until then the selection
// is recorded by its layer paths (floating_select).
class ILayerSelectionRecorder {
public:
    virtual ~ILayerSelectionRecorder() = default;
    // `all_points`: playing it back selects every control point of the
    // selected shapes too.
    virtual void record_layer_selection(Picture::canvas* c, bool /*all_points*/) { rec_floating_select(c); }
};
using LayerSelectionRecorder = Registered<ILayerSelectionRecorder>;

bool proc_float_select(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_float_name(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_float_open_close_group(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate);
bool proc_float_group(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_floater_move(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_floater_list_attributes(short request, session_channel* channel, token_header* header, char** text,
                                  bool alternate);
bool proc_floater_list_lock(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate);

// Attaches the handlers above and registers the script's view of the
// layer tree.
void attach_layer_token_handlers();

} // namespace Zantiq::Orvella::LayerOps
