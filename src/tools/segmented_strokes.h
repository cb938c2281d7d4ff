// Two ways the brush tool paints besides the freehand stroke. Segmented
// strokes: the first click sets an origin, each later press drags a
// rubber-band line from the end of the last segment and its release paints
// that straight segment; Enter ends the chain. Stroke playback: while the
// playback mode is on, a click replays the recorded stroke there and is
// recorded as "stroke_playback".
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "document/overlay.h"
#include "platform/classic/mac_types.h"
#include "script/session_channel.h"

namespace Zantiq::Orvella::Tools {

// The chain's state: one chain exists at a time.
struct SegmentedStrokeState {
    bool on = false;             // straight-line strokes are chosen
    bool gotOrigin = false;      // the chain has a start point
    bool originShown = false;    // the origin marker is drawn
    Point rubber1 = {0, 0};      // window ends of the rubber-band line
    Point rubber2 = {0, 0};
    int32_t origin[2] = {0, 0};  // the chain's first point (picture 16.16)
    int32_t last[2] = {0, 0};    // the end of the last segment
    int32_t markerFrom[2] = {0, 0}; // the line as drawn; equal ends: none
    int32_t markerTo[2] = {0, 0};
};
SegmentedStrokeState& segmented_strokes();

// Turns straight-line strokes on or off; turning on forgets the origin.
void external_set_draw_style_brush(bool on);
bool get_draw_style_brush_value();
void remove_segment_origin(Document::EditArea* area);
// Snaps a window point to horizontal, vertical or diagonal from the anchor.
void constrain45(Point anchor, Point* p);

// A closed polygon close to the ellipse in a rectangle, in the pen and
// brush set.
void draw_overlay_oval(Document::IOverlayContext& context, const Rect& r);

void rec_a_stroke_playback(const int32_t point[2], bool centered);
bool proc_a_stroke_playback(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate);

} // namespace Zantiq::Orvella::Tools
