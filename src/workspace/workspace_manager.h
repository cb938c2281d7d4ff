// The workspace manager: the workspaces folder with one folder per workspace,
// its " Config" sibling, the current workspace's name in "Workspace.name", the
// list of workspaces the Workspace menu shows, creating, copying and deleting
// workspace folders, and the workspace's steps of the start-up sequence.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/binding/data_binding_events.h"
#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

struct prefs_libs_v11_and_older;
struct CMDParams;
struct CMDUpdateParams;

class CWorkspaceManager {
public:
    // The singleton, made on first use; finalize deletes it.
    static CWorkspaceManager* GetInstance();
    static void finalize();
    // The singleton when it exists, without making it.
    static CWorkspaceManager* Existing() { return s_workspaceManager; }

    virtual ~CWorkspaceManager();
    CWorkspaceManager(const CWorkspaceManager&) = delete;
    CWorkspaceManager& operator=(const CWorkspaceManager&) = delete;

    // Sets the workspaces folder (no trailing separator) and its " Config"
    // sibling, made when missing, and reads the current workspace's name.
    // False, with the reason reported, when the " Config" folder cannot be made.
    bool SetWorkspacesFolder(const TKvoStringUTF8& folder);
    // Reads the current name from "Workspace.name" (up to the first carriage
    // return); a missing, unreadable, empty or unusable name gives the default.
    void LoadSelectedWorkspaceName();
    // Writes the current name and one carriage return; false when it cannot.
    bool SaveSelectedWorkspaceName();
    TKvoStringUTF8 GetCurrentWSFolderName() const { return m_currentWorkspace; }
    // The folder names inside the workspaces folder, in the folder's order.
    std::vector<TKvoStringUTF8> GetWorkspaceNames() const;
    // Makes the workspace current (workspace_switch.cpp). False when it is
    // current already, or when it could not be opened: the user was told
    // why and the workspace in use before stays in use.
    bool SelectWorkspaceByName(const TKvoStringUTF8& name, bool rebuildBrushSearch);

    // Makes an empty workspace folder (an existing one is left alone). False,
    // with the reason reported, for a name that is no single folder name or
    // when the folder cannot be made.
    bool CreateNewWorkspace(const TKvoStringUTF8& name);
    // The same, or with a base a copy of that workspace (made beside and moved
    // into place whole, so a failed copy leaves nothing); then rebuilds the list.
    bool CreateNewWorkspace(const TKvoStringUTF8& name, const TKvoStringUTF8& base);
    // Removes the workspace's folder with everything in it, then rebuilds the
    // list. False, with the reason reported, for an unusable name, a missing
    // folder or a removal that failed.
    bool DeleteWorkspace(const TKvoStringUTF8& name);
    // Saves the current workspace's state: preferences, palette arrangement,
    // recent brushes.
    void SerializeCurrentWorkspace();
    // Commits the content libraries' pending changes; the argument has no effect.
    void ResetSelectors(bool);

    TKvoStringUTF8 GetSelectedWorkspaceNameFileName() const;
    TKvoStringUTF8 GetCurrentWorkspaceSettingsFileName() const;
    // The current workspace's folder ending with "/"; empty before the
    // workspaces folder is set.
    TKvoStringUTF8 GetCurrentWorkspaceFolder() const;
    const TKvoStringUTF8& GetWorkspacesFolder() const { return m_workspacesFolder; }
    const TKvoStringUTF8& GetConfigFolder() const { return m_configFolder; }

    // Refills the workspace list from the workspace folders, selecting the
    // current one.
    void BuildMenu();
    void onWorkspaceChangedEvent(const Zantiq::Orvella::DataBinding::IEventSender* sender,
                                 const Zantiq::Orvella::DataBinding::IEventArguments* arguments);

    // Whether a text is usable as a workspace's folder name: not empty, not
    // "." or "..", no "/" and no NUL.
    static bool IsUsableName(const TKvoStringUTF8& name);
    // The default workspace's name (entry 1 of string list 1006).
    static TKvoStringUTF8 DefaultWorkspaceName();

    // ---- workspace archives (workspace_exchange.cpp) ----
    // Saves the current workspace's state, asks where to, and exports it.
    void ExportWorkspace();
    // Asks where to and exports the named workspace as it is on disk; false
    // when cancelled or failed (the failure reported).
    bool ExportWorkspace(const TKvoStringUTF8& name);
    // Packs the named workspace into the archive at path (used as given).
    bool ExportWorkspaceTo(const TKvoStringUTF8& name, const TKvoStringUTF8& path);
    // Imports the archive at path (empty: asks for it) as a new workspace and
    // makes it current. askFirst: the archive came from outside (opened as a
    // file), so the user is asked before anything is unpacked. True when the
    // workspace was imported.
    bool ImportWorkspace(const TKvoStringUTF8& path, bool rebuildBrushSearch, bool askFirst = false);
    // Unpacks the archive into a new workspace folder under a free name and
    // rebuilds the list; before the Workspace menu exists the import is
    // parked instead. False when parked, cancelled or failed (reported); a
    // failed import leaves no folder behind.
    bool ImportWorkspaceGetName(TKvoStringUTF8& outName, const TKvoStringUTF8& path, bool askFirst = false);
    // Performs the parked import once the manager is initialised.
    void DelayImportWorkspace();
    // An archive handed to the program from outside: imported after asking,
    // or parked until start-up has built the Workspace menu. False when it
    // was refused or failed (a failure is reported).
    bool OpenWorkspaceArchive(const TKvoStringUTF8& path);
    bool IsImportPending() const { return m_importPending; }
    const TKvoStringUTF8& PendingImport() const { return m_pendingImport; }

    // ---- the Workspace menu's commands (workspace_exchange.cpp) ----
    static void CMDImportWorkspace(const CMDParams&);
    static void CMDExportWorkspace(const CMDParams&);
    static void CMDDeleteWorkspace(const CMDParams&);
    // Enabled only while there is more than one workspace.
    static bool CMDDeleteWorkspaceUpdate(CMDUpdateParams& params);

    // ---- start-up steps, in the order the start-up sequence runs them ----
    static bool InitWorkspaceFiles();
    static bool InitWorkspacePrefs();
    // Hooks the Workspace menu to its list and builds it (menu loading).
    void Initialize();
    static bool InitWorkspacePalettes();
    // toggleMixer false leaves the colour mixer's brush loading as it is.
    static bool InitWorkspaceUI(bool toggleMixer = true);
    static bool InitBrushWorkspace();
    static bool InitWorkspacePresets();
    static bool ReinitializeBrushLibrary();

    bool IsInitialised() const { return m_initialised; }
    Zantiq::Orvella::DataBinding::DataSource<bool>& TooltipsEnabled() { return m_tooltipsEnabled; }
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>& WorkspaceList() { return m_workspaceList; }

private:
    CWorkspaceManager();
    // The folder of a workspace: the workspaces folder, "/", the name.
    std::string folderOf(const TKvoStringUTF8& name) const;
    // The old workspace saved and closed; the new one opened (empty, or
    // what could not be opened).
    void leaveWorkspace();
    std::wstring openWorkspace(const TKvoStringUTF8& name);
    std::wstring openSteps(const TKvoStringUTF8& name);
    // Reports a failed step (the text says what and why) and answers false.
    bool fail(const std::wstring& text) const;
    // A text of the "Workspaces" strings (the fallback when it has none) with
    // {1} and {2} replaced.
    static std::wstring Text(const wchar_t* key, const wchar_t* fallback, const std::wstring& first,
                             const std::wstring& second = std::wstring());

    Zantiq::Orvella::DataBinding::DataSource<bool> m_tooltipsEnabled;
    bool m_initialised = false;
    Zantiq::Orvella::DataBinding::ListDataSource<std::wstring> m_workspaceList;
    Zantiq::Orvella::DataBinding::EventHandler<CWorkspaceManager> m_listHandler;
    TKvoStringUTF8 m_workspacesFolder;
    TKvoStringUTF8 m_configFolder;
    TKvoStringUTF8 m_currentWorkspace;
    TKvoStringUTF8 m_pendingImport;
    bool m_importPending = false;
    // Set while BuildMenu refills the list, whose announcements are no choice.
    bool m_building = false;

    static CWorkspaceManager* s_workspaceManager;
};

// The legacy library preferences: seven names of 514 bytes each.
struct prefs_libs_v11_and_older {
    static constexpr int kNames = 7;
    static constexpr int kNameBytes = 514;
    unsigned char names[kNames][kNameBytes];
};
static_assert(sizeof(prefs_libs_v11_and_older) == 3598, "the record is 3598 bytes");
// Fills the record from settings record 'PLIB' id 2 when it is exactly 3598
// bytes; a record of another length is deleted; otherwise seven empty names.
void load_prefs_libs_v11_and_older(prefs_libs_v11_and_older& record);
