// The attribute binding of the Preferences dialog's models: a reflect binding
// that also keeps a plain variable equal to the typed data source it is
// bound to by name, so program code can read a dialog value without the
// binding framework.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/reflect_binding.h"
#include "databinding/tokenizer.h"
#include "databinding/typed_data_source.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

template <class T, class Owner> class AttributeBinding : public ReflectBinding<Owner> {
public:
    AttributeBinding() = default;
    // With an owner whose handler hears every change after the copy.
    AttributeBinding(Owner* owner, typename ReflectBinding<Owner>::NotifyProc notifyProc)
        : ReflectBinding<Owner>(owner, notifyProc) {}

    // Leaves the source it was registered with while both still exist.
    ~AttributeBinding() override {
        if (IDataSource* source = IDataListener::getDataSource())
            source->unregisterForChangeNotifications(this);
    }

    // Points the binding at the attribute and registers it, with immediate
    // notification, with the data source of that name; the name may be bare
    // or a text holding "data-source:", the name and ";". False, with the
    // binding unregistered and the attribute unchanged, when no such source
    // is registered.
    bool bind(T* attribute, const std::string& nameOrDeclaration) {
        mAttribute = attribute;
        std::string name = nameOrDeclaration;
        if (name.find("data-source:") != std::string::npos)
            Platform::String::Tokenizer<char>::getToken(nameOrDeclaration, "data-source:", ';',
                                                       name);
        IDataSource* source = BindingServices()->findDataSource(name, false);
        if (!source) return false;
        source->registerForChangeNotifications(this, true);
        mName = name;
        return true;
    }

    // The typed data source registered under the bound name, or null.
    TypedDataSource<T>* getDataSource() override {
        if (mName.empty()) return nullptr;
        return dynamic_cast<TypedDataSource<T>*>(BindingServices()->findDataSource(mName, false));
    }

    // Copies a typed source's value into the attribute, then calls the
    // owner's handler as the reflect binding does.
    void onSourceChanged(const IDataSource* source) override {
        if (mAttribute) {
            if (const auto* typed = dynamic_cast<const TypedDataSource<T>*>(source))
                *mAttribute = typed->getValue();
        }
        ReflectBinding<Owner>::onSourceChanged(source);
    }

    T* attribute() const { return mAttribute; }
    const std::string& name() const { return mName; }

private:
    T* mAttribute = nullptr;
    std::string mName;
};

} // namespace Zantiq::Orvella::DataBinding
