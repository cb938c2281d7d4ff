/*
 * Lays out a document window's edit area and scroll bars and refits them when its size or
 * full-screen state changes. Until CreateControls has run there is no edit area, and resize_window
 * and boundsChanged return at once. After that, size changes go through resize_window, which sizes
 * the image area, and a new view transform follows. The scroll bars take their values from the
 * edit area's canvas. Activation makes the edit area current, and deactivation stamps the time by
 * which NextDocumentWindow picks a successor.
 */
#include "document/doc_window.h"

#include "document/document_host.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/clone_sources.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Document {

// A square frame counts as horizontal.
ScrollBar::ScrollBar(const Platform::Rect& f) : View(f), vertical(f.width < f.height) {}

bool ScrollBar::getNewValues(int& range, int& position) const {
    EditArea* area = window ? window->GetEditArea() : nullptr;
    if (area == nullptr) return false;
    const Picture::canvas& c = *area->GetCanvas();
    const Picture::long_rect& bounds = c.raster_rect;
    const Picture::long_rect& visible = c.visible_raster_rect;
    // The divisions below need a positive step, so a scroll_scale of 0 or less is replaced by 1.
    const int step = c.scroll_scale > 0 ? c.scroll_scale : 1;
    if (vertical) {
        // The range is the canvas extent less what is visible: with bottom 1000, visible 200 to
        // 600 and step 4 it is 600 / 4 = 150, at position 50.
        range = (bounds.bottom - visible.bottom + visible.top) / step;
        position = visible.top / step;
    } else {
        range = (bounds.right - visible.right + visible.left) / step;
        position = visible.left / step;
    }
    if (range < 0) range = 0;
    return true;
}

DocWindow::DocWindow(const Platform::Rect& f) : View(f) { window = this; }

DocWindow::~DocWindow() = default;

DocWindow* DocWindow::GetCurrent() {
    EditArea* area = EditArea::GetCurrent();
    return area ? area->GetDocWindow() : nullptr;
}

EditArea* DocWindow::makeEditArea(const Platform::Rect& f, Picture::canvas& c) {
    return new EditArea(f, c, this);
}

ScrollBar* DocWindow::makeScrollBar(const Platform::Rect& f) { return new ScrollBar(f); }

void DocWindow::CreateControls(Picture::canvas& c) {
    const Platform::Rect b = getBounds();
    const float W = float(b.width), H = float(b.height), s = float(kScrollBarWidth);
    // An 800 by 600 window gets a 785 by 585 edit area; the bars start at 785 and 585 and are 16
    // thick, reaching one pixel past the window's edge.
    editArea = makeEditArea(Platform::Rect{0, 0, int(W - s), int(H - s)}, c);
    addChild(editArea);
    c.window = this;
    // The window's frames sample the kept composite, or zoomed out the rectangles it keeps.
    c.keep_display_levels(true);
    bool* eb = editArea->getBindings();
    eb[0] = eb[1] = eb[2] = eb[3] = true;
    verticalScrollBar = makeScrollBar(Platform::Rect{int(W - s), 0, int(s + 1), int(H - s)});
    addChild(verticalScrollBar);
    bool* vb = verticalScrollBar->getBindings();
    vb[1] = vb[2] = vb[3] = true;
    horizontalScrollBar = makeScrollBar(Platform::Rect{0, int(H - s), int(W - s), int(s + 1)});
    addChild(horizontalScrollBar);
    bool* hb = horizontalScrollBar->getBindings();
    hb[0] = hb[1] = hb[3] = true;
}

void DocWindow::UpdateScrollBarPositions() {
    // dynamic_cast turns a null pointer into null, so a call before CreateControls has no effect.
    if (auto* v = dynamic_cast<ScrollBar*>(verticalScrollBar)) v->updateBarPosition();
    if (auto* h = dynamic_cast<ScrollBar*>(horizontalScrollBar)) h->updateBarPosition();
}

void DocWindow::resize_window() {
    if (editArea == nullptr) return;
    editArea->UnregisterAllDevicesForFingerRead();
    const Platform::Rect b = getBounds();
    int w = b.width, h = b.height;
    // In full screen the image area takes the whole window, with no strip kept for the bars.
    if (!(fullScreenMode || isInMacFullScreenMode())) {
        w -= kScrollBarWidth;
        h -= kScrollBarWidth;
    }
    editArea->resizeImageArea(int16_t(w), int16_t(h));
    DocumentHost::get().onNavigatorFramePositionChanged();
}

void DocWindow::boundsChanged() {
    if (editArea == nullptr) return;
    resize_window();
    editArea->set_view_transform();
    invalidate();
    UpdateScrollBarPositions();
    DocumentHost::get().onNavigatorFramePositionChanged();
}

void DocWindow::ShowControls(bool show) {
    for (View* child : children)
        if (child != editArea) child->setVisible(show);
    if (editArea != nullptr) {
        const Platform::Rect b = getBounds();
        const int tw = show ? b.width - kScrollBarWidth : b.width;
        const int th = show ? b.height - kScrollBarWidth : b.height;
        const Platform::Rect cur = editArea->getFrame();
        // resize is handed differences, not sizes: hiding the bars of an 800 wide window with a
        // 785 wide edit area passes 15.
        if (editArea->resize(tw - cur.width, th - cur.height, true, true)) {
            resize_window();
            editArea->set_view_transform();
        }
    }
    invalidate();
    DocumentHost::get().onNavigatorFramePositionChanged();
}

void DocWindow::ShowScrollBars(bool show) {
    if (show) UpdateScrollBarPositions();
    ShowControls(show);
    if (editArea != nullptr) {
        Picture::canvas& c = *editArea->GetCanvas();
        Rect out;
        (void)editArea->screen_bounding_rect(nullptr, &out);
        (void)c;
    }
}

void DocWindow::window_into_full_screen(bool flag) {
    // Goes before ShowControls, because resize_window tests fullScreenMode, which the base
    // implementation sets here.
    window_into_full_screen_impl(flag);
    if (EditArea* cur = EditArea::GetCurrent()) cur->UnregisterAllDevicesForFingerRead();
    ShowControls(false);
    // Comes last, since ShowControls can reach resize_window, which unregisters its edit area's
    // devices.
    if (EditArea* cur = EditArea::GetCurrent()) cur->RegisterAllDevicesForFingerRead();
}

void DocWindow::window_out_of_full_screen(bool) {
    if (EditArea* cur = EditArea::GetCurrent()) cur->UnregisterAllDevicesForFingerRead();
    UpdateScrollBarPositions();
    ShowControls(true);
    if (EditArea* cur = EditArea::GetCurrent()) cur->RegisterAllDevicesForFingerRead();
}

uint32_t DocWindow::GetIdealSize() const {
    if (editArea == nullptr) return 0;
    const Picture::canvas& c = *editArea->GetCanvas();
    // The zoom is 16.16: a 1000 by 800 canvas at 32768 (one half) needs 500 + 15 by 400 + 15, so
    // 515 by 415 when there is room.
    const double zoom = c.zoom / 65536.0;
    const double contentW = c.width * zoom + kScrollBarWidth;
    const double contentH = c.height * zoom + kScrollBarWidth;
    const WindowStructure& s = window_structure();
    Rect r = DocumentHost::get().maxEditWindowRect();
    // The window's frame and one more pixel on each side come off the working area, since the
    // returned size leaves the frame out.
    r.top = int16_t(r.top + s.top + 1);
    r.left = int16_t(r.left + s.left + 1);
    r.right = int16_t(r.right - s.right - 1);
    r.bottom = int16_t(r.bottom - s.bottom - 1);
    const int availW = r.right - r.left, availH = r.bottom - r.top;
    const int16_t w16 = int16_t(int(contentW)), h16 = int16_t(int(contentH));
    const int w = w16 < availW ? w16 : availW;
    const int h = h16 < availH ? h16 : availH;
    return uint32_t(uint16_t(w)) << 16 | uint16_t(h);
}

DocWindow* DocWindow::NextDocumentWindow() const {
    DocWindow* next = nullptr;
    for (Picture::canvas* c : open_documents()) {
        DocWindow* w = window_of(c);
        // Clone-source images never come forward on their own.
        if (w == nullptr || w == this || w->GetEditArea() == nullptr || (c->flags & Picture::kClonePictureFlag) != 0)
            continue;
        // A window never deactivated holds 0, so one with a later stamp replaces it, yet it can
        // still be chosen when no other has been left.
        if (next == nullptr || w->lastDeactivation > next->lastDeactivation) next = w;
    }
    return next;
}

int DocWindow::CountOpenWindows() {
    int count = 0;
    // Clone-source images with a window count too, unlike in NextDocumentWindow.
    for (Picture::canvas* c : open_documents())
        if (window_of(c) != nullptr) ++count;
    return count;
}

bool DocWindow::containsPoint(Point p) const {
    const Platform::Rect b = getBounds();
    // Rect lists top, left, bottom, right, so y comes before x.
    const Rect r{int16_t(b.y), int16_t(b.x), int16_t(b.y + b.height), int16_t(b.x + b.width)};
    return PtInRect(p, &r);
}

bool DocWindow::LastGlobalMouseLocation(Point p) {
    // The stored point starts at -32767, -32767, so a first real position normally counts as new.
    const bool same = p.h == lastGlobalMouse.h && p.v == lastGlobalMouse.v;
    if (!same) lastGlobalMouse = p;
    return same;
}

Point DocWindow::ptLocalToGlobal(const Point& p) const {
    Point q = p;
    LocalToGlobal(q);
    return q;
}

Point DocWindow::ptGlobalToLocal(const Point& p) const {
    Point q = p;
    GlobalToLocal(q);
    return q;
}

void DocWindow::OnActivate(bool active) {
    if (active) {
        if (editArea) {
            editArea->UpdateCursor();
            if (EditArea::GetCurrent() != editArea) EditArea::SetCurrent(editArea);
        }
    } else {
        // This branch does not clear the current edit area, which stays current until another one
        // takes its place.
        DocumentHost::get().eraseGhost(editArea);
        lastDeactivation = TickCount();
    }
    DocumentHost::get().menusChanged();
}

} // namespace Zantiq::Orvella::Document
