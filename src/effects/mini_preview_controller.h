// The small preview pane of a dialog: takes the pane's mouse events, pans the
// shared effect preview by the drag and asks the dialog that owns it to draw
// the preview again. It draws nothing itself.
#pragma once

#include <string>

#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

// What the owner of a mini preview does: recompute the preview's content and
// publish it to the interface. The flag means what the owner makes it mean;
// the controller always passes false.
class IMiniPreviewDrawingDelegate {
public:
    virtual ~IMiniPreviewDrawingDelegate() = default;
    virtual void redrawPreview(bool flag) = 0;
};

class MiniPreviewController {
public:
    static constexpr const char* kMouseDownSuffix = "-onPreviewMouseDown";
    static constexpr const char* kMouseUpSuffix = "-onPreviewMouseUp";
    static constexpr const char* kDragSuffix = "-onPreviewDrag";
    // The grabber the program shows while any preview is dragged.
    static constexpr int kGrabberCursor = 205;

    // Registers the three handlers "<prefix>-onPreviewMouseDown", "-MouseUp"
    // and "-Drag" for the layout to bind the pane to. The delegate (not owned)
    // outlives the controller.
    MiniPreviewController(const std::string& prefix, IMiniPreviewDrawingDelegate* delegate);
    MiniPreviewController(const MiniPreviewController&) = delete;
    MiniPreviewController& operator=(const MiniPreviewController&) = delete;

    // Remembers where the press was; nothing is redrawn.
    void onPreviewMouseDown(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Pans the preview by the movement since the last press or drag (the
    // picture follows the pointer), redraws, remembers the new point.
    void onPreviewDrag(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Redraws once; the remembered point stays.
    void onPreviewMouseUp(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    Point lastPoint() const { return mLastPoint; }

private:
    // Declared in the order they are built (and torn down in reverse).
    DataBinding::EventHandler<MiniPreviewController> mMouseDownHandler;
    DataBinding::EventHandler<MiniPreviewController> mMouseUpHandler;
    DataBinding::EventHandler<MiniPreviewController> mDragHandler;
    Point mLastPoint{0, 0};
    IMiniPreviewDrawingDelegate* mDelegate;
};

} // namespace Zantiq::Orvella::Effects
