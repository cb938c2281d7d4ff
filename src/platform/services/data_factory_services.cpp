// The default data-source factory: forwards to the factory the binding
// library registered, and makes nothing before it has.
#include "platform/services/data_factory_services.h"

#include "platform/core/registered.h"

#include <utility>

namespace Zantiq::Orvella::Framework {
namespace {

// The registered factory, unless that is the caller itself (or nothing is
// registered: the slot's headless default then asks itself).
IDataFactoryServices* factoryBehind(const IDataFactoryServices* caller) {
    IDataFactoryServices* factory = &Registered<IDataFactoryServices>::get();
    return factory != caller ? factory : nullptr;
}

// What the registered factory makes through `make`; nothing when there is
// none behind the caller.
template <class Make>
auto MadeByFactoryBehind(const IDataFactoryServices* caller, Make make)
    -> decltype(make(std::declval<IDataFactoryServices&>())) {
    if (IDataFactoryServices* factory = factoryBehind(caller)) return make(*factory);
    return {};
}

} // namespace


IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const wchar_t* value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const std::wstring& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const Strings& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const int& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const short& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const bool& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, DataBinding::IDataFormatter* value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Source* IDataFactoryServices::createDataSource(const std::string& name, const Platform::Size& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const wchar_t* value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const std::wstring& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const Strings& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const int& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const short& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

IDataFactoryServices::Shared IDataFactoryServices::createSharedDataSource(const std::string& name, const bool& value, bool persistent) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedDataSource(name, value, persistent); });
}

DataBinding::ListDataSource<int>* IDataFactoryServices::createListDataSource(const std::string& name, const int& key) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createListDataSource(name, key); });
}

std::shared_ptr<DataBinding::ListDataSource<int>> IDataFactoryServices::createSharedListDataSource(const std::string& name, const int& key) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createSharedListDataSource(name, key); });
}

IDataFactoryServices::Source* IDataFactoryServices::createFormatterDataSource(const std::string& name, DataBinding::IDataFormatter* formatter) {
    return MadeByFactoryBehind(this, [&](IDataFactoryServices& f) { return f.createFormatterDataSource(name, formatter); });
}

} // namespace Zantiq::Orvella::Framework
