// The stacking-order commands on the current layer: to the front (top of its
// group), to the back, forward one and backward one past the next layer that
// overlaps it. Each opens one undo entry and records its token, and only when
// the order changes: a layer already at that end opens no entry and records
// nothing.
#pragma once

#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFloatFrontBackScriptLine{"proc_float_front_back", 22, "floating_bring_to_front", 1, "floating_send_to_back", 0, 94, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatForwardBackwardScriptLine{"proc_float_forward_backward", 22, "floating_forward_one", 1, "floating_backward_one", 0, 95, 0x0006, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Layers {

enum class StackMove { front, back, forward, backward };

// Moves the canvas's current layer; true when the order changed.
bool move_in_stack(Picture::canvas* c, StackMove move);

// Script tokens 94 (floating_bring_to_front / floating_send_to_back) and 95
// (floating_forward_one / floating_backward_one).
bool proc_float_front_back(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
bool proc_float_forward_backward(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate);
void attach_layer_order_script_handlers();

} // namespace Zantiq::Orvella::Layers
