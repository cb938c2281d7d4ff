/*
 * Switches the current window into or out of one of two full-screen forms; the flyout's click
 * handler reads the stored choice and calls the matching toggle.
 */
#include "document/screen_modes.h"

#include "document/doc_window.h"
#include "document/edit_commands.h"

namespace Zantiq::Orvella::Document::ScreenModeSwitching {

bool isCurrentWindowInMacFullScreenMode() {
    const DocWindow* window = DocWindow::GetCurrent();
    return window != nullptr && window->isInMacFullScreenMode();
}

void toggleSingleDocumentView() {
    // With no current window this test is false, so the toggle below still runs.
    if (isCurrentWindowInMacFullScreenMode()) return;
    toggle_sinle_document_view();
}

void togglePresentationMode() {
    DocWindow* window = DocWindow::GetCurrent();
    if (window == nullptr) return;
    window->BringWindowToFront();
    window->togglePresentationMode();
}

FlyoutHandler::FlyoutHandler()
    : mChoice("current-screen-mode-flyout-button", 0, false),
      mClicked("on-screen-mode-flyout-clicked", this, &FlyoutHandler::onScreenModeFlyoutClicked) {}

void FlyoutHandler::onScreenModeFlyoutClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (mChoice.getValue() == 0)
        toggleSingleDocumentView();
    else
        togglePresentationMode();
}

} // namespace Zantiq::Orvella::Document::ScreenModeSwitching
