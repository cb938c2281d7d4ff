// Resize Image: a whole document (canvas planes, image layers inside groups,
// shape points) scaled by one factor as one undoable step. Sizes are checked
// before anything changes: a side that would leave 1 .. the largest document
// side, or planes beyond the tile store's memory, are refused with a message.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Resample {

// The new side for a scale: trunc(old * scale + 0.5); 0 when it does not fit
// a document (not finite, below 1 or beyond the largest document side).
int scaled_side(int old_side, double scale);
// Whether the whole document can be resized by the scale; the reason when not.
bool resize_fits(Picture::canvas* c, double scale, const char** reason);

// What records the command for script playback; the default records nothing.
class IResizeRecording {
public:
    virtual ~IResizeRecording() = default;
    virtual void rec_resize_image(double /*scale*/) {}
};

} // namespace Zantiq::Orvella::Resample

// The Resize Image command on the main canvas: false when the document was
// not resized (no canvas, a refused size, no undo entry, a failed resample).
bool resize_the_image(double scale);
// Resizes a picture and the layers it holds; `no_undo` frees the change
// records instead of attaching them to the main canvas's newest undo entry.
bool resize_image(Zantiq::Orvella::Picture::picture* p, double scale, bool no_undo);
// Scales a shape's control points by a 16.16 factor.
void resize_shape(Zantiq::Orvella::Picture::shape* s, int factor);
