// The application-services object as the platform layer sees it. The
// application shell registers its implementation at start-up; until then (and
// in tests) a headless default answers. Each service group is an interface so
// that later layers can widen the object without the platform layer knowing.
#pragma once

#include "platform/classic/mac_types.h"

#include <string>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Utility {
struct Rect;
namespace String {
class Table;
}
} // namespace Zantiq::Orvella::Utility

namespace Zantiq::Orvella::DataBinding {
class IDataSource;
class IEvent;
class IEventResponder;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::Framework {

class IMonitorServices {
public:
    virtual ~IMonitorServices() = default;
    // Classic rectangle of the main monitor; cached uses the stored rectangle.
    virtual ::Rect getMainMonitorRect(bool cached) = 0;
    // Takes the scroll-bar width off width and height when scroll bars are shown.
    virtual void adjustRectForScrollBars(Utility::Rect& rect) const = 0;
};

class IMemoryServices {
public:
    virtual ~IMemoryServices() = default;
    // Asks the raster store to make room for an allocation outside it.
    virtual bool memoryPrepare(unsigned long bytes) = 0;
};

class IFileServices {
public:
    virtual ~IFileServices() = default;
    // True when a file or folder exists at the full path (UTF-8).
    virtual bool FileExists(const TKvoStringUTF8& path) = 0;
};

class IResourceServices {
public:
    virtual ~IResourceServices() = default;
    // Finds a resource file by name ("Framework/NTS_StringData.xml") among
    // the program's localised resources; sets path to its full path.
    virtual bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool) = 0;
    // The process-wide string table.
    virtual Utility::String::Table* stringTable() = 0;
};

class IBrandServices {
public:
    virtual ~IBrandServices() = default;
    virtual std::wstring getShortProductName() const = 0;
    virtual std::wstring getSimpleProductName() const = 0;
    virtual std::wstring getFullProductName() const = 0;
    virtual std::wstring getCopyrightYear() const = 0;
    virtual std::wstring getBetaTag() const = 0;
};

class IFeatureServices {
public:
    virtual ~IFeatureServices() = default;
    // Whether the named feature is enabled in this edition.
    virtual bool FeatureEnabled(const std::string& name) = 0;
};

class IContentServices {
public:
    virtual ~IContentServices() = default;
    // The user's presets folder.
    virtual std::wstring getUserPresetsPath() = 0;
};

class IDataServices {
public:
    virtual ~IDataServices() = default;
    // The data source registered under the name, or null.
    virtual DataBinding::IDataSource* findDataSource(const std::string& name, bool) = 0;
};

class IEventServices {
public:
    virtual ~IEventServices() = default;
    // Files a named responder so that the interface framework can deliver the
    // event of that name to it; unregisterEvent removes it again.
    virtual void registerEvent(DataBinding::IEventResponder* responder) = 0;
    virtual void unregisterEvent(DataBinding::IEventResponder* responder) = 0;
    // The responder registered under the name, or null.
    virtual DataBinding::IEventResponder* findEvent(const std::string& name) = 0;
    virtual DataBinding::IEventResponder* findEvent(const std::wstring& name) = 0;
    // Subscribes the responder of that name to the event; false when none.
    virtual bool bind(const std::string& name, DataBinding::IEvent* event) = 0;
};

// The whole object. Every service but the monitor and memory ones has a
// headless default here, so that an implementation (or a test's stand-in)
// overrides only what it answers itself:
// - resources come from the program's resources folder, $ORVELLA_RESOURCES or
//   "resources" beside the executable's folder, localisation taken from LANG
//   ("en" when unset), "<lang>.lproj/<name>" first;
// - brand values from a built-in table, no beta tag;
// - no feature is enabled;
// - presets live in $XDG_DATA_HOME/Orvella/Presets;
// - no data source is registered;
// - event responders are kept in a list, the latest of a name answering.
class ICombinedServices : public IMonitorServices,
                          public IMemoryServices,
                          public IFileServices,
                          public IResourceServices,
                          public IBrandServices,
                          public IFeatureServices,
                          public IContentServices,
                          public IDataServices,
                          public IEventServices {
public:
    ~ICombinedServices() override = default;
    // Default for objects that do not answer it themselves: a plain stat.
    bool FileExists(const TKvoStringUTF8& path) override;

    bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool) override;
    Utility::String::Table* stringTable() override;

    std::wstring getShortProductName() const override;
    std::wstring getSimpleProductName() const override;
    std::wstring getFullProductName() const override;
    std::wstring getCopyrightYear() const override;
    std::wstring getBetaTag() const override;

    bool FeatureEnabled(const std::string& name) override;

    std::wstring getUserPresetsPath() override;

    DataBinding::IDataSource* findDataSource(const std::string& name, bool) override;

    void registerEvent(DataBinding::IEventResponder* responder) override;
    void unregisterEvent(DataBinding::IEventResponder* responder) override;
    DataBinding::IEventResponder* findEvent(const std::string& name) override;
    DataBinding::IEventResponder* findEvent(const std::wstring& name) override;
    bool bind(const std::string& name, DataBinding::IEvent* event) override;

    // The folder the default resource lookup searches (UTF-8, no trailing
    // "/"); empty when none is known.
    static std::string resourcesFolder();
    // The localisation the default resource lookup prefers ("en", "de"...).
    static std::string preferredLocalization();

private:
    std::vector<DataBinding::IEventResponder*> mEventResponders;
};

// Installs the process-wide services object (null restores the default).
// The caller keeps ownership.
void RegisterAppServices(ICombinedServices* services);

} // namespace Zantiq::Orvella::Framework

// The process-wide services object; never null.
Zantiq::Orvella::Framework::ICombinedServices* _AppServices();
