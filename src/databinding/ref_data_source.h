// The reference data source: a named value that palettes bind to by a fixed
// name while the program links it, at run time, to the matching data source of
// whichever item is selected. Unlinked, it holds a value of its own; linked, it
// reads and writes the linked source and relays that source's changes to its
// own listeners.
#pragma once

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "platform/binding/data_binding_sources.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

template <class T>
class RefDataSource : public INamedDataSource, public TypedDataSource<T>, public IDataListener {
public:
    // Takes the value silently and, for a non-empty name, files the source in
    // the data-source registry at once.
    RefDataSource(const std::string& name, const T& value);
    // Leaves the registry (when named) and the linked source; the typed part
    // then detaches every listener. Nothing is finalized.
    ~RefDataSource() override;
    RefDataSource(const RefDataSource&) = delete;
    RefDataSource& operator=(const RefDataSource&) = delete;

    std::string getName() const override { return mName; }
    // Passed on to the linked source when it is a named one.
    void initialize() override;
    void finalize() override;

    // The one-argument setValue below; returns the source.
    RefDataSource& operator=(const T& value) override {
        setValue(value);
        return *this;
    }
    using TypedDataSource<T>::operator=;

    // Follows the source from now on: leaves a previously linked one, then
    // registers with this one and tells its own listeners at once. Linking to
    // the source already linked changes nothing; a null source unlinks.
    virtual void link(TypedDataSource<T>* source);

    // Linked: the linked source takes the value. Unlinked: the own value
    // changes, and every listener is told, when it differs.
    virtual void setValue(const T& value);
    // Not redirected: changes the own value even while linked.
    using TypedDataSource<T>::setValue;

    const T& getValue() const override {
        if (TypedDataSource<T>* linked = linkedSource()) return linked->getValue();
        return this->mValue;
    }

    T& getValueDirect() override {
        if (TypedDataSource<T>* linked = linkedSource()) return linked->getValueDirect();
        return this->mValue;
    }

    // The linked source changed: every listener of this source is told.
    void onSourceChanged(const IDataSource* source) override;

    // The source it follows, or null while unlinked.
    TypedDataSource<T>* linkedSource() const;
    bool isLinked() const { return linkedSource() != nullptr; }

private:
    // The link itself is the data source recorded by the listener part; this
    // is the typed face of the source last linked, valid while the record
    // still names it.
    TypedDataSource<T>* mLinked = nullptr;
    std::string mName;
};

// ---- implementation ----

template <class T>
RefDataSource<T>::RefDataSource(const std::string& name, const T& value)
    : TypedDataSource<T>(value) {
    if (name.empty()) return;
    mName = name;
    DataSourceRegistry::instance()->add(this);
}

template <class T> RefDataSource<T>::~RefDataSource() {
    if (!mName.empty()) DataSourceRegistry::instance()->remove(this);
    if (TypedDataSource<T>* linked = linkedSource())
        linked->unregisterForChangeNotifications(static_cast<IDataListener*>(this));
    mLinked = nullptr;
}

template <class T> TypedDataSource<T>* RefDataSource<T>::linkedSource() const {
    // The listener part's record is the link; the source clears it when it
    // lets go of this listener (unregistration, finalize, destruction).
    IDataSource* recorded = const_cast<RefDataSource*>(this)->getDataSource();
    if (!recorded) return nullptr;
    if (mLinked && recorded == static_cast<IDataSource*>(mLinked)) return mLinked;
    return dynamic_cast<TypedDataSource<T>*>(recorded);
}

template <class T> void RefDataSource<T>::link(TypedDataSource<T>* source) {
    TypedDataSource<T>* current = linkedSource();
    if (current && current == source) return;
    // Following itself would relay its own notifications forever.
    if (source && static_cast<IDataSource*>(source) == static_cast<IDataSource*>(this)) return;
    IDataListener* listener = this;
    if (current) current->unregisterForChangeNotifications(listener);
    mLinked = source;
    if (!source) return;
    source->registerForChangeNotifications(listener, true);
}

template <class T> void RefDataSource<T>::setValue(const T& value) {
    if (TypedDataSource<T>* linked = linkedSource()) {
        linked->setValue(value, nullptr);
        return;
    }
    if (ValueEquals<T>::equal(value, this->mValue)) return;
    this->mValue = value;
    this->notify(nullptr);
}

template <class T> void RefDataSource<T>::onSourceChanged(const IDataSource*) {
    this->notify(nullptr);
}

template <class T> void RefDataSource<T>::initialize() {
    if (auto* named = dynamic_cast<INamedDataSource*>(static_cast<IDataSource*>(linkedSource())))
        named->initialize();
}

template <class T> void RefDataSource<T>::finalize() {
    if (auto* named = dynamic_cast<INamedDataSource*>(static_cast<IDataSource*>(linkedSource())))
        named->finalize();
}

extern template class RefDataSource<bool>;
extern template class RefDataSource<float>;

} // namespace Zantiq::Orvella::DataBinding
