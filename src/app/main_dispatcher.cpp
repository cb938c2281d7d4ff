/*
 * Turns each event record into calls on the registered event targets, the script player or the
 * AppleEvent handler. Dispatch() chooses by event.what; null events, tablet messages and updates
 * of the active edit window lead to idleStep(), which does a slice of background work. Pending
 * tablet proximity changes are delivered before the idle step of a null or tablet event. The
 * single dispatcher sits in a static pointer that is not locked.
 */
#include "app/main_dispatcher.h"

#include "app/missing_services.h"
#include "app/quit.h"
#include "app/system_events.h"
#include "palettes/change_flag.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "script/script_controls.h"

namespace Zantiq::Orvella::App {
namespace {

// One idle step; the script step is left out for tablet events.
void idleStep(bool scriptStep) {
    // A handled script step uses up the whole idle step; the disk error, water-colour and
    // thumbnails wait for a later one.
    if (scriptStep && handleScriptStepEvent()) return;
    if (RIP::ITileManager* tiles = RIP::IRIP::GetTileManager(); tiles && tiles->GetDiskError()) {
        stop_alert(kDiskErrorAlert);
        // Cleared after the alert, or the same error would raise it again at the next idle step.
        tiles->SetDiskError(false);
    }
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr)
        Registered<IEventTargets>::get().watercolourStep();
    (void)Palettes::update_thumbnails();
}

} // namespace

MainDispatcher* MainDispatcher::sInstance = nullptr;

MainDispatcher* MainDispatcher::instance() {
    if (sInstance == nullptr) sInstance = new MainDispatcher;
    return sInstance;
}

void MainDispatcher::finalize() {
    delete sInstance;
    // Back to null, so a later instance() makes a new dispatcher instead of returning the deleted
    // one.
    sInstance = nullptr;
}

void processTabletEvents() {
    IEventTargets& targets = Registered<IEventTargets>::get();
    while (targets.tabletProximityPending()) targets.deliverTabletProximity();
}

int32_t MainDispatcher::Dispatch(EventRecord& event, IdleStateParams*, bool) {
    can_quit = false;
    IEventTargets& targets = Registered<IEventTargets>::get();
    switch (event.what) {
    case nullEvent:
        processTabletEvents();
        idleStep(true);
        break;
    case mouseDown:
        if (isFullPlayback()) session_mouse_event(&event);
        break;
    case keyDown:
    case autoKey:
        targets.handleKeyDownEvent(event, 0);
        break;
    case keyUp:
        targets.handleKeyUpEvent(event);
        break;
    case updateEvt: {
        targets.updateThumbnails();
        const uintptr_t window = targets.currentEditWindow();
        // The message of an update event carries its window; updates of other windows get no idle
        // step.
        if (window != 0 && window == uintptr_t(event.message) && targets.editNullActive()) idleStep(true);
        break;
    }
    case activateEvt:
        if (targets.currentEditWindow() != 0 && (event.modifiers & activeFlag) != 0)
            targets.activateCurrentWindow();
        targets.menuUpdate();
        break;
    case osEvt: {
        // A message of 0x01000003 has kind 1, with the resume and clipboard bits both set.
        const uint32_t kind = (event.message >> 24) & 0xFFu;
        if (kind == kTabletOSMessage) {
            processTabletEvents();
            idleStep(false);
        } else if (kind == kSuspendResumeMessage) {
            if ((event.message & kResumeFlag) != 0) {
                if ((event.message & kConvertClipboardFlag) != 0) targets.updatePrivateScrap();
                targets.showPalettes();
                if (targets.currentEditWindow() != 0) targets.activateCurrentWindow();
            } else {
                targets.hidePalettes();
            }
        }
        break;
    }
    case kHighLevelEvent: {
        AppleEvent apple;
        if (TakeHighLevelEvent(apple)) AEProcessAppleEvent(apple);
        break;
    }
    default:
        break;
    }
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) targets.stuffFontMenu();
    return 0;
}

} // namespace Zantiq::Orvella::App
