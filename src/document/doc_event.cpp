/*
 * Builds pointer events and derives their picture position from the window point. The constructors
 * run Initialize, which picks the window and clears the modifiers; those given a point then call
 * SetFromWindowPoint and put the caller's modifiers in last. Export goes the other way, to a
 * classic event record. An event may end up with no window, and then its points stay as they were.
 */
#include "document/doc_event.h"

#include "document/doc_window.h"
#include "document/edit_area.h"

namespace Zantiq::Orvella::Document {

int DocPoint::convert2fixed(int* out) const {
    // Shifting as unsigned avoids a signed overflow: 3 gives 196608 and -1 gives -65536.
    out[0] = int(uint32_t(h) << 16);
    out[1] = int(uint32_t(v) << 16);
    return out[0];
}

namespace {

DocWindow* WindowOrCurrent(DocWindow* w) {
    if (w) return w;
    EditArea* current = EditArea::GetCurrent();
    return current ? current->GetDocWindow() : nullptr;
}

} // namespace

DocEvent::DocEvent(DocWindow* w) { Initialize(w); }

DocEvent::DocEvent(EditArea* area) { Initialize(area ? area->GetDocWindow() : nullptr); }

DocEvent::DocEvent(DocWindow* w, DocPoint point, bool isLocal, unsigned int mods) : DocEvent(w) {
    if (window != nullptr) SetFromWindowPoint(point, isLocal);
    // Has to follow the delegated constructor, whose Initialize sets modifiers to 0.
    modifiers = mods;
}

DocEvent::DocEvent(EditArea* area, DocPoint point, bool isLocal, unsigned int mods)
    : DocEvent(area) {
    if (window != nullptr) SetFromWindowPoint(point, isLocal);
    modifiers = mods;
}

void DocEvent::Initialize(DocWindow* w) {
    modifiers = 0;
    fromPlayback = false;
    when = TickCount();
    window = WindowOrCurrent(w);
}

void DocEvent::SetFromWindowPoint(DocPoint point, bool isLocal) {
    // toPoint keeps 16 bits of each coordinate, so 40000 would become -25536.
    Point p = point.toPoint();
    if (window == nullptr) return;
    if (!isLocal) window->GlobalToLocal(p);
    windowPoint = DocPoint::from(p);
    // Without an edit area picturePoint keeps its earlier value.
    if (EditArea* area = window->GetEditArea()) {
        Point picture;
        area->window_point_to_picture_point(&p, &picture);
        picturePoint = DocPoint::from(picture);
    }
}

void DocEvent::Export(EventRecord& record, bool keepLocal) const {
    record.what = 0;
    record.message = 0;
    record.when = when;
    record.where = windowPoint.toPoint();
    // windowPoint is window-local, so a global position needs converting back; with no window it
    // is exported as it stands.
    if (!keepLocal && window != nullptr) window->LocalToGlobal(record.where);
    record.modifiers = UInt16(modifiers & 0xffff);
}

bool DocEvent::IsValid() const {
    return window != nullptr && window->GetEditArea() != nullptr && window->GetWindowRef() != nullptr;
}

// An event with no window (none is open, or a headless program) has neither.
EditArea* DocEvent::GetArea() const { return window != nullptr ? window->GetEditArea() : nullptr; }

Picture::canvas* DocEvent::GetCanvas() const {
    EditArea* area = GetArea();
    return area != nullptr ? area->GetCanvas() : nullptr;
}

void* DocEvent::GetWindow() const { return window->GetWindowRef(); }

} // namespace Zantiq::Orvella::Document
