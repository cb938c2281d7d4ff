// The named event responder: its registration with the application's event
// services and the bookkeeping of the events it is subscribed to.
#include "platform/data_binding_events.h"

#include "platform/app_services.h"

#include <vector>

namespace Zantiq::Orvella::DataBinding {

EventResponder::EventResponder(const std::string& name) : mName(name) {
    if (!mName.empty()) _AppServices()->registerEvent(this);
}

EventResponder::~EventResponder() {
    clear();
}

void EventResponder::registerAsSubscriber(IEvent* event) {
    if (event) mSubscriptions.insert(event);
}

void EventResponder::unregisterAsSubscriber(IEvent* event) {
    mSubscriptions.erase(event);
}

void EventResponder::clear() {
    if (!mName.empty()) {
        _AppServices()->unregisterEvent(this);
        mName.clear();
    }
    // The events drop this responder without calling back; a copy is walked
    // because nothing here may depend on what the events do meanwhile.
    const std::vector<IEvent*> events(mSubscriptions.begin(), mSubscriptions.end());
    for (IEvent* event : events)
        event->unregisterForEvent(this, false);
    mSubscriptions.clear();
}

} // namespace Zantiq::Orvella::DataBinding
