// The paint bucket's script lines: the options (three forms), the limit
// rectangle, the click (two forms), the old seed-fill data, the filled
// rectangle and the cel threshold parameter; each token's fields are read
// against the header's length and range-checked before playback uses them.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kOrvella3PaintbucketOptionsScriptLine{"proc_orvella3_paintbucket_options", 23, "paint_bucket_options_3", -1, nullptr, -1, 116, 0x0101, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kOrvella3PaintbucketDownScriptLine{"proc_orvella3_paintbucket_down", 23, "paint_bucket_click_3", -1, nullptr, -1, 117, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSeedFillDataScriptLine{"proc_seed_fill_data", 23, "seed_fill_data", -1, nullptr, -1, 75, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kLimitRectScriptLine{"proc_limit_rect", 23, "paint_bucket_limit_rect", -1, nullptr, -1, 88, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kPaintbucketOptionScriptLine{"proc_paintbucket_option", 23, "paint_bucket_options", -1, nullptr, -1, 51, 0x0101, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kPaintbucketDownScriptLine{"proc_paintbucket_down", 23, "paint_bucket_click", -1, nullptr, -1, 52, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRectangleFillScriptLine{"proc_rectangle_fill", 23, nullptr, -1, nullptr, -1, 14, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kOrvella5PaintbucketOptionsScriptLine{"proc_orvella5_paintbucket_options", 23, "paint_bucket_options_5", -1, nullptr, -1, 266, 0x0101, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// Script-editor labels (string list 24) of the magic wand's tolerance,
// feather and antialiasing, the bucket's and the wand's lines.
inline constexpr short kToleranceLabel = 407, kFeatherLabel = 408, kAntialiasLabel = 409;

// What a click records: the options in force, the limit rectangle and the
// click point (target picture coordinates).
void rec_bucket_options();
void rec_bucket_limit(const Rect& limit);
void rec_bucket_click(int x, int y);

bool proc_bucket_options_5(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_bucket_limit_rect(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_bucket_click_3(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_bucket_options_3(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_bucket_options(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_bucket_click(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_seed_fill_data(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_rectangle_fill(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_threshold_slider(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches (or detaches) the handlers above to their vocabulary entries.
void attach_bucket_scripts(bool attach);

} // namespace Zantiq::Orvella::Selection
