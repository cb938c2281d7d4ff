// What the text tool asks of the text area: a press makes a text layer or
// places the caret in the current one, drags select, typed keys edit the
// text, idle time blinks the caret and the overlay shows caret, selection
// and text box. Headless nothing is made and no key is taken.
#pragma once

#include "document/doc_event.h"
#include "document/overlay.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Tools {

class ITextToolServices {
public:
    virtual ~ITextToolServices() = default;
    // A press of the text tool: the caret or selection in the current text
    // layer when the press lies in its text box, else a new text layer at
    // the point. False when neither happened.
    virtual bool TextPress(const Document::DocEvent&) { return false; }
    virtual void TextDrag(const Document::DocEvent&) {}
    virtual void TextRelease(const Document::DocEvent&) {}
    // A key typed while the text tool is current: true when it edited the
    // current text layer (it then goes no further: no shortcut runs).
    virtual bool TextKey(const Document::KeyEvent&) { return false; }
    // Whether TextKey would take the key (nothing is done).
    virtual bool WantsKey(const Document::KeyEvent&) { return false; }
    enum class Clipboard { copy, cut, paste, clear };
    // A clipboard command while the text tool types into a text layer:
    // true when the text took it (the picture's clipboard work is skipped).
    virtual bool TextClipboard(Clipboard) { return false; }
    // Idle time: the caret of the current text layer blinks.
    virtual void TextIdle(Picture::canvas*) {}
    // The caret or selection and the text box over the picture.
    virtual void DrawTextOverlay(Document::IOverlayContext&, Document::EditArea&) {}
};
using TextToolServices = Registered<ITextToolServices>;

} // namespace Zantiq::Orvella::Tools
