#include "app_qt/web_window.h"
#include "app/shell_parts.h"

#include "app/web_control.h"
#include "app/welcome_screen.h"
#include "app_qt/branded_window_screen.h"
#include "app_qt/web_control_view_controller.h"
#include "platform/core/platform_utilities.h"
#include "platform/strings/kvo_string.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Zantiq::Orvella::App {

namespace {

const QByteArray kOwnScheme = QByteArrayLiteral("orvella");

// Links of the own scheme are taken before they navigate; nothing is ever
// loaded from it.
class OwnSchemeRefusal : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// A page opened for a link with a new-window target: its address goes to
// the default browser (web addresses only), the page itself never shows.
class BrowserHandoffPage : public QWebEnginePage {
public:
    explicit BrowserHandoffPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            (void)TKvoPlatformUtilities::OpenURLInBrowser(TKvoStringUTF8(url.toString(QUrl::FullyEncoded).toStdString()));
        deleteLater();
        return false;
    }
};

// The page of one web control: navigations are decided by the control.
class OrvellaWebPage : public QWebEnginePage {
public:
    OrvellaWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
    IWebViewEvents* events = nullptr;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool mainFrame) override {
        if (events == nullptr) return false;
        const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
        const std::string page = this->url().toString(QUrl::FullyEncoded).toStdString();
        // The control may close the screen (and this page) from here: the
        // answer is taken first, the page lives on until the loop is back.
        return events->navigationRequested(text, mainFrame, page);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new BrowserHandoffPage(profile(), parent()); }
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), message,
                        QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }
};

// One web view placed in a branded window.
class WebWindow : public IWebView {
public:
    WebWindow(QWidget* host, const Rect& frame, bool scroll, IWebViewEvents* events)
        : mController(host) {
        QWebEngineView* view = mController.webView();
        view->setContextMenuPolicy(Qt::NoContextMenu);
        mPage = new OrvellaWebPage(QWebEngineProfile::defaultProfile(), view);
        mPage->events = events;
        QWebEngineSettings* settings = mPage->settings();
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, scroll);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        view->setPage(mPage);
        QPointer<OrvellaWebPage> page = mPage;
        QObject::connect(mPage, &QWebEnginePage::loadFinished, mPage, [page](bool ok) {
            if (ok && page && page->events) page->events->frameLoaded(page->url().toString(QUrl::FullyEncoded).toStdString());
        });
        QObject::connect(mPage, &QWebEnginePage::loadStarted, mPage, [page] {
            QTimer::singleShot(50, page, [page] {
                if (page && page->events) page->events->navigationStarted();
            });
        });
        QWidget* box = mController.view();
        box->setGeometry(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
        box->show();
        if (QWidget* window = box->window(); window != nullptr && window->isVisible()) {
            // The screen takes the keyboard: Return, Enter and Escape reach its monitor.
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
            window->raise();
            window->activateWindow();
        }
        view->setFocus();
    }
    ~WebWindow() override {
        if (mPage) mPage->events = nullptr;
    }
    void navigate(const std::string& url, bool scroll) override {
        if (!mPage) return;
        mPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scroll);
        mPage->load(QUrl(QString::fromStdString(url)));
    }
    void reload() override {
        if (mPage) mPage->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    }
    void runJavaScript(const std::string& script) override {
        if (mPage) mPage->runJavaScript(QString::fromStdString(script));
    }
    void show(bool visible) override {
        if (QWidget* box = mController.view(); box != nullptr && visible) {
            box->show();
            if (QWidget* window = box->window()) {
                window->setAttribute(Qt::WA_ShowWithoutActivating, false);
                window->raise();
                window->activateWindow();
            }
        }
    }

private:
    WebControlViewController mController;
    QPointer<OrvellaWebPage> mPage;
};

class QtWebViews : public IWebViews {
public:
    std::unique_ptr<IWebView> create(uintptr_t window, const Rect& frame, bool scroll, IWebViewEvents* events) override {
        QWidget* host = BrandedWindowOnScreen(window);
        if (host == nullptr || qApp == nullptr || WebViewsTurnedOff()) return nullptr;
        installSchemeHandler();
        return std::make_unique<WebWindow>(host, frame, scroll, events);
    }

private:
    void installSchemeHandler() {
        if (mSchemeInstalled) return;
        mSchemeInstalled = true;
        if (QWebEngineUrlScheme::schemeByName(kOwnScheme).name().isEmpty()) return;
        static OwnSchemeRefusal refusal;
        QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kOwnScheme, &refusal);
    }
    bool mSchemeInstalled = false;
};

// The welcome screen's key monitor: sees every key press of the program and
// passes it on; Return, Enter and Escape are reported once the event has
// been delivered (the report may close the screen).
class WelcomeKeyMonitor : public QObject, public IWelcomeScreenHost {
public:
    void installKeyMonitor(void (*key)(int)) override {
        mKey = key;
        if (!mInstalled && qApp != nullptr) {
            qApp->installEventFilter(this);
            mInstalled = true;
        }
    }
    void removeKeyMonitor() override {
        mKey = nullptr;
        if (mInstalled && qApp != nullptr) qApp->removeEventFilter(this);
        mInstalled = false;
    }
    bool optionKeyDown() override {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The screen's window closed by the window system (or a test) closes
        // the screen.
        if (event->type() == QEvent::Close && mKey != nullptr) {
            CWelcomeDialog* screen = WelcomeScreen();
            if (screen != nullptr && watched == BrandedWindowOnScreen(screen->GetCocoaWindowId()))
                QTimer::singleShot(0, this, [] { dispose_welcome_screen(); });
            return false;
        }
        // A press passes here again for each object it propagates to: taken
        // once. Nothing is asked of the object (the web engine's items carry
        // no type information).
        if (event->type() != QEvent::KeyPress || mKey == nullptr) return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        if (event == mLastEvent && press->timestamp() == mLastTimestamp) return false;
        mLastEvent = event;
        mLastTimestamp = press->timestamp();
        int code = 0;
        if (press->key() == Qt::Key_Return) code = kWelcomeKeyReturn;
        else if (press->key() == Qt::Key_Enter) code = kWelcomeKeyEnter;
        else if (press->key() == Qt::Key_Escape) code = kWelcomeKeyEscape;
        if (code != 0) {
            QTimer::singleShot(0, this, [this, code] {
                if (mKey != nullptr) mKey(code);
            });
        }
        return false;
    }

private:
    void (*mKey)(int) = nullptr;
    bool mInstalled = false;
    const QEvent* mLastEvent = nullptr;
    quint64 mLastTimestamp = 0;
};

} // namespace

bool WebViewsTurnedOff() {
    const char* value = std::getenv("ORVELLA_NO_WEB_VIEWS");
    return value != nullptr && *value != 0 && std::strcmp(value, "0") != 0;
}

void PrepareWebEngineSandbox() {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

void RegisterOwnWebScheme() {
    if (!QWebEngineUrlScheme::schemeByName(kOwnScheme).name().isEmpty()) return;
    QWebEngineUrlScheme scheme(kOwnScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void RegisterWebViews() {
    WebViews::set(&TheShellParts().held<QtWebViews>());
    static WelcomeKeyMonitor keys;
    WelcomeScreenHost::set(&keys);
}

} // namespace Zantiq::Orvella::App
