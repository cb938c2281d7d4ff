// Automatic data sources: values that a layout binds by a declaration such as
// "automatic<int> zoom-steps = 4;" instead of a class written for them. The
// registry passes names it does not hold to AutomaticDataSources, which makes
// a data source of the declared type on the spot; each lives as long as
// somebody listens to it. Formatter data sources, which own a value
// formatter, are made and kept the same way.
#pragma once

#include "databinding/data_source.h"
#include "databinding/factory_instance.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <set>
#include <string>

namespace Zantiq::Orvella::DataBinding {
class IDataFormatter;
}

namespace Zantiq::Orvella::DataBinding {

// The live data sources of one factory (automatic or proxy), by address.
using DataSourceSet = std::set<IDataSource*>;

// A named, non-persistent data source that counts its change listeners and
// destroys itself when the last of them leaves (so it is only ever made with
// new). It enters its owner set when
// made and leaves it when destroyed; the set does not decide its lifetime.
template <class T> class AutomaticDataSource : public DataSource<T> {
public:
    // Registers the source under a non-empty name and enters the owner set.
    AutomaticDataSource(const std::string& name, const T& value, DataSourceSet* owner)
        : DataSource<T>(name, value, false), mOwner(owner) {
        if (mOwner) mOwner->insert(static_cast<IDataSource*>(this));
    }

    // Marks the source as going down (an unregistration arriving meanwhile
    // starts no second destruction), leaves the owner set, then the named
    // base finalizes it (registry, listeners).
    ~AutomaticDataSource() override {
        mDestroying = true;
        if (mOwner) mOwner->erase(static_cast<IDataSource*>(this));
    }

    AutomaticDataSource(const AutomaticDataSource&) = delete;
    using DataSource<T>::operator=;

    // Registers as the typed source does, then counts the registration.
    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override {
        TypedDataSource<T>::registerForChangeNotifications(listener, notifyNow);
        ++mReferenceCount;
    }

    // Notifies as the typed source does. A destruction due while it runs
    // (the last listener left from inside its callback) waits until the
    // walk is over, so the walk never reads a destroyed source.
    void notify(const IDataListener* originator) const override {
        ++mNotifying;
        try {
            TypedDataSource<T>::notify(originator);
        } catch (...) {
            --mNotifying;
            destroyIfDue();
            throw;
        }
        --mNotifying;
        destroyIfDue();
    }

    // Unregisters as the typed source does and uncounts one registration; the
    // one that takes the count from 1 to 0 destroys the source, so the caller
    // must not touch it afterwards.
    void unregisterForChangeNotifications(IDataListener* listener) override {
        TypedDataSource<T>::unregisterForChangeNotifications(listener);
        const int64_t before = mReferenceCount--;
        if (before == 1 && !mDestroying) {
            if (mNotifying > 0) {
                mDestroyDue = true;
                return;
            }
            if (mOwner) mOwner->erase(static_cast<IDataSource*>(this));
            delete this;
        }
    }

    int64_t getReferenceCount() const { return mReferenceCount; }

protected:
    // Lets a derived source go down without the last unregistration made by
    // its own parts starting a second destruction.
    void beginDestruction() { mDestroying = true; }

private:
    // After the outermost notification: the deferred destruction, unless a
    // listener registered meanwhile.
    void destroyIfDue() const {
        if (mNotifying > 0 || !mDestroyDue) return;
        mDestroyDue = false;
        if (mReferenceCount > 0 || mDestroying) return;
        auto* self = const_cast<AutomaticDataSource*>(this);
        if (mOwner) mOwner->erase(static_cast<IDataSource*>(self));
        delete self;
    }

    int64_t mReferenceCount = 0;
    DataSourceSet* mOwner;
    bool mDestroying = false;
    mutable int mNotifying = 0;      // depth of notifications under way
    mutable bool mDestroyDue = false; // the last listener left during one
};

// A data source whose value is a formatter it owns: destroying the source
// destroys the formatter.
class FormatterDataSource : public AutomaticDataSource<DataBinding::IDataFormatter*> {
public:
    FormatterDataSource(const std::string& name, DataBinding::IDataFormatter* formatter,
                        DataSourceSet* owner)
        : AutomaticDataSource<DataBinding::IDataFormatter*>(name, formatter, owner) {}
    ~FormatterDataSource() override;
};

// The factory and registry of automatic data sources, made on first use.
// finalize() destroys the singleton and every source still in its set.
class AutomaticDataSources : public FactoryInstance<AutomaticDataSources> {
public:
    AutomaticDataSources(const AutomaticDataSources&) = delete;
    AutomaticDataSources& operator=(const AutomaticDataSources&) = delete;

    // The tokens of a declaration: the declared name (after ">" up to "="),
    // the type (after "<" up to ">"), the default (after "=" up to ";").
    bool getName(const std::string& declaration, std::string& name) const;
    bool getType(const std::string& declaration, std::wstring& type) const;
    bool getDefault(const std::string& declaration, std::wstring& text) const;

    // The source a declaration denotes: the one registered under its declared
    // name, or a new one; null when the name is no usable declaration. A
    // default the type refuses throws QzvPref::Detail::BadConversion.
    IDataSource* create(const std::string& declaration);
    // A new source of type "bool", "int", "float" or "Fixed" (16.16 in an
    // int) named name, with the value read from text; null for another type.
    IDataSource* create(const std::string& name, const std::wstring& type,
                        const std::wstring& text);
    // A new formatter data source; it takes ownership of the formatter.
    IDataSource* create(const std::string& name, DataBinding::IDataFormatter* formatter);

    // The live sources made by this factory.
    const DataSourceSet& sources() const { return mSources; }

private:
    friend class FactoryInstance<AutomaticDataSources>;
    AutomaticDataSources() = default;
    ~AutomaticDataSources();

    DataSourceSet mSources;
};

// The 16.16 value of a "Fixed" default: the real times 65536 in double
// precision, halves rounded away from zero for either sign.
int FixedFromReal(float value);

extern template class AutomaticDataSource<bool>;
extern template class AutomaticDataSource<int>;
extern template class AutomaticDataSource<float>;
extern template class AutomaticDataSource<short>;
extern template class AutomaticDataSource<TKvoStringUTF8>;
extern template class AutomaticDataSource<DataBinding::IDataFormatter*>;

} // namespace Zantiq::Orvella::DataBinding
