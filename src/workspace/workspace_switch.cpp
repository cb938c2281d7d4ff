// Making another workspace current. The old workspace writes what it holds
// and closes before the name changes, so nothing of it lands in the new
// workspace's files; the new one is opened with the start-up steps, each
// checked. When one fails the user is told and the old workspace is opened
// again, so the program goes on with the workspace it had.
#include "workspace/workspace_switch.h"

#include "content/content_folders.h"
#include "databinding/data_source_registry.h"
#include "platform/core/main_thread.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"
#include "workspace/custom_palettes.h"
#include "workspace/workspace_host.h"
#include "workspace/workspace_manager.h"
#include "workspace/workspace_startup.h"

#include <filesystem>
#include <system_error>

namespace Platform = Zantiq::Orvella::Platform;

namespace Zantiq::Orvella::Workspace {
namespace {

// The title of the switch's progress: entry 246 of string list 400.
constexpr short kTitleList = 400, kTitleIndex = 246;

// A text of the "Workspaces" strings with {1}, {2} and {3} replaced.
std::wstring switchMessage(const wchar_t* key, const wchar_t* fallback, std::initializer_list<std::wstring> values) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Workspaces", key, found);
    if (!found || text.empty()) text = fallback;
    int n = 1;
    for (const std::wstring& value : values) {
        const std::wstring mark = L"{" + std::to_wstring(n++) + L"}";
        for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::wstring switchTitle() {
    std::wstring text;
    if (!GetIndexString(text, kTitleList, kTitleIndex) || text.empty()) text = L"Changing the workspace";
    return text;
}

} // namespace

std::wstring SwitchProblem(const TKvoStringUTF8& workspacesFolder, const TKvoStringUTF8& name) {
    const std::wstring shown(name);
    if (workspacesFolder.IsEmpty())
        return switchMessage(L"NoWorkspacesFolder", L"There is no workspaces folder to open \"{1}\" in.", {shown});
    if (!CWorkspaceManager::IsUsableName(name))
        return switchMessage(L"BadName", L"\"{1}\" cannot be the name of a workspace.", {shown});
    std::error_code error;
    const std::filesystem::path folder(Platform::Utf8Bytes(workspacesFolder) + "/" + Platform::Utf8Bytes(name));
    const auto status = std::filesystem::symlink_status(folder, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(folder, error))
        return switchMessage(L"NotAFolder", L"\"{1}\" is in the workspaces folder but is no folder.", {shown});
    return {};
}

} // namespace Zantiq::Orvella::Workspace

using Zantiq::Orvella::Workspace::IWorkspaceSwitchHost;
using Zantiq::Orvella::Workspace::WorkspaceSwitchHost;
using Zantiq::Orvella::Workspace::switchMessage;
using Zantiq::Orvella::Workspace::switchTitle;
using Zantiq::Orvella::Workspace::CustomPalettes;

void CWorkspaceManager::leaveWorkspace() {
    IWorkspaceSwitchHost& host = WorkspaceSwitchHost::get();
    // The preferences, the palette arrangement, the custom palettes and the
    // recent brushes are written to the workspace they belong to.
    SerializeCurrentWorkspace();
    Zantiq::Orvella::Workspace::WorkspaceHost::get().terminateScripts();
    Zantiq::Orvella::Workspace::WorkspaceHost::get().killAllSessions();
    host.clearSubstitutions();
    CustomPalettes::instance().DeleteAllPalettes();
    CustomPalettes::RebuildCustomPalettesMenu();
    host.unloadInterface();
    host.progress(0.3f);
    host.closeContent();
}

std::wstring CWorkspaceManager::openWorkspace(const TKvoStringUTF8& name) {
    // What a step says is said in the switch's own alert.
    Zantiq::Orvella::Workspace::CollectStepFailures said;
    std::wstring failed = openSteps(name);
    if (said.text().empty()) return failed;
    // A step that failed says best why; one that went on is told all the same.
    if (failed.empty()) Zantiq::Orvella::Workspace::WorkspaceHost::get().reportFailure(utf8_to_w(said.text()));
    return failed.empty() ? failed : utf8_to_w(said.text());
}

std::wstring CWorkspaceManager::openSteps(const TKvoStringUTF8& name) {
    IWorkspaceSwitchHost& host = WorkspaceSwitchHost::get();
    m_currentWorkspace = name;
    // The content folders read the name back from the file.
    if (!SaveSelectedWorkspaceName()) return L"its name could not be written to \"Workspace.name\"";
    if (Zantiq::Orvella::Content::ContentsManager::GetInstance()->Reinitialize() != 0 ||
        Platform::Utf8Bytes(m_currentWorkspace) != Platform::Utf8Bytes(name))
        return L"its content folders could not be set up";
    host.contentReopened();
    if (!InitWorkspaceFiles()) return L"its libraries could not be opened";
    if (!InitWorkspacePrefs()) return L"its preferences and libraries could not be opened";
    host.progress(0.5f);
    if (!host.openBrushLibrary()) return L"no brush library could be opened";
    host.progress(0.65f);
    host.loadShortcuts();
    (void)InitWorkspacePalettes();
    CustomPalettes::LoadCustomPalettes(std::wstring());
    // Start-up leaves the mixer's brush loading on; a switch keeps it so.
    (void)InitWorkspaceUI(!host.mixerBrushLoading());
    // The library opened above is the current brush now.
    if (auto* current = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("current-brush", true))
        current->notify(nullptr);
    return {};
}

bool CWorkspaceManager::SelectWorkspaceByName(const TKvoStringUTF8& name, bool rebuildBrushSearch) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (Platform::Utf8Bytes(name) == Platform::Utf8Bytes(m_currentWorkspace)) return false;
    if (const std::wstring problem = Zantiq::Orvella::Workspace::SwitchProblem(m_workspacesFolder, name);
        !problem.empty())
        return fail(problem);
    IWorkspaceSwitchHost& host = WorkspaceSwitchHost::get();
    const TKvoStringUTF8 previous = m_currentWorkspace;
    host.beginSwitch(switchTitle());
    host.progress(0.1f);
    leaveWorkspace();
    const std::wstring failed = openWorkspace(name);
    std::wstring told;
    if (!failed.empty()) {
        told = switchMessage(L"NotOpened", L"The workspace \"{1}\" could not be opened: {2}. \"{3}\" stays in use.",
                             {std::wstring(name), failed, std::wstring(previous)});
        // What the new workspace opened is closed again, without writing
        // the old workspace's state into it.
        CustomPalettes::instance().DeleteAllPalettes();
        host.closeContent();
        if (const std::wstring again = openWorkspace(previous); !again.empty())
            told += L"\n" + switchMessage(L"NotReopened", L"The workspace \"{1}\" could not be opened again: {2}.",
                                           {std::wstring(previous), again});
    }
    host.reloadInterface();
    host.progress(0.8f);
    host.adjustDocking();
    (void)InitWorkspacePresets();
    ResetSelectors(true);
    BuildMenu();
    host.rebuildMenus();
    host.progress(0.9f);
    if (rebuildBrushSearch && failed.empty()) host.rebuildBrushSearch();
    host.endSwitch();
    // Told once the progress is down.
    if (!told.empty()) (void)fail(told);
    return failed.empty();
}

void CWorkspaceManager::onWorkspaceChangedEvent(const Zantiq::Orvella::DataBinding::IEventSender*,
                                                const Zantiq::Orvella::DataBinding::IEventArguments* arguments) {
    if (m_building) return;
    const auto* changed = dynamic_cast<const Zantiq::Orvella::DataBinding::PropertyChangedEventArgs*>(arguments);
    if (changed != nullptr && changed->propertyName() != Zantiq::Orvella::DataBinding::ListProperty::kSelection)
        return;
    const std::wstring chosen = m_workspaceList.getSelectedKey();
    if (chosen.empty() || chosen == std::wstring(m_currentWorkspace)) return;
    // A switch that failed leaves the list showing the workspace in use.
    if (!SelectWorkspaceByName(TKvoStringUTF8(chosen), true)) BuildMenu();
}
