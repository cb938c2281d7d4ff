// What the brush engine asks of the program above it while it stamps dabs:
// the current mask or channel, whether strokes save undo, and the digital
// watercolour state of a picture. The headless default has no mask and saves
// undo; the strokes and brush code register their own.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::RIP {
class IPictureDatabase;
} // namespace Zantiq::Orvella::RIP

namespace Zantiq::Orvella::Brush {

// The mask entry strokes are drawn through. `present` false: no entry is
// current (treated as kind 0). Kinds 2 to 4 are 8-bit channels whose values
// live in `database`, four to a 32-bit word.
struct drawing_mask {
    bool present = false;
    int kind = 0;
    Zantiq::Orvella::RIP::IPictureDatabase* database = nullptr;
};

// The clone source of the running stroke: the picture read and the offset
// from the target to it. No source: `source` null.
struct clone_source_info {
    Zantiq::Orvella::Picture::picture* source = nullptr;
    int dh = 0, dv = 0;
};

class IBrushHost {
public:
    virtual ~IBrushHost() = default;
    virtual drawing_mask main_drawing_mask() { return {}; }
    // The kind of the document's current channel-list entry (as
    // drawing_mask's), 0 when none is current.
    virtual int current_mask_kind(const Zantiq::Orvella::Picture::canvas*) { return 0; }
    // The canvas area the values of main_drawing_mask's database cover, its
    // (0, 0) at the top left; empty when unknown (the values then lie as
    // the target's pixels do).
    virtual Rect main_drawing_mask_area() { return {0, 0, 0, 0}; }
    // How strokes on the drawing canvas meet the selection: 1 they ignore
    // it, 2 they paint inside it, 3 outside it.
    virtual int selection_draw_mode() { return 1; }
    // Whether the running stroke saves what it changes for undo.
    virtual bool main_drawing_undo() { return true; }
    // Sets the first flag byte of the picture's digital watercolour state
    // (0: strokes paint the marker plane, 1: the wet plane).
    virtual void set_digital_wet_flag(Zantiq::Orvella::Picture::picture*, uint8_t) {}
    // Fills `dst` with `count` pixels of the picture beneath the layer
    // `target` (the composite of what lies below it) from row `v`, column
    // `h`. False when the row cannot be had. The headless default reads the
    // canvas's own colour plane.
    virtual bool canvas_row_beneath(Zantiq::Orvella::Picture::picture* target, int v, int h, int count, uint32_t* dst);
    // Fills `dst` with `count` pixels of the composite below the layer
    // `target` (the canvas and every visible layer under it, as the layers
    // model composites it) from canvas row `v`, column `h`: what the brushes
    // that sample the composite mix with the layer's own pixels. The default
    // asks the layers model, and reads the canvas beneath when the model
    // can't composite the document.
    virtual bool composite_row_below(Zantiq::Orvella::Picture::picture* target, int v, int h, int count, uint32_t* dst);
    // The average depth of the picture's depth plane within `radius` (16.16)
    // of (h, v), the level depth dabs build on. The headless default is the
    // flat level, 0.
    virtual int32_t load_averaged_pixel_depth(Zantiq::Orvella::Picture::picture*, int /*h*/, int /*v*/, int32_t /*radius*/) {
        return 0;
    }
    // The preference to erase a layer's colour rather than its transparency.
    virtual bool erase_on_layers() { return false; }
    // The clone source; the headless default has none.
    virtual clone_source_info get_clone_info() { return {}; }
    // Called once per clone dab before its source is read: the layers
    // model's composite forgets its cached rows.
    virtual void composite_start();
    // `count` composited pixels of the clone source from row `v`, column
    // `h`; a pattern source wraps in both directions. False when the row
    // cannot be had. The default reads a document with layers through the
    // layers model's composite, anything else from its colour plane.
    virtual bool clone_get_composited(Zantiq::Orvella::Picture::picture* source, int v, int h, int count, uint32_t* dst);
    // Lays `count` item pixels of `src` (top byte transparency) over `dst`
    // as the normal composite method does, `dst` keeping its top byte: by
    // the item's transparency alone (`mode` 1), weighed by `dst`'s mask byte
    // too (2) or by its inverse (3), and with `use_opacity` by `opacity`
    // (65535 full) as well. The program uses the raster store's kernels; the
    // headless default mixes by the item's transparency and the opacity and
    // leaves the mask byte out.
    virtual void composite_item_row(uint32_t* dst, const uint32_t* src, int count, int mode, bool use_opacity,
                                    unsigned short opacity);
};

using BrushHost = Registered<IBrushHost>;

} // namespace Zantiq::Orvella::Brush
