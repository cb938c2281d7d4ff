// The event-responder registry: filing responders by name, finding them from
// a layout's responder name, and binding them to the events of controls.
#include "databinding/events.h"

#include "databinding/binding_services.h"
#include "databinding/data_source_names.h"
#include "databinding/tokenizer.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

// Never destroyed: lookups may still come from static objects at exit.
std::vector<EventResponderRegistry::LookupFallback>& responderLookupFallbacks() {
    static auto* const fallbacks = new std::vector<EventResponderRegistry::LookupFallback>;
    return *fallbacks;
}

} // namespace

EventResponderRegistry* EventResponderRegistry::mpInstance = nullptr;

EventResponderRegistry* EventResponderRegistry::instance() {
    if (!mpInstance) {
        // The services forward to this registry from now on.
        BindingServices();
        mpInstance = new EventResponderRegistry;
    }
    return mpInstance;
}

void EventResponderRegistry::add(IEventResponder* responder) {
    if (!responder) return;
    const std::string& name = responder->getName();
    if (!name.empty()) mResponders[name] = responder;
}

void EventResponderRegistry::remove(IEventResponder* responder) {
    if (!responder) return;
    const std::string& name = responder->getName();
    if (!name.empty()) mResponders.erase(name);
}

IEventResponder* EventResponderRegistry::find(const std::string& name) {
    // The tag is dropped only where it stands in front of the name.
    std::string key = name;
    if (key.compare(0, kEventResponderTag.size(), kEventResponderTag) == 0)
        key.erase(0, kEventResponderTag.size());
    const auto found = mResponders.find(key);
    if (found != mResponders.end()) return found->second;
    const std::vector<LookupFallback> fallbacks = responderLookupFallbacks();
    for (LookupFallback fallback : fallbacks)
        if (IEventResponder* made = fallback(key)) return made;
    return nullptr;
}

bool EventResponderRegistry::bind(const std::string& binding, IEvent* event) {
    std::string name;
    if (!Platform::String::Tokenizer<char>::getToken(binding, kEventResponderTag, ';', name))
        name = binding;
    IEventResponder* responder = find(name);
    if (!responder || !event) return false;
    event->registerForEvent(responder);
    return true;
}

void EventResponderRegistry::addLookupFallback(LookupFallback fallback) {
    if (fallback) responderLookupFallbacks().push_back(fallback);
}

} // namespace Zantiq::Orvella::DataBinding
