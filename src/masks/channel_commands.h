// New, Delete and Duplicate Channel with their undo and script lines, and
// how a script names a channel. Each command is recorded while recording is
// on and played back from its token; a script names a channel by its kind and
// its place among the entries of that kind in the main canvas's list.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "picture/undo_codes.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kNewMaskScriptLine{"proc_new_mask", 24, "new_mask", -1, nullptr, -1, 269, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDeleteMaskScriptLine{"proc_delete_mask", 24, "delete_mask", -1, nullptr, -1, 270, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDeleteLayerMaskScriptLine{"proc_delete_layer_mask", 24, "delete_layer_mask", -1, nullptr, -1, 330, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCopyMaskScriptLine{"proc_copy_mask", 24, "copy_mask", -1, nullptr, -1, 273, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSelectMaskScriptLine{"proc_select_mask", 24, "select_mask", -1, nullptr, -1, 282, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kMaskAttributesScriptLine{"proc_mask_attributes", 24, "mask_attributes", -1, nullptr, -1, 290, 0x0002, 0, -1, false, nullptr};

struct mask_entry;
struct session_channel;
struct token_header;

// The 1-based place of an entry among the entries of its kind in the main
// canvas's list; -1 when the list does not hold it.
short get_mask_script_index(mask_entry* entry);
// The entry a script reference names; null when there is none (an index of
// 0 or less names nothing).
mask_entry* get_scripted_mask(short kind, short index);

// New Channel: an all-0 canvas channel with the default name, current and shown.
void do_new_mask();
// Delete Channel: the main canvas's current entry.
void do_delete_mask();
// Deletes a canvas or layer channel (the undo entry keeps it) or the current
// layer's layer mask. The composite is never deleted.
void do_delete_this_mask(mask_entry* entry);
// Copies the current entry's values into a new canvas channel, or over the
// destination entry's channel, which then takes the source's display
// settings (its name stays).
void do_duplicate_mask(bool new_channel, mask_entry* destination);

// Opens an undo entry of `kind` named by `token` on the document and gives
// it with its canvas set; null when none can be had (after the stop alert
// `alert` when the undo step could not be opened).
Zantiq::Orvella::Picture::undo_stack_entry*
OpenChannelUndoEntry(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::undo_op kind,
                     short token, short alert);

// Script handlers of "new_mask", "delete_mask" and "copy_mask".
bool proc_new_mask(short request, session_channel* channel, token_header* header, char** text,
                   bool alternate);
bool proc_delete_mask(short request, session_channel* channel, token_header* header, char** text,
                      bool alternate);
bool proc_copy_mask(short request, session_channel* channel, token_header* header, char** text,
                    bool alternate);

// The script tokens of the channel commands (and of the layer-mask deletion
// they record).
inline constexpr short kNewMaskToken = kNewMaskScriptLine.token;
inline constexpr short kDeleteMaskToken = kDeleteMaskScriptLine.token;
inline constexpr short kCopyMaskToken = kCopyMaskScriptLine.token;
inline constexpr short kSelectMaskToken = kSelectMaskScriptLine.token;
inline constexpr short kMaskAttributesToken = kMaskAttributesScriptLine.token;
inline constexpr short kDeleteLayerMaskToken = kDeleteLayerMaskScriptLine.token;
// The script list's labels of a channel line's kind and index fields.
inline constexpr short kMaskKindLabel = 428, kMaskIndexLabel = 429;

namespace Zantiq::Orvella::Masks {

// Attaches (or detaches) the channel commands' and the channel list's
// script handlers to the script vocabulary.
void attach_channel_scripts(bool attach);

// Records a token of 16-bit fields for every recording session.
void record_short_token(short token, const int16_t* values, int count);

} // namespace Zantiq::Orvella::Masks
