// The temporary stroke layer: a brush with stroke attributes paints its
// whole stroke into a private layer lying exactly over its target (the
// canvas's current layer, or the canvas itself) and the layer is merged into
// the target at the stroke's end with the brush's own merge mode and stroke
// opacity, as one undoable step. While it exists the layer is the canvas's
// current layer, so the engine and the stroke driver paint into it unawares.
#pragma once

#include "brush/engine/brush_forward.h"
#include "picture/picture_forward.h"

#include <cstdint>

struct stroke_driver_state;

// The variant's stroke attributes, taken from the current variant at each stroke's start.
struct stroke_attributes {
    bool use = false;           // the stroke is composited as one unit
    int16_t merge_mode = 0;     // composite method of the merge
    float opacity = 1.0f;       // stroke opacity, 0 to 1
};

// The stroke driver keeps one for the stroke it draws; `stroke` is that
// stroke, whose target is chosen again when the buddy goes.
class CTemporalBuddy {
public:
    // Removes a buddy left from before, then makes one when the variant
    // uses stroke attributes and there is a document.
    void InitBuddy(Zantiq::Orvella::Brush::stroke_context& stroke);
    // Merges the buddy into the target over the extents in `state` as one
    // undoable step and removes it.
    void FinalizeBuddy(Zantiq::Orvella::Brush::stroke_context& stroke,
                       const stroke_driver_state& state);
    // Merges without undo over the stroke's extents and removes the buddy.
    void FinalizeBuddyNoUndo(Zantiq::Orvella::Brush::stroke_context& stroke,
                             const stroke_driver_state& state);
    // Removes the buddy without merging.
    void ResetBuddy(Zantiq::Orvella::Brush::stroke_context& stroke);
    bool IsBuddyActive() const { return buddy_ != nullptr; }
    Zantiq::Orvella::Picture::layer* Buddy() const { return buddy_; }
    Zantiq::Orvella::Picture::picture* Target() const { return target_; }

    // The stroke attributes the next buddy follows.
    stroke_attributes attributes;

private:
    void remove(Zantiq::Orvella::Brush::stroke_context& stroke);
    bool merge(const stroke_driver_state& state, bool with_undo);

    Zantiq::Orvella::Picture::layer* buddy_ = nullptr;
    Zantiq::Orvella::Picture::picture* target_ = nullptr;
    Zantiq::Orvella::Picture::canvas* canvas_ = nullptr;
};
