// The data source registered under a name, as the type it holds; null when
// there is none of that name or it holds another type. Tests drive dialogs
// headless through these names.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"

#include <string>

namespace orvella_test {

template <class T>
Zantiq::Orvella::DataBinding::TypedDataSource<T>* registered_source(const std::string& name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<T>*>(
        Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(name, false));
}

} // namespace orvella_test
