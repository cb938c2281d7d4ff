// The mini preview pane's mouse handling: pans the shared preview and asks
// the owner to redraw.
#include "effects/mini_preview_controller.h"

#include <cstdint>

#include "effects/preview_writer.h"
#include "picture/document_windows_neighbour.h"
#include "platform/ui/mouse_event_arguments.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The pane position of a mouse event, each coordinate kept to its low 16
// bits; false for arguments that are not a mouse event's.
bool MiniPreviewPointOf(const DataBinding::IEventArguments* arguments, Point* out) {
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    if (mouse == nullptr) return false;
    out->h = short(uint16_t(uint32_t(mouse->point.x)));
    out->v = short(uint16_t(uint32_t(mouse->point.y)));
    return true;
}

} // namespace

MiniPreviewController::MiniPreviewController(const std::string& prefix, IMiniPreviewDrawingDelegate* delegate)
    : mMouseDownHandler(prefix + kMouseDownSuffix, this, &MiniPreviewController::onPreviewMouseDown),
      mMouseUpHandler(prefix + kMouseUpSuffix, this, &MiniPreviewController::onPreviewMouseUp),
      mDragHandler(prefix + kDragSuffix, this, &MiniPreviewController::onPreviewDrag), mDelegate(delegate) {}

void MiniPreviewController::onPreviewMouseDown(const DataBinding::IEventSender*,
                                               const DataBinding::IEventArguments* arguments) {
    (void)MiniPreviewPointOf(arguments, &mLastPoint);
}

void MiniPreviewController::onPreviewDrag(const DataBinding::IEventSender*,
                                          const DataBinding::IEventArguments* arguments) {
    Point to{};
    if (!MiniPreviewPointOf(arguments, &to)) return;
    Registered<Picture::IDocumentWindows>::get().set_cursor(kGrabberCursor);
    prev_mouse_down_pix_buf(mLastPoint, to);
    if (mDelegate != nullptr) mDelegate->redrawPreview(false);
    mLastPoint = to;
}

void MiniPreviewController::onPreviewMouseUp(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (mDelegate != nullptr) mDelegate->redrawPreview(false);
}

} // namespace Zantiq::Orvella::Effects
