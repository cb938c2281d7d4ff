// Script lines of reference layers: free transform, commit transform, a
// reference's whole transform (set_transform) and the transform shapes are
// duplicated with (set_duplicate_transform).
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "script/vocabulary_rows.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

enum : short {
    kSetTransformToken = vocabulary_token("proc_set_transform"),
    kFreeTransformToken = vocabulary_token("proc_free_transform"),
    kCommitTransformToken = vocabulary_token("proc_commit_transform"),
    kSetDuplicateTransformToken = vocabulary_token("proc_set_duplicate_transform"),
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
