// Stroke tokens: a stroke is recorded as a start token, its points packed up
// to twenty at a time into delta-coded multipoint tokens, and an end token.
#pragma once

#include "platform/core/registered.h"
#include "script/vocabulary.h"
#include "utility/stroke_point.h"

#include <cstdint>
#include <string>

struct playback_state;

constexpr int kStrokeBufferSize = 20;

// The points of the stroke being recorded that no multipoint token holds yet.
struct stroke_point_queue {
    Zantiq::Orvella::Utility::BrushSavePnt rec_point_queue[kStrokeBufferSize] = {};
    short nrecpoint = 0;
};

// The queue of the stroke the program is recording.
stroke_point_queue& recorded_points();

// Makes every value of `p` that its point line carries what the line gives
// back when read: each written with its field's format and read as the
// line's reader reads it (a decimal to 16.16 with half a unit added, the
// pen values then held to 0 to 1.0). A stroke painted from these values
// paints what its script text replays; the audio level, which the line
// does not carry, is kept.
void stroke_point_as_written(Zantiq::Orvella::Utility::BrushSavePnt& p);

void rec_stroke_start();
// Appends the point to the stroke buffer, first making it what the
// recording will give back when replayed (a token's first point is kept
// whole; the later ones lose what the delta coding drops), so the caller
// paints the point exactly as a replay will. The count after the call.
short rec_point(Zantiq::Orvella::Utility::BrushSavePnt* point);
void rec_stroke_end();
void flush_stroke_buffer();
void flush_stroke_buffer_direct(session_channel* channel);
// The text line of one point, line end included: position and pen values in
// pixels and fractions with two decimals, the time as an integer; the audio
// level has no text form.
std::string stroke_point_line(const Zantiq::Orvella::Utility::BrushSavePnt& p);

bool proc_stroke_start(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_end(short, session_channel*, token_header*, char**, bool);
bool proc_point(short, session_channel*, token_header*, char**, bool);
bool proc_point_6(short, session_channel*, token_header*, char**, bool);
bool proc_point_9(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_multipoint(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_multipoint_6(short, session_channel*, token_header*, char**, bool);
bool proc_stroke_multipoint_9(short, session_channel*, token_header*, char**, bool);
void register_stroke_script_handlers();

namespace Zantiq::Orvella::Script {
// What replaying stroke tokens does on the document: the program's playback
// registers the stroke driver's player; by default the tokens are read and
// nothing is painted.
class IStrokePlayer {
public:
    virtual ~IStrokePlayer() = default;
    virtual bool StrokeStart(playback_state*) { return true; }
    virtual bool StrokePoint(playback_state*, const Utility::BrushSavePnt&) { return true; }
    virtual bool StrokeEnd(playback_state*) { return true; }
};
using StrokePlayback = Registered<IStrokePlayer>;
} // namespace Zantiq::Orvella::Script
