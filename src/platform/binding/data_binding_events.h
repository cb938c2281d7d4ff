// Events of the binding framework as far as the platform layer uses them: the
// event, sender, argument and responder interfaces, the plain event and its
// gesture kinds, the named responder that dispatches by gesture, and the
// handler that forwards an event to a member function of its owner. The
// binding library adds the responder registry and the property-changed event.
// Declared here, below the binding library, because the platform layer's
// presets and mouse tracker send these events (see data_binding_sources.h).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

class IEventResponder;

// Base of every record of event arguments; travels as a pointer, may be null.
class IEventArguments {
public:
    virtual ~IEventArguments() = default;
};

// Base of whatever fires an event; travels as a pointer, may be null.
class IEventSender {
public:
    virtual ~IEventSender() = default;
};

// An event that responders subscribe to.
class IEvent {
public:
    virtual ~IEvent() = default;
    virtual void fireEvent(const IEventSender* sender) = 0;
    virtual void fireEvent(const IEventSender* sender, const IEventArguments* arguments) = 0;
    // Adds the responder (once) and calls back its registerAsSubscriber.
    virtual void registerForEvent(IEventResponder* responder) = 0;
    // Drops the responder; with notify, calls back its unregisterAsSubscriber.
    virtual void unregisterForEvent(IEventResponder* responder, bool notify) = 0;
};

// Whatever answers an event, found by name by the interface framework.
class IEventResponder {
public:
    virtual ~IEventResponder() = default;
    virtual const std::string& getName() const = 0;
    virtual void onEvent(const IEvent* event, const IEventSender* sender,
                         const IEventArguments* arguments) = 0;
    virtual void onClick(const IEventSender*, const IEventArguments*) {}
    virtual void onDoubleClick(const IEventSender*, const IEventArguments*) {}
    virtual void onClickAndHold(const IEventSender*, const IEventArguments*) {}
    virtual void onDrag(const IEventSender*, const IEventArguments*) {}
    virtual void onRightClick(const IEventSender*, const IEventArguments*) {}
    virtual void registerAsSubscriber(IEvent* event) = 0;
    virtual void unregisterAsSubscriber(IEvent* event) = 0;
};

// The concrete event: its responders in registration order, without
// duplicates and not owned. Firing walks a copy, so responders may subscribe
// or unsubscribe (themselves or others) while it runs.
class Event : public IEvent {
public:
    Event() = default;
    // Tells every responder still subscribed, first to last, that the event
    // is going away (unregisterAsSubscriber).
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void fireEvent(const IEventSender* sender) override;
    void fireEvent(const IEventSender* sender, const IEventArguments* arguments) override;
    void registerForEvent(IEventResponder* responder) override;
    void unregisterForEvent(IEventResponder* responder, bool notify) override;

    const std::vector<IEventResponder*>& responders() const { return mResponders; }

private:
    std::vector<IEventResponder*> mResponders;
};

// The gesture events of the interface framework's controls; the kind of user
// action is told only by the class of the event object.
class EventClick : public Event {};
class EventDoubleClick : public Event {};
class EventClickAndHold : public Event {};
class EventDrag : public Event {};
class EventRightClick : public Event {};

// A responder with a name and the events it is subscribed to. A named
// responder registers itself with the application's event services from
// construction until clear() or destruction; an unnamed one never does.
class EventResponder : public IEventResponder {
public:
    // An anonymous responder, never registered.
    EventResponder() = default;
    explicit EventResponder(const std::string& name);
    ~EventResponder() override;
    EventResponder(const EventResponder&) = delete;
    EventResponder& operator=(const EventResponder&) = delete;

    const std::string& getName() const override { return mName; }
    // Calls onClick, onDoubleClick, onClickAndHold, onDrag or onRightClick by
    // the event's class; a null event or any other class does nothing.
    void onEvent(const IEvent* event, const IEventSender* sender,
                 const IEventArguments* arguments) override;
    void registerAsSubscriber(IEvent* event) override;
    void unregisterAsSubscriber(IEvent* event) override;

    // Leaves the event services (when named) and every subscribed event
    // without callbacks; the responder is unnamed afterwards.
    void clear();

    const std::set<IEvent*>& subscriptions() const { return mSubscriptions; }

private:
    std::set<IEvent*> mSubscriptions;
    std::string mName;
};

// A responder that calls a member function of its owner for every event it
// receives. The finish procedure runs once, when a subscribed event leaves
// the handler from its side (for example when the event is destroyed).
template <class T> class EventHandler : public EventResponder {
public:
    using EventProc = void (T::*)(const IEventSender*, const IEventArguments*);
    using FinishProc = void (T::*)(IEvent*);

    EventHandler(const std::string& name, T* owner, EventProc eventProc,
                 FinishProc finishProc = nullptr)
        : EventResponder(name), mOwner(owner), mEventProc(eventProc), mFinishProc(finishProc) {}
    ~EventHandler() override { clear(); }

    void onEvent(const IEvent*, const IEventSender* sender,
                 const IEventArguments* arguments) override {
        if (mOwner && mEventProc) (mOwner->*mEventProc)(sender, arguments);
    }

    void unregisterAsSubscriber(IEvent* event) override {
        EventResponder::unregisterAsSubscriber(event);
        const FinishProc finish = mFinishProc;
        mFinishProc = nullptr;
        if (finish && mOwner) (mOwner->*finish)(event);
    }

    T* owner() const { return mOwner; }
    EventProc eventProc() const { return mEventProc; }

private:
    T* mOwner;
    EventProc mEventProc;
    FinishProc mFinishProc;
};

} // namespace Zantiq::Orvella::DataBinding
