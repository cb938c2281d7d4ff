// Trimming the current layer to its content and expanding it by margins:
// one undo step each that keeps the layer's pixels, size and place.
#pragma once

#include "platform/core/registered.h"

struct session_channel;
struct token_header;
class canvas;

namespace Zantiq::Orvella::LayerOperations {

// Trims the current layer to its non-transparent pixels in one undo step and
// records trim. False, with nothing changed and nothing recorded, without a
// current pixel, watercolour or liquid-ink layer, for a layer without content
// or one that is already trimmed; when the undo step cannot be opened, stop
// alert 249 and false.
bool trim_btn_proc();
// Token 134: "trim".
bool proc_trim(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Margins by which a layer grows, in pixels.
struct LayerMargins {
    short top = 0, left = 0, bottom = 0, right = 0;
};

// The canvas-size dialog of the document windows, asked for the margins of
// the current layer; headless nothing is asked and nothing answered.
class ILayerMarginsDialog {
public:
    virtual ~ILayerMarginsDialog() = default;
    virtual bool ask(canvas*, LayerMargins&) { return false; }
};
using LayerMarginsDialog = Registered<ILayerMarginsDialog>;

// Grows the canvas's current layer by the margins in one undo step: the new
// rows and columns are transparent, the pixels stay where they are on the
// canvas, and the bounds follow the content as always. False (nothing
// changes) without a current pixel, watercolour or liquid-ink layer, for a
// negative margin, for margins that are all zero, or for a size past 32767.
bool expand_layer(canvas* c, const LayerMargins& margins);
// The menu form: asks for the margins, then expand_layer on the main canvas.
bool expand_btn_proc();

} // namespace Zantiq::Orvella::LayerOperations
