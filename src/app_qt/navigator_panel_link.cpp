#include "app_qt/navigator_panel_link.h"
#include "app/shell_parts.h"

#include <string>

#include <QDockWidget>
#include <QPointer>

#include "palettes/navigator_data.h"
#include "palettes/thumbnails.h"
#include "ui/qt_framework.h"

namespace Zantiq::Orvella::App {
namespace {

constexpr const char* kNavigatorPalette = "Navigator";

// Open: the dock is not closed. Shown: it is on screen (not behind another
// tab). Collapsed: the main window is minimised. The change callback hears
// (shown, false, false) whenever the dock is shown or hidden.
class NavigatorPanelLink final : public Palettes::INavigatorPanelState, public Palettes::IPanelLink {
public:
    bool isOpen() override {
        QDockWidget* d = dock();
        return d != nullptr && !d->isHidden();
    }
    bool isShown() override {
        QDockWidget* d = dock();
        return d != nullptr && d->isVisible();
    }
    bool isCollapsed() override {
        QDockWidget* d = dock();
        return d != nullptr && d->window()->isMinimized();
    }
    void setChangeCallback(const std::string& panel, ChangeCallback callback) override {
        if (panel != Palettes::kNavigatorPanel) return;
        mCallback = callback;
        (void)dock();
    }
    bool isCollapsed(const std::string& panel) override {
        return panel == Palettes::kNavigatorPanel && isCollapsed();
    }

private:
    // The dock, connected to the callback the first time it is found.
    QDockWidget* dock() {
        UI::QtUserExperience* framework = UI::CurrentFramework();
        QDockWidget* d = framework ? framework->mainWindow().palette(kNavigatorPalette) : nullptr;
        if (d != nullptr && d != mConnected) {
            mConnected = d;
            QObject::connect(d, &QDockWidget::visibilityChanged, d, [this](bool visible) {
                if (mCallback == nullptr) return;
                std::string panel = Palettes::kNavigatorPanel;
                mCallback(panel, visible, false, false);
            });
        }
        return d;
    }

    ChangeCallback mCallback = nullptr;
    QPointer<QDockWidget> mConnected;
};

} // namespace

void RegisterNavigatorPanelLink() {
    NavigatorPanelLink& link = App::TheShellParts().held<NavigatorPanelLink>();
    Palettes::NavigatorPanelState::set(&link);
    Palettes::PanelLink::set(&link);
}

} // namespace Zantiq::Orvella::App
