// The recorded stroke: one array of up to 1200 points that the stroke driver
// fills when the user asks to record the next stroke and whose pen values may
// replace those of live strokes; its centring, and its replay at a chosen
// place, once or as a multi stroke whose copies scatter around the path.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "utility/stroke_point.h"

constexpr int kRecordedStrokeMax = 1200;

// The recorded stroke, its centring and the switches that steer recording
// and replaying it.
struct recorded_stroke_state {
    Zantiq::Orvella::Utility::BrushSavePnt stroke_array[kRecordedStrokeMax] = {};
    int16_t nstroke = 0;
    int32_t stroke_original_start[2] = {0, 0};
    int32_t stroke_original_center[2] = {0, 0};
    int32_t stroke_bounds[4] = {0, 0, 0, 0}; // left, top, right, bottom (16.16)
    int32_t stroke_center_x = 0, stroke_center_y = 0;

    // The next stroke drawn becomes the recorded stroke (Record Stroke).
    bool stroke_record = false;
    // Clicks replay the recorded stroke instead of drawing (Playback Stroke).
    bool stroke_playback = false;
    // The recorded pen values replace those of live strokes.
    bool use_stroke_data = false;
    // Several replays paint as one operation (auto playback): each stroke
    // saves into the operation's open undo entry instead of opening its own.
    bool multi_stroke_run = false;
    // The copies a multi stroke scatters (the variant's copy count).
    int16_t multi_stroke_copies = 0;
};

// The program's recorded stroke.
recorded_stroke_state& recorded_stroke();

bool init_stroke();
void start_stroke();
// Appends a point while there is room; the count after the call.
int16_t save_stroke(const Zantiq::Orvella::Utility::BrushSavePnt* p);
// Makes the points relative to the centre of their bounding box.
void center_stroke();
void uncenter_stroke(bool add);
void unoffset_stroke(bool add);
void stroke_max_rect(Rect* r);

// Replays the recorded stroke at `point` (16.16 canvas coordinates, moved in
// place to picture coordinates): its first point there, or its centre when
// `at_center`. False when nothing could be painted (no document: alert; a
// clone-colour brush without a source) or the user cancelled.
bool play_stroke(int32_t* point, bool at_center, bool check_cancel, int16_t step, int16_t duration);
// Draws the recorded points once, moved by (ox + px, oy + py), in `colour`,
// every `step`-th point, paced to `duration` ticks when above 0.
bool replay_stroke(int32_t ox, int32_t oy, int32_t px, int32_t py, uint32_t colour, bool check_cancel,
                   int16_t step, int16_t duration);
// Replays recorded points `first` to `end` - 1 where they were recorded, in
// `colour`, into the current document as one painting operation with its own
// undo entry (Apply Brush Stroke To Movie paints one such span on each
// frame). The paint well starts at the span's first point and the engine's
// stroke is ended after its last, so that every span is a whole stroke.
// False when there is no document to paint; an empty span paints nothing.
bool replay_stroke_span(int first, int end, uint32_t colour);
// Draws the multi stroke's copies, moved by (ox, oy).
void replay_multi(int32_t ox, int32_t oy, bool check_cancel);
// The script text line of one point.
void output_stroke_point(const Zantiq::Orvella::Utility::BrushSavePnt* p);
