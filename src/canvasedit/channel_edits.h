// Feathering, inverting and clearing the current channel of the main canvas
// (the selection, a layer's transparency, a channel of the document or of a
// layer, or a layer mask), each as one undo step recorded as one script
// token, with the feather radius dialog and the parts New From shares: a
// channel's place on the canvas and the row buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFeatherMaskScriptLine{"proc_feather_mask", 34, "feather_selection", 0, "feather_mask", 1, 112, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kClearMaskScriptLine{"proc_clear_mask", 34, "clear_the_mask", -1, nullptr, -1, 142, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kInvertMaskScriptLine{"proc_invert_mask", 34, "invert_the_mask", -1, nullptr, -1, 143, 0x0002, 0, -1, false, nullptr};

struct mask_entry;

namespace Zantiq::Orvella::CanvasEdit {

inline constexpr short kFeatherMaskToken = kFeatherMaskScriptLine.token;
inline constexpr short kClearMaskToken = kClearMaskScriptLine.token;
inline constexpr short kInvertMaskToken = kInvertMaskScriptLine.token;
inline constexpr const wchar_t* kFeatherLayout = L"Feather Selection";
inline constexpr const char* kFeatherNumberSource = "feather-entry-number";
// The largest radius the dialog accepts, and the largest a script line or a
// token may give (pixels).
inline constexpr double kMostDialogFeather = 50.0;
inline constexpr double kMostScriptFeather = 127.0;

// The settings the channel edits keep while the program runs. Main thread.
struct ChannelEditSettings {
    // The last feather radius, 16.16 pixels.
    int32_t feather_amount = 3 << 16;
    // Set by a test: the next that many row-buffer allocations fail as if
    // memory were short.
    int failing_row_buffers = 0;
};
ChannelEditSettings& channel_edit_settings();

// Row buffers of `width` pixels (and bytes), made without throwing; false
// (nothing kept) when memory is short.
bool make_row_buffers(int width, std::vector<uint32_t>* a, std::vector<uint32_t>* b, std::vector<uint8_t>* bytes);

// Where a channel entry's values lie: its database and the canvas rectangle
// it covers (a database position is the canvas position minus the
// rectangle's corner). False for the selection and for an entry without a
// database.
struct ChannelPlace {
    RIP::IPictureDatabase* database = nullptr;
    Rect area = {0, 0, 0, 0};
};
bool channel_place(Picture::canvas* c, const mask_entry* entry, ChannelPlace& out);
// Whether the kind is a channel of the document or of a layer, or a layer mask.
bool is_channel_kind(int kind);
// Opens the undo step that keeps the entry's channel values; false when none
// could be opened (alert shown by the opener).
bool open_channel_undo(Picture::canvas* c, const mask_entry* entry, short code);
// Closes the undo step an edit opened (when `opened`). An edit that did not
// finish takes its step back whole and clears `aborted`; only a `failed` one
// (out of memory, the store refused) is reported. Returns `finished`.
bool close_edit_step(bool opened, bool finished, bool failed);
// Whether path selections make the canvas's active selection (so that each
// written row must be limited by them).
bool selection_limited_by_paths(const Picture::canvas* c);

// Asks for the radius in the "Feather Selection" dialog, starting from
// `amount` (16.16); a radius above 50 pixels is refused with a warning and
// the dialog comes back. False when cancelled.
bool get_feather_mask(int32_t& amount);

// Each returns true when it changed the document (and recorded its token).
bool feather_mask(bool use_set_amount, bool selection);
bool feather_this_mask(mask_entry* entry, bool use_set_amount, bool selection);
bool invert_the_mask();
bool invert_this_mask(mask_entry* entry);
bool clear_the_mask();
bool clear_this_mask(mask_entry* entry);

} // namespace Zantiq::Orvella::CanvasEdit
