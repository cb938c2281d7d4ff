// The backup that Remove Selection keeps for Reselect: the selection flags,
// the mask bounds and the mask values inside them. Owned by the canvas
// (`selection_backup`), deleted through the selections neighbour.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

class frisket_backup {
public:
    // Copies the state of `owner`; the mask inside its bounds clipped to the
    // canvas, or all of it when `whole`.
    frisket_backup(Zantiq::Orvella::Picture::canvas* owner, bool whole);

    // Puts flags, bounds and mask values back onto the owner (colours stay).
    // False when the mask could not be written: the owner stays as it was.
    bool restore();
    // restore(), then the selection is activated unless the drawing mode is
    // on; false as restore().
    bool RestoreAndActivate();
    // Whether there is a selection to bring back.
    bool can_reselect() const { return had_mask_selection; }

    Rect area{0, 0, 0, 0};
    Rect bounds{0, 0, 0, 0};
    bool had_mask_from_paths = false;
    bool had_mask_selection = false;
    bool had_rect_selection = false;

private:
    Zantiq::Orvella::Picture::canvas* owner_ = nullptr;
    Rect copied_{0, 0, 0, 0};   // the area the values were copied from
    std::vector<uint8_t> mask_; // rows of `copied_`, empty when nothing was copied
};
