// The program's entry point: prepares the process, hands the command line to
// a program already running for this user (over the request socket), or
// starts the shell on Qt's event loop. Without a display it runs on Qt's
// offscreen platform; with "--save" (or "--stroke-preview") there it ends once
// the launch's requests are done, and builds no menus, palettes or windows for
// it. A start that saves a picture is a job of its own: it never hands its
// work to a running program, and while one runs it does its work headless
// rather than open a second window.
#include "app/app_services_impl.h"
#include "app/main_dispatcher.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/platform_environment.h"
#include "app_qt/hints_panel_view.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/on_screen_parts.h"
#include "app_qt/source_resources.h"
#include "app_qt/web_window.h"
#include "app/request_server.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/ux_bridge.h"
#include "platform/file/kvo_file.h"
#include "platform/services/app_services.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

namespace {

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The file every resources folder holds: the brush engine cannot start
// without it.
constexpr const char* kResourcesMarker = "BrushEngine.rsrc";

bool holdsResources(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_regular_file(folder + "/" + kResourcesMarker, error);
}

// The resources folder an installation keeps under its prefix
// (share/orvella/resources beside bin/orvella); empty when the program's own
// folder is unknown.
std::string installedResources() {
    const std::filesystem::path folder = installed_resources_folder();
    if (folder.is_absolute()) return folder.string();
    TKvoStringUTF8 program;
    if (TKvoFile::GetAppPath(program, false) != 0 || program.GetUTF8() == nullptr) return {};
    return (std::filesystem::path(program.GetUTF8()) / folder).lexically_normal().string();
}

// Settles the resources folder: the one $ORVELLA_RESOURCES names, else
// "resources" beside the program's folder, else the installed one under the
// program's prefix, else the source tree's (for a program started from its
// build folder). False, with where it looked and how to name the folder, when
// none of them holds the resources.
bool findResources(std::string& error) {
    const char* named = std::getenv("ORVELLA_RESOURCES");
    if (named && *named) {
        if (holdsResources(named)) return true;
        error = std::string("no resources in ") + named + " (named by ORVELLA_RESOURCES): " + kResourcesMarker +
                " is missing; set ORVELLA_RESOURCES to the program's resources folder";
        return false;
    }
    const std::string beside = Framework::ICombinedServices::resourcesFolder();
    if (holdsResources(beside)) return true;
    const std::string installed = installedResources();
    const std::string source = source_resources_folder();
    for (const std::string& folder : {installed, source}) {
        if (!holdsResources(folder)) continue;
        ::setenv("ORVELLA_RESOURCES", folder.c_str(), 1);
        return true;
    }
    error = std::string("the program's resources were not found: no ") + kResourcesMarker + " in " +
            (beside.empty() ? std::string("(the program's own folder is unknown)") : beside + ", " + installed) +
            " or " + source + "; set ORVELLA_RESOURCES to the program's resources folder";
    return false;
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

// Whether the raw command line asks to save a picture (before Qt takes its
// own options out of it).
bool savesPicture(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--save") == 0 || std::strcmp(argv[i], "--stroke-preview") == 0) return true;
    }
    return false;
}

// The OpenMP runtime's worker threads spin for a while after each parallel
// loop before they sleep; for a job that saves a picture without a display
// that spinning costs several times the processor time of the job itself.
// The runtime reads its wait policy only while it is loaded, so such a job
// starts itself again once with the passive policy (idle threads sleep at
// once). A policy the user set stays; when the start fails, it runs on as it
// is.
void restartWithSleepingThreads(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform ? std::strcmp(platform, "offscreen") == 0 : !displayAvailable();
    if (!offscreen || !savesPicture(argc, argv)) return;
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) return;
    ::setenv("OMP_WAIT_POLICY", "passive", 1);
    ::execv("/proc/self/exe", argv);
}

// Headless, Qt's own notes (about what the offscreen platform cannot do, or
// folders it made up) mean nothing to the user: only its errors are shown.
void headlessQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    restartWithSleepingThreads(argc, argv);
    PrepareProcess();
    const std::string folder = RuntimeFolderPath();
    std::string folderError;
    const bool folderUsable = PrepareRuntimeFolder(folder, folderError);
    if (!displayAvailable() && std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A job that saves a picture while a program runs: done here, headless.
    if (savesPicture(argc, argv) && folderUsable && ProgramListens(RequestSocketPath(folder)))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool headless = std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "") ==
                          "offscreen";
    if (headless) {
        qInstallMessageHandler(&headlessQtMessage);
        // Nothing of a headless run reaches a display: without its address
        // the web engine's shared OpenGL context is made without the
        // display's driver, whose set-up costs start-up time and keeps
        // memory it never frees.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }

    // The web views of the welcome screen: their own link scheme, and no
    // sandbox for a program run as root.
    PrepareWebEngineSandbox();
    RegisterOwnWebScheme();
    QApplication application(argc, argv);
    // The installed desktop entry (orvella.desktop): the desktop shows its
    // name and icon for the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvella"));
    std::vector<std::string> arguments;
    // The arguments as the system gave them, Qt's own options taken out:
    // file names are bytes (UTF-8) and go on unchanged.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments, line, error)) {
        std::fprintf(stderr, "orvella: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (line.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::vector<Request>& requests = line.requests;

    // A program already running for this user takes the requests.
    if (!folderUsable) {
        Registered<IShellReporter>::get().report("no request socket: " + folderError);
    } else if (HandsOverToRunningProgram(line)) {
        std::vector<std::string> replies;
        std::string sendError;
        bool connected = false;
        if (SendRequests(RequestSocketPath(folder), requests, replies, sendError, 120, &connected)) {
            int failed = 0;
            for (const std::string& reply : replies) {
                if (reply == "ok") continue;
                // Done, with what was done otherwise than asked.
                if (reply.rfind("ok ", 0) == 0) {
                    std::fprintf(stderr, "orvella: %s\n", reply.substr(3).c_str());
                    continue;
                }
                const std::string text = reply.rfind("error ", 0) == 0 ? reply.substr(6) : reply;
                std::fprintf(stderr, "orvella: %s\n", text.c_str());
                ++failed;
            }
            return failed ? 1 : 0;
        }
        if (connected) {
            // Never a second program beside one that is there but silent.
            std::fprintf(stderr, "orvella: the running program did not take the files: %s\n", sendError.c_str());
            return 1;
        }
    }
    const bool saveAndEnd = headless && line.saves();
    if (headless && !saveAndEnd && !requests.empty()) {
        std::fprintf(stderr, "orvella: without a display what the files paint would be lost: "
                             "add --save PICTURE to keep it\n%s", kUsage);
        return 2;
    }

    // Without its resources the program has no brush engine, strings or
    // content: it says where it looked and ends.
    if (std::string missing; !findResources(missing)) {
        std::fprintf(stderr, "orvella: %s\n", missing.c_str());
        return 1;
    }
    InstallAppServices();
    orvellaCoreEnviromentInitialized = true;
    SetScreenSource(&qtScreens);
    // A job that saves and ends without a display shows nothing: it builds
    // no menus, palettes or document windows.
    if (saveAndEnd)
        RegisterHeadlessJobParts();
    else
        RegisterOnScreenParts();
    // The hints panel shows its pages in a web view once it is opened.
    if (!saveAndEnd) RegisterHintsPanelView();
    application.setQuitOnLastWindowClosed(ApplicationDelegate::applicationShouldTerminateAfterLastWindowClosed());

    int exitCode = 0;
    Shell shell([] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    EventTap tap(shell);
    application.installEventFilter(&tap);

    // The run loop's timers (the idle table's ticks, events sent to
    // ourselves) and the requests fire from Qt's loop.
    EventLoopBridge bridge(shell);
    // A job that ends by itself takes no requests of later starts.
    if (folderUsable && !saveAndEnd) {
        if (shell.listen(folder, error)) {
            bridge.watchRequests();
            if (headless)
                std::fprintf(stderr, "orvella: running without a display; requests go to %s (\"quit\" ends it)\n",
                             RequestSocketPath(folder).c_str());
        } else {
            Registered<IShellReporter>::get().report("no request socket: " + error);
        }
    }

    QTimer::singleShot(0, [&] {
        if (!shell.launch(requests)) {
            exitCode = 1;
            return;
        }
        if (const std::string& refused = shell.refusedSaveName(); !refused.empty()) {
            // Told as a bad command line is: the name cannot be saved under.
            std::fprintf(stderr, "orvella: %s\n%s", refused.c_str(), kUsage);
            exitCode = 2;
            QCoreApplication::exit(2);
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
        if (!shell.endSavingJob()) exitCode = 1, QCoreApplication::exit(1);
    });

    const int loopResult = application.exec();
    // On request, what the run built, for those who check that a job shows
    // and builds nothing it does not need.
    if (const char* report = std::getenv("ORVELLA_REPORT_PARTS"); report && *report) {
        const char* waits = std::getenv("OMP_WAIT_POLICY");
        std::fprintf(stderr, "orvella: built: user interface %s, windows %d, brush engine %s; threads wait %s\n",
                     UXBridge::OnScreen() ? "on screen" : "headless", int(QApplication::topLevelWidgets().size()),
                     brush_engine_started ? "started" : "not started", waits ? waits : "by default");
    }
    shell.terminated();
    return exitCode ? exitCode : loopResult;
}
