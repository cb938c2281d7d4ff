// The plain event with its subscription protocol, and the named event
// responder: its registration with the application's event services, gesture
// dispatch and the bookkeeping of the events it is subscribed to.
#include "platform/binding/data_binding_events.h"

#include "platform/services/app_services.h"

#include <algorithm>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// ---- Event ----

Event::~Event() {
    while (!mResponders.empty()) {
        IEventResponder* responder = mResponders.front();
        mResponders.erase(mResponders.begin());
        responder->unregisterAsSubscriber(this);
    }
}

void Event::fireEvent(const IEventSender* sender) {
    fireEvent(sender, nullptr);
}

void Event::fireEvent(const IEventSender* sender, const IEventArguments* arguments) {
    const std::vector<IEventResponder*> snapshot = mResponders;
    for (IEventResponder* responder : snapshot) {
        // Skip responders that an earlier one unsubscribed during this firing.
        if (std::find(mResponders.begin(), mResponders.end(), responder) == mResponders.end())
            continue;
        responder->onEvent(this, sender, arguments);
    }
}

void Event::registerForEvent(IEventResponder* responder) {
    if (!responder) return;
    if (std::find(mResponders.begin(), mResponders.end(), responder) != mResponders.end()) return;
    mResponders.push_back(responder);
    responder->registerAsSubscriber(this);
}

void Event::unregisterForEvent(IEventResponder* responder, bool notify) {
    const auto found = std::find(mResponders.begin(), mResponders.end(), responder);
    if (found == mResponders.end()) return;
    mResponders.erase(found);
    if (notify) responder->unregisterAsSubscriber(this);
}

// ---- EventResponder ----

EventResponder::EventResponder(const std::string& name) : mName(name) {
    if (!mName.empty()) _AppServices()->registerEvent(this);
}

EventResponder::~EventResponder() {
    clear();
}

void EventResponder::onEvent(const IEvent* event, const IEventSender* sender,
                             const IEventArguments* arguments) {
    if (!event) return;
    if (dynamic_cast<const EventClick*>(event))
        onClick(sender, arguments);
    else if (dynamic_cast<const EventDoubleClick*>(event))
        onDoubleClick(sender, arguments);
    else if (dynamic_cast<const EventClickAndHold*>(event))
        onClickAndHold(sender, arguments);
    else if (dynamic_cast<const EventDrag*>(event))
        onDrag(sender, arguments);
    else if (dynamic_cast<const EventRightClick*>(event))
        onRightClick(sender, arguments);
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
