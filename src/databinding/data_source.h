// The named data source DataSource<T>: a typed value that is filed in the
// data-source registry under its name, has a text form, and, when persistent,
// restores its value from the preference file when initialized and stores it
// back when finalized. Nearly every data source of the program is one.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/data_source_serializer.h"
#include "databinding/typed_data_source.h"
#include "databinding/xml_values.h"
#include "platform/prefvalues/qzv_pref.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

template <class T> class DataSource : public IDataSourceSerializable, public TypedDataSource<T> {
public:
    // Registers the source when the name is not empty; once the registry has
    // run its start-up pass, the registration restores the stored value at
    // once.
    DataSource(const std::string& name, const T& value, bool persistent)
        : TypedDataSource<T>(value), mPersistent(persistent) {
        construct(name, value);
    }

    // Finalizes first unless that has happened; never throws.
    ~DataSource() override {
        try {
            DataSource<T>::finalize();
        } catch (...) {
            // Out of memory while storing the value: it stays unsaved.
        }
    }

    DataSource(const DataSource&) = delete;
    // Takes the other source's value only (never its name or listeners).
    DataSource& operator=(const DataSource& other) {
        TypedDataSource<T>::operator=(other);
        return *this;
    }
    using TypedDataSource<T>::operator=;

    // Stores the value without telling anybody and, for a non-empty name,
    // stores the name and registers the source.
    void construct(const std::string& name, const T& value) {
        this->mValue = value;
        if (name.empty()) return;
        mName = name;
        try {
            BindingServices()->addToRegistry(this);
        } catch (...) {
            // Never leave the registry holding a source whose construction failed.
            BindingServices()->removeFromRegistry(this);
            throw;
        }
    }

    std::string getName() const override { return mName; }

    // A persistent source takes the value stored under its name, if any; a
    // stored text that is not a T throws QzvPref::Detail::BadConversion and
    // leaves the value as it was.
    void initialize() override {
        if (!mPersistent) return;
        DataSourceSerializer* serializer = BindingServices()->serializerInstance();
        if (!serializer) return;
        const Platform::XML::Node* node = serializer->entry(mName, false);
        if (!node) return;
        const T stored = StoredForm<T>::load(*node);
        this->setValue(stored, nullptr);
    }

    // Runs once: leaves the registry, lets every listener go and, when
    // persistent and the preference store is usable, stores the value under
    // the name in the default preference document.
    void finalize() override {
        if (mFinalized) return;
        mFinalized = true;
        Framework::ICombinedServices* services = BindingServices();
        if (!mName.empty()) services->removeFromRegistry(this);
        this->removeNotify();
        if (!mPersistent) return;
        if (!services->serializerValid()) return;
        DataSourceSerializer* serializer = services->serializerInstance();
        if (!serializer) return;
        if (Platform::XML::Node* node = serializer->entry(mName, true))
            StoredForm<T>::store(*node, this->mValue);
    }

    void toString(std::wstring& text) override { text = QzvPref::ToString<T>(this->getValue()); }

    // Sets the value read from the text (listeners told when it changed);
    // QzvPref::Detail::BadConversion, value unchanged, for a text that is not
    // a T.
    void fromString(const std::wstring& text) override {
        const T value = QzvPref::FromString<T>(text);
        this->setValue(value, nullptr);
    }

    // Whether the value type has a text form (pointer types have none).
    bool isSerializable() const override {
        (void)this->getValue();
        return QzvPref::Detail::ConversionPolicy<T>().IsSerializable();
    }

    DataSource& operator=(const T& value) override {
        this->setValue(value, nullptr);
        return *this;
    }

    bool isPersistent() const { return mPersistent; }
    bool isFinalized() const { return mFinalized; }

protected:
    std::string mName;
    bool mPersistent;
    bool mFinalized = false;
};

// The data sources of the common value types are compiled once, in
// data_source_instances.cpp, rather than in every file that names them.
extern template class DataSource<bool>;
extern template class DataSource<short>;
extern template class DataSource<int>;
extern template class DataSource<unsigned int>;
extern template class DataSource<unsigned long>;
extern template class DataSource<float>;
extern template class DataSource<double>;
extern template class DataSource<std::string>;
extern template class DataSource<std::wstring>;
extern template class DataSource<TKvoStringUTF8>;
extern template class DataSource<Platform::ImageBuffer*>;

} // namespace Zantiq::Orvella::DataBinding
