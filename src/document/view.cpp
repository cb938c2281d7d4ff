/*
 * Keeps a tree of rectangles in step: a change to one view is handed to its children, which hand
 * it on to theirs. The base class paints nothing, so invalidate and setVisible merely forward the
 * call. A parent owns its children and deletes them with itself, while resize and move carry the
 * children's frames along.
 */
#include "document/view.h"

#include "resources/string_lists.h"

namespace Zantiq::Orvella::Document {

View::View(const Platform::Rect& f) : frame(f) {}

View::~View() {
    for (View* child : children) delete child;
}

void View::invalidate() const {
    for (View* child : children) child->invalidate();
}

void View::invalidate(const Platform::Rect& r) const {
    for (View* child : children) child->invalidate(r);
}

void View::setVisible(bool visible) {
    for (View* child : children) child->setVisible(visible);
}

Platform::Rect View::getBounds() const { return Platform::Rect{0, 0, frame.width, frame.height}; }

bool View::resize(int dx, int dy, bool keepLeft, bool keepTop) {
    if (dx == 0 && dy == 0) return false;
    invalidate();
    if (!keepLeft) frame.x -= dx;
    frame.width += dx;
    if (!keepTop) frame.y -= dy;
    frame.height += dy;
    boundsChanged();
    for (View* child : children) {
        const bool* b = child->getBindings();
        int mx = 0, my = 0, gx = 0, gy = 0;
        // Bindings 1 and 3 switch an axis on, 0 and 2 choose stretching over moving. With dx 10, a
        // child with 0 and 1 set grows by 10, one with just 1 moves by 10, and one with just 0
        // stays put.
        if (b[1]) (b[0] ? gx : mx) = dx;
        if (b[3]) (b[2] ? gy : my) = dy;
        if (mx != 0 || my != 0) child->move(mx, my);
        if (gx != 0 || gy != 0) child->resize(gx, gy, keepLeft, keepTop);
    }
    return true;
}

void View::move(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    invalidate();
    frame.x += dx;
    frame.y += dy;
    invalidate();
    boundsChanged();
    for (View* child : children) child->move(dx, dy);
}

void View::boundsChanged() {
    for (View* child : children) child->boundsChanged();
}

std::wstring View::getToolTipString() const {
    std::wstring text;
    const int index = getToolTipIndex();
    if (index == 0) return text;
    if (!GetIndexString(text, 401, short(index))) text.clear();
    return text;
}

void View::addChild(View* child) {
    // Parent and window are set first so that an overriding create() can already use them.
    child->parent = this;
    child->window = window;
    children.push_back(child);
    child->create();
}

View* View::findChildView(Platform::Point p) const {
    for (View* child : children) {
        const Platform::Rect b = child->getBounds();
        if (b.x <= p.x && p.x <= b.x + b.width && b.y <= p.y && p.y <= b.y + b.height) return child;
    }
    return nullptr;
}

} // namespace Zantiq::Orvella::Document
