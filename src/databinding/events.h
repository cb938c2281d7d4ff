// Events of the binding framework beyond the plain event and responder: the
// registry that files responders by name so that layouts can bind controls to
// them, the property-changed event with its arguments, and the relayer that
// owns unnamed handlers.
#pragma once

#include "platform/binding/data_binding_events.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

class ITreeData;

// The process-wide table of named responders.
class EventResponderRegistry {
public:
    // Makes a responder for a name that nobody registered, or answers null.
    using LookupFallback = IEventResponder* (*)(const std::string& name);

    // The registry, made on first use; it lives until the process ends.
    static EventResponderRegistry* instance();

    // Files a named responder under its name (the latest of a name wins); an
    // anonymous one is not entered.
    void add(IEventResponder* responder);
    // Erases the entry under the responder's name, whichever responder it holds.
    void remove(IEventResponder* responder);
    // The responder of that name (an "event-responder:" tag in front is
    // dropped), or one a lookup fallback makes, or null.
    IEventResponder* find(const std::string& name);
    // Subscribes the responder named by the binding text ("event-responder: name;",
    // "event-responder:name" or the bare name) to the event; false when
    // there is none.
    bool bind(const std::string& binding, IEvent* event);

    // Lookup fallbacks (the proxy events), tried in the order added.
    static void addLookupFallback(LookupFallback fallback);

private:
    EventResponderRegistry() = default;
    static EventResponderRegistry* mpInstance;
    std::map<std::string, IEventResponder*> mResponders;
};

// Arguments of a property change: the property's name.
class PropertyChangedEventArgs : public IEventArguments {
public:
    explicit PropertyChangedEventArgs(const std::string& propertyName)
        : mPropertyName(propertyName) {}
    const std::string& propertyName() const { return mPropertyName; }

private:
    std::string mPropertyName;
};

// A change of one tree node ("node-changed"), with the node (not owned).
class TreeNodeChangedArgs : public PropertyChangedEventArgs {
public:
    TreeNodeChangedArgs(const std::string& propertyName, ITreeData* node)
        : PropertyChangedEventArgs(propertyName), mNode(node) {}
    ITreeData* node() const { return mNode; }

private:
    ITreeData* mNode;
};

// A double click on a tree view's node: the node's identifier.
class TreeViewDoubleClickArguments : public IEventArguments {
public:
    explicit TreeViewDoubleClickArguments(int nodeID) : mNodeID(nodeID) {}
    int nodeID() const { return mNodeID; }

private:
    int mNodeID;
};

// The event on which an object announces its property changes.
class PropertyChangedEvent : public Event {};

// An object that announces property changes on an event of its own.
class INotifyPropertyChanged : public IEventSender {
public:
    ~INotifyPropertyChanged() override = default;
    // The implementer's own event.
    virtual PropertyChangedEvent* PropertyChanged() = 0;
    // Fires PropertyChanged() with this object as sender and the name.
    virtual void notifyPropertyChanged(const std::string& propertyName) {
        const PropertyChangedEventArgs arguments(propertyName);
        PropertyChanged()->fireEvent(this, &arguments);
    }
};

// Owns the unnamed handlers it makes; destroying it lets each of them leave
// its events.
class VirtualEventRelayer {
public:
    VirtualEventRelayer() = default;
    virtual ~VirtualEventRelayer() {
        while (!mHandlers.empty())
            mHandlers.pop_back();
    }
    VirtualEventRelayer(const VirtualEventRelayer&) = delete;
    VirtualEventRelayer& operator=(const VirtualEventRelayer&) = delete;

    // Subscribes a new unnamed handler of owner to the event; nothing when
    // either is null.
    template <class T>
    void bind(Event* event, T* owner, typename EventHandler<T>::EventProc eventProc,
              typename EventHandler<T>::FinishProc finishProc = nullptr) {
        if (!event || !owner) return;
        auto handler =
            std::make_shared<EventHandler<T>>(std::string(), owner, eventProc, finishProc);
        event->registerForEvent(handler.get());
        mHandlers.push_back(std::move(handler));
    }

    std::size_t size() const { return mHandlers.size(); }

private:
    std::vector<std::shared_ptr<EventResponder>> mHandlers;
};

} // namespace Zantiq::Orvella::DataBinding
