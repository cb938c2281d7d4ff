// The workspace manager: the workspaces folder and its name file, the list of
// workspaces, and creating, copying and deleting workspace folders. Every
// folder operation is checked: a failure leaves the folders as they were and
// tells the user why.
#include "workspace/workspace_manager.h"

#include "databinding/events.h"
#include "platform/core/main_thread.h"
#include "platform/file/file_iterator.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"
#include "workspace/menu_datasource.h"
#include "workspace/workspace_host.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace Platform = Zantiq::Orvella::Platform;

namespace fs = std::filesystem;
using Zantiq::Orvella::Workspace::WorkspaceHost;

namespace {

// This file lies directly in the workspaces folder, among the workspaces. GetWorkspaceNames passes
// over it because it is no directory.
constexpr const char* kNameFileName = "Workspace.name";
constexpr const char* kSettingsFileName = "Workspace.xml";
// The list is registered under this name and Initialize bridges the menu to the same name. If the
// two differed, the menu would not find the list.
constexpr const char* kListName = "Workspace-Menu-List-Datasource";
constexpr const char* kTooltipsName = "graphical-tooltips-enabled";
// A name file holds one folder name; more than this is no name file.
constexpr std::size_t kNameFileLimit = 4096;

std::wstring wide(const TKvoStringUTF8& text) { return std::wstring(text); }

std::wstring wide(const std::string& bytes) { return wide(Platform::KvoStringFromUtf8(bytes)); }

// A text of the "Workspaces" strings with {1} and {2} replaced.
std::wstring message(const wchar_t* key, const wchar_t* fallback, const std::wstring& first,
                     const std::wstring& second = std::wstring()) {
    // A missing or empty string gives way to the fallback, so a failure is reported in words even
    // without the string table.
    bool found = false;
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Workspaces", key, found);
    if (!found || text.empty()) text = fallback;
    // The search goes on behind the inserted value, so a workspace whose name contains "{1}" does
    // not make the loop replace its own output for ever.
    for (const auto& [mark, value] : {std::pair{std::wstring(L"{1}"), first}, std::pair{std::wstring(L"{2}"), second}})
        for (std::size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

std::wstring reason(const std::error_code& error) { return wide(error.message()); }

// Null without a framework, so callers test it before use.
Zantiq::Orvella::Framework::IUserExperience* framework() { return WorkspaceHost::get().experience(); }

} // namespace

namespace Zantiq::Orvella::Workspace {
void IWorkspaceHost::reportFailure(const std::wstring& text) {
    std::cerr << Platform::Utf8Bytes(TKvoStringUTF8(text)) << '\n';
}
} // namespace Zantiq::Orvella::Workspace

CWorkspaceManager* CWorkspaceManager::s_workspaceManager = nullptr;

// Made on first use. The main-thread assertion stands in for a lock around the creation.
CWorkspaceManager* CWorkspaceManager::GetInstance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (s_workspaceManager == nullptr) s_workspaceManager = new CWorkspaceManager;
    return s_workspaceManager;
}

void CWorkspaceManager::finalize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    CWorkspaceManager* manager = s_workspaceManager;
    // The pointer is cleared before the delete, so code reached from the destructor cannot get the
    // half-destroyed manager through it. A call without a manager does nothing, and a later
    // GetInstance makes a new one.
    s_workspaceManager = nullptr;
    delete manager;
}

CWorkspaceManager::CWorkspaceManager()
    : m_tooltipsEnabled(kTooltipsName, true, true),
      m_workspaceList(kListName, std::wstring(), false),
      m_listHandler(std::string(), this, &CWorkspaceManager::onWorkspaceChangedEvent) {
    m_workspaceList.PropertyChanged()->registerForEvent(&m_listHandler);
    // A usable name is set from the start, so the current workspace has a name even before a
    // folder is given or when no name file can be read.
    m_currentWorkspace = DefaultWorkspaceName();
}

CWorkspaceManager::~CWorkspaceManager() = default;

TKvoStringUTF8 CWorkspaceManager::DefaultWorkspaceName() {
    TKvoStringUTF8 name;
    // The string from the resources is taken only if it can serve as a folder name; an unusable
    // one is replaced by "Default".
    if (IndexStringExists(1006, 1) && GetIndexString(name, 1006, 1) && IsUsableName(name)) return name;
    return Platform::KvoStringFromUtf8("Default");
}

bool CWorkspaceManager::IsUsableName(const TKvoStringUTF8& name) {
    // The name must be a single path component: "." and ".." and anything with "/" would lead to
    // another folder. The limit counts UTF-8 bytes, not characters, so 255 plain letters pass,
    // while 128 letters "é" in their two-byte form make 256 bytes and are refused.
    const std::string bytes = Platform::Utf8Bytes(name);
    return !bytes.empty() && bytes != "." && bytes != ".." && bytes.find('/') == std::string::npos &&
           bytes.find('\0') == std::string::npos && bytes.size() <= 255;
}

// Returns false on every call, so a failing operation can report and leave in one statement.
// Callers that merely want the message drop the result.
bool CWorkspaceManager::fail(const std::wstring& text) const {
    WorkspaceHost::get().reportFailure(text);
    return false;
}

std::wstring CWorkspaceManager::Text(const wchar_t* key, const wchar_t* fallback, const std::wstring& first,
                                     const std::wstring& second) {
    return message(key, fallback, first, second);
}

// Joins without checking. An empty workspaces folder would give "/name" at the top of the disk, so
// creating, copying and deleting test m_workspacesFolder and IsUsableName before they call it.
std::string CWorkspaceManager::folderOf(const TKvoStringUTF8& name) const {
    return Platform::Utf8Bytes(m_workspacesFolder) + "/" + Platform::Utf8Bytes(name);
}

bool CWorkspaceManager::SetWorkspacesFolder(const TKvoStringUTF8& folder) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Trailing slashes must go because " Config" is appended to the path: "/A/Work/" would give "
    // Config" inside the folder, while "/A/Work" gives "/A/Work Config" beside it.
    std::string path = Platform::Utf8Bytes(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Without a folder the workspaces would be made at the top of the disk.
    if (path.empty() || path == "/")
        return fail(message(L"NoFolder", L"The workspaces folder \"{1}\" cannot hold workspaces.", wide(path)));
    // Members change only from here on, so a refused path leaves the earlier folder in use.
    m_workspacesFolder = Platform::KvoStringFromUtf8(path);
    m_configFolder = Platform::KvoStringFromUtf8(path + " Config");
    m_currentWorkspace = DefaultWorkspaceName();
    bool made = true;
    std::error_code error;
    const fs::path config(Platform::Utf8Bytes(m_configFolder));
    // An existing entry must be a directory; a missing one is made together with its parents. The
    // workspaces folder itself is not made here.
    if (fs::exists(config, error) ? !fs::is_directory(config, error)
                                  : !fs::create_directories(config, error)) {
        // If the path exists but is a plain file, the test sets no error code, so one is supplied
        // to give the message a reason.
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        made = fail(message(L"FolderNotMade", L"The folder \"{1}\" could not be made: {2}.",
                            wide(m_configFolder), reason(error)));
    }
    // The stored name is read even when the " Config" folder could not be made. The result tells
    // about that folder alone, and a false one still leaves the workspaces folder set.
    LoadSelectedWorkspaceName();
    return made;
}

void CWorkspaceManager::LoadSelectedWorkspaceName() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The default goes in first, so each early return below leaves a usable name in place.
    m_currentWorkspace = DefaultWorkspaceName();
    if (m_workspacesFolder.IsEmpty()) return;
    std::ifstream in(Platform::Utf8Bytes(GetSelectedWorkspaceNameFileName()), std::ios::binary);
    if (!in) return;
    std::string name;
    char byte = 0;
    while (name.size() <= kNameFileLimit && in.get(byte) && byte != '\r') name.push_back(byte);
    // An empty name, or one that names no single folder, would make the
    // workspaces folder itself (or a folder outside it) the workspace.
    const TKvoStringUTF8 read = Platform::KvoStringFromUtf8(name);
    // The loop reads one byte past the limit, so 4097 collected bytes mean that the file was too
    // long, while 4096 may be a complete name.
    if (name.size() > kNameFileLimit || !IsUsableName(read)) return;
    m_currentWorkspace = read;
}

bool CWorkspaceManager::SaveSelectedWorkspaceName() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The same name test as in loading, so a name that would be refused on the next start is not
    // written.
    if (m_workspacesFolder.IsEmpty() || !IsUsableName(m_currentWorkspace)) return false;
    // Written beside and moved over the old file, which a failed write leaves whole.
    const std::string path = Platform::Utf8Bytes(GetSelectedWorkspaceNameFileName());
    const std::string written = path + ".new";
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    // The "\r" is the end mark at which LoadSelectedWorkspaceName stops reading.
    out << Platform::Utf8Bytes(m_currentWorkspace) << '\r';
    // Closed before the stream is tested, because buffered bytes may fail to reach the disk only
    // at this point.
    out.close();
    std::error_code error;
    if (out) fs::rename(written, path, error);
    if (out && !error) return true;
    // Reached when either the writing or the move failed. The partial file is removed, and the
    // caller gets false without a message to the user.
    fs::remove(written, error);
    return false;
}

// The names come in the iterator's order, unsorted. Without a folder or an iterator the list is
// empty, which is not reported as an error.
std::vector<TKvoStringUTF8> CWorkspaceManager::GetWorkspaceNames() const {
    std::vector<TKvoStringUTF8> names;
    if (m_workspacesFolder.IsEmpty()) return names;
    std::unique_ptr<Zantiq::Orvella::Platform::FileIterator> it(
        Zantiq::Orvella::Platform::FileIterator::Create(m_workspacesFolder));
    if (!it) return names;
    for (TKvoStringUTF8 path = it->First(); it->More(); path = it->Next()) {
        if (path.IsEmpty()) continue;
        std::error_code error;
        // is_directory follows links, so a link to a folder is listed as a workspace, while plain
        // files are passed over.
        if (!fs::is_directory(fs::path(Platform::Utf8Bytes(path)), error)) continue;
        std::string name = Platform::Utf8Bytes(path.GetFileNameFromPathName());
        // One slash at either end is taken off, so the result is the bare folder name that
        // folderOf expects.
        if (!name.empty() && name.front() == '/') name.erase(0, 1);
        if (!name.empty() && name.back() == '/') name.pop_back();
        if (!name.empty()) names.push_back(Platform::KvoStringFromUtf8(name));
    }
    return names;
}

// Makes an empty folder and does not rebuild the menu; the overload with a base does that.
bool CWorkspaceManager::CreateNewWorkspace(const TKvoStringUTF8& name) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (m_workspacesFolder.IsEmpty())
        return fail(message(L"NoWorkspacesFolder", L"There is no workspaces folder to make \"{1}\" in.", wide(name)));
    if (!IsUsableName(name))
        return fail(message(L"BadName", L"\"{1}\" cannot be the name of a workspace.", wide(name)));
    const fs::path folder(folderOf(name));
    std::error_code error;
    // An existing folder counts as success, so the call can be repeated for a workspace that may
    // already be there.
    if (fs::is_directory(folder, error)) return true;
    if (fs::exists(folder, error))
        return fail(message(L"NotAFolder", L"\"{1}\" is in the workspaces folder but is no folder.", wide(name)));
    // Makes a single level, so a missing workspaces folder is reported as a failure instead of
    // being created on the side.
    if (!fs::create_directory(folder, error))
        return fail(message(L"FolderNotMade", L"The folder \"{1}\" could not be made: {2}.",
                            wide(folder.string()), reason(error)));
    return true;
}

bool CWorkspaceManager::CreateNewWorkspace(const TKvoStringUTF8& name, const TKvoStringUTF8& base) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // An empty base asks for an empty workspace. The menu is rebuilt even when that fails, so it
    // matches the disk either way.
    if (base.IsEmpty()) {
        const bool made = CreateNewWorkspace(name);
        BuildMenu();
        return made;
    }
    if (m_workspacesFolder.IsEmpty())
        return fail(message(L"NoWorkspacesFolder", L"There is no workspaces folder to make \"{1}\" in.", wide(name)));
    if (!IsUsableName(name))
        return fail(message(L"BadName", L"\"{1}\" cannot be the name of a workspace.", wide(name)));
    if (!IsUsableName(base))
        return fail(message(L"BadName", L"\"{1}\" cannot be the name of a workspace.", wide(base)));
    const fs::path source(folderOf(base));
    // The target is looked at without following links, so a link whose goal is gone also counts as
    // a taken name.
    const fs::path target(folderOf(name));
    std::error_code error;
    if (!fs::is_directory(source, error))
        return fail(message(L"NoSuchWorkspace", L"There is no workspace \"{1}\".", wide(base)));
    // Copying into a workspace that exists would mix two workspaces' files.
    if (fs::exists(fs::symlink_status(target, error)))
        return fail(message(L"NameTaken", L"A workspace \"{1}\" exists already.", wide(name)));
    // The copy is made in the " Config" folder, beside the workspaces, and
    // moved into place whole: a copy that fails leaves no half workspace.
    const fs::path staging = fs::path(Platform::Utf8Bytes(m_configFolder)) / (".copy of " + Platform::Utf8Bytes(name));
    if (!fs::is_directory(fs::path(Platform::Utf8Bytes(m_configFolder)), error))
        return fail(message(L"FolderNotMade", L"The folder \"{1}\" could not be made: {2}.", wide(m_configFolder),
                            reason(std::make_error_code(std::errc::no_such_file_or_directory))));
    // These steps come after all the checks, so a refused request does not end scripts or
    // sessions. The saving comes before the copy, so that a copy of the current workspace holds
    // its present state.
    SerializeCurrentWorkspace();
    WorkspaceHost::get().terminateScripts();
    WorkspaceHost::get().killAllSessions();
    // Clears what an interrupted copy of the same name may have left, so its files do not end up
    // in the new workspace. The result is dropped just below, because the copy and the move decide
    // about success.
    fs::remove_all(staging, error);
    error.clear();
    // Links are copied as links, so the copy does not pull in files from outside the workspace.
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error) fs::rename(staging, target, error);
    if (error) {
        // A second error code keeps the clean-up from overwriting the reason shown to the user.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return fail(message(L"NotCopied", L"The workspace \"{1}\" could not be copied: {2}.", wide(base),
                            reason(error)));
    }
    BuildMenu();
    return true;
}

// Does not test whether the workspace is the current one. The delete command switches to another
// workspace first, and other callers have to do the same.
bool CWorkspaceManager::DeleteWorkspace(const TKvoStringUTF8& name) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (m_workspacesFolder.IsEmpty() || !IsUsableName(name))
        return fail(message(L"BadName", L"\"{1}\" cannot be the name of a workspace.", wide(name)));
    const fs::path folder(folderOf(name));
    std::error_code error;
    // The entry itself is tested, so a link whose target is gone can still be deleted.
    if (!fs::exists(fs::symlink_status(folder, error)))
        return fail(message(L"NoSuchWorkspace", L"There is no workspace \"{1}\".", wide(name)));
    // Moved out of the list first, in one step, so that a removal that stops
    // half-way never leaves a half workspace to choose.
    const fs::path config(Platform::Utf8Bytes(m_configFolder));
    const fs::path doomed = config / (".removing " + Platform::Utf8Bytes(name));
    // A folder left by an earlier removal of the same name would block the move below, since a
    // rename cannot replace a folder that is not empty.
    fs::remove_all(doomed, error);
    error.clear();
    // This move is the turning point: if it fails, the workspace is still whole in its place; once
    // it succeeds, the workspace is gone from the list whatever happens next.
    if (fs::is_directory(config, error)) fs::rename(folder, doomed, error);
    else error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error)
        return fail(message(L"NotDeleted", L"The workspace \"{1}\" could not be deleted: {2}.", wide(name),
                            reason(error)));
    // The menu is rebuilt before the error is looked at, because the workspace has left its folder
    // even if some files could not be removed. The false that follows then means remains in the "
    // Config" folder, not a workspace that still exists.
    fs::remove_all(doomed, error);
    BuildMenu();
    if (error)
        return fail(message(L"LeftBehind", L"Some files of the deleted workspace stay in \"{1}\": {2}.",
                            wide(doomed.string()), reason(error)));
    return true;
}

// Brings the disk up to date before a workspace is copied or exported. Without a framework the
// palette arrangement is skipped and the host's two saves still run.
void CWorkspaceManager::SerializeCurrentWorkspace() {
    ORVELLA_ASSERT_MAIN_THREAD();
    WorkspaceHost::get().serializeQuit();
    if (Zantiq::Orvella::Framework::IUserExperience* ux = framework()) ux->paletteService().saveArrangement();
    WorkspaceHost::get().saveRecentBrushes();
}

void CWorkspaceManager::ResetSelectors(bool) {
    ORVELLA_ASSERT_MAIN_THREAD();
    WorkspaceHost::get().commitLibraryChanges();
}

TKvoStringUTF8 CWorkspaceManager::GetSelectedWorkspaceNameFileName() const {
    return Platform::KvoStringFromUtf8(Platform::Utf8Bytes(m_workspacesFolder) + "/" + kNameFileName);
}

// For a workspace "Paint" this is "Paint/Workspace.xml" in the workspaces folder, the file whose
// version KeepsInterfaceState compares after an import.
TKvoStringUTF8 CWorkspaceManager::GetCurrentWorkspaceSettingsFileName() const {
    return Platform::KvoStringFromUtf8(folderOf(m_currentWorkspace) + "/" + kSettingsFileName);
}

TKvoStringUTF8 CWorkspaceManager::GetCurrentWorkspaceFolder() const {
    // Without this test the result would be a path such as "/Default/" at the top of the disk.
    // Otherwise the path ends in "/", so a file name can be appended directly.
    if (m_workspacesFolder.IsEmpty()) return {};
    return Platform::KvoStringFromUtf8(folderOf(m_currentWorkspace) + "/");
}

void CWorkspaceManager::BuildMenu() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const std::vector<TKvoStringUTF8> names = GetWorkspaceNames();
    const std::wstring current = wide(m_currentWorkspace);
    // The flag stays up for the whole refill, because clearing, adding and selecting change the
    // very list that m_listHandler is registered on. It comes down only after the batch has ended.
    m_building = true;
    m_workspaceList.batchChange(true);
    m_workspaceList.clear();
    // The selection is emptied first, so a current workspace that has no folder leaves no row
    // selected.
    m_workspaceList.setSelectedIndex(Zantiq::Orvella::DataBinding::NoSelection);
    for (const TKvoStringUTF8& name : names) {
        const std::wstring text = wide(name);
        m_workspaceList.addBack(text, text);
        // The row just added is the last one, so its index is count() - 1: 2 when it is the third
        // name.
        if (text == current) m_workspaceList.setSelectedIndex(m_workspaceList.count() - 1);
    }
    m_workspaceList.batchChange(false);
    m_building = false;
}

// The order counts: the list is bridged to the menu and filled before m_initialised is set. Until
// then imports are parked, and DelayImportWorkspace, which has to be called separately, does
// nothing.
void CWorkspaceManager::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (Zantiq::Orvella::Framework::IUserExperience* ux = framework())
        ux->itemFactory().takeMenuListName("workspace-menu-workspace-list");
    MenuHandleDatasource::bridge(kListName, "MenuWorkspace|Workspace", "MenuWorkspace|Default");
    BuildMenu();
    m_initialised = true;
}
