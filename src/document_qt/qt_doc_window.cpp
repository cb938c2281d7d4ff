/*
 * Implements the document window on Qt widgets: a DocWindow holds its DocWindowWidget by raw
 * pointer from construction to disposeNativeWindow and turns the program's calls into widget
 * calls. The pointer is null after disposal, so later calls test it first. In the other direction
 * the widget passes resizing and closing to its owner, and closing a document destroys the
 * DocWindow while the widget still waits for the event loop to delete it. The widget may stand
 * alone or sit in a QMdiSubWindow, and several methods branch on that parent. The cancel checks
 * read one application-wide key filter, which the factory's Install creates.
 */
#include "document_qt/qt_doc_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <map>

#include "document/edit_commands.h"
#include "document/edit_area.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_edit_area.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Document::QtUi {

namespace {

QRect ToQRect(const Platform::Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
Platform::Rect FromQRect(const QRect& r) { return Platform::Rect{r.x(), r.y(), r.width(), r.height()}; }

// The window a key event reached: the window itself, or a widget's window.
QWindow* WindowOf(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window;
    // windowHandle() is null while the top-level widget has no native window; the press is then
    // recorded with windowKnown false.
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window()->windowHandle();
    return nullptr;
}

// Which keys are held, as the key events tell; the cancel checks read it.
// The display server sends a key's release to the window its press went to:
// when that window closed on the press (Escape closing a menu or a dialog)
// the release reaches no window of the program, and the key counts as let go
// once its window is gone.
class KeyState : public QObject {
public:
    // Installed on the application, so it sees key events before their receivers do. It only
    // watches: the answer is false on every path, and the event goes on.
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A held key may repeat as release and press pairs; counting those would make the key
            // look let go in between.
            if (!k->isAutoRepeat()) {
                // A press passes here for its window and again for each
                // widget it reaches: the first, its window, is kept.
                if (e->type() == QEvent::KeyRelease) {
                    // The release counts whichever window it reaches, so a key pressed in one
                    // window and released in another is cleared too.
                    held.erase(k->key());
                } else if (!isHeld(k->key())) {
                    QWindow* window = WindowOf(receiver);
                    // windowKnown is stored because a QPointer is null both when there was no
                    // window and when the window has since been destroyed; only the second means
                    // the key was let go.
                    held[k->key()] = Press{window, window != nullptr};
                }
            }
        }
        return false;
    }
    // Held: pressed, not released, and its window still open.
    bool isHeld(int key) {
        const auto found = held.find(key);
        if (found == held.end()) return false;
        const Press& press = found->second;
        // A hidden window counts as closed, since Qt often hides a menu or dialog without
        // destroying it. The entry is erased here, during the query, so the next press of the key
        // records its new window.
        if (press.windowKnown && (press.window.isNull() || !press.window->isVisible())) {
            held.erase(found);
            return false;
        }
        return true;
    }

private:
    struct Press {
        QPointer<QWindow> window;
        bool windowKnown = false;
    };
    std::map<int, Press> held;
};
// Null until Install runs with an application present, and again after Uninstall; the cancel check
// then answers false.
KeyState* g_keys = nullptr;

// Shared by the disabled window, which drops these events, and by DiscardEventsUpToLeftMouseUp,
// which swallows them. A type added here is blocked in both places.
bool IsInputEvent(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ShortcutOverride: return true;
    default: return false;
    }
}

} // namespace

// ---- the platform window

DocWindowWidget::DocWindowWidget(DocWindow* owner) : QWidget(nullptr), mOwner(owner) {
    // The DocWindow keeps a raw pointer to this widget and schedules its deletion itself; deletion
    // by Qt on close would leave that pointer dangling.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void DocWindowWidget::setDocumentEnabled(bool enabled) {
    // The flag serves event(), which also has to refuse activation; setEnabled alone covers only
    // input.
    mEnabled = enabled;
    // Disabled widgets take no input, the edit area's included.
    setEnabled(enabled);
}

void DocWindowWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The edit area's widget fills the window; it tells the document window.
    if (mOwner != nullptr)
        if (auto* area = dynamic_cast<QtUi::EditArea*>(mOwner->GetEditArea()))
            if (area->view() != nullptr) area->view()->setGeometry(rect());
}

bool DocWindowWidget::event(QEvent* e) {
    // A disabled window drops every input event and is not activated.
    if (!mEnabled && (IsInputEvent(e->type()) || e->type() == QEvent::WindowActivate)) return true;
    return QWidget::event(e);
}

void DocWindowWidget::closeEvent(QCloseEvent* e) {
    if (mOwner == nullptr) {
        e->accept();
        return;
    }
    // While a modal menu state lasts the close is refused, and the document is not even asked.
    if (DocWindowQuestions::get().inModalMenuState()) {
        e->ignore();
        return;
    }
    // Closing the document deletes the document window; this widget outlives
    // it (deleted later), so the handler returns safely.
    Picture::canvas* c = mOwner->getCanvas();
    // The canvas was fetched beforehand because a successful close deletes the owner; nothing
    // after this call may touch mOwner. A false answer keeps the window open.
    if (close_document(c, true))
        e->accept();
    else
        e->ignore();
}

// Toggles between the ideal size and the frame before it. The ideal size is packed as width in the
// high 16 bits and height in the low 16: 0x03200258 gives 800 by 600.
void DocWindowWidget::zoom() {
    if (mOwner == nullptr) return;
    const uint32_t ideal = mOwner->GetIdealSize();
    const QSize idealSize(int(ideal >> 16), int(ideal & 0xFFFF));
    if (size() != idealSize) {
        // Saved whenever the size differs from the ideal, so a window resized by hand after
        // zooming returns to that newer frame next time.
        mOriginalFrame = geometry();
        QRect target(geometry().topLeft(), idealSize);
        if (QScreen* s = screen()) {
            const QRect visible = s->availableGeometry();
            if (target.left() < visible.left()) target.moveLeft(visible.left());
            // QRect::right() is left + width - 1, hence the + 1: with visible.right() at 1919 and
            // a width of 800 the left edge becomes 1120 and the right edge 1919.
            if (target.right() > visible.right()) target.moveLeft(visible.right() - target.width() + 1);
            if (target.top() < visible.top()) target.moveTop(visible.top());
        }
        setGeometry(target);
        mHasIdealSize = true;
    } else if (mHasIdealSize) {
        setGeometry(mOriginalFrame);
        mHasIdealSize = false;
    }
}

// ---- the document window

int DocWindow::ChooseScreen(const QRect& content) {
    // Picks the index of the screen that shows the largest part of the rectangle. A 1000 by 500
    // window with 400 columns on the primary screen and 600 on the second scores 200000 against
    // 300000, so the second wins.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen indexOf gives -1, which is raised to 0. With no screens at all the
    // answer is still 0, so callers must check it against the list.
    int best = std::max(0, int(screens.indexOf(primary)));
    long long bestArea = 0;
    if (best < screens.size()) {
        const QRect i = screens[best]->geometry() & content;
        bestArea = i.isEmpty() ? 0 : (long long)i.width() * i.height();
    }
    for (int k = 0; k < screens.size(); ++k) {
        const QRect i = screens[k]->geometry() & content;
        const long long area = i.isEmpty() ? 0 : (long long)i.width() * i.height();
        // The strict comparison keeps the primary screen on a tie, and also when the rectangle
        // touches no screen.
        if (area > bestArea) {
            best = k;
            bestArea = area;
        }
    }
    return best;
}

DocWindow::DocWindow(Picture::canvas& c, const Platform::Rect& rect, const DocWindowPlacement& placement)
    : Document::DocWindow(rect), mCanvas(&c) {
    mWidget = new DocWindowWidget(this);
    const QRect content = ToQRect(rect);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int s = ChooseScreen(content);
    // The screen is chosen before the geometry is set, so the window is already assigned to the
    // screen its rectangle mostly covers.
    if (s < screens.size()) mWidget->setScreen(screens[s]);
    mWidget->setGeometry(content);
    mWidget->setMinimumSize(32, 32);
    CreateControls(c);
    // A placement takes over showing the widget, for instance as a tab; without one it appears as
    // a window of its own.
    if (placement)
        placement(mWidget, c);
    else
        mWidget->show();
}

DocWindow::~DocWindow() { disposeNativeWindow(); }

// Can be called more than once, since mWidget is cleared at the end; the destructor relies on this
// when the window was disposed of earlier.
void DocWindow::disposeNativeWindow() {
    if (mWidget == nullptr) return;
    // Presentation has to end while the widget still exists. The answer is ignored because the
    // window goes either way.
    if (mPresenting) (void)PresentationHost::get().present(mWidget, false);
    mPresenting = false;
    // The widget lives on until the event loop deletes it and may get events meanwhile, so its tie
    // to this object is cut first.
    mWidget->detach();
    mWidget->hide();
    // Its tab leaves the document area now, not when the event loop deletes
    // the window: what opens next (a script's next line too) finds only the
    // tabs of open documents.
    if (auto* tab = qobject_cast<QMdiSubWindow*>(mWidget->parentWidget())) {
        if (QMdiArea* area = tab->mdiArea()) area->removeSubWindow(tab);
        tab->deleteLater();
    }
    // Deletion is deferred because this may run inside the widget's own closeEvent. If the tab,
    // its parent, is deleted first, it destroys the widget too, and Qt discards the widget's
    // queued deletion.
    mWidget->deleteLater();
    mWidget = nullptr;
}

QWidget* DocWindow::contentWidget() const { return mWidget; }

Document::EditArea* DocWindow::makeEditArea(const Platform::Rect& f, Picture::canvas& c) {
    return new QtUi::EditArea(f, c, this);
}

Document::ScrollBar* DocWindow::makeScrollBar(const Platform::Rect& f) { return new QtUi::ScrollBar(f); }

// Converts p in place and leaves it unchanged once the widget is gone. Point holds 16-bit values,
// so global coordinates must lie within -32768 to 32767.
void DocWindow::LocalToGlobal(Point& p) const {
    if (mWidget == nullptr) return;
    const QPoint g = mWidget->mapToGlobal(QPoint(p.h, p.v));
    p.h = int16_t(g.x());
    p.v = int16_t(g.y());
}

void DocWindow::GlobalToLocal(Point& p) const {
    if (mWidget == nullptr) return;
    const QPoint l = mWidget->mapFromGlobal(QPoint(p.h, p.v));
    p.h = int16_t(l.x());
    p.v = int16_t(l.y());
}

void DocWindow::setTitle(const std::wstring& title) {
    Document::DocWindow::setTitle(title);
    if (mWidget != nullptr) mWidget->setWindowTitle(QString::fromStdWString(title));
}

bool DocWindow::isInMacFullScreenMode() const {
    return mWidget != nullptr && (mPresenting || mWidget->isFullScreen());
}

Platform::Rect DocWindow::getFrame() const {
    // frameGeometry includes the title bar and borders, whereas getContentFrame reads geometry,
    // which leaves them out.
    return mWidget ? FromQRect(mWidget->frameGeometry()) : Platform::Rect{0, 0, 0, 0};
}

void DocWindow::setFrame(const Platform::Rect& r) {
    if (mWidget != nullptr) mWidget->setGeometry(ToQRect(r));
}

void DocWindow::MoveWindow(int x, int y) {
    if (mWidget != nullptr) mWidget->move(x, y);
}

void DocWindow::BringWindowToFront() {
    if (mWidget == nullptr) return;
    // A window that is a tab of the document area comes to the front as its tab.
    if (auto* tab = qobject_cast<QMdiSubWindow*>(mWidget->parentWidget()))
        if (QMdiArea* area = tab->mdiArea()) area->setActiveSubWindow(tab);
    mWidget->raise();
    mWidget->activateWindow();
}

// Only activation acts; false does nothing, as a window loses activation when another gains it.
void DocWindow::Activate(bool active) {
    if (active) BringWindowToFront();
}

// For a widget inside a tab, Qt answers for the top-level window that holds it.
bool DocWindow::isActive() const { return mWidget != nullptr && mWidget->isActiveWindow(); }

void DocWindow::Enable(bool enable) {
    if (mWidget != nullptr) mWidget->setDocumentEnabled(enable);
}

Rect DocWindow::getContentFrame() const {
    if (mWidget == nullptr) return Rect{0, 0, 0, 0};
    const QRect g = mWidget->geometry();
    // This Rect is ordered top, left, bottom, right, with the last two one past the content: a
    // window at x 100, y 50 of 800 by 600 gives {50, 100, 650, 900}.
    return Rect{int16_t(g.y()), int16_t(g.x()), int16_t(g.y() + g.height()), int16_t(g.x() + g.width())};
}

void DocWindow::togglePresentationMode() {
    if (mWidget == nullptr) return;
    // A tab cannot fill the screen by itself, so the presentation host does it. The mPresenting
    // test comes first because the host may have taken the widget out of its tab, and leaving must
    // still come through here.
    if (mPresenting || qobject_cast<QMdiSubWindow*>(mWidget->parentWidget()) != nullptr) {
        const bool on = !mPresenting;
        // The presentation mode ends the single-document view first: leaving
        // the presentation then gives the window its frame from before.
        if (on && Document::single_document_view_source().getValue())
            Document::single_document_view_source().setValue(false, nullptr);
        // If the host refuses, mPresenting and the scroll bars stay as they were.
        if (!PresentationHost::get().present(mWidget, on)) return;
        mPresenting = on;
        // The scroll bars go while the document fills the screen.
        if (on)
            ShowControls(false);
        else
            window_out_of_full_screen(false);
        return;
    }
    if (mWidget->isFullScreen()) {
        mWidget->showNormal();
        leaveFullScreen(false);
    } else {
        // Called before showFullScreen, while the widget still has its normal geometry to be
        // saved.
        window_into_full_screen(true);
        mWidget->showFullScreen();
    }
}

void DocWindow::window_into_full_screen_impl(bool system) {
    if (mWidget == nullptr) return;
    // The frame leaveFullScreen restores; it must be taken before the geometry changes below.
    mSavedFrame = mWidget->geometry();
    // Set only when the program makes the full-screen window itself, not when the window system
    // does.
    fullScreenMode = !system;
    if (!system) {
        mWidget->setWindowFlag(Qt::FramelessWindowHint, true);
        if (QScreen* s = mWidget->screen()) mWidget->setGeometry(s->geometry());
        // Changing a window flag hides the widget in Qt, so it has to be shown again, here and in
        // leaveFullScreen.
        mWidget->show();
    }
}

void DocWindow::leaveFullScreen(bool keep) {
    if (mWidget != nullptr) {
        mWidget->setWindowFlag(Qt::FramelessWindowHint, false);
        mWidget->show();
    }
    if (Document::EditArea* area = GetEditArea()) area->UpdateWindowTitle();
    // With keep set, the window retains its present geometry and fullScreenMode; only the frame
    // flag, the title and the controls are handled.
    if (!keep) {
        // A default QRect is invalid, so the geometry is left alone when no frame was ever saved.
        if (mWidget != nullptr && mSavedFrame.isValid()) mWidget->setGeometry(mSavedFrame);
        fullScreenMode = false;
    }
    window_out_of_full_screen(false);
}

// ---- services

void DocWindow::DispatchCurrentEvent() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void DocWindow::DispatchEvents() {
    // Posted events go first, then whatever the window system has pending; neither call waits for
    // more. Handlers run inside this call, so a caller must expect documents and windows to change
    // under it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DocWindow::DiscardEventsUpToLeftMouseUp() {
    // With the button already up there is no release to wait for, and the nested loop would only
    // run into its time limit.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    struct Swallow : QObject {
        QEventLoop loop;
        bool eventFilter(QObject*, QEvent* e) override {
            // Painting, timers and other events pass through, so the program keeps drawing while
            // input is held back.
            if (!IsInputEvent(e->type())) return false;
            if (e->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                loop.quit();
            // The releasing event is swallowed as well; it ends the loop but reaches no widget.
            return true;
        }
    } swallow;
    // The release may never come (the button was let go outside the
    // program, or a grab ended): input is swallowed for at most two seconds.
    QTimer::singleShot(kDiscardInputMilliseconds, &swallow.loop, &QEventLoop::quit);
    // The filter goes in before the loop starts, so no input slips through, and comes out as soon
    // as the loop ends.
    qApp->installEventFilter(&swallow);
    swallow.loop.exec();
    qApp->removeEventFilter(&swallow);
}

bool DocWindow::CheckForCancelOperation() {
    if (g_keys == nullptr) return false;
    // Reads recorded key state and dispatches nothing, so a long operation sees a new Escape only
    // if events are processed along the way.
    const bool escape = g_keys->isHeld(Qt::Key_Escape);
    const bool commandPeriod = g_keys->isHeld(Qt::Key_Control) && g_keys->isHeld(Qt::Key_Period);
    return escape || commandPeriod;
}

uint64_t IDocWindowQuestions::cancelClockMilliseconds() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Tight loops can call this often: the keys are looked at again only after 15 ms. After a poll at
// 1000, a call at 1014 repeats the old answer and one at 1015 polls anew. The statics are shared
// by all windows.
bool DocWindow::CheckForUserCancel() {
    static bool answered = false;
    static bool last = false;
    static uint64_t lastPoll = 0;
    const uint64_t now = DocWindowQuestions::get().cancelClockMilliseconds();
    // The first call polls whatever the clock says, and so does a clock reading earlier than the
    // last one.
    if (!answered || now < lastPoll || now - lastPoll >= 15) {
        last = CheckForCancelOperation();
        lastPoll = now;
        answered = true;
    }
    return last;
}

int DocWindow::FindWindowRef(const DocEvent& event, void*& window, Picture::canvas*& c) {
    window = nullptr;
    c = nullptr;
    auto* current = dynamic_cast<DocWindow*>(Document::DocWindow::GetCurrent());
    if (current == nullptr || current->mWidget == nullptr) return 0;
    // The event's point is relative to the current window, so it goes through screen coordinates
    // to find which window lies under it.
    const QPoint global = current->mWidget->mapToGlobal(QPoint(event.windowPoint.h, event.windowPoint.v));
    QWidget* hit = QApplication::widgetAt(global);
    QWidget* top = hit ? hit->window() : nullptr;
    if (top == nullptr) return 0;
    // Compares the top-level window that was hit with each open document's widget. A match sets
    // both outputs and answers 3; otherwise both stay null and the answer is 0.
    for (Picture::canvas* doc : open_documents()) {
        auto* w = dynamic_cast<DocWindow*>(window_of(doc));
        if (w != nullptr && w->mWidget == top) {
            window = w->GetWindowRef();
            c = doc;
            return 3;
        }
    }
    return 0;
}

// ---- factory

std::unique_ptr<Document::DocWindow> QtDocWindowFactory::CreateDocWindow(Picture::canvas& c, const Platform::Rect& frame) {
    return std::make_unique<DocWindow>(c, frame, mPlacement);
}

void QtDocWindowFactory::Install(DocWindowPlacement placement) {
    // The one factory lives as long as the program, so the registered pointer stays valid; calling
    // Install again only replaces the placement used for later windows.
    static QtDocWindowFactory factory;
    factory.mPlacement = std::move(placement);
    Document::DocWindowFactory::set(&factory);
    // Key watching needs the application object. If Install runs before it exists, no filter is
    // made until a later Install.
    if (g_keys == nullptr && qApp != nullptr) {
        g_keys = new KeyState();
        qApp->installEventFilter(g_keys);
    }
}

void QtDocWindowFactory::Uninstall() {
    Document::DocWindowFactory::set(nullptr);
    if (g_keys != nullptr) {
        // The filter is taken off the application before it is deleted, and the pointer is cleared
        // so that a later Install creates a fresh one with no keys held.
        if (qApp != nullptr) qApp->removeEventFilter(g_keys);
        delete g_keys;
        g_keys = nullptr;
    }
}

} // namespace Zantiq::Orvella::Document::QtUi
