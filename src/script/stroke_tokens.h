// Stroke tokens: a stroke is recorded as a start token, its points packed up
// to twenty at a time into delta-coded multipoint tokens, and an end token.
#pragma once

#include "script/vocabulary.h"

#include <cstdint>

struct playback_state;

struct BrushSavePnt {
    int32_t x = 0;     // 16.16 pixels
    int32_t y = 0;
    int32_t time = 0;  // ticks
    int32_t pressure = 0; // 16.16 fractions 0 to 1.0
    int32_t tilt = 0;
    int32_t bearing = 0;
    int32_t wheel = 0;
    int32_t rotation = 0;
    float audio_level = -1.0f; // -1 for none
};
static_assert(sizeof(BrushSavePnt) == 36, "the point record is also the 36-byte stream image");

constexpr int kStrokeBufferSize = 20;
extern BrushSavePnt rec_point_queue[kStrokeBufferSize];
extern short nrecpoint;

void rec_stroke_start();
short rec_point(const BrushSavePnt* point);
void rec_stroke_end();
void flush_stroke_buffer();
void flush_stroke_buffer_direct(session_channel* channel);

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
// What replaying stroke tokens does on the document: the stroke driver
// registers itself; without it the tokens are read and nothing is painted.
class IStrokePlayer {
public:
    virtual ~IStrokePlayer() = default;
    virtual bool StrokeStart(playback_state* state) = 0;
    virtual bool StrokePoint(playback_state* state, const BrushSavePnt& point) = 0;
    virtual bool StrokeEnd(playback_state* state) = 0;
};
void RegisterStrokePlayer(IStrokePlayer* player);
} // namespace Zantiq::Orvella::Script
