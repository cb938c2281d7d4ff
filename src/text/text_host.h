// What a text layer asks of the parts around it that stand above the text
// model: the text tool's current font and size, the current colour, the
// interface font, and the canvas's redraws and thumbnails. The headless
// default draws nothing and answers 24 points in the font list's face.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/classic/events.h"
#include "platform/classic/mac_types.h"
#include "platform/core/pixel_word.h"
#include "platform/core/registered.h"
#include "shapekernel/shapekernel_forward.h"

class TKvoStringUTF8;

namespace Zantiq::Orvella::Text {

class CTextPlacement;

// Waiting for: the text tool (its current font and size).
class ITextHost {
public:
    virtual ~ITextHost() = default;
    // The text tool's current font; null when the tool has none.
    virtual ShapeKernel::CFont* current_text_font() { return nullptr; }
    // The text tool's current size in points.
    virtual float current_point_size() { return 24.0f; }
    // The colour new text takes.
    virtual CPixel current_color() { return CPixel(0xFF000000u); }
    // The outline fonts texts are set in: the process's font list.
    virtual ShapeKernel::CFontList* font_list();
    // The face a text takes before any other and when its own is missing:
    // the font list's fallback face; null without a font list.
    virtual ShapeKernel::CFont* default_font();
    // Starts the caret blinking in a new placement.
    virtual void start_caret_blink(CTextPlacement*) {}
    // Marks a layer's area of the document for redrawing.
    virtual void invalidate_layer(Picture::canvas*, Picture::cruiser*) {}
    // Redraws an area of the document at once.
    virtual void draw_picture(Picture::canvas*, const Rect&) {}
    // The layer's and the document's thumbnails are out of date.
    virtual void thumbnails_dirty(Picture::cruiser*) {}
    // The tick count (1/60 s) the caret blink and double clicks measure.
    virtual uint32_t now_ticks() { return TickCount(); }
    // The longest pause between the clicks of a double click, in ticks.
    virtual uint32_t double_click_ticks() { return 30; }
    // The system clipboard's plain text, exchanged as UTF-8; headless there
    // is no clipboard.
    virtual void write_clipboard_text(const TKvoStringUTF8&) {}
    virtual bool read_clipboard_text(TKvoStringUTF8&) { return false; }
};

using TextHost = Registered<ITextHost>;

// The clipboard's bytes as a text: false for bytes that are not UTF-8 (the
// clipboard is outside input; nothing is guessed), and text up to a NUL.
bool text_from_clipboard_bytes(const std::string& utf8, TKvoStringUTF8& out);

} // namespace Zantiq::Orvella::Text
