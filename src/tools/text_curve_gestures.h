// What the shape pointer and the add-point and remove-point tools ask of the
// text area while the current layer is a text layer: the drags of its curve's
// points and the curve drawn over the picture. Headless there is no text
// layer, so the tools work on shapes only.
#pragma once

#include "document/doc_event.h"
#include "document/overlay.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Tools {

class ITextCurveGestures {
public:
    virtual ~ITextCurveGestures() = default;
    // Whether the current layer of the event's canvas is a text layer with
    // its text: the press then belongs to the text's curve, not to shapes.
    virtual bool OnTextLayer(const Document::DocEvent&) { return false; }
    // The shape pointer's press on a curve point (or, with command or
    // control inside the text, on the whole curve): true when taken.
    virtual bool MoveDown(const Document::DocEvent&) { return false; }
    virtual void MoveDrag(const Document::DocEvent&) {}
    virtual void MoveUp(const Document::DocEvent&) {}
    // The add-point tool's press: a new curve point, dragged on; true when
    // one was added.
    virtual bool AddDown(const Document::DocEvent&) { return false; }
    virtual void AddDrag(const Document::DocEvent&) {}
    virtual void AddUp(const Document::DocEvent&) {}
    // The remove-point tool's press: the curve point under it goes.
    virtual void RemoveDown(const Document::DocEvent&) {}
    // The current text layer's curve, its points and the selected point's
    // control points, in window coordinates.
    virtual void DrawCurveOverlay(Document::IOverlayContext&, Document::EditArea&) {}
};
using TextCurveGestures = Registered<ITextCurveGestures>;

} // namespace Zantiq::Orvella::Tools
