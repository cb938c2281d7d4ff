#include "app_qt/web_control_view_controller.h"

#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

namespace Zantiq::Orvella::App {

WebControlViewController::WebControlViewController(QWidget* parent) : mView(new QWidget(parent)) {
    mView->setObjectName(QStringLiteral("web-control-view"));
    auto* layout = new QVBoxLayout(mView);
    layout->setContentsMargins(0, 0, 0, 0);
    setWebView(new QWebEngineView);
}

WebControlViewController::~WebControlViewController() {
    // The web engine may still be calling into the page: both go once the
    // event loop is back.
    if (mView) {
        mView->hide();
        mView->deleteLater();
    }
}

void WebControlViewController::setWebView(QWebEngineView* webView) {
    if (webView == mWebView.data()) return;
    if (mWebView) {
        mWebView->hide();
        mWebView->deleteLater();
    }
    mWebView = webView;
    if (webView != nullptr && mView) {
        webView->setParent(mView);
        mView->layout()->addWidget(webView);
    }
}

} // namespace Zantiq::Orvella::App
