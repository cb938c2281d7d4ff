// Hands out a web view: a plain view filled by one web engine view, both
// made at once when the controller is made, so that view() and webView()
// are ready from then on. The web window places the view and wires the web
// view's page.
#pragma once

#include <QPointer>

class QWebEngineView;
class QWidget;

namespace Zantiq::Orvella::App {

class WebControlViewController {
public:
    // The view, child of `parent` (none: a top-level view), with its web view.
    explicit WebControlViewController(QWidget* parent = nullptr);
    ~WebControlViewController();
    WebControlViewController(const WebControlViewController&) = delete;
    WebControlViewController& operator=(const WebControlViewController&) = delete;

    QWidget* view() const { return mView.data(); }
    QWebEngineView* webView() const { return mWebView.data(); }
    // Puts another web view in the view; the one before is released.
    void setWebView(QWebEngineView* webView);

private:
    QPointer<QWidget> mView;
    QPointer<QWebEngineView> mWebView;
};

} // namespace Zantiq::Orvella::App
