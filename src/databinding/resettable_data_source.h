// Resettable data sources: named, optionally persistent values that remember
// the value they were built with as their default and can go back to it, for
// the reset buttons of dialogs.
#pragma once

#include "databinding/data_source.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

// A data source whose value can be put back to its default.
class IDataSourceResettable {
public:
    virtual ~IDataSourceResettable() = default;
    virtual void reset() = 0;
};

// A DataSource<T> with a default: the constructor's value, kept for the life
// of the source even when a stored value replaces the current one.
template <class T> class ResettableDataSource : public IDataSourceResettable, public DataSource<T> {
public:
    // Builds the named part (registration, and the restore of a persistent
    // source once the registry has started up), then keeps value as default.
    ResettableDataSource(const std::string& name, const T& value, bool persistent)
        : DataSource<T>(name, value, persistent), mDefault(value) {}

    // The named part finalizes (leaves the registry, lets the listeners go,
    // stores the value when persistent) after the default is released.
    ~ResettableDataSource() override = default;

    ResettableDataSource(const ResettableDataSource&) = delete;
    // Takes the other source's value only; the default stays.
    ResettableDataSource& operator=(const ResettableDataSource& other) {
        this->setValue(other.getValue(), nullptr);
        return *this;
    }
    using DataSource<T>::operator=;

    // The default becomes the value; every listener hears when that is a
    // change. After finalize the value changes silently.
    void reset() override { this->setValue(mDefault, nullptr); }

    ResettableDataSource& operator=(const T& value) override {
        this->setValue(value, nullptr);
        return *this;
    }

    const T& getDefault() const { return mDefault; }

private:
    const T mDefault;
};

extern template class ResettableDataSource<bool>;
extern template class ResettableDataSource<short>;
extern template class ResettableDataSource<unsigned int>;
extern template class ResettableDataSource<float>;
extern template class ResettableDataSource<std::wstring>;

} // namespace Zantiq::Orvella::DataBinding
