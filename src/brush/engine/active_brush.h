// The brush being painted with: the variant as chosen, the variant as built
// for the strokes and its state record. Its owner stands above the engine
// (the program's shell) and registers itself; it owns the engine's state too,
// built over that brush. The engine takes the brush at each stroke's start
// and paints the stroke with it. Without an owner (tests, tools) the
// engine's own stand-ins answer.
#pragma once

#include "brush/engine/brush_state.h"
#include "brushdef/brush_definition.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

// The current brush variant is a brush definition; the engine's older name
// for it stays as an alias.
using brush_def_record = Zantiq::Orvella::BrushDef::BrushDefinition;

// The variant an engine starts with before a brush is chosen: a plain
// circular colour dab of radius 4.
inline Zantiq::Orvella::BrushDef::BrushDefinition engine_start_brush() {
    Zantiq::Orvella::BrushDef::BrushDefinition b;
    b.radius = 4.0f;
    return b;
}

struct brush_engine;
struct stroke_context;

struct ActiveBrush {
    brush_def_record bdef = engine_start_brush();       // as chosen
    brush_def_record built_bdef = engine_start_brush(); // as built for the strokes
    brush_state_record BSR;
};

// The owner of the active brush and of the engine's state built over it; the
// default answers the engine's stand-ins (made on first use, never destroyed).
class IActiveBrushOwner {
public:
    virtual ~IActiveBrushOwner() = default;
    virtual ActiveBrush& brush();
    // The engine state whose stroke was built over brush().
    virtual brush_engine& engine();
    // A stroke starts: the engine's stroke takes the current brush, and
    // the stroke context is handed down to everything the stroke paints
    // through.
    stroke_context& start_stroke();
    // A recording starts or a script's random seed is played: the owner's
    // engine starts its random streams again from the program-wide stream's
    // state (restart_brush_random_streams), as the strokes to come expect.
    void restart_random_streams();
};
using ActiveBrushOwner = Registered<IActiveBrushOwner>;

} // namespace Zantiq::Orvella::Brush
