// The data-source factory behind the application-services object: named data
// sources of every value type the user-interface framework asks for, owned by
// the caller or shared under their name, and list and formatter sources. The
// binding library registers it when it installs its registries.
#pragma once

#include "platform/services/data_factory_services.h"

#include <map>
#include <memory>
#include <string>

namespace Zantiq::Orvella::DataBinding {

class DataSourceFactory final : public Framework::IDataFactoryServices {
public:
    Source* createDataSource(const std::string& name, const wchar_t* value, bool persistent) override;
    Source* createDataSource(const std::string& name, const std::wstring& value, bool persistent) override;
    Source* createDataSource(const std::string& name, const Strings& value, bool persistent) override;
    Source* createDataSource(const std::string& name, const int& value, bool persistent) override;
    Source* createDataSource(const std::string& name, const short& value, bool persistent) override;
    Source* createDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) override;
    Source* createDataSource(const std::string& name, const bool& value, bool persistent) override;
    Source* createDataSource(const std::string& name, DataBinding::IDataFormatter* value,
                             bool persistent) override;
    Source* createDataSource(const std::string& name, const Platform::Size& value, bool persistent) override;

    Shared createSharedDataSource(const std::string& name, const wchar_t* value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const std::wstring& value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const Strings& value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const int& value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const short& value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const TKvoStringUTF8& value, bool persistent) override;
    Shared createSharedDataSource(const std::string& name, const bool& value, bool persistent) override;

    ListDataSource<int>* createListDataSource(const std::string& name, const int& key) override;
    std::shared_ptr<ListDataSource<int>> createSharedListDataSource(const std::string& name,
                                                                    const int& key) override;
    Source* createFormatterDataSource(const std::string& name, DataBinding::IDataFormatter* formatter) override;

private:
    // The shared source of name when it lives and is a Wanted; set live when
    // one of another type holds the name.
    template <class Wanted> std::shared_ptr<Wanted> liveShared(const std::string& name, bool& live) const;
    template <class T> Shared shared(const std::string& name, const T& value, bool persistent);

    // Shared sources by name; an entry outlives its source (expired).
    std::map<std::string, std::weak_ptr<IDataSource>> mShared;
};

} // namespace Zantiq::Orvella::DataBinding
