// The application event target: handler lists and dispatch of input events by
// plain calls, safe against handlers that change the list while they run.
#include "platform/linux/lnx_tablet_events.h"

#include <algorithm>

namespace Zantiq::Orvella::Platform::Kvo {

TLNX_EventTarget& TLNX_EventTarget::Application() {
    static TLNX_EventTarget target;
    return target;
}

OSStatus TLNX_EventTarget::InstallHandler(TLNX_EventHandlerProc proc, std::span<const TLNX_EventTypeSpec> types,
                                          void* userData, HandlerRef* outRef) {
    if (proc == nullptr || types.empty()) return paramErr;
    const HandlerRef ref = mNextRef++;
    mHandlers.push_back(Handler{ref, proc, userData, {types.begin(), types.end()}});
    if (outRef != nullptr) *outRef = ref;
    return noErr;
}

OSStatus TLNX_EventTarget::RemoveHandler(HandlerRef ref) {
    auto it = std::find_if(mHandlers.begin(), mHandlers.end(), [ref](const Handler& h) { return h.ref == ref; });
    if (ref == 0 || it == mHandlers.end()) return paramErr;
    mHandlers.erase(it);
    return noErr;
}

OSStatus TLNX_EventTarget::Dispatch(const TLNX_InputEvent& event) {
    // Walk a snapshot of the references, latest first, and look each one up
    // again before calling it: a handler may have been removed meanwhile.
    std::vector<HandlerRef> order;
    order.reserve(mHandlers.size());
    for (auto it = mHandlers.rbegin(); it != mHandlers.rend(); ++it) {
        const bool wanted = std::any_of(it->types.begin(), it->types.end(), [&](const TLNX_EventTypeSpec& t) {
            return t.eventClass == event.eventClass && t.kind == event.kind;
        });
        if (wanted) order.push_back(it->ref);
    }
    for (HandlerRef ref : order) {
        auto it = std::find_if(mHandlers.begin(), mHandlers.end(), [ref](const Handler& h) { return h.ref == ref; });
        if (it == mHandlers.end()) continue;
        const TLNX_EventHandlerProc proc = it->proc;
        void* const userData = it->userData;
        const OSStatus status = proc(event, userData);
        if (status != eventNotHandledErr) return status;
    }
    return eventNotHandledErr;
}

} // namespace Zantiq::Orvella::Platform::Kvo
