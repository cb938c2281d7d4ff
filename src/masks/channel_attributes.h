// Row and eye clicks of the channel list, the lines "select_mask" and
// "mask_attributes", Channel Attributes with its dialog, and the list's
// scroll metrics. The dialog edits a channel's name, overlay colour and
// opacity and what its values stand for.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

class TKvoStringUTF8;
struct mask_entry;
struct scroll_bar_object;
struct session_channel;
struct token_header;
struct user_mask;

// A click on an entry's row (eye false: the entry becomes current, a hidden
// canvas channel is shown alone) or on its eye (shown or hidden).
void handle_item_click(mask_entry* entry, bool eye);

// Record "select_mask" (on the main canvas only) and "mask_attributes".
void rec_select_mask(Zantiq::Orvella::Picture::picture* p, mask_entry* entry);
void rec_mask_attributes(mask_entry* entry);
bool proc_select_mask(short request, session_channel* channel, token_header* header, char** text,
                      bool alternate);
bool proc_mask_attributes(short request, session_channel* channel, token_header* header,
                          char** text, bool alternate);

// Channel Attributes: the dialog for the current canvas or layer channel.
void do_mask_options();
// Runs the dialog for a channel; on OK the channel's attributes and `name`
// change in one undo step. False when it was cancelled or nothing could be
// changed (no undo step could be opened: nothing changes then).
bool do_mask_attr_dialog(TKvoStringUTF8& name, user_mask* channel);
// Layer Mask Attributes: it has no effect.
void layer_mask_options();

// The layout and the data sources of the Channel Attributes dialog.
inline constexpr const wchar_t* kChannelAttributesLayout = L"Channel Attributes";
inline constexpr const char* kChannelNameSource = "channel-name";
inline constexpr const char* kChannelColorSource = "channel-color";
inline constexpr const char* kChannelOpacitySource = "channel-opacity";
inline constexpr const char* kChannelRepresentsSource = "channel-represents";

// The scroll metrics of the "Mask List": 0, the number of entries, the first
// row shown and the number of rows the list shows.
void mask_scroll_metrics(scroll_bar_object*, unsigned long* minimum, unsigned long* entries,
                         unsigned long* top, unsigned long* rows);
// The height in pixels of the list that shows the channels (its panel sets
// it); until one does, the list counts every entry as shown.
void set_mask_list_height(int16_t pixels);
// The rows the list shows: from its height, or every entry.
int mask_list_rows(int entries);
