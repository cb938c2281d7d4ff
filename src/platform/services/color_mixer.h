// The colour mixer's pad as the user-experience framework sees it: the view
// asks it for rendered rows and for the rectangle to redraw, and hands it the
// pointer events in view coordinates. The mixer registers its pad; without
// one there is no pad to show.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Platform {
struct Rect;
}

namespace Zantiq::Orvella::Framework {

class IColorMixCanvas {
public:
    virtual ~IColorMixCanvas() = default;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual unsigned int GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(unsigned int colour) = 0;
    // Pointer events at view points; pointer ids 0 to 4.
    virtual int MouseDown(int x, int y, int pointer) = 0;
    virtual int MouseDrag(int x, int y, int pointer) = 0;
    virtual int MouseUp(int x, int y, int pointer) = 0;
    virtual int MouseEnter() = 0;
    // Makes the pad (and restores the saved one the first time).
    virtual void Initialize() = 0;
    // The view rectangle to redraw next; lowers "mixer-needs-update".
    virtual void GetUpdateRect(Platform::Rect& out) = 0;
    virtual bool HasCanvas() const = 0;
    virtual int GetCurrentCursor() = 0;
    virtual bool ToggleBrushLoading() = 0;
    virtual bool IsBrushLoading() = 0;
    // Renders the view rectangle (x, y, width, height) of a view vw by vh
    // into a buffer whose rows getPixelRowPointer then hands out (0x??RRGGBB
    // words; row 0 is the rectangle's top row; null without a buffer).
    virtual void generatePixelRowPointers(short x, short y, short width, short height, short vw,
                                          short vh) = 0;
    virtual unsigned int* getPixelRowPointer(short row) = 0;
};

// The pad the program registers (null until the mixer is part of it).
class IColorMixerSource {
public:
    virtual ~IColorMixerSource() = default;
    virtual IColorMixCanvas* getColorMixer() { return nullptr; }
};
using ColorMixerSource = Registered<IColorMixerSource>;

} // namespace Zantiq::Orvella::Framework
