// The clone source and its control points: the clone type and its point
// count, placing, resetting and moving source and destination points, the
// three clone options, and the services through which the brush tool's
// markers and the brush engine reach them. The points themselves live in the
// brush engine's clone record, the clone source in the engine's picture slot.
#pragma once

#include <cstdint>

#include "fileio/frame_stack_clone.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCloneClickScriptLine{"proc_clone_click", 44, "clone_click", -1, nullptr, -1, 254, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCloneSrcAddScriptLine{"proc_clone_src_add", 44, "clone_src_add", -1, nullptr, -1, 277, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCloneDestAddScriptLine{"proc_clone_dest_add", 44, "clone_dest_add", -1, nullptr, -1, 278, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCloneTypeScriptLine{"proc_clone_type", 44, "clone_type", -1, nullptr, -1, -1, 0x0000, 0, 78, false, nullptr};
inline constexpr ScriptLineRow kObeySourceSelectionScriptLine{"proc_obey_source_selection", 44, "obey_source_selection", -1, nullptr, -1, -1, 0x0000, 0, 79, false, nullptr};
inline constexpr ScriptLineRow kCopySourceSelectionScriptLine{"proc_copy_source_selection", 44, "copy_source_selection", -1, nullptr, -1, -1, 0x0000, 0, 80, false, nullptr};
inline constexpr ScriptLineRow k4PtTilingScriptLine{"proc_4_pt_tiling", 44, "do_4_pt_tiling", -1, nullptr, -1, -1, 0x0000, 0, 81, false, nullptr};
inline constexpr ScriptLineRow kCloneMoveScriptLine{"proc_clone_move", 44, "clone_move", -1, nullptr, -1, 286, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Document {
class DocEvent;
}

namespace Zantiq::Orvella::AutoPaint {

// Recorded numbers of the clone lines.
inline constexpr short kCloneTypeParameter = kCloneTypeScriptLine.parameter,
                       kObeySourceSelectionParameter =
                           kObeySourceSelectionScriptLine.parameter,
                       kCopySourceSelectionParameter =
                           kCopySourceSelectionScriptLine.parameter,
                       kFourPointTilingParameter = k4PtTilingScriptLine.parameter;
inline constexpr short kCloneClickToken = kCloneClickScriptLine.token,
                       kCloneSourceAddToken = kCloneSrcAddScriptLine.token,
                       kCloneDestAddToken = kCloneDestAddScriptLine.token,
                       kCloneMoveToken = kCloneMoveScriptLine.token;
// Update categories the clone controls listen to.
inline constexpr short kCloneTypeCategory = 102, kObeySourceSelectionCategory = 245,
                       kCopySourceSelectionCategory = 115, kFourPointTilingCategory = 0,
                       kClonePointsCategory = 273;

// What the clone mapping keeps besides the engine's record: whether the
// source is a movie followed frame by frame, and how far apart (kept with
// the frame stacks, which move the source).
using CloneSession = FileIO::MovieCloneState;
CloneSession& clone_session();

// Point pairs a clone type uses (0 for a type outside 0 to 8).
int clone_point_count(int type);

void set_clone_type(int type, bool quiet, bool force);
void reset_clone_cp();
void set_clone_src_cp_to_corners();
// Points are picture pixels, (h, v).
void add_clone_src_cp(Point p);
void add_clone_dest_cp(Point p);
void clone_src_down(const Document::DocEvent& event);
void clone_dest_down(const Document::DocEvent& event);
void toggle_obey_source_selection(bool on);
void toggle_copy_source_selection(bool on);
void toggle_4_pt_tiling(bool on);
// Whether tracing paper can be shown for a document (null: the current one).
bool can_use_tracing_paper(Picture::canvas* c);
// Moves source (or destination) point `index` by (dx, dy); false, touching
// nothing, when the index is not one of the four slots.
bool move_clone_point(bool source, int index, double dx, double dy);
void rec_clone_move(int is_source, int index, double dx, double dy);
// The mapping was changed: recomputed, and the point listeners told.
void clone_points_changed();

// The marker that shows where a cloning stroke samples the source: off at a
// stroke's first point and at its end; each dab moves it to (h, v), source
// picture pixels (`same`: the dab's own position), in the clone reference
// document's window while image cloning shows there, else in the clone
// source's window, else in the current document's for its embedded image
// sampled elsewhere than under the brush. Nothing without a document canvas
// as the clone source.
void init_clone_marker();
void update_clone_marker(short h, short v, bool same);
void remove_clone_marker();

// Registers the cloning services of the markers, the engine, the variant
// loading and the picture model, the option commands and the clone script
// lines.
void AttachClonePoints();
void DetachClonePoints();

} // namespace Zantiq::Orvella::AutoPaint
