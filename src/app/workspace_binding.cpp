// The shell's side of the workspace manager: its host, the content folders'
// and record stores' answers, and the binding of the list-driven menus.
#include "app/workspace_binding.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "app/missing_services.h"
#include "app/quit.h"
#include "app/ux_bridge.h"
#include "app/workspace_switch_host.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/recent_brushes.h"
#include "commands/command_table.h"
#include "content/content_folders.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "platform/linux/lnx_file_ops.h"
#include "platform/ui/keyboard_state.h"
#include "platform/strings/string_conversions.h"
#include "prefs/performance_prefs.h"
#include "prefs/record_store_locations.h"
#include "script/recording.h"
#include "script/session.h"
#include "workspace/add_workspace_dialog.h"
#include "workspace/menu_datasource.h"
#include "workspace/reset_workspaces.h"
#include "workspace/workspace_host.h"
#include "workspace/workspace_manager.h"

namespace Zantiq::Orvella::App {
namespace {

constexpr const char* kWorkspaceList = "Workspace-Menu-List-Datasource";

class ShellWorkspaceHost final : public Workspace::IWorkspaceHost {
public:
    Framework::IUserExperience* experience() override { return UXBridge::sInstance; }
    void serializeQuit() override { (void)serialize_quit(); }
    void saveRecentBrushes() override {
        if (auto* recent = BrushLib::State().recent.get()) (void)recent->serialize();
    }
    void terminateScripts() override { terminate_scripts(); }
    void killAllSessions() override { kill_all_sessions(); }
    void commitLibraryChanges() override {
        // In the order the libraries have always been committed in; a
        // failing commit is told by the library. The brush categories have no
        // commit of their own, and the script library is the script area's.
        (void)Content::NozzleLibrary::CommitChanges();
        (void)Content::FlowMapLibrary::CommitChanges();
        (void)Content::PaperLibrary::CommitChanges();
        (void)Content::LookLibrary::CommitChanges();
        (void)Content::WeaveLibrary::CommitChanges();
        (void)Content::LightingLibrary::CommitChanges();
        (void)Content::GradientLibrary::CommitChanges();
        (void)Content::PatternLibrary::CommitChanges();
        (void)Content::PortfolioImageLibrary::CommitChanges();
        (void)Content::ScriptItemLibrary::CommitChanges();
    }
    void reportFailure(const std::wstring& text) override { TellUser(text); }
};

class ManagerFolders final : public Content::IWorkspaceFolders {
public:
    bool setWorkspacesFolder(const std::wstring& folder) override {
        CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
        (void)manager->SetWorkspacesFolder(TKvoStringUTF8(folder));
        if (manager->GetWorkspacesFolder().IsEmpty()) return false;
        // The current workspace's own folder is made when missing; a failure
        // is reported and the record stores then go without it.
        (void)manager->CreateNewWorkspace(manager->GetCurrentWSFolderName());
        return true;
    }
    std::wstring currentWorkspaceFolderName() override {
        return std::wstring(CWorkspaceManager::GetInstance()->GetCurrentWSFolderName());
    }
    std::vector<std::wstring> workspaceNames() override {
        std::vector<std::wstring> names;
        for (const TKvoStringUTF8& name : CWorkspaceManager::GetInstance()->GetWorkspaceNames())
            names.push_back(std::wstring(name));
        return names;
    }
    // Shift was held at start-up: the user says what is reset and kept.
    Content::ResetWorkspacesResult askReset(bool& keepBrushes, bool& keepLibraries, bool& keepPalettes) override {
        ResetWorkspacesOptions options{keepBrushes, keepLibraries, keepPalettes};
        const Content::ResetWorkspacesResult result = getResetWorkspacesResult(options);
        if (result == Content::kResetNone) return result;
        keepBrushes = options.allBrushes;
        keepLibraries = options.allLibraries;
        keepPalettes = options.customPalettes;
        return result;
    }
};

// The record stores live in the current workspace's folder.
class ManagerContent final : public Prefs::IWorkspaceContent {
public:
    TKvoStringUTF8 GetUserFolderPath() override {
        CWorkspaceManager* manager = CWorkspaceManager::Existing();
        if (manager == nullptr || manager->GetWorkspacesFolder().IsEmpty())
            return Prefs::IWorkspaceContent::GetUserFolderPath();
        const TKvoStringUTF8 folder = manager->GetCurrentWorkspaceFolder();
        if (!Platform::Linux::MakeFolders(folder.GetUTF8(), 0700)) return {};
        return folder;
    }
};

// The settings kept beside the workspaces, in the " Config" folder.
class ManagerConfigFolder final : public ::IWorkspaceConfigFolder {
public:
    std::wstring config_folder() override {
        CWorkspaceManager* manager = CWorkspaceManager::Existing();
        return manager == nullptr ? std::wstring() : std::wstring(manager->GetConfigFolder());
    }
};

// The Workspace menu's item command: the chosen item's number.
void SelectWorkspaceCommand(const CMDParams& params) {
    MenuHandleDatasource::onCommand(kWorkspaceList, params.itemIndex);
}

// Workspace > New Workspace: asks for the name and the base, makes the
// workspace and makes it current.
void NewWorkspaceCommand(const CMDParams&) {
    CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
    CAddWorkspaceDlg dialog(manager->GetCurrentWSFolderName());
    if (dialog.DoDialog(false) != 0) return;
    if (!manager->CreateNewWorkspace(dialog.GetNewWorkspaceName(), dialog.GetBaseWorkspace())) return;
    (void)manager->SelectWorkspaceByName(dialog.GetNewWorkspaceName(), true);
}

} // namespace

void RegisterWorkspaceServices() {
    ORVELLA_ASSERT_MAIN_THREAD();
    ShellWorkspaceHost& host = TheShellParts().held<ShellWorkspaceHost>();
    ManagerFolders& folders = TheShellParts().held<ManagerFolders>();
    ManagerContent& content = TheShellParts().held<ManagerContent>();
    ManagerConfigFolder& config = TheShellParts().held<ManagerConfigFolder>();
    if (!Workspace::WorkspaceHost::isRegistered()) Workspace::WorkspaceHost::set(&host);
    if (!Registered<Content::IWorkspaceFolders>::isRegistered()) Registered<Content::IWorkspaceFolders>::set(&folders);
    if (!Prefs::WorkspaceContentSlot::isRegistered()) Prefs::WorkspaceContentSlot::set(&content);
    if (!::WorkspaceConfigFolder::isRegistered()) ::WorkspaceConfigFolder::set(&config);
    RegisterWorkspaceSwitchHost();
}

void BindListMenus() {
    ORVELLA_ASSERT_MAIN_THREAD();
    attach_command("MenuWorkspace|Default", &SelectWorkspaceCommand, nullptr);
    attach_command("MenuWorkspace|New_Workspace", &NewWorkspaceCommand, nullptr);
    attach_command("MenuWorkspace|Import_Workspace", &CWorkspaceManager::CMDImportWorkspace, nullptr);
    attach_command("MenuWorkspace|Export_Workspace", &CWorkspaceManager::CMDExportWorkspace, nullptr);
    attach_command("MenuWorkspace|Delete_Workspace", &CWorkspaceManager::CMDDeleteWorkspace,
                   &CWorkspaceManager::CMDDeleteWorkspaceUpdate);
    CWorkspaceManager::GetInstance()->Initialize();
}

} // namespace Zantiq::Orvella::App

void Zantiq::Orvella::App::IStartupSubsystems::setGraphicalTooltips(bool on) {
    CWorkspaceManager::GetInstance()->TooltipsEnabled().setValue(on, nullptr);
}

// Shift held while the program starts offers the workspace reset; headless
// no key is held.
bool Zantiq::Orvella::App::IStartupSubsystems::shouldResetUserWorkspace() {
    constexpr uint32_t kShift = 0x200;
    return (Platform::KeyboardState::get().HeldModifiers() & kShift) != 0;
}
