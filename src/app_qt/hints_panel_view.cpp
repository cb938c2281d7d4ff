#include "app_qt/hints_panel_view.h"
#include "app_qt/web_window.h"

#include "databinding/reflect_binding.h"
#include "platform/strings/string_conversions.h"
#include "remote/hints_panel.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QBoxLayout>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace Zantiq::Orvella::App {

namespace {

constexpr const char* kHintsDockName = "Hints";

// Keeps the page's own links inside the hints folder: any other address
// (a web site, another local file) is not followed.
class HintsPage final : public QWebEnginePage {
public:
    HintsPage(std::string folder, QObject* parent) : QWebEnginePage(parent), mFolder(std::move(folder)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return HintsPanelMayShow(url.toString(QUrl::FullyEncoded).toStdString(), mFolder);
    }

private:
    std::string mFolder;
};

// The web view of one dock, following the controller's URL while it lives.
class HintsWebView final : public QWebEngineView {
public:
    explicit HintsWebView(QWidget* parent) : QWebEngineView(parent) {
        HintsPanel::HintsPanelController* controller = HintsPanel::HintsPanelController::Instance();
        mFolder = controller->pathForHintsFolder();
        setPage(new HintsPage(mFolder, this));
        setObjectName("HintsWebView");
        setMinimumSize(220, 260);
        mBinding.bind(controller, this, &HintsWebView::onUrlChanged, true);
    }

    void onUrlChanged(const DataBinding::IDataSource*) {
        const std::string url = w_to_utf8(HintsPanel::HintsPanelController::Instance()->getValue());
        // A stored address from an older folder, or anything else, shows nothing.
        setUrl(QUrl(QString::fromStdString(HintsPanelMayShow(url, mFolder) ? url : std::string("about:blank"))));
    }

private:
    std::string mFolder;
    DataBinding::ReflectBinding<HintsWebView> mBinding;
};

// Puts a web view in the hints dock the first time it shows.
class HintsDockWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched->objectName() != QLatin1String(kHintsDockName)) return false;
        auto* dock = qobject_cast<QDockWidget*>(watched);
        if (dock == nullptr || dock->widget() == nullptr || dock->findChild<HintsWebView*>() != nullptr ||
            App::WebViewsTurnedOff())
            return false;
        // The view goes where the address line was (the palette's body may
        // sit in a scroll area).
        QLabel* line = dock->widget()->findChild<QLabel*>();
        QWidget* body = line ? line->parentWidget() : nullptr;
        if (body == nullptr || body->layout() == nullptr) return false;
        line->hide();
        auto* view = new HintsWebView(body);
        if (auto* column = qobject_cast<QBoxLayout*>(body->layout()))
            column->addWidget(view, 1); // the page takes the panel's height
        else
            body->layout()->addWidget(view);
        return false;
    }
};

} // namespace

bool HintsPanelMayShow(const std::string& url, const std::string& folder) {
    if (url == "about:blank") return true;
    if (folder.empty() || folder.front() != '/') return false;
    const std::string page = HintsPanel::hint_page_url(folder, "x");
    const std::string base = page.substr(0, page.size() - 1); // "file://" and the folder
    if (url.size() <= base.size() || url.compare(0, base.size(), base) != 0) return false;
    const std::string rest = url.substr(base.size());
    // The URLs the controller makes never encode a dot, a slash or a
    // back-slash, nor carry a query or a fragment.
    if (rest.find_first_of("?#") != std::string::npos) return false;
    for (const char* hidden : {"%2E", "%2e", "%2F", "%2f", "%5C", "%5c"})
        if (rest.find(hidden) != std::string::npos) return false;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void RegisterHintsPanelView() {
    static HintsDockWatcher* watcher = nullptr;
    if (watcher != nullptr || QCoreApplication::instance() == nullptr) return;
    // The web engine's sandbox refuses to run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    watcher = new HintsDockWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace Zantiq::Orvella::App
