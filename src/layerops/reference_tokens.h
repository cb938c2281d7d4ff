// Script lines of reference layers: free transform, commit transform, a
// reference's whole transform (set_transform) and the transform shapes are
// duplicated with (set_duplicate_transform).
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFreeTransformScriptLine{"proc_free_transform", 32, "free_transform", -1, nullptr, -1, 184, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCommitTransformScriptLine{"proc_commit_transform", 32, "commit_transform", -1, nullptr, -1, 185, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSetTransformScriptLine{"proc_set_transform", 32, "set_transform", -1, nullptr, -1, 183, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSetDuplicateTransformScriptLine{"proc_set_duplicate_transform", 32, "set_duplicate_transform", -1, nullptr, -1, 228, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

enum : short {
    kSetTransformToken = kSetTransformScriptLine.token,
    kFreeTransformToken = kFreeTransformScriptLine.token,
    kCommitTransformToken = kCommitTransformScriptLine.token,
    kSetDuplicateTransformToken = kSetDuplicateTransformScriptLine.token,
};

void rec_free_transform();
void rec_commit_transform();
// The transform is recorded without its source point (0, 0): playback keeps
// the source point of the layer it is played on.
void rec_set_transform(const Picture::ref_trans& t, bool retain, int16_t interpolation);
void rec_set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale,
                                 double slant, double angle);

bool proc_free_transform(short request, session_channel* channel, token_header* header, char** text,
                         bool);
bool proc_commit_transform(short request, session_channel* channel, token_header* header,
                           char** text, bool);
bool proc_set_transform(short request, session_channel* channel, token_header* header, char** text,
                        bool);
bool proc_set_duplicate_transform(short request, session_channel* channel, token_header* header,
                                  char** text, bool);

void attach_reference_token_handlers();

} // namespace Zantiq::Orvella::LayerOps
