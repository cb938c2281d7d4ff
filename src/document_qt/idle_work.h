// The edit area's idle work: the marching ants and the crop rectangle move,
// the text caret blinks, wet watercolour flows and dries, memory goes back to
// the tile store and its disk errors are reported. The handlers are the edit
// area widget's; the program's idle table calls them while the user rests.
// What they animate belongs to subsystems above the document window, reached
// through EditAreaIdleHost (headless: nothing to animate).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Platform {
class ZelvIdleTable;
}

namespace Zantiq::Orvella::Document::QtUi {

class EditAreaView;

class IEditAreaIdleHost {
public:
    virtual ~IEditAreaIdleHost() = default;
    virtual bool hasSelection(Picture::canvas*) { return false; }
    virtual void marqueeCheckAnim(Picture::canvas*) {}
    virtual bool cropRectShown(Picture::canvas*) { return false; }
    virtual void animateCrop(Picture::canvas*) {}
    virtual void removeCropRect(Picture::canvas*) {}
    // The caret blink of the text tool.
    virtual void textLoop(Picture::canvas*) {}
    // 30 when the current layer is a watercolour layer with wet paint and no
    // finalisation pending, else 0.
    virtual int wetTimeout() { return 0; }
    // One step of wet-paint display; true when it redrew something.
    virtual bool handleWetData() { return false; }
    // The current brush's animation step.
    virtual int animationStep() { return 0; }
    // The tile store gives memory back; true when it freed some.
    virtual bool resumeMemory() { return false; }
    // Recomputes the current layer's mask bounds when they are stale and
    // watercolour is not animating; true when it did.
    virtual bool recomputeMaskBounds() { return false; }
    virtual bool tempFileOverflow() { return false; }
    virtual void clearTempFileOverflow() {}
    virtual bool diskError() { return false; }
    virtual void clearDiskError() {}
    virtual void stopAlert(int /*number*/) {}
};
using EditAreaIdleHost = Registered<IEditAreaIdleHost>;

// Tool numbers the handlers look for.
inline constexpr int kCropToolNumber = 9;
inline constexpr int kTextToolNumber = 15;

// The delays of the long-idle and disk-error handlers, in ticks of 1/60 s,
// and the disk-error handler's period.
inline constexpr int kLongIdleDelay = 150;
inline constexpr int kDiskErrorDelay = 2;
inline constexpr int kDiskErrorPeriod = 15;

struct EditAreaIdle {
    // Registers the view's five handlers with the idle table (the global one
    // unless named): wet data (delay 0), long idleness (150), disk errors
    // (2), then the marquee every 4 ticks and the caret every 34.
    static void Register(EditAreaView* view);
    static void Register(EditAreaView* view, Platform::ZelvIdleTable& table);
    static void Unregister(EditAreaView* view);
    // A user event of the idle table's numbering (1 left mouse down ...).
    static void UserEvent(int eventType = 0);
};

} // namespace Zantiq::Orvella::Document::QtUi
