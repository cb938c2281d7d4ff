// What the clone-source panel asks of the cloning module, the frame stacks
// and the shell's file chooser. None of them sits below it yet: one small
// registered interface whose default works from the picture model alone.
#pragma once

#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Palettes {

class ICloneSourceCloning {
public:
    virtual ~ICloneSourceCloning() = default;
    // Sets the clone type (0: normal cloning); `reset` also resets the clone
    // offsets. The default has no clone types to set.
    virtual void set_clone_type(int /*type*/, bool /*record*/, bool /*reset*/) {}
    // Whether the document (null: the current one) can show tracing paper:
    // there is a clone source and it is the document's embedded picture or
    // not the current pattern.
    virtual bool can_use_tracing_paper(Picture::canvas* c);
    // Another document becomes the clone source of a clone of it; the
    // default embeds it into the current document.
    virtual void CloneUsingCanvas(Picture::canvas* source);
    // A frame stack keeps its current frame for the tracing-paper display.
    virtual void update_frames_for_tracing_paper() {}
    // Asks for an image file under the title and embeds what it reads as a
    // new clone-source image of the current document; false when nothing
    // was embedded (the default has no file chooser).
    virtual bool open_source_image(const std::wstring& /*title*/) { return false; }
};

using CloneSourceCloning = Registered<ICloneSourceCloning>;

} // namespace Zantiq::Orvella::Palettes
