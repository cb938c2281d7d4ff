#include "app/app_services_impl.h"

#include "app/application_defaults.h"
#include "app/docking_offsets.h"
#include "app/feature.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/paper_binding.h"
#include "app/shell_folders.h"
#include "app/platform_services.h"
#include "app/platform_environment.h"
#include "commands/menu_state.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/ui/ui_geometry.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "resources/app_utilities.h"
#include "resources/localized_resources.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::App {

AppServicesImpl* AppServicesImpl::instance() {
    static AppServicesImpl* const services = new AppServicesImpl;
    return services;
}

void InstallAppServices() {
    Framework::AppServicesSlot::set(AppServicesImpl::instance());
    // A string table asked for before the services were here found none of
    // the program's resource files; the next use fills it from theirs.
    Platform::String::Table::finalize();
}

::Rect AppServicesImpl::getMainMonitorRect(bool cached) {
    Monitors* monitors = Monitors::instance();
    return cached ? monitors->mainScreenRect() : monitors->getRect(monitors->getPrimary());
}

void AppServicesImpl::adjust_docking_windows(bool flag) { App::adjust_docking_windows(flag); }

float AppServicesImpl::getDPI(int index) {
    return Monitors::instance()->getDPI(index);
}

float AppServicesImpl::getBaseUnit() {
    return Monitors::instance()->getBaseUnit();
}

void AppServicesImpl::adjustRectForScrollBars(Platform::Rect& rect) const {
    if (!Registered<IDisplays>::get().showScrollbars()) return;
    rect.width = int32_t(float(rect.width) - float(kScrollBarWidth));
    rect.height = int32_t(float(rect.height) - float(kScrollBarWidth));
}

bool AppServicesImpl::memoryPrepare(unsigned long bytes) {
    RIP::ITileManager* manager = RIP::IRIP::GetTileManager();
    return manager != nullptr && manager->memory_prep(bytes);
}

bool AppServicesImpl::FeatureEnabled(const std::string& name) {
    return Feature::Enabled(name);
}

// ---- product, displays, menus, environment ----

bool AppServicesImpl::checkOS(const char* name) {
    return ::checkOS(name);
}

std::wstring AppServicesImpl::getShortProductName() const {
    return getEnvVariableW("ShortProductName");
}

std::wstring AppServicesImpl::getSimpleProductName() const {
    return getEnvVariableW("SimpleProductName");
}

std::wstring AppServicesImpl::getFullProductName() const {
    return getEnvVariableW("FullProductName");
}

std::wstring AppServicesImpl::getCopyrightYear() const {
    return getEnvVariableW("CopyrightYearStr");
}

std::string AppServicesImpl::getFileVersionStr() const {
    return Zantiq::Orvella::App::getEnvVariable("FileVersionStr");
}

std::wstring AppServicesImpl::getBetaTag() const {
    return {};
}

App::IMonitors* AppServicesImpl::monitors() {
    return Monitors::instance();
}

void AppServicesImpl::modal_menu_state(bool on) {
    ::in_modal_menu_state = on;
}

bool AppServicesImpl::in_modal_menu_state() const {
    return ::in_modal_menu_state;
}

const std::string& AppServicesImpl::getEnvVariable(const std::string& key) {
    return Zantiq::Orvella::App::getEnvVariable(key);
}

std::string AppServicesImpl::getApplicationDefaultsValueForKey(const std::string& key) {
    return ApplicationDefaults::Instance()->ValueForKey_Internal<std::string>(key, std::string());
}

bool AppServicesImpl::getApplicationDefaultsValueForKey(const std::string& key, bool fallback) {
    return ApplicationDefaults::Instance()->ValueForKey_Internal<bool>(key, fallback);
}

bool AppServicesImpl::GetUserDefault(const char* key) {
    return ::GetUserDefault(key);
}

bool AppServicesImpl::getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool flag) {
    return ::getLocalizedResource(name, path, flag);
}

// ---- the settings record store ----

bool AppServicesImpl::GetByOstAndId(unsigned int type, short id, void**& handle, unsigned long& size) {
    Handle data = OrvellaSettings::GetByOstAndId(type, id);
    size = data ? static_cast<unsigned long>(GetHandleSize(data)) : 0;
    // A record without data answers false; its empty handle is not handed
    // out, since a caller told "nothing" has no reason to dispose of it.
    if (size == 0 && data) {
        DisposeHandle(data);
        data = nullptr;
    }
    handle = reinterpret_cast<void**>(data);
    return size > 0;
}

bool AppServicesImpl::ExistsByOstAndId(unsigned int type, short id) {
    return OrvellaSettings::ExistsByOstAndId(type, id);
}

bool AppServicesImpl::UpdateByOstAndId(void** data, unsigned int type, short id, const TKvoStringUTF8& name) {
    return OrvellaSettings::UpdateByOstAndId(reinterpret_cast<Handle>(data), type, id, name);
}

int AppServicesImpl::UpdateByOstAndUniqueId(void** data, unsigned int type, const TKvoStringUTF8& name) {
    // The next free id of the records of the type written (the keyboard
    // shortcut sets are the only caller). Drawing it from another type could
    // replace a record of this one.
    int id = OrvellaSettings::GetUniquId(type);
    // 0: no store to read yet (a new workspace has none until the first
    // write), so the first id; a store that cannot be written fails below.
    if (id == 0) id = 1;
    if (id < 0 || id > 32767) return 0;
    // A failed write answers 0 (no record has that id), not an id that names
    // nothing.
    if (!OrvellaSettings::UpdateByOstAndId(reinterpret_cast<Handle>(data), type, static_cast<short>(id), name))
        return 0;
    return id;
}

TKvoStringUTF8 AppServicesImpl::GetRecordName(unsigned int type, short id) {
    for (const auto& header : OrvellaSettings::GetAllOstDefs(type))
        if (header.id == id) return header.name;
    return TKvoStringUTF8();
}

// ---- folders ----

std::wstring AppServicesImpl::getFrameworkPath() {
    // The shell's own folder for this version of the program, where the data
    // sources keep their files; not a content folder.
    const std::string folder = UserFolder(XdgKind::Config);
    return folder.empty() ? std::wstring() : utf8_to_w(folder + "/");
}

std::wstring AppServicesImpl::getLocalizedFrameworkPath() {
    const std::string folder = Framework::ICombinedServices::resourcesFolder();
    if (folder.empty()) return {};
    const std::wstring resources = utf8_to_w(folder + "/");
    // The resources folder is the versioned one already (the environment's
    // resource-folder name is a path of another system's layout).
    return resources + utf8_to_w(getUILanguageFolder().GetUTF8()) + L"/Framework";
}

std::wstring AppServicesImpl::getLocalizedPath(const std::wstring& path) {
    return ::getLocalizedPath(path);
}

std::wstring AppServicesImpl::getUserPresetsPath() {
    // The presets of the current workspace.
    const std::wstring folder = ContentFolderPath(Content::ContentDomain::Workspace);
    if (folder.empty()) return {};
    return folder + utf8_to_w(Registered<IContentDefaults>::get()
                                  .GetDefaultFileName(kPresetsContentKind)
                                  .GetUTF8());
}

std::wstring AppServicesImpl::getUserFolderPath() {
    const TKvoStringUTF8 folder = Prefs::WorkspaceContent()->GetUserFolderPath();
    return folder.IsEmpty() ? std::wstring() : utf8_to_w(folder.GetUTF8());
}

} // namespace Zantiq::Orvella::App
