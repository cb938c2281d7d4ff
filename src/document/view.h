// The portable base of everything that occupies a rectangle inside a document
// window: parent, owning window, frame, resize bindings, children and tool tip.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Document {

class DocWindow;

class View {
public:
    explicit View(const Platform::Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Called by addChild right after the view is attached.
    virtual void create() {}
    virtual void invalidate() const;
    virtual void invalidate(const Platform::Rect& r) const;
    virtual void setVisible(bool visible);
    virtual Platform::Rect getFrame() const { return frame; }
    virtual void setFrame(const Platform::Rect&) {}
    // (0, 0, width, height): the view's own coordinate space.
    virtual Platform::Rect getBounds() const;
    virtual void setBounds(const Platform::Rect&) {}
    // Grows the frame by (dx, dy) at the right / bottom edge when keepLeft /
    // keepTop, else at the left / top edge, and carries the children along by
    // their bindings. False (and nothing done) when both are 0.
    virtual bool resize(int dx, int dy, bool keepLeft, bool keepTop);
    virtual void move(int dx, int dy);
    virtual void boundsChanged();
    virtual int getToolTipIndex() const { return toolTipIndex; }
    virtual std::wstring getToolTipString() const;
    virtual void setToolTipIndex(int index) { toolTipIndex = index; }

    DocWindow* getWindow() const { return window; }
    void setWindow(DocWindow* w) { window = w; }
    View* getParent() const { return parent; }
    // Binding 0 stretch horizontally, 1 follow horizontal changes, 2 stretch
    // vertically, 3 follow vertical changes.
    bool* getBindings() { return bindings; }
    const std::vector<View*>& getChildren() const { return children; }
    // Takes ownership; the child joins this view's window, then create() runs.
    void addChild(View* child);
    // The first child whose bounds contain p, both edges inclusive.
    View* findChildView(Platform::Point p) const;

protected:
    View* parent = nullptr;
    DocWindow* window = nullptr;
    Platform::Rect frame;
    bool bindings[4] = {false, false, false, false};
    std::vector<View*> children;
    int toolTipIndex = 0;
};

} // namespace Zantiq::Orvella::Document
