// The data-source factory of the application-services object: the user-
// interface framework creates the value holders its controls bind to, owned
// by the caller or shared under their name, and list and formatter sources.
// The data-binding library registers the factory (DataFactorySlot); until
// it does, nothing is made (null and empty answers).
#pragma once

#include "platform/core/registered.h"

#include <memory>
#include <string>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Platform {
struct Size;
}
namespace Zantiq::Orvella::DataBinding {
class IDataFormatter;
}
namespace Zantiq::Orvella::DataBinding {
class IDataSource;
class WString;
template <class T> class ListDataSource;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::Framework {

class IDataFactoryServices {
public:
    virtual ~IDataFactoryServices() = default;
    using Source = DataBinding::IDataSource;
    using Shared = std::shared_ptr<DataBinding::IDataSource>;
    using Strings = std::vector<DataBinding::WString>;

    // A new named data source of the value's type, owned by the caller and
    // registered under a non-empty name.
    virtual Source* createDataSource(const std::string& name, const wchar_t* value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const std::wstring& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const Strings& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const int& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const short& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const bool& value, bool persistent);
    virtual Source* createDataSource(const std::string& name, DataBinding::IDataFormatter* value, bool persistent);
    virtual Source* createDataSource(const std::string& name, const Platform::Size& value, bool persistent);

    // The live shared source of the name and type, made from the value when
    // there is none; empty while a live shared source of another type holds
    // the name.
    virtual Shared createSharedDataSource(const std::string& name, const wchar_t* value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const std::wstring& value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const Strings& value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const int& value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const short& value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent);
    virtual Shared createSharedDataSource(const std::string& name, const bool& value, bool persistent);

    // A list of integer keys, its selection the index of key once loaded.
    virtual DataBinding::ListDataSource<int>* createListDataSource(const std::string& name, const int& key);
    virtual std::shared_ptr<DataBinding::ListDataSource<int>> createSharedListDataSource(const std::string& name,
                                                                                       const int& key);
    // A formatter presented under a name, owned by the automatic data sources.
    virtual Source* createFormatterDataSource(const std::string& name, DataBinding::IDataFormatter* formatter);
};

// Registered by the library that implements it; tests register their own.
using DataFactorySlot = Registered<IDataFactoryServices>;

} // namespace Zantiq::Orvella::Framework
