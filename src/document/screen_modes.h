// The current document's screen modes as the menus and the toolbox's
// screen-mode button switch them: the ordinary window, the single-document
// view (the program's own full-screen form) and the presentation mode (the
// window system's full screen). The two full-screen forms exclude each other.
#pragma once

#include "databinding/resettable_data_source.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Document::ScreenModeSwitching {

// Whether the current document's window is in the window system's full
// screen; false without one.
bool isCurrentWindowInMacFullScreenMode();
// Switches the single-document view, unless the window is in the window
// system's full screen (then nothing).
void toggleSingleDocumentView();
// Takes the current window into the presentation mode or out of it; nothing
// without one.
void togglePresentationMode();

// The toolbox's screen-mode button: a choice ("current-screen-mode-flyout-
// button": 0 the single-document view, anything else the presentation mode)
// and its click ("on-screen-mode-flyout-clicked"), which switches the chosen
// mode. Registered while it lives.
class FlyoutHandler {
public:
    FlyoutHandler();
    FlyoutHandler(const FlyoutHandler&) = delete;
    FlyoutHandler& operator=(const FlyoutHandler&) = delete;

    void onScreenModeFlyoutClicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

private:
    DataBinding::ResettableDataSource<short> mChoice;
    DataBinding::EventHandler<FlyoutHandler> mClicked;
};

} // namespace Zantiq::Orvella::Document::ScreenModeSwitching
