// The brush being painted with: the variant as chosen, the variant as built
// for the strokes and its state record. Its owner stands above the engine
// (the program's shell) and registers itself; the engine takes the brush at
// each stroke's start and paints the stroke with it. Without an owner (tests,
// tools) the engine's own stand-in answers.
#pragma once

#include "brush/definition/brush_definition.h"
#include "brush/engine/brush_state.h"
#include "platform/core/registered.h"

// The current brush variant is a brush definition; the engine's older name
// for it stays as an alias.
using brush_def_record = BrushDefinition;

// The variant an engine starts with before a brush is chosen: a plain
// circular colour dab of radius 4.
inline BrushDefinition engine_start_brush() {
    BrushDefinition b;
    b.radius = 4.0f;
    return b;
}

struct ActiveBrush {
    brush_def_record bdef = engine_start_brush();       // as chosen
    brush_def_record built_bdef = engine_start_brush(); // as built for the strokes
    brush_state_record BSR;
};

// The owner of the active brush; the default answers the engine's stand-in.
class IActiveBrushOwner {
public:
    virtual ~IActiveBrushOwner() = default;
    virtual ActiveBrush& brush();
};
using ActiveBrushOwner = Registered<IActiveBrushOwner>;

// The brush the registered owner holds.
inline ActiveBrush& active_brush() { return ActiveBrushOwner::get().brush(); }
