// The process-wide table of named data sources, through which palettes and
// dialogs find the program's values by name; it parks listeners for names not
// registered yet, runs the start-up and shut-down passes over every source,
// and keeps the table of data sources shared between several owners.
#pragma once

#include "platform/binding/data_binding_sources.h"
#include "platform/core/registered.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

class IDataListener;
class LegacyDataSourceLinker;

// Makes the legacy links at the end of the start-up pass; the binding
// factories register the stored links. By default there are none.
class ILegacyLinkSource {
public:
    virtual ~ILegacyLinkSource() = default;
    virtual std::vector<std::shared_ptr<LegacyDataSourceLinker>> load() { return {}; }
};
using LegacyLinkSource = Registered<ILegacyLinkSource>;

class DataSourceRegistry {
public:
    // Makes a data source for a name that nobody registered, or answers null.
    using LookupFallback = IDataSource* (*)(const std::string& name);

    // The registry, made on first use (empty, not initialized).
    static DataSourceRegistry* instance();

    // Files the source under its name (a later source of the same name takes
    // the entry over), binds a listener parked for that name, and initializes
    // the source when the start-up pass has run.
    void add(INamedDataSource* source);
    // Erases the entry under the source's name, whichever source it holds.
    void remove(INamedDataSource* source);
    // The source of that name, or one a lookup fallback makes, or null. The
    // flag has no effect.
    IDataSource* find(const std::string& name, bool flag);
    // The same for a wide name (converted to UTF-8).
    IDataSource* find(const std::wstring& name, bool flag);
    // Parks the listener until a source of that name is added (one per name,
    // the latest replacing an earlier one); nothing when the name is taken.
    void wait(const std::string& name, IDataListener* listener);

    // The start-up pass: initializes every registered source in name order,
    // then makes the legacy links.
    void initialize();
    // The shut-down pass: releases the legacy links, finalizes every source
    // in name order, lets the serializers write their files and destroys the
    // registry.
    void finalize();

    bool isInitialized() const { return mInitialized; }
    // Names of the sources whose stored value could not be read when they
    // were initialized, in the order it happened.
    const std::vector<std::string>& failedRestores() const { return mFailedRestores; }

    // Lookup fallbacks, tried in the order they were added (the automatic
    // data sources first, then the proxies).
    static void addLookupFallback(LookupFallback fallback);

    // A listener going away leaves the waiting list of the live registry (if
    // any); it is never made for this.
    static void forgetListener(const IDataListener* listener);

private:
    DataSourceRegistry() = default;
    // Initializes one source; a stored value that cannot be read leaves the
    // source as it was, is noted, and the pass goes on.
    void initializeSource(INamedDataSource* source);

    static DataSourceRegistry* mpInstance;

    std::map<std::string, INamedDataSource*> mSources;
    std::map<std::string, IDataListener*> mWaiting;
    bool mInitialized = false;
    std::vector<std::shared_ptr<LegacyDataSourceLinker>> mLegacyLinks;
    std::vector<std::string> mFailedRestores;
};

// One data source per name for several owners: a weak reference per name,
// filled by the application services' shared-data-source factories. The
// table is made on first use and never freed.
class SharedDataSources {
public:
    using Map = std::map<std::string, std::weak_ptr<IDataSource>>;
    static Map*& self();
    static Map* instance() { return self(); }
};

} // namespace Zantiq::Orvella::DataBinding
