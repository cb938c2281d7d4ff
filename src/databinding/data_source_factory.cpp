#include "databinding/data_source_factory.h"

// The size policy must be seen before DataSource<Size> is made.
#include "platform/prefvalues/qzv_pref_size.h"

#include "databinding/automatic_data_source.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"

namespace Zantiq::Orvella::DataBinding {

template <class Wanted>
std::shared_ptr<Wanted> DataSourceFactory::liveShared(const std::string& name, bool& live) const {
    live = false;
    const auto found = mShared.find(name);
    if (found == mShared.end()) return nullptr;
    std::shared_ptr<IDataSource> source = found->second.lock();
    if (!source) return nullptr;
    live = true;
    return std::dynamic_pointer_cast<Wanted>(source);
}

template <class T>
DataSourceFactory::Shared DataSourceFactory::shared(const std::string& name, const T& value,
                                                       bool persistent) {
    bool live = false;
    if (auto existing = liveShared<TypedDataSource<T>>(name, live))
        return std::dynamic_pointer_cast<IDataSource>(existing);
    if (live) return nullptr; // the name belongs to a source of another type
    Shared made = std::make_shared<DataSource<T>>(name, value, persistent);
    mShared[name] = made;
    return made;
}

IDataSource* DataSourceFactory::createDataSource(const std::string& name, const wchar_t* value,
                                                 bool persistent) {
    return new DataSource<std::wstring>(name, value ? std::wstring(value) : std::wstring(), persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const std::wstring& value,
                                                 bool persistent) {
    return new DataSource<std::wstring>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const Strings& value,
                                                 bool persistent) {
    return new DataSource<Strings>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const int& value, bool persistent) {
    return new DataSource<int>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const short& value,
                                                 bool persistent) {
    return new DataSource<short>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const TKvoStringUTF8& value,
                                                 bool persistent) {
    return new DataSource<TKvoStringUTF8>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const bool& value, bool persistent) {
    return new DataSource<bool>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, DataBinding::IDataFormatter* value,
                                                 bool persistent) {
    return new DataSource<DataBinding::IDataFormatter*>(name, value, persistent);
}
IDataSource* DataSourceFactory::createDataSource(const std::string& name, const Platform::Size& value,
                                                 bool persistent) {
    return new DataSource<Platform::Size>(name, value, persistent);
}

DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const wchar_t* value,
                                                                       bool persistent) {
    return shared<std::wstring>(name, value ? std::wstring(value) : std::wstring(), persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const std::wstring& value,
                                                                       bool persistent) {
    return shared(name, value, persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const Strings& value,
                                                                       bool persistent) {
    return shared(name, value, persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const int& value, bool persistent) {
    return shared(name, value, persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const short& value, bool persistent) {
    return shared(name, value, persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const TKvoStringUTF8& value,
                                                                       bool persistent) {
    return shared(name, value, persistent);
}
DataSourceFactory::Shared DataSourceFactory::createSharedDataSource(const std::string& name,
                                                                       const bool& value, bool persistent) {
    return shared(name, value, persistent);
}

ListDataSource<int>* DataSourceFactory::createListDataSource(const std::string& name, const int& key) {
    // Loads and selects the key's item at once when the registry has run its
    // start-up pass; otherwise that pass does.
    return new ListDataSource<int>(name, key, false);
}

std::shared_ptr<ListDataSource<int>> DataSourceFactory::createSharedListDataSource(const std::string& name,
                                                                                  const int& key) {
    bool live = false;
    if (auto existing = liveShared<ListDataSource<int>>(name, live)) return existing;
    if (live) return nullptr;
    auto made = std::make_shared<ListDataSource<int>>(name, key, false);
    mShared[name] = std::static_pointer_cast<DataSource<unsigned long>>(made);
    return made;
}

IDataSource* DataSourceFactory::createFormatterDataSource(const std::string& name,
                                                          DataBinding::IDataFormatter* formatter) {
    return AutomaticDataSources::instance()->create(name, formatter);
}

} // namespace Zantiq::Orvella::DataBinding
