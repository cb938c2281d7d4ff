// Playing stroke tokens back: the stroke driver as the script's stroke
// player. A replayed stroke's points are mapped from the recorded place to
// the playback's destination when the playback is mapped, then drawn through
// draw_first_point, draw_next_point and draw_end like a live stroke.
#pragma once

#include "brush/engine/brush_forward.h"
#include "platform/core/registered.h"
#include "script/stroke_tokens.h"

class StrokeTokenPlayer : public Zantiq::Orvella::Script::IStrokePlayer {
public:
    bool StrokeStart(playback_state* state) override;
    bool StrokePoint(playback_state* state,
                     const Zantiq::Orvella::Utility::BrushSavePnt& point) override;
    bool StrokeEnd(playback_state* state) override;

    // Closes a stroke left open when playback stops in its middle; the tool's
    // brush stays switched in.
    void EndOpenStroke();

    // Strokes played to their end since the player was made.
    int strokes_played() const { return played_; }

private:
    // Ends the stroke in the driver when it was drawn (or refused at its
    // first point) and counts it.
    void finishStroke();

    enum class Phase { Idle, Started, Drawing, Refused };
    Phase phase_ = Phase::Idle;
    // The stroke StrokeStart took from the brush owner; its first point
    // checks that stroke's buffers.
    Zantiq::Orvella::Brush::stroke_context* started_ = nullptr;
    int played_ = 0;
};

// A point as recorded, moved and scaled onto the playback's destination.
Zantiq::Orvella::Utility::BrushSavePnt
map_playback_point(const playback_state* state,
                   const Zantiq::Orvella::Utility::BrushSavePnt& point);

// The brush a played stroke paints with. A tool that paints with a brush of
// its own (the eraser, the rubber stamp, dodge, burn) has it switched in at
// the stroke's start, before the brush's dab and layers are checked, and the
// main brush switched back at its end, as the brush tool does around a live
// stroke. By default no tool has a brush of its own and nothing is switched.
class IPlaybackBrushSwitch {
public:
    virtual ~IPlaybackBrushSwitch() = default;
    virtual void switch_to_tool_brush() {}
    virtual void switch_to_main_brush() {}
};
using PlaybackBrushSwitch = Registered<IPlaybackBrushSwitch>;
