// The data-source registry: filing sources by name, parking listeners for
// names not yet registered, the lookup fallbacks, and the start-up and
// shut-down passes; and the table of shared data sources.
#include "databinding/data_source_registry.h"

#include "databinding/binding_services.h"
#include "databinding/data_source_serializer.h"
#include "databinding/typed_data_source.h"
#include "platform/services/debug_output.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

// Never destroyed: lookups may still come from static objects at exit.
std::vector<DataSourceRegistry::LookupFallback>& lookupFallbacks() {
    static auto* const fallbacks = new std::vector<DataSourceRegistry::LookupFallback>;
    return *fallbacks;
}

} // namespace

DataSourceRegistry* DataSourceRegistry::mpInstance = nullptr;

DataSourceRegistry* DataSourceRegistry::instance() {
    if (!mpInstance) {
        // The services forward to this registry from now on.
        BindingServices();
        mpInstance = new DataSourceRegistry;
    }
    return mpInstance;
}

void DataSourceRegistry::add(INamedDataSource* source) {
    if (!source) return;
    const std::string name = source->getName();
    if (!name.empty()) {
        mSources[name] = source;
        const auto waiting = mWaiting.find(name);
        if (waiting != mWaiting.end()) {
            IDataListener* listener = waiting->second;
            mWaiting.erase(waiting);
            source->registerForChangeNotifications(listener, true);
        }
    }
    if (mInitialized) initializeSource(source);
}

void DataSourceRegistry::remove(INamedDataSource* source) {
    if (!source) return;
    const std::string name = source->getName();
    if (!name.empty()) mSources.erase(name);
}

IDataSource* DataSourceRegistry::find(const std::string& name, bool) {
    const auto found = mSources.find(name);
    if (found != mSources.end()) return found->second; // the IDataSource view
    // A copy: a fallback may add another while this walk runs.
    const std::vector<LookupFallback> fallbacks = lookupFallbacks();
    for (LookupFallback fallback : fallbacks)
        if (IDataSource* made = fallback(name)) return made;
    return nullptr;
}

IDataSource* DataSourceRegistry::find(const std::wstring& name, bool) {
    // Names are UTF-8 throughout the framework.
    return find(w_to_utf8(name), false);
}

void DataSourceRegistry::wait(const std::string& name, IDataListener* listener) {
    if (mSources.count(name) == 0) mWaiting[name] = listener;
}

void DataSourceRegistry::initialize() {
    const std::map<std::string, INamedDataSource*> snapshot = mSources;
    mInitialized = true;
    for (const auto& [name, source] : snapshot) {
        const auto live = mSources.find(name);
        if (live == mSources.end() || live->second != source) continue;
        initializeSource(source);
    }
    for (std::shared_ptr<LegacyDataSourceLinker>& link : LegacyLinkSource::get().load())
        mLegacyLinks.push_back(std::move(link));
}

void DataSourceRegistry::finalize() {
    while (!mLegacyLinks.empty())
        mLegacyLinks.pop_back();
    const std::map<std::string, INamedDataSource*> snapshot = mSources;
    for (const auto& [name, source] : snapshot) {
        const auto live = mSources.find(name);
        if (live == mSources.end() || live->second != source) continue;
        source->finalize();
    }
    DataSourceSerializer::FinalizeInstances();
    if (mpInstance == this) mpInstance = nullptr;
    delete this;
}

void DataSourceRegistry::addLookupFallback(LookupFallback fallback) {
    if (fallback) lookupFallbacks().push_back(fallback);
}

void DataSourceRegistry::forgetListener(const IDataListener* listener) {
    if (!mpInstance) return;
    std::erase_if(mpInstance->mWaiting,
                  [&](const auto& entry) { return entry.second == listener; });
}

void DataSourceRegistry::initializeSource(INamedDataSource* source) {
    try {
        source->initialize();
    } catch (const QzvPref::Detail::BadConversion&) {
        // The stored text is not a value of the source's type: the source
        // keeps its value and start-up goes on.
        const std::string name = source->getName();
        mFailedRestores.push_back(name);
        Platform::dbg_printf("data source \"%s\": stored value unreadable, default kept\n",
                            name.c_str());
    }
}

SharedDataSources::Map*& SharedDataSources::self() {
    static Map* myself = new Map;
    return myself;
}

} // namespace Zantiq::Orvella::DataBinding
