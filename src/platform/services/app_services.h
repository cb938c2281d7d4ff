// The application-services object as the platform layer sees it. The
// application shell registers its implementation at start-up; until then (and
// in tests) a headless default answers. Each service group is an interface so
// that later layers can widen the object without the platform layer knowing.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/services/command_services.h"
#include "platform/services/data_factory_services.h"

#include <string>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Platform {
struct Rect;
namespace String {
class Table;
}
} // namespace Zantiq::Orvella::Platform

namespace Zantiq::Orvella::DataBinding {
class IDataSource;
class INamedDataSource;
class IDataListener;
class DataSourceSerializer;
class IEvent;
class IEventResponder;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::App {
class IMonitors;
}
namespace Zantiq::Orvella::Framework {


// The application as a whole: a log line, the operating-system question.
class IAppServices {
public:
    virtual ~IAppServices() = default;
    virtual void addLogLine(const std::wstring& line) = 0;
    // True for exactly "mac", and "mac-leopard" from that system on; the
    // comparison is case-sensitive.
    virtual bool checkOS(const char* name) = 0;
};

// The modal menu state that the menus keep while a modal window is up.
class IMenuServices {
public:
    virtual ~IMenuServices() = default;
    virtual void modal_menu_state(bool on) = 0;
    virtual bool in_modal_menu_state() const = 0;
};

// The application defaults, the user's defaults and the platform
// environment's values by key (product names, versions).
class IDefaultsServices {
public:
    virtual ~IDefaultsServices() = default;
    // The application default's text (its first word); empty when absent.
    virtual std::string getApplicationDefaultsValueForKey(const std::string& key) = 0;
    // The number the text begins with; the fallback when it begins with none.
    virtual float getApplicationDefaultsFloatForKey(const std::string& key, float fallback) = 0;
    // True exactly when the text is "true"; the fallback when absent.
    virtual bool getApplicationDefaultsValueForKey(const std::string& key, bool fallback) = 0;
    // The user's boolean default; false when absent.
    virtual bool GetUserDefault(const char* key) = 0;
    // The stored value, or an empty string when the key is missing.
    virtual const std::string& getEnvVariable(const std::string& key) = 0;
};

class IMonitorServices {
public:
    virtual ~IMonitorServices() = default;
    // Classic rectangle of the main monitor; cached uses the stored rectangle.
    virtual ::Rect getMainMonitorRect(bool cached) = 0;
    // Takes the scroll-bar width off width and height when scroll bars are shown.
    virtual void adjustRectForScrollBars(Platform::Rect& rect) const = 0;
    // Dots per inch of the monitor with the given index, -1 when there is no
    // such monitor. Default: one monitor of 72 dots per inch.
    virtual float getDPI(int index) { return index == 0 ? 72.0f : -1.0f; }
    // The base length unit in pixels: 0.8 times the height of the menu bar.
    // Default: that of a 22-pixel menu bar.
    virtual float getBaseUnit() { return 0.8f * 22.0f; }
    // The display list; null when there is none.
    virtual App::IMonitors* monitors() { return nullptr; }
    // Recomputes the margins between the main window and docked palettes.
    virtual void adjust_docking_windows(bool) {}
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
    // Makes the folder when it is missing; true when it exists afterwards.
    virtual bool CreateFolder(const TKvoStringUTF8& path) = 0;
    // Removes the file (or empty folder) for good; false when there was
    // nothing to remove or it stayed.
    virtual bool EraseFile(const TKvoStringUTF8& path) = 0;
    // An image of the current workspace's "Images" folder, else of the
    // framework folder's; empty when neither has it.
    virtual std::wstring getImagePath(const std::string& name) = 0;
    virtual std::wstring getImagePath(const std::wstring& name) = 0;
    // The localised "Framework" folder of the program's resources (not
    // checked for existence).
    virtual std::wstring getLocalizedFrameworkPath() = 0;
    // The display form of a path; the path itself when it cannot be resolved.
    virtual std::wstring getLocalizedPath(const std::wstring& path) = 0;
};

class IResourceServices {
public:
    virtual ~IResourceServices() = default;
    // Finds a resource file by name ("Framework/NTS_StringData.xml") among
    // the program's localised resources; sets path to its full path.
    virtual bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool) = 0;
    // The process-wide string table.
    virtual Platform::String::Table* stringTable() = 0;
    // Classic handles for record data.
    virtual void** NewResourceHandle(const unsigned long& size) = 0;
    virtual void DisposeResourceHandle(void** handle) = 0;
    // The settings record store, records addressed by type and id. Get sets
    // handle to a new copy of the record's data (null when there is none; the
    // caller disposes of it) and size to its size; true when size > 0.
    virtual bool GetByOstAndId(unsigned int type, short id, void**& handle, unsigned long& size) = 0;
    virtual bool ExistsByOstAndId(unsigned int type, short id) = 0;
    virtual bool UpdateByOstAndId(void** data, unsigned int type, short id, const TKvoStringUTF8& name) = 0;
    // Stores the record under a fresh id and answers the id.
    virtual int UpdateByOstAndUniqueId(void** data, unsigned int type, const TKvoStringUTF8& name) = 0;
    // The record's name; empty when there is no such record.
    virtual TKvoStringUTF8 GetRecordName(unsigned int type, short id) = 0;
};

class IBrandServices {
public:
    virtual ~IBrandServices() = default;
    virtual std::wstring getShortProductName() const = 0;
    virtual std::wstring getSimpleProductName() const = 0;
    virtual std::wstring getFullProductName() const = 0;
    virtual std::wstring getCopyrightYear() const = 0;
    virtual std::string getFileVersionStr() const = 0;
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
    // The data source registered under the name (UTF-8), or one made on
    // demand, or null.
    virtual DataBinding::IDataSource* findDataSource(const std::string& name, bool) = 0;
    virtual DataBinding::IDataSource* findDataSource(const std::wstring& name, bool) = 0;
    // Parks the listener until a data source of that name is registered.
    virtual void wait(const std::string& name, DataBinding::IDataListener* listener) = 0;
    // Enters a named data source in the registry, or takes it out again.
    virtual void addToRegistry(DataBinding::INamedDataSource* source) = 0;
    virtual void removeFromRegistry(DataBinding::INamedDataSource* source) = 0;
    // Whether the registry's start-up pass has run.
    virtual bool isRegistryInitialized() = 0;
    // Whether the data-source preference store may be used, and the
    // serializer of its default file.
    virtual bool serializerValid() = 0;
    virtual DataBinding::DataSourceSerializer* serializerInstance() = 0;
};

// Where the user's preference content lives.
class IPreferenceServices {
public:
    virtual ~IPreferenceServices() = default;
    // The default file name of a kind of content (22: "UserPrefs.xml"); empty
    // for a kind without one.
    virtual std::wstring getDefaultFileName(int kind) = 0;
    // Opens the named entry of the user's preference content in a domain
    // (3: the user folder); 0 on success, another value on failure.
    virtual int openUserPrefs(const std::wstring& name, int domain) = 0;
    // The full path of the named entry inside the preference content.
    virtual std::wstring getUserPrefsPath(const std::wstring& name) = 0;
    // The full path of the user's content folder, ending with "/".
    virtual std::wstring getUserFolderPath() = 0;
    // True when the user's preference content is usable.
    virtual bool validateUserPrefs() = 0;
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
// - user preferences live in $XDG_CONFIG_HOME/Orvella (made on demand);
// - data and event services go to the binding library once it has installed
//   itself (RegisterBindingServices); before that no data source is
//   registered and event responders are kept in a list, the latest of a name
//   answering;
// - no platform environment, no application or user defaults, no record
//   store (nothing found, nothing stored), no display list; the modal menu state is kept in the object;
// - folders are made and files removed with plain system calls; images are
//   looked up in the user folder's "Images", then the framework folder's.
class ICombinedServices : public IAppServices,
                          public IMenuServices,
                          public IDefaultsServices,
                          public IMonitorServices,
                          public IMemoryServices,
                          public IFileServices,
                          public IResourceServices,
                          public IBrandServices,
                          public IFeatureServices,
                          public IContentServices,
                          public IDataServices,
                          public IEventServices,
                          public IPreferenceServices,
                          public ICommandServices,
                          public ICursorServices,
                          public INotificationServices,
                          public ILayerServices,
                          public ILibraryServices,
                          public IDataFactoryServices {
public:
    ~ICombinedServices() override = default;
    // Default for objects that do not answer it themselves: a plain stat.
    bool FileExists(const TKvoStringUTF8& path) override;
    bool CreateFolder(const TKvoStringUTF8& path) override;
    bool EraseFile(const TKvoStringUTF8& path) override;
    std::wstring getImagePath(const std::string& name) override;
    std::wstring getImagePath(const std::wstring& name) override;
    std::wstring getLocalizedFrameworkPath() override;
    std::wstring getLocalizedPath(const std::wstring& path) override;

    void addLogLine(const std::wstring&) override {}
    bool checkOS(const char* name) override;
    void modal_menu_state(bool on) override { mModalMenuState = on; }
    bool in_modal_menu_state() const override { return mModalMenuState; }
    const std::string& getEnvVariable(const std::string& key) override;
    std::string getApplicationDefaultsValueForKey(const std::string&) override { return {}; }
    float getApplicationDefaultsFloatForKey(const std::string& key, float fallback) override;
    bool getApplicationDefaultsValueForKey(const std::string&, bool fallback) override { return fallback; }
    bool GetUserDefault(const char*) override { return false; }

    void** NewResourceHandle(const unsigned long& size) override;
    void DisposeResourceHandle(void** handle) override;
    bool GetByOstAndId(unsigned int type, short id, void**& handle, unsigned long& size) override;
    bool ExistsByOstAndId(unsigned int type, short id) override;
    bool UpdateByOstAndId(void** data, unsigned int type, short id, const TKvoStringUTF8& name) override;
    int UpdateByOstAndUniqueId(void** data, unsigned int type, const TKvoStringUTF8& name) override;
    TKvoStringUTF8 GetRecordName(unsigned int type, short id) override;

    bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool) override;
    Platform::String::Table* stringTable() override;

    std::wstring getShortProductName() const override;
    std::wstring getSimpleProductName() const override;
    std::wstring getFullProductName() const override;
    std::wstring getCopyrightYear() const override;
    std::string getFileVersionStr() const override;
    std::wstring getBetaTag() const override;

    bool FeatureEnabled(const std::string& name) override;

    std::wstring getUserPresetsPath() override;

    DataBinding::IDataSource* findDataSource(const std::string& name, bool) override;
    DataBinding::IDataSource* findDataSource(const std::wstring& name, bool) override;
    void wait(const std::string& name, DataBinding::IDataListener* listener) override;
    void addToRegistry(DataBinding::INamedDataSource* source) override;
    void removeFromRegistry(DataBinding::INamedDataSource* source) override;
    bool isRegistryInitialized() override;
    bool serializerValid() override;
    DataBinding::DataSourceSerializer* serializerInstance() override;

    std::wstring getDefaultFileName(int kind) override;
    int openUserPrefs(const std::wstring& name, int domain) override;
    std::wstring getUserPrefsPath(const std::wstring& name) override;
    std::wstring getUserFolderPath() override;
    bool validateUserPrefs() override;

    // The framework folder: the user's folder for this version of the
    // program, ending with "/" (default: getUserFolderPath()); empty when
    // unknown.
    virtual std::wstring getFrameworkPath();
    // getFrameworkPath() followed directly by relative, or the empty string
    // when nothing exists at that path.
    virtual std::wstring getFrameworkPath(const std::wstring& relative);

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
    friend void RegisterBindingServices(IDataServices* data, IEventServices* events);
    std::vector<DataBinding::IEventResponder*> mEventResponders;
    // Without the menus, the default keeps the modal state itself.
    bool mModalMenuState = false;
};

// The process-wide services object: the shell registers its implementation
// (null restores the default); the caller keeps ownership.
using AppServicesSlot = Registered<ICombinedServices>;

// Installs the binding library's registries behind the default data and
// event services (null removes them). Responders kept in the default list
// until then move over to the new event services. The caller keeps
// ownership; the objects must outlive every use of the services.
void RegisterBindingServices(IDataServices* data, IEventServices* events);

} // namespace Zantiq::Orvella::Framework

// The interface leaves its monitor and memory services to the implementation,
// so its default is the headless object of app_services.cpp: a 1920 x 1080
// main monitor without scroll bars, and no raster store to ask.
template <>
Zantiq::Orvella::Framework::ICombinedServices&
Registered<Zantiq::Orvella::Framework::ICombinedServices>::fallback();

// The process-wide services object; never null.
Zantiq::Orvella::Framework::ICombinedServices* _AppServices();
