// The default data-source factory: forwards to the factory the binding
// library registered, and makes nothing before it has.
#include "platform/services/data_factory_services.h"

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Framework {
namespace {

// The registered factory, unless that is the caller itself (or nothing is
// registered: the slot's headless default then asks itself).
IDataFactoryServices* factoryBehind(const IDataFactoryServices* caller) {
    IDataFactoryServices* factory = &Registered<IDataFactoryServices>::get();
    return factory != caller ? factory : nullptr;
}

} // namespace


IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const wchar_t* value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const std::wstring& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const Strings& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const int& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const short& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const bool& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, IDataFormatter* value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const Utility::Size& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const wchar_t* value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const std::wstring& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const Strings& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const int& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const short& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const bool& value, bool persistent) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedDataSource(name, value, persistent) : nullptr;
}

DataBinding::ListDataSource<int>* IDataFactoryServices::createListDataSource(const std::string& name, const int& key) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createListDataSource(name, key) : nullptr;
}

std::shared_ptr<DataBinding::ListDataSource<int>> IDataFactoryServices::createSharedListDataSource(const std::string& name, const int& key) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createSharedListDataSource(name, key) : nullptr;
}

IDataFactoryServices::Source* IDataFactoryServices::createFormatterDataSource(const std::string& name, IDataFormatter* formatter) {
    IDataFactoryServices* factory = factoryBehind(this);
    return factory ? factory->createFormatterDataSource(name, formatter) : nullptr;
}

} // namespace Zantiq::Orvella::Framework
