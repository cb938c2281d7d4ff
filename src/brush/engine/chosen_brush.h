// The brush the program has chosen, as the areas below the shell are handed
// it: the brush to read (its definition and state record), the one door a
// change of it goes through, and a stroke that paints with it. Not its
// owner: the engine built over the brush is not handed. The shell registers
// the hand over its brush (its door); without one (tests, tools) the
// registered owner's brush answers.
#pragma once

#include <functional>

#include "brush/definition/brush_definition.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

struct ActiveBrush;
struct stroke_context;

class IChosenBrush {
public:
    virtual ~IChosenBrush() = default;
    // The chosen brush: the variant as chosen and as built, and the state
    // record its strokes paint with (colours, opacity, grain).
    virtual const ActiveBrush& brush();
    // The variant as chosen.
    const BrushDefinition& definition();
    // A change of the chosen brush: `change` edits it (may be empty);
    // `bind`: the engine then binds its methods for it again (set_pen_type),
    // as a new method, dab type or target asks.
    virtual void change(const std::function<void(ActiveBrush&)>& change, bool bind);
    // The same for a change of the variant's definition only.
    void choose(const std::function<void(BrushDefinition&)>& change, bool bind);
    // The engine's methods bound again for the chosen variant, nothing edited.
    void bind_methods() { this->change({}, true); }
    // A stroke starts that paints with the chosen brush (the owner's
    // stroke, IActiveBrushOwner::start_stroke).
    virtual stroke_context& start_stroke();
};
using ChosenBrush = Registered<IChosenBrush>;

} // namespace Zantiq::Orvella::Brush
