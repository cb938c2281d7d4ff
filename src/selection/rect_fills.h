// Fills of a rectangle without a region search: uniformly (`fillselection`),
// through the selection mask (`fillfrisket`), and into the current channel,
// or else the transparency or selection byte, with the fill's luminance
// (`fillmask`), each with an opacity
// and an optional preview. The paint bucket and the Fill command use them.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "selection/region_paint.h"

namespace Zantiq::Orvella::Selection {

// Where a previewed fill shows its rows instead of writing them.
class FillPreview {
public:
    virtual ~FillPreview() = default;
    virtual void preview_write_start(const Rect& /*area*/) {}
    virtual void preview_write_next_scan(const uint32_t* /*row*/, int /*count*/) {}
    virtual void preview_write_end() {}
};

struct RectFill {
    Picture::canvas* c = nullptr;      // the document
    Picture::picture* target = nullptr; // that canvas or one of its layers
    FillSource* source = nullptr;
    double opacity = 1.0;
    FillPreview* preview = nullptr; // set: nothing is written, no undo
    short undo_kind = 117;    // 0: no undo is saved
    bool preserve_transparency = false;
};

// How a layer's transparency takes the luminance in `fillmask`.
struct LayerMaskMode {
    bool per_layer_mask = false; // the layer's own mask flag
    bool masking = false;        // its masking mode
    bool inverted = false;       // masking inverted
};

// The opacity as a 16-bit fraction (65535 counts as full).
uint16_t fill_opacity_fraction(double opacity);
// A fill of coverage `j` (0..255) on a layer pixel that may be transparent:
// the transparencies multiply and the result looks right over white.
uint32_t layer_blend(uint32_t old, uint32_t source, unsigned int j);

bool fillselection(const RectFill& fill, Rect r);
bool fillfrisket(const RectFill& fill, Rect r, bool outside);
// With a channel current on the canvas (a channel of the canvas, of the
// current layer, or its layer mask), that channel takes the luminance instead
// (the rectangle moved onto the canvas); false when it has no values.
bool fillmask(const RectFill& fill, Rect r, bool obey_selection, const LayerMaskMode& mode = {});

} // namespace Zantiq::Orvella::Selection
