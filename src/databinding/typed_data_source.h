// The observable value at the bottom of the binding framework: the listener
// interface and TypedDataSource<T>, one value with two lists of listeners that
// are told synchronously, in registration order, whenever the value changes.
#pragma once

#include "platform/binding/data_binding_sources.h"
#include "platform/binding/data_binding_types.h"
#include "platform/image/image_forward.h"
#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <concepts>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

class IDataSource;
template <class T> class TypedDataSource;

// What enumDataSources fills: receives one data source per call.
class IDataSourceCollection {
public:
    virtual ~IDataSourceCollection() = default;
    virtual void addDataSource(IDataSource* source) = 0;
};

// The observer of a data source. It records the one source it is attached to
// (not owned; null when detached). Besides that record it keeps, for its own
// safety, the set of sources whose lists hold it, so that its destruction
// leaves every one of them, not only the recorded one.
class IDataListener {
public:
    IDataListener() = default;
    // A copy starts detached: no source lists it.
    IDataListener(const IDataListener&) {}
    IDataListener& operator=(const IDataListener&) { return *this; }
    // Unregisters from the recorded source and from every other source that
    // still lists this listener, and leaves the registry's waiting list.
    virtual ~IDataListener();

    // Passes getDataSource() to a non-null collection.
    virtual void enumDataSources(IDataSourceCollection* collection);
    virtual IDataSource* getDataSource() { return mDataSource; }
    virtual void setDataSource(IDataSource* source) { mDataSource = source; }
    // The source's value changed (or the first call at registration).
    virtual void onSourceChanged(const IDataSource* source) = 0;

private:
    friend struct ListenerLinks;
    IDataSource* mDataSource = nullptr;
    std::vector<IDataSource*> mListedBy; // sources whose lists hold this listener
};

// The bookkeeping that data sources keep in their listeners; used by the
// typed data source and the layers source only.
struct ListenerLinks {
    static void listed(IDataListener* listener, IDataSource* source) {
        auto& by = listener->mListedBy;
        if (std::find(by.begin(), by.end(), source) == by.end()) by.push_back(source);
    }
    static void dropped(IDataListener* listener, IDataSource* source) {
        std::erase(listener->mListedBy, source);
    }
    // Attaches a listener to source at the end of one of its lists, told at
    // once with `notifyNow`; a null listener is ignored.
    static void attach(IDataSource* source, std::vector<IDataListener*>& list, IDataListener* listener,
                       bool notifyNow) {
        if (!listener) return;
        listener->setDataSource(source);
        list.push_back(listener);
        listed(listener, source);
        if (notifyNow) listener->onSourceChanged(source);
    }
    // Every listener of source's two lists is detached, change listeners
    // first; none is called. The lists are taken out before the calls
    // (without allocating), so a listener that reacts to its detachment finds
    // them empty; they get their storage back afterwards.
    static void detach_all(IDataSource* source, std::vector<IDataListener*>& changeListeners,
                           std::vector<IDataListener*>& hasChangedListeners) noexcept {
        std::vector<IDataListener*> change;
        std::vector<IDataListener*> hasChanged;
        change.swap(changeListeners);
        hasChanged.swap(hasChangedListeners);
        for (std::vector<IDataListener*>* list : {&change, &hasChanged}) {
            for (IDataListener* listener : *list) {
                dropped(listener, source);
                listener->setDataSource(nullptr);
            }
            list->clear();
        }
        if (changeListeners.empty()) changeListeners.swap(change);
        if (hasChangedListeners.empty()) hasChangedListeners.swap(hasChanged);
    }
};

// Equality that decides whether an assignment is a change. The value type's
// own operator== serves, except for types that have none.
template <class T> struct ValueEquals {
    static bool equal(const T& a, const T& b) { return a == b; }
};
template <> struct ValueEquals<Platform::Rect> {
    static bool equal(const Platform::Rect& a, const Platform::Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};
template <> struct ValueEquals<Platform::Size> {
    static bool equal(const Platform::Size& a, const Platform::Size& b) {
        return a.width == b.width && a.height == b.height;
    }
};

// One value of type T and its change and has-changed listeners. A value is
// stored and announced only when it differs from the stored one; change
// listeners hear first (walking a snapshot, so listeners may leave during a
// notification), then has-changed listeners; the originator hears neither.
template <class T> class TypedDataSource : public virtual IDataSource {
public:
    explicit TypedDataSource(const T& value = T()) : mValue(value) {}
    // Detaches every listener without calling it.
    ~TypedDataSource() override { detachAll(); }
    TypedDataSource(const TypedDataSource&) = delete;

    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override {
        attach(mChangeListeners, listener, notifyNow);
    }

    void unregisterForChangeNotifications(IDataListener* listener) override {
        IDataSource* self = this;
        if (listener && listener->getDataSource() == self) listener->setDataSource(nullptr);
        std::erase(mChangeListeners, listener);
        std::erase(mHasChangedListeners, listener);
        if (listener) ListenerLinks::dropped(listener, self);
    }

    void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) override {
        attach(mHasChangedListeners, listener, notifyNow);
    }

    void notify(const IDataListener* originator) const override {
        const IDataSource* self = this;
        if (!mChangeListeners.empty()) {
            const std::vector<IDataListener*> snapshot = mChangeListeners;
            for (IDataListener* listener : snapshot) {
                if (listener == originator) continue;
                // Skip listeners unregistered by an earlier callback.
                if (std::find(mChangeListeners.begin(), mChangeListeners.end(), listener) ==
                    mChangeListeners.end())
                    continue;
                listener->onSourceChanged(self);
            }
        }
        // The has-changed list is walked in place; its length is read again
        // after every call, so listeners appended meanwhile are told too.
        for (std::size_t i = 0; i < mHasChangedListeners.size(); ++i) {
            IDataListener* listener = mHasChangedListeners[i];
            if (listener != originator) listener->onSourceChanged(self);
        }
    }

    virtual TypedDataSource& operator=(const T& value) {
        setValue(value, nullptr);
        return *this;
    }

    // Takes the other source's value only, never its listeners.
    virtual TypedDataSource& operator=(const TypedDataSource& other) {
        setValue(other.getValue(), nullptr);
        return *this;
    }

    virtual void setValue(const T& value, const IDataListener* originator) {
        if (ValueEquals<T>::equal(value, mValue)) return;
        mValue = value;
        notify(originator);
    }

    virtual const T& getValue() const { return mValue; }
    // Writable access that tells nobody; call notify when listeners must hear.
    virtual T& getValueDirect() { return mValue; }

    // Lets every listener go at once while the source lives on.
    void removeNotify() { detachAll(); }

    operator bool() const requires std::same_as<T, bool> { return getValue(); }

protected:
    T mValue;
    std::vector<IDataListener*> mChangeListeners;
    std::vector<IDataListener*> mHasChangedListeners;

private:
    // A null listener is ignored.
    void attach(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow) {
        ListenerLinks::attach(this, list, listener, notifyNow);
    }

    // Every listener of both lists is detached (see ListenerLinks::detach_all).
    void detachAll() noexcept { ListenerLinks::detach_all(this, mChangeListeners, mHasChangedListeners); }
};

// Compiled once, in data_source_instances.cpp, for the common value types
// that convert to bool (the text types cannot: clang instantiates the
// constrained conversion above for every type).
extern template class TypedDataSource<bool>;
extern template class TypedDataSource<short>;
extern template class TypedDataSource<int>;
extern template class TypedDataSource<unsigned int>;
extern template class TypedDataSource<unsigned long>;
extern template class TypedDataSource<float>;
extern template class TypedDataSource<double>;
extern template class TypedDataSource<Platform::ImageBuffer*>;

} // namespace Zantiq::Orvella::DataBinding
