// What the picture model asks of the channels, masks and path selections. The
// headless default does nothing and answers "none"; the neighbour registers
// its own (Registered<I>::set).
#pragma once

#include <cstdint>
#include <functional>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "utility/utility_forward.h"

struct layer_mask;
struct mask_entry;

namespace Zantiq::Orvella::Picture {

// Channels, masks and path selections.
class IMasks {
public:
    virtual ~IMasks() = default;
    virtual void dispose_mask_params(picture*) {}
    virtual void init_edges(canvas*) {}
    virtual void cleanup_edges(canvas*) {}
    // A channel entry of a kind (0: the selection channel) added to the
    // canvas's channel list; null when none is made.
    virtual mask_entry* new_mask(canvas*, picture*, int /*kind*/, const TKvoStringUTF8&) {
        return nullptr;
    }
    virtual void select_mask(canvas*, mask_entry*, bool /*refresh*/) {}
    // Whether strokes on the canvas go into the layer's mask (its entry is
    // the current one), and making them go there or into the layer's
    // pixels (the composite entry current).
    virtual bool layer_mask_current(const canvas*, const cruiser*) { return false; }
    virtual void make_layer_mask_current(canvas*, cruiser*, bool /*mask*/) {}
    // Whether the layer's mask is switched off (drawn as if there were none).
    virtual bool layer_mask_disabled(const cruiser*) { return true; }
    virtual void mask_list_reset() {}
    virtual void layer_mask_cover_oversize(cruiser*, const Rect&, bool) {}
    // Gives `to` a copy of the layer mask of `from` (its old one goes);
    // false when `from` has none or the copy cannot be made.
    virtual bool copy_layer_mask(cruiser* /*from*/, cruiser* /*to*/) { return false; }
    // Frees a layer mask that no layer holds any more.
    virtual void dispose_layer_mask(layer_mask*) {}
    // Moves every path selection of a list by a 16.16 (h, v) offset.
    virtual void translate_frisket_queue(Zantiq::Orvella::Utility::queue*, int* /*offset*/) {}
    // Scales every path selection of a list about (0, 0) by a 16.16 factor.
    virtual void scale_frisket_queue(Zantiq::Orvella::Utility::queue*, int32_t /*factor*/) {}
    // Maps every point of every path selection of a list (groups and holes
    // entered) in place, then recomputes their bounds.
    virtual void map_frisket_queue(Zantiq::Orvella::Utility::queue*,
                                   const std::function<void(int32_t&, int32_t&)>&) {}
    // Appends one selected, rendered path selection through five 16.16
    // points (x, y pairs; the last closes it), named from the shared outline
    // counter; false when none could be made.
    virtual bool add_outline_frisket(Zantiq::Orvella::Utility::queue*,
                                     const int32_t (&/*points*/)[10]) {
        return false;
    }
    // The path-selection drawing mode of the current edit area's canvas
    // (0 off, 1 and 2 on), and redrawing a picture's path selections.
    virtual void external_set_pencil(int /*mode*/) {}
    virtual void render_frisket_queue(picture*, Zantiq::Orvella::Utility::queue*, Rect*) {}
    // After undo exchanged a picture's path selections: the old marquee
    // invalidated over a rectangle and a new one traced from the picture's
    // mask, a picture's rendered path selections cleared over a rectangle,
    // the path-selection state refreshed, the path selections shown, the
    // panel's path-selection list rebuilt, and a picture's new path-selection
    // list taken over.
    virtual void invalidate_marquee(canvas*, Rect*) {}
    virtual void trace_marquee(canvas*, picture*) {}
    virtual void clear_friskets(picture*, Rect*, bool) {}
    virtual void fri_reset(bool) {}
    virtual void assure_frisket_display() {}
    virtual void redo_fri_list() {}
    virtual void change_friskets(picture*) {}
};

} // namespace Zantiq::Orvella::Picture
