#include "document/picture_link.h"

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "document/zoom.h"
#include "picture/canvas.h"
#include "picture/canvas_transforms.h"
#include "picture/document_windows_neighbour.h"

namespace Zantiq::Orvella::Document {

void DocumentWindowsLink::set_cursor(int number) { CCursor::set_cursor(number); }

EditArea* DocumentWindowsLink::GetEditArea(DocWindow* window) {
    return window ? window->GetEditArea() : nullptr;
}

Rect DocumentWindowsLink::getContentFrame(DocWindow* window) {
    if (window == nullptr) return Rect{0, 0, 0, 0};
    const Platform::Rect f = window->getFrame();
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

void DocumentWindowsLink::inval_back(Picture::canvas* c, Picture::cruiser*, Rect* r) { Document::draw_picture(c, r); }

void DocumentWindowsLink::LocalToGlobal(DocWindow* window, Point* p) {
    if (window && p) window->LocalToGlobal(*p);
}

void DocumentWindowsLink::zoom_window(int zoom, EditArea* area) {
    Document::zoom_window(zoom, area, false, nullptr, false);
}

void DocumentWindowsLink::draw_picture(EditArea* area) {
    if (area) area->drawPicture(nullptr, false);
}

// The view position is the picture point at the centre of the view.
void DocumentWindowsLink::view_position(EditArea* area, int32_t* hv) {
    const Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    hv[0] = c ? c->picture_centre[0] : 0;
    hv[1] = c ? c->picture_centre[1] : 0;
}

void DocumentWindowsLink::set_view_position(EditArea* area, int32_t h, int32_t v) {
    if (Picture::canvas* c = area ? area->GetCanvas() : nullptr) c->picture_centre[0] = h, c->picture_centre[1] = v;
}

void DocumentWindowsLink::resize_window(EditArea* area) {
    if (DocWindow* window = area ? area->GetDocWindow() : nullptr) window->resize_window();
}

void DocumentWindowsLink::set_view_transform(EditArea* area) {
    if (area) area->set_view_transform();
}

void DocumentWindowsLink::update_scroll_bars(EditArea* area) {
    if (DocWindow* window = area ? area->GetDocWindow() : nullptr) window->UpdateScrollBarPositions();
}

// The view follows a change of canvas size: for the document the picture
// point at the centre of the view moves with the image, unless the view now
// holds the whole picture (after a crop, say), which then shows in its
// middle; the window takes the new size and everything is redrawn. For a
// layer its area is redrawn.
void DocumentWindowsLink::canvas_size_picture_translate(EditArea* area, Picture::picture* p, short dh, short dv,
                                                        bool is_canvas, bool, bool) {
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr || p == nullptr) return;
    if (is_canvas) {
        c->picture_centre[0] += int32_t(dh) * 65536;
        c->picture_centre[1] += int32_t(dv) * 65536;
        resize_window(area);
        set_view_transform(area);
        Rect whole{0, 0, c->height, c->width}, shown{};
        int corners[8];
        area->picture_rect_to_window_rect4(&whole, corners);
        Picture::Rect4Bounds(corners, &shown);
        const Rect& view = c->window_rect;
        if (shown.left >= view.left && shown.top >= view.top && shown.right <= view.right && shown.bottom <= view.bottom)
            center_window(area);
        update_scroll_bars(area);
    }
    area->drawPicture(nullptr, false);
    area->invalidate();
}

void InstallDocumentWindowsLink(bool install) {
    static DocumentWindowsLink link;
    Registered<Picture::IDocumentWindows>::set(install ? &link : nullptr);
}

} // namespace Zantiq::Orvella::Document
