/*
 * Dispatches Apple events through a table that maps an event's class and ID to a handler. Posted
 * events wait in a queue until TakeHighLevelEvent hands them out oldest first, while
 * SendAppleEvent skips that queue and uses a zero-delay run-loop timer. AEProcessAppleEvent does
 * the lookup, so before InstallAppleEventHandlers has run it answers errAEEventNotHandled. Two
 * flags carry the launch history between events: whether a required event has been handled yet,
 * and whether the welcome screen may be shown.
 */
#include "app/system_events.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "platform/timer/run_loop.h"

#include <deque>
#include <map>
#include <utility>

namespace Zantiq::Orvella::App {
namespace {

using Handler = int16_t (*)(const AppleEvent&);

struct EventState {
    bool firstAppleEvent = false;
    // Cleared by an open or print event and set again by the next show-welcome event, which it
    // suppresses.
    bool canShowWelcomeScreen = true;
    bool installed = false;
    std::map<std::pair<UInt32, UInt32>, Handler> handlers;
    std::deque<AppleEvent> highLevel;
};

EventState& eventState() {
    return TheShellParts().held<EventState>();
}

// The direct parameter as a list: a single descriptor counts as a list of one.
int16_t directList(const AppleEvent& event, std::vector<AEDescriptor>& items) {
    if (!event.direct) return errAEDescNotFound;
    // An empty list passes as success with no items, so an open event without paths opens nothing
    // and can still return 0.
    if (event.direct->type == typeAEList)
        items = event.direct->items;
    else
        items = {*event.direct};
    return 0;
}

// A file item as a path: file URLs and texts coerce, anything else fails.
int16_t itemPath(const AEDescriptor& item, std::string& path) {
    if (item.type != typeFileURL && item.type != typeText) return errAECoercionFail;
    path.assign(item.data.begin(), item.data.end());
    // An embedded zero byte is refused because C file calls would stop there and act on a shorter
    // path.
    if (path.empty() || path.find('\0') != std::string::npos) return errAECoercionFail;
    return 0;
}

// Handles the items in order and stops at the first bad one, keeping what the opener was already
// given. With three items whose second is a typeBoolean, the first is passed on, the result is
// -1700 and the third is not tried.
int16_t openOrPrint(const AppleEvent& event, bool print) {
    EventState& state = eventState();
    // Done before the parameters are checked, so even a malformed open event holds back the next
    // welcome screen.
    state.canShowWelcomeScreen = false;
    int16_t result = 0;
    std::vector<AEDescriptor> items;
    result = directList(event, items);
    if (result == 0 && event.missedParameter) result = errAEParamMissed;
    if (result == 0) {
        bool firstDocument = true;
        for (const AEDescriptor& item : items) {
            std::string path;
            result = itemPath(item, path);
            if (result != 0) break;
            Registered<IFileOpener>::get().auto_open_file(path, print, !state.firstAppleEvent,
                                                          &firstDocument);
        }
    }
    // Set only after the loop, so the files of the first event are opened with the flag still
    // unset, and set even when the event failed.
    state.firstAppleEvent = true;
    return result;
}

// Leaves canShowWelcomeScreen as it is, so a launch without documents does not hold the welcome
// screen back.
int16_t aevt_no_docs(const AppleEvent& event) {
    eventState().firstAppleEvent = true;
    return event.missedParameter ? errAEParamMissed : 0;
}

int16_t aevt_open(const AppleEvent& event) {
    return openOrPrint(event, false);
}

int16_t aevt_print(const AppleEvent& event) {
    return openOrPrint(event, true);
}

// The script text is accepted and not run.
int16_t aevt_doScript(const AppleEvent& event) {
    if (!event.direct) return errAEDescNotFound;
    if (event.direct->type != typeText) return errAECoercionFail;
    return 0;
}

int16_t aevt_showWelcome(const AppleEvent&) {
    EventState& state = eventState();
    // The block works once: after an open event the first show request only resets the flag, and
    // the second one shows the screen.
    if (state.canShowWelcomeScreen)
        Registered<IEventTargets>::get().showWelcomeScreen();
    else
        state.canShowWelcomeScreen = true;
    return 0;
}

int16_t aevt_hideWelcome(const AppleEvent&) {
    return 0;
}

int16_t aevt_closeAllDocuments(const AppleEvent& event) {
    bool withoutAsking = false;
    if (event.direct && event.direct->type == typeBoolean) {
        if (event.direct->data.size() != 1) return errAECoercionFail;
        withoutAsking = event.direct->data[0] != 0;
    }
    // The event says whether to skip asking while the closer takes the opposite, so a byte of 1
    // passes false and a missing or non-boolean parameter passes true.
    Registered<IDocumentCloser>::get().close_all_documents(!withoutAsking);
    return 0;
}

int16_t aevt_queuedAction(const AppleEvent&) {
    Registered<IEventTargets>::get().welcomeQueuedAction();
    return 0;
}

const std::pair<std::pair<UInt32, UInt32>, Handler> kHandlers[] = {
    {{kAECoreSuite, kAEOpenApplication}, &aevt_no_docs},
    {{kAECoreSuite, kAEOpenDocuments}, &aevt_open},
    {{kAECoreSuite, kAEPrintDocuments}, &aevt_print},
    {{kAEMiscStandards, kAEDoScript}, &aevt_doScript},
    {{kOrvellaEventClass, kAEShowWelcome}, &aevt_showWelcome},
    {{kOrvellaEventClass, kAEHideWelcome}, &aevt_hideWelcome},
    {{kOrvellaEventClass, kAECloseAllDocuments}, &aevt_closeAllDocuments},
    {{kOrvellaEventClass, kAEQueuedAction}, &aevt_queuedAction},
};

} // namespace

AEDescriptor AEDescriptor::text(const std::string& value, UInt32 type) {
    AEDescriptor desc;
    desc.type = type;
    desc.data.assign(value.begin(), value.end());
    return desc;
}

AEDescriptor AEDescriptor::list(std::vector<AEDescriptor> items) {
    AEDescriptor desc;
    desc.type = typeAEList;
    desc.items = std::move(items);
    return desc;
}

AppleEvent OpenDocumentsEvent(const std::vector<std::string>& paths, bool print) {
    AppleEvent event;
    event.eventClass = kAECoreSuite;
    event.eventID = print ? kAEPrintDocuments : kAEOpenDocuments;
    std::vector<AEDescriptor> items;
    for (const std::string& path : paths) items.push_back(AEDescriptor::text(path, typeFileURL));
    event.direct = AEDescriptor::list(std::move(items));
    return event;
}

void InstallAppleEventHandlers() {
    EventState& state = eventState();
    // Assignment by key makes a second install overwrite the same entries instead of adding
    // duplicates.
    for (const auto& [key, handler] : kHandlers) state.handlers[key] = handler;
    state.installed = true;
}

void UninstallAppleEventHandlers() {
    EventState& state = eventState();
    state.handlers.clear();
    state.installed = false;
}

bool AppleEventHandlersInstalled() {
    return eventState().installed;
}

int16_t AEProcessAppleEvent(const AppleEvent& event) {
    const auto& handlers = eventState().handlers;
    const auto found = handlers.find({event.eventClass, event.eventID});
    if (found == handlers.end()) return errAEEventNotHandled;
    return found->second(event);
}

void PostHighLevelEvent(AppleEvent event) {
    eventState().highLevel.push_back(std::move(event));
}

bool TakeHighLevelEvent(AppleEvent& event) {
    auto& queue = eventState().highLevel;
    if (queue.empty()) return false;
    event = std::move(queue.front());
    queue.pop_front();
    return true;
}

std::size_t PendingHighLevelEvents() {
    return eventState().highLevel.size();
}

// Copies the bytes into the event at once, so the caller's buffer need not outlive the call.
// typeNull sends no direct parameter; another type with null data sends a descriptor without
// bytes, which aevt_closeAllDocuments refuses with errAECoercionFail if it is typeBoolean.
void SendAppleEvent(UInt32 eventClass, UInt32 eventID, UInt32 descType, const void* data, long size) {
    AppleEvent event;
    event.eventClass = eventClass;
    event.eventID = eventID;
    if (descType != typeNull) {
        AEDescriptor desc;
        desc.type = descType;
        if (data && size > 0) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            desc.data.assign(bytes, bytes + size);
        }
        event.direct = std::move(desc);
    }
    // Delivered by the run loop once the current event has finished.
    Platform::RunLoop::current().scheduleTimer(0, false, [event = std::move(event)] {
        // The result is dropped, as the sender has returned by now and cannot receive it.
        AEProcessAppleEvent(event);
    });
}

bool sleep_callback(uint32_t messageType) {
    switch (messageType) {
    case kIOMessageCanSystemSleep:
        return true;
    case kIOMessageSystemWillSleep:
        if (Feature::Enabled("Sketchbook")) Registered<IEventTargets>::get().saveSketchbook();
        return true;
    default:
        return false;
    }
}

void DisplayReconfigurationCallBack(uint32_t flags) {
    if ((flags & 8u) != 0 && !Feature::Enabled("Zezezuzi-UI")) Monitors::instance()->recalculate();
}

bool FirstAppleEventHandled() {
    return eventState().firstAppleEvent;
}

bool CanShowWelcomeScreen() {
    return eventState().canShowWelcomeScreen;
}

// Handlers and the installed flag are kept, so events still dispatch after a reset.
void ResetAppleEventState() {
    EventState& state = eventState();
    state.firstAppleEvent = false;
    state.canShowWelcomeScreen = true;
    state.highLevel.clear();
}

} // namespace Zantiq::Orvella::App
