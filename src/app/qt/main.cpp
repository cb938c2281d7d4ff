// The program's entry point: prepares the process, hands the command line to
// a program already running for this user (over the request socket), or
// starts the shell on Qt's event loop. Without a display it runs on Qt's
// offscreen platform; with "--save" there it ends once the launch's requests
// are done.
#include "app/app_services_impl.h"
#include "app/main_dispatcher.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/platform_environment.h"
#include "app/qt/on_screen_parts.h"
#include "app/request_server.h"
#include "app/shell.h"
#include "platform/services/app_services.h"
#include "platform/timer/run_loop.h"

#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

namespace {

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The source tree's resources when none are named and none lie beside the
// program.
void findResources() {
    const char* named = std::getenv("ORVELLA_RESOURCES");
    if (named && *named) return;
    if (std::filesystem::is_directory(Framework::ICombinedServices::resourcesFolder())) return;
    ::setenv("ORVELLA_RESOURCES", ORVELLA_SOURCE_RESOURCES, 1);
}

std::vector<ScreenInfo> qtScreens() {
    std::vector<ScreenInfo> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        ScreenInfo info;
        const QRect frame = screen->geometry();
        const QRect visible = screen->availableGeometry();
        info.x = frame.x();
        info.y = frame.y();
        info.width = frame.width();
        info.height = frame.height();
        info.visibleX = visible.x();
        info.visibleY = visible.y();
        info.visibleWidth = visible.width();
        info.visibleHeight = visible.height();
        info.widthMm = screen->physicalSize().width();
        info.heightMm = screen->physicalSize().height();
        screens.push_back(info);
    }
    return screens;
}

bool isTextInput(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

// The window system's event types the idle table counts.
int idleEventType(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return 10;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const bool down = event->type() == QEvent::MouseButtonPress;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton) return down ? 1 : 2;
        if (button == Qt::RightButton) return down ? 3 : 4;
        return down ? 25 : 26;
    }
    case QEvent::MouseMove: {
        const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
        if (buttons & Qt::LeftButton) return 6;
        if (buttons & Qt::RightButton) return 7;
        return buttons ? 27 : -1;
    }
    default:
        return -1;
    }
}

// The application object's view of the event stream: key-downs that no text
// field takes reach the classic key handling, and user events the idle table.
class EventTap : public QObject {
public:
    explicit EventTap(Shell& shell) : mShell(shell) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Pen proximity changes wait for a mouse movement when no window is
        // active to take the tablet's events.
        if (event->type() == QEvent::MouseMove && QApplication::activeWindow() == nullptr) processTabletEvents();
        const int type = idleEventType(event);
        if (type < 0 || mShell.application() == nullptr) return false;
        // An event passes the filter again for each widget it propagates to:
        // take it once.
        const auto* input = static_cast<QInputEvent*>(event);
        if (event == mLastEvent && input->timestamp() == mLastTimestamp) return false;
        mLastEvent = event;
        mLastTimestamp = input->timestamp();
        if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget() == nullptr &&
            !isTextInput(QApplication::focusWidget())) {
            auto* key = static_cast<QKeyEvent*>(event);
            KeyEventInput keyInput;
            keyInput.characters = key->text().toStdU16String();
            keyInput.keyCode = uint16_t(key->nativeScanCode());
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            if (modifiers & Qt::ShiftModifier) keyInput.modifierFlags |= kKeyShift;
            if (modifiers & Qt::ControlModifier) keyInput.modifierFlags |= kKeyCommand;
            if (modifiers & Qt::MetaModifier) keyInput.modifierFlags |= kKeyControl;
            if (modifiers & Qt::AltModifier) keyInput.modifierFlags |= kKeyOption;
            keyInput.repeat = key->isAutoRepeat();
            // Each new event is later than the last one handled (the filter
            // already let it through once only).
            const double seconds = double(++mKeySequence);
            mShell.application()->keyDown(keyInput, seconds);
        }
        mShell.application()->eventReceived(type);
        return false;
    }

private:
    Shell& mShell;
    const QEvent* mLastEvent = nullptr;
    quint64 mLastTimestamp = 0;
    quint64 mKeySequence = 0;
};

} // namespace

int main(int argc, char** argv) {
    PrepareProcess();
    if (!displayAvailable() && std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool headless = std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "") ==
                          "offscreen";

    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    // The arguments as the system gave them, Qt's own options taken out:
    // file names are bytes (UTF-8) and go on unchanged.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    std::vector<Request> requests;
    std::string error;
    if (!ParseCommandLine(arguments, requests, error)) {
        std::fprintf(stderr, "orvella: %s\n"
                             "usage: orvella [--open FILE | FILE]... [--play SCRIPT]... [--save PICTURE]\n",
                     error.c_str());
        return 2;
    }

    // A program already running for this user takes the requests.
    const std::string folder = RuntimeFolderPath();
    std::string folderError;
    const bool folderUsable = PrepareRuntimeFolder(folder, folderError);
    if (!folderUsable) {
        Missing<IShellReporter>().report("no request socket: " + folderError);
    } else {
        std::vector<std::string> replies;
        std::string ignored;
        if (SendRequests(RequestSocketPath(folder), requests, replies, ignored)) {
            int failed = 0;
            for (const std::string& reply : replies) {
                if (reply != "ok") {
                    std::fprintf(stderr, "orvella: %s\n", reply.c_str());
                    ++failed;
                }
            }
            return failed ? 1 : 0;
        }
    }

    findResources();
    InstallAppServices();
    orvellaCoreEnviromentInitialized = true;
    SetScreenSource(&qtScreens);
    RegisterOnScreenParts();
    application.setQuitOnLastWindowClosed(ApplicationDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // The run loop's timers (the idle table's ticks, events sent to
    // ourselves) fire from Qt's loop: before it waits, a timer is set for
    // the earliest one due.
    QTimer runLoopTimer;
    runLoopTimer.setSingleShot(true);
    QObject::connect(&runLoopTimer, &QTimer::timeout, [] { Platform::RunLoop::current().runDueTimers(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        Platform::RunLoop& loop = Platform::RunLoop::current();
        Platform::RunLoop::Duration when{};
        if (!loop.nextFireTime(when)) return;
        const double ms = std::chrono::duration<double, std::milli>(when - loop.now()).count();
        const int delay = ms <= 0 ? 0 : int(std::ceil(ms));
        if (!runLoopTimer.isActive() || runLoopTimer.remainingTime() > delay) runLoopTimer.start(delay);
    });

    int exitCode = 0;
    Shell shell([] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    EventTap tap(shell);
    application.installEventFilter(&tap);

    std::unique_ptr<QSocketNotifier> incoming;
    QTimer requestTimer;
    if (folderUsable) {
        if (shell.listen(folder, error)) {
            incoming = std::make_unique<QSocketNotifier>(shell.server().fd(), QSocketNotifier::Read);
            QObject::connect(incoming.get(), &QSocketNotifier::activated, [&] { shell.poll(); });
        } else {
            Missing<IShellReporter>().report("no request socket: " + error);
        }
    }
    // Requests of connections already accepted, idle ones dropped, and what
    // waited for a script playing in the window.
    QObject::connect(&requestTimer, &QTimer::timeout, [&] { shell.poll(); });
    requestTimer.start(50);

    const bool saveAndEnd =
        headless && std::any_of(requests.begin(), requests.end(), [](const Request& r) { return r.verb == "save"; });
    QTimer::singleShot(0, [&] {
        if (!shell.launch(requests)) {
            exitCode = 1;
            return;
        }
        if (!saveAndEnd) return;
        if (shell.launchFailures() > 0) {
            // What was asked could not be done; the documents of the command
            // line are not kept.
            exitCode = 1;
            QCoreApplication::exit(1);
            return;
        }
        if (!shell.requestQuit()) exitCode = 1, QCoreApplication::exit(1);
    });

    const int loopResult = application.exec();
    shell.terminated();
    return exitCode ? exitCode : loopResult;
}
