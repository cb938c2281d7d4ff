// The progress reports of long work shown on screen.
#include "app_qt/progress_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "commands/menu_state.h"

namespace Zantiq::Orvella::App {

ProgressWindow::ProgressWindow() = default;

// Gives back the busy cursor if the work never reached finished(), since Qt keeps override cursors
// on a stack.
ProgressWindow::~ProgressWindow() {
    if (mBusy) QApplication::restoreOverrideCursor();
}

void ProgressWindow::show(const std::wstring& title) {
    // Built on the first call and reused afterwards. The window owns the label and the bar, so the
    // plain pointers stay valid as long as it does.
    if (!mWindow) {
        mWindow = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(mWindow.get());
        mTitle = new QLabel(mWindow.get());
        mBar = new QProgressBar(mWindow.get());
        mBar->setRange(0, 1000);
        layout->addWidget(mTitle);
        layout->addWidget(mBar);
        mWindow->resize(360, mWindow->sizeHint().height());
    }
    mTitle->setText(QString::fromStdWString(title));
    mWindow->setWindowTitle(QString::fromStdWString(title));
    mBar->setValue(0);
    // Over the middle of the window the work is for.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != mWindow.get())
        mWindow->move(active->geometry().center() - mWindow->rect().center());
    mWindow->show();
    mWindow->raise();
    letPaint();
}

void ProgressWindow::setFraction(float fraction) {
    // There is no bar until the first show(), so earlier fractions are dropped.
    if (mBar == nullptr) return;
    // Adding a half rounds to the nearest step of the 0 to 1000 range: 0.3336 gives 334.
    mBar->setValue(int(fraction * 1000.0f + 0.5f));
    letPaint();
}

void ProgressWindow::setTitle(const std::wstring& title) {
    if (mTitle != nullptr) mTitle->setText(QString::fromStdWString(title));
}

void ProgressWindow::hide() {
    if (mWindow) mWindow->hide();
}

// The report's cursor frames come every tenth of a second while the work
// goes on: the busy cursor is set once, and the windows paint.
void ProgressWindow::setCursor(int) {
    // A second override would need a second restore, so mBusy lets only one through until
    // finished() undoes it.
    if (!mBusy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        mBusy = true;
    }
    letPaint();
}

bool ProgressWindow::inModalMenuState() const { return ::in_modal_menu_state; }

void ProgressWindow::setModalMenuState(bool on) { ::in_modal_menu_state = on; }

void ProgressWindow::finished() {
    hide();
    if (mBusy) {
        QApplication::restoreOverrideCursor();
        mBusy = false;
    }
}

void ProgressWindow::letPaint() {
    // Events handled below can report progress again; the flag stops that from nesting another
    // event pass.
    if (mPainting || QCoreApplication::instance() == nullptr) return;
    mPainting = true;
    ++mPaintsLet;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    mPainting = false;
}

void RegisterProgressWindow() {
    // One object takes both roles, so the panel's window and the host's busy cursor end together
    // in finished().
    static ProgressWindow window;
    Resources::ProgressPanel::set(&window);
    Resources::ProgressHost::set(&window);
}

} // namespace Zantiq::Orvella::App
