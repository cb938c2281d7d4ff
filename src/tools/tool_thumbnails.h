// What the tools tell the thumbnails about the mouse: a press holds their
// refresh off, the release asks for one, and a brush stroke beginning is
// noted so that the idle refresh after it leaves the panels' reloads out.
// The palettes register the implementation; the default does nothing.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Tools {

class IToolThumbnails {
public:
    virtual ~IToolThumbnails() = default;
    virtual void mouseDown() {}
    virtual void mouseUp() {}
    virtual void strokeBegan() {}
};
using ToolThumbnails = Registered<IToolThumbnails>;

} // namespace Zantiq::Orvella::Tools
