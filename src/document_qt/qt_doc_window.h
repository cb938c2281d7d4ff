// The on-screen document window: a top-level Qt widget holding the edit area's
// widget and the two scroll bars, its placement on the screens, enabling,
// zooming to the ideal size, closing through the document's close (which may
// ask to save), full screen, and the services long operations use: pumping
// or discarding events, finding the document under a point and polling the
// user's cancel keys.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/documents.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Document::QtUi {

class DocWindow;

// What a document window on screen asks of the program above it: the clock
// in milliseconds by which the cancel keys are polled (the steady clock by
// default) and whether a modal menu state holds close requests back (while
// it does, a close is refused without asking to save; by default never).
class IDocWindowQuestions {
public:
    virtual ~IDocWindowQuestions() = default;
    virtual uint64_t cancelClockMilliseconds();
    virtual bool inModalMenuState() { return false; }
};
using DocWindowQuestions = Registered<IDocWindowQuestions>;

// How a document window that is a tab of the main window's document area
// fills the screen in the presentation mode: the on-screen shell shows the
// main window full screen with only that document. The default has no such
// area: present answers false and the window goes full screen on its own.
class IPresentationHost {
public:
    virtual ~IPresentationHost() = default;
    // Into the presentation with window (on) or out of it; false when it
    // could not.
    virtual bool present(QWidget* /*window*/, bool /*on*/) { return false; }
};
using PresentationHost = Registered<IPresentationHost>;

// The platform window: drops input while disabled and closes through the
// document.
class DocWindowWidget : public QWidget {
public:
    explicit DocWindowWidget(DocWindow* owner);
    void setDocumentEnabled(bool enabled);
    bool documentEnabled() const { return mEnabled; }
    // Toggles between the ideal size and the frame from before zooming.
    void zoom();
    void detach() { mOwner = nullptr; }
    DocWindow* owner() const { return mOwner; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    DocWindow* mOwner;
    bool mEnabled = true;
    bool mHasIdealSize = false;
    QRect mOriginalFrame;
};

// Where a new document window goes instead of standing alone on the screen
// (a tab of the main window's document area): it takes the widget and shows
// it.
using DocWindowPlacement = std::function<void(QWidget* window, Picture::canvas& c)>;

class DocWindow : public Document::DocWindow {
public:
    // rect: the content rectangle in screen coordinates; without a placement
    // the window stands alone there.
    DocWindow(Picture::canvas& c, const Platform::Rect& rect, const DocWindowPlacement& placement = {});
    ~DocWindow() override;

    DocWindowWidget* widget() const { return mWidget; }
    // The widget that holds the edit area and scroll bars.
    QWidget* contentWidget() const;
    Picture::canvas* getCanvas() const { return mCanvas; }

    void* GetWindowRef() const override { return mWidget; }
    void LocalToGlobal(Point& p) const override;
    void GlobalToLocal(Point& p) const override;
    void setTitle(const std::wstring& title) override;
    bool isInMacFullScreenMode() const override;

    Platform::Rect getFrame() const override;
    void setFrame(const Platform::Rect& r) override;
    void MoveWindow(int x, int y);
    void BringWindowToFront() override;
    void Activate(bool active);
    bool isActive() const override;
    void Enable(bool enable);
    Rect getContentFrame() const;
    // Enters or leaves the system's full-screen mode: through the shell's
    // presentation when the window is a tab of its document area.
    void togglePresentationMode() override;
    void leaveFullScreen(bool keep);
    void disposeNativeWindow() override;
    float scrollBarWidthF() const { return float(kScrollBarWidth); }

    // ---- services of long operations
    static void DispatchCurrentEvent();
    static void DispatchEvents();
    // Swallows input until the left button is up, for at most
    // kDiscardInputMilliseconds; nothing when it is up already.
    static void DiscardEventsUpToLeftMouseUp();
    static constexpr int kDiscardInputMilliseconds = 2000;
    // Escape, or Ctrl with period, is held down.
    static bool CheckForCancelOperation();
    // The same, read at most every 15 ms; between reads the last answer.
    static bool CheckForUserCancel();
    // The document under the event's point: 3 with both set, else 0 with both null.
    static int FindWindowRef(const DocEvent& event, void*& window, Picture::canvas*& c);
    // The screen (index into QGuiApplication::screens()) that takes a content
    // rectangle: the primary one unless another overlaps it strictly more.
    static int ChooseScreen(const QRect& content);

protected:
    void window_into_full_screen_impl(bool system) override;
    Document::EditArea* makeEditArea(const Platform::Rect& frame, Picture::canvas& c) override;
    Document::ScrollBar* makeScrollBar(const Platform::Rect& frame) override;

private:
    friend class DocWindowWidget;
    // Null once the widget is gone, whoever deleted it (the document area
    // deletes a closed tab with its widget).
    QPointer<DocWindowWidget> mWidget;
    Picture::canvas* mCanvas;
    QRect mSavedFrame;
    bool mPresenting = false; // the shell shows this window alone, full screen
};

// Makes Qt document windows for the document list, placed as the placement
// given to Install says; Install registers it (and the key-state watch the
// cancel checks read), Uninstall takes it back.
class QtDocWindowFactory : public IDocWindowFactory {
public:
    std::unique_ptr<Document::DocWindow> CreateDocWindow(Picture::canvas& c, const Platform::Rect& frame) override;
    static void Install(DocWindowPlacement placement = {});
    static void Uninstall();

private:
    DocWindowPlacement mPlacement;
};

} // namespace Zantiq::Orvella::Document::QtUi
