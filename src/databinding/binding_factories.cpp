// The lookup fallbacks and the legacy-link loader that the registries call.
#include "databinding/binding_factories.h"

#include "databinding/automatic_data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/legacy_links.h"
#include "databinding/proxy_data_source.h"
#include "platform/services/debug_output.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

// A declaration whose default its type refuses makes nothing; the lookup
// answers null (as for any unknown name) rather than throwing at the
// control that asked.
template <class Factory> IDataSource* makeOrNull(const std::string& name, Factory factory) {
    try {
        return factory(name);
    } catch (const QzvPref::Detail::BadConversion&) {
        Platform::dbg_printf("data source \"%s\": default value refused, nothing made\n",
                            name.c_str());
        return nullptr;
    }
}

IDataSource* automaticFallback(const std::string& name) {
    return makeOrNull(name, [](const std::string& declaration) {
        return AutomaticDataSources::instance()->create(declaration);
    });
}

IDataSource* proxyFallback(const std::string& name) {
    return makeOrNull(name, [](const std::string& declaration) {
        return ProxyDataSources::instance()->create(declaration);
    });
}

IEventResponder* proxyEventFallback(const std::string& name) {
    return ProxyEvents::instance()->create(name);
}

// The legacy links come from the stored link files.
class StoredLegacyLinks : public ILegacyLinkSource {
public:
    std::vector<std::shared_ptr<LegacyDataSourceLinker>> load() override { return LegacyLinks::loadForRegistry(); }
};

} // namespace

void InstallBindingFactories() {
    static const bool installed = [] {
        DataSourceRegistry::addLookupFallback(&automaticFallback);
        DataSourceRegistry::addLookupFallback(&proxyFallback);
        EventResponderRegistry::addLookupFallback(&proxyEventFallback);
        static StoredLegacyLinks links;
        LegacyLinkSource::set(&links);
        return true;
    }();
    (void)installed;
}

} // namespace Zantiq::Orvella::DataBinding
