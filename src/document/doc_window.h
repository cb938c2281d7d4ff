// The portable half of a document window: its edit area and two scroll bars,
// their layout, the image-area size, showing and hiding the controls, full
// screen, activation and the last global mouse position. The platform window
// derives from it and supplies the native operations.
#pragma once

#include <cstdint>

#include "document/view.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {

class EditArea;

class ScrollBar : public View {
public:
    explicit ScrollBar(const Platform::Rect& frame);
    // Scroll range and position in scroll units from the window's edit area;
    // a negative range becomes 0. False when there is no edit area.
    bool getNewValues(int& range, int& position) const;
    virtual void updateBarPosition() {}
    bool isVertical() const { return vertical; }

private:
    bool vertical;
};

class DocWindow : public View {
public:
    static constexpr int kScrollBarWidth = 15;

    explicit DocWindow(const Platform::Rect& frame);
    ~DocWindow() override;

    static DocWindow* GetCurrent();
    static int scrollBarWidth() { return kScrollBarWidth; }

    EditArea* GetEditArea() const { return editArea; }
    // Lays out the edit area (less the scroll bars) and the two scroll bars
    // with their one-pixel overlap, and points the canvas at this window.
    void CreateControls(Picture::canvas& c);
    void UpdateScrollBarPositions();
    void resize_window();
    void boundsChanged() override;
    void ShowControls(bool show);
    void ShowScrollBars(bool show);
    bool containsPoint(Point p) const;
    // The size that shows the whole canvas at the current zoom, within the
    // working area: width in the high 16 bits, height in the low 16 bits.
    uint32_t GetIdealSize() const;
    // Stores p when it differs from the last position; true when it did not.
    bool LastGlobalMouseLocation(Point p);
    bool isFullScreenMode() const { return fullScreenMode; }
    virtual bool isInMacFullScreenMode() const { return false; }
    virtual void LocalToGlobal(Point&) const {}
    virtual void GlobalToLocal(Point&) const {}
    Point ptLocalToGlobal(const Point& p) const;
    Point ptGlobalToLocal(const Point& p) const;
    // The native window; headless windows answer themselves.
    virtual void* GetWindowRef() const { return const_cast<DocWindow*>(this); }
    virtual void setTitle(const std::wstring& title) { mTitle = title; }
    const std::wstring& getTitle() const { return mTitle; }
    // Among the other open document windows, the one left most recently (the
    // first met on equal times); null when there is none.
    DocWindow* NextDocumentWindow() const;
    // Open documents that have a window.
    static int CountOpenWindows();
    void window_out_of_full_screen(bool);
    // Into the program's own full-screen mode: the controls hidden, the edit
    // area filling the window.
    void window_into_full_screen(bool flag);
    void OnActivate(bool active);
    // Whether this is the active window; headless, whether its edit area is
    // the current one.
    virtual bool isActive() const;
    virtual void BringWindowToFront() {}
    // Leaves the system's own full-screen mode; headless there is none.
    virtual void togglePresentationMode() {}
    // Closes this window and its document, asking to save a changed one when
    // `ask`; false when the close was refused or cancelled (the window then
    // stays open).
    bool CloseFile(bool ask);
    // Tears the window down: out of the Window menu and, for a window of the
    // open documents, with its document disposed of and itself deleted.
    void Dispose();
    // True from the start of Dispose.
    bool disposing = false;
    // Ticks of the last deactivation, for choosing the next window.
    uint32_t lastDeactivation = 0;
    bool fullScreenMode = false;

protected:
    // The native window goes; headless there is none.
    virtual void disposeNativeWindow() {}
    // The native half of entering full screen; headless, only the mode is set.
    virtual void window_into_full_screen_impl(bool) { fullScreenMode = true; }
    // Factories of the platform edit area and scroll bar.
    virtual EditArea* makeEditArea(const Platform::Rect& frame, Picture::canvas& c);
    virtual ScrollBar* makeScrollBar(const Platform::Rect& frame);

private:
    Point lastGlobalMouse{-32767, -32767};
    View* verticalScrollBar = nullptr;
    View* horizontalScrollBar = nullptr;
    EditArea* editArea = nullptr;
    std::wstring mTitle;
};

} // namespace Zantiq::Orvella::Document
