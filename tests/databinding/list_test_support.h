// Helpers for list data-source tests: a responder that records the property
// names a list announces, and a fixture that writes list files and records the
// value and property notifications of a list in one ordered log.
#pragma once

#include "binding_fixture.h"

#include "databinding/events.h"
#include "databinding/list_data_source.h"

#include <functional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding::Testing {

// Records every property change it receives (its name, and its sender).
class PropertyLog : public EventResponder {
public:
    explicit PropertyLog(std::vector<std::string>* log = nullptr) : mLog(log) {}
    void onEvent(const IEvent*, const IEventSender* sender,
                 const IEventArguments* arguments) override {
        const auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments);
        names.push_back(changed ? changed->propertyName() : std::string("?"));
        lastSender = sender;
        if (mLog) mLog->push_back(names.back());
        if (onCall) onCall(names.back());
    }
    void unregisterAsSubscriber(IEvent* event) override {
        EventResponder::unregisterAsSubscriber(event);
        ++unsubscribed;
    }
    std::vector<std::string> names;
    const IEventSender* lastSender = nullptr;
    int unsubscribed = 0;
    std::function<void(const std::string&)> onCall;

private:
    std::vector<std::string>* mLog;
};

class ListTest : public BindingTest {
protected:
    // Value listener ("value") and responder (property names) sharing log.
    template <class L> void watch(L& list) {
        list.registerForPropertyChangedNotifications(&valueListener, &properties, false);
        log.clear();
        valueListener.calls = 0;
    }

    // Writes a list file into the framework's "data-sources" folder.
    void writeListFile(const std::string& name, const std::string& items) {
        writeFile(mFolder + "/Orvella/data-sources/" + name + ".xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<list>" + items + "</list>");
    }

    template <class T> static std::vector<std::wstring> texts(const ListDataSource<T>& list) {
        std::vector<std::wstring> out;
        for (unsigned long i = 0; i < list.count(); ++i)
            out.push_back(list.getValueAtIndex(i));
        return out;
    }
    template <class T> static std::vector<bool> flags(const ListDataSource<T>& list) {
        std::vector<bool> out;
        for (unsigned long i = 0; i < list.count(); ++i)
            out.push_back(list.getIsEnabledAtIndex(i));
        return out;
    }
    template <class T> static std::vector<T> keys(const ListDataSource<T>& list) {
        std::vector<T> out;
        for (unsigned long i = 0; i < list.count(); ++i)
            out.push_back(list.getKeyAtIndex(i));
        return out;
    }

    using Log = std::vector<std::string>;
    Log log;
    RecordingListener valueListener{&log, "value"};
    PropertyLog properties{&log};
};

} // namespace Zantiq::Orvella::DataBinding::Testing
