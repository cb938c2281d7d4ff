// Convert To Shape: the selected path selections of the main canvas (or the
// traced selection mask when none is selected) become Bezier shapes, their
// sub-paths holes of the shape that holds them, in one undo step, with the
// bare script line "convert_to_shape"; and the paths of a document being
// read turned into bare outlines.
#pragma once

#include <vector>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kConvertToShapeScriptLine{"proc_convert_to_shape", 35, "convert_to_shape", -1, nullptr, -1, 229, 0x0002, 0, -1, false, nullptr};

struct frisket;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// The token and undo code of "convert_to_shape".
constexpr short kConvertToShapeToken = kConvertToShapeScriptLine.token;

// The shape made from a record's Bezier path (fitting one first when it has
// none), its sub-paths turned into holes of the made shape that holds them;
// null when it has no Bezier path or memory runs out. Holes that lie in no
// shape are dropped. The shape is in no list.
Picture::shape* frisket_to_shape(frisket* f, Picture::canvas* c);

// Whether a main canvas with a document is there to convert in.
bool convert_friskets_to_shapes_legal();
// The command; false when nothing was made.
bool convert_friskets_to_shapes();

// The path selections of a queue being read become shapes on `c` (in no
// undo, without fill or stroke, appended to its layers in the reverse order
// of the queue); the converted records leave the queue.
void convert_frisket_q_to_shapes(Utility::queue* q, Picture::canvas* c);

// Whether a document holds any path selection.
bool document_has_paths(Picture::canvas* c);
// The paths of a document just read become bare-outline shape layers (no
// undo, no panel notices: the document is not shown yet); a path that could
// not be converted stays a path. Stop alert 11 when memory ran out while
// fitting; false then.
bool convert_read_paths_to_shapes(Picture::canvas* c);

bool proc_convert_to_shape(short request, session_channel* channel, token_header* header, char** text, bool);
void attach_paths_to_shapes_script(bool attach);

} // namespace Zantiq::Orvella::Masks
