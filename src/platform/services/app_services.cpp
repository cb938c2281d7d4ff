// The registered application-services object and the headless default that
// stands in for it before the shell starts.
#include "platform/services/app_services.h"

#include "platform/binding/data_binding_events.h"
#include "platform/file/kvo_file.h"
#include "platform/linux/lnx_path_text.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_file_ops.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/strings/system_language.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace Zantiq::Orvella::Framework {
namespace {

// A 1920 x 1080 main monitor without scroll bars, and no raster store to ask.
class HeadlessServices final : public ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 1080, 1920}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
};

// Made on first use and never destroyed, so that responders torn down by
// other static objects at exit still find their event list.
HeadlessServices& headless() {
    static HeadlessServices* const services = new HeadlessServices;
    return *services;
}

} // namespace
} // namespace Zantiq::Orvella::Framework

// The binding library's registries are asked only once registered; their
// slots' default is the headless object, whose data and event services
// answer from its own list then.
template <>
Zantiq::Orvella::Framework::IDataServices& Registered<Zantiq::Orvella::Framework::IDataServices>::fallback() {
    return Zantiq::Orvella::Framework::headless();
}
template <>
Zantiq::Orvella::Framework::IEventServices& Registered<Zantiq::Orvella::Framework::IEventServices>::fallback() {
    return Zantiq::Orvella::Framework::headless();
}

namespace Zantiq::Orvella::Framework {
namespace {

// The binding library's registries, once it has installed them (null before).
IDataServices* dataBackend() {
    return Registered<IDataServices>::isRegistered() ? &Registered<IDataServices>::get() : nullptr;
}
IEventServices* eventBackend() {
    return Registered<IEventServices>::isRegistered() ? &Registered<IEventServices>::get() : nullptr;
}

// The platform environment's brand values, by the keys the shell's
// environment uses for them.
struct BrandValue {
    const char* key;
    const wchar_t* value;
};
constexpr BrandValue kBrandValues[] = {
    {"ShortProductName", L"Orvella"},
    {"SimpleProductName", L"Orvella Paint"},
    {"FullProductName", L"Orvella Paint 2025"},
    {"CopyrightYearStr", L"2025"},
};

std::wstring brandValue(const std::string& key) {
    for (const BrandValue& row : kBrandValues)
        if (key == row.key) return row.value;
    return {};
}

bool pathExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// The user's preference folder: $XDG_CONFIG_HOME/Orvella, or
// ~/.config/Orvella when XDG_CONFIG_HOME is unset, empty or relative; empty
// when no home is known.
std::string preferenceFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return Platform::Linux::WithoutTrailingSlashes(xdg) + "/Orvella";
    const std::string home = Platform::Linux::HomeFolder();
    if (home.empty()) return {};
    return Platform::Linux::WithoutTrailingSlashes(home) + "/.config/Orvella";
}

// A plain file name: not empty, no folder part, not "." or "..".
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

bool ICombinedServices::FileExists(const TKvoStringUTF8& path) {
    const std::string bytes = path.GetUTF8();
    struct stat info;
    return !bytes.empty() && ::stat(bytes.c_str(), &info) == 0;
}

// ---- resources ----

std::string ICombinedServices::resourcesFolder() {
    const char* named = std::getenv("ORVELLA_RESOURCES");
    if (named && *named) return Platform::Linux::WithoutTrailingSlashes(named);
    // "resources" beside the folder that holds the executable.
    TKvoStringUTF8 app;
    if (TKvoFile::GetAppPath(app, false) != 0) return {};
    std::string folder = Platform::Linux::WithoutTrailingSlashes(app.GetUTF8());
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return {};
    return folder.substr(0, slash) + "/resources";
}

std::string ICombinedServices::preferredLocalization() {
    const std::string code = KvoLanguageCodeFromLocaleName(std::getenv("LANG"));
    // A code that is not a plain folder-name part falls back as well.
    if (code.empty() || code.find('/') != std::string::npos || code == "..") return "en";
    return code;
}

bool ICombinedServices::getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path,
                                             bool) {
    const std::string folder = resourcesFolder();
    const std::string wanted = name.GetUTF8();
    if (folder.empty() || wanted.empty()) return false;
    const std::string language = preferredLocalization();

    // The whole name inside the preferred localisation's folder.
    const std::string localized = folder + "/" + language + ".lproj/" + wanted;
    if (pathExists(localized)) {
        path = Platform::KvoStringFromUtf8(localized);
        return true;
    }

    // The resource named by the first component, looked up as the bundle
    // does (unlocalised, preferred localisation, development localisation),
    // with the rest of the name appended.
    const std::size_t slash = wanted.find('/');
    const std::string first = wanted.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : wanted.substr(slash + 1);
    const std::string places[] = {folder, folder + "/" + language + ".lproj", folder + "/en.lproj"};
    for (const std::string& place : places) {
        const std::string found = place + "/" + first;
        if (!first.empty() && pathExists(found)) {
            path = Platform::KvoStringFromUtf8(rest.empty() ? found : found + "/" + rest);
            return true;
        }
    }
    return false;
}

Platform::String::Table* ICombinedServices::stringTable() {
    return Platform::String::Table::instance();
}

// ---- brand ----

std::wstring ICombinedServices::getShortProductName() const {
    return brandValue("ShortProductName");
}
std::wstring ICombinedServices::getSimpleProductName() const {
    return brandValue("SimpleProductName");
}
std::wstring ICombinedServices::getFullProductName() const {
    return brandValue("FullProductName");
}
std::wstring ICombinedServices::getCopyrightYear() const {
    return brandValue("CopyrightYearStr");
}
std::wstring ICombinedServices::getBetaTag() const {
    return {};
}

// ---- features, content, data ----

bool ICombinedServices::FeatureEnabled(const std::string&) {
    return false;
}

std::wstring ICombinedServices::getUserPresetsPath() {
    std::string data;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        data = Platform::Linux::WithoutTrailingSlashes(xdg);
    } else {
        const std::string home = Platform::Linux::HomeFolder();
        if (home.empty()) return {};
        data = Platform::Linux::WithoutTrailingSlashes(home) + "/.local/share";
    }
    return utf8_to_w(data + "/Orvella/Presets");
}

// ---- data: the binding library's registry once installed ----

DataBinding::IDataSource* ICombinedServices::findDataSource(const std::string& name, bool flag) {
    IDataServices* backend = dataBackend();
    return backend ? backend->findDataSource(name, flag) : nullptr;
}

DataBinding::IDataSource* ICombinedServices::findDataSource(const std::wstring& name, bool flag) {
    IDataServices* backend = dataBackend();
    return backend ? backend->findDataSource(name, flag) : nullptr;
}

void ICombinedServices::wait(const std::string& name, DataBinding::IDataListener* listener) {
    if (IDataServices* backend = dataBackend()) backend->wait(name, listener);
}

void ICombinedServices::addToRegistry(DataBinding::INamedDataSource* source) {
    if (IDataServices* backend = dataBackend()) backend->addToRegistry(source);
}

void ICombinedServices::removeFromRegistry(DataBinding::INamedDataSource* source) {
    if (IDataServices* backend = dataBackend()) backend->removeFromRegistry(source);
}

bool ICombinedServices::isRegistryInitialized() {
    IDataServices* backend = dataBackend();
    return backend && backend->isRegistryInitialized();
}

bool ICombinedServices::serializerValid() {
    IDataServices* backend = dataBackend();
    return backend && backend->serializerValid();
}

DataBinding::DataSourceSerializer* ICombinedServices::serializerInstance() {
    IDataServices* backend = dataBackend();
    return backend ? backend->serializerInstance() : nullptr;
}

// ---- user preferences ----

std::wstring ICombinedServices::getDefaultFileName(int kind) {
    return kind == 22 ? std::wstring(L"UserPrefs.xml") : std::wstring();
}

int ICombinedServices::openUserPrefs(const std::wstring& name, int domain) {
    if (domain != 3 || !isPlainFileName(w_to_utf8(name))) return paramErr;
    const std::string folder = preferenceFolder();
    if (folder.empty() || !Platform::Linux::MakeFolders(folder, 0700)) return dirNFErr;
    return noErr;
}

std::wstring ICombinedServices::getUserPrefsPath(const std::wstring& name) {
    const std::string folder = preferenceFolder();
    if (folder.empty()) return {};
    return utf8_to_w(folder + "/" + w_to_utf8(name));
}

std::wstring ICombinedServices::getUserFolderPath() {
    const std::string folder = preferenceFolder();
    return folder.empty() ? std::wstring() : utf8_to_w(folder + "/");
}

bool ICombinedServices::validateUserPrefs() {
    const std::string folder = preferenceFolder();
    return !folder.empty() && Platform::Linux::MakeFolders(folder, 0700);
}

// ---- events ----

void ICombinedServices::registerEvent(DataBinding::IEventResponder* responder) {
    if (IEventServices* backend = eventBackend()) return backend->registerEvent(responder);
    if (!responder) return;
    // Registered again, it moves to the end: the latest of a name answers.
    std::erase(mEventResponders, responder);
    mEventResponders.push_back(responder);
}

void ICombinedServices::unregisterEvent(DataBinding::IEventResponder* responder) {
    if (IEventServices* backend = eventBackend()) return backend->unregisterEvent(responder);
    std::erase(mEventResponders, responder);
}

DataBinding::IEventResponder* ICombinedServices::findEvent(const std::string& name) {
    if (IEventServices* backend = eventBackend()) return backend->findEvent(name);
    if (name.empty()) return nullptr;
    const auto found =
        std::find_if(mEventResponders.rbegin(), mEventResponders.rend(),
                     [&](DataBinding::IEventResponder* r) { return r->getName() == name; });
    return found == mEventResponders.rend() ? nullptr : *found;
}

DataBinding::IEventResponder* ICombinedServices::findEvent(const std::wstring& name) {
    if (IEventServices* backend = eventBackend()) return backend->findEvent(name);
    return findEvent(w_to_utf8(name));
}

bool ICombinedServices::bind(const std::string& name, DataBinding::IEvent* event) {
    if (IEventServices* backend = eventBackend()) return backend->bind(name, event);
    DataBinding::IEventResponder* responder = findEvent(name);
    if (!responder || !event) return false;
    event->registerForEvent(responder);
    return true;
}

void RegisterBindingServices(IDataServices* data, IEventServices* events) {
    Registered<IDataServices>::set(data);
    Registered<IEventServices>::set(events);
    if (!events) return;
    // Responders that registered before the binding library was present
    // (static objects, for instance) move over in their order, so the latest
    // of a name still answers.
    ICombinedServices* registered = AppServicesSlot::isRegistered() ? &AppServicesSlot::get() : nullptr;
    for (ICombinedServices* owner : {registered, static_cast<ICombinedServices*>(&headless())}) {
        if (!owner) continue;
        const std::vector<DataBinding::IEventResponder*> waiting =
            std::move(owner->mEventResponders);
        owner->mEventResponders.clear();
        for (DataBinding::IEventResponder* responder : waiting)
            events->registerEvent(responder);
    }
}

} // namespace Zantiq::Orvella::Framework

template <>
Zantiq::Orvella::Framework::ICombinedServices&
Registered<Zantiq::Orvella::Framework::ICombinedServices>::fallback() {
    return Zantiq::Orvella::Framework::headless();
}

Zantiq::Orvella::Framework::ICombinedServices* _AppServices() {
    return &Zantiq::Orvella::Framework::AppServicesSlot::get();
}
