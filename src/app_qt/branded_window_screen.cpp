/*
 * Shows ready-made RGBA pictures in translucent, frameless top-level windows and refers to each
 * window by a number. Opening a window creates the widget and hands out the number, showing pixels
 * stores a picture and paints it at once, and closing hides the widget and forgets the number. The
 * map holds guarded pointers, so an entry can outlive its widget, and every lookup allows for
 * that. A new window is see-through until its first picture arrives. The registered interface and
 * the lookup for other Qt code both go through the same shared object.
 */
#include "app_qt/branded_window_screen.h"
#include "app/shell_parts.h"

#include "app/branded_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <map>

namespace Zantiq::Orvella::App {

namespace {

class BrandedWindowWidget : public QWidget {
public:
    BrandedWindowWidget(int width, int height)
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("branded-window"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(width, height);
    }
    void setPixels(const unsigned char* rgba, int width, int height) {
        // QImage only refers to the bytes it is given, so the copy lets the caller free or reuse
        // its buffer. Rows must be packed, width times four bytes each.
        mPicture = QImage(rgba, width, height, width * 4, QImage::Format_RGBA8888_Premultiplied).copy();
    }
    const QImage& picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode replaces pixels, alpha included, so the transparent fill erases the old
        // picture. Drawn with SourceOver, that fill would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, mPicture);
    }

private:
    QImage mPicture;
};

class QtBrandedWindowScreen : public IBrandedWindowScreen {
public:
    uintptr_t openWindow(int width, int height, bool activate) override {
        if (qApp == nullptr) return 0;
        auto* widget = new BrandedWindowWidget(width, height);
        // The middle of the screen, as the screen's size gives it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect frame = screen->geometry();
            widget->move(frame.width() / 2 - width / 2, frame.height() / 2 - height / 2);
        }
        // Must come before show(), which is when Qt looks at this attribute.
        if (activate) widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        widget->show();
        if (activate) {
            widget->raise();
            widget->activateWindow();
        }
        // Ids start at 1, which leaves 0 to mean that no window was opened.
        const uintptr_t id = ++mLastId;
        mWindows[id] = widget;
        return id;
    }
    void showPixels(uintptr_t window, const unsigned char* rgba, int width, int height, double opacity) override {
        auto found = mWindows.find(window);
        if (found == mWindows.end() || found->second.isNull()) return;
        BrandedWindowWidget* widget = found->second;
        widget->setPixels(rgba, width, height);
        widget->setWindowOpacity(opacity);
        waitUntilShown(widget);
        // Paints before returning; update() would wait for an event loop that start-up may not
        // reach for a while.
        widget->repaint();
    }
    QWidget* widget(uintptr_t window) const {
        auto found = mWindows.find(window);
        return found == mWindows.end() ? nullptr : found->second.data();
    }
    void closeWindow(uintptr_t window) override {
        auto found = mWindows.find(window);
        if (found == mWindows.end()) return;
        if (!found->second.isNull()) {
            // The window disappears now, while the object itself stays until the event loop can
            // delete it.
            found->second->hide();
            found->second->deleteLater();
        }
        mWindows.erase(found);
    }

private:
    // Start-up keeps the event loop busy: on a real display the window is
    // given a moment to be mapped, handling only window-system events, so
    // that its first picture is seen.
    static void waitUntilShown(QWidget* widget) {
        if (QGuiApplication::platformName() == QStringLiteral("offscreen")) return;
        QElapsedTimer waited;
        waited.start();
        // Ends when the window is exposed or after about 300 ms, whichever comes first, so a
        // display that never exposes it cannot hold up start-up.
        while (widget->windowHandle() != nullptr && !widget->windowHandle()->isExposed() && waited.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                                QEventLoop::X11ExcludeTimers,
                                            20);
    }

    uintptr_t mLastId = 0;
    std::map<uintptr_t, QPointer<BrandedWindowWidget>> mWindows;
};

QtBrandedWindowScreen& brandedScreen() {
    return TheShellParts().held<QtBrandedWindowScreen>();
}

} // namespace

void RegisterBrandedWindowScreen() {
    BrandedWindowScreen::set(&brandedScreen());
}

QWidget* BrandedWindowOnScreen(uintptr_t window) {
    return brandedScreen().widget(window);
}

} // namespace Zantiq::Orvella::App
