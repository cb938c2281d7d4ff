// Reflect bindings: listeners that turn a data source's change notification
// into a call of a member function of their owner, and the two holders with
// which dialogs and palettes own any number of such bindings.
#pragma once

#include "databinding/typed_data_source.h"

#include <memory>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// Calls owner->*notifyProc(source) for every notification of the source it is
// bound to. It owns neither the owner nor the source; being a listener, its
// destruction leaves the source.
template <class T> class ReflectBinding : public IDataListener {
public:
    using NotifyProc = void (T::*)(const IDataSource*);

    ReflectBinding() = default;
    ReflectBinding(T* owner, NotifyProc notifyProc) : mOwner(owner), mNotifyProc(notifyProc) {}

    // Stores owner and procedure, then registers with the source (which calls
    // back at once when notifyNow is set). False, with owner and procedure
    // kept and nothing registered, for a null source.
    bool bind(IDataSource* source, T* owner, NotifyProc notifyProc, bool notifyNow) {
        mOwner = owner;
        mNotifyProc = notifyProc;
        if (!source) return false;
        source->registerForChangeNotifications(this, notifyNow);
        return true;
    }

    // Ignored until both owner and procedure are set.
    void onSourceChanged(const IDataSource* source) override {
        if (mOwner && mNotifyProc) (mOwner->*mNotifyProc)(source);
    }

    T* owner() const { return mOwner; }
    NotifyProc notifyProc() const { return mNotifyProc; }

private:
    T* mOwner = nullptr;
    NotifyProc mNotifyProc = nullptr;
};

// Owns the reflect bindings it makes, in creation order; its destruction
// releases them last first, each leaving its data source.
class VirtualReflectManyBindings {
public:
    VirtualReflectManyBindings() = default;
    virtual ~VirtualReflectManyBindings();
    // Bindings point at their owner: a copy would call the wrong object.
    VirtualReflectManyBindings(const VirtualReflectManyBindings&) = delete;
    VirtualReflectManyBindings& operator=(const VirtualReflectManyBindings&) = delete;

    // Binds a new binding of owner to the source and keeps it; false, keeping
    // nothing, for a null source.
    template <class T>
    bool bind(IDataSource* source, T* owner, typename ReflectBinding<T>::NotifyProc notifyProc,
              bool notifyNow) {
        auto binding = std::make_shared<ReflectBinding<T>>(owner, notifyProc);
        if (!source) return false;
        // Should registration or keeping throw, the local owner destroys the
        // binding, which leaves the source again.
        source->registerForChangeNotifications(binding.get(), notifyNow);
        mBindings.push_back(std::move(binding));
        return true;
    }

    std::size_t bindingCount() const { return mBindings.size(); }

    // Lets every binding made for this owner go, each leaving its source, so
    // that an owner that dies before the holder is never called; answers how
    // many went.
    template <class T> std::size_t unbind(const T* owner) {
        return std::erase_if(mBindings, [owner](const std::shared_ptr<IDataListener>& binding) {
            const auto* reflect = dynamic_cast<const ReflectBinding<T>*>(binding.get());
            return reflect != nullptr && reflect->owner() == owner;
        });
    }

protected:
    std::vector<std::shared_ptr<IDataListener>> mBindings;
};

// A holder whose bindings all attach to one data source given when it is made
// (not owned).
class VirtualReflectFixedSource : public VirtualReflectManyBindings {
public:
    explicit VirtualReflectFixedSource(IDataSource* source = nullptr) : mSource(source) {}

    // Binds a new binding of owner to the fixed source; false, keeping
    // nothing, when there is none.
    template <class T>
    bool bind(T* owner, typename ReflectBinding<T>::NotifyProc notifyProc, bool notifyNow) {
        return VirtualReflectManyBindings::bind<T>(mSource, owner, notifyProc, notifyNow);
    }

    IDataSource* fixedSource() const { return mSource; }

private:
    IDataSource* mSource;
};

} // namespace Zantiq::Orvella::DataBinding
