#include "document/picture_link.h"

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "document/zoom.h"

namespace Zantiq::Orvella::Document {

void DocumentWindowsLink::set_cursor(int number) { CCursor::set_cursor(number); }

EditArea* DocumentWindowsLink::GetEditArea(DocWindow* window) {
    return window ? window->GetEditArea() : nullptr;
}

Rect DocumentWindowsLink::getContentFrame(DocWindow* window) {
    if (window == nullptr) return Rect{0, 0, 0, 0};
    const Utility::Rect f = window->getFrame();
    return Rect{int16_t(f.y), int16_t(f.x), int16_t(f.y + f.height), int16_t(f.x + f.width)};
}

void DocumentWindowsLink::UpdateWindowTitle(EditArea* area) {
    if (area) area->UpdateWindowTitle();
}

void DocumentWindowsLink::invalidate(EditArea* area) {
    if (area) area->invalidate();
}

// The rectangle is in picture coordinates: the area redraws that part of the
// picture (its cache and its window).
void DocumentWindowsLink::invalidate(EditArea* area, int left, int top, int width, int height) {
    if (area == nullptr || width <= 0 || height <= 0) return;
    Rect r{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    area->drawPicture(&r, false);
}

void DocumentWindowsLink::inval_back(canvas* c, cruiser*, Rect* r) { Document::draw_picture(c, r); }

void DocumentWindowsLink::LocalToGlobal(DocWindow* window, Point* p) {
    if (window && p) window->LocalToGlobal(*p);
}

void DocumentWindowsLink::zoom_window(int zoom, EditArea* area) {
    Document::zoom_window(zoom, area, false, nullptr, false);
}

void DocumentWindowsLink::draw_picture(EditArea* area) {
    if (area) area->drawPicture(nullptr, false);
}

void InstallDocumentWindowsLink(bool install) {
    static DocumentWindowsLink link;
    Neighbour<IDocumentWindows>::set(install ? &link : nullptr);
}

} // namespace Zantiq::Orvella::Document
